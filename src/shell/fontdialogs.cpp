/*
 * Holds the program's font and colour dialogs and the helpers that read a control's font and
 * colours into them and write the answer back. RunFontDialog and ChooseColorDialog each build a
 * dialog on the heap, run it modally, read the answer only if the dialog was accepted and still
 * exists, and then delete it. A hook function, once set, answers in place of the user. The colour
 * dialog edits a copy of a run-wide array of 16 custom colours, and that copy is written back only
 * when a valid colour is confirmed. Colours cross this boundary as toolkit values, with red in the
 * low byte and blue in the third.
 */
#include "shell/fontdialogs.h"

#include "shell/fontsettings.h"
#include "ui/modal.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qvl::shell {

namespace {

struct NamedColour
{
    const char16_t* name;
    // A QRgb, so 0xRRGGBB, which is the reverse byte order of the toolkit values used elsewhere in
    // this file.
    QRgb rgb;
};

// The basic colours a font dialog offers for the text.
constexpr NamedColour kBasicColours[] = {
    {u"Черный", 0x000000},      {u"Бордовый", 0x800000},   {u"Зеленый", 0x008000},       {u"Оливковый", 0x808000},
    {u"Темно-синий", 0x000080}, {u"Фиолетовый", 0x800080}, {u"Сине-зеленый", 0x008080},  {u"Серый", 0x808080},
    {u"Серебряный", 0xC0C0C0},  {u"Красный", 0xFF0000},    {u"Лайм", 0x00FF00},          {u"Желтый", 0xFFFF00},
    {u"Синий", 0x0000FF},       {u"Фуксия", 0xFF00FF},     {u"Морская волна", 0x00FFFF}, {u"Белый", 0xFFFFFF},
};

// A 16×12 icon for list entries and custom boxes: the colour with a grey frame.
QIcon swatch(const QColor& colour)
{
    QPixmap pm(16, 12);
    pm.fill(colour);
    QPainter p(&pm);
    p.setPen(Qt::gray);
    // The width and height minus one keep the frame inside the pixmap, as a rectangle from (0,0)
    // to (15,11).
    p.drawRect(0, 0, pm.width() - 1, pm.height() - 1);
    return QIcon(pm);
}

// A function-local static that stays empty until SetFontDialogHook is called. Setting an empty
// function brings the real dialog back.
std::function<std::optional<FontChoice>(const FontChoice&)>& fontHook()
{
    static std::function<std::optional<FontChoice>(const FontChoice&)> hook;
    return hook;
}

std::function<std::optional<QColor>(ColorDialog&)>& colourHook()
{
    static std::function<std::optional<QColor>(ColorDialog&)> hook;
    return hook;
}

// All zeros, which fromToolkit reads as red, green and blue 0. The array lives for the run, and
// only ChooseColorDialog and ResetCustomColors write to it.
std::array<std::int32_t, 16>& customColours()
{
    static std::array<std::int32_t, 16> colours{}; // all black
    return colours;
}

// Unpacks a toolkit value. For example, 0x0080FF gives red 255, green 128 and blue 0. The top byte
// is ignored.
QColor fromToolkit(std::int32_t v)
{
    return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Qt's picker shows a custom-colour well of its own, with a label and an "add" button after it.
// Whatever is put there Qt saves in its own configuration file, so the three are hidden.
void hideQtCustomColours(QColorDialog* picker)
{
    // Child order matters here. The second QWellArray counts as the custom well, and only the
    // widgets after it are candidates for hiding.
    QWidget* well = nullptr;
    int wells = 0;
    for (QObject* o : picker->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        if (w->inherits("QWellArray")) {
            // Drops are turned off as well as the widget being hidden, so a colour cannot be
            // dragged into the hidden well.
            if (++wells == 2) {
                well = w;
                w->setAcceptDrops(false);
                w->hide();
            }
            continue;
        }
        // Widgets that come before the custom well are left alone.
        if (!well)
            continue;
        // Only a label whose buddy is the hidden well is hidden, so other labels stay.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() == well) {
            label->hide();
        } else if (qobject_cast<QPushButton*>(w)) {
            w->setEnabled(false);
            w->hide();
            break;
        }
    }
}

} // namespace

