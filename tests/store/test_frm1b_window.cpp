/*
 * Exercises the open/create database window Frm1b through its real widgets. Each open() builds a
 * new window whose file chooser records the start path it was given and returns it unchanged. That
 * is the cancelled dialog of the Enter test. SetUp and TearDown both clear the form registry and
 * the dialog script, and unscripted message boxes are refused, so a stray box or a leftover form
 * from one test cannot reach the next. The tests check layout and first values, the F3 to F2 link,
 * keyboard handling, and that every call opens a separate window.
 */
#include "store/windows/Frm1b.h"

#include "store_fixture.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace qvl;
using namespace qvl::store;

namespace {

class OpenCreateWindow : public test::StoreFixture
{
protected:
    void SetUp() override
    {
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        // With refusal on, a message box that no test answer was queued for is refused rather than
        // left waiting for a user.
        ui::DialogScript::setRefuseUnscripted(true);
        // Points the host's folder at the fixture's temporary directory, so any path the window
        // takes from it stays inside the test's files.
        host.services.folder = dir.path();
    }
    void TearDown() override
    {
        if (window)
            ui::UnloadForm(window);
        // UnloadForm alone may leave the widget pending deletion; flushing deferred deletes here
        // destroys it before the registry is cleared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
    }

    void open()
    {
        OpenCreateDbPorts ports;
        // Returning the start unchanged is how a cancel looks to the window; starts keeps one
        // entry per call, so tests can count how often K1 reached the dialog.
        ports.chooseDatabaseFile = [this](const QString& start, const QString&) {
            starts << start;
            return start;
        };
        window = new Frm1b(store, std::move(ports));
        window->load();
        window->show();
        // A fatal assertion in a helper leaves only open(), not the test, so the test body still
        // runs after a window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    template <class T> T* child(const char* name) const
    {
        // Searches all descendants by objectName; a missing widget records a failure naming it,
        // and null comes back.
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // QPointer turns null once the window is destroyed, so TearDown skips a window that K0 or Esc
    // already unloaded.
    QPointer<Frm1b> window;
    QStringList starts;
};

} // namespace

TEST_F(OpenCreateWindow, ShowsItsControlsFilledForANewDatabase)
{
    // With a path that does not exist yet, P2a shows it whole and P2b its base name without the
    // suffix: "quorvel.qvl" gives "quorvel".
    store.state().connectedDbPath = path(QStringLiteral("quorvel.qvl")); // first run: not there yet
    open();
    EXPECT_EQ(window->objectName(), QStringLiteral("Frm1b"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Форма открытия/ создания новой БД"));
    EXPECT_TRUE(ui::IsFormLoaded(QStringLiteral("Frm1b")));
    EXPECT_EQ(window->size(), QSize(403, 255));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(child<QLabel>("Capt1")->text(), QStringLiteral("Открыть существующую БД:"));
    EXPECT_EQ(child<QLabel>("Capt2")->text(), QStringLiteral("Создать новую БД:"));
    for (const char* heading : {"Capt1", "Capt2"}) {
        const QLabel* label = child<QLabel>(heading);
        EXPECT_EQ(label->font().pointSize(), 12);
        EXPECT_TRUE(label->font().bold());
        EXPECT_TRUE(label->font().underline());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0x80, 0x80, 0xFF));
    }
    EXPECT_EQ(child<QPushButton>("K1")->text(), QStringLiteral("Указать и открыть БД"));
    EXPECT_TRUE(child<QPushButton>("K1")->isDefault());
    EXPECT_TRUE(child<QPushButton>("K1")->font().bold());
    EXPECT_EQ(child<QPushButton>("K2")->text(), QStringLiteral("Создать указанную БД"));
    EXPECT_EQ(child<QPushButton>("K0")->text(), QStringLiteral("Закрыть"));
    EXPECT_EQ(child<QLabel>("P2c")->text(), QStringLiteral("Путь к БД:"));
    EXPECT_EQ(child<QLabel>("P3c")->text(), QStringLiteral("Пользовательское название БД:"));
    EXPECT_EQ(child<QLabel>("P2c")->buddy(), child<QLineEdit>("P2a"));
    EXPECT_EQ(child<QLabel>("P3c")->buddy(), child<QLineEdit>("P2b"));
    // 1560 twips at 15 twips per pixel is 104 pixels.
    EXPECT_EQ(child<QFrame>("Line1")->y(), 104); // 1560 twips
    EXPECT_EQ(child<QFrame>("Line1")->height(), 2);

    EXPECT_EQ(child<QCheckBox>("F1")->text(), QStringLiteral("Запомнить и открывать по-умолчанию"));
    EXPECT_EQ(child<QCheckBox>("F2")->text(), QStringLiteral("Запомнить и открывать по-умолчанию"));
    EXPECT_EQ(child<QCheckBox>("F3")->text(), QStringLiteral("Подключить созданную БД"));
    EXPECT_FALSE(child<QCheckBox>("F1")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("F2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("F3")->isChecked());

    auto* p2a = child<QLineEdit>("P2a");
    EXPECT_EQ(p2a->text(), path(QStringLiteral("quorvel.qvl")));
    // The cursor is left at the end of the path.
    EXPECT_EQ(p2a->cursorPosition(), p2a->text().size());
    EXPECT_EQ(child<QLineEdit>("P2b")->text(), QStringLiteral("quorvel"));
}

TEST_F(OpenCreateWindow, F3EnablesF2AndKeysWorkAsInADialog)
{
    open();
    auto* f2 = child<QCheckBox>("F2");
    auto* f3 = child<QCheckBox>("F3");
    EXPECT_TRUE(f2->isEnabled());
    // The click at x=6 lands on the indicator and unchecks F3; the programmatic setChecked below
    // shows F2 follows F3's state and not only mouse clicks.
    QTest::mouseClick(f3, Qt::LeftButton, {}, QPoint(6, f3->height() / 2));
    EXPECT_FALSE(f2->isEnabled());
    f3->setChecked(true);
    EXPECT_TRUE(f2->isEnabled());

    // Enter in a text box presses the default button K1 (the dialog, here cancelled at once).
    child<QLineEdit>("P2b")->setFocus();
    QTest::keyClick(child<QLineEdit>("P2b"), Qt::Key_Return);
    // One chooser call proves Enter reached K1; the echoed start counts as a cancel, so the window
    // stays loaded.
    EXPECT_EQ(starts.size(), 1);
    EXPECT_TRUE(ui::IsFormLoaded(QStringLiteral("Frm1b")));

    // Esc closes through K0.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(ui::IsFormLoaded(QStringLiteral("Frm1b")));
}

TEST_F(OpenCreateWindow, K0ClosesAndEveryCallMakesANewWindow)
{
    open();
    QPointer<Frm1b> first = window;
    // The second open overwrites window, while first keeps the earlier one alive for the checks.
    open();
    EXPECT_NE(first, window);
    EXPECT_EQ(ui::LoadedFormCount(), 2);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("K0")), Qt::LeftButton);
    // K0 unloads only the window it belongs to.
    EXPECT_EQ(ui::LoadedFormCount(), 1);
    ui::UnloadForm(first);
    EXPECT_EQ(ui::LoadedFormCount(), 0);
}
