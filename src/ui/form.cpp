#include "ui/form.h"

#include "ui/formregistry.h"
#include "ui/modal.h"
#include "ui/windowops.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QEvent>
#include <QResizeEvent>

namespace qvl::ui {

namespace {

// A plain QWidget window is a "filler" to the accessibility bus, and a screen reader announces no
// window; every window of the program is a window (dialogs keep their own interface).
QAccessibleInterface* formAccessible(const QString& className, QObject* object)
{
    if (!className.startsWith(QLatin1String("qvl::")))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow() || !qobject_cast<QvlForm*>(widget))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

void installFormAccessible()
{
    static bool installed = false;
    if (!installed) {
        installed = true;
        QAccessible::installFactory(formAccessible);
    }
}

} // namespace

FormBase::~FormBase()
{
    ForgetForm(self_);
}

void FormBase::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    RegisterForm(self_);
    formLoad();
}

void FormBase::formActivate()
{
    if (MainWindowAlwaysOnTop())
        SetTopMost(self_, true);
}

void FormBase::applyMainBackColor(const QList<QWidget*>& controls)
{
    const QColor colour = MainWindowBackColor();
    if (!colour.isValid())
        return;
    SetBackColor(self_, ApplyBackColor(colour, controls));
}

void FormBase::placeOverPreviousForm()
{
    PlaceFormOverOwner(self_, nullptr, false);
}

bool FormBase::handleFormEvent(QEvent* event)
{
    if (event->type() == QEvent::DeferredDelete && !UnloadedFormsMayBeDeleted()) {
        // Unloaded before a box opened or events were let through, and due inside them: the
        // handler that unloaded the window is still running on it. It goes once they are over.
        DeleteLaterOutsideModalLoops(self_);
        return true;
    }
    if (event->type() == QEvent::WindowActivate && loaded_ && !unloading_)
        formActivate();
    return false;
}

void FormBase::handleCloseEvent(QCloseEvent* event)
{
    if (unloading_) {
        // Closing again from inside the unload handler (UnloadAllForms reaching this window).
        event->ignore();
        return;
    }
    if (!formQueryUnload()) {
        event->ignore();
        return;
    }
    unloading_ = true;
    formUnload();
    // The focus goes back only after the window is hidden, or hiding it would take the focus
    // from the window just activated.
    QPointer<QWidget> previous = focusPrevious_ ? PreviousVisibleForm(self_) : nullptr;
    UnregisterForm(self_);
    loaded_ = false;
    event->accept();
    self_->hide();
    if (previous)
        FocusForm(previous);
    // Code that opened a dialog on this window may still be waiting for it to return.
    DeleteLaterOutsideModalLoops(self_);
}

FormBase* AsForm(QWidget* window)
{
    return dynamic_cast<FormBase*>(window);
}

QvlForm::QvlForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window), FormBase(this)
{
    installFormAccessible();
}

bool QvlForm::event(QEvent* event)
{
    if (handleFormEvent(event))
        return true;
    return QWidget::event(event);
}

void QvlForm::closeEvent(QCloseEvent* event)
{
    handleCloseEvent(event);
}

void QvlForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    formResize();
}

QvlMainForm::QvlMainForm(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags), FormBase(this)
{
    setFocusPreviousOnUnload(false);
}

bool QvlMainForm::event(QEvent* event)
{
    if (handleFormEvent(event))
        return true;
    return QMainWindow::event(event);
}

void QvlMainForm::closeEvent(QCloseEvent* event)
{
    handleCloseEvent(event);
}

void QvlMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    formResize();
}

bool UnloadForm(QWidget* window)
{
    if (!window)
        return true;
    if (FormBase* form = AsForm(window)) {
        if (form->isUnloading())
            return true;
        if (!form->isLoaded()) {
            // Never loaded: nothing to unload, only to release.
            DeleteLaterOutsideModalLoops(window);
            return true;
        }
    }
    return window->close();
}

void UnloadAllForms(const std::function<void()>& saveSettingsAtExit)
{
    if (saveSettingsAtExit)
        saveSettingsAtExit();
    const QList<QWidget*> forms = LoadedForms();
    QList<QPointer<QWidget>> guarded;
    for (QWidget* w : forms)
        guarded.append(w);
    for (qsizetype i = guarded.size() - 1; i >= 0; --i) {
        QWidget* w = guarded.at(i).data();
        if (!w)
            continue;
        UnloadForm(w);
    }
}

} // namespace qvl::ui
