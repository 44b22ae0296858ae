/*
 * Repaints a 24-bit image in a short list of chosen colours and offers related pixel work: a
 * two-colour halftone, a 3 x 3 softening and colour readings from a row or rectangle. Grouping
 * softens the image in place, gives each pixel the index of its nearest colour and a distance
 * class in a second image, then paints the classes from nearest to farthest. The class image and
 * the per-row class bits carry the result of classifying to the painting, so that order is fixed.
 * Pixels are reached a line at a time, between the beginning and end of line access, and changed
 * rows are written back.
 */
#include "grouping/ColorGrouping.h"

#include "foundation/StatusProgress.h"
#include "grouping/AreaMask.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>

namespace {

constexpr int FarthestDistance = 3 * 255 * 255;
// The farthest distance has the root 441.67, which divided by 23 gives 19.2, so classes run from 0
// to 19. Changing the divisor in Classify means changing this count, or the sweeps would miss
// pixels.
constexpr int DistanceClasses = 20;

int distance(const uint8_t* a, const int* b)
{
    const int d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
    return d0 * d0 + d1 * d1 + d2 * d2;
}

// The nearest shade of the chosen colours, remembered by the pixel's 24-bit
// value in a direct-mapped cache: photographs repeat their values a lot.
class TShadeClassifier {
public:
    // Works out the shades of each colour once, so a lookup only measures distances. The table has
    // a fixed size: the list must not exceed MaxGroupingColors, which GroupImageColors checks
    // beforehand.
    explicit TShadeClassifier(const std::vector<uint32_t>& colours) : count_(int(colours.size()))
    {
        for (int m = 0; m < count_; ++m) {
            const TPixel3 c = PixelOfColor(colours[size_t(m)]);
            for (int k = 0; k < GroupingShadeLevels; ++k)
                for (int ch = 0; ch < 3; ++ch)
                    shades_[size_t(m)][size_t(k)][size_t(ch)] = ShadeChannel(c[size_t(ch)], k);
        }
        cache_.assign(CacheSize, 0);
    }
    // Distance class in the high 16 bits, colour index in the low 16.
    uint32_t Classify(const uint8_t* pixel)
    {
        const uint32_t key = ColorOfPixel(pixel);
        // Folds the 24-bit value into 20 bits, so different pixel values can share a slot. The
        // whole key is therefore kept in the upper half of the entry and compared before the
        // result is used; a miss overwrites the slot.
        const size_t slot = (key ^ (key >> 12)) & (CacheSize - 1);
        if (cache_[slot] >> 32 == (key | KeyValid))
            return uint32_t(cache_[slot]);
        int best = FarthestDistance;
        int index = 0;
        for (int m = 0; m < count_; ++m)
            for (int k = 0; k < GroupingShadeLevels; ++k) {
                const int d = distance(pixel, shades_[size_t(m)][size_t(k)].data());
                // The strict comparison leaves ties with the colour listed first, so the order of
                // the list affects the result.
                if (d < best) {
                    best = d;
                    index = m;
                }
            }
        // The class is the root of the squared distance over 23, cut to a whole number: a squared
        // distance of 1000 has root 31.6 and gives class 1.
        const uint32_t result = uint32_t(int(std::sqrt(double(best)) * (1.0 / 23.0))) << 16 | uint32_t(index);
        cache_[slot] = uint64_t(key | KeyValid) << 32 | result;
        return result;
    }

private:
    static constexpr size_t CacheSize = size_t(1) << 20;
    // Set in each stored key. Without it a zeroed, unused slot would match a black pixel, whose
    // key is 0, and return a result that was never computed.
    static constexpr uint32_t KeyValid = 1u << 24;
    int count_;
    std::array<std::array<std::array<int, 3>, GroupingShadeLevels>, MaxGroupingColors> shades_ {};
    std::vector<uint64_t> cache_;
};

// Each channel of (x, y) becomes the mean of itself, its right neighbour and
// the two above them, as they were; row 0 and the last column keep. Row by
// row in place, the row above kept as it was.
void smoothRows(TUnionBitmap& image, TStatusProgress* progress)
{
    const size_t line = size_t(image.Width) * 3;
    std::vector<uint8_t> above(line), here(line);
    // Row 0 has no row above and is not changed, but row 1 needs its values.
    std::memcpy(above.data(), image.ReadLine(0), line);
    for (int32_t y = 1; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        // The row is overwritten from left to right while its old values are still needed, here
        // and for the row below, so the means are taken from this copy.
        std::memcpy(here.data(), row, line);
        // Stops one pixel short, as i + 3 reaches the right neighbour's same channel. Four values
        // sum to at most 1020, so the shift by 2 fits a byte: 10, 20, 30 and 41 give 101 >> 2 =
        // 25.
        for (size_t i = 0; i + 3 < line; ++i)
            row[i] = uint8_t((here[i] + here[i + 3] + above[i] + above[i + 3]) >> 2);
        image.WriteLine(y);
        // The unsmoothed copy becomes the row above for the next turn; using the smoothed row
        // instead would carry the softening further down with each row.
        above.swap(here);
        if (progress)
            progress->SetPosition(image.Height + y);
    }
}

// The class image: per pixel byte 0 the distance class, byte 2 the index of
// the nearest chosen colour. The three rows a sweep works on lie in at most
// two rows of tiles: line access holds no more than those, and the other
// tiles go to the page file, so it keeps no more than that band in memory.
bool makeClassImage(TUnionBitmap& classes, int32_t width, int32_t height)
{
    classes.PageFileOnDemand = true;
    if (!classes.Create(width, height, nullptr, 24))
        return false;
    // Two full rows of tiles and two tiles more, enough for three neighbouring lines that cross a
    // tile boundary.
    const int32_t band = 2 * classes.TileColumns + 2;
    classes.ActiveList->KeepCount = band;
    classes.MemoryPolicyPending = 0;
    // The limits of the other levels are lifted, leaving only level 0 bounded, at one tile more
    // than the list keeps.
    std::fill(std::begin(classes.LevelTileLimits), std::end(classes.LevelTileLimits), INT32_MAX);
    classes.LevelTileLimits[0] = band + 1;
    return true;
}

// Every pixel classified; rowClasses[y] gets bit c for each class c in row y.
void classifyRows(TUnionBitmap& image, TUnionBitmap& classes, const std::vector<uint32_t>& colours,
    std::vector<uint32_t>& rowClasses, TStatusProgress* progress)
{
    TShadeClassifier classifier(colours);
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* row = image.ReadLine(y);
        uint8_t* out = classes.ReadLine(y);
        uint32_t present = 0;
        for (int32_t x = 0; x < image.Width; ++x) {
            const uint32_t c = classifier.Classify(row + size_t(x) * 3);
            out[size_t(x) * 3] = uint8_t(c >> 16);
            out[size_t(x) * 3 + 1] = 0;
            // The index is stored in a single byte, so colour lists must stay within 256 entries.
            out[size_t(x) * 3 + 2] = uint8_t(c);
            // One bit a class: with classes up to 19 the 32-bit word is wide enough. relaxRows
            // uses it to pass over rows without reading their pixels.
            present |= 1u << (c >> 16);
        }
        classes.WriteLine(y);
        rowClasses[size_t(y)] = present;
        if (progress)
            progress->SetPosition(2.0 * image.Height + y);
    }
}

