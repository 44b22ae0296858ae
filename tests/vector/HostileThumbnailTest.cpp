// Vector blocks found by fuzzing the design reader (tests/data/hostile, see
// its README), each drawn as the file manager and the style charts draw a
// design's objects: fitted into an 80 x 100 thumbnail. Each draws in well
// under a second and keeps no picture larger than the thumbnail needs.
#include "VecPaintTestSupport.h"
#include "VecTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "support/TestSupport.h"
#include "vector/VecBitmapRender.h"
#include "vector/VecObjectEditor.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace lumora::test;

namespace {

constexpr qint64 OneSecondMs = 1000;

int64_t heldPictureBytes(const TVecData& object)
{
    int64_t bytes = 0;
    for (const TSarvikBitmap* b : { object.PatternImage.get(), object.PatternMask.get() })
        if (b)
            bytes += int64_t(b->KitHandle.pixels.size());
    for (const auto& child : object.Children)
        bytes += heldPictureBytes(*child);
    return bytes;
}

class HostileThumbnail : public testing::TestWithParam<const char*> { };

} // namespace

TEST_P(HostileThumbnail, DrawsInBoundedTimeAndMemory)
{
    const QByteArray bytes = readFile(dataFile(QStringLiteral("hostile/") + GetParam()));
    ASSERT_FALSE(bytes.isEmpty());
    TVecList list;
    QElapsedTimer clock;
    clock.start();
    if (vectest::readBlock(bytes, list) != NoError)
        return; // refused: nothing to draw
    TileRect source { INT_MAX, INT_MAX, 0, 0 };
    for (const auto& object : list)
        UniteArea(source, object->Bounds);
    for (const TileRect& box : { source, TileRect { 0, 0, 800, 1000 } }) {
        kit::KitBitmap picture = vecpaint::target(80, 100, 24);
        gdi::DeviceContext dc(picture);
        DrawObjectsToBitmap(dc, 80, 100, box, list, TVecBitmapJob {});
        dc.endPaint();
    }
    EXPECT_LT(clock.elapsed(), OneSecondMs);
    int64_t held = 0;
    for (const auto& object : list)
        held += heldPictureBytes(*object);
    // The pictures kept cover no more than a canvas of 800 x 1000 would.
    EXPECT_LT(held, int64_t(32) << 20);
}

INSTANTIATE_TEST_SUITE_P(Fuzzed, HostileThumbnail,
    testing::Values("vecblock-dash-inf-hand.bin", "vecblock-dash-inf-min.bin",
        "vecblock-motif-copies-slow.bin", "vecblock-pattern-mask-oom.bin", "vecblock-pattern-scale-hand.bin",
        "vecblock-pattern-scale-oom-min.bin"));