// The charset cannot be edited in this dialog. It is copied from the initial choice and handed
// back unchanged by choice().
FontDialog::FontDialog(const FontChoice& initial, QWidget* parent) : QDialog(parent), m_charset(initial.charset)
{
    setObjectName(QStringLiteral("FontDialog"));
    setWindowTitle(QStringLiteral("Шрифт"));

    m_font = new QFontDialog(this);
    m_font->setObjectName(QStringLiteral("fontPicker"));
    m_font->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_font->setWindowFlags(Qt::Widget);
    QFont start(initial.family);
    // A size of zero or less leaves the default size of the QFont.
    if (initial.pointSize > 0)
        start.setPointSizeF(initial.pointSize);
    start.setItalic(initial.italic);
    start.setUnderline(initial.underline);
    start.setStrikeOut(initial.strikeOut);
    // The weight is passed through as a number (100..900), so the face can start at any weight,
    // not just normal or bold.
    start.setWeight(QFont::Weight(initial.weight));
    m_font->setCurrentFont(start);
    // Esc and Enter inside the embedded dialog belong to this one.
    m_font->installEventFilter(this);

    auto* colourLabel = new QLabel(QStringLiteral("Цвет:"), this);
    colourLabel->setTextFormat(Qt::PlainText);
    m_colour = new QComboBox(this);
    m_colour->setObjectName(QStringLiteral("colourList"));
    colourLabel->setBuddy(m_colour);
    // The index of the entry that matches the initial colour. It stays -1 when no basic colour
    // matches.
    int current = -1;
    for (const NamedColour& c : kBasicColours) {
        const QColor colour = QColor::fromRgb(c.rgb);
        if (colour == initial.colour.toRgb())
            current = m_colour->count();
        m_colour->addItem(swatch(colour), QString::fromUtf16(c.name), colour);
    }
    // A colour outside the table gets its own entry at the end. For example, 0x123456 becomes
    // entry 16 and is selected.
    if (current < 0 && initial.colour.isValid()) {
        current = m_colour->count();
        m_colour->addItem(swatch(initial.colour), QStringLiteral("Другой"), initial.colour.toRgb());
    }
    // An invalid initial colour leaves current at -1, which clamps to 0, the first basic colour.
    m_colour->setCurrentIndex(std::max(current, 0));

    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(colourLabel);
    bottom->addWidget(m_colour);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_font);
    root->addLayout(bottom);
    // The picker is a QDialog that is embedded as a plain widget, so it is shown explicitly as
    // part of the layout.
    m_font->setVisible(true);
}

// Weight is returned as Qt's numeric weight. The colour is whatever the selected list entry
// stores, which may be the extra "Другой" entry.
FontChoice FontDialog::choice() const
{
    const QFont f = m_font->currentFont();
    FontChoice c;
    c.family = f.family();
    c.pointSize = f.pointSizeF();
    c.italic = f.italic();
    c.underline = f.underline();
    c.strikeOut = f.strikeOut();
    c.weight = int(f.weight());
    c.charset = m_charset;
    c.colour = m_colour->currentData().value<QColor>();
    return c;
}

