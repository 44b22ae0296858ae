// The 3D tool window's Copy page: the copy window dragged on the canvas,
// the normal and automatic layouts, choosing and deleting copies, and the
// copy simulation that paints one copy.
#include "mapping3d/Menu3D_F.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "mapping3d/CopyLayout.h"
#include "mapping3d/Fabric3D_F.h"
#include "mapping3d/SimulationRun.h"
#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitColor.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <utility>

namespace {

// Item numbers in the form's StringTable. They must match the text table, since a changed value
// shows another text without an error.
enum : int {
    MtNormalHint = 9,
    MtAutoHint = 38,
    MtSelectCopy = 39,
    MtDeleteCopy = 40,
    MtDeleteAll = 41,
    MtCount = 43,
    MtNotEvenOnePixel = 56,
    MtCanvasNeeded = 58,
    MtCopiesKept = 61,
};

// The item of the program's "Common" texts that names the work area.
constexpr int CtWorkArea = 49;

// cmNormal and cmAuto last only while RunCopyLayout runs, whereas cmSelect, cmDelete and cmWindow
// stay on for the canvas clicks until ReleaseCopyButton.
enum TCopyMode : int { cmNone = 0, cmNormal = 1, cmAuto = 2, cmSelect = 3, cmDelete = 5, cmWindow = 6 };

// The colour painted where no copy lies: entry 1 of the canvas palette, or white without a
// palette.
uint32_t backgroundOf(const TMainImageForm& canvas)
{
    return canvas.Palette ? canvas.Palette->GetColorRef(1) : 0xFFFFFF;
}

// TileRect holds left, top, right and bottom, so the image's width and height serve as its far
// edges.
TileRect wholeOf(const TUnionBitmap& image) { return TileRect { 0, 0, image.Width, image.Height }; }

// The copies of the canvas's 3D data as they were before a Copy-page
// command, kept by the command's history step. Taken whole, they leave
// the data (the command makes new ones); taken as positions only (a copy
// removed), the data keeps its own.
class TCopiesBefore : public TToolStateSwap {
public:
    // Create it only after SaveUndo has succeeded: with whole set, the swap with the still empty
    // members strips the copies from the canvas data at once.
    TCopiesBefore(TMainImageForm& canvas, bool whole) : canvas_(&canvas), whole_(whole)
    {
        TData3D* d = canvas.Data3D;
        if (!d)
            return;
        if (whole_) {
            exchange(*d);
            return;
        }
        // Plain copies, so the data keeps its list for RemoveCopy to change afterwards.
        count_ = d->CopyCount;
        points_ = d->CopyPoints;
    }
    // One swap serves both undo and redo, because after each call this object holds the state just
    // left. The 3D data is fetched from the canvas each time, not remembered.
    void Swap() override
    {
        if (canvas_ && canvas_->Data3D)
            exchange(*canvas_->Data3D);
    }

private:
    void exchange(TData3D& d)
    {
        // Swapping moves the bitmaps' ownership instead of duplicating their pixels, and a second
        // call restores the first state.
        std::swap(count_, d.CopyCount);
        std::swap(points_, d.CopyPoints);
        if (!whole_)
            return;
        // Size, bitmap, mask and grids change hands together with the positions, because they
        // describe the same set of copies.
        std::swap(size_, d.CopySize);
        std::swap(bitmap_, d.CopyBitmap);
        std::swap(mask_, d.CopyMask);
        std::swap(grids_, d.CopyGrids);
    }

    // Turns null by itself when the canvas is destroyed, so a late Swap does nothing.
    QPointer<TMainImageForm> canvas_;
    bool whole_;
    int32_t count_ = 0;
    std::vector<TPointI> points_;
    TPointI size_;
    std::unique_ptr<TUnionBitmap> bitmap_;
    std::unique_ptr<TUnionBitmap> mask_;
    std::array<TGridData, MaxGrids> grids_;
};

} // namespace

