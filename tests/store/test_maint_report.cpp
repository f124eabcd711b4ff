/*
 * Tests the database information report. It first checks the pure text helpers tidy,
 * reportCommandLine and buildDatabaseInfoReport, then store.showDatabaseInfo. That method reads
 * the file named by dbPathToOpen and opens one viewer window with the text through the host
 * services. The report has 29 lines joined by CRLF, with no CRLF at the end. A value that cannot
 * be read leaves the value part of its line empty and raises no message. A file that cannot be
 * opened produces a message starting with '#' and opens no window.
 */
#include "store/report.h"
#include "store_fixture.h"

#include <QFile>
#include <QLocale>

#include <sqlite3.h>

using namespace qvl::store;
using namespace qvl::test;
using namespace Qt::StringLiterals;

namespace {

// ---- the pure parts --------------------------------------------------------------------------------

TEST(ReportText, TidySpacesSeparatorsInOrderAndCollapsesBlankPairsOnce)
{
    // tidy puts a blank after ';' and ':' and blanks around '='. It then replaces each pair of
    // blanks with one in a single pass. Example: "x==y" becomes "x =  = y" and then "x = = y".
    // Three or four blanks both end up as two.
    const std::pair<QString, QString> cases[] = {
        {u"Provider=X;Data Source=C:\\a"_s, u"Provider = X; Data Source = C: \\a"_s},
        {u"a   b"_s, u"a  b"_s},         // one pass: three blanks become two
        {u"a    b"_s, u"a  b"_s},        // four become two
        {u"k=;m=1"_s, u"k = ; m = 1"_s}, // an empty value keeps its " = "
        {u"x==y"_s, u"x = = y"_s},       // the blanks the "=" step adds are collapsed with the rest
        {u"Путь:/дом/заметки"_s, u"Путь: /дом/заметки"_s},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(tidy(in), out) << in.toStdString();
}

TEST(ReportText, CommandLineLosesOneQuoteAtEachEnd)
{
    // One leading quote and one trailing quote are removed where present. An empty input gives two
    // quotes, and two quotes give an empty string.
    const std::pair<QString, QString> cases[] = {
        {QString(), u"\"\""_s},       {u"\"/дом/База.qvl\""_s, u"/дом/База.qvl"_s},
        {u"\"/a b"_s, u"/a b"_s},     {u"/a b\""_s, u"/a b"_s},
        {u"\"\"x\"\""_s, u"\"x\""_s}, {u"\"\""_s, QString()},
        {u"/plain"_s, u"/plain"_s},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(reportCommandLine(in), out) << in.toStdString();
}

TEST(ReportText, SizeIsGroupedByTheLocaleAndMissingValuesStayEmpty)
{
    // The expected size uses this locale's own group separator, so it holds whatever separator
    // Qt's locale data supplies.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const QString g = russian.groupSeparator();
    ReportData d;
    d.sizeBytes = 1234567;
    // A property that cannot be read (nullopt) is left out of the property line. An empty value
    // keeps its "name = ".
    d.properties = {{u"a"_s, u"1"_s}, {u"unreadable"_s, std::nullopt}, {u"empty"_s, QString()}};
    const QStringList lines = buildDatabaseInfoReport(d, russian).split(u"\r\n"_s);
    // A default ReportData still yields all 29 lines, with each value it lacks left empty.
    ASSERT_EQ(lines.size(), 29);
    EXPECT_EQ(lines[11], u"Размер БД:\t\t\t1"_s + g + u"234"_s + g + u"567 bytes"_s);
    EXPECT_EQ(lines[12], u"Записей в БД:\t\t\t"_s);
    EXPECT_EQ(lines[1], u"на "_s); // an invalid moment is no stamp at all
    EXPECT_EQ(lines[17], u"Дата создания таблицы БД:\t\t"_s);
    EXPECT_EQ(lines[18], u"Последнее изменение стуктуры БД:\t"_s);
    EXPECT_EQ(lines[19], u"Последнее изменение данных в БД:\t"_s);
    EXPECT_EQ(lines[28], u"a = 1; empty = "_s);
}

// ---- the report of a file --------------------------------------------------------------------------

class DatabaseInfo : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The report shows the version without its "ver." prefix and the command line without its
        // quotes.
        host.services.version = u"ver.1.2.3"_s;
        host.services.iniFile = u"/дом/настройки/quorvel.ini"_s;
        host.services.commandLineText = u"\"/дом/База заметок.qvl\""_s;
    }

    // The single report window opened so far, split into its lines.
    QStringList reportLines()
    {
        // Returns nothing when no viewer opened, so a failed count check does not lead to reading
        // an empty vector.
        EXPECT_EQ(host.services.viewers.size(), 1u);
        if (host.services.viewers.empty())
            return {};
        EXPECT_EQ(host.services.viewers.back().caption, u"Информация о БД"_s);
        return host.services.viewers.back().text.split(u"\r\n"_s);
    }

    // The version of the linked SQLite library, which the report prints in two lines.
    static QString libraryVersion() { return QString::fromLatin1(sqlite3_libversion()); }
};

TEST_F(DatabaseInfo, ReportOfANoteDatabaseMatchesItsLayoutLineByLine)
{
    const QString file = path(u"База заметок.qvl"_s);
    connect(file,
            {{u"Работа"_s, u"План"_s, u"цели"_s},
             {u"Дом"_s, u"Покупки"_s, QString(2000, u'ж')},
             {u"Дом"_s, u"Ремонт"_s, u"краска"_s}},
            NoteDbOptions::withDescription(u"5\t(01.01.2013_10:00:00, pc [h], user [u])Ї2Ї1ЇМои заметки"_s));
    // Free pages for the estimate: a long note written and deleted again.
    execSql(file, u"INSERT INTO Data1(TextFunction) VALUES(hex(randomblob(20000))); "
                  "DELETE FROM Data1 WHERE length(TextFunction) > 30000"_s);
    // A fixed modification time makes the last data change line predictable. The check at the end
    // shows the report did not write to the file.
    const QDateTime modified(QDate(2020, 2, 1), QTime(3, 4, 5));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    store.state().dbPathToOpen = file;
    const qint64 size = QFileInfo(file).size();
    const QString freePages = queryColumn(file, u"PRAGMA freelist_count"_s).value(0);
    ASSERT_NE(freePages, u"0"_s);
    const QString v = libraryVersion();

    store.showDatabaseInfo();
    EXPECT_TRUE(host.messages.messages.empty());
    const QString text = host.services.viewers.at(0).text;
    EXPECT_FALSE(text.endsWith(u"\r\n"_s));
    // The description line shows only the record's title. The statistics lines show each counter
    // as stored, stamp included. The page count is the file size divided by 4096, and the
    // reclaimable space is the number of free pages times 4096.
    const QStringList expected{
        u"Информация о Базе данных [далее- БД]"_s,
        u"на 03.11.2013_14:05:09"_s,
        QString(),
        u"Версия программы:       \t\t1.2.3"_s,
        u"Файл настроек .ini:       \t\t/дом/настройки/quorvel.ini"_s,
        u"Командная строка приложения:\t/дом/База заметок.qvl"_s,
        QString(),
        u"БД:\t\t\t\tБаза заметок.qvl"_s,
        u"Полный путь к БД:\t\t\t"_s + file,
        u"Описание БД (зад.пользователем):\tМои заметки"_s,
        QString(),
        u"Размер БД:\t\t\t"_s + QLocale::system().toString(size) + u" bytes"_s,
        u"Записей в БД:\t\t\t3"_s,
        u"Статистика БД:\t\t\tДобавленных записей:\t5\t(01.01.2013_10:00:00, pc [h], user [u])"_s,
        u"\t\t\t\tИзмененных записей:\t2"_s,
        u"\t\t\t\tУдаленных записей:\t1"_s,
        QString(),
        u"Дата создания таблицы БД:\t\t03.11.2013_14:05:09"_s,
        u"Последнее изменение стуктуры БД:\t03.11.2013_14:05:09"_s,
        u"Последнее изменение данных в БД:\t01.02.2020_03:04:05"_s,
        QString(),
        u"Модуль подключения DBEngine:\tver. "_s + v + u"\t[SQLite "_s + v + u"]"_s,
        u"Модуль подключения DAO:\t\tver. 3.4"_s,
        QString(),
        u"Модуль подключения ADODB.Conn:\tver. "_s + v + u"\t[SQLite "_s + v + u"]"_s,
        u"Строка подключения ADODB:\tProvider = SQLite3; Data Source = "_s + file + u"; Mode = Read"_s,
        QString(),
        u"Все свойства ADODB:"_s,
        u"page_size = 4096; page_count = "_s + QString::number(size / 4096) + u"; freelist_count = "_s + freePages +
            u"; encoding = UTF-8; journal_mode = delete; user_version = 0; application_id = 0; "
            "Compact Reclaimed Space Amount = "_s +
            QString::number(freePages.toLongLong() * 4096),
    };
    const QStringList lines = reportLines();
    ASSERT_EQ(lines.size(), expected.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // Another call opens another window; the file is only read.
    store.showDatabaseInfo();
    EXPECT_EQ(host.services.viewers.size(), 2u);
    EXPECT_EQ(QFileInfo(file).lastModified(), modified);
}

// The file to open provides the name and the note count (2). The description and counters come
// from the connected database's record (1 and 3).
TEST_F(DatabaseInfo, DescribesTheFileToOpenWithTheConnectedDatabasesRecord)
{
    connect(path(u"подключена.qvl"_s), {}, NoteDbOptions::withDescription(u"1Ї2Ї3ЇПодключённая"_s));
    const QString other = path(u"другая.qvl"_s);
    createNoteDb(other, {{u"а"_s, u"б"_s, u"в"_s}, {u"г"_s, u"д"_s, u"е"_s}},
                 NoteDbOptions::withDescription(u"9Ї9Ї9ЇДругая"_s));
    store.state().dbPathToOpen = other;
    host.services.commandLineText.clear();

    store.showDatabaseInfo();
    const QStringList lines = reportLines();
    ASSERT_EQ(lines.size(), 29);
    // An empty command line is shown as two quotes.
    EXPECT_EQ(lines[5], u"Командная строка приложения:\t\"\""_s);
    EXPECT_EQ(lines[7], u"БД:\t\t\t\tдругая.qvl"_s);
    EXPECT_EQ(lines[9], u"Описание БД (зад.пользователем):\tПодключённая"_s);
    EXPECT_EQ(lines[12], u"Записей в БД:\t\t\t2"_s);
    EXPECT_EQ(lines[13], u"Статистика БД:\t\t\tДобавленных записей:\t1"_s);
    EXPECT_EQ(lines[15], u"\t\t\t\tУдаленных записей:\t3"_s);
}

TEST_F(DatabaseInfo, ValuesThatCannotBeReadStayEmpty)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> make;
        QString countLine;
        QString formatLine;
    };
    // Without Data1 or in an empty file, the note count is empty. An empty file also leaves the
    // DAO version empty. With no property table, the count still reads 0.
    const Case cases[] = {
        {"no notes table", [](const QString& p) { createDbWithoutData1(p); }, u"Записей в БД:\t\t\t"_s,
         u"Модуль подключения DAO:\t\tver. 3.4"_s},
        {"empty file", [](const QString& p) { createEmptyFile(p); }, u"Записей в БД:\t\t\t"_s,
         u"Модуль подключения DAO:\t\tver. "_s},
        {"no property table", [](const QString& p) { createNoteDb(p, {}, NoteDbOptions::withoutProperties()); },
         u"Записей в БД:\t\t\t0"_s, u"Модуль подключения DAO:\t\tver. 3.4"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.services.viewers.clear();
        const QString file = path(QString::fromLatin1(c.name) + u".qvl"_s);
        c.make(file);
        store.state().dbPathToOpen = file;
        store.showDatabaseInfo();
        EXPECT_TRUE(host.messages.messages.empty());
        const QStringList lines = reportLines();
        ASSERT_EQ(lines.size(), 29);
        EXPECT_EQ(lines[12], c.countLine);
        // Dates that do not exist are not shown as the current moment.
        EXPECT_EQ(lines[17], u"Дата создания таблицы БД:\t\t"_s);
        EXPECT_EQ(lines[18], u"Последнее изменение стуктуры БД:\t"_s);
        EXPECT_EQ(lines[22], c.formatLine);
    }
}

TEST_F(DatabaseInfo, AFileThatCannotBeOpenedIsReportedAndOpensNoWindow)
{
    createTextFile(path(u"текст.qvl"_s));
    // A missing file, a text file and an empty path each give one message starting with '#'. None
    // of them opens a window, and the missing file is not created.
    for (const QString& name : {u"нет такой.qvl"_s, u"текст.qvl"_s, QString()}) {
        host.messages.messages.clear();
        store.state().dbPathToOpen = name.isEmpty() ? QString() : path(name);
        store.showDatabaseInfo();
        const RecordedMessage& m = onlyMessage();
        EXPECT_TRUE(m.text.startsWith(u'#')) << m.text.toStdString();
        EXPECT_EQ(m.title, u"Ошибка при подключении.."_s);
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
    }
    EXPECT_TRUE(host.services.viewers.empty());
    EXPECT_FALSE(QFile::exists(path(u"нет такой.qvl"_s)));
}

} // namespace
