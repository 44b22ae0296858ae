// The jacquard tool's print button: the design printed as a repeat (tiles
// across and down at a zoom) or as a jacquard sheet (the design at its real
// size over a table of its colour chips and used weaves, drawn at 160 pixels
// per inch and scaled to the design's resolution).
#include "weave/Jacquard.h"

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "foundation/ErrorLog.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "print/CommonPrint.h"
#include "print/PrintImages.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "weave/JacPrt_F.h"
#include "weave/JacquardSheet.h"
#include "weave/TextureForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QSpinBox>
#include <algorithm>

namespace {

const QString PrintSource = QStringLiteral("Dezudez/Jacquard");
// Caps either side of a repeat page, in pixels. A region 2500 wide passes with 8 tiles across
// (20000) and is turned down with 9 (22500).
constexpr int64_t MaxRepeatSide = 20000;

// Logs and shows a failure as ErrNoMemory whatever its cause, and returns false so that a caller
// can return the call itself. The function name is what tells the callers apart in the log.
bool fail(const char* function)
{
    WriteErrorLog(ErrNoMemory, PrintSource, QString::fromLatin1(function), __LINE__);
    ShowMessageCode(ErrNoMemory, mbOK);
    return false;
}

// The selection's bounding rectangle, or the whole image.
TileRect printRegion(const TMainImageForm& window, const TUnionBitmap& image)
{
    if (window.WorkArea && window.WorkArea->Mask) {
        // QRect's right and bottom are the last pixels inside, while TileRect's lie one past them:
        // left 10 with width 5 has right() 14 and gives a region that ends at 15.
        const QRect b = window.WorkArea->Bounds;
        return TileRect { b.left(), b.top(), b.right() + 1, b.bottom() + 1 };
    }
    return TileRect { 0, 0, image.Width, image.Height };
}

bool printOnPrinter(TUnionBitmap& page, const QString& title, int copies, int method, double dpi)
{
    TCanvasPrintJob job;
    job.Title = title;
    job.Copies = copies;
    job.Method = method;
    job.Resolution = dpi;
    // Any result but Printed comes back as false, for which sbPrintClick shows ErrWriteFile.
    return PrintCanvas(Printer(), page, job) == TPrintResult::Printed;
}

} // namespace

// The page is built in full before printing starts. Both builders show their own message when they
// fail, so a page that was not built ends quietly here.
void TJacquardForm::sbPrintClick()
{
    // The texture table goes out of the way and stays hidden after the
    // print dialog closes; the texture button shows it again.
    if (TextureForm)
        TextureForm->hide();
    TJacPrtForm dialog(this);
    dialog.ExecModal = ExecModal;
    if (ExecModal(dialog) == QDialog::Accepted && MainImageForm) {
        TUnionBitmap page;
        double dpi = MainImageForm->CanvasSize.DPI;
        bool built = false;
        if (!dialog.SheetChosen()) {
            built = BuildRepeatSheet(page, dialog.RepeatXEdit->value(), dialog.RepeatYEdit->value());
            // The zoom is a percentage and works through the resolution, not the pixels: 300 dpi
            // at zoom 50 prints at 600, half the size, and at zoom 200 it prints at 150. The sheet
            // keeps the design's own dpi.
            dpi = double(int(dpi) * 100 / dialog.Zoom());
        } else {
            built = ComboYesMethod(page);
        }
        if (built) {
            const QString title = QStringLiteral("Jacquard - ") + MainImageForm->FileName;
            // PrintPage, when set, takes the page in place of the printer.
            const auto print = PrintPage ? PrintPage : printOnPrinter;
            if (!print(page, title, dialog.PageEdit->value(), dialog.cbMethod->currentIndex(), dpi))
                ShowMessageCode(ErrWriteFile, mbOK);
        }
    }
    // With its signals blocked the option box goes back to its first entry without running what is
    // connected to its change.
    const QSignalBlocker block(rzcbOption);
    rzcbOption->setCurrentIndex(0);
}

