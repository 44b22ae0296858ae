// The span-writing stroke pass against the first per-pixel one: the same
// random draws, progress calls and every byte of the work plane, over a
// table of angles, densities, lengths, widths, depths and masks, near the
// image origin (where cut coordinates turn negative) and far from it (where
// the rounding of the sums is coarser).
#include "ScratchReferencePass.h"

#include "effects/ScratchPass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

enum class SpanMask { None, Bytes, Bits };

struct SpanCase {
    double angle;
    int32_t density, length, width;
    int32_t depth;
    SpanMask mask;
    int32_t left, top, w, h;
};

std::string spanCaseName(const SpanCase& c)
{
    return "angle " + std::to_string(c.angle) + " density " + std::to_string(c.density) + " length "
        + std::to_string(c.length) + " width " + std::to_string(c.width) + " depth " + std::to_string(c.depth)
        + " mask " + std::to_string(int(c.mask)) + " at " + std::to_string(c.left) + "," + std::to_string(c.top);
}

// A source of many colours, and a mask with holes and an unselected rim.
struct SpanPlanes {
    std::vector<uint8_t> source, work, mask;
    TScratchPlanes planes;

    explicit SpanPlanes(const SpanCase& c)
    {
        const int32_t bytes = c.depth / 8;
        // Rows are padded to a multiple of four bytes: 53 pixels take 56 bytes at depth 8, and at
        // depth 24 their 159 bytes round up to 160.
        const int32_t stride = (c.w * bytes + 3) & ~3;
        source.resize(size_t(stride) * size_t(c.h));
        // The padding gets values as well, and the whole buffer is compared later, so a write past
        // the end of a row by one pass alone shows up.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i * 37 + i / 7);
        work = source;
        planes.Left = c.left;
        planes.Top = c.top;
        planes.Right = c.left + c.w;
        planes.Bottom = c.top + c.h;
        planes.BitsPerPixel = c.depth;
        // planes keeps raw pointers into the vectors, so source and work must not be resized after
        // this point.
        planes.Source = source.data();
        planes.Work = work.data();
        planes.Stride = stride;
        if (c.mask == SpanMask::None)
            return;
        const bool bits = c.mask == SpanMask::Bits;
        // Both strides are wider than a row needs, 8 bytes for 53 bits and 55 bytes for 53 pixels,
        // so stepping by the width would read the wrong rows.
        const int32_t maskStride = bits ? (c.w + 7) / 8 + 1 : c.w + 2;
        mask.assign(size_t(maskStride) * size_t(c.h), 0);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                // For w = 53 the selected columns are 2 to 49, from row 3 down. (5, 3) is a hole,
                // since 35 + 9 = 44 is a multiple of 11; (2, 3) gives 23 and is selected.
                const bool on = x > 1 && y > 2 && x < c.w - 3 && (x * 7 + y * 3) % 11 != 0;
                if (!on)
                    continue;
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (bits)
                    mask[size_t(y * maskStride + x / 8)] |= uint8_t(0x80 >> (x % 8));
                else
                    mask[size_t(y * maskStride + x)] = 1;
            }
        planes.Mask = mask.data();
        planes.MaskStride = maskStride;
        planes.MaskBits = bits;
    }
};

struct SpanRun {
    std::vector<uint8_t> work;
    std::vector<std::pair<int32_t, int32_t>> progress;
    int draws = 0;
};

template <class Pass>
SpanRun runSpanCase(const SpanCase& c, Pass pass)
{
    SpanPlanes p(c);
    // Seeding from the case alone gives both passes the same sequence.
    std::minstd_rand generator(uint32_t(c.length * 131 + c.width * 17 + c.density));
    SpanRun run;
    const TScratchRandom random = [&] {
        ++run.draws;
        return int32_t(generator() & 0x7FFFFFFF);
    };
    pass(p.planes, TScratchSettings { c.angle, c.density, c.length, c.width }, random,
        [&](int32_t at, int32_t extent) { run.progress.emplace_back(at, extent); });
    run.work = std::move(p.work);
    return run;
}

void expectSameAsReference(const SpanCase& c)
{
    const SpanRun expected = runSpanCase(c, scratch_reference::ReferenceScratchPass);
    const SpanRun actual = runSpanCase(c, ScratchPass);
    // Draw counts come first, because one extra or absent draw shifts the values behind it, and
    // the byte differences would then say little. The ASSERT leaves only this function, so a
    // caller that wants to stop has to ask HasFatalFailure().
    ASSERT_EQ(actual.draws, expected.draws) << spanCaseName(c);
    ASSERT_EQ(actual.progress, expected.progress) << spanCaseName(c);
    ASSERT_EQ(actual.work.size(), expected.work.size());
    size_t differing = 0, firstDiffering = 0;
    for (size_t i = 0; i < actual.work.size(); ++i)
        if (actual.work[i] != expected.work[i] && differing++ == 0)
            firstDiffering = i;
    EXPECT_EQ(differing, 0u) << spanCaseName(c) << ", first at byte " << firstDiffering;
}

} // namespace

TEST(ScratchSpanTest, EveryByteAgreesWithThePerPixelPass)
{
    const double angles[] = { 0, 30, 44, 45, 60, 89, 90, 91, 120, 135, 136, 150, 179, -30, 22.5 };
    const int32_t lengths[] = { 0, 1, 2, 7, 20, 50 };
    const int32_t widths[] = { 1, 3, 30 };
    const SpanMask masks[] = { SpanMask::None, SpanMask::Bytes, SpanMask::Bits };
    // Columns 4093 to 4145 cross 4096 and rows 8190 to 8230 cross 8192, so both coordinates pass a
    // power of two within one region.
    const struct {
        int32_t left, top;
    } origins[] = { { 0, 0 }, { 4093, 8190 } };
    for (const double angle : angles)
        for (const int32_t length : lengths)
            for (const int32_t width : widths)
                for (const int32_t depth : { 8, 24 })
                    for (const SpanMask mask : masks)
                        for (const auto& o : origins) {
                            // Density stays between 1 and 5: length 7 with width 1 gives 1 + 8 % 5
                            // = 4.
                            const int32_t density = 1 + (length + width) % 5;
                            expectSameAsReference({ angle, density, length, width, depth, mask, o.left, o.top, 53, 41 });
                            // Unequal bytes are a non-fatal failure and the table goes on;
                            // differing draws or progress calls are fatal and end it here.
                            if (HasFatalFailure())
                                return;
                        }
}

TEST(ScratchSpanTest, LargeRegionsAgreeAtTheBenchmarkSettings)
{
    // The settings of the speed measurement, over regions whose rows cross
    // powers of two, where the extended sums round differently.
    const SpanCase cases[] = {
        { 30, 5, 20, 3, 8, SpanMask::Bytes, 400, 400, 700, 600 },
        { 30, 5, 20, 3, 24, SpanMask::Bits, 1800, 3900, 500, 400 },
        { 30, 5, 20, 3, 8, SpanMask::None, 0, 0, 600, 500 },
        { 60, 5, 50, 1, 8, SpanMask::None, 8000, 16300, 300, 200 },
        { 150, 4, 50, 2, 24, SpanMask::None, 2000, 2000, 300, 300 },
        { 0, 5, 50, 1, 8, SpanMask::Bytes, 0, 0, 300, 300 },
        { 90, 5, 50, 1, 24, SpanMask::Bits, 0, 0, 300, 300 },
    };
    // A fatal failure in one case does not keep the later ones from running here.
    for (const SpanCase& c : cases)
        expectSameAsReference(c);
}
