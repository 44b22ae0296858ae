// The combo tool's print button as a user reaches it in the running
// program: a combo sheet printed through the print options dialog, and
// colour ways printed through the combo print dialog in its print forms,
// each read back from the PDF file it was printed to.
#include "PaletteDesignFrame.h"
#include "FrameInput.h"
#include "PdfNameInput.h"
#include "support/PdfPages.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/PrinterFile.h"
#include "combo/ColorWayPrint.h"
#include "combo/ComboForms.h"
#include "combo/ComboMenu.h"
#include "combo/ComboPrintForm.h"
#include "combo/ComboPrintPage.h"
#include "combo/NewColorWayForm.h"
#include "foundation/MessageCode.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

// The resolution handed to the PDF renderer, and the factor at() uses to turn inches into pixels.
// Both must use the same value: a point two inches from the sheet's left edge is pixel column 100.
constexpr int RenderDpi = 50;

// Starts each test with a small design that holds three coloured bands, and gives the steps the
// tests share. Modal dialogs are answered by replacing MainForm->ExecModal: the handler queues its
// clicks and then runs the dialog, and the click on the print button returns once the dialog has
// closed. After that a test can read the PDF, the collected Messages and the tool's state.
class ComboPrintEndToEndTest : public SmallDesignFrameTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns only from that function. The wrapper stops
        // this one too, so that nothing is drawn without a frame.
        ASSERT_NO_FATAL_FAILURE(SmallDesignFrameTest::SetUp());
        // Ten strokes on neighbouring rows make one band per colour from x 10 to 230: colour 9 on
        // rows 20 to 29, colour 10 on 70 to 79, colour 11 on 120 to 129. The print tests sample
        // design pixel (120, 25), the middle of the first band, so moving the bands means changing
        // those samples.
        for (int colour : { 9, 10, 11 }) {
            pickColour(colour);
            for (int y = 0; y < 10; ++y)
                stroke({ 10, 20 + 50 * (colour - 9) + y }, { 230, 20 + 50 * (colour - 9) + y });
        }
    }
    // Looked up afresh on each call and null while the tool has no form, which lets a test wait
    // for the tool to close.
    static TComboMenu* comboMenu()
    {
        TToolForm* tool = ToolFormOf(tiCombo);
        return tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
    }
    TComboMenu* openTool()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
        TComboMenu* menu = comboMenu();
        // Replaced after the opening click, so only sizes asked for from here on are the fixed 640
        // by 512 instead of the machine's own.
        if (menu)
            menu->ScreenSize = [] { return QSize(640, 512); };
        return menu;
    }
    // New colour ways of colours 9, 10 and 20: Run, Auto, Exit.
    static void makeFourWays(TComboMenu& menu)
    {
        QTest::mouseClick(menu.rzbitbtnNew, Qt::LeftButton);
        // A fatal check leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE before they use ColorWay.
        ASSERT_NE(menu.ColorWay, nullptr);
        for (int colour : { 9, 10, 20 })
            pickColour(colour);
        QTest::mouseClick(menu.rzbitbtnRun, Qt::LeftButton);
        QTest::mouseClick(menu.rzbitbtnAuto, Qt::LeftButton);
        // The tests index Ways and the strip's tiles on the strength of this count.
        ASSERT_EQ(menu.ColorWay->Book.Ways.size(), 4u);
        QTest::mouseClick(menu.rzbitbtnExit, Qt::LeftButton);
    }
    static void typePdf(QLineEdit* edit, const QString& pdf)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selects the name the dialog offers, so that the typed one replaces it instead of being
        // added to it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, pdf);
    }
    // The combo print dialog answered by clicks: the PDF file, the steps,
    // OK; dialogs counts every print dialog shown.
    void answerComboPrint(const QString& pdf, const std::function<void(TComboPrintForm*)>& steps)
    {
        // The handler outlives this call, so the file name and the steps are captured by value. A
        // dialog of another class is rejected without being run, and the test cannot hang on it.
        MainForm->ExecModal = [this, pdf, steps](QDialog& dialog) {
            auto* form = qobject_cast<TComboPrintForm*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            ++dialogs;
            // exec() blocks until the dialog closes, so the clicks are queued first and run inside
            // the dialog's own event loop. With form as the context object, they are dropped if
            // the dialog is destroyed before then.
            QTimer::singleShot(0, form, [form, pdf, steps] {
                typePdf(form->PdfFileEdit, pdf);
                steps(form);
                QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            });
            return dialog.exec();
        };
    }
    // The rendered page's pixel at design pixel (x, y) of a page printed at
    // dpi design pixels per inch.
    static QRgb at(const QImage& page, double x, double y, int dpi)
    {
        // Printed positions count from the corner of the printable area, while the rendered image
        // shows the whole sheet, so the margin is added in inches. With a left margin of 0.25 inch
        // and 60 design pixels per inch, x = 120 gives (0.25 + 2) * 50 = 112.5, pixel column 112.
        const QPointF origin = Printer().pageLayout().paintRect(QPageLayout::Inch).topLeft();
        return page.pixel(int((origin.x() + x / dpi) * RenderDpi), int((origin.y() + y / dpi) * RenderDpi));
    }
    // Red is in the low byte and blue in the third: 0x336699 gives red 0x99, green 0x66 and blue
    // 0x33.
    static QRgb rgbOf(uint32_t colorRef) { return qRgb(colorRef & 0xFF, colorRef >> 8 & 0xFF, colorRef >> 16 & 0xFF); }
    // True means the test has to be skipped. GTEST_SKIP returns only from the function it stands
    // in, so each test calls it itself.
    bool skipWithoutPdf()
    {
        if (!haveGhostscript())
            return true;
        return Printer().outputFormat() != QPrinter::PdfFormat;
    }
    // Counted by answerComboPrint's handler alone; dialogs answered by a test's own handler do not
    // add to it.
    int dialogs = 0;
};

