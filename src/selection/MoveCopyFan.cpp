// The fan bend: the selection mapped onto an annular sector, or onto a pie
// when the band is thicker than twice its radius. Built row by row: each
// row visits only the pixels near the band (the rest of the piece keeps its
// empty start), and the angle of a pixel comes from a fast arc cosine
// wherever the library's own could not give another pixel.
#include "selection/FastAcos.h"
#include "selection/MoveCopyImage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace {

// The sector and what the pixel loop needs besides.
struct FanFrame {
    const TMoveCopySource* Source = nullptr;
    TFloatPiece* Piece = nullptr;
    bool Off = false; // the paste style that carries the whole work area
    bool TowardStart = false;
    int32_t Length = 0, Thickness = 0, HalfLength = 0;
    double Ri = 0, Ro = 0, HalfTheta = 0;
    int32_t Cx = 0, Cy = 0, Bl = 0, Bt = 0, Br = 0, Bb = 0;
    double CentreRho = 0; // the centre pixel's radial position
    // Cosines below CosSkip put a pixel past both ends of the band.
    double CosSkip = -2;
    // How far the along position or a sample's weighted value taken from the
    // fast angle may stray from the library angle's; Fast false when the
    // angle is so small that the library's is always taken.
    bool Fast = false;
    double AlongGuard = 0, SampleGuard = 0;
    const TBuildProgress* Shown = nullptr;
};

// t's distance from the nearest integer under guard (t > -2).
bool nearInteger(double t, double guard)
{
    const double fraction = t - (double(int64_t(t + 2.0)) - 2.0);
    return fraction < guard || fraction > 1 - guard;
}

// f * d + base truncated as an int, and whether a value within guard of it
// could truncate otherwise; d == 0 keeps it exact.
bool weighted(double f, int d, int base, double guard, int& out)
{
    const double v = f * d + base;
    out = int(v);
    const double fraction = v - out;
    return d != 0 && std::fabs(fraction - 0.5) > 0.5 - guard;
}

// The floor of a value known to be above INT_MIN.
int floorInt(double v)
{
    const int i = int(v);
    return v < i ? i - 1 : i;
}

// The bilinear sample at (row + fy, column + fx): false, with nothing
// written, when the guarded fraction (fx vertical, fy horizontal) could
// give another colour than the exact one.
template <bool Vertical>
bool sampleGuarded(const uint8_t* p00, size_t stride, double fx, double fy, double guard, uint8_t* out)
{
    const uint8_t* p10 = p00 + 3;
    const uint8_t* p01 = p00 + stride;
    const uint8_t* p11 = p01 + 3;
    int colour[3];
    bool unsure = false;
    for (int b = 0; b < 3; ++b) {
        int upper, lower;
        unsure |= weighted(fx, int(p10[b]) - int(p00[b]), p00[b], Vertical ? guard : -1, upper);
        unsure |= weighted(fx, int(p11[b]) - int(p01[b]), p01[b], Vertical ? guard : -1, lower);
        const double v = fy * (lower - upper) + upper;
        colour[b] = floorInt(v);
        if (!Vertical)
            unsure |= lower != upper && std::fabs(v - colour[b] - 0.5) > 0.5 - guard;
    }
    if (unsure)
        return false;
    for (int b = 0; b < 3; ++b)
        out[b] = uint8_t(std::clamp(colour[b], 0, 255));
    return true;
}

// One row's destination and what a pixel reads.
struct FanRow {
    const FanFrame* F;
    int32_t Y;
    bool FirstHalf; // horizontal: the row's half; vertical: by column
    int32_t XHalf;
    uint8_t* ToPixel;
    uint8_t* ToMask;
};

// The along position (before its floor) for the angle phi.
double alongFor(const FanFrame& f, bool firstHalf, double phi)
{
    const double k = firstHalf ? 1 - phi / f.HalfTheta : 1 + phi / f.HalfTheta;
    return k * f.HalfLength;
}

