// The resize, enlarge and rasterize dialogs, driven by keys and clicks.
#include "viewer/MainFormTestSupport.h"

#include "foundation/Configuration.h"
#include "foundation/Tnumedit.h"
#include "viewer/EnlargeCanvas.h"
#include "viewer/RasterizeDialog.h"
#include "viewer/ResizeCanvas.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

using namespace frametest;

namespace {

// The resize and enlarge tests build a dialog from design(), work its controls and read NewWidth
// and NewHeight straight from the form, without closing it. The rasterize tests go through
// ExecuteRasterizeDialog or call the dialog's own SetUp. typeInto needs a dialog that is already
// shown, because it waits for the window to become active. The common texts are loaded for the
// length of one test, inside the base fixture's set-up and tear-down.
class CanvasDialogs : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        CommonStrings.LoadStrings(BinFolder, LanguageName, "Common");
    }
    // The program-wide texts go again: later tests start without them.
    void TearDown() override
    {
        CommonStrings.Clear();
        FrameTest::TearDown();
    }
    static CanvasSizeInfo design(int32_t width, int32_t height, uint16_t dpi)
    {
        CanvasSizeInfo size;
        size.PaperKind = pkCustom;
        size.DPI = dpi;
        size.Width = width;
        size.Height = height;
        return size;
    }
    // Replaces an edit's text by typing, as the user does after a double click.
    static void typeInto(TNumEdit* edit, const QString& text)
    {
        // Keyboard focus belongs to the active window, so the window is activated and waited for
        // before the edit asks for focus.
        edit->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(edit->window()));
        edit->setFocus();
        // With the whole text selected, the first typed character replaces it; without this the
        // new digits would be inserted into the old number.
        edit->selectAll();
        // The characters arrive one by one, so the edit passes through "2" and "2." on its way to
        // "2.5". The callers check only the final state.
        QTest::keyClicks(edit, text);
    }
};

TEST_F(CanvasDialogs, ResizeOpensInCentimetresWithTheCurrentSize)
{
    TResizeCanvasForm dialog(design(1000, 500, 160));
    EXPECT_EQ(dialog.Unit, TResizeCanvasForm::unitCm);
    EXPECT_TRUE(dialog.rgUnitItems->button(0)->isChecked());
    EXPECT_FALSE(dialog.proportion->isChecked());
    // 1000 / 160 = 6.25 inches, which is 15.875 cm. 500 / 160 = 3.125 inches is 7.9375 cm, shown
    // rounded to three decimals.
    EXPECT_DOUBLE_EQ(dialog.edNSWidth->GetValue(), 15.875);
    EXPECT_DOUBLE_EQ(dialog.edNSHeight->GetValue(), 7.938);
    EXPECT_EQ(dialog.edNSResolution->GetIntValue(), 160);
    EXPECT_EQ(dialog.lbNSWidthUnit->text(), "Cm");
    // Opening and confirming keeps the size: the rounded values shown move nothing.
    EXPECT_EQ(dialog.NewWidth, 1000);
    EXPECT_EQ(dialog.NewHeight, 500);
    EXPECT_EQ(dialog.NewDPI, 160);
}

