// The Type run on random designs and selections gives exactly the pixels,
// group colours and undo it gave before its passes were rewritten for speed:
// each case's outcome is hashed and compared with the hash taken then, and
// with the same run through channels filled pixel by pixel.
#include "GroupingTestDocument.h"

#include "grouping/AutoGrouping.h"
#include "grouping/GroupingRuns.h"
#include "support/PinHash.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace {

using lumora::test::Grid;

struct PinCase {
    const char* name;
    int32_t width, height;
    int inks;  // 0: every pixel random
    int noise;  // one pixel in `noise` is random; 0: none
    int runs;  // longest run of one ink
    int maskDepth;  // 0: no selection
    int rectangles;  // of the selection; -1: every other column
    int n;
    int paletteShades;  // distinct channel values of the palette (few: indices share cells)
    uint64_t expected;  // hash of the outcome
};

class TypeRunPinTest : public lumora::test::GroupingDocument {
protected:
    Grid design(const PinCase& c, std::mt19937& random)
    {
        Grid pixels(size_t(c.width) * size_t(c.height));
        std::vector<uint8_t> inks;
        for (int i = 0; i < c.inks; ++i)
            inks.push_back(uint8_t(random()));
        for (size_t at = 0; at < pixels.size();) {
            const uint8_t ink = inks.empty() ? 0 : inks[random() % inks.size()];
            const size_t run = std::min<size_t>(1 + random() % uint32_t(c.runs), pixels.size() - at);
            for (size_t i = 0; i < run; ++i)
                pixels[at + i] = inks.empty() || (c.noise && random() % uint32_t(c.noise) == 0) ? uint8_t(random()) : ink;
            at += run;
        }
        return pixels;
    }
    QRegion selection(const PinCase& c, std::mt19937& random)
    {
        QRegion region;
        if (c.rectangles < 0) {
            for (int x = 1; x < c.width; x += 2)
                region += QRect(x, 0, 1, c.height);
            return region;
        }
        for (int i = 0; i < c.rectangles; ++i) {
            const int x = int(random() % uint32_t(c.width)), y = int(random() % uint32_t(c.height));
            const int w = int(1 + random() % uint32_t(std::max(1, c.width / 3)));
            const int h = int(1 + random() % uint32_t(std::max(1, c.height / 4)));
            region += QRect(x, y, std::min(w, c.width - x), std::min(h, c.height - y));
        }
        // Thin pieces on tile edges and at the image's corners.
        region += QRect(std::min(479, c.width - 1), 0, 1, c.height);
        region += QRect(0, c.height - 1, std::min(17, c.width), 1);
        region += QRect(c.width - 1, std::min(480, c.height - 1), 1, 1);
        return region;
    }
    // Puts a byte-for-byte copy of the selection's mask in its place: the
    // work area then knows no region for it, and the run reads the mask.
    void detachMask()
    {
        const kit::KitBitmap& from = workArea->Mask->KitHandle;
        auto copy = std::make_shared<TSarvikBitmap>();
        ASSERT_TRUE(copy->Create(from.width, from.height, nullptr, uint16_t(from.bitsPerPixel)));
        for (int32_t y = 0; y < from.height; ++y)
            std::memcpy(copy->KitHandle.row(y), from.row(y), size_t(from.bytesPerLine));
        workArea->Mask = copy;
        ASSERT_TRUE(workArea->MaskRegion().isEmpty());
    }
};

