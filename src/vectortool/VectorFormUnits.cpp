// The vector tool window follows the canvas unit: the outline margin and
// the spray and motif gaps are typed and shown in it.
#include "vectortool/VectorForm.h"

#include "vectortool/VectorMotivePage.h"
#include "vectortool/VectorSprayPage.h"
#include "viewer/MainImage.h"

#include <QLabel>

void TVectorForm::UnitChanged(int unit)
{
    if (lbMargin)
        lbMargin->setText(TMainImageForm::UnitToText(unit));
    if (pnSpray && !pnSpray->isHidden())
        pnSpray->UnitChanged(unit);
    if (pnMotive && !pnMotive->isHidden())
        pnMotive->UnitChanged();
}
