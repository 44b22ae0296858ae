// The stripe designer's Run (whole design or one floating repeat) and its
// stripe files through the file manager.
#include "weave/Stripe_F.h"

#include "colour/Palette.h"
#include "filemanager/FileManagerForm.h"
#include "files/DesignSave.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQImage.h"
#include "views/VQLayerImage.h"
#include "weave/StripeRun.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <cstring>

namespace {

// A stripe raster as a design bitmap (8 bits with the design's colours).
std::unique_ptr<TUnionBitmap> toUnion(const TStripeRaster& raster, const TPalette* palette, bool eightBit)
{
    // Only an 8-bit raster gets a colour table. Without a palette the table stays all black, which
    // is enough for a mask, since its pixel values carry the meaning. RGBQUAD stores blue before
    // red, hence the order of the calls.
    auto bitmap = std::make_unique<TUnionBitmap>();
    std::array<RGBQUAD, 256> quads {};
    for (int i = 0; i < 256 && palette; ++i) {
        const TColorData& c = palette->GetColorData(i);
        quads[size_t(i)] = RGBQUAD { c.GetBlue(), c.GetGreen(), c.GetRed(), 0 };
    }
    if (!bitmap->Create(raster.Width, raster.Height, eightBit ? quads.data() : nullptr, eightBit ? 8 : 24)
        || !bitmap->BeginLineAccess())
        return nullptr;
    // Each row is copied whole, so the bitmap's line has to hold at least the raster's Stride
    // bytes. A row counts as changed only once WriteLine has handed it back.
    for (int32_t y = 0; y < raster.Height; ++y) {
        std::memcpy(bitmap->ReadLine(y), raster.Row(y), size_t(raster.Stride()));
        bitmap->WriteLine(y);
    }
    bitmap->EndLineAccess();
    return bitmap;
}

} // namespace

bool TStripeForm::CanRunInImage()
{
    // An angle that isn't a number is put back to 0 in the box and tested as 0, so the run that
    // follows uses what the user then sees. With no open image the answer is false, and
    // rzbbtnRunClick relies on that before runWhole dereferences MainImageForm.
    bool ok = false;
    const float a = rzcbobxAngle->currentText().toFloat(&ok);
    if (!ok)
        rzcbobxAngle->setEditText(QStringLiteral("0"));
    TUnionBitmap* image = MainImageForm && MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    return image
        && PatternFitsImage(Design.PatternBitmap.Width, Design.PatternBitmap.Height, ok ? a : 0.0f, image->Width,
            image->Height);
}

bool TStripeForm::repeatFitsUnturned() const
{
    // With no image this answers true, the opposite of CanRunInImage. It only picks the message
    // after that check has failed.
    TUnionBitmap* image = MainImageForm && MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    return !image || PatternFitsImage(Design.PatternBitmap.Width, Design.PatternBitmap.Height, 0.0f, image->Width,
        image->Height);
}

