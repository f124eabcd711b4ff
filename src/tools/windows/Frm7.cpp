/*
 * Runs the template generator window, which creates a given number of notes in one group from a
 * title template and a text template. The window is built at fixed twip positions and fills its
 * fields on load, from the defaults or from the last values kept in ToolsState. The run button
 * checks the fields, stores them, and passes them to CreateTemplateNotes along with a store sink,
 * a request prompter, a window-hiding helper, the message boxes and a RunProgress. Between
 * batches, RunProgress lets events through and, after kPopUpAfterMs, shows a modal pop-up in which
 * Esc asks whether to stop. One window is shared through ShowTemplateGenerator; after a run,
 * unloading it refills the main note list.
 */
#include "tools/windows/Frm7.h"

#include "store/description.h"
#include "store/notestore.h"
#include "tools/windows/Frm7a.h"
#include "ui/formlayout.h"
#include "ui/formregistry.h"
#include "ui/modal.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/runguard.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/viewers.h"
#include "ui/windowops.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qvl::tools {

namespace {

// Designed in twips.
constexpr int kWidth = 9180;
constexpr int kHeight = 6315;

// Joins the two lines of each refusal message in K1_Click.
const QString kCrLf = QStringLiteral("\r\n");
const QString kErrorTitle = QStringLiteral("Ошибка!");
const QString kCancelled = QStringLiteral("Команда отменена.");

// A QPointer becomes null once the unloaded window is deleted, so ShowTemplateGenerator knows to
// build a new one.
QPointer<Frm7>& sharedWindow()
{
    static QPointer<Frm7> window;
    return window;
}

// Every CR and LF at the end, from the end only.
QString ChopLineBreaks(QString text)
{
    // Example: "abc\r\n\r\n" becomes "abc", "a\r\nb" is unchanged, and a text made only of breaks
    // becomes "".
    while (!text.isEmpty() && (text.back() == u'\r' || text.back() == u'\n'))
        text.chop(1);
    return text;
}

// Hides the loaded windows that are visible, the last loaded first, and shows exactly those again,
// the first loaded first: a window hidden before the run stays hidden.
class LoadedFormsVisibility : public IFormsVisibility
{
public:
    void hideAll() override
    {
        const QList<QWidget*> forms = ui::LoadedForms();
        // Walking backwards while prepending leaves m_hidden in load order. With A, B and C all
        // visible, C is hidden first, m_hidden ends as [A, B, C], and showAgain shows A first.
        for (qsizetype i = forms.size() - 1; i >= 0; --i) {
            QWidget* w = forms.at(i);
            if (w->isVisible()) {
                m_hidden.prepend(w);
                w->hide();
            }
        }
    }
    void showAgain() override
    {
        // A window deleted during the run has a null QPointer and is skipped.
        for (const QPointer<QWidget>& w : std::as_const(m_hidden))
            if (w)
                w->show();
        // Emptied so that a second showAgain shows nothing.
        m_hidden.clear();
    }

private:
    QList<QPointer<QWidget>> m_hidden;
};

// The kit's boxes, for a window opened without the shell's messages.
class KitMessages : public IMessages
{
public:
    store::MsgResult message(const QString& text, const QString& title, store::MsgIcon icon, store::MsgButtons buttons,
                             store::MsgDefault def) override
    {
        // The icon, buttons and default are ORed into the kit's single style argument, and the
        // kit's answer is cast back to MsgResult.
        return store::MsgResult(ui::MsgBox(text, int(icon) | int(buttons) | int(def), title));
    }
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial,
                                    std::optional<QPoint> positionTwips) override
    {
        return ui::InputBox(prompt, title, initial, positionTwips);
    }
};

IMessages& KitMessagesInstance()
{
    // Built on first use and kept until the program ends, so runs without a messages port share
    // it.
    static KitMessages messages;
    return messages;
}

// The wait pop-up of a run. Esc and its close box ask whether to stop; it closes only when the run
// has ended.
class RunPopUp : public ui::Frm0_PopUp
{
public:
    explicit RunPopUp(std::function<void()> askStop) : m_askStop(std::move(askStop)) {}
    void finish()
    {
        // Cleared before unloading so that formQueryUnload lets this close through.
        m_running = false;
        ui::UnloadForm(this);
    }

protected:
    bool formQueryUnload() override
    {
        if (!m_running)
            return true;
        // A close during the run is refused; whether the run stops is left to askStop.
        m_askStop();
        return false;
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // After the run, Esc falls through to the base pop-up's handling.
        if (event->key() == Qt::Key_Escape && m_running) {
            event->accept();
            m_askStop();
            return;
        }
        ui::Frm0_PopUp::keyPressEvent(event);
    }

private:
    std::function<void()> m_askStop;
    bool m_running = true;
};

