#include "shell/windows/Frm1.h"

#include "shell/appcontext.h"
#include "shell/fontsettings.h"
#include "shell/help.h"
#include "shell/statusline.h"
#include "shell/windows/menutree.h"
#include "store/notestore.h"
#include "tools/tagblocks.h"
#include "ui/keystate.h"
#include "ui/listbox.h"
#include "ui/modal.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qvl::shell {

using store::MsgButtons;
using store::MsgIcon;
using store::MsgResult;

namespace {

const QString kSaveTitle = QStringLiteral("Зафиксировано изменение");
const QString kSaveQuestion = QStringLiteral("Данные были изменены.\r\nСохраняемся?");
const QString kSaveQuestionAgain = QStringLiteral("К сожалению, мне не отменить указанное\r\n"
                                                  "Вами действие.\r\n"
                                                  "Пожалуйста, укажите, стоит ли сохранять\r\n"
                                                  "произведенные изменения в записи.\r\n"
                                                  "\r\n"
                                                  "Данные были изменены.\r\n"
                                                  "Сохраняемся?");

bool isReturnKey(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// A modifier pressed alone is no key press for the key handlers: they act on the key it is held
// with.
bool isModifierKey(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

QFont designFont(double points)
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(points);
    return f;
}

// The client area: it paints the window's back colour itself, so that the colour does not reach
// the controls' palettes (scroll bars and frames would take it as an inherited window colour).
class FormBackground : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor colour = ResolvedBackColor(window());
        if (!colour.isValid())
            return;
        QPainter p(this);
        p.fillRect(rect(), colour);
    }
};

struct PromptScope
{
    explicit PromptScope(int& depth) : depth(depth) { ++depth; }
    ~PromptScope() { --depth; }
    PromptScope(const PromptScope&) = delete;
    PromptScope& operator=(const PromptScope&) = delete;
    int& depth;
};

} // namespace

Frm1::Frm1(AppContext& app, QWidget* parent) : QvlMainForm(parent), m_app(app)
{
    setObjectName(QStringLiteral("Frm1"));
    buildControls();
    buildMenus();
    const double tx = ui::TwipsPerPixelX(this);
    const double ty = ui::TwipsPerPixelY(this);
    centralWidget()->setMinimumSize(ui::TwipsToPixels(kMinClientWidth, tx), ui::TwipsToPixels(kMinClientHeight, ty));
    resize(ui::TwipsToPixels(kDesignClientWidth, tx),
           ui::TwipsToPixels(kDesignClientHeight, ty) + menuBar()->sizeHint().height());
}

Frm1::~Frm1()
{
    // Children are deleted after this body; none of their signals may reach a half-destroyed window.
    Tim1->stop();
    for (QObject* child : findChildren<QObject*>())
        child->blockSignals(true);
}

