// The 3D mapping state of one document window: the grids laid over a
// photograph, the fabric items and the eight fabric slots that say which
// fabric goes onto which grids, the photograph itself (the base image, kept
// in colour space 4), the copy page's data and the fabric window's settings.
//
// Invariants: GridCount <= MaxGrids; every slot list is ascending, holds
// indexes below GridCount, and a grid sits in at most one slot; a slot's
// Bitmap is the bitmap of item FabricNo - 1, or none.
#pragma once

#include "foundation/MessageCode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class TUnionBitmap;
class VQBitmap;
struct DesignFileHeader;

constexpr int32_t MaxGrids = 50;
constexpr int32_t SlotCount = 8;
constexpr int32_t MaxFabrics = 8;
constexpr uint8_t AverageEffectOff = 0x80;
constexpr uint8_t ColorSpaceHls = 4;

struct T3DRect {
    uint8_t Valid = 0;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const T3DRect&) const = default;
};

// One grid point; State 0 is a hole, 1 a point, 2 a point of the block
// selection, other values points drawn with that colour slot.
struct TCoordi {
    int32_t State = 0;
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TCoordi&) const = default;
};

// One grid: Columns x Rows points, row after row.
struct TGridData {
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    int32_t Columns = 0;
    int32_t Rows = 0;
    std::vector<TCoordi> Points;  // empty for an empty grid

    TCoordi& At(int32_t row, int32_t column) { return Points[size_t(row) * size_t(Columns) + size_t(column)]; }
    const TCoordi& At(int32_t row, int32_t column) const
    {
        return Points[size_t(row) * size_t(Columns) + size_t(column)];
    }
    bool HasPoints() const { return !Points.empty(); }
    void Clear();
    // Copies source into this (its head and points); with release the source
    // is cleared afterwards.
    bool Assign(TGridData& source, bool release);
    bool operator==(const TGridData&) const = default;
};

struct TFabricData {
    int32_t Width = 0;
    int32_t Height = 0;
    std::unique_ptr<VQBitmap> Bitmap;  // 24-bit, hue, lightness, saturation
    uint8_t Mean = 0;  // the mean of the first byte of every pixel
};

struct TFabricSlot {
    int32_t FabricNo = 0;  // 1-based item number; 0 none
    VQBitmap* Bitmap = nullptr;  // that item's bitmap, resolved; not stored
    int32_t RatioX = 100;
    int32_t RatioY = 100;
    double SmoothRatio = 0.8;
    uint8_t FabricMean = 0;
    uint8_t Average = 3;
};

struct TSlotGrids {
    int32_t Count = 0;
    std::array<int32_t, MaxGrids> Grids {};
    bool Holds(int32_t grid) const;
    bool operator==(const TSlotGrids&) const = default;
};

struct TPointI {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const TPointI&) const = default;
};

// The copy size a ".t3d" body holds while copies exist: at least 1 x 1.
inline bool CopySizeFits(const TPointI& size) { return size.X >= 1 && size.Y >= 1; }

// The photograph as the tool keeps it: a 24-bit copy of image in colour
// space 4; none when it cannot be made.
std::unique_ptr<TUnionBitmap> MakeBaseImage(TUnionBitmap& image);

class TData3D {
public:
    TData3D();
    ~TData3D();
    TData3D(const TData3D&) = delete;
    TData3D& operator=(const TData3D&) = delete;

    void Clear();
    void ClearCopy();
    // After a canvas resize: every grid point and the copy data scaled.
    bool ScaleGrids(double rx, double ry);
    // After a canvas resize: the copy window (its four edges) and the
    // photograph-side fitting points go with the canvas.
    void ScaleCanvasPlaces(double rx, double ry);
    // After the canvas was extended or cut at its right and bottom to
    // width x height: the copy window is kept on it.
    void FitCanvasPlaces(int32_t width, int32_t height);
    // The base image made again from image (Yes to the resize question),
    // scaled, or extended with colour (0x00BBGGRR) to the canvas's new size
    // (No); without a base image yet, each makes it from image. False when
    // a bitmap cannot be made; the old base image then stays.
    bool RemakeBaseImage(TUnionBitmap& image);
    bool ScaleBaseImage(TUnionBitmap& image);
    bool ExtendBaseImage(TUnionBitmap& image, uint32_t colour);
    // The largest X and Y of any point of any grid in use, from (0, 0).
    TPointI GetGridExtent() const;
    bool MakeCopyGrids();
    // The slot whose list holds the grid; -1 none.
    int32_t SlotOfGrid(int32_t grid) const;
    // Slot Bitmap and FabricMean from the item FabricNo names.
    void ResolveSlot(int32_t slot);
    // Gives the slot fabric n (1-based; 0 none, which also resets its
    // ratios and shadow); false when there is no fabric n.
    bool SetSlotFabric(int32_t slot, int32_t n);
    // Removes fabric index (0-based): slots that used it get none, slots of
    // later fabrics follow their fabric's new number.
    void DeleteFabric(int32_t index);

    // The body of a ".t3d" file at the current position. Reading expects a
    // cleared object; any failure clears it again and returns the code
    // (0x40000104 damaged or short, 0x40000010 no memory, 0xC0000017 newer
    // than this program). width and height are the canvas image's.
    TMessageCode LoadFromFile(QIODevice& file, const DesignFileHeader& header, int32_t width, int32_t height);
    // 0 or 0x40000105.
    TMessageCode SaveToFile(QIODevice& file, const DesignFileHeader& header) const;

    T3DRect CopyWindow;
    int32_t GridCount = 0;
    std::array<TGridData, MaxGrids> Grids;
    std::vector<TFabricData> Fabrics;
    std::array<TSlotGrids, SlotCount> SlotGrids;
    std::array<TFabricSlot, SlotCount> Slots;
    std::unique_ptr<TUnionBitmap> BaseImage;
    int32_t CopyCount = 0;
    TPointI CopySize;
    std::vector<TPointI> CopyPoints;
    std::unique_ptr<TUnionBitmap> CopyBitmap;
    std::array<TGridData, MaxGrids> CopyGrids;
    std::unique_ptr<TUnionBitmap> CopyMask;
    int32_t ImageSize = 0;
    int32_t ModelSize = 0;
    std::array<int32_t, SlotCount> PatternSizes {};
    int32_t SizeMode = 0;
    std::array<TPointI, MaxGrids> FittingImagePoints {};
    std::array<TPointI, MaxGrids> FittingPatternPoints {};
    std::array<TPointI, MaxGrids> FittingCells;
    uint8_t ShowFittingPoints = 0;
    uint32_t FittingPointColor = 255;

private:
    void resetFitting();
};
