/*
 * Tests of the text-processing window opened by the mnu6e item. F4 opens one shared window with
 * the focus on its list, and a run on a selected range is one undoable edit applied in list order.
 * A whole-note run with no database writes nothing. With the extended mode on, the operation list,
 * source mode and boxes survive a restart through the settings file. The helpers reach the window
 * through the form registry and its controls by object name.
 */
#include "test_menu_fixture.h"
#include "test_settings_app.h"
#include "tools/processingstate.h"
#include "tools/textops.h"
#include "tools/windows/Frm5.h"
#include "ui/textbox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

using namespace qvl;
using namespace qvl::test;

namespace {

tools::Frm5* processingWindow()
{
    return qobject_cast<tools::Frm5*>(ui::FindForm(QStringLiteral("Frm5")));
}

// setCurrentIndex alone does not emit activated, so the signal is sent by hand for a window
// listening to it; P0a then adds the chosen operation. The ASSERT returns from this helper only,
// and the calling test carries on.
void pickAndAdd(tools::Frm5* window, const QString& name)
{
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("P0"));
    const int i = combo->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    window->findChild<QAbstractButton*>(QStringLiteral("P0a"))->click();
}

void clickButton(tools::Frm5* window, const char* name)
{
    window->findChild<QAbstractButton*>(QLatin1String(name))->click();
}

class ProcessingMenu : public AppTest
{
};

TEST_F(ProcessingMenu, F4OpensOneSharedWindowWithTheFocusOnItsList)
{
    createDefaultDb();
    start();
    frm1()->SetExtendedMenusVisible(true);
    QAction* mnu6e = item("mnu6e");
    ASSERT_TRUE(mnu6e);
    EXPECT_TRUE(mnu6e->isEnabled());
    EXPECT_EQ(mnu6e->shortcut(), QKeySequence(Qt::Key_F4));
    mnu6e->trigger();
    tools::Frm5* window = processingWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->focusWidget(), window->operationList());
    // A second trigger must reuse the open window: the count below must see exactly one Frm5 among
    // the loaded forms.
    mnu6e->trigger();
    int open = 0;
    for (QWidget* w : ui::LoadedForms())
        open += w->objectName() == QStringLiteral("Frm5");
    EXPECT_EQ(open, 1);
}

TEST_F(ProcessingMenu, ARunOnTheSelectionIsOneUndoableEditInListOrder)
{
    createDefaultDb();
    start();
    clickRow(rowOfTitle(QStringLiteral("План на неделю")));
    auto* p4 = control<QPlainTextEdit>("P4");
    ASSERT_EQ(ui::GetText(p4), QStringLiteral("Понедельник\r\nВторник"));
    // Eleven letters, the CR LF and two more letters make the 15.
    ui::SelectRange(p4, 0, 15); // "Понедельник\r\nВт"

    frm1()->mnu6e_Click();
    tools::Frm5* window = processingWindow();
    ASSERT_TRUE(window);
    pickAndAdd(window, tools::OperationName(tools::TextOperation::ToUpperCase));
    // Queued before the add, for the two prompts ReplaceText raises, in this order: the text to
    // find, then its replacement.
    ui::DialogScript::answerInput(QStringLiteral("ПОНЕДЕЛЬНИК"));
    ui::DialogScript::answerInput(QStringLiteral("Пн"));
    pickAndAdd(window, tools::OperationName(tools::TextOperation::ReplaceText));
    // Option4 runs on the selection, as the result shows; the next test's Option3 takes the whole
    // note.
    clickButton(window, "Option4");
    clickButton(window, "K1");

    // Upper case turns the selection into "ПОНЕДЕЛЬНИК\r\nВТ", the replace makes that "Пн\r\nВТ",
    // and the unselected "орник" stays as it was; the selection then spans the six new characters.
    EXPECT_EQ(ui::GetText(p4), QStringLiteral("Пн\r\nВТорник"));
    EXPECT_EQ(ui::GetSelText(p4), QStringLiteral("Пн\r\nВТ"));
    EXPECT_EQ(frm1()->focusWidget(), p4);
    // "и закрыть" is ticked: the window is gone, its list kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(processingWindow());
    ASSERT_TRUE(app->tools().vProcessingState);
    EXPECT_EQ(app->tools().vProcessingState->items.size(), 2u);

    // One undo restores the whole original text, so both operations went in as a single edit.
    p4->undo();
    EXPECT_EQ(ui::GetText(p4), QStringLiteral("Понедельник\r\nВторник"));
}

