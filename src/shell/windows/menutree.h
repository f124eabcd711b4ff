#pragma once

#include <QString>

#include <vector>

namespace qvl::shell {

// One item of the main window's menu tree. A parent of "" is the menu bar; a caption of "-" is a
// separator.
struct MenuItemDef
{
    const char* name;
    const char* parent;
    QString caption;
    const char* shortcut = "";
    bool hidden = false;   // created invisible
    bool label = false;    // a permanently disabled caption heading a group
};

// The whole tree in menu-bar order.
const std::vector<MenuItemDef>& mainMenuTree();

} // namespace qvl::shell
