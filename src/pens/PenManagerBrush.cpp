// The brush line of the pen window: the Draw tool hands it one segment of a
// taper line at a time; it steps along the segment and stamps a dab of the
// pen kind at every step, on the active document's current layer.
//
// While a segment is drawn the document's bitmaps stay in line access, so
// that each dab's own begin and end do not set up and free the line buffers
// again.
#include "pens/PenManager.h"

#include "colour/Palette.h"
#include "foundation/Tablet.h"
#include "imaging/LineItr.h"
#include "imaging/UnionBitmap.h"
#include "pens/BrushDab.h"
#include "pens/BrushStamps.h"
#include "pens/PenHosts.h"
#include "pens/PenObject.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>

namespace {

// Holds line access on the view's bitmaps for the life of the object.
class LineAccessHold {
public:
    explicit LineAccessHold(VQLayerImage* view)
    {
        if (!view)
            return;
        for (TUnionBitmap* bitmap : { view->CurrentBitmap, view->CurrentMask, view->Mask.get() })
            if (bitmap && bitmap->BeginLineAccess())
                held_[count_++] = bitmap;
    }
    ~LineAccessHold()
    {
        while (count_ > 0)
            held_[--count_]->EndLineAccess();
    }
    LineAccessHold(const LineAccessHold&) = delete;
    LineAccessHold& operator=(const LineAccessHold&) = delete;

private:
    TUnionBitmap* held_[3] {};
    int count_ = 0;
};

} // namespace

void TPenManagerForm::DrawBrushLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, double startSize,
    double endSize, double t1, double t2, uint8_t index)
{
    Segment.X1 = x1;
    Segment.Y1 = y1;
    Segment.X2 = x2;
    Segment.Y2 = y2;
    const TTablet* tablet = Pen->Tablet;
    const TBrushLineEnds ends = BrushLineEnds(startSize, endSize, t1, t2, index, ColorSpread != 0, canvasDepth(),
        FirstColor, SecondColor, tablet != nullptr, tablet ? tablet->MaxNPressure : 0);
    Segment.Size = ends.StartSize;
    Segment.Value = ends.StartValue;
    DrawBrushSegment(ends.EndSize, ends.EndValue);
}

void TPenManagerForm::DrawBrushSegment(int32_t endSize, uint32_t endValue)
{
    fillChosenColours();
    {
        const LineAccessHold hold(PenCanvas ? PenCanvas->View() : nullptr);
        beginSegmentDabs();
        const struct SegmentEnd {
            TBrushDabWriter& writer;
            ~SegmentEnd() { writer.End(); }
        } segmentEnd { segmentDabs_ };
        ::DrawBrushSegment(Segment, endSize, endValue, DabCallback, DabCallbackData);
    }
    const bool suppressed = PenDrawTool && PenDrawTool->RepaintSuppressed();
    if (PaintSegments && !suppressed && PenCanvas) {
        const TBrushRect r = BrushSegmentRect(Segment, endSize);
        PenCanvas->RectPaint(r.Left, r.Top, r.Right, r.Bottom);
    }
}

void TPenManagerForm::DabStroke(const QPoint& from, const QPoint& to, bool first)
{
    const int32_t size = Pen ? Pen->GetPressureSize() : 1;
    Segment.X1 = from.x();
    Segment.Y1 = from.y();
    Segment.X2 = to.x();
    Segment.Y2 = to.y();
    // A point segment lays its dab only when it grows from a smaller size.
    Segment.Size = first ? 0 : size;
    Segment.Value = 0;
    DrawBrushSegment(size, 0);
}

void TPenManagerForm::DrawBrushDab(void* context, int32_t x, int32_t y, uint32_t value, int32_t size)
{
    auto* form = static_cast<TPenManagerForm*>(context);
    if (!form || !PenCanvas)
        return;
    PenCanvas->MirrorPoint(x, y);
    const int depth = form->canvasDepth();
    if (depth == 24) {
        const TPalette* palette = form->canvasPalette();
        if (!palette)
            return;
        const TTablet* tablet = form->Pen->Tablet;
        if (!form->ColorSpread)
            value = palette->GetColorRef(int(value & 0xFF));
        else if (tablet)
            value = SpreadColour(palette->GetColorRef(form->FirstColor), palette->GetColorRef(form->SecondColor), value,
                tablet->MaxNPressure);
        else
            value = palette->GetColorRef(form->FirstColor);
    } else if (depth != 8) {
        return;
    }
    switch (form->PenKind) {
    case pkNormal:
        form->set_brush_spread_pen(x, y, value, size);
        break;
    case pkCrayon:
        form->set_crayon_brush_spread_pen(x, y, value, size);
        break;
    case pkMask:
        form->set_brush_mask_pen(x, y, size);
        break;
    default:
        break;
    }
}

