/*
 * Builds the text-processing window, where the user assembles an ordered, tickable list of text
 * operations with their parameters and runs it on text taken from this window's input box, from
 * the main window's note, or from the clipboard. The controls are built once in the constructor;
 * formLoad fills defaults and then restores whatever ToolsState kept from the last close, and
 * formUnload stores it back. Each list row carries its operation name as text, its tick and its
 * parameters under kParamsRole, so items() reads the whole list back in the order it will be
 * processed. Mouse and key events on the list pass through eventFilter, which adds Ctrl-click
 * ticking, Ctrl-drag reordering, Delete and Enter handling. ShowProcessingWindow keeps at most one
 * live window through sharedWindow and hands it to RunProcessingList as the source and target of a
 * run.
 */
#include "tools/windows/Frm5.h"

#include "tools/processing.h"
#include "tools/processingparams.h"
#include "tools/textops.h"
#include "ui/formlayout.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace qvl::tools {

namespace {

// The client area, in twips.
constexpr int kClientWidth = 11115;
// Used with kClientWidth by the constructor, which converts both to pixels through the window's
// own twips-per-pixel factors.
constexpr int kClientHeight = 5835;

const QString kCaption = QStringLiteral("Обработка текста");
const QString kInstructions =
    QStringLiteral("Последовательность обработки осуществляется согласно последовательности в списке. Перемещение "
                   "строк производится левой клавишей мыши при нажатой Ctrl.");

// Each line gives one of the operations something to do: guillemets and nested straight quotes,
// runs of spaces and of empty lines, spaces around a line, Latin and Cyrillic letters, and the
// dashes of a dialogue.
const QString kSampleText = QStringLiteral("«Hello, мир! Привет, world!»\r\n"
                                           "Он сказал: \"Я прочитал \"Войну и мир\" за одну неделю\".\r\n"
                                           "\r\n"
                                           "Version версия    \"2024\"\r\n"
                                           "\r\n"
                                           "\r\n"
                                           "    Шла Саша по шоссе и сосала сушку.    \r\n"
                                           "\r\n"
                                           "Карл у Клары украл кораллы,\r\n"
                                           "а Клара у Карла украла кларнет.\r\n"
                                           "\r\n"
                                           "- Мороз и солнце; день чудесный!\r\n"
                                           "Ещё ты дремлешь, друг прелестный -\r\n"
                                           "Пора, красавица, проснись:\r\n"
                                           "Открой сомкнуты негой взоры - навстречу северной Авроры");

// The role under which each list row keeps its parameters as a QStringList, next to the operation
// name in the row's text.
constexpr int kParamsRole = Qt::UserRole;

// The program's own message and input boxes.
class ProgramMessages : public IMessages
{
public:
    // Routes the processing code's messages to ui::MsgBox, with the icon, the buttons and the
    // default button joined into a single style number.
    MsgResult message(const QString& text, const QString& title, MsgIcon icon, store::MsgButtons buttons,
                      store::MsgDefault def) override
    {
        // The three enum values are OR-ed together, so the result is only as distinct as their
        // bits are.
        const int style = static_cast<int>(icon) | static_cast<int>(buttons) | static_cast<int>(def);
        // MsgBox's integer answer is cast straight back to MsgResult.
        return static_cast<MsgResult>(ui::MsgBox(text, style, title));
    }
    // Passes the prompt straight on; an empty optional from ui::InputBox reaches the caller
    // unchanged.
    std::optional<QString> inputBox(const QString& prompt, const QString& title, const QString& initial,
                                    std::optional<QPoint> positionTwips) override
    {
        return ui::InputBox(prompt, title, initial, positionTwips);
    }
};

// The one window that ShowProcessingWindow reuses; the QPointer becomes null by itself once the
// window is deleted, and formUnload clears it early.
QPointer<Frm5>& sharedWindow()
{
    static QPointer<Frm5> window;
    return window;
}

// Names the button so it can be found by its object name, as every control in this window is.
QRadioButton* newOption(const QString& name, const QString& caption, QWidget* parent)
{
    auto* button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    return button;
}

} // namespace

