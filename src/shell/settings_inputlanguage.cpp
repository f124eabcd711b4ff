/*
 * Maps eight-hex-digit layout identifiers to XKB layout names through a fixed table, and switches
 * or reads the active keyboard group of the display Qt is using. libX11 is loaded at run time,
 * only once. Every X call first needs Qt's X display and a complete set of resolved functions. It
 * then reads the layout list from the root window's _XKB_RULES_NAMES property and finds the group
 * by its position in that list. When any step gives nothing, SetInputLanguage does nothing and
 * GetInputLanguage returns nothing.
 */
#include "shell/settings.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QStringList>
#include <QtGui/qguiapplication_platform.h>

#include <array>
#include <utility>

// Xlib's macros (True, False, None, Bool, Status) would clash with names in Qt headers: included
// last, and only for the types of the calls made below.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace qvl::shell {

namespace {

// Language (the low word of a layout identifier) and the XKB layout that types it.
constexpr std::array<std::pair<unsigned, const char*>, 40> kLayouts = {{
    {0x0409, "us"}, {0x0419, "ru"}, {0x0422, "ua"}, {0x0423, "by"}, {0x0809, "gb"},  {0x0407, "de"}, {0x040C, "fr"},
    {0x0410, "it"}, {0x0C0A, "es"}, {0x040A, "es"}, {0x0415, "pl"}, {0x0405, "cz"},  {0x041B, "sk"}, {0x040E, "hu"},
    {0x0418, "ro"}, {0x0402, "bg"}, {0x041A, "hr"}, {0x0424, "si"}, {0x0408, "gr"},  {0x041F, "tr"}, {0x0413, "nl"},
    {0x0406, "dk"}, {0x041D, "se"}, {0x0414, "no"}, {0x040B, "fi"}, {0x0816, "pt"},  {0x0416, "br"}, {0x043F, "kz"},
    {0x0425, "ee"}, {0x0426, "lv"}, {0x0427, "lt"}, {0x040D, "il"}, {0x0401, "ara"}, {0x0411, "jp"}, {0x0412, "kr"},
    {0x0437, "ge"}, {0x042B, "am"}, {0x0443, "uz"}, {0x042C, "az"}, {0x0440, "kg"},
}};

std::optional<unsigned> languageOf(const QString& id)
{
    // Validated first, so toUInt only ever sees eight hex digits.
    if (!IsLayoutId(id))
        return std::nullopt;
    bool ok = false;
    const unsigned value = id.toUInt(&ok, 16);
    // Only the low word is kept: "00000419" and "04090419" both give 0x0419.
    return ok ? std::optional<unsigned>(value & 0xFFFF) : std::nullopt;
}

QStringList layoutNames(const QString& layoutList)
{
    // Each name is trimmed, so "us, ru" gives "us" and "ru"; an empty list gives one empty name,
    // which matches no layout.
    QStringList names = layoutList.split(u',');
    for (QString& n : names)
        n = n.trimmed();
    return names;
}

// libX11 is loaded when it is first needed, so that the program does not link against it and runs
// where X is not there at all.
struct XFunctions
{
    using InternAtom = Atom (*)(Display*, const char*, int);
    using DefaultRootWindow = Window (*)(Display*);
    using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                                      unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    using KbGetState = int (*)(Display*, unsigned int, XkbStatePtr);
    using KbLockGroup = int (*)(Display*, unsigned int, unsigned int);
    using Flush = int (*)(Display*);

    // Each pointer stays null when its symbol is not found; complete() needs all seven.
    InternAtom internAtom = nullptr;
    DefaultRootWindow defaultRootWindow = nullptr;
    GetWindowProperty getWindowProperty = nullptr;
    Free free = nullptr;
    KbGetState getState = nullptr;
    KbLockGroup lockGroup = nullptr;
    Flush flush = nullptr;

