// The reproportion tool on a real canvas: RECT by typed percent with the
// work area following, the out-of-image message, a zero width, protection,
// PULL and PERSP undone to the last pixel, the angle and distance fields,
// the exact command names and an empty work area that turns everything off.
#include "SelectionDocument.h"

#include "foundation/Tnumedit.h"
#include "imaging/Undo.h"
#include "selection/ReproForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int ReproTestEnter = 13, ReproTestControl = 17, ReproTestLeft = 37;

class ReproFormTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        doc = std::make_unique<selectiontest::Document>(GetParam(), 100, 80);
        doc->Form->Undo->SetDepth(10);
        eight = GetParam() == 8;
        background = eight ? 1u : doc->Form->BackgroundColorFor(24);
        ink = eight ? 7u : 0x204080u;
        doc->Paint([this](int32_t x, int32_t y) { return x >= 20 && x < 30 && y >= 30 && y < 36 ? ink : background; });
        doc->Area().SetRect(QRect(20, 30, 10, 6));
        original = pixels();
    }
    void TearDown() override
    {
        if (form)
            form->CloseTool(true);
        form.reset();
        doc.reset();
    }
    TReproForm& open()
    {
        form = std::make_unique<TReproForm>();
        form->InitForm(0);
        return *form;
    }
    uint32_t at(int32_t x, int32_t y) { return doc->ValueAt(x, y); }
    std::vector<uint32_t> pixels() { return doc->Values(); }
    void typePercent(TReproForm& f, const char* x)
    {
        f.rzcbEnable->setChecked(true);
        f.rzcbEnableClick();
        f.rzmtLink->setChecked(true);
        f.nedXSize->selectAll();
        QTest::keyClicks(f.nedXSize, QLatin1String(x));
    }

    std::unique_ptr<selectiontest::Document> doc;
    std::unique_ptr<TReproForm> form;
    bool eight = true;
    uint32_t background = 1, ink = 7;
    std::vector<uint32_t> original;
};

TEST_P(ReproFormTest, RectHalvesTheSelectionAndTheWorkAreaFollows)
{
    TReproForm& f = open();
    typePercent(f, "50");
    EXPECT_EQ(f.nedYSize->text(), f.nedXSize->text()) << "with the link and % the other field follows";
    QTest::mouseClick(f.rzbtnRectRun, Qt::LeftButton);
    EXPECT_EQ(doc->Area().Bounds, QRect(20, 30, 5, 3));
    for (int32_t y = 30; y < 36; ++y)
        for (int32_t x = 20; x < 30; ++x) {
            const bool kept = x < 25 && y < 33;
            if (kept && x < 24 && y < 32)
                EXPECT_EQ(at(x, y), ink) << x << "," << y;  // the edge may blend on full colour
            if (!kept)
                EXPECT_EQ(at(x, y), background) << "vacated " << x << "," << y;
        }
    EXPECT_EQ(f.orgWidth, 5) << "the next run starts from the new selection";
    EXPECT_EQ(f.lbXSize->text(), QStringLiteral("100"));
    ASSERT_TRUE(doc->Form->Undo->Undo(false));
    EXPECT_EQ(pixels(), original);
    EXPECT_EQ(doc->Area().Bounds, QRect(20, 30, 10, 6));
}

TEST_P(ReproFormTest, ASizeLeavingTheImageOnlyInformsAndAZeroWidthDoesNothing)
{
    selectiontest::Messages messages;
    TReproForm& f = open();
    typePercent(f, "1000");
    QTest::mouseClick(f.rzbtnRectRun, Qt::LeftButton);
    ASSERT_EQ(messages.Shown.size(), 1u);
    EXPECT_TRUE(messages.Shown[0].Text.startsWith(QStringLiteral("120 x 90 Dot "))) << messages.Shown[0].Text.toStdString();
    EXPECT_EQ(pixels(), original);
    EXPECT_EQ(f.newWidth, 10) << "the preview is back at the starting size";

    f.rzcbEnable->setChecked(false);
    f.rzcbEnableClick();
    ASSERT_EQ(f.mode, 0);
    // Ctrl at the starting size (the Ctrl of Ctrl+Z) records nothing.
    const int32_t before = doc->Form->Undo->Count();
    f.MainImageKeyDown(ReproTestControl, {});
    EXPECT_EQ(doc->Form->Undo->Count(), before);
    for (int i = 0; i < 10; ++i)
        f.MainImageKeyDown(ReproTestLeft, {});
    EXPECT_EQ(f.newWidth, 0);
    const int32_t steps = doc->Form->Undo->Count();
    f.MainImageKeyDown(ReproTestControl, {});
    EXPECT_EQ(doc->Form->Undo->Count(), steps);
    EXPECT_EQ(pixels(), original);
    // One more Left flips the corner past the left edge: W + 1 wide.
    f.MainImageKeyDown(ReproTestLeft, {});
    EXPECT_EQ(f.newWidth, 11);
    f.MainImageKeyDown(ReproTestControl, {});
    EXPECT_EQ(doc->Area().Bounds, QRect(19, 30, 11, 6));
}

