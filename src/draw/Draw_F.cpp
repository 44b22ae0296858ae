// The draw tool window: construction, the tool protocol, the settings file,
// the keys and shortcut commands, the point buttons and the pen the stroke
// routines draw with.
#include "draw/Draw_F.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "draw/DrawFormPen.h"
#include "draw/DrawFormText.h"
#include "draw/DrawStroke.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"
#include "foundation/WaitCursor.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "tools/LumActionManager.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

TDrawForm* DrawForm = nullptr;

// ---- construction --------------------------------------------------------------

TDrawForm::TDrawForm(QWidget* owner) : QWidget(owner), pen_(std::make_unique<TDrawFormPen>(*this))
{
    // The strings are loaded before buildControls and setTexts, because setTexts puts them on
    // controls that must exist by then. The pen sizes follow only after that, since they go into
    // the StartSize and EndSize boxes.
    setObjectName(QStringLiteral("DrawForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Draw"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Draw"));
    buildControls();
    ApplyProgramFont(this);
    ApplyProgramFont(Label1);
    setTexts();
    State.Taper = false;
    rzcbPressure->setChecked(false);
    // The start size is read from the pen, shown in the box, then copied from the box into State.
    // A size outside the box's range is therefore clamped once, and State and the pen's size box
    // both receive the clamped value.
    StartSize->setValue(pen_->PenSize());
    EndSize->setValue(1);
    State.StartSize = StartSize->value();
    State.EndSize = EndSize->value();
    pen_->SetPenSizeBox(StartSize->value());
    CircleCentreBlocked = true;
    EllipseCentreBlocked = true;
    State.First = {};
    LastCircleCentre = {};
    LastEllipseCentre = {};
    // This must follow setTexts, because it replaces the captions of the four shape items that
    // setTexts has just given them.
    SetShortcutHints();
    resize(ClientWidth, InitialClientHeight);
    // The two global pointers are set last, so code that reaches the window through them finds its
    // controls built and its state filled.
    DrawForm = this;
    PenDrawTool = this;
}

// The canvas input hook is taken off first, so no mouse event reaches a window that is being
// destroyed. Each global is cleared only if it still points here; if a newer window has already
// registered itself, its pointer stays.
TDrawForm::~TDrawForm()
{
    removeCanvasInput();
    if (PenDrawTool == this)
        PenDrawTool = nullptr;
    if (DrawForm == this)
        DrawForm = nullptr;
}

void TDrawForm::setTexts()
{
    auto text = [&](int i) { return Strings.GetString(i); };
    auto common = [&](int i) { return CommonStrings.GetString(i); };
    mnitmRectangle->setText(common(CmnRectangle));
    mnitmSquare->setText(common(CmnSquare));
    mnitmEllipse->setText(common(CmnEllipse));
    mnitmCircle->setText(common(CmnCircle));
    rzbtnLType->setToolTip(common(CmnSeparate));
    mnitmSeparate->setText(common(CmnSeparate));
    mnitmContinuous->setText(common(CmnContinuous));
    rzcbFill->setToolTip(common(CmnFill));
    imgFill->setToolTip(common(CmnFill));
    rzcbDot->setText(text(TxtDot));
    lDotLength->setText(common(CmnLength));
    lDotSpace->setText(common(CmnGap));
    rzcbPressure->setText(text(TxtPressure));
    rzbtFirst->setText(common(CmnFirstPoint));
    rzbtDelete->setText(text(TxtDeletePoint));
    rzbtnLastCenter->setText(text(TxtLastCenter));
    sbInputMode1->setToolTip(text(TxtInputMode1));
    sbInputMode2->setToolTip(text(TxtInputMode2));
}

void TDrawForm::SetShortcutHints()
{
    // Without an action manager the hint is the bare command name, so the captions and tooltips
    // are still filled. The names are the same strings that ExecuteCommand compares with.
    auto hint = [](const char* caption) {
        const QString name = QString::fromLatin1(caption);
        return LumActionManager ? LumActionManager->ShortcutHint(QStringLiteral("Draw"), name) : name;
    };
    sbLine->setToolTip(hint("Line"));
    sbCurve->setToolTip(hint("Curve"));
    sbOut->setToolTip(hint("Outline"));
    mnitmRectangle->setText(hint("Rectangle"));
    mnitmSquare->setText(hint("Square"));
    mnitmEllipse->setText(hint("Ellipse"));
    mnitmCircle->setText(hint("Circle"));
    // The shape buttons show the hint of the shape chosen in their menus.
    sbRect->setToolTip((pumnRectTag == mnitmSquare->data().toInt() ? mnitmSquare : mnitmRectangle)->text());
    // Both shape buttons copy the text of a menu item, so the items have to be renamed above
    // before this point. The tag kept for each menu is compared with the item's data to find the
    // chosen shape.
    sbEllip->setToolTip((pumnEllipTag == mnitmCircle->data().toInt() ? mnitmCircle : mnitmEllipse)->text());
}

// ---- tool protocol --------------------------------------------------------------

TMainImageForm* TDrawForm::canvas() const
{
    return MainImageForm;
}

// Gives 0 when there is no canvas, no layer view or no bitmap. Callers that test for 8 then take
// the path for images without a palette.
int TDrawForm::imageBitsPerPixel() const
{
    const TMainImageForm* c = canvas();
    const TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    return image ? image->BitsPerPixel : 0;
}

// Gathers borrowed pointers to the canvas's current bitmap, masks, palette and history. It is
// built anew for each call and should not be kept, because the current bitmap and mask can change
// between calls. Without a canvas or layer view the result is a default DrawCanvas.
DrawCanvas TDrawForm::drawCanvas() const
{
    DrawCanvas d;
    const TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return d;
    d.Image = c->iMainImage->CurrentBitmap;
    d.LayerMask = c->iMainImage->CurrentMask;
    d.ViewMask = c->iMainImage->Mask.get();
    d.Palette = c->Palette.get();
    d.History = c->Undo.get();
    d.MaskArea = c->MaskArea ? 1 : 0;
    d.Protect = c->Protect ? 1 : 0;
    d.MaskValue = c->PenMaskValue;
    return d;
}

// A missing pen window, or a missing delete box in it, counts as unchecked, so the fill then uses
// the plain pen with the given colour.
DrawPen TDrawForm::fillPen(uint32_t color) const
{
    DrawPen p;
    p.MaskPen = PenManagerForm && PenManagerForm->PenKind == TPenManagerForm::pkMask;
    p.DeleteChecked = PenManagerForm && PenManagerForm->rzckDelete && PenManagerForm->rzckDelete->isChecked();
    p.Color = color;
    return p;
}

uint32_t TDrawForm::CurrentColor() const
{
    // Without a palette window the colour falls back to entry 0. On an 8-bit image that is
    // 0x01000000, the PALETTEINDEX form with index 0; at other depths it is 0, which is black as a
    // COLORREF.
    if (!PaletteForm)
        return imageBitsPerPixel() == 8 ? 0x01000000u : 0;
    return PaletteForm->DIB256Palette->GetFGCOLORREF(imageBitsPerPixel());
}

// Prepares the tool for use in a fixed order: the canvas's pen, the saved settings, the canvas's
// resolution and unit, a new point list, the layout, then the saved function. Each step reads what
// earlier ones stored, so the settings must be loaded before the layout and the switch.
void TDrawForm::InitForm()
{
    setClientHeight(InitialClientHeight);
    MousePoint = 5;
    DrawMousePoint(MousePoint);
    // The canvas's span writer by pen kind and depth (with the mask value
    // the mask pen writes); a full palette leaves no room for the line
    // type's colours.
    if (TMainImageForm* c = canvas()) {
        c->UpdatePenOptions();
        if (!fillPen(0).MaskPen && imageBitsPerPixel() == 8 && c->Palette && c->Palette->GetUseColor() == 251)
            rzbtnLType->setEnabled(false);
    }
    State.Settings.LoadSettings(SettingsFile());
    Typed = TypedSizes {};
    ZKey = false;
    DotEditPending = 0;
    State.PointState = 0;
    KeyTyped = false;
    if (TMainImageForm* c = canvas()) {
        State.Dpi = c->CanvasSize.DPI;
        State.Unit = c->UnitType;
    }
    // A new list for each opening, bound to this window's State and pen. It must exist before the
    // function is chosen and before canvas input arrives, since AddPoint does nothing without it.
    Points = std::make_unique<DrawPointList>(State, *pen_);
    UpdateLayout();
    // Calling a handler directly does not press its button, so Line, Curve and Outline are also
    // checked here. The four shapes go through their menu item's handler instead. An unknown saved
    // number selects no function.
    switch (State.Settings.Function) {
    case dfLine:
        FunctionClick(sbLine);
        sbLine->setChecked(true);
        break;
    case dfCurve:
        FunctionClick(sbCurve);
        sbCurve->setChecked(true);
        break;
    case dfRectangle:
        mnitmRectClick(mnitmRectangle);
        break;
    case dfSquare:
        mnitmRectClick(mnitmSquare);
        break;
    case dfEllipse:
        mnitmCircleClick(mnitmEllipse);
        break;
    case dfCircle:
        mnitmCircleClick(mnitmCircle);
        break;
    case dfOutline:
        FunctionClick(sbOut);
        sbOut->setChecked(true);
        break;
    default:
        break;
    }
    // The input hook comes last, so the first mouse event finds the list, the settings and the
    // function in place.
    installCanvasInput();
}

// Takes down what InitForm set up. The points are cleared while the list still exists, because
// ClearPoints works on it and then updates the point buttons and the hold on the colour editors;
// only afterwards is the list released and the canvas input unhooked.
void TDrawForm::CloseTool()
{
    clearRubberBand();
    State.Settings.SaveSettings(SettingsFile());
    ClearPoints();
    Points.reset();
    removeCanvasInput();
    RefreshImage();
}

void TDrawForm::MainImagePaint()
{
    RefreshImage();
}

void TDrawForm::ChoiceColorChanged(int index)
{
    if (PenManagerForm)
        PenManagerForm->SetPenColor(index);
    RefreshImage();
}

void TDrawForm::RefreshImage()
{
    if (TMainImageForm* c = canvas(); c && c->iMainImage)
        c->iMainImage->update();
}

// Runs a shortcut command by its English name, compared exactly and with case. An unknown name
// does nothing. As in InitForm, the toolbar buttons have to be checked by hand after their handler
// is called.
void TDrawForm::ExecuteCommand(const QString& caption)
{
    if (caption == QLatin1String("Line")) {
        FunctionClick(sbLine);
        sbLine->setChecked(true);
    } else if (caption == QLatin1String("Curve")) {
        FunctionClick(sbCurve);
        sbCurve->setChecked(true);
    } else if (caption == QLatin1String("Square")) {
        mnitmRectClick(mnitmSquare);
    } else if (caption == QLatin1String("Rectangle")) {
        mnitmRectClick(mnitmRectangle);
    } else if (caption == QLatin1String("Circle")) {
        mnitmCircleClick(mnitmCircle);
    } else if (caption == QLatin1String("Ellipse")) {
        mnitmCircleClick(mnitmEllipse);
    } else if (caption == QLatin1String("Outline")) {
        FunctionClick(sbOut);
        sbOut->setChecked(true);
    }
}

// ---- keys -------------------------------------------------------------------------

int TDrawForm::VirtualKeyOf(int qtKey)
{
    // Qt gives digits and capital letters their ASCII values, which are also the virtual key
    // codes, so they pass unchanged: Qt::Key_X is 0x58, the same as VkX. Both Enter keys become
    // one code, and 0 marks a key the tool does not use.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;  // the same codes
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Shift:
        return VkShift;
    case Qt::Key_Alt:
        return VkAlt;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VkEnter;
    default:
        return 0;
    }
}

// Packs the modifiers into one integer; Shift with Ctrl, for example, gives 1 | 4 = 5.
int TDrawForm::ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? ShiftBit : 0) | (modifiers & Qt::AltModifier ? AltBit : 0)
        | (modifiers & Qt::ControlModifier ? CtrlBit : 0);
}

