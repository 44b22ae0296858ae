/*
 * Clears, removes, fills and inverts the work area of the active document, and hands the last
 * three commands to the tools as function pointers. A selection lives in two places that must
 * agree: the region on the carrier bitmap of the view's layer and the form's WorkArea. Removing
 * and filling therefore save the undo step and append the old region first, then clear both
 * places.
 */
#include "selection/WorkAreaCommands.h"

#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "selection/MirrorView.h"
#include "selection/WindowForm.h"
#include "tools/ToolFamilyHooks.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QToolButton>

namespace {

// The selection carrier of the view's layer; made on first use when asked to.
kit::KitBitmap* carrierOfView(VQLayerImage* view, bool make)
{
    TUnionBitmap* image = view ? view->CurrentBitmap : nullptr;
    // Without make the carrier is only looked up, so a clear on an image that never had a
    // selection does not create one.
    TSarvikBitmap* carrier = !image ? nullptr : make ? image->UseRegionBitmap() : image->RegionBitmap.get();
    return carrier ? carrier->GetHandle() : nullptr;
}

void refreshAfterChange(TMainImageForm& form)
{
    form.UpdatePenManager();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

} // namespace

void ClearWorkAreaRegion()
{
    TMainImageForm* form = MainImageForm;
    if (!form || !form->iMainImage || !form->WorkArea)
        return;
    kit::KitBitmap* carrier = carrierOfView(form->iMainImage, false);
    if (!carrier || !kit::HasRegion(*carrier))
        return;
    // The outline is drawn over the view's pixels: a repaint takes it away.
    form->WorkArea->ClearAndInvalidate(nullptr);
    form->iMainImage->Invalidate();
}

void WorkAreaOff()
{
    TMainImageForm* form = MainImageForm;
    if (!form || !form->WorkArea)
        return;
    // Without a mask there is nothing to record, so switching off twice adds no second history
    // step.
    if (form->WorkArea->Mask) {
        form->SaveUndo(hkRegion, TileRect {});
        form->WorkArea->AppendRegion();
    }
    ClearWorkAreaRegion();
    refreshAfterChange(*form);
    if (WindowForm)
        WindowForm->rzmtbtOff->setEnabled(false);
}

void WorkAreaFull()
{
    TMainImageForm* form = MainImageForm;
    if (!form || !form->WorkArea || !form->iMainImage || !form->iMainImage->CurrentBitmap)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    form->SaveUndo(hkRegion, TileRect {});
    form->WorkArea->AppendRegion();
    ClearWorkAreaRegion();
    VQLayerImage& view = *form->iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    const TMirrorView mirror = MirrorViewOf(form);
    // The mirrored view selects just its working half; otherwise an 800 x 600 image gives QRect(0,
    // 0, 800, 600).
    const QRect rect = mirror.On() ? mirror.ViewWorkingHalf() : QRect(0, 0, image.Width, image.Height);
    if (kit::KitBitmap* carrier = carrierOfView(&view, true)) {
        kit::SetRegionRect(*carrier, rect, kit::RegionSet);
        QRegion region;
        // The region is read back from the carrier, so the work area gets what the carrier holds.
        kit::GetRegionHandle(*carrier, region);
        form->WorkArea->SetRegion(&region);
    }
    view.OutlineBitmapRgn(false);
    view.Invalidate();
    refreshAfterChange(*form);
    QApplication::restoreOverrideCursor();
    if (WindowForm)
        WindowForm->rzmtbtOff->setEnabled(true);
}

void WorkAreaInvert()
{
    TMainImageForm* form = MainImageForm;
    if (!form || !form->WorkArea || !form->WorkArea->Mask || !form->iMainImage)
        return;
    form->WorkArea->Invert();
    VQLayerImage& view = *form->iMainImage;
    view.Invalidate();
    // repaint() paints at once, so the outline that follows lands on fresh pixels.
    view.repaint();
    view.OutlineBitmapRgn(form->WorkArea->Complex);
    refreshAfterChange(*form);
}

void InstallWorkAreaCommands()
{
    WorkAreaCommands.Full = &WorkAreaFull;
    WorkAreaCommands.Off = &WorkAreaOff;
    WorkAreaCommands.Invert = &WorkAreaInvert;
}
