// The palette window's library panel and the colour change tool's pen mode
// as a user reaches them in the running program: the panel's button, the
// library combo, a code typed and Enter put a printer colour into the chosen
// entry; Start on the Print page writes the guide into a PDF file; the tool
// palette's colour change button, the pen radio, two palette clicks and a
// drag on the canvas recolour only the source colour under the stroke, and
// Ctrl+Z takes the stroke back.
#include "FrameInput.h"
#include "PaletteDesignFrame.h"
#include "PdfNameInput.h"
#include "support/PdfPages.h"

#include "colour/ColorConversions.h"
#include "colour/DtpBookMaker.h"
#include "colour/Palette.h"
#include "colour/PrinterColor.h"
#include "colour_controls/ColorLibrary_F.h"
#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/PrinterFile.h"
#include "colour_controls/VQShape.h"
#include "foundation/Configuration.h"
#include "imaging/Undo.h"
#include "palette/ColorChange_F.h"
#include "palette/KShape.h"
#include "palette/PaletteForm.h"
#include "tools/MainMenu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

using namespace lumora::test;

class PaletteLibraryEndToEndTest : public PaletteDesignFrameTest {
protected:
    // A book of 40 entries made by the book maker into the colour folder's
    // Pantone folder, each entry of its own colour.
    void makeBook(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(ColorFolder + QStringLiteral("/Pantone")));
        QByteArray lines;
        for (int i = 0; i < 40; ++i) {
            QList<QByteArray> columns(21, QByteArray("x"));
            columns[0] = QByteArray::number(i / 7 + 1);
            columns[1] = QByteArray::number(i % 7 + 1);
            columns[3] = QByteArray::number(i + 1);
            columns[4] = QString::asprintf("11-0%03d TCX", i).toLatin1();
            columns[5] = "Colour " + QByteArray::number(i);
            for (int c = 18; c < 21; ++c)
                columns[c] = QByteArray::number((c - 17) * i % 256);
            lines += columns.join('\t') + '\n';
        }
        QFile input(scratch.file("export.txt"));
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        input.write(lines);
        input.close();
        ASSERT_EQ(DtpBookMaker::Make(input.fileName(), ColorFolder + QStringLiteral("/Pantone/") + name,
                      DtpBookMaker::DefaultBookName())
                      .Code,
            0u);
    }
};

