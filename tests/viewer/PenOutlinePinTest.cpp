// Pins of the spans the window's pen sends to its span writer: random
// segments of round and square pens of every size from 1 to 64 and a few
// large ones, with ends on, near and far off the design's edges, and with
// the mirrored view's range. Each case hashes every span (x, y, length,
// value) in the order the writer gets them. The values were recorded on
// the outline as it stood before its footprints were kept per stroke.
#include "viewer/MainImageTestSupport.h"

#include "support/PinHash.h"

#include <random>

namespace {

using namespace mainimagetest;
using lumora::test::PinHash;

constexpr int32_t OutlineWidth = 300;
constexpr int32_t OutlineHeight = 220;

class PenOutlinePins : public WindowFixture {
protected:
    // Records the spans into h instead of writing them.
    void recordInto(PinHash& h)
    {
        spans = 0;
        form->OnPenSpan = [this, &h](int32_t x, int32_t y, int32_t length, uint32_t value) {
            ++spans;
            h.mix(uint64_t(uint32_t(x)) | uint64_t(uint32_t(y)) << 32);
            h.mix(uint64_t(uint32_t(length)) | uint64_t(value) << 32);
        };
    }

    // An end on a design edge, near one, inside, or up to far pixels off.
    QPoint outlinePoint(std::mt19937& random, int32_t near, int32_t far)
    {
        const int32_t xs[] = { 0, OutlineWidth - 1, int32_t(random() % OutlineWidth), -far, OutlineWidth + far };
        const int32_t ys[] = { 0, OutlineHeight - 1, int32_t(random() % OutlineHeight), -far, OutlineHeight + far };
        const int32_t dx = int32_t(random() % uint32_t(2 * near + 1)) - near;
        const int32_t dy = int32_t(random() % uint32_t(2 * near + 1)) - near;
        return QPoint(xs[random() % 5] + dx, ys[random() % 5] + dy);
    }

    // Segments of every kind for each size and shape: random ends, short
    // steps as a stroke makes them, level, upright and single points.
    uint64_t strokeAll(uint32_t seed)
    {
        PinHash h;
        recordInto(h);
        std::mt19937 random(seed);
        std::vector<int> sizes;
        for (int s = 1; s <= 64; ++s)
            sizes.push_back(s);
        for (int s : { 99, 100, 199, 200, 255 })
            sizes.push_back(s);
        for (int shape : { 0, 1 })
            for (int size : sizes) {
                hooks.pen.shape = shape;
                hooks.pen.size = size;
                const uint32_t value = uint32_t(size * 2 + shape);
                for (int i = 0; i < 6; ++i) {
                    const QPoint a = outlinePoint(random, size / 2 + 2, size / 2 + 1 + int32_t(random() % 40));
                    const QPoint b = random() % 2 ? outlinePoint(random, size, 3 * size)
                                                  : a + QPoint(int32_t(random() % 41) - 20, int32_t(random() % 41) - 20);
                    form->MirrorSegment(a.x(), a.y(), b.x(), b.y(), value);
                }
                const QPoint c = outlinePoint(random, size, size);
                form->MirrorSegment(c.x(), c.y(), c.x() + 37, c.y(), value);
                form->MirrorSegment(c.x(), c.y(), c.x(), c.y() - 29, value);
                form->MirrorSegment(c.x(), c.y(), c.x(), c.y(), value);
            }
        return h.value;
    }

    size_t spans = 0;
};

TEST_F(PenOutlinePins, SegmentsOfEverySizeAndShape)
{
    makeWindow(OutlineWidth, OutlineHeight);
    const uint64_t pinned = strokeAll(501);
    EXPECT_EQ(spans, 53874u);
    EXPECT_EQ(pinned, 0xd58a04df97d9c065ull) << std::hex << "0x" << pinned;
}

// The mirrored half: ends mirrored into the range, and oblique segments
// leaving the working half cut at its edge.
class OutlineMirror : public TReflectionHook {
public:
    QPoint MirrorPoint(TReflection*, int32_t x, int32_t y) override
    {
        if (x >= OutlineWidth / 2 || y < 0 || y >= OutlineHeight)
            return QPoint(-1, -1);
        return QPoint(OutlineWidth - 1 - x, y);
    }
    QRect RangeRect(TReflection*) override { return QRect(OutlineWidth / 2, 0, OutlineWidth / 2, OutlineHeight); }
    QRect WorkingView(TReflection*) override { return QRect(0, 0, OutlineWidth / 2, OutlineHeight); }
};

TEST_F(PenOutlinePins, SegmentsInTheMirroredView)
{
    makeWindow(OutlineWidth, OutlineHeight);
    OutlineMirror mirror;
    ReflectionHook = &mirror;
    int token = 0;
    form->Reflection = reinterpret_cast<TReflection*>(&token);
    view().Reflection = true;
    const uint64_t pinned = strokeAll(502);
    view().Reflection = false;
    form->Reflection = nullptr;
    ReflectionHook = nullptr;
    EXPECT_EQ(spans, 5516u);
    EXPECT_EQ(pinned, 0x9838015ec5b94ecull) << std::hex << "0x" << pinned;
}

} // namespace
