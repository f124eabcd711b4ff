#pragma once

#include "tools/templates.h"
#include "ui/form.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QDropEvent;
class QPushButton;
class QTimer;

namespace qvl::ui {
class NoteEdit;
}

namespace qvl::tools {

// "Запрос текста": asks for the text of one "<@>" during a template run. A new modal window per
// request; the run sets it up, shows it and reads the public results once it has closed. Always
// on top. Esc and Ctrl+Enter in the answer box accept it; the close box gives no answer.
class Frm7a : public QDialog, public ui::FormBase
{
    Q_OBJECT
public:
    // programFolder: dropped files inside it are inserted relative to it.
    Frm7a(IMessages& messages, const QString& programFolder, QWidget* parent = nullptr);
    ~Frm7a() override;

    // Public results, read after the window has closed.
    QString sResult;                    // the accepted answer; "" when closed without accepting
    qint32 lCaretSelection = 0;         // the answer box's selection start at acceptance
    bool bClpbrdCheck = false;          // F1 ticked
    bool bAutoAcceptChngClpbrd = false; // F2 ticked
    bool bDntShowForm = false;          // no more questions in this run
    bool bDntAddNewRecords = false;     // stop the run without the current note
    qint32 lLeftForm = 0;               // left and top in twips when it closed
    qint32 lTopForm = 0;

    // What the run sets before showing it: caption, position, F2 or the previous answer with its
    // caret, and F1 (which starts the watch and takes one look at the clipboard at once).
    void setUp(const TextRequest& request);
    TextAnswer answer() const;

    // Closes the window as "Прервать" would, closing a box it has open first (the program ends).
    void stopRun();

    // Event handlers, public for the tests.
    void K1_Click();
    void K2_Click();
    void Tim1_Timer();

public slots:
    // Esc and QDialog's own cancelling never end the window without its handlers.
    void reject() override {}

protected:
    void formLoad() override;
    void formActivate() override;
    void formUnload() override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void F1_Click(bool ticked);
    void P1_Drop(QDropEvent* event);
    void closeWindow();

    IMessages& m_messages;
    QString m_programFolder;
    // The clipboard text last seen: taken at load and with every text copied into the box.
    QString LastClipboardText;
    // The clipboard has changed since it was last read.
    bool m_clipboardChanged = false;

    ui::NoteEdit* P1 = nullptr;
    QCheckBox* F1 = nullptr;
    QCheckBox* F2 = nullptr;
    QPushButton* K1 = nullptr;
    QPushButton* K2 = nullptr;
    QTimer* Tim1 = nullptr;
};

// The request window of the program: a new Frm7a per request, shown modal. While answers are
// scripted (TextRequestScript) it shows nothing.
class Frm7aPrompter : public ITextPrompter
{
public:
    Frm7aPrompter(IMessages& messages, QString programFolder);
    TextAnswer ask(const TextRequest& request) override;

private:
    IMessages& m_messages;
    QString m_programFolder;
};

// Test seam of the request window, as the message boxes have: while answers are queued a request
// takes the next one and is recorded. With refuseUnscripted set, an unscripted request is recorded
// too and answered as the close box would answer it, so that no test blocks on the window.
class TextRequestScript
{
public:
    static void answer(const TextAnswer& answer);
    static int pendingAnswers();
    static const QList<TextRequest>& requests();
    static void setRefuseUnscripted(bool on);
    static void reset();
};

} // namespace qvl::tools