TEST_F(ComboPrintEndToEndTest, TheComboSheetPrintsItsSlotsAndChipsIntoThePdf)
{
    if (skipWithoutPdf())
        GTEST_SKIP() << "needs ghostscript and no system printer (pages go to a PDF file)";
    TComboMenu* menu = openTool();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->sbPrint->isVisible()) << "print waits for a mode";
    QTest::mouseClick(menu->rzbitbtnOld, Qt::LeftButton);
    ASSERT_NE(menu->ComboForm, nullptr);
    ASSERT_TRUE(menu->sbPrint->isEnabled());
    TComboForms& form = *menu->ComboForm;
    const TComboSheet& sheet = form.Sheet;
    const int n = sheet.UsedCount();
    // The position of colour 9 among the used colours, which is also its chip's position on the
    // printed sheet. If the colour were missing, this would be the length of Used, an index past
    // its end.
    const int at9 = int(std::find(sheet.Used.begin(), sheet.Used.end(), 9) - sheet.Used.begin());
    ASSERT_LT(at9, n);

    // A run over colour 9 with two pool colours: the free slots differ.
    pickColour(20);
    pickColour(21);
    QTest::mouseClick(form.SlotSelectors[0], Qt::LeftButton, Qt::NoModifier,
        form.SlotSelectors[0]->ShapeRect(at9).center());
    QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
    ASSERT_TRUE(menu->rzbitbtnExit->isEnabled());
    // The key moves the run on through its progress control. The slots must then differ in colour
    // 9, or the chip checks below could not tell one slot's colours from another's.
    menu->Progress->setFocus();
    QTest::keyClick(menu->Progress, Qt::Key_Right);
    ASSERT_NE(sheet.Slots[0].GetColorRef(9), sheet.Slots[1].GetColorRef(9));

    const QString pdf = scratch.file("combo.pdf");
    int commonDialogs = 0;
    MainForm->ExecModal = [&commonDialogs, pdf](QDialog& dialog) {
        auto* common = qobject_cast<TCommonPrintForm*>(&dialog);
        if (!common)
            return int(QDialog::Rejected);
        ++commonDialogs;
        QTimer::singleShot(0, common, [common, pdf] {
            typePdf(common->PdfFileEdit, pdf);
            QTest::mouseClick(common->OKBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
    EXPECT_EQ(commonDialogs, 1);
    EXPECT_FALSE(menu->rzbitbtnExit->isEnabled()) << "printing ends the run";
    ASSERT_TRUE(QFile::exists(pdf)) << Messages.join('\n').toStdString();
    const std::vector<QImage> pages = renderPdfPages(pdf, scratch.file("combo"), RenderDpi);
    ASSERT_EQ(pages.size(), 1u);

    // Each slot's chip of colour 9, in the colour that slot shows.
    const int dpi = MainImageForm->CanvasSize.DPI;
    const QSize page = PrintPageSize(PrinterMetrics(Printer()), dpi);
    // The sheet's lengths are multiples of s, which is 1 at 160 design pixels per inch and 2 at
    // 320. The figures below must agree with the layout the sheet is printed in.
    const double s = dpi * 0.00625;
    const int hw = page.width() / 2, hh = page.height() / 2;
    const int cw = int((hw - 50 * s) / 6);
    for (int k = 0; k < 4; ++k) {
        // Slots 0 and 1 are in the upper half and 2 and 3 in the lower, with even slots on the
        // left. Chips run six to a row, so at9 = 7 is column 1, row 1. The last term goes to the
        // chip's middle: with s = 1 and hw = 650, cw is 100, and chip 1 of slot 0 is sampled at 40
        // + 100 + 47.5 = 187.5.
        const double x = (k % 2 == 0 ? 40 * s : hw + 20 * s) + cw * (at9 % 6) + (cw - 5 * s) / 2;
        const double y = (k < 2 ? hh - 83 * s : page.height() - 103 * s) + 40 * s * (at9 / 6);
        const QRgb expected = rgbOf(sheet.Slots[size_t(k)].GetColorRef(9));
        const QRgb got = at(pages[0], x, y, dpi);
        EXPECT_TRUE(nearColour(got, qRed(expected), qGreen(expected), qBlue(expected)))
            << "slot " << k << ": " << std::hex << got << " for " << expected;
    }
    // The middle of slot 0's picture of the first stroke.
    const QRgb stroke0 = rgbOf(sheet.Slots[0].GetColorRef(9));
    // The smaller ratio fits the picture into its space both ways without distortion. A 240 by 200
    // picture in a space of 600 by 300 gets min(2.5, 1.5) = 1.5, so design pixel (120, 25) lies
    // 180 and 37.5 from the picture's corner.
    const double r = std::min(double(int(hw - 40 * s)) / form.SlotImages[0].width(),
        double(int(hh - 130 * s)) / form.SlotImages[0].height());
    EXPECT_TRUE(nearColour(at(pages[0], 30 * s + 120 * r, 30 * s + 25 * r, dpi), qRed(stroke0), qGreen(stroke0),
        qBlue(stroke0)));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ComboPrintEndToEndTest, SelectedColourWaysPrintInTheChosenFormsAndNoneSelectedIsRefused)
{
    if (skipWithoutPdf())
        GTEST_SKIP() << "needs ghostscript and no system printer (pages go to a PDF file)";
    TComboMenu* menu = openTool();
    ASSERT_NE(menu, nullptr);
    ASSERT_NO_FATAL_FAILURE(makeFourWays(*menu));
    TNewColorWayForm& editor = *menu->ColorWay;

    // Cancelled: nothing printed, nothing said.
    for (int t : { 0, 1 })
        QTest::mouseClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->TileRect(t).center());
    const QString cancelled = scratch.file("cancelled.pdf");
    // This handler presses the cancel button and leaves the dialogs counter alone, which is why
    // the count is still 1 after the next print.
    MainForm->ExecModal = [cancelled](QDialog& dialog) {
        auto* form = qobject_cast<TComboPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, form, [form, cancelled] {
            typePdf(form->PdfFileEdit, cancelled);
            QTest::mouseClick(form->CancleBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(cancelled));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // A second click on the same tiles takes them out of the selection again, which the next step
    // depends on.
    for (int t : { 0, 1 })
        QTest::mouseClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->TileRect(t).center());

    // Nothing selected: the dialog is answered, then the information.
    const QString none = scratch.file("none.pdf");
    answerComboPrint(none, [](TComboPrintForm*) {});
    QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("No color way is selected"))) << Messages[0].toStdString();
    EXPECT_EQ(MessageCaptions.value(0), QStringLiteral("Information"));
    EXPECT_FALSE(QFile::exists(none));
    // The refusal was expected. Left in the list, it would fail the check for no messages at the
    // end.
    Messages.clear();

    // Way 2 and a later way of another colour 9 chosen in the strip, all in
    // one paper with chip legends.
    int later = 3;
    // Goes down from way index 3 to one whose colour 9 differs from that of index 1. It stops at
    // index 2 without comparing it, so the two colours are checked again after the print.
    while (later > 2 && editor.Book.Ways[1]->palette.GetColorRef(9) == editor.Book.Ways[size_t(later)]->palette.GetColorRef(9))
        --later;
    for (int t : { 1, later })
        QTest::mouseClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->TileRect(t).center());
    const QString onePaper = scratch.file("onepaper.pdf");
    answerComboPrint(onePaper, [](TComboPrintForm* form) {
        QTest::mouseClick(form->AllInPaper, Qt::LeftButton);
        QTest::mouseClick(form->WithChipCheckBox, Qt::LeftButton);
    });
    QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(onePaper)) << Messages.join('\n').toStdString();
    std::vector<QImage> pages = renderPdfPages(onePaper, scratch.file("onepaper"), RenderDpi);
    ASSERT_EQ(pages.size(), 1u);
    // The first cell shows way 2's first stroke, the second cell the later way's;
    // each picture with its legend stretched into the cell's picture size.
    const int dpi = MainImageForm->CanvasSize.DPI;
    const TPrinterMetrics metrics = PrinterMetrics(Printer());
    const TOnePaperGrid grid = OnePaperGrid(editor.WorkImage.size(), 2, PrintPageSize(metrics, dpi));
    // Both cells must fit on the first page, the only one sampled.
    ASSERT_GE(grid.Columns * grid.Rows, 2);
    const QSize withLegend = TColorWayPrinter(editor.Book, editor.WorkImage, dpi, Printer()).WayImageWithChips(1).size();
    // The picture's size in printer dots: the cell less 60 design pixels, converted. With 1200
    // dots and 100 design pixels per inch, a cell 360 wide gives 300 * 1200 / 100 = 3600.
    const int pw = metrics.DpiX * (grid.CellWidth - 60) / dpi, ph = metrics.DpiY * (grid.CellHeight - 60) / dpi;
    for (int cell = 0; cell < 2; ++cell) {
        const int way = cell == 0 ? 1 : later;
        const QRgb expected = rgbOf(editor.Book.Ways[size_t(way)]->palette.GetColorRef(9));
        // Still in printer dots, with 30 dots between pictures. With pw = 3600 and a picture 240
        // wide including its legend, column 1 is sampled at 3630 + 1800 = 5430, which the call to
        // at() turns back into 452.5 design pixels. Width and height are scaled separately because
        // the picture is stretched.
        const double x = (cell % grid.Columns) * (pw + 30) + 120.0 * pw / withLegend.width();
        const double y = (cell / grid.Columns) * (ph + 30) + 25.0 * ph / withLegend.height();
        const QRgb got = at(pages[0], x * dpi / metrics.DpiX, y * dpi / metrics.DpiY, dpi);
        EXPECT_TRUE(nearColour(got, qRed(expected), qGreen(expected), qBlue(expected)))
            << "cell " << cell << ": " << std::hex << got << " for " << expected;
    }
    EXPECT_NE(editor.Book.Ways[1]->palette.GetColorRef(9), editor.Book.Ways[size_t(later)]->palette.GetColorRef(9));

    // Only colour chips: the legend option is off while it is chosen.
    const QString chips = scratch.file("chips.pdf");
    // Starts as true, so the check below fails if the dialog's steps never ran. The option is read
    // while the dialog is still open.
    bool chipOptionEnabled = true;
    answerComboPrint(chips, [&chipOptionEnabled](TComboPrintForm* form) {
        QTest::mouseClick(form->OnlyColorchipPrint, Qt::LeftButton);
        chipOptionEnabled = form->WithChipCheckBox->isEnabled();
    });
    QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
    EXPECT_FALSE(chipOptionEnabled);
    ASSERT_TRUE(QFile::exists(chips));
    EXPECT_GE(renderPdfPages(chips, scratch.file("chips"), RenderDpi).size(), 1u);
    EXPECT_FALSE(menu->Printing);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // The tool's button also closes it. The form may go only after further events, so the wait
    // keeps processing them for up to two seconds.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbCombo), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([] { return comboMenu() == nullptr; }, 2000)) << "the tool closes after printing";
}