// Between the batches of a run the program answers: events are let through, and once the run has
// lasted a second the pop-up shows how far it is. The pop-up is modal: no command of the program
// starts while the run writes. Before it shows, typed input waits.
class RunProgress : public ITemplateRunProgress
{
public:
    // The pop-up delay counts from the object's creation, which K1_Click does just before the run
    // starts.
    RunProgress() { m_clock.start(); }
    ~RunProgress() override
    {
        if (!m_popup)
            return;
        m_popup->finish();
        // Gone at once, not later: the report that follows takes the active window as its parent,
        // which may still be the pop-up, and would go with it.
        delete m_popup.data();
    }
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;

    bool carryOn(qint64 written, qint64 count) override
    {
        // A stop set earlier ends the run without processing more events.
        if (m_stop)
            return false;
        // Often enough that a client asking question after question (an assistive tool walking
        // the windows) waits little for each answer; seldom enough to cost the run next to nothing.
        if (m_sinceEvents.isValid() && m_sinceEvents.nsecsElapsed() < kEventsEveryNs)
            return true;
        // The timer is invalid on the first call, so the first batch always processes events and
        // restarts it.
        m_sinceEvents.start();
        // Only checked once per throttled pass, so the pop-up can show slightly later than
        // kPopUpAfterMs.
        if (!m_popup && m_clock.hasExpired(Frm7::kPopUpAfterMs))
            showPopUp();
        // Redrawn only when the count has moved. Example: written 40 of 100 gives the caption
        // "Добавление заметок [40 из 100]".
        if (m_popup && written != m_shownWritten) {
            m_shownWritten = written;
            ui::SetCaption(m_popup, m_popup->tag() + QStringLiteral(" [%1 из %2]").arg(written).arg(count));
            m_popup->textBox()->setPlainText(
                QStringLiteral("Пожалуйста подождите, происходит добавление заметок: %1 из %2.\n"
                               "Esc - прервать добавление.")
                    .arg(written)
                    .arg(count));
        }
        // Until the pop-up exists, keyboard and mouse input is held back; afterwards everything
        // passes, because the application-modal pop-up keeps other windows from taking input.
        ui::ProcessEventsHoldingForms(m_popup ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        // Checked again because Esc or a close, answered Yes while events were processed, sets
        // m_stop.
        return !m_stop;
    }

    // The end of the program: the run stops before its next note, without a question.
    void requestStop() { m_stop = true; }

private:
    void showPopUp()
    {
        // The pop-up calls back into this object, which deletes the pop-up in its destructor, so
        // the callback never outlives it.
        m_popup = new RunPopUp([this] { askStop(); }); // owns itself; unloading deletes it
        m_popup->load();
        m_popup->setTag(QStringLiteral("Добавление заметок"));
        m_popup->textBox()->setReadOnly(true);
        m_popup->setWindowModality(Qt::ApplicationModal);
        m_popup->show();
        m_popup->activateWindow();
    }
    void askStop()
    {
        // Events processed while the question is open can call askStop again; m_asking keeps it to
        // one box.
        if (m_asking || m_stop)
            return;
        // When the program is quitting, the run stops without a question.
        if (ui::QuitRequestedDuringRun()) {
            m_stop = true;
            return;
        }
        m_asking = true;
        const int answer = ui::MsgBox(QStringLiteral("Прервать добавление заметок?"),
                                      ui::msg::YesNo | ui::msg::Question | ui::msg::DefaultButton1 |
                                          ui::msg::AtSessionEnd(ui::msg::Yes),
                                      QStringLiteral("Создать заготовки записей"));
        m_asking = false;
        if (answer == ui::msg::Yes)
            m_stop = true;
    }

    // 500,000 ns is half a millisecond between event passes.
    static constexpr qint64 kEventsEveryNs = 500'000;

    QElapsedTimer m_clock;
    QElapsedTimer m_sinceEvents;
    // Starts at -1 so that the first update is drawn even when 0 notes are written.
    qint64 m_shownWritten = -1;
    QPointer<RunPopUp> m_popup;
    bool m_stop = false;
    bool m_asking = false;
};

} // namespace