bool TJacquardForm::BuildRepeatSheet(TUnionBitmap& page, int across, int down)
{
    TUnionBitmap* image
        = MainImageForm && MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return fail("TJacquardForm::sbPrintClick");
    const TileRect region = printRegion(*MainImageForm, *image);
    // Tested in 64 bits and before anything is built. The region serves this test alone, since
    // MakeRepeatPrintImage is given the window itself.
    if (int64_t(region.width()) * across > MaxRepeatSide || int64_t(region.height()) * down > MaxRepeatSide) {
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    if (!MakeRepeatPrintImage(*MainImageForm, page, 0, 0, across, down))
        return fail("TJacquardForm::sbPrintClick");
    return true;
}

bool TJacquardForm::ComboYesMethod(TUnionBitmap& page)
{
    TUnionBitmap* image
        = MainImageForm && MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    if (!image || image->BitsPerPixel != 8 || !MainImageForm->Palette)
        return fail("TJacquardForm::ComboYesMethod");
    const TPrinterMetrics printer = PrinterMetrics(Printer());
    // Both resolutions are divisors in the next step, so zero must be turned away here.
    if (printer.DpiX <= 0 || printer.DpiY <= 0)
        return fail("TJacquardForm::ComboYesMethod");
    QImage table;
    // Printer pixels become table pixels of the same length in inches: 4800 pixels at 600 dpi are
    // 8 inches, hence 1280 at 160. DrawUsedColor reports its own failures, so false is passed on
    // without a second message.
    if (!DrawUsedColor(table, printer.HorzRes * JacquardTableDpi / printer.DpiX,
            printer.VertRes * JacquardTableDpi / printer.DpiY))
        return false;
    // Zeroed first, so an entry that GetRGBQuads leaves alone reads as black.
    uint32_t quads[256] {};
    MainImageForm->Palette->GetRGBQuads(quads, 256);
    // Stays null without a selection mask, and the sheet then copies every pixel of the region.
    const VQWorkArea* area
        = MainImageForm->WorkArea && MainImageForm->WorkArea->Mask ? MainImageForm->WorkArea.get() : nullptr;
    if (!BuildJacquardSheet(page, *image, quads, printRegion(*MainImageForm, *image), area, table,
            MainImageForm->CanvasSize.DPI))
        return fail("TJacquardForm::ComboYesMethod");
    return true;
}

// Relies on ComboYesMethod having tested MainImageForm. The chips show the colours of the
// selection when there is one, otherwise those of the whole design.
bool TJacquardForm::DrawUsedColor(QImage& table, int pageWidth, int pageHeight)
{
    TChoiceColor colours;
    const bool selection = MainImageForm->WorkArea && MainImageForm->WorkArea->Mask;
    if (!(selection ? MainImageForm->CollectMaskedColors(colours)
                    : MainImageForm->CollectUsedColors(colours)))
        return fail("TJacquardForm::DrawUsedColor");
    std::vector<TSheetChip> chips;
    for (int i = 0; i < colours.GetCount(); ++i)
        if (const TColorData* colour = colours.GetItem(i))
            chips.push_back({ QColor(colour->GetRed(), colour->GetGreen(), colour->GetBlue()),
                ChipLabel(*colour, 0), colour->GetKind() == ColorKindDtp });
    table = DrawJacquardTable(pageWidth, pageHeight, chips, selection, SheetWeaves());
    if (table.isNull())
        return fail("TJacquardForm::DrawUsedColor");
    return true;
}

std::vector<TSheetWeave> TJacquardForm::SheetWeaves() const
{
    std::vector<TSheetWeave> weaves;
    for (const tagTexureData& entry : WeaveList) {
        if (!entry.Used)
            continue;
        const TTextureItem* item = nullptr;
        TSheetWeave sheet;
        // The result may be null when the entry matches no weave; the sheet then draws an empty
        // box but keeps the captions.
        sheet.Weave = FindWeave(entry, nullptr, nullptr, &item);
        sheet.CellSize = entry.CellSize;
        // A foundation weave that was found is captioned by its size, so an item of size 8 reads
        // "< 8 x 8 >"; otherwise the entry's item name is used.
        sheet.ItemText = entry.Group == TTexture::grFoundation && item
            ? QString::asprintf("< %d x %d >", item->GetSize(), item->GetSize())
            : QStringLiteral("< %1 >").arg(entry.ItemName);
        sheet.WeaveNumber = entry.WeaveIndex + 1;
        weaves.push_back(sheet);
    }
    return weaves;
}
