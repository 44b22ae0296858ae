// Undo by pen over a design of several tiles: random spans, many crossing
// tile edges and overlapping, paint the older step's pixels back (8-bit ones
// through a colour map), leave every other pixel as it was, and the stroke's
// own step takes the design back to where the stroke started.
#include "ToolsFixture.h"

#include "imaging/HistoryData.h"
#include "imaging/Undo.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "tools/UndoPenRestore.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace lumora::test;

constexpr int32_t Width = 1000;  // three tile columns, the last one narrow
constexpr int32_t Height = 600;  // two tile rows

struct Span {
    int32_t x, y, length;
};

// How the 8-bit spans' colour map is made: every index but 0 moved, none
// moved (the spans are plain copies), or only the highest index the design
// holds moved.
enum class MapKind { Shuffled, Identity, HighMoved };

struct SpansCase {
    int bits;
    MapKind map;
    const char* name;
};

void PrintTo(const SpansCase& c, std::ostream* out)
{
    *out << c.name;
}

class UndoPenSpansTest : public ToolsFixture, public ::testing::WithParamInterface<SpansCase> {
protected:
    void SetUp() override
    {
        ToolsFixture::SetUp();
        canvas = std::make_unique<TMainImageForm>();
        ASSERT_TRUE(canvas->FormCreate());
        CanvasSizeInfo size;
        size.PaperKind = pkCustom;
        size.DPI = 160;
        size.Width = Width;
        size.Height = Height;
        ASSERT_EQ(canvas->InitForm(size, GetParam().bits), NoError);
        image = canvas->iMainImage->CurrentBitmap;
        bytes = size_t(image->BitsPerPixel / 8);
    }
    void TearDown() override
    {
        restorer.End();
        canvas.reset();
        ToolsFixture::TearDown();
    }

    // Every byte of the design from the generator; the bytes as written.
    std::vector<uint8_t> fillRandom(std::mt19937& random)
    {
        std::vector<uint8_t> all(size_t(Width) * Height * bytes);
        for (uint8_t& b : all)
            b = uint8_t(random() % 240 + 1);
        EXPECT_TRUE(image->BeginLineAccess());
        for (int32_t y = 0; y < Height; ++y) {
            std::memcpy(image->ReadLine(y), all.data() + size_t(y) * Width * bytes, size_t(Width) * bytes);
            image->WriteLine(y);
        }
        image->EndLineAccess();
        return all;
    }
    std::vector<uint8_t> contents()
    {
        std::vector<uint8_t> all(size_t(Width) * Height * bytes);
        EXPECT_TRUE(image->BeginLineAccess());
        for (int32_t y = 0; y < Height; ++y)
            std::memcpy(all.data() + size_t(y) * Width * bytes, image->ReadLine(y), size_t(Width) * bytes);
        image->EndLineAccess();
        return all;
    }

    std::unique_ptr<TMainImageForm> canvas;
    TUnionBitmap* image = nullptr;
    size_t bytes = 1;
    TUndoPenRestorer restorer;
};

TEST_P(UndoPenSpansTest, SpansTakeTheOlderStepsPixelsAndTheStrokeUndoes)
{
    std::mt19937 random(54);
    canvas->Undo->SetDepth(10);
    ASSERT_TRUE(canvas->SaveUndo(hkImage, TileRect { 0, 0, Width, Height }));
    const std::vector<uint8_t> older = fillRandom(random);
    ASSERT_TRUE(canvas->SaveUndo(hkImage, TileRect { 0, 0, Width, Height }));
    const std::vector<uint8_t> newer = fillRandom(random);
    canvas->Undo->BeginPenUndo();
    ASSERT_TRUE(canvas->Undo->PenStepBack());
    ASSERT_NE(canvas->Undo->PendingPenEntry, nullptr);

    std::array<uint8_t, 256> map {};
    std::iota(map.begin(), map.end(), 0);
    if (GetParam().map == MapKind::Shuffled)
        std::shuffle(map.begin() + 1, map.end(), random);
    else if (GetParam().map == MapKind::HighMoved)
        map[240] = 3;

    // Spans of every length, a third of them over a tile edge (x 480, 960;
    // rows 479 and 480), some again over pixels already painted back.
    std::vector<Span> spans;
    for (int i = 0; i < 3000; ++i) {
        Span s {};
        s.y = i % 7 == 0 ? 479 + i % 2 : int32_t(random() % Height);
        s.length = int32_t(1 + random() % (i % 5 == 0 ? 700 : 60));
        s.x = i % 3 == 0 ? (i % 2 == 0 ? 480 : 960) - int32_t(random() % std::min(s.length, 40))
                         : int32_t(random() % Width);
        s.x = std::max(0, std::min(s.x, Width - 1));
        s.length = std::min(s.length, Width - s.x);
        spans.push_back(s);
    }

    ASSERT_TRUE(canvas->SaveUndo(hkImage, TileRect {}));  // the stroke's own step
    ASSERT_EQ(restorer.Begin(*canvas->Undo->PendingPenEntry, image, canvas->iMainImage->CurrentMask,
                  canvas->iMainImage->ViewMask()),
        NoError);
    std::vector<uint8_t> expected = newer;
    for (const Span& s : spans) {
        if (bytes == 1)
            restorer.Span8(map.data(), s.x, s.y, s.length);
        else
            restorer.Span24(s.x, s.y, s.length);
        const size_t at = (size_t(s.y) * Width + size_t(s.x)) * bytes;
        for (size_t i = 0; i < size_t(s.length) * bytes; ++i)
            expected[at + i] = bytes == 1 ? map[older[at + i]] : older[at + i];
    }
    restorer.End();
    const std::vector<uint8_t> painted = contents();
    ASSERT_EQ(painted.size(), expected.size());
    size_t wrong = 0;
    for (size_t i = 0; i < painted.size(); ++i)
        wrong += painted[i] != expected[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0u) << "bytes that differ from the older step (in spans) or the newer one (outside)";

    ASSERT_TRUE(image->UndoManager->Undo());
    EXPECT_TRUE(contents() == newer) << "undoing the stroke's step brings back every tile it touched";
}

INSTANTIATE_TEST_SUITE_P(Depths, UndoPenSpansTest,
    ::testing::Values(SpansCase { 8, MapKind::Shuffled, "EightBit" }, SpansCase { 24, MapKind::Shuffled, "FullColour" },
        SpansCase { 8, MapKind::Identity, "EightBitSameIndices" },
        SpansCase { 8, MapKind::HighMoved, "EightBitHighIndexMoved" }),
    [](const ::testing::TestParamInfo<SpansCase>& info) { return std::string(info.param.name); });

} // namespace
