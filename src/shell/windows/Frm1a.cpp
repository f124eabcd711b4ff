/*
 * Runs the add-note window. The constructor builds every control at a fixed twip position.
 * formLoad fills the group list and copies the group and title from the main window, then stores
 * the margins that formResize uses to stretch the text box and keep the button and check boxes at
 * the right and bottom edges. An Esc in any of the three boxes is routed through the double-Esc
 * test. K1 checks the three fields, adds the note through the store, closes the window or clears
 * it, and then refreshes the main window's list.
 */
#include "shell/windows/Frm1a.h"

#include "platform/sys/clock.h"
#include "shell/appcontext.h"
#include "shell/settings.h"
#include "shell/windows/Frm1.h"
#include "store/notestore.h"
#include "ui/core/stamp.h"
#include "ui/msgbox.h"
#include "ui/noteedit.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

namespace qvl::shell {

namespace {

// The window's design, in twips of the client area.
constexpr int kClientWidth = 6075;
constexpr int kClientHeight = 3510;
// Each rect is x, y, width, height in twips. formResize re-derives P4, K1, F1 and F2 from these at
// run time.
constexpr QRect kP1c(30, 90, 2115, 225);
constexpr QRect kP1(2160, 60, 3825, 315);
constexpr QRect kP3c(30, 480, 2115, 225);
constexpr QRect kP3(2160, 420, 3825, 315);
constexpr QRect kP4c(30, 900, 2115, 225);
constexpr QRect kP4(30, 1140, 5955, 1845);
constexpr QRect kK1(2880, 3060, 1815, 375);
constexpr QRect kF1(4770, 3180, 1185, 225);
constexpr QRect kF2(60, 3150, 2085, 225);

// A double Esc closes the window when the second comes within this time.
constexpr qint64 kDoubleEscMs = 500;
// The least room between "Добавить" and the "и закрыть" box beside it.
constexpr int kCheckBoxGapPx = 4;

// Converts each value with the widget's own factors: horizontal for x and width, vertical for y
// and height.
void placeTwips(QWidget* w, const QRect& r)
{
    const double tx = ui::TwipsPerPixelX(w);
    const double ty = ui::TwipsPerPixelY(w);
    w->setGeometry(ui::TwipsToPixels(r.x(), tx), ui::TwipsToPixels(r.y(), ty), ui::TwipsToPixels(r.width(), tx),
                   ui::TwipsToPixels(r.height(), ty));
}

// A check box keeps its right edge and grows to its caption where the font needs more room than
// the design gave it; it grows no further left than minLeft (pixels), so that it never covers the
// control before it, and grows to the right for the rest.
void placeCheckBoxTwips(QWidget* box, const QRect& r, int minLeft = 0)
{
    placeTwips(box, r);
    const int needed = box->sizeHint().width();
    if (needed > box->width()) {
        const QRect g = box->geometry();
        // Example: a box spans 300 to 379 px with a hint of 110. Left = max(0, minLeft,
        // 380-110=270) = 270, so the right edge stays at 379. With minLeft 290, left becomes 290
        // and the right edge moves to 399.
        const int left = std::max({0, minLeft, g.right() + 1 - needed});
        box->setGeometry(left, g.y(), needed, g.height());
    }
}

// Reads a widget's pixel geometry back as twips, the reverse of placeTwips.
QRect twipsOf(const QWidget* w)
{
    const double tx = ui::TwipsPerPixelX(w);
    const double ty = ui::TwipsPerPixelY(w);
    const QRect g = w->geometry();
    return {ui::PixelsToTwips(g.x(), tx), ui::PixelsToTwips(g.y(), ty), ui::PixelsToTwips(g.width(), tx),
            ui::PixelsToTwips(g.height(), ty)};
}

} // namespace

Frm1a::Frm1a(AppContext& app, QWidget* parent) : QvlMainForm(parent), m_app(app)
{
    setObjectName(QStringLiteral("Frm1a"));
    setWindowTitle(QStringLiteral("Добавление новой записи"));
    // A secondary window: the focus goes back to the window opened before it.
    setFocusPreviousOnUnload(true);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Frm1aClient"));
    setCentralWidget(client);

    P1c = new QLabel(QStringLiteral("Группа:"), client);
    P1c->setObjectName(QStringLiteral("P1c"));
    P1 = ui::NewGroupBox(QStringLiteral("P1"), client);
    P1c->setBuddy(P1);

    P3c = new QLabel(QStringLiteral("Заголовок:"), client);
    P3c->setObjectName(QStringLiteral("P3c"));
    P3 = new QLineEdit(client);
    P3->setObjectName(QStringLiteral("P3"));
    ui::PrepareLineBox(P3);
    P3c->setBuddy(P3);

    P4c = new QLabel(QStringLiteral("Текст:"), client);
    P4c->setObjectName(QStringLiteral("P4c"));
    P4 = new ui::NoteEdit(client);
    P4->setObjectName(QStringLiteral("P4"));
    P4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    P4->setTabChangesFocus(true);
    P4c->setBuddy(P4);

    // Plain text, so a caption (including a group name set from settings in formLoad) is never
    // read as rich text.
    for (QLabel* label : {P1c, P3c, P4c})
        label->setTextFormat(Qt::PlainText);

    K1 = new QPushButton(QStringLiteral("Добавить"), client);
    K1->setObjectName(QStringLiteral("K1"));
    F1 = new QCheckBox(QStringLiteral("и закрыть"), client);
    F1->setObjectName(QStringLiteral("F1"));
    F1->setChecked(true);
    F2 = new QCheckBox(QStringLiteral("Поверх всех"), client);
    F2->setObjectName(QStringLiteral("F2"));
    F2->setToolTip(QStringLiteral("Поверх всех окон"));

    placeTwips(P1c, kP1c);
    placeTwips(P1, kP1);
    placeTwips(P3c, kP3c);
    placeTwips(P3, kP3);
    placeTwips(P4c, kP4c);
    placeTwips(P4, kP4);
    placeTwips(K1, kK1);
    // F1 may not grow left past K1's right edge plus the gap.
    placeCheckBoxTwips(F1, kF1, K1->geometry().right() + 1 + kCheckBoxGapPx);
    placeCheckBoxTwips(F2, kF2);

    mnu1 = menuBar()->addMenu(QStringLiteral("Правка"));
    mnu1->setObjectName(QStringLiteral("mnu1"));
    mnu1->menuAction()->setObjectName(QStringLiteral("mnu1"));
    mnu1a = mnu1->addAction(QStringLiteral("Вставить дату и время (обычный формат)"));
    mnu1a->setObjectName(QStringLiteral("mnu1a"));
    mnu1b = mnu1->addAction(QStringLiteral("Вставить дату и время (для сортировки согл. хронологического порядка)"));
    mnu1b->setObjectName(QStringLiteral("mnu1b"));

    // Opening the menu can move the focus, so it is restored first. The stamp is inserted only
    // when the focus then lies inside this window, so it never lands in another window. yearFirst
    // selects the sortable format.
    const auto insertStamp = [this](bool yearFirst) {
        // Into the box of this window that has the focus; the menu does not keep it.
        if (QWidget* box = focusWidget())
            box->setFocus(Qt::OtherFocusReason);
        if (QApplication::focusWidget() && QApplication::focusWidget()->window() == this)
            ui::InsertTextAtCaret(ui::core::FormatDateTimeStamp(QStringLiteral("NOW"), yearFirst));
    };
    connect(mnu1a, &QAction::triggered, this, [insertStamp] { insertStamp(false); });
    connect(mnu1b, &QAction::triggered, this, [insertStamp] { insertStamp(true); });
    connect(K1, &QPushButton::clicked, this, &Frm1a::K1_Click);
    connect(F2, &QCheckBox::toggled, this, [this](bool on) { ui::SetTopMost(this, on); });

    // The filter on these three boxes is what routes Esc to ObrabotkaEscKey.
    for (QWidget* box : std::initializer_list<QWidget*>{P1, P3, P4})
        box->installEventFilter(this);

    const double tx = ui::TwipsPerPixelX(this);
    const double ty = ui::TwipsPerPixelY(this);
    // The menu bar's height is added because the design sizes cover only the client area.
    resize(ui::TwipsToPixels(kClientWidth, tx), ui::TwipsToPixels(kClientHeight, ty) + menuBar()->sizeHint().height());
}

void Frm1a::formLoad()
{
    applyMainBackColor({F1, F2});
    ui::SetTextMargins(P4, 3, 3, false);

    P1->clear();
    const store::GroupTable& groups = m_app.store().state().groupTable;
    // The list is filled only when the group table is open and has rows; the group can still be
    // typed in either case.
    if (groups.open && groups.rowCount() > 0)
        P1->addItems(groups.groups);

    Frm1* frm1 = m_app.mainWindow();
    const QString groupText = frm1 ? frm1->groupText() : QString();
    // The matching item becomes current, so that picking it from the list later is a change.
    P1->setCurrentIndex(P1->findText(groupText, Qt::MatchExactly | Qt::MatchCaseSensitive));
    P1->setEditText(groupText);
    P3->setText(frm1 ? frm1->titleText() : QString());
    // P4 starts empty and untouched, so that a double Esc there closes the window.

    // The client area's measures, at load and at every resize alike.
    m_textTop = kP4.y();
    // With the design values: bottom margin = 3510-1140-1845 = 525, button right = 6075-2880 =
    // 3195, gap = 3060-2985 = 75, close-box right = 6075-4770 = 1305.
    m_textBottomMargin = kClientHeight - kP4.y() - kP4.height();
    m_buttonRight = kClientWidth - kK1.x();
    m_buttonGap = kK1.y() - (kP4.y() + kP4.height());
    m_closeBoxRight = kClientWidth - kF1.x();

    if (m_app.settingValue(row::GroupName) == kTrue)
        P1c->setText(m_app.settingValue(row::GroupNameValue) + QLatin1Char(':'));

    if (frm1) {
        const ui::TwipRect outer = ui::OuterRectTwips(frm1);
        ui::MoveOuterTwips(this, outer.left, outer.top);
    }
    // The window is shown and the title focused only when a group is filled in.
    if (!P1->currentText().isEmpty()) {
        show();
        P3->selectAll();
        P3->setFocus(Qt::OtherFocusReason);
    }
}

void Frm1a::formActivate()
{
    // Only when unticked: the re-show after the flag change activates the window again.
    if (ui::MainWindowAlwaysOnTop() && !F2->isChecked())
        F2->setChecked(true);
}

void Frm1a::formResize()
{
    QWidget* client = centralWidget();
    if (!client || !P4)
        return;
    const double tx = ui::TwipsPerPixelX(this);
    const double ty = ui::TwipsPerPixelY(this);
    const int width = ui::PixelsToTwips(client->width(), tx);
    const int height = ui::PixelsToTwips(client->height(), ty);

    // Example at the design size of 6075 x 3510: height = 3510-1140-525-50 = 1795 and width =
    // 5975, with P4 placed at x 50. K1 then sits at x 2880, 75 twips below P4.
    const int textHeight = height - m_textTop - m_textBottomMargin - 50;
    const int textWidth = width - 100;
    // When the window is too small, P4 keeps its last geometry, and K1 still follows that
    // geometry.
    if (textHeight > 0 && textWidth > 0)
        placeTwips(P4, QRect(50, m_textTop, textWidth, textHeight));
    const QRect text = twipsOf(P4);
    const QRect button(width - m_buttonRight, text.y() + text.height() + m_buttonGap, kK1.width(), kK1.height());
    placeTwips(K1, button);
    // F1's bottom lines up with K1's bottom; F2 takes the same y on the left.
    const QRect closeBox(width - m_closeBoxRight, button.y() + button.height() - kF1.height(), kF1.width(),
                         kF1.height());
    placeCheckBoxTwips(F1, closeBox, K1->geometry().right() + 1 + kCheckBoxGapPx);
    placeCheckBoxTwips(F2, QRect(kF2.x(), closeBox.y(), kF2.width(), kF2.height()));
}

void Frm1a::formUnload()
{
    // Clearing here is what makes P4 start empty at the next load; formLoad refills only the group
    // and the title.
    P1->setEditText(QString());
    P3->clear();
    P4->clear();
}

bool Frm1a::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == P1 || watched == P3 || watched == P4))
        ObrabotkaEscKey();
    // Every event still goes to the base filter, Esc included.
    return QvlMainForm::eventFilter(watched, event);
}

