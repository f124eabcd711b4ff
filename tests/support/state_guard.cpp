/*
 * Keeps one process-wide list of checks, each pairing a reporter of leftover state with an action
 * that puts it back, and a GoogleTest listener that uses them around every test. At each test
 * start the listener snapshots the environment and the current folder; at each test end it
 * compares and restores those two, then runs every registered check in registration order.
 * Everything found is gathered into one non-fatal failure of the test that just ended, raised only
 * after all restores have run. The list is read at each test end, so checks added after the
 * listener is installed still run.
 */
#include "support/state_guard.h"

#include <QApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qvl::test {

namespace {

// One registered entry: leftover returns non-empty text naming what a test left changed.
struct Check
{
    std::function<QString()> leftover; // empty: reset without a check
    // Run after a test when leftover reported something, and after every test when leftover is
    // empty.
    std::function<void()> restore;
};

// A function-local static, so the list exists on first use even when a check is added from a
// namespace-scope initializer in another translation unit, before main runs.
std::vector<Check>& checks()
{
    static std::vector<Check> all;
    return all;
}

// The names follow the table's order, not the order of the flags: Shift|Control gives
// "Ctrl+Shift", and no modifier gives an empty string.
QString modifierNames(Qt::KeyboardModifiers modifiers)
{
    QStringList names;
    for (const auto& [modifier, name] :
         {std::pair{Qt::ControlModifier, "Ctrl"}, std::pair{Qt::ShiftModifier, "Shift"},
          std::pair{Qt::AltModifier, "Alt"}, std::pair{Qt::MetaModifier, "Meta"},
          std::pair{Qt::KeypadModifier, "Keypad"}, std::pair{Qt::GroupSwitchModifier, "GroupSwitch"}})
        if (modifiers & modifier)
            names << QString::fromLatin1(name);
    return names.join(u'+');
}

// A visible top-level widget is named by its objectName, or by its class name when that is empty.
QStringList visibleWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return names;
}

class Guard : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // Taken before the fixture is set up, so changes made in SetUp count as the test's own.
        m_environment = QProcessEnvironment::systemEnvironment();
        m_folder = QDir::currentPath();
    }

    // Order: environment, then folder, then the checks in the order they were added. The failure
    // is added last, once all state is back.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QStringList left;
        if (const QString l = environmentLeft(); !l.isEmpty())
            left << l;
        if (QDir::currentPath() != m_folder) {
            left << QStringLiteral("the current folder %1").arg(QDir::currentPath());
            // Put back so that the next test's snapshot starts from the same folder.
            QDir::setCurrent(m_folder);
        }
        for (const Check& check : checks()) {
            const QString l = check.leftover ? check.leftover() : QString();
            if (!l.isEmpty())
                left << l;
            // A check that can read its state restores only when it found something; a reset-only
            // check, with no leftover, restores every time.
            if (!l.isEmpty() || !check.leftover)
                check.restore();
        }
        if (!left.isEmpty())
            ADD_FAILURE() << "The test left shared state changed:\n  "
                          << left.join(QStringLiteral("\n  ")).toStdString();
    }

private:
    // Compares in both directions: keys new or changed now, then keys gone now. The two lists
    // cannot overlap. Example: a test that sets FOO, absent before, and unsets HOME gets
    // "environment variables FOO,HOME", and the restore unsets FOO and puts HOME's old value back.
    QString environmentLeft()
    {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        QStringList changed;
        for (const QString& key : now.keys())
            if (!m_environment.contains(key) || m_environment.value(key) != now.value(key))
                changed << key;
        for (const QString& key : m_environment.keys())
            if (!now.contains(key))
                changed << key;
        for (const QString& key : changed) {
            // The snapshot decides: a key it holds gets its old value back, any other key is
            // removed.
            if (m_environment.contains(key))
                qputenv(key.toLocal8Bit(), m_environment.value(key).toLocal8Bit());
            else
                qunsetenv(key.toLocal8Bit());
        }
        return changed.isEmpty() ? QString() : QStringLiteral("environment variables ") + changed.join(u',');
    }

    QProcessEnvironment m_environment;
    QString m_folder;
};

} // namespace

// The local sink widget lives only for these calls. Only the left, right and middle buttons are
// looked at, and each one held gets its own release.
void ReleaseHeldInput()
{
    // Delivered to a widget of its own, as QTest delivers its events: spontaneous, through notify().
    QWidget sink;
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & button)
            QTest::mouseRelease(&sink, button);
    // One Control release carrying NoModifier replaces the remembered modifiers with none,
    // whichever ones were held.
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier)
        QTest::keyRelease(&sink, Qt::Key_Control, Qt::NoModifier);
}

void AddSharedStateCheck(std::function<QString()> leftover, std::function<void()> restore)
{
    checks().push_back({std::move(leftover), std::move(restore)});
}

void AddSharedStateReset(std::function<void()> restore)
{
    checks().push_back({{}, std::move(restore)});
}

// Adds the three checks every program shares, then appends the listener, which GoogleTest owns
// from then on.
void InstallSharedStateGuard()
{
    // Both input checks restore with ReleaseHeldInput. When both find something it runs twice, and
    // the second run finds nothing held and sends nothing.
    AddSharedStateCheck(
        [] {
            const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
            return held == Qt::NoModifier ? QString()
                                          : QStringLiteral("keyboard modifiers %1").arg(modifierNames(held));
        },
        ReleaseHeldInput);
    AddSharedStateCheck(
        [] {
            // Printed in base 16: left and right held give "mouse buttons 0x3".
            return QGuiApplication::mouseButtons() == Qt::NoButton
                       ? QString()
                       : QStringLiteral("mouse buttons 0x%1").arg(int(QGuiApplication::mouseButtons()), 0, 16);
        },
        ReleaseHeldInput);
    AddSharedStateCheck(
        [] {
            const QStringList open = visibleWindows();
            return open.isEmpty() ? QString() : QStringLiteral("windows on screen: ") + open.join(u',');
        },
        [] {
            // Closed, not deleted: the check counts only visible windows, so a closed one no
            // longer counts.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    w->close();
        });
    ::testing::UnitTest::GetInstance()->listeners().Append(new Guard);
}

} // namespace qvl::test