const QString Frm7::kDefaultGroup = QStringLiteral("_Test_generators_record");
const QString Frm7::kDefaultTitle = QStringLiteral("Текст заголовка (<#>)");
// With the instruction's classes, <~(6,15)> is 15 characters from spaces and digits (2+4), and
// <~(16+2,20)> is 20 capitals and spaces.
const QString Frm7::kDefaultText = QStringLiteral("Текст заметки #: <~(6,15)> + стандартный текст после\r\n"
                                                  "Вторая строка: <~(16+2,20)> + стандартный текст после2\r\n"
                                                  "3стр: <~(4,3)> q <~(4,3)> q <~(4,3)>\r\n");
const QString Frm7::kInstruction = QStringLiteral(
    "ИНСТРУКЦИЯ.\r\n"
    "Служебные символы \"# ~ @\" записываются внутри скобок тега \"<>\".\r\n"
    "\r\n"
    "Правила:\r\n"
    "-> новые заметки получают текст, указанный здесь;\r\n"
    "-> количество заметок не ограничено;\r\n"
    "-> символ # дает номер заметки;\r\n"
    "-> символ ~ генерирует строку символов;\r\n"
    "-> символ @ запрашивает текст у пользователя (только в поле \"Текст заметок\").\r\n"
    "\r\n"
    "1) Символ # : номер заметки.\r\n"
    "Номер дополняется ведущими нулями до числа цифр в количестве заметок:\r\n"
    "5 заметок: 1 .. 5;\r\n"
    "50 заметок: 01 .. 50;\r\n"
    "500 заметок: 001 .. 500.\r\n"
    "\r\n"
    "2) Символ ~ : функция генерации строки символов.\r\n"
    "Запись: <~(классы,длина)>. Первое число - сумма значений классов символов, после запятой - длина "
    "строки. Классы:\r\n"
    "-> [1]\tLine feed & Carriage return (перевод строки)\r\n"
    "-> [2]\tSpace (пробел)\r\n"
    "-> [4]\tDigits (цифры)\r\n"
    "-> [8]\tSimbols (звездочки, плюсики и т.п.)\r\n"
    "-> [16]\tAmerican Characters UP (заглавные американские)\r\n"
    "-> [32]\tAmerican Characters DOWN (строчные американские)\r\n"
    "-> [64]\tНациональные символы страны,где запущена программа (ВСЕ)\r\n"
    "Значения можно записывать суммой через \"+\", например: 1+2+16.\r\n"
    "\r\n"
    "3) Символ @ : запрос текста у пользователя.\r\n"
    "Для каждого тега <@> выводится окно запроса текста. Текст можно ввести или перенести через буфер "
    "обмена: когда включено слежение за буфером обмена, скопированный текст сразу попадает в окно, а когда "
    "включено и автоматическое принятие результата, скопированный текст сразу принимается и окно "
    "закрывается.\r\n"
    "\r\n"
    "Примеры:\r\n"
    "Строка: <#>\r\n"
    "Строка: <#>. <~(2+4,10)>\r\n"
    "<~(67,25)>\r\n"
    "\r\n"
    "Заметка номер: <#>\r\n"
    "<@>\r\n"
    "\r\n"
    "В указанной группе будет создано заданное количество заметок.");

// A title bar with close and minimise and no maximise; the frame size is fixed below.
Frm7::Frm7(store::NoteStore& store, ToolsState& state, TemplateWindowPorts ports)
    : QvlForm(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowMinimizeButtonHint),
      m_store(store), m_state(state), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("Frm7"));
    setFont(ui::SecondaryWindowFont());
    setWindowTitle(QStringLiteral("Создать заготовки записей"));
    buildControls();
    ui::SetFixedFrame(this, ui::TwipsSizeToPixels(kWidth, kHeight, this), ui::FixedFrame::WithMinimise);
}

Frm7::~Frm7() = default;

