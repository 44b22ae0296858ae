// Line mode: despeckle, thin to a one-pixel skeleton, number the skeleton
// pixels by their branches, collect branch points and corners as split
// points, then trace open lines and closed rings. The run works on a copy
// of the tracer's image; the caller's image is never changed.
#include "vectorizer/ImageVectorizer.h"
#include "vectorizer/VectorizerDirections.h"
#include "vectorizer/VectorizerPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <emmintrin.h>
#include <exception>
#include <type_traits>
#include <utility>
#include <vector>

using vectorizer::StepX;
using vectorizer::StepY;

namespace {

// Neighbours clockwise from above: N0 (x, y-1), N1 (x+1, y-1), .. N7 (x-1, y-1).
constexpr int RingX[8] = { 0, 1, 1, 1, 0, -1, -1, -1 };
constexpr int RingY[8] = { -1, -1, 0, 1, 1, 1, 0, -1 };
constexpr int FirstPassLimit = 20;

double share(int y, int h)
{
    return h > 1 ? double(y) / double(h - 1) : 0.0;
}

// Transitions from background to ink once round the 8 neighbours; ink()
// says whether a neighbour is ink.
template <typename Ink>
int branchNumber(int x, int y, Ink ink)
{
    int transitions = 0;
    bool previous = ink(x + RingX[0], y + RingY[0]);
    for (int k = 1; k <= 8; ++k) {
        const bool current = ink(x + RingX[k % 8], y + RingY[k % 8]);
        if (!previous && current)
            ++transitions;
        previous = current;
    }
    return transitions;
}

// branchNumber by the neighbours N0..N7 as bits 0..7.
const std::array<uint8_t, 256> Transitions = [] {
    std::array<uint8_t, 256> table {};
    for (unsigned code = 0; code < 256; ++code)
        table[code] = uint8_t(branchNumber(0, 0, [&](int nx, int ny) {
            for (int k = 0; k < 8; ++k)
                if (RingX[k] == nx && RingY[k] == ny)
                    return ((code >> k) & 1u) != 0;
            return false;
        }));
    return table;
}();

__m128i loadWords(const uint64_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The pixels a thinning pass may remove, by their neighbours N0..N7 (the
// centre not yet taken in): at least two of n set, at least two clear,
// exactly one background-to-ink step, and the roles' test.
uint64_t thinnable(const uint64_t (&n)[8], const int roles[4])
{
    uint64_t set1 = 0, set2 = 0, clear1 = 0, clear2 = 0, step1 = 0, step2 = 0;
    for (int k = 0; k < 8; ++k) {
        set2 |= set1 & n[k];
        set1 |= n[k];
        clear2 |= clear1 & ~n[k];
        clear1 |= ~n[k];
        const uint64_t step = ~n[k] & n[(k + 1) % 8];
        step2 |= step1 & step;
        step1 |= step;
    }
    const uint64_t role = ~n[roles[0]] | ~n[roles[1]] | (~n[roles[2]] & ~n[roles[3]]);
    return set2 & clear2 & step1 & ~step2 & role;
}

// The same for two words side by side.
__m128i thinnable(const __m128i (&n)[8], const int roles[4])
{
    const __m128i ones = _mm_set1_epi32(-1);
    __m128i set1 = _mm_setzero_si128(), set2 = set1, clear1 = set1, clear2 = set1, step1 = set1, step2 = set1;
    for (int k = 0; k < 8; ++k) {
        const __m128i off = _mm_xor_si128(n[k], ones);
        set2 = _mm_or_si128(set2, _mm_and_si128(set1, n[k]));
        set1 = _mm_or_si128(set1, n[k]);
        clear2 = _mm_or_si128(clear2, _mm_and_si128(clear1, off));
        clear1 = _mm_or_si128(clear1, off);
        const __m128i step = _mm_andnot_si128(n[k], n[(k + 1) % 8]);
        step2 = _mm_or_si128(step2, _mm_and_si128(step1, step));
        step1 = _mm_or_si128(step1, step);
    }
    const __m128i role = _mm_xor_si128(
        _mm_and_si128(_mm_and_si128(n[roles[0]], n[roles[1]]), _mm_or_si128(n[roles[2]], n[roles[3]])), ones);
    return _mm_and_si128(_mm_and_si128(_mm_and_si128(set2, clear2), _mm_andnot_si128(step2, step1)), role);
}

// Calls f(x) for each set bit x below end of row y, left to right.
template <typename Bits, typename F>
void forEachInk(const Bits& bits, int y, int end, F&& f)
{
    const uint64_t* words = bits.Bits.data() + size_t(y) * size_t(bits.Words);
    for (int i = 0; i < bits.Words && 64 * i < end; ++i)
        for (uint64_t word = words[i]; word; word &= word - 1) {
            const int x = 64 * i + __builtin_ctzll(word);
            if (x >= end)
                return;
            f(x);
        }
}

} // namespace

void ImageVectorizer::VectorizeLines()
{
    ModeFlag = 0;
    TVectorizerImage image = image_;
    try {
        runLines(image);
    } catch (const std::exception&) {
        abortLines(vzRunFailed);
    }
    JunctionList.clear();
}

void ImageVectorizer::abortLines(TVectorizerText item)
{
    if (hooks_.Warning)
        hooks_.Warning(Strings.GetString(item));
}

void ImageVectorizer::runLines(TVectorizerImage& image)
{
    const int w = image.Width, h = image.Height;
    bool firstObject = true;
    DespeckleLimit = 5;
    BranchCount = 0;

    title("Vectorizing Stage 1");
    progress(0);
    // The ink, a bit per pixel; after the thinning, the skeleton.
    InkBits skeleton(w, h), removed(w, h);
    despeckle(image, skeleton);

    title("Vectorizing Stage 2");
    title("Vectorizing Stage 3");
    if (!thin(image, skeleton, removed))
        return;

    progress(0.2);
    SkeletonColours colours(skeleton, Background);
    detectThinnedCorners(image, skeleton, removed, colours);
    title("Vectorizing Stage 4");
    progress(0.3);
    // From here on the thinned image is read only for the colours of
    // skeleton pixels, kept apart as the corners were found: the image's
    // memory becomes the work map.
    TVectorizerImage work = std::move(image);
    work.BitsPerPixel = 8;
    work.Stride = w;
    work.Bits.resize(size_t(w) * size_t(std::max(h, 0)));
    std::fill(work.Bits.begin(), work.Bits.end(), uint8_t(0));
    title("Vectorizing Stage 5");
    findBranchPoints(skeleton, work);

    title("Vectorizing Stage 6");
    traceOpenLines(colours, skeleton, work, firstObject);
    title("Vectorizing Stage 7");
    // Only the marks of the outside area in the work map are wanted.
    if (w > 0 && h > 0)
        floodEmptyArea(0, 0, work, [](int, int, uint8_t) { });
    title("Vectorizing Stage 8");
    progress(0.7);
    traceRings(colours, work, firstObject);
}

// The pinhole fill, then the clean-up; ink receives the packed map of the
// ink left. In one sweep: row y is cleaned once the pinholes of rows up to
// y + 4 are filled (the clean-up at row y reads no further), while rows
// from y + 3 on are as the pinhole fill left them (a region of fewer than
// five pixels seeded at y reaches three rows up and down). A row's ink is
// taken once no later seed can reach it, four rows behind.
void ImageVectorizer::despeckle(TVectorizerImage& image, InkBits& ink)
{
    const int w = image.Width, h = image.Height;
    const bool bytes = image.BitsPerPixel == 8 && Background >= 0 && Background < 256;
    // Pinholes row by row in the sweep for palette images; a whole pass first otherwise.
    int filled = 0;  // rows up to this one have their pinholes filled
    auto fillUpTo = [&](int last) {
        for (; filled < std::min(last, h - 3); ++filled)
            fillPinholeRow8(image, filled + 1, uint8_t(Background));
    };
    if (!bytes)
        FillPinholes(image);
    int inked = 0;  // rows below this one have their ink taken
    auto inkUpTo = [&](int last) {
        vectorizer::WithPixels(image.BitsPerPixel, [&](auto px) {
            for (; inked <= std::min(last, h - 1); ++inked)
                inkRow(px, image, inked, ink);
        });
    };
    // Only whether a background region is below the despeckle limit
    // matters, and filling one region with ink leaves every other region as
    // it was: so each seed counts its region only up to the limit, instead
    // of counting (and marking) whole regions once.
    TVectorizerImage unused;
    vectorizer::WithPixels(image.BitsPerPixel, [&](auto px) {
        for (int y = 0; y <= h - 2; ++y) {
            if (bytes)
                fillUpTo(y + 4);
            inkUpTo(y - 4);
            // Read afresh at every step: a fill may have painted the row.
            const uint8_t* row = image.Row(y);
            auto visit = [&](int x) {
                if (px.Get(row, x - 1) == Background || px.Get(row, x) != Background)
                    return;
                LastFloodCount = countBackgroundUpTo(px, x, y, image, DespeckleLimit);
                if (LastFloodCount > 0 && LastFloodCount < DespeckleLimit)
                    FloodRegion(x, y, image, unused, 1);
            };
            if (!bytes) {
                for (int x = 1; x <= w - 2; ++x)
                    visit(x);
            } else {
                // Only the first background pixel after a run of ink can
                // start a region: jump over background runs and ink runs,
                // reading the row afresh after each fill.
                for (int x = 1; x <= w - 2;) {
                    const int ink = vectorizer::SkipByte(row, x - 1, w - 2, uint8_t(Background));
                    if (ink >= w - 2)
                        break;
                    x = vectorizer::FindByte(row, ink + 1, w - 1, uint8_t(Background));
                    if (x > w - 2)
                        break;
                    visit(x);
                    ++x;
                }
            }
            progress(0.1 * share(y, h));
        }
    });
    if (bytes)
        fillUpTo(h);
    inkUpTo(h - 1);
}

// The pixels of the 4-connected background region of (x, y), or limit when
// it has limit pixels or more.
template <typename Pixels>
int ImageVectorizer::countBackgroundUpTo(Pixels px, int x, int y, const TVectorizerImage& image, int limit) const
{
    const int w = image.Width, h = image.Height;
    const uint8_t* row = image.Row(y);
    // Most seeds start a run of background as long as the limit.
    if (x + limit <= w) {
        int run = 0;
        while (run < limit && px.Get(row, x + run) == Background)
            ++run;
        if (run == limit)
            return limit;
    }
    // A search of the region pixel by pixel, stopped at the limit.
    std::vector<std::pair<int, int>> found { { x, y } };
    auto add = [&](int nx, int ny) {
        if (std::find(found.begin(), found.end(), std::make_pair(nx, ny)) == found.end())
            found.emplace_back(nx, ny);
    };
    for (size_t next = 0; next < found.size() && int(found.size()) < limit; ++next) {
        const auto [fx, fy] = found[next];
        for (int d = 0; d < 4 && int(found.size()) < limit; ++d) {
            static constexpr int Dx[4] = { 1, -1, 0, 0 }, Dy[4] = { 0, 0, 1, -1 };
            const int nx = fx + Dx[d], ny = fy + Dy[d];
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && px.Get(image.Row(ny), nx) == Background)
                add(nx, ny);
        }
    }
    return std::min(int(found.size()), limit);
}

// Parallel thinning in two alternating sub-passes on a packed map of the
// ink. The image itself is left as it is: removed gathers the pixels the
// thinning takes away, and ink is left as the skeleton.
// Row y of the packed map of the ink: the pixels that are not background.
template <typename Pixels>
void ImageVectorizer::inkRow(Pixels px, const TVectorizerImage& image, int y, InkBits& ink) const
{
    const int w = image.Width;
    const uint8_t* row = image.Row(y);
    uint64_t* out = ink.Row(y);
    int x = 0;
    if constexpr (std::is_same_v<Pixels, vectorizer::Pixels8>) {
        if (Background >= 0 && Background < 256) {
            const __m128i bg = _mm_set1_epi8(char(Background));
            for (; x + 16 <= w; x += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const uint64_t inkBits = ~uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, bg)))) & 0xFFFFu;
                out[x >> 6] |= inkBits << (x & 63);
            }
        }
    }
    for (; x < w; ++x)
        if (px.Get(row, x) != Background)
            out[x >> 6] |= uint64_t(1) << (x & 63);
}

