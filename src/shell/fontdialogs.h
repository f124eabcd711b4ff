#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QColorDialog;
class QComboBox;
class QFontDialog;
class QToolButton;

// The font and colour dialogs of the program. Both are modal and parented to the window that asks,
// so that they never open behind a topmost main window. Each has a test seam that takes the place
// of the user.
namespace qvl::shell {

// What the font dialog starts from and gives back.
struct FontChoice
{
    QString family;
    double pointSize = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int weight = 400; // 100..900
    int charset = 204;
    QColor colour = Qt::black;

    bool operator==(const FontChoice&) const = default;
};

// Qt's font dialog has no text colour: this one embeds it (its effects give underline and
// strikeout) beside a colour list of the 16 basic colours and the current one.
class FontDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FontDialog(const FontChoice& initial, QWidget* parent = nullptr);

    FontChoice choice() const;
    QFontDialog* fontPicker() const { return m_font; }
    QComboBox* colourList() const { return m_colour; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFontDialog* m_font = nullptr;
    QComboBox* m_colour = nullptr;
    int m_charset = 204;
};

// The dialog's answer: the user's choice, or nothing for Cancel.
std::optional<FontChoice> RunFontDialog(const FontChoice& initial, QWidget* parent);
// Test seam: when set, it answers in place of the dialog and is given the initial values.
void SetFontDialogHook(std::function<std::optional<FontChoice>(const FontChoice& initial)> hook);

// The dialog's initial values for a control: its font, bold as weight 700, and its text colour.
FontChoice FontChoiceOf(const QWidget* control);
// Sets a confirmed choice on the control: a font built afresh from the face, whole points, the
// three effects and bold for weights 600-800; the character set; the text colour where the control
// has one. An empty face changes nothing.
void ApplyFontChoice(QWidget* control, const FontChoice& choice);
// Opens the font dialog for the control and applies the answer; Cancel changes nothing.
void ChooseFontForControl(QWidget* control);

// The colour dialog: Qt's colour picker with the program's own row of 16 custom colours. Qt's own
// custom colours are hidden and never set, since Qt keeps those in a configuration file of its own.
class ColorDialog : public QDialog
{
    Q_OBJECT
public:
    ColorDialog(const QColor& start, const std::array<std::int32_t, 16>& customColours, QWidget* parent = nullptr);

    QColor currentColor() const;
    void setCurrentColor(const QColor& colour);
    const std::array<std::int32_t, 16>& customColours() const { return m_custom; }
    // "Добавить в набор": the current colour into the chosen custom box, then the next box is chosen.
    void addCustomColour();
    QColorDialog* picker() const { return m_picker; }
    QToolButton* customBox(int index) const { return m_boxes.at(std::size_t(index)); }

private:
    void chooseBox(int index);
    void refreshBoxes();

    QColorDialog* m_picker = nullptr;
    std::array<QToolButton*, 16> m_boxes{};
    std::array<std::int32_t, 16> m_custom{};
    int m_chosen = 0;
};

// The 16 custom colours of the colour dialog (toolkit values), black at program start, kept for
// the run and never stored.
const std::array<std::int32_t, 16>& CustomColors();
void ResetCustomColors();
// The colour dialog: the chosen colour as a toolkit value, or -1 for Cancel. With flag 1 it starts
// from initialColour (a system colour is resolved first). The custom colours are taken back only
// when the dialog is confirmed.
std::int32_t ChooseColorDialog(QWidget* owner, std::int32_t initialColour, int flags);
// Test seam: called in place of exec() with the dialog ready to be shown; it may work the dialog
// as a user would, and returns the chosen colour or nothing for Cancel.
void SetColorDialogHook(std::function<std::optional<QColor>(ColorDialog& dialog)> hook);

} // namespace qvl::shell
