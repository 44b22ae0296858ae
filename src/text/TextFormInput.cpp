// The Text tool's canvas input: the base line by a drag (snapped horizontal
// or vertical for the first shape), the circle by a press at the centre and
// a release at the start, the curve's path by clicks or, with "Continuous",
// by a drag that adds a point every 4 pixels.
#include "text/Text_F.h"

#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <cstdlib>

namespace {

constexpr int PathPointSpacing = 4;

QPoint snappedEnd(QPoint from, QPoint to)
{
    return std::abs(to.x() - from.x()) >= std::abs(to.y() - from.y()) ? QPoint(to.x(), from.y()) : QPoint(from.x(), to.y());
}

} // namespace

void TTextForm::installCanvasInput()
{
    removeCanvasInput();
    TMainImageForm* c = canvas();
    if (!c)
        return;
    inputCanvas_ = c;
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { CanvasMouseMove(x, y); };
    mouse.Up = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseUp(button, x, y); };
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
    connect(c, &QObject::destroyed, this, [this] { inputCanvas_ = nullptr; });
}

void TTextForm::removeCanvasInput()
{
    if (inputCanvas_) {
        TCanvasHookTakers::GiveBackMouse(*inputCanvas_, this);
        TCanvasHookTakers::GiveBackPaint(*inputCanvas_, this);
        disconnect(inputCanvas_, nullptr, this, nullptr);
    }
    inputCanvas_ = nullptr;
}

void TTextForm::drawBaseLineTracker(QPoint from, QPoint to)
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    c->ClearTrackers(false);
    c->SetLineTracker(from.x(), from.y(), to.x(), to.y(), 1);
    if (c->iMainImage)
        c->iMainImage->update();
}

void TTextForm::CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton || !initialised_ || !Source || !Source->IsTrueType())
        return;
    const QPoint at(x, y);
    if (Shape == shCurve) {
        if (SizeType != stFixSize)
            return;
        addPathPoint(at);
        dragging_ = true;
        return;
    }
    if (Shape == shTunnel) {
        if (SizeType == stNormal)
            return;
        dragGuide_ = -1;
        if (TunnelState == 2)
            for (int row = 0; row < 2 && dragGuide_ < 0; ++row)
                for (int i = 0; i < Tunnel.Count; ++i) {
                    const QPoint p = (row == 0 ? Tunnel.Lower : Tunnel.Upper)[size_t(i)];
                    if (std::abs(p.x() - x) <= 4 && std::abs(p.y() - y) <= 4) {
                        dragGuide_ = row * MaxTunnelCount + i;
                        break;
                    }
                }
    }
    pressAt_ = at;
    dragging_ = true;
}

void TTextForm::CanvasMouseMove(int32_t x, int32_t y)
{
    if (!dragging_ || !(QApplication::mouseButtons() & Qt::LeftButton))
        return;
    const QPoint at(x, y);
    if (Shape == shCurve) {
        if (!RzCheckBox1->isChecked())
            return;
        const QPoint d = at - lastPathPoint_;
        if (d.x() * d.x() + d.y() * d.y() < PathPointSpacing * PathPointSpacing)
            return;
        addPathPoint(at);
        return;
    }
    if (Shape == shTunnel && dragGuide_ >= 0) {
        TGuideRow& row = dragGuide_ < MaxTunnelCount ? Tunnel.Lower : Tunnel.Upper;
        row[size_t(dragGuide_ % MaxTunnelCount)] = at;
        PaintTunnelGuides();
        return;
    }
    drawBaseLineTracker(pressAt_, Shape == shStraight ? snappedEnd(pressAt_, at) : at);
}

void TTextForm::CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    if (Shape == shCurve)
        return;
    const QPoint at(x, y);
    if (Shape == shTunnel) {
        if (dragGuide_ >= 0) {
            dragGuide_ = -1;
            return;
        }
        if (at == pressAt_)
            return;
        Layout.P1 = pressAt_;
        Layout.P2 = at;
        PlaceTunnelPoints(MakeTunnelFrame());
        TunnelState = 2;
        TextActive = true;
        UpdateControls();
        UpdateEditState();
        PaintTunnelGuides();
        return;
    }
    if (TMainImageForm* c = canvas())
        c->ClearTrackers(true);
    if (Shape == shCircle)
        placeText(at, pressAt_);
    else
        placeText(pressAt_, Shape == shStraight ? snappedEnd(pressAt_, at) : at);
}

// The path line shows every point; the path is there, and O.K writes along
// it, from its second point on.
void TTextForm::addPathPoint(QPoint at)
{
    TMainImageForm* c = canvas();
    if (c) {
        if (CurvePoints.empty()) {
            c->ClearTrackers(false);
            c->SetPolylineTracker(at, 0);
        }
        // The line's first entry only places its pen.
        c->SetPolylineTracker(at, -1);
    }
    CurvePoints.push_back(at);
    lastPathPoint_ = at;
    if (!TextActive && CurvePoints.size() >= 2) {
        TextActive = true;
        UpdateEditState();
    }
    if (c && c->iMainImage)
        c->iMainImage->update();
}

// A new base line or circle: the text typed for the last one is taken off
// the canvas and typing starts again.
void TTextForm::placeText(QPoint p1, QPoint p2)
{
    eraseLiveText();
    Layout.P1 = p1;
    Layout.P2 = p2;
    Layout.PreviousCaret = Layout.Caret = 0;
    TextActive = true;
    UpdateControls();
    UpdateEditState();
    if (SizeType == stNormal)
        ClearGlyphList();
}
