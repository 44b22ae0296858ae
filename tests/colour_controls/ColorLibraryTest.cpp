// The colour library window: the palette list with colour shares, the
// printer pages and the book pages of chips, with the Part's layout figures.
#include "BookFiles.h"
#include "ColourControlsFixture.h"

#include "colour/ColorBooks.h"
#include "colour/ColorConversions.h"
#include "colour/PrinterColor.h"
#include "colour_controls/ColorLibrary_F.h"
#include "colour_controls/VQShape.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace {

class ColorLibraryTest : public ColourControlsTest {
protected:
    // The base class is set up before the document is made, and TearDown runs the other way round:
    // form, books, base.
    void SetUp() override
    {
        ColourControlsTest::SetUp();
        MakeDocument();
    }
    void TearDown() override
    {
        // The form shows pages taken from the books, so it is destroyed before they are freed.
        form.reset();
        FreeColorBooks();
        ColourControlsTest::TearDown();
    }

    // Each list gives the number of entries per page: { 7, 4 } is a book of two pages, {} a valid
    // header with none. Standard pages are numbered from 1 and Dezudez pages from 1001. Both files
    // must be on disk before CreateColorBooks is given the folder.
    void MakeBooks(const std::vector<int>& standardPages, const std::vector<int>& dezudezPages)
    {
        bookfiles::Write(ColorFolder + QStringLiteral("/Standard.vqc"), bookfiles::StandardBook(standardPages));
        bookfiles::Write(ColorFolder + QStringLiteral("/Dezudez.vqc"), bookfiles::DezudezBook(dezudezPages));
        CreateColorBooks(ColorFolder);
    }

    // The form is shown before its kind is set because a hidden form builds no pages. The fixed
    // size keeps the layout repeatable. A second call in the same test destroys the earlier form,
    // so references and chip pointers taken from it are no longer valid.
    TColorLibraryForm& Open(int kind, TUnionBitmap* image = nullptr)
    {
        form = std::make_unique<TColorLibraryForm>();
        form->resize(795, 626);
        form->show();
        form->SetLibraryKind(kind, image);
        return *form;
    }

    // Both indices count from zero and are not checked, so the pages must have been built first;
    // the tests stay within 5 columns of 7 chips.
    VQShape* Chip(int column, int k) { return form->PageColumnList()[size_t(column)]->Chips[size_t(k)].Chip; }
    QLabel* ChipLabel(int column, int k) { return form->PageColumnList()[size_t(column)]->Chips[size_t(k)].Label; }

    std::unique_ptr<TColorLibraryForm> form;
};

TEST_F(ColorLibraryTest, PrinterPagesGiveTheirGridSizes)
{
    MakeBooks({}, {});
    TColorLibraryForm& f = Open(TColorLibraryForm::KindPrinter);
    EXPECT_EQ(f.windowTitle(), "Printer Colors");
    struct Case {
        int page, columns, rows;
    };
    // The grid has one header row and one header column, so 37 by 8 means 36 by 7 colours. Pages
    // count from zero, but the page field shows them from one. Page 72 comes last because the
    // steps after the loop rely on it being shown.
    for (const Case& c : { Case { 36, 37, 8 }, Case { 40, 13, 16 }, Case { 0, 37, 16 }, Case { 72, 13, 16 } }) {
        f.SetPrinterPage(c.page);
        EXPECT_EQ(f.StringGrid->columnCount(), c.columns) << c.page;
        EXPECT_EQ(f.StringGrid->rowCount(), c.rows) << c.page;
        EXPECT_EQ(f.EditPage->text(), QString::number(c.page + 1));
        EXPECT_EQ(f.GetShownPrinterPage(), c.page);
    }
    // The same page again changes nothing.
    f.StringGrid->setColumnCount(3);
    // Page 72 has 13 columns. The 3 set by hand survive only if the call returns early instead of
    // filling the grid again.
    f.SetPrinterPage(72);
    EXPECT_EQ(f.StringGrid->columnCount(), 3);

    // The current page survives leaving the view and is shown again.
    f.ExitForm();
    // Here -1 means that no page is on display. The chosen page is remembered separately, which is
    // how 72 comes back with the full 13 columns.
    EXPECT_EQ(f.GetShownPrinterPage(), -1);
    f.SetLibraryKind(TColorLibraryForm::KindPrinter, nullptr);
    EXPECT_EQ(f.GetShownPrinterPage(), 72);
    EXPECT_EQ(f.StringGrid->columnCount(), 13);
}

