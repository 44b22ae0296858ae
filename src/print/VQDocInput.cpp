/*
 * Draws, edits and stores a framed field split into a caption part and a nested value element.
 * Painting draws the frame and caption here and leaves the rest to Value, whose Rect is counted
 * from this element's own corner. A drag of the divider goes through HitHandle, BeginTrack, Track
 * and EndTrack: the moving position lives in DragSplit and reaches Split at the end, after which
 * the value is laid out again. In the file, the value follows its owner's fields as a kind, a
 * rectangle and its own data.
 */
#include "print/VQDocInput.h"

#include "imaging/SarvikBitmap.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"
#include "print/VQDocEdit.h"
#include "print/VQDocImage.h"
#include "print/VQDocSheet.h"

VQDocInput::VQDocInput(VQDocObject* owner, uint8_t align, uint8_t editable, int32_t split, const QByteArray& caption,
    uint8_t direction, uint32_t lineColor, const TDocRect& rect)
    : VQDocText(owner, dkInput, rect, align), Direction(direction), LineColor(lineColor), Editable(editable),
      Caption(caption), Split(split)
{
    const int32_t w = rect.Width();
    const int32_t h = rect.Height();
    // The value gets what the caption leaves. For a 200 by 40 rectangle with Direction 0 and Split
    // 60 that is { 60, 0, 200, 40 }, wherever the field stands on the sheet.
    const TDocRect value = Direction != 0 ? TDocRect { 0, Split, w, h } : TDocRect { Split, 0, w, h };
    Value = std::make_unique<VQDocEdit>(this, 4, QByteArray(), value);
}

TDocRect VQDocInput::captionArea(const TDocRect& r) const
{
    // A Split of 0 gives the caption the full height or width, so the dividing line drawn from
    // this area falls on the far edge of the frame.
    if (above()) {
        const int32_t s = Split != 0 ? Split : r.Height();
        return { r.Left, r.Top, r.Right, r.Top + s };
    }
    const int32_t s = Split != 0 ? Split : r.Width();
    return { r.Left, r.Top, r.Left + s, r.Bottom };
}

// In this case drawFrame leaves the caption out and PaintContent writes it after the picture,
// which would otherwise cover it.
bool VQDocInput::captionOnPicture() const { return Value && Value->Kind == dkImage && Editable == 2; }

void VQDocInput::drawFrame(QPainter& dc, const TDocRect& r) const
{
    const QColor c = DocColor(LineColor);
    DrawFrame(dc, r, c);
    const TDocRect area = captionArea(r);
    if (above())
        DrawLine(dc, { r.Left, area.Bottom }, { r.Right, area.Bottom }, c);
    else
        DrawLine(dc, { area.Right, r.Top }, { area.Right, r.Bottom }, c);
    if (!captionOnPicture())
        DrawText(dc, DrawFont(), Caption, Align, area);
    DrawOwnBorder(dc, r);
}

void VQDocInput::PaintPage(QPainter& dc)
{
    drawFrame(dc, PageRect());
    if (Value)
        Value->PaintPage(dc);
}

void VQDocInput::DrawMarks(QPainter& dc, const TDocRect& r)
{
    DrawEightMarks(dc, r);
    if (above())
        DrawHandleMark(dc, (r.Left + r.Right) / 2, r.Top + Split);
    else
        DrawHandleMark(dc, r.Left + Split, (r.Top + r.Bottom) / 2);
}

void VQDocInput::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    // The value is passed as not selected even when this element is, so the selection belongs to
    // the field as a whole.
    if (Value)
        Value->PaintDesign(dc, view, false);
    // Drawn after the value, so the frame lines and the caption end up on top of it; PaintPage
    // uses the opposite order.
    drawFrame(dc, ViewRect(view));
}

void VQDocInput::PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
    const ViewStatus& view)
{
    if (!Value)
        return;
    Value->PaintContent(context, dc, language, selected, printing, view);
    // The cast holds because captionOnPicture has just checked the kind. Without a loaded picture
    // the caption is not written here.
    if (captionOnPicture() && static_cast<VQDocImage*>(Value.get())->Picture)
        DrawText(dc, DrawFont(), Caption, Align, captionArea(ViewRect(view)));
}

