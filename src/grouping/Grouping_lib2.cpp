// The clean-up filters work on a plane of the area (TFilterArea) and write
// back only at the end, so that a refusal leaves the image as it was.
#include "grouping/Grouping_lib2.h"

#include "foundation/StatusProgress.h"
#include "grouping/ColorThinning.h"
#include "grouping/FilterArea.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Both values go to ColorThinning as its last argument: 5 from eraseOutline, 2 from eraseTexture.
constexpr int OutlineIterations = 5, TextureIterations = 2;

// The three progress helpers accept null, because EraseOutLine_WA_IRRE runs without a progress
// display.
void progressMax(TStatusProgress* progress, double maximum)
{
    if (progress)
        progress->SetMax(maximum);
}

void progressAt(TStatusProgress* progress, double position)
{
    if (progress)
        progress->SetPosition(position);
}

void progressDone(TStatusProgress* progress)
{
    if (progress)
        progress->Finish();
}

// The last position of each colour in a list: on equal counts the later
// entry wins, and equal entries always count alike.
std::unordered_map<uint32_t, int> lastPositions(const TGroupingColorList& list)
{
    std::unordered_map<uint32_t, int> at;
    // A repeated colour overwrites its earlier index, so the list A, B, A gives A at 2 and B at 1.
    for (size_t i = 0; i < list.size(); ++i)
        at[list[i]] = int(i);
    return at;
}

// ---- speck clean-up --------------------------------------------------------------------------

// One horizontal run of the colour being cleaned, x1 exclusive.
struct TRun {
    int32_t Y, X0, X1;
};

// Recolours small regions of one colour at a time, directly in the area. Allocate must succeed
// before the first Clean; the scratch is then reused from colour to colour. The area and the
// candidate list are held by reference and must outlive the cleaner, and the list must not be
// empty, because winner indexes its last entry.
class TSpeckCleaner {
public:
    TSpeckCleaner(TFilterArea& area, const TGroupingColorList& candidates, int32_t size)
        : area_(area), candidates_(candidates), at_(lastPositions(candidates)), size_(size)
    {
    }
    // One entry more than there are rows, so that the last row's runs have an end as well.
    bool Allocate() { return Reserve(rowStart_, size_t(area_.Height) + 1) && grow(FirstRuns); }
    // False when the scratch for the colour's runs cannot be had.
    bool Clean(uint32_t colour, TStatusProgress* progress, double base);

private:
    // Must stay above zero, because findRuns grows the scratch by doubling: 4096, 8192, 16384.
    static constexpr size_t FirstRuns = 4096;
    // The four arrays share one run index and so grow together; findRuns checks only the size of
    // runs_ before it writes.
    bool grow(size_t runs)
    {
        return Reserve(runs_, runs) && Reserve(parent_, runs) && Reserve(pixels_, runs) && Reserve(order_, runs);
    }
    // The number of runs, -1 when they do not fit in the scratch that can be had.
    int32_t findRuns(uint32_t colour);
    void joinRows(int32_t y);
    int32_t root(int32_t i);
    void join(int32_t a, int32_t b);
    void recolor(uint32_t colour, const int32_t* first, const int32_t* last, std::vector<std::pair<int, int>>& tally);
    uint32_t winner(const std::vector<std::pair<int, int>>& tally) const;

    TFilterArea& area_;
    const TGroupingColorList& candidates_;
    // Maps a colour to its index in candidates_. Votes are counted by this index, so duplicates in
    // the list share one count.
    std::unordered_map<uint32_t, int> at_;
    // The largest pixel count that is still cleaned: with 4, a region of 4 pixels is recoloured
    // and one of 5 stays.
    int32_t size_;
    std::vector<TRun> runs_;
    // parent_: the run's union-find parent; pixels_: per root, its region's
    // pixel count, or -1 when the region touches the area's outermost ring.
    std::vector<int32_t> parent_, rowStart_, pixels_, order_;
};

int32_t TSpeckCleaner::root(int32_t i)
{
    while (parent_[size_t(i)] != i) {
        // Path halving: each visited run is hung on its grandparent, which keeps later lookups
        // short. In the chain 3, 2, 1, 0 a lookup from 3 sets the parent of 3 to 1, moves to 1 and
        // ends at 0.
        parent_[size_t(i)] = parent_[size_t(parent_[size_t(i)])];
        i = parent_[size_t(i)];
    }
    return i;
}

