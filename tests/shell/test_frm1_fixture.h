#pragma once

// The program started in a folder of its own on a small note database with Cyrillic data, the main
// window on screen (offscreen), the store's and the window's message boxes answered by a script.

#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "store/windows/storeui.h"
#include "support/fake_host.h"
#include "support/notedb_fixture.h"
#include "support/state_guard.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/listbox.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qvl::test {

// The notes of the default fixture in list order (group, title, id):
//   0 Дом/Покупки(1)  1 Дом/Ремонт(2)  2 Работа/Встреча(5)  3 Работа/Отчёт(3)
//   4 Работа/План на год(4)  5 Учёба/Английский(6)
inline std::vector<FixtureNote> cyrillicNotes()
{
    return {
        {QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("Хлеб\r\nМолоко")},
        {QStringLiteral("Дом"), QStringLiteral("Ремонт"), QStringLiteral("Обои")},
        {QStringLiteral("Работа"), QStringLiteral("Отчёт"), QStringLiteral("Квартальный отчёт")},
        {QStringLiteral("Работа"), QStringLiteral("План на год"), QStringLiteral("Цели\r\nЗадачи\r\nСроки")},
        {QStringLiteral("Работа"), QStringLiteral("Встреча"), QStringLiteral("Вторник 10:00")},
        {QStringLiteral("Учёба"), QStringLiteral("Английский"), QStringLiteral("Слова")},
    };
}

// The scripted message boxes, with a hook that runs while a box is "open" (a real box runs a modal
// event loop, so timers can fire inside it). A box the end of the session closes, or that opens
// while it ends, gives what the program's box gives then, whatever the script says: the answer the
// question names for the end of a session, or for a plain message what its close box gives. The
// script's answer is left for the next box.
class ScriptedMessages : public FakeMessages
{
public:
    store::MsgResult message(const QString& text, const QString& title, store::MsgIcon icon, store::MsgButtons buttons,
                             store::MsgDefault def) override
    {
        return show(text, title, icon, buttons, def, std::nullopt);
    }
    store::MsgResult ask(const QString& text, const QString& title, store::MsgIcon icon, store::MsgButtons buttons,
                         store::MsgDefault def, store::MsgResult atSessionEnd) override
    {
        return show(text, title, icon, buttons, def, atSessionEnd);
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial,
                                    std::optional<QPoint> positionTwips) override
    {
        if (!realBoxes && ui::BoxesGiveSessionEndResults()) {
            inputs.push_back({prompt, title, initial, positionTwips});
            return std::nullopt;
        }
        return realBoxes ? store::StoreMessages().inputBox(prompt, title, initial, positionTwips)
                         : FakeMessages::inputBox(prompt, title, initial, positionTwips);
    }
    std::function<void()> whileOpen;
    int open = 0;
    // The program's real boxes, each with its own modal loop.
    bool realBoxes = false;
    // The questions answered as at the end of a session, in the order asked.
    std::vector<RecordedMessage> askedAtSessionEnd;

private:
    store::MsgResult show(const QString& text, const QString& title, store::MsgIcon icon, store::MsgButtons buttons,
                          store::MsgDefault def, std::optional<store::MsgResult> sessionEndAnswer)
    {
        ++open;
        if (whileOpen)
            whileOpen();
        store::MsgResult r;
        if (realBoxes) {
            r = sessionEndAnswer ? store::StoreMessages().ask(text, title, icon, buttons, def, *sessionEndAnswer)
                                 : store::StoreMessages().message(text, title, icon, buttons, def);
        } else if (ui::BoxesGiveSessionEndResults()) {
            // The same rule as the program's box: the style names the answer.
            const int style = int(icon) | int(buttons) | int(def) |
                              (sessionEndAnswer ? ui::msg::AtSessionEnd(int(*sessionEndAnswer)) : 0);
            const RecordedMessage asked{text, title, icon, buttons, def};
            messages.push_back(asked);
            askedAtSessionEnd.push_back(asked);
            r = store::MsgResult(ui::MsgSessionEndResult(style));
        } else {
            r = FakeMessages::message(text, title, icon, buttons, def);
        }
        --open;
        return r;
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        ui::ClearFormRegistry();
        // The key state main() sets up before the first window.
        ui::InstallKeyStateFilter();
        ui::ClearKeyState();
    }