TEST_P(ReproFormTest, PullAndPerspectiveAreUndoneToTheLastPixel)
{
    for (const int function : { 1, 2, 3 }) {
        TReproForm& f = open();
        if (function == 1) {
            f.FunctionClick(f.rzbtPull);
            // A corner dragged out on the canvas.
            f.pullPoints[2] = QPoint(40, 40);
            QTest::mouseClick(f.rzbtnPullRun, Qt::LeftButton);
        } else {
            f.ExecuteCommand(function == 2 ? QStringLiteral("PerspectiveByAxisX") : QStringLiteral("PerspectiveByAxisY"));
            ASSERT_EQ(f.mode, function == 2 ? 2 : 3);
            QTest::mouseClick(f.rzbtnPerspRun, Qt::LeftButton);
        }
        EXPECT_NE(pixels(), original) << "function " << function;
        form->CloseTool(true);
        form.reset();
        ASSERT_TRUE(doc->Form->Undo->Undo(false));
        EXPECT_EQ(pixels(), original) << "function " << function;
        doc->Form->Undo->DropNewest();
    }
}

// Mask Area on: the pixels under the view mask are not mapped over; inside
// the cleared rectangle they keep the background, outside it what they held.
TEST_P(ReproFormTest, PullLeavesThePixelsUnderTheViewMask)
{
    const uint32_t other = eight ? 9u : 0x10C060u;
    doc->Paint([this, other](int32_t x, int32_t y) {
        if (x >= 20 && x < 30 && y >= 30 && y < 36)
            return ink;
        return x == 35 && y >= 30 && y < 46 ? other : background;
    });
    auto pull = [this] {
        TReproForm& f = open();
        f.FunctionClick(f.rzbtPull);
        f.pullPoints[2] = QPoint(40, 40);
        QTest::mouseClick(f.rzbtnPullRun, Qt::LeftButton);
        form->CloseTool(true);
        form.reset();
        return pixels();
    };
    const std::vector<uint32_t> before = pixels();
    const std::vector<uint32_t> open = pull();
    ASSERT_TRUE(doc->Form->Undo->Undo(false));
    ASSERT_EQ(pixels(), before);
    doc->Form->Undo->DropNewest();

    // Columns 23 and 35 held, 8 bits a pixel on 256 colours, 1 bit on full colour.
    auto* mask = new TUnionBitmap;
    ASSERT_TRUE(mask->Create(100, 80, nullptr, eight ? 8 : 1));
    ASSERT_TRUE(mask->BeginLineAccess());
    for (int32_t y = 0; y < 80; ++y) {
        uint8_t* row = mask->ReadLine(y);
        std::fill(row, row + (eight ? 100 : 13), uint8_t(0));
        for (const int32_t x : { 23, 35 })
            if (eight)
                row[x] = 255;
            else
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        mask->WriteLine(y);
    }
    mask->EndLineAccess();
    doc->View->SetMask(mask);
    doc->Form->MaskArea = true;
    const std::vector<uint32_t> held = pull();
    doc->Form->MaskArea = false;

    ASSERT_NE(open[size_t(37 * 100 + 35)], other) << "the quadrilateral reaches column 35";
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 100; ++x) {
            const size_t i = size_t(y) * 100 + size_t(x);
            if (x == 23 && y >= 30 && y < 36)
                EXPECT_EQ(held[i], background) << x << "," << y;
            else if (x == 23 || x == 35)
                EXPECT_EQ(held[i], before[i]) << x << "," << y;
            else
                EXPECT_EQ(held[i], open[i]) << x << "," << y;
        }
    ASSERT_TRUE(doc->Form->Undo->Undo(false));
    EXPECT_EQ(pixels(), before);
}

