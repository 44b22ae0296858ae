// Giving a document window its image and changing the canvas geometry: the
// new canvas, opening a file through the loaders, fitting an 8-bit image to
// the palette conventions, scaling and extending the canvas, fitting the
// window into the frame, and the ends of background mode and ruler drags.
//
// Palette conventions of a 256-colour design: entry 0 is black and entry 255
// white; images from other formats start their colours at entry 2; the
// palette's use colour is the highest entry in use.
#include "viewer/MainImage.h"

#include "colour/BuiltInPalette.h"
#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignLoad.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/Exception.h"
#include "foundation/StatusKeys.h"
#include "foundation/StatusProgress.h"
#include "imaging/Undo.h"
#include "imaging/VQLayer.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitRegion.h"
#include "vector/VecFloatingCopy.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "viewer/ToolWindowPlaces.h"
#include "views/VQLayerImage.h"
#include "views/VQLayerOrder.h"
#include "views/VQLayerSet.h"
#include "views/VQRuler2D.h"

#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <map>
#include <new>

namespace {

const QString CanvasSourceFile = QStringLiteral("Viewer\\MainImage");

// Callers pass their own __LINE__, so a log entry points at the step that failed and not at this
// helper.
void logNoMemory(const char* method, int line)
{
    WriteErrorLog(ErrNoMemory, CanvasSourceFile, QString::fromLatin1(method), line);
}

// Zero and negative sides are turned away before SizeFits is asked, and callers rely on this check
// before they create or resize any bitmap.
bool sizeAllowed(int32_t width, int32_t height, int bitsPerPixel)
{
    return width > 0 && height > 0 && TUnionBitmap::SizeFits(width, height, uint16_t(bitsPerPixel));
}

// A notice with OK alone is titled "Information", a question "Confirm".
int answerInformation(const QString& text, TMsgDlgButtons buttons)
{
    TMessageRequest request;
    // Only a request for exactly mbOK counts as a notice; a set such as mbYes | mbNo makes it a
    // question.
    request.Kind = buttons == mbOK ? mtInformation : mtConfirmation;
    request.Text = text;
    request.Buttons = buttons;
    return RunMessageDialog(request);
}

// The region of the bitmap that carries the selection becomes the work area.
void takeCarrierRegion(VQWorkArea& workArea)
{
    // Without a carrier, or with one that has no region, the work area keeps the region it has;
    // nothing is cleared here.
    kit::KitBitmap* carrier = workArea.ExistingCarrier();
    if (!carrier || !kit::HasRegion(*carrier))
        return;
    QRegion region;
    if (kit::GetRegionHandle(*carrier, region) == kit::Success)
        workArea.SetRegion(&region);
}

} // namespace

// An 8-bit image gets a reference to palette entry 1, so its background follows that entry when
// the palette changes. Deeper images hold colours and not indices, so they get the colour the
// entry has now, or white without a palette.
uint32_t TMainImageForm::BackgroundColorFor(int bitsPerPixel) const
{
    if (bitsPerPixel == 8)
        return kit::paletteIndexColor(1);
    return Palette ? Palette->GetColorRef(1) : 0xFFFFFF;
}

// Callers may hand over any palette array for a 24-bit image: it is passed on for 8-bit images
// only. The background comes from the design palette's entry 1, so the palette has to be settled
// before this runs.
void TMainImageForm::rebuildOverview(const RGBQUAD* palette)
{
    TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image)
        return;
    int zoomIn = 1, zoomOut = 1;
    Hooks::Overview().GetFitZoom(image->Width, image->Height, zoomIn, zoomOut);
    iMainImage->InitbmFullView(zoomIn, zoomOut, BackgroundColorFor(image->BitsPerPixel),
        image->BitsPerPixel == 8 ? palette : nullptr);
}

void TMainImageForm::dropWholeHistory()
{
    // Every step names tiles of the old geometry, whichever layer it belongs to.
    if (!Undo)
        return;
    while (Undo->Count() > 0)
        Undo->DropNewest();
}

// Must run before the layers or CanvasSize change, since it captures both as they stand. False
// means that no step was recorded; the callers that resize then drop the whole history and set the
// modified mark themselves.
bool TMainImageForm::SaveLayerSetUndo(bool withViewMask, bool withPalette)
{
    if (!Undo || !iMainImage)
        return false;
    Undo->DropStaleEntries();
    std::unique_ptr<VQLayerSet> set = VQLayerSet::SetAside(*iMainImage, withViewMask);
    if (!set)
        return false;
    // Stays null unless the palette was asked for, and the exchange below then leaves the design's
    // colours alone.
    std::shared_ptr<TPalette> palette;
    if (withPalette && Palette) {
        palette = std::make_shared<TPalette>();
        palette->Assign(*Palette);
    }
    // The size (and palette) the other set of layers has: swapped with the
    // design's at each exchange.
    set->AfterSwap = [this, size = std::make_shared<CanvasSizeInfo>(CanvasSize), palette] {
        // One closure serves undo and redo because it swaps rather than assigns. With a canvas
        // enlarged from 100 to 200 wide the record holds 100; the undo puts 100 into CanvasSize
        // and 200 into the record, and the redo turns them round again. The shared pointers let
        // the closure change values although its own captures are const.
        std::swap(CanvasSize, *size);
        if (palette && Palette) {
            // The colours are exchanged through a third palette, and the Palette object itself
            // stays in place, because its address is handed out, for instance to the pen window
            // and the design record.
            TPalette shown;
            shown.Assign(*Palette);
            Palette->Assign(*palette);
            palette->Assign(shown);
            ApplyPaletteToLayers();
        }
        // Runs after the size is swapped, as it sets the ruler from CanvasSize.DPI.
        layerSetSwapped();
    };
    return pushLayerSwap(std::move(set));
}

