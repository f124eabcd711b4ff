#pragma once

#include <QString>

#include <functional>

// The merge window's logic, without widgets: choosing another note database and copying the
// listed notes into it.
namespace qvl::store {

class NoteStore;

// The window as the logic sees it.
class IMergeView
{
public:
    virtual ~IMergeView() = default;
    virtual QString targetPath() const = 0; // P1
    virtual void setTargetPath(const QString& path) = 0;
    virtual void setCopyEnabled(bool enabled) = 0; // K2
    virtual void setCopyCaption(const QString& caption) = 0;
    virtual void takeFocus() = 0;
    virtual void closeWindow() = 0;
};

// What the window needs from the shell.
struct MergePorts
{
    // The database file dialog: the confirmed path, or start when cancelled.
    std::function<QString(const QString& start, const QString& title)> chooseDatabaseFile;
};

inline const QString kMergeTitle = QStringLiteral("Слияние баз данных");

// "Выгрузить данные (" + count + ") в указанную БД".
QString MergeCopyCaption(int count);

// True when both paths name the same existing file however they are spelled (a relative path, a
// symbolic or hard link); otherwise true only for equal texts. "" never names a file.
bool IsSameFile(const QString& a, const QString& b);

class MergeController
{
public:
    MergeController(NoteStore& store, IMergeView& view, MergePorts ports);

    void onLoad();
    // Every activation: the button shows how many notes the list holds now.
    void onActivate();
    // K1 "Указать БД".
    void onChoose();
    // K2: copies the listed notes into the chosen database.
    void onCopy();

private:
    // The connected database as a target: said so, and refused.
    bool refuseConnected(const QString& path);

    NoteStore& m_store;
    IMergeView& m_view;
    MergePorts m_ports;
};

} // namespace qvl::store
