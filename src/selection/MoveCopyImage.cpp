/*
 * Turns the picked-up area of an image into the floating piece shown while it is moved or copied:
 * mirrored, rotated, rotated with a mirror, or bent. A TMoveCopySource holds the pixels, with one
 * spare row and column, and a flag per pixel for the work area; a TFloatPiece receives pixels and
 * a mask where 0 is opaque and 255 transparent. The geometry comes first: RotateCorners gives the
 * box the rotate builds fill, and BendFromPointer gives the input of BendTube. Each build then
 * checks the paste style, creates the piece and fills it row by row or along the bend, reporting
 * through TBuildProgress.
 */
#include "selection/MoveCopyImage.h"

#include "foundation/StatusProgress.h"
#include "imaging/Rotation.h"
#include "imaging/WAItr.h"
#include "imaging/WindowItr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// The product is taken in 64 bits, since two sides that each pass could overflow 32 bits when
// multiplied.
bool sizeFits(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && width <= MaxFloatSide && height <= MaxFloatSide
        && int64_t(width) * int64_t(height) <= MaxFloatPixels;
}

// Packs blue, green, red bytes with red lowest, the order Background is compared in: bytes 1, 2, 3
// give 0x010203.
uint32_t pieceColourRef(const uint8_t* bgr)
{
    return uint32_t(bgr[2]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[0]) << 16;
}

// One destination pixel from the source pixel (row, column), by the paste
// style: Off carries the whole work area opaque; the other styles leave
// background pixels transparent. colour: what to write, the source pixel
// itself when none (the bilinear sample otherwise).
void transfer(const TMoveCopySource& source, int32_t row, int32_t column, TFloatPiece& piece, int32_t toRow,
    int32_t toColumn, int pasteStyle, const uint8_t* colour = nullptr)
{
    // Outside the work area only Off writes anything. The other styles leave the pixel as it was,
    // so the piece must have been created blank.
    if (!source.IsInside(row, column)) {
        if (pasteStyle == psOff)
            piece.SetEmpty(toRow, toColumn);
        return;
    }
    std::memcpy(piece.Pixel(toRow, toColumn), colour ? colour : source.Pixel(row, column), size_t(piece.Bytes()));
    // Tests the source pixel and not the blended colour, so a sample whose base pixel is
    // background stays transparent even when its neighbours tint it.
    const bool opaque = pasteStyle == psOff || source.IsForeground(row, column);
    piece.Mask[size_t(toRow) * size_t(piece.Width) + size_t(toColumn)] = opaque ? 0 : 255;
}

// The bilinear sample of a full-colour source at (row + fy, column + fx), as
// the work-area iterator samples; the neighbours right and below come from
// the extra column and row.
void sample(const TMoveCopySource& source, int32_t row, int32_t column, double fx, double fy, uint8_t* out)
{
    BilinearBlend(source.Pixel(row, column), source.Pixel(row, column + 1), source.Pixel(row + 1, column),
        source.Pixel(row + 1, column + 1), fx, fy, out);
}

// A range test, which relies on the style constants running without a gap from psOff to psOverlap.
bool styleKnown(int pasteStyle)
{
    return pasteStyle >= psOff && pasteStyle <= psOverlap;
}

// The half is an integer: Left 10 and Width 5 give 12. RotateCorners, buildRotated and
// PointerAngle all turn about this same point, so a different rounding in one of them would shift
// the piece.
int32_t centreX(const TMoveCopySource& s)
{
    return s.Left + s.Width / 2;
}
int32_t centreY(const TMoveCopySource& s)
{
    return s.Top + s.Height / 2;
}

// One coordinate of the turn along an output row: the source coordinate
// (before its floor) of pixel j is start + j * step in 32.32 fixed point.
// The fixed value can stray from the extended-precision one by a few units
// per pixel; within that distance of a pixel edge the floor is taken from the
// extended value instead, so every pixel reads what the per-pixel transform
// reads. Quarter turns step exactly and never need it.
struct FixedAxis {
    static constexpr long double One = 4294967296.0L;
    int64_t Start = 0;
    int64_t Step = 0;
    // How near a pixel edge, in units of 2^-32, the fixed value may come before it is no longer
    // trusted.
    int64_t Margin = 0;

