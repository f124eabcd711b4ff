#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

// What the note store needs from the application shell. The shell implements these; store tests
// replace them with fakes, so no store logic touches a widget.
namespace qvl::store {

enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgDefault { First = 0, Second = 256, Third = 512 };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Message and input boxes (modal).
class IMessages
{
public:
    virtual ~IMessages() = default;
    virtual MsgResult message(const QString& text, const QString& title, MsgIcon icon = MsgIcon::None,
                              MsgButtons buttons = MsgButtons::Ok, MsgDefault def = MsgDefault::First) = 0;
    // A question: as message(), naming the answer it takes when the session ends and nobody is
    // there to give one: the button that changes nothing, or for a question that would lose the
    // user's text the one that saves it. A box shown by message() ends as its close box would
    // (Cancel where it has none). Ports that show no real box may keep the default.
    virtual MsgResult ask(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons, MsgDefault def,
                          MsgResult atSessionEnd)
    {
        (void)atSessionEnd;
        return message(text, title, icon, buttons, def);
    }
    // Cancel gives no value, which is not the same as an empty answer.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial,
                                            std::optional<QPoint> positionTwips = std::nullopt) = 0;
    // Lets pending window events run, so that a window changed during a long operation repaints.
    virtual void doEvents() {}
};

// The wait pop-up shown during long list fills.
class IProgressPopup
{
public:
    virtual ~IProgressPopup() = default;
    // The caption base (its Tag) when the pop-up is loaded, nothing otherwise.
    virtual std::optional<QString> find() = 0;
    virtual void showAndRepaint() = 0;
    virtual void setCaption(const QString& caption) = 0;
};

// The selection of a text or combo box, in CR LF positions.
struct TextSelection
{
    QString text;
    int start = 0;
    int length = 0;
};

// The part of the main window the store reads and writes.
class IMainWindow
{
public:
    virtual ~IMainWindow() = default;

    // Group box P1: its items, its text and selection, its changed flag.
    virtual QString groupText() const = 0;
    virtual void setGroupText(const QString& text) = 0;
    virtual TextSelection groupSelection() const = 0;
    virtual void setGroupSelection(int start, int length) = 0;
    virtual void setGroupItems(const QStringList& groups) = 0;
    virtual void setGroupChanged(bool changed) = 0;

    // Filter box P2.
    virtual QString filterText() const = 0;

    // Note list L1: a view of the result table.
    virtual void clearList() = 0;
    virtual void setListItems(const QStringList& titles) = 0;
    virtual int listSelectedRow() const = 0;

    // Title box P3 and text box P4 with their changed flags.
    virtual QString titleText() const = 0;
    virtual void setTitleText(const QString& text) = 0;
    virtual QString noteText() const = 0;
    virtual void setNoteText(const QString& text) = 0;
    virtual void setEditorsChanged(bool changed) = 0;

    // From now on no note counts as loaded in the editors (every list fill resets it).
    virtual void clearLoadedNote() = 0;

    virtual void repaint() = 0;
    virtual void setDatabaseMenusEnabled(bool enabled) = 0;
    virtual void setEditControlsEnabled(bool enabled) = 0;
    virtual void updateStatusLine() = 0;
    // The test mode's recent random picks, reset by every list fill.
    virtual void resetRecentRandomPicks() = 0;

    // Database maintenance. The shell overrides these; the defaults do nothing.
    // The window's left and top corner in twips (Frm1.Left/Top); nothing when not known.
    virtual std::optional<QPoint> positionTwips() const { return std::nullopt; }
    // The window's caption, as given (the database title or the default caption).
    virtual void setCaption(const QString& caption) { (void)caption; }
};

// Shell services the store uses: clock, stamps, program files and settings.
class IShellServices
{
public:
    virtual ~IShellServices() = default;
    virtual QDateTime now() const = 0;
    virtual QString programFolder() const = 0;
    virtual QString programBaseName() const = 0;
    // The default file of the program's folder with this extension (named after the program,
    // or after the product when only that one exists).
    virtual QString programFilePath(const QString& extension) const = 0;
    // The file named after the program file (never the product), where it would be made.
    virtual QString programNamedFilePath(const QString& extension) const
    {
        return programFolder() + u'/' + programBaseName() + u'.' + extension;
    }
    virtual QString programVersion() const = 0;
    virtual QString commandLine() const = 0;
    // The database named in the settings file (sIniDbPath); may be rewritten in place.
    virtual QString iniDbPath() const = 0;
    virtual void setIniDbPath(const QString& path) = 0;

    // Database maintenance. The shell overrides these; the defaults give "" and show nothing.
    // sDefaultCaption: the application title the main window shows without a database title.
    virtual QString defaultCaption() const { return {}; }
    // sIniFilePath: the settings file in use.
    virtual QString iniFilePath() const { return {}; }
    // Opens a new text viewer Frm2 with this caption and text, placed over the main window (its
    // top-left corner, not topmost), lets pending events run and shows it modeless. Every call
    // opens another window; earlier ones stay open.
    virtual void showTextViewer(const QString& caption, const QString& text)
    {
        (void)caption;
        (void)text;
    }
};

// The account the program runs under.
class IAccount
{
public:
    virtual ~IAccount() = default;
    virtual QString userName() const = 0;
    virtual QString hostName() const = 0;
};

} // namespace qvl::store