// ink: the packed map of the ink after the clean-up.
bool ImageVectorizer::thin(TVectorizerImage& image, InkBits& ink, InkBits& removed)
{
    const int w = image.Width, h = image.Height;
    // Pixel (1, 1) is the first the first pass meets, if it is ink.
    if (w >= 4 && h >= 4 && ink.Test(1, 1)) {
        abortLines(vzStartPixelSet);
        return false;
    }
    // Which words of each row lost pixels in the last three passes.
    ThinningChanges changes(ink);
    bool f1 = true, f2 = true, retried = false, asked = false;
    int passes = 0, limit = FirstPassLimit;
    int roles[4] = { 2, 4, 0, 6 };
    while (f1 || f2) {
        ++passes;
        const bool changed = thinningPass(ink, roles, removed, changes, passes);
        if (roles[0] == 2) {
            f1 = changed;
            roles[0] = 0, roles[1] = 6, roles[2] = 2, roles[3] = 4;
        } else {
            f2 = changed;
            roles[0] = 2, roles[1] = 4, roles[2] = 0, roles[3] = 6;
        }
        if (passes > limit) {
            if (!asked) {
                asked = true;
                if (!hooks_.AskRetry || !hooks_.AskRetry(Strings.GetString(vzTooManyPasses)))
                    return false;
                retried = true;
            }
            limit *= 2;
        }
        progress(0.1 + (retried ? 0.0002 : 0.001) * (passes - 1));
    }
    ThinningPasses = passes;
    return true;
}