    FixedAxis(long double start, long double step, int32_t count)
    {
        // Rounding leaves at most half a unit of error in Start and in Step. After count pixels
        // the step's error is at most count / 2 units, which the margin of count + 4 covers with
        // room to spare.
        Start = int64_t(std::llroundl(start * One));
        Step = int64_t(std::llroundl(step * One));
        const bool exact = (long double)Start == start * One && (long double)Step == step * One;
        Margin = exact ? 0 : int64_t(count) + 4;
    }
    // The floor at pixel j, or false when too near an edge to tell.
    bool Floor(int32_t j, int32_t& out) const
    {
        // The low 32 bits are the fraction for negative values too, and the shift rounds down. For
        // -0.5 the fraction is 0x80000000 and the floor is -1, so a position just left of the
        // source is not mistaken for column 0.
        const int64_t v = Start + Step * j;
        const int64_t fraction = v & 0xFFFFFFFF;
        // With a margin of 0 neither comparison can hold, so exact steps are always answered here.
        if (fraction < Margin || fraction > 0xFFFFFFFF - Margin)
            return false;
        out = int32_t(v >> 32);
        return true;
    }
};

// The rotate builds share all but the angle and the mirrored source row.
// Row-wise: the source position steps along each output row; pixels that
// miss the source keep the piece's empty start.
bool buildRotated(const TMoveCopySource& source, long double phi, const TRotateGeometry& box, int pasteStyle,
    bool mirrored, TFloatPiece& piece, TStatusProgress* progress)
{
    // The style is tested first, so an unknown one leaves the piece as it was, while a size that
    // Create refuses empties it.
    if (!styleKnown(pasteStyle)
        || !piece.Create(box.OutputWidth(), box.OutputHeight(), source.Bpp, source.Background))
        return false;
    // Stands after the checks so that a refused build does not start the progress display, and
    // lives to the end of the function, where its destructor finishes it.
    const TBuildProgress shown(progress, piece.Height);
    VQRotation rotation;
    // The transform takes a canvas position inside the box to an offset from the area's centre;
    // adding hw and hh then gives a column and row of the source. Going from output to source
    // gives each output pixel one answer, so the turned piece has no holes.
    rotation.Translate(-centreX(source), -centreY(source));
    rotation.Rotate(phi);
    const long double* m = rotation.m;
    // Integer halves on purpose, to match centreX and centreY: a width of 5 gives 2, not 2.5.
    const long double hw = source.Width / 2, hh = source.Height / 2;
    const int bytes = source.Bytes();
    const bool off = pasteStyle == psOff;
    for (int32_t y = 0; y < piece.Height; ++y) {
        shown.Row(y);
        const long double Y = y + box.BoxTop;
        long double x0 = 0, y0 = 0;
        rotation.TransformPoint(x0, y0, box.BoxLeft, Y);
        // Moving one pixel right adds m[0] to the source column and m[1] to the source row, so the
        // full transform is needed only once per row, plus the doubtful pixels below.
        const FixedAxis across(hw + x0, m[0], piece.Width), down(hh + y0, m[1], piece.Width);
        uint8_t* out = piece.Pixel(y, 0);
        uint8_t* mask = piece.Mask.data() + size_t(y) * size_t(piece.Width);
        for (int32_t x = 0; x < piece.Width; ++x) {
            int32_t column, row;
            // If either axis is in doubt both are taken again from the full transform, so column
            // and row come from the same calculation.
            if (!across.Floor(x, column) || !down.Floor(x, row)) {
                long double tx = 0, ty = 0;
                rotation.TransformPoint(tx, ty, x + box.BoxLeft, Y);
                column = int32_t(std::floor(hw + tx));
                row = int32_t(std::floor(hh + ty));
            }
            // Must come before the flip and the lookups, which index the source with these values.
            if (row < 0 || row >= source.Height || column < 0 || column >= source.Width)
                continue;
            // Counts the rows from the bottom, so the source is read as its top-bottom mirror
            // image without a second buffer.
            if (mirrored)
                row = source.Height - 1 - row;
            if (!source.IsInside(row, column))
                continue;
            const uint8_t* p = source.Pixel(row, column);
            if (bytes == 1)
                out[x] = *p;
            else
                std::memcpy(out + size_t(x) * 3, p, 3);
            // Off makes the whole work area opaque; otherwise background pixels keep their colour
            // but are masked out.
            mask[x] = off || source.IsForeground(row, column) ? 0 : 255;
        }
    }
    return true;
}

} // namespace