bool VQDocInput::PtIn(int32_t x, int32_t y)
{
    if (!VQDocElement::PtIn(x, y))
        return false;
    // Updated on a hit only; after a miss InCaption still describes the last point that hit.
    InCaption = above() ? (y - Rect.Top < Split) : (x - Rect.Left < Split);
    return true;
}

uint8_t VQDocInput::HitHandle(int32_t x, int32_t y)
{
    const TDocRect& r = Rect;
    // The divider handle is tested before the handles of the base class, so it wins where their
    // windows overlap.
    if (above()) {
        if (InHandleWindow((r.Left + r.Right) / 2, x) && InHandleWindow(r.Top + Split, y))
            return hcSplitHorizontal;
    } else if (InHandleWindow(r.Left + Split, x) && InHandleWindow((r.Top + r.Bottom) / 2, y)) {
        return hcSplitVertical;
    }
    return VQDocElement::HitHandle(x, y);
}

void VQDocInput::BeginTrack(int32_t x, int32_t y)
{
    // Starting from the current Split means that a release without any movement leaves the divider
    // where it was.
    DragSplit = Split;
    VQDocElement::BeginTrack(x, y);
}

void VQDocInput::Track(int32_t x, int32_t y)
{
    // The divider is held inside the rectangle. With Left 100 and Right 300, x 350 gives 200 and x
    // 80 gives 0.
    if (HandleCode == hcSplitVertical)
        DragSplit = x < Rect.Left ? 0 : std::min(x, Rect.Right) - Rect.Left;
    else if (HandleCode == hcSplitHorizontal)
        DragSplit = y < Rect.Top ? 0 : std::min(y, Rect.Bottom) - Rect.Top;
    else
        VQDocElement::Track(x, y);
}

void VQDocInput::EndTrack()
{
    if (HandleCode == hcSplitVertical || HandleCode == hcSplitHorizontal)
        Split = DragSplit;
    else
        VQDocElement::EndTrack();
    // Needed after either kind of drag, since a new Rect changes the value's size just as a new
    // Split does.
    placeValue();
}

void VQDocInput::placeValue()
{
    if (!Value)
        return;
    const int32_t w = Rect.Width();
    const int32_t h = Rect.Height();
    Value->Rect = Direction != 0 ? TDocRect { 0, Split, w, h } : TDocRect { Split, 0, w, h };
}

void VQDocInput::DrawTracking(QPainter& dc, const ViewStatus& view)
{
    VQDocElement::DrawTracking(dc, view);
    const TDocRect& t = TrackRect;
    // While the divider itself is dragged the line follows DragSplit; during a move or resize it
    // keeps the settled Split.
    const int32_t s = HandleCode == hcSplitVertical || HandleCode == hcSplitHorizontal ? DragSplit : Split;
    TDocPoint a, b;
    if (above())
        a = view.ToScreen({ t.Left, t.Top + s }), b = view.ToScreen({ t.Right, t.Top + s });
    else
        a = view.ToScreen({ t.Left + s, t.Top }), b = view.ToScreen({ t.Left + s, t.Bottom });
    DrawInvertLine(dc, { a.x, a.y }, { b.x, b.y });
}

bool VQDocInput::LoadFromFile(TFstReader& file, uint32_t version)
{
    ReadTextPart(file);
    LineColor = file.u32();
    Direction = file.u8();
    file.string(Caption);
    Split = file.i32();
    Editable = file.u8();
    const uint8_t kind = file.u8();
    const TDocRect rect = file.rect();
    // The kind is checked before anything is created, so a nested element can only be one of these
    // six.
    if (!file.ok()
        || (kind != dkColorChip && kind != dkNumber && kind != dkFormula && kind != dkDate && kind != dkEdit
            && kind != dkImage))
        return false;
    std::unique_ptr<VQDocElement> value = CreateDocElement(kind, this, rect);
    if (!value || !value->LoadFromFile(file, version))
        return false;
    // Replaced only after the new value has loaded completely. A failed read keeps the old Value,
    // although the plain fields above are already overwritten.
    Value = std::move(value);
    return file.ok();
}

bool VQDocInput::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.u32(LineColor);
    file.u8(Direction);
    file.string(Caption);
    file.i32(Split);
    file.u8(Editable);
    // LoadFromFile expects a value after these fields, so a field without one counts as a failed
    // save.
    if (!Value)
        return false;
    file.u8(Value->Kind);
    file.rect(Value->Rect);
    return Value->SaveToFile(file) && file.ok();
}
