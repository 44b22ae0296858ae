// The reproportion runs on the canvas: RECT cuts the selection, scales it
// (nearest pixel on 256 colours, the kit's smooth resize on full colour) and
// writes it at the new rectangle with the work area following; PULL and
// PERSP rework the selection's rectangle. Each run is one history step, and
// a failure after the step was recorded takes it back whole.
#include "selection/ReproForm.h"

#include "colour/Palette.h"
#include "foundation/ErrorLog.h"
#include "foundation/WaitCursor.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "selection/Reproportion.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int OutOfImageText = 20;

TileRect unite(const TileRect& a, const TileRect& b)
{
    return TileRect { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

// Right and bottom are exclusive, so they are cut at Width and Height themselves. A rectangle
// wholly off the image comes out with a width or height of zero or less, which TReproPlane::Create
// refuses, so that TPlaneRun::read() fails.
TileRect clip(const TileRect& r, const TUnionBitmap& image)
{
    return TileRect { std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, image.Width),
        std::min(r.bottom, image.Height) };
}

// Built from width and height because QRect's own right() and bottom() name the last pixel, one
// less than TileRect's.
QRect toQRect(const TileRect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// ---- buffers and previews ---------------------------------------------------------------------------

bool TReproForm::SetReproImage()
{
    // The sizes are zeroed first, so hasArea() is false both without a work area and after a
    // failed read. Having no work area is not a failure: the result is true, with empty
    // rectangles. After a failed read newRect and pullPoints keep their former values.
    orgRect = TileRect {};
    orgWidth = orgHeight = 0;
    VQWorkArea* area = canvas_ ? canvas_->WorkArea.get() : nullptr;
    if (area && area->Mask && !area->Bounds.isEmpty()) {
        const QRect b = area->Bounds;
        if (!ReadSelectionSource(*canvas_, b, Cut)) {
            fail("TReproForm::initWindowBitmap", __LINE__);
            return false;
        }
        // Exclusive edges: a work area starting at 5 and 10 wide gives right = 15, where b.right()
        // would be 14.
        orgRect = TileRect { b.left(), b.top(), b.left() + b.width(), b.top() + b.height() };
        orgWidth = b.width();
        orgHeight = b.height();
    }
    newRect = orgRect;
    newWidth = orgWidth;
    newHeight = orgHeight;
    // The corners run clockwise from the top left, an order that pull_image_repro and ReproPull's
    // four edges depend on. They sit on the exclusive right and bottom edges, so unmoved corners
    // span the whole selection.
    pullPoints[0] = QPoint(orgRect.left, orgRect.top);
    pullPoints[1] = QPoint(orgRect.right, orgRect.top);
    pullPoints[2] = QPoint(orgRect.right, orgRect.bottom);
    pullPoints[3] = QPoint(orgRect.left, orgRect.bottom);
    return true;
}

void TReproForm::HideSubView()
{
    if (!canvas_)
        return;
    canvas_->iMainImage->SetSubVisible(false);
    canvas_->iMainImage->SetSubEnabled(false);
}

void TReproForm::ResetRectPreview()
{
    // Besides restoring the starting size, this hands the unscaled cut to the view, still hidden.
    // MoveRectCorner then only has to stretch what is loaded.
    newRect = orgRect;
    newWidth = orgWidth;
    newHeight = orgHeight;
    if (!canvas_ || !hasArea())
        return;
    VQLayerImage* view = canvas_->iMainImage;
    view->SetSubEnabled(true);
    view->SetSubVisible(false);
    TFloatPiece piece;
    if (!BuildMirrorImage(Cut, 0, psOff, piece) || !ShowFloatPiece(*canvas_, piece, orgRect.left, orgRect.top))
        fail("TReproForm::initSubBitmap", __LINE__);
}

// The arrow keys' preview: the unscaled cut shown scaled into the new
// rectangle by the view.
void TReproForm::MoveRectCorner(int32_t x, int32_t y)
{
    if (mode != 0 || !canvas_)
        return;
    VQLayerImage* view = canvas_->iMainImage;
    const TUnionBitmap& image = *view->CurrentBitmap;
    newRect = ReproMoveCorner(x, y, orgRect, image.Width, image.Height);
    newWidth = newRect.right - newRect.left;
    newHeight = newRect.bottom - newRect.top;
    ShowNewSize();
    // The arrow keys can bring a side to zero on the way past the fixed edge. The fields show that
    // size, but there is nothing to draw, so the view is left as it was.
    if (newWidth == 0 || newHeight == 0 || !view->SubBitmap)
        return;
    view->SubRect = toQRect(newRect);
    view->setSubPaintType(1);
    // Going from 100 to 150 wide gives a ratio of 1.5. The ratio is measured from the original
    // size and the cut is not resampled, so repeated key presses do not add up any loss.
    view->setSubPaintRatio(double(newWidth) / orgWidth, double(newHeight) / orgHeight);
    view->SetSubVisible(true);
    view->Invalidate();
    paintedRect = newRect;
}

// The typed size shown before the run: over the larger of the two sizes the
// background, in the new size's corner the scaled cut over the design.
void TReproForm::PreviewRun()
{
    if (!canvas_ || !hasArea())
        return;
    ReadNewSize();
    newRect.right = newRect.left + newWidth;
    newRect.bottom = newRect.top + newHeight;
    // The bounds check comes first because it also reports the problem and puts the starting size
    // back. A size of zero ends the preview without a message.
    if (CheckImageBounds() || newWidth == 0 || newHeight == 0)
        return;
    VQLayerImage* view = canvas_->iMainImage;
    TUnionBitmap& image = *view->CurrentBitmap;
    view->SetSubEnabled(true);
    view->SetSubVisible(false);
    TMoveCopySource scaled;
    TFloatPiece piece;
    const int bytes = Cut.Bytes();
    // Holds the design at the new rectangle in rows without padding. It shows through wherever the
    // scaled shape has no pixel.
    std::vector<uint8_t> under(size_t(newWidth) * size_t(newHeight) * size_t(bytes));
    if (!ReproScaleCut(Cut, newWidth, newHeight, scaled)
        || !piece.Create(std::max(orgWidth, newWidth), std::max(orgHeight, newHeight), Cut.Bpp, Cut.Background, false)
        || !image.GetRect(under.data(), newWidth * bytes, newRect.left, newRect.top, newRect.right, newRect.bottom)) {
        fail("TReproForm::PreviewRun", __LINE__);
        return;
    }
    // On 256 colours the background is index 1 in a single byte. On full colour the bytes go out
    // from the highest of the three down, the order in which the pixels are stored here.
    const uint32_t bg = Cut.Bpp == 8 ? 1u : canvas_->BackgroundColorFor(24);
    const uint8_t background[3] = { Cut.Bpp == 8 ? uint8_t(bg) : uint8_t(bg >> 16), uint8_t(bg >> 8), uint8_t(bg) };
    std::fill(piece.Mask.begin(), piece.Mask.end(), 0);
    // A 100 x 80 selection typed as 60 x 120 gives a piece of 100 x 120. Columns 0 to 59 take the
    // scaled cut or the design under it, and columns 60 to 99 take the background, covering the
    // old picture, which the preview does not erase from the image.
    for (int32_t i = 0; i < piece.Height; ++i)
        for (int32_t j = 0; j < piece.Width; ++j) {
            const uint8_t* value = background;
            if (i < newHeight && j < newWidth)
                value = scaled.IsInside(i, j) ? scaled.Pixel(i, j)
                                              : under.data() + (size_t(i) * size_t(newWidth) + size_t(j)) * size_t(bytes);
            std::memcpy(piece.Pixel(i, j), value, size_t(bytes));
        }
    if (!ShowFloatPiece(*canvas_, piece, newRect.left, newRect.top)) {
        fail("TReproForm::PreviewRun", __LINE__);
        return;
    }
    view->setSubPaintType(0);
    view->SetSubVisible(true);
    view->Invalidate();
    paintedRect = newRect;
}

// ---- RECT ---------------------------------------------------------------------------------------------

void TReproForm::rzbtnRectRunClick()
{
    if (!hasArea())
        return;
    ReadNewSize();
    rect_repro();
    // A successful run ends in ResetRectPreview, which enables the sub view again, so it is
    // switched off here when RECT is not the chosen mode.
    if (!rzbtRect->isChecked())
        HideSubView();
}

// True means the new rectangle does not fit and the caller must stop. By then the message has been
// shown and newRect, newWidth and newHeight are back at the starting size, so a caller must not go
// on with values it took earlier. Needs canvas_ to be set. Only the right and bottom edges are
// tested.
bool TReproForm::CheckImageBounds()
{
    const TUnionBitmap& image = *canvas_->iMainImage->CurrentBitmap;
    // 1 is too wide, 2 too high, 3 both. The side that fits is reported at the image's own size:
    // on an 800 x 600 image, a rectangle reaching to 900 and 500 gives 1 and the text 900 x 600.
    const int over = (image.Width < newRect.right) + 2 * (image.Height < newRect.bottom);
    if (over == 0)
        return false;
    const int32_t x = over == 2 ? image.Width : newRect.right, y = over == 1 ? image.Height : newRect.bottom;
    const double d = dpi();
    QString size;
    // UnitType has its own numbering: 1 divides by the dpi for inches and 2 goes on to
    // centimetres, while ReproSizeFromField and ReproFieldFromSize take 1 as centimetres and 2 as
    // inches.
    switch (canvas_->UnitType) {
    case 1: size = QString::asprintf("%.2f x %.2f ", x / d, y / d); break;
    case 2: size = QString::asprintf("%.2f x %.2f ", x * 2.54 / d, y * 2.54 / d); break;
    default: size = QString::asprintf("%d x %d ", x, y); break;
    }
    TMessageRequest request;
    request.Kind = mtInformation;
    request.Text = size + canvas_->GetUnitText() + u' ' + Strings.GetString(OutOfImageText);
    request.Buttons = mbOK;
    RunMessageDialog(request);
    ResetRectPreview();
    ShowNewSize();
    return true;
}

bool TReproForm::rect_repro()
{
    if (!canvas_ || !hasArea())
        return false;
    // The width and height decide, and right and bottom follow from them, so a typed size grows or
    // shrinks from the current left and top.
    newRect.right = newRect.left + newWidth;
    newRect.bottom = newRect.top + newHeight;
    if (CheckImageBounds() || newWidth == 0 || newHeight == 0)
        return false;
    // The starting size again changes nothing: no step is recorded, so the
    // Ctrl of Ctrl+Z does not bury the step the Z is meant to take back.
    if (newWidth == orgWidth && newHeight == orgHeight)
        return false;
    TWaitCursor wait;
    VQLayerImage* view = canvas_->iMainImage;
    TMoveCopySource scaled;
    TFloatPiece piece;
    // Everything that can be prepared is built before SaveUndo, so a failure here has no step to
    // take back and has not touched the image.
    if (!ReproScaleCut(Cut, newWidth, newHeight, scaled) || !BuildMirrorImage(scaled, 0, psOff, piece)) {
        fail("TReproForm::rect_repro", __LINE__);
        return false;
    }
    // The step covers both rectangles, because the erase changes the old one and the paste the new
    // one.
    if (!canvas_->SaveUndo(hkAll, FloatingDesignRect(*canvas_, unite(orgRect, newRect)))) {
        fail("TReproForm::rect_repro", __LINE__);
        return false;
    }
    // Used for failures after SaveUndo: it drops the step just recorded, hides the floating piece,
    // then logs and shows the code. It returns false so that callers can return its result
    // directly.
    auto takeBack = [&](TMessageCode code, int line) {
        canvas_->Undo->CancelNewest();
        HideSubView();
        RefreshImageViews();
        WriteErrorLog(code, QStringLiteral("Repro_F"), QStringLiteral("TReproForm::rect_repro"), line);
        ShowMessageCode(code, mbOK);
        return false;
    };
    VQWorkArea& area = *canvas_->WorkArea;
    // The erase goes by the work area, so it must come before SetFromMaskUnclipped below replaces
    // that area with the scaled shape. The piece must be shown before that call too, as the new
    // area is taken from the view's SubMask.
    if (!EraseSelection(*canvas_, toQRect(orgRect)) || !ShowFloatPiece(*canvas_, piece, newRect.left, newRect.top))
        return takeBack(ErrNoMemory, __LINE__);
    area.SetFromMaskUnclipped(*view->SubMask, newRect.left, newRect.top, newRect.right, newRect.bottom);
    MaskFloatingView(*canvas_, piece, newRect.left, newRect.top, false, psOff);
    if (const TMessageCode code
        = WriteFloatingView(*canvas_, newRect.left, newRect.top, "Repro_F", "TReproForm::rect_repro", psOff))
        return takeBack(code, __LINE__);
    HideSubView();
    canvas_->UpdatePenManager();
    redrawRepeat(true);
    RefreshImageViews();
    // The result becomes the new original: the cut is read again from the moved work area, and
    // later sizes and percentages count from it. Halving and then doubling therefore resamples
    // twice and does not bring the first picture back. The preview and the fields are refreshed
    // after this, since they use the new orgRect.
    SetReproImage();
    ResetRectPreview();
    UnitChanged(0);
    return true;
}

// ---- PULL and PERSP ------------------------------------------------------------------------------------

namespace {

// The canvas's rectangle as a plane, its protection as the write test.
struct TPlaneRun {
    // The calls go in order: read(), for PULL readHeld(), the engine, changedNothing(), then
    // write(). The engines change only plane and layer, so the image still holds its old pixels
    // when the undo step is recorded just before write().
    TMainImageForm& canvas;
    TUnionBitmap& image;
    TileRect region;
    TReproPlane plane;
    TReproPlane layer;
    TReproPlane held;  // the view mask, read for PULL
    uint8_t background[3] {};

    TPlaneRun(TMainImageForm& c, const TileRect& r)
        : canvas(c), image(*c.iMainImage->CurrentBitmap), region(clip(r, *c.iMainImage->CurrentBitmap))
    {
        // The same background rule as in PreviewRun: index 1 on 256 colours, otherwise three bytes
        // starting from the highest.
        const uint32_t bg = image.BitsPerPixel == 8 ? 1u : c.BackgroundColorFor(24);
        if (image.BitsPerPixel == 8) {
            background[0] = uint8_t(bg);
        } else {
            background[0] = uint8_t(bg >> 16);
            background[1] = uint8_t(bg >> 8);
            background[2] = uint8_t(bg);
        }
    }
    bool read()
    {
        // Other depths than 8 and 24 bits are refused below. The layer is read last because
        // layerRows sizes its plane from the one created here.
        const int bytes = image.BitsPerPixel == 8 ? 1 : 3;
        return (image.BitsPerPixel == 8 || image.BitsPerPixel == 24)
            && plane.Create(region.right - region.left, region.bottom - region.top, bytes)
            && image.GetRect(plane.Data.data(), plane.Width * bytes, region.left, region.top, region.right,
                region.bottom)
            && layerRows(true);
    }
    bool write()
    {
        // The pixels go before the layer's mask, so a failure can leave the pixels already
        // written. The callers answer it by cancelling the undo step.
        return image.PutRect(plane.Data.data(), plane.Width * plane.Bytes, region.left, region.top, region.right,
            region.bottom)
            && layerRows(false);
    }
    // Whether the run left the region as the image holds it: pixels and the
    // layer's painted flags; compared a row at a time.
    bool changedNothing()
    {
        const size_t rowBytes = size_t(plane.Width) * size_t(plane.Bytes);
        // A comparison that cannot be made counts as a change: the run is then recorded and
        // written rather than dropped.
        if (!image.BeginLineAccess())
            return false;
        bool same = true;
        for (int32_t i = 0; same && i < plane.Height; ++i) {
            const uint8_t* line = image.ReadLineSpan(region.top + i, region.left, plane.Width);
            // ReadLineSpan's pointer stands for column 0 of the row even though only a span is
            // asked for, hence the offset by region.left. The mask rows below are indexed by the
            // absolute x in the same way.
            same = line && std::memcmp(line + size_t(region.left) * size_t(plane.Bytes), plane.At(0, i), rowBytes) == 0;
        }
        image.EndLineAccess();
        if (!same)
            return false;
        if (!layerPlane())
            return true;
        // The edited layer is set aside while layerRows reads the stored one into the same member,
        // and is then put back, because write() still has to save it. A failed read counts as a
        // change here too.
        TReproPlane edited = std::move(layer);
        const bool painted = layerRows(true) && layer.Data == edited.Data;
        layer = std::move(edited);
        return painted;
    }
    // The current layer's mask over the region as bytes (0 painted, 255
    // transparent), read or written back; true without a layer.
    bool layerRows(bool read)
    {
        TUnionBitmap* mask = canvas.iMainImage->CurrentMask;
        if (!mask)
            return true;
        // The plane is created before line access begins, so a failed allocation leaves no access
        // open.
        if ((read && !layer.Create(plane.Width, plane.Height, 1)) || !mask->BeginLineAccess())
            return false;
        bool ok = true;
        const bool eight = mask->BitsPerPixel == 8;
        for (int32_t i = 0; ok && i < layer.Height; ++i) {
            const int32_t y = region.top + i;
            // The row is fetched for writing as well: in a one-bit mask the first and last bytes
            // can hold neighbours outside the region, and their bits must survive.
            uint8_t* row = mask->ReadLineSpan(y, region.left, layer.Width);
            ok = row != nullptr;
            for (int32_t j = 0; ok && j < layer.Width; ++j) {
                const int32_t x = region.left + j;
                uint8_t& b = *layer.At(j, i);
                // One-bit masks keep the leftmost pixel in the highest bit. For x = 10 that is
                // byte 1, shifted right by 5, and writing uses the bit 0x80 >> 2 = 0x20. In an
                // 8-bit mask a non-zero byte is transparent.
                if (read)
                    b = (eight ? row[x] != 0 : (row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
                else if (eight)
                    row[x] = b;
                else
                    row[x >> 3] = b ? uint8_t(row[x >> 3] | (0x80 >> (x & 7))) : uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
            }
            if (ok && !read)
                mask->WriteLineSpan(y, region.left, layer.Width);
        }
        mask->EndLineAccess();
        return ok;
    }
    // The view mask over the region while the mask area is on, one byte a
    // pixel (non-zero: held); nothing to read otherwise.
    bool readHeld()
    {
        // With the mask area off, held stays empty, which writableUnheld() takes as no mask at
        // all.
        TUnionBitmap* mask = canvas.MaskArea ? canvas.iMainImage->Mask.get() : nullptr;
        if (!mask)
            return true;
        // held is sized from plane, so read() must have succeeded first. A mask that does not
        // reach the region's right or bottom edge fails the run.
        if (mask->Width < region.right || mask->Height < region.bottom || !held.Create(plane.Width, plane.Height, 1)
            || !mask->BeginLineAccess())
            return false;
        const bool eight = mask->BitsPerPixel == 8;
        bool ok = true;
        for (int32_t i = 0; ok && i < held.Height; ++i) {
            const uint8_t* row = mask->ReadLineSpan(region.top + i, region.left, held.Width);
            ok = row != nullptr;
            uint8_t* out = held.At(0, i);
            for (int32_t j = 0; ok && j < held.Width; ++j) {
                const int32_t x = region.left + j;
                out[j] = (eight ? row[x] != 0 : (row[x >> 3] >> (7 - (x & 7))) & 1) ? 1 : 0;
            }
        }
        mask->EndLineAccess();
        return ok;
    }
    TReproPlane* layerPlane() { return canvas.iMainImage->CurrentMask ? &layer : nullptr; }
    TileRect local(const TileRect& r) const
    {
        return TileRect { r.left - region.left, r.top - region.top, r.right - region.left, r.bottom - region.top };
    }
    TReproWritable writable() const
    {
        // An empty function means that every pixel may be written. Protection applies only to 256
        // colours, with Protect on and a palette present.
        if (image.BitsPerPixel != 8 || !canvas.Protect || !canvas.Palette)
            return {};
        TPalette* palette = canvas.Palette.get();
        // The test looks at the colour now at the target, not at the one about to be written.
        return [palette](const uint8_t* pixel, int32_t, int32_t) { return !palette->GetColorData(*pixel).GetProtect(); };
    }
    // Protection and, when read, the view mask.
    TReproWritable writableUnheld() const
    {
        if (held.Data.empty())
            return writable();
        // The function keeps a pointer to this run and must not outlive it. Its x and y are local
        // to the region, as the engines pass them, and so match held directly.
        return [this, open = writable()](const uint8_t* pixel, int32_t x, int32_t y) {
            return *held.At(x, y) == 0 && (!open || open(pixel, x, y));
        };
    }
};

} // namespace

bool TReproForm::pull_image_repro()
{
    TileRect box { pullPoints[0].x(), pullPoints[0].y(), pullPoints[0].x(), pullPoints[0].y() };
    // Each corner counts as a one-pixel rectangle, so the region also takes in the pixel at the
    // corner itself. The excess of a corner lying on the image's right or bottom edge is clipped
    // by TPlaneRun.
    for (const QPoint& p : pullPoints)
        box = unite(box, TileRect { p.x(), p.y(), p.x() + 1, p.y() + 1 });
    TPlaneRun run(*canvas_, unite(orgRect, box));
    const char* method = run.layerPlane() ? "TReproForm::pull_image_repro_layer" : "TReproForm::pull_image_repro";
    if (!run.read() || !run.readHeld()) {
        fail(method, __LINE__);
        return false;
    }
    // The engine works in the region's coordinates, so the corners are shifted by the same origin
    // as run.local(orgRect).
    QPoint local[4];
    for (int i = 0; i < 4; ++i)
        local[i] = pullPoints[i] - QPoint(run.region.left, run.region.top);
    ReproPull(run.plane, run.local(orgRect), local, run.background, run.writableUnheld(), run.layerPlane());
    // The image is written only after the run: one that changes nothing
    // records no step (and leaves the redo list and the oldest step alone).
    if (run.changedNothing())
        return true;
    if (!canvas_->SaveUndo(hkImage, run.region)) {
        fail(method, __LINE__);
        return false;
    }
    // A write can fail halfway, so the step recorded just above is cancelled.
    if (!run.write()) {
        canvas_->Undo->CancelNewest();
        fail(method, __LINE__);
        return false;
    }
    redrawRepeat(false);
    RefreshImageViews();
    return true;
}

bool TReproForm::perspective_reproportion()
{
    // Mode 3 is the Y axis, with its own stored direction; btnXRunClick lets only modes 2 and 3
    // through, so anything else here is the X axis.
    const TPerspective persp { mode == 3 ? 1 : 0, mode == 3 ? directionY : directionX, angle, ratio };
    // Carries only the image's size and no pixels, which is enough because ReproPerspectiveExtent
    // reads nothing but Width and Height.
    TReproPlane whole;
    whole.Width = canvas_->iMainImage->CurrentBitmap->Width;
    whole.Height = canvas_->iMainImage->CurrentBitmap->Height;
    TPlaneRun run(*canvas_, ReproPerspectiveExtent(whole, orgRect, persp));
    const char* method
        = run.layerPlane() ? "TReproForm::perspective_reproportion_layer" : "TReproForm::perspective_reproportion";
    if (!run.read()) {
        fail(method, __LINE__);
        return false;
    }
    ReproPerspective(run.plane, run.local(orgRect), persp, run.background, run.writable(), run.layerPlane());
    if (run.changedNothing())
        return true;
    if (!canvas_->SaveUndo(hkImage, run.region)) {
        fail(method, __LINE__);
        return false;
    }
    if (!run.write()) {
        canvas_->Undo->CancelNewest();
        fail(method, __LINE__);
        return false;
    }
    redrawRepeat(false);
    RefreshImageViews();
    return true;
}

// The repeat view shows the run in every copy; the step takes the copies
// too. PULL and PERSP through a layer mask leave the copies as they are.
void TReproForm::redrawRepeat(bool throughLayer)
{
    // Does nothing unless the repeat is on and the current layer is the repeated one.
    if (!canvas_->IsRepeat || canvas_->CurrentLayerNo != canvas_->RepeatLayerNo)
        return;
    if (throughLayer || !canvas_->iMainImage->CurrentMask)
        canvas_->DrawRepeat(false, false, true);
}

void TReproForm::rzbtnPullRunClick()
{
    if (!canvas_ || !hasArea())
        return;
    {
        // The block ends the wait cursor before the tracker is changed and the window closes. The
        // result is not used: the tool closes after a failed run as well.
        TWaitCursor wait;
        pull_image_repro();
    }
    canvas_->SetLineTracker(pullPoints[0].x(), pullPoints[0].y(), pullPoints[1].x(), pullPoints[1].y(), 0);
    closeSoon();
}

void TReproForm::btnXRunClick()
{
    if (!canvas_ || !hasArea() || (mode != 2 && mode != 3))
        return;
    {
        TWaitCursor wait;
        perspective_reproportion();
    }
    closeSoon();
}

// ---- PULL's corners on the canvas ------------------------------------------------------------------------

void TReproForm::pullPress(int x, int y)
{
    VQLayerImage* view = canvas_->iMainImage;
    const double zoom = double(view->GetZoomIn()) / view->GetZoomOut();
    // Six screen pixels turned into image pixels: 3 at a zoom of 2:1, 12 at 1:2.
    const double reach = 6 / zoom;
    // A press away from the corners leaves -1, which makes pullDrag ignore the movement. Where
    // corners lie within reach of each other, the lowest index is taken.
    pullCorner_ = -1;
    for (int i = 0; i < 4; ++i)
        if (std::abs(pullPoints[i].x() - x) <= reach && std::abs(pullPoints[i].y() - y) <= reach) {
            pullCorner_ = i;
            return;
        }
}

void TReproForm::pullDrag(int x, int y)
{
    if (pullCorner_ < 0 || mode != 1 || !canvas_)
        return;
    const TUnionBitmap& image = *canvas_->iMainImage->CurrentBitmap;
    // Width and Height themselves are allowed, since a corner marks an edge and not a pixel;
    // otherwise the selection's right side could not reach the image's border.
    pullPoints[pullCorner_] = QPoint(std::clamp(x, 0, image.Width), std::clamp(y, 0, image.Height));
    showPullTracker();
}

void TReproForm::showPullTracker()
{
    if (!canvas_ || !hasArea())
        return;
    for (int i = 0; i < 4; ++i) {
        // Each side runs to the next corner, and % 4 joins corner 3 back to corner 0.
        const QPoint& a = pullPoints[i];
        const QPoint& b = pullPoints[(i + 1) % 4];
        canvas_->SetLineTracker(a.x(), a.y(), b.x(), b.y(), 4);
    }
    canvas_->iMainImage->Invalidate();
}