void Frm1::buildControls()
{
    auto* central = new FormBackground(this);
    central->setObjectName(QStringLiteral("Frm1Client"));
    setCentralWidget(central);

    P1c = new QLabel(QStringLiteral("Группа:"), central);
    P1c->setObjectName(QStringLiteral("P1c"));
    P1c->setToolTip(QStringLiteral("Для подсказки- кликните мышкой"));
    P1 = ui::NewGroupBox(QStringLiteral("P1"), central);
    P1c->setBuddy(P1);

    P2c = new QLabel(QStringLiteral("Фильтр (для заголовка и текста):"), central);
    P2c->setObjectName(QStringLiteral("P2c"));
    P2c->setToolTip(QStringLiteral("Для подсказки- кликните мышкой"));
    P2 = new QLineEdit(central);
    P2->setObjectName(QStringLiteral("P2"));
    ui::PrepareLineBox(P2);
    P2->setToolTip(
        QStringLiteral("\"*\" - любое количество символов, \"?\" - один символ, \"!\" в начале - отрицание"));
    P2c->setBuddy(P2);

    K1 = new QPushButton(QStringLiteral("Найти"), central);
    K1->setObjectName(QStringLiteral("K1"));
    K2 = new QPushButton(QStringLiteral("Сохранить"), central);
    K2->setObjectName(QStringLiteral("K2"));
    K3 = new QPushButton(QStringLiteral("Моя команда"), central);
    K3->setObjectName(QStringLiteral("K3"));
    K3->setToolTip(QStringLiteral("Интеллектуальная кнопка. Для вывода справки- выполнить с нажатой Ctrl"));
    K3->hide();

    F2 = new QCheckBox(QStringLiteral("Только чтение"), central);
    F2->setObjectName(QStringLiteral("F2"));
    F2->setToolTip(QStringLiteral("Режим: Только для чтения"));
    F4 = new QCheckBox(QStringLiteral("Поверх всех"), central);
    F4->setObjectName(QStringLiteral("F4"));
    F4->setToolTip(QStringLiteral("Поверх всех окон"));

    L1c = new QLabel(QStringLiteral("Заметки:"), central);
    L1c->setObjectName(QStringLiteral("L1c"));
    L1 = new ui::ListBox(central);
    L1->setObjectName(QStringLiteral("L1"));
    // One height for every row and whole-row scrolling keep a list of 100,000 notes cheap.
    L1->setUniformItemSizes(true);
    L1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    L1->setSelectionMode(QAbstractItemView::SingleSelection);
    L1c->setBuddy(L1);
    setListLabel(QStringLiteral("Заметки:"));

    P3c = new QLabel(QStringLiteral("Заголовок:"), central);
    P3c->setObjectName(QStringLiteral("P3c"));
    P3c->setAlignment(Qt::AlignRight | Qt::AlignTop);
    P3 = new QLineEdit(central);
    P3->setObjectName(QStringLiteral("P3"));
    ui::PrepareLineBox(P3);
    P3c->setBuddy(P3);

    P4c = new QLabel(QStringLiteral("Текст:"), central);
    P4c->setObjectName(QStringLiteral("P4c"));
    P4c->setProperty("Tag", QStringLiteral("Текст"));
    P4 = new ui::NoteEdit(central);
    P4->setObjectName(QStringLiteral("P4"));
    // Tab moves the focus to the next control; the note text gets no tab characters typed.
    P4->setTabChangesFocus(true);
    P4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    P4c->setBuddy(P4);

    Ver01 = new QLineEdit(central);
    Ver01->setObjectName(QStringLiteral("Ver01"));
    ui::PrepareLineBox(Ver01);
    Ver01->setFrame(false);
    Ver01->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Ver01->setAccessibleName(QStringLiteral("Строка состояния"));

    for (QLabel* label : {P1c, P2c, L1c, P3c, P4c})
        label->setTextFormat(Qt::PlainText);

    Tim1 = new QTimer(this);
    Tim1->setObjectName(QStringLiteral("Tim1"));
    Tim1->setSingleShot(true);
    Tim1->setInterval(150);

    // The fonts and colours the window is designed with; the fonts text stores these.
    const QFont controlFont = designFont(8.25);
    for (QWidget* w : std::initializer_list<QWidget*>{P1c, P1, P2c, P2, K1, K2, K3, F2, F4, L1c, L1, P3c, P3, P4c})
        w->setFont(controlFont);
    SetControlFont(this, controlFont);
    SetControlFont(P4, designFont(9.75));
    QFont statusFont(QStringLiteral("Small Fonts"));
    statusFont.setPointSizeF(6.75);
    Ver01->setFont(statusFont);
    SetControlForeColor(this, syscolor::ButtonText);
    SetControlBackColor(this, syscolor::ButtonFace);
    for (QWidget* w : std::initializer_list<QWidget*>{P1, P2, P3, P4, L1}) {
        SetControlForeColor(w, syscolor::WindowText);
        SetControlBackColor(w, syscolor::Window);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{K1, K2, K3})
        SetControlBackColor(w, syscolor::ButtonFace);
    for (QWidget* w : std::initializer_list<QWidget*>{F2, F4}) {
        SetControlForeColor(w, syscolor::ButtonText);
        SetControlBackColor(w, syscolor::ButtonFace);
    }
    SetControlForeColor(Ver01, kStatusVersionColour);
    SetControlBackColor(Ver01, syscolor::ButtonFace);
    for (QWidget* w : GetFontSettingControls())
        if (w)
            SetControlCharset(w, kCyrillicCharset);
    // The selection stays shown while the text box has no focus.
    QPalette pal = P4->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    P4->setPalette(pal);

    // Heights come from the layout's measures; a style's minimum would make stacked controls overlap.
    for (QWidget* w : central->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setMinimumSize(0, 0);
    m_layout = DesignLayout();
    m_layout.P3c.width = ui::PixelsToTwips(P3c->sizeHint().width(), ui::TwipsPerPixelX(this));
    refreshSelfSizingLabels();
    applyLayout();

    // The changed flags were connected by PrepareLineBox and NoteEdit before these handlers, so a
    // handler can clear its box's flag.
    connect(P1, &QComboBox::editTextChanged, this, &Frm1::P1_Change);
    connect(P1, &QComboBox::activated, this, [this](int) { P1_Click(); });
    connect(P3, &QLineEdit::textChanged, this, [this] { P3_Change(); });
    connect(P4, &QPlainTextEdit::textChanged, this, [this] { P4_Change(); });
    connect(L1, &ui::ListBox::itemSelectionChanged, this, [this] { L1_Click(); });
    connect(F2, &QCheckBox::toggled, this, [this] { F2_Click(); });
    connect(F4, &QCheckBox::toggled, this, [this](bool on) { ui::SetTopMost(this, on); });
    connect(K1, &QPushButton::clicked, this, [this] { K1_Click(); });
    connect(K2, &QPushButton::clicked, this, [this] { K2_Click(); });
    connect(Tim1, &QTimer::timeout, this, [this] { Tim1_Timer(); });

    for (QObject* o : std::initializer_list<QObject*>{P1, P2, P3, P4, P4->viewport(), L1, L1->viewport(), F2, F4, K1,
                                                      K2, K3, P1c, P2c, Ver01, central})
        o->installEventFilter(this);
}

void Frm1::buildMenus()
{
    QHash<QString, QMenu*> menus;
    const auto& tree = mainMenuTree();
    // An item is a submenu when some item names it as parent.
    QSet<QString> parents;
    for (const auto& def : tree)
        parents.insert(QString::fromLatin1(def.parent));

    for (const auto& def : tree) {
        const QString name = QString::fromLatin1(def.name);
        const QString parentName = QString::fromLatin1(def.parent);
        QAction* action = nullptr;
        if (parents.contains(name)) {
            QMenu* menu =
                parentName.isEmpty() ? menuBar()->addMenu(def.caption) : menus[parentName]->addMenu(def.caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            action = menu->menuAction();
        } else if (def.caption == QLatin1String("-")) {
            action = menus[parentName]->addSeparator();
        } else {
            action = menus[parentName]->addAction(def.caption);
            if (*def.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        }
        action->setObjectName(name);
        if (def.hidden)
            action->setVisible(false);
        if (def.label)
            action->setEnabled(false);
        m_menu.insert(name, action);
    }

    // The toolkit gives a hidden item's shortcut no effect and reports the item disabled. The print
    // item stays hidden, so the window carries its key, enabled wherever the item is.
    if (QAction* print = m_menu.value(QStringLiteral("mnu1j"))) {
        m_printKey = new QShortcut(print->shortcut(), this);
        connect(m_printKey, &QShortcut::activated, print, &QAction::trigger);
    }

    wireMenuHandlers();
}

void Frm1::formLoad()
{
    ArrangeMainWindowVertically();
    ui::SetTextMargins(P4, 3, 3);
    Ver01->setText(m_app.shell().sVersionText);
    Ver01->setCursorPosition(0);
    sTextLabelBase = P4c->property("Tag").toString();
    setWindowTitle(ui::EscapeWindowTitle(m_app.shell().sDefaultCaption));
}

bool Frm1::isConnected() const
{
    return m_app.store().state().isConnected;
}

// ---- Main-window state ---------------------------------------------------------------------

void Frm1::setDatabaseMenusEnabled(bool enabled)
{
    const QString title = m_app.store().state().descriptionParts.value(3);
    setWindowTitle(ui::EscapeWindowTitle(enabled && !title.isEmpty() ? title : m_app.shell().sDefaultCaption));

    const auto enable = [this](const char* name, bool on) {
        const QString item = QString::fromLatin1(name);
        if (QAction* action = m_menu.value(item))
            action->setEnabled(on);
    };
    for (const char* name : {"mnu1d", "mnu1j", "mnu2a", "mnu2b", "mnu2c", "mnu2d", "mnu2f", "mnu2g"})
        enable(name, enabled);
    if (m_printKey)
        m_printKey->setEnabled(enabled);
    const bool fontMenus =
        enabled && m_app.settingValue(7) == QLatin1String("True") && m_app.settingValue(0) == QLatin1String("True");
    enable("mnu3c", fontMenus);
    enable("mnu3d", fontMenus);
    for (const char* name : {"mnu6a", "mnu6b", "mnu6g"})
        enable(name, enabled);
    // "Только чтение" keeps protecting after a reconnect.
    if (enabled && F2->isChecked())
        applyReadOnlyRule();
}

void Frm1::SetExtendedMenusVisible(bool visible)
{
    for (const char* name : {"mnu1dEmpt2", "mnu1dc", "mnu1dd", "mnu1dEmpt3", "mnu1de", "mnu1df", "mnu2dEmpt1", "mnu2db",
                             "mnu2dc", "mnu6a", "mnu6b", "mnu6g", "mnu6e", "mnu6Empt1"})
        if (QAction* action = m_menu.value(QString::fromLatin1(name)))
            action->setVisible(visible);
}

void Frm1::setEditControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{P1, P2, P3, P4, Ver01, K1, K2, K3, L1, F2, F4})
        w->setEnabled(enabled);
    // The combo box has no lock of its own; disabled is locked.
    for (QLineEdit* edit : {P2, P3, Ver01})
        edit->setReadOnly(!enabled);
    P4->setReadOnly(!enabled);
    clearChangedFlags();
    if (enabled && F2->isChecked())
        applyReadOnlyRule();
    if (enabled && P1->isVisible())
        P1->setFocus();
}

void Frm1::applyReadOnlyRule()
{
    const bool on = !F2->isChecked();
    K2->setEnabled(on);
    for (const char* name : {"mnu2c", "mnu2d", "mnu2f", "mnu2b"}) {
        const QString item = QString::fromLatin1(name);
        if (QAction* action = m_menu.value(item))
            action->setEnabled(on);
    }
}

bool Frm1::alwaysOnTop() const
{
    return F4->isChecked();
}

QColor Frm1::backColor() const
{
    const std::optional<std::int32_t> code = ControlBackColor(this);
    if (!code || *code == syscolor::ButtonFace)
        return {};
    return ResolvedBackColor(this);
}

// ---- Change tracking and saving --------------------------------------------------------------

bool Frm1::noteLoaded() const
{
    return m_app.shell().loadedNote.has_value();
}

bool Frm1::unsavedChanges(const QString& title, const QString& text) const
{
    const std::optional<EditorNote>& loaded = m_app.shell().loadedNote;
    // Without a loaded note there is nothing the edits could be saved into.
    if (F2->isChecked() || !loaded)
        return false;
    if (!ui::DataChanged(P3) && !ui::DataChanged(P4))
        return false;
    return title != loaded->title || text != loaded->text;
}

bool Frm1::hasUnsavedChanges() const
{
    if (F2->isChecked() || !noteLoaded() || (!ui::DataChanged(P3) && !ui::DataChanged(P4)))
        return false;
    return unsavedChanges(P3->text(), noteText());
}

MsgResult Frm1::askToSave(const QString& text, MsgButtons buttons)
{
    // While the question is open, the deferred refill waits (see Tim1_Timer). When the session
    // ends, the edit is saved rather than lost.
    const PromptScope scope(m_promptDepth);
    return m_app.messages().ask(text, kSaveTitle, MsgIcon::Question, buttons, store::MsgDefault::First, MsgResult::Yes);
}

void Frm1::keepLoadedGroup()
{
    const std::optional<EditorNote>& loaded = m_app.shell().loadedNote;
    if (loaded && P1->currentText() != loaded->group())
        setGroupTextByCode(loaded->group());
}

void Frm1::selectLoadedRow()
{
    const std::optional<EditorNote>& loaded = m_app.shell().loadedNote;
    if (loaded && loaded->listIndex >= 0) {
        ui::GetOrSetListIndex(L1, loaded->listIndex);
        return;
    }
    const QSignalBlocker block(L1);
    L1->clearSelection();
}

void Frm1::clearChangedFlags()
{
    for (QWidget* box : std::initializer_list<QWidget*>{P1, P2, P3, P4})
        ui::SetDataChanged(box, false);
}

void Frm1::L1_Click()
{
    if (!isConnected() || isUnloading())
        return;
    int i = listSelectedRow();
    if (hasUnsavedChanges()) {
        const MsgResult answer = askToSave(kSaveQuestion, MsgButtons::YesNoCancel);
        // The window may have begun to close while the question was open.
        if (isUnloading())
            return;
        // The session ends: the edit is saved and nothing else is loaded; the window closes next.
        if (m_app.isSessionEnding()) {
            if (answer == MsgResult::Yes)
                SaveNoteAndRefreshList();
            return;
        }
        if (answer == MsgResult::Yes) {
            // A failed save keeps the edits where they are, as Cancel does.
            if (!SaveNoteAndRefreshList()) {
                selectLoadedRow();
                return;
            }
            // The row now at the clicked position (after a re-sort possibly another note).
            ui::GetOrSetListIndex(L1, i);
        } else if (answer != MsgResult::No) {
            selectLoadedRow();
            return;
        }
    }

    const store::ResultTable& table = m_app.store().state().resultTable;
    // A list left stale by a failed query has no row behind it.
    if (i < 0 || i >= table.rowCount())
        return;
    const store::NoteRow row = table.rows[std::size_t(i)];
    const qint64 id = row.id;
    // Group, title and text as the file holds them now, in one read. A note gone from the file
    // since the list was filled counts as a row the table lacks. A row without an integer id is
    // refused as a failed read.
    const store::NoteRead read = m_app.store().loadNote(row);
    if (read.failed) {
        // The editors keep the note they show, and the list shows its row again: the commands on
        // the selected row must not act on a note that is not on screen.
        selectLoadedRow();
        return;
    }
    if (!read.note)
        return;
    const store::StoredNote& stored = *read.note;
    setGroupTextByCode(stored.group);
    P3->setText(stored.title);
    m_noteShownAltered = false;
    // After a save the box shows the text the file now holds; it keeps it, with its caret and undo
    // steps, as setting a long text again costs seconds.
    const bool shownIsStored = m_reloadAfterSave && ui::GetText(P4) == stored.text;
    if (!shownIsStored)
        ui::SetLargeText(P4, stored.text);
    clearChangedFlags();
    // As the editors hold them: line breaks come back as CR LF, so a note with lone LFs does not
    // differ from its own editor after an edit that was taken back.
    m_app.shell().loadedNote =
        EditorNote{store::LoadedNote{id, stored}, i, P3->text(), shownIsStored ? stored.text : noteText()};
    updateStatusLine();
}

bool Frm1::SaveNoteAndRefreshList()
{
    if (!isConnected())
        return false;
    store::NoteStore& store = m_app.store();
    ShellState& shell = m_app.shell();
    const int top = ui::GetListTopIndex(L1);
    if (!shell.loadedNote) {
        m_app.messages().message(QStringLiteral("Не выбрана запись,\r\nсохранение отменено."),
                                 QStringLiteral("Внимание"), MsgIcon::Exclamation);
        return false;
    }
    // What the save writes: the editors' texts as the store reads them.
    const store::StoredNote written{groupText(), P3->text(), noteText()};
    const EditSaved saved = saveEditIntoLoadedNote(m_app.isSessionEnding());
    // A failed or declined save has been reported; the editors and their flags stay for another try.
    // An edit kept as a new note leaves the list as it is: the window closes next.
    if (saved != EditSaved::IntoTheNote)
        return saved == EditSaved::AsANewNote;
    const store::LoadedNote savedRow = shell.loadedNote->row;
    if (store.state().groupFilter.isEmpty())
        setGroupTextByCode(QString());
    store.searchNotes(true);
    // The note just saved stays loaded whatever the refill lists and its reload comes to: its id
    // and texts are known. One the list no longer shows keeps its group in the group box, so that
    // the next edit is asked about and saved into it.
    const int row = store.findListRowById(savedRow.id, &written);
    shell.loadedNote = EditorNote{savedRow, row, written.title, written.text};
    if (row >= 0) {
        ui::GetOrSetListIndex(L1, row);
        ui::SetListTopIndex(L1, top);
        const QScopedValueRollback reload(m_reloadAfterSave, true);
        L1_Click();
    }
    // A reload that failed, or none, leaves the group box as the refill left it; the next save
    // must not write that into the note.
    keepLoadedGroup();
    return true;
}

Frm1::EditSaved Frm1::saveEditIntoLoadedNote(bool sessionEnds)
{
    std::optional<EditorNote>& loaded = m_app.shell().loadedNote;
    if (!loaded)
        return EditSaved::No;
    store::NoteStore& store = m_app.store();
    store::LoadedNote saved;
    const store::SaveResult result = store.saveCurrentNote(loaded->row, &saved);
    if (result == store::SaveResult::Saved) {
        // The row as the file now holds it is what the next save must find.
        loaded->row = saved;
        return EditSaved::IntoTheNote;
    }
    // Another program has changed or deleted the note since it was loaded, and nobody is there to
    // answer for it: its change stays, and the edit is kept as a new note of the same group and title.
    if (result != store::SaveResult::Conflict || !sessionEnds ||
        store.addNote(groupText(), P3->text(), noteText()) != store::AddResult::Added)
        return EditSaved::No;
    setEditorsChanged(false);
    return EditSaved::AsANewNote;
}

bool Frm1::AskToSaveBeforeRefill()
{
    if (!isConnected())
        return true;
    bool again = false;
    while (hasUnsavedChanges()) {
        const MsgResult answer = askToSave(again ? kSaveQuestionAgain : kSaveQuestion, MsgButtons::YesNoCancel);
        if (isUnloading())
            return false;
        // The session ends: the edit is saved and the list is not refilled; the window closes next.
        // The group picked in the box was a filter choice nobody confirmed: the note keeps its own.
        if (m_app.isSessionEnding()) {
            if (answer == MsgResult::Yes) {
                keepLoadedGroup();
                SaveNoteAndRefreshList();
            }
            return false;
        }
        // A failed save asks again rather than dropping the edits.
        if (answer == MsgResult::Yes && SaveNoteAndRefreshList())
            break;
        if (answer == MsgResult::No)
            break;
        again = true;
    }
    return true;
}

bool Frm1::OfferToSaveBeforeCommand()
{
    if (!isConnected() || !hasUnsavedChanges())
        return true;
    const MsgResult answer = askToSave(kSaveQuestion, MsgButtons::YesNoCancel);
    if (isUnloading())
        return false;
    // The session ends: the edit is saved, and the command does not run.
    if (m_app.isSessionEnding()) {
        if (answer == MsgResult::Yes)
            SaveNoteAndRefreshList();
        return false;
    }
    if (answer == MsgResult::Yes)
        return SaveNoteAndRefreshList();
    return answer == MsgResult::No;
}

void Frm1::refillNow()
{
    if (!AskToSaveBeforeRefill())
        return;
    m_app.store().searchNotes(false);
    clearChangedFlags();
}

void Frm1::Tim1_Timer()
{
    Tim1->stop();
    // Inside a question or another modal window the refill would change the list under the code
    // that opened it.
    if (m_promptDepth > 0 || ui::ModalDepth() > 0 || QApplication::activeModalWidget()) {
        Tim1->start();
        return;
    }
    if (isUnloading() || !isConnected())
        return;
    const bool showFilter = std::exchange(m_showFilterAfterRefill, false);
    if (!AskToSaveBeforeRefill())
        return;
    m_app.store().searchNotes(false);
    if (showFilter)
        setGroupTextByCode(m_app.store().state().groupFilter);
    clearChangedFlags();
    m_app.shell().loadedNote.reset();
}

bool Frm1::saveEditWithoutWindows()
{
    if (!isConnected() || !hasUnsavedChanges())
        return false;
    ui::OpenNoMoreBoxes();
    // As when the session ends: a group picked but not yet confirmed by its refill is a filter choice.
    if (Tim1->isActive())
        keepLoadedGroup();
    // The display is gone: this is the end of the session, whatever told it.
    return saveEditIntoLoadedNote(true) != EditSaved::No;
}

bool Frm1::formQueryUnload()
{
    if (!isConnected() || !hasUnsavedChanges())
        return true;
    // A group picked while a note was edited, its refill not yet run: a filter choice, not the
    // note's group, when the session ends before the user could confirm it.
    if (m_app.isSessionEnding() && Tim1->isActive())
        keepLoadedGroup();
    const MsgResult answer = askToSave(kSaveQuestion, MsgButtons::YesNo);
    if (answer != MsgResult::Yes || SaveNoteAndRefreshList())
        return true;
    // The one case where closing stops: the save failed and the user keeps the program open. A
    // session that ends closes all the same.
    const PromptScope scope(m_promptDepth);
    const auto closeAnyway =
        m_app.messages().ask(QStringLiteral("Изменения не сохранены.\r\nВсё равно закрыть программу?"), kSaveTitle,
                             MsgIcon::Exclamation, MsgButtons::YesNo, store::MsgDefault::Second, MsgResult::Yes);
    return closeAnyway == MsgResult::Yes;
}

void Frm1::formUnload()
{
    Tim1->stop();
    clearChangedFlags();
    {
        const QSignalBlocker block(L1);
        L1->clear();
    }
    P1->clear();
    P1->setEditText(QString());
    P2->clear();
    P3->clear();
    P4->clear();
    m_app.shutdown();
}

// ---- Event handlers ------------------------------------------------------------------------

void Frm1::P1_Change(const QString& text)
{
    // A choice from the list changes the current item with the text: that is the pick, no edit.
    const int index = P1->currentIndex();
    const bool fromList = index != m_p1LastIndex;
    m_p1LastIndex = index;
    if (fromList)
        return;
    if (focusWidget() == P1)
        m_app.store().state().groupFilter = text;
}

void Frm1::P1_Click()
{
    using namespace ui;
    SetDataChanged(P1, true);
    if (IsKeyHeld(nullptr, vk::Control) || IsKeyHeld(nullptr, vk::Shift))
        return;
    QString& filter = m_app.store().state().groupFilter;
    const QString text = P1->currentText();
    if (text == filter)
        return;
    filter = text;
    Tim1->start();
}

void Frm1::P3_Change()
{
    // With no note loaded there is nothing an edit could be saved into.
    if (isConnected() && !noteLoaded())
        ui::SetDataChanged(P3, false);
}

void Frm1::P4_Change()
{
    if (!isConnected())
        return;
    if (!noteLoaded())
        ui::SetDataChanged(P4, false);
    UpdateTextLengthLabel();
    updateStatusLine();
}

void Frm1::F2_Click()
{
    // Unticked over the test's masked or revealed view: the stored text comes back first, so that
    // what is typed from here on is the note's own text, asked about and saved as any edit.
    if (!F2->isChecked() && m_noteShownAltered && isConnected()) {
        // What was typed over the view would be lost without a word.
        if (ui::GetText(P4) != m_alteredView && !confirmDroppingTypedView()) {
            const QSignalBlocker block(F2);
            F2->setChecked(true);
            return;
        }
        ui::SetLargeText(P4, m_app.shell().loadedNote ? m_app.shell().loadedNote->text : QString());
        m_noteShownAltered = false;
        // Putting the text back is no edit; an edit of the title stays one.
        ui::SetDataChanged(P4, false);
    }
    // Only the window's connected face lets the box be used.
    if (F2->isEnabled())
        applyReadOnlyRule();
}

bool Frm1::confirmDroppingTypedView()
{
    // While the question is open, the deferred refill waits (see Tim1_Timer).
    const PromptScope scope(m_promptDepth);
    return m_app.messages().ask(
               QStringLiteral("Текст, набранный поверх скрытого ответа, будет заменён текстом заметки. Продолжить?"),
               QStringLiteral("Внимание"), MsgIcon::Exclamation, MsgButtons::YesNo, store::MsgDefault::Second,
               MsgResult::No) == MsgResult::Yes;
}

void Frm1::K1_Click()
{
    if (!isConnected())
        return;
    Tim1->start();
    // While an edit waits for the save question the box still shows the note's group, which a "Да"
    // writes into the note: the filter is shown once the refill has run.
    if (hasUnsavedChanges())
        m_showFilterAfterRefill = true;
    else
        setGroupTextByCode(m_app.store().state().groupFilter);
}

void Frm1::K2_Click()
{
    if (isConnected())
        SaveNoteAndRefreshList();
}

void Frm1::Ver01_DblClick()
{
    QString& mode = m_app.shell().sStatusLineMode;
    if (const std::optional<QString> next = NextStatusLineMode(mode)) {
        if (*next == statusmode::Statistics) {
            SetControlForeColor(Ver01, kStatusTextColour);
            Ver01->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        } else if (*next == statusmode::Version) {
            SetControlForeColor(Ver01, kStatusVersionColour);
            Ver01->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        mode = *next;
    }
    updateStatusLine();
}

bool Frm1::P4_KeyPress(const QKeyEvent* event)
{
    using namespace ui;
    if (isModifierKey(event) || !IsKeyHeld(event, vk::Control))
        return false;
    // The key of this event: a Return whose release went to another window would stay down in the
    // key state and turn every later Ctrl key into a run.
    if (isReturnKey(event)) {
        emit executeSelectedTextRequested(P4);
        return true;
    }
    if (IsKeyHeld(event, vk::Shift) && IsKeyHeld(event, vk::F)) {
        NoteSearchHost host = searchHost();
        const std::optional<QString> text = AskSearchText(host, QString());
        if (text && !text->isEmpty())
            FindNextInNote(host, false);
        return true;
    }
    return false;
}

void Frm1::P4_Drop(QDropEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const QString text =
        tools::GetDroppedText(event->mimeData(), m_app.messages(), m_app.store().services().programFolder());
    // Nothing usable was dropped (the reason has been shown): the selection stays.
    if (!text.isEmpty())
        ui::ReplaceSelection(P4, text);
}

bool Frm1::eventFilter(QObject* watched, QEvent* event)
{
    using namespace ui;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == P1 && isReturnKey(key)) {
            // Swallowed: Qt's combo box would turn Return into a pick of a matching item.
            if (isConnected() && DataChanged(P1))
                refillNow();
            return true;
        }
        if (watched == P2 && isReturnKey(key)) {
            if (isConnected()) {
                Tim1->stop();
                refillNow();
            }
            return true;
        }
        if ((watched == P3 || watched == L1) && !isModifierKey(key) && IsKeyHeld(key, vk::Control) &&
            IsKeyHeld(key, vk::Shift) && IsKeyHeld(key, vk::F)) {
            NoteSearchHost host = searchHost();
            HandleCtrlShiftF(host, key);
            return true;
        }
        if (watched == P4)
            return P4_KeyPress(key);
        break;
    }
    case QEvent::FocusOut:
        // Qt would turn the end of an edit whose text names another item into a pick.
        if (watched == P1)
            syncGroupIndex();
        break;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton)
            break;
        if (watched == centralWidget()) {
            // A right click on the window's background leaves no control with the focus, so that the
            // commands on the active element act on the window itself.
            if (!centralWidget()->childAt(mouse->position().toPoint()))
                if (QWidget* focused = QApplication::focusWidget())
                    focused->clearFocus();
        } else if (watched == L1->viewport()) {
            // The right button only gives the list the focus: no row is picked, no note loaded.
            L1->setFocus(Qt::MouseFocusReason);
            return true;
        } else if (watched == F2 || watched == F4 || watched == K1 || watched == K2 || watched == K3) {
            static_cast<QWidget*>(watched)->setFocus(Qt::MouseFocusReason);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == L1->viewport() && mouse->button() == Qt::RightButton)
            return true;
        if ((watched == P1c || watched == P2c) && mouse->button() == Qt::LeftButton &&
            static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint()))
            ShowHelpSearchLine(m_app, watched == P1c ? QStringLiteral("P1c") : QStringLiteral("P2c"));
        break;
    }
    case QEvent::MouseMove:
        // Item views select on a move with any button held, the right one included.
        if (watched == L1->viewport() && (static_cast<QMouseEvent*>(event)->buttons() & Qt::RightButton))
            return true;
        break;
    case QEvent::MouseButtonDblClick:
        // An item view turns a double click it did not see pressed into a press.
        if (watched == L1->viewport() && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return true;
        // Filters see mouse events of disabled widgets too; a disabled box takes no double click.
        if (watched == P3 && P3->isEnabled()) {
            P3->selectAll();
            return true;
        }
        if (watched == Ver01 && Ver01->isEnabled()) {
            Ver01_DblClick();
            return true;
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched == P4->viewport()) {
            // Qt's own handling would move the caret to the drop point; the drop replaces the selection.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            const QMimeData* data = drag->mimeData();
            if (data && (data->hasText() || data->hasUrls())) {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            } else {
                drag->ignore();
            }
            return true;
        }
        break;
    case QEvent::Drop:
        if (watched == P4->viewport()) {
            P4_Drop(static_cast<QDropEvent*>(event));
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == centralWidget())
            formResize();
        break;
    default:
        break;
    }
    return QvlMainForm::eventFilter(watched, event);
}

