// The move/copy tool's floating image and how it is built from the
// selection: the plain copy and the three mirrors, rotation by an angle,
// the rotating mirror, and the fan and tube bends. Everything here works on
// plain buffers; the tool window reads the selection into a source and puts
// the piece into the view's floating bitmaps.
#pragma once

#include <cstdint>
#include <vector>

class TStatusProgress;

// The selection as the builds read it: the pixels of the selection
// rectangle with one more column and row to the right and below (taken from
// the image, or the last pixel repeated at the image's edge) for the
// bilinear sample, and per pixel whether it is inside the work area (and,
// on a layer, painted there).
struct TMoveCopySource {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int Bpp = 8;  // 8 or 24 (B, G, R)
    uint32_t Background = 0;  // 24 bits: blue << 16 | green << 8 | red
    std::vector<uint8_t> Pixels;  // (Height + 1) rows of (Width + 1) pixels
    std::vector<uint8_t> Inside;  // Height rows of Width flags

    int Bytes() const { return Bpp == 8 ? 1 : 3; }
    // Allocates the buffers, cleared; false for an empty or impossible size.
    // A caller that writes every byte passes cleared false, and buffers of
    // the size already had are kept as they are.
    bool Create(int32_t left, int32_t top, int32_t width, int32_t height, int bpp, bool cleared = true);
    // The area alone, its buffers emptied (their memory kept for the next
    // read): for a piece built straight from the design, whose later turns
    // and bends read the area anew.
    bool SetArea(int32_t left, int32_t top, int32_t width, int32_t height, int bpp);
    const uint8_t* Pixel(int32_t row, int32_t column) const
    {
        return Pixels.data() + (size_t(row) * size_t(Width + 1) + size_t(column)) * size_t(Bytes());
    }
    uint8_t* PixelAt(int32_t row, int32_t column)
    {
        return Pixels.data() + (size_t(row) * size_t(Width + 1) + size_t(column)) * size_t(Bytes());
    }
    bool IsInside(int32_t row, int32_t column) const { return Inside[size_t(row) * size_t(Width) + size_t(column)]; }
    // 8 bits: an index above 1; 24 bits: not the background colour.
    bool IsForeground(int32_t row, int32_t column) const;

private:
    // The area and depth, when a piece of that size can be had.
    bool place(int32_t left, int32_t top, int32_t width, int32_t height, int bpp);
};

// A floating image: pixels at the source's depth and one mask byte per
// pixel, 0 opaque and 255 transparent. Pixels outside the shape hold what
// the floating-image iterator's erase leaves (WindowPixels8/24: index 0, or
// the background colour inverted), so that showing the background in the
// shape never takes them in.
struct TFloatPiece {
    int32_t Width = 0;
    int32_t Height = 0;
    int Bpp = 8;
    uint32_t Background = 0;  // 24 bits: blue << 16 | green << 8 | red
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> Mask;

    int Bytes() const { return Bpp == 8 ? 1 : 3; }
    // Every pixel outside the shape (erased, transparent); false (piece left
    // empty) when the size cannot be had. Without blank, a caller that
    // writes every byte keeps buffers of the size already had as they are.
    bool Create(int32_t width, int32_t height, int bpp, uint32_t background, bool blank = true);
    // Pixel (row, column) out of the shape: erased and transparent.
    void SetEmpty(int32_t row, int32_t column);
    uint8_t* Pixel(int32_t row, int32_t column)
    {
        return Pixels.data() + (size_t(row) * size_t(Width) + size_t(column)) * size_t(Bytes());
    }
    const uint8_t* Pixel(int32_t row, int32_t column) const
    {
        return Pixels.data() + (size_t(row) * size_t(Width) + size_t(column)) * size_t(Bytes());
    }
    bool Opaque(int32_t row, int32_t column) const { return Mask[size_t(row) * size_t(Width) + size_t(column)] == 0; }
};

// The largest floating image the tool makes, in pixels per side and in all.
constexpr int32_t MaxFloatSide = 32767;
constexpr int64_t MaxFloatPixels = int64_t(1) << 28;