void Frm7::buildControls()
{
    // Labels sit right-aligned at x 60 and fields at x 1620, all in twips.
    P1c = ui::NewLabel(QStringLiteral("P1c"), QStringLiteral("Группа:"), this, Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P1c, 60, 120, 1500, 255);
    P1 = ui::NewGroupBox(QStringLiteral("P1"), this);
    P1c->setBuddy(P1);
    ui::PlaceTwips(P1, 1620, 90, 3300, 315);

    P2c = ui::NewLabel(QStringLiteral("P2c"), QStringLiteral("Текст заголовка:"), this,
                       Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P2c, 60, 480, 1500, 255);
    P2 = new QLineEdit(this);
    P2->setObjectName(QStringLiteral("P2"));
    ui::PrepareLineBox(P2);
    P2c->setBuddy(P2);
    ui::PlaceTwips(P2, 1620, 450, 3300, 315);

    P3c = ui::NewLabel(QStringLiteral("P3c"), QStringLiteral("Текст заметок:"), this, Qt::AlignRight | Qt::AlignTop);
    ui::PlaceTwips(P3c, 60, 840, 1500, 255);
    P3 = new ui::NoteEdit(this);
    P3->setObjectName(QStringLiteral("P3"));
    P3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    P3->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    P3c->setBuddy(P3);
    P3->setAccessibleName(QStringLiteral("Текст заметок"));
    ui::PlaceTwips(P3, 1620, 810, 3300, 4170);

    P4c =
        ui::NewLabel(QStringLiteral("P4c"), QStringLiteral("Кол-во заметок:"), this, Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P4c, 60, 5130, 1500, 255);
    P4 = new QLineEdit(this);
    P4->setObjectName(QStringLiteral("P4"));
    P4c->setBuddy(P4);
    ui::PlaceTwips(P4, 1620, 5100, 1200, 315);
    // Lets eventFilter drop non-digit keys before P4 sees them.
    P4->installEventFilter(this);

    K1 = new QPushButton(QStringLiteral("ВЫПОЛНИТЬ КОМАНДУ ДОБАВЛЕНИЯ"), this);
    K1->setObjectName(QStringLiteral("K1"));
    QFont bold = K1->font();
    bold.setBold(true);
    K1->setFont(bold);
    ui::PlaceTwips(K1, 60, 5535, 4860, 660);

    P0 = new ui::NoteEdit(this);
    P0->setObjectName(QStringLiteral("P0"));
    P0->setReadOnly(true);
    P0->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    P0->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    P0->setAccessibleName(QStringLiteral("Инструкция"));
    // The read-only instruction takes the button colour as its background.
    QPalette palette = P0->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    P0->setPalette(palette);
    P0->setPlainText(ui::ToLf(kInstruction));
    ui::PlaceTwips(P0, 5040, 90, 4080, 6105);

    connect(K1, &QPushButton::clicked, this, [this] { K1_Click(); });

    // Tab runs through the fields in order, then the button, then the instruction.
    setTabOrder(P1, P2);
    setTabOrder(P2, P3);
    setTabOrder(P3, P4);
    setTabOrder(P4, K1);
    setTabOrder(K1, P0);
}

void Frm7::formLoad()
{
    applyMainBackColor();
    ui::SetTextMargins(P3, 3, 3);
    ui::SetTextMargins(P0, 3, 3);
    P1->clear();
    const store::GroupTable& groups = m_store.state().groupTable;
    // With the group table closed, the list stays empty, though a group can still be typed.
    if (groups.open)
        P1->addItems(groups.groups);
    placeOverPreviousForm();

    // Defaults come first. Remembered values replace them only when there are exactly four and at
    // least one is not empty, so {"", "", "", ""} keeps the defaults.
    P1->setEditText(kDefaultGroup);
    P2->setText(kDefaultTitle);
    P3->setPlainText(ui::ToLf(kDefaultText));
    P4->setText(QStringLiteral("3"));
    const QStringList& last = m_state.sLastTemplateValues;
    const bool remembered = std::any_of(last.begin(), last.end(), [](const QString& v) { return !v.isEmpty(); });
    if (remembered && last.size() == 4) {
        P1->setEditText(last[0]);
        P2->setText(last[1]);
        P3->setPlainText(ui::ToLf(last[2]));
        P4->setText(last[3]);
    }
    P1->setFocus(Qt::OtherFocusReason);
}

void Frm7::formUnload()
{
    P1->setEditText(QString());
    P2->clear();
    P3->clear();
    P4->clear();
    // The refill needs both a run from this window and a port from the shell.
    if (bTemplatesAdded && m_ports.refillNoteList)
        m_ports.refillNoteList();
}

bool Frm7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == P4 && event->type() == QEvent::KeyPress) {
        // Typed characters other than digits are dropped; editing keys and shortcuts are not
        // characters. Pasted text is left to the count check.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Only the first character is tested. "\b" is Backspace's text; other control characters,
        // such as Ctrl+V's, are not printable and pass.
        if (!typed.isEmpty() && typed != QStringLiteral("\b")) {
            const QChar c = typed.front();
            if (c.isPrint() && !(c >= u'0' && c <= u'9'))
                return true;
        }
        // Returning false passes digits and editing keys on to P4.
        return false;
    }
    return QvlForm::eventFilter(watched, event);
}