// ---- Group box -------------------------------------------------------------------------------

void Frm1::setGroupTextByCode(const QString& text)
{
    P1->setEditText(text);
    syncGroupIndex();
}

void Frm1::syncGroupIndex()
{
    const QString text = P1->currentText();
    const int index = P1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index != P1->currentIndex()) {
        const QSignalBlocker block(P1);
        P1->setCurrentIndex(index);
        if (P1->currentText() != text)
            P1->setEditText(text);
    }
    m_p1LastIndex = P1->currentIndex();
}

// ---- Status line, text length, search ----------------------------------------------------------

void Frm1::UpdateTextLengthLabel()
{
    if (!isConnected())
        return;
    P4c->setText(sTextLabelBase + QStringLiteral(" (длина ") + QLocale().toString(ui::CanonicalLength(P4)) +
                 QStringLiteral("):"));
}

void Frm1::updateStatusLine()
{
    const store::StoreState& state = m_app.store().state();
    StatusLineInputs in;
    in.mode = m_app.shell().sStatusLineMode;
    in.versionText = m_app.shell().sVersionText;
    in.descriptionParts = state.descriptionParts;
    in.connected = state.isConnected;
    in.listCount = ui::GetListCount(L1);
    in.selectedRow = ui::GetListCurSel(L1);
    in.groupLength = int(P1->currentText().size());
    in.titleLength = int(P3->text().size());
    in.textLength = ui::CanonicalLength(P4);
    in.groupCount = state.groupTable.rowCount();
    Ver01->setText(StatusLineText(in));
    // A left-aligned line starts at its beginning, not at the caret setText leaves at the end.
    Ver01->setCursorPosition(0);
    Ver01->setFrame(StatusLineFramed(in.mode));
}

