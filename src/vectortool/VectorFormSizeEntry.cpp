// The size edits of the drawing panel: the length and angle of the next
// line, or the side, radius, width and height of the next shape, typed in
// the canvas unit and confirmed with Enter. A shape whose size is given
// follows the pointer as a preview until a click puts it down.
#include "vectortool/VectorForm.h"

#include "vector/VecPainter.h"
#include "vector/VecPreview.h"
#include "vectortool/VectorTypedSize.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <cmath>
#include <functional>

namespace {

// String entries of the edit labels.
constexpr int LengthLabel = 96;
constexpr int AngleLabel = 97;
constexpr int WidthLabel = 124;
constexpr int HeightLabel = 125;
constexpr int RadiusLabel = 126;

// Keys and presses of a size edit: Enter confirms, any other key makes the
// typed value void until it is confirmed again; a press selects the text.
class TSizeEditInput : public QObject {
public:
    // The edit becomes the filter's parent, so the filter is deleted together with the edit. That
    // is why buildSizeEntry can create it with a bare new and keep no pointer to it.
    TSizeEditInput(QLineEdit* edit, std::function<void(bool enter)> key) : QObject(edit), key_(std::move(key))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = static_cast<QLineEdit*>(watched);
        // The callback runs before the edit has handled the key. Enter adds no character, so the
        // text is already complete when it is read, and the key stops here. Any other key goes on
        // to the edit and changes the text after its confirmation has been withdrawn.
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
            key_(enter);
            return enter;
        }
        // The press is consumed, because the edit's own handling would put the cursor under the
        // pointer and drop the selection just made.
        if (event->type() == QEvent::MouseButtonPress && edit->isEnabled()) {
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
            return true;
        }
        return false;
    }

private:
    std::function<void(bool)> key_;
};

// Text that is no number reads as 0, the same as the "0" of an unused edit. The conversion follows
// the C locale whatever the system's language: "2.5" gives 2.5, while "2,5" fails and gives 0.
double editValue(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok ? v : 0;
}

} // namespace

// Fills columns 0 to 3 of the given row. It has to run before showSizeEntry and clearSizeEntry,
// which use these labels and edits directly.
void TVectorForm::buildSizeEntry(QGridLayout* grid, int row)
{
    lbData1 = new QLabel(Strings.GetString(LengthLabel), DrawPanel);
    lbData1->setObjectName(QStringLiteral("lbData1"));
    lbData2 = new QLabel(Strings.GetString(AngleLabel), DrawPanel);
    lbData2->setObjectName(QStringLiteral("lbData2"));
    eData1 = new QLineEdit(QStringLiteral("0"), DrawPanel);
    eData1->setObjectName(QStringLiteral("eData1"));
    eData2 = new QLineEdit(QStringLiteral("0"), DrawPanel);
    eData2->setObjectName(QStringLiteral("eData2"));
    // Taken by a click only: focus passed on from a button (First Point
    // going disabled) must not land here and catch the undo key.
    eData1->setFocusPolicy(Qt::ClickFocus);
    eData2->setFocusPolicy(Qt::ClickFocus);
    grid->addWidget(lbData1, row, 0);
    grid->addWidget(eData1, row, 1);
    grid->addWidget(lbData2, row, 2);
    grid->addWidget(eData2, row, 3);
    new TSizeEditInput(eData1, [this](bool enter) { eData1KeyDown(enter); });
    new TSizeEditInput(eData2, [this](bool enter) { eData2KeyDown(enter); });
}

void TVectorForm::showSizeEntry()
{
    // The shape tools are tested as a range here and in sizeKey, so their enum values must stay
    // contiguous from vtSquare to vtEllipse.
    const bool shape = VectorToolType >= vtSquare && VectorToolType <= vtEllipse;
    // A circle shows the radius label on both sides, but its second edit is disabled below, so the
    // radius is taken from the first.
    lbData1->setText(Strings.GetString(VectorToolType == vtCircle ? RadiusLabel : shape ? WidthLabel : LengthLabel));
    lbData2->setText(Strings.GetString(VectorToolType == vtCircle ? RadiusLabel : shape ? HeightLabel : AngleLabel));
    // Free drawing takes no size; the curve, square and circle one value.
    const bool first = VectorToolType != vtFreeDraw;
    const bool second = VectorToolType == vtLine || VectorToolType == vtRectangle || VectorToolType == vtEllipse;
    lbData1->setEnabled(first);
    eData1->setEnabled(first);
    lbData2->setEnabled(second);
    eData2->setEnabled(second);
}

// Setting the text from code sends no key event, so sizeKey does not run and the flags have to be
// cleared here as well. Without a design only the texts are reset.
void TVectorForm::clearSizeEntry()
{
    if (form_) {
        form_->VectorState.ConstraintActive = 0;
        form_->VectorState.LengthGiven = 0;
        form_->VectorState.SecondGiven = 0;
    }
    eData1->setText(QStringLiteral("0"));
    eData2->setText(QStringLiteral("0"));
}

void TVectorForm::eData1KeyDown(bool enter)
{
    sizeKey(eData1, false, enter);
}

void TVectorForm::eData2KeyDown(bool enter)
{
    sizeKey(eData2, true, enter);
}