TEST_F(ColorLibraryTest, PageButtonsFollowTheButtonPanelWidth)
{
    MakeBooks({}, {});
    TColorLibraryForm& f = Open(TColorLibraryForm::KindPrinter);
    f.resize(300, 400);
    // The positions below hold only for this width. Three buttons in steps of 48 fill 0 to 144,
    // the field starts at 148, and the last two buttons run from 200 to 296.
    ASSERT_EQ(f.ButtonPanel->width(), 300);
    EXPECT_EQ(f.ButtonFirstPage->x(), 0);
    EXPECT_EQ(f.ButtonCenterPage->x(), 48);
    EXPECT_EQ(f.ButtonEndPage->x(), 96);
    EXPECT_EQ(f.EditPage->x(), 148);
    EXPECT_EQ(f.ButtonBeforePage->x(), 200);
    EXPECT_EQ(f.ButtonNextPage->x(), 248);
    EXPECT_EQ(f.ButtonNextPage->width(), 48);

    // The page buttons walk the printer pages.
    f.ButtonEndPageClick();
    // 72 is the last page counted from zero, and the next-page button has to stay there instead of
    // running past the end.
    EXPECT_EQ(f.GetPrinterPage(), 72);
    f.ButtonNextPageClick();
    EXPECT_EQ(f.GetPrinterPage(), 72);
    f.ButtonBeforePageClick();
    EXPECT_EQ(f.GetPrinterPage(), 71);
    // The typed number counts from one, so 5 leads to page 4. The handler is called directly,
    // without a key event.
    f.EditPage->setText("5");
    f.EditPageKeyDown(Qt::Key_Return);
    EXPECT_EQ(f.GetPrinterPage(), 4);
}

TEST_F(ColorLibraryTest, BookPagesShowTheirChipsAndNothingMore)
{
    // Page 1 has four entries; the book has only two pages.
    MakeBooks({ 7, 4 }, {});
    TColorLibraryForm& f = Open(TColorLibraryForm::KindStandard);
    EXPECT_EQ(f.windowTitle(), "VQ Standard Color");
    EXPECT_EQ(f.EditPage->text(), "1");
    // Five columns already show both pages, which leaves nothing to scroll.
    EXPECT_EQ(f.ScrollBarPantone->maximum(), 0);
    ASSERT_EQ(f.PageColumnList().size(), 5u);
    EXPECT_EQ(f.PageColumnList()[0]->Caption->text(), "< 1 >");
    EXPECT_EQ(f.PageColumnList()[1]->Caption->text(), "< 2 >");
    // Every column owns seven chips whatever its page holds; those beyond the page's entries are
    // hidden and their labels emptied.
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(Chip(1, k)->isVisible(), k < 4) << k;
        EXPECT_EQ(ChipLabel(1, k)->text().isEmpty(), k >= 4) << k;
    }
    // Second page, third entry: the code is 100 * 1 + 2 = 102, shown with four digits, and the
    // colour is (10 + 2, 2 * 2, 200). A pen in the fill colour marks a chip that is not chosen.
    EXPECT_EQ(ChipLabel(1, 2)->text(), "0102");
    EXPECT_EQ(Chip(1, 2)->toolTip(), "0102");
    EXPECT_EQ(Chip(1, 2)->Brush().Color, PackRGB(12, 4, 200));
    EXPECT_EQ(Chip(1, 2)->Pen().Color, PackRGB(12, 4, 200));
    // Columns past the book's last page stay empty.
    for (int c = 2; c < 5; ++c) {
        EXPECT_TRUE(f.PageColumnList()[size_t(c)]->Caption->text().isEmpty());
        for (int k = 0; k < 7; ++k)
            EXPECT_FALSE(Chip(c, k)->isVisible());
    }
}

TEST_F(ColorLibraryTest, EmptyBooksOpenWithoutPages)
{
    CreateColorBooks(ColorFolder);  // no book files: empty books
    for (int kind : { TColorLibraryForm::KindStandard, TColorLibraryForm::KindDezudez }) {
        TColorLibraryForm& f = Open(kind);
        EXPECT_EQ(f.ScrollBarPantone->maximum(), 0);
        f.ButtonEndPageClick();
        f.ButtonNextPageClick();
        for (int c = 0; c < 5; ++c)
            for (int k = 0; k < 7; ++k)
                EXPECT_FALSE(Chip(c, k)->isVisible());
        // The handler is called directly because a hidden chip gets no mouse clicks. With no book
        // entry behind the chip, the palette must stay as it is, so no undo step appears.
        Chip(0, 0)->OnClick(Chip(0, 0));
        EXPECT_TRUE(paletteForm->ColorUndoList.empty());
    }
}