NoteSearchHost Frm1::searchHost()
{
    return NoteSearchHost{m_app.shell(), m_app.messages(), P4, this};
}

void Frm1::setListLabel(const QString& text)
{
    // Item views take no name from their buddy label: a screen reader would announce a bare list.
    L1c->setText(text);
    L1->setAccessibleName(text);
}

// ---- Layout ----------------------------------------------------------------------------------

void Frm1::refreshSelfSizingLabels()
{
    const double tx = ui::TwipsPerPixelX(this);
    for (QLabel* label : {P2c, L1c}) {
        label->adjustSize();
        TwipRect& r = label == P2c ? m_layout.P2c : m_layout.L1c;
        r.width = ui::PixelsToTwips(label->sizeHint().width(), tx);
    }
}

void Frm1::ArrangeMainWindowVertically()
{
    refreshSelfSizingLabels();
    m_layout = ArrangeVertically(m_layout);
    applyLayout();
}

void Frm1::ArrangeMainWindowOnResize()
{
    refreshSelfSizingLabels();
    const QSize client = centralWidget()->size();
    const int w = ui::PixelsToTwips(client.width(), ui::TwipsPerPixelX(this));
    const int h = ui::PixelsToTwips(client.height(), ui::TwipsPerPixelY(this));
    m_layout = ArrangeOnResize(m_layout, w, h);
    applyLayout();
}

