// The overview's Overlap style after a piece is laid down, as a user reaches
// it: Overlap chosen in the overview, a block selected by mouse and laid
// half over itself by the move/copy tool's click or by the free transform's
// drag and Enter. The overview keeps the laid piece, so its overlap bar then
// blends the piece with what lay beneath anew: the bar's two ends give two
// different designs where the piece covers drawn pixels, and the same design
// where it covers background.
#include "CanvasEndToEnd.h"

#include "colour/Palette.h"
#include "palette/KShape.h"
#include "palette/PaletteForm.h"
#include "selection/CtrlTFunc.h"
#include "selection/MoveCopyForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/FullView.h"

#include <QSlider>
#include <QToolButton>

namespace {

class OverviewOverlapEndToEndTest : public lumora::test::CanvasEndToEnd {
protected:
    // The row block, and the overview's overlap mode switched on.
    void start()
    {
        startRowBlock();
        ASSERT_NE(FullViewForm, nullptr);
        QTest::mouseClick(FullViewForm->sbSOverlap, Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(FullViewForm->FloatingShowMode, 3);
    }
    // A rectangle selected with the selection tool, which stays open.
    void select(QPoint from, QPoint to)
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        drag(from, to);
        ASSERT_EQ(bounds(), QRect(from, to));
    }
    // The design's colours as the view shows them: on a palette design the
    // bar may blend into one palette entry anew.
    std::vector<uint32_t> colours() const
    {
        const std::vector<uint8_t> pixels = all();
        std::vector<uint32_t> out;
        for (size_t i = 0; i + size_t(bytes) <= pixels.size(); i += size_t(bytes))
            out.push_back(bytes == 1 ? canvas->Palette->GetColorRef(pixels[i])
                                     : uint32_t(pixels[i]) | uint32_t(pixels[i + 1]) << 8 | uint32_t(pixels[i + 2]) << 16);
        return out;
    }
    // The design with the overlap bar at its lowest and at its highest.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> barEnds()
    {
        QSlider* bar = FullViewForm->tbOverlap;
        EXPECT_TRUE(bar->isEnabled());
        QTest::keyClick(bar, Qt::Key_Home);
        QApplication::processEvents();
        const std::vector<uint32_t> low = colours();
        QTest::keyClick(bar, Qt::Key_End);
        QApplication::processEvents();
        return { low, colours() };
    }
    uint32_t valueAt(const std::vector<uint32_t>& shown, int x, int y) const
    {
        return shown[size_t(y) * size_t(view->CurrentBitmap->Width) + size_t(x)];
    }
    // The block's copy laid with its top-left at (25, 32) over the block.
    void expectBlendFollowsTheBar()
    {
        const auto [low, high] = barEnds();
        EXPECT_NE(valueAt(low, 27, 33), valueAt(high, 27, 33)) << "piece over the block: blended by the bar";
        EXPECT_EQ(valueAt(low, 32, 36), valueAt(high, 32, 36)) << "piece over background: the piece itself";
        EXPECT_EQ(valueAt(low, 22, 31), valueAt(high, 22, 31)) << "the block outside the piece";
        EXPECT_NE(canvas->FloatImage, nullptr);
    }
};

TEST_P(OverviewOverlapEndToEndTest, AMoveCopyClickLeavesThePieceToTheOverlapBar)
{
    start();
    select(QPoint(20, 30), QPoint(29, 35));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
    // The piece hangs from its centre.
    QTest::mouseMove(view, at(31, 35));
    QTest::mouseMove(view, at(30, 35));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(30, 35));
    QApplication::processEvents();
    ASSERT_EQ(canvas->FloatRect, (TileRect { 25, 32, 35, 38 }));
    expectBlendFollowsTheBar();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(OverviewOverlapEndToEndTest, AFreeTransformLeavesThePieceToTheOverlapBar)
{
    start();
    // Room around the block, so that a press inside the frame meets no handle.
    select(QPoint(10, 20), QPoint(39, 45));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    drag(QPoint(17, 26), QPoint(22, 28));
    key(Qt::Key_Return);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    ASSERT_EQ(canvas->FloatRect.left, 15);
    ASSERT_EQ(canvas->FloatRect.top, 22);
    expectBlendFollowsTheBar();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A write that fails after its step was recorded takes the step back, and
// the overview drops the piece with it: by the move/copy tool's click and
// by the free transform's Enter.
TEST_P(OverviewOverlapEndToEndTest, AFailedWriteLeavesNoPieceInTheOverview)
{
    start();
    const std::vector<uint8_t> original = all();
    select(QPoint(20, 30), QPoint(29, 35));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiMoveCopy);
    MoveCopyForm->CommitFault = [] { return true; };
    QTest::mouseMove(view, at(31, 35));
    QTest::mouseMove(view, at(30, 35));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at(30, 35));
    QApplication::processEvents();
    MoveCopyForm->CommitFault = nullptr;
    EXPECT_FALSE(Messages.isEmpty()) << "move/copy: the failure is shown";
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(canvas->FloatImage, nullptr) << "move/copy: the overview shows no piece";
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbMoveCopy), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);

    Messages.clear();
    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    auto* transform = dynamic_cast<TCtrlTFunc*>(ToolFormOf(tiFreeTransform));
    ASSERT_NE(transform, nullptr);
    transform->CommitFault = [] { return true; };
    drag(QPoint(22, 31), QPoint(27, 33));
    key(Qt::Key_Return);
    transform->CommitFault = nullptr;
    EXPECT_FALSE(Messages.isEmpty()) << "free transform: the failure is shown";
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(canvas->FloatImage, nullptr) << "free transform: the overview shows no piece";
}

// An overlap write the palette has no room for is refused and its step
// taken back with the blends it added: the palette window shows the used
// entries of the palette as it is again.
TEST_P(OverviewOverlapEndToEndTest, ARefusedBlendLeavesThePaletteWindowInStep)
{
    if (GetParam() != 8)
        GTEST_SKIP() << "blends take palette entries on palette designs only";
    start();
    // Room for two blends only; the piece laid one row down needs four.
    constexpr int used = 249;
    canvas->Palette->SetUseColor(used);
    ASSERT_NE(PaletteForm, nullptr);
    PaletteForm->SetPalette(canvas->Palette.get());
    ASSERT_EQ(PaletteForm->FGColor->Text1(), QString::number(used - 1));
    const std::vector<uint8_t> original = all();
    // Room around the block, so that a press inside the frame meets no handle.
    select(QPoint(10, 20), QPoint(39, 45));
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
    key(Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiFreeTransform);
    drag(QPoint(17, 26), QPoint(20, 28));
    key(Qt::Key_Return);
    EXPECT_FALSE(Messages.isEmpty()) << "the refusal is shown";
    EXPECT_TRUE(all() == original);
    EXPECT_EQ(canvas->Palette->GetUseColor(), used);
    EXPECT_EQ(PaletteForm->FGColor->Text1(), QString::number(used - 1)) << "the palette window shows the palette";
}

INSTANTIATE_TEST_SUITE_P(Depths, OverviewOverlapEndToEndTest, ::testing::Values(8, 24));

} // namespace
