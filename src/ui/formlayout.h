#pragma once

#include <QFrame>
#include <Qt>

class QComboBox;
class QFont;
class QLabel;
class QString;
class QWidget;

// Shared by the secondary windows, which are laid out in twips for one design font.
namespace qvl::ui {

// "MS Sans Serif" 8 pt at semi-condensed width: fontconfig gives DejaVu Sans for the face, which
// needs the narrower width to fit the places the windows were designed for.
QFont SecondaryWindowFont();

// Places a control at a rectangle given in twips of its window's screen.
void PlaceTwips(QWidget* control, int left, int top, int width, int height);

// A caption label: its text is shown as written, never read as rich text.
QLabel* NewLabel(const QString& objectName, const QString& text, QWidget* parent,
                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// A line that divides a window's controls. Assistive clients are told it is a separator; a plain
// frame reaches them as an unnamed frame, which a screen reader announces as a control.
class SeparatorLine : public QFrame
{
    Q_OBJECT
public:
    SeparatorLine(const QString& objectName, QWidget* parent);
};

// Gives a combo box a name of its own for assistive clients, with its text as its value. On Linux
// Qt reads a combo box by its current text, whatever name or label it has. Without a name the box
// is named by the label whose buddy it is, read when asked, so a renamed label renames the box.
// Call before the box is first shown.
void NameComboBox(QComboBox* box, const QString& name = QString());

} // namespace qvl::ui