TEST_F(CanvasDialogs, ResizeTypedSizesBecomeDots)
{
    struct Case {
        int unitItem;  // 0 Cm, 1 Inch, 2 Dot
        bool proportion;
        const char* width;
        int32_t newWidth;
        int32_t newHeight;
        double heightShown;
    };
    // In the inch case 2.5 x 160 gives 400 dots, the kept proportion gives 400 x 500 / 1000 = 200,
    // and 200 / 160 is shown as 1.25. Without the proportion the height stays at 500 dots,
    // whatever unit it is shown in.
    const Case cases[] = {
        { 2, true, "10", 10, 5, 5 },  // 10 x 500 / 1000
        { 2, false, "10", 10, 500, 500 },
        { 0, false, "10", 630, 500, 7.938 },  // trunc(10 x 160 x 0.3937 + 0.5)
        { 1, true, "2.5", 400, 200, 1.25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TResizeCanvasForm dialog(design(1000, 500, 160));
        dialog.show();
        if (c.proportion)
            QTest::mouseClick(dialog.proportion, Qt::LeftButton);
        // The unit is chosen before typing, because the same text means different sizes: "10" is
        // 10 dots but 630 dots when read as centimetres.
        dialog.rgUnitItems->button(c.unitItem)->click();
        typeInto(dialog.edNSWidth, QString::fromLatin1(c.width));
        EXPECT_EQ(dialog.NewWidth, c.newWidth);
        EXPECT_EQ(dialog.NewHeight, c.newHeight);
        EXPECT_DOUBLE_EQ(dialog.edNSHeight->GetValue(), c.heightShown);
    }
}

TEST_F(CanvasDialogs, ResizeResolutionScalesThePixelsAndRefusesTheAbsurd)
{
    struct Case {
        const char* typed;
        uint16_t dpi;
        int32_t width;
        int32_t height;
    };
    // Accepted values scale both sides by new / old resolution: 320 / 160 doubles 1000 x 500 to
    // 2000 x 1000. The second row holds refused values, one of them too high and two too low,
    // which leave 160 and the old size in place.
    const Case cases[] = {
        { "320", 320, 2000, 1000 }, { "80", 80, 500, 250 }, { "1000", 1000, 6250, 3125 },
        { "20", 160, 1000, 500 }, { "0", 160, 1000, 500 }, { "5000", 160, 1000, 500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TResizeCanvasForm dialog(design(1000, 500, 160));
        dialog.show();
        const double widthShown = dialog.edNSWidth->GetValue();
        typeInto(dialog.edNSResolution, QString::fromLatin1(c.typed));
        QTest::keyClick(dialog.edNSResolution, Qt::Key_Return);  // on to the next control
        EXPECT_FALSE(dialog.edNSResolution->hasFocus());
        EXPECT_EQ(dialog.NewDPI, c.dpi);
        EXPECT_EQ(dialog.NewWidth, c.width);
        EXPECT_EQ(dialog.NewHeight, c.height);
        // A refused entry must also vanish from the edit: after "5000" it reads 160 again, in step
        // with NewDPI.
        EXPECT_EQ(dialog.edNSResolution->GetIntValue(), c.dpi);
        EXPECT_DOUBLE_EQ(dialog.edNSWidth->GetValue(), widthShown);  // the physical size stays
    }
}

TEST_F(CanvasDialogs, EnlargeTypedSizesBecomeDotsAtTheDesignsResolution)
{
    struct Case {
        int unitItem;
        const char* width;
        int32_t newWidth;
    };
    // At 160 dots per inch, 2 inches are 320 dots and 10 cm round to 630. A width of zero is not
    // taken over, so the design's 1000 stays.
    const Case cases[] = { { 0, "10", 630 }, { 1, "2", 320 }, { 2, "777", 777 }, { 0, "0", 1000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TEnlargeCanvasForm dialog(design(1000, 500, 160));
        dialog.show();
        EXPECT_TRUE(dialog.rgUnitItems->button(0)->isChecked());
        dialog.rgUnitItems->button(c.unitItem)->click();
        typeInto(dialog.edNSWidth, QString::fromLatin1(c.width));
        EXPECT_EQ(dialog.NewWidth, c.newWidth);
        // The width was typed alone, and the height does not follow it.
        EXPECT_EQ(dialog.NewHeight, 500);
    }
    // A dialog that nobody touches must hand back the size it was given, free of rounding from the
    // centimetres it shows.
    TEnlargeCanvasForm untouched(design(1000, 500, 160));
    EXPECT_EQ(untouched.NewWidth, 1000);
    EXPECT_EQ(untouched.NewHeight, 500);
}

TEST_F(CanvasDialogs, RasterizeAnswersByItsButtonsAndKeys)
{
    struct Case {
        bool offer;
        bool information;
        bool check;
        const char* press;  // "yes", "no", "escape"
        int result;
    };
    // The result is 0 for no or Escape, 1 for yes, and 2 for yes with the box ticked. A ticked box
    // changes nothing when the answer is no.
    const Case cases[] = {
        { true, false, false, "yes", 1 }, { true, false, true, "yes", 2 }, { true, false, true, "no", 0 },
        { true, false, true, "escape", 0 }, { false, false, false, "yes", 1 }, { false, false, false, "escape", 0 },
        { true, true, true, "yes", 2 }, { false, true, false, "yes", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offer << c.information << c.check << c.press);
        // The callback takes the place of the user: it gets the prepared dialog, presses one
        // thing, and returns the dialog's result.
        const int result = ExecuteRasterizeDialog(c.offer, c.information, [&](QDialog& shown) {
            // The callback's parameter is a plain QDialog, so the cast is needed to reach the box
            // and the buttons.
            auto& dialog = static_cast<TRasterizeDialog&>(shown);
            dialog.show();
            if (c.check)
                QTest::mouseClick(dialog.cbCheck, Qt::LeftButton);
            if (QLatin1String(c.press) == QLatin1String("yes"))
                QTest::mouseClick(dialog.btYes, Qt::LeftButton);
            else if (QLatin1String(c.press) == QLatin1String("no"))
                QTest::mouseClick(dialog.btNo, Qt::LeftButton);
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        });
        EXPECT_EQ(result, c.result);
    }
}

// The plain dialog loses the check box and the second message, and the buttons move up by the same
// 30 pixels as the height shrinks.
TEST_F(CanvasDialogs, RasterizeWithoutTheOfferIsThirtyPixelsLowerWithItsButtonsHigher)
{
    TRasterizeDialog offered;
    offered.SetUp(true, false);
    TRasterizeDialog plain;
    plain.SetUp(false, false);
    EXPECT_EQ(offered.height(), TRasterizeDialog::ClientHeight);
    EXPECT_EQ(plain.height(), offered.height() - 30);
    EXPECT_EQ(plain.btYes->y(), offered.btYes->y() - 30);
    EXPECT_EQ(plain.btNo->y(), offered.btNo->y() - 30);
    EXPECT_TRUE(plain.cbCheck->isHidden());
    EXPECT_TRUE(plain.lbMessage2->isHidden());

    TRasterizeDialog notice;
    notice.SetUp(true, true);
    EXPECT_TRUE(notice.btNo->isHidden());
    // With btNo hidden, the remaining button is centred. Both halves are integer divisions, so the
    // expected value must be computed in the same way to match for odd widths.
    EXPECT_EQ(notice.btYes->x(), TRasterizeDialog::ClientWidth / 2 - notice.btYes->width() / 2);
    EXPECT_FALSE(notice.windowFlags() & Qt::WindowCloseButtonHint);
    // The notice has no way out but its button: Escape leaves it open.
    notice.show();
    // QDialog normally rejects and hides itself on Escape, so the notice has to swallow this key.
    QTest::keyClick(&notice, Qt::Key_Escape);
    EXPECT_TRUE(notice.isVisible());
}

} // namespace
