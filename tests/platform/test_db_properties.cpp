/*
 * Tests the store's property calls (get, set, create, delete) on a note database, checking each
 * call's error number and the bytes left on disk. The fixture makes a fresh temporary folder per
 * test and names the database file inside it. `errorNumber` turns a thrown `StoreError` into its
 * number so that each failure can be compared with one expected code. Several tests read the value
 * back through `readProperty` on the file path rather than through the open `Db`, so they check
 * what reached the file.
 */
#include "platform/db/properties.h"

#include "support/notedb_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvl::db;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

class DbProperties : public ::testing::Test
{
protected:
    // Runs `f` and returns the `number` of a `StoreError` it throws, or 0 when it returns
    // normally. Any other exception type is not caught, so it leaves the helper and fails the
    // test.
    template <typename F> static int errorNumber(F&& f)
    {
        try {
            f();
        } catch (const StoreError& e) {
            return e.number;
        }
        return 0;
    }

    // Declared before `file` because members are built in declaration order and `file`'s
    // initialiser calls `dir.filePath`. Swapping the two would read a folder that is not yet
    // constructed.
    QTemporaryDir dir;
    QString file = dir.filePath(u"база.qvl"_s);
    const QString data1 = u"Data1"_s;
    const QString description = u"Description"_s;
};

} // namespace

TEST_F(DbProperties, LifecycleOfOneProperty)
{
    createNoteDb(file);
    Db db = Db::openReadWrite(file);
    // With no property yet, each of the four calls reports `PropertyNotFound`.
    EXPECT_EQ(errorNumber([&] { getProperty(db, data1, description); }), jet::PropertyNotFound);
    EXPECT_EQ(errorNumber([&] { setProperty(db, data1, description, u"x"_s); }), jet::PropertyNotFound);
    // An empty value on a missing property still gives `PropertyNotFound`, not
    // `PropertyValueEmpty`, so the existence check comes before the value check.
    EXPECT_EQ(errorNumber([&] { setProperty(db, data1, description, QString()); }), jet::PropertyNotFound);
    EXPECT_EQ(errorNumber([&] { deleteProperty(db, data1, description); }), jet::PropertyNotFound);

    createProperty(db, data1, description, u"0Ї0Ї0ЇМої нотатки"_s);
    EXPECT_EQ(getProperty(db, data1, description), u"0Ї0Ї0ЇМої нотатки"_s);
    EXPECT_EQ(errorNumber([&] { createProperty(db, data1, description, u"y"_s); }), jet::PropertyExists);

    setProperty(db, data1, description, u"1Ї2Ї3Їзаголовок"_s);
    // `readProperty` opens the file by its path while `db` is still open, so a match shows
    // `setProperty` has already reached the file.
    EXPECT_EQ(readProperty(file, data1, description), u"1Ї2Ї3Їзаголовок"_s);
    // Once the property exists, an empty value is refused with `PropertyValueEmpty`, and the next
    // line shows the stored value is unchanged.
    EXPECT_EQ(errorNumber([&] { setProperty(db, data1, description, QString()); }), jet::PropertyValueEmpty);
    EXPECT_EQ(readProperty(file, data1, description), u"1Ї2Ї3Їзаголовок"_s);

    deleteProperty(db, data1, description);
    EXPECT_EQ(readProperty(file, data1, description), std::nullopt);
    // The other properties of the table stay.
    EXPECT_TRUE(readProperty(file, data1, u"DateCreated"_s).has_value());
}

TEST_F(DbProperties, FileWithoutPropertyTableGetsOneOnFirstCreate)
{
    // The file has the `Data1` object but no property table. Get and delete then report
    // `PropertyNotFound`, not `ItemNotFound`, and the first create adds the table.
    createNoteDb(file, {}, NoteDbOptions::withoutProperties());
    Db db = Db::openReadWrite(file);
    EXPECT_EQ(errorNumber([&] { getProperty(db, data1, description); }), jet::PropertyNotFound);
    EXPECT_EQ(errorNumber([&] { deleteProperty(db, data1, description); }), jet::PropertyNotFound);
    createProperty(db, data1, description, u"заголовок"_s);
    EXPECT_EQ(getProperty(db, data1, description), u"заголовок"_s);
}

TEST_F(DbProperties, FileWithoutTheTableIsNeverWritten)
{
    // Here the object itself is missing, so all four calls report `ItemNotFound` before any
    // property lookup.
    createDbWithoutData1(file);
    const QByteArray before = fileBytes(file);
    {
        Db db = Db::openReadWrite(file);
        EXPECT_EQ(errorNumber([&] { getProperty(db, data1, description); }), jet::ItemNotFound);
        EXPECT_EQ(errorNumber([&] { setProperty(db, data1, description, u"x"_s); }), jet::ItemNotFound);
        EXPECT_EQ(errorNumber([&] { createProperty(db, data1, description, u"x"_s); }), jet::ItemNotFound);
        EXPECT_EQ(errorNumber([&] { deleteProperty(db, data1, description); }), jet::ItemNotFound);
        // The object name compares exactly.
        EXPECT_EQ(errorNumber([&] { createProperty(db, u"notes"_s, description, u"x"_s); }), jet::ItemNotFound);
    }
    EXPECT_EQ(fileBytes(file), before);
}

TEST_F(DbProperties, CreateInsideARolledBackTransactionLeavesNothing)
{
    createNoteDb(file, {}, NoteDbOptions::withoutProperties());
    Db db = Db::openReadWrite(file);
    {
        // `t` goes out of scope with no commit call, and the check below expects the property
        // table that the first create adds to be gone as well.
        Transaction t(db);
        createProperty(db, data1, description, u"x"_s);
    }
    EXPECT_FALSE(db.hasTable(u"QvlProperties"_s));
}

TEST_F(DbProperties, ReadOnlyConnectionReadsButCannotWrite)
{
    createNoteDb(file, {}, NoteDbOptions::withDescription(u"0Ї0Ї0Їt"_s));
    Db db = Db::openReadOnly(file);
    EXPECT_EQ(getProperty(db, data1, description), u"0Ї0Ї0Їt"_s);
    // The read on the read-only connection succeeds, but the write must fail with an error number.
    const int n = errorNumber([&] { setProperty(db, data1, description, u"y"_s); });
    // Masking with 0xff keeps only SQLite's primary result code, so an extended read-only code
    // still matches.
    EXPECT_EQ(n & 0xff, 8); // SQLITE_READONLY
}