// One sub-pass, 64 pixels at a time: an ink pixel in columns 1 .. w - 3 of
// rows 1 .. h - 3 goes when 2 to 6 of its neighbours N0..N7 are ink, there is
// one background-to-ink step round them, and N(roles[0]) or N(roles[1]) is
// background or both N(roles[2]) and N(roles[3]) are. All are judged on the
// map as it was before the pass: a row's removals are made once the row
// below has been judged, the row kept as it was for it. Returns whether any
// pixel went; removed gathers every pixel gone.
//
// A pass judges pixels as the pass two before it did (the roles are the
// same) unless rows next to them changed since: a row is judged only when
// it or a row next to it lost pixels in one of the last two passes.
bool ImageVectorizer::thinningPass(InkBits& ink, const int roles[4], InkBits& removed, ThinningChanges& changes,
    int pass)
{
    const int w = ink.Width, h = ink.Height, words = ink.Words;
    if (w < 4 || h < 4)
        return false;
    // Bit k of word i is column 64 i + k.
    auto inRange = [&](int i) {
        uint64_t mask = ~uint64_t(0);
        if (i == 0)
            mask &= ~uint64_t(1);
        const int last = w - 3;  // the last column taken
        if (last < 64 * i + 63)
            mask &= last < 64 * i ? 0 : ~uint64_t(0) >> (63 - (last - 64 * i));
        return mask;
    };
    const size_t rowWords = static_cast<size_t>(words);
    std::vector<uint64_t> ranges(rowWords);
    for (int i = 0; i < words; ++i)
        ranges[size_t(i)] = inRange(i);
    std::vector<uint64_t> out(rowWords, 0);
    std::vector<uint64_t> kept[2] = { std::vector<uint64_t>(rowWords, 0), std::vector<uint64_t>(rowWords, 0) };
    bool changed = false;
    changes.Begin(pass);
    std::vector<uint64_t> active(size_t(changes.Words), ~uint64_t(0));
    auto judged = [&](int i) { return (active[size_t(i >> 6)] >> (i & 63)) & 1u; };
    const uint64_t* above = ink.Row(0);
    for (int y = 1; y <= h - 3; ++y) {
        uint64_t* row = ink.Row(y);
        const uint64_t* below = ink.Row(y + 1);
        if (pass > 2)
            changes.Active(y, active);
        bool any = false;
        if (changes.AnyActive(active)) {
            auto scalar = [&](int i) {
                const uint64_t centre = judged(i) ? row[i] & ranges[size_t(i)] : 0;
                if (!centre) {
                    out[size_t(i)] = 0;
                    return;
                }
                // Neighbour x + 1 comes down from the next word, x - 1 up from the last.
                auto east = [&](const uint64_t* r) { return (r[i] >> 1) | (i + 1 < words ? r[i + 1] << 63 : 0); };
                auto west = [&](const uint64_t* r) { return (r[i] << 1) | (i > 0 ? r[i - 1] >> 63 : 0); };
                const uint64_t n[8] = { above[i], east(above), east(row), east(below), below[i], west(below),
                    west(row), west(above) };
                out[size_t(i)] = centre & thinnable(n, roles);
                any |= out[size_t(i)] != 0;
            };
            // Inner words two at a time; their neighbours' words are all in the row.
            auto pair = [&](int i) {
                if (!judged(i) && !judged(i + 1)) {
                    out[size_t(i)] = out[size_t(i + 1)] = 0;
                    return;
                }
                const __m128i centre = _mm_and_si128(loadWords(row + i), loadWords(ranges.data() + i));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(centre, _mm_setzero_si128())) == 0xFFFF) {
                    out[size_t(i)] = out[size_t(i + 1)] = 0;
                    return;
                }
                auto east = [&](const uint64_t* r) {
                    return _mm_or_si128(_mm_srli_epi64(loadWords(r + i), 1), _mm_slli_epi64(loadWords(r + i + 1), 63));
                };
                auto west = [&](const uint64_t* r) {
                    return _mm_or_si128(_mm_slli_epi64(loadWords(r + i), 1), _mm_srli_epi64(loadWords(r + i - 1), 63));
                };
                const __m128i n[8] = { loadWords(above + i), east(above), east(row), east(below), loadWords(below + i),
                    west(below), west(row), west(above) };
                const __m128i gone = _mm_and_si128(centre, thinnable(n, roles));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + i), gone);
                any |= _mm_movemask_epi8(_mm_cmpeq_epi8(gone, _mm_setzero_si128())) != 0xFFFF;
            };
            int i = 0;
            scalar(i++);
            for (; i + 1 <= words - 2; i += 2)
                pair(i);
            for (; i < words; ++i)
                scalar(i);
        }
        if (!any) {
            above = row;
            continue;
        }
        // The row below is judged against this row as it was.
        std::vector<uint64_t>& copy = kept[size_t(y & 1)];
        std::copy_n(row, rowWords, copy.data());
        uint64_t* all = removed.Row(y);
        for (int i = 0; i < words; ++i) {
            row[i] &= ~out[size_t(i)];
            all[i] |= out[size_t(i)];
            if (out[size_t(i)])
                changes.Mark(y, i);
        }
        changed = true;
        above = copy.data();
    }
    return changed;
}

