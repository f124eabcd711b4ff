#pragma once

#include "platform/db/storeerror.h"
#include "store/storestate.h"

#include <QString>

#include <optional>

namespace qvl::store {

// Appends one note to the connected database in its own transaction, leaving the counters alone
// (adding a note counts it itself; the test mode's sample notes count nothing). The engine's error
// when it failed.
std::optional<db::StoreError> InsertNoteRow(const StoreState& state, const QString& group, const QString& title,
                                            const QString& text);

} // namespace qvl::store