TEST_P(ReproFormTest, AngleAndDistanceStayInTheirRanges)
{
    // A selection 230 x 100 starts above the distance's maximum: the
    // minimum replaces it.
    doc->Area().SetRect(QRect(0, 0, 90, 40));
    TReproForm& f = open();
    f.FunctionClick(f.rzbtPersp);
    const TRatioRange range = ReproRatioRange(45, 40);
    EXPECT_GE(f.ratio, range.Min);
    EXPECT_LE(f.ratio, range.Max);
    f.edAngle->SetValue(85);
    f.PullEdit(f.edAngle);
    EXPECT_EQ(f.angle, 45) << "85 is refused";
    EXPECT_EQ(f.edAngle->GetIntValue(), 45);
    f.edAngle->SetValue(10);
    f.PullEdit(f.edAngle);
    EXPECT_EQ(f.angle, 10);
    EXPECT_EQ(f.ratio, ReproRatioRange(10, 40).Min);
    f.ExecuteCommand(QStringLiteral("perspectivebyaxisx"));
    EXPECT_EQ(f.mode, 2) << "names compare exactly";
    f.ExecuteCommand(QStringLiteral("Pull"));
    EXPECT_EQ(f.mode, 1);
    f.ExecuteCommand(QStringLiteral("Rectangle"));
    EXPECT_EQ(f.mode, 0);
}

TEST_P(ReproFormTest, WithoutAWorkAreaRunsAndKeysAreOff)
{
    doc->Area().FreeMask();
    TReproForm& f = open();
    EXPECT_FALSE(f.rzbtnPullRun->isEnabled());
    EXPECT_FALSE(f.rzbtnPerspRun->isEnabled());
    EXPECT_FALSE(f.rzcbEnable->isEnabled());
    for (int key : { ReproTestEnter, ReproTestControl, ReproTestLeft })
        f.MainImageKeyDown(key, {});
    EXPECT_EQ(pixels(), original);
}

INSTANTIATE_TEST_SUITE_P(Depths, ReproFormTest, ::testing::Values(8, 24));

TEST(ReproForm8Test, ProtectedColoursStayUnderTheScaledSelection)
{
    selectiontest::Document doc(8, 100, 80);
    doc.Paint([](int32_t x, int32_t y) -> uint32_t {
        if (x >= 20 && x < 30 && y >= 30 && y < 36)
            return 7;
        return x == 35 && y == 32 ? 5 : 1;
    });
    doc.Form->Palette->GetColorData(5).SetProtect(true);
    doc.Form->SetProtect(true);
    doc.Area().SetRect(QRect(20, 30, 10, 6));
    TReproForm f;
    f.InitForm(0);
    f.rzcbEnable->setChecked(true);
    f.rzcbEnableClick();
    f.nedXSize->SetValue(200);
    f.nedYSize->SetValue(100);
    f.rzbtnRectRunClick();
    TUnionBitmap& b = doc.Image();
    ASSERT_TRUE(b.BeginLineAccess());
    EXPECT_EQ(b.ReadLine(32)[35], 5) << "protected";
    EXPECT_EQ(b.ReadLine(32)[36], 7);
    b.EndLineAccess();
    f.CloseTool(true);
}

} // namespace

namespace {

TEST(ReproForm8Test, OnALayerTheVacatedPixelsTurnTransparentAndTheScaledShapeOpaque)
{
    selectiontest::Document doc(8, 100, 80, true);
    TUnionBitmap* mask = doc.View->CurrentMask;
    ASSERT_NE(mask, nullptr);
    doc.Paint([](int32_t x, int32_t y) -> uint32_t { return x >= 20 && x < 30 && y >= 30 && y < 36 ? 7 : 1; });
    // Painted (opaque) only where the block is.
    ASSERT_TRUE(mask->BeginLineAccess());
    for (int32_t y = 0; y < 80; ++y) {
        uint8_t* row = mask->ReadLine(y);
        for (int32_t x = 0; x < 100; ++x)
            row[x] = x >= 20 && x < 30 && y >= 30 && y < 36 ? 0 : 255;
        mask->WriteLine(y);
    }
    mask->EndLineAccess();
    doc.Area().SetRect(QRect(20, 30, 10, 6));
    TReproForm f;
    f.InitForm(0);
    f.rzcbEnable->setChecked(true);
    f.rzcbEnableClick();
    f.nedXSize->SetValue(50);
    f.nedYSize->SetValue(50);
    f.rzbtnRectRunClick();
    ASSERT_TRUE(mask->BeginLineAccess());
    for (int32_t y = 30; y < 36; ++y)
        for (int32_t x = 20; x < 30; ++x)
            EXPECT_EQ(mask->ReadLine(y)[x], x < 25 && y < 33 ? 0 : 255) << x << "," << y;
    mask->EndLineAccess();
    f.CloseTool(true);
}

} // namespace

