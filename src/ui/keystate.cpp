#include "ui/keystate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QWindow>

#include <bitset>

namespace qvl::ui {

namespace {

class KeyStateFilter : public QObject
{
public:
    using QObject::QObject;

    std::bitset<256> down;
    // The code each physical key (native scan code) was pressed as: with the layout switched while
    // the key is held, its release reports another symbol, yet it releases what was pressed.
    QHash<quint32, int> pressedAs;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            // A menu shortcut brings ShortcutOverride and KeyRelease, never KeyPress.
            const auto* key = static_cast<QKeyEvent*>(event);
            const int code = VirtualKeyOf(key);
            if (code > 0) {
                down.set(static_cast<size_t>(code));
                if (key->nativeScanCode() != 0)
                    pressedAs.insert(key->nativeScanCode(), code);
            }
            break;
        }
        case QEvent::KeyRelease: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                const auto pressed = pressedAs.constFind(key->nativeScanCode());
                if (key->nativeScanCode() != 0 && pressed != pressedAs.constEnd()) {
                    down.reset(static_cast<size_t>(*pressed));
                    pressedAs.erase(pressed);
                }
                // Events without a scan code (synthesised ones) are matched by their symbol.
                const int code = VirtualKeyOf(key);
                if (code > 0)
                    down.reset(static_cast<size_t>(code));
            }
            break;
        }
        case QEvent::ApplicationDeactivate:
            // A key released in another program would otherwise stay down for ever.
            down.reset();
            pressedAs.clear();
            break;
        case QEvent::ApplicationStateChange:
            if (QGuiApplication::applicationState() != Qt::ApplicationActive) {
                down.reset();
                pressedAs.clear();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

KeyStateFilter*& filterInstance()
{
    static KeyStateFilter* f = nullptr;
    return f;
}

std::function<Qt::KeyboardModifiers()>& modifierQuery()
{
    static std::function<Qt::KeyboardModifiers()> query;
    return query;
}

// The Latin key that carries a Cyrillic letter in the Russian layout.
int cyrillicKey(char32_t ch)
{
    switch (ch) {
    case U'Й':
        return 'Q';
    case U'Ц':
        return 'W';
    case U'У':
        return 'E';
    case U'К':
        return 'R';
    case U'Е':
        return 'T';
    case U'Н':
        return 'Y';
    case U'Г':
        return 'U';
    case U'Ш':
        return 'I';
    case U'Щ':
        return 'O';
    case U'З':
        return 'P';
    case U'Ф':
        return 'A';
    case U'Ы':
        return 'S';
    case U'В':
        return 'D';
    case U'А':
        return 'F';
    case U'П':
        return 'G';
    case U'Р':
        return 'H';
    case U'О':
        return 'J';
    case U'Л':
        return 'K';
    case U'Д':
        return 'L';
    case U'Я':
        return 'Z';
    case U'Ч':
        return 'X';
    case U'С':
        return 'C';
    case U'М':
        return 'V';
    case U'И':
        return 'B';
    case U'Т':
        return 'N';
    case U'Ь':
        return 'M';
    default:
        return 0;
    }
}

} // namespace

int VirtualKeyOf(const QKeyEvent* event)
{
    if (!event)
        return 0;
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // Qt's codes for A..Z are the virtual-key codes 65..90
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vk::Return;
    case Qt::Key_Shift:
        return vk::Shift;
    case Qt::Key_Control:
        return vk::Control;
    case Qt::Key_Alt:
        return vk::Alt;
    case Qt::Key_Escape:
        return vk::Escape;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return vk::Insert;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        return keypad ? 106 : 56;
    case Qt::Key_Plus:
        return keypad ? vk::Add : 187; // the main keyboard's "+" is VK_OEM_PLUS
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Minus:
        return keypad ? vk::Subtract : 189;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Slash:
        return keypad ? 111 : 191;
    case Qt::Key_Comma:
        return 188;
    default:
        break;
    }
    if (key > 0 && key <= 0xFFFF)
        return cyrillicKey(QChar(static_cast<char16_t>(key)).toUpper().unicode());
    return 0;
}

void InstallKeyStateFilter()
{
    if (filterInstance() || !QCoreApplication::instance())
        return;
    // Owned by the application object.
    filterInstance() = new KeyStateFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filterInstance());
    QObject::connect(filterInstance(), &QObject::destroyed, [] { filterInstance() = nullptr; });
    // A release goes to the window that had the keyboard when the key came up. When the key closed
    // that window, or another window took the keyboard in the meantime, the release reaches no
    // window of ours (the program's other windows may all be hidden, so the program never loses the
    // activation either) and the key would stay down for ever. Whatever was held when the keyboard
    // moved is forgotten; a key still held shows itself again by its auto-repeat.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::focusWindowChanged, filterInstance(), [] { ClearKeyState(); });
}

bool IsKeyDown(int virtualKey)
{
    if (virtualKey == vk::Shift || virtualKey == vk::Control || virtualKey == vk::Alt) {
        const auto& query = modifierQuery();
        const Qt::KeyboardModifiers mods = query ? query() : QGuiApplication::queryKeyboardModifiers();
        if (virtualKey == vk::Shift)
            return mods.testFlag(Qt::ShiftModifier);
        if (virtualKey == vk::Control)
            return mods.testFlag(Qt::ControlModifier);
        return mods.testFlag(Qt::AltModifier);
    }
    const KeyStateFilter* f = filterInstance();
    if (!f || virtualKey <= 0 || virtualKey >= 256)
        return false;
    return f->down.test(static_cast<size_t>(virtualKey));
}

bool IsKeyDown(const QString& virtualKey)
{
    bool ok = false;
    const int code = virtualKey.trimmed().toInt(&ok);
    return ok && IsKeyDown(code);
}

void SetModifierQuery(std::function<Qt::KeyboardModifiers()> query)
{
    modifierQuery() = std::move(query);
}

bool EventShowsKey(const QInputEvent* event, int virtualKey)
{
    const Qt::KeyboardModifiers mods = event ? event->modifiers() : QGuiApplication::keyboardModifiers();
    switch (virtualKey) {
    case vk::Control:
        return mods.testFlag(Qt::ControlModifier);
    case vk::Shift:
        return mods.testFlag(Qt::ShiftModifier);
    case vk::Alt:
        return mods.testFlag(Qt::AltModifier);
    default:
        break;
    }
    if (!event)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    return virtualKey > 0 && VirtualKeyOf(static_cast<const QKeyEvent*>(event)) == virtualKey;
}

bool IsKeyHeld(const QInputEvent* event, int virtualKey)
{
    return EventShowsKey(event, virtualKey) || IsKeyDown(virtualKey);
}

void ClearKeyState()
{
    if (KeyStateFilter* f = filterInstance()) {
        f->down.reset();
        f->pressedAs.clear();
    }
}

} // namespace qvl::ui
