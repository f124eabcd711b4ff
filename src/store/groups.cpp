#include "platform/db/db.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/storefile.h"

#include <optional>
#include <vector>

namespace qvl::store {

namespace {

const QString kNotFound = QStringLiteral("Указанная группа не обнаружена.");

// The notes of a group: equal in any letter case, matched literally (no pattern), NULL read as ""
// as the group box shows it.
QString groupMatch(const TSchema& schema, int parameter = 1)
{
    return QStringLiteral("COALESCE([%1],'')=?%2 COLLATE JETNOCASE").arg(schema.group()).arg(parameter);
}

} // namespace

int NoteStore::renameGroup(const QString& oldName, const QString& newName)
{
    if (oldName == newName)
        return 0;
    const TSchema& schema = m_state.schema;
    const QString title = QStringLiteral("Error update");
    int changed = 0;
    try {
        db::Db file = db::Db::openReadWrite(m_state.connectedDbPath);
        db::Transaction transaction(file);
        db::Stmt update(file, QStringLiteral("UPDATE [%1] SET [%2]=?2 WHERE ").arg(schema.tableName, schema.group()) +
                                  groupMatch(schema));
        update.bind(1, oldName).bind(2, newName);
        update.step();
        update.finalize();
        changed = file.changes();
        transaction.commit();
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), title, MsgIcon::Exclamation);
        return 0;
    }
    if (changed == 0)
        m_messages.message(kNotFound, title, MsgIcon::Exclamation);
    return changed;
}

bool NoteStore::deleteGroup(const QString& group)
{
    const TSchema& schema = m_state.schema;
    const QString title = QStringLiteral("Ошибка удаления");
    std::optional<db::Db> file;
    std::vector<qint64> ids;
    try {
        file.emplace(db::Db::openReadWrite(m_state.connectedDbPath));
        db::Stmt query(*file, QStringLiteral("SELECT [%1] FROM [%2] WHERE ").arg(schema.id(), schema.tableName) +
                                  groupMatch(schema));
        query.bind(1, group);
        while (query.step())
            ids.push_back(query.columnInt64(0));
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), title, MsgIcon::Exclamation);
        return false;
    }
    if (ids.empty()) {
        m_messages.message(kNotFound, title, MsgIcon::Exclamation);
        return false;
    }
    // The query is finished: no lock is held while the question is open.
    const MsgResult answer = m_messages.ask(QStringLiteral("Вы действительно хотите\r\nудалить ") +
                                                QString::number(ids.size()) + QStringLiteral(" записи(ей)?"),
                                            QStringLiteral("Требуется подтверждение"), MsgIcon::Question,
                                            MsgButtons::YesNo, MsgDefault::Second, MsgResult::No);
    if (answer != MsgResult::Yes)
        return false;

    // The notes the question counted, all or none; but only those still in the group, since
    // another program may have moved one meanwhile.
    PendingCount pending;
    try {
        detail::deleteNotesById(*file, schema, ids, groupMatch(schema, 2), group,
                                [&](qint64 deleted) { pending = countIn(*file, CounterDeleted, double(deleted)); });
    } catch (const db::StoreError& e) {
        m_messages.message(e.text(), title, MsgIcon::Exclamation);
        return false;
    }
    file->close();
    finishCount(pending);
    return true;
}

} // namespace qvl::store