int32_t ImageVectorizer::SkeletonColours::At(int x, int y) const
{
    if (!Skeleton.Test(x, y))
        return Background;
    const size_t word = size_t(y) * size_t(Skeleton.Words) + size_t(x >> 6);
    const uint64_t below = Skeleton.Bits[word] & ((uint64_t(1) << (x & 63)) - 1);
    return Values[Ranks[word] + uint32_t(__builtin_popcountll(below))];
}

// The skeleton pixels of rows 0 .. h - 2 and columns 0 .. w - 2 take their
// branch numbers in the work map (pixels outside the image are not ink);
// those above 2 become split points, in raster order.
void ImageVectorizer::findBranchPoints(const InkBits& skeleton, TVectorizerImage& work)
{
    const int w = skeleton.Width, h = skeleton.Height, words = skeleton.Words;
    SplitList.clear();
    const std::vector<uint64_t> none(size_t(words), 0);
    for (int y = 0; y <= h - 2; ++y) {
        const uint64_t* above = y > 0 ? skeleton.Bits.data() + size_t(y - 1) * size_t(words) : none.data();
        const uint64_t* row = skeleton.Bits.data() + size_t(y) * size_t(words);
        const uint64_t* below = row + words;
        uint8_t* out = work.Row(y);
        for (int i = 0; i < words && 64 * i < w - 1; ++i) {
            uint64_t centre = row[i];
            if (64 * i + 63 >= w - 1)
                centre &= ~uint64_t(0) >> (63 - (w - 2 - 64 * i));
            if (!centre)
                continue;
            // Neighbour x + 1 comes down from the next word, x - 1 up from
            // the last; outside the image nothing is ink.
            auto east = [&](const uint64_t* r) { return (r[i] >> 1) | (i + 1 < words ? r[i + 1] << 63 : 0); };
            auto west = [&](const uint64_t* r) { return (r[i] << 1) | (i > 0 ? r[i - 1] >> 63 : 0); };
            const uint64_t n[8] = { above[i], east(above), east(row), east(below), below[i], west(below), west(row),
                west(above) };
            for (; centre; centre &= centre - 1) {
                const int bit = __builtin_ctzll(centre);
                unsigned code = 0;
                for (int k = 0; k < 8; ++k)
                    code |= unsigned((n[k] >> bit) & 1u) << k;
                const int x = 64 * i + bit;
                out[x] = Transitions[code];
                if (out[x] > 2)
                    SplitList.push_back({ double(x), double(y) });
            }
        }
    }
    BranchCount = int32_t(SplitList.size());
    for (const tagDPOINT& corner : JunctionList) {
        const bool near = std::any_of(SplitList.begin(), SplitList.end(), [&](const tagDPOINT& s) {
            return std::fabs(s.x - corner.x) < 5 && std::fabs(s.y - corner.y) < 5;
        });
        if (!near)
            SplitList.push_back(corner);
    }
}

