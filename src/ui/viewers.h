#pragma once

#include "ui/form.h"

#include <functional>
#include <optional>

namespace qvl::ui {

class NoteEdit;

// A text window: T1 inside a 50-twip border, Esc closes it, Ctrl with keypad + / - steps the font.
// Created afresh for each use (several may be open); the caller sets the caption and the text,
// loads and shows it. The window deletes itself when it is closed.
class TextViewerForm : public QvlForm
{
    Q_OBJECT
public:
    NoteEdit* textBox() const { return t1_; }
    void formResize() override;

protected:
    TextViewerForm(const QString& name, const QString& caption, int clientWidthTwips, int clientHeightTwips,
                   bool wrapLines, QWidget* parent);

    void formLoad() override;
    void formUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // F5 and the like; true when the key was handled.
    virtual bool handleExtraKey() { return false; }

private:
    NoteEdit* t1_;
};

// Both scroll bars (the database information report).
class Frm2 : public TextViewerForm
{
    Q_OBJECT
public:
    explicit Frm2(QWidget* parent = nullptr);
};

// Lines wrap at the window's width (the help texts). F5 runs the selected text as a command.
class Frm2a : public TextViewerForm
{
    Q_OBJECT
public:
    explicit Frm2a(QWidget* parent = nullptr);

protected:
    bool handleExtraKey() override;
};

// What F5 in Frm2a does with its text box (the command runner); by default nothing.
void SetExecuteSelectedTextHook(std::function<void(QWidget* textBox)> hook);

// The wait pop-up during the start-up list fill: a fixed tool window centred on the screen, P1 on
// the button-face colour, the caption built on its Tag. It takes no back colour, is not placed and
// leaves the focus where it is when it closes.
class Frm0_PopUp : public QvlForm
{
    Q_OBJECT
public:
    explicit Frm0_PopUp(QWidget* parent = nullptr);
    NoteEdit* textBox() const { return p1_; }

protected:
    void formLoad() override;
    void formActivate() override;
    void formUnload() override;
    void showEvent(QShowEvent* event) override;

private:
    NoteEdit* p1_;
    bool centred_ = false;
};

// Loads the wait pop-up for a list fill that may take long: the fill shows it once it has gone on
// a while and writes its progress into the caption after tag. text goes into P1. The caller
// unloads it when the fill is over.
Frm0_PopUp* LoadWaitPopUp(const QString& tag, const QString& text);

// The pop-up's caption while start-up connects: Tag + " [подключение к БД..]". The list fill
// shows its own progress in the caption.
QString PopUpConnectingCaption(const QString& tag);
// The text start-up puts into P1.
QString PopUpConnectingText();
// The text of the pop-up while the list is filled again after notes were added in bulk.
QString PopUpRefillText();

} // namespace qvl::ui
