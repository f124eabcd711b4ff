#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// The database information report: its text, built from values gathered beforehand, so that the
// layout can be checked without a file.
namespace qvl::store {

struct ReportProperty
{
    QString name;
    std::optional<QString> value; // nothing: the value could not be read, and the property is left out
};

// Every value the report shows. An empty text, an invalid date or a missing number is shown as
// an empty value.
struct ReportData
{
    QDateTime now;
    QString programVersion; // major.minor.revision
    QString iniFilePath;
    QString commandLine;             // as the program was given it
    QString path;                    // the database file described
    QString title;                   // the connected database's title
    std::array<QString, 3> counters; // the connected database's counter entries, as stored
    std::optional<qint64> sizeBytes;
    std::optional<qint64> noteCount;
    QDateTime tableCreated;
    QDateTime tableUpdated;
    QDateTime fileModified;
    QString engineVersion;     // the library's version, e.g. "3.40.1"
    QString formatVersion;     // the file format's version
    QString connectionVersion; // the version of the connection's library
    QString connectionString;  // untidied
    std::vector<ReportProperty> properties;
};

// Blanks after ";" and ":" and around "=", then each pair of blanks made one, in one pass (so
// three blanks become two).
QString tidy(const QString& text);

// The command line as the report shows it: "" gives the two characters "", otherwise one leading
// and one trailing double quote are removed where present.
QString reportCommandLine(const QString& commandLine);

// The report's 29 lines joined by CR LF, without a line break at the end. The size is grouped by
// the locale's digit grouping.
QString buildDatabaseInfoReport(const ReportData& data, const QLocale& locale);

} // namespace qvl::store
