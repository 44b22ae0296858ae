// The palette window's library panel on a real document: the kind table,
// searching by typed codes, O.K into the chosen entry, finding the nearest
// library colour, the book window's scroll, Enter after a failed search,
// damaged libraries, and the library pages printed through a capturing
// printer.
#include "palette/PaletteForm.h"

#include "colour/ColorBooks.h"
#include "colour/DezudezColor.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"
#include "colour/UserColorLibraryFile.h"
#include "colour_controls/ColorLibrary_F.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/EditMask.h"
#include "colour_controls/PrintBitmap.h"
#include "colour_controls/UserColor_F.h"
#include "colour_controls/BookFiles.h"
#include "imaging/SarvikBitmap.h"
#include "palette/KShape.h"
#include "palette/PaletteTestDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using palettetest::Document;
using palettetest::Messages;

namespace {

// A printer guide chip: across its page's lightness steps, down its hue rows.
uint32_t guideRef(int page, int across, int down)
{
    TPrinterColor printer;
    printer.SetPosition(uint16_t(page), uint16_t(across), uint16_t(down));
    uint8_t r = 0, g = 0, b = 0;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);
    return PackRGB(r, g, b);
}

// The colour of a typed code's column and row.
uint32_t printerRef(int page, int column, int row)
{
    TPrinterColor printer;
    // SetPosition takes the lightness step before the hue row, so the typed row goes second. Code
    // 01-02:03 counts from one and becomes printerRef(0, 1, 2), which is SetPosition(0, 2, 1).
    printer.SetPosition(uint16_t(page), uint16_t(row), uint16_t(column));
    uint8_t r = 0, g = 0, b = 0;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);
    return PackRGB(r, g, b);
}

// Each test starts with entry 5 chosen in the grid and the library panel opened by a real click,
// so an O.K in the tests below writes to entry 5.
class PaletteLibraryPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Books already loaded go first, so that CreateColorBooks below reads only what this
        // fixture has written.
        FreeColorBooks();
        // Books and libraries of the test's own, never the install folder's.
        savedColorFolder_ = ColorFolder;
        // The old folder is already saved at this point. If the assertion below fails, TearDown
        // still runs and can put it back.
        ColorFolder = doc.scratch.file("Color");
        ASSERT_TRUE(QDir().mkpath(ColorFolder));
        // Eight pages of seven entries, numbered from 10. Judging by the colours the tests expect,
        // entry e of page index p is (10p + e, 2e, 200), both counted from zero.
        bookfiles::Write(ColorFolder + QStringLiteral("/Standard.vqc"),
            bookfiles::StandardBook({ 7, 7, 7, 7, 7, 7, 7, 7 }, 10));
        bookfiles::Write(ColorFolder + QStringLiteral("/Dezudez.vqc"), bookfiles::DezudezBook({ 7, 3 }));
        CreateColorBooks(ColorFolder);
        // Dialogs are answered as accepted without being opened, because a modal loop would stop
        // the test. A test that needs a cancelled dialog replaces this hook.
        form().ExecModal = [](QDialog&) { return int(QDialog::Accepted); };
        doc.Grid().SetChoiceIndex(5);
        QTest::mouseClick(form().sbLibrary, Qt::LeftButton);
    }
    void TearDown() override
    {
        // This runs before doc is destroyed, so the library windows go while the palette window
        // still exists. Deleting a null pointer does nothing, so a pointer that is still null
        // needs no check.
        delete ColorLibraryForm;
        delete UserColorLibForm;
        delete DTPColorLibraryForm;
        FreeColorBooks();
        ColorFolder = savedColorFolder_;
    }
    TPaletteForm& form() { return *doc.Palette; }
    void chooseEntry(int entry)
    {
        // The handler is called directly because setCurrentIndex emits no change signal when the
        // entry is already current. A repeated choice therefore goes through the same path as a
        // new one.
        form().rzcomboboxLibrary->setCurrentIndex(entry);
        form().rzcomboboxLibraryChange();
    }
    void type(const QString& text)
    {
        QLineEdit* edit = form().rzedLibrarySearch;
        // The text arrives as single key events, so the edit's mask filters and places each
        // character as it would for a user. Nothing is cleared here, so a second search needs an
        // empty edit first.
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    // The expected label texts come from the form's own string table, so the tests hold whatever
    // wording is loaded.
    QString notFound() { return form().Strings.GetString(9); }
    QString found() { return form().Strings.GetString(10); }
    QString emptyBook() { return form().Strings.GetString(32); }

    // As a member it is built before SetUp and destroyed after TearDown, so the scratch folder and
    // the palette window outlast everything the fixture puts in them.
    Document doc { 8, 40, 20 };
    QString savedColorFolder_;
};

