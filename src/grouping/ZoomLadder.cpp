/*
 * Holds the zoom steps as in/out pairs in rising order, converts between a position and its pair,
 * and derives texts and scroll ranges from a pair.
 */
#include "grouping/ZoomLadder.h"

#include <array>
#include <cstdint>

namespace {

// Position ZoomLadderStart must stay on the 1/1 entry, since ZoomLadderStep falls back to it for a
// position off the ladder.
constexpr std::array<TZoomStep, ZoomLadderSize> Ladder = { { { 1, 16 }, { 1, 12 }, { 1, 8 }, { 1, 6 }, { 1, 4 },
    { 1, 3 }, { 1, 2 }, { 2, 3 }, { 1, 1 }, { 3, 2 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 12, 1 },
    { 16, 1 } } };

} // namespace

TZoomStep ZoomLadderStep(int position)
{
    if (position < 0 || position >= ZoomLadderSize)
        position = ZoomLadderStart;
    return Ladder[size_t(position)];
}

int ZoomLadderPosition(int zoomIn, int zoomOut)
{
    // Both parts must match as written: 2/2 is not reduced to 1/1 and gives -1.
    for (int i = 0; i < ZoomLadderSize; ++i)
        if (Ladder[size_t(i)].In == zoomIn && Ladder[size_t(i)].Out == zoomOut)
            return i;
    return -1;
}

QString ZoomLadderText(int zoomIn, int zoomOut)
{
    // Looked up by the zoom-in first: from 4 up the zoom-out does not count.
    if (zoomIn == 1) {
        for (int out : { 1, 2, 3, 4, 6, 8, 12, 16 })
            if (zoomOut == out)
                return out == 1 ? QStringLiteral("1") : QStringLiteral("1/%1").arg(out);
        return QString();
    }
    if (zoomIn == 2)
        return zoomOut == 1 ? QStringLiteral("2") : zoomOut == 3 ? QStringLiteral("2/3") : QString();
    if (zoomIn == 3)
        return zoomOut == 1 ? QStringLiteral("3") : zoomOut == 2 ? QStringLiteral("3/2") : QString();
    for (int in : { 4, 6, 8, 12, 16 })
        if (zoomIn == in)
            return QString::number(in);
    return QString();
}

TScrollRange ZoomScrollRange(int bitmap, int panel, int zoomIn, int zoomOut)
{
    if (zoomIn < 1 || zoomOut < 1)
        return {};
    // Bitmap pixels the panel covers: 400 screen pixels at 2/1 show 200, so a bitmap of 1000
    // scrolls up to 800, in steps of 80 and 160. The product is 64-bit so that it cannot overflow
    // an int.
    const int64_t visible = int64_t(zoomOut) * panel / zoomIn;
    TScrollRange range;
    range.Maximum = bitmap > visible ? int(bitmap - visible) : 0;
    range.SmallChange = range.Maximum / 10;
    range.LargeChange = range.Maximum / 5;
    return range;
}