// The order of the tests matters: combinations come before the plain key. When the First point or
// Delete button is disabled, Shift+X or Shift+Z fails its own test and falls through to the plain
// X or Z branch. Ctrl+Shift must be tested before Shift alone, which would otherwise turn a
// rectangle into a square.
void TDrawForm::MainImageKeyDown(int key, int shift)
{
    const bool withShift = shift & ShiftBit, withCtrl = shift & CtrlBit;
    const int function = State.Settings.Function;
    if (key == VkX && withShift && rzbtFirst->isEnabled()) {
        rzbtFirstClick();
    } else if (key == VkZ && withShift && rzbtDelete->isEnabled()) {
        rzbtDeleteClick();
    } else if (key == VkC && withShift && function == dfCurve) {
        QToolButton* other = sbInputMode1->isChecked() ? sbInputMode2 : sbInputMode1;
        other->setChecked(true);
        sbInputModeClick(other);
    } else if (key == VkShift && withCtrl) {
        mnitmSeparateClick(mnitmSeparate);
    } else if (key == VkAlt && withCtrl) {
        lFillTypeClick();
    } else if (key == VkX) {
        clearRubberBand();
        RefreshImage();
        // Ends a continuous line without closing it: the points are dropped, and PointState 0 with
        // NewLine 1 makes the next input begin a new line. If neither Line nor Curve is set to
        // continuous, only the rubber band goes.
        if (State.Settings.LineTypeLine == ContinuousLine || State.Settings.LineTypeCurve == ContinuousLine) {
            if (function == dfLine || function == dfCurve)
                ClearPoints();
            State.PointState = 0;
            State.NewLine = 1;
        }
    } else if (key == VkZ && Points && Points->Count() >= 1) {
        // Only the Line function reacts. With another function the key is still consumed here once
        // the list holds a point, as no later branch is tried.
        if (function == dfLine) {
            Typed.Angle = 0;
            Typed.LengthTyped = 0;
            Typed.AngleTyped = 2;
            ZKey = true;
        }
    } else if (key == VkShift) {
        // Pressed while a box or ellipse is under way (PointState 1), Shift switches to the
        // equal-sided shape. The dash setting is copied before the function changes, so the shape
        // goes on with the dashes it was started with.
        if ((function == dfRectangle || function == dfEllipse) && State.PointState == 1) {
            const int to = function == dfRectangle ? dfSquare : dfCircle;
            State.Dot(to) = State.Dot(function);
            State.Settings.Function = to;
            UpdateLayout();
            RefreshImage();
        }
    } else if (key >= '1' && key <= '7') {
        // The digit is the tag itself, so '7' gives 7. Line, Curve and Outline have their buttons
        // checked here; the shape tags 3 to 6 leave that to Line1Click.
        Line1Click(key - '0');
        if (key == '1')
            sbLine->setChecked(true);
        else if (key == '2')
            sbCurve->setChecked(true);
        else if (key == '7')
            sbOut->setChecked(true);
    }
}

