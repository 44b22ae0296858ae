// Colour picks on the workspace image: at a point for the colour change's
// source and target, over a rectangle into the source and filter lists, the
// mean of a rectangle for grouping, and the colours of the grouped image.
#include "grouping/NewGrouping_F.h"

#include "foundation/MessageCode.h"
#include "grouping/AreaMask.h"
#include "grouping/ColorGrouping.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/Swatch.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "views/VQLayerImage.h"

#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

// One press either sets a colour or opens a rectangle that FinishRectPick closes on release.
// targetPicked is the link between the two: true makes FinishRectPick ignore the release in colour
// change mode, so a target pick never adds to the source list.
bool TNewGroupingForm::PickColorAt(int x, int y)
{
    // The colour is read from the bitmap in the view, and the mask drops the top byte so that it
    // compares equal to the 24-bit colours in the lists.
    const uint32_t c = Image->CurrentBitmap->GetPixel(x, y) & 0xFFFFFF;
    const bool penPage = ColorChangeControl->currentWidget() == PenTabSheet;
    QToolButton* single = penPage ? pen_sTOsBtn : irregular_sTOsBtn;
    QToolButton* multi = penPage ? pen_mTOsBtn : irregular_mTOsBtn;
    QRadioButton* singleSource = penPage ? sSourceBtn : sSIrregularRadio;
    QRadioButton* singleTarget = penPage ? sTargetBtn : sTIrregularRadio;
    QRadioButton* multiSource = penPage ? mSourceBtn : mSIrregularRadio;
    QRadioButton* multiTarget = penPage ? mTargetBtn : mTIrregularRadio;
    // A mask without a pixel counts as no selection, so a target pick then sets the colour but
    // records no undo step.
    const bool hasSelection = workArea && workArea->Mask && HasPixels(*workArea->Mask);
    const auto recolour = [this] {
        RecordStep(NewGrouingUndo::kIrregularChange, false);
        RecolorWorkArea();
    };

    // A source pick arms the target button, and a target pick arms the source button again, so
    // successive clicks alternate between the two.
    if (single->isChecked() && singleSource->isChecked()) {
        (penPage ? sSourceShape : sSIrregularShape)->SetColour(c);
        sourceColor = c;
        singleTarget->setChecked(true);
        targetPicked = false;
        return false;
    }
    if (single->isChecked() && singleTarget->isChecked()) {
        (penPage ? sTargetShape : sTIrregularShape)->SetColour(c);
        // targetColor has to be set before recolour runs, because RecolorWorkArea reads the member
        // and takes no colour as an argument.
        targetColor = c;
        singleSource->setChecked(true);
        // On the pen page a target pick changes no pixels; the colours reach the image later, when
        // penWork hands them to a stroke.
        if (penPage) {
            targetPicked = true;
            return false;
        }
        if (hasSelection)
            recolour();
        targetPicked = true;
        return true;
    }
    if (multi->isChecked() && multiTarget->isChecked()) {
        (penPage ? mTargetShape : mTIrregularShape)->SetColour(c);
        targetColor = c;
        if (!penPage && hasSelection) {
            // An empty source list does not overwrite the list remembered from the last change.
            if (!irregularSourceColors.empty())
                lastIrregularColors = irregularSourceColors;
            recolour();
        }
        targetPicked = true;
        return true;
    }
    if (multi->isChecked() && multiSource->isChecked()) {
        QToolButton* block = penPage ? penBlockBtn : irregularBlockBtn;
        if (!block->isChecked()) {
            // Only the first corner is known at the press; (-1, -1) fills the second until
            // FinishRectPick sets it.
            pickRect = QRect(QPoint(x, y), QPoint(-1, -1));
            targetPicked = false;
            return true;
        }
        // A block pick covers one pixel: the far corner is exclusive, as in CollectImageColors,
        // which passes Width and Height. A click at (10, 20) passes 10, 20, 11, 21. A checked
        // insert button takes colours out of the list; an unchecked one adds them.
        std::vector<uint32_t>& list = penPage ? penSourceColors : irregularSourceColors;
        std::vector<QWidget*>& swatches = penPage ? penSourceShapes : irregularSourceShapes;
        if ((penPage ? penInsertBtn : irregularInsertBtn)->isChecked())
            RemoveRectColors(list, swatches, x, y, x + 1, y + 1);
        else
            AddRectColors(list, swatches, x, y, x + 1, y + 1);
        endPick();
        return false;
    }
    return true;
}