// The lower index becomes the root, so a region is represented by its first run in scan order.
void TSpeckCleaner::join(int32_t a, int32_t b)
{
    a = root(a);
    b = root(b);
    if (a != b)
        parent_[size_t(std::max(a, b))] = std::min(a, b);
}

int32_t TSpeckCleaner::findRuns(uint32_t colour)
{
    // A packed colour has red in its low byte and blue in bits 16 to 23, while a pixel in the
    // plane is stored as blue, green, red.
    const uint8_t b = uint8_t(colour >> 16), g = uint8_t(colour >> 8), r = uint8_t(colour);
    int32_t n = 0;
    for (int32_t y = 0; y < area_.Height; ++y) {
        // A row without runs gets the same start as the row after it, which joinRows reads as an
        // empty range.
        rowStart_[size_t(y)] = n;
        const uint8_t* p = area_.Pixel(0, y);
        // A pixel outside the work area is not a member even if its colour matches, so the mask's
        // edge cuts a run in two.
        const auto member = [&](int32_t x) {
            return p[3 * x] == b && p[3 * x + 1] == g && p[3 * x + 2] == r && area_.Inside(x, y);
        };
        for (int32_t x = 0; x < area_.Width;) {
            if (!member(x)) {
                ++x;
                continue;
            }
            const int32_t x0 = x;
            while (x < area_.Width && member(x))
                ++x;
            // Room is made before the run is stored. On refusal the -1 makes Clean return false,
            // and filterSpecks then leaves without writing to the image.
            if (size_t(n) == runs_.size() && !grow(2 * runs_.size()))
                return -1;
            runs_[size_t(n)] = { y, x0, x };
            parent_[size_t(n)] = n;
            ++n;
        }
    }
    // Closes the last row, whose end joinRows reads as rowStart_[y + 1].
    rowStart_[size_t(area_.Height)] = n;
    return n;
}

// Joins the runs of row y with those of the row above that touch them,
// corners included.
void TSpeckCleaner::joinRows(int32_t y)
{
    // Needs y of at least 1 and the complete run list from findRuns. Both rows are ordered by x,
    // so one forward walk over the upper row serves all runs of the lower one.
    int32_t a = rowStart_[size_t(y - 1)];
    const int32_t aEnd = rowStart_[size_t(y)], bEnd = rowStart_[size_t(y + 1)];
    for (int32_t i = aEnd; i < bEnd; ++i) {
        const TRun& run = runs_[size_t(i)];
        // X1 is exclusive, so the strict comparison keeps diagonal contact: an upper run 2 to 5
        // ends at pixel 4 and touches a lower run starting at 5, while one with X1 of 4 is passed
        // over for good.
        while (a < aEnd && runs_[size_t(a)].X1 < run.X0)
            ++a;
        // k walks on while a stays, because an upper run may also touch the next run of this row.
        // An upper run starting exactly at run.X1 still touches by a corner.
        for (int32_t k = a; k < aEnd && runs_[size_t(k)].X0 <= run.X1; ++k)
            join(i, k);
    }
}

bool TSpeckCleaner::Clean(uint32_t colour, TStatusProgress* progress, double base)
{
    const int32_t n = findRuns(colour);
    if (n < 0)
        return false;
    // Each colour owns a share of area_.Height on the progress scale, reported at 40, 70 and 100
    // percent of it.
    progressAt(progress, base + 0.4 * area_.Height);
    for (int32_t y = 1; y < area_.Height; ++y)
        joinRows(y);
    // The counts still hold the values of the colour cleaned before.
    for (int32_t i = 0; i < n; ++i)
        pixels_[size_t(i)] = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TRun& run = runs_[size_t(i)];
        const int32_t r = root(i);
        // From here on parent_ holds the final root directly; the selection, the sort and the
        // grouping below read it without calling root.
        parent_[size_t(i)] = r;
        const bool ring = run.Y == 0 || run.Y == area_.Height - 1 || run.X0 == 0 || run.X1 == area_.Width;
        // The -1 is final for the region: a ring run overwrites any count reached so far, and
        // later runs cannot add to it. Runs of 3 pixels, then a ring run, then 2 pixels give -1,
        // not 2. Leaving such regions alone also lets recolor read all eight neighbours without a
        // bounds check.
        if (ring || pixels_[size_t(r)] < 0)
            pixels_[size_t(r)] = -1;
        else
            pixels_[size_t(r)] += run.X1 - run.X0;
    }
    progressAt(progress, base + 0.7 * area_.Height);

    // The runs of the small regions, grouped by region.
    int32_t small = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t count = pixels_[size_t(parent_[size_t(i)])];
        // The test for a positive count drops the regions marked -1, which would otherwise pass as
        // small.
        if (count > 0 && count <= size_)
            order_[size_t(small++)] = i;
    }
    // The runs of a region can be scattered among those of others; sorting by root puts them side
    // by side for the loop below. The order of the regions does not affect the result, since two
    // regions of the same colour never touch and so cannot vote on each other.
    std::stable_sort(order_.begin(), order_.begin() + small,
        [this](int32_t a, int32_t b) { return parent_[size_t(a)] < parent_[size_t(b)]; });
    std::vector<std::pair<int, int>> tally;
    for (int32_t s = 0; s < small;) {
        int32_t e = s + 1;
        while (e < small && parent_[size_t(order_[size_t(e)])] == parent_[size_t(order_[size_t(s)])])
            ++e;
        recolor(colour, order_.data() + s, order_.data() + e, tally);
        s = e;
    }
    progressAt(progress, base + area_.Height);
    return true;
}

