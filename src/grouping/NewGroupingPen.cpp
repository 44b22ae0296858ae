// The pen strokes of the workspace: the colour change on the pen page and
// the pen clean-up of the filter panel, both through the span table of the
// round pen.
#include "grouping/NewGrouping_F.h"

#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "grouping/NewGrouingUndo.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"

#include <QSpinBox>
#include <QToolButton>

bool TNewGroupingForm::AllocSpanTable(int rows)
{
    return penSpans.Alloc(rows);
}

void TNewGroupingForm::FreeSpanTable()
{
    penSpans.Free();
}

TPenWork TNewGroupingForm::penWork()
{
    TPenWork work;
    work.CleanUp = functionMode.GetMode() == fmFilter && UsingPenRemoveBtn->isChecked();
    work.Size = work.CleanUp ? RxSpinEdit2->value() : PenSize->value();
    work.Single = pen_sTOsBtn->isChecked();
    work.Source = sourceColor;
    work.Target = targetColor;
    work.Sources = &penSourceColors;
    work.ImageColors = &imageColors;
    work.FilterColor = filterColors.empty() ? 0 : filterColors.front();
    work.Image = imageBitmap.get();
    work.Backup = previewBackupBitmap.get();
    work.Preview = colorPreviewOn;
    work.Shown = [this](uint32_t c) {
        for (size_t i = 0; i < imageColors.size() && i < previewSelection.size(); ++i)
            if (imageColors[i] == c && previewSelection[i])
                return true;
        return false;
    };
    return work;
}

// A stroke starts only with a span table for the image; without one it is
// refused before any undo step is recorded.
void TNewGroupingForm::beginPenStroke(int x, int y, int undoKind)
{
    penStroking = false;
    if (!imageBitmap || !undo)
        return;
    if (!AllocSpanTable(imageBitmap->Height)) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("NewGroupingPen"), QStringLiteral("TNewGroupingForm::AllocSpanTable"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    // With the colour preview on the stroke changes the image behind it.
    RecordStep(undoKind, colorPreviewOn);
    penStroking = true;
    BeginPenStroke(x, y);
}

void TNewGroupingForm::BeginPenStroke(int x, int y)
{
    penSegment.SetFrom(QPoint(x, y));
    penSegment.SetTo(QPoint(x, y));
    PaintPenSegment();
    Image->Invalidate();
}

void TNewGroupingForm::ContinuePenStroke(Qt::KeyboardModifiers, int x, int y)
{
    if (!penStroking)
        return;
    penSegment.SetTo(QPoint(x, y));
    PaintPenSegment();
    Image->Invalidate();
    penSegment.SetFrom(QPoint(x, y));
}

QRect TNewGroupingForm::PaintPenSegment()
{
    if (!imageBitmap || penSpans.Rows() != imageBitmap->Height)
        return QRect();
    return penSpans.PaintSegment(penSegment, penWork());
}