// Creates the page's widgets and sends its buttons to the one handler, CopyButtonClick, which
// tells them apart by pointer. The names given here are also the keys of the button pictures.
void TMenu3DForm::buildCopyPanel()
{
    auto text = [this](int index) { return StringTable.GetString(index); };
    CopyPanel = new QWidget(this);
    CopyPanel->setObjectName(QStringLiteral("CopyPanel"));
    auto* row = new QHBoxLayout(CopyPanel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* lbCount = new QLabel(text(MtCount), CopyPanel);
    lbCount->setObjectName(QStringLiteral("lbCount"));
    seCount = new QSpinBox(CopyPanel);
    seCount->setObjectName(QStringLiteral("seCount"));
    // The number counts the copies besides copy 0: a value of 3 makes RunCopyLayout place 4.
    seCount->setRange(1, copylayout::MaxCopies);
    sbNormal = button(CopyPanel, "sbNormal", QStringLiteral("Nor"), text(MtNormalHint));
    sbAuto = button(CopyPanel, "sbAuto", QStringLiteral("Auto"), text(MtAutoHint));
    sbSelection = button(CopyPanel, "sbSelection", QStringLiteral("Selec"), text(MtSelectCopy));
    sbDeleteSelection = button(CopyPanel, "sbDeleteSelection", QStringLiteral("D S"), text(MtDeleteCopy));
    sbDeleteAll = button(CopyPanel, "sbDeleteAll", QStringLiteral("D"), text(MtDeleteAll));
    sbCopyWindow = button(CopyPanel, "sbCopyWindow", QStringLiteral("Win"), CommonStrings.GetString(CtWorkArea));
    row->addWidget(lbCount);
    row->addWidget(seCount);
    for (QToolButton* b : { sbNormal, sbAuto, sbSelection, sbDeleteSelection, sbDeleteAll, sbCopyWindow }) {
        row->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { CopyButtonClick(b); });
    }
    // Only these three start a mode that lasts, so only they can stay pressed; the others act at
    // once.
    for (QToolButton* b : { sbSelection, sbDeleteSelection, sbCopyWindow })
        b->setCheckable(true);
}

// Ends the current mode and an unfinished drag. Calling it with no mode on is harmless, so other
// commands use it as their first step.
void TMenu3DForm::ReleaseCopyButton()
{
    if (CopyMode == cmSelect)
        sbSelection->setChecked(false);
    else if (CopyMode == cmDelete)
        sbDeleteSelection->setChecked(false);
    else if (CopyMode == cmWindow) {
        sbCopyWindow->setChecked(false);
        // Normal needs a dragged window, and this is where the button becomes available once
        // copyUp has stored one.
        sbNormal->setEnabled(data() && data()->CopyWindow.Valid);
    }
    CopyMode = cmNone;
    dragging_ = false;
}

void TMenu3DForm::CopyButtonClick(QToolButton* sender)
{
    TData3D* d = data();
    TMainImageForm* c = canvas_;
    TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    // Kept because the release below resets CopyMode, and the window button must know whether it
    // was already on.
    const int before = CopyMode;
    ReleaseCopyButton();
    if (!d || !image)
        return;
    if (sender == sbNormal || sender == sbAuto) {
        if (!d->CopyWindow.Valid)
            d->CopyWindow = { 0, 0, 0, image->Width, image->Height };
        const T3DRect& win = d->CopyWindow;
        if (sender == sbNormal
            && int64_t(image->Width / win.Width) * (image->Height / win.Height) < seCount->value() + 1) {
            const TPointI needed = copylayout::NeededSize(seCount->value() + 1, { win.Width, win.Height });
            ShowPlainInformation(copylayout::NeededSizeText(needed, c->UnitType, c->CanvasSize.DPI)
                + c->GetUnitText() + QStringLiteral("  ") + StringTable.GetString(MtCanvasNeeded));
        } else {
            // RunCopyLayout reads the mode to decide whether it may shrink the copies, so it must
            // be set before the call.
            CopyMode = sender == sbNormal ? cmNormal : cmAuto;
            RunCopyLayout();
            CopyMode = cmNone;
        }
    } else if (sender == sbSelection) {
        CopyMode = cmSelect;
        sbSelection->setChecked(true);
    } else if (sender == sbDeleteSelection) {
        // Copy 0 cannot be deleted. With another copy already chosen the deletion happens now;
        // otherwise the mode waits for a click on the canvas.
        if (SelectedCopy >= 1) {
            removeSelectedCopy();
        } else {
            CopyMode = cmDelete;
            sbDeleteSelection->setChecked(true);
        }
    } else if (sender == sbCopyWindow) {
        // A second click on the pressed button only leaves the mode, which the release above has
        // already done.
        if (before != cmWindow) {
            CopyMode = cmWindow;
            sbCopyWindow->setChecked(true);
        }
    } else if (sender == sbDeleteAll && d->CopyCount > 0) {
        // One step gives back the copies, the canvas that showed them and
        // its selection.
        if (!c->SaveUndo(hkAll, wholeOf(*image))) {
            WriteErrorLog(ErrNoMemory, QStringLiteral("Menu3D_F"),
                QStringLiteral("TMenu3DForm::CopyButtonClick"), __LINE__);
            ShowMessageCode(ErrNoMemory, mbOK);
            return;
        }
        // From here on the data has no copies; the history step takes over the old ones below.
        auto before = std::make_unique<TCopiesBefore>(*c, true);
        CopyIndex = 0;
        SelectedCopy = -1;
        // The canvas shows the photograph again, with the fabrics when any
        // slot has one.
        const bool fitting = d->ShowFittingPoints && !(FabricForm && FabricForm->CopyFittingUsed);
        // The false arguments keep the repainting inside the undo step saved above. The plain
        // photograph is the fallback when no slot takes part or the simulation fails.
        if (!SlotsTakePart() || !t_3d_simulation(fitting, false))
            restorePhotograph(false);
        selectCopyWindow();
        c->Undo->KeepToolState(std::move(before));
        c->SetModified(true);
        sbCopyWindow->setEnabled(true);
        if (FabricForm)
            FabricForm->CopiesCleared();
        RefreshImageViews();
    }
    if (c->iMainImage)
        c->iMainImage->Invalidate();
}