// A null progress is allowed and turns the object into a no-op, so the builds need no tests of
// their own.
TBuildProgress::TBuildProgress(TStatusProgress* progress, int32_t rows) : progress_(progress)
{
    if (progress_)
        progress_->SetMax(rows);
}

// Finishing here covers each way out of a build, including the early return of an unbent tube.
TBuildProgress::~TBuildProgress()
{
    if (progress_)
        progress_->Finish();
}

void TBuildProgress::Row(int32_t done) const
{
    if (progress_)
        progress_->SetPosition(done);
}

// Stores the geometry once both tests pass, so a refused call keeps the former area. The size is
// tested with the spare row and column, because that is what the pixel buffer will hold.
bool TMoveCopySource::place(int32_t left, int32_t top, int32_t width, int32_t height, int bpp)
{
    if (!sizeFits(width + 1, height + 1) || (bpp != 8 && bpp != 24))
        return false;
    Left = left;
    Top = top;
    Width = width;
    Height = height;
    Bpp = bpp;
    return true;
}

bool TMoveCopySource::Create(int32_t left, int32_t top, int32_t width, int32_t height, int bpp, bool cleared)
{
    if (!place(left, top, width, height, bpp))
        return false;
    // The pixel rows are width + 1 long but the flag rows only width, so the two need different
    // strides. A 24-bit area of 4 x 3 takes 5 * 4 * 3 = 60 bytes and 12 flags.
    const size_t pixelBytes = size_t(width + 1) * size_t(height + 1) * size_t(Bytes());
    const size_t flags = size_t(width) * size_t(height);
    if (cleared) {
        Pixels.assign(pixelBytes, 0);
        Inside.assign(flags, 0);
    } else {
        // resize keeps whatever the buffers held before, so without cleared the caller has to fill
        // every pixel and flag.
        Pixels.resize(pixelBytes);
        Inside.resize(flags);
    }
    return true;
}

// Sets the rectangle and drops the pixels. That is enough for RotateCorners, PointerAngle and
// BendFromPointer, which read only the position and size; the image builds need a filled source.
bool TMoveCopySource::SetArea(int32_t left, int32_t top, int32_t width, int32_t height, int bpp)
{
    if (!place(left, top, width, height, bpp))
        return false;
    Pixels.clear();
    Inside.clear();
    return true;
}

// In an 8-bit source both index 0 and index 1 count as background. In 24 bits the packed pixel has
// a zero top byte, so Background must have one too or nothing will match it.
bool TMoveCopySource::IsForeground(int32_t row, int32_t column) const
{
    const uint8_t* p = Pixel(row, column);
    return Bpp == 8 ? *p > 1 : pieceColourRef(p) != Background;
}