void TStripeForm::rzbbtnRunClick()
{
    if (!Design.AllComplete()) {
        showIncompleteDialog();
        return;
    }
    if (!CanRunInImage()) {
        // The pattern doesn't fit at the chosen angle. String 14 is shown when it would fit at
        // angle 0, or when there is no image; string 28 when even the unturned repeat is too
        // large.
        showPlainMessage(strings_.GetString(repeatFitsUnturned() ? 14 : 28));
        return;
    }
    hide();
    Applied = true;
    if (rzbbtnOneRepeat->isChecked())
        runOneRepeat();
    else
        runWhole();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

bool TStripeForm::runWhole()
{
    TMainImageForm& design = *MainImageForm;
    TUnionBitmap& image = *design.iMainImage->CurrentBitmap;
    // The undo step has to be taken before RunStripesWhole changes pixels. If it can't be saved,
    // the design is left unpainted and the tool closes.
    if (!saveRunStep(design, TileRect { 0, 0, image.Width, image.Height })) {
        ShowMessageCode(ErrNoMemory, mbOK);
        spbtnExitClick();
        return false;
    }
    design.iMainImage->SetSubEnabled(false);
    std::array<bool, 256> protect {};
    // Colour protection is by palette index, so it applies to 8-bit designs only, and only while
    // the design has protection switched on. Otherwise a null pointer is passed and no colour is
    // held back.
    const bool protecting = design.Protect && Design.BitCount == 8;
    for (int i = 0; protecting && i < 256; ++i)
        protect[size_t(i)] = Design.Palette->GetColorData(i).GetProtect();
    const TMessageCode code = RunStripesWhole(image, design.iMainImage->CurrentMask, Design.PatternBitmap, angle(),
        protecting ? &protect : nullptr);
    // A failure is reported but doesn't end the run here: palette, modified state and display are
    // still brought up to date, and the code shows only in the return value.
    if (code)
        ShowMessageCode(code, mbOK);
    if (design.IsRepeat && design.CurrentLayerNo == design.RepeatLayerNo)
        design.DrawRepeat(false, true, true);
    // The use colour is only ever raised. With StripeUseColor 12 and a palette using 9 it becomes
    // 12; with a palette using 15 it stays 15.
    if (Design.BitCount == 8)
        Design.Palette->SetUseColor(uint16_t(std::max<int>(Design.StripeUseColor, Design.Palette->GetUseColor())));
    // The raised use colour becomes the saved one and the record of own colours is emptied,
    // because after the run these colours belong to the design. Both have to be done before
    // spbtnExitClick closes the tool.
    Design.SavedUseColor = Design.Palette->GetUseColor();
    Design.OwnColours = {};
    design.SetModified(true);
    RefreshImageAndPalette();
    spbtnExitClick();
    return code == 0;
}

// The colours the tool added to the palette (from its settings or a stripe
// file) come into use with the run: its step holds the palette without
// them, so that undoing the run takes them out of the used range again.
bool TStripeForm::saveRunStep(TMainImageForm& design, const TileRect& rect)
{
    if (!Design.OwnColoursOnTop())
        return design.SaveUndo(hkAll, rect);
    // The palette is put back to its earlier range just for the SaveUndo call. If the stripes
    // raised the use colour from 10 to 13, the step records 10 and the palette is at 13 again
    // afterwards, whether or not the save succeeded. The use colour is lowered before the count
    // and raised after it, so it doesn't pass the count in between.
    TPalette& palette = *Design.Palette;
    const uint16_t use = palette.GetUseColor(), count = palette.GetColorCount();
    palette.SetUseColor(uint16_t(Design.OwnColours.FromUse));
    palette.SetColorCount(uint16_t(Design.OwnColours.FromCount));
    const bool saved = design.SaveUndo(hkAll, rect);
    palette.SetColorCount(count);
    palette.SetUseColor(use);
    return saved;
}

bool TStripeForm::runOneRepeat()
{
    TStripeRaster turned, mask;
    if (!MakeOneRepeat(Design.PatternBitmap, angle(), turned, mask)) {
        // An empty pattern closes the tool without a message; any other failure is reported as
        // lack of memory.
        if (!Design.PatternBitmap.Empty())
            ShowMessageCode(ErrNoMemory, mbOK);
        spbtnExitClick();
        return false;
    }
    const bool eight = Design.BitCount == 8;
    TToolPiece piece;
    piece.Image = toUnion(turned, Design.Palette, eight);
    piece.Mask = toUnion(mask, nullptr, true);
    if (!piece.Image || !piece.Mask) {
        ShowMessageCode(ErrNoMemory, mbOK);
        spbtnExitClick();
        return false;
    }
    // The centre is in whole pixels, rounded down: a piece 101 wide has its hot spot at 50.
    piece.HotSpot = QPoint(turned.Width / 2, turned.Height / 2);
    // The mixed colours the piece shows, and the colours of the tool's own
    // stripes, come into use when it is placed and go with its step.
    if (eight) {
        // UseBefore and CountBefore describe the palette without the tool's colours, UseWith the
        // palette once the piece is down. They are read before OwnColours is emptied below, which
        // would lose FromUse and FromCount.
        const TPalette& palette = *Design.Palette;
        const bool own = Design.OwnColoursOnTop();
        piece.UseBefore = own ? Design.OwnColours.FromUse : palette.GetUseColor();
        piece.CountBefore = own ? Design.OwnColours.FromCount : palette.GetColorCount();
        piece.UseWith = std::max<int>(Design.StripeUseColor, palette.GetUseColor());
    }
    Design.OwnColours = {};
    if (OnOneRepeat)
        OnOneRepeat(std::move(piece));
    return true;
}

// ---- files ----------------------------------------------------------------------------------

void TStripeForm::spbtnFileClick()
{
    TFileManagerForm form(this);
    form.FileKind = fkStripe;
    form.SetFilterList(QStringLiteral("Lumora Stripe File (*.stp)|*.stp"));
    form.OnCheckName = [](const QString& name, uint8_t) { return StripeFileName(name); };
    form.OnSave = [this](const QString& folder, const QString& name, uint8_t, uint8_t compression) {
        return saveFile(folder, name, compression);
    };
    // The callbacks capture this window, which is also the dialog's parent. The dialog is local
    // and modal, so they aren't called after this method returns.
    form.OnRead = [this](bool, const TFMReadParameter& parameter) {
        return readFile(QDir(parameter.Directory).filePath(parameter.FileName));
    };
    if (ExecModal)
        ExecModal(form);
    else
        form.exec();
}

TMessageCode TStripeForm::saveFile(const QString& folder, const QString& name, uint8_t storage)
{
    // An incomplete grid writes nothing; SaveCancelled tells the file manager that no file was
    // made.
    if (!Design.AllComplete()) {
        showIncompleteDialog();
        return SaveCancelled;
    }
    const CanvasSizeInfo size = MainImageForm ? MainImageForm->CanvasSize : CanvasSizeInfo();
    return SaveStripeFile(QDir(folder).filePath(name), Design.Lists, Design.BitCount, Design.Dpi, *Design.Palette,
        size, storage, Design.PatternBitmap);
}

TMessageCode TStripeForm::readFile(const QString& path)
{
    // Taken before the read, because ReadStripeFile may add colours to the palette.
    // OwnColoursAdded needs the earlier values to tell the file's colours from the design's.
    const int useBefore = Design.Palette->GetUseColor(), countBefore = Design.Palette->GetColorCount();
    const TMessageCode code = ReadStripeFile(path, Design.BitCount, Design.Dpi, *Design.Palette, Design.Lists);
    // A file of the other colour depth gets its own message here, so 0 is returned and the file
    // manager has no error code to report as well.
    if (code == StripeFileWrongDepth) {
        showStripeMessage(26);
        return 0;
    }
    if (code)
        return code;
    Design.OwnColoursAdded(useBefore, countBefore);
    Design.Complete = { true, true };
    show();
    repaintGrids();
    refreshCycle();
    return 0;
}