// The window has no parent and owns itself; the flags allow closing and minimizing but offer no
// maximize button, matching its fixed size.
Frm5::Frm5(ToolsState& state, Frm5Ports ports)
    : QvlMainForm(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::WindowMinimizeButtonHint),
      m_state(state), m_ports(std::move(ports)), m_messages(std::make_shared<ProgramMessages>())
{
    setObjectName(QStringLiteral("Frm5"));
    setWindowTitle(kCaption);
    setFont(ui::SecondaryWindowFont());
    // A secondary window: the focus goes back to the window opened before it.
    setFocusPreviousOnUnload(true);
    buildControls();
    buildMenu();
    const double tx = ui::TwipsPerPixelX(this);
    const double ty = ui::TwipsPerPixelY(this);
    // The fixed height is the client area plus the menu bar, because the twips layout covers only
    // the client area below the menu.
    setFixedSize(ui::TwipsToPixels(kClientWidth, tx),
                 ui::TwipsToPixels(kClientHeight, ty) + menuBar()->sizeHint().height());
}

Frm5::~Frm5() = default;

void Frm5::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Frm5Client"));
    setCentralWidget(client);

    // Option1, Option2 and Option5 choose where the text comes from; Option3 and Option4, inside
    // Frame2, choose the whole note or its selection and apply only with Option2.
    Frame1 = new QGroupBox(QStringLiteral("Обрабатываемый текст брать/ возвращать:"), client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::PlaceTwips(Frame1, 60, 30, 5520, 1440);
    Option1 = newOption(QStringLiteral("Option1"), QStringLiteral("Из этого окна"), Frame1);
    ui::PlaceTwips(Option1, 120, 255, 5280, 255);
    Option2 = newOption(QStringLiteral("Option2"), QStringLiteral("Из основного окна, поле текста заметки"), Frame1);
    ui::PlaceTwips(Option2, 120, 510, 5280, 255);
    // Borderless, so that its two buttons form a group of their own below Option2.
    Frame2 = new QWidget(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    ui::PlaceTwips(Frame2, 360, 765, 5040, 390);
    Option3 = newOption(QStringLiteral("Option3"), QStringLiteral("Весь текст заметки"), Frame2);
    ui::PlaceTwips(Option3, 0, 0, 2520, 195);
    F1 = new QCheckBox(QStringLiteral("Переводить фокус"), Frame2);
    F1->setObjectName(QStringLiteral("F1"));
    ui::PlaceTwips(F1, 2640, 0, 2400, 195);
    Option4 = newOption(QStringLiteral("Option4"), QStringLiteral("Выделенный текст заметки"), Frame2);
    ui::PlaceTwips(Option4, 0, 195, 2520, 195);
    Option5 = newOption(QStringLiteral("Option5"), QStringLiteral("Из буфера обмена"), Frame1);
    ui::PlaceTwips(Option5, 120, 1155, 5280, 255);

    // Two separate exclusive groups let Option2 and one of Option3/Option4 be on at the same time,
    // which GetSourceMode relies on.
    m_frame1Group = new QButtonGroup(this);
    for (QRadioButton* b : {Option1, Option2, Option5})
        m_frame1Group->addButton(b);
    m_frame2Group = new QButtonGroup(this);
    for (QRadioButton* b : {Option3, Option4})
        m_frame2Group->addButton(b);

    P1c = ui::NewLabel(QStringLiteral("P1c"), QStringLiteral("Текст, предназначенный для конвертации"), client);
    ui::PlaceTwips(P1c, 60, 1545, 4080, 225);
    P1c2 = ui::NewLabel(QStringLiteral("P1c2"), QString(), client, Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P1c2, 4140, 1545, 1440, 225);
    P1 = new ui::NoteEdit(client);
    P1->setObjectName(QStringLiteral("P1"));
    ui::PlaceTwips(P1, 60, 1785, 5520, 1860);

    P2c = ui::NewLabel(QStringLiteral("P2c"), QStringLiteral("Текст, полученный в результате конвертации"), client);
    ui::PlaceTwips(P2c, 60, 3720, 4080, 225);
    P2c2 = ui::NewLabel(QStringLiteral("P2c2"), QString(), client, Qt::AlignRight | Qt::AlignVCenter);
    ui::PlaceTwips(P2c2, 4140, 3720, 1440, 225);
    P2 = new ui::NoteEdit(client);
    P2->setObjectName(QStringLiteral("P2"));
    ui::PlaceTwips(P2, 60, 3960, 5520, 1815);

    // Both boxes scroll instead of wrapping, so the lines shown are the lines the operations work
    // on, and Tab leaves the box instead of typing a tab.
    for (ui::NoteEdit* box : {P1, P2}) {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
    }
    P1c->setBuddy(P1);
    P2c->setBuddy(P2);
    P1c2->setAccessibleName(QStringLiteral("Символов во входном тексте"));
    P2c2->setAccessibleName(QStringLiteral("Символов в результате"));

    P0c = ui::NewLabel(QStringLiteral("P0c"), QStringLiteral("Доступные функции:"), client);
    ui::PlaceTwips(P0c, 5700, 60, 5355, 225);
    P0 = new QComboBox(client);
    P0->setObjectName(QStringLiteral("P0"));
    P0->setEditable(false);
    // Fifteen visible entries fit every operation name without scrolling.
    P0->setMaxVisibleItems(15);
    P0c->setBuddy(P0);
    ui::PlaceTwips(P0, 5700, 300, 5355, 315);
    P0a = new QPushButton(QStringLiteral("Добавить функцию"), client);
    P0a->setObjectName(QStringLiteral("P0a"));
    ui::PlaceTwips(P0a, 5700, 690, 2640, 375);
    P0b = new QPushButton(QStringLiteral("Удалить"), client);
    P0b->setObjectName(QStringLiteral("P0b"));
    // The tooltip describes P0b_Click's Ctrl branch, which empties the whole list at once.
    P0b->setToolTip(QStringLiteral("С нажатой клавишей \"Ctrl\"- очистится весь список"));
    ui::PlaceTwips(P0b, 8415, 690, 2640, 375);

    L1c =
        ui::NewLabel(QStringLiteral("L1c"), QStringLiteral("Поряок обработки (порядок влияет на результат):"), client);
    ui::PlaceTwips(L1c, 5700, 1140, 5355, 225);
    L1 = new QListWidget(client);
    L1->setObjectName(QStringLiteral("L1"));
    L1->setSelectionMode(QAbstractItemView::SingleSelection);
    L1->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    L1c->setBuddy(L1);
    // A list takes no name from its label's buddy link, so a screen reader would announce no name.
    L1->setAccessibleName(L1c->text());
    ui::PlaceTwips(L1, 5700, 1380, 5355, 2880);

    C1 = ui::NewLabel(QStringLiteral("C1"), QString(), client);
    C1->setFrameStyle(QFrame::Box | QFrame::Plain);
    C1->setWordWrap(true);
    C1->setMargin(2);
    C1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::PlaceTwips(C1, 5700, 4335, 5355, 780);

    K1 = new QPushButton(QStringLiteral("Выполнить"), client);
    K1->setObjectName(QStringLiteral("K1"));
    QFont bold = K1->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    K1->setFont(bold);
    ui::PlaceTwips(K1, 5700, 5220, 3240, 495);
    F2 = new QCheckBox(QStringLiteral("и закрыть"), client);
    F2->setObjectName(QStringLiteral("F2"));
    ui::PlaceTwips(F2, 9060, 5340, 1995, 255);

    // Option2 and Option3 both map to mode 3, so choosing the note as the source selects the whole
    // note unless Option4 is chosen afterwards.
    connect(Option1, &QRadioButton::clicked, this, [this] { SetSourceMode(1); });
    connect(Option2, &QRadioButton::clicked, this, [this] { SetSourceMode(3); });
    connect(Option3, &QRadioButton::clicked, this, [this] { SetSourceMode(3); });
    connect(Option4, &QRadioButton::clicked, this, [this] { SetSourceMode(4); });
    connect(Option5, &QRadioButton::clicked, this, [this] { SetSourceMode(5); });
    // Both counters are refreshed on every edit of either box.
    connect(P1, &QPlainTextEdit::textChanged, this, &Frm5::UpdateCharCounters);
    connect(P2, &QPlainTextEdit::textChanged, this, &Frm5::UpdateCharCounters);
    // Only a choice of the user's own; code moving the entry fires currentIndexChanged as well.
    connect(P0, &QComboBox::activated, this, [this] { UserPickedOperation = true; });
    connect(P0a, &QPushButton::clicked, this, &Frm5::P0a_Click);
    // Called with no event, so ctrlDown falls back to the port or to the keyboard state for a
    // button click.
    connect(P0b, &QPushButton::clicked, this, [this] { P0b_Click(); });
    connect(K1, &QPushButton::clicked, this, &Frm5::run);
    // Key presses reach the list widget itself, while mouse events reach its viewport, so both
    // need the filter.
    L1->installEventFilter(this);
    L1->viewport()->installEventFilter(this);

    // The tab order follows the layout top to bottom on the left, then the operation controls on
    // the right, ending at the run button and its close tick.
    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Option3);
    setTabOrder(Option3, Option4);
    setTabOrder(Option4, F1);
    setTabOrder(F1, Option5);
    setTabOrder(Option5, P1);
    setTabOrder(P1, P2);
    setTabOrder(P2, P0);
    setTabOrder(P0, P0a);
    setTabOrder(P0a, P0b);
    setTabOrder(P0b, L1);
    setTabOrder(L1, K1);
    setTabOrder(K1, F2);
}