// At 20 dots per inch the design is wider than the page: each colour way is
// a job of its own, cut into pages, and all of them go into the one PDF
// file. With a file of that name left by an earlier print, OK asks once:
// Cancel writes nothing and leaves the dialog open, OK then prints.
TEST_F(ComboPrintEndToEndTest, AJobPerWayPrintsEveryWayIntoTheOnePdf)
{
    if (skipWithoutPdf())
        GTEST_SKIP() << "needs ghostscript and no system printer (pages go to a PDF file)";
    MainImageForm->CanvasSize.DPI = 20;
    TComboMenu* menu = openTool();
    ASSERT_NE(menu, nullptr);
    ASSERT_NO_FATAL_FAILURE(makeFourWays(*menu));
    TNewColorWayForm& editor = *menu->ColorWay;
    for (int t : { 0, 1, 2 })
        QTest::mouseClick(editor.Strip, Qt::LeftButton, Qt::NoModifier, editor.Strip->TileRect(t).center());

    const QString pdf = scratch.file("ways.pdf");
    {
        // The inner block closes the file, so its text is on disk before the print looks at it.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier print");
    }
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    int answer = mrCancel;
    int questions = 0;
    // Answer is captured by reference, so one handler says Cancel for the first print and OK for
    // the second. It refers to locals of this test, so the previous handler has to be put back
    // before they go; a fatal assertion in between would skip that.
    const TMessageDialogHandler fixture = SetMessageDialogHandler([&answer, &questions](const TMessageRequest&) {
        ++questions;
        return answer;
    });
    bool leftOpen = false;
    MainForm->ExecModal = [pdf, &leftOpen](QDialog& dialog) {
        auto* form = qobject_cast<TComboPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, form, [form, pdf, &leftOpen] {
            typePdf(form->PdfFileEdit, pdf);
            QTest::mouseClick(form->RealSize, Qt::LeftButton);
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
            // Still visible after OK means that the question was cancelled. The dialog then has to
            // be closed here, or exec() would never return.
            leftOpen = form->isVisible();
            if (leftOpen)
                QTest::mouseClick(form->CancleBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(contents(pdf), QByteArray("an earlier print"));

    answer = mrOk;
    QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
    SetMessageDialogHandler(fixture);
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(leftOpen);
    // Pages of one way at 20 dots per inch, three ways.
    const TPrinterMetrics m = PrinterMetrics(Printer());
    // The printable area in design pixels: 4800 dots at 600 per inch are 8 inches, or 160 pixels
    // at 20 per inch.
    const int pageW = int(m.HorzRes * 20.0 / m.DpiX), pageH = int(m.VertRes * 20.0 / m.DpiY);
    const QSize way = editor.WorkImage.size();
    ASSERT_GT(way.width(), pageW) << "the way is wider than a page";
    // Division rounded up in both directions. On a page 160 wide, a way of 240 needs 239 / 160 + 1
    // = 2 pages across, and one of exactly 320 also needs 2, not 3.
    const int perWay = ((way.width() - 1) / pageW + 1) * ((way.height() - 1) / pageH + 1);
    EXPECT_EQ(pdfPageCount(pdf), 3 * perWay);
    EXPECT_FALSE(QFile::exists(scratch.file("ways-2.pdf")));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The colour-way print offers the PDF it printed into last, not the one
// File > Printing wrote since.
TEST_F(ComboPrintEndToEndTest, TheColourWayPrintOffersItsOwnPdf)
{
    // Only file names and the files' existence are checked here, so Ghostscript is not needed.
    if (!PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer";
    const QString design = scratch.file("design.pdf");
    printDesignInto(*MainForm, design);
    ASSERT_TRUE(QFile::exists(design)) << Messages.join('\n').toStdString();
    TComboMenu* menu = openTool();
    ASSERT_NE(menu, nullptr);
    ASSERT_NO_FATAL_FAILURE(makeFourWays(*menu));
    QTest::mouseClick(
        menu->ColorWay->Strip, Qt::LeftButton, Qt::NoModifier, menu->ColorWay->Strip->TileRect(1).center());
    // Prints the selected way into the given file and returns the name the dialog offered before
    // anything was typed. Each call installs a fresh handler, since printDesignInto is used in
    // between.
    const auto printWays = [&](const QString& pdf) {
        QString offered;
        MainForm->ExecModal
            = answerPdfDialog(offered, pdf, &TComboPrintForm::OKBtn, &TComboPrintForm::CancleBtn);
        QTest::mouseClick(menu->sbPrint, Qt::LeftButton);
        return offered.toStdString();
    };

    const QString ways = scratch.file("ways.pdf");
    EXPECT_EQ(printWays(ways), "") << "no colour way printed yet";
    EXPECT_TRUE(QFile::exists(ways)) << Messages.join('\n').toStdString();
    // Each kind of print keeps its own last file: this one still offers design.pdf although
    // ways.pdf was written later, and the next colour-way print still offers ways.pdf.
    EXPECT_EQ(printDesignInto(*MainForm, scratch.file("design2.pdf")).toStdString(), design.toStdString());
    EXPECT_EQ(printWays(QString()), ways.toStdString());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
