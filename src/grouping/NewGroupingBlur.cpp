// The blur and outline step: the dialog softens the working image, and an
// accepted result replaces the working image and the halftone source in one
// undo step.
#include "grouping/NewGrouping_F.h"

#include "effects/blurControl_F.h"
#include "foundation/WaitCursor.h"
#include "grouping/ColorGrouping.h"
#include "grouping/NewGrouingUndo.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"
#include "views/VQStretchImage.h"

#include <QToolButton>

void TNewGroupingForm::wireFileAndBlur()
{
    blurButton->setEnabled(true);
    blurButton->setToolTip(QString());
    connect(blurButton, &QToolButton::clicked, this, &TNewGroupingForm::blurButtonClick);
}

void TNewGroupingForm::blurButtonClick()
{
    if (!imageBitmap || !undo)
        return;
    LeaveFunctionMode();
    functionMode.SetMode(fmOpened);
    TblurControlForm dialog(this);
    dialog.SetImage(*imageBitmap);
    const bool accepted = ExecModal(dialog) == QDialog::Accepted && dialog.Result == 1;
    if (accepted) {
        TWaitCursor wait;
        RecordStep(NewGrouingUndo::kBlur, false);
        TSarvikBitmap& after = *dialog.afterImage->Bitmap;
        for (TUnionBitmap* bitmap : { halftoneSourceBitmap.get(), imageBitmap.get() }) {
            if (bitmap->UndoManager)
                bitmap->UndoManager->CaptureTileRange(0, 0, bitmap->Width - 1, bitmap->Height - 1);
            bitmap->DrawSarvik(0, 0, after, 0, 0, bitmap->Width, bitmap->Height, gdi::SRCCOPY);
        }
        Image->Invalidate();
        halftoneSourceBitmap->CopyTilesFrom(*imageBitmap, gdi::SRCCOPY);
        halftoneSourceReady = true;
        // A grouping result shown before is gone: grouping comes first again.
        showGroupedLook(false);
    } else if (!halftoneSourceReady) {
        halftoneSourceReady = SoftenImage(*originalBitmap, *halftoneSourceBitmap);
    }
    functionMode.SetMode(fmNone);
}