void Frm7::K1_Click()
{
    // The run lets events through; a click that reaches the button meanwhile starts nothing.
    if (m_running)
        return;
    // Line breaks at the end are trimmed before the checks: a group made of them is no group.
    const QString group = ChopLineBreaks(P1->currentText());
    const QString title = ChopLineBreaks(P2->text());
    const QString text = ChopLineBreaks(ui::GetText(P3));
    // Rounds with the current rounding mode, by default to nearest with ties to even, so a leading
    // 2.5 gives 2 and 3.5 gives 4.
    const double value = std::nearbyint(store::leadingNumber(P4->text()));

    if (group.isEmpty()) {
        ui::MsgBox(QStringLiteral("Не указана группа.") + kCrLf + kCancelled, ui::msg::Exclamation, kErrorTitle);
        return;
    }
    // A count is a 32-bit number; more notes than that are refused like none.
    if (!(value > 0) || value > double(std::numeric_limits<qint32>::max())) {
        ui::MsgBox(QStringLiteral("Проверьте кол-во заметок (д.б. >0).") + kCrLf + kCancelled, ui::msg::Exclamation,
                   kErrorTitle);
        return;
    }
    if (title.isEmpty()) {
        ui::MsgBox(QStringLiteral("Не указан заголовок.") + kCrLf + kCancelled, ui::msg::Exclamation, kErrorTitle);
        return;
    }
    // The checks above keep the value within qint32, so the cast is exact.
    const qint64 count = static_cast<qint64>(value);
    // Kept before the run, so a failed or stopped run still leaves them for the next load, in the
    // order formLoad reads them.
    m_state.sLastTemplateValues = {group, title, text, QString::number(count)};

    bool ok = false;
    m_running = true;
    {
        // The inner block ends the progress object, and with it the pop-up, before the closing
        // message box.
        RunProgress progress;
        // An end of the program during the run stops it first.
        ui::RunGuard guard([&progress] {
            progress.requestStop();
            if (auto* request = qobject_cast<Frm7a*>(ui::FindForm(QStringLiteral("Frm7a"))))
                request->stopRun();
            else
                ui::CloseModalsOpenNow();
        });
        // Without the shell's messages port, the kit's boxes are used.
        IMessages& messages = m_ports.messages ? *m_ports.messages : KitMessagesInstance();
        StoreTemplateSink sink(m_store);
        Frm7aPrompter prompter(messages, m_store.services().programFolder());
        LoadedFormsVisibility windows;
        const ui::TwipRect outer = ui::OuterRectTwips(this);
        // The window's outer top-left, in twips, is passed as the position for request boxes.
        TemplateRunPorts ports{sink, prompter, windows, messages, QPoint(outer.left, outer.top)};
        ports.progress = &progress;
        ok = CreateTemplateNotes(group, title, text, count, ports);
        m_running = false;

        ui::FocusForm(this);
        // Set whatever the outcome, so closing the window refills the list even after a failed or
        // stopped run.
        bTemplatesAdded = true;
        // The program is ending: no box waits for an answer.
        if (ui::QuitRequestedDuringRun())
            return;
    }
    // Reached only when the program is not quitting; ok is the result of CreateTemplateNotes.
    if (ok)
        ui::MsgBox(QStringLiteral("Записи успешно добавлены."), ui::msg::Information,
                   QStringLiteral("Выполнено без ошибок"));
    else
        ui::MsgBox(QStringLiteral("Во время выполнения были обнаружены ошибки!"), ui::msg::Exclamation,
                   QStringLiteral("Выполнено, но.."));
}

Frm7* ShowTemplateGenerator(store::NoteStore& store, ToolsState& state, TemplateWindowPorts ports)
{
    QPointer<Frm7>& window = sharedWindow();
    // A new window is made when none exists, when it is not loaded, or when it is unloading.
    // Otherwise the passed ports are dropped and the existing window keeps its own.
    if (!window || !window->isLoaded() || window->isUnloading()) {
        window = new Frm7(store, state, std::move(ports)); // owns itself; unloading deletes it
        window->load();
    }
    // A minimised window is restored before it is focused.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    ui::FocusForm(window);
    return window;
}

} // namespace qvl::tools
