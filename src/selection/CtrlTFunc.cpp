/*
 * Runs the free transform of a selection on the canvas. InitForm binds the active canvas, reads
 * the selected pixels into Source, renders them once as Preview and starts Frame on the
 * selection's bounds. From then on popup commands and mouse drags change Frame alone, and
 * PaintFrame stretches the unchanged Preview over it, until Enter calls Apply. shown_ gates
 * commands, keys and drags, and canvas_ goes null when the canvas is destroyed or the tool closes,
 * so it is tested before use in most entry points.
 */
#include "selection/CtrlTFunc.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/WaitCursor.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PaletteMatcher.h"
#include "selection/FloatingCanvas.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int KeyEnter = 13;

// The palette's popup item of a Tag.
QAction* popupItem(int tag)
{
    if (!MainMenuForm || !MainMenuForm->CtrlTPopupMenu)
        return nullptr;
    // Items are found by object name: tag 10 is the action named Free10. Callers have to cope with
    // null when the menu or the item is absent.
    return MainMenuForm->CtrlTPopupMenu->findChild<QAction*>(QStringLiteral("Free%1").arg(tag));
}

double viewZoom(VQLayerImage* view)
{
    // Converted before dividing, so 1 over 2 gives 0.5 and not 0.
    return double(view->GetZoomIn()) / double(view->GetZoomOut());
}

// The painter colour that shows `colour` on dc: the colour itself, or on an
// 8-bit context, whose painter writes index i for QColor(i, i, i), the grey
// of the palette entry nearest to it.
QColor shownColour(const gdi::DeviceContext& dc, const QColor& colour)
{
    if (dc.bitsPerPixel() != 8)
        return colour;
    std::vector<kit::RgbQuad> palette;
    if (const kit::KitBitmap* bitmap = dc.bitmap()) {
        // A colour count of zero or less is read as a full table of 256 entries.
        palette.assign(bitmap->palette, bitmap->palette + (bitmap->colors > 0 ? std::min(bitmap->colors, 256) : 256));
    } else if (const QImage* image = dc.image()) {
        for (QRgb entry : image->colorTable())
            palette.push_back({ uint8_t(qBlue(entry)), uint8_t(qGreen(entry)), uint8_t(qRed(entry)), 0 });
    }
    if (palette.empty())
        return colour;
    const int index = gdi::PaletteMatcher::nearestIn(palette.data(), int(palette.size()), uint8_t(colour.blue()),
        uint8_t(colour.green()), uint8_t(colour.red()));
    return QColor(index, index, index);
}

} // namespace

TCtrlTFunc::TCtrlTFunc(QWidget* palette) : palette_(palette)
{
    // The strings must be loaded before the captions are taken from them.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("CtrlTFunc"));
    setMenuCaptions();
    readMenuChoices();
}

// The popup's command items in menu order take the language's captions
// 0 to 10; without a caption an item keeps its English default.
void TCtrlTFunc::setMenuCaptions()
{
    // The position is the caption number and the value the item's tag: caption 0 goes to Free9,
    // caption 2 to Free0.
    static constexpr int MenuOrder[11] = { 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    for (int i = 0; i < 11; ++i) {
        const QString caption = Strings.GetString(i);
        if (QAction* item = popupItem(MenuOrder[i]); item && !caption.isEmpty())
            item->setText(caption);
    }
}

TCtrlTFunc::~TCtrlTFunc()
{
    // Takes the closures off the canvas; they hold this object's address and must not outlive it.
    bindCanvas(nullptr);
}

// The check marks live on the palette's popup, so a new free transform
// starts with the last Copy or Move and drag choice.
void TCtrlTFunc::readMenuChoices()
{
    const QAction* move = popupItem(10);
    // A missing popup or item counts as unchecked, which leaves copying and free dragging.
    MoveMode = move && move->isChecked() ? 1 : 0;
    DragKind = fdFree;
    // Should both items be checked, the later one, fdRotate, wins.
    for (int tag : { fdScale, fdRotate })
        if (const QAction* item = popupItem(tag); item && item->isChecked())
            DragKind = tag;
}

void TCtrlTFunc::InitForm(int)
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->WorkArea || !canvas->WorkArea->Mask)
        return;  // the tool stays open with nothing to show
    // Bound before the preview is built, so CloseTool can still reset the view after a failed
    // start.
    bindCanvas(canvas);
    canvas->iMainImage->OnPaintLocate = nullptr;
    const QRect bounds = canvas->WorkArea->Bounds;
    WorkLeft = bounds.left();
    WorkTop = bounds.top();
    WorkWidth = bounds.width();
    WorkHeight = bounds.height();
    bool previewed = false;
    {
        TWaitCursor wait;
        // buildPreview reads Source and so runs only once the selection was read.
        previewed = ReadSelectionSource(*canvas, bounds, Source) && buildPreview();
    }
    if (!previewed) {
        fail("TCtrlTFunc::initWindowBitmap", __LINE__);
        startFailed_ = true;
        return;
    }
    // Right and bottom are exclusive edges in image pixels: left 10 and width 20 make the frame
    // run from 10 to 30.
    Frame.Start(float(WorkLeft), float(WorkTop), float(WorkLeft + WorkWidth), float(WorkTop + WorkHeight));
    shown_ = true;
    canvas->iMainImage->OverlayChanged();
}

