#pragma once

#include "platform/db/db.h"
#include "platform/db/storeerror.h"
#include "store/storestate.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>

namespace qvl::store {

// Appends one note to the connected database in its own transaction, leaving the counters alone
// (adding a note counts it itself, through beforeCommit, which runs inside the transaction; the
// test mode's sample notes count nothing). The engine's error when it failed.
std::optional<db::StoreError> InsertNoteRow(const StoreState& state, const QString& group, const QString& title,
                                            const QString& text, const std::function<void(db::Db&)>& beforeCommit = {});

struct NoteFields
{
    QString group;
    QString title;
    QString text;
};

// Appends the notes to the connected database in one transaction, in their order, leaving the
// counters alone. A note the engine refuses ends the batch: the notes before it are still
// committed where the engine allows, the rest are not written. written: how many of the notes the
// file holds now. The engine's error when one failed.
std::optional<db::StoreError> InsertNoteRows(const StoreState& state, std::span<const NoteFields> notes,
                                             qint64& written);

} // namespace qvl::store