namespace {

TEST(ReproForm8Test, PullAndPerspectiveOnALayerKeepItsMaskTrue)
{
    for (const bool pull : { true, false }) {
        selectiontest::Document doc(8, 100, 80, true);
        doc.Form->Undo->SetDepth(10);
        TUnionBitmap* mask = doc.View->CurrentMask;
        ASSERT_NE(mask, nullptr);
        doc.Paint([](int32_t x, int32_t y) -> uint32_t { return x >= 20 && x < 60 && y >= 20 && y < 60 ? 7 : 1; });
        // Painted where the block is, but for its left half's top rows.
        auto painted = [](int32_t x, int32_t y) { return x >= 20 && x < 60 && y >= 20 && y < 60 && !(x < 40 && y < 30); };
        ASSERT_TRUE(mask->BeginLineAccess());
        for (int32_t y = 0; y < 80; ++y) {
            uint8_t* row = mask->ReadLine(y);
            for (int32_t x = 0; x < 100; ++x)
                row[x] = painted(x, y) ? 0 : 255;
            mask->WriteLine(y);
        }
        mask->EndLineAccess();
        doc.Area().SetRect(QRect(20, 20, 40, 40));
        auto maskAt = [&](int32_t x, int32_t y) {
            EXPECT_TRUE(mask->BeginLineAccess());
            const uint8_t v = mask->ReadLine(y)[x];
            mask->EndLineAccess();
            return v;
        };
        TReproForm f;
        f.InitForm(0);
        if (pull) {
            f.FunctionClick(f.rzbtPull);
            f.pullPoints[2] = QPoint(64, 64);  // the corner pulled out a little
            ASSERT_TRUE(f.pull_image_repro());
            // A transparent source stays transparent, a painted one painted.
            EXPECT_EQ(maskAt(21, 21), 255);
            EXPECT_EQ(maskAt(50, 50), 0);
        } else {
            f.ExecuteCommand(QStringLiteral("PerspectiveByAxisX"));
            ASSERT_TRUE(f.perspective_reproportion());
            EXPECT_EQ(maskAt(40, 59), 0) << "the base row is painted";
            EXPECT_EQ(maskAt(40, 20), 255) << "a row the output does not reach turns transparent";
        }
        f.CloseTool(true);
        ASSERT_TRUE(doc.Form->Undo->Undo(false));
        for (const auto& [x, y] : { std::pair { 21, 21 }, { 50, 50 }, { 40, 20 }, { 40, 59 } })
            EXPECT_EQ(maskAt(x, y), painted(x, y) ? 0 : 255) << "undone at " << x << "," << y << (pull ? " pull" : " persp");
    }
}

} // namespace

namespace {

TEST(ReproForm8Test, TheTypedPreviewComposesTheScaledCutOverTheDesign)
{
    selectiontest::Document doc(8, 100, 80);
    // The selection: a 10 x 6 block at (20, 30) whose columns are indices
    // 10..19, less the top two rows of its right half.
    doc.Paint([](int32_t x, int32_t y) -> uint32_t { return x >= 20 && x < 30 && y >= 30 && y < 36 ? 10 + x - 20 : 4; });
    const QRegion area = QRegion(QRect(20, 30, 10, 6)).subtracted(QRegion(QRect(25, 30, 5, 2)));
    ASSERT_TRUE(doc.Area().SetRegion(&area));
    TReproForm f;
    f.InitForm(0);
    f.rzcbEnable->setChecked(true);
    f.rzcbEnableClick();
    f.nedXSize->SetValue(50);
    f.nedYSize->SetValue(50);
    f.PreviewRun();
    VQLayerImage* view = doc.View;
    ASSERT_TRUE(view->SubVisible);
    ASSERT_NE(view->SubBitmap, nullptr);
    EXPECT_EQ(view->SubBitmap->Width, 10);
    EXPECT_EQ(view->SubBitmap->Height, 6);
    EXPECT_EQ(view->SubRect.topLeft(), QPoint(20, 30));
    TUnionBitmap& sub = *view->SubBitmap;
    TUnionBitmap& subMask = *view->SubMask;
    ASSERT_TRUE(sub.BeginLineAccess());
    ASSERT_TRUE(subMask.BeginLineAccess());
    for (int32_t i = 0; i < 6; ++i) {
        const uint8_t* row = sub.ReadLine(i);
        const uint8_t* mask = subMask.ReadLine(i);
        for (int32_t j = 0; j < 10; ++j) {
            EXPECT_EQ(mask[j], 0) << "every pixel of the preview shows";
            uint8_t expected = 1;  // the part a shrinking vacates: background
            if (i < 3 && j < 5) {
                // The cut's nearest pixel, or the design under the gap.
                const int32_t r = 2 * i, c = 2 * j;
                expected = r < 2 && c >= 5 ? uint8_t(10 + j) : uint8_t(10 + c);
            }
            EXPECT_EQ(row[j], expected) << j << "," << i;
        }
    }
    subMask.EndLineAccess();
    sub.EndLineAccess();
    f.CloseTool(true);
}

} // namespace
