/*
 * Fills bitmaps, changes their colour depth and converts rows between colour spaces.
 * ChangeColorResolution picks a palette or direct-colour path by target depth, builds the result
 * in a separate bitmap and moves it into dst at the end. The palette path first settles which
 * colours to keep, then either repacks the source indices or sends each row through B,G,R to an
 * index lookup. PaletteMapper offers the same nearest-entry matching for rows without a bitmap.
 * ConvertColorSpace is independent of all this and works on bare 3-byte pixels.
 */
#include "platform/kit/KitColor.h"

#include "platform/kit/ColorQuantizer.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitPixels.h"
#include "platform/kit/KitRegion.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace kit {

namespace {

// Paints columns left up to but not including right, without bounds checks. Up to 8 bpp px[0] is a
// palette index; above that px holds the pixel's bytes in stored order.
void fillSpan(uint8_t* row, int bpp, int32_t left, int32_t right, const uint8_t* px)
{
    if (bpp == 8) {
        std::memset(row + left, px[0], size_t(right - left));
    } else if (bpp == 4) {
        // Two pixels share a byte, so the neighbour's nibble is preserved: x = 5 changes only the
        // low nibble of byte 2.
        for (int32_t x = left; x < right; ++x) {
            uint8_t& b = row[x >> 1];
            b = (x & 1) ? uint8_t((b & 0xF0) | (px[0] & 0x0F)) : uint8_t((b & 0x0F) | (px[0] << 4));
        }
    } else if (bpp == 1) {
        for (int32_t x = left; x < right; ++x) {
            // The leftmost pixel is the top bit: x = 10 lies in byte 1 under mask 0x20.
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            row[x >> 3] = (px[0] & 1) ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        }
    } else {
        const size_t n = size_t(bpp / 8);
        for (uint8_t* p = row + size_t(left) * n; p < row + size_t(right) * n; p += n)
            std::memcpy(p, px, n);
    }
}

} // namespace

int Fill(KitBitmap& bmp, uint32_t color)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    const auto px = detail::colorBytes(bmp, color);
    const QRect whole(0, 0, bmp.width, bmp.height);
    // The region may reach beyond the bitmap, and fillSpan writes unchecked, so the intersection
    // is what keeps the writes inside the rows. A region with an empty area paints nothing.
    const QRegion area = bmp.region ? bmp.region->area().intersected(whole) : QRegion(whole);
    for (const QRect& r : area)
        for (int32_t y = r.top(); y <= r.bottom(); ++y)
            fillSpan(bmp.row(y), bmp.bitsPerPixel, r.left(), r.right() + 1, px.data());
    return Success;
}

