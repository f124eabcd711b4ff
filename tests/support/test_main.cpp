#include "support/state_guard.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// One QApplication for every test program: logic tests ignore it, widget tests need it.
// The platform comes from QT_QPA_PLATFORM (offscreen under ctest).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    ::testing::InitGoogleTest(&argc, argv);
    qvl::test::InstallSharedStateGuard();
    return RUN_ALL_TESTS();
}
