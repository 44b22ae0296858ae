// The frame's Image menu: the image filters on the work area's bounding
// rectangle (or the whole image) of the active design, through the filter
// dialog, with one whole-image history step once the result differs.
#include "viewer/MainForm.h"

#include "colour/Palette.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/WaitCursor.h"
#include "imaging/FilterParams.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitEffects.h"
#include "viewer/FrameTools.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace {

// The active design, unless a vector mirror edit holds it: its layer then
// shows the other objects burned in for the edit and gets its real pixels
// back when the edit ends, so a filter there would be lost or, undone
// later, would write the burned-in pixels.
TMainImageForm* filterWindow()
{
    TMainImageForm* window = MainImageForm;
    // The tests run from left to right, so each pointer is checked before the next one is read
    // through it. Null is the one answer for "no filter here": UpdateImageItems greys the items on
    // it, and both filter runs return on it.
    if (!window || !window->iMainImage || !window->iMainImage->CurrentBitmap || window->VectorState.MirrorOn)
        return nullptr;
    return window;
}

// The work area's bounding rectangle on the image, or the whole image.
QRect filterRect(TMainImageForm& window, const TUnionBitmap& image)
{
    // The intersection keeps the later copies inside the image: at a width of 100, bounds starting
    // at 90 and 20 wide give columns 90 to 99, a width of 10. An area wholly outside gives an
    // empty rectangle, on which the callers stop. The mask only has to exist here; its shape does
    // not narrow the rectangle.
    const QRect whole(0, 0, image.Width, image.Height);
    if (window.WorkArea && window.WorkArea->Mask)
        return window.WorkArea->Bounds.intersected(whole);
    return whole;
}

// The rectangle's pixels in a bitmap of their own; for 8-bit designs the
// palette entries up to the use colour are the ones a result may take.
bool copyFilterRect(TMainImageForm& window, TUnionBitmap& image, const QRect& rect, TSarvikBitmap& work)
{
    const bool eight = image.BitsPerPixel == 8;
    // The copy is tried only once the bitmap exists. Either failure is reported here with the same
    // message, so callers just return on false. Only an 8-bit design hands its palette over.
    if (!work.Create(rect.width(), rect.height(), eight ? image.Palette.get() : nullptr, image.BitsPerPixel)
        || !image.CopyToSarvik(work, 0, 0, rect.left(), rect.top(), rect.width(), rect.height(), gdi::SRCCOPY)) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("MainFormFilters"), QStringLiteral("TMainForm::RunFilterCommand"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    // The use colour is the highest index in use, so one more makes it a count: 15 gives 16
    // entries, 0 to 15. The cast comes before the addition, so 255 becomes 256 and does not wrap
    // in a narrower type. It is set before the callers hand the handle to the defaults and the
    // filter.
    if (eight && window.Palette)
        work.KitHandle.colors = int32_t(window.Palette->GetUseColor()) + 1;
    return true;
}

// Whether the filtered rectangle holds the pixels the image has there: a
// filter that changes nothing records nothing.
bool sameAsImage(TUnionBitmap& image, const QRect& rect, TSarvikBitmap& work)
{
    // Both values are in bytes, since the rows are compared bytewise: in a 24-bit image a
    // rectangle 10 pixels wide from column 4 compares 30 bytes from byte 12. Bytes past the
    // rectangle's width are left out.
    const size_t bytes = size_t(rect.width()) * size_t(image.BitsPerPixel / 8);
    const size_t from = size_t(rect.left()) * size_t(image.BitsPerPixel / 8);
    // The depth is tested first, so line access is not begun for a depth that returns at once. An
    // image that cannot be compared counts as different, and the caller goes on to record and
    // write the result.
    if ((image.BitsPerPixel != 8 && image.BitsPerPixel != 24) || !image.BeginLineAccess())
        return false;
    bool same = true;
    // Row 0 of the result belongs to row rect.top() of the image. The first differing or
    // unavailable row ends the loop.
    for (int32_t y = 0; same && y < rect.height(); ++y) {
        const uint8_t* line = image.ReadLine(rect.top() + y);
        const uint8_t* result = work.KitHandle.row(y);
        same = line && result && std::equal(result, result + bytes, line + from);
    }
    // A difference ends the loop through its condition and not by a return, so the access begun
    // above is ended on either outcome.
    image.EndLineAccess();
    return same;
}

// The filtered pixels into the design; over a repeat the unit and its
// copies take them in the same step.
void writeBack(TMainImageForm& window, TUnionBitmap& image, const QRect& rect, TSarvikBitmap& work)
{
    TWaitCursor wait;
    // The source starts at 0, 0 because the work bitmap holds the rectangle alone. The repeat is
    // drawn after this, once the unit has its new pixels, and the views are refreshed last so that
    // they show both.
    image.DrawSarvik(rect.left(), rect.top(), work, 0, 0, rect.width(), rect.height(), gdi::SRCCOPY);
    if (window.RepeatOnCurrentLayer())
        window.DrawRepeat(false, false, true);
    RefreshImageViews();
}

} // namespace

