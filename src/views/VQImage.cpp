#include "views/VQImage.h"

VQImage::VQImage(QWidget* parent) : QWidget(parent)
{
    resize(105, 105);
}

VQImage::~VQImage() = default;

int VQImage::GetZoomIn()
{
    if (ParentImage)
        ZoomIn = ParentImage->GetZoomIn();
    return ZoomIn;
}

int VQImage::GetZoomOut()
{
    if (ParentImage)
        ZoomOut = ParentImage->GetZoomOut();
    return ZoomOut;
}

void VQImage::SetMask(TUnionBitmap* mask)
{
    if (mask == Mask.get())
        return;
    Mask.reset(mask);
    if (!mask)
        MaskEnabled = false;
    update();
}

TUnionBitmap* VQImage::ReplaceMask(TUnionBitmap* mask)
{
    if (!Mask)
        return nullptr;
    TUnionBitmap* old = Mask.release();
    Mask.reset(mask);
    return old;
}

void VQImage::SetMaskEnabled(bool enabled)
{
    if (enabled == MaskEnabled)
        return;
    MaskEnabled = enabled && Mask;
    update();
}

void VQImage::SetSubEnabled(bool enabled)
{
    if (enabled == SubEnabled)
        return;
    SubEnabled = enabled;
    SubBitmap.reset();
    SubMask.reset();
    if (enabled) {
        SubBitmap = std::make_unique<TUnionBitmap>();
        SubMask = std::make_unique<TUnionBitmap>();
    }
}

void VQImage::SetSubVisible(bool visible)
{
    if (visible == SubVisible)
        return;
    SubVisible = visible;
    update();
}