void Frm1::formResize()
{
    if (m_app.shell().bStartupDone)
        ArrangeMainWindowOnResize();
}

void Frm1::applyLayout()
{
    const double tx = ui::TwipsPerPixelX(this);
    const double ty = ui::TwipsPerPixelY(this);
    // Edges are converted, not sizes, so that neighbouring controls keep their distances.
    const auto place = [&](QWidget* w, const TwipRect& r) {
        const int x = ui::TwipsToPixels(r.left, tx);
        const int y = ui::TwipsToPixels(r.top, ty);
        const int right = ui::TwipsToPixels(r.right(), tx);
        const int bottom = ui::TwipsToPixels(r.bottom(), ty);
        w->setGeometry(x, y, std::max(0, right - x), std::max(0, bottom - y));
    };
    const MainLayout& g = m_layout;
    place(P1c, g.P1c);
    place(P1, g.P1);
    place(P2c, g.P2c);
    place(P2, g.P2);
    place(K1, g.K1);
    place(K2, g.K2);
    place(K3, g.K3);
    place(F2, g.F2);
    place(F4, g.F4);
    place(L1c, g.L1c);
    place(L1, g.L1);
    place(Ver01, g.Ver01);
    place(P3c, g.P3c);
    place(P3, g.P3);
    place(P4c, g.P4c);
    place(P4, g.P4);
}

