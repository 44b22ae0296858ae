/*
 * Lays a finished stripe pattern into a design. RunStripesWhole goes through the image line by
 * line, builds the matching pattern row with tileRow or turnedRow, and writes it while sparing
 * protected indices and opening the mask. The turned case maps image points back into the
 * endlessly repeated pattern, with turnOf supplying the rotation and wrap folding the coordinates.
 * GetRotatedPixel gives the same sample for a single point, so its rounding and that of turnedRow
 * must stay alike. MakeOneRepeat instead turns a single repeat and derives a mask from the fill
 * colour.
 */
#include "weave/StripeRun.h"

#include "imaging/UnionBitmap.h"
#include "weave/StripePattern.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Turn {
    double c = 1;
    double s = 0;
};

// Uses a full turn less the angle, because the samples go from the image back to the pattern. For
// 90 degrees this gives c = 0 and s = -1.
Turn turnOf(int angle)
{
    const double phi = 6.283185307179586 - angle * 3.141592653589793 / 180.0;
    Turn t { std::cos(phi), std::sin(phi) };
    // The quarter turns are exact.
    if (angle % 90 == 0) {
        // The extra + 4 handles negative angles: -90 gives -1, then 3, the same as 270.
        const int q = ((angle / 90) % 4 + 4) % 4;
        t.c = q == 0 ? 1 : q == 2 ? -1 : 0;
        t.s = q == 1 ? -1 : q == 3 ? 1 : 0;
    }
    return t;
}

// Folds a coordinate into 0..n-1, also from below: -1 with n = 10 gives 9. n must not be 0, so
// patterns must not be empty.
int32_t wrap(int64_t v, int32_t n)
{
    const int64_t r = v % n;
    return int32_t(r < 0 ? r + n : r);
}

// Pattern column / row of image point (x, y).
void sampleAt(const TStripeRaster& p, const Turn& t, int32_t x, int32_t y, int32_t& px, int32_t& py)
{
    // Rounded to the nearest pixel on both sides of 0, so that no row or
    // column doubles where the turned coordinates change sign.
    px = wrap(int64_t(std::floor(t.c * x + t.s * y + 0.5)), p.Width);
    py = wrap(int64_t(std::floor(t.c * y - t.s * x + 0.5)), p.Height);
}

// In a 1-bit mask the highest bit is the leftmost pixel: x = 10 clears bit 0x20 of byte 1.
void clearMaskPixel(uint8_t* maskRow, int maskBits, int32_t x)
{
    if (maskBits == 8)
        maskRow[x] = 0;
    else
        maskRow[x >> 3] = uint8_t(maskRow[x >> 3] & ~(0x80 >> (x & 7)));
}

// One image row at angle 0: the pattern row repeated.
void tileRow(const TStripeRaster& p, int32_t y, int32_t width, uint8_t* out)
{
    const uint8_t* src = p.Row(wrap(y, p.Height));
    const size_t bpp = size_t(p.BytesPerPixel);
    for (int32_t x = 0; x < width; x += p.Width) {
        // The last copy is cut to the image: width 25 with a pattern of 10 copies 10, 10 and 5
        // pixels.
        const int32_t n = std::min(p.Width, width - x);
        std::memcpy(out + size_t(x) * bpp, src, size_t(n) * bpp);
    }
}

// floor(v) for values well inside the 64-bit range, without a library call.
int64_t floorToInt(double v)
{
    // The cast cuts towards 0, so a negative fraction needs one less: -2.3 gives -2 and then -3.
    const int64_t t = int64_t(v);
    return t - (double(t) > v ? 1 : 0);
}

// A coordinate wrapped into 0..n-1 that moves by small steps along a row:
// the wrapped value follows the step instead of dividing again.
class WrappedCoordinate {
public:
    WrappedCoordinate(int64_t raw, int32_t n) : raw_(raw), at_(wrap(raw, n)), n_(n) {}

    int32_t to(int64_t raw)
    {
        const int64_t step = raw - raw_;
        raw_ = raw;
        // A larger jump is divided afresh. For steps of at most 1, a single addition or
        // subtraction of n below brings the value back into range.
        if (step < -1 || step > 1)
            return at_ = wrap(raw, n_);
        at_ += int32_t(step);
        if (at_ >= n_)
            at_ -= n_;
        else if (at_ < 0)
            at_ += n_;
        return at_;
    }

private:
    int64_t raw_;
    int32_t at_;
    int32_t n_;
};

