#include "shell/windows/Frm1.h"

#include "shell/appcontext.h"

#include <QAction>
#include <QHash>
#include <QSet>

namespace qvl::shell {

const QHash<QString, Frm1::Handler>& Frm1::menuHandlers()
{
    static const QHash<QString, Handler> table = {
        {QStringLiteral("mnu1a_Click"), &Frm1::mnu1a_Click},
        {QStringLiteral("mnu1da_Click"), &Frm1::mnu1da_Click},
        {QStringLiteral("mnu1db_Click"), &Frm1::mnu1db_Click},
        {QStringLiteral("mnu1dc_Click"), &Frm1::mnu1dc_Click},
        {QStringLiteral("mnu1dd_Click"), &Frm1::mnu1dd_Click},
        {QStringLiteral("mnu1de_Click"), &Frm1::mnu1de_Click},
        {QStringLiteral("mnu1df_Click"), &Frm1::mnu1df_Click},
        {QStringLiteral("mnu1j_Click"), &Frm1::mnu1j_Click},
        {QStringLiteral("mnu1f_Click"), &Frm1::mnu1f_Click},
        {QStringLiteral("mnu2c_Click"), &Frm1::mnu2c_Click},
        {QStringLiteral("mnu2a_Click"), &Frm1::mnu2a_Click},
        {QStringLiteral("mnu2h_Click"), &Frm1::mnu2h_Click},
        {QStringLiteral("mnu2da_Click"), &Frm1::mnu2da_Click},
        {QStringLiteral("mnu2dba_Click"), &Frm1::mnu2dba_Click},
        {QStringLiteral("mnu2dbb_Click"), &Frm1::mnu2dbb_Click},
        {QStringLiteral("mnu2dc_Click"), &Frm1::mnu2dc_Click},
        {QStringLiteral("mnu2fa_Click"), &Frm1::mnu2fa_Click},
        {QStringLiteral("mnu2fb_Click"), &Frm1::mnu2fb_Click},
        {QStringLiteral("mnu2bb_Click"), &Frm1::mnu2bb_Click},
        {QStringLiteral("mnu2bc_Click"), &Frm1::mnu2bc_Click},
        {QStringLiteral("mnu2g_Click"), &Frm1::mnu2g_Click},
        {QStringLiteral("mnu3a_Click"), &Frm1::mnu3a_Click},
        {QStringLiteral("mnu3b_Click"), &Frm1::mnu3b_Click},
        {QStringLiteral("mnu3c_Click"), &Frm1::mnu3c_Click},
        {QStringLiteral("mnu3d_Click"), &Frm1::mnu3d_Click},
        {QStringLiteral("mnu6aa_Click"), &Frm1::mnu6aa_Click},
        {QStringLiteral("mnu6ab_Click"), &Frm1::mnu6ab_Click},
        {QStringLiteral("mnu6ad_Click"), &Frm1::mnu6ad_Click},
        {QStringLiteral("mnu6ae_Click"), &Frm1::mnu6ae_Click},
        {QStringLiteral("mnu6af_Click"), &Frm1::mnu6af_Click},
        {QStringLiteral("mnu6ag_Click"), &Frm1::mnu6ag_Click},
        {QStringLiteral("mnu6ah_Click"), &Frm1::mnu6ah_Click},
        {QStringLiteral("mnu6ba_Click"), &Frm1::mnu6ba_Click},
        {QStringLiteral("mnu6bb_Click"), &Frm1::mnu6bb_Click},
        {QStringLiteral("mnu6bc_Click"), &Frm1::mnu6bc_Click},
        {QStringLiteral("mnu6bd_Click"), &Frm1::mnu6bd_Click},
        {QStringLiteral("mnu6be_Click"), &Frm1::mnu6be_Click},
        {QStringLiteral("mnu6ga_Click"), &Frm1::mnu6ga_Click},
        {QStringLiteral("mnu6gd_Click"), &Frm1::mnu6gd_Click},
        {QStringLiteral("mnu6ge_Click"), &Frm1::mnu6ge_Click},
        {QStringLiteral("mnu6e_Click"), &Frm1::mnu6e_Click},
        {QStringLiteral("mnu6f_Click"), &Frm1::mnu6f_Click},
        {QStringLiteral("mnu4b_Click"), &Frm1::mnu4b_Click},
        {QStringLiteral("mnu4c_Click"), &Frm1::mnu4c_Click},
        {QStringLiteral("mnu4a_Click"), &Frm1::mnu4a_Click},
    };
    return table;
}

// Commands whose windows and tools are not part of the program yet: their items stay disabled.
static const QSet<QString>& unbuiltCommands()
{
    static const QSet<QString> names = {
        QStringLiteral("mnu1da"),
        QStringLiteral("mnu1db"),
        QStringLiteral("mnu1dc"),
        QStringLiteral("mnu1dd"),
        QStringLiteral("mnu1de"),
        QStringLiteral("mnu1df"),
        QStringLiteral("mnu1j"),
        QStringLiteral("mnu2c"),
        QStringLiteral("mnu2a"),
        QStringLiteral("mnu2h"),
        QStringLiteral("mnu2da"),
        QStringLiteral("mnu2dba"),
        QStringLiteral("mnu2dbb"),
        QStringLiteral("mnu2dc"),
        QStringLiteral("mnu2fa"),
        QStringLiteral("mnu2fb"),
        QStringLiteral("mnu2bb"),
        QStringLiteral("mnu2bc"),
        QStringLiteral("mnu2g"),
        QStringLiteral("mnu3a"),
        QStringLiteral("mnu3b"),
        QStringLiteral("mnu3c"),
        QStringLiteral("mnu3d"),
        QStringLiteral("mnu6aa"),
        QStringLiteral("mnu6ab"),
        QStringLiteral("mnu6ad"),
        QStringLiteral("mnu6ae"),
        QStringLiteral("mnu6af"),
        QStringLiteral("mnu6ag"),
        QStringLiteral("mnu6ah"),
        QStringLiteral("mnu6ba"),
        QStringLiteral("mnu6bb"),
        QStringLiteral("mnu6bc"),
        QStringLiteral("mnu6bd"),
        QStringLiteral("mnu6be"),
        QStringLiteral("mnu6ga"),
        QStringLiteral("mnu6gd"),
        QStringLiteral("mnu6ge"),
        QStringLiteral("mnu6e"),
        QStringLiteral("mnu6f"),
        QStringLiteral("mnu4b"),
        QStringLiteral("mnu4c"),
        QStringLiteral("mnu4a"),
    };
    return names;
}

void Frm1::wireMenuHandlers()
{
    const auto& table = menuHandlers();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString item = it.key().chopped(6); // "_Click"
        QAction* action = m_menu.value(item);
        if (!action)
            continue;
        const Handler handler = it.value();
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        if (unbuiltCommands().contains(item))
            action->setEnabled(false);
    }
}