bool TFloatPiece::Create(int32_t width, int32_t height, int bpp, uint32_t background, bool blank)
{
    // Cleared first, so that a refused piece has no size and ShowBackgroundInPiece turns it down.
    Width = Height = 0;
    if (!sizeFits(width, height) || (bpp != 8 && bpp != 24)) {
        Pixels.clear();
        Mask.clear();
        return false;
    }
    Width = width;
    Height = height;
    Bpp = bpp;
    Background = background & 0xFFFFFF;
    const size_t pixels = size_t(width) * size_t(height);
    // The quick way for a caller that writes every pixel and mask byte itself, as the 8-bit mirror
    // does; the contents are not set here.
    if (!blank) {
        Pixels.resize(pixels * size_t(Bytes()));
        Mask.resize(pixels);
        return true;
    }
    Mask.assign(pixels, 255);
    if (bpp == 8) {
        Pixels.assign(pixels, WindowPixels8::Erased);
        return true;
    }
    Pixels.resize(pixels * 3);
    // A block of erased pixels small enough to stay in the cache, made by
    // doubling the first, then copied over the rest.
    uint8_t* p = Pixels.data();
    const size_t total = Pixels.size(), block = std::min<size_t>(total, 3 * 1024);
    WindowPixels24::erase(p, 0, int32_t(Background));
    // The filled part grows 3, 6, 12 bytes and so on up to 3072, and the minimum cuts the last
    // copy short when a small piece ends sooner. Source and target never overlap, because at most
    // the bytes already done are copied.
    for (size_t done = 3; done < block; done *= 2)
        std::memcpy(p + done, p, std::min(done, block - done));
    for (size_t done = block; done < total; done += block)
        std::memcpy(p + done, p, std::min(block, total - done));
    return true;
}

// Clears the colour as well as the mask, so an empty pixel looks the same as in a blank piece.
void TFloatPiece::SetEmpty(int32_t row, int32_t column)
{
    Mask[size_t(row) * size_t(Width) + size_t(column)] = 255;
    if (Bpp == 8)
        WindowPixels8::erase(Pixel(row, 0), column, 0);
    else
        WindowPixels24::erase(Pixel(row, 0), column, int32_t(Background));
}

void BuildMirrorRow(const uint8_t* from, const uint8_t* inside, int32_t w, int bpp, uint32_t background,
    bool flipColumns, bool off, uint8_t* to, uint8_t* mask)
{
    if (bpp == 8) {
        // Without branches, so that the compiler can take many at once; a
        // pixel outside becomes 0, the erased index.
        static_assert(WindowPixels8::Erased == 0);
        // The flags in inside must be exactly 0 or 1, since negating them makes the byte masks 0
        // and 255. Index 5 inside gives pixel 5 and mask 0; index 1 inside gives pixel 1 but mask
        // 255 unless off is set.
        const uint8_t keepAll = off ? 1 : 0;
        auto one = [&](int32_t j, int32_t c) {
            const uint8_t in = inside[c], p = from[c];
            to[j] = uint8_t(p & uint8_t(-in));
            mask[j] = uint8_t(~uint8_t(-(in & uint8_t(keepAll | (p > 1)))));
        };
        if (flipColumns)
            for (int32_t j = 0; j < w; ++j)
                one(j, w - 1 - j);
        else
            for (int32_t j = 0; j < w; ++j)
                one(j, j);
        return;
    }
    // Pixels outside the work area are skipped, not erased, so in 24 bits to and mask must come in
    // blank.
    for (int32_t j = 0; j < w; ++j) {
        const int32_t c = flipColumns ? w - 1 - j : j;
        if (!inside[c])
            continue;
        const uint8_t* p = from + size_t(c) * 3;
        to[3 * j] = p[0];
        to[3 * j + 1] = p[1];
        to[3 * j + 2] = p[2];
        mask[j] = off || pieceColourRef(p) != background ? 0 : 255;
    }
}

bool BuildMirrorImage(const TMoveCopySource& source, int type, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress)
{
    // An 8-bit build writes every byte; a 24-bit one leaves the pixels
    // outside the work area as the blank piece has them (erased, outside).
    if (!styleKnown(pasteStyle) || type < 0 || type > 3
        || !piece.Create(source.Width, source.Height, source.Bpp, source.Background, source.Bpp != 8))
        return false;
    // The type is a pair of bits: 1 flips top to bottom, 2 left to right, 3 both.
    // MoveCopyTypeGlyph numbers the two single mirrors the other way round, so its numbers cannot
    // be passed on unchanged.
    const bool flipRows = type & 1, flipColumns = type & 2;
    const int32_t w = source.Width;
    const TBuildProgress shown(progress, source.Height);
    for (int32_t i = 0; i < source.Height; ++i) {
        shown.Row(i);
        const int32_t row = flipRows ? source.Height - 1 - i : i;
        BuildMirrorRow(source.Pixel(row, 0), source.Inside.data() + size_t(row) * size_t(w), w, source.Bpp,
            source.Background, flipColumns, pasteStyle == psOff, piece.Pixel(i, 0),
            piece.Mask.data() + size_t(i) * size_t(w));
    }
    return true;
}

