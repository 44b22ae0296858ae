// Fitting the design into the picture, the view rectangle and dragging it.
// All divisions are whole-number divisions cutting toward zero; every
// divisor is at least 1.
#include "viewer/FullView.h"

#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "views/VQStretchImage.h"

#include <QFrame>
#include <algorithm>

namespace {

// Keeps an outline on the overview picture that marks which part of the design the canvas view
// shows, and turns mouse points on the picture back into scroll positions. FitOverview picks
// FitEnlarge and FitFactor, scale applies them, and measureViewRect derives the outline's size
// through scale, so the fit has to be set first. The outline is drawn by inverting pixels, so a
// second XorViewRect with the same ViewRect removes it. ViewRectShown records whether it is on the
// canvas, and the methods that move it erase the old one first.
constexpr int DeadZone = 10;  // pixels at each end of the picture that pin the view to the edge

int atLeastOne(int v)
{
    return std::max(v, 1);
}

} // namespace

// At most one of the two factors exceeds 1. A 1000 x 500 design in a 200 x 200 panel gives
// max(1000 / 201, 500 / 201) + 1 = 5 and is shown as 200 x 100; a 50 x 40 one gives min(4, 5) = 4
// and is shown as 200 x 160.
void TFullViewForm::FitZoomFor(int width, int height, int panelWidth, int panelHeight, int& zoomIn, int& zoomOut)
{
    zoomIn = 1;
    zoomOut = 1;
    if (width < 1 || height < 1)
        return;  // nothing to fit: a design without pixels is shown 1:1
    const int pw = atLeastOne(panelWidth), ph = atLeastOne(panelHeight);
    if (width > pw || height > ph) {
        // The smallest d with width / d <= pw and height / d <= ph.
        zoomOut = std::max(width / (pw + 1), height / (ph + 1)) + 1;
    } else {
        // The largest d with width x d <= pw and height x d <= ph.
        zoomIn = std::max(std::min(pw / width, ph / height), 1);
    }
}

// Maps a mouse coordinate on the picture to the design coordinate where the visible part starts.
// The stretch between the dead zones covers the whole room: with extent 200, size 1000 and visible
// 200, p = 55 gives 800 * 45 / 180 = 200, or 600 when reversed.
int TFullViewForm::DragPosition(int p, int extent, int size, int visible, bool reversed)
{
    const int64_t room = int64_t(size) - visible;
    if (p < DeadZone)
        return reversed ? int(room) : 0;
    if (p > extent - DeadZone)
        return reversed ? 0 : int(room);
    const int along = reversed ? extent - p - DeadZone : p - DeadZone;
    // The divisor below would be 0 here. Only p = 10 gets this far, where along is 0, so the
    // result is 0.
    if (extent == 2 * DeadZone)
        return int(room * along);
    if (extent < 2 * DeadZone)
        return 0;  // not reached: the dead zones cover such a picture
    return int(room * along / (extent - 2 * DeadZone));
}

bool TFullViewForm::designSize(int& width, int& height) const
{
    width = height = 0;
    if (!view_ || !view_->CurrentBitmap)
        return false;
    width = view_->CurrentBitmap->Width;
    height = view_->CurrentBitmap->Height;
    return width > 0 && height > 0;
}

bool TFullViewForm::bottomUp() const
{
    return view_ && view_->CurrentBitmap && view_->CurrentBitmap->Flipped;
}

int TFullViewForm::scale(int v) const
{
    return FitEnlarge ? v * FitFactor : v / atLeastOne(FitFactor);
}

void TFullViewForm::GetFitZoom(VQLayerImage* view, int& zoomIn, int& zoomOut)
{
    const int width = view && view->CurrentBitmap ? view->CurrentBitmap->Width : 0;
    const int height = view && view->CurrentBitmap ? view->CurrentBitmap->Height : 0;
    FitZoomFor(width, height, Panel->width() - 8, Panel->height() - 8, zoomIn, zoomOut);
}