// The selection at the zoom of the tool's start as a picture with alpha:
// transparent where the work area does not reach.
bool TCtrlTFunc::buildPreview()
{
    const double zoom = viewZoom(canvas_->iMainImage);
    // Truncation could give zero, and an empty image would be null: width 3 at zoom 0.25 becomes
    // 1.
    const int width = std::max(1, int(WorkWidth * zoom)), height = std::max(1, int(WorkHeight * zoom));
    // The product is widened to 64 bits so that it cannot wrap and slip under the limit.
    if (int64_t(width) * height > MaxFloatPixels)
        return false;
    Preview = QImage(width, height, QImage::Format_ARGB32);
    const bool indexed = Source.Bpp == 8;
    // A second picture for indexed sources holds each palette index as a grey, the form in which
    // an 8-bit context's painter takes indices.
    IndexPreview = indexed ? QImage(width, height, QImage::Format_ARGB32) : QImage();
    if (Preview.isNull() || (indexed && IndexPreview.isNull()))
        return false;
    QRgb colours[256];
    for (int i = 0; i < 256; ++i) {
        const TColorData* c = canvas_->Palette ? &canvas_->Palette->GetColorData(i) : nullptr;
        // Without a palette or an entry, the index itself serves as a grey level.
        colours[i] = c ? qRgb(c->GetRed(), c->GetGreen(), c->GetBlue()) : qRgb(i, i, i);
    }
    std::vector<int32_t> columns(static_cast<size_t>(width));
    // The nearest source column for each preview column, worked out once for all rows: 3 source
    // columns shown at width 6 give 0, 0, 1, 1, 2, 2.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = std::min(WorkWidth - 1, int32_t(int64_t(x) * WorkWidth / width));
    for (int y = 0; y < height; ++y) {
        const int32_t row = std::min(WorkHeight - 1, int32_t(int64_t(y) * WorkHeight / height));
        auto* out = reinterpret_cast<QRgb*>(Preview.scanLine(y));
        auto* index = indexed ? reinterpret_cast<QRgb*>(IndexPreview.scanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            const int32_t column = columns[size_t(x)];
            if (!Source.IsInside(row, column)) {
                // Zero is fully transparent, while qRgb below sets full alpha.
                out[x] = 0;
                if (index)
                    index[x] = 0;
                continue;
            }
            const uint8_t* p = Source.Pixel(row, column);
            out[x] = indexed ? colours[*p] : qRgb(p[2], p[1], p[0]);
            if (index)
                index[x] = qRgb(*p, *p, *p);
        }
    }
    return true;
}

bool TCtrlTFunc::CloseTool(bool)
{
    // The view is reset first, because bindCanvas(nullptr) at the end clears canvas_.
    if (canvas_) {
        VQLayerImage* view = canvas_->iMainImage;
        view->SetSubVisible(false);
        view->SetSubEnabled(false);
        view->OnPaintLocate = nullptr;
        view->ExitBackGround(2);
        view->OverlayChanged();
    }
    shown_ = false;
    // A null Preview also makes PaintFrame return without drawing.
    Preview = QImage();
    IndexPreview = QImage();
    bindCanvas(nullptr);
    return true;
}

void TCtrlTFunc::bindCanvas(TMainImageForm* canvas)
{
    canvas_ = canvas;
    if (!canvas) {
        mouse_.Release();
        return;
    }
    // Press and move are ignored while another canvas is the active one, but the release is not
    // tied to that, so a drag cannot stay open after a switch of windows.
    mouse_.Bind(
        canvas,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            if (button == Qt::LeftButton && canvas_ == MainImageForm)
                mouseDown(x, y);
        },
        [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
            if (canvas_ == MainImageForm)
                mouseMove(x, y);
        },
        [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            if (button == Qt::LeftButton) {
                // Brings the frame to the release point before mouseUp forgets the handle.
                mouseMove(x, y);
                mouseUp();
            }
        },
        [this] { canvas_ = nullptr; });
}

void TCtrlTFunc::fail(const char* method, int line, TMessageCode code)
{
    WriteErrorLog(code, QStringLiteral("CtrlT_func"), QLatin1String(method), line);
    ShowMessageCode(code, mbOK);
}

// ---- popup and keys ---------------------------------------------------------------------------

void TCtrlTFunc::SubMode(const QString&, int tag)
{
    SetMode(tag);
}

void TCtrlTFunc::SetMode(int tag)
{
    // The drag kind and Copy or Move are remembered even with no frame shown. Tags 3 to 8 are
    // commands carried out on the frame at once, so they need one.
    if (tag >= fdFree && tag <= fdRotate)
        DragKind = tag;
    else if (tag == 9 || tag == 10)
        MoveMode = tag == 10 ? 1 : 0;
    if (!shown_ || !canvas_ || tag < 3 || tag > 8)
        return;
    Frame.SetMode(tag);
    canvas_->iMainImage->OverlayChanged();
}