TEST_F(PaletteLibraryEndToEndTest, TypedPrinterCodeGoesIntoTheChosenEntryAndTheGuidePrintsToPdf)
{
    pickColour(9);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    ASSERT_TRUE(palette.PanelLibrary->isVisible());
    // From the colour book (entry 0) one down: the printer colours.
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Down);
    ASSERT_EQ(palette.LibraryKind, int(LibraryPrinter));
    const int steps = MainImageForm->Undo->Count();
    QTest::mouseClick(palette.rzedLibrarySearch, Qt::LeftButton);
    QTest::keyClicks(palette.rzedLibrarySearch, QStringLiteral("010203"));
    EXPECT_TRUE(palette.rzbtLibrarySearchOK->isEnabled());
    QTest::keyClick(palette.rzedLibrarySearch, Qt::Key_Return);

    TPrinterColor printer;
    printer.SetPosition(0, 2, 1);
    uint8_t r = 0, g = 0, b = 0;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);
    EXPECT_EQ(MainImageForm->Palette->GetColorRef(9), PackRGB(r, g, b));
    EXPECT_EQ(MainImageForm->Palette->GetColorData(9).Page, printer.GetIndex());
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);

    // Enter on a code that is no colour: cleared, and the message says so.
    QTest::keyClicks(palette.rzedLibrarySearch, QStringLiteral("990101"));
    const int shown = int(Messages.size());
    QTest::keyClick(palette.rzedLibrarySearch, Qt::Key_Return);
    ASSERT_EQ(int(Messages.size()), shown + 1);
    EXPECT_EQ(Messages.back(), MessageStrings.GetString(19));

    // The Print page: pages 36 and 37 of the guide into a PDF file.
    QTabBar* tabs = palette.PageControlLibrary->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    ASSERT_EQ(palette.PageControlLibrary->currentWidget(), palette.TabSheetLibraryPrint);
    for (auto [edit, text] : { std::pair { palette.rzedStart, "36" }, std::pair { palette.rzedNumber, "2" } }) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    const QString pdf = scratch.file("guide.pdf");
    int dialogs = 0;
    palette.ExecModal = [&](QDialog& dialog) {
        auto* form = qobject_cast<TCommonPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        ++dialogs;
        QTimer::singleShot(0, form, [form, pdf] {
            QTest::mouseClick(form->PdfFileEdit, Qt::LeftButton);
            QTest::keyClick(form->PdfFileEdit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(form->PdfFileEdit, pdf);
            QTest::mouseClick(form->OKBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    QTest::mouseClick(palette.rzbtLibraryPrintStart, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(QFileInfo(pdf).size() > 1000) << pdf.toStdString();
    if (PrinterIsFile())
        EXPECT_EQ(pdfPageCount(pdf), 3) << "both halves of page 36 and page 37, none lost to the next";
    EXPECT_EQ(int(Messages.size()), shown + 1);
}

// The library's print dialog offers the PDF it printed into last, not the
// one File > Printing wrote since, and prints into the name typed over it.
TEST_F(PaletteLibraryEndToEndTest, TheLibraryPrintOffersItsOwnPdfAndPrintsIntoTheTypedOne)
{
    if (!PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer";
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Down);
    ASSERT_EQ(palette.LibraryKind, int(LibraryPrinter));
    QTabBar* tabs = palette.PageControlLibrary->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    for (auto [edit, text] :
        { std::pair { palette.rzedStart, "37" }, std::pair { palette.rzedNumber, "1" } }) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    const auto printLibrary = [&](const QString& pdf) {
        QString offered;
        palette.ExecModal
            = answerPdfDialog(offered, pdf, &TCommonPrintForm::OKBtn, &TCommonPrintForm::CancelBtn);
        QTest::mouseClick(palette.rzbtLibraryPrintStart, Qt::LeftButton);
        return offered.toStdString();
    };

    const auto readAll = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QString design = scratch.file("design.pdf");
    printDesignInto(*MainForm, design);
    ASSERT_TRUE(QFileInfo::exists(design)) << Messages.join('\n').toStdString();
    const QByteArray designBytes = readAll(design);

    const QString library = scratch.file("library.pdf");
    EXPECT_EQ(printLibrary(library), "") << "the library has printed nothing yet";
    EXPECT_GT(QFileInfo(library).size(), 1000) << "the typed name is the file written";
    EXPECT_EQ(readAll(design), designBytes) << "the design's PDF is left alone";

    EXPECT_EQ(printDesignInto(*MainForm, scratch.file("design2.pdf")).toStdString(), design.toStdString());
    EXPECT_EQ(printLibrary(QString()), library.toStdString());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The colour book prints from the Print page without its own window ever
// shown: the PDF name typed as the print location is the one the dialog
// offers, and the pages go into it; without a book to print a message
// says that nothing was printed.
class ColourBookPrintTest : public PaletteLibraryEndToEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ColourBookPrintTest, TheColourBookPrintsIntoTheTypedPdfWithoutItsWindow)
{
    if (!PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer";
    const QString keptColorFolder = ColorFolder;
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    {
        const bool withBook = GetParam();
        ColorFolder = scratch.file(withBook ? "colour" : "nothing");
        if (withBook) {
            ASSERT_NO_FATAL_FAILURE(makeBook(QStringLiteral("PANTONE f + h paper(R290).pcl")));
        }
        TPaletteForm& palette = *PaletteForm;
        if (!palette.PanelLibrary->isVisible())
            QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
        ASSERT_EQ(palette.LibraryKind, int(LibraryPantone));
        if (DTPColorLibraryForm)
            ASSERT_FALSE(DTPColorLibraryForm->isVisible());
        QTabBar* tabs = palette.PageControlLibrary->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
        ASSERT_EQ(palette.PageControlLibrary->currentWidget(), palette.TabSheetLibraryPrint);
        const QString pdf = scratch.file(withBook ? "lib.pdf" : "none.pdf");
        QTest::mouseClick(palette.rzedLocatePrint, Qt::LeftButton);
        QTest::keyClick(palette.rzedLocatePrint, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(palette.rzedLocatePrint, pdf);
        QString offered;
        palette.ExecModal = answerPdfDialog(offered, pdf, &TCommonPrintForm::OKBtn, &TCommonPrintForm::CancelBtn);
        Messages.clear();
        QTest::mouseClick(palette.rzbtLibraryPrintStart, Qt::LeftButton);
        EXPECT_EQ(offered.toStdString(), pdf.toStdString()) << "the typed location is offered";
        if (withBook) {
            EXPECT_GT(QFileInfo(pdf).size(), 1000) << Messages.join('\n').toStdString();
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(pdf));
            EXPECT_EQ(Messages.size(), 1) << "the print tells that nothing was printed";
        }
        if (DTPColorLibraryForm)
            EXPECT_FALSE(DTPColorLibraryForm->isVisible()) << "printing does not show the book's window";
    }
}

INSTANTIATE_TEST_SUITE_P(BookOrNone, ColourBookPrintTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithABook" : "WithoutABook"; });

namespace {

// Chooses entry `item` of the palette window's library list by keys, opens
// the Print page and types the print location, start page and page count.
void preparePrintPage(TPaletteForm& palette, int item, const QString& location, const QString& start,
    const QString& number)
{
    if (!palette.PanelLibrary->isVisible())
        QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    while (palette.rzcomboboxLibrary->currentIndex() > item)
        QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Up);
    while (palette.rzcomboboxLibrary->currentIndex() < item)
        QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Down);
    QTabBar* tabs = palette.PageControlLibrary->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
    ASSERT_EQ(palette.PageControlLibrary->currentWidget(), palette.TabSheetLibraryPrint);
    for (auto [edit, text] : { std::pair { palette.rzedLocatePrint, location }, std::pair { palette.rzedStart, start },
             std::pair { palette.rzedNumber, number } }) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
}

int inkedPixels(const QImage& page)
{
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            inked += qGray(page.pixel(x, y)) < 200;
    return inked;
}

} // namespace

// A colour book of 40 entries in the large layout is two sheets: 35 chips,
// then 5. Printed into one PDF the sheets come in book order, the full sheet
// first.
TEST_F(PaletteLibraryEndToEndTest, ABookOfTwoSheetsPrintsItsSheetsInBookOrder)
{
    if (!PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer";
    if (!haveGhostscript())
        GTEST_SKIP() << "no ghostscript to read the PDF back";
    const QString keptColorFolder = ColorFolder;
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    ColorFolder = scratch.file("colour");
    ASSERT_NO_FATAL_FAILURE(makeBook(QStringLiteral("PANTONE f + h paper(R290).pcl")));
    TPaletteForm& palette = *PaletteForm;
    const QString pdf = scratch.file("book.pdf");
    ASSERT_NO_FATAL_FAILURE(preparePrintPage(palette, 0, pdf, QStringLiteral("1"), QStringLiteral("2")));
    ASSERT_EQ(palette.LibraryKind, int(LibraryPantone));
    // The large chips.
    palette.ComboBoxSize->setFocus();
    QTest::keyClick(palette.ComboBoxSize, Qt::Key_Down);
    ASSERT_EQ(palette.ComboBoxSize->currentIndex(), 1);
    QString offered;
    palette.ExecModal = answerPdfDialog(offered, pdf, &TCommonPrintForm::OKBtn, &TCommonPrintForm::CancelBtn);
    Messages.clear();
    QTest::mouseClick(palette.rzbtLibraryPrintStart, Qt::LeftButton);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const std::vector<QImage> pages = renderPdfPages(pdf, scratch.file("book-pages"), 30);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_GT(inkedPixels(pages[0]), 2 * inkedPixels(pages[1])) << "the sheet of 35 chips comes first";
}

// Start on the Print page with nothing to print says why, and prints nothing:
// no colour book, no user library file at the print location, no page of the
// standard book from the start page on.
TEST_F(PaletteLibraryEndToEndTest, PrintingWithNothingToPrintSaysWhy)
{
    const QString keptColorFolder = ColorFolder;
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    ColorFolder = scratch.file("nothing");
    struct Case {
        const char* what;
        int item;
        int kind;
        const char* start;
        int message;
    } cases[] = {
        { "colour book without a book", 0, LibraryPantone, "1", 153 },
        { "user colour without a library", 4, LibraryUser, "1", 154 },
        { "standard book past its pages", 2, LibraryStandard, "99999", 155 },
    };
    TPaletteForm& palette = *PaletteForm;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString location = scratch.file(QStringLiteral("none-%1").arg(c.item));
        ASSERT_NO_FATAL_FAILURE(
            preparePrintPage(palette, c.item, location, QString::fromLatin1(c.start), QStringLiteral("1")));
        ASSERT_EQ(palette.LibraryKind, c.kind);
        const QString pdf = scratch.file(QStringLiteral("none-%1.pdf").arg(c.item));
        QString offered;
        palette.ExecModal = answerPdfDialog(offered, pdf, &TCommonPrintForm::OKBtn, &TCommonPrintForm::CancelBtn);
        Messages.clear();
        QTest::mouseClick(palette.rzbtLibraryPrintStart, Qt::LeftButton);
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_EQ(Messages.back().toStdString(), MessageStrings.GetString(c.message).toStdString());
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}

// "All To Palette" of the book window pours the book's entries from the
// chosen chip on into the palette; Edit > Undo gives the palette back whole
// in one step and Edit > Redo pours it again.
TEST_F(PaletteLibraryEndToEndTest, AllToPaletteIsUndoneInOneStep)
{
    const QString keptColorFolder = ColorFolder;
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    ColorFolder = scratch.file("colour");
    ASSERT_NO_FATAL_FAILURE(makeBook(QStringLiteral("PANTONE f + h paper.pcl")));
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    ASSERT_EQ(palette.LibraryKind, int(LibraryPantone));
    if (!palette.sbDisplayLibrary->isChecked())
        QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
    ASSERT_TRUE(DTPColorLibraryForm && DTPColorLibraryForm->isVisible());
    TDTPColorLibraryForm& book = *DTPColorLibraryForm;
    VQShape* chip = book.ChipColumns()[0]->Chips[2].Chip;
    ASSERT_TRUE(chip->isVisible()) << "the book's first page is shown";

    const TPalette& design = *MainImageForm->Palette;
    const int cell = palette.DIB256Palette->GetChoiceIndex();
    std::vector<TColorData> before;
    for (int i = 0; i < 256; ++i)
        before.push_back(design.GetColorData(i));
    const int steps = MainImageForm->Undo->Count();
    QTest::mouseClick(chip, Qt::LeftButton);
    QTest::mouseClick(book.sbAllToPalette, Qt::LeftButton);
    EXPECT_EQ(design.GetColorData(cell).GetKind(), ColorKindDtp);
    EXPECT_EQ(design.GetColorData(cell + 5).GetKind(), ColorKindDtp);
    EXPECT_FALSE(design.GetColorData(cell + 5).IsSame(before[size_t(cell + 5)]));
    ASSERT_EQ(MainImageForm->Undo->Count(), steps + 1) << "the pour is one step";
    std::vector<TColorData> poured;
    for (int i = 0; i < 256; ++i)
        poured.push_back(design.GetColorData(i));

    ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "EditItem"), frameItem(*MainForm, "EUndoItem")));
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(design.GetColorData(i).IsSame(before[size_t(i)])) << "entry " << i;
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    for (int i = 0; i < 256; ++i)
        EXPECT_TRUE(design.GetColorData(i).IsSame(poured[size_t(i)])) << "redone, entry " << i;
}

// The library window's grid runs the hues down and the lightnesses across:
// a typed printer code and the Find page both make the found colour's cell
// the current one, also past the fifteenth lightness.
TEST_F(PaletteLibraryEndToEndTest, TheFoundPrinterColourIsTheGridsCurrentCell)
{
    pickColour(9);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Down);
    ASSERT_EQ(palette.LibraryKind, int(LibraryPrinter));
    if (!palette.sbDisplayLibrary->isChecked())
        QTest::mouseClick(palette.sbDisplayLibrary, Qt::LeftButton);
    ASSERT_TRUE(ColorLibraryForm && ColorLibraryForm->isVisible());
    QTableWidget& grid = *ColorLibraryForm->StringGrid;
    const auto colourOf = [](uint32_t colorRef) {
        uint8_t r = 0, g = 0, b = 0;
        UnpackRGB(colorRef, r, g, b);
        return qRgb(r, g, b);
    };
    // What the grid paints in the middle of its current cell.
    const auto currentCellColour = [&grid] {
        QCoreApplication::processEvents();
        const QRect cell = grid.visualRect(grid.currentIndex());
        return grid.viewport()->grab().toImage().pixel(cell.center());
    };

    // Page 1, hue column 2, lightness row 20.
    QTest::mouseClick(palette.rzedLibrarySearch, Qt::LeftButton);
    QTest::keyClicks(palette.rzedLibrarySearch, QStringLiteral("010220"));
    ASSERT_TRUE(palette.rzbtLibrarySearchOK->isEnabled());
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 20);
    EXPECT_EQ(currentCellColour(), colourOf(palette.ShapeLibrarySearch->BrushColor()));
    QTest::keyClick(palette.rzedLibrarySearch, Qt::Key_Return);

    // Another code moves the grid; the Find page brings it back to entry 9's colour.
    QTest::keyClicks(palette.rzedLibrarySearch, QStringLiteral("010305"));
    ASSERT_EQ(grid.currentRow(), 3);
    QTabBar* tabs = palette.PageControlLibrary->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(palette.PageControlLibrary->currentWidget(), palette.TabSheetLibraryFinder);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 20);
    EXPECT_EQ(currentCellColour(), colourOf(palette.ShapeLibraryFinder->BrushColor()));
    EXPECT_EQ(currentCellColour(), colourOf(MainImageForm->Palette->GetColorRef(9)));
}

