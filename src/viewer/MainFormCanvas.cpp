// The frame's File commands on the active design's canvas: resize, enlarge
// and rasterizing the vector objects; and the program font.
#include "viewer/MainForm.h"

#include "foundation/AboutBox.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusBar.h"
#include "foundation/Tnumedit.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "viewer/EnlargeCanvas.h"
#include "viewer/FrameTools.h"
#include "viewer/Layer_f.h"
#include "viewer/MainFormDetail.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "viewer/RasterizeDialog.h"
#include "viewer/ResizeCanvas.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QFontDialog>
#include <QTabBar>

namespace {

// The dialogs take any number; a design holds no larger image than this.
constexpr TMessageCode InfoCanvasTooLarge = 0xC0000019u;
constexpr int ItemRepeatInUse = 67;

// The design's size record with its actual size in dots.
CanvasSizeInfo canvasSizeOf(const TMainImageForm& window)
{
    CanvasSizeInfo size = window.CanvasSize;
    const TUnionBitmap* image = window.iMainImage->CurrentBitmap;
    size.Width = image->Width;
    size.Height = image->Height;
    if (size.DPI == 0)
        size.DPI = 160;
    return size;
}

void plainMessage(const QString& text)
{
    TMessageRequest request;
    request.Kind = mtCustom;
    request.Text = text;
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

TMainImageForm* canvasWindow()
{
    TMainImageForm* window = MainImageForm;
    if (!window || !window->iMainImage || !window->iMainImage->CurrentBitmap)
        return nullptr;
    return window;
}

} // namespace

// ---- resize and enlarge ---------------------------------------------------------

void TMainForm::FResizeCanvasItemClick()
{
    TMainImageForm* window = canvasWindow();
    if (!window || window->CanvasSizeHeld())
        return;
    CloseActiveTool(true);
    TResizeCanvasForm dialog(canvasSizeOf(*window), this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    TWaitCursor wait;
    if (dialog.edNSWidth->GetValue() <= 0 || dialog.edNSHeight->GetValue() <= 0) {
        plainMessage(QStringLiteral("Floating point division by zero."));
        return;
    }
    if (dialog.NewWidth <= 0 || dialog.NewHeight <= 0)
        return;
    if (!TUnionBitmap::SizeFits(dialog.NewWidth, dialog.NewHeight, window->iMainImage->CurrentBitmap->BitsPerPixel)) {
        ShowMessageCode(InfoCanvasTooLarge, mbOK);
        return;
    }
    window->ResizeCanvas(dialog.NewDPI, dialog.NewWidth, dialog.NewHeight);
    window->Ruler->SetDPI(window->CanvasSize.DPI);
    window->UpdateStatusSize();
}

void TMainForm::FEnlargeCanvasItemClick()
{
    TMainImageForm* window = canvasWindow();
    if (!window || window->CanvasSizeHeld())
        return;
    CloseActiveTool(true);
    TEnlargeCanvasForm dialog(canvasSizeOf(*window), this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    TWaitCursor wait;
    const TUnionBitmap* image = window->iMainImage->CurrentBitmap;
    if (!TUnionBitmap::SizeFits(dialog.NewWidth, dialog.NewHeight, image->BitsPerPixel)) {
        ShowMessageCode(InfoCanvasTooLarge, mbOK);
        return;
    }
    window->EnlargeCanvas(dialog.NewWidth, dialog.NewHeight);
}

// ---- rasterize --------------------------------------------------------------------

namespace {

// Every layer into the bottom one, as the anti-aliased rasterize asks, as
// one layer-set step; false when the user is to be told why not or the
// flattening failed.
bool flattenForRasterize(TMainImageForm& window)
{
    VQLayerImage& view = *window.iMainImage;
    if (window.IsRepeat) {
        plainMessage(MessageStrings.GetString(ItemRepeatInUse));
        return false;
    }
    if (!window.SaveLayerSetUndo(false) || !view.FlattenLayer(true)) {
        if (window.Undo && window.Undo->Count() > 0 && window.Undo->Entries.back()->LayerSet)
            window.CancelNewestStep();
        WriteErrorLog(ErrNoMemory, QStringLiteral("Viewer\\Main"), QStringLiteral("TMainForm::FRasterizeItemClick"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    if (LayerForm) {
        LayerForm->SetRowCount(2);
        LayerForm->FitHeight();
    }
    window.CurrentLayerNo = view.LayerCount();
    if (window.IsRepeat && window.CurrentLayerNo == window.RepeatLayerNo)
        Hooks::ToolPalette().UpdateToolButtonsForLayer();
    else
        Hooks::ToolPalette().UpdateToolButtons();
    RefreshImageViews();
    return true;
}

// The serial of the window's newest history step; 0 when there is none.
uint64_t newestStep(const TMainImageForm& window)
{
    return window.Undo && !window.Undo->Entries.empty() ? window.Undo->Entries.back()->Serial : 0;
}

enum class TRasterizeChoice { Cancel, Draw, FlattenAndDraw };

// Asks and sets the engine's switch. Nothing is recorded before the answer.
TRasterizeChoice askRasterize(TMainImageForm& window, const std::function<int(QDialog&)>& exec)
{
    VQLayerImage& view = *window.iMainImage;
    TVectorHook& engine = Hooks::VectorEngine();
    if (!engine.HasDrawableObjects(&window)) {
        if (ExecuteRasterizeDialog(false, false, exec) != TRasterizeDialog::rdYes)
            return TRasterizeChoice::Cancel;
        window.VectorNoAntiAlias = 1;
        return TRasterizeChoice::Draw;
    }
    const int answer = ExecuteRasterizeDialog(true, false, exec);
    if (answer == TRasterizeDialog::rdNo)
        return TRasterizeChoice::Cancel;
    window.VectorNoAntiAlias = answer == TRasterizeDialog::rdYes ? 1 : 0;
    if (answer == TRasterizeDialog::rdYes || (view.CurrentIndex == 0 && view.LayerCount() == 1))
        return TRasterizeChoice::Draw;
    return TRasterizeChoice::FlattenAndDraw;
}

// Palette indices of a mask's partly covered pixels become fully covered
// or clear by the brightness of their palette entry.
void binariseMask(TUnionBitmap& mask, const RGBQUAD* quads)
{
    if (!mask.BeginLineAccess())
        return;
    for (int32_t y = 0; y < mask.Height; ++y) {
        uint8_t* row = mask.ReadLine(y);
        if (!row)
            continue;
        bool changed = false;
        for (int32_t x = 0; x < mask.Width; ++x) {
            const uint8_t v = row[x];
            if (v == 0 || v == 255)
                continue;
            const RGBQUAD& q = quads[v];
            row[x] = (int(q.red) + q.green + q.blue) / 3 > 127 ? 255 : 0;
            changed = true;
        }
        if (changed)
            mask.WriteLine(y);
    }
    mask.EndLineAccess();
}

} // namespace

void TMainForm::FRasterizeItemClick()
{
    TMainImageForm* window = canvasWindow();
    if (!window)
        return;
    CloseActiveTool(true);
    if (!Hooks::VectorEngine().HasVectorObjects(window))
        return;
    const TRasterizeChoice choice = askRasterize(*window, ExecModal);
    if (choice == TRasterizeChoice::Cancel)
        return;
    window->ClearWorkArea(true);
    const uint64_t stepBefore = newestStep(*window);
    if (choice == TRasterizeChoice::FlattenAndDraw) {
        if (!flattenForRasterize(*window))
            return;
    } else {
        window->SaveUndoAll(hkImage);
    }
    TWaitCursor wait;
    VQLayerImage& view = *window->iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    TUnionBitmap* mask = view.CurrentMask;
    const int32_t tiles = image.TileColumns * image.TileRows;
    const uint64_t bundleBefore = Hooks::VectorEngine().VectorUndoSerial(window);
    const uint64_t step = newestStep(*window);
    const TileRect whole { 0, 0, image.Width, image.Height };
    // The objects leave the list with the last tile, and only when every
    // tile received them: a tile that could not be drawn keeps them.
    bool everyTileDrawn = true;
    for (int32_t tile = 0; tile < tiles; ++tile) {
        const TileRect place = image.ClipToTile(tile, false, whole);
        if (mask) {
            if (HDC dc = mask->GetTileDC(tile)) {
                Hooks::VectorEngine().RasterizeMaskToTile(window, dc, place.left, place.top);
                mask->MarkTileChanged(tile);
                mask->ReleaseTileDC(dc, tile);
            }
        }
        if (HDC dc = image.GetTileDC(tile)) {
            Hooks::VectorEngine().RasterizeToTile(window, dc, place.left, place.top,
                everyTileDrawn && tile == tiles - 1);
            image.MarkTileChanged(tile);
            image.ReleaseTileDC(dc, tile);
        } else {
            everyTileDrawn = false;
        }
    }
    // The objects taken out of the list come back with the pixels' step.
    const uint64_t bundle = Hooks::VectorEngine().VectorUndoSerial(window);
    if (bundle != bundleBefore && step != stepBefore)
        window->LinkVectorBundle(step, bundle);
    if (image.BitsPerPixel == 8 && mask)
        binariseMask(*mask, window->RGBQuads().data());
    image.MarkAllChanged();
    if (mask)
        mask->MarkAllChanged();
    // Index 0 is a palette design's own black: only 8-bit layers hold indices.
    if (image.BitsPerPixel == 8)
        window->ReplaceIndexZero();
    RefreshImageAndPalette();
    if (window->IsRepeat && window->CurrentLayerNo == window->RepeatLayerNo)
        window->DrawRepeat(false, true, true);
}

// ---- font -----------------------------------------------------------------------------

void TMainForm::FFontItemClick()
{
    CloseActiveTool(true);
    QFontDialog dialog(this);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setCurrentFont(ProgramFont ? *ProgramFont : font());
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    if (!ProgramFont)
        ProgramFont = std::make_unique<QFont>();
    *ProgramFont = dialog.selectedFont();
    // The font serves this session either way; a choice that could not be
    // kept is said so, or it would silently go back at the next start.
    if (!WriteDefaultFont(QString(), *ProgramFont, QString()))
        ShowFileNotWritten(ConfigurationFileName());
    ApplyProgramFont(StatusBar);
    ApplyProgramFont(rztabctrlCanvas);
    for (int i = 0; i < rztabctrlCanvas->count(); ++i)
        rztabctrlCanvas->setTabText(i, CanvasTabCaption(rztabctrlCanvas->tabToolTip(i)));
    for (QWidget* tool : { ToolWindows.MainMenu.data(), ToolWindows.FullView.data(), ToolWindows.PenManager.data(),
             ToolWindows.PenAndNaviTab.data(), ToolWindows.Palette.data(), ToolWindows.Layer.data() })
        if (tool)
            ApplyProgramFont(tool);
    if (AboutBox)
        ApplyProgramFont(AboutBox);
    if (FrameTools.ApplyFontToColourWindows)
        FrameTools.ApplyFontToColourWindows();
    if (MainImageForm)
        MainImageForm->ApplyFont();
}