// Pixel x of the row from its radial position and the cosine of its angle;
// a: the along position, from the fast arc cosine unless exact. Written
// when both positions fall in the source and the source pixel is inside the
// work area; every other pixel keeps the piece's empty start.
template <bool Eight, bool Vertical>
void fanPixel(const FanRow& row, int32_t x, double rho, double cosine, double a, bool exact)
{
    constexpr int Bytes = Eight ? 1 : 3;
    const FanFrame& f = *row.F;
    const TMoveCopySource& s = *f.Source;
    const double radialAt = Eight ? rho + 0.5 : rho;
    if (!(radialAt >= 0 && radialAt < f.Thickness))
        return;
    const int32_t radial = int32_t(radialAt);
    const bool firstHalf = Vertical ? x < row.XHalf : row.FirstHalf;
    const size_t stride = size_t(s.Width + 1) * Bytes;
    for (;;) {
        const double alongAt = Eight ? a + 0.5 : a;
        if (!exact && alongAt > -1 && alongAt < f.Length + 1 && nearInteger(alongAt, f.AlongGuard)) {
            a = alongFor(f, firstHalf, std::acos(cosine));
            exact = true;
            continue;
        }
        if (!(alongAt >= 0 && alongAt < f.Length))
            return;
        const int32_t alongIndex = int32_t(alongAt);
        const int32_t r = Vertical ? radial : alongIndex, column = Vertical ? alongIndex : radial;
        if (!s.Inside[size_t(r) * size_t(s.Width) + size_t(column)])
            return;
        const uint8_t* from = s.Pixels.data() + size_t(r) * stride + size_t(column) * Bytes;
        const int32_t to = x - f.Bl;
        bool foreground;
        if constexpr (Eight) {
            row.ToPixel[to] = *from;
            foreground = *from > 1;
        } else {
            const double fRadial = rho - radial, fAlong = a - alongIndex;
            if (!sampleGuarded<Vertical>(from, stride, Vertical ? fAlong : fRadial,
                    Vertical ? fRadial : fAlong, exact ? -1 : f.SampleGuard, row.ToPixel + size_t(to) * 3)) {
                a = alongFor(f, firstHalf, std::acos(cosine));
                exact = true;
                continue;
            }
            foreground
                = (uint32_t(from[2]) | uint32_t(from[1]) << 8 | uint32_t(from[0]) << 16) != s.Background;
        }
        row.ToMask[to] = f.Off || foreground ? 0 : 255;
        return;
    }
}

constexpr int32_t FanChunk = 256;