// Sweep n repaints the pixels of distance class n: each takes the group of
// the first of its upper-left, left, lower-left and upper neighbours whose
// current colour equals its own, or else its own group. The edge columns
// and rows follow their inner neighbours. Rows without a pixel of the class
// are left as they are: a row changes only where it is repainted, so the
// edge rows copied after its last change still hold it.
void relaxRows(TUnionBitmap& image, TUnionBitmap& classes, const std::vector<uint32_t>& colours,
    const std::vector<uint32_t>& rowClasses)
{
    const int32_t width = image.Width, height = image.Height;
    const size_t line = size_t(width) * 3;
    // Each inner pixel has one class and is painted in that sweep alone. The sweeps work in place,
    // so a later class compares itself with neighbours that may already carry a chosen colour,
    // while those of higher classes still show their smoothed value.
    for (uint32_t n = 0; n < uint32_t(DistanceClasses); ++n) {
        for (int32_t y = 1; y <= height - 2; ++y) {
            const bool edgeRow = y == 1 || y == height - 2;
            const bool repainted = (rowClasses[size_t(y)] >> n & 1) != 0;
            // Sweep 0 also visits the rows next to the edge when nothing in them is repainted, so
            // that the copy to the outer row takes place even if class 0 is absent there.
            if (!repainted && !(n == 0 && edgeRow))
                continue;
            uint8_t* row = image.ReadLineTo(y, 1);
            // Three lines of each image are in use together, so each has its own slot: 0 above, 1
            // this, 2 below. Sharing a slot would replace a line still being read.
            const uint8_t* rows[3] = { image.ReadLineTo(y - 1, 0), row, image.ReadLineTo(y + 1, 2) };
            const uint8_t* groups[3]
                = { classes.ReadLineTo(y - 1, 0), classes.ReadLineTo(y, 1), classes.ReadLineTo(y + 1, 2) };
            // The neighbours in their order: row (0 above, 1 this, 2 below), column offset.
            const int32_t offsets[4][2] = { { 0, -1 }, { 1, -1 }, { 2, -1 }, { 0, 0 } };
            for (int32_t x = 1; repainted && x <= width - 2; ++x) {
                if (groups[1][size_t(x) * 3] != n)
                    continue;
                uint8_t* pixel = row + size_t(x) * 3;
                int32_t fromRow = 1, fromX = x;
                for (const auto& o : offsets) {
                    const uint8_t* other = rows[o[0]] + size_t(x + o[1]) * 3;
                    if (other[0] == pixel[0] && other[1] == pixel[1] && other[2] == pixel[2]) {
                        fromRow = o[0];
                        fromX = x + o[1];
                        break;
                    }
                }
                // The neighbour's group is its own nearest colour from the class image, which the
                // sweeps never change. It can differ from the colour the neighbour was painted
                // with, if that one took its group from elsewhere.
                const TPixel3 c = PixelOfColor(colours[groups[fromRow][size_t(fromX) * 3 + 2]]);
                std::memcpy(pixel, c.data(), 3);
                if (x == 1)
                    std::memcpy(row, c.data(), 3);
                if (x == width - 2)
                    std::memcpy(row + size_t(width - 1) * 3, c.data(), 3);
            }
            image.WriteLineFrom(y, 1);
            if (edgeRow) {
                const int32_t outer = y == 1 ? 0 : height - 1;
                // The outer row is the neighbour already held in this slot, so the other two lines
                // stay in place.
                uint8_t* edge = image.ReadLineTo(outer, outer == 0 ? 0 : 2);
                std::memcpy(edge, row, line);
                image.WriteLineFrom(outer, outer == 0 ? 0 : 2);
            }
        }
    }
}