// The view covers its own size times zoomOut / zoomIn in design pixels, which scale then converts
// to picture pixels. An 800 wide view at 2:1 covers 400 design pixels, or 100 on a picture shrunk
// by 4. Multiplying first, in 64 bits, keeps precision and room for large products.
void TFullViewForm::measureViewRect()
{
    if (!view_)
        return;
    const int zoomIn = atLeastOne(view_->GetZoomIn()), zoomOut = atLeastOne(view_->GetZoomOut());
    ViewRectWidth = scale(int(int64_t(zoomOut) * view_->width() / zoomIn));
    ViewRectHeight = scale(int(int64_t(zoomOut) * view_->height() / zoomIn));
}

void TFullViewForm::FitOverview()
{
    int width = 0, height = 0;
    designSize(width, height);
    int zoomIn = 1, zoomOut = 1;
    FitZoomFor(width, height, Panel->width() - 8, Panel->height() - 8, zoomIn, zoomOut);
    // FitZoomFor gives a zoomOut of at least 2 whenever it shrinks, so 1 means enlarged or 1:1.
    FitEnlarge = zoomOut == 1;
    FitFactor = FitEnlarge ? zoomIn : zoomOut;
    const int pictureWidth = scale(width), pictureHeight = scale(height);
    Image->resize(pictureWidth, pictureHeight);
    Image->SetZoom(uint32_t(zoomIn), uint32_t(zoomOut));
    measureViewRect();
    Image->move(4, bottomUp() ? Panel->height() - pictureHeight - 4 : 4);
}

void TFullViewForm::XorViewRect(const TileRect& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    QImage& canvas = *Image->GetCanvas()->image();
    const QRect bounds = QRect(r.left, r.top, r.width(), r.height()).intersected(canvas.rect());
    if (bounds.isEmpty())
        return;
    // The rectangle's outline, each pixel inverted once.
    auto invert = [&](int x, int y) {
        if (canvas.rect().contains(x, y)) {
            QRgb* row = reinterpret_cast<QRgb*>(canvas.scanLine(y));
            // Only the colour bits flip and alpha stays, so a repeat restores the pixel exactly.
            row[x] ^= 0x00FFFFFFu;
        }
    };
    const int right = r.right - 1, bottom = r.bottom - 1;
    for (int x = r.left; x <= right; ++x) {
        invert(x, r.top);
        if (bottom != r.top)
            invert(x, bottom);
    }
    // The rows above already inverted the corners, so the columns leave them out; a pixel inverted
    // twice would vanish from the outline. The checks against r.top and r.left do the same for an
    // outline one pixel high or wide.
    for (int y = r.top + 1; y < bottom; ++y) {
        invert(r.left, y);
        if (right != r.left)
            invert(right, y);
    }
    Image->ShowCanvas(bounds);
}

void TFullViewForm::DrawViewRect()
{
    if (!view_)
        return;
    // Comes before FitOverview, while the canvas still has the size the outline was drawn for.
    if (ViewRectShown)
        XorViewRect(ViewRect);
    int width = 0, height = 0;
    designSize(width, height);
    const int pw = Panel->width() - 8, ph = Panel->height() - 8;
    // Refits only when the picture has outgrown the panel, not when there is room to spare: at a
    // shrink factor of 5 a 1000 wide design needs 200 pixels, so a pw of 199 triggers it.
    const bool fitLost = FitEnlarge ? (pw < FitFactor * width || ph < FitFactor * height)
                                    : (pw < width / atLeastOne(FitFactor) || ph < height / atLeastOne(FitFactor));
    if (fitLost)
        FitOverview();
    const int left = scale(view_->PositionX), top = scale(view_->PositionY);
    if (bottomUp()) {
        // Positions are measured up from the picture's lower edge here: height 150, top 30 and
        // ViewRectHeight 40 give rows 80 to 120.
        const int ch = Image->height();
        ViewRect = TileRect {left, ch - top - ViewRectHeight, left + ViewRectWidth, ch - top};
    } else {
        ViewRect = TileRect {left, top, left + ViewRectWidth, top + ViewRectHeight};
    }
    XorViewRect(ViewRect);
    ViewRectShown = true;
    // The repaint ends in ImagePaintEnd, which draws the rectangle again.
    Image->Invalidate();
}

