// Proportion and Rotation: the frame of the selection on the canvas, scaled
// by a drag of its corner or turned by a drag about it, and the typed sizes
// and angle run by their panels. Each change is one undo step.
#include "vectortool/VectorForm.h"
#include "vectortool/VecDraw.h"

#include "foundation/MessageCode.h"
#include "vector/VecPainter.h"
#include "vector/VecPreview.h"
#include "vector/VecSelectionOverlay.h"
#include "vector/VectorUndo.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

// A press this far from a corner still takes hold of it, counted each way in the frame's own
// coordinates: with the corner at x 200, presses from 194 to 206 hit.
constexpr int HandleReach = 6;
// One centimetre in inches, 1 / 2.54. Times the DPI it gives dots per centimetre, about 118.11 at
// 300 DPI.
constexpr double InchesPerCm = 0.39370078740157479763;

QLineEdit* numberEdit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPushButton* panelButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// ToolButtons and Strings must be filled before this runs, since both are read here. The panels
// are children of EditPanel, so Qt deletes them with it.
void TVectorForm::buildTransformPanels(QLayout* layout)
{
    sbProportion = ToolButtons[ProportionTag];
    sbRotation = ToolButtons[RotationTag];
    connect(sbProportion, &QToolButton::clicked, this, &TVectorForm::sbProportionClick);
    connect(sbRotation, &QToolButton::clicked, this, &TVectorForm::sbRotationClick);

    ProportionPanel = new QWidget(EditPanel);
    ProportionPanel->setObjectName(QStringLiteral("ProportionPanel"));
    auto* sizes = new QGridLayout(ProportionPanel);
    sizes->setContentsMargins(0, 0, 0, 0);
    eXSize = numberEdit(ProportionPanel, "eXSize", QStringLiteral("100"));
    eYSize = numberEdit(ProportionPanel, "eYSize", QStringLiteral("100"));
    // The panel starts with percentages, so the edits take whole numbers. sbRatioClick puts other
    // validators in when the edits change to lengths.
    for (QLineEdit* edit : { eXSize, eYSize })
        edit->setValidator(new QIntValidator(1, 100000, edit));
    sbRatio = new QToolButton(ProportionPanel);
    sbRatio->setObjectName(QStringLiteral("sbRatio"));
    // The caption is also the state of the button: sbRatioClick compares it with string 109 to
    // tell which way to switch, so it has to start as that string.
    sbRatio->setText(Strings.GetString(109));
    btProportionReset = panelButton(ProportionPanel, "btProportionReset", Strings.GetString(110));
    btProportionRun = panelButton(ProportionPanel, "btProportionRun", Strings.GetString(111));
    sizes->addWidget(new QLabel(QStringLiteral("X"), ProportionPanel), 0, 0);
    sizes->addWidget(eXSize, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Y"), ProportionPanel), 1, 0);
    sizes->addWidget(eYSize, 1, 1);
    sizes->addWidget(sbRatio, 0, 2);
    sizes->addWidget(btProportionReset, 1, 2);
    sizes->addWidget(btProportionRun, 2, 1, 1, 2);
    layout->addWidget(ProportionPanel);

    RotationPanel = new QWidget(EditPanel);
    RotationPanel->setObjectName(QStringLiteral("RotationPanel"));
    auto* turn = new QHBoxLayout(RotationPanel);
    turn->setContentsMargins(0, 0, 0, 0);
    eAngle = numberEdit(RotationPanel, "eAngle", QStringLiteral("0"));
    // The limits are a thousand full turns either way, with two decimals.
    eAngle->setValidator(new QDoubleValidator(-360000, 360000, 2, eAngle));
    btRotationRun = panelButton(RotationPanel, "btRotationRun", Strings.GetString(111));
    turn->addWidget(eAngle);
    turn->addWidget(btRotationRun);
    layout->addWidget(RotationPanel);

    connect(sbRatio, &QToolButton::clicked, this, &TVectorForm::sbRatioClick);
    connect(btProportionReset, &QPushButton::clicked, this, &TVectorForm::btProportionResetClick);
    connect(btProportionRun, &QPushButton::clicked, this, &TVectorForm::btProportionRunClick);
    connect(btRotationRun, &QPushButton::clicked, this, &TVectorForm::btRotationRunClick);
    // Return moves the focus on and ends at the run button; it changes nothing in the design by
    // itself. With a validator set, Qt sends returnPressed only for text the validator accepts.
    connect(eXSize, &QLineEdit::returnPressed, eYSize, [this] { eYSize->setFocus(); });
    connect(eYSize, &QLineEdit::returnPressed, btProportionRun, [this] { btProportionRun->setFocus(); });
    connect(eAngle, &QLineEdit::returnPressed, btRotationRun, [this] { btRotationRun->setFocus(); });
}

// Each call builds a new transform, so Changed() speaks only of the change made through that one.
// form_ is used unchecked and must be set; without VecDraw the transform gets no undo.
TVecTransform TVectorForm::transformer()
{
    return TVecTransform(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), VecDraw ? &VecDraw->UndoOf(*form_) : nullptr);
}

