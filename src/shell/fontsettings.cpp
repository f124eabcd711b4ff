/*
 * Keeps a control's font, text colour, back colour and charset, storing them as dynamic properties
 * or palette roles chosen by the kind of control. Colours arrive as toolkit codes: either
 * 0x00BBGGRR values, or system codes that resolve through a table to a palette role. Windows keep
 * their font in a property, so the controls on them are unaffected, and their back colour is
 * painted by the client area. ReadFontField and WriteFontField translate each numbered field to
 * and from text, and the serialize and apply functions join fields for every place into one
 * ";"-separated string, in a fixed order of place and then field.
 */
#include "shell/fontsettings.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <cmath>
#include <limits>

namespace qvl::shell {

namespace {

// The names of the dynamic properties that hold stored values. A missing property means the value
// was never set.
constexpr const char* kFontProperty = "qvlFont";
constexpr const char* kForeProperty = "qvlForeColor";
constexpr const char* kBackProperty = "qvlBackColor";
constexpr const char* kCharsetProperty = "qvlCharset";

// How a control shows its colours.
enum class Kind { None, Window, CheckBox, Button, TextBox };

// Windows are tested first, so a top-level check box or edit still counts as a Window.
Kind kindOf(const QWidget* w)
{
    if (!w)
        return Kind::None;
    if (w->isWindow())
        return Kind::Window;
    if (qobject_cast<const QCheckBox*>(w))
        return Kind::CheckBox;
    if (qobject_cast<const QPushButton*>(w))
        return Kind::Button;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w))
        return Kind::TextBox;
    return Kind::None;
}

// The palette role a system colour stands for (the toolkit's COLOR_ indexes 0..24).
struct SystemRole
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Unlisted indexes, including negative ones and anything above 24, give nothing.
// IsValidToolkitColor relies on this to reject them.
std::optional<SystemRole> systemRole(int index)
{
    using P = QPalette;
    switch (index) {
    case 0: // scroll bar
        return SystemRole{P::Active, P::Button};
    case 1:  // desktop
    case 4:  // menu
    case 10: // active border
    case 11: // inactive border
        return SystemRole{P::Active, P::Window};
    case 2:  // active caption
    case 13: // highlight
        return SystemRole{P::Active, P::Highlight};
    case 3: // inactive caption
        return SystemRole{P::Active, P::Mid};
    case 5: // window
        return SystemRole{P::Active, P::Base};
    case 6:  // window frame
    case 21: // 3D dark shadow
        return SystemRole{P::Active, P::Shadow};
    case 7: // menu text
        return SystemRole{P::Active, P::WindowText};
    case 8: // window text
        return SystemRole{P::Active, P::Text};
    case 9:  // caption text
    case 14: // highlighted text
        return SystemRole{P::Active, P::HighlightedText};
    case 12: // application workspace
    case 16: // button shadow
        return SystemRole{P::Active, P::Dark};
    case 15: // button face
        return SystemRole{P::Active, P::Button};
    case 17: // grey text
    case 19: // inactive caption text
        return SystemRole{P::Disabled, P::Text};
    case 18: // button text
        return SystemRole{P::Active, P::ButtonText};
    case 20: // button highlight
        return SystemRole{P::Active, P::Light};
    case 22: // 3D light
        return SystemRole{P::Active, P::Midlight};
    case 23: // tooltip text
        return SystemRole{P::Active, P::ToolTipText};
    case 24: // tooltip background
        return SystemRole{P::Active, P::ToolTipBase};
    default:
        return std::nullopt;
    }
}

// A system code is a negative 32-bit value whose top three bytes are 0x800000, with the index in
// the low byte. For example, 0x80000005 stored as -2147483643 passes and has index 5. The positive
// 64-bit value 2147483653 fails the check for being negative.
bool isSystemCode(qint64 code)
{
    const auto u = static_cast<std::uint32_t>(code);
    return code >= std::numeric_limits<std::int32_t>::min() && code < 0 && (u & 0xFFFFFF00u) == 0x80000000u;
}