// Pixels [x0, x1) of the row, none of them the centre: distances, radial
// positions and cosines two at a time, then the fast arc cosines, then the
// pixels one by one.
template <bool Eight, bool Vertical> void fanSpan(const FanRow& row, int32_t x0, int32_t x1)
{
    const FanFrame& f = *row.F;
    alignas(16) double rho[FanChunk + 1], cosine[FanChunk + 1], along[FanChunk + 1];
    alignas(16) double distance2[FanChunk + 1];
    const int64_t ddy = int64_t(f.Cy) - row.Y, ddy2 = ddy * ddy;
    const __m128d rowAlong = _mm_set1_pd(double(f.TowardStart ? row.Y - f.Cy : f.Cy - row.Y));
    const __m128d base = _mm_set1_pd(f.TowardStart ? -f.Ri : f.Ro), minusOne = _mm_set1_pd(-1.0),
                  one = _mm_set1_pd(1.0), skip = _mm_set1_pd(f.CosSkip);
    const __m128d xHalf = _mm_set1_pd(double(row.XHalf)), halfTheta = _mm_set1_pd(f.HalfTheta),
                  halfLength = _mm_set1_pd(double(f.HalfLength)), signBit = _mm_set1_pd(-0.0),
                  rowFirst = row.FirstHalf ? _mm_castsi128_pd(_mm_set1_epi32(-1)) : _mm_setzero_pd();
    for (int32_t c0 = x0; c0 < x1; c0 += FanChunk) {
        const int32_t n = std::min(FanChunk, x1 - c0);
        // The squared distance summed exactly before its one rounding.
        for (int32_t i = 0; i < n; ++i) {
            const int64_t ddx = int64_t(f.Cx) - (c0 + i);
            distance2[i] = double(ddx * ddx + ddy2);
        }
        distance2[n] = distance2[n - 1];
        __m128d ddx = _mm_set_pd(double(int64_t(f.Cx) - c0 - 1), double(int64_t(f.Cx) - c0));
        bool any = false;
        for (int32_t i = 0; i < n; i += 2) {
            const __m128d d = _mm_sqrt_pd(_mm_load_pd(distance2 + i));
            const __m128d r = f.TowardStart ? _mm_add_pd(d, base) : _mm_sub_pd(base, d);
            const __m128d along = Vertical ? rowAlong
                : f.TowardStart            ? _mm_sub_pd(_mm_setzero_pd(), ddx)
                                           : ddx;
            const __m128d c = _mm_min_pd(_mm_max_pd(_mm_div_pd(along, d), minusOne), one);
            _mm_store_pd(rho + i, r);
            _mm_store_pd(cosine + i, c);
            any |= _mm_movemask_pd(_mm_cmplt_pd(c, skip)) != 3;
            ddx = _mm_sub_pd(ddx, _mm_set1_pd(2.0));
        }
        if (!any)
            continue;
        if (f.Fast) {
            // k = 1 -+ phi / HalfTheta: the sign by the half the pixel is in.
            __m128d x = _mm_set_pd(double(c0 + 1), double(c0));
            for (int32_t i = 0; i < n; i += 2) {
                const __m128d first = Vertical ? _mm_cmplt_pd(x, xHalf) : rowFirst;
                const __m128d q = _mm_div_pd(FastAcos2(_mm_load_pd(cosine + i)), halfTheta);
                const __m128d k = _mm_add_pd(one, _mm_xor_pd(q, _mm_and_pd(first, signBit)));
                _mm_store_pd(along + i, _mm_mul_pd(k, halfLength));
                x = _mm_add_pd(x, _mm_set1_pd(2.0));
            }
        }
        for (int32_t i = 0; i < n; ++i) {
            if (cosine[i] < f.CosSkip)
                continue;
            const double radialAt = Eight ? rho[i] + 0.5 : rho[i];
            if (!(radialAt >= 0 && radialAt < f.Thickness))
                continue;
            const int32_t x = c0 + i;
            fanPixel<Eight, Vertical>(row, x, rho[i], cosine[i],
                f.Fast ? along[i]
                       : alongFor(f, Vertical ? x < row.XHalf : row.FirstHalf, std::acos(cosine[i])),
                !f.Fast);
        }
    }
}

// Pixels [x0, x1) of the row; the centre itself, where the angle is not
// defined, takes its radial position from the source's edge.
template <bool Eight, bool Vertical> void fanPixels(const FanRow& row, int32_t x0, int32_t x1)
{
    const FanFrame& f = *row.F;
    if (row.Y != f.Cy || f.Cx < x0 || f.Cx >= x1) {
        if (x0 < x1)
            fanSpan<Eight, Vertical>(row, x0, x1);
        return;
    }
    fanSpan<Eight, Vertical>(row, x0, f.Cx);
    fanPixel<Eight, Vertical>(row, f.Cx, f.CentreRho, 1, double(f.HalfLength), true);
    fanSpan<Eight, Vertical>(row, f.Cx + 1, x1);
}

// Up to two spans of a row: the pixels whose distance from the centre
// could fall in the band (a pixel's margin either way).
struct FanRowSpans {
    int32_t From[2] {}, To[2] {};
    bool Hole = false; // the second span beyond the hole about the centre
};