// A drag under way is measured against the old frame, so it is dropped before the frame is
// computed again. Without a frame to show, frame_ becomes an empty one.
void TVectorForm::refreshFrame()
{
    dropFrameDrag();
    frameShown_ = form_ && ToolMode == 2 && (VectorToolType == ProportionTag || VectorToolType == RotationTag)
        && form_->VectorState.HasSelection;
    frame_ = frameShown_ ? transformer().ComputeSelectionFrame() : TTransformFrame {};
}

// A drag of the frame under way ends without a change; its preview leaves
// the design it was shown on.
void TVectorForm::dropFrameDrag()
{
    // frameDrag_ still holds the kind of drag here and is cleared last. The preview goes off
    // first, which sets the angle back to 0, and then the texts are laid out.
    if (frameDrag_ == FrameDrag::Turn) {
        showTurnPreview(false);
        layOutTurnedTexts();
    } else if (frameDrag_ == FrameDrag::Scale) {
        showScalePreview(false);
    }
    frameDrag_ = FrameDrag::None;
}

void TVectorForm::sbProportionClick()
{
    pressTool(ProportionTag, 2);
    eXSize->setText(QStringLiteral("100"));
    eYSize->setText(QStringLiteral("100"));
}

void TVectorForm::sbRotationClick()
{
    pressTool(RotationTag, 2);
    eAngle->setText(QStringLiteral("0"));
}

// Switches the edits between percentages and lengths in the canvas unit. From the starting
// caption, string 109, the click sets ProportionByRatio to 0, shows string 96 and lets the edits
// take decimals from 0.01 up.
void TVectorForm::sbRatioClick()
{
    const bool toRatio = sbRatio->text() != Strings.GetString(109);
    ProportionByRatio = toRatio ? 1 : 0;
    sbRatio->setText(Strings.GetString(toRatio ? 109 : 96));
    for (QLineEdit* edit : { eXSize, eYSize }) {
        // A QLineEdit does not own its validator. Without this the old one would stay alive as a
        // child of the edit with every switch.
        delete edit->validator();
        if (toRatio)
            edit->setValidator(new QIntValidator(1, 100000, edit));
        else
            edit->setValidator(new QDoubleValidator(0.01, 100000, 2, edit));
    }
}

// Only the typed numbers go back to 100; the selection keeps its size.
void TVectorForm::btProportionResetClick()
{
    eXSize->setText(QStringLiteral("100"));
    eYSize->setText(QStringLiteral("100"));
    repaintView();
}

