// A small picture control: a whole bitmap stretched to the control's size
// (aspect ignored), or, when the owner installs a paint callback, whatever
// the owner paints at the zoom pair it set. It is a control of its own, not
// an image view. The overview window shows its overview through it; other
// windows use it for preview pictures.
//
// Ownership: the control owns Bitmap while BitmapOwned; a bitmap handed in by
// SetBitmap stays the caller's and must outlive its use here or be replaced
// first.
//
// The owner may draw on GetCanvas() (the control's back buffer) and shows
// that with ShowCanvas; a repaint (Invalidate, an uncovered window) paints
// the control anew, so overlays are drawn again from OnPaintEnd.
#pragma once

#include "imaging/SarvikBitmap.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class VQStretchImage;

// (dc, zoom in, zoom out): the owner paints the control.
using TStretchPaintEvent = std::function<void(HDC dc, int zoomIn, int zoomOut)>;
using TStretchNotifyEvent = std::function<void(VQStretchImage* sender)>;
// (Sender, button, keyboard modifiers, x, y) in control pixels.
using TStretchMouseEvent =
    std::function<void(VQStretchImage* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using TStretchMouseMoveEvent =
    std::function<void(VQStretchImage* sender, Qt::KeyboardModifiers shift, int x, int y)>;

class VQStretchImage : public QWidget {
    Q_OBJECT
public:
    explicit VQStretchImage(QWidget* parent = nullptr);
    ~VQStretchImage() override;

    // The control's device context: its back buffer.
    HDC GetCanvas();
    // Puts what was drawn on the canvas within area (the whole control when
    // empty) on the screen without painting anew.
    void ShowCanvas(const QRect& area = QRect());
    // Marks the control for a Paint at the next paint event.
    void Invalidate();

    // Nothing for the current bitmap. A bitmap becomes the shown one, not
    // owned; none puts an owned empty bitmap back (an owned one stays).
    void SetBitmap(TSarvikBitmap* bitmap);
    // Nothing when both equal the current pair.
    void SetZoom(uint32_t zoomIn, uint32_t zoomOut);
    virtual void Paint();

    TSarvikBitmap* Bitmap = nullptr;
    bool BitmapOwned = true;
    uint32_t ZoomIn = 1;
    uint32_t ZoomOut = 1;
    // Set by the owner: when present it paints the control instead of Bitmap.
    TStretchPaintEvent OnPaintImage;
    TStretchNotifyEvent OnPaintEnd;
    TStretchMouseEvent OnMouseDown;
    TStretchMouseMoveEvent OnMouseMove;
    TStretchMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage& buffer();

    std::unique_ptr<TSarvikBitmap> owned_;  // Bitmap while BitmapOwned
    QImage buffer_;
    std::unique_ptr<gdi::DeviceContext> canvas_;
    QRegion directOnly_;  // areas shown as drawn, without a Paint
    bool invalidated_ = false;
    bool painting_ = false;
};