// Unlike SaveLayerSetUndo, this sets the modified mark itself when no step can be recorded, so a
// caller that gets false has nothing to make up for.
bool TMainImageForm::SaveLayerOrderUndo()
{
    if (Undo)
        Undo->DropStaleEntries();
    std::unique_ptr<VQLayerOrder> order = Undo && iMainImage ? VQLayerOrder::Record(*iMainImage) : nullptr;
    if (!order) {
        SetModified(true);
        return false;
    }
    // The repeat's layer number goes with the arrangement it counts in.
    order->AfterSwap = [this, repeatLayer = std::make_shared<int32_t>(RepeatLayerNo)] {
        std::swap(RepeatLayerNo, *repeatLayer);
        layerSetSwapped();
    };
    if (pushLayerSwap(std::move(order)))
        return true;
    SetModified(true);
    return false;
}

// Undo must exist; both callers check it first. The swap is given away even when the push fails,
// so it cannot be tried again. The change is shown and counted only once the history holds the
// step.
bool TMainImageForm::pushLayerSwap(std::unique_ptr<TLayerSetSwap> swap)
{
    if (!Undo->PushLayerSet(std::move(swap)))
        return false;
    showModified(true);
    ++ChangeCount;
    return true;
}

// Brings everything that depends on the layers back in line after an exchange, for undo and redo
// alike. The AfterSwap closures call it last, when the size or the repeat's layer number has
// already changed hands.
void TMainImageForm::layerSetSwapped()
{
    TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image)
        return;
    // Layer numbers count from 1 and indexes from 0: index 2 is layer 3.
    CurrentLayerNo = iMainImage->CurrentIndex + 1;
    if (WorkArea)
        takeCarrierRegion(*WorkArea);
    // The pen edge is allocated by image height, so an exchange that only reorders layers keeps
    // the buffer.
    if (PenEdgeCount != image->Height)
        AllocPenEdge(image->Height);
    if (Ruler)
        Ruler->SetDPI(CanvasSize.DPI);
    rebuildOverview(RGBQuads().data());
    iMainImage->FullViewDirty = true;
    UpdateScrollRange();
    UpdateStatusSize();
    Hooks::LayerWindow().UpdateLayerList();
    Hooks::ToolPalette().UpdateToolButtons();
}

// ---- the new canvas --------------------------------------------------------------------------

TMessageCode TMainImageForm::InitForm(CanvasSizeInfo& size, int bitsPerPixel)
{
    // A missing palette or work area and a depth other than 8 or 24 are all reported as
    // ErrNoMemory, before anything in the window has changed.
    if (!Palette || !WorkArea || (bitsPerPixel != 8 && bitsPerPixel != 24)) {
        logNoMemory("TMainImageForm::InitForm", __LINE__);
        return ErrNoMemory;
    }
    if (!Palette->LoadFromFile(ColorFolder + QStringLiteral("/Dezudez.fcr")))
        SetBuiltInDesignPalette(*Palette);
    // A large canvas takes seconds: the status bar shows the image made,
    // filled and pictured in the overview.
    TProgressParts progress(StatusProgress, 10);
    // The Next calls in this method add up to the 10 parts given above: 2 before the image is
    // made, 1 before the overview, 6 before the fill and 1 before the rest. A stage added or
    // dropped has to keep that sum.
    progress.Next(2);
    if (!ResizePattern(size, bitsPerPixel, false)) {
        logNoMemory("TMainImageForm::InitForm", __LINE__);
        return ErrNoMemory;
    }
    // From here on the canvas exists, so a creation that failed above has used up no number. After
    // two new designs the count goes from 2 to 3 and an 8-bit one is named Noname3.vaz.
    const bool eightBit = bitsPerPixel == 8;
    // Windows opened from files take no number: the unsaved ones count on.
    NonameNo = ++NewDesignCount;
    if (eightBit) {
        ApplyPaletteToLayers();
        FileName = QStringLiteral("Noname%1.vaz").arg(NonameNo);
        FileType = 1;
        PenMaskValue = 15;
    } else {
        FileName = QStringLiteral("Noname%1.tfc").arg(NonameNo);
        FileType = 2;
        PenMaskValue = 128;
    }
    Hooks::PaletteWindow().SetProtectEnabled(eightBit);

    // The pointer can be followed without a test because ResizePattern returns false when there is
    // no current bitmap.
    TUnionBitmap& image = *iMainImage->CurrentBitmap;
    const uint32_t background = BackgroundColorFor(bitsPerPixel);
    iMainImage->BackgroundColor = background;
    image.SetBackgroundColor(background);
    progress.Next(1);
    rebuildOverview(RGBQuads().data());
    progress.Next(6);
    fillWithProgress(image, background);
    image.MarkAllChanged();
    progress.Next(1);

    FitToMainWindow();
    UpdateCaption();
    iMainImage->SetPosition(0, 0);
    Hooks::PaletteWindow().SetChoiceIndex(2);
    if (MainForm)
        MainForm->UpdateMenuItems();
    Hooks::PenWindow().SetPalette(Palette.get());
    UpdatePenOptions();
    Hooks::VectorEngine().AttachImageForm(this);
    Hooks::VectorEngine().ResetImageState(this);
    Hooks::PaletteWindow().UpdateForBitDepth(bitsPerPixel);
    UpdateToolButtonStates();
    return NoError;
}