// A found code belongs to its library: after a change of library O.K and
// Enter write nothing into the chosen entry and record no step.
TEST_F(PaletteLibraryEndToEndTest, ChoosingAnotherLibraryDropsTheFoundCode)
{
    const QString keptColorFolder = ColorFolder;
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    ColorFolder = scratch.file("nothing");
    pickColour(9);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    QComboBox& combo = *palette.rzcomboboxLibrary;
    const TPalette& design = *MainImageForm->Palette;
    for (const int entry : { 0, 2, 3, 4 }) {
        SCOPED_TRACE(combo.itemText(entry).toStdString());
        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key_Home);
        QTest::keyClick(&combo, Qt::Key_Down);
        ASSERT_EQ(palette.LibraryKind, int(LibraryPrinter));
        QTest::mouseClick(palette.rzedLibrarySearch, Qt::LeftButton);
        QTest::keyClicks(palette.rzedLibrarySearch, QStringLiteral("010203"));
        ASSERT_TRUE(palette.rzbtLibrarySearchOK->isEnabled());

        combo.setFocus();
        QTest::keyClick(&combo, Qt::Key_Home);
        for (int i = 0; i < entry; ++i)
            QTest::keyClick(&combo, Qt::Key_Down);
        ASSERT_EQ(combo.currentIndex(), entry);
        EXPECT_FALSE(palette.rzbtLibrarySearchOK->isEnabled());
        EXPECT_EQ(palette.ShapeLibrarySearch->BrushColor(), 0xFFFFFFu);

        const TColorData before = design.GetColorData(9);
        const int steps = MainImageForm->Undo->Count();
        QTest::mouseClick(palette.rzbtLibrarySearchOK, Qt::LeftButton);
        QTest::mouseClick(palette.rzedLibrarySearch, Qt::LeftButton);
        QTest::keyClick(palette.rzedLibrarySearch, Qt::Key_Return);
        EXPECT_TRUE(design.GetColorData(9).IsSame(before));
        EXPECT_EQ(MainImageForm->Undo->Count(), steps) << "no step for a colour that was not written";
    }
}

