/*
 * Runs the printer setup dialog and the print command. Printing shows the print form modally,
 * reads its controls once it is accepted, builds one bitmap according to the header kind, and
 * hands it to the canvas printing functions with a job holding placement, repeats, vectors, title,
 * copies and resolution. Size on paper is governed by the resolution alone: the zoom and fit steps
 * change the dpi, not the bitmap. Failure to build the bitmap ends the command before anything is
 * sent to the printer.
 */
#include "print/PrintCommand.h"

#include "colour_controls/CommonPrint_F.h"
#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "print/CommonPrint.h"
#include "print/PreviewImage.h"
#include "print/PrintImages.h"
#include "print/PrintVectors.h"
#include "print/PrinterHost.h"
#include "print/TPrint_F.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <algorithm>
#include <memory>

namespace {

const QString PrintSource = QStringLiteral("Viewer\\Main");
const QString PrintMethod = QStringLiteral("TMainForm::FPrintingItemClick");
constexpr int MessagePrinterWarning = 103;
constexpr int CommonAlreadyPrinting = 92;

// Every failure is logged and shown as ErrNoMemory; the line number passed in is what tells the
// call sites apart in the log.
void loggedPrintFailure(int line)
{
    WriteErrorLog(ErrNoMemory, PrintSource, PrintMethod, line);
    ShowMessageCode(ErrNoMemory, mbOK);
}

// Override cursors stack in Qt, so each set needs one restore. The destructor supplies it on every
// return path of the scope.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

struct GridSettings {
    uint32_t GridColor = 0, SectionColor = 0;
    int32_t LinesPerSection = 0;
    uint8_t GridUnit = 0;
    double GapX = 1, GapY = 1;
};

// Copies the grid settings of the overview window. While that window does not exist the defaults
// stand: zero colours, no section lines count and gaps of 1.
GridSettings overviewGrid()
{
    GridSettings g;
    if (FullViewForm) {
        g.GridColor = FullViewForm->GridColor;
        g.SectionColor = FullViewForm->SectionColor;
        g.LinesPerSection = FullViewForm->LinesPerSection;
        g.GridUnit = FullViewForm->GridUnit;
        g.GapX = FullViewForm->GapX;
        g.GapY = FullViewForm->GapY;
    }
    return g;
}

} // namespace

void ShowPrinterWarning()
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = MessageStrings.GetString(MessagePrinterWarning);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

void PrinterSetupCommand(const TPrintCommandContext& context)
{
    RestorePrinterFile();
    // Without a system printer the dialog offers the PDF printer.
    if (!IsPrinterReady() && !PrinterIsFile()) {
        ShowPrinterWarning();
        return;
    }
    QPrintDialog dialog(&Printer(), context.Owner);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    ShowAsPrinterSetup(dialog);
    // The file name is stored only after an accepted dialog that leaves a file printer selected; a
    // cancelled one stores nothing.
    if (context.ExecModal(dialog) == QDialog::Accepted && PrinterIsFile())
        SetPrinterFile(Printer().outputFileName());
}