// Whether Right and Bottom belong to the rectangle is up to the user: AverageRectColor includes
// them, RectColors does not.
struct TClampedRect {
    int32_t Left, Top, Right, Bottom;
};

// Accepts the two corners in any order, so a rectangle dragged up or to the left works too.
TClampedRect normalised(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return { std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1) };
}

} // namespace

// Even levels move the channel towards 255 by level / 40 of the way, odd ones towards 0 by (level
// + 1) / 40; level 0 is the colour itself. For v = 100, level 1 gives 95, level 2 gives 107 and
// level 3 gives 90.
int ShadeChannel(int v, int level)
{
    return level % 2 == 0 ? v + level * (255 - v) / 40 : v + (level + 1) * (-v) / 40;
}

// Changes the image in place. The false returns all come before the first row is smoothed, so the
// pixels are then untouched; an empty list counts as a failure here.
bool GroupImageColors(TUnionBitmap& image, const std::vector<uint32_t>& colours, TStatusProgress* progress)
{
    if (colours.empty() || colours.size() > size_t(MaxGroupingColors) || image.BitsPerPixel != 24
        || image.Width <= 0 || image.Height <= 0)
        return false;
    const int32_t width = image.Width, height = image.Height;
    // An image without interior rows or columns is only softened.
    const bool relaxed = width >= 3 && height >= 3;
    TUnionBitmap classes;
    if (relaxed && !makeClassImage(classes, width, height))
        return false;
    if (!image.BeginLineAccessN(3))
        return false;
    if (relaxed && !classes.BeginLineAccessN(3)) {
        // The image's line access is already open and must be closed on this way out as well.
        image.EndLineAccess();
        return false;
    }
    // Three parts of one image height each: smoothing reports from the second part and classifying
    // from the third, while the sweeps report nothing.
    if (progress)
        progress->SetMax(3.0 * height);
    smoothRows(image, progress);
    if (relaxed) {
        std::vector<uint32_t> rowClasses(size_t(height), 0);
        classifyRows(image, classes, colours, rowClasses, progress);
        relaxRows(image, classes, colours, rowClasses);
        classes.EndLineAccess();
    }
    image.EndLineAccess();
    if (progress) {
        progress->SetPosition(3.0 * height);
        progress->Finish();
    }
    return true;
}

