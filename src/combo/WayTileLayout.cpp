/*
 * Works out the strip's geometry by plain arithmetic: the thumbnail is fitted first, and its
 * height then shifts the small chips and the image tile's height.
 */
#include "combo/WayTileLayout.h"

#include <algorithm>

namespace waytile {

QSize ThumbSize(int w, int h)
{
    constexpr int W = PictureWidth;
    constexpr int P = W * 3 / 2;
    if (w <= 0 || h <= 0)
        return QSize(1, 1);
    int tw = 0;
    int th = 0;
    if (w > h) {
        tw = std::min(W, w);
        float s = float(w) / float(tw);
        th = int(double(h) / double(s));
        if (th > P) {
            th = P;
            s = float(h) / float(P);
            tw = int(double(w) / double(s));
        }
    } else {
        th = std::min(h, P);
        float s = float(h) / float(th);
        tw = int(double(w) / double(s));
        // Fitting the height can leave the width too large: 200 x 200 keeps height 200, so the
        // width drops to 156 and the height is recomputed.
        if (tw > W) {
            tw = W;
            s = float(w) / float(W);
            th = int(double(h) / double(s));
        }
    }
    return QSize(std::max(tw, 1), std::max(th, 1));
}

QPoint SmallChip(int k, int thumbHeight) { return QPoint((k % 10) * 15 + 5, (k / 10) * 15 + thumbHeight + 5); }

QPoint LargeChip(int k) { return QPoint((k % 5) * 30 + 5, (k / 5) * 30 + 5); }

// Zero colours still reserve one chip row.
int ImageTileHeight(int thumbHeight, int n) { return SmallChip(std::max(n - 1, 0), thumbHeight).y() + 15; }

int ChipTileHeight(int n) { return LargeChip(std::max(n - 1, 0)).y() + 30; }

int SnapStripWidth(int width)
{
    // Exact multiples of 185 stay as they are; 400 lies between 370 and 555, so i = 2 and the
    // result is 185 + 350 = 535.
    for (int i = 1; MinStripWidth * i < width; ++i)
        if (width < MinStripWidth * (i + 1))
            return MinStripWidth + 175 * i;
    return std::max(width, MinStripWidth);
}

} // namespace waytile