void Frm5::buildMenu()
{
    mnu1 = menuBar()->addMenu(QStringLiteral("Меню"));
    mnu1->setObjectName(QStringLiteral("mnu1"));
    mnu1->menuAction()->setObjectName(QStringLiteral("mnu1"));
    mnu1a = mnu1->addAction(QStringLiteral("Выполнить"));
    mnu1a->setObjectName(QStringLiteral("mnu1a"));
    // F4 runs the list through the same run() as the K1 button.
    mnu1a->setShortcut(QKeySequence(Qt::Key_F4));
    connect(mnu1a, &QAction::triggered, this, &Frm5::run);
}

// A Control key shown on the event wins; without it, a supplied ctrlDown port takes precedence
// over asking ui::IsKeyHeld for the key state.
bool Frm5::ctrlDown(const QInputEvent* event) const
{
    if (event && ui::EventShowsKey(event, ui::vk::Control))
        return true;
    return m_ports.ctrlDown ? m_ports.ctrlDown() : ui::IsKeyHeld(nullptr, ui::vk::Control);
}

// ---- load and close --------------------------------------------------------------------------

void Frm5::formLoad()
{
    // Only the frames, option buttons and check boxes take the main window's background colour;
    // the text boxes and the list keep their own.
    applyMainBackColor({Frame1, Frame2, Option1, Option2, Option3, Option4, Option5, F1, F2});
    ui::SetTextMargins(P1, 2, 2, false);
    ui::SetTextMargins(P2, 2, 2, false);
    // Defaults first, so that RestoreProcessingState afterwards overrides only the values it
    // actually has.
    UserPickedOperation = false;
    DragSourceIndex.reset();
    P1->setPlainText(ui::ToLf(kSampleText));
    C1->setText(kInstructions);
    P2->clear();
    SetSourceMode(1);
    F1->setChecked(true);
    F2->setChecked(true);
    // Positioned before the lists are filled, so the window opens over the form that was active
    // before it.
    placeOverPreviousForm();
    // Must come before RestoreProcessingState, whose findText needs the combo box already filled
    // with the names.
    FillOperationList();
    UpdateCharCounters();
    RestoreProcessingState();
}