FanRowSpans rowSpans(const FanFrame& f, int32_t y, double dLo, double dHi)
{
    FanRowSpans spans;
    const double dy2 = double((int64_t(f.Cy) - y) * (int64_t(f.Cy) - y));
    if (dy2 > dHi * dHi)
        return spans;
    const int64_t outer = int64_t(std::sqrt(dHi * dHi - dy2)) + 2;
    const int32_t xa = int32_t(std::max<int64_t>(f.Bl, f.Cx - outer));
    const int32_t xb = int32_t(std::min<int64_t>(f.Br, f.Cx + outer + 1));
    const int64_t inner = dLo > 0 && dLo * dLo > dy2 ? int64_t(std::sqrt(dLo * dLo - dy2)) - 2 : 0;
    spans.From[0] = xa;
    spans.To[0] = xb;
    if (inner > 0) {
        spans.Hole = true;
        spans.To[0] = int32_t(std::min<int64_t>(xb, f.Cx - inner));
        spans.From[1] = int32_t(std::max<int64_t>(xa, f.Cx + inner + 1));
        spans.To[1] = xb;
    }
    return spans;
}

constexpr int32_t FanBandRows = 16, FanBlockColumns = 256;

// The box in bands of rows, each band in blocks of columns, so that the
// source pixels a block reads stay in the cache while it is written.
template <bool Eight, bool Vertical> void fanRows(const FanFrame& f)
{
    const double dLo = (f.TowardStart ? f.Ri : f.Ro - f.Thickness) - 2;
    const double dHi = (f.TowardStart ? f.Ri + f.Thickness : f.Ro) + 2;
    const size_t width = size_t(f.Piece->Width);
    FanRowSpans spans[FanBandRows];
    for (int32_t y0 = f.Bt; y0 < f.Bb; y0 += FanBandRows) {
        f.Shown->Row(y0 - f.Bt);
        const int32_t rows = std::min(FanBandRows, f.Bb - y0);
        for (int32_t i = 0; i < rows; ++i)
            spans[i] = rowSpans(f, y0 + i, dLo, dHi);
        for (int32_t x0 = f.Bl; x0 < f.Br; x0 += FanBlockColumns) {
            const int32_t x1 = std::min(f.Br, x0 + FanBlockColumns);
            for (int32_t i = 0; i < rows; ++i) {
                const int32_t y = y0 + i;
                const FanRow row { &f, y, (y - f.Bt) < (f.Bb - f.Bt) / 2, f.Bl + (f.Br - f.Bl) / 2,
                    f.Piece->Pixels.data() + size_t(y - f.Bt) * width * size_t(Eight ? 1 : 3),
                    f.Piece->Mask.data() + size_t(y - f.Bt) * width };
                const FanRowSpans& s = spans[i];
                for (int part = 0; part < (s.Hole ? 2 : 1); ++part)
                    fanPixels<Eight, Vertical>(row, std::max(x0, s.From[part]), std::min(x1, s.To[part]));
                // Inside the hole only the centre can show.
                if (s.Hole && y == f.Cy && f.Cx >= x0 && f.Cx < x1)
                    fanPixel<Eight, Vertical>(row, f.Cx, f.CentreRho, 1, double(f.HalfLength), true);
            }
        }
    }
}

// The guards and the cosine below which no pixel shows.
void setAngleLimits(FanFrame& f)
{
    const double halfLength = f.HalfLength;
    // Past phiSkip the along position is over a pixel beyond either end.
    if (f.HalfLength > 0) {
        const double phiSkip = f.HalfTheta * (1 + 1.5 / halfLength);
        f.CosSkip = phiSkip < M_PI ? std::cos(phiSkip) - 1e-9 : -2;
    }
    f.AlongGuard = 2 * FastAcosError * halfLength / f.HalfTheta + 16 * (f.Length + 1.0) * DBL_EPSILON;
    f.SampleGuard = 256 * f.AlongGuard + 1e-12;
    f.Fast = f.AlongGuard < 1e-6;
}

} // namespace

