// The floating image from the selection: the plain and mirror builds, the
// rotation by a typed or dragged angle, the rotating mirror and the bends,
// and the floating bitmaps of the view they end in.
#include "selection/MoveCopyForm.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool sourceBitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

int buildStyle()
{
    return Hooks::Overview().FloatingShowMode();
}

class MoveCopyWait {
public:
    MoveCopyWait() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~MoveCopyWait() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

void TMoveCopyForm::ResetSelection()
{
    if (!canvas_ || !canvas_->WorkArea)
        return;
    const QRect b = canvas_->WorkArea->Bounds;
    SelLeft = b.left();
    SelTop = b.top();
    SelWidth = b.width();
    SelHeight = b.height();
    SelRight = SelLeft + SelWidth;
    SelBottom = SelTop + SelHeight;
    FloatLeft = SelLeft;
    FloatTop = SelTop;
    FloatWidth = SelWidth;
    FloatHeight = SelHeight;
    FloatRight = SelRight;
    FloatBottom = SelBottom;
    canvas_->iMainImage->SubRect = QRect(SelLeft, SelTop, SelWidth, SelHeight);
}

// The selection rectangle's pixels, with the column and row after it, and
// which of them lie inside the work area (and are painted on a layer).
bool TMoveCopyForm::readSource()
{
    VQLayerImage* view = canvas_->iMainImage;
    TUnionBitmap* image = view->CurrentBitmap;
    TUnionBitmap* layerMask = view->CurrentMask;
    VQWorkArea& area = *canvas_->WorkArea;
    if (!image || !area.Mask || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24))
        return false;
    if (!Source.Create(SelLeft, SelTop, SelWidth, SelHeight, image->BitsPerPixel))
        return false;
    Source.Background = canvas_->BackgroundColorFor(24);
    TSarvikBitmap& selection = *area.Mask;
    const int bytes = Source.Bytes();
    const bool imageOpen = image->BeginLineAccess();
    const bool maskOpen = imageOpen && (!layerMask || layerMask->BeginLineAccess());
    const bool selectionOpen = maskOpen && selection.BeginLineAccess();
    bool ok = selectionOpen;
    for (int32_t r = 0; ok && r <= SelHeight; ++r) {
        const int32_t y = std::clamp(SelTop + r, 0, image->Height - 1);
        const uint8_t* line = image->ReadLine(y);
        ok = line != nullptr;
        if (!ok)
            break;
        for (int32_t c = 0; c <= SelWidth; ++c) {
            const int32_t x = std::clamp(SelLeft + c, 0, image->Width - 1);
            std::memcpy(Source.PixelAt(r, c), line + size_t(x) * size_t(bytes), size_t(bytes));
        }
        if (r == SelHeight)
            break;
        const uint8_t* selected = selection.GetRow(r);
        const uint8_t* painted = layerMask ? layerMask->ReadLineSpan(SelTop + r, SelLeft, SelWidth) : nullptr;
        ok = selected && (!layerMask || painted);
        for (int32_t c = 0; ok && c < SelWidth; ++c) {
            bool inside = selection.BitsPerPixel == 8 ? selected[c] != 0 : sourceBitSet(selected, c);
            if (inside && painted) {
                const int32_t x = SelLeft + c;
                inside = layerMask->BitsPerPixel == 8 ? painted[x] == 0 : !sourceBitSet(painted, x);
            }
            Source.Inside[size_t(r) * size_t(SelWidth) + size_t(c)] = inside;
        }
    }
    if (selectionOpen)
        selection.EndLineAccess();
    if (maskOpen && layerMask)
        layerMask->EndLineAccess();
    if (imageOpen)
        image->EndLineAccess();
    return ok;
}

bool TMoveCopyForm::SetFloatingRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
    int32_t height)
{
    FloatLeft = left;
    FloatTop = top;
    FloatRight = right;
    FloatBottom = bottom;
    FloatWidth = width;
    FloatHeight = height;
    return true;
}

