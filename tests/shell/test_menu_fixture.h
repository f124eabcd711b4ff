/*
 * Runs the whole program inside a temporary folder under a manual clock, with every dialog
 * answered from a script and the key state faked, for the main-window tests. SetUp clears the form
 * registry and dialog script, installs the key-state filter and pins the clock. A test then may
 * create a database with createDefaultDb and calls start, which builds an AppContext from fake
 * ports. stop closes every window and drops the context, so stop then start restarts the program
 * on the same folder. TearDown calls stop before clearing the shared key and dialog state.
 */
#pragma once

#include "platform/sys/clock.h"
#include "shell/appcontext.h"
#include "shell/recorder.h"
#include "shell/settings.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "support/fake_host.h"
#include "support/notedb_fixture.h"
#include "support/state_guard.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/listbox.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include <QPlainTextEdit>
#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

// The program started in a folder of its own, on a note database with Cyrillic data, every box
// answered from the script and the key state faked.
namespace qvl::test {

// createDefaultDb joins the four description parts with it and storedCounters splits on it, so
// both depend on this one value.
inline const QString kSep = QStringLiteral("Ї"); // the description separator

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path helper builds on dir; a fatal failure in SetUp makes gtest skip the test
        // body, so no test runs against a missing folder.
        ASSERT_TRUE(dir.isValid());
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        // The key state main() sets up before the first window.
        ui::InstallKeyStateFilter();
        releaseKeys();
        // A fixed tick count and a fixed moment make time-dependent results repeatable; start
        // copies this moment into the fake services.
        clock.setTickMs(1'000'000);
        clock.setNow(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
    }

    void TearDown() override
    {
        // stop runs first, while the key state, modifier query and dialog script are still
        // installed, so windows close under the same fakes the test used.
        stop();
        ReleaseHeldInput();
        ui::ClearKeyState();
        ui::SetModifierQuery({});
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString dbPath() const { return path(QStringLiteral("quorvel.qvl")); }

    // The default database: four notes in two groups, one of them in the bin.
    void createDefaultDb()
    {
        // Each note is group, title and text. The description joins three counters of 0 and a name
        // with kSep, so storedCounters gives 0, 0, 0 until a run changes them.
        createNoteDb(
            dbPath(),
            {{QStringLiteral("Работа"), QStringLiteral("План на неделю"), QStringLiteral("Понедельник\r\nВторник")},
             {QStringLiteral("Работа"), QStringLiteral("Отчёт"), QStringLiteral("Итоги квартала")},
             {QStringLiteral("Дом"), QStringLiteral("Покупки"), QStringLiteral("Хлеб, молоко")},
             {QStringLiteral("Дом"), QStringLiteral("(RECYCLER)Старый рецепт"), QStringLiteral("Борщ")}},
            NoteDbOptions::withDescription(QStringLiteral("0") + kSep + QStringLiteral("0") + kSep +
                                           QStringLiteral("0") + kSep + QStringLiteral("Мои заметки")));
    }

    void start()
    {
        auto services = std::make_unique<FakeShellServices>();
        services->folder = dir.path();
        services->clock = clock.now();
        shell::AppContext::Ports ports;
        ports.services = std::move(services);
        ports.popup = std::make_unique<FakeProgressPopup>();
        ports.account = std::make_unique<FakeAccount>();
        app = std::make_unique<shell::AppContext>(std::move(ports));
        app->StartApplication();
        // Resetting after StartApplication drops any dialogs raised during start-up from calls(),
        // so a test sees only what its own steps raise.
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
    }

    void stop()
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
        for (QWidget* w : ui::LoadedForms())
            w->close();
        // Closing can schedule deleteLater; flushing deferred deletes destroys those widgets now,
        // while app still exists, before the context is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        ui::ClearFormRegistry();
    }

