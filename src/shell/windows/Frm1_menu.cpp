/*
 * Runs the main window's menu commands. One table maps each handler name, such as "mnu2c_Click",
 * to its member function. wireMenuHandlers strips the suffix to find the matching QAction, and
 * K3_Click uses the same table to replay a stored name. Most handlers first call offerToRecorder
 * and return when the command was only recorded. Commands that empty or reload the editors first
 * pass through AskToSaveBeforeRefill or OfferToSaveBeforeCommand. State shared across calls
 * includes the last quick-add signature, the replay flag read by the search, and the remembered
 * default button of the delete question in the shell state.
 */
#include "shell/windows/Frm1.h"

#include "shell/appcontext.h"
#include "shell/help.h"
#include "shell/notesearch.h"
#include "shell/print.h"
#include "shell/recorder.h"
#include "shell/settings.h"
#include "shell/windows/Frm1a.h"
#include "shell/windows/Frm9.h"
#include "store/notestore.h"
#include "store/schema.h"
#include "store/windows/Frm1c.h"
#include "store/windows/Frm3.h"
#include "tools/windows/Frm7.h"
#include "ui/core/stamp.h"
#include "ui/core/textutil.h"
#include "ui/filedialog.h"
#include "ui/formregistry.h"
#include "ui/keystate.h"
#include "ui/listbox.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/viewers.h"
#include "ui/windowops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

namespace qvl::shell {

namespace {

// The line break used inside every message box text of this file.
const QString kCrLf = QStringLiteral("\r\n");

// Editors accept Shift+Del (cut on X11) and Ctrl+A as their own shortcuts, so the menu's
// "Удалить/ восстановить заметку" and "Выделить весь текст" would never fire while one has the
// focus. Declining the override hands these two keys to the menu.
class MenuShortcutFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    // A ShortcutOverride that the widget accepts keeps the key for the widget. Ignoring the event
    // and returning true leaves the key to the menu's shortcut. Only the exact combinations match:
    // Ctrl+Shift+A, for example, is not caught.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QKeyCombination combo = key->keyCombination();
            if (combo == QKeyCombination(Qt::ShiftModifier, Qt::Key_Delete) ||
                combo == QKeyCombination(Qt::ControlModifier, Qt::Key_A)) {
                event->ignore();
                return true;
            }
        }
        // Every other event goes on to the watched editor unchanged.
        return QObject::eventFilter(watched, event);
    }
};

// Formats a count with the default locale's digit grouping. For example, 1234567 becomes "1 234
// 567" under a Russian locale.
QString grouped(qint64 n)
{
    return QLocale().toString(n);
}

} // namespace

