#pragma once

#include <QString>

#include <functional>

// The open/create database window's logic, without widgets: opening an existing note database,
// creating a new one, and remembering the choice as the database to open at start.
namespace qvl::store {

class NoteStore;

// The window as the logic sees it.
class IOpenCreateDbView
{
public:
    virtual ~IOpenCreateDbView() = default;
    virtual bool rememberOpened() const = 0;          // F1
    virtual bool rememberCreated() const = 0;         // F2
    virtual bool connectCreated() const = 0;          // F3
    virtual QString newPath() const = 0;              // P2a
    virtual void setNewPath(const QString& path) = 0; // the caret after its last character
    virtual QString newTitle() const = 0;             // P2b
    virtual void setNewTitle(const QString& title) = 0;
    virtual void setRememberCreatedEnabled(bool enabled) = 0;
    virtual void takeFocus() = 0;
    virtual void closeWindow() = 0;
};

// What the window needs from the shell.
struct OpenCreateDbPorts
{
    // The database file dialog: the confirmed path, or start when cancelled.
    std::function<QString(const QString& start, const QString& title)> chooseDatabaseFile;
    // Stores the path (already relative to the program's folder where it lies inside it) as the
    // database to open at start.
    std::function<void(const QString& path)> rememberDefaultDatabase;
    // Asked before another database empties the main window's editors: while they hold an unsaved
    // edit, the save question with Cancel. True to go on (saved, or dropped); false calls the
    // command off with nothing changed.
    std::function<bool()> offerToSaveEdit;
};

// The proposed path of a new database: the first free numbered name beside the program when
// connectedDbPath is empty or exists, otherwise connectedDbPath itself (in folder when it names no
// folder).
QString ProposeNewDatabasePath(const QString& connectedDbPath, const QString& folder, const QString& baseName,
                               const std::function<bool(const QString&)>& exists);
// The title offered for it: the file name less its four-character extension ("" for a shorter name).
QString ProposedDatabaseTitle(const QString& proposedPath);

inline const QString kRecognitionTitle = QStringLiteral("Ошибка распознавания БД");
inline const QString kRecognitionText =
    QStringLiteral("Указанный файл не подходит для данной программы! Указать другой?");
inline const QString kExistsTitle = QStringLiteral("Внимание!");
inline const QString kExistsText =
    QStringLiteral("Указанный файл уже существует! Укажите другой файл, либо предварительно удалите существующий.");
inline constexpr int kMaxTitleLength = 50;

class OpenCreateDbController
{
public:
    OpenCreateDbController(NoteStore& store, IOpenCreateDbView& view, OpenCreateDbPorts ports);

    // Fills the new database's path and title (computed once, here).
    void onLoad();
    void onF3Click();
    // K1 "Указать и открыть БД".
    void onOpen();
    // K2 "Создать указанную БД".
    void onCreate();

private:
    void remember(const QString& path);
    bool offerToSaveEdit();

    NoteStore& m_store;
    IOpenCreateDbView& m_view;
    OpenCreateDbPorts m_ports;
};

} // namespace qvl::store