// Every neighbour of the region that is not of its colour votes for the
// candidate of its colour; the region takes the winner.
void TSpeckCleaner::recolor(
    uint32_t colour, const int32_t* first, const int32_t* last, std::vector<std::pair<int, int>>& tally)
{
    // The vector is shared by all regions to save allocations, so the votes of the previous one
    // must go first.
    tally.clear();
    // A neighbour votes once for each region pixel it touches, not once in all: above a region of
    // two pixels side by side, the pixel over the left one counts twice. All votes are taken
    // before anything is written, as recoloured pixels would otherwise vote for their new colour.
    for (const int32_t* i = first; i != last; ++i) {
        const TRun& run = runs_[size_t(*i)];
        for (int32_t x = run.X0; x < run.X1; ++x)
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx, ny = run.Y + dy;
                    const uint32_t c = ColorAt(area_.Pixel(nx, ny));
                    // This also skips the region's own pixels, and neighbours outside the work
                    // area have no say.
                    if (c == colour || !area_.Inside(nx, ny))
                        continue;
                    // A neighbour whose colour is not a candidate casts no vote.
                    const auto found = at_.find(c);
                    if (found == at_.end())
                        continue;
                    const auto slot = std::find_if(tally.begin(), tally.end(),
                        [&](const std::pair<int, int>& t) { return t.first == found->second; });
                    if (slot == tally.end())
                        tally.emplace_back(found->second, 1);
                    else
                        ++slot->second;
                }
    }
    const uint32_t to = winner(tally);
    for (const int32_t* i = first; i != last; ++i) {
        const TRun& run = runs_[size_t(*i)];
        for (int32_t x = run.X0; x < run.X1; ++x)
            PutColor(area_.Pixel(x, run.Y), to);
    }
}

// Most votes; the later candidate on equal votes, so a region without any
// vote takes the last one.
uint32_t TSpeckCleaner::winner(const std::vector<std::pair<int, int>>& tally) const
{
    // Every tallied count is at least 1, so any vote beats this default. With votes 4 for
    // candidate 0, 4 for candidate 2 and 3 for candidate 1, the result is candidate 2.
    int best = int(candidates_.size()) - 1, votes = 0;
    for (const auto& [candidate, count] : tally)
        if (count > votes || (count == votes && candidate > best)) {
            best = candidate;
            votes = count;
        }
    return candidates_[size_t(best)];
}

