#include "ui/formlayout.h"

#include "ui/twips.h"

#include <QFont>
#include <QLabel>
#include <QWidget>

namespace qvl::ui {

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

} // namespace qvl::ui
