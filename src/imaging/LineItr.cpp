/*
 * Paints on the current layer row by row, with one pen for the image and one for the layer mask.
 * SetProtect comes before Begin, because the layer variants decide there whether to open the
 * background composite. SetRow then points the pens at the line buffers, so Put, Copy, IsBlocked
 * and PixelValue need it first, and WriteRow hands the span back. The base class lists the bitmaps
 * it opened, and End closes them for each variant.
 */
#include "imaging/LineItr.h"

#include "imaging/DocumentHost.h"
#include "imaging/UnionBitmap.h"

LineItr::LineItr(ILayeredImage* view) : View(view)
{
    TUnionBitmap* image = currentBitmap();
    // Without an image both pens stay null, and Begin then returns false.
    if (!image)
        return;
    if (image->BitsPerPixel == 8) {
        ImagePen = std::make_unique<DrawingPen_8>();
        LayerMaskPen = std::make_unique<DrawingPen_8>();
    } else if (image->BitsPerPixel == 24) {
        ImagePen = std::make_unique<DrawingPen_24>();
        LayerMaskPen = std::make_unique<DrawingPen_1>();
    }
    // The value counts for the 8-bit mask pen; the 1-bit pen clears its bit whatever the value.
    if (LayerMaskPen)
        LayerMaskPen->PenValue = 0;  // painting makes the layer show
}

// A walk left unfinished (an early return, an exception) still ends its
// line access.
LineItr::~LineItr()
{
    // In a destructor this call resolves to LineItr::End, which is enough because the list of
    // opened bitmaps lives in this class.
    End();
}

TUnionBitmap* LineItr::currentBitmap() const
{
    // The view is asked anew on each call, so its current layer must not change between Begin and
    // the last WriteRow.
    return View ? View->ActiveImage() : nullptr;
}

TUnionBitmap* LineItr::currentMask() const
{
    return View ? View->ActiveLayerMask() : nullptr;
}

TUnionBitmap* LineItr::viewMask() const
{
    return View ? View->ViewMask() : nullptr;
}

TUnionBitmap* LineItr::backComposite() const
{
    return View ? View->BackComposite() : nullptr;
}

bool LineItr::beginOn(TUnionBitmap* bitmap)
{
    // Four slots cover the largest case: image, layer mask, view mask and background composite. A
    // failure on one closes those opened before it, so a false Begin leaves nothing open.
    if (bitmap && begunCount_ < 4 && bitmap->BeginLineAccess()) {
        begun_[begunCount_++] = bitmap;
        return true;
    }
    End();
    return false;
}

void LineItr::End()
{
    // Closes in reverse order and leaves the count at 0, so a second End does nothing.
    while (begunCount_ > 0)
        begun_[--begunCount_]->EndLineAccess();
}

void LineItr::SetProtect(bool on)
{
    Protect = on ? 1 : 0;
    if (ImagePen)
        ImagePen->SetProtectCheck(on);
}

bool LineItr::Begin()
{
    return ImagePen && beginOn(currentBitmap());
}

void LineItr::readImageRow(int32_t y, int32_t x, int32_t length)
{
    uint8_t* row = currentBitmap()->ReadLineSpan(y, x, length);
    // The image row is both destination and reference, so the protect check judges a pixel by its
    // present value, including one painted earlier in the same span.
    CurrentRow = ReferenceRow = row;
    ImagePen->Destination = row;
    ImagePen->SetReference(row);
}

uint8_t* LineItr::readMaskRow(int32_t y, int32_t x, int32_t length)
{
    uint8_t* row = currentMask()->ReadLineSpan(y, x, length);
    LayerMaskPen->Destination = row;
    // Protection depends on the image's colour, not the mask's byte. readImageRow must therefore
    // run first, or the pen would check against the previous row.
    LayerMaskPen->SetReference(ReferenceRow);
    return row;
}

void LineItr::SetRow(int32_t y, int32_t x, int32_t length)
{
    readImageRow(y, x, length);
}