void Frm5::formUnload()
{
    // Saved before the boxes are cleared, so the state holds their text rather than empty strings.
    SaveProcessingState();
    P1->clear();
    P2->clear();
    // Only this window clears the shared pointer; a newer window already stored there stays.
    if (sharedWindow() == this)
        sharedWindow().clear();
}

// ---- source mode -----------------------------------------------------------------------------

void Frm5::setButtonOff(QRadioButton* button)
{
    // An exclusive group keeps one button on; turning every one of them off needs it lifted.
    QButtonGroup* group = button->group();
    // A button outside any group is simply unchecked.
    const bool exclusive = group && group->exclusive();
    if (exclusive)
        group->setExclusive(false);
    button->setChecked(false);
    if (exclusive)
        group->setExclusive(true);
}

// Returns 0 when no button is on; with Option2 on, Option3 or Option4 decides the result since it
// comes later in the loop, giving 3 or 4, never 2.
int Frm5::GetSourceMode() const
{
    int mode = 0;
    const QRadioButton* buttons[] = {Option1, Option2, Option3, Option4, Option5};
    for (int i = 0; i < 5; ++i) {
        if (buttons[i]->isChecked())
            mode = i + 1;
    }
    return mode;
}

// Mode 1 uses this window's boxes, modes 2 and 3 the whole note, 4 the note selection, 5 the
// clipboard; any other value leaves the buttons as they are.
void Frm5::SetSourceMode(int mode)
{
    bool boxes = false;
    bool focusBox = false;
    switch (mode) {
    case 1:
        Option1->setChecked(true);
        setButtonOff(Option3);
        setButtonOff(Option4);
        boxes = true;
        break;
    case 2:
    case 3:
        Option2->setChecked(true);
        Option3->setChecked(true);
        setButtonOff(Option4);
        focusBox = true;
        break;
    case 4:
        Option2->setChecked(true);
        setButtonOff(Option3);
        Option4->setChecked(true);
        focusBox = true;
        break;
    case 5:
        Option5->setChecked(true);
        setButtonOff(Option3);
        setButtonOff(Option4);
        break;
    default:
        break;
    }
    // The boxes are editable only for mode 1, the focus tick only for the note modes, and the
    // close tick for every mode but 1; an unknown mode therefore disables the boxes and the focus
    // tick but enables the close tick.
    P1->setEnabled(boxes);
    P2->setEnabled(boxes);
    F1->setEnabled(focusBox);
    F2->setEnabled(mode != 1);
}