// Gives the place of the pixel along the line from first to last: 0 at first, 1 at last, and
// outside that range beyond the ends. From (0, 0, 0) to (200, 0, 0), the pixel (50, 90, 0) gives
// 10000 / 40000 = 0.25. Two equal end colours give 0 rather than a division by zero.
double ProjectOnColorSegment(const TPixel3& pixel, const TPixel3& first, const TPixel3& last)
{
    int along = 0, length = 0;
    for (size_t ch = 0; ch < 3; ++ch) {
        const int d = int(last[ch]) - int(first[ch]);
        along += d * (int(pixel[ch]) - int(first[ch]));
        length += d * d;
    }
    return length == 0 ? 0.0 : double(along) / double(length);
}

// Repaints those target pixels that lie in the area and already have one of the listed colours,
// using only the first and last colour. The choice follows the source's tone at the same place,
// with the rounding error passed on to neighbours. An empty list succeeds and changes nothing.
bool HalftoneImage(TUnionBitmap& target, TUnionBitmap& source, const VQWorkArea* area,
    const std::vector<uint32_t>& colours, float spread)
{
    if (colours.empty())
        return true;
    const int32_t width = source.Width, height = source.Height;
    if (target.Width != width || target.Height != height || target.BitsPerPixel != 24 || source.BitsPerPixel != 24)
        return false;
    std::vector<TPixel3> table;
    for (uint32_t c : colours)
        table.push_back(PixelOfColor(c));
    const TPixel3 first = table.front(), last = table.back();
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> mask(count, 0);
    std::vector<float> tone(count, 0.0f);

    TAreaMask selected(target, area);
    std::vector<bool> rowMasked(size_t(height), false);
    if (!target.BeginLineAccess())
        return false;
    for (int32_t y = selected.Top; y < selected.Bottom; ++y) {
        const uint8_t* row = target.ReadLine(y);
        const uint8_t* inside = selected.InsideRow(y);
        for (int32_t x = selected.Left; x < selected.Right; ++x) {
            const uint8_t* p = row + size_t(x) * 3;
            const bool listed = std::any_of(table.begin(), table.end(),
                [p](const TPixel3& c) { return c[0] == p[0] && c[1] == p[1] && c[2] == p[2]; });
            // The mask row starts at the selection's left edge, not at column 0, hence the offset.
            if (listed && inside[x - selected.Left]) {
                mask[size_t(y) * size_t(width) + size_t(x)] = 1;
                rowMasked[size_t(y)] = true;
            }
        }
    }
    target.EndLineAccess();

    if (!source.BeginLineAccess())
        return false;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = source.ReadLine(y);
        float* out = tone.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + size_t(x) * 3;
            const double t = ProjectOnColorSegment({ p[0], p[1], p[2] }, first, last);
            out[x] = float(std::clamp(t, 0.0, 1.0));
        }
    }
    source.EndLineAccess();

    // The share of the error passed on: a spread of 0 hands on all of it, a spread of 1 none,
    // which leaves a plain threshold.
    const double keep = 1.0 - double(spread);
    // The last row and column receive error but pass none on, which keeps the writes to x + 1 and
    // the row below inside the image. Rows go downwards and pixels to the right, so a tone has all
    // its shares before it is judged.
    for (int32_t y = 0; y + 1 < height; ++y) {
        float* here = tone.data() + size_t(y) * size_t(width);
        float* below = here + width;
        const uint8_t* masked = mask.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x + 1 < width; ++x) {
            if (!masked[x])
                continue;
            // A tone above 0.5 will be painted as 1, otherwise as 0, and e is what that leaves
            // over. A tone of 0.7 gives e = -0.3, so with spread 0 the right and lower pixels each
            // get -0.1125 and the diagonal one -0.075.
            const double e = here[x] > 0.5f ? here[x] - 1.0 : here[x];
            here[x + 1] = float(here[x + 1] + 0.375 * e * keep);
            below[x] = float(below[x] + 0.375 * e * keep);
            below[x + 1] = float(below[x + 1] + 0.25 * e * keep);
        }
    }

    if (!target.BeginLineAccess())
        return false;
    for (int32_t y = 0; y < height; ++y) {
        if (!rowMasked[size_t(y)])
            continue;
        uint8_t* row = target.ReadLine(y);
        const size_t base = size_t(y) * size_t(width);
        // The threshold must match the one used for the error, or the passed-on shares would not
        // fit the colours painted.
        for (int32_t x = 0; x < width; ++x)
            if (mask[base + size_t(x)])
                std::memcpy(row + size_t(x) * 3, (tone[base + size_t(x)] > 0.5f ? last : first).data(), 3);
        target.WriteLine(y);
    }
    target.EndLineAccess();
    return true;
}

