/*
 * Splits the pixels of one repeat unit into rectangular strips in which the four copies keep fixed
 * offsets, so a caller can walk whole runs without working out neighbours pixel by pixel. Both
 * functions read the sides, halves and drop from the geometry and pick a table by whether the drop
 * is below, at or above half the side. No image is touched here. At some drops a strip comes out
 * with zero rows or columns, so a caller has to accept empty strips.
 */
#include "repeat/RepeatStrips.h"

namespace {

TColumnStrip columnStrip(QPoint p0, QPoint p1, QPoint p2, QPoint p3, int32_t count, int32_t rows)
{
    return TColumnStrip { { p0, p1, p2, p3 }, count, rows };
}

TRowStrip rowStrip(QPoint a, QPoint b, int32_t count, int32_t n, bool shifted = false)
{
    return TRowStrip { shifted, a, b, count, n };
}

} // namespace

std::vector<TColumnStrip> HalfDropVerticalStrips(const TRepeatGeometry& g)
{
    const int32_t L = g.Unit.left, T = g.Unit.top, R = g.Unit.right, B = g.Unit.bottom;
    const int32_t h = g.Height(), w2 = g.W2(), h2 = g.H2(), wo = g.Wo(), ho = g.Ho(), V = g.VertDrop;
    using P = QPoint;
    const int32_t lw = L - w2 - wo;  // first column of the left neighbour
    if (V < h2)
        return {
            // Copies one unit width apart differ in height by V, or by V - h where they wrap, as
            // in the second strip. With h2 = 4, ho = 0 and V = 1 the three w2 strips have 3, 1 and
            // 4 rows and the three wider ones 4, 1 and 3, so each column range covers the full
            // height of 8.
            columnStrip(P(L, T), P(R, T + V), P(R, B + V), P(L, B), w2, h2 - V),
            columnStrip(P(L, T + h2 - V), P(R, T - h2 - ho), P(R, B - h2 - ho), P(L, B + h2 - V), w2, V),
            columnStrip(P(L, T + h2), P(L, T - h2 - ho), P(R, T + V - h2 - ho), P(R, B + V - h2 - ho), w2, h2 + ho),
            columnStrip(P(L + w2, T), P(L + w2, B), P(lw, T - V), P(lw, B - V), w2 + wo, h2),
            columnStrip(P(L + w2, T + h2), P(lw, B + h2 - V), P(lw, T + h2 - V), P(L + w2, T - h2 - ho), w2 + wo, V),
            columnStrip(P(L + w2, T + h2 + V), P(lw, T + h2), P(lw, T - h2 - ho), P(L + w2, T + V - h2 - ho), w2 + wo,
                h2 + ho - V),
        };
    // The exact half needs its own table: with ho = 1 the last table would give its fourth strip V
    // - h2 - ho = -1 rows.
    if (V == h2)
        return {
            columnStrip(P(L, T), P(R, T - h2 - ho), P(R, B - h2 - ho), P(L, B), w2, h2),
            columnStrip(P(L + w2, T), P(lw, T - h2 - ho), P(lw, B - h2 - ho), P(L + w2, B), w2 + wo, h2),
            columnStrip(P(L, T + h2), P(L, T - h2 - ho), P(R, T - ho), P(R, B - ho), w2, h2 + ho),
            columnStrip(P(L + w2, T + h2), P(L + w2, T - h2 - ho), P(lw, T - ho), P(lw, B - ho), w2 + wo, h2 + ho),
        };
    // With h = 8, h2 = 4, ho = 0 and V = 6 the rows are 4, 2 and 2, then 2, 2 and 4.
    return {
        columnStrip(P(L, T), P(R, T + V - 2 * h2 - ho), P(R, T + V), P(L, B), w2, h2),
        columnStrip(P(L, T + h2), P(L, T - h2 - ho), P(R, T + V - h2 - ho), P(R, B + V - h2 - ho), w2, h - V),
        columnStrip(P(L, B + h2 - V), P(L, T + h2 - V), P(R, T - h2 - ho), P(R, B - h2 - ho), w2, V - h2),
        columnStrip(P(L + w2, T), P(L + w2, B), P(lw, B + h - V), P(lw, B - V), w2 + wo, V - h2 - ho),
        columnStrip(P(L + w2, T + V - h2 - ho), P(L + w2, B + V - h2 - ho), P(lw, T + h2), P(lw, T - h2 - ho), w2 + wo,
            h - V),
        columnStrip(P(L + w2, T + h2), P(lw, B + h2 - V), P(lw, T + h2 - V), P(L + w2, T - h2 - ho), w2 + wo, h2 + ho),
    };
}

std::vector<TRowStrip> HalfDropHorizontalStrips(const TRepeatGeometry& g)
{
    const int32_t L = g.Unit.left, T = g.Unit.top, R = g.Unit.right, B = g.Unit.bottom;
    const int32_t w = g.Width(), h = g.Height(), w2 = g.W2(), h2 = g.H2(), wo = g.Wo(), ho = g.Ho();
    const int32_t H = g.HorzDrop;
    using P = QPoint;
    const int32_t lw = L - w2 - wo;
    const int32_t tb = T - h2 - ho;  // first row of the band above
    if (H < w2)
        return {
            // B lies one unit height below A and H to the right, or H - w where it wraps. N is
            // halved when the strip is walked: for h = 9, h2 = 4 and ho = 1 the values 9 and 10
            // give 4 and 5 rows, together the whole height.
            rowStrip(P(L, T), P(L + H, B), w2 - H, h),
            rowStrip(P(L + w2 - H, T), P(lw, B), H, h),
            rowStrip(P(lw, T), P(L + H - w2 - wo, B), w2 + wo, h),
            rowStrip(P(L - H, tb), P(L, T + h2), w2, h + ho),
            rowStrip(P(lw, tb), P(L + H - w2 - wo, T + h2), w2 + wo - H, h + ho),
            rowStrip(P(L + w2 - H, tb), P(lw, T + h2), H, h + ho),
        };
    if (H == w2)
        return {
            rowStrip(P(L, T), P(lw, B), w2, h),
            rowStrip(P(lw, T), P(L - wo, B), w2 + wo, h, true),
            rowStrip(P(L, T + h2), P(lw, tb), w2, h + ho),
            rowStrip(P(lw, T + h2), P(L - wo, tb), w2 + wo, h + ho, true),
        };
    return {
        rowStrip(P(L, T), P(L + H - w, B), w2, h),
        rowStrip(P(lw, T), P(L + H - w2 - wo, B), w - H, h),
        rowStrip(P(L + w2 - H, T), P(lw, B), H - w2, h),
        rowStrip(P(R - H, tb), P(L, T + h2), H - w2 - wo, h + ho),
        rowStrip(P(lw, tb), P(L + H - w2 - wo, T + h2), w - H, h + ho),
        rowStrip(P(L + w2 - H, tb), P(lw, T + h2), w2 + wo, h + ho),
    };
}