void TDrawForm::keyPressEvent(QKeyEvent* event)
{
    // KeyPreview: keys typed into the window reach the tool like canvas keys.
    const int key = VirtualKeyOf(event->key());
    if (key)
        MainImageKeyDown(key, ShiftStateOf(event->modifiers()));
    QWidget::keyPressEvent(event);
}

// ---- points -----------------------------------------------------------------------

void TDrawForm::showPointButtons()
{
    rzbtFirst->setEnabled(State.PointButtonsEnabled);
    rzbtDelete->setEnabled(State.PointButtonsEnabled);
    // An open line redraws its pieces into its own step, which must stay the
    // newest for Delete point: a colour edit, a step of its own on top of
    // it, waits until the line is closed or dropped.
    const bool hold = Points && Points->Count() > 0;
    // The palette window is told only when the hold changes, not at each added point; editorsHeld_
    // remembers the last state.
    if (hold != editorsHeld_ && PaletteForm)
        PaletteForm->SetColorEditorsEnabled(!hold);
    editorsHeld_ = hold;
}

void TDrawForm::AddPoint(int32_t x, int32_t y, uint32_t color)
{
    if (!Points)
        return;
    // The dash length and gap now shown in the edits are put into State before the list takes the
    // point, so that the list can find them there.
    State.ShownDotLength = eDotLength->GetIntValue();
    State.ShownDotGap = eDotSpace->GetIntValue();
    Points->AddPoint(x, y, color);
    showPointButtons();
}

