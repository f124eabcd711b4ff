/*
 * Builds the pieces the secondary windows share: their design font, placement in twips, plain-text
 * caption labels and two accessibility factories. Each factory answers for one kind of widget and
 * returns nullptr for every other object. The separator factory is installed the first time a
 * SeparatorLine is constructed, and the combo box factory the first time NameComboBox is called.
 * The combo box interface reads its name when asked, from the given accessible name or else from
 * the buddy label, so a name changed later is picked up.
 */
#include "ui/formlayout.h"

#include "ui/twips.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace qvl::ui {

namespace {

QAccessibleInterface* separatorAccessible(const QString& className, QObject* object)
{
    // Matches the exact class name that Q_OBJECT gives SeparatorLine, so the static_cast below
    // only ever sees a SeparatorLine, which is a QWidget.
    if (className != QLatin1String("qvl::ui::SeparatorLine"))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Separator);
}

} // namespace

QFont SecondaryWindowFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setStretch(QFont::SemiCondensed);
    return f;
}

// Each axis uses its own twips-per-pixel ratio, and width and height are converted on their own
// rather than from the right and bottom edges.
void PlaceTwips(QWidget* control, int left, int top, int width, int height)
{
    const double tx = TwipsPerPixelX(control);
    const double ty = TwipsPerPixelY(control);
    control->setGeometry(TwipsToPixels(left, tx), TwipsToPixels(top, ty), TwipsToPixels(width, tx),
                         TwipsToPixels(height, ty));
}

QLabel* NewLabel(const QString& objectName, const QString& text, QWidget* parent, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    return label;
}

SeparatorLine::SeparatorLine(const QString& objectName, QWidget* parent) : QFrame(parent)
{
    // The lambda runs once, on the first construction, so the factory is not installed again for
    // each separator.
    static const bool installed = [] {
        QAccessible::installFactory(separatorAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(objectName);
}

namespace {

const char* const kNamedComboBox = "qvlNamedComboBox";

// The text of the label that names `box` (its buddy), as a screen reader would say it.
QString BuddyLabelText(const QComboBox* box)
{
    // Scans every label of the box's window on each call and takes the first whose buddy is this
    // box; with no such label the name is empty.
    for (const QLabel* label : box->window()->findChildren<QLabel*>()) {
        if (label->buddy() == box)
            return QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label))->text(QAccessible::Name);
    }
    return QString();
}

// A combo box as Qt presents it (its list and, when editable, its line edit as children; opening
// and closing the list as its action), except that its name is the one it was given, or else its
// label's.
class NamedComboBoxAccessible : public QAccessibleWidget
{
public:
    // Takes over the ComboBox role; the overrides below give back the children, state and actions
    // that role needs.
    explicit NamedComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(object()); }

    // Child 0 is always the popup list view; child 1, the line edit, exists only while the box is
    // editable, so the count follows setEditable.
    int childCount() const override { return box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    // Only the line edit is hit-tested: a point inside it, mapped from global coordinates, returns
    // child 1, and any other point, the list included, gives nullptr.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QLineEdit* edit = box()->isEditable() ? box()->lineEdit() : nullptr;
        if (edit && edit->rect().contains(edit->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }
    // The line edit never has the focus itself (the box is its focus proxy), yet it is where the
    // caret is.
    QAccessibleInterface* focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString given = box()->accessibleName();
            // A non-empty given name wins; an empty one falls back to the buddy label, read afresh
            // each time, so renaming that label renames the box.
            return given.isEmpty() ? BuddyLabelText(box()) : given;
        }
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded mirrors whether the popup list is currently visible, which is also what
        // doAction toggles on.
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        // Both action names toggle the popup: they hide it when it is open and show it when it is
        // closed.
        if (action != showMenuAction() && action != pressAction())
            return;
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* namedComboBoxAccessible(const QString& className, QObject* object)
{
    // Only boxes flagged by NameComboBox get this interface; any other combo box keeps Qt's
    // default.
    if (className != QLatin1String("QComboBox") || !object->property(kNamedComboBox).toBool())
        return nullptr;
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new NamedComboBoxAccessible(box) : nullptr;
}

} // namespace

void NameComboBox(QComboBox* box, const QString& name)
{
    // The comma expression installs the factory on the first call only; later calls just flag and
    // name the box.
    static const bool installed = (QAccessible::installFactory(namedComboBoxAccessible), true);
    (void)installed;
    // The flag must be set before assistive clients first ask for the box, since the factory is
    // consulted only when an interface is created.
    box->setProperty(kNamedComboBox, true);
    box->setAccessibleName(name);
}

} // namespace qvl::ui