TEST_F(TypeRunPinTest, RandomDesignsAndSelectionsGroupAsBeforeAndUndo)
{
    const PinCase cases[] = {
        { "runs over six tiles, 8-bit mask", 1111, 733, 8, 32, 120, 8, 30, 16, 256, 0xb16cdd3833023b83ull },
        { "runs over six tiles, 1-bit mask", 1111, 733, 8, 32, 120, 1, 30, 16, 256, 0xc2c9433122a4a8a3ull },
        { "no selection, the whole image", 1111, 733, 12, 20, 90, 0, 0, 16, 256, 0x664e6ea11c18b6a7ull },
        { "every pixel random, 8-bit mask", 990, 500, 0, 0, 1, 8, 12, 16, 256, 0xac137dc7be9bc686ull },
        { "one ink, no noise", 700, 300, 1, 0, 50, 8, 5, 16, 256, 0x7d192ee9a1a47211ull },
        { "many inks, short runs, one group", 1500, 481, 60, 7, 9, 8, 40, 1, 256, 0x14f33c33e91f2637ull },
        { "few shades: indices share cells, 250 groups", 961, 962, 40, 16, 300, 8, 25, 250, 3, 0xf3eac0a9f3c3b66bull },
        { "narrow image, 1-bit mask", 33, 1000, 6, 10, 40, 1, 8, 5, 256, 0xf2057f76576898afull },
        { "long runs across tiles, 8-bit mask", 2000, 970, 5, 64, 2000, 8, 60, 16, 256, 0xbb0f1e4e9f04b352ull },
        // Every other column selected: more runs than are kept between the passes.
        { "columns, 8-bit mask", 1500, 1500, 9, 24, 200, 8, -1, 16, 256, 0x772fe7ecb416f2b9ull },
        { "columns, 1-bit mask", 1500, 1500, 9, 24, 200, 1, -1, 16, 256, 0x10a1924b0d01500bull },
    };
    for (const PinCase& c : cases) {
        std::mt19937 random(uint32_t(c.width * 31 + c.height + c.maskDepth));
        std::array<RGBQUAD, 256> palette {};
        for (RGBQUAD& q : palette) {
            auto shade = [&] { return uint8_t(random() % uint32_t(c.paletteShades) * (256 / c.paletteShades)); };
            q = RGBQUAD { shade(), shade(), shade(), 0 };
        }
        const Grid original = design(c, random);
        make(c.width, c.height);
        QRect rect(0, 0, c.width, c.height);
        if (c.maskDepth) {
            workArea->MaskDepth = uint32_t(c.maskDepth);
            select(selection(c, random));
            rect = workArea->Bounds;
        }
        auto run = [&](bool indexed) {
            put(original);
            EXPECT_TRUE(history->Push(hkAll, TileRect { 0, 0, c.width, c.height }));
            TAutoGrouping g(&image(), c.maskDepth ? workArea.get() : nullptr);
            if (indexed)
                g.UseIndexedPixels(palette.data());
            g.SetRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
            if (!indexed) {
                EXPECT_TRUE(FillGroupingChannels(g, image(), palette.data(), rect.left(), rect.top(), rect.right() + 1,
                    rect.bottom() + 1));
            }
            g.TargetN = c.n;
            EXPECT_TRUE(g.Run()) << c.name;
            const Grid after = get();
            uint64_t hash = lumora::test::Fnv1a(lumora::test::FnvOffset, after.data(), after.size());
            hash = lumora::test::Fnv1a(hash, g.GroupColors.data(),
                sizeof(RGBQUAD) * size_t(g.BoxCount + 1));
            EXPECT_TRUE(history->Undo(false)) << c.name;
            EXPECT_EQ(get(), original) << c.name;
            EXPECT_TRUE(history->Redo()) << c.name;
            EXPECT_EQ(get(), after) << c.name;
            return hash;
        };
        // A selection made from a region is walked by the region's rows.
        if (c.maskDepth)
            ASSERT_FALSE(workArea->MaskRegion().isEmpty()) << c.name;
        const uint64_t indexed = run(true);
        EXPECT_EQ(indexed, c.expected) << c.name << std::hex << ": 0x" << indexed;
        EXPECT_EQ(run(false), indexed) << c.name;
        if (c.maskDepth) {
            detachMask();
            const uint64_t fromMask = run(true);
            EXPECT_EQ(fromMask, c.expected) << c.name << " (mask only)" << std::hex << ": 0x" << fromMask;
        }
        TearDown();
    }
}

} // namespace
