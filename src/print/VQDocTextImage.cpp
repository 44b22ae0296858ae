/*
 * Shows a stored picture inside a border and keeps it in the sheet's file together with a tag. The
 * frame is painted by the page and design passes, the picture by PaintContent.
 */
#include "print/VQDocTextImage.h"

#include "imaging/SarvikBitmap.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocTextImage::VQDocTextImage(const TDocRect& rect) : VQDocElement(nullptr, dkTextImage, rect) {}

VQDocTextImage::~VQDocTextImage() = default;

void VQDocTextImage::PaintPage(QPainter& dc) { DrawOwnBorder(dc, PageRect()); }

void VQDocTextImage::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (PaintDesignFrame(dc, view, selected))
        DrawOwnBorder(dc, ViewRect(view));
}

void VQDocTextImage::PaintContent(VQDocObject*, QPainter& dc, int, bool, bool, const ViewStatus& view)
{
    const TDocRect r = ViewRect(view);
    // Three pixels stay free on each side for the border, so a width of 100 leaves 94.
    DrawImageFitted(dc, Picture.get(), r.Left + 3, r.Top + 3, r.Width() - 6, r.Height() - 6);
}

bool VQDocTextImage::LoadFromFile(TFstReader& file, uint32_t)
{
    // The tag precedes the picture in the record; SaveToFile must keep the same order.
    ImageTag = file.u32();
    file.picture(Picture);
    return file.ok();
}

bool VQDocTextImage::SaveToFile(TFstWriter& file)
{
    file.u32(ImageTag);
    file.picture(Picture.get());
    return file.ok();
}