void TMainImageForm::fillWithProgress(TUnionBitmap& image, uint32_t colour)
{
    TStatusProgress* bar = StatusProgress;
    constexpr int32_t Bands = 32;
    // Rounded up, so that there are never more than 32 bands: 1000 rows give bands of 32 rows, the
    // last from 992 to 1000, and 10 rows give ten bands of one row. The last band is cut at the
    // image's height, for the fill and for the bar.
    const int32_t band = std::max<int32_t>(1, (image.Height + Bands - 1) / Bands);
    if (bar)
        bar->SetMax(image.Height);
    for (int32_t top = 0; top < image.Height; top += band) {
        image.FillRect(colour, 0, top, image.Width, std::min(image.Height, top + band));
        if (bar)
            bar->SetPosition(std::min(image.Height, top + band));
    }
    if (bar)
        bar->Finish();
}

bool TMainImageForm::ResizePattern(CanvasSizeInfo& size, int bitsPerPixel, bool keep)
{
    // The caller's record is completed in place. The resolution comes first because the paper size
    // below is worked out from the same record, and for any paper kind but pkCustom it replaces
    // the width and height passed in.
    if (size.DPI == 0)
        size.DPI = DefaultResolutionDPI;
    if (size.PaperKind != pkCustom) {
        size.Width = CanvasSizeWidth(size);
        size.Height = CanvasSizeHeight(size);
    }
    if (!iMainImage->CurrentBitmap)
        return false;
    // With keep set the pixels stay as they are, and only the size record, ruler, mask depth and
    // pen edge follow the new size.
    if (!keep) {
        // The size record follows the image only once the image is made: a
        // failure leaves the window as it was.
        if (!sizeAllowed(size.Width, size.Height, bitsPerPixel)
            || !iMainImage->CurrentBitmap->Create(size.Width, size.Height, nullptr, uint16_t(bitsPerPixel))) {
            logNoMemory("TMainImageForm::ResizePattern", __LINE__);
            return false;
        }
        iMainImage->Bitmap = iMainImage->CurrentBitmap;
    }
    CanvasSize = size;
    CanvasSizeSetDPI(CanvasSize);
    Ruler->SetDPI(size.DPI);
    WorkArea->MaskDepth = bitsPerPixel == 8 ? 8 : 1;
    if (!AllocPenEdge(size.Height)) {
        logNoMemory("TMainImageForm::ResizePattern", __LINE__);
        return false;
    }
    UpdateStatusSize();
    return true;
}

// ---- opening a file -------------------------------------------------------------------------

TVecList& TMainImageForm::VectorObjects()
{
    // The objects live in the design record itself, so the file code and the window work on one
    // list and nothing has to be copied between them.
    return record_->VectorStore.Objects;
}

// Fills the record from the window before a file is read or written. Layers, palette and work area
// go in as plain pointers to the window's own objects, so a loader changes these directly; names,
// type and marks are copies that come back through TakeDesignRecord.
TDesignDocument& TMainImageForm::DesignRecord()
{
    // Zero stands for nothing written yet. Unless DesignWritten sets it again, TakeDesignRecord
    // leaves the history's saved state alone.
    writtenState_ = 0;
    if (MainImageForm == this)
        Hooks::ToolPalette().DesignToBeWritten();
    TDesignDocument& record = *record_;
    record.Layers = iMainImage;
    record.Palette = Palette.get();
    record.WorkArea = WorkArea.get();
    if (Palette)
        record.ColorTable = QuadsFromPalette(*Palette);
    record.CanvasSize = CanvasSize;
    record.FileDir = FileDir;
    record.FileName = FileName;
    record.FileType = FileType;
    // The file code knows an unsaved design by its default name.
    record.CanvasNo = NonameNo - 1;
    record.Modified = Modified;
    record.NamingPending = Created;
    record.SavedUnderName = SavedUnderName;
    record.RepeatActive = IsRepeat;
    record.Holds3DData = Hooks::Mapping3D().Holds3DData(this);
    // The record keeps the last number given and the window the next one to give: 4 here becomes 3
    // in the record, and applyLoadedRecord adds the one again.
    record.LayerCounter = NextLayerNo - 1;
    WireExportRecord(record);
    return record;
}

void TMainImageForm::DesignWritten()
{
    // Remembers where the history stood when the design was written, which may differ from where
    // it stands when the record is taken back.
    writtenState_ = Undo ? Undo->State() : 0;
    if (MainImageForm == this)
        Hooks::ToolPalette().DesignWritten();
}

void TMainImageForm::TakeDesignRecord()
{
    // CanvasSize is not among the fields taken back; loadRecord copies it itself.
    const TDesignDocument& record = *record_;
    FileDir = record.FileDir;
    FileName = record.FileName;
    FileType = record.FileType;
    Created = record.NamingPending;
    SavedUnderName = record.SavedUnderName;
    // The record's mark is the window's own unless a save cleared it. The
    // design saved is the one written, without what a tool showed over it.
    if (!record.Modified) {
        SetModified(false);
        // If the design was written at state 7 and the history now stands at 8, the saved state is
        // set to 7 and the mark follows the history from there.
        if (Undo && writtenState_ != 0 && writtenState_ != Undo->State()) {
            Undo->SavedState = writtenState_;
            FollowHistoryMark();
        }
    }
    // Cleared so that a later call cannot apply this state a second time.
    writtenState_ = 0;
    UpdateCaption();
}