TEST_F(ProcessingMenu, TheWholeNoteIsNotWrittenWhileNoDatabaseIsConnected)
{
    start(); // no database beside the program
    ASSERT_FALSE(app->store().state().isConnected);
    frm1()->mnu6e_Click();
    tools::Frm5* window = processingWindow();
    ASSERT_TRUE(window);
    pickAndAdd(window, tools::OperationName(tools::TextOperation::ToUpperCase));
    clickButton(window, "Option3");
    clickButton(window, "K1");
    // Nothing reaches the editor and no dialog appears, not even an error box.
    EXPECT_EQ(ui::GetText(control<QPlainTextEdit>("P4")), QString());
    EXPECT_TRUE(ui::DialogScript::calls().isEmpty());
}

class ProcessingRestart : public SettingsApp
{
protected:
    QString storedList() const
    {
        int n = 0;
        return shell::ReadIniValue(iniPath(), shell::kSettingsSection, QStringLiteral("FunctionChangesUserText"), n);
    }
};

// Written before fields were escaped: the separators as they stand.
const QString kOldList = QStringLiteral("3і1і0ЇЗаменить несколько пробелов на одинїTrueїЇ"
                                        "Заменить один символ(ы) другим(и) ([a] заменить [b])їFalseїaіb");

TEST_F(ProcessingRestart, TheListModeAndBoxesSurviveARestart)
{
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreEnhancedFeatures=True\r\n"
                          "FunctionChangesUserText=") +
           kOldList + QStringLiteral("\r\n"));
    start();
    frm1()->mnu6e_Click();
    tools::Frm5* window = processingWindow();
    ASSERT_TRUE(window);
    ASSERT_EQ(window->listItems().size(), 2u);
    EXPECT_EQ(window->listItems()[1].params, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(window->GetSourceMode(), 3);
    EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("F2"))->isChecked());
    pickAndAdd(window, tools::OperationName(tools::TextOperation::FixLineBreaks));
    clickButton(window, "Option4");
    window->findChild<QCheckBox*>(QStringLiteral("F1"))->setChecked(false);
    const std::vector<tools::ProcessingItem> items = window->listItems();
    stop(); // closes the window first, then writes the settings

    start();
    frm1()->mnu6e_Click();
    window = processingWindow();
    ASSERT_TRUE(window);
    // The list, including the item added in this run, comes back equal, together with the source
    // mode and both unticked boxes.
    EXPECT_EQ(window->listItems(), items);
    EXPECT_EQ(window->GetSourceMode(), 4);
    EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("F1"))->isChecked());
    EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("F2"))->isChecked());
}

TEST_F(ProcessingRestart, WithoutTheExtendedModeTheStoredListStaysAsItIs)
{
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreEnhancedFeatures=False\r\n"
                          "FunctionChangesUserText=") +
           kOldList + QStringLiteral("\r\n"));
    start();
    frm1()->mnu6e_Click();
    tools::Frm5* window = processingWindow();
    ASSERT_TRUE(window);
    // In this mode the stored list is not loaded, so the window starts empty.
    EXPECT_TRUE(window->listItems().empty());
    pickAndAdd(window, tools::OperationName(tools::TextOperation::FixLineBreaks));
    stop();
    // stop wrote the settings, yet the value is byte for byte the old one, so the item added in
    // this run was not written over it.
    EXPECT_EQ(storedList(), kOldList);
}

TEST_F(ProcessingRestart, AListWithCharactersTheFileCodePageLacksSurvivesARestart)
{
    putIni(QStringLiteral("[Settings]\r\nSaveAndRestoreTheSettings=True\r\nSaveAndRestoreEnhancedFeatures=True\r\n"));
    start();
    frm1()->mnu6e_Click();
    tools::Frm5* window = processingWindow();
    ASSERT_TRUE(window);
    pickAndAdd(window, tools::OperationName(tools::TextOperation::CollapseSpaces));
    ui::DialogScript::answerInput(QStringLiteral("é"));
    ui::DialogScript::answerInput(QStringLiteral("e 😀"));
    pickAndAdd(window, tools::OperationName(tools::TextOperation::ReplaceText));
    clickButton(window, "Option5");
    const std::vector<tools::ProcessingItem> items = window->listItems();
    ASSERT_EQ(items.size(), 2u);
    ASSERT_EQ(items[1].params, (QStringList{QStringLiteral("é"), QStringLiteral("e 😀")}));
    // Closing the main window directly makes the settings write run here, so messages() can be
    // checked for it before stop.
    frm1()->close(); // closes the window first, then writes the settings
    EXPECT_TRUE(messages().empty()); // no "could not write the settings"
    stop();
    // A character lost in writing would show as '?', so none may appear in the file.
    EXPECT_FALSE(iniText().contains(u'?'));

    start();
    frm1()->mnu6e_Click();
    window = processingWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->listItems(), items);
    // Option5, chosen before the restart, comes back as source mode 5.
    EXPECT_EQ(window->GetSourceMode(), 5);
}

} // namespace
