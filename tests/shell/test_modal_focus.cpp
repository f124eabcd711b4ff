// Closing a modal box gives the keyboard back to the window the user was working in.

#include "test_frm1_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>

namespace qvl::test {
namespace {

class ModalFocus : public MainWindowTest
{
protected:
    // Presses the given button of the next modal box that opens, and records its title.
    void pressInNextBox(const QString& caption)
    {
        // The timer is parented to the main window, so a timer that never finds its button is
        // destroyed along with that window. It polls every 10 ms because the box opens inside the
        // modal loop started by the caller's own click, and the test cannot act again until that
        // click returns.
        auto* poll = new QTimer(frm1());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, caption] {
            QWidget* modal = QApplication::activeModalWidget();
            // No visible modal box yet: keep polling on the next tick.
            if (!modal || !modal->isVisible())
                return;
            // The title is recorded on every tick that sees a visible box, so a box without the
            // wanted button is listed again on each tick; the tests read only the first entry.
            boxTitles << modal->windowTitle();
            for (QPushButton* b : modal->findChildren<QPushButton*>()) {
                if (b->text() == caption) {
                    // deleteLater is used rather than delete because this lambda is still running
                    // inside the timer's own timeout signal.
                    poll->deleteLater();
                    b->click();
                    return;
                }
            }
        });
        poll->start();
    }

    QStringList boxTitles;
};

} // namespace

TEST_F(ModalFocus, TheGroupWindowGetsTheKeyboardBackAfterItsSuccessBox)
{
    start();
    // Real message boxes are shown, and unscripted boxes are let through, so the success box
    // actually takes the keyboard away from the group window.
    messages->realBoxes = true;
    ui::DialogScript::setRefuseUnscripted(false);
    frm1()->mnu2bb_Click();
    QWidget* groups = ui::FindForm(QStringLiteral("Frm3"));
    ASSERT_NE(groups, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(groups));
    groups->findChild<QComboBox*>(QStringLiteral("P1"))->setCurrentText(QStringLiteral("Дом"));
    auto* newName = groups->findChild<QComboBox*>(QStringLiteral("P2"));
    newName->setCurrentText(QStringLiteral("Дача"));
    newName->setFocus();
    auto* rename = groups->findChild<QPushButton*>(QStringLiteral("K2"));
    ASSERT_TRUE(rename->isEnabled());

    // The answer is armed before the click because rename->click() does not return until the
    // success box is closed by its OK.
    pressInNextBox(QStringLiteral("ОК"));
    rename->click();
    ASSERT_EQ(boxTitles.value(0), QStringLiteral("Успешно"));
    // Gives the activation and focus events that follow the box's closing time to arrive before
    // the window and focus are checked.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), groups);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), groups);
    EXPECT_EQ(readNotes(dbPath())[0].group, QStringLiteral("Дача"));
}

TEST_F(ModalFocus, ABoxOverABoxGivesTheKeyboardBackToTheOuterBox)
{
    start();
    ui::DialogScript::setRefuseUnscripted(false);
    // The outer box opens the inner one from its own loop; each closes with its OK.
    QString activeAfterInner;
    // This fires inside the outer box's modal loop, started below. It opens the inner box, which
    // blocks until its "Нет" is pressed. It then records which window is active, and only then
    // arms the OK of the outer box.
    QTimer::singleShot(50, frm1(), [&] {
        QWidget* outer = QApplication::activeModalWidget();
        ASSERT_NE(outer, nullptr);
        pressInNextBox(QStringLiteral("Нет"));
        ui::MsgBox(QStringLiteral("Внутренний"), ui::msg::YesNo, QStringLiteral("Внутри"));
        QTest::qWait(50);
        activeAfterInner = QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QString();
        pressInNextBox(QStringLiteral("ОК"));
    });
    ui::MsgBox(QStringLiteral("Внешний"), ui::msg::OkOnly, QStringLiteral("Снаружи"));
    // By this point the outer MsgBox has returned, so the single shot has already filled
    // activeAfterInner.
    EXPECT_EQ(activeAfterInner, QStringLiteral("Снаружи"));
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), frm1());
}

} // namespace qvl::test