void TCtrlTFunc::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key != KeyEnter || !shown_ || !canvas_ || !canvas_->WorkArea->Mask)
        return;
    // Enter on a frame that fails the check does nothing, and the tool stays open.
    if (Frame.IsFrameValid())
        Apply();
}

// ---- canvas drags -----------------------------------------------------------------------------

void TCtrlTFunc::mouseDown(int x, int y)
{
    if (!shown_)
        return;
    const double zoom = viewZoom(canvas_->iMainImage);
    // The reach is half a handle plus 2 screen pixels, converted to image units so handles are
    // equally easy to hit at any zoom: a handle size of 8 at zoom 2 gives 3 image pixels.
    const double reach = (HandleSize(zoom) / 2 + 2) / zoom;
    dragHandle_ = Frame.HandleAt(x + 0.5, y + 0.5, reach);
    pressX_ = x;
    pressY_ = y;
    // Kept as the fixed start of the drag.
    pressFrame_ = Frame;
}

void TCtrlTFunc::mouseMove(int x, int y)
{
    if (dragHandle_ == fhNone || !shown_)
        return;
    // Each move is worked out from the frame at the press with the total offset, not from the last
    // result. Rounding therefore does not pile up, and going back to the press point brings back
    // the old frame.
    Frame.Drag(pressFrame_, dragHandle_, DragKind, pressX_ + 0.5, pressY_ + 0.5, x - pressX_, y - pressY_);
    canvas_->iMainImage->OverlayChanged();
}

void TCtrlTFunc::mouseUp()
{
    dragHandle_ = fhNone;
}

// ---- painting ---------------------------------------------------------------------------------

// The picture and its handles are drawn over the layers into the view's
// screen cache (the view's vector paint): every change of the frame renders
// the layers anew (OverlayChanged), or the old handles would stay in the
// cache wherever the picture does not cover them.
void TCtrlTFunc::PaintFrame(gdi::DeviceContext* dc, int px, int py, int, int)
{
    if (!dc || !canvas_ || Preview.isNull())
        return;
    VQLayerImage* view = canvas_->iMainImage;
    const double zoom = viewZoom(view);
    const double ox = view->PositionX, oy = view->PositionY;
    auto screen = [&](int i) {
        // Image to context position: x 30 with the view at 10, zoom 2 and px 5 gives 35.
        return QPointF((Frame.P[size_t(i)].x - ox) * zoom - px, (Frame.P[size_t(i)].y - oy) * zoom - py);
    };
    QPainter& painter = dc->painter();
    painter.save();
    // The picture's upper-left on corner 0, upper-right on corner 3,
    // lower-left on corner 1.
    const QPointF c0 = screen(0), c1 = screen(1), c3 = screen(3);
    const double w = Preview.width(), h = Preview.height();
    // Dividing by the preview's own size makes it fit the frame even if the zoom has changed since
    // the start. Three corners fix the mapping, so the picture is always drawn as a parallelogram
    // and corner 2 is not consulted.
    painter.setTransform(QTransform((c3.x() - c0.x()) / w, (c3.y() - c0.y()) / w, (c1.x() - c0.x()) / h,
        (c1.y() - c0.y()) / h, c0.x(), c0.y()));
    const bool indexed = dc->bitsPerPixel() <= 8 && !IndexPreview.isNull();
    painter.drawImage(QPointF(0, 0), indexed ? IndexPreview : Preview);
    // The handles are placed in context pixels and must not be stretched with the picture.
    painter.resetTransform();
    drawHandles(painter, ox, oy, zoom, px, py, shownColour(*dc, QColor(0, 255, 255)), shownColour(*dc, Qt::white));
    painter.restore();
}

void TCtrlTFunc::drawHandles(
    QPainter& painter, double ox, double oy, double zoom, int px, int py, const QColor& line, const QColor& fill)
{
    QPointF s[9];
    // Points are cut to whole pixels so that lines and squares share the same grid.
    for (int i = 0; i < 9; ++i)
        s[i] = QPointF(int((Frame.P[size_t(i)].x - ox) * zoom) - px, int((Frame.P[size_t(i)].y - oy) * zoom) - py);
    const double d = HandleSize(zoom);
    // Blended edge colours would be wrong on an 8-bit context, where a grey stands for a palette
    // index.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen outline(line, 1, Qt::DashDotDotLine);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({ s[0], s[1], s[2], s[3] }));
    painter.setPen(QPen(line, 1));
    painter.setBrush(fill);
    // All nine points get a square; the pivot, point 8, also gets a cross with arms of length d.
    for (const QPointF& p : s)
        painter.drawRect(QRectF(int(p.x() - d / 2), int(p.y() - d / 2), int(d), int(d)));
    const QPointF& pivot = s[8];
    painter.drawLine(QPointF(pivot.x(), pivot.y() - d), QPointF(pivot.x(), pivot.y() + d));
    painter.drawLine(QPointF(pivot.x() - d, pivot.y()), QPointF(pivot.x() + d, pivot.y()));
}
