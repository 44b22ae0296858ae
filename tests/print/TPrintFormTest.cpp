// The print selection dialog: the headers a design offers, what each header
// enables, the drop a half-drop repeat proposes, and the page count.
#include "PrintDocument.h"

#include "print/PrinterHost.h"
#include "print/TPrint_F.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest/QTest>

namespace {

using namespace printtest;

// Builds the print dialog on designs of chosen depth and size, operates it and reads its controls
// back. Each test calls FillHeaderList right after construction, before it looks at anything. Keys
// and clicks let the dialog's own signals do the work; where a combo box is set from code, the
// test calls the handler itself. The page size and the output file belong to the printer shared by
// the process, so they are set before the dialog is built.
TEST(TPrintForm, HeadersFollowTheDesignDepth)
{
    struct Case {
        int bpp;
        QStringList headers;
        // HeaderKind names the header, not its place in the list: one step down is
        // Image/ColorChip, kind 1, with 8 bits, but Mosaic, kind 3, with 24 bits, where the two
        // palette headers are left out.
        int secondKind;
    } cases[] = {
        { 8, { "Image", "Image/ColorChip", "Only Used Color", "Mosaic" }, 1 },
        { 24, { "Image", "Mosaic" }, 3 },
    };
    for (const Case& c : cases) {
        Document doc(c.bpp, 300, 200);
        TTPrintForm form(nullptr, doc.Form.get());
        form.FillHeaderList();
        QStringList shown;
        for (int i = 0; i < form.ComboBoxHeader->count(); ++i)
            shown << form.ComboBoxHeader->itemText(i);
        EXPECT_EQ(shown, c.headers);
        EXPECT_EQ(form.HeaderKind, 0);
        form.show();
        form.ComboBoxHeader->setFocus();
        // A real key press moves the box from its first to its second header and must reach the
        // handler without a call from the test.
        QTest::keyClick(form.ComboBoxHeader, Qt::Key_Down);
        EXPECT_EQ(form.HeaderKind, c.secondKind) << c.bpp;
    }
}

TEST(TPrintForm, EachHeaderEnablesItsOwnControls)
{
    Document doc(8, 300, 200);
    TTPrintForm form(nullptr, doc.Form.get());
    form.FillHeaderList();
    form.show();
    struct Case {
        int index;
        // The rows follow the 8-bit list: Image, Image/ColorChip, Only Used Color, Mosaic. A
        // widget counts as visible only while its window is shown, hence show() above.
        bool repeatShown, zoomEnabled, fitEnabled, rgbEnabled, chipZoomShown, mosaicShown, previewEnabled;
    } cases[] = {
        { 0, true, true, true, false, false, false, true },
        { 1, true, false, true, true, true, false, true },
        { 2, true, false, false, true, false, false, false },
        { 3, false, false, false, false, false, true, false },
    };
    for (const Case& c : cases) {
        form.ComboBoxHeader->setCurrentIndex(c.index);
        // setCurrentIndex does not emit the signal for a choice made by the user, so the handler
        // is called directly.
        form.ComboBoxHeaderChange();
        EXPECT_EQ(form.RepeatPanel->isVisible(), c.repeatShown) << c.index;
        EXPECT_EQ(form.EditZoom->isEnabled() && form.EditZoom->isVisible(), c.zoomEnabled) << c.index;
        EXPECT_EQ(form.cbFitSize->isEnabled(), c.fitEnabled) << c.index;
        EXPECT_EQ(form.CheckRGB->isEnabled(), c.rgbEnabled) << c.index;
        EXPECT_EQ(form.PanelColorZoom->isVisible(), c.chipZoomShown) << c.index;
        EXPECT_EQ(form.MosaicPanel->isVisible(), c.mosaicShown) << c.index;
        EXPECT_EQ(form.View->isEnabled(), c.previewEnabled) << c.index;
    }
    // Mosaic cells reach at most a tenth of the design.
    EXPECT_EQ(form.MaxLabel->text(), QStringLiteral("30  X  20"));
    EXPECT_EQ(form.MosaicXEdit->maximum(), 30);
}

TEST(TPrintForm, HalfDropRepeatsProposeHalfTheDesign)
{
    Document doc(8, 300, 200);
    TTPrintForm form(nullptr, doc.Form.get());
    form.FillHeaderList();
    const int drops[] = { 0, 150, 100 };
    // Runs backwards so that kind 0 comes after a drop of 150: it must set the value back to 0 and
    // not merely find it so. Kind 1 proposes half the width, 300 / 2, and kind 2 half the height,
    // 200 / 2.
    for (int kind = 2; kind >= 0; --kind) {
        form.ComboBoxRepeat->setCurrentIndex(kind);
        form.ComboBoxRepeatCloseUp();
        EXPECT_EQ(form.EditRepeat->value(), drops[kind]) << kind;
        EXPECT_EQ(form.EditRepeat->isEnabled(), kind > 0) << kind;
    }
}

TEST(TPrintForm, PagesAreCountedAtTheZoomedResolution)
{
    // Letter less a quarter inch on each side is 8 x 10.5 inches, at 300 DPI the 2400 x 3150
    // pixels below.
    letterWithQuarterInchMargins();
    // 1000 x 800 at 150 DPI, repeated 3 x 2 at zoom 50: 300 DPI, pages of
    // 2400 x 3150 design pixels, 3000 x 1600 in all.
    Document doc(8, 1000, 800, 150);
    TTPrintForm form(nullptr, doc.Form.get());
    form.FillHeaderList();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SpinEditRepeatX->setValue(3);
    form.SpinEditRepeatY->setValue(2);
    form.EditZoom->setValue(50);
    // 3000 / 2400 is 1.25 and rounds up to 2 pages; 1600 of 3150 fits on one. The page box then
    // ends at 2 x 1 = 2.
    EXPECT_EQ(form.PagesAcross, 2);
    EXPECT_EQ(form.PagesDown, 1);
    EXPECT_EQ(form.UpDown1->maximum(), 2);
    EXPECT_FALSE(form.LT->isEnabled()) << "several pages: no placement";
    form.cbFitSize->click();
    EXPECT_EQ(form.UpDown1->maximum(), 1);
    EXPECT_FALSE(form.MM->isEnabled()) << "fitted: no placement";
    form.cbFitSize->click();
    // A single 1000 x 800 design fits on one page, so the placement can be chosen again.
    form.SpinEditRepeatX->setValue(1);
    form.SpinEditRepeatY->setValue(1);
    EXPECT_EQ(form.UpDown1->maximum(), 1);
    EXPECT_TRUE(form.MM->isEnabled());
    EXPECT_TRUE(form.LT->isChecked());
    // Aims near the left end, at the round mark: a click on the blank space beside a short label
    // does not switch a radio button.
    QTest::mouseClick(form.MM, Qt::LeftButton, Qt::NoModifier, QPoint(form.MM->height() / 2, form.MM->height() / 2));
    EXPECT_EQ(form.Placement(), 5);
}

TEST(TPrintForm, OkWaitsForAPdfFileWhileThereIsNoPrinter)
{
    if (!PrinterIsFile())
        GTEST_SKIP() << "this machine has a printer";
    Document doc(8, 100, 100);
    // Clears a file an earlier test may have set; OK would otherwise not have to wait.
    SetPrinterFile(QString());
    TTPrintForm form(nullptr, doc.Form.get());
    form.FillHeaderList();
    form.show();
    EXPECT_FALSE(form.OKBtn->isEnabled());
    QTest::keyClicks(form.PdfFileEdit, doc.scratch.file(QStringLiteral("a.pdf")));
    EXPECT_TRUE(form.OKBtn->isEnabled());
    QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Printer().outputFileName(), doc.scratch.file(QStringLiteral("a.pdf")));
}

} // namespace
