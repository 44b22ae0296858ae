// The Fill tool's canvas input: a left click fills the region of the
// clicked pixel in the chosen mode, one history step a fill. In the pattern
// modes the pattern follows the pointer see-through; turning it, a press
// sets the centre, a drag turns the pattern about it and the release fixes
// the angle and fills at the centre.
#include "fill/Fill_F.h"

#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "fill/FillRegion.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/ColourSpread.h"
#include "viewer/MainImage.h"
#include "viewer/CanvasHookTakers.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QPoint>
#include <QPointF>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <cmath>

void TFillForm::installCanvasInput()
{
    removeCanvasInput();
    TMainImageForm* c = canvas();
    if (!c)
        return;
    inputCanvas_ = c;
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        CanvasMouseMove(QApplication::mouseButtons(), x, y);
    };
    mouse.Up = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseUp(button, x, y); };
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
    connect(c, &QObject::destroyed, this, [this] { inputCanvas_ = nullptr; });
}

void TFillForm::removeCanvasInput()
{
    if (inputCanvas_) {
        TCanvasHookTakers::GiveBackMouse(*inputCanvas_, this);
        disconnect(inputCanvas_, nullptr, this, nullptr);
    }
    inputCanvas_ = nullptr;
}

void TFillForm::CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton)
        return;
    lastPointer_ = QPoint(x, y);
    if (FillMode == fmRotated) {
        rotating_ = true;
        rotationCentre_ = QPoint(x, y);
        return;
    }
    if (FillMode == fmSingle || FillMode == fmPattern || FillMode == fmMulti)
        fillAt(x, y);
}

void TFillForm::CanvasMouseMove(Qt::MouseButtons, int32_t x, int32_t y)
{
    lastPointer_ = QPoint(x, y);
    if (FillMode == fmRotated && rotating_) {
        if (!sbBeforeDeg->isChecked()) {
            RotationAngle = AngleFromPoint(rotationCentre_.x(), rotationCentre_.y(), x, y);
            MouseStopState = 1;
            MouseStop->start();
            DrawRubberBand();
        }
        return;
    }
    if (patternMode() && !Pattern.Empty()) {
        const QPoint at = AnchoredTopLeft(x, y);
        CommonMouseMove(at.x(), at.y());
    }
}

void TFillForm::CanvasMouseUp(Qt::MouseButton button, int32_t, int32_t)
{
    if (button != Qt::LeftButton || FillMode != fmRotated || !rotating_)
        return;
    rotating_ = false;
    MouseStop->stop();
    if (TMainImageForm* c = canvas())
        c->ClearTrackers(true);
    if (MouseStopState == 1) {
        MouseStopState = 0;
        const int degrees = int(std::lround(RotationAngle * 180.0 / 3.14159265358979323846)) % 360;
        {
            const QSignalBlocker block(spDeg);
            spDeg->setValue(degrees);
        }
        if (!MakeRotationPreview(degrees))
            return;
    }
    fillAt(rotationCentre_.x(), rotationCentre_.y());
}

// The turned pattern's box about the centre and the arm to the pointer, as
// inverted lines over the view.
void TFillForm::DrawRubberBand()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    const double cs = std::cos(RotationAngle), sn = std::sin(RotationAngle);
    const double hw = PatternWidth / 2.0, hh = PatternHeight / 2.0;
    QPoint corner[4];
    const double xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i)
        // Counter-clockwise on the screen, whose y runs down.
        corner[i] = QPoint(rotationCentre_.x() + int(std::lround(xs[i] * cs + ys[i] * sn)),
            rotationCentre_.y() + int(std::lround(-xs[i] * sn + ys[i] * cs)));
    // The box, then the rotation arrow: its head at the pointer and its
    // tail from the centre to the head's base; eight segments in one batch.
    constexpr int Segments = 8;
    for (int i = 0; i < 4; ++i)
        c->SetLineTracker(corner[i].x(), corner[i].y(), corner[(i + 1) % 4].x(), corner[(i + 1) % 4].y(), Segments);
    const QPoint tip = lastPointer_;
    const double dx = tip.x() - rotationCentre_.x(), dy = tip.y() - rotationCentre_.y();
    const double length = std::hypot(dx, dy);
    const double ux = length > 0 ? dx / length : 1.0, uy = length > 0 ? dy / length : 0.0;
    const double head = std::min(8.0, length);
    const QPointF base(tip.x() - ux * head, tip.y() - uy * head);
    const QPoint arrow[5] = { tip, QPointF(base.x() - uy * 4, base.y() + ux * 4).toPoint(),
        QPointF(base.x() + uy * 4, base.y() - ux * 4).toPoint(), rotationCentre_, base.toPoint() };
    for (const auto& [a, b] : { std::pair {0, 1}, std::pair {1, 2}, std::pair {2, 0}, std::pair {3, 4} })
        c->SetLineTracker(arrow[a].x(), arrow[a].y(), arrow[b].x(), arrow[b].y(), Segments);
    c->iMainImage->Invalidate();
}

// "M to M": the chosen colours' shifted copies, made at the first click
// that needs them.
bool TFillForm::multiRoomNow() const
{
    const TMainImageForm* c = canvas();
    return MultiRoom && c && c->Palette && Selector->GetCount() + c->Palette->GetUseColor() <= 252;
}

