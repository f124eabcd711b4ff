#include "ui/formlayout.h"

#include "ui/twips.h"

#include <QFont>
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

} // namespace qvl::ui
