// The floating image from the selection: the plain and mirror builds, the
// rotation by a typed or dragged angle, the rotating mirror and the bends,
// and the floating bitmaps of the view they end in.
#include "selection/MoveCopyForm.h"

#include "colour/Palette.h"
#include "foundation/StatusProgress.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/FloatingCanvas.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int buildStyle()
{
    return FloatingPasteStyle();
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

bool TMoveCopyForm::readSource()
{
    return ReadSelectionSource(*canvas_, QRect(SelLeft, SelTop, SelWidth, SelHeight), Source);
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

bool TMoveCopyForm::showPiece()
{
    return ShowFloatPiece(*canvas_, FloatImage, FloatLeft, FloatTop);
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
    if ((BuildFault && BuildFault())
        || !LiftSelection(
            *canvas_, QRect(SelLeft, SelTop, SelWidth, SelHeight), type, buildStyle(), Source, FloatImage, StatusProgress)
        || !showPiece()) {
        failBuild("TMoveCopyForm::SetMoveCopyImage", __LINE__);
        return false;
    }
    State.SetPlainCopy(type == mctNormal);
    State.SetStage(1);
    return true;
}

// Floating bitmaps that cannot be had end the tool; the design is untouched.
void TMoveCopyForm::failBuild(const char* method, int line)
{
    FloatImage = TFloatPiece();
    if (canvas_)
        canvas_->iMainImage->SetSubVisible(false);
    fail(method, line);
    if (MainMenuForm && ToolFormOf(tiMoveCopy) == this)
        MainMenuForm->PostCloseActiveTool();
}

// The lifted area's background pixels into (add) or out of the shape.
bool TMoveCopyForm::AddBgInArea()
{
    return ShowBackgroundInPiece(FloatImage, Source.Background, true);
}

bool TMoveCopyForm::SubtractBgInArea()
{
    return ShowBackgroundInPiece(FloatImage, Source.Background, false);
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
        && (mirror ? ::MakeRotatingMirrorImage(Source, Angle, Geometry, style, FloatImage, StatusProgress)
                   : ::MakeRotateImage(Source, Angle, Geometry, style, FloatImage, StatusProgress));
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

// The rotating mirror's mirror line as four line trackers: as long as the
// selection's diagonal, half of it away from the centre toward the pointer,
// across the direction of the angle.
void TMoveCopyForm::drawMirrorGuide()
{
    const int32_t cx = SelLeft + SelWidth / 2, cy = SelTop + SelHeight / 2;
    const long double w = SelWidth, h = SelHeight;
    const long double r = std::sqrt((w * w + h * h) * 0.5L);
    const long double quarter = 3.141592653589793238462643383279502884L / 4;
    auto end = [&](long double a) { return QPoint(int32_t(cx - r * std::sin(a)), int32_t(cy - r * std::cos(a))); };
    const QPoint a = end(Angle + quarter), b = end(Angle - quarter);
    auto middle = [](QPoint p, QPoint q) { return QPoint((p.x() + q.x()) / 2, (p.y() + q.y()) / 2); };
    const QPoint m = middle(a, b), q1 = middle(m, a), q2 = middle(m, b);
    const std::pair<QPoint, QPoint> segments[4] = { { a, q1 }, { q1, m }, { m, q2 }, { q2, b } };
    for (const auto& [from, to] : segments)
        canvas_->SetLineTracker(from.x(), from.y(), to.x(), to.y(), 4);
    GuideShown = 1;
}

// A rested preview gives way to the outline again, and the pointer works on
// the unturned area.
void TMoveCopyForm::hidePreview()
{
    if (!PreviewShown)
        return;
    PreviewShown = 0;
    hideFloating();
    SetFloatingRect(SelLeft, SelTop, SelRight, SelBottom, SelWidth, SelHeight);
}

void TMoveCopyForm::RotateMouseMove(int32_t x, int32_t y)
{
    if (State.Phase() != MoveCopyState::PhaseFollow) {
        SymmetryMouseMove(x, y);
        return;
    }
    hidePreview();
    OverlayDrawn = 1;
    Angle = PointerAngle(Source, x, y, FloatWidth, FloatHeight);
    const bool mirror = State.Type() == mctRotatingMirror;
    Geometry = RotateCorners(Source, mirror ? -2 * Angle : -Angle);
    if (mirror)
        drawMirrorGuide();
    else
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
        redrawRepeat();
        return;
    }
    fixAngle(float(degrees));
}

void TMoveCopyForm::fixAngle(float degrees)
{
    MouseStop->stop();
    PreviewShown = 0;
    OverlayDrawn = 0;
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

// While the bend follows the point, its offset from the area's centre sets
// the bend, shown as an inverted outline; once bent the image follows.
void TMoveCopyForm::BendMouseMove(int32_t left, int32_t top, int32_t x, int32_t y)
{
    if (State.Phase() == MoveCopyState::PhaseFixed) {
        SymmetryMouseMove(left, top);
        return;
    }
    if (State.Phase() != MoveCopyState::PhaseFollow)
        return;
    hidePreview();
    BendFigure = BendFigureAt(areaRect(), x, y, rzmtbtBendFan->isChecked());
    DrawBendTracker();
    Bend = BendInputOf(BendFigure);
    Angle = BendFigure.Theta;
    OverlayDrawn = 1;
}

void TMoveCopyForm::DrawBendTracker()
{
    const TBendOutline o = BendOutlineOf(BendFigure, rzmtbtBendFan->isChecked());
    canvas_->ClearTrackers(true);
    if (o.Edges) {
        const int32_t l = SelLeft, t = SelTop, r = SelRight, b = SelBottom;
        canvas_->SetLineTracker(l, t, r, t, 4);
        canvas_->SetLineTracker(l, t, l, b, 4);
        canvas_->SetLineTracker(r, b, r, t, 4);
        canvas_->SetLineTracker(r, b, l, b, 4);
    } else {
        canvas_->SetArcTracker(o.CentreX, o.CentreY, o.Length1, o.Length2, o.Start, o.End, o.Fan, true, true);
    }
}

void TMoveCopyForm::BendMouseDown(int32_t left, int32_t top)
{
    if (State.Phase() == MoveCopyState::PhaseFollow) {
        MouseStop->stop();
        PreviewShown = 0;
        Bend = BendInputOf(BendFigure);
        RunBend();
        State.ClearPhaseBitsOrFix(MoveCopyState::PhaseFollow);
        clearOverlay();
    } else if (State.Phase() == MoveCopyState::PhaseFixed) {
        SymmetryMouseDown(left, top);
        redrawRepeat();
    }
}

// The pointer rested half a second over a rotate or bend: the turned or
// bent image shows where it would go.
void TMoveCopyForm::MouseStopTimer()
{
    if (!rzcbRotatePreview->isChecked())
        return;
    MouseStop->stop();
    if (!canvas_ || State.Phase() != MoveCopyState::PhaseFollow || !State.IsRotationKind())
        return;
    PreviewShown = 1;
    if (State.Type() == mctBend) {
        TMcPoint at = BendPreviewCorner(BendFigure, rzmtbtBendFan->isChecked(), TubePreviewSize);
        Bend = BendInputOf(BendFigure);
        RunBend();
        const TUnionBitmap* image = canvas_->iMainImage->CurrentBitmap;
        at.X = std::max(0, std::min(at.X, image->Width - FloatWidth));
        at.Y = std::max(0, std::min(at.Y, image->Height - FloatHeight));
        clearOverlay();
        SymmetryMouseMove(at.X, at.Y);
        return;
    }
    const bool mirror = State.Type() == mctRotatingMirror;
    if (!(mirror ? MakeRotatingMirrorImage() : MakeRotateImage()))
        return;
    clearOverlay();
    const TMcPoint at = mirror ? RotatingMirrorPreviewCorner(Geometry, Angle, SelWidth, SelHeight)
                               : TMcPoint { Geometry.BoxLeft, Geometry.BoxTop };
    SymmetryMouseMove(at.X, at.Y);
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
    if (BuildFault && BuildFault())
        built = false;
    else if (std::abs(Bend.DX) == std::abs(Bend.DY))
        built = BuildMirrorImage(Source, mctNormal, style, FloatImage, StatusProgress);
    else if (rzmtbtBendFan->isChecked())
        built = BendFan(Source, Bend, style, FloatImage, StatusProgress);
    else
        built = BendTube(Source, Bend, style, FloatImage, StatusProgress);
    if (!built) {
        // Nothing of the design changed; the floating image stays as it was.
        failBuild(rzmtbtBendFan->isChecked() ? "TMoveCopyForm::bending_fan" : "TMoveCopyForm::bending_tube", __LINE__);
        return;
    }
    Angle = Bend.Angle;
    showTransformed(SelLeft, SelTop, "TMoveCopyForm::RunBend");
}