TEST_F(ColorLibraryTest, ChipLayoutAndScrolling)
{
    MakeBooks({}, { 7, 7, 7, 7, 7, 7, 7, 3 });
    TColorLibraryForm& f = Open(TColorLibraryForm::KindDezudez);
    EXPECT_EQ(f.EditPage->text(), "1001");
    // Eight pages in five columns leave 8 - 5 = 3 scroll steps.
    EXPECT_EQ(f.ScrollBarPantone->maximum(), 3);
    const int width = f.PanelPantone->width();
    const int height = f.PanelPantone->height();
    // The 96 pixels are six gaps of 16: one before each of the five columns and one after the
    // last.
    const int cw = (width - 96) / 5;
    // The panel starts 36 pixels down, so 52 leaves 16 above the scroll bar's height; with the bar
    // 4 pixels off the bottom, 12 remain between column and bar.
    const int ch = height - f.ScrollBarPantone->height() - 52;
    // 204 is the top margin of 8 plus seven times 28, the space each chip needs below it: 8 to the
    // label, 12 for the label, 8 to the next chip.
    const int chh = (ch - 204) / 7;
    const auto& columns = f.PageColumnList();
    EXPECT_EQ(columns[2]->Panel->geometry(), QRect(16 + 2 * (cw + 16), 36, cw, ch));
    EXPECT_EQ(columns[2]->Caption->geometry(), QRect(16 + 2 * (cw + 16), 16, cw, 12));
    EXPECT_EQ(Chip(2, 3)->geometry(), QRect(8, 8 + 3 * (chh + 28), cw - 16, chh));
    EXPECT_EQ(ChipLabel(2, 3)->geometry(), QRect(8, 8 + 3 * (chh + 28) + chh + 8, cw - 16, 12));
    EXPECT_EQ(f.ScrollBarPantone->y(), height - f.ScrollBarPantone->height() - 4);

    f.ButtonEndPageClick();
    EXPECT_EQ(f.ScrollBarPantone->value(), 3);
    EXPECT_EQ(f.EditPage->text(), "1004");
    EXPECT_EQ(columns[4]->Caption->text(), "< 1008 >");
    // The last page has index 7, so its second entry has number 100 * 7 + 1 = 701, padded to four
    // digits after the prefix 19.
    EXPECT_EQ(ChipLabel(4, 1)->text(), "19-0701");
    EXPECT_FALSE(Chip(4, 3)->isVisible());
    f.EditPage->setText("1002");
    f.EditPageKeyDown(Qt::Key_Return);
    EXPECT_EQ(f.ScrollBarPantone->value(), 1);

    // The page field is a number field: letters and signs stay out.
    ASSERT_NE(qobject_cast<TNumEdit*>(f.findChild<QWidget*>(QStringLiteral("EditPage"))), nullptr);
    // Selecting the old text first lets the typed keys replace it. Of "1x0o0-3" only 1, 0, 0 and 3
    // get through.
    QTest::keyClick(f.EditPage, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.EditPage, QStringLiteral("1x0o0-3"));
    EXPECT_EQ(f.EditPage->text(), "1003");
    QTest::keyClick(f.EditPage, Qt::Key_Return);
    // 1003 is two pages after the first page, 1001, and the scroll value counts from zero.
    EXPECT_EQ(f.ScrollBarPantone->value(), 2);
}

TEST_F(ColorLibraryTest, ChipClickWritesTheBookColourIntoTheChosenEntry)
{
    MakeBooks({ 7, 7 }, { 7 });
    TColorLibraryForm& f = Open(TColorLibraryForm::KindStandard);
    int hooked = 0;
    f.ChipHook = [&] { ++hooked; };
    // Taken as a copy, since the click overwrites this entry and the undo step is later compared
    // with the old colour.
    const TColorData before = designPalette().GetColorData(5);
    // Second column, fourth chip: page 2, number 4 and colour (10 + 3, 2 * 3, 200). Entry 5 is the
    // one chosen in the palette, so the click writes there.
    Chip(1, 3)->OnClick(Chip(1, 3));
    const TColorData& entry = designPalette().GetColorData(5);
    EXPECT_EQ(entry.GetKind(), ColorKindStandard);
    EXPECT_EQ(entry.Page, 2);
    EXPECT_EQ(entry.Number, 4);
    EXPECT_EQ(entry.GetRed(), 13);
    EXPECT_EQ(entry.GetGreen(), 6);
    EXPECT_EQ(entry.GetBlue(), 200);
    ASSERT_EQ(paletteForm->ColorUndoList.size(), 1u);
    // An undo step pairs the palette index with the colour it had before the click.
    EXPECT_EQ(paletteForm->ColorUndoList[0].first, 5);
    EXPECT_TRUE(paletteForm->ColorUndoList[0].second.IsSame(before));
    EXPECT_EQ(hooked, 1);
    // The chosen chip is drawn with the contrast pen and a red label.
    EXPECT_EQ(Chip(1, 3)->Pen().Color, GetContrastColor(PackRGB(13, 6, 200)));
    EXPECT_TRUE(ChipLabel(1, 3)->styleSheet().contains("red"));

    // The same form changes books here, so the first column now shows page 1001 and a click must
    // take its kind and page from the new book.
    f.SetLibraryKind(TColorLibraryForm::KindDezudez, nullptr);
    Chip(0, 6)->OnClick(Chip(0, 6));
    EXPECT_EQ(designPalette().GetColorData(5).GetKind(), ColorKindDezudez);
    EXPECT_EQ(designPalette().GetColorData(5).Page, 1001);
}

