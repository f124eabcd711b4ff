#pragma once

#include "store/notestore.h"

#include "support/fake_host.h"
#include "support/notedb_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace qvl::test {

// A store on fakes, in a temporary folder, with the schema names filled.
class StoreFixture : public ::testing::Test
{
protected:
    StoreFixture() { store::InitSchemaNames(store.state().schema); }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // Creates the note database and connects it without a list refill; no message expected.
    void connect(const QString& file, const std::vector<FixtureNote>& notes = {}, const NoteDbOptions& options = {})
    {
        createNoteDb(file, notes, options);
        store.connectDatabaseAt(file, true);
        ASSERT_TRUE(host.messages.messages.empty()) << host.messages.messages.front().text.toStdString();
    }

    // The note of this id as the note loader reads it: from its row of the list, filled afresh.
    store::NoteRead loadListed(qint64 id) { return loadListed(store, id); }
    static store::NoteRead loadListed(store::NoteStore& from, qint64 id)
    {
        from.searchNotes(false);
        const int row = from.findListRowById(id);
        if (row < 0) {
            ADD_FAILURE() << "no listed row with id " << id;
            return {};
        }
        return from.loadNote(from.state().resultTable.rows[std::size_t(row)]);
    }

    const RecordedMessage& onlyMessage() const
    {
        EXPECT_EQ(host.messages.messages.size(), 1u);
        static const RecordedMessage none{};
        return host.messages.messages.empty() ? none : host.messages.messages.back();
    }

    QTemporaryDir dir;
    FakeHost host;
    store::NoteStore store{host.messages, host.window, host.popup, host.services, host.account};
};

} // namespace qvl::test
