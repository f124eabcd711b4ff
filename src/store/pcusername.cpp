#include "store/notestore.h"
#include "ui/core/textutil.h"

namespace qvl::store {

void NoteStore::buildPcUserStamp()
{
    // The stamp has room for a user name of 99 characters: a longer name reads as "" rather than
    // cut short.
    QString user = m_account.userName();
    if (user.size() > 99)
        user.clear();
    const QString pc = ui::core::TrimBlanks(m_account.hostName());
    m_state.pcUserText = QStringLiteral("pc [") + pc + QStringLiteral("], user [") + user + QLatin1Char(']');
}

} // namespace qvl::store