TEST_F(ColorLibraryTest, PaletteListCountsTheShareOfEveryIndex)
{
    MakeBooks({}, {});
    TUnionBitmap image;
    RGBQUAD quads[256] {};
    ASSERT_TRUE(image.Create(1000, 20, quads, 8));
    // Colours of the form 0x01000000 | n name the palette index n, not an RGB value. The
    // background is therefore index 1.
    image.SetBackgroundColor(0x01000001);
    image.FillRect(0x01000000 | 7, 470, 0, 490, 20);  // 400 pixels across two tiles
    image.FillRect(0x01000000 | 200, 0, 0, 100, 1);  // 100 pixels
    TColorLibraryForm& f = Open(TColorLibraryForm::KindPalette, &image);
    EXPECT_EQ(f.windowTitle(), "Palette Colors");
    EXPECT_EQ(f.StringGrid->columnCount(), 8);
    EXPECT_EQ(f.StringGrid->rowCount(), 252);
    // The name column keeps its 315 pixels where the screen holds every
    // column; on a narrower one it gives way so that the share still shows.
    int columns = 0;
    for (int c = 0; c < f.StringGrid->columnCount(); ++c)
        columns += c == 3 ? 315 : f.StringGrid->columnWidth(c);
    if (f.screen()->availableGeometry().width() > columns + 60)
        EXPECT_EQ(f.StringGrid->columnWidth(3), 315);
    else
        EXPECT_LT(f.StringGrid->columnWidth(3), 315);
    EXPECT_EQ(f.StringGrid->columnWidth(2), 140);
    EXPECT_EQ(f.StringGrid->currentRow(), 5);
    EXPECT_FALSE(f.ButtonPanel->isVisible());
    // Shares are percentages of the 1000 * 20 = 20000 pixels: 400 give 2, 100 give 0.5, and the
    // remaining 19500 of the background give 97.5.
    EXPECT_DOUBLE_EQ(f.GetShare(7), 400 * 100.0 / 20000);
    EXPECT_DOUBLE_EQ(f.GetShare(200), 100 * 100.0 / 20000);
    EXPECT_DOUBLE_EQ(f.GetShare(1), 19500 * 100.0 / 20000);
    EXPECT_DOUBLE_EQ(f.GetShare(3), 0.0);

    TUnionBitmap full;
    // A 24-bit image has no palette indices to count, so every share must be zero, including those
    // left from the 8-bit image before.
    ASSERT_TRUE(full.Create(10, 10, nullptr, 24));
    f.SetLibraryKind(TColorLibraryForm::KindPalette, &full);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(f.GetShare(i), 0.0) << i;
}

TEST_F(ColorLibraryTest, PrinterCellDoubleClickTakesThatPrinterColour)
{
    MakeBooks({}, {});
    TColorLibraryForm& f = Open(TColorLibraryForm::KindPrinter);
    f.SetPrinterPage(4);
    f.StringGridDblClick(3, 12);  // grid row 3 = column 2, grid column 12 = row 11
    const TColorData& entry = designPalette().GetColorData(5);
    // The code text counts everything from one: page 4, column 2 and row 11 become 5-3:12.
    // SetPosition below takes the zero-based values in the order page, row, column.
    EXPECT_EQ(TPrinterColor::GetCodeText(entry.Page, entry.Number), "5-3:12");
    TPrinterColor printer;
    printer.SetPosition(4, 11, 2);
    uint8_t r, g, b;
    // The expected colour comes from the same printer position through this conversion, so the
    // checks are about picking the right cell, not about the conversion's own figures.
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);
    EXPECT_EQ(entry.GetRed(), r);
    EXPECT_EQ(entry.GetGreen(), g);
    EXPECT_EQ(entry.GetBlue(), b);
    EXPECT_EQ(paletteForm->ColorUndoList.size(), 1u);
}

TEST_F(ColorLibraryTest, NothingIsBuiltWhileTheWindowIsHidden)
{
    MakeBooks({ 7 }, {});
    // Made directly instead of through Open, which would show the form and cause its pages to be
    // built.
    TColorLibraryForm hidden;
    hidden.SetLibraryKind(TColorLibraryForm::KindStandard, nullptr);
    EXPECT_FALSE(hidden.IsActive());
    EXPECT_TRUE(hidden.PageColumnList().empty());
}

} // namespace
