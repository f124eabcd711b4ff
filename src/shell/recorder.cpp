/*
 * Records the "Моя команда" command. A menu command clicked while Ctrl is held, with no Insert,
 * letter or F1–F12 key down, is stored instead of run, but only when both settings switches read
 * kTrue. RememberMyCommand stores the handler name in the in-memory settings and calls
 * MarkMyCommandMenu. That function leaves checkable and checked only the items whose name matches
 * the stored command. GetMenuCaptionPath later finds the checked item again and builds its caption
 * path from the prefixes of the item names. MyCommandHelpText puts that path into the button's
 * help text.
 */
#include "shell/recorder.h"

#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/windows/Frm1.h"
#include "shell/windows/menutree.h"
#include "ui/core/textutil.h"
#include "ui/keystate.h"
#include "ui/msgbox.h"

#include <QAction>

#include <map>

namespace qvl::shell {

namespace {

// Items that can carry the mark: not the menus of the menu bar, not separators.
bool canCarryMark(const MenuItemDef& def)
{
    // An empty parent marks a menu of the menu bar, and a "-" caption marks a separator.
    return *def.parent != '\0' && def.caption != QLatin1String("-");
}

} // namespace

bool CommandKeyDown(int virtualKey)
{
    // With no key event, this asks whether the key is down now.
    return ui::IsKeyHeld(nullptr, virtualKey);
}

int CountHeldKeys()
{
    // Any held Insert, letter or F1–F12 key means a shortcut is being pressed, not a Ctrl-click on
    // a menu item.
    int count = CommandKeyDown(ui::vk::Insert) ? 1 : 0;
    for (int key = 'A'; key <= 'Z'; ++key)
        count += CommandKeyDown(key) ? 1 : 0;
    for (int key = ui::vk::F1; key <= ui::vk::F12; ++key)
        count += CommandKeyDown(key) ? 1 : 0;
    return count;
}

bool ShouldRecordCommand(bool ctrlDown, int heldKeys, const QString& masterSwitch, const QString& buttonSwitch)
{
    return ctrlDown && heldKeys == 0 && masterSwitch == kTrue && buttonSwitch == kTrue;
}

QString MenuItemOfHandler(const QString& handlerName)
{
    const qsizetype underscore = handlerName.lastIndexOf(QLatin1Char('_'));
    // The text after the last underscore is dropped: "mnu2fa_Click" gives "mnu2fa", "a_b_c" gives
    // "a_b", and a name with no underscore is kept whole.
    return underscore < 0 ? handlerName : handlerName.left(underscore);
}

bool RememberMyCommand(AppContext& app, const QString& handlerName)
{
    // A shortcut with Ctrl has its letter or function key down, so it runs instead of recording.
    if (!CommandKeyDown(ui::vk::Control))
        return false;
    // When this returns false, the caller goes on to run the command as usual.
    if (!ShouldRecordCommand(true, CountHeldKeys(), app.settingValue(row::Master), app.settingValue(row::MyCommand)))
        return false;
    // In memory; the settings file gets it at exit.
    app.settings().value[row::MyCommandValue] = handlerName;
    if (Frm1* frm1 = app.mainWindow())
        MarkMyCommandMenu(*frm1, handlerName);
    ui::MsgBox(QStringLiteral("Запомнил!"), ui::msg::Information, QStringLiteral("Кнопка \"Моя команда\""));
    return true;
}

void MarkMyCommandMenu(Frm1& frm1, const QString& handlerName)
{
    const QString itemName = MenuItemOfHandler(handlerName);
    for (const MenuItemDef& def : mainMenuTree()) {
        if (!canCarryMark(def))
            continue;
        QAction* action = frm1.menuItem(QString::fromLatin1(def.name));
        if (!action)
            continue;
        // Only the marked item is checkable: a checkable action toggles itself when triggered.
        const bool marked = !itemName.isEmpty() && action->objectName() == itemName;
        action->setCheckable(marked);
        action->setChecked(marked);
    }
}

QString GetMenuCaptionPath(const Frm1& frm1, const QString& name, const QString& separator, bool fullPath)
{
    QString itemName = name;
    // Without fullPath, or when no name is given, the single matching item is looked up first: by
    // name, or the checked item when the name is empty.
    if (!fullPath || itemName.isEmpty()) {
        QString caption;
        bool found = false;
        for (const MenuItemDef& def : mainMenuTree()) {
            const QAction* action = frm1.menuItem(QString::fromLatin1(def.name));
            if (!action)
                continue;
            const bool match = itemName.isEmpty() ? action->isChecked() : action->objectName() == itemName;
            if (match) {
                caption = action->text();
                itemName = action->objectName();
                found = true;
                break;
            }
        }
        // A caption-only request returns that caption. A full path for a name that was not found
        // returns "".
        if (!fullPath || !found)
            return caption;
    }

    // Names extend their parent's ("mnu2fa" under "mnu2f" under "mnu2"), so the items whose names
    // are prefixes of the name, shortest first, are the path from the menu bar down.
    std::map<qsizetype, QString> byLength;
    for (const MenuItemDef& def : mainMenuTree()) {
        const QAction* action = frm1.menuItem(QString::fromLatin1(def.name));
        // The map orders its keys by length, so the shortest prefix comes first. For "mnu2fa" the
        // map collects mnu2, mnu2f and mnu2fa, and emplace keeps only the first item of each
        // length.
        if (action && itemName.startsWith(action->objectName()))
            byLength.emplace(action->objectName().size(), action->text());
    }
    QStringList captions;
    for (const auto& [length, caption] : byLength)
        captions.append(caption);
    return captions.join(separator);
}

QString GetMenuCaptionPath(const Frm1& frm1, const QAction* item, const QString& separator, bool fullPath)
{
    // A null item gives "".
    return item ? GetMenuCaptionPath(frm1, item->objectName(), separator, fullPath) : QString();
}

QString MyCommandHelpText(const QString& path)
{
    const QString br = QStringLiteral("\r\n");
    QString text = QStringLiteral("Эта кнопка служит переопределяемой командой пользователя.") + br + br +
                   QStringLiteral("Для запоминания нужной команды необходимо указать при помощи мыши любую из команд "
                                  "меню с нажатой клавишей Ctrl. Указанное действие кнопка запомнит и в следующий раз "
                                  "воспроизведет. Одновременно с этим указанное действие будет отмечено в меню для "
                                  "удобства контроля.") +
                   br + br +
                   QStringLiteral("Для повторного вызова этой подсказки при наличии заданной команды,- необходимо "
                                  "нажать на эту кнопку, одновременно удерживая клавишу Ctrl.") +
                   br + br;
    // An empty path means no command is recorded.
    if (!path.isEmpty())
        text += QStringLiteral("Нынче команда кнопки определена как:") + br + QLatin1Char('"') + path +
                QStringLiteral("\".");
    else
        text += QStringLiteral("В настоящий момент команда для этой кнопки не определена.");
    // Wrapped at 65 columns for the message box.
    return ui::core::WordWrapText(text, 65);
}

} // namespace qvl::shell
