// Surface mode: the outline of every region of one colour, traced once from
// its top-left pixel; a done mask keeps regions from being traced again.
#include "vectorizer/ImageVectorizer.h"
#include "vectorizer/VectorizerDirections.h"
#include "vectorizer/VectorizerPixels.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

using vectorizer::StepX;
using vectorizer::StepY;

namespace {

// A contour with 15 junctions keeps them all; with 16 or more, TraceContour empties the whole list
// instead of cutting it short.
constexpr int MaxJunctions = 15;

} // namespace

// Scans rows top to bottom and left to right, so the first run found of a region that is not yet
// done starts at its topmost row's leftmost pixel, which is where the trace has to begin.
void ImageVectorizer::VectorizeSurfaces(int minimumPoints)
{
    title("Vectorizing...");
    progress(0);
    ModeFlag = 1;
    DonePixels = 0;
    ObjectCounter = 0;
    bool firstObject = true;
    const int w = image_.Width, h = image_.Height;
    TVectorizerBitRows done(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = image_.Row(y);
        // Each run of one value is looked at from its first pixel.
        for (int x = 0; x < w;) {
            const int start = x;
            int32_t v = 0;
            // Moves x past the run before either skip below, so the loop advances even when
            // nothing is traced.
            vectorizer::WithPixels(image_.BitsPerPixel, [&](auto px) {
                v = px.Get(row, x);
                if constexpr (std::is_same_v<decltype(px), vectorizer::Pixels8>)
                    x = vectorizer::SkipByte(row, x + 1, w, uint8_t(v));
                else
                    while (++x < w && px.Get(row, x) == v) { }
            });
            // Testing the first pixel covers the whole run, because the fill marks complete runs
            // and never part of one.
            if (isProtected(v) || done.Test(start, y))
                continue;
            if (hooks_.SetTitle)
                hooks_.SetTitle(QStringLiteral("Vectorizing...") + QString::number(ObjectCounter));
            processMessages();
            TraceContour(start, y, v);
            EmitRegion(v, minimumPoints, firstObject);
            processMessages();
            // Without this mark, a later row of the same region would start a second trace of it.
            MarkRegionDone(start, y, done, v);
        }
        // Checked once per row, so a row already begun is finished before the loop stops.
        if (hooks_.Cancelled && hooks_.Cancelled())
            break;
    }
}

void ImageVectorizer::TraceContour(int x0, int y0, int32_t key)
{
    JunctionList.clear();
    const bool closed = vectorizer::WithPixels(
        image_.BitsPerPixel, [&](auto px) { return traceContourIn(px, x0, y0, key); });
    if (!closed)
        return;
    // The trace stops on reaching the start without adding it again, so the ring is closed here.
    // Pixels (5,5) and (6,5) alone give 5.5,5.5 then 6.5,5.5, and this repeats 5.5,5.5. A lone
    // pixel returned above and keeps its single point.
    Approximator.AddPoint({ x0 + 0.5, y0 + 0.5 });
    if (JunctionList.size() > size_t(MaxJunctions))
        JunctionList.clear();
}

// The Moore trace itself; false when it stops at a pixel with no
// neighbour of the key.
template <typename Pixels>
bool ImageVectorizer::traceContourIn(Pixels px, int x0, int y0, int32_t key)
{
    const int w = image_.Width, h = image_.Height;
    const bool origin = x0 == 0 && y0 == 0;
    int x = x0, y = y0, r = 3;
    // A Moore trace returns to its start; the bound only guards the loop.
    const int64_t limit = 4 * int64_t(w) * int64_t(h) + 8;
    for (int64_t steps = 0; steps < limit; ++steps) {
        int32_t colour[8];
        const bool inside = x > 0 && y > 0 && x < w - 1 && y < h - 1;
        for (int d = 0; d < 8; ++d) {
            const int nx = x + StepX[d], ny = y + StepY[d];
            // Neighbours outside the image read as -1, so the border counts as one more colour
            // when junctions are sought.
            colour[d] = inside || (nx >= 0 && ny >= 0 && nx < w && ny < h) ? px.Get(image_.Row(ny), nx) : -1;
        }
        int d = r;
        bool found = false;
        for (int i = 0; i < 7; ++i) {
            // Probes seven directions from r + 2 round to r itself, leaving out r + 1. With the
            // initial r = 3 the order is 5, 6, 7, 0, 1, 2, 3. After the first step r points back
            // to the previous pixel, so turning back is the last choice.
            d = (r + 2 + i) % 8;
            if (colour[d] == key) {
                found = true;
                break;
            }
        }
        // This depends on where the trace started, not on the current pixel: a region traced from
        // the image corner records no junctions at all.
        if (!origin) {
            int32_t others[8];
            int distinct = 0;
            for (const int32_t c : colour) {
                if (c == key)
                    continue;
                bool seen = false;
                for (int k = 0; k < distinct && !seen; ++k)
                    seen = others[k] == c;
                if (!seen)
                    others[distinct++] = c;
            }
            // Two different foreign values around a pixel mean that at least three areas meet
            // there, the border included.
            if (distinct >= 2)
                JunctionList.push_back({ double(x), double(y) });
        }
        Approximator.AddPoint({ x + 0.5, y + 0.5 });
        if (!found)
            return false;
        r = (d + 4) % 8;
        x += StepX[d];
        y += StepY[d];
        if (x == x0 && y == y0)
            break;
    }
    return true;
}

