// A window that closes itself from one of its own handlers while the main window holds an unsaved
// edit: the real boxes run their own loops, and the handler goes on after them.

#include "test_frm1_fixture.h"

#include "shell/windows/Frm1a.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace qvl::test {
namespace {

// Presses, in each modal box that opens, the button named next in the script, and records the
// boxes' texts. A box the script does not foresee is answered with its first button and recorded.
class BoxPresser
{
public:
    // The 10 ms poll timer is owned by the presser, and its ticks are still delivered inside each
    // modal box's own loop. So a box opened deep inside a click handler gets pressed while that
    // handler is blocked waiting on it.
    explicit BoxPresser(QStringList captions) : m_captions(std::move(captions))
    {
        // Using the timer as the connection's context ties the lambda's life to the timer, which
        // dies with the presser.
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { pressOpenBox(); });
        m_poll.start(10);
    }

    // Label texts of each handled box, in the order the boxes appeared.
    QStringList texts;
    // Texts of the boxes whose scripted caption matched no button, so their first button was
    // pressed.
    QStringList unforeseen;
    // Captions not yet used. Zero after the run means the script was used up by recorded boxes.
    int pending() const { return int(m_captions.size()); }

private:
    void pressOpenBox()
    {
        QWidget* box = QApplication::activeModalWidget();
        // A pressed box can stay the active modal widget until its loop returns, so m_last keeps
        // it from being pressed and recorded twice.
        if (!box || !box->isVisible() || box == m_last)
            return;
        const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
        // A box without push buttons is skipped without being recorded or taking a caption.
        if (buttons.isEmpty())
            return;
        QString text;
        for (const QLabel* label : box->findChildren<QLabel*>())
            text += label->text();
        texts << text;
        m_last = box;
        // Each recorded box takes one caption, whether or not one of its buttons carries that
        // caption.
        const QString wanted = m_captions.isEmpty() ? QString() : m_captions.takeFirst();
        for (QPushButton* b : buttons) {
            if (b->text() == wanted) {
                b->click();
                return;
            }
        }
        unforeseen << text;
        buttons.first()->click();
    }

    QStringList m_captions;
    QTimer m_poll;
    // QPointer becomes null when the box is deleted, so a later box at the same address is not
    // mistaken for it.
    QPointer<QWidget> m_last;
};

struct AddCase
{
    const char* name;
    bool closeAfterAdd;
    QStringList answers;
    bool editSaved;
};

class AddBesideAnUnsavedEdit : public MainWindowTest, public ::testing::WithParamInterface<AddCase>
{
protected:
    // Returns the child with this object name cast to T, or null if there is none. Callers use it
    // without a check.
    template <class T = QWidget> T* field(shell::Frm1a* w, const char* name) const
    {
        return w->findChild<T*>(QLatin1String(name));
    }
};

