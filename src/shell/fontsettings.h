#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

class QPalette;
class QWidget;

// Fonts and colours of the main window's controls, kept as the fonts text stores them: each
// control has a text colour and a back colour as toolkit codes (0x00BBGGRR, or 0x800000nn for the
// system colour nn, negative as signed numbers) and a character set number. The codes are what the
// fonts text stores; the widgets' palettes are resolved from them when they are set.
namespace qvl::shell {

// A system colour code (&H800000nn&) as a signed 32-bit value.
constexpr std::int32_t SystemColor(int index)
{
    return static_cast<std::int32_t>(0x80000000u | static_cast<std::uint32_t>(index));
}

namespace syscolor {
inline constexpr std::int32_t Window = SystemColor(5);
inline constexpr std::int32_t WindowText = SystemColor(8);
inline constexpr std::int32_t ButtonFace = SystemColor(15); // -2147483633
inline constexpr std::int32_t ButtonText = SystemColor(18);
} // namespace syscolor

inline constexpr int kCyrillicCharset = 204;

// True for 0..0xFFFFFF and for the system colours the toolkit knows (0..24).
bool IsValidToolkitColor(qint64 code);
// The colour a code stands for; system colours come from the palette. Nothing for an invalid code.
std::optional<QColor> ResolveToolkitColor(qint64 code, const QPalette& palette);
// The code of an RGB colour.
std::int32_t ToolkitColorOf(const QColor& colour);

// A control's font, text colour, back colour and character set. For the main window itself the
// font and the text colour are kept only (as its controls do not inherit them); its back colour
// paints the client area. Buttons have no text colour.
QFont ControlFont(const QWidget* control);
void SetControlFont(QWidget* control, const QFont& font);
std::optional<std::int32_t> ControlForeColor(const QWidget* control);
// False when the control has no text colour or the code is refused.
bool SetControlForeColor(QWidget* control, qint64 code);
std::optional<std::int32_t> ControlBackColor(const QWidget* control);
bool SetControlBackColor(QWidget* control, qint64 code);
int ControlCharset(const QWidget* control);
void SetControlCharset(QWidget* control, int charset);
// The colour a control's back colour code stands for now (invalid without one).
QColor ResolvedBackColor(const QWidget* control);

// The fonts text: 14 places x 9 fields joined by ";". A place without a control (nullptr) gives
// nine empty fields.
inline constexpr int kFontPlaces = 14;
inline constexpr int kFontFields = 9;
enum FontField {
    FieldFontName = 1,
    FieldFontSize,
    FieldFontItalic,
    FieldFontUnderline,
    FieldFontStrikethru,
    FieldFontBold,
    FieldForeColor,
    FieldCharset,
    FieldBackColor,
};

// A field as text; nothing when the control lacks the property.
std::optional<QString> ReadFontField(const QWidget* control, int field, const QLocale& locale = QLocale());
// Sets a field from text; false (and nothing changed) when the text does not convert or the control
// lacks the property.
bool WriteFontField(QWidget* control, int field, const QString& text, const QLocale& locale = QLocale());

QString SerializeFontSettings(const QList<QWidget*>& places, const QLocale& locale = QLocale());
// Applies part 9i + k - 1 to field k of place i; every assignment that fails is skipped.
void ApplyFontSettings(const QList<QWidget*>& places, const QString& text, const QLocale& locale = QLocale());

// Sizes are written with the system's decimal separator and read only in that form.
QString FormatFontSize(double points, const QLocale& locale = QLocale());
std::optional<double> ParseFontSize(const QString& text, const QLocale& locale = QLocale());
// "True"/"False" in any letter case, or a number (0 is False).
std::optional<bool> ParseTruthValue(const QString& text, const QLocale& locale = QLocale());

// What the font dialog's weight means: bold exactly for 600, 700 and 800.
bool BoldFromWeight(int weight);
// Whole points: the fraction is dropped (9.5 gives 9).
int WholePoints(double points);

} // namespace qvl::shell