namespace {

// The base image (hue, lightness, saturation) of the canvas's size written
// into the canvas image in RGB, row by row.
bool writeBaseImage(const TData3D& d, TUnionBitmap& image)
{
    // One row buffer is reused for the whole image. Both images must have the same size, which
    // each caller checks with baseFits.
    const int32_t w = image.Width, stride = kit::bytesPerLineFor(w, 24);
    std::vector<uint8_t> row(static_cast<size_t>(stride), 0);
    for (int32_t y = 0; y < image.Height; ++y) {
        if (!d.BaseImage->GetRect(row.data(), stride, 0, y, w, y + 1))
            return false;
        // Converted in place, so the base image itself keeps its hue, lightness and saturation
        // values.
        kit::ConvertColorSpace(row.data(), row.data(), w, kit::ColorSpaceHls, kit::ColorSpaceBgr);
        image.PutRect(row.data(), stride, 0, y, w, y + 1);
    }
    image.MarkAllChanged();
    return true;
}

// Accepts null pointers, and refuses a base image whose size no longer equals that of the canvas.
bool baseFits(const TData3D* d, const TUnionBitmap* image)
{
    return d && image && d->BaseImage && d->BaseImage->Width == image->Width
        && d->BaseImage->Height == image->Height;
}

// A single fixed file, so it can hold one copied result at a time; copiesInTemp_ tells whether it
// does.
QString copiesTempPath() { return QDir(TempFolder).filePath(QStringLiteral("3d.tmp")); }

} // namespace

// Pass ownStep as false when the caller has already saved an undo step for the canvas.
void TMenu3DForm::restorePhotograph(bool ownStep)
{
    TData3D* d = data();
    TUnionBitmap* image = canvas_ && canvas_->iMainImage ? canvas_->iMainImage->CurrentBitmap : nullptr;
    // baseFits comes first because it also proves that image is not null. If the step cannot be
    // saved, the canvas is left as it is.
    if (!baseFits(d, image) || (ownStep && !canvas_->SaveUndo(hkAll, wholeOf(*image))))
        return;
    writeBaseImage(*d, *image);
}