// Every line starts at a work value of 1. Those lie on the skeleton, and
// the walks only lower or clear values of skeleton pixels (or raise one
// that is set), so the search visits skeleton pixels only, reading each
// value afresh.
void ImageVectorizer::traceOpenLines(
    const SkeletonColours& colours, const InkBits& skeleton, TVectorizerImage& work, bool& firstObject)
{
    const int w = work.Width, h = work.Height;
    for (int y = 0; y <= h - 2; ++y) {
        const uint8_t* row = work.Row(y);
        forEachInk(skeleton, y, w - 1, [&](int x) {
            if (row[x] == 1)
                WalkLine(x, y, firstObject, PixelToColorRef(colours.At(x, y)), work);
        });
        progress(0.6 + 0.1 * share(y, h));
    }
}

void ImageVectorizer::WalkLine(int x, int y, bool& firstObject, uint32_t colour, TVectorizerImage& work)
{
    auto at = [&](int px, int py) -> uint8_t* { return work.Contains(px, py) ? work.Row(py) + px : nullptr; };
    auto addPoint = [&](int px, int py) { Approximator.AddPoint({ px + 0.5, py + 0.5 }); };
    auto emitPath = [&] { EmitLine(colour, 1, firstObject, false); };
    static constexpr int Blocks[4][4] = { { 2, 3, 4, 3 }, { 0, 1, 2, 1 }, { 4, 5, 6, 5 }, { 0, 6, 7, 7 } };
    int r = 3;
    for (;;) {
        bool set[8];
        int count = 0;
        for (int d = 0; d < 8; ++d) {
            const uint8_t* p = at(x + StepX[d], y + StepY[d]);
            set[d] = p && *p != 0;
            count += set[d];
        }
        if (count >= 7) {
            *at(x, y) = 0;
            Approximator.Clear();
            return;
        }
        for (const auto& block : Blocks) {
            if (set[block[0]] && set[block[1]] && set[block[2]]) {
                *at(x, y) = 0;
                addPoint(x, y);
                ++*at(x + StepX[block[3]], y + StepY[block[3]]);
                emitPath();
                return;
            }
        }
        const bool even = r % 2 == 0;
        int next = -1;
        for (int i = 0; i < 4 && next < 0; ++i) {
            const int d = (r + (even ? 2 : 3) + 2 * i) % 8;
            if (set[d])
                next = d;
        }
        for (int i = 0; i < 4 && next < 0; ++i) {
            const int d = (r + (even ? 3 : 2) + 2 * i) % 8;
            if (set[d])
                next = d;
        }
        if (next < 0) {
            emitPath();
            return;
        }
        *at(x, y) = 0;
        addPoint(x, y);
        x += StepX[next];
        y += StepY[next];
        r = (next + 4) % 8;
        uint8_t& value = *at(x, y);
        if (value == 1 || value > 2) {
            --value;
            addPoint(x, y);
            emitPath();
            return;
        }
    }
}