// Works without a list too: the buttons are disabled in either case, and showPointButtons then
// releases the colour editors if they were held.
void TDrawForm::ClearPoints()
{
    if (Points)
        Points->ClearPoints();
    State.PointButtonsEnabled = false;
    showPointButtons();
}

void TDrawForm::rzbtFirstClick()
{
    if (!Points)
        return;
    const uint32_t color = CurrentColor();
    // Closes the line back to its first point. A fill error is logged and shown but does not stop
    // the method, so the stroke is still ended, the repeat's copies updated and the views
    // refreshed.
    const DrawCloseResult result = Points->FirstPoint(color, drawCanvas(), fillPen(color));
    if (result.FillError) {
        WriteErrorLog(result.FillError, QStringLiteral("Draw_F"), QStringLiteral("TDrawForm::FillPolygon"), __LINE__);
        ShowMessageCode(result.FillError, mbOK);
    }
    // The line is closed: no piece follows the mouse any more.
    clearRubberBand();
    pen_->EndStroke();
    showPointButtons();
    showTypedValues();
    carryOverRepeat();
    RefreshImageViews();
    RefreshImage();
}

void TDrawForm::rzbtDeleteClick()
{
    if (!Points)
        return;
    TWaitCursor wait;
    // Only the mask flag of the pen is wanted here, so the colour passed to fillPen does not
    // matter.
    Points->DeletePoint(drawCanvas(), fillPen(0).MaskPen);
    pen_->EndStroke();
    carryOverRepeat();
    showPointButtons();
    showTypedValues();
    // The band to the deleted point goes; the line now continues from the
    // newest point left, so the band runs from there to the pointer.
    clearRubberBand();
    // The last known pointer position is replayed as a move with no button held. If the mouse has
    // not yet moved over the canvas, there is no position and no band is drawn.
    if (pointer_)
        CanvasMouseMove(pointer_->x, pointer_->y, Qt::NoButton);
    RefreshImageViews();
}