long double DegreesToRadians(long double degrees)
{
    return degrees * Pi / 180.0L;
}

// Turns the four corners about the area's centre and finds the upright box round them. The corners
// stay unrounded in the result, in the order top left, bottom left, top right, bottom right; right
// and bottom are one past the last pixel.
TRotateGeometry RotateCorners(const TMoveCopySource& source, long double phi)
{
    TRotateGeometry g;
    const long double cx = centreX(source), cy = centreY(source);
    VQRotation rotation;
    rotation.Translate(-cx, -cy);
    rotation.Rotate(phi);
    const int32_t l = source.Left, t = source.Top, r = source.Left + source.Width, b = source.Top + source.Height;
    const int32_t xs[4] = { l, l, r, r }, ys[4] = { t, b, t, b };
    for (int k = 0; k < 4; ++k) {
        rotation.TransformPoint(g.CornerX[k], g.CornerY[k], xs[k], ys[k]);
        g.CornerX[k] += cx;
        g.CornerY[k] += cy;
    }
    // The box starts as the single point of the first corner and the loop widens it. The casts cut
    // towards zero, so 12.8 becomes 12. Unturned, an area with Left 10 and Width 4 gives 10 and
    // 14.
    g.BoxLeft = g.BoxRight = int32_t(g.CornerX[0]);
    g.BoxTop = g.BoxBottom = int32_t(g.CornerY[0]);
    for (int k = 0; k < 4; ++k) {
        if (g.CornerX[k] <= g.BoxLeft)
            g.BoxLeft = int32_t(g.CornerX[k]);
        else if (g.CornerX[k] >= g.BoxRight)
            g.BoxRight = int32_t(g.CornerX[k]);
        if (g.CornerY[k] <= g.BoxTop)
            g.BoxTop = int32_t(g.CornerY[k]);
        else if (g.CornerY[k] >= g.BoxBottom)
            g.BoxBottom = int32_t(g.CornerY[k]);
    }
    return g;
}

bool MakeRotateImage(const TMoveCopySource& source, long double angle, const TRotateGeometry& box, int pasteStyle,
    TFloatPiece& piece, TStatusProgress* progress)
{
    return buildRotated(source, angle, box, pasteStyle, false, piece, progress);
}

bool MakeRotatingMirrorImage(const TMoveCopySource& source, long double angle, const TRotateGeometry& box,
    int pasteStyle, TFloatPiece& piece, TStatusProgress* progress)
{
    // Mirroring on a line at some angle equals a top-bottom flip followed by a turn of twice that
    // angle, so 30 degrees turns by 60. The box is used as given and must enclose the area at the
    // doubled angle, or the piece is cropped.
    return buildRotated(source, 2 * angle, box, pasteStyle, true, piece, progress);
}

// The angle from the area's centre to the centre of a floating piece with its top left at (x, y),
// from 0 up to but not including 2 Pi. It is 0 with the piece straight above and grows
// anticlockwise on the screen: left is Pi / 2, below is Pi, right is 3 Pi / 2.
long double PointerAngle(const TMoveCopySource& source, int32_t x, int32_t y, int32_t floatWidth,
    int32_t floatHeight)
{
    const int32_t dx = centreX(source) - x - floatWidth / 2;
    const int32_t dy = centreY(source) - y - floatHeight / 2;
    // Taken apart because the division below needs a nonzero dy. With dx also 0 the answer is Pi /
    // 2.
    if (dy == 0)
        return dx < 0 ? 3 * Pi / 2 : Pi / 2;
    // atan covers only half a circle, so the signs pick the rest. dx = 10 and dy = -10 give -Pi /
    // 4, and adding Pi makes 3 Pi / 4.
    const long double a = std::atan(static_cast<long double>(dx) / dy);
    if (dy < 0)
        return a + Pi;
    if (dx < 0)
        return a + 2 * Pi;
    return a;
}