QPalette defaultPalette(const QWidget* control)
{
    return control ? QApplication::palette(control) : QApplication::palette();
}

// The Disabled group is changed only when asked. Text colours leave it alone, so disabled text
// keeps the palette's own colour.
void setRole(QWidget* w, QPalette::ColorRole role, const QColor& colour, bool disabledToo)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Active, role, colour);
    pal.setColor(QPalette::Inactive, role, colour);
    if (disabledToo)
        pal.setColor(QPalette::Disabled, role, colour);
    w->setPalette(pal);
}

// Any stored value is read back through toInt and narrowed to 32 bits.
std::optional<std::int32_t> intProperty(const QWidget* w, const char* name)
{
    const QVariant v = w->property(name);
    if (!v.isValid())
        return std::nullopt;
    return static_cast<std::int32_t>(v.toInt());
}

QString truthText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Surrounding spaces are trimmed. Any other extra text fails, so "12abc" gives nothing.
std::optional<qint64> parseWhole(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

// Valid codes are either a plain colour in 0..0xFFFFFF, or a system code whose index the role
// table knows. For example, 0x80000019 has index 25 and is invalid.
bool IsValidToolkitColor(qint64 code)
{
    if (code >= 0 && code <= 0xFFFFFF)
        return true;
    return isSystemCode(code) && systemRole(int(static_cast<std::uint32_t>(code) & 0xFF)).has_value();
}

// A plain code unpacks low byte first, so 0x0080FF gives red 255, green 128 and blue 0. A system
// code takes its colour from the given palette.
std::optional<QColor> ResolveToolkitColor(qint64 code, const QPalette& palette)
{
    if (code >= 0 && code <= 0xFFFFFF)
        return QColor(int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF));
    if (!isSystemCode(code))
        return std::nullopt;
    const auto r = systemRole(int(static_cast<std::uint32_t>(code) & 0xFF));
    if (!r)
        return std::nullopt;
    return palette.color(r->group, r->role);
}

