// An image view over one whole bitmap of its own, like the dezudez view's
// plain mode, with two additions: a bitmap whose flip flag is set stands on
// the control's bottom edge (PositionY then counts the rows hidden below the
// control), and the inverting cross line at CrossPos is drawn while
// CrossLineActive and CrossLine are both on. OffsetY is the control row at
// which the picture starts; SourceY the bitmap row (counted from the top of
// the picture) shown at its top.
#pragma once

#include "imaging/SarvikBitmap.h"
#include "views/VQImage.h"

#include <memory>

class VQSelectImage : public VQImage {
    Q_OBJECT
public:
    explicit VQSelectImage(QWidget* parent = nullptr);
    ~VQSelectImage() override;

    TSarvikBitmap* getBitmap() const { return owned_.get(); }

    // Nothing when equal; else store and repaint.
    void SetColorEnable(bool value);
    // Control coordinates; no repaint.
    void SetCrossPos(const QPoint& p) { CrossPos = p; }

    void Paint() override;
    // Recomputes OffsetY and SourceY; true when either changed.
    bool PositionChange() override;
    void PropertyChange() override;

    void PaintTop(kit::KitBitmap& kit);
    void PaintTopMask(kit::KitBitmap& kit);
    void PaintBottom(kit::KitBitmap& kit);
    void PaintBottomMask(kit::KitBitmap& kit);
    int OutlineBitmapRgn();

    // Inverts the cross line's two lines on a w x h picture; drawing it
    // again restores the pixels.
    static void InvertCrossLine(HDC dc, const QPoint& at, int w, int h);

    int BitmapToCanvasX(int x);
    int BitmapToCanvasY(int y);
    int CanvasToBitmapX(int x);
    int CanvasToBitmapY(int y);

    bool ColorEnable = false;
    int SourceY = 0;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QPoint MapMouse(int x, int y) override;

private:
    kit::KitBitmap* kitHandle() const;
    bool maskReady() const;
    void paint(kit::KitBitmap& kit, bool bottom, bool masked);

    std::unique_ptr<TSarvikBitmap> owned_;
};
