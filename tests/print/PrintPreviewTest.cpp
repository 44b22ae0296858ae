// The print dialog's preview: the paper panel follows the page's shape, the
// repeat preview shows the same pixels the print repeats (half drops too),
// the picture is dragged and clamped into the paper, the sheets of a larger
// print show one or all at once, and where a dragged picture sits is where
// the PDF page shows it.
#include "PrintDocument.h"

#include "print/PreviewImage.h"
#include "print/PrintCommand.h"
#include "print/PrintImages.h"
#include "print/PrintPreview.h"
#include "print/TPrint_F.h"
#include "support/PdfPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>

namespace {

using namespace printtest;

// Restores the portrait letter page the other tests expect.
struct PortraitAfterwards {
    // Being a destructor, this also runs when a failed ASSERT returns early from the test, so the
    // landscape page never leaks into the next one.
    ~PortraitAfterwards() { letterWithQuarterInchMargins(QPageLayout::Portrait); }
};

// Column x takes index x % 256 (8 bits), row y adds a blue ramp on 24 bits.
void paintColumns(Document& doc)
{
    doc.Paint([&doc](int32_t x, int32_t y, uint8_t* p) {
        if (doc.Bpp == 8) {
            // Both coordinates enter the index, so a shift along either axis shows: pixel (10, 20)
            // takes (30 + 140) % 256 = 170 and its right neighbour 173.
            p[0] = uint8_t((x * 3 + y * 7) % 256);
            return;
        }
        // The bytes run blue, green, red. The casts wrap the ramps at 256, so row 52 stores 260 -
        // 256 = 4.
        p[0] = uint8_t(y * 5);
        p[1] = uint8_t(x * 3);
        p[2] = uint8_t(x + y);
    });
}

// Turns a pixel of the print into the opaque QRgb that QImage::pixel gives, so both pictures
// compare with a plain inequality whatever the depth of the print.
QRgb printPixel(TUnionBitmap& bitmap, int32_t x, int32_t y)
{
    const uint32_t v = pixelOf(bitmap, x, y);
    if (bitmap.BitsPerPixel != 8)
        return qRgb(int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF));
    // An 8-bit value is an index, not a colour. Going through the print's own palette means a
    // wrong palette counts as a mismatch too.
    RGBQUAD palette[256];
    bitmap.GetPalette(0, 256, palette);
    return qRgb(palette[v].red, palette[v].green, palette[v].blue);
}

