#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QCloseEvent;
class QEvent;
class QResizeEvent;

namespace qvl::ui {

// What every window of the program shares, whatever Qt class it is built on: an explicit load()
// apart from the constructor (so that a window can be loaded hidden and Load's side effects keep
// their order), the place in the list of loaded windows, the activation rule and closing as
// unloading. Mixed into QvlForm and QvlMainForm below.
//
// Windows are created with new and without a parent: a window owns itself, and unloading deletes it
// (deleteLater), so that a closed window releases everything it holds. It is hidden at once but
// deleted only once no modal loop and no HoldUnloadedForms is open: a handler that unloads its own
// window and then asks or refills still runs on it.
class FormBase
{
public:
    explicit FormBase(QWidget* self) : self_(self) {}
    virtual ~FormBase();
    FormBase(const FormBase&) = delete;
    FormBase& operator=(const FormBase&) = delete;

    QWidget* widget() const { return self_; }

    // Enters the list of loaded windows, then runs formLoad(). Never shows the window. A second
    // call does nothing.
    void load();
    bool isLoaded() const { return loaded_; }
    // True from the start of the unload handler on.
    bool isUnloading() const { return unloading_; }

    // Lays out the controls; PlaceFormOverOwner calls it as well as every resize.
    virtual void formResize() {}

    // The free text property of a window.
    QString tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // Secondary windows give the focus back to the window loaded before them once they are gone.
    void setFocusPreviousOnUnload(bool on) { focusPrevious_ = on; }

protected:
    // Load handler: runs once the window is in the list of loaded windows.
    virtual void formLoad() {}
    // Activation handler. The default is the secondary window rule: topmost while the main
    // window's "Поверх всех" is ticked.
    virtual void formActivate();
    // Asked before unloading; false keeps the window open (used only by the main window's close).
    virtual bool formQueryUnload() { return true; }
    // Unload handler: the window is still in the list while it runs.
    virtual void formUnload() {}

    // Secondary window conventions at load: the main window's back colour on the window and the
    // given controls; the top-left corner of the window loaded before.
    void applyMainBackColor(const QList<QWidget*>& controls = {});
    void placeOverPreviousForm();

    // Plumbing the Qt classes call from their event overrides. True when the event is taken
    // (a deletion that must wait) and the Qt class must not see it.
    bool handleFormEvent(QEvent* event);
    void handleCloseEvent(QCloseEvent* event);

private:
    QWidget* self_;
    QString tag_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool focusPrevious_ = true;
};

// The FormBase of a window, nullptr for any other widget.
FormBase* AsForm(QWidget* window);

// The base of the program's windows.
class QvlForm : public QWidget, public FormBase
{
    Q_OBJECT
public:
    explicit QvlForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The same for a window with a menu bar and a status bar (the main window). It does not give the
// focus away when it closes, and its activation changes nothing (its own "Поверх всех" box does).
class QvlMainForm : public QMainWindow, public FormBase
{
    Q_OBJECT
public:
    explicit QvlMainForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

protected:
    void formActivate() override {}
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// Unloads a window: its unload handler runs, it leaves the list of loaded windows and is deleted
// later. Returns true when it is gone (or was already gone / is already unloading), false when it
// refused to close.
bool UnloadForm(QWidget* window);

// The one way a window is closed: unloads it and clears the caller's reference. The reference is
// kept only when the window refused to close and stays open.
template <class T> void UnloadAndReleaseForm(QPointer<T>& window)
{
    if (window.isNull())
        return;
    if (UnloadForm(window.data()))
        window.clear();
}
template <class T> void UnloadAndReleaseForm(T*& window)
{
    if (!window)
        return;
    if (UnloadForm(window))
        window = nullptr;
}

// Writes the settings through the given callback, then unloads every loaded window from the last
// loaded to the first, skipping one that is already unloading.
void UnloadAllForms(const std::function<void()>& saveSettingsAtExit);

} // namespace qvl::ui
