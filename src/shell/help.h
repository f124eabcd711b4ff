#pragma once

#include <QString>
#include <QStringList>

// The program's help texts. The builders are pure: they return the lines of a topic, which the
// Show operations join with CR LF and put into a new help window (Frm2a).
namespace qvl::shell {

class AppContext;

// The group label the quick-add help names: the user's label when the settings master switch and
// the group-label switch both read "True", otherwise "Группа".
QString HelpGroupLabel(const QString& masterSwitch, const QString& groupLabelSwitch, const QString& userLabel);

QStringList HelpClipboardAddLines(const QString& groupLabel);
QStringList LicenceLines();
QStringList AboutLines();
QStringList FaqLines();
QStringList HelpTestModeLines();
QStringList HelpHybridTestModeLines();
QStringList HelpCommandsLines();
// groupLabelCaption is the caption of the main window's P1c ("Группа:"); fromGroupLabel tells
// whether the help was asked for from that label or from the filter's.
QStringList HelpSearchLineLines(const QString& groupLabelCaption, bool fromGroupLabel);

// The topics as the menu opens them: each first offers its menu command to the "Моя команда"
// recorder and shows nothing when that recorded it.
void ShowHelpClipboardAdd(AppContext& app);
void ShowLicenceText(AppContext& app);
void ShowAboutText(AppContext& app);
void ShowFaqText(AppContext& app);
void ShowHelpTestMode(AppContext& app);
void ShowHelpHybridTestMode(AppContext& app);
void ShowHelpCommands(AppContext& app);
// From a click on the label P1c (labelName "P1c") or P2c (any other name); never recorded.
void ShowHelpSearchLine(AppContext& app, const QString& labelName);

} // namespace qvl::shell
