/*
 * Recolours the pixels under a round pen as it moves from one point to another. The tables left_
 * and right_ hold one span of columns per image row. PaintSegment has Rasterise fill them, from a
 * dab at either end and a line along each side, and then apply walks the spans and changes the
 * pixels in them. Alloc must have sized the tables to the image's rows beforehand, as rows beyond
 * them are ignored and apply refuses empty ones. With the preview, Backup holds the real colours
 * and Image only what is shown.
 */
#include "grouping/GroupingPen.h"

#include "grouping/ColorGrouping.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cmath>
#include <new>

// Makes Alloc fail as if memory had run out. It is asked only when new tables are needed, after
// the old ones are gone.
std::function<bool()> PenSpanTableFail;

namespace {

int32_t trunc32(double v)
{
    return int32_t(std::trunc(v));
}

int indexOf(const std::vector<uint32_t>& colours, uint32_t c)
{
    for (size_t i = 0; i < colours.size(); ++i)
        if (colours[i] == c)
            return int(i);
    return -1;
}

} // namespace

// A tie goes to the later colour: counts of 3, 5, 5 give the third. Colours beyond the end of
// counts are not compared.
uint32_t DominantColor(const std::vector<uint32_t>& colours, const std::vector<uint32_t>& counts, uint32_t fallback)
{
    if (colours.empty())
        return fallback;
    size_t best = 0;
    for (size_t i = 1; i < colours.size() && i < counts.size(); ++i)
        if (counts[i] >= counts[best])
            best = i;
    // With nothing counted the last colour is taken.
    if (counts.empty() || counts[best] == 0)
        best = colours.size() - 1;
    return colours[best];
}

bool TPenSpans::Alloc(int32_t rows)
{
    // Tables of the right length are kept with their old content, which Rasterise overwrites.
    // Otherwise the old ones go first, so a failure leaves none.
    if (rows == Rows() && rows > 0)
        return true;
    Free();
    if (rows <= 0 || (PenSpanTableFail && PenSpanTableFail()))
        return false;
    try {
        left_.assign(size_t(rows), 0);
        right_.assign(size_t(rows), 0);
    } catch (const std::bad_alloc&) {
        Free();
        return false;
    }
    return true;
}

void TPenSpans::Free()
{
    // Swapping with an empty vector gives the storage back, which clear would not.
    std::vector<int32_t>().swap(left_);
    std::vector<int32_t>().swap(right_);
}

// Widens row `row` to [left, right]. With tracking, a new extreme that lies
// nearer the side's reference point than any before moves the side line so
// that it starts there: the band then leaves the first dab at its tangent.
void TPenSpans::extend(int32_t row, bool track, int32_t right, int32_t left)
{
    if (row < 0 || row >= height_)
        return;
    // The distance stays squared, as only the comparison matters. To is From moved by the stroke's
    // own offset, which keeps the side line parallel to the stroke.
    const auto fit = [&](Side& side, int32_t x) {
        if (!track)
            return;
        const double d = (x - side.RefX) * (x - side.RefX) + (row - side.RefY) * (row - side.RefY);
        if (d < side.Best) {
            side.From = QPoint(x, row);
            side.To = QPoint(x + dx_, row + dy_);
            side.Best = d;
        }
    };
    if (left < left_[size_t(row)]) {
        fit(leftSide_, left);
        left_[size_t(row)] = left;
    }
    if (right_[size_t(row)] < right) {
        fit(rightSide_, right);
        right_[size_t(row)] = right;
    }
}

// Adds a disc of the given diameter row by row, from the circle equation. Size 5 at x = 10 gives
// columns 8 to 12 on the middle row and 9 to 11 two rows away. An even size has no middle row:
// size 4 covers 8 to 11 on rows y - 1 and y, and 9 to 10 on rows y - 2 and y + 1, so it reaches
// one pixel further left and up.
void TPenSpans::dab(double x, double y, int size, bool track)
{
    const double r = size / 2.0;
    if (size % 2 == 1) {
        extend(trunc32(y), track, trunc32(x + r), trunc32(x - r + 1));
        for (double q = std::trunc(-r); q <= r; q += 1) {
            const double v = std::sqrt(std::fabs(r * r - q * q));
            extend(trunc32(y + q), track, trunc32(x + v), trunc32(x - v + 1));
        }
        return;
    }
    for (double q = 0.5; q <= r; q += 1) {
        const double v = std::sqrt(r * r - q * q);
        const int32_t left = trunc32(x - v + 0.5), right = trunc32(x + v - 0.5);
        extend(trunc32(y - q - 0.5), track, right, left);
        extend(trunc32(y + q), track, right, left);
    }
}