TEST_F(PaletteLibraryPanelTest, EachLibrarySetsItsMaskControlsAndWindow)
{
    // With the display button down, every choice in the table must bring up a library window.
    form().sbDisplayLibrary->setChecked(true);
    struct Row {
        int entry;  // -1: the colour guide
        int kind;
        const char* mask;
        bool pages, locations, printLocation, search;
        const char* window;
    };
    // The order matters: the printer's mask comes just before the unmasked standard book, so a
    // mask left behind would fail the second row. The entry is the position in the combo box,
    // which differs from the kind.
    const Row rows[] = {
        { 1, LibraryPrinter, "99-99:99;1", true, false, false, true, "ColorLibraryForm" },
        { 2, LibraryStandard, "", true, false, false, true, "ColorLibraryForm" },
        { 3, LibraryDezudez, "99-9999;1", true, false, false, true, "ColorLibraryForm" },
        { 4, LibraryUser, "", true, true, true, true, "UserColorLibForm" },
        { 0, LibraryPantone, "", true, false, true, true, "DTPColorLibraryForm" },
        { -1, LibraryNone, "", false, false, false, false, "ColorLibraryForm" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        if (row.entry < 0) {
            QTest::mouseClick(form().sbColorGuide, Qt::LeftButton);
        } else {
            form().sbColorGuide->setChecked(false);
            chooseEntry(row.entry);
        }
        EXPECT_EQ(form().LibraryKind, row.kind);
        EXPECT_EQ(EditMaskOf(form().rzedLibrarySearch), QString::fromLatin1(row.mask));
        EXPECT_EQ(form().PageControlLibrary->isEnabled(), row.pages);
        EXPECT_EQ(form().rzedLocateSearch->isEnabled(), row.locations);
        EXPECT_EQ(form().CheckBoxFinder->isEnabled(), row.locations);
        EXPECT_EQ(form().rzedLocatePrint->isEnabled(), row.printLocation);
        EXPECT_EQ(form().rzedLibrarySearch->isEnabled(), row.search);
        EXPECT_EQ(form().PageControlLibrary->currentWidget(), form().TabSheetLibrarySearch);
        // The pointers are read again for each row, because the choice just made may be what
        // created the window. Those still null are skipped.
        std::vector<QWidget*> windows { ColorLibraryForm, UserColorLibForm, DTPColorLibraryForm };
        int shown = 0;
        for (QWidget* w : windows)
            if (w && w->isVisible()) {
                ++shown;
                EXPECT_EQ(w->objectName(), QString::fromLatin1(row.window));
            }
        // Together with the name check this proves that the window of the previous row was hidden,
        // not merely covered.
        EXPECT_EQ(shown, 1);
    }
    // The display button up hides them all.
    QTest::mouseClick(form().sbDisplayLibrary, Qt::LeftButton);
    for (QWidget* w : { static_cast<QWidget*>(ColorLibraryForm), static_cast<QWidget*>(UserColorLibForm),
             static_cast<QWidget*>(DTPColorLibraryForm) })
        EXPECT_TRUE(!w || !w->isVisible());
    // The colour book after the printer library leaves the edit without a mask.
    chooseEntry(1);
    chooseEntry(0);
    EXPECT_TRUE(EditMaskOf(form().rzedLibrarySearch).isEmpty());
}

TEST_F(PaletteLibraryPanelTest, TypedPrinterCodeFindsItsPositionAndOKWritesItWithOneUndoRecord)
{
    chooseEntry(1);
    // Both counts are taken before typing, so the checks at the end measure what this search and
    // its O.K add, whatever the histories held before.
    const size_t records = form().ColorUndoList.size();
    const int steps = doc.Form->Undo->Count();
    type(QStringLiteral("010203"));
    // Only digits are typed; the mask supplies the dash and the colon.
    EXPECT_EQ(form().rzedLibrarySearch->text(), QStringLiteral("01-02:03"));
    EXPECT_EQ(form().PrinterSearchPage, 1);
    EXPECT_EQ(form().PrinterSearchColumn, 2);
    EXPECT_EQ(form().PrinterSearchRow, 3);
    EXPECT_EQ(form().LabelLibrarySearch->text(), found());
    // The search fields hold the code counted from one, while the colour is looked up from zero:
    // page 1, column 2, row 3 is (0, 1, 2).
    EXPECT_EQ(form().ShapeLibrarySearch->BrushColor(), printerRef(0, 1, 2));
    // A click on a disabled button does nothing, so the test stops here instead of failing later
    // on an unchanged entry.
    ASSERT_TRUE(form().rzbtLibrarySearchOK->isEnabled());

    QTest::mouseClick(form().rzbtLibrarySearchOK, Qt::LeftButton);
    const TColorData& entry = doc.DesignPalette().GetColorData(5);
    TPrinterColor printer;
    // Row 3 and column 2, counted from zero and with the row first, as in printerRef.
    printer.SetPosition(0, 2, 1);
    EXPECT_EQ(entry.GetColorRef(), printerRef(0, 1, 2));
    EXPECT_EQ(entry.Page, printer.GetIndex());
    EXPECT_EQ(entry.Number, 2);
    // One O.K adds one record to the palette window's own list and one step to the design's
    // history. A second step would make the user undo twice.
    EXPECT_EQ(form().ColorUndoList.size(), records + 1);
    EXPECT_EQ(doc.Form->Undo->Count(), steps + 1);
}

TEST_F(PaletteLibraryPanelTest, CodesOutsideTheGuideAreNotFound)
{
    chooseEntry(1);
    // Page 37 has 7 columns, pages from 38 have 12 rows, there is no page 74.
    for (const char* code : { "370801", "380113", "740101", "000101", "011601", "010137" }) {
        // The edit still holds the previous code, and its mask takes only six digits, so it is
        // emptied before the next one is typed.
        form().rzedLibrarySearch->clear();
        type(QString::fromLatin1(code));
        // The codes not covered by the note above are 000101 for page zero, and 011601 and 010137
        // for column 16 and row 37 of page 1.
        EXPECT_EQ(form().LabelLibrarySearch->text(), notFound()) << code;
        EXPECT_FALSE(form().rzbtLibrarySearchOK->isEnabled()) << code;
        // A failed search must also turn the swatch white, so no colour of an earlier match stays
        // on view.
        EXPECT_EQ(form().ShapeLibrarySearch->BrushColor(), 0xFFFFFFu);
    }
    // Column 7 is the last of page 37, one before the column refused above, so the limit itself is
    // still inside the guide.
    form().rzedLibrarySearch->clear();
    type(QStringLiteral("370736"));
    EXPECT_EQ(form().LabelLibrarySearch->text(), found());
}

TEST_F(PaletteLibraryPanelTest, BookMatchScrollsTheLibraryWindowWithinItsPages)
{
    QTest::mouseClick(form().sbDisplayLibrary, Qt::LeftButton);
    chooseEntry(2);
    // The scroll bar is read through this pointer below, so the test cannot go on without the
    // window.
    ASSERT_NE(ColorLibraryForm, nullptr);
    // The window shows five of the eight pages, so the highest top is 3. The expected tops fit the
    // page index less two, held within 0..3: index 1 gives 0, index 7 gives 3 and index 4 gives 2.
    // Going to 0400 last shows that the window also scrolls back.
    const struct {
        const char* name;  // code 100 p + e of page p
        int top;
    } cases[] = { { "0100", 0 }, { "0700", 8 - 5 }, { "0400", 2 } };
    for (const auto& c : cases) {
        form().rzedLibrarySearch->clear();
        type(QString::fromLatin1(c.name));
        EXPECT_EQ(form().LabelLibrarySearch->text(), found()) << c.name;
        EXPECT_EQ(ColorLibraryForm->ScrollBarPantone->value(), c.top) << c.name;
    }
    // O.K writes the book colour of the last match (page 5, entry 1).
    QTest::mouseClick(form().rzbtLibrarySearchOK, Qt::LeftButton);
    const TColorData& entry = doc.DesignPalette().GetColorData(5);
    EXPECT_EQ(entry.GetKind(), ColorKindStandard);
    // The last match was 0400, page index 4 and entry index 0, hence red 10 * 4 + 0 and green 2 *
    // 0.
    EXPECT_EQ(entry.GetColorRef(), PackRGB(40, 0, 200));
}

TEST_F(PaletteLibraryPanelTest, EnterAfterAFailedSearchClearsItAndSaysSo)
{
    Messages messages;
    chooseEntry(2);
    // Page 99 is far past the eight pages of the book.
    type(QStringLiteral("9999"));
    EXPECT_EQ(form().LabelLibrarySearch->text(), notFound());
    QTest::keyClick(form().rzedLibrarySearch, Qt::Key_Return);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_EQ(messages.Shown[0].Text, MessageStrings.GetString(19));
    // A string number without a text could make the comparison above pass with two empty strings,
    // so the text must also hold something.
    EXPECT_FALSE(messages.Shown[0].Text.isEmpty());
    // The next search types straight into the edit without clearing it, so it also depends on
    // this.
    EXPECT_TRUE(form().rzedLibrarySearch->text().isEmpty());
    EXPECT_TRUE(form().LabelLibrarySearch->text().isEmpty());

    // Enter after a match presses O.K.
    type(QStringLiteral("0102"));
    QTest::keyClick(form().rzedLibrarySearch, Qt::Key_Return);
    // Code 0102 is page index 1 and entry index 2: red 10 * 1 + 2 = 12 and green 2 * 2 = 4. The
    // message count below stays at one, since a match has nothing to report.
    EXPECT_EQ(doc.DesignPalette().GetColorRef(5), PackRGB(12, 4, 200));
    EXPECT_EQ(messages.Shown.size(), 1u);
}

TEST_F(PaletteLibraryPanelTest, FindShowsTheNearestLibraryColourPerKind)
{
    // Entry 5 takes an exact book colour.
    const struct {
        int entry;
        QString label;
        uint32_t swatch;
    } cases[] = {
        { 2, QStringLiteral("0301"), PackRGB(31, 2, 200) },
        { 3, QStringLiteral("19-0101"), PackRGB(11, 3, 100) },
    };
    for (const auto& c : cases) {
        // A packed colour has red in its lowest byte, so the three shifts give red, green and blue
        // in the order SetRGB takes them.
        doc.DesignPalette().SetRGB(5, uint8_t(c.swatch), uint8_t(c.swatch >> 8), uint8_t(c.swatch >> 16));
        // Going back to the search tab makes the later switch to the finder a real tab change in
        // the second round too. Setting a tab that is already current emits no signal.
        form().PageControlLibrary->setCurrentWidget(form().TabSheetLibrarySearch);
        chooseEntry(c.entry);
        form().PageControlLibrary->setCurrentWidget(form().TabSheetLibraryFinder);
        EXPECT_EQ(form().LabelLibraryFinder->text(), c.label);
        EXPECT_EQ(form().ShapeLibraryFinder->BrushColor(), c.swatch);
    }
    // The printer guide labels its CMY; a change of choice finds again.
    const uint32_t grey = printerRef(0, 0, 20);
    // Entry 6 gets its colour while entry 5 is still the choice. The finder is then open when the
    // choice moves, so the move alone has to start the new search.
    doc.DesignPalette().SetRGB(6, uint8_t(grey), uint8_t(grey >> 8), uint8_t(grey >> 16));
    chooseEntry(1);
    form().PageControlLibrary->setCurrentWidget(form().TabSheetLibraryFinder);
    doc.Grid().SetChoiceIndex(6);
    // Each ink is 255 less its channel, so a red of 200 would read as 55. The last shift has no
    // mask and relies on the top byte of the packed value being zero.
    EXPECT_EQ(form().LabelLibraryFinder->text(),
        QString::asprintf(" %d-%d-%d", 255 - int(grey & 0xFF), 255 - int(grey >> 8 & 0xFF), 255 - int(grey >> 16)));
    EXPECT_EQ(form().ShapeLibraryFinder->BrushColor(), grey);
}

TEST_F(PaletteLibraryPanelTest, UserLibrariesAreSearchedInTheLocationAndDamagedOnesFindNothing)
{
    Messages messages;
    const QString folder = ColorFolder + QStringLiteral("/ucl");
    ASSERT_TRUE(QDir().mkpath(folder));
    TColorEntryList entries;
    auto colour = std::make_unique<TColorData>();
    const QString name = QStringLiteral("Sea");
    // The last three numbers are the red, green and blue that O.K must bring into the palette at
    // the end.
    colour->SetUserColor(0, 0, 0, 10, 120, 130, nullptr, &name);
    colour->Flags |= ColorFlagColorName;
    entries.push_back(std::move(colour));
    ASSERT_EQ(UserColorLibraryFile::Write(folder + QStringLiteral("/good.ucl"), entries), NoError);
    // A file cut short, one that claims a huge count, and one of another kind.
    bookfiles::Write(folder + QStringLiteral("/short.ucl"), QByteArray("\xF5\x01\x00", 3));
    bookfiles::Write(folder + QStringLiteral("/huge.ucl"), QByteArray("\xF5\x01\x00\x00\xFF\xFF\xFF\x7F", 8));
    bookfiles::Write(folder + QStringLiteral("/picture.ucl"), QByteArray("\x89PNG\r\n\x1a\n", 8));

    chooseEntry(4);
    form().rzedLocateSearch->setText(folder);
    // The location is shared: text set on the search tab must appear on the finder tab as well.
    EXPECT_EQ(form().rzedLocateFinder->text(), folder);
    // This is a copy, not a reference, so it can show that a search without O.K leaves the entry
    // as it was.
    const TColorData before = doc.DesignPalette().GetColorData(5);
    // No entry has this name, so the search cannot end early at a match and has to get past the
    // damaged files too.
    type(QStringLiteral("Nothing"));
    EXPECT_EQ(form().LabelLibrarySearch->text(), notFound());
    EXPECT_TRUE(doc.DesignPalette().GetColorData(5).IsSame(before));

    form().rzedLibrarySearch->clear();
    type(name);
    // The good library is still found with the damaged ones beside it in the same folder.
    EXPECT_EQ(form().LabelLibrarySearch->text(), found());
    QTest::mouseClick(form().rzbtLibrarySearchOK, Qt::LeftButton);
    EXPECT_EQ(doc.DesignPalette().GetColorRef(5), PackRGB(10, 120, 130));
}

TEST_F(PaletteLibraryPanelTest, DamagedBookFindsNothing)
{
    // The intact book from SetUp is in memory, so it must be freed before the file is replaced and
    // read again.
    FreeColorBooks();
    QByteArray damaged = bookfiles::StandardBook({ 7, 7 });
    // Only the tail of the file is missing, yet the book counts as empty: the label gives the
    // empty book text and not the one for an unknown code.
    damaged.chop(5);
    bookfiles::Write(ColorFolder + QStringLiteral("/Standard.vqc"), damaged);
    CreateColorBooks(ColorFolder);
    chooseEntry(2);
    type(QStringLiteral("0100"));
    EXPECT_EQ(form().LabelLibrarySearch->text(), emptyBook()) << "no page could be read";
    EXPECT_FALSE(form().rzbtLibrarySearchOK->isEnabled());
}

// ---- printing ----------------------------------------------------------------------

struct PrintedPage {
    QString title;
    int copies;
    // A copy of its own, valid after the page bitmap is gone.
    QImage image;
};

// Printing ends in two static hooks of the palette form, which are replaced here so that pages
// land in a list. Being static they outlive the test, so TearDown must put the old ones back.
class LibraryPrintTest : public PaletteLibraryPanelTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the hooks are changed only while the
        // palette window exists.
        PaletteLibraryPanelTest::SetUp();
        previousPrinter_ = TPaletteForm::LibraryPagePrinter;
        previousReady_ = TPaletteForm::LibraryPrinterReady;
        TPaletteForm::LibraryPagePrinter = [this](TSarvikBitmap& page, const QString& title, int copies, int,
                                               double dpi) {
            EXPECT_EQ(dpi, 160.0);
            kit::KitBitmap* b = page.GetHandle();
            // A QImage built on foreign memory only points at it, so copy() takes the pixels
            // before the caller can reuse or free the page. The format says that blue is the first
            // byte of each pixel.
            printed.push_back({ title, copies,
                QImage(b->pixels.data(), b->width, b->height, b->bytesPerLine, QImage::Format_BGR888).copy() });
            return true;
        };
        TPaletteForm::LibraryPrinterReady = [] { return true; };
        // The page size is asked for at the same 160 dpi the hook expects, so positions worked out
        // from W and H match the captured pixels.
        W = PrinterPageWidth(Printer(), 160);
        H = PrinterPageHeight(Printer(), 160);
    }
    void TearDown() override
    {
        // The page hook captures this fixture, so it must not stay installed after the test.
        TPaletteForm::LibraryPagePrinter = previousPrinter_;
        TPaletteForm::LibraryPrinterReady = previousReady_;
        PaletteLibraryPanelTest::TearDown();
    }
    // Start and count are passed as text, so a test can also enter what is not a number.
    void print(const QString& start, const QString& count)
    {
        form().PageControlLibrary->setCurrentWidget(form().TabSheetLibraryPrint);
        form().rzedStart->setText(start);
        form().rzedNumber->setText(count);
        QTest::mouseClick(form().rzbtLibraryPrintStart, Qt::LeftButton);
    }
    static uint32_t at(const QImage& image, int x, int y)
    {
        // QRgb keeps red in its high bytes and PackRGB in its lowest, so the channels are repacked
        // to compare with the reference colours.
        const QRgb c = image.pixel(x, y);
        return PackRGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
    }
    static bool bluePixelIn(const QImage& image, int top, int bottom)
    {
        // The band is clipped to the image, as pixel() must not be asked for a row outside it. The
        // loose limits also accept blue that is blended a little with the paper.
        for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                if (qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100)
                    return true;
            }
        return false;
    }

    std::vector<PrintedPage> printed;
    int W = 0, H = 0;