namespace {

// Gives a palette limit from 1 to the depth's capacity. At 4 bpp, 10 stays 10, while 0, -1 and 20
// all become 16.
int clampColors(int colors, int bpp)
{
    const int n = 1 << bpp;
    return colors > 0 && colors < n ? colors : n;
}

// Indices of src (a palette depth) in use.
std::vector<bool> usedIndices(const KitBitmap& src)
{
    std::vector<bool> used(256, false);
    std::vector<uint8_t> idx(size_t(src.width));
    for (int32_t y = 0; y < src.height; ++y) {
        detail::unpackRow(src.row(y), src.bitsPerPixel, src.width, idx.data());
        for (uint8_t i : idx)
            used[i] = true;
    }
    return used;
}

// An index image that already fits: same indices, same palette.
bool keepsIndices(const KitBitmap& src, int bpp, int limit)
{
    if (src.bitsPerPixel > 8)
        return false;
    const std::vector<bool> used = usedIndices(src);
    std::vector<RgbQuad> colours;
    for (int i = 0; i < 256; ++i) {
        if (!used[size_t(i)])
            continue;
        // A used index too large for the target cannot be stored, however few colours there are:
        // index 20 rules out 4 bpp.
        if (i >= (1 << bpp))
            return false;
        // Entries with equal colours count once, so the test is on distinct colours in use and not
        // on indices.
        if (std::find(colours.begin(), colours.end(), src.palette[i]) == colours.end())
            colours.push_back(src.palette[i]);
    }
    return int(colours.size()) <= limit;
}

int64_t distanceSquared(const RgbQuad& a, const RgbQuad& b)
{
    const int db = int(a.blue) - b.blue, dg = int(a.green) - b.green, dr = int(a.red) - b.red;
    return int64_t(db) * db + int64_t(dg) * dg + int64_t(dr) * dr;
}

// An index image of more colours than limit keeps limit of its own colours
// exactly: one at a time, the colour whose pixels would move least (pixels
// times squared distance to the nearest colour still kept) gives way, its
// pixels counted to that colour. The rest keep their order of first index.
std::vector<RgbQuad> closestOwnColours(const KitBitmap& src, int limit)
{
    std::vector<uint64_t> pixels(256, 0);
    std::vector<uint8_t> idx(size_t(src.width));
    for (int32_t y = 0; y < src.height; ++y) {
        detail::unpackRow(src.row(y), src.bitsPerPixel, src.width, idx.data());
        for (uint8_t i : idx)
            ++pixels[i];
    }
    std::vector<RgbQuad> colours;
    std::vector<uint64_t> weight;
    for (int i = 0; i < 256; ++i) {
        if (pixels[size_t(i)] == 0)
            continue;
        // The reserved byte is zeroed so that entries differing only there merge into one colour
        // and pool their pixels.
        const RgbQuad c { src.palette[i].blue, src.palette[i].green, src.palette[i].red, 0 };
        const auto same = std::find(colours.begin(), colours.end(), c);
        if (same != colours.end()) {
            weight[size_t(same - colours.begin())] += pixels[size_t(i)];
            continue;
        }
        colours.push_back(c);
        weight.push_back(pixels[size_t(i)]);
    }
    // At least two colours must remain for a nearest neighbour to exist, which the starting choice
    // of nearest below depends on.
    while (int(colours.size()) > limit && colours.size() > 1) {
        size_t gone = 0, into = 0;
        bool first = true;
        uint64_t least = 0;
        for (size_t a = 0; a < colours.size(); ++a) {
            size_t nearest = a == 0 ? 1 : 0;
            for (size_t b = 0; b < colours.size(); ++b)
                if (b != a && distanceSquared(colours[a], colours[b]) < distanceSquared(colours[a], colours[nearest]))
                    nearest = b;
            // For example, grey 10 with 100 pixels and grey 12 with 5 lie 3 * 2 * 2 = 12 apart,
            // costing 1200 and 60. Grey 12 gives way and grey 10 then carries 105 pixels. On equal
            // costs the earlier colour goes.
            const uint64_t cost = weight[a] * uint64_t(distanceSquared(colours[a], colours[nearest]));
            if (first || cost < least) {
                first = false;
                least = cost;
                gone = a;
                into = nearest;
            }
        }
        // Must come before the erasures, which shift later elements down and would make into point
        // at the wrong colour.
        weight[into] += weight[gone];
        colours.erase(colours.begin() + std::ptrdiff_t(gone));
        weight.erase(weight.begin() + std::ptrdiff_t(gone));
    }
    return colours;
}

// Writes every row of src through `toIndex` (B,G,R -> index) into out.
template <typename ToIndex>
void mapRows(const KitBitmap& src, KitBitmap& out, ToIndex toIndex)
{
    std::vector<uint8_t> bgr(size_t(src.width) * 3), idx(size_t(src.width));
    std::vector<uint8_t> srcIdx(src.bitsPerPixel <= 8 ? size_t(src.width) : 0);
    for (int32_t y = 0; y < src.height; ++y) {
        detail::rowToBgr(src, src.row(y), bgr.data());
        for (int32_t x = 0; x < src.width; ++x) {
            const uint8_t* p = bgr.data() + size_t(x) * 3;
            idx[size_t(x)] = toIndex(p[0], p[1], p[2]);
        }
        detail::packRow(idx.data(), out.bitsPerPixel, out.width, out.row(y));
    }
}

// Tries the colour choices in order: the caller's palette, the source indices unchanged, the exact
// distinct colours, a reduced set of the source's own palette colours, and lastly a computed
// palette for deeper sources. Each later choice is reached only when the earlier ones do not
// apply.
int toPaletteDepth(const KitBitmap& src, KitBitmap& out, int bpp, int flags, RgbQuad* palette, int colors)
{
    const int limit = clampColors(colors, bpp);
    int rc = detail::allocate(out, src.width, src.height, bpp);
    if (rc != Success)
        return rc;
    if ((flags & ColorResUserPalette) && palette) {
        // All 256 entries are read whatever colors says, so the caller's array must be full size;
        // only the first limit entries take part in matching.
        std::copy(palette, palette + 256, out.palette);
        out.colors = limit;
        detail::PaletteMatcher matcher(palette, limit);
        mapRows(src, out, [&](uint8_t b, uint8_t g, uint8_t r) { return matcher.match(b, g, r); });
        return Success;
    }
    if (keepsIndices(src, bpp, limit)) {
        std::copy(src.palette, src.palette + 256, out.palette);
        // Indices are kept, so they may lie above the number of colours in use. A change of depth
        // therefore declares the full range: 1 bpp to 8 bpp gives 256.
        out.colors = src.bitsPerPixel == bpp ? src.colors : 1 << bpp;
        std::vector<uint8_t> idx(size_t(src.width));
        for (int32_t y = 0; y < src.height; ++y) {
            detail::unpackRow(src.row(y), src.bitsPerPixel, src.width, idx.data());
            detail::packRow(idx.data(), bpp, src.width, out.row(y));
        }
    } else {
        std::vector<RgbQuad> colours;
        // Reached by index images too, for instance when few colours sit at indices too high for
        // the target; they are renumbered from 0 in order of appearance.
        if (detail::ColorQuantizer::distinctColors(src, limit, colours)) {
            std::copy(colours.begin(), colours.end(), out.palette);
            detail::PaletteMatcher matcher(colours.data(), int(colours.size()));
            mapRows(src, out, [&](uint8_t b, uint8_t g, uint8_t r) { return matcher.match(b, g, r); });
        } else if (src.bitsPerPixel <= 8) {
            // Replaces the partial list that the failed distinct-colour search left behind.
            colours = closestOwnColours(src, limit);
            std::copy(colours.begin(), colours.end(), out.palette);
            detail::PaletteMatcher matcher(colours.data(), int(colours.size()));
            mapRows(src, out, [&](uint8_t b, uint8_t g, uint8_t r) { return matcher.match(b, g, r); });
        } else {
            const detail::ColorQuantizer quantizer(src, limit);
            colours = quantizer.palette();
            std::copy(colours.begin(), colours.end(), out.palette);
            mapRows(src, out, [&](uint8_t b, uint8_t g, uint8_t r) { return quantizer.map(b, g, r); });
        }
        out.colors = int(colours.size());
    }
    // Hands back 256 entries, so the receiving array needs that much room. The caller's-palette
    // path has returned earlier and leaves its array untouched.
    if (palette)
        std::copy(out.palette, out.palette + 256, palette);
    return Success;
}

int toDirectDepth(const KitBitmap& src, KitBitmap& out, int bpp)
{
    int rc = detail::allocate(out, src.width, src.height, bpp);
    if (rc != Success)
        return rc;
    out.colors = 0;
    std::vector<uint8_t> bgr(size_t(src.width) * 3);
    for (int32_t y = 0; y < src.height; ++y) {
        // An equal depth is copied byte for byte, which keeps bits that a trip through B,G,R would
        // drop, such as the fourth byte at 32 bpp.
        if (src.bitsPerPixel == bpp) {
            std::memcpy(out.row(y), src.row(y), size_t(out.bytesPerLine));
            continue;
        }
        detail::rowToBgr(src, src.row(y), bgr.data());
        detail::bgrToRow(bgr.data(), bpp, src.width, out.row(y));
    }
    return Success;
}

} // namespace

