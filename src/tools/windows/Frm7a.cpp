#include "tools/windows/Frm7a.h"

#include "tools/tagblocks.h"
#include "ui/core/textutil.h"
#include "ui/formlayout.h"
#include "ui/keystate.h"
#include "ui/modal.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/runguard.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <deque>

namespace qvl::tools {

namespace {

// Designed in twips.
constexpr int kWidth = 6225;
constexpr int kHeight = 3540;
constexpr int kWatchIntervalMs = 750;

const QString kChoiceText =
    QStringLiteral("Вы отказались от вывода данного диалогового окна.\r\n"
                   "\r\n"
                   "Теперь есть несколько вариантов развития событий:\r\n"
                   "-> Можно продолжить добавлять записи в автоматическом режиме, без вывода на экран данного "
                   "окна [Без запроса]\r\n"
                   "-> Можно прервать весь процесс добавления [Прервать]\r\n"
                   "-> Можно отменить эту команду и продолжить добавление в прежнем режиме [Отменить]");

struct Script
{
    std::deque<TextAnswer> answers;
    QList<TextRequest> requests;
    bool refuseUnscripted = false;
};

Script& script()
{
    static Script s;
    return s;
}

} // namespace

Frm7a::Frm7a(IMessages& messages, const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      FormBase(this), m_messages(messages), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("Frm7a"));
    setFont(ui::SecondaryWindowFont());
    setWindowTitle(kRequestTextCaption);
    buildControls();
    ui::SetFixedFrame(this, ui::TwipsSizeToPixels(kWidth, kHeight, this), ui::FixedFrame::WithMinimise);
}

Frm7a::~Frm7a() = default;

void Frm7a::buildControls()
{
    P1 = new ui::NoteEdit(this);
    P1->setObjectName(QStringLiteral("P1"));
    P1->setAccessibleName(QStringLiteral("Текст ответа"));
    P1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = P1->font();
    font.setPointSizeF(9.75);
    P1->setFont(font);
    // The selection stays visible while a button has the focus.
    QPalette palette = P1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    P1->setPalette(palette);
    ui::PlaceTwips(P1, 60, 60, 6105, 2115);
    P1->installEventFilter(this);
    P1->viewport()->installEventFilter(this);

    F1 = new QCheckBox(QStringLiteral("Следить за изменениями буфера обмена"), this);
    F1->setObjectName(QStringLiteral("F1"));
    ui::PlaceTwips(F1, 60, 2235, 6105, 270);

    F2 = new QCheckBox(QStringLiteral("Автоматически принимать результат"), this);
    F2->setObjectName(QStringLiteral("F2"));
    F2->setEnabled(false);
    ui::PlaceTwips(F2, 60, 2520, 6105, 270);

    K1 = new QPushButton(QStringLiteral("Принять текст (Ctrl+Enter)"), this);
    K1->setObjectName(QStringLiteral("K1"));
    K1->setAutoDefault(false);
    QFont bold = K1->font();
    bold.setBold(true);
    K1->setFont(bold);
    ui::PlaceTwips(K1, 60, 2865, 3015, 540);

    K2 = new QPushButton(QStringLiteral("Больше не спрашивать!"), this);
    K2->setObjectName(QStringLiteral("K2"));
    K2->setAutoDefault(false);
    ui::PlaceTwips(K2, 3150, 2865, 3015, 540);

    Tim1 = new QTimer(this);
    Tim1->setObjectName(QStringLiteral("Tim1"));
    Tim1->setInterval(kWatchIntervalMs);

    // toggled, not clicked: F1 set by the run must start the watch as a click would.
    connect(F1, &QCheckBox::toggled, this, [this](bool on) { F1_Click(on); });
    connect(F2, &QCheckBox::toggled, this, [this](bool on) { bAutoAcceptChngClpbrd = on; });
    connect(K1, &QPushButton::clicked, this, [this] { K1_Click(); });
    connect(K2, &QPushButton::clicked, this, [this] { K2_Click(); });
    connect(Tim1, &QTimer::timeout, this, [this] { Tim1_Timer(); });
    // Reading a large clipboard text costs much; it is read only after the clipboard has changed.
    if (const QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { m_clipboardChanged = true; });

    setTabOrder(P1, K1);
    setTabOrder(K1, K2);
    setTabOrder(K2, F1);
    setTabOrder(F1, F2);
}