// The inverse of the plain decoding. Alpha is dropped.
std::int32_t ToolkitColorOf(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return std::int32_t(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QFont ControlFont(const QWidget* control)
{
    if (!control)
        return {};
    // A window with no stored font falls back to its own widget font.
    if (kindOf(control) == Kind::Window) {
        const QVariant v = control->property(kFontProperty);
        return v.isValid() ? v.value<QFont>() : control->font();
    }
    return control->font();
}

void SetControlFont(QWidget* control, const QFont& font)
{
    if (!control)
        return;
    // A window's font is a property of its own: the controls on it keep theirs.
    if (kindOf(control) == Kind::Window)
        control->setProperty(kFontProperty, font);
    else
        control->setFont(font);
}

// There is nothing for buttons or unclassified controls. Other controls have a value only once one
// has been set.
std::optional<std::int32_t> ControlForeColor(const QWidget* control)
{
    const Kind kind = kindOf(control);
    if (kind == Kind::None || kind == Kind::Button)
        return std::nullopt;
    return intProperty(control, kForeProperty);
}

// A false return means nothing was changed: the control is a button or unclassified, or the code
// is invalid.
bool SetControlForeColor(QWidget* control, qint64 code)
{
    const Kind kind = kindOf(control);
    if (kind == Kind::None || kind == Kind::Button || !IsValidToolkitColor(code))
        return false;
    // The validity check above guarantees that this resolves, so dereferencing it below is sound.
    const std::optional<QColor> colour = ResolveToolkitColor(code, defaultPalette(control));
    // The code itself is stored rather than the resolved colour, so a system code reads back as a
    // system code.
    control->setProperty(kForeProperty, static_cast<int>(code));
    switch (kind) {
    case Kind::CheckBox:
        setRole(control, QPalette::WindowText, *colour, false);
        break;
    case Kind::TextBox:
        setRole(control, QPalette::Text, *colour, false);
        break;
    default: // the window's text colour draws nothing of its own
        break;
    }
    return true;
}

// Every classified kind can have a back colour, buttons included.
std::optional<std::int32_t> ControlBackColor(const QWidget* control)
{
    if (kindOf(control) == Kind::None)
        return std::nullopt;
    return intProperty(control, kBackProperty);
}

bool SetControlBackColor(QWidget* control, qint64 code)
{
    const Kind kind = kindOf(control);
    if (kind == Kind::None || !IsValidToolkitColor(code))
        return false;
    const std::optional<QColor> colour = ResolveToolkitColor(code, defaultPalette(control));
    control->setProperty(kBackProperty, static_cast<int>(code));
    switch (kind) {
    case Kind::Window:
        // The client area paints this colour itself, so that it does not reach the controls'
        // palettes (scroll bars, frames) as an inherited window colour would.
        if (auto* main = qobject_cast<QMainWindow*>(control); main && main->centralWidget())
            main->centralWidget()->update();
        control->update();
        break;
    case Kind::CheckBox:
        // A check box fills its background with the button colour.
        setRole(control, QPalette::Window, *colour, true);
        // The control's own background role is set as well, because it may differ from Window.
        // Auto-fill makes the fill appear.
        setRole(control, control->backgroundRole(), *colour, true);
        control->setAutoFillBackground(true);
        break;
    case Kind::Button:
        setRole(control, QPalette::Button, *colour, true);
        break;
    case Kind::TextBox:
        setRole(control, QPalette::Base, *colour, true);
        break;
    case Kind::None:
        break;
    }
    return true;
}

// A null control, or one with no stored charset, reports kCyrillicCharset.
int ControlCharset(const QWidget* control)
{
    if (!control)
        return kCyrillicCharset;
    return intProperty(control, kCharsetProperty).value_or(kCyrillicCharset);
}

void SetControlCharset(QWidget* control, int charset)
{
    // Qt picks writing systems itself; the number is kept and written back.
    if (control)
        control->setProperty(kCharsetProperty, charset);
}

// Returns an invalid QColor when no back colour is stored. A system code resolves against the
// control's default palette.
QColor ResolvedBackColor(const QWidget* control)
{
    const std::optional<std::int32_t> code = ControlBackColor(control);
    if (!code)
        return {};
    return ResolveToolkitColor(*code, defaultPalette(control)).value_or(QColor());
}

// Unclassified controls and unknown field numbers give nothing, which serializes as an empty
// field.
std::optional<QString> ReadFontField(const QWidget* control, int field, const QLocale& locale)
{
    if (kindOf(control) == Kind::None)
        return std::nullopt;
    const QFont f = ControlFont(control);
    switch (field) {
    case FieldFontName: {
        // A ";" would shift every later field of the text.
        QString name = f.family();
        name.remove(u';');
        return name;
    }
    case FieldFontSize:
        // A font sized in pixels reports a point size of zero or less and has no size field.
        if (f.pointSizeF() <= 0)
            return std::nullopt;
        return FormatFontSize(f.pointSizeF(), locale);
    case FieldFontItalic:
        return truthText(f.italic());
    case FieldFontUnderline:
        return truthText(f.underline());
    case FieldFontStrikethru:
        return truthText(f.strikeOut());
    case FieldFontBold:
        return truthText(f.bold());
    case FieldForeColor:
        if (const auto c = ControlForeColor(control))
            return QString::number(*c);
        return std::nullopt;
    case FieldCharset:
        return QString::number(ControlCharset(control));
    case FieldBackColor:
        if (const auto c = ControlBackColor(control))
            return QString::number(*c);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// On false, the control is left as it was. Font fields edit a copy and store it only at the end.
bool WriteFontField(QWidget* control, int field, const QString& text, const QLocale& locale)
{
    if (kindOf(control) == Kind::None)
        return false;
    QFont f = ControlFont(control);
    switch (field) {
    case FieldFontName:
        if (text.isEmpty())
            return false;
        f.setFamily(text);
        break;
    case FieldFontSize: {
        const std::optional<double> size = ParseFontSize(text, locale);
        // Sizes are accepted only in the range above 0 up to 2048.
        if (!size || *size <= 0 || *size > 2048)
            return false;
        f.setPointSizeF(*size);
        break;
    }
    case FieldFontItalic:
    case FieldFontUnderline:
    case FieldFontStrikethru:
    case FieldFontBold: {
        const std::optional<bool> on = ParseTruthValue(text, locale);
        if (!on)
            return false;
        if (field == FieldFontItalic)
            f.setItalic(*on);
        else if (field == FieldFontUnderline)
            f.setUnderline(*on);
        else if (field == FieldFontStrikethru)
            f.setStrikeOut(*on);
        else
            f.setBold(*on);
        break;
    }
    case FieldForeColor: {
        const std::optional<qint64> code = parseWhole(text);
        // Colour and charset fields return early and do not rewrite the font.
        return code && SetControlForeColor(control, *code);
    }
    case FieldCharset: {
        const std::optional<qint64> charset = parseWhole(text);
        // The charset must lie in 0..255. Any other number is rejected before it is stored.
        if (!charset || *charset < 0 || *charset > 255)
            return false;
        SetControlCharset(control, int(*charset));
        return true;
    }
    case FieldBackColor: {
        const std::optional<qint64> code = parseWhole(text);
        return code && SetControlBackColor(control, *code);
    }
    default:
        return false;
    }
    SetControlFont(control, f);
    return true;
}

// Always produces kFontPlaces × kFontFields fields. A missing or null control contributes empty
// fields, so later places keep their positions.
QString SerializeFontSettings(const QList<QWidget*>& places, const QLocale& locale)
{
    QStringList fields;
    fields.reserve(kFontPlaces * kFontFields);
    for (int i = 0; i < kFontPlaces; ++i) {
        const QWidget* control = places.value(i);
        // The field numbers run from 1 to kFontFields, which matches the Field constants that
        // ReadFontField switches on.
        for (int k = 1; k <= kFontFields; ++k)
            fields.append(control ? ReadFontField(control, k, locale).value_or(QString()) : QString());
    }
    return fields.join(u';');
}

// A text that is too short applies only what it has. Fields that cannot be parsed are skipped one
// by one, and the value they would have set is left unchanged.
void ApplyFontSettings(const QList<QWidget*>& places, const QString& text, const QLocale& locale)
{
    const QStringList parts = text.split(u';');
    for (int i = 0; i < kFontPlaces; ++i) {
        QWidget* control = places.value(i);
        if (!control)
            continue;
        for (int k = 1; k <= kFontFields; ++k) {
            // Positions are fixed. For example, field 1 of place 2 sits at index 2·kFontFields,
            // whether or not earlier places exist.
            const qsizetype index = qsizetype(kFontFields) * i + k - 1;
            // The first missing part ends the whole apply, including for later places.
            if (index >= parts.size())
                return;
            WriteFontField(control, k, parts.at(index), locale);
        }
    }
}

QString FormatFontSize(double points, const QLocale& locale)
{
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
    // Gives the shortest text that reads back to the same value, with no group separator. For
    // example, 9.75 in a German locale becomes "9,75".
    return l.toString(points, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> ParseFontSize(const QString& text, const QLocale& locale)
{
    // Without the option a German "9.750" would read as 9750.
    QLocale l = locale;
    l.setNumberOptions(l.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(text.trimmed(), &ok);
    // Text such as "inf" would parse, but it is refused as not finite.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Accepts True or False in any case, or a number, where any non-zero value is true. With a German
// locale, "0.5" fails the locale parse and then parses in the C locale as 0.5, giving true.
std::optional<bool> ParseTruthValue(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> n = ParseFontSize(t, locale))
        return *n != 0;
    // The C locale is the fallback, so text written with a period still parses under a locale that
    // uses a comma.
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

bool BoldFromWeight(int weight)
{
    return weight == 600 || weight == 700 || weight == 800;
}

// Infinite or NaN sizes give 0. Other sizes are floored, so -0.5 gives -1, which callers treat as
// no size.
int WholePoints(double points)
{
    return std::isfinite(points) ? static_cast<int>(std::floor(points)) : 0;
}

} // namespace qvl::shell