void ImageVectorizer::FloodEmptyArea(int x, int y, TVectorizerImage& target, TVectorizerImage& work)
{
    floodEmptyArea(x, y, work, [&](int px, int py, uint8_t v) { target.Row(py)[px] = v; });
}

// put(x, y, value) receives the ring pixels; the bounds of those put are
// kept for the ring's thinning and walk.
template <typename Put>
void ImageVectorizer::floodEmptyArea(int x, int y, TVectorizerImage& work, Put put)
{
    const int w = work.Width, h = work.Height;
    targetLeft_ = w, targetTop_ = h, targetRight_ = -1, targetBottom_ = -1;
    auto copy = [&](int px, int py) {
        const uint8_t v = work.Row(py)[px];
        if (v == 0)
            return;
        put(px, py, v);
        targetLeft_ = std::min(targetLeft_, px), targetRight_ = std::max(targetRight_, px);
        targetTop_ = std::min(targetTop_, py), targetBottom_ = std::max(targetBottom_, py);
    };
    // The stop pixel of a span and the pixels above and below it that are not 1.
    auto copyEnd = [&](int px, int py) {
        copy(px, py);
        for (const int ny : { py - 1, py + 1 })
            if (ny >= 0 && ny < h && work.Row(ny)[px] != 1)
                copy(px, ny);
    };
    std::vector<std::pair<int, int>> stack { { x, y } };
    // Over columns from .. to - 1 of the row next to a span: the pixels
    // above 1 are ring pixels, and each run of 0s is pushed once.
    auto lookAt = [&](int ny, int from, int to) {
        if (ny < 0 || ny >= h)
            return;
        const uint8_t* next = work.Row(ny);
        // Runs of 1 are passed over; every other value is a ring pixel or
        // the start of a run of 0s.
        for (int c = vectorizer::SkipByte(next, from, to, 1); c < to; c = vectorizer::SkipByte(next, c, to, 1)) {
            if (next[c] == 0) {
                stack.emplace_back(c, ny);
                c = vectorizer::SkipZeros(next, c, to);
            } else {
                copy(c, ny);
                ++c;
            }
        }
    };
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        uint8_t* row = work.Row(sy);
        if (row[sx] == 1)
            continue;
        int left = sx;
        while (left >= 0 && row[left] == 0)
            --left;
        if (left >= 0)
            copyEnd(left, sy);
        const int c = vectorizer::SkipZeros(row, left + 1, w);
        std::fill(row + left + 1, row + c, uint8_t(1));
        lookAt(sy - 1, left + 1, c);
        lookAt(sy + 1, left + 1, c);
        if (c < w)
            copyEnd(c, sy);
    }
}

