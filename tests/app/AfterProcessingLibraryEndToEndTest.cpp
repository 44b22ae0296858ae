// After-processing with a library item as its pattern, as a user does it: the
// tool opened on a full-colour design, View > Library, the item
// double-clicked into the tool's list, then Enter on the canvas runs it. The
// item's grey levels shade the design: 125 keeps a pixel's lightness, each
// level above or below moves it by the density's share.
#include "DesignFrame.h"
#include "FrameInput.h"
#include "ProgressWatch.h"

#include "colour/ColorConversions.h"
#include "files/LibraryData.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/APMenu_F.h"
#include "tools/MainMenu.h"
#include "viewer/LibraryForm.h"
#include "views/VQLayerImage.h"

#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

namespace afterLibraryE2E {

using namespace lumora::test;

class AfterProcessingLibraryEndToEndTest : public DesignFrameTest {
protected:
    static double lightnessAt(int x, int y)
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        EXPECT_TRUE(image.BeginLineAccess());
        const uint8_t* p = image.ReadLine(y) + 3 * x;
        double h = 0, l = 0, s = 0;
        RGBToHLS(p[2], p[1], p[0], h, l, s);
        image.EndLineAccess();
        return l;
    }

    static void doubleClickShadeItem(const QString& name)
    {
        QTableWidget* grid = LibraryForm->MotiveDrawGrid;
        QTableWidgetItem* found = nullptr;
        for (int row = 0; row < grid->rowCount() && !found; ++row)
            for (int column = 0; column < grid->columnCount() && !found; ++column)
                if (QTableWidgetItem* cell = grid->item(row, column); cell && cell->text() == name)
                    found = cell;
        ASSERT_NE(found, nullptr) << name.toStdString();
        const QPoint at = grid->visualItemRect(found).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    static void enterOnCanvas()
    {
        activateFrame(*MainForm);
        QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

TEST_F(AfterProcessingLibraryEndToEndTest, EnterOnTheCanvasShadesByALibraryItem)
{
    startFrame();
    ASSERT_NE(MainMenuForm, nullptr);

    // The item: grey 145 on the left half, 105 on the right, as large as the
    // designs, so its halves lie over the design's halves.
    newSmallDesign(24);
    {
        TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
        image.FillRect(0x919191, 0, 0, DesignWidth / 2, DesignHeight);
        image.FillRect(0x696969, DesignWidth / 2, 0, DesignWidth, DesignHeight);
        ASSERT_EQ(LibraryData::SaveCanvasItem(MainImageForm->DesignRecord(),
                      TLibraryForm::LibraryFolder() + "/shade.tlf", {}, false),
            0u);
    }

    // The design: a stroke of a middling colour across both halves.
    newSmallDesign(24);
    int middling = -1;
    for (int k = 2; k < 40 && middling < 0; ++k) {
        const uint32_t ref = MainImageForm->Palette->GetColorRef(k);
        double h = 0, l = 0, s = 0;
        RGBToHLS(uint8_t(ref), uint8_t(ref >> 8), uint8_t(ref >> 16), h, l, s);
        if (l > 0.35 && l < 0.65)
            middling = k;
    }
    ASSERT_GE(middling, 0);
    pickColour(middling);
    stroke({20, 80}, {220, 80});
    const double left0 = lightnessAt(60, 80), right0 = lightnessAt(180, 80);
    ASSERT_GT(left0, 0.25);
    ASSERT_LT(left0, 0.75);
    ASSERT_NEAR(right0, left0, 1e-9);
    const double paper = lightnessAt(60, 20);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiAfter);
    ASSERT_NE(APMenuForm, nullptr);
    TAPMenuForm& after = *APMenuForm;
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->ViewItem, MainForm->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    ASSERT_TRUE(LibraryForm->isVisible());
    doubleClickShadeItem("shade");
    ASSERT_EQ(after.Files.size(), 1u);
    EXPECT_TRUE(after.Files[0].Path.endsWith("/shade.tlf"));
    EXPECT_TRUE(after.rzbitbtnRun->isEnabled());

    // Enter on the canvas runs it at density 50: (145 - 125) x 0.01 lighter
    // on the left, as much darker on the right; one history step.
    // The status bar moves while the rows are shaded: some of its moves
    // show the top rows done and the bottom rows not yet. It is cleared
    // afterwards.
    const int steps = MainImageForm->Undo->Count();
    {
        const double unshaded = lightnessAt(180, 10);
        ASSERT_NEAR(lightnessAt(180, DesignHeight - 10), unshaded, 1e-9);
        ProgressWatch watch(MainForm->StatusBar);
        int midway = 0;
        watch.OnPaintWithBlocks = [&] {
            if (std::abs(lightnessAt(180, 10) - unshaded) > 0.1
                && std::abs(lightnessAt(180, DesignHeight - 10) - unshaded) < 1e-9)
                ++midway;
        };
        enterOnCanvas();
        EXPECT_GT(midway, 2) << "the bar moved during the shading";
        EXPECT_EQ(watch.MostBlocks, ProgressWatch::FullBlocks());
        EXPECT_FALSE(watch.BlocksShown()) << "the bar is cleared";
    }
    EXPECT_NEAR(lightnessAt(60, 80), left0 + 0.2, 0.004);
    EXPECT_NEAR(lightnessAt(180, 80), right0 - 0.2, 0.004);
    EXPECT_NEAR(lightnessAt(60, 20), std::min(1.0, paper + 0.2), 0.004);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);

    // Enter again replaces the first result rather than adding to it.
    enterOnCanvas();
    EXPECT_NEAR(lightnessAt(60, 80), left0 + 0.2, 0.004);
    EXPECT_NEAR(lightnessAt(180, 80), right0 - 0.2, 0.004);
    EXPECT_EQ(MainImageForm->Undo->Count(), steps + 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace afterLibraryE2E