// The iterator for the view: the layer variants while a layer (with its
// mask) is current, the view-mask variants while the mask area is on.
LineItr* TPenManagerForm::makeIterator()
{
    VQLayerImage* view = PenCanvas ? PenCanvas->View() : nullptr;
    const bool maskArea = PenCanvas && PenCanvas->MaskArea() && view && view->Mask;
    if (view && view->CurrentMask)
        return maskArea ? new LineItr_Layer_Mask(view) : new LineItr_Layer(view);
    return maskArea ? new LineItr_Mask(view) : new LineItr(view);
}

// A writer that cannot begin is left idle: each dab then tries on its own
// and reports.
void TPenManagerForm::beginSegmentDabs()
{
    segmentDabs_.End();
    if (DabCallback != &TPenManagerForm::DrawBrushDab || !PenCanvas || !BrushStamps || !Pen)
        return;
    if (PenKind == pkMask) {
        VQLayerImage* view = PenCanvas->View();
        if (view && view->Mask && canvasDepth() != 0)
            segmentDabs_.BeginMask(*view->Mask, rzckDelete->isChecked());
        return;
    }
    if (PenKind != pkNormal && PenKind != pkCrayon)
        return;
    const int depth = canvasDepth();
    if (depth != 8 && depth != 24)
        return;
    LineIterator.reset(makeIterator());
    LineIterator->SetProtect(PenCanvas->ProtectColors());
    segmentDabs_.Begin(*LineIterator, chosenValid_ ? chosenColours_.data() : nullptr);
}

int32_t TPenManagerForm::set_brush_spread_pen(int32_t x, int32_t y, uint32_t value, int32_t size)
{
    if (segmentDabs_.Active()) {
        segmentDabs_.Brush(*BrushStamps, Pen->Shape, size, x, y, int32_t(value));
        return 1;
    }
    LineIterator.reset(makeIterator());
    TDabSettings settings;
    settings.Stamps = BrushStamps.get();
    settings.Shape = Pen->Shape;
    settings.Protect = PenCanvas && PenCanvas->ProtectColors();
    settings.ChosenColours = chosenValid_ ? chosenColours_.data() : nullptr;
    if (PaintBrushDab(*LineIterator, x, y, int32_t(value), size, settings))
        return 1;
    reportNoMemory("TPenManagerForm::set_brush_spread_pen", __LINE__);
    return 0;
}

int32_t TPenManagerForm::set_crayon_brush_spread_pen(int32_t x, int32_t y, uint32_t value, int32_t size)
{
    if (segmentDabs_.Active()) {
        segmentDabs_.Crayon(*BrushStamps, Pen->Shape, size, x, y, int32_t(value), CrayonThreshold(CrayonDensity, size));
        return 1;
    }
    LineIterator.reset(makeIterator());
    TDabSettings settings;
    settings.Stamps = BrushStamps.get();
    settings.Shape = Pen->Shape;
    settings.Protect = PenCanvas && PenCanvas->ProtectColors();
    settings.ChosenColours = chosenValid_ ? chosenColours_.data() : nullptr;
    if (PaintCrayonDab(*LineIterator, x, y, int32_t(value), size, CrayonThreshold(CrayonDensity, size), settings))
        return 1;
    reportNoMemory("TPenManagerForm::set_crayon_brush_spread_pen", __LINE__);
    return 0;
}

void TPenManagerForm::set_brush_mask_pen(int32_t x, int32_t y, int32_t size)
{
    VQLayerImage* view = PenCanvas ? PenCanvas->View() : nullptr;
    if (!view || !view->Mask)
        return;
    if (segmentDabs_.MaskActive()) {
        segmentDabs_.Mask(*BrushStamps, Pen->Shape, size, x, y);
        return;
    }
    if (!PaintMaskDab(*view->Mask, x, y, size, *BrushStamps, Pen->Shape, rzckDelete->isChecked()))
        reportNoMemory("TPenManagerForm::set_brush_mask_pen", __LINE__);
}