TEST_P(AddBesideAnUnsavedEdit, KeepsTheProgramTheNewNoteAndTheAnsweredEdit)
{
    const AddCase& c = GetParam();
    {
        // The inner scope closes the file before start() reads it. These settings make the program
        // write its window size on exit, which the last check looks for.
        QFile ini(path(QStringLiteral("quorvel.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nRestoreTheWindowSize=True\r\n");
    }
    start();
    clickRow(listTitles().indexOf(QStringLiteral("Покупки")));
    ASSERT_EQ(title()->text(), QStringLiteral("Покупки"));
    // Typing into "Покупки" leaves the main window with an unsaved edit, which raises the save
    // question during the add.
    typeIntoText(QStringLiteral(" и чай"));
    ASSERT_TRUE(frm1()->hasUnsavedChanges());

    frm1()->mnu2da_Click();
    QPointer<shell::Frm1a> add = qobject_cast<shell::Frm1a*>(ui::FindForm(QStringLiteral("Frm1a")));
    ASSERT_TRUE(add);
    field<QCheckBox>(add, "F1")->setChecked(c.closeAfterAdd);
    field<QComboBox>(add, "P1")->setEditText(QStringLiteral("Дом"));
    field<QLineEdit>(add, "P3")->setText(QStringLiteral("Аптека"));
    field<QPlainTextEdit>(add, "P4")->setPlainText(QStringLiteral("Йод"));

    // The boxes are the program's own, each with its modal loop, as a user meets them.
    messages->realBoxes = true;
    // Unscripted dialogs are allowed here because the presser answers the real boxes.
    ui::DialogScript::setRefuseUnscripted(false);
    BoxPresser presser(c.answers);
    // click returns only when K1's handler has finished, including every box the presser answered
    // inside it.
    field<QPushButton>(add, "K1")->click();

    EXPECT_EQ(presser.pending(), 0) << "every foreseen box came";
    EXPECT_TRUE(presser.unforeseen.isEmpty()) << presser.unforeseen.join(u'|').toStdString();
    ASSERT_FALSE(presser.texts.isEmpty());
    // The expected questions are written with "\r\n", while the labels show "\n".
    const auto shown = [](QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
    EXPECT_EQ(presser.texts[0], shown(kSaveQuestion));
    // A second question comes only after "Отмена". value(1) yields an empty string when it is
    // missing, so the check fails rather than crashes.
    if (c.answers.size() > 1) {
        EXPECT_EQ(presser.texts.value(1), shown(kSaveQuestionAgain));
    }
    ASSERT_NE(frm1(), nullptr);
    EXPECT_TRUE(frm1()->isVisible());
    EXPECT_EQ(ui::IsFormLoaded(QStringLiteral("Frm1a")), !c.closeAfterAdd);
    // Back in the event loop the closed window goes.
    if (c.closeAfterAdd) {
        // The closed window is deleted later from the event loop. The QPointer turns null once
        // that happens, waited for up to 2000 ms.
        EXPECT_TRUE(QTest::qWaitFor([&] { return add.isNull(); }, 2000));
    }

    bool added = false;
    QString shopping;
    for (const FixtureNote& n : readNotes(dbPath())) {
        added |=
            n.group == QStringLiteral("Дом") && n.title == QStringLiteral("Аптека") && n.text == QStringLiteral("Йод");
        if (n.title == QStringLiteral("Покупки"))
            shopping = n.text;
    }
    EXPECT_TRUE(added);
    // "Покупки" holds "Хлеб\r\nМолоко", plus " и чай" when the edit was saved by answering "Да".
    EXPECT_EQ(shopping, c.editSaved ? QStringLiteral("Хлеб\r\nМолоко и чай") : QStringLiteral("Хлеб\r\nМолоко"));
    EXPECT_TRUE(listTitles().contains(QStringLiteral("Аптека"))) << "the list was refilled";

    // The settings are written when the program then ends.
    messages->realBoxes = false;
    frm1()->close();
    QFile ini(path(QStringLiteral("quorvel.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // A Height entry shows that closing the main window wrote the settings.
    EXPECT_TRUE(ini.readAll().contains("RestoreTheWindowSizeHeight="));
}

// Each case pairs the answer script with closing or staying. Cases starting with "Отмена" expect
// the second question before the final answer.
INSTANTIATE_TEST_SUITE_P(
    EachAnswer, AddBesideAnUnsavedEdit,
    ::testing::Values(AddCase{"YesAndClose", true, {QStringLiteral("Да")}, true},
                      AddCase{"NoAndClose", true, {QStringLiteral("Нет")}, false},
                      AddCase{"CancelThenYesAndClose", true, {QStringLiteral("Отмена"), QStringLiteral("Да")}, true},
                      AddCase{"CancelThenNoAndClose", true, {QStringLiteral("Отмена"), QStringLiteral("Нет")}, false},
                      AddCase{"YesAndStay", false, {QStringLiteral("Да")}, true},
                      AddCase{"NoAndStay", false, {QStringLiteral("Нет")}, false},
                      AddCase{"CancelThenYesAndStay", false, {QStringLiteral("Отмена"), QStringLiteral("Да")}, true}),
    [](const ::testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace qvl::test