// The same samples as sampleAt, pixel for pixel, for a whole row.
void turnedRow(const TStripeRaster& p, const Turn& t, int32_t y, int32_t width, uint8_t* out)
{
    // These products stay the same along the row and are taken out of the loop.
    const double sy = t.s * y, cy = t.c * y;
    WrappedCoordinate column(floorToInt(sy + 0.5), p.Width), line(floorToInt(cy + 0.5), p.Height);
    if (p.BytesPerPixel == 1) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t px = column.to(floorToInt(t.c * x + sy + 0.5));
            const int32_t py = line.to(floorToInt(cy - t.s * x + 0.5));
            out[x] = p.Row(py)[px];
        }
        return;
    }
    const size_t bpp = size_t(p.BytesPerPixel);
    for (int32_t x = 0; x < width; ++x) {
        const int32_t px = column.to(floorToInt(t.c * x + sy + 0.5));
        const int32_t py = line.to(floorToInt(cy - t.s * x + 0.5));
        std::memcpy(out + size_t(x) * bpp, p.Row(py) + size_t(px) * bpp, bpp);
    }
}

} // namespace

uint32_t GetRotatedPixel(const TStripeRaster& pattern, int32_t x, int32_t y, int angle)
{
    int32_t px = 0, py = 0;
    sampleAt(pattern, turnOf(angle), x, y, px, py);
    return pattern.Pixel(px, py);
}

TMessageCode RunStripesWhole(TUnionBitmap& image, TUnionBitmap* mask, const TStripeRaster& pattern, int angle,
    const std::array<bool, 256>* protect)
{
    const int bpp = image.BitsPerPixel == 8 ? 1 : 3;
    // An empty pattern is no error: the image stays as it is.
    if (pattern.Empty())
        return 0;
    if (pattern.BytesPerPixel != bpp)
        return ErrNoMemory;
    if (!image.BeginLineAccess())
        return ErrNoMemory;
    if (mask && !mask->BeginLineAccess()) {
        // The image is already open at this point and has to be closed again before leaving.
        image.EndLineAccess();
        return ErrNoMemory;
    }
    const Turn t = turnOf(angle);
    const bool straight = angle % 360 == 0;
    // Holds the pattern row apart from the image line, whose old pixels are still needed for the
    // protect test.
    std::vector<uint8_t> row(size_t(image.Width) * size_t(bpp));
    TMessageCode code = 0;
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* target = image.ReadLine(y);
        uint8_t* maskRow = mask ? mask->ReadLine(y) : nullptr;
        if (!target || (mask && !maskRow)) {
            code = ErrNoMemory;
            // Leaves through the closing calls below, so both line accesses end on failure too.
            // Lines already written stay.
            break;
        }
        // With no turn, protection or mask, nothing of the old line matters and the pattern goes
        // straight into it.
        if (straight && !protect && !maskRow) {
            tileRow(pattern, y, image.Width, target);
            image.WriteLine(y);
            continue;
        }
        if (straight)
            tileRow(pattern, y, image.Width, row.data());
        else
            turnedRow(pattern, t, y, image.Width, row.data());
        if (bpp == 1 && protect) {
            for (int32_t x = 0; x < image.Width; ++x) {
                // A protected pixel keeps its mask value as well as its colour.
                if ((*protect)[target[x]])
                    continue;
                target[x] = row[size_t(x)];
                if (maskRow)
                    clearMaskPixel(maskRow, mask->BitsPerPixel, x);
            }
        } else {
            std::memcpy(target, row.data(), row.size());
            if (maskRow)
                for (int32_t x = 0; x < image.Width; ++x)
                    clearMaskPixel(maskRow, mask->BitsPerPixel, x);
        }
        if (mask)
            mask->WriteLine(y);
        image.WriteLine(y);
    }
    if (mask)
        mask->EndLineAccess();
    image.EndLineAccess();
    return code;
}

bool MakeOneRepeat(const TStripeRaster& pattern, int angle, TStripeRaster& turned, TStripeRaster& mask)
{
    if (pattern.Empty())
        return false;
    const bool eight = pattern.BytesPerPixel == 1;
    // In 8 bits the fill is index 0, so pattern pixels of index 0 are masked like the corners.
    const uint32_t fill = eight ? 0 : SearchFillColor(pattern);
    if (!TurnStripeRaster(pattern, angle, fill, turned) || !mask.Create(turned.Width, turned.Height, 1))
        return false;
    for (int32_t y = 0; y < turned.Height; ++y) {
        uint8_t* m = mask.Row(y);
        for (int32_t x = 0; x < turned.Width; ++x)
            m[x] = eight ? (turned.Row(y)[x] == 0 ? 255 : 0) : (turned.Pixel(x, y) == fill ? 255 : 0);
    }
    return true;
}