// The farther the pointer is from the centre, the stronger the bend, along whichever axis it has
// moved more; a tie counts as horizontal. The angle reaches its cap of Pi at half the longer side.
// For 200 x 100 and DX = 50 the angle is Pi / 2 and the radius 100.
TBendInput BendFromPointer(const TMoveCopySource& source, int32_t pointerX, int32_t pointerY, bool fan)
{
    TBendInput bend;
    const int32_t cx = int32_t(source.Left + source.Width * 0.5);
    const int32_t cy = int32_t(source.Top + source.Height * 0.5);
    bend.DX = cx - pointerX;
    bend.DY = cy - pointerY;
    const bool vertical = std::abs(bend.DY) > std::abs(bend.DX);
    const long double m = std::max(source.Width, source.Height);
    const long double d = vertical ? bend.DY : bend.DX;
    long double theta = std::fabs(d * Pi / (m * 0.5L));
    theta = std::min(theta, Pi);
    const long double length = vertical ? source.Width : source.Height;
    // A pointer on the centre gives angle 0, and the radius is then set to 0 to avoid the
    // division.
    long double radius = theta > 0 ? length * Pi / (2 * theta) : 0;
    // A fan opens twice as far, up to a full circle, on a radius smaller by Pi: the example above
    // becomes Pi and about 31.8.
    if (fan) {
        theta *= 2;
        radius *= 1 / Pi;
    }
    bend.Angle = theta;
    bend.Radius = radius;
    return bend;
}