void TPenSpans::sideLine(const Side& side, bool leftSide)
{
    std::vector<int32_t>& entries = leftSide ? left_ : right_;
    const int32_t x0 = side.From.x(), y0 = side.From.y(), x1 = side.To.x(), y1 = side.To.y();
    // A steep side has one column per row, which replaces the dabs' entry. From (10, 5) to (12, 9)
    // the columns are 10, 11, 11, 12, 12; the 0.5 added before truncation rounds to the nearest.
    if (std::abs(x1 - x0) < std::abs(y1 - y0)) {
        const int32_t step = y1 > y0 ? 1 : -1;
        for (int32_t y = y0;; y += step) {
            if (y >= 0 && y < height_)
                entries[size_t(y)] = trunc32(double(y - y0) * (x1 - x0) / double(y1 - y0) + x0 + 0.5);
            if (y == y1)
                break;
        }
        return;
    }
    // The line is at least as wide as it is high here, so equal x means a single point; leaving
    // now avoids a division by zero below.
    if (x0 == x1)
        return;
    const QPoint a = x0 < x1 ? side.From : side.To;
    const QPoint b = x0 < x1 ? side.To : side.From;
    // A shallow line crosses several columns within one row, so only the outermost may stay, and
    // an entry that a dab has already pushed further out is kept.
    for (int32_t x = a.x(); x <= b.x(); ++x) {
        const int32_t row = trunc32(double(x - a.x()) * (b.y() - a.y()) / double(b.x() - a.x()) + a.y() + 0.5);
        if (row < 0 || row >= height_)
            continue;
        if (leftSide ? x < entries[size_t(row)] : x > entries[size_t(row)])
            entries[size_t(row)] = x;
    }
}

void TPenSpans::Rasterise(QPoint from, QPoint to, int size, int32_t width, int32_t height)
{
    width_ = width;
    height_ = std::min(height, Rows());
    // These values mark the rows as empty and let the first column inside the image replace them.
    std::fill(left_.begin(), left_.end(), width);
    std::fill(right_.begin(), right_.end(), -1);
    // hL pixels lie left of or above the point and hR right of or below it: 2 and 2 for size 5, 2
    // and 1 for size 4.
    const int hL = size / 2, hR = (size - 1) / 2, rest = size - hL;
    // A is the upper end; on one row the `to` point.
    const QPoint a = from.y() < to.y() ? from : to;
    const QPoint b = from.y() < to.y() ? to : from;
    const int32_t xa = a.x(), xb = b.x();
    const int32_t ya = std::clamp(a.y(), 0, height), yb = std::clamp(b.y(), 0, height);
    dx_ = xb - xa;
    dy_ = yb - ya;
    leftSide_ = Side { QPoint(xa - hL, ya), QPoint(xb - hL, yb) };
    rightSide_ = Side { QPoint(xa + hR, ya), QPoint(xb + hR, yb) };
    // A vertical or horizontal stroke keeps the side lines just set. A slanted one needs them to
    // touch the round dab, so the reference points are placed at right angles to the stroke: at 45
    // degrees down to the right with size 9, 4 * 0.707 puts the left point about 2.83 left of and
    // 2.83 below the upper end.
    const bool oblique = xa != xb && ya != yb;
    if (oblique) {
        const double t = std::fabs(std::atan(double(xb - xa) / double(yb - ya)));
        const double c = std::fabs(std::cos(t)), s = std::fabs(std::sin(t));
        leftSide_.RefX = xa - c * hL;
        leftSide_.RefY = xa < xb ? ya + s * hR : ya - s * hL;
        rightSide_.RefX = xa + c * hR;
        rightSide_.RefY = xa < xb ? ya - s * hL : ya + s * hR;
        leftSide_.Best = rightSide_.Best = 2.0 * height * height;
    }
    // Both dabs come before the side lines: tracking the first one settles where those lines
    // start, and a shallow line compares itself with the dabs' entries.
    dab(xa, ya, size, oblique);
    dab(xb, yb, size, false);
    sideLine(leftSide_, true);
    sideLine(rightSide_, false);
    firstRow_ = ya - hL;
    lastRow_ = yb + rest;
}