// ---- lists -----------------------------------------------------------------------------------

void Frm5::FillOperationList()
{
    // Clears the processing list as well as the combo box, leaving RestoreProcessingState to
    // refill the list.
    L1->clear();
    P0->clear();
    QStringList names = OperationNames();
    // A combo box has no sorted style; for these names code-point order is the Russian order.
    std::sort(names.begin(), names.end());
    P0->addItems(names);
    // No entry is current, so P0a_Click's first add takes index 0, the first name in sorted order.
    P0->setCurrentIndex(-1);
}

void Frm5::UpdateCharCounters()
{
    const QString unit = QStringLiteral("симв.");
    // The counters show ui::CanonicalLength of each box followed by the unit text.
    P1c2->setText(QString::number(ui::CanonicalLength(P1)) + unit);
    P2c2->setText(QString::number(ui::CanonicalLength(P2)) + unit);
}

void Frm5::setItemChecked(QListWidgetItem* item, bool checked)
{
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool Frm5::itemChecked(const QListWidgetItem* item)
{
    return item->checkState() == Qt::Checked;
}

ProcessingItem Frm5::itemAt(const QListWidgetItem* item)
{
    // A row read back as a ProcessingItem: its text, its tick and its parameters, the last empty
    // when the role holds nothing.
    return {item->text(), itemChecked(item), item->data(kParamsRole).toStringList()};
}

void Frm5::appendItem(const ProcessingItem& entry)
{
    auto* item = new QListWidgetItem(entry.text);
    // Rows are tickable and selectable but not editable in place; names and parameters change only
    // through EditOperationParameters.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The parameters live with their row, so a move or a delete can never part them.
    item->setData(kParamsRole, entry.params);
    setItemChecked(item, entry.checked);
    L1->addItem(item);
}

// In list order, which is the order RunProcessingList applies them.
std::vector<ProcessingItem> Frm5::items() const
{
    std::vector<ProcessingItem> out;
    out.reserve(static_cast<size_t>(L1->count()));
    for (int i = 0; i < L1->count(); ++i)
        out.push_back(itemAt(L1->item(i)));
    return out;
}

// The combo box index is the sorted position, so the operation number is looked up by name in the
// unsorted OperationNames list.
void Frm5::P0a_Click()
{
    if (P0->count() == 0)
        return;
    if (P0->currentIndex() < 0)
        P0->setCurrentIndex(0);
    const QString name = P0->currentText();
    // Taken before appending, n is the row the new item gets.
    const int n = L1->count();
    const qsizetype op = OperationNames().indexOf(name);
    const QStringList params = op >= 0 ? DefaultOperationParams(static_cast<TextOperation>(op)) : QStringList();
    appendItem({name, true, params});
    const QPointer<Frm5> self = this;
    EditOperationParameters(n);
    // The window may have been closed while an input box was open.
    if (!self)
        return;
    // Until the user picks an entry, each add moves the combo box one entry on, wrapping: with 15
    // names, index 14 goes back to 0, so repeated clicks add the operations in sorted order.
    if (!UserPickedOperation)
        P0->setCurrentIndex((P0->currentIndex() + 1) % P0->count());
}

void Frm5::P0b_Click(const QInputEvent* event)
{
    // Ctrl deletes every row at once, and leaves no current row.
    if (ctrlDown(event)) {
        L1->clear();
        return;
    }
    const int row = L1->currentRow();
    if (row < 0)
        return;
    // Taken before the row is removed: with rows 0 to 3, deleting row 1 makes the old row 2
    // current at index 1, while deleting row 0 or row 3 leaves no current row.
    const int last = L1->count() - 1;
    delete L1->takeItem(row);
    // Only a row in the middle hands the current place on to the row that moved up.
    L1->setCurrentRow(row > 0 && row < last ? row : -1);
}

// Out-of-range rows are ignored, and Ctrl held skips the editing, so a Ctrl double click only
// flips the tick.
void Frm5::EditOperationParameters(int index)
{
    if (index < 0 || index >= L1->count() || ctrlDown())
        return;
    // A copy of the row, edited by EditItemParameters while the list itself may change.
    ProcessingItem item = itemAt(L1->item(index));
    // Held here: the window, and with it its members, may go while an input box is open.
    const std::shared_ptr<IMessages> messages = m_messages;
    QPointer<QListWidget> list = L1;
    // Every answer shows at once, in the row, while the next box asks.
    EditItemParameters(item, *messages, [list, index](const ProcessingItem& now) {
        // The row is found again by its index on every answer, and skipped when the list is gone
        // or has fewer rows.
        if (!list || index >= list->count())
            return;
        QListWidgetItem* target = list->item(index);
        target->setText(now.text);
        target->setData(kParamsRole, now.params);
    });
}

// Both a plain and a Ctrl double click end here; the tick flips once, then the parameters are
// asked for.
void Frm5::L1_DblClick(int row, std::optional<int> pressedRow)
{
    if (row < 0 || row >= L1->count())
        return;
    QListWidgetItem* item = L1->item(row);
    // Once against the tick as it was before the double click: the list may have toggled it on
    // the first click's release already.
    const bool before = pressedRow == row ? m_pressedTick : itemChecked(item);
    // For example, a row unticked at the first press, ticked by the list on that release, ends
    // ticked: !false rather than !true.
    setItemChecked(item, !before);
    EditOperationParameters(row);
}

// Every press forgets an unfinished drag and a pending double-click release.
bool Frm5::L1_MouseDown(QListWidgetItem* item, const QInputEvent* event)
{
    DragSourceIndex.reset();
    m_afterDoubleClick = false;
    if (!item)
        return false;
    const int row = L1->row(item);
    // A plain press is left to the list; only the row and its tick are recorded for L1_DblClick.
    if (!ctrlDown(event)) {
        m_pressedRow = row;
        m_pressedTick = itemChecked(item);
        return false;
    }
    // A Ctrl press starts a drag from this row and flips its tick at once.
    m_pressedRow.reset();
    L1->setCurrentRow(row);
    DragSourceIndex = row;
    setItemChecked(item, !itemChecked(item));
    // Taken here, so that the list neither toggles the tick again nor starts a selection drag.
    return true;
}

bool Frm5::L1_MouseUp(QListWidgetItem* item, const QInputEvent* event)
{
    // With no drag, the release is swallowed only right after a double click.
    if (!DragSourceIndex) {
        // The list never saw the double click, so it would take this release for a click of
        // its own and toggle the tick once more.
        const bool afterDoubleClick = m_afterDoubleClick;
        m_afterDoubleClick = false;
        return afterDoubleClick;
    }
    const int from = *DragSourceIndex;
    DragSourceIndex.reset();
    // The move happens only if Ctrl is still held on release over a row; otherwise the drag ends
    // with no change.
    if (ctrlDown(event) && item && from < L1->count()) {
        const int to = L1->row(item);
        // The row is taken out, then inserted at the target's index: with A B C D, dragging A onto
        // C gives B C A D, so a row moved down lands after its target.
        if (to != from) {
            QListWidgetItem* moved = L1->takeItem(from);
            L1->insertItem(to, moved);
            L1->setCurrentRow(to);
        }
    }
    // The press was taken, so is its release.
    return true;
}

bool Frm5::eventFilter(QObject* watched, QEvent* event)
{
    // Delete passes its own key event, so Ctrl on the key event itself clears the whole list;
    // Enter edits the current row's parameters.
    if (watched == L1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            P0b_Click(key);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EditOperationParameters(L1->currentRow());
            return true;
        }
    } else if (watched == L1->viewport()) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only left-button events are handled; other buttons reach the list untouched.
            if (mouse->button() == Qt::LeftButton) {
                QListWidgetItem* item = L1->itemAt(mouse->position().toPoint());
                if (type == QEvent::MouseButtonPress)
                    return L1_MouseDown(item, mouse);
                if (type == QEvent::MouseButtonRelease)
                    return L1_MouseUp(item, mouse);
                // A double click on empty space acts on the current row, or on none when there is
                // no current row.
                const int row = item ? L1->row(item) : L1->currentRow();
                if (item)
                    L1->setCurrentItem(item);
                // Set before the dialogs open: nothing of the window is touched after them.
                const std::optional<int> pressed = m_pressedRow;
                m_pressedRow.reset();
                m_afterDoubleClick = true;
                L1_DblClick(row, pressed);
                return true;
            }
        }
    }
    // Events not taken above go on to the base class.
    return QvlMainForm::eventFilter(watched, event);
}

