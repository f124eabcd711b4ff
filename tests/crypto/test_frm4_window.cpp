/*
 * Opens the Frm4 encryption window through Frm4::showEncryptionWindow over a NoteEdit named P4 and
 * checks its controls, single instance, placement against an owner window, the key box colour and
 * Enter handling, the K1–K4 buttons, locking during a run, and key generation. Each test starts
 * with an empty form registry and the default key. TearDown closes the window and flushes deferred
 * deletes so the registry is clear before the next test. WatchingMessages records messages and can
 * run a hook when one is raised, so a test can inspect the window mid-command.
 */
#include "crypto/cryptstate.h"
#include "crypto/windows/Frm4.h"
#include "support/fake_host.h"
#include "support/wait.h"
#include "ui/formregistry.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvl::crypto {
namespace {

// Messages that can look at the window while a box is up.
class WatchingMessages final : public test::FakeMessages
{
public:
    // The hook runs before the message is recorded, so it sees the window exactly as the command
    // left it at that point.
    store::MsgResult message(const QString& text, const QString& title, store::MsgIcon icon, store::MsgButtons buttons,
                             store::MsgDefault def) override
    {
        if (onMessage)
            onMessage();
        return FakeMessages::message(text, title, icon, buttons, def);
    }
    std::function<void()> onMessage;
};

class Frm4Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears windows registered by earlier tests, so IsFormLoaded and the single-instance
        // check see only this test's window.
        ui::ClearFormRegistry();
        keys.startUp(QStringLiteral("Вход3"));
        note.setObjectName(QStringLiteral("P4"));
        // Set with LF breaks; noteText reads them back as CR LF, as the snapshot test shows.
        note.setPlainText(QStringLiteral("Первая строка\nвторая\tстрока"));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        // Flushing deferred deletes destroys the closed window now, and the QPointer then reads
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::ClearFormRegistry();
    }

    void open()
    {
        // Opens with no owner window.
        window = Frm4::showEncryptionWindow(keys, messages, &note, nullptr);
        ASSERT_TRUE(window);
    }
    template <class T = QWidget> T* control(const char* name) const
    {
        return window->findChild<T*>(QLatin1String(name));
    }
    QAction* action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }
    QLineEdit* P1() const { return control<QLineEdit>("P1"); }
    QColor keyBoxColour() const { return P1()->palette().color(QPalette::Active, QPalette::Base); }
    // The default QLineEdit base colour, which the key box shows when its text is the key in
    // force.
    static QColor normal() { return QApplication::palette("QLineEdit").color(QPalette::Active, QPalette::Base); }
    void click(const char* name) { control<QPushButton>(name)->click(); }
    QString noteText() const { return ui::GetText(&note); }

    CryptState keys;
    ui::NoteEdit note;
    WatchingMessages messages;
    // A QPointer becomes null when the window is deleted, so TearDown closes only a window that
    // still exists.
    QPointer<Frm4> window;
};

TEST_F(Frm4Test, OpensWithItsControlsAndTheDefaultKey)
{
    keys.setCurrentKey(QString());
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Шифрование"));
    EXPECT_EQ(window->tag(), QStringLiteral("Шифрование"));
    EXPECT_TRUE(ui::IsFormLoaded(QStringLiteral("Frm4")));
    EXPECT_EQ(P1()->text(), QStringLiteral("Вход3"));
    // The cursor sits after the five characters of the default key.
    EXPECT_EQ(P1()->cursorPosition(), 5);
    EXPECT_EQ(keyBoxColour(), normal());
    EXPECT_EQ(P1()->accessibleName(), QStringLiteral("Ключ:"));

    const struct
    {
        const char* name;
        QString caption;
    } buttons[] = {{"K1", QStringLiteral("Зашифровать")},
                   {"K2", QStringLiteral("Расшифровать")},
                   {"K3", QStringLiteral("Запомнить текст заметки")},
                   {"K4", QStringLiteral("Восстановить текст заметки")}};
    for (const auto& b : buttons) {
        ASSERT_TRUE(control<QPushButton>(b.name)) << b.name;
        EXPECT_EQ(control<QPushButton>(b.name)->text(), b.caption);
        EXPECT_TRUE(control<QPushButton>(b.name)->isEnabled());
    }
    EXPECT_TRUE(control<QPushButton>("K1")->font().bold());
    EXPECT_EQ(control<QCheckBox>("F1")->text(), QStringLiteral("Шифровать/ расшифровывать"));
    EXPECT_EQ(control<QCheckBox>("F2")->text(), QStringLiteral("Оборачивать тегами/ снимать обертку"));
    EXPECT_TRUE(control<QCheckBox>("F1")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("F2")->isChecked());
    EXPECT_EQ(action("mnu1a")->text(), QStringLiteral("Установить новый ключ"));
    EXPECT_EQ(action("mnu2a")->text(), QStringLiteral("Генерировать ключ"));
    auto* P2 = control<QPlainTextEdit>("P2");
    EXPECT_TRUE(P2->isReadOnly());
    EXPECT_EQ(ui::GetText(P2),
              QStringLiteral("Пояснение: Расшифровке подвергается текст текущей заметки. Если текст в заметке "
                             "выделен- то обработан будет только выделенный текст.\r\n"
                             "Если нет выделенного текста заметки,- обрабтке подвергнется весь текст заметки."));
    const QWidget* client = control("Frm4Client");
    // The client size comes from 4245 × 3975 twips, converted separately on each axis.
    EXPECT_EQ(client->size(), QSize(ui::TwipsToPixels(4245, ui::TwipsPerPixelX(window)),
                                    ui::TwipsToPixels(3975, ui::TwipsPerPixelY(window))));

    // One instance.
    EXPECT_EQ(Frm4::showEncryptionWindow(keys, messages, &note, nullptr), window.data());
}