void TDrawForm::rzbtnLastCenterClick()
{
    const int function = State.Settings.Function;
    // Puts the tool in the state it has once a centre is set: start and end lie on the remembered
    // centre, so the shape has no size yet, and PointState 1 lets the next input give it one. A
    // typed size is dropped. Other functions only get the repaint.
    if (function == dfCircle || function == dfEllipse) {
        State.Third = function == dfCircle ? LastCircleCentre : LastEllipseCentre;
        State.Start = State.End = State.Third;
        Typed.SizeTyped = false;
        State.PointState = 1;
    }
    if (FullViewForm && FullViewForm->isVisible())
        FullViewForm->DrawViewRect();
    RefreshImage();
}

// ---- the pen window's calls -------------------------------------------------------

bool TDrawForm::StartSizeVisible()
{
    return StartSize->isVisible();
}

void TDrawForm::SetStartSize(int32_t size)
{
    StartSize->setValue(size);
}

// Runs the click handler again for Line and Curve; for the other functions the call does nothing.
void TDrawForm::ReselectFunction()
{
    if (State.Settings.Function == dfLine)
        FunctionClick(sbLine);
    else if (State.Settings.Function == dfCurve)
        FunctionClick(sbCurve);
}

void TDrawForm::SetPressureEnabled(bool enabled)
{
    rzcbPressure->setEnabled(enabled);
}

void TDrawForm::RedrawPending()
{
    // The colour spread changed under an open line: the list starts anew
    // from the point the line stands at.
    const int function = State.Settings.Function;
    const bool continuous = (function == dfLine && State.Settings.LineTypeLine == ContinuousLine)
        || (function == dfCurve && State.Settings.LineTypeCurve == ContinuousLine);
    // Replacing the list discards its points without undoing the pixels already drawn. Separate
    // lines keep their list.
    if (continuous)
        Points = std::make_unique<DrawPointList>(State, *pen_);
    // With NewLine set there is no point to continue from, so the tool goes back to waiting for a
    // first point. Otherwise the current start point is added in the current colour.
    if (State.NewLine) {
        State.PointState = 0;
        ClearPoints();
    } else {
        AddPoint(State.Start.x, State.Start.y, CurrentColor());
    }
}

// ---- window -------------------------------------------------------------------------

void TDrawForm::closeEvent(QCloseEvent* event)
{
    // The close is refused here and handed on as a request. The zero timer runs it after this
    // handler has returned, so the receiver may destroy the window. The callback is copied into
    // the lambda, and with this as context the timer is dropped if the window goes first.
    event->ignore();
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}
