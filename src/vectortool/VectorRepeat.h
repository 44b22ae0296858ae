// The repeat preview of the selected vector objects: they are drawn once into
// a tile (colours and coverage), and the tile is stamped over the whole
// canvas in the sub view of the document window's view, in a normal repeat
// or a half drop, with gaps; or only a counted block of stamps from the
// objects' own, or only the stamps the canvas edge does not cut. Nothing in
// the document changes; the sub view is turned off when the preview ends.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"
#include "vectortool/VecRepeatStamp.h"

#include <QPointer>
#include <cstdint>
#include <vector>

class TMainImageForm;
class VQLayerImage;

class TVectorRepeat {
public:
    TVectorRepeat() = default;
    ~TVectorRepeat();
    TVectorRepeat(const TVectorRepeat&) = delete;
    TVectorRepeat& operator=(const TVectorRepeat&) = delete;

    // Builds the tile from the selected objects of the canvas's layer and
    // stamps it; false without a selected object.
    bool Build(TMainImageForm& canvas);
    void SetMode(int32_t mode);
    // Stamps whose objects the canvas edge would cut are left out (unless
    // counted).
    void SetCutObject(bool on);
    // 0 dot, 1 inch, 2 cm.
    void SetUnit(uint8_t unit) { Unit = unit; }
    void SetGapX(float value);
    void SetGapY(float value);
    long double GetGapX() const { return gapInUnit(GapX); }
    long double GetGapY() const { return gapInUnit(GapY); }
    // With the count on, only CountX by CountY stamps are made, from the
    // objects' own stamp right and down.
    void SetUseCount(bool on);
    void SetCountX(int32_t count);
    void SetCountY(int32_t count);
    void SetDropShift(double shift);
    // Stamps the tile over the sub view and repaints the view.
    void Render();

    // Pixels of a gap typed in the unit, at the canvas's resolution.
    int32_t GapPixels(float value) const;

    std::vector<TVecData*> Objects;  // not owned
    TVecList* SourceList = nullptr;
    // Where the first stamp lands, gaps included.
    TileRect TileArea { 0, 0, 0, 0 };
    TRepeatTile Tile;
    QPointer<VQLayerImage> View;
    int32_t Dpi = 0;
    bool Ready = false;
    int32_t Mode = vrmNormal;
    bool CutObject = false;
    uint8_t Unit = 0;
    int32_t GapX = 0;
    int32_t GapY = 0;
    bool UseCount = false;
    int32_t CountX = 0;
    int32_t CountY = 0;
    int32_t DropMax = 0;
    double DropShift = 0.0;

private:
    long double gapInUnit(int32_t pixels) const;
    void setCount(int32_t& field, int32_t count);
    bool makeTile(TMainImageForm& canvas, int32_t layerKey);
};