// A build's rows on the status bar's progress (nothing without one),
// finished when the build ends, however it ends.
class TBuildProgress {
public:
    TBuildProgress(TStatusProgress* progress, int32_t rows);
    ~TBuildProgress();
    TBuildProgress(const TBuildProgress&) = delete;
    TBuildProgress& operator=(const TBuildProgress&) = delete;
    void Row(int32_t done) const;

private:
    TStatusProgress* progress_;
};

// The overview's paste styles.
enum TPasteStyle : int { psOff = 0, psNormal = 1, psGauze = 2, psOverlap = 3 };

// Types 0..3: the selection as it is, top-bottom, left-right or both ways
// exchanged. False for a paste style outside 0..3 or no memory.
bool BuildMirrorImage(const TMoveCopySource& source, int type, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress = nullptr);
// One row of those builds: `from` the source row's pixels (column 0 first),
// `inside` its flags, taken right to left when flipColumns. 8 bits writes
// every byte of `to` and `mask`; 24 bits only the pixels inside, the others
// keep what the piece holds (a blank piece: erased). off: the paste style
// Off.
void BuildMirrorRow(const uint8_t* from, const uint8_t* inside, int32_t w, int bpp, uint32_t background,
    bool flipColumns, bool off, uint8_t* to, uint8_t* mask);

// The geometry of a rotation of the selection rectangle: its four corners
// (left-top, left-bottom, right-top, right-bottom; right and bottom
// exclusive) turned by phi about the selection's centre, and their box.
struct TRotateGeometry {
    long double CornerX[4] {};
    long double CornerY[4] {};
    int32_t BoxLeft = 0;
    int32_t BoxTop = 0;
    int32_t BoxRight = 0;  // inclusive
    int32_t BoxBottom = 0;
    int32_t OutputWidth() const { return BoxRight - BoxLeft + 1; }
    int32_t OutputHeight() const { return BoxBottom - BoxTop + 1; }
};
TRotateGeometry RotateCorners(const TMoveCopySource& source, long double phi);

// Degrees to radians in extended precision.
long double DegreesToRadians(long double degrees);

// The rotated image for an angle in radians (the image turns counter-
// clockwise on the screen): a box-sized piece, nearest pixel.
bool MakeRotateImage(const TMoveCopySource& source, long double angle, const TRotateGeometry& box, int pasteStyle,
    TFloatPiece& piece, TStatusProgress* progress = nullptr);
// The selection reflected in the mirror line of direction `angle`.
bool MakeRotatingMirrorImage(const TMoveCopySource& source, long double angle, const TRotateGeometry& box,
    int pasteStyle, TFloatPiece& piece, TStatusProgress* progress = nullptr);

// The direction, in [0, 2 pi), from the centre of a floating image of
// (floatWidth, floatHeight) with its top-left at (x, y) to the selection's
// centre, measured from straight down toward the right: a pointer above the
// selection gives 0, left of it pi / 2.
long double PointerAngle(const TMoveCopySource& source, int32_t x, int32_t y, int32_t floatWidth,
    int32_t floatHeight);

// The bend's input: the pointer's offset from the selection's centre
// (centre - pointer) and the angle theta; the fan also uses the radius.
struct TBendInput {
    int32_t DX = 0;
    int32_t DY = 0;
    long double Angle = 0;
    long double Radius = 0;
};
// From the pointer during the bend drag: theta, the radius and the offsets.
// fan: theta doubled and the radius the length over theta.
TBendInput BendFromPointer(const TMoveCopySource& source, int32_t pointerX, int32_t pointerY, bool fan);

// The fan: the rectangle mapped onto an annular sector. Writes back the
// angle when the pie case replaces it.
bool BendFan(const TMoveCopySource& source, TBendInput& bend, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress = nullptr);
// The tube: the edge on the pointer's side follows an arc, columns (rows)
// shifted whole. Angles at or above pi are bent as 171 degrees, at or
// below 0 as 9, written back.
bool BendTube(const TMoveCopySource& source, TBendInput& bend, int pasteStyle, TFloatPiece& piece,
    TStatusProgress* progress = nullptr);

// The piece's background pixels (8 bits: index 1; 24 bits: the background
// colour) put into the shape (show) or taken out of it; other pixels keep
// their mask. False for an empty piece.
bool ShowBackgroundInPiece(TFloatPiece& piece, uint32_t background, bool show);