// Creates the actions, keeps them in the frame's members and connects them. UpdateImageItems reads
// those members, so it is connected at the end, when all of them are set.
void TMainForm::BuildImageMenu()
{
    ImageItem = menuBar()->addMenu(QStringLiteral("&Image"));
    ImageItem->setObjectName(QStringLiteral("ImageItem"));
    const auto add = [](QMenu* menu, const char* name, const char* caption) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QLatin1String(name));
        return action;
    };
    IIntensityDetectItem = add(ImageItem, "IIntensityDetectItem", "Intensity Detect...");
    ISolarizeItem = add(ImageItem, "ISolarizeItem", "Solarize...");
    ImageEffectsItem = ImageItem->addMenu(QStringLiteral("Effects"));
    ImageEffectsItem->setObjectName(QStringLiteral("ImageEffectsItem"));
    IEPosterizeItem = add(ImageEffectsItem, "IEPosterizeItem", "Posterize...");
    IEMosaicItem = add(ImageEffectsItem, "IEMosaicItem", "Mosaic...");
    IEAverageItem = add(ImageEffectsItem, "IEAverageItem", "Average...");
    IEMedianItem = add(ImageEffectsItem, "IEMedianItem", "Median...");
    IESharpenItem = add(ImageEffectsItem, "IESharpenItem", "Sharpen...");
    IEAddNoiseItem = add(ImageEffectsItem, "IEAddNoiseItem", "Add Noise...");
    IEEmbossItem = add(ImageEffectsItem, "IEEmbossItem", "Emboss...");
    IEUnderlayItem = add(ImageEffectsItem, "IEUnderlayItem", "Underlay...");
    IEEdgeEnhanceItem = add(ImageEffectsItem, "IEEdgeEnhanceItem", "Edge Enhance...");
    IEOilifyItem = add(ImageEffectsItem, "IEOilifyItem", "Oilify");
    ImageSpatialFiltersItem = ImageItem->addMenu(QStringLiteral("Spatial Filters"));
    ImageSpatialFiltersItem->setObjectName(QStringLiteral("ImageSpatialFiltersItem"));
    ISGradientItem = add(ImageSpatialFiltersItem, "ISGradientItem", "Gradient...");
    ISLaplacianItem = add(ImageSpatialFiltersItem, "ISLaplacianItem", "Laplacian...");
    ISSobelItem = add(ImageSpatialFiltersItem, "ISSobelItem", "Sobel...");
    ISPrewittItem = add(ImageSpatialFiltersItem, "ISPrewittItem", "Prewitt...");
    ISShiftandDifferenceItem = add(ImageSpatialFiltersItem, "ISShiftandDifferenceItem", "Shift and Difference...");
    ISLineSegmentItem = add(ImageSpatialFiltersItem, "ISLineSegmentItem", "Line Segment...");
    GrayScaleItem = add(ImageItem, "GrayScaleItem", "Gray Scale");
    // No filter stands behind these two.
    for (QAction* none : { IEUnderlayItem, IEOilifyItem }) {
        // UpdateImageItems leaves these two out, so they stay disabled; they get no handler below
        // either.
        none->setEnabled(false);
        none->setToolTip(QStringLiteral("Not in this version"));
        none->setStatusTip(none->toolTip());
    }
    connect(IIntensityDetectItem, &QAction::triggered, this, &TMainForm::IIntensityDetectItemClick);
    connect(ISolarizeItem, &QAction::triggered, this, &TMainForm::ISolarizeItemClick);
    connect(IEPosterizeItem, &QAction::triggered, this, &TMainForm::IEPosterizeItemClick);
    connect(IEMosaicItem, &QAction::triggered, this, &TMainForm::IEMosaicItemClick);
    connect(IEAverageItem, &QAction::triggered, this, &TMainForm::IEAverageItemClick);
    connect(IEMedianItem, &QAction::triggered, this, &TMainForm::IEMedianItemClick);
    connect(IESharpenItem, &QAction::triggered, this, &TMainForm::IESharpenItemClick);
    connect(IEAddNoiseItem, &QAction::triggered, this, &TMainForm::IEAddNoiseItemClick);
    connect(IEEmbossItem, &QAction::triggered, this, &TMainForm::IEEmbossItemClick);
    connect(IEEdgeEnhanceItem, &QAction::triggered, this, &TMainForm::IEEdgeEnhanceItemClick);
    connect(ISGradientItem, &QAction::triggered, this, &TMainForm::ISGradientItemClick);
    connect(ISLaplacianItem, &QAction::triggered, this, &TMainForm::ISLaplacianItemClick);
    connect(ISSobelItem, &QAction::triggered, this, &TMainForm::ISSobelItemClick);
    connect(ISPrewittItem, &QAction::triggered, this, &TMainForm::ISPrewittItemClick);
    connect(ISShiftandDifferenceItem, &QAction::triggered, this, &TMainForm::ISShiftandDifferenceItemClick);
    connect(ISLineSegmentItem, &QAction::triggered, this, &TMainForm::ISLineSegmentItemClick);
    connect(GrayScaleItem, &QAction::triggered, this, &TMainForm::GrayScaleItemClick);
    // The enabled states are worked out each time the menu opens, so a change of design needs no
    // call of its own. The submenus' items are covered too, as they are reached through this menu.
    connect(ImageItem, &QMenu::aboutToShow, this, &TMainForm::UpdateImageItems);
}