// Each target channel is the mean of the source's 3 x 3 block around the pixel, cut off at the
// image borders.
bool SoftenImage(TUnionBitmap& source, TUnionBitmap& target)
{
    const int32_t width = source.Width, height = source.Height;
    if (target.Width != width || target.Height != height || source.BitsPerPixel != 24 || target.BitsPerPixel != 24)
        return false;
    const size_t line = size_t(width) * 3;
    std::array<std::vector<uint8_t>, 3> rows;
    for (auto& r : rows)
        r.resize(line);
    if (!source.BeginLineAccess())
        return false;
    // Three buffers are used in rotation: loading row 6 replaces row 3 and leaves 4, 5 and 6, just
    // what row 5 needs.
    const auto load = [&](int32_t y) { std::memcpy(rows[size_t(y % 3)].data(), source.ReadLine(y), line); };
    load(0);
    if (height > 1)
        load(1);
    if (!target.BeginLineAccess()) {
        source.EndLineAccess();
        return false;
    }
    for (int32_t y = 0; y < height; ++y) {
        // Rows 0 and 1 were loaded before the loop, so loading starts with row 2 at y = 1 and ends
        // with the last row.
        if (y + 1 < height && y >= 1)
            load(y + 1);
        uint8_t* out = target.ReadLine(y);
        const int32_t top = std::max(y - 1, 0), bottom = std::min(y + 1, height - 1);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t left = std::max(x - 1, 0), right = std::min(x + 1, width - 1);
            // The divisor is the number of pixels really covered: 4 in a corner, 6 along an edge
            // and 9 inside, for images at least two pixels each way.
            const int n = (bottom - top + 1) * (right - left + 1);
            for (size_t ch = 0; ch < 3; ++ch) {
                int sum = 0;
                for (int32_t yy = top; yy <= bottom; ++yy)
                    for (int32_t xx = left; xx <= right; ++xx)
                        sum += rows[size_t(yy % 3)][size_t(xx) * 3 + ch];
                out[size_t(x) * 3 + ch] = uint8_t(sum / n);
            }
        }
        target.WriteLine(y);
    }
    target.EndLineAccess();
    source.EndLineAccess();
    return true;
}