// Runs one undo or redo and then brings the page's state in line with the copies that the step's
// Swap may have exchanged.
void TMenu3DForm::stepDesignHistory(bool redo)
{
    TMainImageForm* c = canvas_;
    if (!c)
        return;
    // The mode and the selection go before the step, since an index into the old list may mean
    // another copy, or none, in the new one.
    ReleaseCopyButton();
    SelectedCopy = -1;
    if (!(redo ? c->RedoStep() : c->UndoStep()))
        return;
    TData3D* d = data();
    const int32_t count = d ? d->CopyCount : 0;
    if (CopyIndex >= count)
        CopyIndex = 0;
    // A copy window can be dragged only while there are no copies.
    sbCopyWindow->setEnabled(count == 0);
    sbNormal->setEnabled(d && d->CopyWindow.Valid);
    if (FabricForm) {
        if (count > 0)
            FabricForm->sbSelect->setEnabled(true);
        else
            FabricForm->CopiesCleared();
    }
    RefreshImageViews();
}

// Puts the copied result into the temporary file and shows the photograph in its place. Returns
// false only when the file could not be written, with the canvas still untouched; having nothing
// to swap counts as success.
bool TMenu3DForm::showPhotographOverCopies()
{
    TData3D* d = data();
    TUnionBitmap* image = canvas_ && canvas_->iMainImage ? canvas_->iMainImage->CurrentBitmap : nullptr;
    // With the result already in the file, a second run would overwrite it with the photograph now
    // on the canvas.
    if (copiesInTemp_ || !d || d->CopyCount < 1 || !baseFits(d, image))
        return true;
    QFile file(copiesTempPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image->SaveToStream(file, 2, false)) {
        file.remove();
        WriteErrorLog(ErrCreateFile, QStringLiteral("Menu3D_F"), QStringLiteral("TMenu3DForm::InitItem"), __LINE__);
        ShowMessageCode(ErrCreateFile, mbOK);
        return false;
    }
    // Closed before the canvas is overwritten, since from then on the file is the only place
    // holding the copied result.
    file.close();
    copiesInTemp_ = true;
    writeBaseImage(*d, *image);
    RefreshImageViews();
    return true;
}

// The way back from showPhotographOverCopies. copiesInTemp_ is cleared only after a full read, so
// after a failure the file stays protected and a later call can try again.
void TMenu3DForm::restoreCopiedResult()
{
    if (!copiesInTemp_)
        return;
    TUnionBitmap* image = canvas_ && canvas_->iMainImage ? canvas_->iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return;
    QFile file(copiesTempPath());
    const bool read = file.open(QIODevice::ReadOnly) && image->LoadFromStream(file, 2);
    file.close();
    // Marked before the result is tested, because a failed read may have changed part of the image
    // too.
    image->MarkAllChanged();
    if (!read) {
        // The file alone holds the copied result now: it stays, and no
        // later visit of the Grid page writes over it. The canvas shows
        // the photograph again instead of the blank a part-read leaves.
        if (TData3D* d = data(); baseFits(d, image))
            writeBaseImage(*d, *image);
        RefreshImageViews();
        WriteErrorLog(ErrReadFile, QStringLiteral("Menu3D_F"), QStringLiteral("TMenu3DForm::CloseItem"), __LINE__);
        ShowMessageCode(
            ErrReadFile, mbOK, StringTable.GetString(MtCopiesKept) + u' ' + QDir::toNativeSeparators(file.fileName()));
        return;
    }
    copiesInTemp_ = false;
    file.remove();
    RefreshImageViews();
}

// On the Grid page the canvas shows the photograph, so the copied result is put back before the
// design is written. DesignWritten is its counterpart and must follow.
void TMenu3DForm::DesignToBeWritten()
{
    if (Page != pgGrid || !copiesInTemp_)
        return;
    restoreCopiedResult();
    // Set only if the result really came back; otherwise the photograph is still showing and needs
    // no return.
    photographAfterWrite_ = !copiesInTemp_;
}

void TMenu3DForm::DesignWritten()
{
    // The exchange clears the request even when the page has changed meanwhile, so it cannot act
    // on a later write.
    if (std::exchange(photographAfterWrite_, false) && Page == pgGrid)
        showPhotographOverCopies();
}

void TMenu3DForm::takeCanvasRegion()
{
    TMainImageForm* c = canvas_;
    // A region already held is not taken again, since the second, empty one would replace the
    // user's selection.
    if (SavedRegion || !c || !c->WorkArea)
        return;
    QRegion held;
    c->WorkArea->ClearAndInvalidate(&held);
    // An empty region is stored too: it means that nothing was selected, while an unset
    // SavedRegion means that nothing was taken.
    SavedRegion = held;
    c->UpdatePenManager();
    if (c->iMainImage)
        c->iMainImage->Invalidate();
}

