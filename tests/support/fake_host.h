#pragma once

#include "store/ports.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Fakes of the store's host ports: they record what the store does and answer from a script.
namespace qvl::test {

struct RecordedMessage
{
    QString text;
    QString title;
    store::MsgIcon icon;
    store::MsgButtons buttons;
    store::MsgDefault def;
};

class FakeMessages : public store::IMessages
{
public:
    store::MsgResult message(const QString& text, const QString& title, store::MsgIcon icon, store::MsgButtons buttons,
                             store::MsgDefault def) override;
    // While sessionEnding, a question takes the answer it names for the end of a session, as the
    // program's own boxes do then.
    store::MsgResult ask(const QString& text, const QString& title, store::MsgIcon icon, store::MsgButtons buttons,
                         store::MsgDefault def, store::MsgResult atSessionEnd) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial,
                                    std::optional<QPoint> positionTwips) override;
    void doEvents() override { ++doEventsCalls; }

    // Answers in order; when none is left, a message box gives its default button (what Enter
    // would give) and an input box gives its initial text.
    std::deque<store::MsgResult> answers;
    std::deque<std::optional<QString>> inputAnswers;
    // Runs while a message box is open, before it answers: another program at work meanwhile.
    std::function<void()> whileOpen;
    bool sessionEnding = false;

    std::vector<RecordedMessage> messages;
    struct RecordedInput
    {
        QString prompt;
        QString title;
        QString initial;
        std::optional<QPoint> position;
    };
    std::vector<RecordedInput> inputs;
    int doEventsCalls = 0;
};

class FakeMainWindow : public store::IMainWindow
{
public:
    QString groupText() const override { return group; }
    void setGroupText(const QString& text) override { group = text; }
    store::TextSelection groupSelection() const override;
    void setGroupSelection(int start, int length) override;
    void setGroupItems(const QStringList& items) override { groupItems = items; }
    void setGroupChanged(bool changed) override { groupChanged = changed; }
    QString filterText() const override { return filter; }
    void clearList() override;
    void setListItems(const QStringList& titles) override { listItems = titles; }
    int listSelectedRow() const override { return selectedRow; }
    QString titleText() const override { return title; }
    void setTitleText(const QString& text) override { title = text; }
    QString noteText() const override { return note; }
    void setNoteText(const QString& text) override { note = text; }
    void setEditorsChanged(bool changed) override { editorsChanged = changed; }
    void clearLoadedNote() override { noteLoaded = false; }
    void repaint() override { ++repaints; }
    void setDatabaseMenusEnabled(bool enabled) override { databaseMenusEnabled = enabled; }
    void setEditControlsEnabled(bool enabled) override { editControlsEnabled = enabled; }
    void updateStatusLine() override { ++statusLineUpdates; }
    void resetRecentRandomPicks() override { ++randomPickResets; }
    std::optional<QPoint> positionTwips() const override { return position; }
    void setCaption(const QString& text) override { captions.append(text); }

    QString group;
    int groupSelStart = 0;
    int groupSelLength = 0;
    QStringList groupItems;
    bool groupChanged = false;
    QString filter;
    QStringList listItems;
    int selectedRow = -1;
    QString title;
    QString note;
    bool editorsChanged = false;
    bool noteLoaded = false;                  // set by a test, cleared by the store
    std::optional<bool> databaseMenusEnabled; // nullopt until the store sets it
    std::optional<bool> editControlsEnabled;
    int repaints = 0;
    int statusLineUpdates = 0;
    int randomPickResets = 0;
    int listClears = 0;
    std::optional<QPoint> position;
    QStringList captions; // every caption set, in order
};

class FakeProgressPopup : public store::IProgressPopup
{
public:
    std::optional<QString> find() override { return tag; }
    void showAndRepaint() override
    {
        ++shows;
        if (onShow)
            onShow();
    }
    void setCaption(const QString& caption) override { captions.append(caption); }

    std::optional<QString> tag; // loaded when set
    int shows = 0;
    std::function<void()> onShow; // runs when the pop-up is shown
    QStringList captions;
};

class FakeShellServices : public store::IShellServices
{
public:
    QDateTime now() const override { return clock; }
    QString programFolder() const override { return folder; }
    QString programBaseName() const override { return baseName; }
    // The program folder's file named after the program.
    QString programFilePath(const QString& extension) const override;
    QString programVersion() const override { return version; }
    QString commandLine() const override { return commandLineText; }
    QString iniDbPath() const override { return iniDb; }
    void setIniDbPath(const QString& path) override { iniDb = path; }
    QString defaultCaption() const override { return defaultCaptionText; }
    QString iniFilePath() const override { return iniFile; }
    void showTextViewer(const QString& caption, const QString& text) override { viewers.push_back({caption, text}); }

    QDateTime clock{QDate(2013, 11, 3), QTime(14, 5, 9)};
    QString folder = QStringLiteral("/nonexistent/prog");
    QString baseName = QStringLiteral("quorvel");
    // The default-file rule finds only the product's file ("Quorvel.<ext>").
    bool productFileExists = false;
    QString version = QStringLiteral("ver.1.0.0");
    QString commandLineText;
    QString iniDb;
    QString defaultCaptionText = QStringLiteral("Quorvel");
    QString iniFile;
    struct Viewer
    {
        QString caption;
        QString text;
    };
    std::vector<Viewer> viewers; // every text viewer opened, in order
};

class FakeAccount : public store::IAccount
{
public:
    QString userName() const override { return user; }
    QString hostName() const override { return host; }

    QString user = QStringLiteral("u");
    QString host = QStringLiteral("h");
};

// One of each, for a NoteStore(host.messages, host.window, host.popup, host.services, host.account).
struct FakeHost
{
    FakeMessages messages;
    FakeMainWindow window;
    FakeProgressPopup popup;
    FakeShellServices services;
    FakeAccount account;
};

} // namespace qvl::test