// Built once, on the first call. Each key carries the "_Click" suffix, which wireMenuHandlers
// strips and K3_Click matches against. A handler missing from this table is neither wired to its
// menu item nor replayable by the "Моя команда" button.
const QHash<QString, Frm1::Handler>& Frm1::menuHandlers()
{
    static const QHash<QString, Handler> table = {
        {QStringLiteral("mnu1a_Click"), &Frm1::mnu1a_Click},
        {QStringLiteral("mnu1da_Click"), &Frm1::mnu1da_Click},
        {QStringLiteral("mnu1db_Click"), &Frm1::mnu1db_Click},
        {QStringLiteral("mnu1dc_Click"), &Frm1::mnu1dc_Click},
        {QStringLiteral("mnu1dd_Click"), &Frm1::mnu1dd_Click},
        {QStringLiteral("mnu1de_Click"), &Frm1::mnu1de_Click},
        {QStringLiteral("mnu1df_Click"), &Frm1::mnu1df_Click},
        {QStringLiteral("mnu1j_Click"), &Frm1::mnu1j_Click},
        {QStringLiteral("mnu1f_Click"), &Frm1::mnu1f_Click},
        {QStringLiteral("mnu2c_Click"), &Frm1::mnu2c_Click},
        {QStringLiteral("mnu2a_Click"), &Frm1::mnu2a_Click},
        {QStringLiteral("mnu2h_Click"), &Frm1::mnu2h_Click},
        {QStringLiteral("mnu2da_Click"), &Frm1::mnu2da_Click},
        {QStringLiteral("mnu2dba_Click"), &Frm1::mnu2dba_Click},
        {QStringLiteral("mnu2dbb_Click"), &Frm1::mnu2dbb_Click},
        {QStringLiteral("mnu2dc_Click"), &Frm1::mnu2dc_Click},
        {QStringLiteral("mnu2fa_Click"), &Frm1::mnu2fa_Click},
        {QStringLiteral("mnu2fb_Click"), &Frm1::mnu2fb_Click},
        {QStringLiteral("mnu2bb_Click"), &Frm1::mnu2bb_Click},
        {QStringLiteral("mnu2bc_Click"), &Frm1::mnu2bc_Click},
        {QStringLiteral("mnu2g_Click"), &Frm1::mnu2g_Click},
        {QStringLiteral("mnu3a_Click"), &Frm1::mnu3a_Click},
        {QStringLiteral("mnu3b_Click"), &Frm1::mnu3b_Click},
        {QStringLiteral("mnu3c_Click"), &Frm1::mnu3c_Click},
        {QStringLiteral("mnu3d_Click"), &Frm1::mnu3d_Click},
        {QStringLiteral("mnu6aa_Click"), &Frm1::mnu6aa_Click},
        {QStringLiteral("mnu6ab_Click"), &Frm1::mnu6ab_Click},
        {QStringLiteral("mnu6ad_Click"), &Frm1::mnu6ad_Click},
        {QStringLiteral("mnu6ae_Click"), &Frm1::mnu6ae_Click},
        {QStringLiteral("mnu6af_Click"), &Frm1::mnu6af_Click},
        {QStringLiteral("mnu6ag_Click"), &Frm1::mnu6ag_Click},
        {QStringLiteral("mnu6ah_Click"), &Frm1::mnu6ah_Click},
        {QStringLiteral("mnu6ba_Click"), &Frm1::mnu6ba_Click},
        {QStringLiteral("mnu6bb_Click"), &Frm1::mnu6bb_Click},
        {QStringLiteral("mnu6bc_Click"), &Frm1::mnu6bc_Click},
        {QStringLiteral("mnu6bd_Click"), &Frm1::mnu6bd_Click},
        {QStringLiteral("mnu6be_Click"), &Frm1::mnu6be_Click},
        {QStringLiteral("mnu6ga_Click"), &Frm1::mnu6ga_Click},
        {QStringLiteral("mnu6gd_Click"), &Frm1::mnu6gd_Click},
        {QStringLiteral("mnu6ge_Click"), &Frm1::mnu6ge_Click},
        {QStringLiteral("mnu6e_Click"), &Frm1::mnu6e_Click},
        {QStringLiteral("mnu6f_Click"), &Frm1::mnu6f_Click},
        {QStringLiteral("mnu4b_Click"), &Frm1::mnu4b_Click},
        {QStringLiteral("mnu4c_Click"), &Frm1::mnu4c_Click},
        {QStringLiteral("mnu4a_Click"), &Frm1::mnu4a_Click},
    };
    return table;
}

void Frm1::wireMenuHandlers()
{
    const auto& table = menuHandlers();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // "mnu2c_Click" loses its last 6 characters and becomes "mnu2c", the key of the action in
        // m_menu.
        const QString item = it.key().chopped(6); // "_Click"
        QAction* action = m_menu.value(item);
        // A handler whose item is not in m_menu stays unwired; it can still be replayed through
        // K3.
        if (!action)
            continue;
        const Handler handler = it.value();
        // The window is the context object, so the connection ends with it. The handler pointer is
        // copied into the lambda.
        connect(action, &QAction::triggered, this, [this, action, handler] {
            // The one checkable item is the marked one; triggering it must not take its mark away.
            if (action->isCheckable())
                action->setChecked(true);
            (this->*handler)();
        });
    }

    // One filter, owned by the window, serves all five editors. The controls must already exist
    // here, since each one is dereferenced.
    auto* shortcuts = new MenuShortcutFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{P1, P2, P3, P4, L1})
        w->installEventFilter(shortcuts);

    // K3 is not a menu item, so it is wired by hand. The command keys of the note text are
    // connected afterwards.
    connect(K3, &QPushButton::clicked, this, [this] { K3_Click(); });
    connectCommandKeys();
}