void LineItr::WriteRow(int32_t y, int32_t x, int32_t length)
{
    currentBitmap()->WriteLineSpan(y, x, length);
}

void LineItr::Put(int32_t x)
{
    ImagePen->Put(x);
}

void LineItr::Copy(int32_t x, const uint8_t* source)
{
    ImagePen->Copy(x, source);
}

bool LineItr::IsBlocked(int32_t x)
{
    return ImagePen->IsProtected(x);
}

void LineItr::SetPenValue(int32_t value)
{
    if (ImagePen)
        ImagePen->PenValue = value;
}

int32_t LineItr::PixelValue(int32_t x)
{
    // Needs a pen and a row from SetRow; neither is checked here.
    return ImagePen->Value(ReferenceRow, x);
}

// ---- view mask -------------------------------------------------------------

bool LineItr_Mask::Begin()
{
    // If the view mask can't be opened, beginOn also closes the image opened just before.
    return LineItr::Begin() && beginOn(viewMask());
}

void LineItr_Mask::SetRow(int32_t y, int32_t x, int32_t length)
{
    readImageRow(y, x, length);
    ViewMaskRow = viewMask()->ReadLineSpan(y, x, length);
}

void LineItr_Mask::Put(int32_t x)
{
    // The view mask's layout must suit the image pen: one byte per pixel for 8-bit images, one bit
    // for 24-bit ones.
    ImagePen->PutMasked(x, ViewMaskRow);
}

bool LineItr_Mask::IsBlocked(int32_t x)
{
    return ImagePen->IsBlocked(x, ViewMaskRow);
}

// ---- layer mask ------------------------------------------------------------

void LineItr_Layer::SetProtect(bool on)
{
    LineItr::SetProtect(on);
    // Without the check on this pen too, a protected image pixel would keep its colour while its
    // mask was cleared.
    if (LayerMaskPen)
        LayerMaskPen->SetProtectCheck(on);
}

bool LineItr_Layer::beginLayer(bool withViewMask)
{
    if (!LineItr::Begin() || !beginOn(currentMask()))
        return false;
    if (withViewMask && !beginOn(viewMask()))
        return false;
    // The background composite is opened just when Protect is already set, so turning it on after
    // Begin does not open it.
    return !Protect || beginOn(backComposite());
}

bool LineItr_Layer::Begin()
{
    return beginLayer(false);
}

void LineItr_Layer::SetRow(int32_t y, int32_t x, int32_t length)
{
    readImageRow(y, x, length);
    LayerMaskRow = readMaskRow(y, x, length);
}

void LineItr_Layer::WriteRow(int32_t y, int32_t x, int32_t length)
{
    LineItr::WriteRow(y, x, length);
    currentMask()->WriteLineSpan(y, x, length);
}

// The mask pen goes first: its protect check reads the image pixel before
// the image pen changes it.
void LineItr_Layer::Put(int32_t x)
{
    LayerMaskPen->Put(x);
    ImagePen->Put(x);
}

void LineItr_Layer::Copy(int32_t x, const uint8_t* source)
{
    // Only the image takes its pixel from source; the mask still gets its pen value, and goes
    // first for the same reason as in Put.
    LayerMaskPen->Put(x);
    ImagePen->Copy(x, source);
}

// ---- layer mask and view mask ---------------------------------------------

bool LineItr_Layer_Mask::Begin()
{
    return beginLayer(true);
}

void LineItr_Layer_Mask::SetRow(int32_t y, int32_t x, int32_t length)
{
    LineItr_Layer::SetRow(y, x, length);
    ViewMaskRow = viewMask()->ReadLineSpan(y, x, length);
}

void LineItr_Layer_Mask::Put(int32_t x)
{
    // Both pens get the same view mask row, so a held-back pixel changes in neither the image nor
    // the mask.
    LayerMaskPen->PutMasked(x, ViewMaskRow);
    ImagePen->PutMasked(x, ViewMaskRow);
}

bool LineItr_Layer_Mask::IsBlocked(int32_t x)
{
    return ImagePen->IsBlocked(x, ViewMaskRow);
}
