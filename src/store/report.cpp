/*
 * Builds the database information report as one text from a ReportData gathered beforehand, with
 * every value supplied by the caller. buildDatabaseInfoReport lays out a fixed list of tab-aligned
 * lines. Dates pass through stamp, the command line through reportCommandLine, and the connection
 * string and property list through tidy. The lines are then joined with CR LF.
 */
#include "store/report.h"

#include "ui/core/pathutil.h"
#include "ui/core/stamp.h"

#include <QStringList>

namespace qvl::store {

namespace {

QString stamp(const QDateTime& moment)
{
    // An invalid moment gives "": a date that cannot be read is not shown as the current one.
    return ui::core::FormatDateTimeStamp(moment, false);
}

} // namespace

QString tidy(const QString& text)
{
    QString s = text;
    // For example, "k= v" becomes "k =  v" after the "=" replacement, with two blanks from " = "
    // plus the original blank, and the blank-pair pass then leaves "k = v".
    s.replace(QLatin1Char(';'), QStringLiteral("; "));
    s.replace(QLatin1Char(':'), QStringLiteral(": "));
    s.replace(QLatin1Char('='), QStringLiteral(" = "));
    // QString::replace scans once from the left without looking at what it has put in.
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    return s;
}

QString reportCommandLine(const QString& commandLine)
{
    if (commandLine.isEmpty())
        return QStringLiteral("\"\"");
    QString s = commandLine;
    // The two quote checks are independent. For example, "\"C:\\app.exe\" -x" loses only its
    // leading quote and gives C:\app.exe" -x, because it ends in x and not in a quote.
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s;
}

QString buildDatabaseInfoReport(const ReportData& d, const QLocale& locale)
{
    const QString tab = QStringLiteral("\t");
    const QString tab2 = tab + tab;
    const QString tab3 = tab2 + tab;
    const QString tab4 = tab3 + tab;

    QString properties;
    // Properties whose value could not be read are skipped. Each kept one adds "name=value;" and
    // the last ";" is chopped, so two properties give "a=1;b=2", which tidy turns into "a = 1; b =
    // 2".
    for (const ReportProperty& p : d.properties) {
        if (p.value)
            properties += p.name + QLatin1Char('=') + *p.value + QLatin1Char(';');
    }
    if (properties.endsWith(QLatin1Char(';')))
        properties.chop(1);

    const QString engine = QStringLiteral("[SQLite ") + d.engineVersion + QLatin1Char(']');
    const QString library = QStringLiteral("[SQLite ") + d.connectionVersion + QLatin1Char(']');

    // Each empty QString() entry becomes a blank line, because join puts CR LF between every pair
    // of entries.
    const QStringList lines{
        QStringLiteral("Информация о Базе данных [далее- БД]"),
        QStringLiteral("на ") + stamp(d.now),
        QString(),
        QStringLiteral("Версия программы:       ") + tab2 + d.programVersion,
        QStringLiteral("Файл настроек .ini:       ") + tab2 + d.iniFilePath,
        QStringLiteral("Командная строка приложения:") + tab + reportCommandLine(d.commandLine),
        QString(),
        QStringLiteral("БД:") + tab4 + ui::core::GetFileNameOfPath(d.path),
        QStringLiteral("Полный путь к БД:") + tab3 + d.path,
        QStringLiteral("Описание БД (зад.пользователем):") + tab + d.title,
        QString(),
        QStringLiteral("Размер БД:") + tab3 +
            (d.sizeBytes ? locale.toString(*d.sizeBytes) + QStringLiteral(" bytes") : QString()),
        QStringLiteral("Записей в БД:") + tab3 + (d.noteCount ? QString::number(*d.noteCount) : QString()),
        QStringLiteral("Статистика БД:") + tab3 + QStringLiteral("Добавленных записей:") + tab + d.counters[0],
        tab4 + QStringLiteral("Измененных записей:") + tab + d.counters[1],
        tab4 + QStringLiteral("Удаленных записей:") + tab + d.counters[2],
        QString(),
        QStringLiteral("Дата создания таблицы БД:") + tab2 + stamp(d.tableCreated),
        QStringLiteral("Последнее изменение стуктуры БД:") + tab + stamp(d.tableUpdated),
        QStringLiteral("Последнее изменение данных в БД:") + tab + stamp(d.fileModified),
        QString(),
        QStringLiteral("Модуль подключения DBEngine:") + tab + QStringLiteral("ver. ") + d.engineVersion + tab + engine,
        QStringLiteral("Модуль подключения DAO:") + tab2 + QStringLiteral("ver. ") + d.formatVersion,
        QString(),
        QStringLiteral("Модуль подключения ADODB.Conn:") + tab + QStringLiteral("ver. ") + d.connectionVersion + tab +
            library,
        QStringLiteral("Строка подключения ADODB:") + tab + tidy(d.connectionString),
        QString(),
        QStringLiteral("Все свойства ADODB:"),
        tidy(properties),
    };
    // join adds separators only between lines, so the report has no line break at its end.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace qvl::store
