/*
 * Draws and stores a captioned picture. Caption and border belong to the form, so the page and
 * layout passes share drawCaption, and the content pass adds just the picture below the caption.
 */
#include "print/VQDocImage.h"

#include "imaging/SarvikBitmap.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocImage::VQDocImage(VQDocObject* owner, uint8_t align, const QByteArray& caption, const TDocRect& rect)
    : VQDocText(owner, dkImage, rect, align), Caption(caption)
{
}

// Defined here, where TSarvikBitmap is complete, because unique_ptr needs the full type to delete
// the picture.
VQDocImage::~VQDocImage() = default;

void VQDocImage::drawCaption(QPainter& dc, const TDocRect& r) const
{
    DrawText(dc, DrawFont(), Caption, Align, r);
    DrawOwnBorder(dc, r);
}

void VQDocImage::PaintPage(QPainter& dc) { drawCaption(dc, PageRect()); }

void VQDocImage::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    const TDocRect r = ViewRect(view);
    drawCaption(dc, r);
    DrawText(dc, DrawFont(), "Image", 4, r);
}

void VQDocImage::PaintContent(VQDocObject*, QPainter& dc, int, bool, bool, const ViewStatus& view)
{
    if (!Picture)
        return;
    const TDocRect r = ViewRect(view);
    const int32_t h = Caption.isEmpty() ? 0 : LineHeight(DrawFont());
    // Keeps 3 units free on each side and below the caption line. A box 80 high with a line of 12
    // puts the picture at Top + 15 with 62 of height; without a caption it gets 74.
    DrawImageFitted(dc, Picture.get(), r.Left + 3, r.Top + h + 3, r.Width() - 6, r.Height() - h - 6);
}

bool VQDocImage::LoadFromFile(TFstReader& file, uint32_t)
{
    ReadTextPart(file);
    FillOrder = file.i32();
    // Read after the shared text part, so this byte decides the final alignment.
    Align = file.u8();
    file.string(Caption);
    file.string(FileName);
    file.picture(Picture);
    return file.ok();
}

bool VQDocImage::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.i32(FillOrder);
    file.u8(Align);
    file.string(Caption);
    file.string(FileName);
    file.picture(Picture.get());
    return file.ok();
}