void TMainForm::UpdateImageItems()
{
    // The same test the filter runs start with, so an item is not offered for a design they would
    // turn down.
    const bool document = filterWindow() != nullptr;
    const bool dialog = document && bool(FrameTools.FilterDialog);
    for (QAction* filter : { IIntensityDetectItem, ISolarizeItem, IEPosterizeItem, IEMosaicItem, IEAverageItem,
             IEMedianItem, IESharpenItem, IEAddNoiseItem, IEEmbossItem, ISGradientItem, ISLaplacianItem, ISSobelItem,
             ISPrewittItem, ISShiftandDifferenceItem, ISLineSegmentItem, GrayScaleItem })
        filter->setEnabled(dialog);
    // Edge Enhance asks for no parameters, so a design is enough and the dialog hook is not
    // needed.
    IEEdgeEnhanceItem->setEnabled(document);
}

// Works on a copy of the rectangle: defaults, dialog, filter, comparison, history step, and only
// then the write into the design. Each early return before writeBack drops the copy with no
// filtered pixels written.
void TMainForm::RunFilterCommand(int kind)
{
    TMainImageForm* window = filterWindow();
    // Tested again here because the menu's states date from when it was opened, and the hook is
    // called below.
    if (!window || !FrameTools.FilterDialog)
        return;
    TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
    const QRect rect = filterRect(*window, image);
    if (rect.isEmpty())
        return;
    TSarvikBitmap work;
    if (!copyFilterRect(*window, image, rect, work))
        return;
    // The defaults are made from the filled copy, so this has to follow copyFilterRect. The same
    // record then goes to the dialog and on to the filter.
    FilterParams record = DefaultFilterParams(kind, &work.KitHandle);
    // The step is recorded only once there is something to record: a
    // cancelled dialog leaves the history and its redo steps as they were.
    if (!FrameTools.FilterDialog(*this, kind, record))
        return;
    TWaitCursor wait;
    // The filter works in place on the copy, so a failed run is simply discarded with it.
    if (RunFilterKind(kind, record, work.KitHandle) != kit::Success)
        return;
    if (sameAsImage(image, rect, work)) {
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
        return;
    }
    // The step has to be taken while the image still holds its old pixels, so before writeBack.
    // When it is refused nothing is written, as the change could not be undone.
    if (!window->SaveUndoAll(hkImage))
        return;
    writeBack(*window, image, rect, work);
}