// Stops as soon as the limit is passed, so limit + 1 means "more than limit", not an exact count:
// with a limit of 16, a row of 500 colours returns 17. A row outside the image, another pixel
// depth or failed line access gives -1.
int CountRowColors(TUnionBitmap& image, int32_t y, int limit)
{
    if (y < 0 || y >= image.Height || image.BitsPerPixel != 24 || !image.BeginLineAccess())
        return -1;
    const uint8_t* row = image.ReadLine(y);
    std::unordered_set<uint32_t> seen;
    for (int32_t x = 0; x < image.Width && int(seen.size()) <= limit; ++x)
        seen.insert(ColorOfPixel(row + size_t(x) * 3));
    image.EndLineAccess();
    return int(seen.size());
}

// When set and returning true, it makes AverageRectColor give up as if line access had failed. It
// is tested before the call because calling an empty std::function throws.
std::function<bool()> GroupingLineReadFails;

// Both corners belong to the rectangle, so equal corners read one pixel. No value means that the
// lines could not be read; a rectangle wholly outside the image, or another pixel depth, returns
// 0, which cannot be told from a black mean.
std::optional<uint32_t> AverageRectColor(TUnionBitmap& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    TClampedRect r = normalised(x0, y0, x1, y1);
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, image.Width - 1);
    r.Bottom = std::min(r.Bottom, image.Height - 1);
    if (r.Left > r.Right || r.Top > r.Bottom || image.BitsPerPixel != 24)
        return 0;
    if ((GroupingLineReadFails && GroupingLineReadFails()) || !image.BeginLineAccess())
        return std::nullopt;
    uint64_t sum[3] = {};
    for (int32_t y = r.Top; y <= r.Bottom; ++y) {
        const uint8_t* row = image.ReadLine(y);
        for (int32_t x = r.Left; x <= r.Right; ++x)
            for (size_t ch = 0; ch < 3; ++ch)
                sum[ch] += row[size_t(x) * 3 + ch];
    }
    image.EndLineAccess();
    const uint64_t n = uint64_t(r.Right - r.Left + 1) * uint64_t(r.Bottom - r.Top + 1);
    const uint8_t mean[3] = { uint8_t(sum[0] / n), uint8_t(sum[1] / n), uint8_t(sum[2] / n) };
    const uint32_t colour = ColorOfPixel(mean);
    // Pure white is never returned: a mean of 255 in all three channels comes back as 0xFEFEFE.
    return colour == 0xFFFFFF ? 0xFEFEFE : colour;
}

// Lists the different colours in the order they are first met, row by row. The right and bottom
// bounds are left out, unlike in AverageRectColor: x from 2 to 5 reads columns 2, 3 and 4. An
// empty list may mean an empty rectangle, only skipped white, another pixel depth or failed line
// access.
std::vector<uint32_t> RectColors(TUnionBitmap& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool skipWhite)
{
    TClampedRect r = normalised(x0, y0, x1, y1);
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, image.Width);
    r.Bottom = std::min(r.Bottom, image.Height);
    std::vector<uint32_t> found;
    if (r.Left >= r.Right || r.Top >= r.Bottom || image.BitsPerPixel != 24 || !image.BeginLineAccess())
        return found;
    std::unordered_set<uint32_t> seen;
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const uint8_t* row = image.ReadLine(y);
        for (int32_t x = r.Left; x < r.Right; ++x) {
            const uint32_t c = ColorOfPixel(row + size_t(x) * 3);
            // White is tested first and so never enters the set; for the others, insert reports
            // whether the colour is new.
            if ((skipWhite && c == 0xFFFFFF) || !seen.insert(c).second)
                continue;
            found.push_back(c);
        }
    }
    image.EndLineAccess();
    return found;
}
