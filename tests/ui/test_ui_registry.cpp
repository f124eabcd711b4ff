/*
 * Tests the list of loaded forms: lookup by name, load order, unloading and closing, deferred
 * deletion, shutdown order, and windows that unload themselves while their own handler is still
 * running. Each test loads windows through the fixture's loadForm or TestForm. Most of them record
 * each window's load and unload in a shared log, so the order of those calls can be checked
 * exactly. A window leaves the list during its unload but is deleted only later, from the event
 * loop, and the last tests check that this stays true under nested event loops.
 */
#include "test_ui_fixture.h"

#include "ui/modal.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

using namespace qvl::ui;
using namespace qvl::ui::testing;

namespace {

// Adds nothing to UiTest; it only groups the registry tests under one name.
class FormRegistryTest : public UiTest
{
};

TEST_F(FormRegistryTest, LookupsTrimBlanksIgnoreCaseAndFindTheLastMatch)
{
    loadForm("Frm1");
    loadForm("Frm5");
    // Frm5 is loaded twice, so a lookup of it must return the later one, at index 3.
    loadForm("Frm2");
    loadForm("Frm5");

    // Leading and trailing blanks are trimmed and case is ignored. A trailing tab is not trimmed,
    // so "Frm5\t" finds nothing, and neither does the prefix "Frm" or an empty or all-blank name.
    const struct
    {
        QString name;
        int index;
    } cases[] = {
        {"frm5 ", 3}, {"  FRM5", 3}, {"Frm1", 0}, {"frm2", 2}, {"", -1}, {"   ", -1}, {"Frm", -1}, {"Frm5\t", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindFormIndex(c.name), c.index) << c.name.toStdString();
        EXPECT_EQ(IsFormLoaded(c.name), c.index >= 0) << c.name.toStdString();
    }
    EXPECT_EQ(FindForm("frm5 "), LoadedFormAt(3));
    EXPECT_EQ(FindForm("Frm9"), nullptr);
}

TEST_F(FormRegistryTest, LoadRegistersInLoadOrderOnceAndNeverShows)
{
    QStringList log;
    auto* a = new TestForm("A", &log);
    auto* b = new TestForm("B", &log);
    EXPECT_EQ(LoadedFormCount(), 0) << "constructing is not loading";
    // A second load of a neither adds it again nor logs it, so the list keeps the order of first
    // loads: b, then a.
    b->load();
    a->load();
    a->load();
    EXPECT_EQ(LoadedForms(), (QList<QWidget*>{b, a}));
    EXPECT_EQ(log, (QStringList{"B:load", "A:load"}));
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(b->isVisible());
}

TEST_F(FormRegistryTest, WindowStaysListedWhileItsUnloadHandlerRuns)
{
    QStringList log;
    TestForm* a = loadForm("A", &log);
    TestForm* b = loadForm("B", &log);
    bool listedDuringUnload = false;
    // Records whether b is still at index 1 and marked as unloading while its own unload handler
    // runs.
    b->onUnload = [&] { listedDuringUnload = IndexOfForm(b) == 1 && b->isUnloading(); };

    QPointer<TestForm> ref(b);
    UnloadAndReleaseForm(ref);

    EXPECT_TRUE(listedDuringUnload);
    EXPECT_TRUE(ref.isNull());
    EXPECT_EQ(LoadedForms(), (QList<QWidget*>{a}));
    EXPECT_EQ(log, (QStringList{"A:load", "B:load", "B:unload"}));
}

TEST_F(FormRegistryTest, ClosingIsUnloadingAndDeletesTheWindowLater)
{
    TestForm* a = loadForm("A");
    a->show();
    QPointer<TestForm> watch(a);
    EXPECT_TRUE(a->close());
    EXPECT_FALSE(IsFormRegistered(a));
    EXPECT_FALSE(a->isVisible());
    ASSERT_FALSE(watch.isNull()) << "deleted later, not inside its own close";
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(FormRegistryTest, RefusedCloseKeepsTheWindowAndTheReference)
{
    TestForm* main = loadForm("Frm1");
    // With the close refused, the reference, the listing and the unloading flag must all stay as
    // they were. The same call succeeds once closing is allowed.
    main->allowClose = false;
    QPointer<TestForm> ref(main);
    UnloadAndReleaseForm(ref);
    EXPECT_EQ(ref.data(), main);
    EXPECT_TRUE(IsFormLoaded("Frm1"));
    EXPECT_FALSE(main->isUnloading());

    main->allowClose = true;
    UnloadAndReleaseForm(ref);
    EXPECT_TRUE(ref.isNull());
    EXPECT_FALSE(IsFormLoaded("Frm1"));
}

TEST_F(FormRegistryTest, UnloadAllFormsSavesFirstThenUnloadsLastToFirstSkippingTheOneUnloading)
{
    QStringList log;
    TestForm* main = loadForm("Frm1", &log);
    loadForm("Frm2", &log);
    loadForm("Frm5", &log);
    int lastUnloaded = 0;
    // The handler for the last unloaded form must fire exactly once, after the final window goes.
    SetLastFormUnloadedHandler([&] { ++lastUnloaded; });
    // Shutdown runs inside the main window's own unload handler.
    main->onUnload = [&] { UnloadAllForms([&] { log.append("save"); }); };

    QPointer<TestForm> ref(main);
    UnloadAndReleaseForm(ref);

    // Frm1's handler starts first. The save callback runs before any other window unloads, then
    // the rest go from the last loaded to the first, and Frm1 is not unloaded a second time.
    EXPECT_EQ(
        log, (QStringList{"Frm1:load", "Frm2:load", "Frm5:load", "Frm1:unload", "save", "Frm5:unload", "Frm2:unload"}));
    EXPECT_EQ(LoadedFormCount(), 0);
    EXPECT_EQ(lastUnloaded, 1);
    EXPECT_TRUE(ref.isNull());
}

// A box that closes itself once its loop has run for a while (posted events delivered).
void runBox()
{
    // The 30 ms timer accepts the dialog from inside the nested loop that ExecModal runs, so
    // posted events, deferred deletes among them, get a chance to be delivered.
    auto* box = new QDialog;
    QTimer::singleShot(30, box, &QDialog::accept);
    ExecModal(box);
    delete box;
}

// A handler that unloads its own window and then asks, refills or lets events through still runs
// on that window: it goes only once the handler is over.
TEST_F(FormRegistryTest, AWindowThatUnloadsItselfOutlivesWhatItsHandlerDoesNext)
{
    // Each step runs a nested event loop in a different way: one modal box, two in a row, repeated
    // ProcessEventsHoldingForms calls, or a plain QEventLoop under HoldUnloadedForms.
    const struct
    {
        const char* what;
        std::function<void()> next;
    } cases[] = {
        {"a box", [] { runBox(); }},
        {"a box, then another",
         [] {
             runBox();
             runBox();
         }},
        {"a box, then events let through",
         [] {
             runBox();
             for (int i = 0; i < 5; ++i) {
                 QTest::qSleep(5);
                 ProcessEventsHoldingForms();
             }
         }},
        {"a loop of its own under a hold",
         [] {
             const HoldUnloadedForms hold;
             QEventLoop loop;
             QTimer::singleShot(30, &loop, &QEventLoop::quit);
             loop.exec();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestForm* w = loadForm("Frm1a");
        w->show();
        QPointer<TestForm> watch(w);
        // The handler: the window unloads itself, then goes on.
        UnloadForm(w);
        EXPECT_FALSE(w->isVisible());
        EXPECT_FALSE(IsFormRegistered(w));
        c.next();
        // If the window is already gone, w dangles, so the rest of this case is skipped.
        if (watch.isNull()) {
            ADD_FAILURE() << "deleted under the handler that unloaded it";
            continue;
        }
        EXPECT_EQ(w->objectName(), QStringLiteral("Frm1a"));
        // Back in the event loop it goes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 2000));
    }
}

TEST_F(FormRegistryTest, DeletedWindowLeavesTheList)
{
    loadForm("A");
    TestForm* b = loadForm("B");
    // Deleting a window directly, with no unload, still takes it off the list.
    delete b;
    EXPECT_EQ(LoadedFormCount(), 1);
    EXPECT_EQ(FindFormIndex("B"), -1);
}

} // namespace