QPoint TMainImageForm::RepeatUnitHome() const
{
    // Where the selection was; without a kept selection where the unit
    // stood, held inside the design's former size.
    if (!PreRepeatSelection.isEmpty())
        return PreRepeatSelection.boundingRect().topLeft();
    // In a design 100 wide, a unit 30 wide at 90 is held at 70. A unit larger than the design goes
    // to 0; the inner max also keeps the upper bound from falling below the lower one, which
    // std::clamp requires.
    return QPoint(std::clamp(RepeatRect.left, 0, std::max(0, PreRepeatWidth - RepeatRect.width())),
        std::clamp(RepeatRect.top, 0, std::max(0, PreRepeatHeight - RepeatRect.height())));
}

// Vector objects name their layer by its key and not by its place in the list, so the repeat's
// layer number is translated here. The result is 0 when the number is out of range or the layer
// has no image.
int32_t TMainImageForm::repeatLayerKey() const
{
    const int index = RepeatLayerNo - 1;
    if (!iMainImage || index < 0 || index >= iMainImage->LayerCount())
        return 0;
    const TUnionBitmap* image = iMainImage->LayerList()[size_t(index)]->Image.get();
    return image ? image->LayerKey : 0;
}

// The way from where the unit stands to its home: at 200 with its home at 120 the shift is -80.
// RepeatObjectsHome adds it and RepeatObjectsOntoWindow takes it away.
QPoint TMainImageForm::RepeatUnitShift() const
{
    return RepeatUnitHome() - QPoint(RepeatRect.left, RepeatRect.top);
}

// The counterpart of RepeatObjectsHome. Both work the shift out afresh, so the objects return to
// their old places only if the calls alternate and RepeatRect and the kept selection or former
// size stay unchanged between them.
void TMainImageForm::RepeatObjectsOntoWindow()
{
    if (VectorUndo)
        VectorUndo->BeginRepeat();
    shiftRepeatObjects(-RepeatUnitShift());
}

void TMainImageForm::RepeatObjectsHome()
{
    if (VectorUndo)
        VectorUndo->DropToRepeatEnd();
    shiftRepeatObjects(RepeatUnitShift());
}

// Moves the objects themselves, where TMovedObjects moves copies. A zero shift returns early and
// asks for no redraw.
void TMainImageForm::shiftRepeatObjects(QPoint by)
{
    if (by.isNull())
        return;
    const int32_t key = repeatLayerKey();
    for (const auto& object : VectorObjects())
        if (object->IsOnLayer(key))
            ShiftObject(*object, by.x(), by.y());
    if (iMainImage)
        iMainImage->OverlayChanged();
}

namespace {

// The pixels of `from` under a rectangle, to be put back afterwards.
std::unique_ptr<TUnionBitmap> keepRect(TUnionBitmap& from, const QRect& rect)
{
    auto kept = std::make_unique<TUnionBitmap>();
    // Only an 8-bit copy needs the colours. If creating or copying fails the result is null, which
    // tells layUnit not to cover pixels it could not restore.
    const RGBQUAD* palette = from.BitsPerPixel == 8 ? from.Palette.get() : nullptr;
    if (!kept->Create(rect.width(), rect.height(), palette, from.BitsPerPixel)
        || !kept->CopyRect(0, 0, rect.width(), rect.height(), from, rect.left(), rect.top(), gdi::SRCCOPY))
        return nullptr;
    return kept;
}

// Lays the unit of `work` over `design` at `to`; gives what it covered.
std::unique_ptr<TUnionBitmap> layUnit(TUnionBitmap* design, TUnionBitmap* work, const TileRect& unit, QPoint to)
{
    if (!design || !work)
        return nullptr;
    // The unit may stand partly outside the design, so its target is clipped and the source start
    // moves by the same amount. A unit 40 wide laid at -10 covers columns 0 to 29 and is read from
    // its own column 10 on.
    const QRect home = QRect(to, QSize(unit.width(), unit.height())).intersected(QRect(0, 0, design->Width, design->Height));
    if (home.isEmpty())
        return nullptr;
    // The covered pixels are saved first. A null result means that nothing was laid, and putBack
    // then does nothing.
    std::unique_ptr<TUnionBitmap> kept = keepRect(*design, home);
    if (kept)
        design->CopyRect(home.left(), home.top(), home.width(), home.height(), *work,
            unit.left + home.left() - to.x(), unit.top + home.top() - to.y(), gdi::SRCCOPY);
    return kept;
}

void putBack(TUnionBitmap* design, const std::unique_ptr<TUnionBitmap>& kept, QPoint to)
{
    // The kept piece already has the clipped size, and its corner is the target held at zero, the
    // same corner layUnit arrived at: -10 becomes 0.
    if (design && kept)
        design->CopyRect(std::max(0, to.x()), std::max(0, to.y()), kept->Width, kept->Height, *kept, 0, 0, gdi::SRCCOPY);
}

// Stands moved copies of a layer's objects in their places in `list` for a
// while; the objects themselves come back untouched when it goes.
class TMovedObjects {
public:
    // The list must outlive this object and keep its length and order meanwhile, because the
    // originals are remembered by index.
    TMovedObjects(TVecList& list, int32_t layerKey, QPoint by) : list_(list)
    {
        // Without a shift the originals stay in the list, and the destructor finds nothing to put
        // back.
        if (by.isNull())
            return;
        // Leads from each original to its copy, so that a text still naming the original path can
        // find the copied one.
        std::map<const TVecData*, TVecData*> copies;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]->IsOnLayer(layerKey))
                continue;
            // The swap puts the copy into the list and leaves the original in the local pointer,
            // which then goes into kept_. The map entry has to be made before it, while each
            // pointer still holds its own object.
            std::unique_ptr<TVecData> copy = CopyOf(*list[i], layerKey);
            copies[list[i].get()] = copy.get();
            list[i].swap(copy);
            kept_.emplace_back(i, std::move(copy));
        }
        // A text along a path follows the copy of its path in the list, as
        // the writer finds it there.
        for (auto& [index, object] : kept_) {
            // The kept originals still name the original paths, which are the keys of the map.
            // This needs a pass of its own, since a path may stand after its text in the list. A
            // path that was not copied is not found, and its text stays as CopyOf made it.
            const auto path = object->Words ? copies.find(object->Words->Path) : copies.end();
            if (path == copies.end())
                continue;
            TVecData& text = *list[index];
            // The text lets go of any path it owns and is tied to the copy in the list in both
            // directions, so both are shifted below as objects of the list.
            text.Words->OwnedPath.reset();
            text.Words->Path = path->second;
            path->second->PathOwner = &text;
        }
        for (auto& [index, object] : kept_)
            ShiftObject(*list[index], by.x(), by.y());
    }
    // Swapping puts the originals back at their indexes and leaves the copies to go with kept_. As
    // a destructor it also runs when the writing throws.
    ~TMovedObjects()
    {
        for (auto& [index, object] : kept_)
            list_[index].swap(object);
    }
    TMovedObjects(const TMovedObjects&) = delete;
    TMovedObjects& operator=(const TMovedObjects&) = delete;