void ImageVectorizer::ThinRing(TVectorizerImage& ring, int x0, int y0)
{
    thinRing(ring, { 0, 0, ring.Width, ring.Height }, x0, y0);
}

int ImageVectorizer::thinRing(TVectorizerImage& map, const RingBox& box, int x0, int y0)
{
    int removed = 0;
    const int w = box.ImageWidth, h = box.ImageHeight;
    const int ox = box.OriginX, oy = box.OriginY;
    // Only set pixels change, and all of them lie in the bounds last written.
    const int top = std::max(1, targetTop_), bottom = std::min(h - 3, targetBottom_);
    const int left = std::max(1, targetLeft_), right = std::min(w - 3, targetRight_);
    for (int y = top; y <= bottom; ++y) {
        uint8_t* above = map.Row(y - 1 - oy);
        uint8_t* row = map.Row(y - oy);
        uint8_t* below = map.Row(y + 1 - oy);
        // Removals are seen at once by the pixels after them, so each search
        // reads the row as it is now.
        for (int m = vectorizer::SkipZeros(row, left - ox, right - ox + 1); m <= right - ox;
             m = vectorizer::SkipZeros(row, m + 1, right - ox + 1)) {
            const int x = m + ox;
            const bool up = above[m], upRight = above[m + 1], upLeft = above[m - 1];
            const bool l = row[m - 1], r = row[m + 1];
            const bool down = below[m], downLeft = below[m - 1], downRight = below[m + 1];
            if ((upRight && up && l && downLeft) || (r && up && upLeft && downRight)
                || (upLeft && l && down && downRight) || (r && upRight && downLeft && down)) {
                row[m] = 0;
                ++removed;
                if (x == x0 && y == y0)
                    StartRemoved = 1;
            }
        }
    }
    return removed;
}

void ImageVectorizer::WalkRing(int x0, int y0, const TVectorizerImage& ring)
{
    walkRing(ring, { 0, 0, ring.Width, ring.Height }, x0, y0);
}