// ---- Fonts and colours -----------------------------------------------------------------------

QList<QWidget*> Frm1::GetFontSettingControls() const
{
    return {const_cast<Frm1*>(this), P1, P2, P3, P4, L1, K1, K2, K3, Ver01, nullptr, F2, nullptr, F4};
}

void Frm1::ApplyFontSettings(const QString& text)
{
    shell::ApplyFontSettings(GetFontSettingControls(), text);
    // A font change resets the text box's inner margins.
    ui::SetTextMargins(P4, 3, 3, false);
}

std::optional<QString> Frm1::SerializeFontSettings() const
{
    return shell::SerializeFontSettings(GetFontSettingControls());
}

void Frm1::ChooseBackColorFor(QWidget* target)
{
    if (!target)
        return;
    const std::int32_t colour = ChooseColorDialog(target, ControlBackColor(target).value_or(-1), 1);
    if (colour == -1)
        return;
    SetControlBackColor(target, colour);
    if (target == this)
        for (QWidget* w : std::initializer_list<QWidget*>{F2, F4, Ver01})
            SetControlBackColor(w, colour);
}

// ---- store::IMainWindow ------------------------------------------------------------------------

QString Frm1::groupText() const
{
    return P1->currentText();
}

void Frm1::setGroupText(const QString& text)
{
    setGroupTextByCode(text);
}