// Moves the outline sideways to a position given in design pixels; its rows, and the width from
// the last measureViewRect, stay.
void TFullViewForm::SetViewLeft(int x)
{
    if (!view_)
        return;
    if (ViewRectShown)
        XorViewRect(ViewRect);
    ViewRect.left = scale(x);
    ViewRect.right = ViewRect.left + ViewRectWidth;
    XorViewRect(ViewRect);
    ViewRectShown = true;
}

void TFullViewForm::SetViewTop(int y)
{
    if (!view_)
        return;
    if (ViewRectShown)
        XorViewRect(ViewRect);
    const int t = scale(y);
    if (bottomUp()) {
        ViewRect.bottom = Image->height() - t;
        ViewRect.top = ViewRect.bottom - ViewRectHeight;
    } else {
        ViewRect.top = t;
        ViewRect.bottom = t + ViewRectHeight;
    }
    XorViewRect(ViewRect);
    ViewRectShown = true;
}

void TFullViewForm::CanvasResized()
{
    if (!view_)
        return;
    measureViewRect();
    DrawViewRect();
}

void TFullViewForm::TrackViewRect(int x, int y)
{
    if (!view_)
        return;
    if (ViewRectShown)
        XorViewRect(ViewRect);
    const int cw = Image->width(), ch = Image->height();
    x = std::clamp(x, 0, std::max(cw, 0));
    y = std::clamp(y, 0, std::max(ch, 0));
    int width = 0, height = 0;
    designSize(width, height);
    const int zoomIn = atLeastOne(view_->GetZoomIn()), zoomOut = atLeastOne(view_->GetZoomOut());
    // A view larger than the design would make the room in DragPosition negative, so the visible
    // part is capped at the design's size.
    const int vw = std::min(int(int64_t(zoomOut) * view_->width() / zoomIn), width);
    const int vh = std::min(int(int64_t(zoomOut) * view_->height() / zoomIn), height);
    const int posX = DragPosition(x, cw, width, vw, false);
    const int posY = DragPosition(y, ch, height, vh, bottomUp());
    // The outline is placed from the resulting design position, not from the mouse, so it agrees
    // with what SetPosition gets.
    const int left = scale(posX), top = scale(posY);
    if (bottomUp())
        ViewRect = TileRect {left, ch - top - ViewRectHeight, left + ViewRectWidth, ch - top};
    else
        ViewRect = TileRect {left, top, left + ViewRectWidth, top + ViewRectHeight};
    XorViewRect(ViewRect);
    ViewRectShown = true;
    if (Dragging)
        view_->SetPosition(posX, posY);
}

void TFullViewForm::FullViewRectPaint(HDC dc, int px, int py, int vw, int vh)
{
    if (!dc)
        return;
    const bool shown = ViewRectShown;
    // The outline must be off before the copy; otherwise the last XOR would draw it inside the
    // copied area but erase it outside.
    if (shown)
        XorViewRect(ViewRect);
    gdi::BitBlt(*Image->GetCanvas(), px, py, vw, vh, *dc, px, py, gdi::SRCCOPY);
    Image->ShowCanvas(QRect(px, py, vw, vh));
    if (shown)
        XorViewRect(ViewRect);
}

void TFullViewForm::ImagePaintEnd()
{
    // Nothing is erased first, so the canvas must hold the picture without the outline at this
    // point; over an existing one this would remove it.
    XorViewRect(ViewRect);
    ViewRectShown = true;
    if (!MainImageForm || !MainImageForm->iMainImage)
        return;
    VQLayerImage* view = MainImageForm->iMainImage;
    // A view that is no longer the active window's loses its callback, so it stops copying into
    // this overview.
    if (rectPaintView_ && rectPaintView_ != view)
        rectPaintView_->OnFullViewRectPaint = nullptr;
    rectPaintView_ = view;
    view->OnFullViewRectPaint = [this](HDC dc, int px, int py, int vw, int vh) { FullViewRectPaint(dc, px, py, vw, vh); };
}