void TVectorForm::btProportionRunClick()
{
    if (!form_ || !frameShown_)
        return;
    // An edit can hold text its validator calls unfinished, such as nothing at all or 0, and the
    // button can be pressed all the same. Such input ends the run without a message.
    bool okX = false, okY = false;
    const double x = eXSize->text().toDouble(&okX), y = eYSize->text().toDouble(&okY);
    if (!okX || !okY || x <= 0 || y <= 0)
        return;
    // Percentages become factors: 150 and 50 give 1.5 and 0.5.
    QPointF factors(x / 100, y / 100);
    // Lengths are turned into pixels first, and the factors that reach them are then worked out
    // from the objects. For unit type 2, 5.08 at 300 DPI is 5.08 * 300 * 0.3937, or 600 pixels;
    // unit type 1 multiplies by the DPI alone.
    if (!ProportionByRatio) {
        const double dpi = form_->CanvasSize.DPI;
        const double perUnit = form_->UnitType == 1 ? dpi : form_->UnitType == 2 ? dpi * InchesPerCm : 1;
        factors = ScaleForLengths(form_->VectorObjects(), TVecDraw::LayerKeyOf(*form_), x * perUnit, y * perUnit);
    }
    const bool keep = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    TVecTransform transform = transformer();
    // A false result means the change was refused for reach, which is a different case from a
    // change that leaves everything as it was.
    const bool kept = transform.ScaleSelectedBy(frame_, factors.x(), factors.y(), keep);
    if (!kept)
        ShowMessageCode(WarnBeyondVectorReach, mbOK);
    // The same size: no step, and the design keeps its mark.
    else if (!transform.Changed())
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
    objectsChanged(transform.Changed());
}

// The angle goes over in degrees, as it does when a turn by the mouse is released. Text that is no
// number does nothing.
void TVectorForm::btRotationRunClick()
{
    bool ok = false;
    const double degrees = eAngle->text().toDouble(&ok);
    if (!form_ || !frameShown_ || !ok)
        return;
    TVecTransform transform = transformer();
    if (!transform.RotateSelected(frame_, degrees))
        ShowMessageCode(WarnBeyondVectorReach, mbOK);
    else if (!transform.Changed())
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
    objectsChanged(transform.Changed());
}

// ---- canvas ---------------------------------------------------------------------

bool TVectorForm::frameMouseDown(int x, int y)
{
    // True is returned only when a drag starts; false leaves the press to the caller.
    if (!frameShown_ || frame_.Empty())
        return false;
    const QPoint at(x, y);
    if (VectorToolType == ProportionTag) {
        const QPointF corner(frame_.Right, frame_.Bottom);
        // Only the bottom right corner scales. With it at (200, 150), a press at (206, 144) takes
        // hold and one at (207, 150) does not.
        if (std::abs(x - corner.x()) > HandleReach || std::abs(y - corner.y()) > HandleReach)
            return false;
        frameDrag_ = FrameDrag::Scale;
    } else {
        // A press on a corner of the frame or outside it turns it; inside,
        // the press selects as in any other edit mode.
        const double m = frame_.Margin + HandleReach;
        // The inside is widened by the frame's margin and the handle reach: with a margin of 4, a
        // press up to 10 beyond a side still counts as inside. The corners lie within this area,
        // so they are tested separately.
        const bool inside
            = x >= frame_.Left - m && x <= frame_.Right + m && y >= frame_.Top - m && y <= frame_.Bottom + m;
        if (inside && !onFrameCorner(x, y))
            return false;
        frameDrag_ = FrameDrag::Turn;
    }
    // Both ends start at the press, so a release on the same spot is known as no drag. They must
    // be set before the preview, whose angle is taken from them.
    dragFrom_ = dragTo_ = at;
    // A scale preview waits for the first move, because its factors come from the mouse position
    // itself: on a frame 100 wide, a press 3 right of the corner would already give 1.03.
    if (frameDrag_ == FrameDrag::Turn)
        showTurnPreview(true);
    return true;
}

// The engine draws the selection turned about the frame's centre by the
// angle dragged so far, its path texts with it.
void TVectorForm::showTurnPreview(bool on)
{
    if (!form_)
        return;
    form_->VectorState.RotatePreviewOn = on ? 1 : 0;
    if (VecDraw) {
        VecDraw->RotateBox = QRectF(QPointF(frame_.Left, frame_.Top), QPointF(frame_.Right, frame_.Bottom));
        // dragDegrees() gives degrees and RotateAngle takes radians, so 90 becomes about 1.571.
        // Switching off sets the angle to 0.
        VecDraw->RotateAngle = on ? dragDegrees() * std::numbers::pi / 180 : 0;
    }
}