store::TextSelection Frm1::groupSelection() const
{
    const QLineEdit* edit = P1->lineEdit();
    if (edit->hasSelectedText())
        return {edit->selectedText(), edit->selectionStart(), int(edit->selectedText().size())};
    return {QString(), edit->cursorPosition(), 0};
}

void Frm1::setGroupSelection(int start, int length)
{
    P1->lineEdit()->setSelection(start, length);
}

void Frm1::setGroupItems(const QStringList& groups)
{
    {
        const QSignalBlocker block(P1);
        const QString text = P1->currentText();
        P1->clear();
        P1->addItems(groups);
        P1->setEditText(text);
    }
    syncGroupIndex();
}

void Frm1::setGroupChanged(bool changed)
{
    ui::SetDataChanged(P1, changed);
}

QString Frm1::filterText() const
{
    return P2->text();
}

void Frm1::clearList()
{
    const QSignalBlocker block(L1);
    L1->clear();
}

void Frm1::setListItems(const QStringList& titles)
{
    // One fill without a repaint per row; no signal of the list counts as a click.
    const QSignalBlocker block(L1);
    L1->setTexts(titles);
}

int Frm1::listSelectedRow() const
{
    const auto rows = L1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString Frm1::titleText() const
{
    return P3->text();
}

void Frm1::setTitleText(const QString& text)
{
    P3->setText(text);
}

QString Frm1::noteText() const
{
    // Never the hidden answers' mask: saving it would lose them.
    if (m_noteShownAltered && m_app.shell().loadedNote)
        return m_app.shell().loadedNote->text;
    return ui::GetText(P4);
}

void Frm1::setNoteText(const QString& text)
{
    m_noteShownAltered = false;
    ui::SetLargeText(P4, text);
}

void Frm1::setEditorsChanged(bool changed)
{
    ui::SetDataChanged(P3, changed);
    ui::SetDataChanged(P4, changed);
}

void Frm1::clearLoadedNote()
{
    m_app.shell().loadedNote.reset();
}

void Frm1::repaint()
{
    QvlMainForm::repaint();
}

void Frm1::resetRecentRandomPicks()
{
    // Row 0 then counts as picked.
    m_app.shell().lRecentRandomPicks = {0, 0, 0};
}

std::optional<QPoint> Frm1::positionTwips() const
{
    // From the screen's corner, as the input box places itself.
    const QScreen* screen = ui::ScreenOf(this);
    const QPoint corner = frameGeometry().topLeft() - (screen ? screen->geometry().topLeft() : QPoint());
    return QPoint(ui::PixelsToTwips(corner.x(), ui::TwipsPerPixelX(this)),
                  ui::PixelsToTwips(corner.y(), ui::TwipsPerPixelY(this)));
}

void Frm1::setCaption(const QString& caption)
{
    setWindowTitle(ui::EscapeWindowTitle(caption));
}

} // namespace qvl::shell