PaletteMapper::PaletteMapper(const RgbQuad* palette, int colors)
    : matcher_(std::make_unique<detail::PaletteMatcher>(palette, clampColors(colors, 8)))
{
}

// Defined here because the header only declares PaletteMatcher, and unique_ptr needs the complete
// type to delete it.
PaletteMapper::~PaletteMapper() = default;

void PaletteMapper::mapRow(const uint8_t* bgr, int32_t width, uint8_t* indices)
{
    detail::PaletteMatcher& matcher = *matcher_;
    for (int32_t x = 0; x < width; ++x, bgr += 3)
        indices[x] = matcher.match(bgr[0], bgr[1], bgr[2]);
}

int ChangeColorResolution(const KitBitmap& src, KitBitmap& dst, int bpp, int flags, RgbQuad* palette, int colors)
{
    if (!src.allocated || !IsSupportedDepth(bpp))
        return ErrorBadArgument;
    try {
        // Building into a local lets dst be the same object as src, since the source stays intact
        // until the final move, and leaves dst unchanged on failure.
        KitBitmap out;
        const int rc = bpp <= 8 ? toPaletteDepth(src, out, bpp, flags, palette, colors) : toDirectDepth(src, out, bpp);
        if (rc != Success)
            return rc;
        out.xResolution = src.xResolution;
        out.yResolution = src.yResolution;
        // In place, the region can simply be handed over; between two bitmaps it is duplicated so
        // that they do not share one.
        if (&dst == &src)
            out.region = std::move(dst.region);
        else if (src.region)
            out.region = std::make_shared<KitRegion>(src.region->area());
        dst = std::move(out);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
    return Success;
}

namespace {

// Writes hue, lightness and saturation in that order. Pure blue has l = 0.5, s = 1 and h = 4,
// stored as 171, 128 and 255. Greys have no hue and get 0 for both hue and saturation.
void hlsFromBgr(const uint8_t* in, uint8_t* out)
{
    const double b = in[0] / 255.0, g = in[1] / 255.0, r = in[2] / 255.0;
    const double mx = std::max({ r, g, b }), mn = std::min({ r, g, b });
    const double l = (mx + mn) / 2;
    double h = 0, s = 0;
    if (mx > mn) {
        const double d = mx - mn;
        // Neither divisor can be zero here, because mx > mn rules out both pure black and pure
        // white.
        s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (mx == r)
            h = (g - b) / d;
        else if (mx == g)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        // With red largest and blue above green the hue is negative; adding a full turn of six
        // brings it into range.
        if (h < 0)
            h += 6;
    }
    // Hue is circular, so a full turn is 256 steps and a value that rounds up to 256 wraps to 0.
    out[0] = uint8_t(int(std::lround(h / 6 * 256)) & 0xFF);
    out[1] = uint8_t(std::lround(l * 255));
    out[2] = uint8_t(std::lround(s * 255));
}

// Gives one channel's level at hue position t: it climbs from p to q over the first sixth, holds q
// up to a half, falls back by two thirds and then stays at p. A single wrap is enough because
// callers shift a hue in 0..1 by at most a third.
double hueChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void bgrFromHls(const uint8_t* in, uint8_t* out)
{
    // Hue is divided by 256 to match the circular scale used when encoding. Rounding makes the
    // round trip inexact: pure blue comes back as blue 255, green 1, red 3.
    const double h = in[0] / 256.0, l = in[1] / 255.0, s = in[2] / 255.0;
    double r = l, g = l, b = l;
    if (s > 0) {
        const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = hueChannel(p, q, h + 1.0 / 3);
        g = hueChannel(p, q, h);
        b = hueChannel(p, q, h - 1.0 / 3);
    }
    out[0] = uint8_t(std::lround(b * 255));
    out[1] = uint8_t(std::lround(g * 255));
    out[2] = uint8_t(std::lround(r * 255));
}

bool knownTag(int tag)
{
    return tag == ColorSpaceBgr || tag == ColorSpaceRgb || tag == ColorSpaceHls;
}

} // namespace

int ConvertColorSpace(const uint8_t* in, uint8_t* out, int32_t width, int fromTag, int toTag)
{
    if (!in || !out || width < 0 || !knownTag(fromTag) || !knownTag(toTag))
        return ErrorBadArgument;
    if (fromTag == toTag) {
        if (in != out)
            std::memmove(out, in, size_t(width) * 3);
        return Success;
    }
    // Each pixel passes through a local B,G,R triple, so any pair of tags needs only a decode and
    // an encode step. The input pixel is fully read before its output is written, which is what
    // allows converting in place.
    for (int32_t x = 0; x < width; ++x, in += 3, out += 3) {
        uint8_t bgr[3];
        if (fromTag == ColorSpaceHls) {
            bgrFromHls(in, bgr);
        } else if (fromTag == ColorSpaceRgb) {
            bgr[0] = in[2];
            bgr[1] = in[1];
            bgr[2] = in[0];
        } else {
            std::memcpy(bgr, in, 3);
        }
        if (toTag == ColorSpaceHls) {
            hlsFromBgr(bgr, out);
        } else if (toTag == ColorSpaceRgb) {
            out[0] = bgr[2];
            out[1] = bgr[1];
            out[2] = bgr[0];
        } else {
            std::memcpy(out, bgr, 3);
        }
    }
    return Success;
}

} // namespace kit