private:
    TVecList& list_;
    std::vector<std::pair<size_t, std::unique_ptr<TVecData>>> kept_;
};

} // namespace

// Writes the design as it would look with the repeat ended, without ending it. The unit and the
// moved objects are put in their home places, the callback writes, and everything is then taken
// back in the window.
void TMainImageForm::WithDesignAfterRepeat(const std::function<void()>& write)
{
    VQLayerImage* view = iMainImage;
    const int repeatIndex = RepeatLayerNo - 1;
    // Without a repeat, or when its layer has no AutoImage, nothing needs moving and the design is
    // written as it stands.
    if (!IsRepeat || !view || repeatIndex < 0 || repeatIndex >= view->LayerCount()
        || !view->LayerList()[size_t(repeatIndex)]->AutoImage) {
        write();
        DesignWritten();
        return;
    }
    const int current = view->CurrentIndex;
    // Tells a SavedMask that was there before from one that appears during this method; only the
    // latter is dropped at the end.
    const bool maskSetAside = view->SavedMask != nullptr;
    // Called again with the same index after the pixels are put back; the unit is laid and removed
    // between the two calls.
    view->ReplaceAutoBitmap(current);
    VQLayer& layer = *view->LayerList()[size_t(repeatIndex)];
    const QPoint to = RepeatUnitHome();
    const std::unique_ptr<TUnionBitmap> image = layUnit(layer.Image.get(), layer.AutoImage.get(), RepeatRect, to);
    // Stays null when the repeat leaves the layer masks out, and putBack passes over it.
    const std::unique_ptr<TUnionBitmap> mask
        = RepeatLayerMasks ? layUnit(layer.Mask.get(), layer.AutoMask.get(), RepeatRect, to) : nullptr;
    {
        // The block limits the life of the moved copies: the original objects are back in the list
        // as soon as the writing is over, before the pixels are restored.
        const TMovedObjects home(VectorObjects(), repeatLayerKey(), RepeatUnitShift());
        write();
    }
    putBack(layer.Image.get(), image, to);
    putBack(layer.Mask.get(), mask, to);
    view->ReplaceAutoBitmap(current);
    if (!maskSetAside)
        view->SavedMask.reset();
    DesignWritten();
}

TMessageCode TMainImageForm::OpenFile(const QString& folder, const QString& name, uint8_t fileType,
    uint16_t bitsPerPixel)
{
    return LoadByType(folder, name, fileType, bitsPerPixel, false);
}

TMessageCode TMainImageForm::LoadByType(const QString& folder, const QString& name, uint8_t fileType,
    uint16_t bitsPerPixel, bool convert)
{
    return loadRecord([&](TDesignDocument& record) {
        // The leading :: is needed: without it the name would find this member function instead of
        // the free loader.
        return ::LoadByType(record, folder, name, fileType, bitsPerPixel, convert);
    }, "TMainImageForm::LoadByType");
}

TMessageCode TMainImageForm::LoadLibraryItem(const QString& path, uint16_t bitsPerPixel)
{
    return loadRecord([&](TDesignDocument& record) {
        const TMessageCode code = LoadFromLibraryItem(record, path, bitsPerPixel);
        if (code == NoError) {
            // The name is given inside the loading step because loadRecord copies the record's
            // name into the window right after it. A failed load takes no number.
            NonameNo = ++NewDesignCount;
            const bool eight = bitsPerPixel == 8;
            record.FileName = (eight ? QStringLiteral("Noname%1.vaz") : QStringLiteral("Noname%1.tfc")).arg(NonameNo);
            record.FileType = eight ? 1 : 2;
        }
        return code;
    }, "TMainImageForm::LoadLibraryItem");
}