// An open dialog on a design, its preview ticked by a click.
struct PreviewDialog {
    // The dialog gets a raw pointer to the document's form, so the document must be declared first
    // and outlive it. The exposure check is an EXPECT because googletest's ASSERT macros return
    // and cannot be used in a constructor.
    PreviewDialog(Document& doc) : form(nullptr, doc.Form.get())
    {
        form.FillHeaderList();
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Clicks near the left edge at half height, where the box itself sits, since the widget may be
    // wider than its label. A second call unticks it again.
    void tickView() { QTest::mouseClick(form.View, Qt::LeftButton, Qt::NoModifier, QPoint(5, form.View->height() / 2)); }
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(form.Panel, Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand so that it names no button as its cause but reports the left one as held,
        // as Qt does during a drag. sendEvent delivers it before returning, so the release comes
        // last.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), form.Panel->mapToGlobal(QPointF(to)), Qt::NoButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.Panel, &move);
        QTest::mouseRelease(form.Panel, Qt::LeftButton, Qt::NoModifier, to);
    }
    TTPrintForm form;
};

TEST(PrintPreview, TheRepeatPreviewAtOnePixelAUnitShowsThePrintsPixels)
{
    struct Case {
        int bpp, kind, drop, across, down;
    } cases[] = {
        { 8, 0, 0, 3, 2 },
        { 8, 1, 50, 3, 4 },  // every second row shifted by half a unit
        { 8, 1, 30, 2, 4 },
        { 24, 2, 25, 4, 2 },
        { 24, 1, -20, 2, 3 },
    };
    for (const Case& c : cases) {
        Document doc(c.bpp, 100, 60);
        paintColumns(doc);
        TUnionBitmap print;
        // Here the drop comes before the kind, while the braces given to RepeatPreviewImage take
        // the kind first. Both are plain ints, so the compiler would not catch a swap.
        ASSERT_TRUE(MakeRepeatPrintImage(*doc.Form, print, c.drop, c.kind, c.across, c.down));
        TPreviewUnit unit;
        ASSERT_TRUE(unit.Make(*doc.Form));
        // Drawing the unit at its own 100 x 60 size maps one design pixel to one preview pixel, so
        // exact equality can be asked for. The canvas is 7 wider and 5 taller than the print to
        // leave bare paper to test.
        const QImage preview = RepeatPreviewImage(unit, { c.kind, c.drop, c.across, c.down }, 100, 60,
            QSize(print.Width + 7, print.Height + 5));
        ASSERT_FALSE(preview.isNull());
        int wrong = 0;
        for (int32_t y = 0; y < print.Height; ++y)
            for (int32_t x = 0; x < print.Width; ++x)
                wrong += preview.pixel(x, y) != printPixel(print, x, y);
        EXPECT_EQ(wrong, 0) << c.bpp << " kind " << c.kind << " drop " << c.drop;
        EXPECT_EQ(preview.pixel(print.Width + 3, 2), qRgb(255, 255, 255)) << "past the repeat: paper";
    }
}

TEST(PrintPreview, HalfDropRowsAlternateWhenTheDropIsHalfTheUnit)
{
    Document doc(8, 100, 10);
    paintColumns(doc);
    TPreviewUnit unit;
    ASSERT_TRUE(unit.Make(*doc.Form));
    const QImage preview = RepeatPreviewImage(unit, { 1, 50, 2, 5 }, 100, 10, QSize(200, 50));
    const QImage unshifted = RepeatPreviewImage(unit, { 0, 0, 2, 5 }, 100, 10, QSize(200, 50));
    for (int row = 0; row < 5; ++row) {
        const int y = row * 10 + 4;
        const int shift = row % 2 ? 50 : 0;  // 2 x 50 mod 100 = 0: odd rows only
        // Row 1 has shift 50, so its left edge shows what the plain repeat has at column 50. Row 0
        // has shift 0 and reads column 100, the start of the second repeat, which equals column 0.
        EXPECT_EQ(preview.pixel(0, y), unshifted.pixel(100 - shift, y)) << row;
        // The same shift seen from the other side: in row 1 the unit's first column has moved
        // right to column 50.
        EXPECT_EQ(preview.pixel(shift, y), unshifted.pixel(0, y)) << row;
    }
}

TEST(PrintPreview, ThePaperPanelTakesThePagesShape)
{
    // The last case leaves the page in landscape. Declared before the loop, this is destroyed
    // after the dialogs are gone.
    PortraitAfterwards restore;
    struct Case {
        QPageLayout::Orientation orientation;
        QSize paper;
    } cases[] = { { QPageLayout::Portrait, { 214, 305 } }, { QPageLayout::Landscape, { 305, 214 } } };
    for (const Case& c : cases) {
        letterWithQuarterInchMargins(c.orientation);
        Document doc(8, 200, 100);
        PreviewDialog dialog(doc);
        dialog.tickView();
        ASSERT_TRUE(dialog.form.PreviewPanel->isVisible());
        EXPECT_EQ(dialog.form.Panel->size(), c.paper);
        // Centred in its own panel, halves truncated.
        EXPECT_EQ(dialog.form.Panel->pos(), QPoint((307 - c.paper.width()) / 2, (307 - c.paper.height()) / 2));
        // 200 x 100 design pixels of a 1280 x 1680 (or 1680 x 1280) page.
        const int pageW = c.paper.width() == 214 ? 1280 : 1680;
        // Multiplied before dividing, then truncated: 214 * 200 / 1280 = 33 in portrait and 305 *
        // 200 / 1680 = 36 in landscape.
        EXPECT_EQ(dialog.form.ViewImage->width(), c.paper.width() * 200 / pageW);
        EXPECT_EQ(dialog.form.RPageNUM->text(), QStringLiteral("1/1"));
        dialog.tickView();
        EXPECT_FALSE(dialog.form.PreviewPanel->isVisible());
        // Unticking must drop the picture as well as hide the panel.
        EXPECT_TRUE(dialog.form.ViewImage->Picture().isNull());
    }
}

TEST(PrintPreview, DragsClampToThePaperAndChooseTheFreePlacement)
{
    letterWithQuarterInchMargins();
    Document doc(8, 300, 200);
    PreviewDialog dialog(doc);
    TTPrintForm& form = dialog.form;
    dialog.tickView();
    // Measured once the preview exists, at 100 percent and one repeat. The expected positions
    // below use this size, so zoom and repeat must be back at those values before the last
    // position check.
    const QSize picture = form.ViewImage->size();
    const QSize paper = form.Panel->size();
    ASSERT_LT(picture.width(), paper.width());
    struct Case {
        QPoint to;
        QPoint topLeft;
    } cases[] = {
        { { 100, 150 }, { 100 - picture.width() / 2, 150 - picture.height() / 2 } },
        { { 1000, 1000 }, { paper.width() - picture.width(), paper.height() - picture.height() } },
        { { -50, 2 }, { 0, 0 } },
        { { 1000, -40 }, { paper.width() - picture.width(), 0 } },
    };
    for (const Case& c : cases) {
        // The picture centres on the pointer wherever the press was. With a width of 50, x = 100
        // gives a left edge of 75, x = 1000 stops at 214 - 50 = 164, and x = -50 stops at 0.
        dialog.drag(QPoint(5, 5), c.to);
        EXPECT_EQ(form.ViewImage->pos(), c.topLeft) << c.to.x() << "," << c.to.y();
        EXPECT_EQ(form.Placement(), 10);
        EXPECT_FALSE(form.LT->isChecked());
    }
    // A typed zoom keeps the dragged place; a print of several pages drops it.
    form.EditZoom->setValue(90);
    EXPECT_EQ(form.Placement(), 10);
    // Twenty repeats of 300 pixels at 90 percent are 5400 pixels against a page width of 1280, so
    // the print needs several pages. Going back to one page gives placement 1, not the dragged 10.
    form.SpinEditRepeatX->setValue(20);
    EXPECT_EQ(form.Placement(), 0);
    form.SpinEditRepeatX->setValue(1);
    form.EditZoom->setValue(100);
    EXPECT_EQ(form.Placement(), 1);
    // A button puts it back in its place and ends the free placement.
    QTest::mouseClick(form.MM, Qt::LeftButton, Qt::NoModifier, QPoint(form.MM->height() / 2, form.MM->height() / 2));
    EXPECT_EQ(form.Placement(), 5);
    EXPECT_EQ(form.ViewImage->pos(), QPoint((paper.width() - picture.width()) / 2, (paper.height() - picture.height()) / 2));
    // Fitted: nothing to drag, no buttons.
    form.cbFitSize->click();
    // Read after fitting, because fitting changes the picture's size and may move it.
    const QPoint fittedAt = form.ViewImage->pos();
    dialog.drag(QPoint(5, 5), QPoint(150, 150));
    EXPECT_EQ(form.ViewImage->pos(), fittedAt);
    EXPECT_NE(form.Placement(), 10);
    EXPECT_FALSE(form.MM->isEnabled());
    EXPECT_FALSE(form.UpDown1->isEnabled());
    EXPECT_EQ(form.RPageNUM->text(), QStringLiteral("1"));
}

TEST(PrintPreview, TheChipPreviewSqueezesItsLegendIntoTheFittedPaper)
{
    letterWithQuarterInchMargins();
    // A design 302 paper pixels high on a 305-pixel panel leaves no room for
    // the legend: it shrinks so both fill the panel but one pixel.
    const TPrinterMetrics m = PrinterMetrics(Printer());
    const int32_t pageH = int32_t(int64_t(m.VertRes) * 160 / m.DpiY);
    // Rounds up so that the panel height truncates back to 302. With pageH 1680, 507360 / 304 =
    // 1668.9 becomes 1669, and 1669 * 304 / 1680 gives 302; 1668 would give 301.
    const int32_t height = (302 * pageH + 303) / 304;
    Document doc(8, 200, height);
    // Squares of 20 pixels step through the indexes along both axes. The design is tall enough
    // that all 40 occur, which gives the legend many colours to list.
    doc.Paint([](int32_t x, int32_t y, uint8_t* p) { p[0] = uint8_t((x / 20 + y / 20) % 40); });
    PreviewDialog dialog(doc);
    TTPrintForm& form = dialog.form;
    form.ComboBoxHeader->setCurrentIndex(1);
    // Called directly because QComboBox emits activated for a user's choice, not for an index set
    // from code.
    form.ComboBoxHeaderChange();
    form.cbFitSize->click();
    dialog.tickView();
    ASSERT_EQ(form.Panel->size(), QSize(214, 305));
    int32_t legend[2] = { 0, 0 };
    // Called without an output image, for the legend's width and height, which come back in
    // legend[0] and legend[1].
    ASSERT_EQ(MakePrintColorChips(*doc.Form, nullptr, true, legend, 100, m), 0);
    const int32_t pageW = int32_t(int64_t(m.HorzRes) * 160 / m.DpiX);
    // Guards the premise: the design leaves 305 - 302 = 3 rows, so a legend of at least 20 has to
    // be squeezed.
    ASSERT_GE(legend[1] * 304 / pageH, 20) << "a legend that would not fit below the design";
    // Squeezed, not shrunk: the width stays that of design or legend at paper scale.
    const int width = std::max(int(200 * 213.0 / pageW), int(legend[0] * 213.0 / pageW));
    EXPECT_EQ(form.ViewImage->size(), QSize(width, 305 - 1));
    EXPECT_EQ(form.FittedSize, form.ViewImage->size());
    // The chip preview is not dragged.
    const QPoint at = form.ViewImage->pos();
    dialog.drag(QPoint(5, 5), QPoint(100, 100));
    EXPECT_EQ(form.ViewImage->pos(), at);
}

TEST(PrintPreview, ASheetsPreviewShowsOnePageOrAllAndPagesWithTheKeys)
{
    letterWithQuarterInchMargins();
    // 1000 x 1000 at 160 DPI repeated 2 x 2: 2000 x 2000 on 1280 x 1680 pages.
    Document doc(24, 1000, 1000);
    doc.Paint([](int32_t, int32_t, uint8_t* p) { p[0] = 0; p[1] = 0; p[2] = 200; });
    PreviewDialog dialog(doc);
    TTPrintForm& form = dialog.form;
    form.SpinEditRepeatX->setValue(2);
    form.SpinEditRepeatY->setValue(2);
    dialog.tickView();
    // The page labels below count to 4. 2000 pixels need two pages of 1280 across and two of 1680
    // down.
    ASSERT_EQ(form.PagesAcross * form.PagesDown, 4);
    EXPECT_EQ(form.ViewImage->Frames().size(), 1u);
    EXPECT_EQ(form.RPageNUM->text(), QStringLiteral("1/4"));
    EXPECT_TRUE(form.Allparts->isEnabled());
    // The keys step the pages and stop at the ends.
    form.Panel->setFocus();
    const char* expected[] = { "2/4", "3/4", "4/4", "4/4" };
    for (const char* text : expected) {
        // Page Up raises the page number. The fourth press finds the last page and must leave it
        // at 4/4.
        QTest::keyClick(form.Panel, Qt::Key_PageUp);
        EXPECT_EQ(form.RPageNUM->text(), QLatin1String(text));
    }
    // Three presses lead from page 4 to page 1; the other two check the stop at the lower end.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(form.Panel, Qt::Key_PageDown);
    EXPECT_EQ(form.UpDown1->value(), 1);

    const TSheetGeometry sheet = SheetGeometry(Printer(), 160);
    const double scale = SheetScale(sheet, form.Panel->width() - 12, form.Panel->height() - 12);
    // The 7 is added before the truncation, so the fraction of the scaled sheet is cut from the
    // sum.
    EXPECT_EQ(form.ViewImage->size(), QSize(int(sheet.PhysicalW * scale + 7), int(sheet.PhysicalH * scale + 7)));
    // The first sheet is all design: red inside its printable area.
    const TSheetCell first = SheetCell(sheet, scale, 0, 0);
    EXPECT_EQ(form.ViewImage->Picture().pixel(first.Printable.center()), qRgb(200, 0, 0));

    QTest::mouseClick(form.Allparts, Qt::LeftButton);
    EXPECT_TRUE(form.AllPages);
    EXPECT_EQ(form.RPageNUM->text(), QStringLiteral("All"));
    EXPECT_FALSE(form.UpDown1->isEnabled());
    EXPECT_FALSE(form.cbCurrentPage->isEnabled());
    ASSERT_EQ(form.ViewImage->Frames().size(), 4u);
    // Two sheets share each direction, so a 214 x 305 panel leaves (214 - 9) / 2 - 3 = 99 by (305
    // - 9) / 2 - 3 = 145 for one sheet.
    const double all = SheetScale(sheet, (form.Panel->width() - 9) / 2 - 3, (form.Panel->height() - 9) / 2 - 3);
    for (int page = 0; page < 4; ++page) {
        // Pages run along the rows: page 1 is the second column of the first row, page 2 the first
        // column of the second.
        const TSheetCell cell = SheetCell(sheet, all, page % 2, page / 2);
        EXPECT_EQ(form.ViewImage->Frames()[size_t(page)], cell.Frame) << page;
        // Each sheet's printable top-left shows the design; the repeat ends
        // inside the second column and row of sheets.
        EXPECT_EQ(form.ViewImage->Picture().pixel(cell.Printable.topLeft() + QPoint(1, 1)), qRgb(200, 0, 0)) << page;
    }
    QTest::mouseClick(form.Allparts, Qt::LeftButton);
    EXPECT_FALSE(form.AllPages);
    EXPECT_EQ(form.RPageNUM->text(), QStringLiteral("1/4"));
    EXPECT_TRUE(form.UpDown1->isEnabled());
}

TEST(PrintPreview, UnitsSmallerThanAPanelPixelShowAsOne)
{
    letterWithQuarterInchMargins();
    struct Case {
        // Even at 100 percent, 5 pixels come to 214 * 5 / 1280 = 0.8 panel pixels, which would
        // truncate to an empty picture.
        int32_t size, zoom;
    } cases[] = { { 5, 100 }, { 5, 10 }, { 1, 10 } };
    for (const Case& c : cases) {
        Document doc(8, c.size, c.size);
        Messages messages;
        PreviewDialog dialog(doc);
        dialog.form.EditZoom->setValue(c.zoom);
        dialog.tickView();
        EXPECT_TRUE(messages.Shown.empty()) << c.size;
        EXPECT_TRUE(dialog.form.View->isChecked());
        EXPECT_GE(dialog.form.ViewImage->width(), 1);
        EXPECT_FALSE(dialog.form.ViewImage->Picture().isNull()) << c.size << " at " << c.zoom;
    }
}

TEST(PrintPreview, TheDraggedPictureLandsOnThePrintedPageWhereThePreviewShowedIt)
{
    if (!lumora::test::haveGhostscript() || !PrinterIsFile())
        GTEST_SKIP() << "needs ghostscript and the PDF printer";
    letterWithQuarterInchMargins();
    Document doc(24, 320, 240);
    doc.Paint([](int32_t, int32_t, uint8_t* p) { p[0] = 0; p[1] = 0; p[2] = 0; });
    const QString pdf = doc.scratch.file(QStringLiteral("dragged.pdf"));
    QPointF shownAt;  // the picture's top-left as a fraction of the paper
    TPrintCommandContext context;
    // Stands in for the modal loop: it works the dialog as a user would and accepts it. For
    // another kind of dialog it rejects, shownAt stays at zero and the check after the command
    // fails.
    context.ExecModal = [&](QDialog& dialog) {
        auto* form = qobject_cast<TTPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        form->show();
        form->PdfFileEdit->setText(pdf);
        QTest::mouseClick(form->View, Qt::LeftButton, Qt::NoModifier, QPoint(5, form->View->height() / 2));
        QTest::mousePress(form->Panel, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // No move event is sent here, so the release alone has to place the picture.
        QTest::mouseRelease(form->Panel, Qt::LeftButton, Qt::NoModifier, QPoint(140, 200));
        // Read before accept, while the preview still shows the dragged place.
        shownAt = QPointF(double(form->ViewImage->x()) / form->Panel->width(),
            double(form->ViewImage->y()) / form->Panel->height());
        form->accept();
        return int(QDialog::Accepted);
    };
    PrintingCommand(doc.Form.get(), context);
    // A picture left in the corner would give 0 and could match an undragged print, so the drag
    // must have taken effect.
    ASSERT_GT(shownAt.x(), 0.3);
    const std::vector<QImage> pages = lumora::test::renderPdfPages(pdf, doc.scratch.path(), 40);
    ASSERT_EQ(pages.size(), 1u);
    const QImage& page = pages.front();
    // Pixels at 40 DPI become inches, lose the margin and are divided by the printable size. A
    // fraction of 0.53 lies 0.25 + 4.24 inches in, near pixel 180; the tolerance of 0.01 is about
    // 3 pixels across.
    const QPoint inked = lumora::test::inkedTopLeft(page, 60);
    // The printable area starts a quarter inch in and is 8 x 10.5 inches.
    EXPECT_NEAR((inked.x() / 40.0 - 0.25) / 8.0, shownAt.x(), 0.01);
    EXPECT_NEAR((inked.y() / 40.0 - 0.25) / 10.5, shownAt.y(), 0.01);
}

TEST(PrintPreview, NoZoomPrintsAtOneHundredPercentAsThePageCountTakesIt)
{
    if (!lumora::test::haveGhostscript() || !PrinterIsFile())
        GTEST_SKIP() << "needs ghostscript and the PDF printer";
    letterWithQuarterInchMargins();
    Document doc(24, 160, 160);  // one inch at 160 DPI
    doc.Paint([](int32_t, int32_t, uint8_t* p) { p[0] = 0; p[1] = 0; p[2] = 0; });
    Messages messages;
    const QString pdf = doc.scratch.file(QStringLiteral("zoom0.pdf"));
    TPrintCommandContext context;
    context.Prepare = [&pdf](TTPrintForm& form) {
        form.PdfFileEdit->setText(pdf);
        // The minimum has to go down first, because a spin box clamps setValue to its range and
        // could turn the 0 into its old minimum.
        form.EditZoom->setMinimum(0);
        form.EditZoom->setValue(0);
    };
    context.ExecModal = [](QDialog& dialog) {
        dialog.accept();
        return int(QDialog::Accepted);
    };
    PrintingCommand(doc.Form.get(), context);
    EXPECT_TRUE(messages.Shown.empty());
    const std::vector<QImage> pages = lumora::test::renderPdfPages(pdf, doc.scratch.file(QStringLiteral("z")), 40);
    ASSERT_EQ(pages.size(), 1u);
    int inked = 0;
    for (int x = 0; x < pages[0].width(); ++x)
        inked += qGray(pages[0].pixel(x, 30)) < 60;
    EXPECT_NEAR(inked, 40, 2) << "one inch wide at 40 DPI";
}

} // namespace
