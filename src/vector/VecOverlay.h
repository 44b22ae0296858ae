// The vector objects on the overview picture: drawn straight onto it while
// the vector tool window is open, otherwise composited from a cached overlay
// (the objects in their colours on black, and a mask black where they are,
// white elsewhere): the mask with AND, then the colours with OR. The cache is
// made again when missing, when the overview changed size, when the scene is
// another document's or of another depth, when an 8-bit document's palette
// is not the one the cache was drawn with (its objects were matched to that
// palette's entries), and on request: an overlay made for one depth ANDs
// wrong indices into an overview of the other.
#pragma once

#include "platform/kit/KitBitmap.h"
#include "vector/VecData.h"

#include <array>
#include <memory>

namespace gdi {
class DeviceContext;
}
class QPainter;
class TSarvikBitmap;

// What the overview shows of a document: its objects on one layer, scaled
// by the ratio of the overview to the document image.
struct TOverviewScene {
    TVecList* List = nullptr;
    int32_t LayerKey = 0;
    int32_t DocumentWidth = 0;
    int32_t DocumentHeight = 0;
    int DocumentBitsPerPixel = 24;
    const kit::RgbQuad* Palette = nullptr;  // 256 entries of an 8-bit document
    int32_t OverviewWidth = 0;
    int32_t OverviewHeight = 0;
    bool MovingSelection = false;
    int32_t MoveDX = 0;
    int32_t MoveDY = 0;
    int MirrorMode = 0;
    int32_t MirrorAxis = -1;
};

// Draws the objects in their colours (mask: their coverage in black) in
// overview pixels. Pattern fills, arrow heads and plain texts smaller than
// 6 pixels are left out.
void DrawObjectsToOverview(QPainter& painter, const TOverviewScene& scene, bool mask);

class TVecOverlay {
public:
    TVecOverlay();
    ~TVecOverlay();

    // Makes both bitmaps at the overview's size, clears them (the rectangle
    // x, y, width, height of each; all negative: entirely) and draws both
    // passes.
    void Rebuild(const TOverviewScene& scene, int x, int y, int width, int height);
    // Composites the rectangle x, y, width, height (all negative: the whole
    // overlay) onto the same place of dc, rebuilding the whole cache first
    // when needed.
    void Paint(gdi::DeviceContext& dc, const TOverviewScene& scene, int x, int y, int width, int height);
    void SetPaletteEntry(int index, const kit::RgbQuad& entry);
    void Clear();

    TSarvikBitmap* Image() const { return image_.get(); }
    TSarvikBitmap* Mask() const { return mask_.get(); }

private:
    bool madeFor(const TOverviewScene& scene) const;
    bool madeWith(const kit::RgbQuad* palette) const;

    std::unique_ptr<TSarvikBitmap> image_;
    std::unique_ptr<TSarvikBitmap> mask_;
    // The scene the cache was drawn for.
    const TVecList* list_ = nullptr;
    int32_t layerKey_ = 0;  // the layer whose objects the cache shows
    int bitsPerPixel_ = 0;
    bool hasPalette_ = false;
    std::array<kit::RgbQuad, 256> palette_ {};
    int32_t documentWidth_ = 0;
    int32_t documentHeight_ = 0;
};