// The common path of all loads: the record is filled, the loader runs, the window takes the record
// back and is then set up from it. If the loader fails, its code is returned and the window's
// size, name and type are not replaced.
TMessageCode TMainImageForm::loadRecord(const std::function<TMessageCode(TDesignDocument&)>& load, const char* method)
{
    TDesignDocument& record = DesignRecord();
    // The record lives as long as the window, so results of an earlier load must be cleared before
    // the loader sets its own.
    record.RasterSetup = false;
    record.LoadNotice = 0;
    const TMessageCode code = load(record);
    if (code != NoError)
        return code;
    // Has to come before applyLoadedRecord, which sets the ruler from this size.
    CanvasSize = record.CanvasSize;
    TakeDesignRecord();
    // The caller releases a window whose load failed, also for want of memory.
    try {
        applyLoadedRecord();
    } catch (const std::bad_alloc&) {
        logNoMemory(method, __LINE__);
        return ErrNoMemory;
    }
    // Vector data that could not be read does not fail the load: the user is warned, the window
    // stays open and the result is NoError.
    if (record.VectorReadCode != NoError)
        ShowMessageCode(WarnVectorsUnread, mbOK);
    if (record.LoadNotice != NoError)
        ShowMessageCode(record.LoadNotice, mbOK);
    return NoError;
}

void TMainImageForm::applyLoadedRecord()
{
    const TDesignDocument& record = *record_;
    // Relies on a successful load having left a current bitmap; there is no test for it here.
    TUnionBitmap& image = *iMainImage->CurrentBitmap;
    iMainImage->Bitmap = iMainImage->CurrentBitmap;
    Ruler->SetDPI(CanvasSize.DPI);
    AllocPenEdge(image.Height);
    // Continues after the highest number in the record, 3 giving 4, and starts at 1 when the
    // counter is zero or below.
    NextLayerNo = std::max(1, record.LayerCounter + 1);
    if (image.BitsPerPixel == 8)
        ApplyPaletteToLayers();
    // RasterSetup is cleared before each load, so the record's background and mask value are taken
    // over only if this loader set it.
    if (record.RasterSetup) {
        iMainImage->BackgroundColor = record.BackgroundColor;
        PenMaskValue = record.MaskPaintValue;
    }
    // A picture widened to full colour brings no palette of its own: the
    // drawing palette is the program's default again, not the picture's
    // colours, and the background is its entry 1.
    if (!record.PaletteWindowFile.isEmpty() && Palette && image.BitsPerPixel != 8) {
        Palette->LoadFromFile(record.PaletteWindowFile);
        iMainImage->BackgroundColor = Palette->GetColorRef(1);
        image.SetBackgroundColor(iMainImage->BackgroundColor);
    }
    // Comes after the palette and background are settled, because the overview picture is made
    // with palette entry 1.
    InitFullView();
    FitToMainWindow();
    UpdateCaption();
    iMainImage->SetPosition(0, 0);
    // The window became the active one before its layers were read.
    if (MainImageForm == this)
        Hooks::LayerWindow().UpdateLayerList();
    if (record.RasterSetup) {
        Hooks::PaletteWindow().SetChoiceIndex(2);
        if (MainForm)
            MainForm->UpdateMenuItems();
        Hooks::PenWindow().SetPalette(Palette.get());
        UpdatePenOptions();
    }
    UpdateToolButtonStates();
}

// ---- palette images ------------------------------------------------------------------------

void TMainImageForm::SetImagePalette(RGBQUAD* buffer, bool shift)
{
    TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image || !Palette)
        return;
    // The buffer must have room for 256 entries. It receives the image's colours first and holds
    // the finished design palette on return.
    image->GetPalette(0, 256, buffer);
    Palette->SetRGB(0, 0, 0, 0);
    // Only 250 colours are taken, so with the shift image entries 0 to 249 land on 2 to 251, clear
    // of the white at 255. Without it entry 0 takes the image's first colour in place of the black
    // set above.
    for (int i = 0; i < 250; ++i)
        Palette->SetRGB(shift ? i + 2 : i, buffer[i].red, buffer[i].green, buffer[i].blue);
    Palette->SetRGB(255, 255, 255, 255);
    // The whole palette is read back, because entries the loop did not reach, such as 252 to 254,
    // keep the design's colours and the image must show those too.
    const std::array<RGBQUAD, 256> quads = QuadsFromPalette(*Palette);
    std::copy(quads.begin(), quads.end(), buffer);
    iMainImage->ChangeRGBColors(buffer);
}

