#include "ui/formlayout.h"

#include "ui/twips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFont>
#include <QLabel>
#include <QWidget>

namespace qvl::ui {

namespace {

QAccessibleInterface* separatorAccessible(const QString& className, QObject* object)
{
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
    static const bool installed = [] {
        QAccessible::installFactory(separatorAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(objectName);
}

} // namespace qvl::ui