TEST_F(Frm4Test, OwnedByTheMainWindowAndPlacedAtItsFrameCorner)
{
    for (const bool alwaysOnTop : {false, true}) {
        SCOPED_TRACE(alwaysOnTop ? "Поверх всех ticked" : "Поверх всех not ticked");
        // The first hook reports whether the main window is always on top; the window's topmost
        // state must follow it.
        ui::SetMainWindowHooks({[=] { return alwaysOnTop; }, {}});
        auto owner = std::make_unique<ui::QvlForm>();
        owner->setObjectName(QStringLiteral("Frm1"));
        owner->load();
        owner->setGeometry(120, 90, 500, 400);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));

        window = Frm4::showEncryptionWindow(keys, messages, &note, owner.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QVL_WAIT_EQ(QApplication::activeWindow(), window.data());
        EXPECT_EQ(ui::IsTopMost(window), alwaysOnTop);
        // X11 names the owner to the window manager (WM_TRANSIENT_FOR) only for windows of a
        // dialog type; a plain window with a parent is stacked and minimised on its own.
        EXPECT_EQ(window->windowHandle()->type(), Qt::Dialog);
        EXPECT_EQ(window->windowHandle()->transientParent(), owner->windowHandle());
        // A window that Qt sizes itself at its first show does so after making its native window,
        // and is then placed by its client area: a title bar above the owner's corner.
        EXPECT_TRUE(window->testAttribute(Qt::WA_Resized)) << "sized before its first show";
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        // The frame corners coincide, so the title bar sits at the owner's top-left corner.
        EXPECT_EQ(window->frameGeometry().topLeft(), owner->frameGeometry().topLeft());
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        window->close();
        // Each pass closes and destroys its window before the next pass opens a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui::SetMainWindowHooks({});
}

TEST_F(Frm4Test, KeyBoxColourFollowsTheKeyInForceAndEnterSetsTheKey)
{
    open();
    QLineEdit* box = P1();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Backspace);
    // Deleting one character makes the box differ from the key in force, so it turns pink (254,
    // 214, 214).
    EXPECT_EQ(keyBoxColour(), QColor(254, 214, 214));
    QTest::keyClicks(box, QStringLiteral("3"));
    EXPECT_EQ(keyBoxColour(), normal());

    box->setText(QStringLiteral("Новый ключ"));
    EXPECT_EQ(keyBoxColour(), QColor(254, 214, 214));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(keys.sCurrentKey(), QStringLiteral("Новый ключ"));
    EXPECT_EQ(keyBoxColour(), normal());

    box->setText(QStringLiteral("Ещё"));
    QTest::keyClick(box, Qt::Key_Enter); // the keypad's Enter
    EXPECT_EQ(keys.sCurrentKey(), QStringLiteral("Ещё"));

    // An empty key: the default key is shown and used, with the normal background.
    box->clear();
    // Setting an empty box clears the current key, and the box then shows the default key.
    action("mnu1a")->trigger();
    EXPECT_TRUE(keys.sCurrentKey().isEmpty());
    EXPECT_EQ(box->text(), QStringLiteral("Вход3"));
    EXPECT_EQ(keyBoxColour(), normal());
    EXPECT_EQ(keys.keyInForce(), QStringLiteral("Вход3"));
    // The key is nowhere but in the box.
    EXPECT_FALSE(window->windowTitle().contains(QStringLiteral("Вход3")));
}