// The same course as RunFilterCommand without the dialog and its record, which is why it does not
// go through there.
void TMainForm::IEEdgeEnhanceItemClick()
{
    TMainImageForm* window = filterWindow();
    if (!window)
        return;
    TUnionBitmap& image = *window->iMainImage->CurrentBitmap;
    const QRect rect = filterRect(*window, image);
    if (rect.isEmpty())
        return;
    TSarvikBitmap work;
    if (!copyFilterRect(*window, image, rect, work))
        return;
    // The edges get a bitmap of their own because the unfiltered copy is still needed: they are
    // added onto it afterwards, and that sum is the result compared and written.
    kit::KitBitmap edges;
    {
        TWaitCursor wait;
        if (EdgeEnhanceEdges(work.KitHandle, edges) != kit::Success)
            return;  // nothing changed: no step, nothing written
        kit::AddBitmaps(work.KitHandle, edges);
        if (sameAsImage(image, rect, work)) {
            ShowMessageCode(InfoFilterChangedNothing, mbOK);
            return;
        }
        if (!window->SaveUndoAll(hkImage))
            return;
    }
    writeBack(*window, image, rect, work);
}

// These handlers differ only in the kind, which picks the defaults, the dialog and the filter
// alike. A new filter needs a handler here, an action and a connection in BuildImageMenu, and a
// place in the list of UpdateImageItems.
void TMainForm::IIntensityDetectItemClick() { RunFilterCommand(fkIntensityDetect); }
void TMainForm::ISolarizeItemClick() { RunFilterCommand(fkSolarize); }
void TMainForm::IEPosterizeItemClick() { RunFilterCommand(fkPosterize); }
void TMainForm::IEMosaicItemClick() { RunFilterCommand(fkMosaic); }
void TMainForm::IEAverageItemClick() { RunFilterCommand(fkAverage); }
void TMainForm::IEMedianItemClick() { RunFilterCommand(fkMedian); }
void TMainForm::IESharpenItemClick() { RunFilterCommand(fkSharpen); }
void TMainForm::IEAddNoiseItemClick() { RunFilterCommand(fkAddNoise); }
void TMainForm::IEEmbossItemClick() { RunFilterCommand(fkEmboss); }
void TMainForm::ISGradientItemClick() { RunFilterCommand(fkGradient); }
void TMainForm::ISLaplacianItemClick() { RunFilterCommand(fkLaplacian); }
void TMainForm::ISSobelItemClick() { RunFilterCommand(fkSobel); }
void TMainForm::ISPrewittItemClick() { RunFilterCommand(fkPrewitt); }
void TMainForm::ISShiftandDifferenceItemClick() { RunFilterCommand(fkShiftDifference); }
void TMainForm::ISLineSegmentItemClick() { RunFilterCommand(fkLineSegment); }
// Gray Scale takes the dialog path as well, so it is disabled with the others while no dialog hook
// is set.
void TMainForm::GrayScaleItemClick() { RunFilterCommand(fkGrayScale); }