// Fills the region run by run from an explicit stack, so large regions cannot exhaust the call
// stack. It joins diagonal neighbours as the trace does; otherwise a piece attached by a corner
// would be traced again.
void ImageVectorizer::MarkRegionDone(int x0, int y0, TVectorizerBitRows& done, int32_t key)
{
    vectorizer::WithPixels(image_.BitsPerPixel, [&](auto px) { markRegionDoneIn(px, x0, y0, done, key); });
}

template <typename Pixels>
void ImageVectorizer::markRegionDoneIn(Pixels px, int x0, int y0, TVectorizerBitRows& done, int32_t key)
{
    constexpr bool bytes = std::is_same_v<Pixels, vectorizer::Pixels8>;
    const int w = image_.Width, h = image_.Height;
    const double area = double(w) * double(h);
    const uint8_t byte = uint8_t(key);
    // Runs of the key in from .. to - 1 of a row, found a run at a time.
    auto runStart = [&](const uint8_t* row, int from, int to) {
        if constexpr (bytes)
            return vectorizer::FindByte(row, from, to, byte);
        while (from < to && px.Get(row, from) != key)
            ++from;
        return from;
    };
    auto runEnd = [&](const uint8_t* row, int from, int to) {
        if constexpr (bytes)
            return vectorizer::SkipByte(row, from, to, byte);
        while (from < to && px.Get(row, from) == key)
            ++from;
        return from;
    };
    std::vector<std::pair<int, int>> stack { { x0, y0 } };
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        // Several runs can push seeds into the same run. Dropping the later ones keeps DonePixels
        // from counting a pixel twice.
        if (done.Test(sx, sy))
            continue;
        const uint8_t* row = image_.Row(sy);
        // A seed may lie in the middle of its run, so the run is widened both ways before it is
        // marked.
        int left = sx;
        if constexpr (bytes)
            left = vectorizer::ExtendLeft(row, sx, byte);
        else
            while (left > 0 && px.Get(row, left - 1) == key)
                --left;
        const int right = runEnd(row, left, w);
        done.SetRange(sy, left, right);
        DonePixels += uint32_t(right - left);
        // Seeds in the rows above and below, diagonal neighbours included:
        // the first pixel not yet done of each run of the key.
        const int from = std::max(left - 1, 0), to = std::min(right, w - 1) + 1;
        // The window is one column wider on each side, clipped to the image, and its end is
        // exclusive. In a row of width 10, a run with left 3 and right 7 searches columns 2 to 7.
        for (const int ny : { sy - 1, sy + 1 }) {
            if (ny < 0 || ny >= h)
                continue;
            const uint8_t* other = image_.Row(ny);
            for (int c = runStart(other, from, to); c < to;) {
                const int end = runEnd(other, c, to);
                const int seed = done.FirstClear(ny, c, end);
                if (seed < end)
                    stack.emplace_back(seed, ny);
                c = runStart(other, end, to);
            }
        }
        // Protected pixels are never filled, so this fraction can stay below 1 at the end.
        progress(area > 0 ? DonePixels / area : 0);
    }
}