void TMenu3DForm::giveCanvasRegionBack()
{
    TMainImageForm* c = canvas_;
    // Emptied before the checks, so the held region is given up even if the canvas has gone.
    const std::optional<QRegion> saved = std::exchange(SavedRegion, std::nullopt);
    if (!saved || !c || !c->WorkArea)
        return;
    if (saved->isEmpty())
        c->WorkArea->Clear(false);
    else
        c->WorkArea->SetRegionHandle(*saved);
    c->UpdatePenManager();
    RefreshImageViews();
}

void TMenu3DForm::selectCopyWindow()
{
    TData3D* d = data();
    TMainImageForm* c = canvas_;
    if (!d || !d->CopyWindow.Valid || !c || !c->WorkArea)
        return;
    const T3DRect& win = d->CopyWindow;
    c->WorkArea->SetRect(QRect(win.Left, win.Top, win.Width, win.Height));
    c->UpdatePenManager();
    if (c->iMainImage)
        c->iMainImage->Invalidate();
}

// Unlike takeCanvasRegion this does not remember the region, so only an undo step saved beforehand
// can bring it back.
void TMenu3DForm::freeCanvasRegion()
{
    TMainImageForm* c = canvas_;
    if (!c || !c->WorkArea)
        return;
    c->WorkArea->ClearAndInvalidate(nullptr);
    c->UpdatePenManager();
    if (c->iMainImage)
        c->iMainImage->Invalidate();
}

// Lays out copy 0 and the further copies on the canvas. CopyMode and CopyWindow must be set
// beforehand. Either everything succeeds as one undo step, or the former copies, canvas and
// selection are put back and false is returned.
bool TMenu3DForm::RunCopyLayout()
{
    TData3D* d = data();
    TMainImageForm* c = canvas_;
    TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    if (!d || !image || !d->BaseImage)
        return false;
    const int further = seCount->value();
    // Local values, so that shrinking the copies does not alter the user's window.
    int32_t w = d->CopyWindow.Width, h = d->CopyWindow.Height;
    if (CopyMode != cmNormal && !copylayout::ShrinkCopySize(further, w, h, image->Width, image->Height)) {
        ShowPlainInformation(StringTable.GetString(MtNotEvenOnePixel));
        return false;
    }
    TWaitCursor wait;
    auto failed = [](TMessageCode code) {
        WriteErrorLog(code, QStringLiteral("Menu3D_F"), QStringLiteral("TMenu3DForm::copy_page"), __LINE__);
        ShowMessageCode(code, mbOK);
        return false;
    };
    // One step gives back the canvas, its selection and the copies it held,
    // the copy run on copy 0 included.
    if (!c->SaveUndo(hkAll, wholeOf(*image)))
        return failed(ErrNoMemory);
    // Made after SaveUndo, so a failure there leaves the copies alone; it empties the data for the
    // new set.
    auto before = std::make_unique<TCopiesBefore>(*c, true);
    freeCanvasRegion();
    SelectedCopy = -1;
    d->CopySize = { w, h };
    TMessageCode code = copylayout::MakeCopyBitmap(*d);
    if (!code)
        code = copylayout::MakeCopyMask(*d, c->iMainImage->Mask.get());
    bool placed = !code;
    // Starts at 0 to include the first copy: further = 3 adds four positions. The loop stops at
    // the first one that cannot be placed.
    for (int k = 0; placed && k <= further; ++k)
        placed = copylayout::AddCopyPosition(*d, image->Width);
    if (placed)
        placed = copylayout::PaintCopies(*d, *image, backgroundOf(*c)) && d->MakeCopyGrids();
    if (!placed) {
        // The copies, the canvas and its selection as they were.
        d->ClearCopy();
        before->Swap();
        c->Undo->CancelNewest();
        RefreshImageViews();
        // Placing and painting report only true or false, so their failure is given as a lack of
        // memory.
        return failed(code ? code : ErrNoMemory);
    }
    c->Undo->KeepToolState(std::move(before));
    image->MarkAllChanged();
    c->SetModified(true);
    sbMCopy->setEnabled(true);
    if (CopyIndex == 0 && SlotsTakePart())
        t_3d_copy_simulation(-1, false);
    if (FabricForm)
        FabricForm->sbSelect->setEnabled(true);
    RefreshImageViews();
    return true;
}

