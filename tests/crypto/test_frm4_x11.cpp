// What only an X server shows: the primary selection and the owner the window manager is told of.
// ctest runs these under Xvfb (crypto_frm4_x11); elsewhere they skip.
#include "crypto/cryptstate.h"
#include "crypto/windows/Frm4.h"
#include "support/fake_host.h"
#include "support/state_guard.h"
#include "ui/formregistry.h"
#include "ui/noteedit.h"
#include "ui/windowops.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace qvl::crypto {
namespace {

// The key the fixture makes current, which P1 must show unchanged before any selection gesture is
// tried.
const QString kKey = QStringLiteral("СекретныйКлюч42");

// The window named in a window's WM_TRANSIENT_FOR, 0 when it has none.
xcb_window_t transientFor(QWidget* window)
{
    // Reads the property straight from the X server over Qt's own xcb connection, so the test sees
    // what the window manager is told rather than Qt's idea of the parent.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // Asks for at most one 32-bit value of type WINDOW, without deleting the property (the 0
    // before the window id).
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, xcb_window_t(window->winId()),
                                                              XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    xcb_window_t owner = 0;
    // A missing property, a reply of another type or a failed request gives a null reply or an
    // empty value, so owner stays 0; only a value exactly one window id long is read.
    if (reply && xcb_get_property_value_length(reply) == sizeof(xcb_window_t))
        owner = *static_cast<xcb_window_t*>(xcb_get_property_value(reply));
    // The xcb reply is heap memory the caller owns; std::free on a null reply does nothing.
    std::free(reply);
    return owner;
}

class Frm4OnX11 : public ::testing::Test
{
protected:
    // The owner form is shown and exposed before Frm4 opens over it, so the encryption window is
    // created with a mapped owner whose X window id the transient-for test compares against.
    void SetUp() override
    {
        // A skip here still runs TearDown, where window is null and nothing is closed.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (ctest runs this under Xvfb)";
        ui::ClearFormRegistry();
        keys.startUp(QStringLiteral("Вход3"));
        keys.setCurrentKey(kKey);
        owner = std::make_unique<ui::QvlForm>();
        owner->setObjectName(QStringLiteral("Frm1"));
        owner->load();
        owner->setGeometry(100, 80, 500, 400);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        window = Frm4::showEncryptionWindow(keys, messages, &note, owner.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        // Delivers pending deferred deletions now, before the owner form is destroyed and the
        // registry and hooks are reset, so nothing scheduled for deletion outlives them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        owner.reset();
        ui::ClearFormRegistry();
        ui::SetMainWindowHooks({});
        test::ReleaseHeldInput();
    }

    QLineEdit* P1() const { return window->findChild<QLineEdit*>(QStringLiteral("P1")); }
    // The X primary selection, readable by any X client without an explicit copy.
    static QString primary() { return QGuiApplication::clipboard()->text(QClipboard::Selection); }

    CryptState keys;
    ui::NoteEdit note;
    test::FakeMessages messages;
    std::unique_ptr<ui::QvlForm> owner;
    // QPointer reads null once the window is destroyed, so TearDown closes it only while it still
    // exists.
    QPointer<Frm4> window;
};

TEST_F(Frm4OnX11, SelectingTheKeyNeverOffersItAsThePrimarySelection)
{
    // A plain line edit offers what is selected in it to every X client.
    QLineEdit plain(QStringLiteral("проба"));
    // Proves the primary selection works in this X session, so an empty primary after selecting in
    // P1 means the box withheld it.
    QTest::keyClick(&plain, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(primary(), QStringLiteral("проба"));

    QLineEdit* box = P1();
    ASSERT_EQ(box->text(), kKey);
    const QPoint left(4, box->height() / 2);
    const QPoint right(box->width() - 4, box->height() / 2);
    const struct
    {
        const char* gesture;
        std::function<void()> select;
    } gestures[] = {
        {"Ctrl+A", [&] { QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier); }},
        {"Home, Shift+End",
         [&] {
             QTest::keyClick(box, Qt::Key_Home);
             QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
         }},
        {"a drag",
         [&] {
             QTest::mousePress(box, Qt::LeftButton, {}, left);
             QTest::mouseMove(box, right);
             QTest::mouseRelease(box, Qt::LeftButton, {}, right);
         }},
        {"a double click",
         [&] {
             QTest::mouseDClick(box, Qt::LeftButton, {}, left);
             QTest::mouseRelease(box, Qt::LeftButton, {}, left);
         }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.gesture);
        // Puts the plain text back on the primary selection before each gesture, so a change
        // afterwards can only come from P1.
        QTest::keyClick(&plain, Qt::Key_A, Qt::ControlModifier);
        // Clears P1 first so the gesture itself must make the selection that hasSelectedText
        // checks.
        box->deselect();
        g.select();
        EXPECT_TRUE(box->hasSelectedText()) << "the selection stays in the box";
        // Taken back, or never offered: no part of the key.
        const QString offered = primary();
        // Either P1 took the selection back (empty) or never claimed it (still the plain text).
        EXPECT_TRUE(offered.isEmpty() || offered == QStringLiteral("проба")) << offered.toStdString();
    }

    // Copying on purpose still puts the selection on the clipboard, and only there.
    box->selectAll();
    // After selectAll, an explicit Ctrl+C must put the key on the CLIPBOARD mode while the primary
    // selection is expected empty.
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), kKey);
    EXPECT_TRUE(primary().isEmpty());
}

TEST_F(Frm4OnX11, TheWindowManagerIsToldItsOwnerAlsoWhenItIsTopmost)
{
    EXPECT_EQ(transientFor(window), xcb_window_t(owner->winId()));
    ui::SetTopMost(window, true);
    // Lets the topmost change reach the X server before the property is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(transientFor(window), xcb_window_t(owner->winId()));
}

} // namespace
} // namespace qvl::crypto