bool FontDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses that reach the embedded picker are intercepted. Everything else goes to the
    // base filter.
    if (watched == m_font && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            reject();
            // Returning true keeps the picker from handling the key itself, which would close only
            // the embedded dialog.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// With a hook set, no dialog is built and the hook's answer is returned as it stands.
std::optional<FontChoice> RunFontDialog(const FontChoice& initial, QWidget* parent)
{
    if (const auto& hook = fontHook())
        return hook(initial);
    // On the heap: the owner may end while the dialog is open, and would delete it from under us.
    QPointer<FontDialog> dialog = new FontDialog(initial, parent);
    // ExecModal runs the loop. The dialog may be destroyed during it, and the QPointer then
    // becomes null.
    const bool accepted = ui::ExecModal(dialog) == QDialog::Accepted;
    std::optional<FontChoice> choice;
    // The choice is read only from a dialog that still exists and was accepted.
    if (dialog && accepted)
        choice = dialog->choice();
    // Deleting a null pointer is harmless, so this also covers a dialog that is already gone.
    delete dialog.data();
    return choice;
}

// An empty function passed in restores the real dialog.
void SetFontDialogHook(std::function<std::optional<FontChoice>(const FontChoice&)> hook)
{
    fontHook() = std::move(hook);
}

// Weight comes only from bold(), so it is either 700 or 400. A control with no stored fore colour,
// or one whose code does not resolve, starts as black.
FontChoice FontChoiceOf(const QWidget* control)
{
    const QFont f = ControlFont(control);
    FontChoice c;
    c.family = f.family();
    c.pointSize = f.pointSizeF();
    c.italic = f.italic();
    c.underline = f.underline();
    c.strikeOut = f.strikeOut();
    c.weight = f.bold() ? 700 : 400;
    c.charset = ControlCharset(control);
    c.colour = Qt::black;
    // Buttons and unclassified controls report no fore colour, so their choice always starts as
    // black.
    if (const std::optional<std::int32_t> fore = ControlForeColor(control)) {
        const QPalette palette = control ? QApplication::palette(control) : QApplication::palette();
        c.colour = ResolveToolkitColor(*fore, palette).value_or(QColor(Qt::black));
    }
    return c;
}

void ApplyFontChoice(QWidget* control, const FontChoice& choice)
{
    if (!control || choice.family.isEmpty())
        return;
    // Built afresh: a style name carried over would make Qt ignore weight and italic.
    QFont f(choice.family);
    // The size is floored to whole points, so 9.75 becomes 9. Zero or less keeps the size the
    // control already has.
    const int points = WholePoints(choice.pointSize);
    f.setPointSizeF(points > 0 ? points : ControlFont(control).pointSizeF());
    f.setItalic(choice.italic);
    f.setUnderline(choice.underline);
    f.setStrikeOut(choice.strikeOut);
    // Only 600, 700 and 800 count as bold. Both 500 and 900 give normal weight.
    f.setWeight(BoldFromWeight(choice.weight) ? QFont::Bold : QFont::Normal);
    SetControlFont(control, f);
    SetControlCharset(control, choice.charset);
    // The colour is written only to a control that already holds a stored fore colour.
    if (choice.colour.isValid() && ControlForeColor(control))
        SetControlForeColor(control, ToolkitColorOf(choice.colour));
}

void ChooseFontForControl(QWidget* control)
{
    if (!control)
        return;
    // The dialog is parented to the control's top-level window, so it opens in front of that
    // window.
    const std::optional<FontChoice> answer = RunFontDialog(FontChoiceOf(control), control->window());
    if (answer && !answer->family.isEmpty())
        ApplyFontChoice(control, *answer);
}

// The custom colours are copied into m_custom. The caller's array is changed only later, by
// ChooseColorDialog.
ColorDialog::ColorDialog(const QColor& start, const std::array<std::int32_t, 16>& custom, QWidget* parent)
    : QDialog(parent), m_custom(custom)
{
    setObjectName(QStringLiteral("ColorDialog"));
    setWindowTitle(QStringLiteral("Цвет"));

    // A native dialog would have no custom colours of the program's.
    m_picker = new QColorDialog(this);
    m_picker->setObjectName(QStringLiteral("colourPicker"));
    m_picker->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
    m_picker->setWindowFlags(Qt::Widget);
    // This is called before hideQtCustomColours, while the picker is still complete.
    m_picker->setCurrentColor(start);
    hideQtCustomColours(m_picker);

    auto* customLabel = new QLabel(QStringLiteral("Дополнительные цвета:"), this);
    customLabel->setTextFormat(Qt::PlainText);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // Sixteen checkable, auto-exclusive boxes, so at most one is checked. Clicking a box loads its
    // colour into the picker.
    for (int i = 0; i < int(m_boxes.size()); ++i) {
        auto* box = new QToolButton(this);
        box->setObjectName(QStringLiteral("custom%1").arg(i));
        box->setCheckable(true);
        box->setAutoExclusive(true);
        box->setIconSize(QSize(18, 14));
        box->setAccessibleName(QStringLiteral("Дополнительный цвет %1").arg(i + 1));
        connect(box, &QToolButton::clicked, this, [this, i] { chooseBox(i); });
        // Two rows of eight. For example, box 11 sits in row 1, column 3.
        grid->addWidget(box, i / 8, i % 8);
        m_boxes[std::size_t(i)] = box;
    }
    customLabel->setBuddy(m_boxes[0]);
    auto* add = new QPushButton(QStringLiteral("Добавить в набор"), this);
    add->setObjectName(QStringLiteral("addCustom"));
    connect(add, &QPushButton::clicked, this, &ColorDialog::addCustomColour);

    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(add);
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_picker);
    root->addWidget(customLabel);
    root->addLayout(grid);
    root->addLayout(bottom);
    m_picker->setVisible(true);
    refreshBoxes();
    // setChecked does not emit clicked, so the picker keeps the start colour and m_chosen stays 0.
    m_boxes[0]->setChecked(true);
}