bool Frm1::offerToRecorder(const char* handlerName)
{
    // True means the command was taken by the recorder, and the calling handler returns without
    // running it.
    return RememberMyCommand(m_app, QString::fromLatin1(handlerName));
}

void Frm1::K3_Click()
{
    // The help box is shown instead of a replay in three cases: Ctrl is held, the MyCommand
    // setting reads kFalse, or no command name is stored.
    const QString stored = m_app.settingValue(row::MyCommandValue);
    if (CommandKeyDown(ui::vk::Control) || m_app.settingValue(row::MyCommand) == kFalse || stored.isEmpty()) {
        const QString path = GetMenuCaptionPath(*this, QString(), QStringLiteral(" -> "), true);
        ui::MsgBox(MyCommandHelpText(path), ui::msg::OkOnly, kMyCommandHelpTitle);
        return;
    }
    // Only the menu commands can be replayed: the value comes from a file anyone can edit. Letter
    // case is ignored, as a hand-written name may differ in it.
    const auto& table = menuHandlers();
    // A linear scan with a case-insensitive comparison, so a stored "MNU2C_CLICK" runs
    // mnu2c_Click. A name that matches no handler does nothing and shows no message.
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.key().compare(stored, Qt::CaseInsensitive) != 0)
            continue;
        // The menu is marked using the table's own spelling of the name, not the stored one.
        MarkMyCommandMenu(*this, it.key());
        const Handler handler = it.value();
        // Set only around the replayed call, so that mnu2a_Click repeats the last search instead
        // of asking for a new text.
        m_replayingMyCommand = true;
        (this->*handler)();
        m_replayingMyCommand = false;
        return;
    }
}

// ---- File ------------------------------------------------------------------------------------

void Frm1::mnu1a_Click()
{
    if (offerToRecorder("mnu1a_Click"))
        return;
    m_app.openCreateDatabaseWindow();
}

void Frm1::mnu1dd_Click()
{
    if (offerToRecorder("mnu1dd_Click"))
        return;
    // The estimate is read before the question, and its size picks the default button (see
    // compactionQuestion).
    const CompactionQuestion question = compactionQuestion(compactionEstimate());
    const int answer = ui::MsgBox(question.text,
                                  ui::msg::YesNoCancel | ui::msg::Question | question.defaultButton |
                                      ui::msg::AtSessionEnd(ui::msg::Cancel),
                                  QStringLiteral("Сжать и восстановить БД"));
    // The reconnect clears the change flags: an edit must be saved or dropped first.
    const bool edited = answer == ui::msg::Yes && hasUnsavedChanges();
    // When the answer is not Yes, the short-circuit skips the save question entirely. A Cancel or
    // a failed save in OfferToSaveBeforeCommand ends in the same "cancelled" message.
    if (answer != ui::msg::Yes || !OfferToSaveBeforeCommand()) {
        ui::MsgBox(QStringLiteral("Сжатие отменено!"), ui::msg::OkOnly, QStringLiteral("Отмена"));
        return;
    }
    // "Нет": the editors show the note as loaded again, not an edit nothing tracks any more.
    if (edited && hasUnsavedChanges()) {
        const EditorNote& loaded = *m_app.shell().loadedNote;
        P3->setText(loaded.title);
        setNoteText(loaded.text);
        clearChangedFlags();
    }
    m_app.store().compactNoteDatabase();
}