private:
    std::function<bool(TSarvikBitmap&, const QString&, int, int, double)> previousPrinter_;
    std::function<bool()> previousReady_;
};

TEST_F(LibraryPrintTest, PrinterGuideFromPage36PrintsBothHalvesThenTheGreyPage)
{
    Messages messages;
    chooseEntry(1);
    print(QStringLiteral("36"), QStringLiteral("2"));
    // Page 36 has 36 lightness steps and takes two images of 18 columns; page 37 fits on one.
    ASSERT_EQ(printed.size(), 3u);
    // Whole-number division, as chips have whole pixel sizes. The lookups add 2 pixels to land
    // inside a chip and not on its edge.
    const int w = (W - 30) / 18, e = (H - 100) / 15;
    // The chip of column q, row i of a half page lies at (20 + w q, 70 + e i).
    auto chip = [&](const QImage& image, int q, int i) { return at(image, 20 + w * q + 2, 70 + e * i + 2); };
    EXPECT_EQ(chip(printed[0].image, 0, 0), guideRef(35, 0, 0));
    EXPECT_EQ(chip(printed[0].image, 17, 14), guideRef(35, 17, 14));
    // The second image continues the page, so its column 0 is lightness step 18.
    EXPECT_EQ(chip(printed[1].image, 0, 3), guideRef(35, 18, 3));
    EXPECT_TRUE(bluePixelIn(printed[0].image, H - 20, H));
    // The grey page stacks its 36 steps in two bands of 18 columns and 7 rows. The lower band
    // starts b + 30 further down, so step 21 is its column 3.
    const int b = (H - 140) / 2, eg = b / 7;
    EXPECT_EQ(at(printed[2].image, 22, 72), guideRef(36, 0, 0));
    EXPECT_EQ(at(printed[2].image, 20 + w * 3 + 2, b + 30 + 70 + eg * 6 + 2), guideRef(36, 21, 6));
    EXPECT_TRUE(bluePixelIn(printed[2].image, 2 * b + 120, 2 * b + 140));
    for (const PrintedPage& page : printed) {
        // The title carries the start page for the whole job, so the image of page 37 also says
        // 36.
        EXPECT_EQ(page.title, QStringLiteral("Printer Color Library36"));
        EXPECT_EQ(page.image.size(), QSize(W, H));
    }

    printed.clear();
    print(QStringLiteral("73"), QStringLiteral("3"));
    ASSERT_EQ(printed.size(), 1u);  // the last page only
    // From page 38 on there are 12 columns to a page, hence wider chips and a different margin.
    const int wt = (W - 50) / 12, et = (H - 100) / 15;
    EXPECT_EQ(at(printed[0].image, 20 + wt * 11 + 2, 70 + et * 14 + 2), guideRef(72, 11, 14));
    printed.clear();
    print(QStringLiteral("74"), QStringLiteral("1"));
    EXPECT_TRUE(printed.empty());
    // The earlier jobs showed no message, so this one comes from the start at 74. The job cut
    // short at page 73 was silent too.
    EXPECT_EQ(messages.Shown.size(), 1u) << "a start past the last page says there is nothing to print";
}

