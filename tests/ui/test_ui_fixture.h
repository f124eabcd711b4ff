#pragma once

#include "support/state_guard.h"
#include "ui/form.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/msgbox.h"
#include "ui/textbox.h"
#include "ui/windowops.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace qvl::ui::testing {

// Every widget test starts with no loaded window, no scripted answer and no main-window hooks, and
// never blocks on a modal box.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearFormRegistry();
        DialogScript::reset();
        DialogScript::setRefuseUnscripted(true);
        SetMainWindowHooks({});
        SetConnectedSource({});
        SetLastFormUnloadedHandler({});
        InstallKeyStateFilter();
        ClearKeyState();
    }

    void TearDown() override
    {
        SetLastFormUnloadedHandler({});
        SetModifierQuery({});
        for (QWidget* w : LoadedForms())
            delete w;
        ClearFormRegistry();
        flushDeletes();
        DialogScript::reset();
        SetMainWindowHooks({});
        SetConnectedSource({});
        SetLastFormUnloadedHandler({});
        qvl::test::ReleaseHeldInput();
        ClearKeyState();
    }

    static void flushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// A window that records what happened to it.
class TestForm : public QvlForm
{
public:
    explicit TestForm(const QString& name, QStringList* log = nullptr) : log_(log) { setObjectName(name); }

    int resizeCalls = 0;
    bool allowClose = true;
    std::function<void()> onUnload;

    void formResize() override { ++resizeCalls; }

protected:
    void formLoad() override { note("load"); }
    bool formQueryUnload() override { return allowClose; }
    void formUnload() override
    {
        note("unload");
        if (onUnload)
            onUnload();
    }

private:
    void note(const char* what)
    {
        if (log_)
            log_->append(objectName() + QLatin1Char(':') + QLatin1String(what));
    }
    QStringList* log_;
};

// Loaded windows delete themselves when they close; the registry's TearDown deletes the rest.
inline TestForm* loadForm(const QString& name, QStringList* log = nullptr)
{
    auto* f = new TestForm(name, log);
    f->load();
    return f;
}

} // namespace qvl::ui::testing
