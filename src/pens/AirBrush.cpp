/*
 * Keeps the air brush's colour shares and works out where its drops fall and which pixels they
 * cover. Adding, deleting or moving a boundary in the list ends in Balance, which brings the
 * shares back to a total of 100. For spraying, SprayDropLimit gives the number of drops,
 * SprayDrops scatters them with NormalRandom, SprayDropBox gives each its box, and SprayBoxRow the
 * pixels of one row. NormalRandom keeps a spare number between calls, shared by all callers.
 */
#include "pens/AirBrush.h"

#include "platform/RandomSource.h"

#include <algorithm>
#include <cmath>

// ---- colour list ----------------------------------------------------------------------------

bool AirColorList::Add(uint8_t index)
{
    if (Count() >= MaxEntries)
        return false;
    for (const AirColorEntry& e : Entries)
        if (e.Index == index)
            return false;
    Entries.push_back(AirColorEntry { index, 0, 0 });
    Balance(Count() - 1, false);
    return true;
}

void AirColorList::Delete(int i)
{
    if (i < 0 || i >= Count())
        return;
    Entries.erase(Entries.begin() + i);
    Balance(i, true);
}

void AirColorList::Reset()
{
    // Adding the indices afresh clears every Fixed flag, so the shares become even again while the
    // order stays.
    const std::vector<AirColorEntry> kept = Entries;
    Entries.clear();
    for (const AirColorEntry& e : kept)
        Add(e.Index);
}

// Free entries split what the fixed ones leave; k and removal matter only when all are fixed.
void AirColorList::Balance(int k, bool removal)
{
    const int n = Count();
    if (n == 0)
        return;
    if (n == 1) {
        Entries[0].Share = 100;
        Entries[0].Fixed = 0;
        return;
    }
    int fixedTotal = 0, fixedCount = 0;
    for (const AirColorEntry& e : Entries)
        if (e.Fixed)
            fixedTotal += e.Share, ++fixedCount;
    const int freeCount = n - fixedCount;
    const int rest = 100 - fixedTotal;
    if (freeCount > 0) {
        const int q = rest / freeCount;
        int extra = rest - freeCount * q;
        // Going backwards gives the spare points to the last free entries: three free entries
        // share 100 as 33, 33, 34.
        for (int i = n - 1; i >= 0; --i) {
            if (Entries[size_t(i)].Fixed)
                continue;
            Entries[size_t(i)].Share = q + (extra > 0 ? 1 : 0);
            extra = std::max(0, extra - 1);
        }
        return;
    }
    // Every entry fixed: the rest goes to the entries other than k.
    std::vector<int> takers;
    // After a removal k no longer names the changed entry, so all take part: fixed shares 50 and
    // 30 leave 20 and become 60 and 40.
    for (int i = 0; i < n; ++i)
        if (removal || i != k)
            takers.push_back(i);
    if (takers.empty())
        return;
    const int q = rest / int(takers.size());
    for (int i : takers)
        Entries[size_t(i)].Share += q;
    Entries[size_t(takers.back())].Share += rest - q * int(takers.size());
}

// Moves the boundary between entries b - 1 and b from barPosition to position, in share points,
// and returns where it really ends. The shrinking side gives, its neighbour is the one free entry,
// and Balance hands it the rest. With shares 20, 30, 50, dragging boundary 2 from 50 to 10 stops
// at 20 and leaves 20, 0, 80.
int AirColorList::MoveBoundary(int b, int position, int barPosition)
{
    if (b < 1 || b >= Count() || position == barPosition)
        return position;
    for (AirColorEntry& e : Entries)
        e.Fixed = 1;
    if (position < barPosition) {
        AirColorEntry& giver = Entries[size_t(b - 1)];
        Entries[size_t(b)].Fixed = 0;
        giver.Share -= barPosition - position;
        if (giver.Share <= 0) {
            position -= giver.Share;
            giver.Share = 0;
        }
        Balance(b - 1, false);
    } else {
        AirColorEntry& giver = Entries[size_t(b)];
        Entries[size_t(b - 1)].Fixed = 0;
        giver.Share -= position - barPosition;
        if (giver.Share <= 0) {
            position += giver.Share;
            giver.Share = 0;
        }
        Balance(b, false);
    }
    return position;
}

int AirColorList::ShareLeftOf(int b) const
{
    int total = 0;
    for (int i = 0; i < std::min(b, Count()); ++i)
        total += Entries[size_t(i)].Share;
    return total;
}

int AirColorList::EntryAt(const std::vector<int32_t>& edges, int32_t x) const
{
    // Intervals are half-open, so an entry of zero width is never hit. Any x outside them yields
    // the last entry, or -1 for an empty list.
    for (int i = 0; i + 1 < Count() && size_t(i + 1) < edges.size(); ++i)
        if (edges[size_t(i)] <= x && x < edges[size_t(i + 1)])
            return i;
    return Count() - 1;
}