bool BendFan(const TMoveCopySource& source, TBendInput& bend, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress)
{
    if (pasteStyle < psOff || pasteStyle > psOverlap)
        return false;
    if (bend.Angle <= 0 || std::abs(bend.DX) == std::abs(bend.DY))
        return BuildMirrorImage(source, 0, pasteStyle, piece, progress);
    const bool vertical = std::abs(bend.DY) > std::abs(bend.DX);
    const bool towardStart = vertical ? bend.DY > 0 : bend.DX > 0; // pointer above / left
    const int32_t length = vertical ? source.Width : source.Height;
    const int32_t thickness = vertical ? source.Height : source.Width;
    double theta = double(bend.Angle);
    const double r = double(bend.Radius);
    double ri = r - thickness * 0.5, ro = r + thickness * 0.5;
    if (r < thickness * 0.5) {
        // A band thicker than twice its radius: a pie of radius T whose
        // middle line keeps the length.
        ri = 0;
        ro = thickness;
        theta = 2.0 * length / thickness;
        bend.Angle = theta;
    }
    const double s = std::sin(theta * 0.5), c = std::cos(theta * 0.5), s2 = std::sin((theta - M_PI) * 0.5);
    const bool wide = theta > M_PI;
    const int32_t left = source.Left, top = source.Top, right = source.Left + source.Width,
                  bottom = source.Top + source.Height;
    const int32_t bendCentreX = int32_t(left + source.Width * 0.5),
                  bendCentreY = int32_t(top + source.Height * 0.5);
    int32_t cx, cy, bl, bt, br, bb;
    if (vertical) {
        cx = bendCentreX;
        cy = towardStart ? int32_t(bottom - ro) : int32_t(top + ro);
        bl = int32_t(wide ? cx - ro : cx - s * ro);
        br = int32_t(wide ? cx + ro + 1 : cx + s * ro + 1);
        if (!towardStart) {
            bt = int32_t(cy - ro);
            bb = int32_t(wide ? cy + s2 * ro : cy - c * ri);
        } else {
            bt = int32_t(wide ? cy - s2 * ro : cy + c * ri);
            bb = int32_t(cy + ro);
        }
    } else {
        cy = bendCentreY;
        cx = towardStart ? int32_t(right - ro) : int32_t(left + ro);
        bt = int32_t(wide ? cy - ro : cy - s * ro);
        bb = int32_t(wide ? cy + ro + 1 : cy + s * ro + 1);
        if (!towardStart) {
            bl = int32_t(cx - ro);
            br = int32_t(wide ? cx + s2 * ro + 1 : cx - c * ri);
        } else {
            bl = int32_t(wide ? cx - s2 * ro : cx + c * ri);
            br = int32_t(cx + ro);
        }
    }
    if (!piece.Create(br - bl, bb - bt, source.Bpp, source.Background))
        return false;
    FanFrame f;
    f.Source = &source;
    f.Piece = &piece;
    f.Off = pasteStyle == psOff;
    f.TowardStart = towardStart;
    f.Length = length;
    f.Thickness = thickness;
    f.HalfLength = length / 2;
    f.Ri = ri;
    f.Ro = ro;
    f.HalfTheta = theta * 0.5;
    f.Cx = cx;
    f.Cy = cy;
    f.Bl = bl;
    f.Bt = bt;
    f.Br = br;
    f.Bb = bb;
    f.CentreRho = vertical ? std::abs(top - cy) : std::abs(left - cx);
    setAngleLimits(f);
    const TBuildProgress shown(progress, bb - bt);
    f.Shown = &shown;
    const bool eight = source.Bpp == 8;
    if (eight)
        vertical ? fanRows<true, true>(f) : fanRows<true, false>(f);
    else
        vertical ? fanRows<false, true>(f) : fanRows<false, false>(f);
    return true;
}
