/*
 * Builds the grouping workspace, opens it on a copy of the active canvas's current layer and takes
 * it down again. InitForm has initBitmaps copy the layer, or just its masked work area, into
 * 24-bit bitmaps that the form owns; the picture view and the undo object borrow them by plain
 * pointer. For that reason both must let go before the bitmaps are freed, an order that the
 * destructor and CloseTool keep. Closing runs through the tool palette, with canClose holding the
 * user's answer and ready telling whether an opening succeeded.
 */
#include "grouping/NewGrouping_F.h"

#include "foundation/CanvasSize.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/Swatch.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/ToolWindowPlaces.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QGroupBox>
#include <QLocale>
#include <QLayout>
#include <QSlider>
#include <QTimer>

// Set at the end of the constructor, once the form is fully built, and cleared by the destructor
// only if it still points to that form.
TNewGroupingForm* NewGroupingForm = nullptr;
// Optional hook: when it is set and returns true, initBitmaps takes its failure path as if the
// bitmaps could not be made.
std::function<bool()> NewGroupingBitmapsFail;

namespace {

constexpr int TxtCloseQuestion = 66;
const QString WorkspaceSource = QStringLiteral("NewGrouping_F");

// The layer the workspace copies from: the active canvas's current one.
TUnionBitmap* canvasLayer()
{
    // Null when there is no canvas or the canvas has no picture view; initBitmaps treats that as a
    // failure.
    TMainImageForm* canvas = MainImageForm;
    return canvas && canvas->iMainImage ? canvas->iMainImage->CurrentBitmap : nullptr;
}

} // namespace

// Controls are built before they are wired, and the string table is loaded before the texts are
// set. No bitmap is made here; that waits for InitForm.
TNewGroupingForm::TNewGroupingForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("NewGroupingForm"));
    setWindowTitle(QStringLiteral("Grouping"));
    stringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewGrouping"));
    buildView();
    buildRightColumn();
    buildFilterPanel();
    buildColorChangePanel();
    buildWorkAreaPanel();
    buildGroupingPanels();
    buildBottomPanels();
    wireSelectionControls();
    wirePreviewControls();
    wireFilterPanel();
    wireFileAndBlur();
    ApplyProgramFont(this);
    setTexts();
    // A child of the frame: the document windows under it must not show through.
    setAutoFillBackground(true);
    // The slider runs against the factor in tenths, and 0.5 rounds before the cast cuts off the
    // fraction: a factor of 0.25 gives 10 - 2.5 + 0.5 = 8.
    tbDiffusionLoss->setValue(int(10 - diffusionLossFactor * 10 + 0.5f));
    Image->OnPaintDirectly = [this](HDC dc, int, int, int, int) { PaintOverlay(dc); };
    move(0, 0);
    // The work area gets the address of the view's bitmap pointer, not the bitmap, so it follows
    // each switch between the working picture and the original.
    workArea = std::make_unique<VQWorkArea>(&Image->CurrentBitmap);

    Rgn = new QTimer(this);
    Rgn->setObjectName(QStringLiteral("Rgn"));
    Rgn->setInterval(500);
    // Redraws the work area's outline twice a second; without a mask the tick does nothing.
    connect(Rgn, &QTimer::timeout, this, [this] {
        if (Image && workArea && workArea->Mask)
            Image->OutlineBitmapRgn(workArea->Complex != 0);
    });
    Rgn->start();
    Timer1000 = new QTimer(this);
    Timer1000->setObjectName(QStringLiteral("Timer1000"));
    Timer1000->setInterval(1000);
    connect(Timer1000, &QTimer::timeout, this, &TNewGroupingForm::showClock);
    Timer1000->start();
    NewGroupingForm = this;
}

// The undo object holds pointers to the work area and the bitmaps, so it goes before them. The
// view drops its bitmap before FreeBitmaps deletes it.
TNewGroupingForm::~TNewGroupingForm()
{
    progress.reset();
    undo.reset();
    workArea.reset();
    ClearPolygon();
    if (Image)
        Image->setCurrentBitmap(nullptr);
    FreeBitmaps();
    if (NewGroupingForm == this)
        NewGroupingForm = nullptr;
}

// ---- opening ------------------------------------------------------------------------------

void TNewGroupingForm::InitForm(int)
{
    {
        TWaitCursor wait;
        if (!initBitmaps()) {
            // Nothing here works without a working image: leave at once.
            canClose = true;
            // With canClose already true, CloseTool skips the question when the palette calls it.
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
            return;
        }
        ++openCount;
        // From here on CloseTool saves the colour lists; an opening that failed never gets this
        // far.
        ready = true;
        panning = false;
        if (QWidget* frame = parentWidget()) {
            placeBesideToolColumn(*frame);
        } else {
            move(0, 0);
            resize(screen()->size().width(), screen()->size().height() - 50);
            setWindowState(Qt::WindowMaximized);
        }
        ResetFunctionMode();
        LoadColorLists();
    }
    UpdateScrollRanges();
    showClock();
}