bool filterSpecks(TUnionBitmap& bitmap, const TGroupingColorList& colours, const TGroupingColorList& candidates,
    const VQWorkArea* workArea, TStatusProgress* progress, int32_t size)
{
    TFilterArea area;
    if (!area.Read(bitmap, workArea))
        return false;
    // Nothing to do counts as success. Below 3 pixels in either direction every pixel lies on the
    // outermost ring, so no region could be cleaned; the check for empty candidates protects
    // winner.
    if (size < 1 || candidates.empty() || colours.empty() || area.Width < 3 || area.Height < 3)
        return true;
    // Applies to a masked area only: with size 10, a masked area 8 pixels wide is left as it is,
    // while an unmasked one is still cleaned.
    if (area.Masked() && (area.Width < size || area.Height < size))
        return true;
    TSpeckCleaner cleaner(area, candidates, size);
    if (!cleaner.Allocate())
        return false;
    progressMax(progress, double(area.Height) * double(colours.size()));
    try {
        // The colours are cleaned in list order on the same plane, so the order matters: a speck
        // that takes a colour further down the list is part of that colour's regions when its turn
        // comes.
        for (size_t k = 0; k < colours.size(); ++k)
            if (!cleaner.Clean(colours[k], progress, double(area.Height) * double(k)))
                return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Reached only when every colour went through; the earlier exits drop the plane and leave the
    // bitmap alone.
    const bool written = area.Write(bitmap);
    progressDone(progress);
    return written;
}

// ---- thinning clean-ups ----------------------------------------------------------------------

// The changes of one colour's pass, made on the unchanged area and then
// put in together.
struct TChange {
    int32_t X, Y;
    uint32_t Colour;
};

void applyChanges(TFilterArea& area, const std::vector<TChange>& changes)
{
    // Each list comes from one scan of the area and holds a pixel at most once, so the order of
    // the changes is irrelevant.
    for (const TChange& c : changes)
        PutColor(area.Pixel(c.X, c.Y), c.Colour);
}

// The outline pixel's replacement among the candidates present around it:
// nearest by squared RGB distance, the later candidate on ties. The colour
// itself when fewer than three candidates are present.
uint32_t outlineReplacement(const TFilterArea& area, int32_t x, int32_t y, uint32_t colour,
    const TGroupingColorList& candidates, const std::unordered_map<uint32_t, int>& at)
{
    uint32_t present[9];
    int count = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            if (!area.Inside(x + dx, y + dy))
                continue;
            const uint32_t c = ColorAt(area.Pixel(x + dx, y + dy));
            // Collects each candidate colour once, so the nine cells of the block can never
            // overfill the array.
            if (at.count(c) && std::find(present, present + count, c) == present + count)
                present[count++] = c;
        }
    // The pixel's own colour counts when it is among those found. A black line between red and
    // blue finds three and is replaced; black beside red alone finds two and stays.
    if (count < 3)
        return colour;
    const auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    uint32_t best = colour;
    int64_t bestDistance = INT64_MAX;
    for (uint32_t candidate : candidates) {
        if (candidate == colour || std::find(present, present + count, candidate) == present + count)
            continue;
        int64_t d = 0;
        for (int shift : { 0, 8, 16 }) {
            const int diff = channel(candidate, shift) - channel(colour, shift);
            d += int64_t(diff) * diff;
        }
        // The equality lets the later candidate win: for black, candidates at (10,0,0) and
        // (0,10,0) both have distance 100, and the second is taken.
        if (d <= bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    }
    return best;
}

bool eraseOutline(TUnionBitmap& bitmap, const TGroupingColorList& candidates, uint32_t colour,
    const VQWorkArea* workArea, TStatusProgress* progress)
{
    TFilterArea area;
    if (!area.Read(bitmap, workArea))
        return false;
    const auto at = lastPositions(candidates);
    // A colour that is not a candidate itself is left alone, and the call still succeeds.
    if (!at.count(colour) || area.Width < 3 || area.Height < 3)
        return true;
    std::vector<uint8_t> map;
    if (!Reserve(map, size_t(area.Width) * size_t(area.Height)))
        return false;
    progressMax(progress, 3.0 * area.Height);
    // The map has one byte per pixel. It is marked for the colour, thinned, then passed through
    // ClearInterior; the pixels still nonzero afterwards are the ones considered for replacement.
    MarkColor(area, colour, map);
    if (!ColorThinning(map, area.Width, area.Height, OutlineIterations))
        return false;
    progressAt(progress, area.Height);
    ClearInterior(area, colour, map);
    progressAt(progress, 2.0 * area.Height);
    std::vector<TChange> changes;
    try {
        // The outermost ring is left out, so the 3 x 3 block around each pixel stays within the
        // area.
        for (int32_t y = 1; y < area.Height - 1; ++y) {
            const uint8_t* row = map.data() + size_t(y) * size_t(area.Width);
            for (int32_t x = 1; x < area.Width - 1; ++x)
                if (row[x]) {
                    const uint32_t to = outlineReplacement(area, x, y, colour, candidates, at);
                    if (to != colour)
                        changes.push_back({ x, y, to });
                }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    applyChanges(area, changes);
    const bool written = area.Write(bitmap);
    progressDone(progress);
    return written;
}

// The most frequent list colour of the 5 x 5 block, the later in the list
// on equal counts; the pixel's own colour when fewer than two are present.
uint32_t textureReplacement(
    const TFilterArea& area, int32_t x, int32_t y, uint32_t own, const std::unordered_map<uint32_t, int>& at)
{
    // One slot for each cell of the 5 x 5 block, enough even if all 25 colours differ.
    std::pair<uint32_t, int> counts[25];
    int present = 0;
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) {
            if (!area.Inside(x + dx, y + dy))
                continue;
            const uint32_t c = ColorAt(area.Pixel(x + dx, y + dy));
            if (!at.count(c))
                continue;
            auto* slot = std::find_if(counts, counts + present, [c](const auto& e) { return e.first == c; });
            if (slot == counts + present)
                counts[present++] = { c, 1 };
            else
                ++slot->second;
        }
    // With a single list colour around there is nothing to choose between.
    if (present < 2)
        return own;
    const auto* best = counts;
    // The pixel's own colour competes too and may win, which leaves the pixel unchanged. At 9 to 9
    // the colour with the higher list position wins, whichever was met first in the block.
    for (const auto* e = counts + 1; e != counts + present; ++e)
        if (e->second > best->second || (e->second == best->second && at.at(e->first) > at.at(best->first)))
            best = e;
    return best->first;
}

bool eraseTexture(
    TUnionBitmap& bitmap, const TGroupingColorList& colours, const VQWorkArea* workArea, TStatusProgress* progress)
{
    TFilterArea area;
    if (!area.Read(bitmap, workArea))
        return false;
    // The scan below keeps 3 pixels away from each edge, so 7 x 7 is the smallest area with a
    // pixel to examine, the one at (3, 3).
    if (colours.empty() || area.Width < 7 || area.Height < 7)
        return true;
    std::vector<uint8_t> map;
    if (!Reserve(map, size_t(area.Width) * size_t(area.Height)))
        return false;
    const auto at = lastPositions(colours);
    progressMax(progress, double(area.Height) * double(colours.size()));
    std::vector<TChange> changes;
    try {
        // Within one colour all decisions see the same area, but the changes go in before the next
        // colour is marked, so later colours work on the result of earlier ones.
        for (size_t k = 0; k < colours.size(); ++k) {
            const uint32_t colour = colours[k];
            MarkColor(area, colour, map);
            if (!ColorThinning(map, area.Width, area.Height, TextureIterations))
                return false;
            ClearInterior(area, colour, map);
            // Without this the changes of earlier colours would be applied again and undo later
            // ones.
            changes.clear();
            for (int32_t y = 3; y < area.Height - 3; ++y) {
                const uint8_t* row = map.data() + size_t(y) * size_t(area.Width);
                for (int32_t x = 3; x < area.Width - 3; ++x)
                    if (row[x]) {
                        const uint32_t to = textureReplacement(area, x, y, colour, at);
                        if (to != colour)
                            changes.push_back({ x, y, to });
                    }
            }
            applyChanges(area, changes);
            progressAt(progress, double(area.Height) * double(k + 1));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    const bool written = area.Write(bitmap);
    progressDone(progress);
    return written;
}

} // namespace

// True also covers the cases where there was nothing to clean; false means that the area could not
// be read, scratch memory was refused or the write back failed.
bool FilterBigScale(TUnionBitmap& bitmap, const TGroupingColorList& colours, const TGroupingColorList& candidates,
    const VQWorkArea* workArea, TStatusProgress* progress, int32_t size)
{
    return filterSpecks(bitmap, colours, candidates, workArea, progress, size);
}

// The null work area is what sets this apart from the IRRE variant; both run the same code.
bool EraseOutLine_WA_NONE(TUnionBitmap& bitmap, const TGroupingColorList& candidates, uint32_t colour,
    TStatusProgress* progress)
{
    return eraseOutline(bitmap, candidates, colour, nullptr, progress);
}

bool EraseOutLine_WA_IRRE(TUnionBitmap& bitmap, const TGroupingColorList& candidates, uint32_t colour,
    const VQWorkArea& workArea)
{
    return eraseOutline(bitmap, candidates, colour, &workArea, nullptr);
}

bool EraseOrganization_WA_NONE(TUnionBitmap& bitmap, const TGroupingColorList& colours, TStatusProgress* progress)
{
    return eraseTexture(bitmap, colours, nullptr, progress);
}

bool EraseOrganization_WA_IRRE(TUnionBitmap& bitmap, const TGroupingColorList& colours, const VQWorkArea& workArea,
    TStatusProgress* progress)
{
    return eraseTexture(bitmap, colours, &workArea, progress);
}
