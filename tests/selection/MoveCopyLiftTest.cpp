// The move/copy lift straight from the design gives, byte for byte, the
// piece that the source read and the mirror build give: random areas and
// shapes, with and without a layer mask, in the mirror view, at both depths,
// every plain and mirror type, Off and Normal, one piece reused throughout
// so that a byte the lift leaves unwritten shows.
#include "SelectionDocument.h"

#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "selection/FloatingCanvas.h"
#include "selection/MoveCopyImage.h"

#include <QRegion>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

constexpr int32_t Width = 80, Height = 60;

class MoveCopyLiftTest : public ::testing::TestWithParam<int> {
protected:
    // Noise with plenty of background pixels (indices 0 and 1, the
    // background colour) so that the masks vary.
    void paintNoise(selectiontest::Document& doc)
    {
        // Paint takes blue << 16 | green << 8 | red, as the background is kept.
        const uint32_t bgColour = doc.Form->BackgroundColorFor(24);
        doc.Paint([&](int32_t, int32_t) -> uint32_t {
            const uint32_t v = random();
            if (v % 4 == 0)
                return GetParam() == 8 ? v % 2 : bgColour;
            return GetParam() == 8 ? v % 256 : v & 0xFFFFFF;
        });
    }
    // The layer's painted flags at random.
    void paintLayerMask(selectiontest::Document& doc)
    {
        TUnionBitmap* mask = doc.View->CurrentMask;
        ASSERT_NE(mask, nullptr);
        ASSERT_TRUE(mask->BeginLineAccess());
        const int32_t bytes = mask->BitsPerPixel == 8 ? mask->Width : (mask->Width + 7) / 8;
        for (int32_t y = 0; y < mask->Height; ++y) {
            uint8_t* row = mask->ReadLine(y);
            for (int32_t x = 0; x < bytes; ++x)
                row[x] = mask->BitsPerPixel == 8 ? uint8_t(random() % 3 == 0 ? 255 : 0) : uint8_t(random());
            mask->WriteLine(y);
        }
        mask->EndLineAccess();
    }
    QRect randomRect(const QRect& within)
    {
        const int32_t w = 1 + int32_t(random() % uint32_t(within.width()));
        const int32_t h = 1 + int32_t(random() % uint32_t(within.height()));
        const int32_t x = within.left() + int32_t(random() % uint32_t(within.width() - w + 1));
        const int32_t y = within.top() + int32_t(random() % uint32_t(within.height() - h + 1));
        return QRect(x, y, w, h);
    }
    // A rectangle, an ellipse or a few rectangles together, at random.
    void chooseArea(selectiontest::Document& doc, const QRect& within, int kind)
    {
        const QRect r = randomRect(within);
        if (kind == 0) {
            doc.Area().SetRect(r);
            return;
        }
        QRegion region = kind == 1 ? QRegion(r, QRegion::Ellipse) : QRegion(r);
        if (kind == 2)
            for (int i = 0; i < 3; ++i)
                region += randomRect(within);
        if (region.isEmpty())
            region = QRegion(r);
        ASSERT_TRUE(doc.Area().SetRegion(&region));
    }
    // Every type and style of the area in force: the lift against the read
    // and build.
    void expectSameAsTheBuild(selectiontest::Document& doc, const std::string& what)
    {
        const QRect area = doc.Area().Bounds;
        for (int type = 0; type < 4; ++type)
            for (int style : { psOff, psNormal }) {
                TMoveCopySource read;
                TFloatPiece built;
                ASSERT_TRUE(ReadSelectionSource(*doc.Form, area, read)) << what;
                ASSERT_TRUE(BuildMirrorImage(read, type, style, built)) << what;
                ASSERT_TRUE(LiftSelection(*doc.Form, area, type, style, source, piece)) << what;
                const std::string at = what + " type " + std::to_string(type) + " style " + std::to_string(style);
                ASSERT_EQ(piece.Width, built.Width) << at;
                ASSERT_EQ(piece.Height, built.Height) << at;
                EXPECT_TRUE(piece.Pixels == built.Pixels) << at;
                EXPECT_TRUE(piece.Mask == built.Mask) << at;
                EXPECT_EQ(QRect(source.Left, source.Top, source.Width, source.Height), area) << at;
                EXPECT_EQ(source.Background, read.Background) << at;
                EXPECT_EQ(source.Bpp, read.Bpp) << at;
            }
    }
    uint32_t random() { return uint32_t(engine()); }

    std::mt19937 engine { 20261215u };
    TMoveCopySource source;
    TFloatPiece piece;
};