    shell::Frm1* frm1() const { return app->mainWindow(); }
    template <class T = QWidget> T* control(const char* name) const
    {
        return frm1()->findChild<T*>(QLatin1String(name));
    }
    QAction* item(const char* name) const { return frm1()->menuItem(QLatin1String(name)); }
    QString setting(int row) const { return app->settingValue(row); }
    void setSetting(int row, const QString& value) { app->settings().value[row] = value; }

    // Selects a list row as a click does, loading the note into the editors.
    void clickRow(int row)
    {
        ui::SetListCurSel(control<ui::ListBox>("L1"), row);
        frm1()->L1_Click();
    }
    int rowOfTitle(const QString& title) const
    {
        return int(control<ui::ListBox>("L1")->listModel()->texts().indexOf(title));
    }
    QStringList listTitles() const { return control<ui::ListBox>("L1")->listModel()->texts(); }

    static const QList<ui::DialogCall>& calls() { return ui::DialogScript::calls(); }
    static QStringList titlesShown()
    {
        QStringList titles;
        for (const auto& c : calls())
            titles.append(c.title);
        return titles;
    }
    static void answer(int result) { ui::DialogScript::answer(result); }
    static void clearCalls()
    {
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
    }

    // The description record's counters as stored: the number before the TAB.
    QStringList storedCounters() const
    {
        // Reads the property from the database file itself, not from the running program; a
        // missing property becomes an empty string rather than a failure.
        const QStringList parts = readProperty(dbPath(), QStringLiteral("Data1"), QStringLiteral("Description"))
                                      .value_or(QString())
                                      .split(kSep);
        QStringList counters;
        for (int i = 0; i < 3 && i < parts.size(); ++i)
            counters.append(parts[i].section(QLatin1Char('\t'), 0, 0));
        return counters;
    }

    QTemporaryDir dir;
    std::unique_ptr<shell::AppContext> app;
    // Holds exactly these keys in the program's own key state: Ctrl, Shift and Alt through the
    // modifier query, every other key by a press the key-state filter records. The press goes to
    // no widget, so nothing types it.
    void holdKeys(const std::set<int>& keys)
    {
        releaseKeys();
        Qt::KeyboardModifiers modifiers;
        for (int vk : keys) {
            if (vk == ui::vk::Control) {
                modifiers |= Qt::ControlModifier;
            } else if (vk == ui::vk::Shift) {
                modifiers |= Qt::ShiftModifier;
            } else if (vk == ui::vk::Alt) {
                modifiers |= Qt::AltModifier;
            } else {
                QKeyEvent press(QEvent::KeyPress, qtKeyOf(vk), Qt::NoModifier);
                QObject nobody;
                QCoreApplication::sendEvent(&nobody, &press);
                EXPECT_TRUE(ui::IsKeyDown(vk)) << "key " << vk << " not held";
            }
        }
        // The lambda holds a copy of the combined flags, so the query keeps answering with them
        // after this returns, until releaseKeys or TearDown replaces it.
        ui::SetModifierQuery([modifiers] { return modifiers; });
    }
    void releaseKeys()
    {
        ui::ClearKeyState();
        ui::SetModifierQuery([] { return Qt::NoModifier; });
    }
    static int qtKeyOf(int vk)
    {
        // Letters and F1 to F12 map by offset from the first key of their run, e.g. 'C' gives
        // Qt::Key_A + 2; Qt's codes are consecutive within both runs.
        if (vk >= 'A' && vk <= 'Z')
            return Qt::Key_A + (vk - 'A');
        if (vk >= ui::vk::F1 && vk <= ui::vk::F12)
            return Qt::Key_F1 + (vk - ui::vk::F1);
        if (vk == ui::vk::Insert)
            return Qt::Key_Insert;
        ADD_FAILURE() << "no key for " << vk;
        return 0;
    }
    sys::ManualClock clock;
    // Declared after clock, so it is built from an already constructed ManualClock and destroyed
    // before it.
    sys::ScopedClock clockInForce{clock};
};

} // namespace qvl::test
