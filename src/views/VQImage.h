// The base of every image view: a bitmap shown at a zoom given as a pair of
// whole numbers (ZoomIn / ZoomOut screen pixels per bitmap pixel), scrolled
// to a position, with an optional mask overlay and sub view. It paints
// nothing itself; descendants draw.
//
// Ownership: the view owns Mask, SubBitmap, SubMask and BackBitmap; Bitmap
// belongs to whoever set it.
#pragma once

#include "imaging/UnionBitmap.h"

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>

class VQImage : public QWidget {
    Q_OBJECT
public:
    explicit VQImage(QWidget* parent = nullptr);
    ~VQImage() override;

    LumoraBitmap* getBitmap() const { return Bitmap; }
    int GetZoomIn();
    int GetZoomOut();

    // Takes ownership; frees the mask it replaces. A null mask also turns
    // the overlay off.
    void SetMask(TUnionBitmap* mask);
    // Without a mask: returns null and does not take `mask`. Otherwise the
    // view takes `mask` and hands back the old one, unfreed.
    TUnionBitmap* ReplaceMask(TUnionBitmap* mask);
    void SetMaskEnabled(bool enabled);
    // Turning it on makes two empty sub bitmaps; any change frees the old.
    void SetSubEnabled(bool enabled);
    void SetSubVisible(bool visible);

    LumoraBitmap* Bitmap = nullptr;
    std::unique_ptr<TUnionBitmap> Mask;  // the view mask: non-zero byte / set bit = masked
    bool MaskEnabled = false;
    VQImage* ParentImage = nullptr;
    int PositionX = 0;
    int PositionY = 0;
    int ZoomIn = 1;
    int ZoomOut = 1;
    std::unique_ptr<TUnionBitmap> SubMask;
    std::unique_ptr<TUnionBitmap> SubBitmap;  // the sub view image, or none
    std::unique_ptr<TUnionBitmap> BackBitmap;  // the background composite, or none
    QRect SubRect;
    bool SubEnabled = false;
    bool SubVisible = false;
    bool SubCanvasSized = false;
};