TEST_F(LibraryPrintTest, BooksPrintFromTheFirstPageNotBelowTheStart)
{
    Messages messages;
    chooseEntry(2);  // pages numbered 10..17
    form().ComboBoxSize->setCurrentIndex(1);  // large: five pages an image
    print(QStringLiteral("12"), QStringLiteral("3"));
    // The count is in images, not pages: three images would hold fifteen pages, but only six
    // remain from number 12, so two are enough.
    ASSERT_EQ(printed.size(), 2u);  // pages 12..16, then 17
    // Five page columns across and seven entries down. Page index 2, entry 3 is expected as red 10
    // * 2 + 3 and green 2 * 3.
    const int d = (W - 48) / 5, e = (H - 70) / 7;
    // Page index 2 (number 12) is the first column; its entry 3.
    EXPECT_EQ(at(printed[0].image, 24 + 2, 70 + e * 3 + 2), PackRGB(23, 6, 200));
    EXPECT_EQ(at(printed[1].image, 24 + 2, 70 + 2), PackRGB(70, 0, 200));
    // Number 17 is the last page, so the second column of this image stays white.
    EXPECT_EQ(at(printed[1].image, 24 + d + 2, 70 + 2), 0xFFFFFFu);
    printed.clear();
    print(QStringLiteral("18"), QStringLiteral("1"));
    EXPECT_TRUE(printed.empty());
}

TEST_F(LibraryPrintTest, BadNumbersAndNoPrinterPrintNothingAndSaySo)
{
    Messages messages;
    chooseEntry(1);
    print(QStringLiteral("x"), QStringLiteral("1"));
    print(QStringLiteral("1"), QStringLiteral("1.5"));
    EXPECT_TRUE(printed.empty());
    // One message for the bad start and one for the fractional count.
    EXPECT_EQ(messages.Shown.size(), 2u);
    TPaletteForm::LibraryPrinterReady = [] { return false; };
    print(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(messages.Shown.size(), 3u);
    EXPECT_EQ(messages.Shown[2].Text, MessageStrings.GetString(103));
    // A cancelled print dialog prints nothing either.
    TPaletteForm::LibraryPrinterReady = [] { return true; };
    // The printer is ready again at this point, so only the rejected dialog can stop the job.
    form().ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
    print(QStringLiteral("1"), QStringLiteral("1"));
    EXPECT_TRUE(printed.empty());
}

} // namespace