void ImageVectorizer::walkRing(const TVectorizerImage& map, const RingBox& box, int x0, int y0, int64_t pixels)
{
    auto at = [&](int px, int py) -> uint8_t {
        const int lx = px - box.OriginX, ly = py - box.OriginY;
        return map.Contains(lx, ly) ? map.Row(ly)[lx] : 0;
    };
    // The walk marks nothing: it ends at its start, at a dead end, or after
    // as many steps as the ring has pixels (counted here unless known).
    if (pixels < 0) {
        pixels = 0;
        const int fromX = std::max({ 0, targetLeft_, box.OriginX });
        const int toX = std::min({ box.ImageWidth - 1, targetRight_, box.OriginX + map.Width - 1 });
        const int bottom = std::min({ box.ImageHeight - 1, targetBottom_, box.OriginY + map.Height - 1 });
        for (int y = std::max({ 0, targetTop_, box.OriginY }); y <= bottom; ++y) {
            const uint8_t* row = map.Row(y - box.OriginY);
            const int from = fromX - box.OriginX, end = toX + 1 - box.OriginX;
            for (int x = vectorizer::SkipZeros(row, from, end); x < end; x = vectorizer::SkipZeros(row, x + 1, end))
                ++pixels;
        }
    }
    int x = x0, y = y0, r = 3;
    for (int64_t steps = 0; steps <= pixels; ++steps) {
        Approximator.AddPoint({ x + 0.5, y + 0.5 });
        int next = -1;
        for (int i = 2; i <= 7; ++i) {
            const int d = (r + i) % 8;
            const int nx = x + StepX[d], ny = y + StepY[d];
            if (nx >= 0 && ny >= 0 && nx < box.ImageWidth && ny < box.ImageHeight && at(nx, ny)) {
                next = d;
                break;
            }
        }
        if (next < 0)
            return;
        x += StepX[next];
        y += StepY[next];
        r = (next + 4) % 8;
        if (x == x0 && y == y0)
            return;
    }
}

// Each empty area inside the drawing: its ring goes into a map of the
// ring's box with a clear pixel round it, thinned, walked and emitted.
void ImageVectorizer::traceRings(const SkeletonColours& colours, TVectorizerImage& work, bool& firstObject)
{
    const int w = work.Width, h = work.Height;
    struct Put {
        int x, y;
        uint8_t value;
    };
    std::vector<Put> written;
    // One map for every ring, cleared after each: pixels outside a ring's
    // box are clear as the box's own border is.
    TVectorizerImage map(w + 2, 0, 8);
    for (int y = 0; y <= h - 2; ++y) {
        // An area starts at a 0 right of a non-zero; floods only turn 0s
        // into 1s, and each search reads the row afresh.
        const uint8_t* row = work.Row(y);
        for (int x = 1;; ++x) {
            x = vectorizer::SkipNonZeros(row, x, w - 1);
            if (x > w - 2)
                break;
            if (row[x - 1] == 0) {
                x = vectorizer::SkipZeros(row, x, w - 1);
                continue;
            }
            written.clear();
            floodEmptyArea(x, y, work, [&](int px, int py, uint8_t v) { written.push_back({ px, py, v }); });
            const int boxHeight = std::max(0, targetBottom_ - targetTop_ + 3);
            // The map of the box: as wide as the image and two more, as
            // high as the box, all clear but the ring.
            map.Height = boxHeight;
            if (map.Bits.size() < size_t(map.Stride) * size_t(boxHeight))
                map.Bits.resize(size_t(map.Stride) * size_t(boxHeight), 0);
            const RingBox box { targetLeft_ - 1, targetTop_ - 1, w, h };
            // The ring's pixels: those written, each once, less those the
            // thinning clears.
            int64_t pixels = 0;
            for (const Put& p : written) {
                uint8_t& cell = map.Row(p.y - box.OriginY)[p.x - box.OriginX];
                pixels += cell == 0;
                cell = p.value;
            }
            StartRemoved = 0;
            pixels -= thinRing(map, box, x - 1, y);
            walkRing(map, box, StartRemoved ? x - 2 : x - 1, y, pixels);
            for (const Put& p : written)
                map.Row(p.y - box.OriginY)[p.x - box.OriginX] = 0;
            EmitLine(PixelToColorRef(colours.At(x - 1, y)), 1, firstObject, true);
        }
        progress(0.7 + 0.3 * share(y, h));
    }
}