bool BendTube(const TMoveCopySource& source, TBendInput& bend, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress)
{
    if (!styleKnown(pasteStyle))
        return false;
    // Written back into bend, so the caller sees the angle used. The limits keep the tangent below
    // away from zero at Pi, where the sagitta would become infinite.
    if (bend.Angle <= 0)
        bend.Angle = Pi / 20;
    if (bend.Angle >= Pi)
        bend.Angle = 19 * Pi / 20;
    const double theta = double(bend.Angle);
    const bool vertical = std::abs(bend.DY) > std::abs(bend.DX);
    const bool towardStart = vertical ? bend.DY > 0 : bend.DX > 0;
    const int32_t w = source.Width, h = source.Height;
    const int32_t left = source.Left, top = source.Top, right = left + w, bottom = top + h;
    const double sagitta = (vertical ? w : h) / (4 * std::tan((M_PI - theta) * 0.5));
    // The edge on the pointer's side and the axis across it.
    const int32_t axis = vertical ? int32_t(left + w * 0.5) : int32_t(top + h * 0.5);
    const int32_t edge = vertical ? (towardStart ? top : bottom) : (towardStart ? left : right);
    const int32_t corner = vertical ? (towardStart ? left : right) : (towardStart ? top : bottom);
    const int32_t apex = towardStart ? int32_t(edge - sagitta) : int32_t(sagitta + edge);
    // False when truncation leaves the apex on the edge. The circle below divides by their
    // distance, so that case is copied flat instead.
    const bool bent = towardStart ? apex < edge : edge < apex;
    double cc = 0, rad = 0;
    int32_t newWidth = w, newHeight = h;
    if (bent) {
        const int64_t half = int64_t(axis) - corner;
        // The circle passes through both ends of the edge. With edge 100, apex 50 and half 100, cc
        // is 100 + 10000 / 50 = 300 and rad is the root of 50000, about 223.6. The product is in
        // 64 bits because half squared can outgrow 32.
        cc = double(edge - (half * half) / (int64_t(apex) - edge));
        rad = std::sqrt((cc - edge) * (cc - edge) + double(half * half));
        const int32_t start = vertical ? top : left, end = vertical ? bottom : right;
        // Only the side towards the pointer grows. In the same example the arc tops out at 76.4,
        // so an area ending at 180 becomes 103 pixels long instead of 80.
        const int32_t size = towardStart ? int32_t(end - (cc - rad)) : int32_t(cc + rad - start);
        (vertical ? newHeight : newWidth) = size;
    }
    if (!piece.Create(newWidth, newHeight, source.Bpp, source.Background))
        return false;
    const bool eight = source.Bpp == 8;
    uint8_t colour[3] {};
    if (!bent) {
        const TBuildProgress shown(progress, h);
        for (int32_t g = 0; g < h; ++g) {
            shown.Row(g);
            for (int32_t i = 0; i < w; ++i)
                transfer(source, g, i, piece, g, i, pasteStyle);
        }
        return true;
    }
    // Along the arc: column i (vertical) or row g (horizontal); across it the
    // destination row g or column j.
    const int32_t acrossCount = vertical ? newHeight : newWidth, alongCount = vertical ? w : h;
    const int32_t start = vertical ? top : left, extent = vertical ? h : w;
    const TBuildProgress shown(progress, alongCount);
    for (int32_t along = 0; along < alongCount; ++along) {
        shown.Row(along);
        const double offset = double((vertical ? left : top) + along - axis);
        // fabs keeps a rounding error at the ends of the arc from giving sqrt a negative value.
        const double q = std::sqrt(std::fabs(rad * rad - offset * offset));
        // Where the bent edge lies for this line: 76.4 in the middle of the example, back at 100
        // at its ends.
        const double arc = towardStart ? cc - q : cc + q;
        for (int32_t across = 0; across < acrossCount; ++across) {
            const int32_t toRow = vertical ? across : along, toColumn = vertical ? along : across;
            int32_t index;
            double fraction = 0;
            // Palette indexes cannot be blended, so 8-bit images round the arc to a whole pixel
            // and copy the nearest one.
            if (eight) {
                const double rounded = std::floor(arc + 0.5);
                index = towardStart ? int32_t((cc - rad) + across - rounded)
                                    : extent - int32_t(rounded - (start + across));
            } else {
                // The depth into the source, counted from the bent edge. Towards the start the
                // piece begins at cc - rad, so at the example's end column, across = 30 gives 76.4
                // + 30 - 100 = 6.4: row 6 with fraction 0.4.
                const double z = towardStart ? (cc - rad) + across - arc : extent - ((arc - start) - across);
                // floor and not a plain cast, so that -0.4 becomes -1 and is left empty instead of
                // reading pixel 0.
                index = int32_t(std::floor(z));
                fraction = z - std::floor(z);
            }
            if (index < 0 || index >= extent) {
                piece.SetEmpty(toRow, toColumn);
                continue;
            }
            const int32_t row = vertical ? index : along, column = vertical ? along : index;
            if (eight) {
                transfer(source, row, column, piece, toRow, toColumn, pasteStyle);
                continue;
            }
            // Pixels shift only across the bend, so only that direction has a fraction. At the
            // last index the neighbour comes from the spare row or column.
            sample(source, row, column, vertical ? 0 : fraction, vertical ? fraction : 0, colour);
            transfer(source, row, column, piece, toRow, toColumn, pasteStyle, colour);
        }
    }
    return true;
}

// Switches the background of a finished piece on or off through the mask alone, without a rebuild;
// the colours and the mask of other pixels stay as they are. In 24 bits the background argument is
// compared, not the piece's own, and in 8 bits it is not used. An empty piece returns false.
bool ShowBackgroundInPiece(TFloatPiece& piece, uint32_t background, bool show)
{
    if (piece.Width <= 0 || piece.Height <= 0)
        return false;
    const uint8_t value = show ? 0 : 255;
    for (int32_t row = 0; row < piece.Height; ++row) {
        uint8_t* mask = piece.Mask.data() + size_t(row) * size_t(piece.Width);
        const uint8_t* p = piece.Pixel(row, 0);
        if (piece.Bpp == 8) {
            for (int32_t x = 0; x < piece.Width; ++x)
                if (WindowPixels8::isBackground(p, x, 0))
                    mask[x] = value;
        } else {
            for (int32_t x = 0; x < piece.Width; ++x)
                if (WindowPixels24::isBackground(p, x, int32_t(background)))
                    mask[x] = value;
        }
    }
    return true;
}