// With the shift this also rewrites the pixels, adding 2 to match the entries SetImagePalette
// moved: a pixel of 5 becomes 7, where its colour now stands. It must therefore run only once with
// the shift for an image.
void TMainImageForm::findUsedColor(bool shift)
{
    TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image || image->BitsPerPixel != 8 || !Palette)
        return;
    // There is no return value to report a failure with, so it is logged and thrown.
    if (!image->BeginLineAccess()) {
        logNoMemory("TMainImageForm::findUsedColor", __LINE__);
        throw Exception(GetMessageText(ErrNoMemory));
    }
    std::array<bool, 256> used {};
    for (int32_t y = 0; y < image->Height; ++y) {
        uint8_t* row = image->ReadLine(y);
        if (shift) {
            for (int32_t x = 0; x < image->Width; ++x)
                row[x] = uint8_t(row[x] + 2);
            // The row was changed in memory only and has to be written back; without the shift the
            // image is just read.
            image->WriteLine(y);
        }
        for (int32_t x = 0; x < image->Width; ++x)
            used[row[x]] = true;
    }
    image->EndLineAccess();
    // Searched downwards from 251, the last entry a shifted colour can reach, so a pixel of 255
    // does not count. If no entry from 1 to 251 occurs, the use colour stays as it was.
    for (int value = 251; value >= 1; --value)
        if (used[size_t(value)]) {
            Palette->SetUseColor(uint16_t(value));
            return;
        }
}

// ---- scaling and extending the canvas ---------------------------------------------------

void TMainImageForm::ResizeCanvas(int dpi, int32_t width, int32_t height)
{
    TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image || CanvasSizeHeld() || !CanvasDPIAllowed(dpi) || !sizeAllowed(width, height, image->BitsPerPixel))
        return;
    // Confirmed as it was: nothing to scale, nothing to record.
    if (width == image->Width && height == image->Height && dpi == CanvasSize.DPI)
        return;
    // Taken before the layers are scaled, while the image still has its old size; the 3D grids
    // need the factors further down. From 400 to 600 wide gives 1.5.
    const double sx = double(width) / double(image->Width);
    const double sy = double(height) / double(image->Height);
    // A 3D design's mesh and image go with the canvas: its history goes.
    const bool stepped = !N3D && !Data3D && SaveLayerSetUndo(true);
    if (N3D)
        Hooks::Mapping3D().ResizeMesh(this, width, height, true);
    else
        iMainImage->ResizeStretchLayer(width, height);
    if (iMainImage->Mask)
        iMainImage->Mask->Resize(width, height, false);
    if (!stepped)
        dropWholeHistory();
    AllocPenEdge(height);
    CanvasSize.DPI = uint16_t(dpi);
    // The size no longer comes from a paper format, and a kind other than pkCustom would have
    // ResizePattern work the width and height out from the paper again.
    SetCanvasSize(CanvasSize, pkCustom, width, height);
    if (WorkArea)
        takeCarrierRegion(*WorkArea);
    // Its history gone, a resized 3D design is changed from any saved one;
    // otherwise the step carries the mark and its undo takes it back.
    if (!stepped)
        SetModified(true);
    if (Data3D && !N3D) {
        // Yes makes the 3D image anew, any other answer scales the one there is. Whichever was
        // chosen, the grids are scaled only if it succeeded.
        const bool remade = answerInformation(MessageStrings.GetString(18), mbYes | mbNo) == mrYes;
        if (remade ? !Hooks::Mapping3D().RecreateImage(this) : !Hooks::Mapping3D().ScaleImage(this, width, height)) {
            logNoMemory("TMainImageForm::ResizeCanvas", __LINE__);
            ShowMessageCode(ErrNoMemory, mbOK);
            return;
        }
        Hooks::Mapping3D().ScaleGrids(this, sx, sy);
    }
    rebuildOverview(RGBQuads().data());
    iMainImage->FullViewDirty = true;
    UpdateScrollRange();
    RefreshImageAndPalette();
    UpdateStatusSize();
}

// A dpi of 0 keeps the resolution. True means that the size was already right or that the resize
// is an undo step. False covers both a refusal and a resize carried out without a step, so a
// caller cannot take it to mean that nothing changed.
bool TMainImageForm::EnlargeCanvas(int32_t width, int32_t height, uint16_t dpi, bool withPalette)
{
    TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image || CanvasSizeHeld() || !sizeAllowed(width, height, image->BitsPerPixel)
        || (dpi && !CanvasDPIAllowed(dpi)))
        return false;
    if (width == image->Width && height == image->Height && (!dpi || dpi == CanvasSize.DPI))
        return true;
    // The canvas may not become smaller than the 3D grids. This is tested before the undo step and
    // the size, so a refusal leaves the design untouched.
    if (Data3D) {
        const QPoint extent = Hooks::Mapping3D().GridExtent(this);
        if (width < extent.x() || height < extent.y()) {
            answerInformation(MessageStrings.GetString(39), mbOK);
            return false;
        }
    }
    const uint32_t background = BackgroundColorFor(image->BitsPerPixel);
    const bool stepped = !N3D && !Data3D && SaveLayerSetUndo(true, withPalette);
    // Set only after the undo step above has captured the old resolution.
    if (dpi)
        CanvasSize.DPI = dpi;
    SetCanvasSize(CanvasSize, pkCustom, width, height);
    if (N3D)
        Hooks::Mapping3D().ResizeMesh(this, width, height, false);
    else
        iMainImage->ResizeLayer(width, height, background);
    if (!stepped)
        dropWholeHistory();
    if (WorkArea)
        takeCarrierRegion(*WorkArea);
    if (!Data3D || N3D) {
        if (iMainImage->Mask)
            iMainImage->Mask->ResizeCanvas(width, height, 0);
    } else {
        if (iMainImage->Mask)
            iMainImage->Mask->ResizeCanvas(width, height, 0xFFFFFF);
        const bool remade = answerInformation(MessageStrings.GetString(18), mbYes | mbNo) == mrYes;
        if (remade ? !Hooks::Mapping3D().RecreateImage(this)
                   : !Hooks::Mapping3D().ExtendImage(this, width, height, background)) {
            logNoMemory("TMainImageForm::EnlargeCanvas", __LINE__);
            ShowMessageCode(ErrNoMemory, mbOK);
            // The layers and the size have already changed at this point, so the design counts as
            // modified although the 3D image failed.
            SetModified(true);
            return false;
        }
        Hooks::Mapping3D().FitToCanvas(this, width, height);
    }
    std::array<RGBQUAD, 256> palette {};
    iMainImage->CurrentBitmap->GetPalette(0, 256, palette.data());
    rebuildOverview(palette.data());
    iMainImage->FullViewDirty = true;
    UpdateScrollRange();
    RefreshImageAndPalette();
    AllocPenEdge(height);
    if (dpi && Ruler)
        Ruler->SetDPI(CanvasSize.DPI);
    UpdateStatusSize();
    // Without its step the resize is a change the history does not hold.
    if (!stepped)
        SetModified(true);
    return stepped;
}