void Frm7a::formLoad()
{
    applyMainBackColor({F1, F2});
    ui::SetTextMargins(P1, 3, 3);
    LastClipboardText = ui::ClipboardText();
    m_clipboardChanged = false;
    placeOverPreviousForm();
    // Placing puts it in the normal band; it is always topmost, and set so before it is shown:
    // changing the flag of a shown window hides it, which would end its modal loop.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

void Frm7a::formActivate()
{
    ui::SetTopMost(this, true);
    P1->setFocus(Qt::ActiveWindowFocusReason);
}

void Frm7a::formUnload()
{
    Tim1->stop();
    const ui::TwipRect outer = ui::OuterRectTwips(this);
    lLeftForm = outer.left;
    lTopForm = outer.top;
    P1->clear();
}

bool Frm7a::event(QEvent* event)
{
    if (handleFormEvent(event))
        return true;
    return QDialog::event(event);
}

void Frm7a::closeEvent(QCloseEvent* event)
{
    // Closing is unloading; hiding ends the modal loop.
    handleCloseEvent(event);
}

void Frm7a::keyPressEvent(QKeyEvent* event)
{
    // QDialog would cancel on Esc and press a default button on Enter: neither belongs here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Frm7a::eventFilter(QObject* watched, QEvent* event)
{
    using namespace ui;
    if (watched == P1 && event->type() == QEvent::KeyPress) {
        // The keys of this event count as held whatever the key state says: a press and release
        // sent at once may both be past by the time the press is handled.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = IsKeyHeld(key, vk::Escape);
        const bool enter = IsKeyHeld(key, vk::Return);
        const bool ctrl = IsKeyHeld(key, vk::Control);
        if ((ctrl && enter) || escape) {
            K1_Click();
            return true;
        }
        return false;
    }
    if (watched == P1->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt would move the caret to the drop point; the drop replaces the selection.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
            return true;
        }
        case QEvent::Drop:
            P1_Drop(static_cast<QDropEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Frm7a::setUp(const TextRequest& request)
{
    ui::SetCaption(this, request.caption);
    ui::MoveOuterTwips(this, request.positionTwips.x(), request.positionTwips.y());
    if (request.autoAccept) {
        F2->setChecked(true);
    } else {
        ui::SetLargeText(P1, request.previousAnswer);
        ui::SelectRange(P1, request.caret, 0);
    }
    F1->setChecked(request.watchClipboard);
}

TextAnswer Frm7a::answer() const
{
    TextAnswer a;
    a.result = sResult;
    a.caret = lCaretSelection;
    a.watchClipboard = bClpbrdCheck;
    a.autoAccept = bAutoAcceptChngClpbrd;
    a.noMoreQuestions = bDntShowForm;
    a.stopRun = bDntAddNewRecords;
    a.positionTwips = QPoint(lLeftForm, lTopForm);
    return a;
}

void Frm7a::F1_Click(bool ticked)
{
    bClpbrdCheck = ticked;
    F2->setEnabled(ticked);
    if (!ticked) {
        Tim1->stop();
        return;
    }
    Tim1->start();
    Tim1_Timer();
}

void Frm7a::Tim1_Timer()
{
    if (!isLoaded() || isUnloading())
        return;
    if (!m_clipboardChanged)
        return;
    m_clipboardChanged = false;
    const QString text = ui::ClipboardText();
    if (text.isEmpty() || text == LastClipboardText)
        return;
    if (F1->isChecked() && F2->isChecked()) {
        sResult = text;
        lCaretSelection = ui::GetSelStart(P1);
        closeWindow();
        return;
    }
    if (F1->isChecked()) {
        ui::SetLargeText(P1, text);
        ui::SelectRange(P1, int(text.size()), 0);
        LastClipboardText = text;
        P1->setFocus(Qt::OtherFocusReason);
        return;
    }
    F1->setChecked(false);
}

void Frm7a::K1_Click()
{
    if (!isLoaded() || isUnloading())
        return;
    sResult = ui::GetText(P1);
    lCaretSelection = ui::GetSelStart(P1);
    closeWindow();
}

void Frm7a::K2_Click()
{
    const int choice =
        ui::ShowMsgBoxWithCaptions(ui::core::WordWrapText(kChoiceText, 65),
                                   ui::msg::YesNoCancel | ui::msg::Question | ui::msg::AtSessionEnd(ui::msg::Cancel),
                                   QStringLiteral("Запрос пользователю"), QStringLiteral("Без запроса"),
                                   QStringLiteral("Прервать"), QStringLiteral("Отменить"));
    // The run may have been stopped while the box was open.
    if (!isLoaded() || isUnloading())
        return;
    if (choice == ui::msg::Yes) {
        bDntShowForm = true;
        K1_Click();
    } else if (choice == ui::msg::No) {
        bDntShowForm = true;
        bDntAddNewRecords = true;
        K1_Click();
    }
}

void Frm7a::stopRun()
{
    ui::CloseModalsOpenNow();
    if (!isLoaded() || isUnloading())
        return;
    bDntShowForm = true;
    bDntAddNewRecords = true;
    closeWindow();
}

void Frm7a::P1_Drop(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString text = GetDroppedText(event->mimeData(), m_messages, m_programFolder);
    // Nothing usable was dropped (the reason has been shown): the selection stays.
    if (!text.isEmpty())
        ui::ReplaceSelection(P1, text);
}

void Frm7a::closeWindow()
{
    ui::UnloadForm(this);
}

// ---- The prompter --------------------------------------------------------------------------------

Frm7aPrompter::Frm7aPrompter(IMessages& messages, QString programFolder)
    : m_messages(messages), m_programFolder(std::move(programFolder))
{
}

TextAnswer Frm7aPrompter::ask(const TextRequest& request)
{
    Script& s = script();
    if (!s.answers.empty() || s.refuseUnscripted) {
        s.requests.append(request);
        if (!s.answers.empty()) {
            TextAnswer a = s.answers.front();
            s.answers.pop_front();
            return a;
        }
        TextAnswer closed;
        closed.watchClipboard = request.watchClipboard;
        closed.autoAccept = request.autoAccept;
        closed.positionTwips = request.positionTwips;
        return closed;
    }

    TextAnswer stopped;
    stopped.stopRun = true;
    stopped.noMoreQuestions = true;
    stopped.positionTwips = request.positionTwips;
    if (ui::QuitRequestedDuringRun())
        return stopped;

    // The window unloads itself inside its own loop, which no modal count sees; its answer is read
    // after that.
    const ui::HoldUnloadedForms hold;
    QPointer<Frm7a> window = new Frm7a(m_messages, m_programFolder); // owns itself; unloading deletes it
    window->load();
    window->setUp(request);
    // Setting F1 may already have accepted a copied text.
    if (window && window->isLoaded() && !window->isUnloading())
        window->exec();
    if (!window)
        return stopped;
    // Only an unload gives the position; a window that ended some other way is unloaded now.
    if (window->isLoaded() && !window->isUnloading())
        ui::UnloadForm(window);
    TextAnswer a = window->answer();
    if (ui::QuitRequestedDuringRun())
        a.stopRun = true;
    return a;
}

void TextRequestScript::answer(const TextAnswer& answer)
{
    script().answers.push_back(answer);
}

int TextRequestScript::pendingAnswers()
{
    return int(script().answers.size());
}

const QList<TextRequest>& TextRequestScript::requests()
{
    return script().requests;
}

void TextRequestScript::setRefuseUnscripted(bool on)
{
    script().refuseUnscripted = on;
}

void TextRequestScript::reset()
{
    script() = Script{};
}

} // namespace qvl::tools
