// Motif libraries found by fuzzing (tests/data/hostile, see its README), and
// texts of absurd font heights: each library reads and its motifs draw, as
// the motif window draws them, in well under a second. Font heights come
// down to the reader's reach where they are read; glyphs too tall to stamp
// are filled on the target.
#include "VecPaintTestSupport.h"
#include "VecTestSupport.h"

#include "support/TestSupport.h"
#include "vector/VecMotive.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecReach.h"
#include "vector/WordList.h"

#include <QElapsedTimer>
#include <climits>
#include <gtest/gtest.h>

using namespace lumora::test;

namespace {

constexpr qint64 LibrarySecondMs = 1000;

// Fitted into an 80 x 100 thumbnail, and at its own size on a small canvas.
void drawFittedAndAtSize(TVecList& objects)
{
    TileRect source { INT_MAX, INT_MAX, 0, 0 };
    for (const auto& object : objects)
        UniteArea(source, object->Bounds);
    vecpaint::drawnFitted(80, 100, source, objects);
    vecpaint::drawnFitted(300, 300, TileRect { 0, 0, 300, 300 }, objects);
}

class HostileMotiveLibrary : public testing::TestWithParam<const char*> { };

TEST_P(HostileMotiveLibrary, ReadsAndDrawsInBoundedTime)
{
    const QByteArray bytes = readFile(dataFile(QStringLiteral("hostile/") + GetParam()));
    ASSERT_FALSE(bytes.isEmpty());
    QElapsedTimer clock;
    clock.start();
    TVecMotiveList motives;
    ReadMotiveLibrary(bytes, motives, 0);
    for (const auto& motive : motives) {
        motive->RenderThumbnail();
        drawFittedAndAtSize(motive->Objects);
    }
    EXPECT_LT(clock.elapsed(), LibrarySecondMs);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, HostileMotiveLibrary,
    testing::Values("vml-fontheight-float-cast.bin", "vml-glyph-stamp-cache.vml", "vml-glyph-stamp-oom.vml",
        "vml-glyph-stamp-slow.vml", "vml-motif-copies-slow.vml"));

// A plain text and a rich text whose stored heights lie far past any canvas
// read back within reach, their signs kept, and a save of what was read
// reads the same again.
TEST(FontHeightReach, HeightsBeyondReachComeDownToItWhereTheyAreRead)
{
    TVecList list;
    auto plain = std::make_unique<TVecData>(0);
    plain->Kind = VecPlainText;
    plain->Text = QStringLiteral("Ab");
    plain->Count = 2;
    plain->Bounds = { 5, 5, 80, 30 };
    plain->Font.lfHeight = INT_MAX;
    list.push_back(std::move(plain));
    list.push_back(vectest::text({ u"abc" }));
    const int32_t stored[] = { INT_MIN, 2000000000, -16 };
    auto& glyphs = list.back()->Words->Lines[0]->Glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i]->GlyphFont.lfHeight = stored[i];

    TVecList read;
    ASSERT_EQ(vectest::readBlock(vectest::block(list), read), NoError);
    ASSERT_EQ(read.size(), 2u);
    const int32_t reach = int32_t(MaxVecCoordinate);
    EXPECT_EQ(read[0]->Font.lfHeight, reach);
    const auto& readGlyphs = read[1]->Words->Lines[0]->Glyphs;
    EXPECT_EQ(readGlyphs[0]->GlyphFont.lfHeight, -reach);
    EXPECT_EQ(readGlyphs[1]->GlyphFont.lfHeight, reach);
    EXPECT_EQ(readGlyphs[2]->GlyphFont.lfHeight, -16);

    TVecList again;
    ASSERT_EQ(vectest::readBlock(vectest::block(read), again), NoError);
    EXPECT_EQ(again[0]->Font.lfHeight, reach);
    EXPECT_EQ(again[1]->Words->Lines[0]->Glyphs[0]->GlyphFont.lfHeight, -reach);

    // Drawn enlarged, the heights stay within an int (the sanitizer build
    // sees any conversion that overflows).
    QElapsedTimer clock;
    clock.start();
    vecpaint::drawnFitted(80, 100, TileRect { 5, 5, 25, 30 }, read);
    EXPECT_LT(clock.elapsed(), LibrarySecondMs);
}

// Smoothed glyphs a target shows upright come from kept pictures; glyphs
// thousands of pixels tall, each of its own height and colour, are filled on
// the target instead: no picture of a glyph's full size is made or kept.
TEST(FontHeightReach, TallGlyphsFillTheTargetWithoutAPictureOfTheirOwn)
{
    TVecList list;
    list.push_back(vectest::text({ u"\u2588\u2588\u2588\u2588\u2588\u2588" }));
    list.back()->TextOrigin = { 0, 9000 };
    int32_t height = 9000;
    for (auto& glyph : list.back()->Words->Lines[0]->Glyphs) {
        glyph->GlyphFont.lfHeight = height;
        glyph->GlyphColor = uint32_t(height);
        height += 700;
    }
    QElapsedTimer clock;
    clock.start();
    // A window well inside the blocks' cells.
    const kit::KitBitmap picture = vecpaint::drawnFitted(120, 120, TileRect { 100, 7000, 220, 7120 }, list);
    EXPECT_LT(clock.elapsed(), LibrarySecondMs);
    // The blocks stand 8 dots apart: the last one drawn covers the window.
    EXPECT_EQ(vecpaint::pixel(picture, 60, 60), uint32_t(height - 700));
}

} // namespace