void PrintingCommand(TMainImageForm* window, const TPrintCommandContext& context)
{
    if (!window || !window->iMainImage || !window->iMainImage->CurrentBitmap)
        return;
    RestorePrinterFile();
    // The form lives on the stack for the whole command, because its controls are still read after
    // the dialog has closed.
    TTPrintForm form(context.Owner, window);
    form.ExecModal = context.ExecModal;
    form.FillHeaderList();
    // The optional hook runs after the header list is filled and before the dialog appears, so it
    // can preset the controls.
    if (context.Prepare)
        context.Prepare(form);
    if (context.ExecModal(form) != QDialog::Accepted)
        return;
    QPrinter& printer = Printer();
    if (printer.printerState() == QPrinter::Active) {
        TMessageRequest request;
        request.Kind = mtInformation;
        request.Caption = QStringLiteral("Information");
        request.Text = CommonStrings.GetString(CommonAlreadyPrinting);
        RunMessageDialog(request);
        return;
    }
    WaitCursor wait;
    auto bitmap = std::make_unique<TUnionBitmap>();
    double dpi = window->CanvasSize.DPI;
    const TPrinterMetrics metrics = PrinterMetrics(printer);
    TCanvasPrintJob job;
    job.HeaderKind = form.HeaderKind;
    job.Placement.Position = form.Placement();
    // Position 10 takes its offsets from where the preview image lies, in ten-thousandths of the
    // panel: x 50 in a panel 200 wide gives 2500. The division is in whole numbers, and max keeps
    // a zero-sized panel from dividing by zero.
    if (job.Placement.Position == 10) {
        job.Placement.OffsetX = float(form.ViewImage->x() * 10000 / std::max(1, form.Panel->width()));
        job.Placement.OffsetY = float(form.ViewImage->y() * 10000 / std::max(1, form.Panel->height()));
        form.PositionDragged = false;
    }
    // A ticked but disabled box does not count as fitting.
    const bool fit = form.cbFitSize->isChecked() && form.cbFitSize->isEnabled();
    const int32_t columns = job.HeaderKind == 0 ? form.SpinEditRepeatX->value() : 1;
    const int32_t rows = job.HeaderKind == 0 ? form.SpinEditRepeatY->value() : 1;
    job.RepeatColumns = columns;
    job.RepeatRows = rows;
    job.RepeatKind = form.ComboBoxRepeat->currentIndex();
    const int32_t zoom = form.EditZoom->value() > 0 ? form.EditZoom->value() : 100;
    const GridSettings grid = overviewGrid();
    const int64_t intDpi = window->CanvasSize.DPI;
    // Printable size in design pixels: 4800 printer dots at 600 dpi with a design of 100 dpi give
    // 800. An unknown printer dpi gives 0, which FitResolution takes as no fitting.
    const int64_t pw = metrics.DpiX > 0 ? int64_t(metrics.HorzRes) * intDpi / metrics.DpiX : 0;
    const int64_t ph = metrics.DpiY > 0 ? int64_t(metrics.VertRes) * intDpi / metrics.DpiY : 0;
    bool zoomStep = true;
    switch (job.HeaderKind) {
    case 0:
        if (!MakeRepeatPrintImage(*window, *bitmap, form.EditRepeat->value(), job.RepeatKind, columns, rows))
            return loggedPrintFailure(__LINE__);
        job.DrawVectors = RepeatPrintVectors(*window, columns, rows, job.RepeatKind);
        // The grid is drawn into the finished bitmap, with the same column and row counts, so that
        // it spans all the repeats.
        if (form.GridCheck->isChecked())
            DrawPrintGrid(*window, *bitmap, grid.GridColor, grid.SectionColor, grid.LinesPerSection, grid.GridUnit,
                grid.GapX, grid.GapY, columns, rows);
        break;
    case 1:
        if (!BuildColorChipPrintImage(*window, *bitmap, form.NumEdColorZoom->value(), metrics))
            return loggedPrintFailure(__LINE__);
        job.DrawVectors = RepeatPrintVectors(*window, 1, 1, 0);
        if (form.GridCheck->isChecked())
            DrawPrintGrid(*window, *bitmap, grid.GridColor, grid.SectionColor, grid.LinesPerSection, grid.GridUnit,
                grid.GapX, grid.GapY, 1, 1);
        break;
    case 2: {
        int32_t size[2] = { 0, 0 };
        // Success is 0 here, unlike the builders of the other kinds, which return true. This kind
        // gets no vectors and no grid, and keeps the canvas resolution.
        if (MakePrintColorChips(*window, bitmap.get(), false, size, 100.0, metrics) != 0)
            return loggedPrintFailure(__LINE__);
        zoomStep = false;
        break;
    }
    default:
        if (!BuildMosaicPrintImage(*window, *bitmap, form.MosaicXEdit->value(), form.MosaicYEdit->value()))
            return loggedPrintFailure(__LINE__);
        job.DrawVectors = RepeatPrintVectors(*window, 1, 1, 0);
        zoomStep = false;
        break;
    }
    // A higher dpi prints smaller: a 100 dpi design at zoom 200 becomes 50 dpi and comes out twice
    // as large.
    if (zoomStep) {
        // No zoom reads as 100 %, as the page count takes it.
        dpi = dpi * 100 / zoom;
        if (fit)
            dpi = FitResolution(dpi, zoom, bitmap->Width, bitmap->Height, pw, ph);
    }
    job.Title = QStringLiteral("Dezudez - ") + window->FileName;
    job.Copies = form.SpinEditPage->value();
    job.Resolution = dpi;
    job.Method = form.cbMethod->currentIndex();
    // Fitting takes precedence over the current-page box, so a fitted job goes through PrintCanvas
    // even when that box is ticked.
    const TPrintResult result = !fit && form.cbCurrentPage->isChecked()
        ? PrintCanvasSelectedPage(printer, *bitmap, job, form.UpDown1->value())
        : PrintCanvas(printer, *bitmap, job);
    if (result == TPrintResult::PrinterError)
        ShowPrinterWarning();
    else if (result == TPrintResult::Failed)
        loggedPrintFailure(__LINE__);
}

// Returns the dpi at which the zoomed design fits the page, shrinking by the tighter side. The dpi
// passed in already includes the zoom, which serves here only to size the design. At 100 dpi and
// zoom 100, a 2000 by 1000 design on an 800 by 800 page has ratios 0.4 and 0.8, so the result is
// 250.
double FitResolution(double dpi, int32_t zoom, int32_t width, int32_t height, int64_t pageW, int64_t pageH)
{
    // The divisors are whole numbers of design pixels; none may be 0.
    const int64_t divX = std::max<int64_t>(1, int64_t(zoom) * width / 100);
    const int64_t divY = std::max<int64_t>(1, int64_t(zoom) * height / 100);
    const double rw = double(pageW) / double(divX);
    const double rh = double(pageH) / double(divY);
    const double r = rw < rh ? rw : rh;
    // A ratio of 1 or more already fits and is not enlarged; a ratio of 0, from an unknown page
    // size, must not reach the division.
    if (r > 0 && r < 1)
        return dpi / r;
    return dpi;
}