// The colour book's Find page without a book shows no result, not the one
// another library found before.
TEST_F(PaletteLibraryEndToEndTest, TheBooksFindWithoutABookShowsNothing)
{
    const QString keptColorFolder = ColorFolder;
    const auto restore = qScopeGuard([&] { ColorFolder = keptColorFolder; });
    ColorFolder = scratch.file("nothing");
    pickColour(9);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    QComboBox& combo = *palette.rzcomboboxLibrary;
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Down);
    ASSERT_EQ(palette.LibraryKind, int(LibraryPrinter));
    QTabBar* tabs = palette.PageControlLibrary->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_FALSE(palette.LabelLibraryFinder->text().trimmed().isEmpty()) << "the printer colour nearest";

    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Home);
    ASSERT_EQ(palette.LibraryKind, int(LibraryPantone));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(palette.PageControlLibrary->currentWidget(), palette.TabSheetLibraryFinder);
    EXPECT_EQ(palette.LabelLibraryFinder->text().toStdString(), "");
    EXPECT_EQ(palette.ShapeLibraryFinder->BrushColor(), 0xFFFFFFu);
}

// The Search and Find pages name the code and the location with captions
// of the language file; every caption shows whole and every control of the
// three pages lies inside its page, within the window, covering no other.
TEST_F(PaletteLibraryEndToEndTest, TheLibraryPagesShowTheirCaptionsWhole)
{
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_End);
    ASSERT_EQ(palette.LibraryKind, int(LibraryUser)) << "every control of the pages in use";
    const QString code = palette.Strings.GetString(6), location = palette.Strings.GetString(7);
    ASSERT_FALSE(code.isEmpty());
    ASSERT_FALSE(location.isEmpty());
    const std::vector<std::pair<QLabel*, QString>> captions[] = {
        { { palette.LabelCodeSearch, code }, { palette.LabelLocateSearch, location } },
        { { palette.LabelCodeFinder, code }, { palette.LabelLocateFinder, location } },
        {},
    };
    QTabBar* tabs = palette.PageControlLibrary->tabBar();
    for (int tab = 0; tab < 3; ++tab) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(tab).center());
        QWidget* page = palette.PageControlLibrary->currentWidget();
        ASSERT_EQ(palette.PageControlLibrary->indexOf(page), tab);
        SCOPED_TRACE(tabs->tabText(tab).toStdString());
        for (const auto& [label, caption] : captions[tab]) {
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->isVisible());
            EXPECT_EQ(label->text().toStdString(), caption.toStdString());
        }
        EXPECT_TRUE(palette.rect().contains(QRect(page->mapTo(&palette, QPoint()), page->size())));
        std::vector<QWidget*> shown;
        for (QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisible())
                shown.push_back(control);
        for (QWidget* control : shown) {
            const std::string name = control->objectName().toStdString();
            EXPECT_TRUE(page->rect().contains(control->geometry())) << name;
            // The room its caption takes, frames and box included.
            int needed = 0;
            if (auto* label = qobject_cast<QLabel*>(control))
                needed = label->fontMetrics().horizontalAdvance(label->text()) + label->width()
                    - label->contentsRect().width();
            else if (qobject_cast<QCheckBox*>(control))
                needed = control->sizeHint().width();
            else if (auto* button = qobject_cast<QAbstractButton*>(control))
                needed = button->fontMetrics().horizontalAdvance(button->text()) + 6;
            EXPECT_LE(needed, control->width()) << name << " is cut";
            for (QWidget* other : shown)
                if (other != control)
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << name << " covers " << other->objectName().toStdString();
        }
    }
}