// ---- the window in the frame ---------------------------------------------------------------

void TMainImageForm::FitToMainWindow()
{
    // Inside the frame it is the surrounding subwindow that is sized and moved; a form standing
    // alone sizes itself.
    QWidget* window = this;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        window = sub;
    // A maximized or minimized window gets its size from that state and is left alone.
    if (window->isMaximized() || window->isMinimized())
        return;
    const TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (!image)
        return;
    // What the frame leaves for document windows: its MDI area excludes the
    // status bar and the canvas tabs; the window opens beside the tool
    // windows standing over it.
    QSize client = size();
    QPoint corner(0, 0);
    if (MainForm && MainForm->ClientArea && window != this) {
        // The canvas tab bar may just have got its first tab: the workspace
        // is measured once the frame's layout has made room for it.
        if (QWidget* central = MainForm->centralWidget(); central && central->layout())
            central->layout()->activate();
        QWidget* workspace = MainForm->ClientArea->viewport();
        QRect free = workspace->rect();
        if (MainForm->ToolPlaces) {
            const QRect global(workspace->mapToGlobal(QPoint(0, 0)), workspace->size());
            // DocumentArea works in screen coordinates, so the workspace is passed in those and
            // the result is moved back to the viewport's own.
            free = MainForm->ToolPlaces->DocumentArea(global).translated(-global.topLeft());
        }
        corner = free.topLeft();
        // The difference between the two sizes is what the subwindow's frame takes up. A free area
        // of 1000 by 700 with a frame of 8 by 30 leaves 988 by 666 after the margin of 4.
        client = free.size() - QSize(4, 4) - (window->size() - size());
    }
    // The view gets the whole image at 1:1, its last row and column too.
    const int ruler = sbRuler->isChecked() ? Ruler->Thick : 0;
    const int neededWidth = image->Width + StripWidth + ruler;
    const int neededHeight = image->Height + StripWidth + ruler;
    // A small image gets a window just large enough for it, a large one is held to the free area
    // and has to be scrolled.
    const QSize fitted(std::min(client.width(), neededWidth), std::min(client.height(), neededHeight));
    if (window == this) {
        resize(fitted);
    } else {
        // The fitted size is that of the form, so the frame's share taken off above is added again
        // for the subwindow.
        window->resize(fitted + (window->size() - size()));
        window->move(corner);
    }
}

void TMainImageForm::InitFullView()
{
    TUnionBitmap* image = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return;
    // For a 24-bit image the array stays zeroed, which does no harm because rebuildOverview passes
    // it on for 8-bit images only.
    std::array<RGBQUAD, 256> palette {};
    if (image->BitsPerPixel == 8)
        image->GetPalette(0, 256, palette.data());
    rebuildOverview(palette.data());
    UpdateScrollRange();
    AllocPenEdge(image->Height);
    UpdateStatusSize();
}

void TMainImageForm::ExitBackGround()
{
    DiscardPendingPaste();
    iMainImage->SetSubEnabled(false);
    iMainImage->SetSubVisible(false);
    iMainImage->ExitBackGround(1);
    const TUnionBitmap* image = iMainImage->CurrentBitmap;
    if (image && image->BitsPerPixel == 8 && Palette) {
        // The use colour from before background mode is restored; with none saved, entry 1 is the
        // lowest it may be.
        Palette->SetUseColor(uint16_t(SavedUseColor > 0 ? SavedUseColor : 1));
        Hooks::PaletteWindow().SetUseColor(SavedUseColor);
        // Entries count from 0, so a use colour of 40 needs at least 41 colours; a larger count is
        // left as it is.
        if (Palette->GetColorCount() < Palette->GetUseColor() + 1)
            Palette->SetColorCount(uint16_t(Palette->GetUseColor() + 1));
    }
    PasteImage.reset();
    PasteMask.reset();
    if (Hooks::VectorEngine().ToolWindowExists())
        Hooks::VectorEngine().DiscardFloatingObjects();
}

void TMainImageForm::CancelMouseAction()
{
    // Without a guide drag in either direction nothing is touched, RulerDrag included.
    if (!GuideDragX && !GuideDragY)
        return;
    Ruler->setCursor(Qt::ArrowCursor);
    // The positions and both drag flags are reset before Invalidate, so the repaint finds no drag
    // in progress.
    GuideDragPosition = QPoint();
    GuideDragStart = QPoint();
    GuideDragX = false;
    GuideDragY = false;
    iMainImage->Invalidate();
    RulerDrag = false;
}