// The preview turned the glyphs of texts along the selected paths; they are
// laid out on their paths again.
void TVectorForm::layOutTurnedTexts()
{
    // Must run after the preview is off and, on a release, after the paths have been turned, so
    // that the texts follow the paths where they now lie.
    if (!form_ || !VecDraw)
        return;
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    for (const auto& object : form_->VectorObjects())
        if (object->Selected && object->IsOnLayer(key) && object->PathOwner)
            VecDraw->LayoutTextOnPath(*object->PathOwner);
}

// The reach is a square around each corner, its edge included, and not a circle.
bool TVectorForm::onFrameCorner(int x, int y) const
{
    for (const QPointF corner : { QPointF(frame_.Left, frame_.Top), QPointF(frame_.Right, frame_.Top),
             QPointF(frame_.Left, frame_.Bottom), QPointF(frame_.Right, frame_.Bottom) })
        if (std::abs(x - corner.x()) <= HandleReach && std::abs(y - corner.y()) <= HandleReach)
            return true;
    return false;
}

bool TVectorForm::frameMouseMove(int x, int y)
{
    if (frameDrag_ == FrameDrag::None)
        return false;
    dragTo_ = QPoint(x, y);
    // The state of Shift is kept with the move, so that the preview and the outlines painted later
    // use the same factors.
    dragKeep_ = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (frameDrag_ == FrameDrag::Turn)
        showTurnPreview(true);
    else
        showScalePreview(true);
    repaintView();
    return true;
}

// The engine draws the selection scaled as the release will leave it, in
// place of the selection itself.
void TVectorForm::showScalePreview(bool on)
{
    if (!form_)
        return;
    form_->VectorState.ScalingSelection = on ? 1 : 0;
    if (VecDraw) {
        const QPointF scale = dragScale(dragKeep_);
        // Factors of 1 go with the switched-off state, so no scale of an ended drag stays behind.
        VecDraw->ScaleDrag = { frame_, on ? scale.x() : 1, on ? scale.y() : 1 };
    }
}

QPointF TVectorForm::dragScale(bool keep) const
{
    // A frame of no width or height keeps factor 1 that way.
    const double w = frame_.Right - frame_.Left, h = frame_.Bottom - frame_.Top;
    // The top left corner stays where it is, and the factor is the mouse's distance from it over
    // the size of the frame. With the frame from x 100 to 300 and the mouse at 400, that is 300 /
    // 200, or 1.5.
    QPointF f(w > 0 ? (dragTo_.x() - frame_.Left) / w : 1, h > 0 ? (dragTo_.y() - frame_.Top) / h : 1);
    // Dragging onto or past the fixed corner would give zero or a negative factor; a hundredth of
    // the size is the least.
    f = QPointF(std::max(f.x(), 0.01), std::max(f.y(), 0.01));
    // The smaller factor counts for both ways: 1.5 and 0.8 become 0.8 and 0.8.
    if (keep)
        f = QPointF(std::min(f.x(), f.y()), std::min(f.x(), f.y()));
    return f;
}

// The angle between the press and the mouse as seen from the centre of the frame. It is not
// brought into one turn, but -350 leaves the selection where 10 does.
double TVectorForm::dragDegrees() const
{
    const QPointF c = frame_.Centre();
    return (DirectionFrom(c, dragTo_) - DirectionFrom(c, dragFrom_)) * 180 / std::numbers::pi;
}

