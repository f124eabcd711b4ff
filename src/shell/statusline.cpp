/*
 * Builds the status line's text from a snapshot of window and store values, chooses its frame, and
 * steps through the five modes on a double click.
 */
#include "shell/statusline.h"

namespace qvl::shell {

QString StatusCounterText(const QString& part)
{
    if (part.isEmpty())
        return QStringLiteral("---");
    // Example: "12", a TAB, then "abc" shows as "12".
    const qsizetype tab = part.indexOf(u'\t');
    return tab < 0 ? part : part.left(tab);
}

QString StatusLineText(const StatusLineInputs& in, const QLocale& locale)
{
    // QStringList::value gives an empty string past the end, so a short description record shows
    // "---" for its missing counters.
    const auto counter = [&](int k) { return StatusCounterText(in.descriptionParts.value(k)); };
    const auto grouped = [&](int n) { return locale.toString(n); };
    if (in.mode == statusmode::Statistics)
        return QStringLiteral("Статистика БД.   Доб: ") + counter(0) + QStringLiteral("  |  Изм: ") + counter(1) +
               QStringLiteral("  |  Уд: ") + counter(2);
    // selectedRow is zero-based, so none (-1) shows as 0 and row 4 as 5.
    if (in.mode == statusmode::Records)
        return QStringLiteral("Записей найдено= ") + grouped(in.listCount) + QStringLiteral("; Текущая= ") +
               grouped(in.selectedRow + 1);
    if (in.mode == statusmode::Lengths)
        return QStringLiteral("Длина текста: Гр.= ") + grouped(in.groupLength) + QStringLiteral("; Заг.= ") +
               grouped(in.titleLength) + QStringLiteral("; Зам.= ") + grouped(in.textLength);
    if (in.mode == statusmode::Groups)
        // The group table keeps its rows after a disconnect; they are no count of anything then.
        return QStringLiteral("Групп: ") + (in.connected ? grouped(in.groupCount) : QStringLiteral("---"));
    // The version mode and any unknown mode both show the version text.
    return in.versionText;
}

bool StatusLineFramed(const QString& mode)
{
    return mode == statusmode::Statistics || mode == statusmode::Records || mode == statusmode::Lengths ||
           mode == statusmode::Groups;
}

std::optional<QString> NextStatusLineMode(const QString& mode)
{
    // The cycle runs Version, Statistics, Records, Lengths, Groups, and back to Version.
    if (mode == statusmode::Version)
        return statusmode::Statistics;
    if (mode == statusmode::Statistics)
        return statusmode::Records;
    if (mode == statusmode::Records)
        return statusmode::Lengths;
    if (mode == statusmode::Lengths)
        return statusmode::Groups;
    if (mode == statusmode::Groups)
        return statusmode::Version;
    return std::nullopt;
}

} // namespace qvl::shell