void TVectorForm::sizeKey(QLineEdit* edit, bool second, bool enter)
{
    if (!form_)
        return;
    TVecDocumentState& state = form_->VectorState;
    uint8_t& given = second ? state.SecondGiven : state.LengthGiven;
    // ConstraintActive is shared by both edits, while each has its own given flag. With a length
    // confirmed, typing an angle switches the whole constraint off but leaves LengthGiven set;
    // Enter on the angle switches it on again, and both values then hold.
    if (!enter) {
        state.ConstraintActive = 0;
        given = 0;
        repaintView();
        return;
    }
    const bool accepted = TypedSizeAccepted(VectorToolType, second, editValue(edit), form_->UnitType,
        form_->CanvasSize.DPI, form_->CanvasSize.Height);
    state.ConstraintActive = accepted ? 1 : 0;
    given = accepted ? 1 : 0;
    // A refused value leaves the focus in the edit with its "0" selected, so the next digits typed
    // replace it.
    if (!accepted) {
        edit->setText(QStringLiteral("0"));
        edit->selectAll();
        repaintView();
        return;
    }
    // A confirmed shape size drops a box that is being dragged, and drawState 0 is what
    // paintTypedShape waits for. The line and curve keep their stroke, since typedLineEnd measures
    // from its last anchor.
    if (VectorToolType >= vtSquare && VectorToolType <= vtEllipse) {
        stroke_.Clear();
        dragging_ = false;
        drawState() = 0;
    }
    // The keys go to the design again (Esc, undo), not to the edit.
    if (form_->iMainImage)
        form_->iMainImage->activateWindow();
    focusCanvas();
    repaintView();
}

// The numbers are read from the edits at each call and not stored at Enter. This works because a
// key typed into either edit clears ConstraintActive, and then only the tool type is filled in.
TVectorTypedSize TVectorForm::typedSize() const
{
    TVectorTypedSize size;
    size.ToolType = VectorToolType;
    if (!form_ || !form_->VectorState.ConstraintActive)
        return size;
    const int unit = form_->UnitType, dpi = form_->CanvasSize.DPI;
    size.LengthGiven = form_->VectorState.LengthGiven != 0;
    size.SecondGiven = form_->VectorState.SecondGiven != 0;
    size.Length = TypedSizePixels(editValue(eData1), unit, dpi);
    // For a line the second value is an angle and must not be scaled by unit and DPI; for the
    // other tools it is a length like the first.
    size.Second = VectorToolType == vtLine ? editValue(eData2) : TypedSizePixels(editValue(eData2), unit, dpi);
    return size;
}

void TVectorForm::ConstrainedPreviewRect(QRect& rect) const
{
    if (!form_)
        return;
    // The pointer is cut to a whole pixel towards zero, so 12.9 becomes 12 and -0.5 becomes 0.
    const TVecDocumentState& state = form_->VectorState;
    rect = typedSize().Rect(QPoint(state.StrokeStartX, state.StrokeStartY),
        QPoint(int(std::trunc(mouse_.x())), int(std::trunc(mouse_.y()))), rect);
}

bool TVectorForm::typedShapeReady() const
{
    return form_ && ToolMode == 1 && typedSize().ShapeReady();
}

bool TVectorForm::typedLineEndFixed() const
{
    const TVectorTypedSize size = typedSize();
    return VectorToolType == vtLine && size.LengthGiven && size.SecondGiven;
}

QPointF TVectorForm::typedLineEnd(const QPointF& at) const
{
    // The anchor count is checked before back() is called, which is undefined on an empty list.
    // Before the first anchor, and for tools other than line and curve, the point comes back
    // unchanged.
    if (!form_ || stroke_.AnchorCount() == 0 || (VectorToolType != vtLine && VectorToolType != vtCurve))
        return at;
    return typedSize().LineEnd(stroke_.Anchors().back().At, at);
}

// The result tells whether the press belongs to the typed shape, not whether something was placed:
// while a shape is ready, other buttons are taken too but do nothing.
bool TVectorForm::placeTypedShape(Qt::MouseButton button)
{
    if (!typedShapeReady())
        return false;
    if (button != Qt::LeftButton)
        return true;
    QRect box;
    ConstrainedPreviewRect(box);
    TVectorStroke shape;
    shape.StartBox(box.topLeft());
    // The far corner is computed from the width and height because QRect's right() and bottom()
    // lie one less: x 10 and width 50 give 60 here, where right() gives 59.
    shape.DragBox(QPointF(box.x() + box.width(), box.y() + box.height()), false);
    finishObject(shape.MakeBox(TVecDraw::LayerKeyOf(*form_), VectorToolType >= vtCircle));
    return true;
}

bool TVectorForm::paintTypedShape(QPainter& painter, const TVecPaintSettings& settings)
{
    // Uses the same readiness test as placeTypedShape, and also stays away while a stroke is under
    // way.
    if (!typedShapeReady() || drawState() != 0)
        return false;
    QRect box;
    ConstrainedPreviewRect(box);
    TPenPreview preview = basePenPreview(TVecPainter(painter, settings).TargetColor(penColor()));
    if (VectorToolType >= vtCircle) {
        preview.ToolType = vtEllipse;
        // The round preview is described by its centre in A and B and the corner of its box in C,
        // the rectangle below by two opposite corners. For x 10 and width 50 the centre is 35 and
        // the corner 60, the same corner placeTypedShape uses.
        preview.A = preview.B = box.topLeft() + QPoint(box.width() / 2, box.height() / 2);
        preview.C = preview.B + QPoint(box.width() / 2, box.height() / 2);
    } else {
        preview.ToolType = vtRectangle;
        preview.A = preview.B = box.topLeft();
        preview.C = box.topLeft() + QPoint(box.width(), box.height());
    }
    DrawPenPreview(painter, settings, preview);
    return true;
}