// Called after multiRoomNow(), so the colours always fit.
void TFillForm::prepareMultiMap(std::array<uint8_t, 256>& map)
{
    TMainImageForm* c = canvas();
    std::vector<int> chosen;
    for (int i = 0; i < Selector->GetCount(); ++i)
        chosen.push_back(Selector->GetCode(i) & 0xFF);
    MakeMultiColourMap(*c->Palette, chosen, int(FillColor & 0xFF), map);
}

void TFillForm::fillAt(int32_t x, int32_t y)
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return;
    VQLayerImage& view = *c->iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    const bool pattern = FillMode == fmPattern || FillMode == fmRotated;
    if (pattern && Pattern.Empty())
        return;
    const bool multi = FillMode == fmMulti && MultiPage && image.BitsPerPixel == 8;
    // Each click adds the shifted colours, so the room is looked at again
    // here. It does not depend on the pixel clicked: with the palette full
    // every click is refused with the reason, and changes nothing.
    if (multi && !multiRoomNow()) {
        ShowMessageCode(InfoNoPaletteRoom, mbOK);
        return;
    }
    // "Before Color": a click inside the last fill's region fills that
    // region again with what is chosen now.
    const bool again = BeforeColor && lastRegion_ && lastRegion_->Bits && x >= lastRect_.left && x < lastRect_.right
        && y >= lastRect_.top && y < lastRect_.bottom
        && (lastRegion_->Bits[size_t(y) * size_t(lastRegion_->BytesPerLine) + size_t(x >> 3)] & (0x80u >> (x & 7)));
    std::unique_ptr<VQBitmap> marking;
    TileRect region;
    if (again) {
        marking = std::move(lastRegion_);
        region = lastRect_;
    } else {
        marking = spareRegion_ ? std::move(spareRegion_) : std::make_unique<VQBitmap>();
        // In the pattern modes the work area is the pattern, not a limit.
        FillSelection selection;
        if (c->WorkArea && c->WorkArea->Mask && !pattern) {
            selection.Mask = c->WorkArea->Mask.get();
            selection.Bounds = c->WorkArea->Bounds;
            selection.Region = c->WorkArea->MaskRegion();
        }
        FillSource source;
        source.AllArea = MultiPage ? (pattern && rzckMAllArea->isChecked()) : rzckAllArea->isChecked();
        if (MultiPage) {
            source.Chosen = true;
            for (int i = 0; i < Selector->GetCount(); ++i)
                source.ChosenIndex[size_t(Selector->GetCode(i) & 0xFF)] = true;
        }
        if (!MarkFillRegion(image, view.CurrentMask, selection, x, y, source, *marking, region, &spareRect_))
            return;
    }
    std::array<uint8_t, 256> map {};
    if (!c->SaveUndo(hkImage, TileRect {})) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::CanvasMouseDown"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    if (multi)
        prepareMultiMap(map);
    DrawCanvas target;
    target.Image = &image;
    target.LayerMask = view.CurrentMask;
    target.ViewMask = view.Mask.get();
    target.Palette = c->Palette.get();
    target.History = c->Undo.get();
    target.MaskArea = c->MaskArea ? 1 : 0;
    target.Protect = c->Protect ? 1 : 0;
    const FillAirbrush air {Nozzle, Density};
    const FillAirbrush* airbrush = AirBrush ? &air : nullptr;
    TMessageCode code;
    bool changed = false;
    if (WriteFails && WriteFails()) {
        code = ErrNoMemory;
    } else if (pattern) {
        const QPoint corner = AnchoredTopLeft(x, y);
        const FillPlacement placement {corner.x(), corner.y(), RepeatType, spRange->value()};
        code = WriteFillPattern(target, *marking, region, Pattern, placement, airbrush, &changed);
    } else if (multi) {
        code = WriteFillMapped(target, *marking, region, map, airbrush, &changed);
    } else {
        DrawPen pen;
        pen.Color = image.BitsPerPixel == 8 ? (0x01000000u | (FillColor & 0xFF)) : FillColor;
        code = WriteFillRegion(target, pen, *marking, region, airbrush, &changed);
    }
    if (code) {
        // What the write put in before it failed goes with its step.
        c->CancelNewestStep();
        WriteErrorLog(code, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::CanvasMouseDown"), __LINE__);
        ShowMessageCode(code, mbOK);
        keepRegion(std::move(marking), region);
        RefreshImageAndPalette();
        return;
    }
    if (!changed) {
        // The region is in the fill's colours already, or every pixel of it
        // is held back: the step goes (the new entries of several colours to
        // several with it).
        c->CancelNewestStep();
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
        keepRegion(std::move(marking), region);
        RefreshImageAndPalette();
        return;
    }
    keepRegion(std::move(marking), region);
    if (c->IsRepeat && c->CurrentLayerNo == c->RepeatLayerNo)
        c->DrawRepeat(false, true, true);
    if (multi)
        RefreshImageAndPalette();
    else
        RefreshImageViews();
}

void TFillForm::keepRegion(std::unique_ptr<VQBitmap> marking, const TileRect& region)
{
    if (lastRegion_ && lastRegion_ != marking) {
        spareRegion_ = std::move(lastRegion_);
        spareRect_ = lastRect_;
    }
    lastRegion_ = std::move(marking);
    lastRect_ = region;
}
