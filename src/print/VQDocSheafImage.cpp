/*
 * Paints an annotation picture in one of three states: the tracking outline alone during a drag,
 * the outline with selection marks when selected, and otherwise the picture itself. The file
 * layout depends on the version, with the picture last in both forms.
 */
#include "print/VQDocSheafImage.h"

#include "imaging/SarvikBitmap.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocSheafImage::VQDocSheafImage(VQDocObject* owner, const TDocRect& rect) : VQDocText(owner, dkSheafImage, rect, 4)
{
}

// Defined here because the unique_ptr member needs the complete bitmap type to delete it, and the
// header only declares that type.
VQDocSheafImage::~VQDocSheafImage() = default;

void VQDocSheafImage::PaintContent(VQDocObject*, QPainter& dc, int, bool selected, bool printing,
    const ViewStatus& view)
{
    const ViewStatus one = view.AtOneToOne();
    if (Tracking()) {
        DrawTracking(dc, one);
        return;
    }
    const TDocRect r = ViewRect(view);
    if (selected) {
        DrawTracking(dc, one);
        DrawSelection(dc, r);
        return;
    }
    // A margin of 3 is kept on each side, so a 100 by 60 rectangle leaves 94 by 54 for the
    // picture.
    DrawImageFitted(dc, Picture.get(), r.Left + 3, r.Top + 3, r.Width() - 6, r.Height() - 6);
    if (!printing)
        DrawFrame(dc, r, Qt::black);
}

bool VQDocSheafImage::LoadFromFile(TFstReader& file, uint32_t version)
{
    if (version >= 5) {
        ReadTextPart(file);
        FillOrder = file.i32();
        file.string(FileName);
    } else {
        FillOrder = file.i32();
        // Before version 5 there was neither a text part nor a file name; four bytes stand between
        // the fill order and the picture and are passed over.
        file.skip(4);
    }
    file.picture(Picture);
    return file.ok();
}

bool VQDocSheafImage::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.i32(FillOrder);
    file.string(FileName);
    file.picture(Picture.get());
    return file.ok();
}