// The workspace covers the part of the frame left to document windows:
// below its menu bar, above the canvas tabs and the status bar, beside the
// tool windows standing at its right (overview, pen and palette windows),
// which stay above it. It keeps clear of the tool palette too, whose
// buttons stay live, while its picture keeps half its width there.
void TNewGroupingForm::placeBesideToolColumn(const QWidget& frame)
{
    // The whole frame is the fallback, used when the frame is not the main form or has no client
    // area.
    QRect place(QPoint(0, 0), frame.size());
    if (MainForm && MainForm->ClientArea && &frame == MainForm) {
        // Activating the layout applies pending geometry changes, so the client area is measured
        // at its current size.
        if (QWidget* central = MainForm->centralWidget(); central && central->layout())
            central->layout()->activate();
        const QWidget& client = *MainForm->ClientArea;
        // Top-level tool windows report their frames in screen coordinates, so the area is
        // compared in those too and mapped back into the frame at the end.
        const QRect area(client.mapToGlobal(QPoint(0, 0)), client.size());
        constexpr int Gap = 3;
        const auto& tools = MainForm->ToolWindows;
        QList<QRect> column;
        for (const QWidget* tool : { tools.FullView.data(), tools.PenManager.data(), tools.PenAndNaviTab.data(),
                 tools.Palette.data() })
            if (tool && tool->isVisible() && tool->isWindow())
                column << tool->frameGeometry();
        QRect global = TToolWindowPlaces::DocumentArea(area, column, Gap);
        if (const QWidget* palette = tools.MainMenu; palette && palette->isVisible() && palette->isWindow()) {
            const QRect beside = TToolWindowPlaces::DocumentArea(area, column << palette->frameGeometry(), Gap);
            const int picture = global.width() - gbZoom->width();
            // The zoom box's width is taken off both sides of the test. With 1000 available and a
            // zoom box of 200, the picture has 800, so the place beside the palette is used only
            // if it is at least 600 wide.
            if (beside.width() - gbZoom->width() >= picture / 2)
                global = beside;
        }
        place = QRect(frame.mapFromGlobal(global.topLeft()), global.size());
    }
    setGeometry(place);
}

// Returns whether the workspace has its bitmaps. Each step runs only if the ones before it
// succeeded, and a failure anywhere ends in failBitmaps.
bool TNewGroupingForm::initBitmaps()
{
    TUnionBitmap* layer = canvasLayer();
    QRect source = layer ? QRect(0, 0, layer->Width, layer->Height) : QRect();
    TMainImageForm* canvas = MainImageForm;
    // A mask on the canvas narrows the copy to the bounds of its work area; otherwise the full
    // layer is taken.
    if (canvas && canvas->WorkArea && canvas->WorkArea->Mask)
        source = canvas->WorkArea->Bounds;
    const bool fails = NewGroupingBitmapsFail && NewGroupingBitmapsFail();
    bool made = layer && !source.isEmpty() && !fails;
    if (made) {
        originalBitmap = std::make_unique<TUnionBitmap>();
        halftoneSourceBitmap = std::make_unique<TUnionBitmap>();
        previewBackupBitmap = std::make_unique<TUnionBitmap>();
        made = originalBitmap->Create(source.width(), source.height(), nullptr, 24)
            && originalBitmap->Combine(*layer, source.x(), source.y(), gdi::SRCCOPY)
            && halftoneSourceBitmap->Create(source.width(), source.height(), nullptr, 24)
            && previewBackupBitmap->Create(source.width(), source.height(), nullptr, 24);
    }
    if (made) {
        progress = std::make_unique<TStatusProgress>(gbStatusBar, 4);
        // A working picture that already exists is kept. CloseTool frees it, so the next opening
        // starts from a fresh copy of the original.
        if (!imageBitmap) {
            imageBitmap = std::make_unique<TUnionBitmap>();
            made = imageBitmap->Create(source.width(), source.height(), nullptr, 24)
                && imageBitmap->CopyTilesFrom(*originalBitmap, gdi::SRCCOPY);
        }
    }
    if (made) {
        Image->setCurrentBitmap(imageBitmap.get());
        // The undo object gets plain pointers while the form keeps ownership, so it must not
        // outlive these bitmaps.
        undo = std::make_unique<NewGrouingUndo>(halftoneSourceBitmap.get(), imageBitmap.get(), workArea.get(),
            previewBackupBitmap.get());
    } else {
        failBitmaps();
    }

    // This part runs after a failure as well. With no layer, source is an empty rectangle and its
    // width and height are 0.
    AllocSpanTable(source.height());
    UpdateScrollRanges();
    Image->Invalidate();
    ShowSizeStatus(source.width(), source.height());
    return made;
}

