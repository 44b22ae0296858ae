// The "Color In Image" preview: the view shows only the image colours the
// designer selects, the rest white, while every edit goes on underneath in
// the preview's backup.
#include "grouping/NewGrouping_F.h"

#include "grouping/ColorGrouping.h"
#include "grouping/Swatch.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"

#include <QToolButton>

namespace {

constexpr int TxtReturnPreview = 52;

// The cast is unchecked, so the list must hold nothing but TSwatch widgets. An index past the end
// gives null, which the caller tests.
TSwatch* frameAt(const std::vector<QWidget*>& frames, size_t i)
{
    return i < frames.size() ? static_cast<TSwatch*>(frames[i]) : nullptr;
}

} // namespace

void TNewGroupingForm::wirePreviewControls()
{
    returnPreviewBtn->setToolTip(stringTable.GetString(TxtReturnPreview));
    connect(returnPreviewBtn, &QToolButton::clicked, this, &TNewGroupingForm::returnPreviewBtnClick);
}

// The bitmap that edits must go to. Under the preview that is the backup, since imageBitmap then
// holds whitened pixels that the next rebuild overwrites; after such an edit ShowColorPreview has
// to run to make the change visible.
TUnionBitmap* TNewGroupingForm::WorkingImage() const
{
    return colorPreviewOn && previewBackupBitmap ? previewBackupBitmap.get() : imageBitmap.get();
}

// A click turns one colour of the list on or off in the preview; the first click also starts the
// preview.
void TNewGroupingForm::ColorInImageShapeMouseUp(QWidget* shape)
{
    const auto it = std::find(imageColorShapes.begin(), imageColorShapes.end(), shape);
    if (it == imageColorShapes.end())
        return;
    const size_t i = size_t(it - imageColorShapes.begin());
    // Red frames are cleared only on the way into the preview; from then on a blue frame marks a
    // colour that is shown.
    if (!colorPreviewOn)
        for (QWidget* w : imageColorFrames)
            if (static_cast<TSwatch*>(w)->Colour() == FrameRed)
                static_cast<TSwatch*>(w)->SetFrame(FrameWhite, 0);
    if (functionMode.GetMode() == fmGrouping)
        ToggleGroupingPanel();
    else if (functionMode.GetMode() == fmColorChange)
        ToggleColorChangePanel();
    // Blur, grouping and colour change stay disabled until returnPreviewBtnClick enables them
    // again.
    for (QToolButton* b : { blurButton, sbInitGrouping, colorChangeBtn })
        b->setEnabled(false);
    // Growing the list adds zeros and keeps the earlier choices, so i is a valid index before it
    // is toggled.
    previewSelection.resize(imageColors.size(), 0);
    previewSelection[i] = !previewSelection[i];
    if (TSwatch* frame = frameAt(imageColorFrames, i))
        frame->SetFrame(previewSelection[i] ? FrameBlue : FrameWhite, 0);
    // The choice must be stored before this call, because the view is built from previewSelection.
    ShowColorPreview(false);
    dropPick();
}

// Builds the view from the full image: pixels of unselected colours turn white, the backup keeps
// them all. With nothing selected the whole view is white and the preview is still on. keepLists
// true leaves the filter and halftone colour lists as they are.
void TNewGroupingForm::ShowColorPreview(bool keepLists)
{
    if (!imageBitmap || !previewBackupBitmap)
        return;
    // The direction of the copy depends on the old flag. On entry the image is saved to the
    // backup; later the backup refills the image, which brings back colours whitened last time.
    // Setting the flag before this test would copy an unfilled or outdated backup over the image.
    if (colorPreviewOn)
        imageBitmap->CopyTilesFrom(*previewBackupBitmap, gdi::SRCCOPY);
    else
        previewBackupBitmap->CopyTilesFrom(*imageBitmap, gdi::SRCCOPY);
    colorPreviewOn = true;
    previewSelection.resize(imageColors.size(), 0);
    std::vector<uint32_t> shown;
    for (size_t i = 0; i < imageColors.size(); ++i)
        if (previewSelection[i])
            shown.push_back(imageColors[i]);
    if (imageBitmap->BeginLineAccess()) {
        for (int32_t y = 0; y < imageBitmap->Height; ++y) {
            uint8_t* row = imageBitmap->ReadLine(y);
            if (!row)
                continue;
            bool changed = false;
            // No three-byte colour has this value, so the first pixel of a row is looked up. After
            // that a run of equal pixels costs a single search of the shown list.
            uint32_t last = 0xFFFFFFFF;
            bool lastShown = false;
            for (uint8_t* p = row; p < row + size_t(imageBitmap->Width) * 3; p += 3) {
                const uint32_t c = ColorOfPixel(p);
                if (c != last) {
                    last = c;
                    lastShown = std::find(shown.begin(), shown.end(), c) != shown.end();
                }
                // White pixels need no change, so a row that is already white is not written back.
                if (!lastShown && c != 0xFFFFFF) {
                    p[0] = p[1] = p[2] = 255;
                    changed = true;
                }
            }
            if (changed)
                imageBitmap->WriteLine(y);
        }
        imageBitmap->EndLineAccess();
    }
    Image->Invalidate();
    if (keepLists)
        return;
    if (functionMode.GetMode() == fmFilter)
        ClearColorList(filterColors, filterColorShapes);
    else if (functionMode.GetMode() == fmHalftone)
        ClearColorList(halftoneColors, halftoneColorShapes);
}

// Leaves the preview: the full image, with the edits made under the preview, comes back from the
// backup, and the choices and frames are reset. The pick is dropped even when no preview was on.
void TNewGroupingForm::returnPreviewBtnClick()
{
    if (colorPreviewOn) {
        if (imageBitmap && previewBackupBitmap)
            imageBitmap->CopyTilesFrom(*previewBackupBitmap, gdi::SRCCOPY);
        Image->Invalidate();
        colorPreviewOn = false;
        // The flags are zeroed but the list keeps its length, so it still matches the colour list.
        std::fill(previewSelection.begin(), previewSelection.end(), 0);
        for (QWidget* w : imageColorFrames)
            static_cast<TSwatch*>(w)->SetFrame(FrameWhite, 0);
        for (QToolButton* b : { blurButton, sbInitGrouping, colorChangeBtn })
            b->setEnabled(true);
    }
    dropPick();
}

// Shown when the view is switched back from the original: the preview's
// frames and its whitened view come back with it.
void TNewGroupingForm::restorePreviewLook(bool imageShown)
{
    // With imageShown false the frames turn white while previewSelection is left alone, so a later
    // call with true can bring the blue frames back.
    for (size_t i = 0; i < imageColorFrames.size(); ++i) {
        const bool selected = imageShown && i < previewSelection.size() && previewSelection[i];
        static_cast<TSwatch*>(imageColorFrames[i])->SetFrame(selected ? FrameBlue : FrameWhite, 0);
    }
    if (imageShown)
        ShowColorPreview(false);
}