// The built piece into the view's floating image and mask: 8-bit pairs
// with the design's palette, full colour with a 1-bit mask (set bit
// transparent).
bool TMoveCopyForm::showPiece()
{
    VQLayerImage* view = canvas_->iMainImage;
    if (!view->SubBitmap || !view->SubMask)
        view->SetSubEnabled(true);
    TUnionBitmap& sub = *view->SubBitmap;
    TUnionBitmap& subMask = *view->SubMask;
    const bool eight = FloatImage.Bpp == 8;
    RGBQUAD quads[256] {};
    for (int i = 0; i < 256 && canvas_->Palette; ++i) {
        const TColorData& c = canvas_->Palette->GetColorData(i);
        quads[i] = RGBQUAD { c.GetBlue(), c.GetGreen(), c.GetRed(), 0 };
    }
    const RGBQUAD blackWhite[2] = { RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 } };
    if (!sub.Create(FloatImage.Width, FloatImage.Height, eight ? quads : nullptr, eight ? 8 : 24)
        || !subMask.Create(FloatImage.Width, FloatImage.Height, eight ? quads : blackWhite, eight ? 8 : 1))
        return false;
    const bool subOpen = sub.BeginLineAccess();
    const bool maskOpen = subOpen && subMask.BeginLineAccess();
    bool ok = maskOpen;
    const size_t rowBytes = size_t(FloatImage.Width) * size_t(FloatImage.Bytes());
    for (int32_t y = 0; ok && y < FloatImage.Height; ++y) {
        uint8_t* row = sub.ReadLine(y);
        uint8_t* mask = subMask.ReadLine(y);
        ok = row && mask;
        if (!ok)
            break;
        std::memcpy(row, FloatImage.Pixel(y, 0), rowBytes);
        const uint8_t* m = FloatImage.Mask.data() + size_t(y) * size_t(FloatImage.Width);
        if (eight) {
            std::memcpy(mask, m, size_t(FloatImage.Width));
        } else {
            std::memset(mask, 0, size_t((FloatImage.Width + 7) / 8));
            for (int32_t x = 0; x < FloatImage.Width; ++x)
                if (m[x])
                    mask[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        sub.WriteLine(y);
        subMask.WriteLine(y);
    }
    if (maskOpen)
        subMask.EndLineAccess();
    if (subOpen)
        sub.EndLineAccess();
    view->SubRect = QRect(FloatLeft, FloatTop, FloatImage.Width, FloatImage.Height);
    view->setSubPaintType(0);
    return ok;
}

bool TMoveCopyForm::SetMoveCopyImage(bool rebuild)
{
    if (!canvas_)
        return false;
    const uint8_t type = State.Type();
    canvas_->iMainImage->SetSubVisible(false);
    if (type == mctRotate)
        return rebuild ? MakeRotateImage() : true;
    if (type == mctRotatingMirror)
        return rebuild ? MakeRotatingMirrorImage() : true;
    if (type == mctBend) {
        if (rebuild)
            RunBend();
        return true;
    }
    MoveCopyWait wait;
    SetFloatingRect(SelLeft, SelTop, SelRight, SelBottom, SelWidth, SelHeight);
    if (!readSource() || !BuildMirrorImage(Source, type, buildStyle(), FloatImage) || !showPiece()) {
        fail("TMoveCopyForm::SetMoveCopyImage", __LINE__);
        return false;
    }
    State.SetPlainCopy(type == mctNormal);
    State.SetStage(1);
    return true;
}

// ---- rotation ------------------------------------------------------------------------------------

bool TMoveCopyForm::MakeRotateImage()
{
    return buildTurned(false, "TMoveCopyForm::MakeRotateImage");
}

bool TMoveCopyForm::MakeRotatingMirrorImage()
{
    return buildTurned(true, "TMoveCopyForm::MakeRotatingMirrorImage");
}

// The rotated (or rotating-mirror) piece for the current angle and
// geometry, floating where the selection floated.
bool TMoveCopyForm::buildTurned(bool mirror, const char* method)
{
    if (!canvas_ || !canvas_->WorkArea->Mask)
        return false;
    MoveCopyWait wait;
    const int style = buildStyle();
    const bool built = readSource()
        && (mirror ? ::MakeRotatingMirrorImage(Source, Angle, Geometry, style, FloatImage)
                   : ::MakeRotateImage(Source, Angle, Geometry, style, FloatImage));
    if (!built) {
        fail(method, __LINE__);
        return false;
    }
    return showTransformed(FloatLeft, FloatTop, method);
}

// A transformed piece with its top-left at (left, top) into the view.
bool TMoveCopyForm::showTransformed(int32_t left, int32_t top, const char* method)
{
    SetFloatingRect(left, top, left + FloatImage.Width, top + FloatImage.Height, FloatImage.Width,
        FloatImage.Height);
    if (!showPiece()) {
        fail(method, __LINE__);
        return false;
    }
    State.SetStage(3);
    return true;
}

// The angle box's text in degrees; where it is no number, the last angle,
// written back into the box.
double TMoveCopyForm::angleBoxDegrees()
{
    bool ok = false;
    const double degrees = rzcbRotate->currentText().trimmed().toDouble(&ok);
    if (ok)
        return degrees;
    rzcbRotate->setEditText(QString::number(double(LastAngle), 'f', 1));
    return LastAngle;
}

// The angle and the turned corners; the rotating mirror turns by twice it.
void TMoveCopyForm::setAngle(double degrees, bool mirror)
{
    Angle = DegreesToRadians(degrees);
    Geometry = RotateCorners(Source, mirror ? -2 * Angle : -Angle);
    LastAngle = float(degrees);
}

void TMoveCopyForm::RunData()
{
    setAngle(angleBoxDegrees(), false);
    MakeRotateImage();
}

void TMoveCopyForm::RunDataRotatingMirror()
{
    setAngle(angleBoxDegrees(), true);
    MakeRotatingMirrorImage();
}

// The rotated frame and an arrow from the centre toward the top of the
// selection, as eight line trackers.
void TMoveCopyForm::drawRotateGuide()
{
    const int32_t cx = SelLeft + SelWidth / 2, cy = SelTop + SelHeight / 2;
    const int32_t k = (SelWidth / 6) * 2, m = (SelHeight / 6) * 2;
    const long double phi = State.Type() == mctRotatingMirror ? -2 * Angle : -Angle;
    const long double c = std::cos(phi), s = std::sin(phi);
    auto turn = [&](int32_t x, int32_t y) {
        const long double dx = x - cx, dy = y - cy;
        return QPoint(int32_t(dx * c - dy * s + cx), int32_t(dx * s + dy * c + cy));
    };
    const QPoint p0 = turn(cx, cy - m), p1 = turn(cx - k, cy), p2 = turn(cx + k, cy), p3 = turn(cx, cy + m);
    const QPoint p4(cx, cy);
    auto corner = [&](int i) { return QPoint(int32_t(Geometry.CornerX[i]), int32_t(Geometry.CornerY[i])); };
    const std::pair<QPoint, QPoint> segments[8] = { { corner(0), corner(2) }, { corner(3), corner(2) },
        { corner(1), corner(3) }, { corner(0), corner(1) }, { p0, p1 }, { p1, p2 }, { p2, p0 }, { p3, p4 } };
    for (const auto& [a, b] : segments)
        canvas_->SetLineTracker(a.x(), a.y(), b.x(), b.y(), 8);
    GuideShown = 1;
}

void TMoveCopyForm::RotateMouseMove(int32_t x, int32_t y)
{
    if (State.Phase() != MoveCopyState::PhaseFollow) {
        SymmetryMouseMove(x, y);
        return;
    }
    Angle = PointerAngle(Source, x, y, FloatWidth, FloatHeight);
    Geometry = RotateCorners(Source, State.Type() == mctRotatingMirror ? -2 * Angle : -Angle);
    drawRotateGuide();
    rzcbRotate->setEditText(QString::asprintf("%3.1f", double(Angle * 180.0L / 3.141592653589793238462643383279502884L)));
}

// In the follow phase the click fixes the angle shown in the box (one
// decimal); afterwards it places the image.
void TMoveCopyForm::RotateMouseUp(int32_t x, int32_t y)
{
    bool ok = false;
    const double degrees = rzcbRotate->currentText().trimmed().toDouble(&ok);
    if (!ok)
        return;
    if (State.Phase() != MoveCopyState::PhaseFollow) {
        SymmetryMouseDown(x, y);
        return;
    }
    fixAngle(float(degrees));
}

void TMoveCopyForm::fixAngle(float degrees)
{
    const bool mirror = State.Type() == mctRotatingMirror;
    setAngle(degrees, mirror);
    if (mirror)
        MakeRotatingMirrorImage();
    else
        MakeRotateImage();
    GuideShown = 0;
    canvas_->ClearTrackers(true);
    State.ClearPhaseBitsOrFix(MoveCopyState::PhaseFollow);
    sbBeforeDeg->setEnabled(false);
    rzcbRotate->setEnabled(false);
    btnRotateRun->setEnabled(false);
}

// ---- bend -------------------------------------------------------------------------------------

// While the bend follows the pointer, its distance from the selection's
// centre sets the angle; the selection's outline shows where it bends from.
void TMoveCopyForm::BendMouseMove(int32_t x, int32_t y)
{
    Bend = BendFromPointer(Source, x, y, rzmtbtBendFan->isChecked());
    Angle = Bend.Angle;
    canvas_->SetRectTracker(TileRect { SelLeft, SelTop, SelRight, SelBottom }, true);
}

void TMoveCopyForm::RunBend()
{
    if (!canvas_)
        return;
    MoveCopyWait wait;
    canvas_->ClearRectTracker();
    if (!readSource()) {
        fail("TMoveCopyForm::RunBend", __LINE__);
        return;
    }
    const int style = buildStyle();
    bool built;
    if (std::abs(Bend.DX) == std::abs(Bend.DY))
        built = BuildMirrorImage(Source, mctNormal, style, FloatImage);
    else if (rzmtbtBendFan->isChecked())
        built = BendFan(Source, Bend, style, FloatImage);
    else
        built = BendTube(Source, Bend, style, FloatImage);
    if (!built) {
        // Nothing of the design changed; the floating image stays as it was.
        fail(rzmtbtBendFan->isChecked() ? "TMoveCopyForm::bending_fan" : "TMoveCopyForm::bending_tube", __LINE__);
        return;
    }
    Angle = Bend.Angle;
    showTransformed(SelLeft, SelTop, "TMoveCopyForm::RunBend");
}