// The resolution and unit come from the canvas, while width and height are those of the copied
// area. Without a canvas, default values and unit 0 are used.
void TNewGroupingForm::ShowSizeStatus(int32_t width, int32_t height)
{
    TMainImageForm* canvas = MainImageForm;
    const CanvasSizeInfo size = canvas ? canvas->CanvasSize : CanvasSizeInfo {};
    gbStatusBar->Panels[0].Text = QStringLiteral(" Size : ")
        + CanvasSizeText(size, canvas ? canvas->UnitType : 0, width, height);
    gbStatusBar->Panels[1].Text = QStringLiteral("DPI : %1").arg(size.DPI);
    gbStatusBar->Panels[2].Text = QStringLiteral("Zoom : 1");
    gbStatusBar->update();
}

// The view lets go of its bitmap first. A bitmap pointer may still be null if the failure came
// before it was created, hence the check. The message comes last, after the clean-up, since it
// waits for the user.
void TNewGroupingForm::failBitmaps()
{
    WriteErrorLog(ErrNoMemory, WorkspaceSource, QStringLiteral("TNewGroupingForm::initBitmaps"), __LINE__);
    Image->setCurrentBitmap(nullptr);
    for (auto* bitmap : { originalBitmap.get(), halftoneSourceBitmap.get(), previewBackupBitmap.get() })
        if (bitmap)
            bitmap->FreeImage();
    imageBitmap.reset();
    progress.reset();
    ShowMessageCode(ErrNoMemory, mbOK);
}

// The undo object points into these bitmaps and so is dropped first.
void TNewGroupingForm::FreeBitmaps()
{
    undo.reset();
    halftoneSourceBitmap.reset();
    previewBackupBitmap.reset();
    originalBitmap.reset();
    imageBitmap.reset();
}

// ---- closing ------------------------------------------------------------------------------

int TNewGroupingForm::askInformation(int textItem, uint16_t buttons)
{
    TMessageRequest request;
    request.Kind = mtInformation;
    request.Caption = QStringLiteral("Information");
    request.Text = stringTable.GetString(textItem);
    request.Buttons = buttons;
    return RunMessageDialog(request);
}

// Anything but OK sets canClose back to false, so a refused close is asked about again next time.
bool TNewGroupingForm::FormCloseQuery()
{
    canClose = askInformation(TxtCloseQuestion, mbOKCancel) == mrOk;
    return canClose;
}

// Returns false when the tool has to stay open. With ask false no question is put, and closing
// then depends on canClose having been set earlier.
bool TNewGroupingForm::CloseTool(bool ask)
{
    if (ask && !canClose)
        FormCloseQuery();
    if (!canClose)
        return false;
    // Saving must come before emptyLists, which clears the lists.
    if (ready)
        SaveColorLists();
    emptyLists();
    // The view must drop its pointer before the bitmap is deleted.
    Image->setCurrentBitmap(nullptr);
    FreeBitmaps();
    selectionDrawState = 0;
    return true;
}

void TNewGroupingForm::emptyLists()
{
    ClearColorList(filterColors, filterColorShapes);
    ClearColorList(penSourceColors, penSourceShapes);
    ClearColorList(irregularSourceColors, irregularSourceShapes);
    ClearColorList(groupingColors, groupingColorShapes);
    ClearColorList(halftoneColors, halftoneColorShapes);
    for (auto* colours : { &lastFilterColors, &lastPenColors, &lastIrregularColors, &lastGroupingColors })
        colours->clear();
    ClearColorList(imageColors, imageColorShapes);
    DeleteWidgets(groupingColorLabels);
}

// The close box asks the tool palette to close the tool, which asks the
// close question; the window itself stays until the palette frees it.
void TNewGroupingForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

void TNewGroupingForm::showClock()
{
    // The clock is written to the sixth panel, so a bar with fewer is left alone.
    if (!gbStatusBar || gbStatusBar->Panels.size() < 6)
        return;
    // With AP in the format, hh counts twelve hours: 15:04:05 shows as the afternoon mark followed
    // by 03-04-05.
    gbStatusBar->Panels[5].Text = QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd AP hh-mm-ss"));
    gbStatusBar->update();
}