QColor ColorDialog::currentColor() const
{
    return m_picker->currentColor();
}

void ColorDialog::setCurrentColor(const QColor& colour)
{
    m_picker->setCurrentColor(colour);
}

void ColorDialog::chooseBox(int index)
{
    m_chosen = index;
    // This replaces the picker's colour with the stored value of the box.
    setCurrentColor(fromToolkit(m_custom[std::size_t(index)]));
}

// The chosen slot gets the picker's colour as a toolkit value, and the selection moves on to the
// next slot.
void ColorDialog::addCustomColour()
{
    m_custom[std::size_t(m_chosen)] = ToolkitColorOf(currentColor());
    // The index wraps around, so after slot 15 the next slot is slot 0.
    m_chosen = (m_chosen + 1) % int(m_custom.size());
    // Checking the box here does not emit clicked, so the picker keeps the colour that was just
    // added.
    m_boxes[std::size_t(m_chosen)]->setChecked(true);
    refreshBoxes();
}

void ColorDialog::refreshBoxes()
{
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setIcon(swatch(fromToolkit(m_custom[i])));
}

// These are the values kept for the run. They change only when a colour dialog is confirmed.
const std::array<std::int32_t, 16>& CustomColors()
{
    return customColours();
}

void ResetCustomColors()
{
    customColours().fill(0);
}

std::int32_t ChooseColorDialog(QWidget* owner, std::int32_t initialColour, int flags)
{
    QColor start = Qt::black;
    // Without flag 1, or with an initial colour of -1, the dialog starts from black. A code that
    // cannot be resolved also starts from black.
    if ((flags & 1) && initialColour != -1) {
        const QPalette palette = owner ? QApplication::palette(owner) : QApplication::palette();
        start = ResolveToolkitColor(initialColour, palette).value_or(QColor(Qt::black));
    }
    // On the heap, as the font dialog.
    QPointer<ColorDialog> dialog =
        new ColorDialog(start, customColours(), owner ? owner->window() : QApplication::activeWindow());

    // The hook gets the dialog before it is shown. It may click boxes and set colours, and its
    // result is used as the answer.
    std::optional<QColor> answer;
    // If the hook deletes the dialog, the QPointer becomes null and the result is treated as
    // Cancel.
    if (const auto& hook = colourHook())
        answer = hook(*dialog);
    else if (ui::ExecModal(dialog) == QDialog::Accepted && dialog)
        answer = dialog->currentColor();

    // Colours added before Cancel are not kept.
    if (!dialog || !answer || !answer->isValid()) {
        delete dialog.data();
        return -1;
    }
    // The custom colours are copied back only here, after a valid colour has been confirmed.
    customColours() = dialog->customColours();
    delete dialog.data();
    // This is always in 0..0xFFFFFF, so it can never be mistaken for the -1 that means Cancel.
    return ToolkitColorOf(*answer);
}

// This replaces any earlier hook. An empty function brings back exec().
void SetColorDialogHook(std::function<std::optional<QColor>(ColorDialog&)> hook)
{
    colourHook() = std::move(hook);
}

} // namespace qvl::shell
