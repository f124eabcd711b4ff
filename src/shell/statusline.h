#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The one-line status text of the main window: version, database statistics, records, lengths of
// the loaded note, number of groups. Pure text logic; the window shows it in Ver01.
namespace qvl::shell {

namespace statusmode {
inline const QString Version = QStringLiteral("ver.");
inline const QString Statistics = QStringLiteral("Стат");
inline const QString Records = QStringLiteral("Запи");
inline const QString Lengths = QStringLiteral("Длин");
inline const QString Groups = QStringLiteral("Груп");
} // namespace statusmode

// Ver01's text colours as toolkit values (0x00BBGGRR): blue for the version, black otherwise.
inline constexpr int kStatusVersionColour = 16733011; // &H00FF5353&
inline constexpr int kStatusTextColour = 0;

struct StatusLineInputs
{
    QString mode;
    QString versionText;
    QStringList descriptionParts; // the description record; its first three parts are counters
    bool connected = false;
    int listCount = 0;
    int selectedRow = -1; // -1: none
    int groupLength = 0;
    int titleLength = 0;
    int textLength = 0; // CR LF counted as 2
    int groupCount = 0;
};

// A counter of the description record as shown: "---" when empty, else the text before its first
// TAB (the whole part without one).
QString StatusCounterText(const QString& part);

QString StatusLineText(const StatusLineInputs& in, const QLocale& locale = QLocale());

// The first four modes show a single border, the version none.
bool StatusLineFramed(const QString& mode);

// The mode after a double click; nothing for a value that is no mode (it stays).
std::optional<QString> NextStatusLineMode(const QString& mode);

} // namespace qvl::shell