Frm1::CompactionQuestion Frm1::compactionQuestion(std::optional<qint64> reclaimableBytes)
{
    // Without an estimate the default button is the second one, as for a small gain.
    if (!reclaimableBytes)
        return {QStringLiteral("Предполагаемый выигрыш места оценить не удалось. Выполнить сжатие?"),
                ui::msg::DefaultButton2};
    // Below 500000 bytes the second button is the default; from 500000 up, the first is. For
    // example, 1200000 gives "…составляет:", a line break, then "1 200 000 байт…" with
    // DefaultButton1, while 499999 gives DefaultButton2.
    return {QStringLiteral("Предполагаемый выигрыш места составляет:") + kCrLf + grouped(*reclaimableBytes) +
                QStringLiteral(" байт. Выполнить сжатие?"),
            *reclaimableBytes < 500000 ? ui::msg::DefaultButton2 : ui::msg::DefaultButton1};
}

std::optional<qint64> Frm1::compactionEstimate() const
{
    const QString bytes = m_app.store().readConnectionProperty(store::NoteStore::kCompactReclaimedSpace);
    bool ok = false;
    // A property text that is not a whole number gives no estimate rather than zero.
    const qint64 n = bytes.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

void Frm1::mnu1da_Click()
{
    if (offerToRecorder("mnu1da_Click"))
        return;
    m_app.store().showDatabaseInfo();
}

void Frm1::mnu1db_Click()
{
    if (offerToRecorder("mnu1db_Click"))
        return;
    m_app.store().editDatabaseTitle();
}

void Frm1::mnu1dc_Click()
{
    if (offerToRecorder("mnu1dc_Click"))
        return;
    m_app.store().editStatistics();
    // The edit may change what the status line shows, so it is refreshed even when nothing was
    // changed.
    updateStatusLine();
}

void Frm1::mnu1df_Click()
{
    if (offerToRecorder("mnu1df_Click"))
        return;
    // The refill after a removal keeps the editors but forgets which note they hold, so an unsaved
    // edit could no longer be saved: it is asked about first.
    if (!AskToSaveBeforeRefill())
        return;
    const QString title = QStringLiteral("Удалить дубликаты записей");
    store::NoteStore& store = m_app.store();
    // Only this result is checked: -1 is an error, 0 means none found, and a positive value is the
    // number removed. The list is refilled only in the positive case.
    const int removed = store.removeDuplicateNotes(store.state().connectedDbPath);
    if (removed == -1) {
        ui::MsgBox(QStringLiteral("Ошибка!"), ui::msg::Exclamation, title);
    } else if (removed == 0) {
        ui::MsgBox(QStringLiteral("Дубликатов записей не обнаружено!") + kCrLf + QStringLiteral("Данные не затронуты."),
                   ui::msg::Information, title);
    } else if (removed > 0) {
        store.searchNotes(true);
        ui::MsgBox(QStringLiteral("Успешно!") + kCrLf + QStringLiteral("Удалено ") + QString::number(removed) +
                       QStringLiteral(" записей (дубликатов)."),
                   ui::msg::Information, title);
    }
}

void Frm1::mnu1j_Click()
{
    if (offerToRecorder("mnu1j_Click"))
        return;
    PrintCurrentNote(P4);
}

void Frm1::mnu1f_Click()
{
    if (offerToRecorder("mnu1f_Click"))
        return;
    // Closing goes through the window's normal unload, the same as closing the window itself.
    ui::UnloadForm(this);
}

// ---- Edit ------------------------------------------------------------------------------------

void Frm1::mnu2c_Click()
{
    // Offered to the recorder even while the item is disabled, so the command can be recorded at
    // any time.
    if (offerToRecorder("mnu2c_Click"))
        return;
    // The button replays it whatever the menu shows.
    if (!m_menu.value(QStringLiteral("mnu2c"))->isEnabled())
        return;
    // The menu item "mnu2c" must exist in m_menu, since it is dereferenced without a check.
    SaveNoteAndRefreshList();
}

void Frm1::mnu2a_Click()
{
    if (offerToRecorder("mnu2a_Click"))
        return;
    if (noteIsEmptyForSearch())
        return;
    // Repeats the last search when K3 has the focus (the button was pressed), when a replay is
    // running, or while Ctrl and F are both held. In every other case it asks for a new text.
    const bool repeat =
        focusWidget() == K3 || m_replayingMyCommand || (CommandKeyDown(ui::vk::F) && CommandKeyDown(ui::vk::Control));
    NoteSearchHost host{m_app.shell(), m_app.messages(), P4, this};
    if (repeat) {
        FindNextInNote(host, true);
        return;
    }
    const std::optional<QString> text = AskSearchText(host, QString());
    // A cancelled question or an empty text runs no search.
    if (text && !text->isEmpty())
        FindNextInNote(host, false);
}

void Frm1::mnu2h_Click()
{
    // Recorded as the search command itself, which the button then repeats.
    if (offerToRecorder("mnu2a_Click"))
        return;
    // The same empty-note check as mnu2a_Click, so a repeat never runs on an empty note.
    if (noteIsEmptyForSearch())
        return;
    NoteSearchHost host{m_app.shell(), m_app.messages(), P4, this};
    FindNextInNote(host, true);
}

bool Frm1::noteIsEmptyForSearch()
{
    // The length is measured in the canonical form of P4's text. Zero shows the error box and
    // tells the caller to stop.
    if (ui::CanonicalLength(P4) > 0)
        return false;
    ui::MsgBox(QStringLiteral("Поиск не возможен!") + kCrLf + QStringLiteral("(негде искать)"), ui::msg::OkOnly,
               QStringLiteral("Ошибка :-("));
    return true;
}

void Frm1::mnu2da_Click()
{
    if (offerToRecorder("mnu2da_Click"))
        return;
    // At most one Frm1a at a time: an open one is restored from minimised and brought to the
    // front.
    if (QWidget* open = ui::FindForm(QStringLiteral("Frm1a"))) {
        if (open->isMinimized())
            open->showNormal();
        open->show();
        ui::FocusForm(open);
        return;
    }
    auto* window = new Frm1a(m_app);
    // A new window is loaded before it is shown.
    window->load();
    window->show();
}

void Frm1::mnu2dba_Click()
{
    // Help items are not offered to the recorder; they run directly.
    ShowHelpClipboardAdd(m_app);
}

QString Frm1::QuickAddSignature(const QString& text)
{
    // For "abc" this gives "abc" + "abc" + "3" = "abcabc3". For a 100-character text it gives the
    // first 25 characters, the last 25, then "100". Two texts that share both ends and the length
    // compare equal even when their middles differ.
    return text.left(25) + text.right(25) + QString::number(text.size());
}

void Frm1::mnu2dbb_Click()
{
    if (offerToRecorder("mnu2dbb_Click"))
        return;
    const QString title = QStringLiteral("Быстрое добавление из буфера обмена");
    const QString group = QStringLiteral("_Автоматическое добавление");
    const QString noteTitle =
        QStringLiteral("Заметка от ") + ui::core::FormatDateTimeStamp(QStringLiteral("NOW"), true);
    const QString text = ui::ClipboardText();
    // The "..." is appended even when the text is shorter than 150 characters.
    const QString preview = text.left(150) + QStringLiteral("...");
    const QString signature = QuickAddSignature(text);

    // Asks only in two cases: the clipboard is empty, or its signature equals that of the last
    // successful add. The default button and the session-end answer are both No.
    if (signature == sLastQuickAddSignature || text.isEmpty()) {
        const QString question =
            text.isEmpty() ? QStringLiteral("Буфер обмена пуст.") + kCrLf + QStringLiteral("Все равно добавляем?")
                           : QStringLiteral("Подобная заметка недавно добавлялась.") + kCrLf +
                                 QStringLiteral("Все равно добавляем?") + kCrLf + kCrLf + QStringLiteral("КОНТРОЛЬ:") +
                                 kCrLf + preview;
        const int answer = ui::MsgBox(question,
                                      ui::msg::YesNo | ui::msg::Exclamation | ui::msg::DefaultButton2 |
                                          ui::msg::AtSessionEnd(ui::msg::No),
                                      title);
        if (answer != ui::msg::Yes)
            return;
    }

    // A failure has been shown by the store; no success box and the last signature stays.
    if (m_app.store().addNote(group, noteTitle, text) != store::AddResult::Added)
        return;
    // Updated only after a successful add, so a failed add does not trigger the "recently added"
    // warning next time.
    sLastQuickAddSignature = signature;
    const QString done = text.isEmpty()
                             ? QStringLiteral("Заметка без текста успешно добавлена!")
                             : QStringLiteral("Успешно (") + grouped(text.size()) + QStringLiteral(" симв)!") + kCrLf +
                                   kCrLf + QStringLiteral("КОНТРОЛЬ:") + kCrLf + preview;
    ui::MsgBox(done, ui::msg::Information, QStringLiteral("Быстрое добавление"));
    updateStatusLine();
}

void Frm1::mnu2fa_Click()
{
    if (offerToRecorder("mnu2fa_Click"))
        return;
    // While F2 is ticked the command does nothing.
    if (F2->isChecked())
        return;
    // A result of -1 means no row is selected.
    if (ui::GetOrSetListIndex(L1, -1) == -1) {
        ui::MsgBox(QStringLiteral("Заметка не выбрана!"), ui::msg::OkOnly, QStringLiteral("Ошибка"));
        return;
    }
    const QString title = P3->text();
    const QString text = ui::GetText(P4);
    // As the list tells bin notes: a title the bin view shows is restored, never marked twice.
    const bool inBin = store::IsRecyclerTitle(title);

    // An unsaved edit blocks both actions. Moving to the bin saves the editors, and deleting would
    // drop them.
    if (unsavedChanges(title, text)) {
        ui::MsgBox(
            ui::core::WordWrapText(QStringLiteral("Данные изменены. Сохраните изменения и попробуйте еще раз."), 35),
            ui::msg::OkOnly, QStringLiteral("Зафикисровано изменение"));
        return;
    }

    // The default button is remembered across calls. After "Удалить!" from the normal view it
    // holds DefaultButton2; after "В корзину.." or a deletion from the bin it holds 0; after a
    // restore it holds DefaultButton2. Cancel leaves it unchanged.
    std::int32_t& memory = m_app.shell().lDeleteDefaultButton;
    const int style = ui::msg::YesNoCancel | ui::msg::Question | ui::msg::AtSessionEnd(ui::msg::Cancel);
    if (!inBin) {
        const QString prompt =
            QStringLiteral("При удалении Вы можете поместить заметку В КОРЗИНУ и при необходимости в дальнейшем ее "
                           "восстановить (размер корзины не ограничен).") +
            kCrLf + kCrLf +
            QStringLiteral("Так же Вы можете УДАЛИТЬ заметку из БД без возможности ее восстановления.") + kCrLf +
            kCrLf + QStringLiteral("Выберите необходимое действие.");
        // In the normal view, "Удалить!" is the default only when the last choice left
        // DefaultButton2; otherwise "В корзину.." is. For example, a note just moved to the bin
        // sets 0, so in the bin view "Восстанов.." becomes the default.
        const int def = memory == ui::msg::DefaultButton2 ? ui::msg::DefaultButton2 : ui::msg::DefaultButton1;
        const int answer = ui::ShowMsgBoxWithCaptions(ui::core::WordWrapText(prompt, 60), style | def,
                                                      QStringLiteral("Удаление заметки"), QStringLiteral("В корзину.."),
                                                      QStringLiteral("Удалить!"), QStringLiteral("Отмена"));
        if (answer == ui::msg::Yes) {
            // A note goes to the bin by saving it under its title with the bin mark put in front.
            saveUnderTitle(store::recyclerMark() + title);
            memory = 0;
        } else if (answer == ui::msg::No) {
            deleteSelectedNoteForGood();
            memory = ui::msg::DefaultButton2;
        }
        return;
    }

    const QString prompt = QStringLiteral("В плане действия с данной заметкой Вы можете:") + kCrLf +
                           QStringLiteral("-> Удалить заметку из БД (без возможности восстановлния);") + kCrLf +
                           QStringLiteral("-> Восстановить данную заметку из корзины.") + kCrLf + kCrLf +
                           QStringLiteral("Выберите необходимое действие.");
    const int def = memory == 0 ? ui::msg::DefaultButton2 : ui::msg::DefaultButton1;
    const int answer = ui::ShowMsgBoxWithCaptions(
        ui::core::WordWrapText(prompt, 58), style | def, QStringLiteral("Удаление/ восстановление заметки из корзины"),
        QStringLiteral("Удалить!"), QStringLiteral("Восстанов.."), QStringLiteral("Отмена"));
    if (answer == ui::msg::Yes) {
        deleteSelectedNoteForGood();
        memory = 0;
    } else if (answer == ui::msg::No) {
        // Restoring drops as many leading characters as the bin mark has, then saves under what
        // remains.
        saveUnderTitle(title.mid(store::recyclerMark().size()));
        memory = ui::msg::DefaultButton2;
    }
}

void Frm1::saveUnderTitle(const QString& title)
{
    // The title and its changed flag are remembered so that a failed save leaves P3 as it was,
    // flag included.
    const QString before = P3->text();
    const bool changed = ui::DataChanged(P3);
    P3->setText(title);
    if (SaveNoteAndRefreshList())
        return;
    P3->setText(before);
    ui::SetDataChanged(P3, changed);
}

void Frm1::deleteSelectedNoteForGood()
{
    store::NoteStore& store = m_app.store();
    // When the store deletes nothing, the list and the editors are left untouched.
    if (!store.deleteNotePermanently())
        return;
    // The group box is set back to the store's group filter before the refill.
    setGroupText(store.state().groupFilter);
    store.searchNotes(false);
    // All four edit boxes are marked unchanged after the refill, so no save question follows the
    // deletion.
    for (QWidget* box : std::initializer_list<QWidget*>{P1, P2, P3, P4})
        ui::SetDataChanged(box, false);
    updateStatusLine();
}

void Frm1::mnu2fb_Click()
{
    if (offerToRecorder("mnu2fb_Click"))
        return;
    // The refill empties the editors.
    if (!AskToSaveBeforeRefill())
        return;
    bool& binView = m_app.store().state().recycleBinView;
    // Toggled in the store's state, which the following search reads. The label changes length, so
    // the layout is redone before the list is refilled.
    binView = !binView;
    setListLabel(binView ? QStringLiteral("Заметки (корзина):") : QStringLiteral("Заметки:"));
    ArrangeMainWindowOnResize();
    m_app.store().searchNotes(false);
}

void Frm1::mnu2g_Click()
{
    if (offerToRecorder("mnu2g_Click"))
        return;
    QWidget* active = focusWidget();
    // For a combo box the whole text of its line edit is selected. Plain line and text editors use
    // SelectAllText, and any other focused widget is left alone.
    if (auto* combo = qobject_cast<QComboBox*>(active)) {
        if (QLineEdit* edit = combo->lineEdit())
            edit->setSelection(0, int(edit->text().size()));
    } else if (qobject_cast<QLineEdit*>(active) || qobject_cast<QPlainTextEdit*>(active)) {
        ui::SelectAllText(active);
    }
}

// ---- View ------------------------------------------------------------------------------------

void Frm1::mnu3a_Click()
{
    if (offerToRecorder("mnu3a_Click"))
        return;
    ui::SizeMainWindowToWorkArea();
}

void Frm1::mnu3b_Click()
{
    if (offerToRecorder("mnu3b_Click"))
        return;
    ui::ClipMainWindowToWorkArea(false);
}

void Frm1::mnu3c_Click()
{
    if (offerToRecorder("mnu3c_Click"))
        return;
    // Checks whether any widget of the application has the focus; only then is the window's own
    // focus widget used.
    if (!QApplication::focusWidget()) {
        ui::MsgBox(QStringLiteral("Не возможно установить шрифт (не выбран элемент)."), ui::msg::Exclamation,
                   QStringLiteral("Ошибка"));
        return;
    }
    QWidget* active = focusWidget();
    ChooseFontForControl(active);
    // P4 gets its 3 and 3 text margins set again after each font choice.
    if (active == P4)
        ui::SetTextMargins(P4, 3, 3, false);
}

void Frm1::mnu3d_Click()
{
    if (offerToRecorder("mnu3d_Click"))
        return;
    // With no focused widget anywhere, the window's own back colour is chosen.
    QWidget* target = QApplication::focusWidget() ? focusWidget() : nullptr;
    ChooseBackColorFor(target ? target : this);
}

// ---- Tools -----------------------------------------------------------------------------------

void Frm1::mnu6aa_Click()
{
    ShowHelpTestMode(m_app);
}

void Frm1::mnu6ad_Click()
{
    ShowHelpHybridTestMode(m_app);
}

void Frm1::mnu6ba_Click()
{
    ShowHelpCommands(m_app);
}

void Frm1::mnu6f_Click()
{
    if (offerToRecorder("mnu6f_Click"))
        return;
    Frm9::showSettingsWindow(m_app);
}

// ---- Help ------------------------------------------------------------------------------------

void Frm1::mnu4b_Click()
{
    ShowAboutText(m_app);
}

void Frm1::mnu4c_Click()
{
    ShowFaqText(m_app);
}

void Frm1::mnu4a_Click()
{
    ShowLicenceText(m_app);
}

// ---- Commands of the windows and tools still to come (their items stay disabled) -------------

void Frm1::mnu1de_Click()
{
    if (offerToRecorder("mnu1de_Click"))
        return;
    store::MergePorts ports;
    // The merge window picks files through the program's file dialog, starting from the program
    // folder.
    ports.chooseDatabaseFile = [this](const QString& start, const QString& title) {
        return ui::ChooseDatabaseFile(start, title, m_app.store().services().programFolder());
    };
    store::ShowMergeWindow(m_app.store(), std::move(ports));
}
void Frm1::mnu2dc_Click()
{
    if (offerToRecorder("mnu2dc_Click"))
        return;
    tools::TemplateWindowPorts ports;
    ports.messages = &m_app.messages();
    // The template window calls this to refill the list after a run.
    ports.refillNoteList = [this] {
        // Not while the program closes: the list is going away.
        if (isClosing())
            return;
        // A refill empties the editors, so an unsaved edit is asked about first. A refusal skips
        // the refill.
        if (!AskToSaveBeforeRefill())
            return;
        // After a large run the fill takes seconds: the pop-up shows that the program works.
        QPointer<ui::Frm0_PopUp> popup = ui::LoadWaitPopUp(QStringLiteral("Обновление"), ui::PopUpRefillText());
        m_app.store().searchNotes(false);
        ui::UnloadAndReleaseForm(popup);
    };
    tools::ShowTemplateGenerator(m_app.store(), m_app.tools(), std::move(ports));
}
void Frm1::mnu2bb_Click()
{
    if (offerToRecorder("mnu2bb_Click"))
        return;
    showGroupWindow(store::GroupWindowMode::Rename);
}

void Frm1::mnu2bc_Click()
{
    if (offerToRecorder("mnu2bc_Click"))
        return;
    showGroupWindow(store::GroupWindowMode::Delete);
}

void Frm1::showGroupWindow(store::GroupWindowMode mode)
{
    store::GroupWindowPorts ports;
    // The group window reads settings by row through the application context.
    ports.settingValue = [this](int row) { return m_app.settingValue(row); };
    store::ShowGroupWindow(m_app.store(), std::move(ports), mode);
}

} // namespace qvl::shell