// ---- the saved state -------------------------------------------------------------------------

void Frm5::SaveProcessingState()
{
    // Every header value is stored as text: the mode as a decimal number and the two ticks as 1 or
    // 0.
    ProcessingState state;
    state.header.comboText = P0->currentText();
    state.header.inputText = ui::CanonicalText(P1);
    state.header.outputText = ui::CanonicalText(P2);
    state.header.mode = QString::number(GetSourceMode());
    state.header.focusNote = F1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    state.header.closeAfter = F2->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    state.items = items();
    // Replaces any earlier saved state for the rest of the program's run.
    m_state.vProcessingState = std::move(state);
}

void Frm5::RestoreProcessingState()
{
    // Before the first close nothing was stored, so the defaults from formLoad stay.
    if (!m_state.vProcessingState)
        return;
    const ProcessingState& state = *m_state.vProcessingState;
    // Each header value is optional; one that ReadProcessingHeader does not return leaves the
    // default in place.
    const ProcessingHeaderValues header = ReadProcessingHeader(state.header);
    if (header.comboText) {
        // A saved name not in the list is ignored and the combo box stays as formLoad left it.
        const int i = P0->findText(*header.comboText, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (i >= 0)
            P0->setCurrentIndex(i);
    }
    if (header.inputText)
        P1->setPlainText(ui::ToLf(*header.inputText));
    if (header.outputText)
        P2->setPlainText(ui::ToLf(*header.outputText));
    if (header.mode)
        SetSourceMode(*header.mode);
    if (header.focusNote)
        F1->setChecked(*header.focusNote);
    if (header.closeAfter)
        F2->setChecked(*header.closeAfter);
    // A saved empty list keeps the list that FillOperationList cleared.
    if (state.items.empty())
        return;
    L1->clear();
    for (const ProcessingItem& item : state.items)
        appendItem(item);
    // The last row becomes current, as it is after adding a row.
    L1->setCurrentRow(L1->count() - 1);
}

// ---- the run ---------------------------------------------------------------------------------

void Frm5::run()
{
    // The copy keeps the message boxes alive even if the window is closed during the run.
    const std::shared_ptr<IMessages> messages = m_messages;
    // The window itself is passed as the source and target of the run, reached through the
    // accessor methods that follow.
    RunProcessingList(*this, *messages);
}

QString Frm5::inputText() const
{
    // Read through ui::CanonicalText, the same form SaveProcessingState keeps.
    return ui::CanonicalText(P1);
}

void Frm5::setOutputText(const QString& text)
{
    // Not through SetLargeText: the window works without a database, and its own box must not
    // stay silently empty then.
    P2->setPlainText(ui::ToLf(text));
}

QString Frm5::noteText() const
{
    // Without a note port, the note reads as empty text and the note setters below do nothing.
    return m_ports.note ? m_ports.note->text() : QString();
}

void Frm5::setNoteText(const QString& text)
{
    if (m_ports.note)
        m_ports.note->setText(text);
}

QString Frm5::noteSelectedText() const
{
    return m_ports.note ? m_ports.note->selectedText() : QString();
}

void Frm5::replaceNoteSelection(const QString& text)
{
    if (m_ports.note)
        m_ports.note->replaceSelection(text);
}

void Frm5::focusNote()
{
    if (m_ports.note)
        m_ports.note->focus();
}

// No clipboard data, or data without text, gives no value, which is kept apart from an empty text.
std::optional<QString> Frm5::clipboardText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return clipboard->text();
}