// Paints the fabrics onto one copy. An index of 0 or more becomes the current copy; a negative one
// keeps the current copy. ownStep is false when the caller has already saved the undo step.
bool TMenu3DForm::t_3d_copy_simulation(int copyIndex, bool ownStep)
{
    if (copyIndex >= 0)
        CopyIndex = copyIndex;
    TData3D* d = data();
    TMainImageForm* c = canvas_;
    TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    if (!d || !image || !d->CopyBitmap || CopyIndex < 0 || CopyIndex >= d->CopyCount
        || CopyIndex >= int32_t(d->CopyPoints.size()))
        return false;
    TWaitCursor wait;
    // The copy grids are made anew before each run, so it works with the present grids.
    if (!d->MakeCopyGrids()) {
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    TSimulationRun run(*d, *d->CopyBitmap, d->CopyMask.get());
    run.Grids = &d->CopyGrids;
    run.Progress = StatusProgress;
    const int mode = Hooks::Overview().FloatingShowMode();
    run.SeeThroughMode = mode == stOverlap ? stNormal : mode;  // no overlap pass on a copy
    run.Background = backgroundOf(*c);
    // The fitting point counts only while no copy can be chosen for the run.
    const bool fit = FabricForm && !FabricForm->sbSelect->isEnabled() && d->ShowFittingPoints;
    const TMessageCode code = run.Simulate(fit);
    if (!simulationReported(run, code))
        return false;
    const TPointI at = d->CopyPoints[size_t(CopyIndex)];
    // Cuts the copy at the canvas edge: one 300 wide at x = 900 on a canvas of 1000 gives right =
    // 1000, and 100 columns are painted. The source rows still advance by run.Stride.
    const int32_t right = std::min(image->Width, at.X + d->CopySize.X);
    const int32_t bottom = std::min(image->Height, at.Y + d->CopySize.Y);
    // The order matters: an empty area is refused before an undo step is saved, and the step is
    // saved before the pixels are written.
    if (code || right <= at.X || bottom <= at.Y
        || (ownStep && !c->SaveUndo(hkAll, TileRect { at.X, at.Y, right, bottom }))
        || !image->PutRect(run.Target.data(), run.Stride, at.X, at.Y, right, bottom)) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Menu3D_F"), QStringLiteral("TMenu3DForm::t_3d_copy_simulation"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    image->MarkAllChanged();
    c->SetModified(true);
    RefreshImageViews();
    return true;
}

// ---- canvas input -------------------------------------------------------------------

bool TMenu3DForm::copyDown(Qt::MouseButton button, int x, int y)
{
    TData3D* d = data();
    if (!d)
        return false;
    if (button == Qt::MiddleButton) {
        const int k = copylayout::CopyAt(*d, x, y);
        // A click beside the copies keeps the present target, whereas a left click there drops the
        // selection.
        if (k >= 0)
            CopyIndex = k;
    } else if (button == Qt::LeftButton) {
        if (CopyMode == cmWindow) {
            dragging_ = true;
            pressAt_ = dragAt_ = QPoint(x, y);
            return true;
        }
        SelectedCopy = copylayout::CopyAt(*d, x, y);
        if (CopyMode == cmDelete)
            removeSelectedCopy();
    }
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
    return true;
}

void TMenu3DForm::copyMove(int x, int y)
{
    if (!dragging_)
        return;
    dragAt_ = QPoint(x, y);
    if (canvas_ && canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::copyUp(int x, int y)
{
    TData3D* d = data();
    TUnionBitmap* image = canvas_ && canvas_->iMainImage ? canvas_->iMainImage->CurrentBitmap : nullptr;
    if (!dragging_ || !d || !image)
        return;
    dragging_ = false;
    // Taking the smaller and larger value lets the drag run in any direction, and clamping keeps
    // it on the image. Pressed at 480 and released at 620 on an image 500 wide, it gives 480 to
    // 500, a window 20 wide.
    const int left = std::clamp(std::min(pressAt_.x(), x), 0, image->Width);
    const int right = std::clamp(std::max(pressAt_.x(), x), 0, image->Width);
    const int top = std::clamp(std::min(pressAt_.y(), y), 0, image->Height);
    const int bottom = std::clamp(std::max(pressAt_.y(), y), 0, image->Height);
    // A click without movement has no area, so the old window and the window mode both remain.
    if (right - left >= 1 && bottom - top >= 1) {
        d->CopyWindow = { 1, left, top, right - left, bottom - top };
        canvas_->SetModified(true);
        // Must follow the assignment of the window, because the release reads its Valid mark to
        // enable Normal.
        ReleaseCopyButton();
    }
    if (canvas_->iMainImage)
        canvas_->iMainImage->Invalidate();
}

void TMenu3DForm::removeSelectedCopy()
{
    TData3D* d = data();
    TUnionBitmap* image = canvas_ && canvas_->iMainImage ? canvas_->iMainImage->CurrentBitmap : nullptr;
    // Copy 0 is refused here as well, so a click on it in cmDelete mode removes nothing.
    if (!d || !image || SelectedCopy < 1 || SelectedCopy >= d->CopyCount)
        return;
    const TPointI at = d->CopyPoints[size_t(SelectedCopy)];
    const int32_t right = std::min(image->Width, at.X + d->CopySize.X);
    const int32_t bottom = std::min(image->Height, at.Y + d->CopySize.Y);
    // The step gives the copy back with its place among the copies.
    const bool stepped = canvas_->SaveUndo(hkAll, TileRect { at.X, at.Y, right, bottom });
    if (stepped) {
        // Taken before RemoveCopy below, while the list still contains the copy. Only the
        // positions are needed, since the shared bitmap and grids do not change.
        canvas_->Undo->KeepToolState(std::make_unique<TCopiesBefore>(*canvas_, false));
        image->FillRect(backgroundOf(*canvas_), at.X, at.Y, right, bottom);
        image->MarkAllChanged();
    }
    copylayout::RemoveCopy(*d, SelectedCopy);
    // The later copies move down by one: with copy 2 removed, a target of 4 becomes 3, while
    // removing the target itself sends it back to copy 0.
    if (CopyIndex == SelectedCopy)
        CopyIndex = 0;
    else if (CopyIndex > SelectedCopy)
        --CopyIndex;
    SelectedCopy = -1;
    canvas_->SetModified(true);
    RefreshImageViews();
}

// Outlines the copies, or the copy window while there are none. The 3D data and the main image
// must exist when this is called.
void TMenu3DForm::paintCopies(QPainter& painter)
{
    TData3D* d = data();
    VQLayerImage& view = *canvas_->iMainImage;
    auto box = [&](int l, int t, int w, int h) {
        // Both edges are converted separately, so neighbouring boxes meet at any zoom. The 1 is
        // taken off because a QRect made of two points includes the second: at double size, l = 10
        // and w = 5 cover 20 to 29.
        painter.drawRect(QRect(QPoint(view.BitmapToCanvasX(l), view.BitmapToCanvasY(t)),
            QPoint(view.BitmapToCanvasX(l + w) - 1, view.BitmapToCanvasY(t + h) - 1)));
    };
    for (int k = 0; k < std::min(d->CopyCount, int32_t(d->CopyPoints.size())); ++k) {
        // The selected copy's colour wins over that of the simulation target, so a copy that is
        // both shows as selected.
        painter.setPen(penColor(k == SelectedCopy ? ColorSlots[5] : k == CopyIndex ? ColorSlots[0] : ColorSlots[6]));
        box(d->CopyPoints[size_t(k)].X, d->CopyPoints[size_t(k)].Y, d->CopySize.X, d->CopySize.Y);
    }
    painter.setPen(penColor(ColorSlots[2]));
    // A drag in progress is drawn instead of the stored window, which copyUp replaces only on
    // release.
    if (dragging_ && CopyMode == cmWindow) {
        const QRect r = QRect(pressAt_, dragAt_).normalized();
        box(r.left(), r.top(), r.width(), r.height());
    } else if (d->CopyWindow.Valid && d->CopyCount == 0) {
        box(d->CopyWindow.Left, d->CopyWindow.Top, d->CopyWindow.Width, d->CopyWindow.Height);
    }
}