    bool complete() const
    {
        return internAtom && defaultRootWindow && getWindowProperty && free && getState && lockGroup && flush;
    }
};

const XFunctions* xFunctions()
{
    // The static is built once; a failed load is cached too and never retried.
    static const XFunctions functions = [] {
        XFunctions f;
        // Loads libX11.so.6. The QLibrary destructor does not unload the library, so the resolved
        // pointers stay usable after it goes out of scope.
        QLibrary lib(QStringLiteral("X11"), 6);
        if (!lib.load())
            return f;
        f.internAtom = reinterpret_cast<XFunctions::InternAtom>(lib.resolve("XInternAtom"));
        f.defaultRootWindow = reinterpret_cast<XFunctions::DefaultRootWindow>(lib.resolve("XDefaultRootWindow"));
        f.getWindowProperty = reinterpret_cast<XFunctions::GetWindowProperty>(lib.resolve("XGetWindowProperty"));
        f.free = reinterpret_cast<XFunctions::Free>(lib.resolve("XFree"));
        f.getState = reinterpret_cast<XFunctions::KbGetState>(lib.resolve("XkbGetState"));
        f.lockGroup = reinterpret_cast<XFunctions::KbLockGroup>(lib.resolve("XkbLockGroup"));
        f.flush = reinterpret_cast<XFunctions::Flush>(lib.resolve("XFlush"));
        return f;
    }();
    // A partial set is treated like no library at all.
    return functions.complete() ? &functions : nullptr;
}

// The display Qt is connected to; nothing on any other platform (offscreen, Wayland).
Display* qtDisplay()
{
    auto* app = qGuiApp;
    // Before the application object exists there is no display to ask.
    if (!app)
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The layout list of the root window's _XKB_RULES_NAMES: rules, model, layouts, variants, options,
// each ended by a zero byte.
std::optional<QString> rulesLayoutList(Display* display, const XFunctions& x)
{
    // The last argument asks only for an atom that already exists; 0 means no XKB rules were ever
    // published on this display.
    const Atom atom = x.internAtom(display, "_XKB_RULES_NAMES", 1);
    if (atom == 0)
        return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads up to 1024 longs from offset 0, of any type, without deleting the property.
    const int status = x.getWindowProperty(display, x.defaultRootWindow(display), atom, 0, 1024, 0, AnyPropertyType,
                                           &type, &format, &count, &after, &data);
    if (status != Success || !data)
        return std::nullopt;
    std::optional<QString> layouts;
    // Only 8-bit data is split. For example, "evdev\0pc105\0us,ru\0\0grp:alt_shift_toggle\0" gives
    // "us,ru" at index 2.
    if (format == 8) {
        const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count)).split('\0');
        if (parts.size() > 2)
            layouts = QString::fromLatin1(parts.at(2));
    }
    // Freed on every path once data is non-null, including when the format was not 8.
    x.free(data);
    return layouts;
}

} // namespace

bool IsLayoutId(const QString& id)
{
    // Exactly eight characters, hex digits in either letter case.
    if (id.size() != 8)
        return false;
    for (const QChar c : id) {
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

std::optional<QString> XkbLayoutForLayoutId(const QString& id)
{
    const auto language = languageOf(id);
    if (!language)
        return std::nullopt;
    // The first entry with that language wins.
    for (const auto& [lang, layout] : kLayouts) {
        if (lang == *language)
            return QString::fromLatin1(layout);
    }
    return std::nullopt;
}

std::optional<QString> LayoutIdForXkbLayout(const QString& layout)
{
    // Searched in table order, so "es" gives the identifier of its first entry, 0x0C0A, formatted
    // as "00000C0A"; the result is always eight digits in upper case.
    for (const auto& [lang, name] : kLayouts) {
        if (layout == QLatin1String(name))
            return QStringLiteral("%1").arg(lang, 8, 16, QLatin1Char('0')).toUpper();
    }
    return std::nullopt;
}

std::optional<int> GroupForLayoutId(const QString& layoutList, const QString& id)
{
    const auto layout = XkbLayoutForLayoutId(id);
    if (!layout)
        return std::nullopt;
    // The position in the list is the group number: "us,ru" with "00000419" gives 1, its table
    // layout being "ru".
    const QStringList names = layoutNames(layoutList);
    // XKB has four groups at most.
    for (int i = 0; i < names.size() && i < XkbNumKbdGroups; ++i) {
        if (names.at(i) == *layout)
            return i;
    }
    return std::nullopt;
}

void SetInputLanguage(const QString& id)
{
    // The identifier comes from a hand-editable file: nothing but eight hex digits goes further.
    if (!IsLayoutId(id))
        return;
    Display* display = qtDisplay();
    const XFunctions* x = display ? xFunctions() : nullptr;
    if (!x)
        return;
    const auto layouts = rulesLayoutList(display, *x);
    if (!layouts)
        return;
    if (const auto group = GroupForLayoutId(*layouts, id)) {
        // Locks the group on the core keyboard; the flush sends the request at once rather than
        // waiting for Qt's next one.
        x->lockGroup(display, XkbUseCoreKbd, unsigned(*group));
        x->flush(display);
    }
}

std::optional<QString> GetInputLanguage()
{
    Display* display = qtDisplay();
    const XFunctions* x = display ? xFunctions() : nullptr;
    if (!x)
        return std::nullopt;
    const auto layouts = rulesLayoutList(display, *x);
    if (!layouts)
        return std::nullopt;
    XkbStateRec state{};
    // The group comes from the keyboard state, not from the property, so it is checked against the
    // list's length below.
    if (x->getState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    const QStringList names = layoutNames(*layouts);
    // A group with no layout name in the list gives nothing, as does a name missing from the
    // table.
    if (state.group >= names.size())
        return std::nullopt;
    return LayoutIdForXkbLayout(names.at(state.group));
}

} // namespace qvl::shell