// ---- normal numbers -------------------------------------------------------------------------

namespace {

struct NormalCache {
    bool Kept = false;
    double Second = 0;
};

NormalCache& normalCache()
{
    static NormalCache cache;
    return cache;
}

} // namespace

// Polar method: each accepted point in the unit circle yields two normal numbers, and the second
// waits for the next call. A point with s = 0 is rejected because the logarithm and division need
// s above 0.
double NormalRandom()
{
    NormalCache& cache = normalCache();
    if (cache.Kept) {
        cache.Kept = false;
        return cache.Second;
    }
    double p = 0, q = 0, s = 0;
    do {
        const double a = platform::Random15() / 32767.0;
        const double b = platform::Random15() / 32767.0;
        p = 2 * a - 1;
        q = 2 * b - 1;
        s = p * p + q * q;
    } while (s <= 0 || s >= 1);
    const double factor = std::sqrt(-2 * std::log(s) / s);
    cache.Second = q * factor;
    cache.Kept = true;
    return p * factor;
}

void ResetNormalRandom()
{
    // Drops the spare number, so the next call draws from the random source again.
    normalCache() = NormalCache {};
}

// ---- drops ----------------------------------------------------------------------------------

double SprayDropLimit(const SprayModel& model)
{
    const double s = std::max(1, model.DropSize);
    return std::sqrt(std::max(0.0, model.Density)) * 150.0 / (s * s);
}

void SprayDrops(std::vector<SprayDrop>& out, const SprayModel& model, int32_t cx, int32_t cy, int32_t radius,
    double limit)
{
    if (radius < 1)
        radius = 1;
    const double spread = radius / (model.Concentration * 0.4 + 1);
    // The limit may be fractional and is rounded up by this test: density 4 and drop size 3 give
    // 33.3, hence 34 drops.
    for (int32_t drawn = 0; drawn < limit; ++drawn) {
        int32_t gx = 0, gy = 0;
        do {
            gx = int32_t(NormalRandom() * spread);
            gy = int32_t(NormalRandom() * spread);
        } while (std::abs(gx) >= radius || std::abs(gy) >= radius || std::sqrt(double(gx) * gx + double(gy) * gy) >= radius);
        const int32_t j = platform::Random15() % (std::max(0, model.Irregularity) + 1);
        const bool larger = platform::Random15() % 2 == 0;
        out.push_back(SprayDrop { cx + gx, cy + gy, std::max(1, model.DropSize + (larger ? j : -j)) });
    }
}

// Right and Bottom are exclusive. For sizes 2 and 4 the parity of X picks one of two boxes, for
// example 2 x 1 or 1 x 2 pixels.
SprayBox SprayDropBox(const SprayDrop& drop)
{
    const int32_t x = drop.X, y = drop.Y, k = drop.Size;
    const bool odd = (x & 1) != 0;
    switch (k) {
    case 1:
        return { x, y, x + 1, y + 1 };
    case 2:
        return odd ? SprayBox { x - 1, y, x + 1, y + 1 } : SprayBox { x, y - 1, x + 1, y + 1 };
    case 3:
        return { x - 1, y - 1, x + 1, y + 1 };
    case 4:
        return odd ? SprayBox { x - 1, y - 2, x + 2, y + 1 } : SprayBox { x - 2, y - 1, x + 1, y + 2 };
    case 5:
        return { x - 2, y - 2, x + 2, y + 2 };
    default:
        return { x - (k - 3), y - (k - 3), x + k - 3, y + k - 3 };
    }
}

void SprayBoxRow(const SprayBox& box, int32_t y, int32_t& first, int32_t& last)
{
    // First above last marks an empty row; otherwise last is inclusive.
    first = 1, last = 0;
    if (y < box.Top || y >= box.Bottom || box.Left >= box.Right)
        return;
    const int32_t w = box.Right - box.Left, h = box.Bottom - box.Top;
    if (w <= 3 || h <= 3) {
        first = box.Left, last = box.Right - 1;
        return;
    }
    // The ellipse through the pixel centres of the box.
    const double rx = w / 2.0, ry = h / 2.0;
    const double cx = box.Left + rx, dy = (y + 0.5 - (box.Top + ry)) / ry;
    const double half = rx * std::sqrt(std::max(0.0, 1 - dy * dy));
    // In a 6 x 6 box at 0, 0, row 0 has a half width of about 1.66 around 3 and covers pixels 1 to
    // 4.
    first = std::max(box.Left, int32_t(std::lround(cx - half)));
    last = std::min(box.Right - 1, int32_t(std::lround(cx + half)) - 1);
}