bool Frm1::isCommandBuilt(const QString& item) { return !unbuiltCommands().contains(item); }

void Frm1::mnu1a_Click()
{
    m_app.openCreateDatabaseWindow();
}

void Frm1::mnu1f_Click()
{
    close();
}

void Frm1::mnu1da_Click() {}
void Frm1::mnu1db_Click() {}
void Frm1::mnu1dc_Click() {}
void Frm1::mnu1dd_Click() {}
void Frm1::mnu1de_Click() {}
void Frm1::mnu1df_Click() {}
void Frm1::mnu1j_Click() {}
void Frm1::mnu2c_Click() {}
void Frm1::mnu2a_Click() {}
void Frm1::mnu2h_Click() {}
void Frm1::mnu2da_Click() {}
void Frm1::mnu2dba_Click() {}
void Frm1::mnu2dbb_Click() {}
void Frm1::mnu2dc_Click() {}
void Frm1::mnu2fa_Click() {}
void Frm1::mnu2fb_Click() {}
void Frm1::mnu2bb_Click() {}
void Frm1::mnu2bc_Click() {}
void Frm1::mnu2g_Click() {}
void Frm1::mnu3a_Click() {}
void Frm1::mnu3b_Click() {}
void Frm1::mnu3c_Click() {}
void Frm1::mnu3d_Click() {}
void Frm1::mnu6aa_Click() {}
void Frm1::mnu6ab_Click() {}
void Frm1::mnu6ad_Click() {}
void Frm1::mnu6ae_Click() {}
void Frm1::mnu6af_Click() {}
void Frm1::mnu6ag_Click() {}
void Frm1::mnu6ah_Click() {}
void Frm1::mnu6ba_Click() {}
void Frm1::mnu6bb_Click() {}
void Frm1::mnu6bc_Click() {}
void Frm1::mnu6bd_Click() {}
void Frm1::mnu6be_Click() {}
void Frm1::mnu6ga_Click() {}
void Frm1::mnu6gd_Click() {}
void Frm1::mnu6ge_Click() {}
void Frm1::mnu6e_Click() {}
void Frm1::mnu6f_Click() {}
void Frm1::mnu4b_Click() {}
void Frm1::mnu4c_Click() {}
void Frm1::mnu4a_Click() {}

} // namespace qvl::shell
