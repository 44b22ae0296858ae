// One vector object of any kind: poly-lines and polygons (0), Bezier paths
// (1), the older rectangles (2) and ellipses (3) that files may still hold,
// plain text (4), rich or path text (5). Objects that carry motif copies
// along their path hold those motifs as children.
//
// Invariants: kinds 0 and 1 hold 3 * Count + 1 points and one flag bit per
// point; kind 5 holds the 5 corners of its box and one flag byte. ArrowCap
// exists exactly while ArrowFlags[0] is 1 (SetArrowFlag keeps it so). A
// kind-5 text whose Words names a path is that path's PathOwner; the two
// unlink each other when either is destroyed.
#pragma once

#include "imaging/TileRect.h"
#include "vector/ArrowCap.h"
#include "foundation/LogFont.h"

#include <QPoint>
#include <QPointF>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TSarvikBitmap;
class TWordList;
class TVecData;
struct TMotifPlacement;

// Points of a read or pasted object lie within this distance of the
// origin: four times the largest canvas side, room for any object a design
// places beside its canvas.
constexpr double MaxVecCoordinate = 160000.0;

// What a pattern's image and mask were made from. They serve while the
// object's outline, box and pattern settings still equal these: a command
// that changes any of them leaves the pictures alone, and the next paint
// makes them afresh.
struct TPatternMadeFrom {
    std::vector<QPointF> Points;
    int32_t Count = 0;
    uint8_t Kind = 0;
    uint8_t Closed = 0;
    TileRect Bounds;
    int32_t Angle = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t ScaleX = 100;
    int32_t ScaleY = 100;
    const TSarvikBitmap* Tile = nullptr;  // not owned; only compared
};

// An object list: the document's objects, a motif's, an undo snapshot's
// children. The list owns its objects.
using TVecList = std::vector<std::unique_ptr<TVecData>>;

// The most copies a motif path lays out: each copy costs its place, angle
// and sample while the path is drawn.
constexpr int32_t MaxMotifCopies = 100000;

enum TVecKind : uint8_t {
    VecPolyLine = 0,
    VecBezier = 1,
    VecRectangle = 2,
    VecEllipse = 3,
    VecPlainText = 4,
    VecPathText = 5,
};

// The embedded image of an older rectangle or ellipse: 24-bit rows, blue,
// green, red, packed without padding, top row first.
struct TLegacyImage {
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Rows;
};

class TVecData {
public:
    explicit TVecData(int32_t layerKey);
    ~TVecData();
    TVecData(const TVecData&) = delete;
    TVecData& operator=(const TVecData&) = delete;

    // Deep copy of the source's document state; LayerKey stays. A path
    // text's copy gets its own copy of the path (owned by its word list).
    void Assign(const TVecData& source);
    void UpdateBounds();
    bool IsOnLayer(int32_t key) const { return LayerKey == key; }
    int32_t GetLayerKey() const { return LayerKey; }
    void SetArrowFlag(int index, int32_t value);
    int32_t GetArrowFlag(int index) const { return ArrowFlags[size_t(index & 1)]; }
    void FreeChildren();

    // 3 * Count + 1 for kinds 0 and 1, 5 for kind 5, else 0; the point and
    // flag arrays are made (flags clear) by ResizePoints.
    int PointCountForKind() const;
    void ResizePoints(int count);
    bool IsCurve() const { return Kind == VecPolyLine || Kind == VecBezier; }

    int32_t LayerKey = 0;
    std::array<int32_t, 2> ArrowFlags {};
    uint8_t Kind = VecPolyLine;
    uint8_t DashStyle = 0;
    uint8_t SpareStyleA = 0;
    uint8_t SpareStyleB = 0;
    double DashCount = 0;
    std::array<double, 6> DashLengths {};
    double LineWidth = 0;
    uint8_t AntiAlias = 1;
    std::unique_ptr<TArrowCap> ArrowCap;
    int32_t Count = 0;
    uint8_t RoundCaps = 0;
    uint8_t Filled = 0;
    uint8_t WindingFill = 0;
    uint8_t Closed = 0;
    uint8_t Locked = 0;
    int32_t GroupCode = 0;
    uint32_t LineColor = 0;  // COLORREF
    uint32_t FillColor = 0;  // COLORREF
    TileRect Bounds;
    std::vector<QPointF> Points;
    QString Text;
    LOGFONTW Font;
    uint8_t HasPattern = 0;
    std::unique_ptr<TSarvikBitmap> PatternTile;
    // The pattern's image and mask over PatternBox (document pixels): a
    // cache made when the object is first painted, again when a paint finds
    // it made from another outline or pattern (PatternSource) or needs a
    // part it does not cover. Changing the tile's pixels in place drops it.
    mutable std::unique_ptr<TSarvikBitmap> PatternImage;
    mutable std::unique_ptr<TSarvikBitmap> PatternMask;
    mutable TileRect PatternBox;
    mutable TPatternMadeFrom PatternSource;
    int32_t PatternAngle = 0;
    int32_t PatternOffsetX = 0;
    int32_t PatternOffsetY = 0;
    int32_t PatternScaleX = 100;
    int32_t PatternScaleY = 100;
    uint8_t Selected = 0;
    std::vector<uint8_t> PointFlags;
    // Set while the outline is being dragged: the screen shows the plain
    // fill until the drag ends (editing state, not copied).
    uint8_t PatternSuspended = 0;
    uint8_t HasGradient = 0;
    int32_t GradientType = 0;
    int32_t GradientDirection = 0;
    int32_t GradientColorCount = 0;
    std::vector<uint32_t> GradientColors;  // blue, green, red, alpha bytes
    std::unique_ptr<TWordList> Words;
    TVecData* PathOwner = nullptr;  // not owned
    int32_t TextBoxA = 0;
    int32_t TextBoxB = 0;
    QPoint TextOrigin;
    double TextAngle = 0;
    QPoint TextCentre;
    uint8_t MotifPath = 0;
    TVecList Children;
    int32_t ChildCount = 0;
    int32_t MotifMode = 0;
    double MotifGap = 0;
    int32_t MotifCount = 0;
    double MotifScale = 1.0;
    double MotifWidth = 0;
    double MotifHeight = 0;
    double MotifCentreX = 0;
    double MotifCentreY = 0;
    // Where the motif copies stand along the path, kept between paints and
    // made again when the path changes (not document state: Assign leaves
    // it).
    std::unique_ptr<TMotifPlacement> MotifPlacement;
    uint8_t StartOnAxis = 0;
    uint8_t EndOnAxis = 0;
    // Kinds 2 and 3 only, as read from a file.
    std::unique_ptr<TLegacyImage> ImageBitmap;

private:
    void assignText(const TVecData& source);
    void assignPattern(const TVecData& source);
};

// A pixel-for-pixel copy of a bitmap; none without pixels.
std::unique_ptr<TSarvikBitmap> CopyBitmap(const TSarvikBitmap* source);

// A new object of the layer, assigned from source.
std::unique_ptr<TVecData> CopyOf(const TVecData& source, int32_t layerKey);