    void TearDown() override
    {
        if (app && app->mainWindow()) {
            // Nothing is asked at the end of a test.
            ui::SetDataChanged(group(), false);
            setEditorsChanged(false);
            app->mainWindow()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ReleaseHeldInput();
        ui::ClearKeyState();
        ui::SetModifierQuery({});
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString dbPath() const { return path(QStringLiteral("quorvel.qvl")); }

    // Starts on the default fixture (or the given notes) and waits for the window.
    void start(const std::vector<FixtureNote>& notes = cyrillicNotes(), const NoteDbOptions& options = {})
    {
        createNoteDb(dbPath(), notes, options);
        startWithoutDb();
    }

    void startWithoutDb()
    {
        auto fakeMessages = std::make_unique<ScriptedMessages>();
        auto services = std::make_unique<FakeShellServices>();
        messages = fakeMessages.get();
        services->folder = dir.path();
        shell::AppContext::Ports ports;
        ports.messages = std::move(fakeMessages);
        ports.services = std::move(services);
        ports.popup = std::make_unique<FakeProgressPopup>();
        ports.account = std::make_unique<FakeAccount>();
        app = std::make_unique<shell::AppContext>(std::move(ports));
        app->StartApplication();
        ASSERT_NE(frm1(), nullptr);
        frm1()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm1()));
    }

    shell::Frm1* frm1() const { return app->mainWindow(); }
    template <class T = QWidget> T* child(const char* name) const { return frm1()->findChild<T*>(QLatin1String(name)); }
    QComboBox* group() const { return child<QComboBox>("P1"); }
    QLineEdit* filter() const { return child<QLineEdit>("P2"); }
    QLineEdit* title() const { return child<QLineEdit>("P3"); }
    ui::NoteEdit* text() const { return child<ui::NoteEdit>("P4"); }
    ui::ListBox* list() const { return child<ui::ListBox>("L1"); }
    QLineEdit* status() const { return child<QLineEdit>("Ver01"); }
    QCheckBox* readOnly() const { return child<QCheckBox>("F2"); }
    const std::optional<shell::EditorNote>& loadedNote() const { return app->shell().loadedNote; }
    // The loaded note's id; nothing when no note is loaded.
    std::optional<qint64> loadedId() const
    {
        return loadedNote() ? std::optional<qint64>(loadedNote()->id()) : std::nullopt;
    }
    store::StoreState& storeState() const { return app->store().state(); }

    void setEditorsChanged(bool changed)
    {
        ui::SetDataChanged(title(), changed);
        ui::SetDataChanged(text(), changed);
    }

    // A user's click on a row of the list.
    void clickRow(int row)
    {
        const QModelIndex item = list()->model()->index(row, 0);
        ASSERT_TRUE(item.isValid()) << row;
        list()->scrollTo(item);
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(item).center());
    }

    // Typing, key by key, Cyrillic included (QTest::keyClicks knows only ASCII).
    static void typeText(QWidget* target, const QString& typed)
    {
        for (const QChar ch : typed) {
            if (ch == u'\r') {
                QTest::keyClick(target, Qt::Key_Return);
                continue;
            }
            const int key = ch.isLetter() ? int(ch.toUpper().unicode()) : int(ch.unicode());
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), QString(ch), Qt::NoModifier);
        }
    }

    // Typing at the end of the note text, as the user does.
    void typeIntoText(const QString& typed)
    {
        text()->setFocus();
        text()->moveCursor(QTextCursor::End);
        typeText(text(), typed);
    }

    QStringList listTitles() const { return list()->listModel()->texts(); }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const RecordedMessage& m : messages->messages)
            texts << m.text;
        return texts;
    }

    // Counts the list fills (every successful list query fills the list once).
    class FillCounter
    {
    public:
        explicit FillCounter(ui::ListBox* list)
        {
            // A fill resets the model to its rows; the clearing before it leaves no rows.
            QObject::connect(list->model(), &QAbstractItemModel::modelReset, &m_context, [this, list] {
                if (list->model()->rowCount() > 0)
                    ++count;
            });
        }
        int count = 0;

    private:
        QObject m_context;
    };

    void answer(std::initializer_list<store::MsgResult> results)
    {
        for (store::MsgResult r : results)
            messages->answers.push_back(r);
    }

    QTemporaryDir dir;
    std::unique_ptr<shell::AppContext> app;
    ScriptedMessages* messages = nullptr;
};

inline const QString kSaveQuestion = QStringLiteral("Данные были изменены.\r\nСохраняемся?");
inline const QString kSaveQuestionAgain = QStringLiteral(
    "К сожалению, мне не отменить указанное\r\nВами действие.\r\nПожалуйста, укажите, стоит ли сохранять\r\n"
    "произведенные изменения в записи.\r\n\r\nДанные были изменены.\r\nСохраняемся?");

} // namespace qvl::test