TEST_F(PaletteLibraryEndToEndTest, PenModeRecoloursTheSourceUnderADragAndUndoTakesItBack)
{
    pickColour(9);
    stroke({ 20, 90 }, { 220, 90 });
    ASSERT_EQ(pixel(120, 90), 9);
    const uint8_t background = pixel(120, 40);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
    ASSERT_NE(ColorChangeForm, nullptr);
    TColorChangeForm& tool = *ColorChangeForm;
    QTest::mouseClick(tool.rzrbPen, Qt::LeftButton, Qt::NoModifier, QPoint(8, tool.rzrbPen->height() / 2));
    ASSERT_EQ(tool.Mode, TColorChangeForm::ModePen);
    // A drag before the target is picked changes nothing and paints nothing.
    const std::vector<uint8_t> before = imagePixels(*MainImageForm->iMainImage->CurrentBitmap);
    stroke({ 120, 20 }, { 120, 160 });
    EXPECT_TRUE(imagePixels(*MainImageForm->iMainImage->CurrentBitmap) == before);

    pickColour(9);  // source
    pickColour(12);  // target
    ASSERT_EQ(tool.PenArmed, 1);
    stroke({ 120, 20 }, { 120, 160 });
    EXPECT_EQ(pixel(120, 90), 12);
    EXPECT_EQ(pixel(120, 40), background) << "other colours stay";
    EXPECT_EQ(pixel(60, 90), 9) << "outside the stroke";

    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(pixel(120, 90), 9);
    EXPECT_TRUE(imagePixels(*MainImageForm->iMainImage->CurrentBitmap) == before);
}

} // namespace

// The palette list numbers a colour as the palette window does and shows
// every column whole, the share included.
TEST_F(PaletteLibraryEndToEndTest, ThePaletteListNumbersAsThePaletteWindowAndShowsTheShare)
{
    pickColour(19);
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    ASSERT_TRUE(palette.PanelLibrary->isVisible());
    if (!palette.sbColorGuide->isChecked())
        QTest::mouseClick(palette.sbColorGuide, Qt::LeftButton);
    ASSERT_NE(ColorLibraryForm, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ColorLibraryForm));
    QCoreApplication::processEvents();
    EXPECT_EQ(palette.FGColor->Text(), QStringLiteral("18"));
    EXPECT_EQ(ColorLibraryForm->PaletteCellText(0, 19), palette.FGColor->Text());

    QTableWidget& list = *ColorLibraryForm->StringGrid;
    const int shareColumn = 6;
    EXPECT_LE(list.columnViewportPosition(list.columnCount() - 1) + list.columnWidth(list.columnCount() - 1),
        list.viewport()->width())
        << "the last column, the share at " << list.columnViewportPosition(shareColumn);
}