void Frm1a::ObrabotkaEscKey()
{
    QWidget* box = focusWidget();
    // When the focus is outside the three boxes, the change check is skipped and the Esc still
    // counts.
    if (box != P1 && box != P3 && box != P4)
        box = nullptr;
    // An Esc in an edited box returns without updating the stored tick, so an earlier tick remains
    // and can still pair with a later Esc.
    if (box && ui::DataChanged(box))
        return;
    const qint64 now = sys::tickCountMs();
    // Example: an Esc at 1000 ms and another at 1400 ms gives 400 < 500, so the window closes. A
    // second Esc at 1600 ms instead stores 1600 and starts a new pair.
    if (m_lastEscTick && now - *m_lastEscTick < kDoubleEscMs) {
        ui::UnloadForm(this);
        return;
    }
    m_lastEscTick = now;
}

void Frm1a::K1_Click()
{
    const QString group = P1->currentText();
    const QString title = P3->text();
    const QString text = ui::GetText(P4);

    QStringList missing;
    // The field is named by the label's caption without its last character (the colon), so a
    // renamed group label is reported by its new name. The min(1, size) keeps an empty caption
    // from being chopped.
    if (group.isEmpty())
        missing.append(P1c->text().chopped(qMin<qsizetype>(1, P1c->text().size())));
    if (title.isEmpty())
        missing.append(QStringLiteral("Заголовок"));
    if (text.isEmpty())
        missing.append(QStringLiteral("Текст заметки"));
    if (!missing.isEmpty()) {
        ui::MsgBox(QStringLiteral("У вас не заполнены поля: ") + missing.join(QStringLiteral(", ")) +
                       QStringLiteral(".\r\n\r\nЗаполните указанные поля и повторите команду."),
                   ui::msg::Exclamation, QStringLiteral("Ошибка"));
        return;
    }

    const store::AddResult result = m_app.store().addNote(group, title, text);
    // On success with F1 ticked the window closes. Without F1, the title and text are cleared and
    // the group is kept for the next note.
    if (result == store::AddResult::Added && F1->isChecked()) {
        ui::UnloadForm(this);
    } else if (result == store::AddResult::Added) {
        P4->setFocus(Qt::OtherFocusReason);
        P3->clear();
        P4->clear();
    }
    // On a failure the typed note stays; the store has said what went wrong.
    refreshMainWindow();
}

void Frm1a::refreshMainWindow()
{
    Frm1* frm1 = m_app.mainWindow();
    if (!frm1)
        return;
    // The refill clears the main window's editors: an unsaved edit there is asked about first.
    if (!frm1->AskToSaveBeforeRefill())
        return;
    // If the user declines to save, the main window stays as it was. Otherwise its group filter is
    // restored from the store, the search is run again, the change flags are cleared and the
    // status line is redrawn.
    frm1->setGroupText(m_app.store().state().groupFilter);
    m_app.store().searchNotes(false);
    frm1->setGroupChanged(false);
    frm1->setEditorsChanged(false);
    frm1->updateStatusLine();
}

} // namespace qvl::shell