void Frm5::setClipboardText(const QString& text)
{
    // The clipboard is cleared first, then given the new text through ui::SetClipboardText.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    ui::SetClipboardText(text);
}

bool Frm5::focusNoteTicked() const
{
    return F1->isChecked();
}

bool Frm5::closeAfterRunTicked() const
{
    return F2->isChecked();
}

void Frm5::closeWindow()
{
    // Unloads through ui::UnloadForm, so formUnload saves the state before the window goes.
    ui::UnloadForm(this);
}

void Frm5::setMenuEnabled(bool enabled)
{
    // Both the menu title and its one item are switched, so neither the mouse nor F4 can start a
    // run while disabled.
    mnu1->menuAction()->setEnabled(enabled);
    mnu1a->setEnabled(enabled);
}

void Frm5::repaint()
{
    // Paints at once, not on the next pass of the event loop.
    QWidget::repaint();
}

// ---- the shared window -----------------------------------------------------------------------

Frm5* ShowProcessingWindow(ToolsState& state, const std::function<Frm5Ports()>& makePorts)
{
    QPointer<Frm5>& window = sharedWindow();
    // A new window is made when none exists, it was never loaded, or it is being unloaded;
    // makePorts is called only then.
    if (!window || !window->isLoaded() || window->isUnloading()) {
        window = new Frm5(state, makePorts ? makePorts() : Frm5Ports{}); // owns itself; unloading deletes it
        window->load();
    }
    // A minimized window is restored before being shown and focused.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    ui::FocusForm(window);
    // The processing list takes the focus, ready for keyboard editing.
    window->operationList()->setFocus(Qt::OtherFocusReason);
    return window;
}

} // namespace qvl::tools