bool TVectorForm::frameMouseUp(Qt::KeyboardModifiers shift, int x, int y)
{
    if (frameDrag_ == FrameDrag::None)
        return false;
    dragTo_ = QPoint(x, y);
    const FrameDrag drag = frameDrag_;
    // From here on the drag counts as over for the move and paint methods; the local copy still
    // tells which change to make.
    frameDrag_ = FrameDrag::None;
    // The preview goes off before the objects change, or the engine would show the change once
    // more on top of the changed selection.
    if (drag == FrameDrag::Turn)
        showTurnPreview(false);
    else
        showScalePreview(false);
    // A press and release on one spot changes no object.
    if (dragTo_ != dragFrom_) {
        bool kept = true;
        if (drag == FrameDrag::Scale) {
            // Shift as it is at the release decides, not as it was at the last move. dragScale has
            // already made the factors equal, so the last argument is false.
            const QPointF f = dragScale(shift & Qt::ShiftModifier);
            kept = transformer().ScaleSelectedBy(frame_, f.x(), f.y(), false);
        } else {
            kept = transformer().RotateSelected(frame_, dragDegrees());
        }
        if (!kept)
            ShowMessageCode(WarnBeyondVectorReach, mbOK);
    }
    // Needed after a click without movement too, because the press has already switched the turn
    // preview on.
    if (drag == FrameDrag::Turn)
        layOutTurnedTexts();
    objectsChanged();
    return true;
}

void TVectorForm::paintDragOutlines(QPainter& painter, const TVecPaintSettings& settings)
{
    // A turn is previewed by the engine (RotatePreviewOn).
    if (frameDrag_ != FrameDrag::Scale)
        return;
    const QPointF scale = dragScale(dragKeep_);
    const QPointF anchor(frame_.Left, frame_.Top);
    // Scales a point about the top left corner, cuts it to whole canvas pixels and maps it to the
    // view. With the corner at x 100 and a factor of 1.5, x 151 goes to 176.5 and is cut to 176.
    const auto moved = [&](const QPointF& p) {
        const QPointF q(anchor.x() + (p.x() - anchor.x()) * scale.x(), anchor.y() + (p.y() - anchor.y()) * scale.y());
        return QPointF(ViewPoint(settings, QPoint(int(std::trunc(q.x())), int(std::trunc(q.y())))));
    };
    // The selection itself is drawn scaled by the engine; its paths get
    // their outlines.
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    // form_ is used unchecked: this relies on a scale drag starting only while a frame is shown.
    for (const auto& object : form_->VectorObjects()) {
        if (!object->Selected || !object->IsOnLayer(key) || object->Kind != VecBezier || object->Count < 1)
            continue;
        // A path of Count segments needs 3 * Count + 1 points: the start, then two control points
        // and an end for each segment. A Count of 2 reads points 0 to 6.
        const auto& p = object->Points;
        QPainterPath outline(moved(p[0]));
        for (int s = 0; s < object->Count; ++s)
            outline.cubicTo(moved(p[size_t(3 * s + 1)]), moved(p[size_t(3 * s + 2)]), moved(p[size_t(3 * s + 3)]));
        painter.drawPath(outline);
    }
}

void TVectorForm::paintFrame(QPainter& painter, const TVecPaintSettings& settings)
{
    if (!frameShown_ || frame_.Empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Without the engine the colour comes from the selection colour setting.
    const QColor selection = VecDraw ? VecDraw->PathQColor() : SelectionColorOf(VecSelectionColor);
    painter.setPen(QPen(selection, 1, Qt::DotLine));
    const QPoint topLeft = ViewPoint(settings, QPoint(int(frame_.Left), int(frame_.Top)));
    const QPoint bottomRight = ViewPoint(settings, QPoint(int(frame_.Right), int(frame_.Bottom)));
    painter.drawRect(QRect(topLeft, bottomRight));
    painter.setPen(QPen(selection, 1));
    if (VectorToolType == ProportionTag) {
        // The mark is 6 by 6 in view points around the corner, whatever the size of the frame.
        painter.drawRect(QRect(bottomRight - QPoint(3, 3), QSize(6, 6)));
    } else {
        // The corners that turn the frame.
        for (const QPoint corner : { topLeft, bottomRight, QPoint(topLeft.x(), bottomRight.y()),
                 QPoint(bottomRight.x(), topLeft.y()) })
            painter.drawEllipse(corner, 3, 3);
    }
    // The outlines take over the solid pen and the empty brush set above; restore() then gives the
    // caller its own painter state back.
    if (frameDrag_ != FrameDrag::None)
        paintDragOutlines(painter, settings);
    painter.restore();
}
