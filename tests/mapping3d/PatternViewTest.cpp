/*
 * Drives the pattern window with simulated mouse events and checks its labels, its scaled picture
 * and the points it stores. The fixture owns the design data; the view works on it through a
 * pointer and reports back through callbacks, which the tests record or count. Each test starts
 * from a shown window on group 1, grid 0, with a 64 x 10 fabric.
 */
#include "Mapping3DFixtures.h"

#include "mapping3d/ViewPattern_F.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Groups 1 and 3 (slots 0 and 2) have fabrics and grids; group 2 has none.
struct PatternViewFixture : ::testing::Test {
    // The data is declared before the view and so is destroyed after it, which matters because the
    // view keeps a pointer to it.
    TData3D data;
    TPatternForm view;
    std::vector<int> selected;
    PatternViewFixture()
    {
        for (int i = 0; i < 4; ++i)
            m3d::addGrid(data, m3d::makeGrid(2, 2, 10, 10), i < 2 ? 0 : 2);
        auto grey = [](int, int) { return std::array<uint8_t, 3> { 0, 128, 0 }; };
        data.Fabrics.push_back(m3d::makeFabric(64, 10, grey));
        data.Fabrics.push_back(m3d::makeFabric(32, 32, grey));
        data.Slots[0].FabricNo = 1;
        data.Slots[2].FabricNo = 2;
        // Resolving comes after the fabrics are stored and the numbers set, and before
        // Slots[0].Bitmap is handed to ShowPattern. Fabric numbers count from 1, so FabricNo 1 is
        // Fabrics[0].
        data.ResolveSlot(0);
        data.ResolveSlot(2);
        data.FittingPatternPoints[2] = { 7, 9 };
        view.Data = &data;
        view.OnSelectGrid = [this](int g) { selected.push_back(g); };
        view.CurrentGrid = 0;
        view.ShowGroupGridIndex();
        view.ShowPattern(data.Slots[0].Bitmap);
        view.show();
    }
};

} // namespace

TEST_F(PatternViewFixture, GroupAndGridStepping)
{
    view.UpdateGridButtons();
    EXPECT_TRUE(view.sbGridNext->isEnabled());
    // "->" from group 1: group 2 has no fabric, nothing changes.
    QTest::mouseClick(view.sbGroupNext, Qt::LeftButton);
    EXPECT_EQ(view.CurrentGroup, 0);
    // "<-" from group 1 reaches group 8 only when it has a fabric and grids.
    QTest::mouseClick(view.sbGropuPre, Qt::LeftButton);
    // Stepping back from group index 0 wraps round to index 7, which has no fabric yet, so the
    // group stays.
    EXPECT_EQ(view.CurrentGroup, 0);
    data.SlotGrids[7] = data.SlotGrids[2];
    data.Slots[7].FabricNo = 2;
    data.ResolveSlot(7);
    QTest::mouseClick(view.sbGropuPre, Qt::LeftButton);
    EXPECT_EQ(view.CurrentGroup, 7);
    // The new group opens on the first grid of its list, { 2, 3 }, and the panel shows the pattern
    // point stored for grid 2.
    EXPECT_EQ(view.CurrentGrid, 2);
    EXPECT_EQ(view.stGroupIndex->text(), QStringLiteral("8"));
    EXPECT_EQ(view.Panels[0]->text(), QStringLiteral("Select Point : (7, 9)"));
    EXPECT_EQ(selected, std::vector<int> { 2 });
    // Grids of the group: next, then no further; previous back.
    QTest::mouseClick(view.sbGridNext, Qt::LeftButton);
    EXPECT_EQ(view.CurrentGrid, 3);
    QTest::mouseClick(view.sbGridNext, Qt::LeftButton);
    EXPECT_EQ(view.CurrentGrid, 3);
    QTest::mouseClick(view.sbGridPre, Qt::LeftButton);
    QTest::mouseClick(view.sbGridPre, Qt::LeftButton);
    EXPECT_EQ(view.CurrentGrid, 2);
    // The two clicks at the ends of the list add no entry, since the callback runs on a change of
    // grid.
    EXPECT_EQ(selected, (std::vector<int> { 2, 3, 2 }));
}

TEST_F(PatternViewFixture, ZoomShowsNothingBelowOnePixel)
{
    struct Step {
        QToolButton* button;
        const char* zoom;
        QSize size;
    } steps[] = {
        { view.sbZoomOut, "1/2", { 32, 5 } },
        { view.sbZoomOut, "1/4", { 16, 2 } },
        { view.sbZoomOut, "1/8", { 8, 1 } },
        { view.sbZoomOut, "1/16", {} },  // 10 / 16 = 0 rows
        { view.sbZoomOut, "1/16", {} },  // no further
        { view.sbZoomIn, "1/8", { 8, 1 } },
    };
    EXPECT_EQ(view.Pattern.size(), QSize(64, 10));
    EXPECT_EQ(view.Panels[2]->text(), QStringLiteral("Fabric Size :64 X 10"));
    for (const Step& s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(view.stZoom->text(), QString::fromLatin1(s.zoom));
        // QSize() is -1 x -1 while a null Qt picture reports 0 x 0, so a null Pattern is mapped to
        // QSize() to match the empty entries in the table.
        EXPECT_EQ(view.Pattern.isNull() ? QSize() : view.Pattern.size(), s.size) << s.zoom;
    }
    view.ShowPattern(nullptr);
    EXPECT_TRUE(view.Pattern.isNull());
}

TEST_F(PatternViewFixture, ClicksStoreFabricPointsAndTheSwatchCycles)
{
    QTest::mouseClick(view.sbZoomOut, Qt::LeftButton);
    QTest::mouseMove(view.Image, QPoint(10, 3));
    // At zoom 1/2 a widget position is doubled to get the fabric point: (10, 3) gives (20, 6).
    EXPECT_EQ(view.Panels[1]->text(), QStringLiteral("(20, 6)"));
    QTest::mouseClick(view.Image, Qt::LeftButton, Qt::NoModifier, QPoint(10, 3));
    EXPECT_EQ(data.FittingPatternPoints[0], (TPointI { 20, 6 }));
    // No grid chosen: nothing stored, the user is told.
    int told = 0;
    view.OnNoGrid = [&told] { ++told; };
    view.CurrentGrid = -1;
    QTest::mouseClick(view.Image, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(data.FittingPatternPoints[0], (TPointI { 20, 6 }));

    int repaints = 0;
    view.OnMarkerColour = [&repaints] { ++repaints; };
    for (int i = 0; i < 6; ++i)
        QTest::mouseClick(view.shPoint, Qt::LeftButton);
    // Six clicks go once round the colours back to the starting 0x0000FF, and the seventh gives
    // the next one.
    EXPECT_EQ(repaints, 6);
    EXPECT_EQ(data.FittingPointColor, 0x0000FFu);
    QTest::mouseClick(view.shPoint, Qt::LeftButton);
    EXPECT_EQ(data.FittingPointColor, 0xFF0000u);
}