// Closes the pick that a press began, in colour change or filter mode; other modes ignore the
// release. In colour change mode with the single buttons in use nothing is collected and the pick
// is just ended.
void TNewGroupingForm::FinishRectPick(int x, int y)
{
    const uint8_t mode = functionMode.GetMode();
    if (mode == fmColorChange) {
        if (targetPicked)
            return;
        const bool penPage = ColorChangeControl->currentWidget() == PenTabSheet;
        if ((penPage ? pen_mTOsBtn : irregular_mTOsBtn)->isChecked()) {
            pickRect.setBottomRight(QPoint(x, y));
            std::vector<uint32_t>& list = penPage ? penSourceColors : irregularSourceColors;
            std::vector<QWidget*>& swatches = penPage ? penSourceShapes : irregularSourceShapes;
            if ((penPage ? penInsertBtn : irregularInsertBtn)->isChecked())
                RemoveRectColors(list, swatches, pickRect.left(), pickRect.top(), x, y);
            else
                AddRectColors(list, swatches, pickRect.left(), pickRect.top(), x, y);
        }
        endPick();
        return;
    }
    if (mode != fmFilter)
        return;
    QRect r;
    if (filterColorBlockBtn->isChecked()) {
        // The organization clean-up works from groupingColors, as RunLassoCleanup shows, so a
        // block pick leaves the filter list alone here.
        if (EraseOrganizationBtn->isChecked())
            return;
        // A QRect made from two points gives the same numbers back from right() and bottom(), so
        // the far corner arrives below as x + 1, y + 1.
        r = QRect(QPoint(x, y), QPoint(x + 1, y + 1));
    } else {
        r = QRect(pickRect.topLeft(), QPoint(x, y));
    }
    if (filterColorInsertBtn->isChecked())
        RemoveRectColors(filterColors, filterColorShapes, r.left(), r.top(), r.right(), r.bottom());
    else
        AddRectColors(filterColors, filterColorShapes, r.left(), r.top(), r.right(), r.bottom());
    endPick();
}

// An empty result means that the mean could not be made and the user has been told. With no bitmap
// in the view the result is the value 0, without a message.
std::optional<uint32_t> TNewGroupingForm::AverageRectColor(int x0, int y0, int x1, int y1)
{
    if (!Image->CurrentBitmap)
        return 0;
    // The leading :: is needed: inside the class the plain name finds this four-argument member
    // and hides the free function.
    const std::optional<uint32_t> mean = ::AverageRectColor(*Image->CurrentBitmap, x0, y0, x1, y1);
    if (!mean)
        ShowMessageCode(ErrNoMemory, mbOK);
    return mean;
}

void TNewGroupingForm::AddRectColors(std::vector<uint32_t>& list, std::vector<QWidget*>& swatches, int x0, int y0,
    int x1, int y1)
{
    if (!Image->CurrentBitmap)
        return;
    // Colours already listed are skipped, so a second pick over the same area adds nothing and the
    // earlier entries keep their places.
    for (uint32_t c : RectColors(*Image->CurrentBitmap, x0, y0, x1, y1, colorPreviewOn))
        if (std::find(list.begin(), list.end(), c) == list.end())
            AddColorSwatch(c, list, swatches);
}

void TNewGroupingForm::RemoveRectColors(std::vector<uint32_t>& list, std::vector<QWidget*>& swatches, int x0, int y0,
    int x1, int y1)
{
    if (!Image->CurrentBitmap)
        return;
    // The list is walked from its end, so a removal shifts only entries already visited. The test
    // i-- > 0 stops at index 0 without wrapping the unsigned counter and makes an empty list a
    // no-op.
    for (uint32_t c : RectColors(*Image->CurrentBitmap, x0, y0, x1, y1, false))
        for (size_t i = list.size(); i-- > 0;)
            if (list[i] == c)
                RemoveColorAt(i, list, swatches);
}

// Adds to the list without emptying it, so showGroupedLook clears it first. It reads imageBitmap,
// which under the colour preview holds whitened pixels; showGroupedLook therefore calls it only
// with the preview off.
void TNewGroupingForm::CollectImageColors()
{
    if (!imageBitmap)
        return;
    for (uint32_t c : RectColors(*imageBitmap, 0, 0, imageBitmap->Width, imageBitmap->Height, false))
        AddImageColor(c);
}

// Replaces the source colour, or every colour of the source list, by targetColor inside the
// selection. It records no undo step itself; the caller pushes one before the pixels change.
void TNewGroupingForm::RecolorWorkArea()
{
    if (!imageBitmap || !workArea || !workArea->Mask || !HasPixels(*workArea->Mask))
        return;
    TAreaMask area(*imageBitmap, workArea.get());
    const bool single = irregular_sTOsBtn->isChecked();
    const auto changes = [&](uint32_t c) {
        return single ? c == sourceColor
                      : std::find(irregularSourceColors.begin(), irregularSourceColors.end(), c)
                != irregularSourceColors.end();
    };
    const TPixel3 target = PixelOfColor(targetColor);
    // An empty area is tested first, so line access is not opened for it. Once BeginLineAccess has
    // succeeded there is no early return before EndLineAccess.
    if (area.Left >= area.Right || !imageBitmap->BeginLineAccess())
        return;
    for (int32_t y = area.Top; y < area.Bottom; ++y) {
        uint8_t* row = imageBitmap->ReadLine(y);
        // The mask row starts at area.Left while the pixel row starts at column 0. With Left 40, x
        // 43 reads inside[3] and the pixel at byte 129.
        const uint8_t* inside = area.InsideRow(y);
        bool changed = false;
        for (int32_t x = area.Left; x < area.Right; ++x) {
            uint8_t* p = row + size_t(x) * 3;
            // The mask is tested first, so the source list is searched only for pixels inside the
            // selection.
            if (inside[x - area.Left] && changes(ColorOfPixel(p))) {
                std::copy(target.begin(), target.end(), p);
                changed = true;
            }
        }
        // Only rows with a replaced pixel are written back.
        if (changed)
            imageBitmap->WriteLine(y);
    }
    imageBitmap->EndLineAccess();
    Image->Invalidate();
}