TEST_P(MoveCopyLiftTest, RandomAreasAndShapesGiveTheBuildsPiece)
{
    selectiontest::Document doc(GetParam(), Width, Height);
    for (int round = 0; round < 40; ++round) {
        paintNoise(doc);
        chooseArea(doc, QRect(0, 0, Width, Height), round % 3);
        expectSameAsTheBuild(doc, "round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

TEST_P(MoveCopyLiftTest, OnALayerOnlyPaintedPixelsAreLifted)
{
    selectiontest::Document doc(GetParam(), Width, Height, true);
    for (int round = 0; round < 20; ++round) {
        paintNoise(doc);
        paintLayerMask(doc);
        chooseArea(doc, QRect(0, 0, Width, Height), round % 3);
        expectSameAsTheBuild(doc, "layer round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

// The working half is the design's (30, 10) - (69, 49), shown right of its
// mirror; areas over the mirror half or past the half's edge lift nothing
// there.
TEST_P(MoveCopyLiftTest, InTheMirrorViewTheWorkingHalfIsLifted)
{
    selectiontest::Document doc(GetParam(), Width, Height);
    selectiontest::RightHalfMirror mirror(doc, QRect(30, 10, 40, 40));
    for (int round = 0; round < 20; ++round) {
        paintNoise(doc);
        chooseArea(doc, QRect(0, 0, Width, Height), round % 3);
        expectSameAsTheBuild(doc, "mirror round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

// A move's erase: background where the area lies over pixels the layer
// shows, which it then leaves empty; pixels the layer leaves empty are not
// the selection's and keep their values (as the lift leaves them behind);
// everything else as it was. The status bar shows its rows.
TEST_P(MoveCopyLiftTest, TheEraseClearsTheAreaOnlyAndShowsItsProgress)
{
    selectiontest::Document doc(GetParam(), Width, Height, true);
    paintNoise(doc);
    paintLayerMask(doc);
    const QRegion area = QRegion(10, 8, 30, 20, QRegion::Ellipse) + QRegion(45, 30, 5, 25);
    ASSERT_TRUE(doc.Area().SetRegion(&area));
    TUnionBitmap& painted = *doc.View->CurrentMask;
    // The layer's mask: 0 (a clear bit) where painted.
    auto emptyFlags = [&] {
        std::vector<bool> empty;
        EXPECT_TRUE(painted.BeginLineAccess());
        for (int32_t y = 0; y < Height; ++y) {
            const uint8_t* flags = painted.ReadLine(y);
            for (int32_t x = 0; x < Width; ++x)
                empty.push_back(painted.BitsPerPixel == 8 ? flags[x] != 0 : (flags[x >> 3] >> (7 - (x & 7)) & 1) != 0);
        }
        painted.EndLineAccess();
        return empty;
    };
    const std::vector<uint32_t> before = doc.Values();
    const std::vector<bool> emptyBefore = emptyFlags();
    TStatusBar bar;
    bar.resize(400, 22);
    bar.Panels = { TStatusPanel { 126, {} } };
    TStatusProgress progress(&bar, 0);
    ASSERT_TRUE(EraseSelection(*doc.Form, doc.Area().Bounds, &progress));
    EXPECT_EQ(progress.BlockCounter(), (126 - 6) / 12 - 1) << "every block drawn";
    EXPECT_EQ(progress.Position, 0) << "and cleared at the end";
    const uint32_t background = GetParam() == 8 ? 1u : doc.Form->BackgroundColorFor(24);
    const std::vector<bool> emptyAfter = emptyFlags();
    int erased = 0;
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x) {
            const size_t at = size_t(y * Width + x);
            const bool inside = area.contains(QPoint(x, y));
            const bool selected = inside && !emptyBefore[at];
            erased += selected;
            ASSERT_EQ(doc.ValueAt(x, y), selected ? background : before[at]) << x << "," << y;
            ASSERT_EQ(emptyAfter[at], inside || emptyBefore[at]) << x << "," << y;
        }
    EXPECT_GT(erased, 0);
}

TEST_P(MoveCopyLiftTest, BadTypeOrStyleIsRefused)
{
    selectiontest::Document doc(GetParam(), Width, Height);
    doc.Area().SetRect(QRect(5, 5, 10, 10));
    EXPECT_FALSE(LiftSelection(*doc.Form, doc.Area().Bounds, 4, psNormal, source, piece));
    EXPECT_FALSE(LiftSelection(*doc.Form, doc.Area().Bounds, -1, psNormal, source, piece));
    EXPECT_FALSE(LiftSelection(*doc.Form, doc.Area().Bounds, 0, 4, source, piece));
    EXPECT_TRUE(LiftSelection(*doc.Form, doc.Area().Bounds, 0, psNormal, source, piece));
}

INSTANTIATE_TEST_SUITE_P(Depths, MoveCopyLiftTest, ::testing::Values(8, 24));

} // namespace
