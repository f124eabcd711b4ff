/*
 * A Google Test fixture that runs the whole application inside a temporary program folder holding
 * quorvel.ini. SetUp and TearDown clear the dialog scripts and the form registry, so no script or
 * form carries over from one test to the next. start builds an AppContext from fake ports and
 * starts it, and stop closes and destroys it. The ini helpers read and write the file as
 * Windows-1251 bytes. messagesSeen and fakeServices point into ports that app owns, so they are
 * valid only between start and stop.
 */
#pragma once

#include "platform/sys/codepage.h"
#include "shell/appcontext.h"
#include "shell/windows/Frm1.h"
#include "support/fake_host.h"
#include "ui/filedialog.h"
#include "ui/formregistry.h"
#include "ui/msgbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qvl::test {

// Starts of the program in a program folder of its own ("quorvel" beside "quorvel.ini"), with the
// messages recorded and the file dialog scripted.
class SettingsApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, the test stops here, before any script is
        // touched.
        ASSERT_TRUE(dir.isValid());
        ui::DialogScript::reset();
        ui::DialogScript::setRefuseUnscripted(true);
        ui::FileDialogScript::reset();
        ui::FileDialogScript::setRefuseUnscripted(true);
        ui::ClearFormRegistry();
    }

    void TearDown() override
    {
        // A test that never calls stop still has its window closed and its settings written before
        // the temporary folder is removed.
        stop();
        ui::ClearFormRegistry();
        ui::DialogScript::reset();
        ui::FileDialogScript::reset();
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    QString iniPath() const { return path(QStringLiteral("quorvel.ini")); }

    void putIni(const QString& text) const { putIniBytes(sys::toCp1251(text)); }
    void putIniBytes(const QByteArray& bytes) const
    {
        QFile f(iniPath());
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray iniBytes() const
    {
        QFile f(iniPath());
        // A missing file reads as the text "<missing>", so a comparison against expected bytes
        // fails instead of matching an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString iniText() const { return sys::fromCp1251(iniBytes()); }

    // prepare runs on the application before its start-up (to set hooks).
    void start(const std::function<void(shell::AppContext&)>& prepare = {})
    {
        auto messages = std::make_unique<FakeMessages>();
        auto services = std::make_unique<FakeShellServices>();
        // The raw pointers are taken before the unique_ptrs are moved into the ports, because the
        // moved-from pointers are null afterwards.
        messagesSeen = messages.get();
        services->folder = dir.path();
        fakeServices = services.get();
        shell::AppContext::Ports ports;
        ports.messages = std::move(messages);
        ports.services = std::move(services);
        ports.popup = std::make_unique<FakeProgressPopup>();
        ports.account = std::make_unique<FakeAccount>();
        app = std::make_unique<shell::AppContext>(std::move(ports));
        if (prepare)
            prepare(*app);
        app->StartApplication();
    }

    // Closes the program the way the user does (the settings are written).
    void stop()
    {
        if (app && app->mainWindow())
            app->mainWindow()->close();
        // Objects queued with deleteLater when the window closes are destroyed now, while app
        // still exists; the second pass does the same for anything queued while app itself is
        // destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::ClearFormRegistry();
    }

    shell::Frm1* frm1() const { return app->mainWindow(); }
    // This is valid only after start, since messagesSeen is null until then.
    const std::vector<RecordedMessage>& messages() const { return messagesSeen->messages; }

    QTemporaryDir dir;
    std::unique_ptr<shell::AppContext> app;
    FakeMessages* messagesSeen = nullptr;
    FakeShellServices* fakeServices = nullptr;
};

} // namespace qvl::test