TEST_F(Frm4Test, EncryptAndDecryptTheWholeNoteUndoably)
{
    open();
    const QString plain = noteText();
    click("K1");
    const QString cript = noteText();
    EXPECT_TRUE(cript.startsWith(QStringLiteral("<cript>")) && cript.endsWith(QStringLiteral("</cript>")));
    click("K2");
    EXPECT_EQ(noteText(), plain);
    // Each step one undo away.
    note.undo();
    EXPECT_EQ(noteText(), cript);
    note.undo();
    EXPECT_EQ(noteText(), plain);
    EXPECT_TRUE(messages.messages.empty());

    // A selection under another key.
    note.selectAll();
    click("K1");
    P1()->setText(QStringLiteral("чужой"));
    // Return puts the new key in force before the decryption runs.
    QTest::keyClick(P1(), Qt::Key_Return);
    const QString encrypted = noteText();
    ui::SelectAllText(&note);
    click("K2");
    EXPECT_EQ(noteText(), encrypted);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Расшифровать"));
}

TEST_F(Frm4Test, TagsAloneAndNothingAtAll)
{
    open();
    const QString plain = noteText();
    control<QCheckBox>("F1")->setChecked(false);
    click("K1"); // nothing selected: the whole note, not encrypted
    EXPECT_EQ(noteText(), QStringLiteral("<cript>") + plain + QStringLiteral("</cript>"));
    // With nothing selected, K2 works on the whole note and strips the tags.
    ui::SelectRange(&note, 0, 0);
    click("K2");
    EXPECT_EQ(noteText(), plain);

    // With both boxes unticked, K1 and K2 leave the note as it was.
    control<QCheckBox>("F2")->setChecked(false);
    click("K1");
    click("K2");
    EXPECT_EQ(noteText(), plain);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Frm4Test, SnapshotRestoresTextAndSelection)
{
    // The selection at opening time is part of the snapshot taken when the window opens.
    ui::SelectRange(&note, 3, 4);
    open();
    note.setPlainText(QStringLiteral("другое"));
    click("K4"); // no K3: as the window opened
    EXPECT_EQ(noteText(), QStringLiteral("Первая строка\r\nвторая\tстрока"));
    EXPECT_EQ(ui::GetSelStart(&note), 3);
    EXPECT_EQ(ui::GetSelLength(&note), 4);

    ui::SelectRange(&note, 15, 6);
    click("K3");
    note.setPlainText(QStringLiteral("третье"));
    click("K4");
    EXPECT_EQ(noteText(), QStringLiteral("Первая строка\r\nвторая\tстрока"));
    EXPECT_EQ(ui::GetSelText(&note), QStringLiteral("вторая"));
}

TEST_F(Frm4Test, LockedWhileACommandWorksAlsoWhenItIsRefused)
{
    open();
    // "é" is outside code page 1251, so K1 is refused after the lock.
    note.setPlainText(QStringLiteral("café"));
    bool sawLock = false;
    // Checks the lock state at the moment the refusal message is raised.
    messages.onMessage = [&] {
        sawLock = window->windowTitle() == QStringLiteral("Шифрование: в работе") && P1()->isReadOnly();
        for (const char* name : {"K1", "K2", "K3", "K4"})
            sawLock = sawLock && !control<QPushButton>(name)->isEnabled();
    };
    click("K1");
    EXPECT_TRUE(sawLock);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, QStringLiteral("Шифрование"));
    EXPECT_EQ(noteText(), QStringLiteral("café"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Шифрование"));
    EXPECT_FALSE(P1()->isReadOnly());
    for (const char* name : {"K1", "K2", "K3", "K4"})
        EXPECT_TRUE(control<QPushButton>(name)->isEnabled());
}

TEST_F(Frm4Test, GeneratedKeyWaitsToBeSet)
{
    open();
    // "abc" is rejected, so a second prompt follows, and "12" is accepted.
    messages.inputAnswers = {QStringLiteral("abc"), QStringLiteral("12")};
    action("mnu2a")->trigger();
    ASSERT_EQ(messages.inputs.size(), 2u);
    EXPECT_EQ(messages.inputs[0].initial, QStringLiteral("25"));
    const QString key = P1()->text();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-Za-z]{12}$")).match(key).hasMatch()) << key.toStdString();
    // A generated key only fills the box; it is not in force until mnu1a sets it.
    EXPECT_EQ(keyBoxColour(), QColor(254, 214, 214));
    EXPECT_EQ(keys.keyInForce(), QStringLiteral("Вход3"));
    action("mnu1a")->trigger();
    EXPECT_EQ(keys.keyInForce(), key);

    messages.inputs.clear();
    // Cancelling leaves the box as it was, and the prompt's initial value shows the last accepted
    // length, 12.
    messages.inputAnswers = {std::nullopt};
    action("mnu2a")->trigger();
    EXPECT_EQ(messages.inputs[0].initial, QStringLiteral("12"));
    EXPECT_EQ(P1()->text(), key);
}

} // namespace
} // namespace qvl::crypto