QRect TPenSpans::PaintSegment(const PenSegment& segment, const TPenWork& work, bool* done)
{
    TUnionBitmap& image = *work.Image;
    const int32_t w = image.Width, h = image.Height;
    const QPoint from = segment.GetFrom(), to = segment.GetTo();
    Rasterise(from, to, work.Size, w, h);
    const bool applied = apply(work);
    if (done)
        *done = applied;
    // The rectangle takes in both dabs with 5 pixels to spare, cut to the image. It is returned
    // even when apply failed, which only done reveals.
    const int hL = work.Size / 2, rest = work.Size - hL;
    const int32_t left = std::max(std::min(from.x(), to.x()) - hL - 5, 0);
    const int32_t top = std::max(std::min(from.y(), to.y()) - hL - 5, 0);
    const int32_t right = std::min(std::max(from.x(), to.x()) + rest + 5, w);
    const int32_t bottom = std::min(std::max(from.y(), to.y()) + rest + 5, h);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

namespace {

// Line access to the image and, with the preview, its backup, for one pass.
class TPenAccess {
public:
    // If the backup refuses, the image's access is closed at once and ok_ is false, so the
    // destructor does not close it again. The work is held by reference and must outlive this
    // object.
    explicit TPenAccess(const TPenWork& work) : work_(work)
    {
        ok_ = work.Image->BeginLineAccess();
        if (ok_ && work.Preview && !(ok_ = work.Backup->BeginLineAccess()))
            work.Image->EndLineAccess();
    }
    ~TPenAccess()
    {
        if (!ok_)
            return;
        work_.Image->EndLineAccess();
        if (work_.Preview)
            work_.Backup->EndLineAccess();
    }
    bool ok() const { return ok_; }

private:
    const TPenWork& work_;
    bool ok_ = false;
};

const uint8_t White[3] = { 255, 255, 255 };

} // namespace

bool TPenSpans::apply(const TPenWork& work)
{
    TUnionBitmap& image = *work.Image;
    // Colours are tested in the real image, since the view may show white in their place.
    TUnionBitmap* real = work.Preview ? work.Backup : work.Image;
    if (!real || left_.empty())
        return false;
    const int32_t first = std::max(firstRow_, 0), last = std::min(lastRow_, height_ - 1);
    // Each row's span cut to the image; the callback gets x and the length.
    const auto eachSpan = [&](const std::function<void(int32_t, int32_t, int32_t)>& act) {
        for (int32_t y = first; y <= last; ++y) {
            if (Empty(y))
                continue;
            int32_t x = left_[size_t(y)];
            int32_t length = right_[size_t(y)] - x + 1;
            if (x >= width_)
                continue;
            // A span from column -3 with length 10 becomes 7 pixels from column 0.
            if (x < 0) {
                length += x;
                x = 0;
            }
            length = std::min(length, width_ - x);
            if (length > 0)
                act(y, x, length);
        }
    };
    TPenAccess access(work);
    if (!access.ok())
        return false;

    // Writes the changed pixels of one span: into the real image, and with
    // the preview into the view as `shown` says.
    const auto change = [&](int32_t y, int32_t x, int32_t length, const std::function<bool(uint32_t)>& changes,
                            const std::function<uint32_t(uint32_t)>& into, bool whiten) {
        // Both pointers are indexed from column 0 of the row, although only the span is requested.
        uint8_t* row = real->ReadLineSpan(y, x, length);
        uint8_t* view = work.Preview ? image.ReadLineSpan(y, x, length) : nullptr;
        if (!row || (work.Preview && !view))
            return;
        bool changed = false;
        for (int32_t i = x; i < x + length; ++i) {
            uint8_t* p = row + size_t(i) * 3;
            const uint32_t c = ColorOfPixel(p);
            if (!changes(c))
                continue;
            const uint32_t n = into(c);
            const TPixel3 np = PixelOfColor(n);
            std::copy(np.begin(), np.end(), p);
            if (view) {
                // The view gets the new colour only if Shown is set and accepts it; otherwise, and
                // in a clean-up, the pixel turns white there.
                const uint8_t* shown = whiten || !work.Shown || !work.Shown(n) ? White : np.data();
                std::copy(shown, shown + 3, view + size_t(i) * 3);
            }
            changed = true;
        }
        if (!changed)
            return;
        real->WriteLineSpan(y, x, length);
        if (view)
            image.WriteLineSpan(y, x, length);
    };

    if (!work.CleanUp) {
        const std::vector<uint32_t> none;
        const std::vector<uint32_t>& sources = work.Sources ? *work.Sources : none;
        // With Single a pixel must match the one Source; otherwise its colour must be in Sources,
        // and a null Sources changes nothing.
        eachSpan([&](int32_t y, int32_t x, int32_t length) {
            change(
                y, x, length,
                [&](uint32_t c) { return work.Single ? c == work.Source : indexOf(sources, c) >= 0; },
                [&](uint32_t) { return work.Target; }, false);
        });
        return true;
    }
    if (!work.ImageColors || work.ImageColors->empty())
        return true;
    const std::vector<uint32_t>& colours = *work.ImageColors;
    // Clean-up takes two passes: the first only counts, so that the changes of the second cannot
    // sway the choice. Pixels whose colour is not in ImageColors are left out of the count.
    std::vector<uint32_t> counts(colours.size(), 0);
    eachSpan([&](int32_t y, int32_t x, int32_t length) {
        const uint8_t* row = real->ReadLineSpan(y, x, length);
        if (!row)
            return;
        for (int32_t i = x; i < x + length; ++i)
            if (const int k = indexOf(colours, ColorOfPixel(row + size_t(i) * 3)); k >= 0)
                ++counts[size_t(k)];
    });
    const uint32_t dominant = DominantColor(colours, counts, work.FilterColor);
    // When the filter colour itself leads there is nothing to replace, and the call still counts
    // as done. With 5 pixels of it and 20 of another listed colour, those 5 take on the other
    // colour.
    if (dominant == work.FilterColor)
        return true;
    eachSpan([&](int32_t y, int32_t x, int32_t length) {
        change(
            y, x, length, [&](uint32_t c) { return c == work.FilterColor; }, [&](uint32_t) { return dominant; },
            true);
    });
    return true;
}
