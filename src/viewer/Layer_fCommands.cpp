// The layer commands. Each does nothing without an active document window
// or while it is in vector editing. Each change is one history step: new,
// insert, copy, exchange, rename, visibility and reordering record the
// layers' arrangement, delete, merge and flatten set every layer aside
// first. Delete while the repeat is set cannot set its layers aside: the
// layer goes with its history.
#include "viewer/Layer_f.h"

#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/VQLayer.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>

namespace {

constexpr TMessageCode ErrInsertBelowBottom = 0xC0000012u;
constexpr TMessageCode AskDeleteLayer = 0x80000011u;
constexpr int RepeatInUseText = 67;  // of the "Message" texts
constexpr int NameTooLongText = 8;  // of the window's own texts

void logNoMemory(const char* method, int line)
{
    WriteErrorLog(ErrNoMemory, QStringLiteral("Viewer\\Layer_f"), QString::fromLatin1(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
}

void showText(const QString& text)
{
    TMessageRequest request;
    request.Kind = mtInformation;
    request.PlainBox = true;
    request.Text = text;
    RunMessageDialog(request);
}

void closeActiveTool()
{
    Hooks::ToolPalette().CloseActiveTool(false);
}

} // namespace

VQLayerImage* TLayerForm::workingView() const
{
    if (!MainImageForm || MainImageForm->VectorMode)
        return nullptr;
    return MainImageForm->iMainImage;
}

bool TLayerForm::repeatApplies() const
{
    return MainImageForm && MainImageForm->IsRepeat && MainImageForm->CurrentLayerNo == MainImageForm->RepeatLayerNo;
}

void TLayerForm::updateToolButtons()
{
    if (repeatApplies())
        Hooks::ToolPalette().UpdateToolButtonsForLayer();
    else
        Hooks::ToolPalette().UpdateToolButtons();
}

// A name the design file cannot carry is refused with a message, and the
// dialog comes back with it to be shortened.
bool TLayerForm::askName(const QString& caption, const QString& name, QString& result)
{
    QString shown = name;
    for (;;) {
        TDialogForm dialog(this);
        dialog.setWindowTitle(caption);
        dialog.PanelCopy->raise();
        dialog.SetExchangeRange(1, shown, TDialogForm::dmCopyName);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        result = dialog.EditCopy->text();
        if (VQLayer::NameFits(result))
            return true;
        showText(StringTable.GetString(NameTooLongText).arg(VQLayer::MaxNameLength));
        shown = result;
    }
}

// While the repeat is set, a layer may not be added when the repeat layer's
// image and its set-aside image differ in size.
bool TLayerForm::repeatSizeRefused()
{
    TMainImageForm& document = *MainImageForm;
    VQLayerImage& view = *document.iMainImage;
    if (!document.IsRepeat || document.RepeatLayerNo < 1 || document.RepeatLayerNo > view.LayerCount())
        return false;
    VQLayer& layer = *view.Layers[size_t(document.RepeatLayerNo - 1)];
    if (!layer.AutoImage || (layer.Image->Width == layer.AutoImage->Width
                                && layer.Image->Height == layer.AutoImage->Height))
        return false;
    showText(StringTable.GetString(7));
    return true;
}

bool TLayerForm::layerLimitReached(const VQLayerImage& view)
{
    if (view.LayerCount() < VQLayerImage::MaxLayers)
        return false;
    ShowMessageCode(InfoLayerLimit, mbOK);
    return true;
}

// ---- new and insert --------------------------------------------------------------------------

void TLayerForm::sbNewClick()
{
    VQLayerImage* view = workingView();
    if (!view || layerLimitReached(*view) || repeatSizeRefused())
        return;
    TMainImageForm& document = *MainImageForm;
    const int n = document.NextLayerNo++;
    const QString word = StringTable.GetString(4);
    QString name;
    if (!askName(StringTable.GetString(6), word + QStringLiteral(" %1").arg(n), name))
        return;
    closeActiveTool();
    const bool recorded = document.SaveLayerOrderUndo();
    bool added = false;
    {
        const WaitCursor wait;
        TUnionBitmap& current = *view->CurrentBitmap;
        const int bpp = current.BitsPerPixel == 8 ? 8 : 24;
        const uint32_t background = document.BackgroundColorFor(bpp);
        std::array<RGBQUAD, 256> palette {};
        if (bpp == 8)
            current.GetPalette(0, 256, palette.data());
        added = view->AddLayer(name, current.Width, current.Height, bpp, background, bpp == 8 ? palette.data() : nullptr);
    }
    if (!added) {
        if (recorded)
            document.CancelNewestStep();
        logNoMemory("TLayerForm::sbNewClick", __LINE__);
        return;
    }
    // The new layer is on top and current.
    document.CurrentLayerNo = view->LayerCount();
    SetRowCount(rowCount_ + 1);
    view->ZoomChanged = true;
    FitHeight();
    repaintGrid();
    updateToolButtons();
    RefreshImageViews();
    UpdateLayerList();
}

void TLayerForm::sbInsertClick()
{
    VQLayerImage* view = workingView();
    if (!view || layerLimitReached(*view) || repeatSizeRefused())
        return;
    if (view->CurrentIndex == 0) {
        ShowMessageCode(ErrInsertBelowBottom, mbOK);
        return;
    }
    TMainImageForm& document = *MainImageForm;
    const int n = document.NextLayerNo++;
    const QString word = StringTable.GetString(4);
    QString name;
    if (!askName(StringTable.GetString(5) + QLatin1Char(' ') + word, word + QStringLiteral(" %1").arg(n), name))
        return;
    closeActiveTool();
    const bool recorded = document.SaveLayerOrderUndo();
    const int repeatBefore = document.RepeatLayerNo;
    if (document.CurrentLayerNo <= document.RepeatLayerNo)
        ++document.RepeatLayerNo;
    bool inserted = false;
    {
        const WaitCursor wait;
        TUnionBitmap& current = *view->CurrentBitmap;
        const int bpp = current.BitsPerPixel == 8 ? 8 : 24;
        std::array<RGBQUAD, 256> palette {};
        if (bpp == 8)
            current.GetPalette(0, 256, palette.data());
        inserted = view->InsertLayer(name, current.Width, current.Height, bpp, document.BackgroundColorFor(bpp),
            bpp == 8 ? palette.data() : nullptr);
    }
    if (!inserted) {
        // No layer went in: the repeat layer keeps its row.
        document.RepeatLayerNo = repeatBefore;
        if (recorded)
            document.CancelNewestStep();
        logNoMemory("TLayerForm::sbInsertClick", __LINE__);
        return;
    }
    // CurrentLayerNo keeps its value: the new layer's row.
    SetRowCount(rowCount_ + 1);
    FitHeight();
    repaintGrid();
    updateToolButtons();
    RefreshImageViews();
    UpdateLayerList();
}

// ---- copy, exchange, rename ------------------------------------------------------------------

void TLayerForm::sbCopyClick()
{
    VQLayerImage* view = workingView();
    if (!view || layerLimitReached(*view))
        return;
    TMainImageForm& document = *MainImageForm;
    const QString caption = CommonStrings.GetString(63) + QLatin1Char(' ') + StringTable.GetString(4);
    QString name;
    if (!askName(caption, caption, name))
        return;
    closeActiveTool();
    const bool recorded = document.SaveLayerOrderUndo();
    bool copied = false;
    {
        const WaitCursor wait;
        copied = view->CopyLayer(name);
    }
    if (!copied) {
        if (recorded)
            document.CancelNewestStep();
        logNoMemory("TLayerForm::sbCopyClick", __LINE__);
        return;
    }
    SetRowCount(rowCount_ + 1);
    document.CurrentLayerNo = rowCount_ - 1;
    FitHeight();
    updateToolButtons();
    RefreshImageViews();
    UpdateLayerList();
}

void TLayerForm::sbExchangeClick()
{
    VQLayerImage* view = workingView();
    if (!view || view->LayerCount() < 2)
        return;
    TMainImageForm& document = *MainImageForm;
    const int count = view->LayerCount();
    TDialogForm dialog(this);
    dialog.setWindowTitle(StringTable.GetString(0) + QLatin1Char(' ') + StringTable.GetString(4));
    dialog.PanelExchange->raise();
    dialog.SetExchangeRange(count, QString(), TDialogForm::dmExchange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int src = std::clamp(dialog.spSrc->value(), 2, count);
    const int dst = std::clamp(dialog.spDst->value(), 2, count);
    closeActiveTool();
    if (src == dst)
        return;
    const WaitCursor wait;
    document.SaveLayerOrderUndo();
    auto swapped = [src, dst](int32_t row) { return row == src ? dst : row == dst ? src : row; };
    document.RepeatLayerNo = swapped(document.RepeatLayerNo);
    document.CurrentLayerNo = swapped(document.CurrentLayerNo);
    view->ExchangeLayer(src - 1, dst - 1);
    RefreshImageViews();
}

void TLayerForm::sbRenameClick()
{
    VQLayerImage* view = workingView();
    if (!view || view->CurrentIndex < 0 || view->CurrentIndex >= view->LayerCount())
        return;
    QString name;
    if (!askName(CommonStrings.GetString(23) + QLatin1Char(' ') + StringTable.GetString(4),
            view->Layers[size_t(view->CurrentIndex)]->Name, name)
        || name == view->Layers[size_t(view->CurrentIndex)]->Name)
        return;
    // The open tool settles its own step first: the rename is the newest.
    closeActiveTool();
    if (view->CurrentIndex < 0 || view->CurrentIndex >= view->LayerCount())
        return;
    const WaitCursor wait;
    MainImageForm->SaveLayerOrderUndo();
    view->Layers[size_t(view->CurrentIndex)]->Name = name;
    repaintGrid();
}

// ---- delete, merge, flatten -------------------------------------------------------------------

void TLayerForm::sbDeleteClick()
{
    VQLayerImage* view = workingView();
    if (!view)
        return;
    if (repeatApplies()) {
        showText(MessageStrings.GetString(RepeatInUseText));
        return;
    }
    if (view->LayerCount() < 2 || view->CurrentIndex < 1 || view->CurrentIndex >= view->LayerCount())
        return;
    if (ShowMessageCode(AskDeleteLayer, mbOKCancel) != mrOk)
        return;
    TMainImageForm& document = *MainImageForm;
    closeActiveTool();
    {
        const WaitCursor wait;
        // Every layer is set aside whole, so one undo gives the deleted
        // layer back in its place. A set repeat keeps its layer number
        // outside the layers, and its work copies cannot be set aside: the
        // layer then goes with its history, as the question warned.
        if (document.IsRepeat) {
            if (document.Undo)
                document.Undo->DropLayerEntries(uint32_t(view->CurrentBitmap->LayerKey));
            document.SetModified(true);
        } else if (!document.SaveLayerSetUndo(false)) {
            logNoMemory("TLayerForm::sbDeleteClick", __LINE__);
            return;
        }
        if (document.CurrentLayerNo <= document.RepeatLayerNo)
            --document.RepeatLayerNo;
        --document.CurrentLayerNo;
        view->DeleteLayer();
    }
    SetRowCount(rowCount_ - 1);
    FitHeight();
    repaintGrid();
    updateToolButtons();
    RefreshImageViews();
}

void TLayerForm::sbMergeClick()
{
    joinLayers(false);
}

void TLayerForm::sbFlattenClick()
{
    joinLayers(true);
}

void TLayerForm::joinLayers(bool flatten)
{
    const char* method = flatten ? "TLayerForm::sbFlattenClick" : "TLayerForm::sbMergeClick";
    VQLayerImage* view = workingView();
    if (!view)
        return;
    TMainImageForm& document = *MainImageForm;
    closeActiveTool();
    const WaitCursor wait;
    if (document.IsRepeat) {
        showText(MessageStrings.GetString(RepeatInUseText));
        return;
    }
    // Merging joins the shown layers into the lowest of them; with fewer
    // than two shown there is nothing to join, and nothing is recorded.
    const auto shown = [](const auto& layer) { return layer->Visible != 0; };
    if (!flatten && std::count_if(view->Layers.begin(), view->Layers.end(), shown) < 2) {
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
        return;
    }
    // Every layer is set aside whole: one undo gives back the rows, their
    // images and masks as they were.
    if (!document.SaveLayerSetUndo(false)) {
        logNoMemory(method, __LINE__);
        return;
    }
    if (!(flatten ? view->FlattenLayer(false) : view->MergeVisibleLayer())) {
        document.CancelNewestStep();
        logNoMemory(method, __LINE__);
        RefreshImageViews();
        return;
    }
    const int hidden = int(std::count_if(view->Layers.begin(), view->Layers.end(), [](const auto& l) { return !l->Visible; }));
    if (!flatten)
        updateToolButtons();
    SetRowCount(flatten ? 2 : hidden + 2);
    FitHeight();
    document.CurrentLayerNo = view->LayerCount();
    if (flatten)
        updateToolButtons();
    RefreshImageViews();
}

// ---- the grid's clicks ---------------------------------------------------------------------------

void TLayerForm::toggleVisible(int row)
{
    TMainImageForm& document = *MainImageForm;
    // The open tool settles its own step first: the change is the newest.
    closeActiveTool();
    VQLayerImage& view = *document.iMainImage;
    if (row < 1 || row > view.LayerCount())
        return;
    VQLayer& layer = *view.Layers[size_t(row - 1)];
    document.SaveLayerOrderUndo();
    layer.Visible = layer.Visible == 0 ? 1 : 0;
    view.LayerVisibleChange(row - 1, layer.Visible != 0);
    repaintGrid();
    RefreshImageViews();
    if (repeatApplies())
        document.DrawRepeat(false, false, false);
}

void TLayerForm::selectRow(int row)
{
    TMainImageForm& document = *MainImageForm;
    // The open tool settles its work on the layer it worked on first: a tool
    // that withdraws its open undo step goes back to that step's layer.
    closeActiveTool();
    document.CurrentLayerNo = row;
    document.iMainImage->SetIndex(row - 1);
    document.RefreshBackGround();
    RefreshImageViews();
}

std::unique_ptr<TSarvikBitmap> TLayerForm::ContentMask(VQLayer& layer, uint32_t background)
{
    TUnionBitmap& source = layer.Mask ? *layer.Mask : *layer.Image;
    if (source.Width <= 0 || source.Height <= 0 || source.Tiles[0].empty())
        return nullptr;
    auto mask = std::make_unique<TSarvikBitmap>();
    const RGBQUAD blackWhite[2] = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
    if (!mask->Create(source.Width, source.Height, blackWhite, 1) || !source.BeginLineAccess())
        return nullptr;
    const int32_t width = source.Width;
    const uint16_t depth = source.BitsPerPixel;
    const bool fromMask = layer.Mask != nullptr;
    for (int32_t y = 0; y < source.Height; ++y) {
        const uint8_t* line = source.ReadLine(y);
        uint8_t* out = mask->KitHandle.row(y);
        if (!line) {
            source.EndLineAccess();
            return nullptr;
        }
        if (fromMask && depth == 1) {
            // Clear mask bits cover: the selection is the inverted bits.
            for (int32_t i = 0; i < (width + 7) / 8; ++i)
                out[i] = uint8_t(~line[i]);
            if (width % 8)
                out[width / 8] &= uint8_t(0xFF00u >> (width % 8));
            continue;
        }
        std::fill(out, out + (width + 7) / 8, uint8_t(0));
        for (int32_t x = 0; x < width; ++x) {
            bool selected;
            if (depth == 8) {
                selected = fromMask ? line[x] == 0 : line[x] != 1;
            } else {
                const uint8_t* p = line + 3 * x;
                const uint32_t colour = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                selected = colour != (background & 0xFFFFFF);
            }
            if (selected)
                out[x >> 3] |= uint8_t(0x80u >> (x & 7));
        }
    }
    source.EndLineAccess();
    return mask;
}

void TLayerForm::selectContent(int row)
{
    TMainImageForm& document = *MainImageForm;
    VQLayerImage& view = *document.iMainImage;
    VQLayer& layer = *view.Layers[size_t(row - 1)];
    std::unique_ptr<TSarvikBitmap> mask = ContentMask(layer, document.BackgroundColorFor(24));
    if (mask) {
        const WaitCursor wait;
        document.SaveUndo(hkRegion, TileRect {});
        if (view.CurrentBitmap && !view.CurrentBitmap->RegionBitmap)
            view.CurrentBitmap->CreateRegionBitmap(-1, -1);
        VQWorkArea* area = document.WorkArea.get();
        if (area)
            area->AppendRegion();
        // The selection there was goes first.
        if (area && !area->ClearAndInvalidate(nullptr).isEmpty())
            view.Invalidate();
        kit::KitBitmap* carrier = area ? area->Carrier() : nullptr;
        QRegion region;
        if (carrier && kit::SetRegionMask(*carrier, mask->KitHandle, kit::RegionSet) == kit::Success
            && kit::GetRegionHandle(*carrier, region) == kit::Success && !region.isEmpty()) {
            area->SetRegionHandle(region);
            view.OutlineBitmapRgn(false);
            view.Invalidate();
            document.UpdatePenManager();
            if (MainForm)
                MainForm->UpdateMenuItems();
        } else if (carrier) {
            kit::FreeRegion(*carrier);
        }
    }
    repaintGrid();
    RefreshImageViews();
}
