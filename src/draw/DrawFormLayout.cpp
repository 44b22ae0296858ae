// The draw tool window's controls: building them, the function and option
// handlers, the panel layout per function, the typed values and the mouse
// point picker.
#include "draw/Draw_F.h"

#include "draw/DrawFormPen.h"
#include "draw/DrawFormText.h"

#include "colour_controls/DIB256Palette.h"
#include "draw/DrawGlyphs.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/Configuration.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "pens/PenObject.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

namespace {

// Return on the main keyboard. Qt reports the keypad key separately as Key_Enter, so EditKeyDown
// tests for both.
constexpr int KeyEnter = Qt::Key_Return;
// Upper limit for both taper sizes. The spin boxes themselves accept 0 to 1000, and their change
// handlers pull the number back into 1 to 50.
constexpr int MaxTaperSize = 50;
// The picker label, its hit test and its drawing all take their size from these two numbers, so a
// click and the marker drawn for it stay in step.
constexpr int MouseImageWidth = 46;
constexpr int MouseImageHeight = 19;

// Returns the pointer it was given, typed as before, so a control can be created, named and stored
// in one expression.
template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Every panel starts at the top left corner and UpdateLayout moves it later. The height given here
// matters, because the stacking and the window height are summed from it.
QFrame* panel(QWidget* parent, const char* name, int height)
{
    auto* f = named(new QFrame(parent), name);
    f->setGeometry(0, 0, TDrawForm::ClientWidth, height);
    return f;
}

// Auto-exclusive buttons under the same parent form one group, so checking one function releases
// the one before it.
QToolButton* functionButton(QWidget* parent, const char* name, int left, TDrawGlyph glyph)
{
    auto* b = named(new QToolButton(parent), name);
    b->setGeometry(left, 5, 20, 20);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setIcon(DrawGlyph(glyph));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

// The field takes fractions with two decimals and may be left blank, with 1.0 set as its blank
// value.
TNumEdit* numEdit(QWidget* parent, const char* name, QRect geometry)
{
    auto* e = named(new TNumEdit(parent), name);
    e->SetDecimals(2);
    e->SetIntegerOnly(false);
    e->SetAllowBlank(true);
    e->SetBlankValue(1.0);
    e->setGeometry(geometry);
    return e;
}

} // namespace

// Creates the controls and connects them, with Qt parents owning them. It has to run before
// UpdateLayout or any handler, since those use the pointers without testing them. What is visible
// and where it stands is settled later by UpdateLayout.
void TDrawForm::buildControls()
{
    rzplMenu = panel(this, "rzplMenu", 31);
    sbLine = functionButton(rzplMenu, "sbLine", 10, TDrawGlyph::Line);
    sbCurve = functionButton(rzplMenu, "sbCurve", 50, TDrawGlyph::Curve);
    sbRect = functionButton(rzplMenu, "sbRect", 91, TDrawGlyph::Rectangle);
    sbEllip = functionButton(rzplMenu, "sbEllip", 132, TDrawGlyph::Ellipse);
    sbOut = functionButton(rzplMenu, "sbOut", 173, TDrawGlyph::Outline);
    sbLine->setChecked(true);
    pumnRect = named(new QMenu(this), "pumnRect");
    mnitmRectangle = named(pumnRect->addAction(QStringLiteral("Rectangle")), "mnitmRectangle");
    mnitmSquare = named(pumnRect->addAction(QStringLiteral("Square")), "mnitmSquare");
    // These numbers are compared with pumnRectTag: 0 means rectangle and anything else is read as
    // square. The ellipse menu below uses the same scheme with 0 for ellipse.
    mnitmRectangle->setData(0);
    mnitmSquare->setData(1);
    pumnEllip = named(new QMenu(this), "pumnEllip");
    mnitmEllipse = named(pumnEllip->addAction(QStringLiteral("Ellipse")), "mnitmEllipse");
    mnitmCircle = named(pumnEllip->addAction(QStringLiteral("Circle")), "mnitmCircle");
    mnitmEllipse->setData(0);
    mnitmCircle->setData(1);
    // With MenuButtonPopup the arrow opens the menu while the button face still sends clicked,
    // which lets a plain click repeat the shape chosen last.
    sbRect->setMenu(pumnRect);
    sbRect->setPopupMode(QToolButton::MenuButtonPopup);
    sbEllip->setMenu(pumnEllip);
    sbEllip->setPopupMode(QToolButton::MenuButtonPopup);
    // The handlers hang on clicked, which Qt does not send for setChecked. The layout code can
    // therefore check buttons and boxes to match the state without starting a handler again.
    connect(sbLine, &QToolButton::clicked, this, [this] { FunctionClick(sbLine); });
    connect(sbCurve, &QToolButton::clicked, this, [this] { FunctionClick(sbCurve); });
    connect(sbOut, &QToolButton::clicked, this, [this] { FunctionClick(sbOut); });
    connect(sbRect, &QToolButton::clicked, this, [this] { sbRectClick(); });
    connect(sbEllip, &QToolButton::clicked, this, [this] { sbEllipClick(); });
    connect(mnitmRectangle, &QAction::triggered, this, [this] { mnitmRectClick(mnitmRectangle); });
    connect(mnitmSquare, &QAction::triggered, this, [this] { mnitmRectClick(mnitmSquare); });
    connect(mnitmEllipse, &QAction::triggered, this, [this] { mnitmCircleClick(mnitmEllipse); });
    connect(mnitmCircle, &QAction::triggered, this, [this] { mnitmCircleClick(mnitmCircle); });

    rzpnlOption = panel(this, "rzpnlOption", 32);
    rzbtnLType = named(new QToolButton(rzpnlOption), "rzbtnLType");
    rzbtnLType->setGeometry(5, 5, 36, 22);
    rzbtnLType->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pumnLType = named(new QMenu(this), "pumnLType");
    mnitmSeparate = named(pumnLType->addAction(QStringLiteral("Separate Line")), "mnitmSeparate");
    mnitmContinuous = named(pumnLType->addAction(QStringLiteral("Continuous Line")), "mnitmContinuous");
    mnitmSeparate->setData(1);
    mnitmContinuous->setData(0);
    rzbtnLType->setMenu(pumnLType);
    // InstantPopup opens the menu as soon as the button is pressed, so the choice arrives through
    // the two actions and the button needs no handler.
    rzbtnLType->setPopupMode(QToolButton::InstantPopup);
    connect(mnitmSeparate, &QAction::triggered, this, [this] { mnitmSeparateClick(mnitmSeparate); });
    connect(mnitmContinuous, &QAction::triggered, this, [this] { mnitmSeparateClick(mnitmContinuous); });
    rzcbFill = named(new QCheckBox(rzpnlOption), "rzcbFill");
    rzcbFill->setGeometry(50, 7, 18, 18);
    imgFill = named(new QLabel(rzpnlOption), "imgFill");
    imgFill->setGeometry(70, 8, 16, 16);
    imgFill->setPixmap(DrawGlyph(TDrawGlyph::Fill).pixmap(QSize(16, 16)));
    connect(rzcbFill, &QCheckBox::clicked, this, [this] { lFillTypeClick(); });
    MousePanel = named(new QFrame(rzpnlOption), "MousePanel");
    MousePanel->setFrameShape(QFrame::Panel);
    MousePanel->setFrameShadow(QFrame::Sunken);
    MousePanel->setGeometry(ClientWidth - 58, 4, 52, 24);
    MouseImage = named(new QLabel(MousePanel), "MouseImage");
    MouseImage->setGeometry(3, 3, MouseImageWidth, MouseImageHeight);
    // A QLabel has no click signal, so the form watches the label's events through a filter.
    MouseImage->installEventFilter(this);

    rzpnlLength = panel(this, "rzpnlLength", 32);
    Label1 = named(new QLabel(QStringLiteral("Line :"), rzpnlLength), "Label1");
    Label1->setGeometry(4, 8, 36, 16);
    Label1->setStyleSheet(QStringLiteral("color: blue"));
    lLength = named(new QLabel(QStringLiteral("Length"), rzpnlLength), "lLength");
    lLength->setGeometry(40, 8, 40, 16);
    eLength1 = numEdit(rzpnlLength, "eLength1", QRect(80, 5, 46, 22));
    lAngle = named(new QLabel(QStringLiteral("Angle"), rzpnlLength), "lAngle");
    lAngle->setGeometry(128, 8, 36, 16);  // "Angle", or "Height" for a box
    // eAngle and eLength2 lie on the same rectangle. UpdateLayout shows the angle for a line and
    // the second length for a shape, and hides the other.
    eAngle = numEdit(rzpnlLength, "eAngle", QRect(164, 5, 38, 22));
    eLength2 = numEdit(rzpnlLength, "eLength2", QRect(164, 5, 38, 22));

    rzpnlDot = panel(this, "rzpnlDot", 31);
    rzcbDot = named(new QCheckBox(QStringLiteral("Dot"), rzpnlDot), "rzcbDot");
    rzcbDot->setGeometry(5, 6, 48, 18);
    connect(rzcbDot, &QCheckBox::clicked, this, [this] { lDotTypeClick(); });
    lDotLength = named(new QLabel(QStringLiteral("Length"), rzpnlDot), "lDotLength");
    lDotLength->setGeometry(56, 8, 36, 16);
    eDotLength = numEdit(rzpnlDot, "eDotLength", QRect(92, 5, 40, 22));
    lDotSpace = named(new QLabel(QStringLiteral("Gap"), rzpnlDot), "lDotSpace");
    lDotSpace->setGeometry(136, 8, 26, 16);
    eDotSpace = numEdit(rzpnlDot, "eDotSpace", QRect(162, 5, 40, 22));

    // The five fields share their handlers, and the lambda copies the pointer so the handler knows
    // which field spoke. The key handler sets KeyTyped, and the change handler acts on it.
    for (TNumEdit* e : { eLength1, eAngle, eLength2, eDotLength, eDotSpace }) {
        e->installEventFilter(this);
        connect(e, &TNumEdit::OnKeyDown, this, [this, e](int key, Qt::KeyboardModifiers) { EditKeyDown(e, key); });
        connect(e, &TNumEdit::OnChange, this, [this, e] { EditChange(e); });
    }

    rzpnlPressure = panel(this, "rzpnlPressure", 31);
    rzcbPressure = named(new QCheckBox(QStringLiteral("Pressure"), rzpnlPressure), "rzcbPressure");
    rzcbPressure->setGeometry(5, 6, 80, 18);
    connect(rzcbPressure, &QCheckBox::clicked, this, [this] { TaperLabelClick(); });
    StartSize = named(new QSpinBox(rzpnlPressure), "StartSize");
    StartSize->setRange(0, 1000);
    StartSize->setGeometry(90, 4, 54, 22);
    EndSize = named(new QSpinBox(rzpnlPressure), "EndSize");
    EndSize->setRange(0, 1000);
    EndSize->setGeometry(148, 4, 54, 22);
    connect(StartSize, &QSpinBox::valueChanged, this, [this] { StartSizeChange(); });
    connect(EndSize, &QSpinBox::valueChanged, this, [this] { EndSizeChange(); });

    rzpnlButton = panel(this, "rzpnlButton", 33);
    rzbtFirst = named(new QPushButton(QStringLiteral("First point"), rzpnlButton), "rzbtFirst");
    rzbtFirst->setGeometry(5, 4, 96, 25);
    rzbtDelete = named(new QPushButton(QStringLiteral("Delete point"), rzpnlButton), "rzbtDelete");
    rzbtDelete->setGeometry(105, 4, 96, 25);
    rzbtnLastCenter = named(new QPushButton(QStringLiteral("Last Center"), rzpnlButton), "rzbtnLastCenter");
    // Shares its place with rzbtFirst and the first input mode button. UpdateLayout must show just
    // one of these sets for a function, or they would cover each other.
    rzbtnLastCenter->setGeometry(5, 4, 96, 25);
    rzbtnLastCenter->hide();
    sbInputMode1 = named(new QToolButton(rzpnlButton), "sbInputMode1");
    sbInputMode1->setGeometry(5, 4, 40, 25);
    sbInputMode2 = named(new QToolButton(rzpnlButton), "sbInputMode2");
    sbInputMode2->setGeometry(49, 4, 40, 25);
    PutGlyphOnButton(sbInputMode1, DrawGlyph(TDrawGlyph::CurveEndsFirst));
    PutGlyphOnButton(sbInputMode2, DrawGlyph(TDrawGlyph::CurveInOrder));
    for (QToolButton* b : { sbInputMode1, sbInputMode2 }) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        connect(b, &QToolButton::clicked, this, [this, b] { sbInputModeClick(b); });
    }
    sbInputMode1->setChecked(true);
    connect(rzbtFirst, &QPushButton::clicked, this, [this] { rzbtFirstClick(); });
    connect(rzbtDelete, &QPushButton::clicked, this, [this] { rzbtDeleteClick(); });
    connect(rzbtnLastCenter, &QPushButton::clicked, this, [this] { rzbtnLastCenterClick(); });
    // There is no point to act on yet. FunctionClick enables the first point button once a
    // function is picked.
    rzbtFirst->setEnabled(false);
    rzbtDelete->setEnabled(false);

    DrawPopupMenu = named(new QMenu(this), "DrawPopupMenu");
    // The order must match the cases of Line1Click, because the tag is the position plus one:
    // "Square1" stands at index 3 and gets tag 4. The same string serves as caption and object
    // name.
    const char* items[] = { "Line1", "Curve1", "Rectangle1", "Square1", "Ellipse1", "Circle1", "Outline1" };
    for (int tag = 1; tag <= 7; ++tag) {
        QAction* item = named(DrawPopupMenu->addAction(QString::fromLatin1(items[tag - 1])), items[tag - 1]);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { Line1Click(tag); });
        PopupItems[size_t(tag - 1)] = item;
    }
}

// ---- functions ------------------------------------------------------------------------

int TDrawForm::lineTypeOfFunction() const
{
    // Functions other than the curve read the line's setting, whereas the setter below stores
    // nothing unless the function is line or curve.
    return State.Settings.Function == dfCurve ? State.Settings.LineTypeCurve : State.Settings.LineTypeLine;
}

// For shapes and the outline the call is ignored, so choosing a line type cannot disturb the
// stored ones.
void TDrawForm::setLineTypeOfFunction(int type)
{
    if (State.Settings.Function == dfCurve)
        State.Settings.LineTypeCurve = type;
    else if (State.Settings.Function == dfLine)
        State.Settings.LineTypeLine = type;
}

// Switches the drawing function. Points already set are cleared, but an open continuous line can
// be carried from line to curve or back, in which case its start point is added again and its
// point state survives. The other functions start with no point set.
void TDrawForm::FunctionClick(QToolButton* sender)
{
    const uint32_t color = CurrentColor();
    RefreshImage();
    ClearPoints();
    rzbtFirst->setEnabled(true);
    // The old function has to be kept here, since the branches below overwrite the setting and
    // still need to know what was left.
    const int function = State.Settings.Function;
    bool carried = false;
    int rememberedState = 0;
    if (sender == sbLine || sender == sbCurve) {
        const bool toLine = sender == sbLine;
        // A point count reached while drawing a shape means nothing to a line, so it is dropped.
        // The range test leans on the order of the df constants.
        if (function >= dfSquare && function <= dfEllipse)
            State.PointState = 0;
        const int from = toLine ? dfCurve : dfLine;
        if (function == from && State.Settings.LineTypeLine == ContinuousLine) {
            carried = true;
            // A curve can be at state 2, with more than its start given. The line continues from a
            // single start, so that state is lowered to 1 before it is remembered.
            if (toLine && State.PointState == 2)
                State.PointState = 1;
            rememberedState = State.PointState;
            // The open line goes on from where it stands, plain or dashed.
            if (toLine && State.Dot(dfCurve).On != State.Dot(dfLine).On) {
                // A plain line keeps its current position in Start and a dashed one in DotStart.
                // The copy goes from the one the old function was using to the other, so a plain
                // curve at (40, 25) hands (40, 25) to the dashed line that follows.
                if (!State.Dot(dfCurve).On)
                    State.DotStart = State.Start;
                else
                    State.Start = State.DotStart;
            } else if (!toLine) {
                if (!State.Dot(dfLine).On)
                    State.DotStart = State.Start;
                else
                    State.Start = State.DotStart;
            }
            // Set ahead of the general assignment below so that AddPoint already runs under the
            // new function.
            State.Settings.Function = toLine ? dfLine : dfCurve;
            if (State.PointState == 1)
                AddPoint(State.Start.x, State.Start.y, color);
        }
        State.Settings.Function = toLine ? dfLine : dfCurve;
        // If the number differs from the one shown, this goes through StartSizeChange, which also
        // stores it in the state.
        StartSize->setValue(pen_->PenSize());
    } else if (sender == sbRect) {
        // The rectangle and square share one button, so the remembered menu tag decides between
        // them. It must be up to date before this handler is called.
        State.Settings.Function = pumnRectTag == int(mnitmRectangle->data().toInt()) ? dfRectangle : dfSquare;
        State.PointState = 0;
    } else if (sender == sbEllip) {
        State.Settings.Function = pumnEllipTag == int(mnitmEllipse->data().toInt()) ? dfEllipse : dfCircle;
        State.PointState = 0;
    } else if (sender == sbOut) {
        State.Settings.Function = dfOutline;
        State.PointState = 0;
    }
    // Sizes typed for the previous function must not be applied to the new one, so all typed
    // values and the pending dash edit are forgotten.
    ZKey = false;
    Typed.SizeTyped = false;
    Typed.SizeApplied = false;
    Typed.AngleTyped = 0;
    Typed.LengthTyped = 0;
    DotEditPending = 0;
    // Each change of function returns both line types to continuous. This comes before
    // UpdateLayout, which would set the point state to 0 for a separate line.
    State.Settings.LineTypeLine = ContinuousLine;
    State.Settings.LineTypeCurve = ContinuousLine;
    UpdateLayout();
    if (State.Settings.Function == dfEllipse && EllipseCentreBlocked)
        rzbtnLastCenter->setEnabled(false);
    // Put back last, after AddPoint and UpdateLayout have run, so that the carried line goes on
    // with the state it had.
    if (carried)
        State.PointState = rememberedState;
}

// Handles a choice from the rectangle menu, and stands in for a click on the button when called
// from elsewhere. A null item is ignored.
void TDrawForm::mnitmRectClick(QAction* item)
{
    if (!item)
        return;
    sbRect->setIcon(DrawGlyph(item == mnitmSquare ? TDrawGlyph::Square : TDrawGlyph::Rectangle));
    sbRect->setToolTip(item->text());
    // Must be stored before FunctionClick, which reads it to pick the shape. With tag 1 the
    // comparison with the rectangle's 0 fails and dfSquare is set.
    pumnRectTag = item->data().toInt();
    // A menu choice does not press the button, so it is checked by hand.
    sbRect->setChecked(true);
    FunctionClick(sbRect);
    State.Settings.Function = pumnRectTag != 0 ? dfSquare : dfRectangle;
}

// Counterpart of mnitmRectClick for the ellipse button, with the same order: first the tag, then
// FunctionClick. The layout is refreshed once more after the function is set, as the last centre
// button depends on whether it is a circle or an ellipse.
void TDrawForm::mnitmCircleClick(QAction* item)
{
    if (!item)
        return;
    sbEllip->setIcon(DrawGlyph(item == mnitmCircle ? TDrawGlyph::Circle : TDrawGlyph::Ellipse));
    sbEllip->setToolTip(item->text());
    pumnEllipTag = item->data().toInt();
    sbEllip->setChecked(true);
    FunctionClick(sbEllip);
    State.Settings.Function = pumnEllipTag != 0 ? dfCircle : dfEllipse;
    UpdateLayout();
}

// Repeats the shape chosen last by passing its menu item on. A tag that matches neither item does
// nothing.
void TDrawForm::sbRectClick()
{
    if (pumnRectTag == mnitmRectangle->data().toInt())
        mnitmRectClick(mnitmRectangle);
    else if (pumnRectTag == mnitmSquare->data().toInt())
        mnitmRectClick(mnitmSquare);
}

void TDrawForm::sbEllipClick()
{
    if (pumnEllipTag == mnitmEllipse->data().toInt())
        mnitmCircleClick(mnitmEllipse);
    else if (pumnEllipTag == mnitmCircle->data().toInt())
        mnitmCircleClick(mnitmCircle);
}

// Runs a popup menu entry. Shapes go through the menu handlers rather than straight to
// FunctionClick, so that the icon, tooltip and remembered tag follow the choice. Tags outside 1 to
// 7 are ignored.
void TDrawForm::Line1Click(int tag)
{
    switch (tag) {
    case 1:
        FunctionClick(sbLine);
        break;
    case 2:
        FunctionClick(sbCurve);
        break;
    case 3:
        mnitmRectClick(mnitmRectangle);
        break;
    case 4:
        mnitmRectClick(mnitmSquare);
        break;
    case 5:
        mnitmCircleClick(mnitmEllipse);
        break;
    case 6:
        mnitmCircleClick(mnitmCircle);
        break;
    case 7:
        FunctionClick(sbOut);
        break;
    default:
        break;
    }
}

// Changing the line type gives up the line in progress. The type is stored before UpdateLayout
// because the layout reads it for the icon, the tooltip and the fill box.
void TDrawForm::mnitmSeparateClick(QAction* item)
{
    RefreshImage();
    ClearPoints();
    setLineTypeOfFunction(item == mnitmSeparate ? SeparateLine : ContinuousLine);
    UpdateLayout();
    State.PointState = 0;
}

// Affects just the button's picture and the remembered glyph, not the setting. Any type other than
// SeparateLine is shown as continuous.
void TDrawForm::ShowLineType(int type)
{
    LineTypeGlyph = type;
    rzbtnLType->setIcon(DrawGlyph(type == SeparateLine ? TDrawGlyph::SeparateLine : TDrawGlyph::ContinuousLine));
}

// ---- options -----------------------------------------------------------------------

void TDrawForm::lFillTypeClick()
{
    RefreshImage();
    if (rzcbFill->isChecked()) {
        State.Settings.Fill = 1;
        // Fill and dashes exclude each other, so switching fill on clears the dashes of the
        // current function. lDotTypeClick does the reverse.
        State.CurrentDot().On = 0;
    } else {
        State.Settings.Fill = 0;
    }
    ClearPoints();
    UpdateLayout();
    State.PointState = 0;
}

// Switches dashes for the current function. A line or curve at point state 1 is kept open and the
// handler leaves early; otherwise the points are cleared and the whole layout is rebuilt.
void TDrawForm::lDotTypeClick()
{
    RefreshImage();
    if (rzcbDot->isChecked()) {
        State.CurrentDot().On = 1;
        State.Settings.Fill = 0;
    } else {
        State.CurrentDot().On = 0;
    }
    const int function = State.Settings.Function;
    if (State.PointState == 1 && (function == dfCurve || function == dfLine)) {
        // The open line goes on, plain or dashed from where it stands.
        if (!State.Dot(function).On)
            State.Start = State.DotStart;
        else
            State.DotStart = State.Start;
        // ClearPoints and UpdateLayout are skipped on this path to keep the line open, so the dash
        // fields have to be filled and shown or hidden here.
        eDotLength->SetValue(State.Dot(function).Length);
        eDotSpace->SetValue(State.Dot(function).Gap);
        lDotLength->setVisible(State.Dot(function).On);
        eDotLength->setVisible(State.Dot(function).On);
        lDotSpace->setVisible(State.Dot(function).On);
        eDotSpace->setVisible(State.Dot(function).On);
        return;
    }
    ClearPoints();
    UpdateLayout();
}

void TDrawForm::TaperLabelClick()
{
    // A click has already turned the box; a call from the pen window (no
    // room for the colour spread) turns it here, so box and taper agree.
    if (rzcbPressure->isChecked() == State.Taper)
        rzcbPressure->setChecked(!State.Taper);
    // After a click that checks the box, box and taper differ and the box is left alone. Called
    // without a click while both are true, the box is first cleared and the taper then goes off.
    // setChecked sends no clicked signal, so this does not call itself.
    if (rzcbPressure->isChecked()) {
        State.Taper = true;
        // A tapered stroke is drawn neither dashed nor filled, so those settings are cleared and
        // their boxes locked. The dashes of the shapes are left as they are.
        State.Dot(dfLine).On = 0;
        State.Dot(dfCurve).On = 0;
        rzcbDot->setEnabled(false);
        State.Settings.Fill = 0;
        rzcbFill->setEnabled(false);
        imgFill->setEnabled(false);
    } else {
        // Leaving the taper unlocks the boxes but does not bring back the dashes or fill that were
        // cleared.
        State.Taper = false;
        rzcbDot->setEnabled(true);
        rzcbFill->setEnabled(true);
        imgFill->setEnabled(true);
    }
    RefreshImage();
    ClearPoints();
    State.PointState = 0;
    UpdateLayout();
    State.PointState = 0;
}

// Keeps the start size within 1 to 50 and passes it to the pen window, so pen_ must exist by the
// time the value changes. An empty box is left alone while the user is typing.
void TDrawForm::StartSizeChange()
{
    if (StartSize->text().isEmpty())
        return;
    const int value = std::clamp(StartSize->value(), 1, MaxTaperSize);
    if (value != StartSize->value()) {
        // Setting the value sends valueChanged again, and that second call does the storing.
        // Typing 80 gives 50, the nested call stores 50, and this one returns without storing
        // anything.
        StartSize->setValue(value);
        return;
    }
    State.StartSize = value;
    pen_->SetPenSizeBox(value);
}

// Works like StartSizeChange, but the result goes to the state alone and the pen size is
// untouched.
void TDrawForm::EndSizeChange()
{
    if (EndSize->text().isEmpty())
        return;
    const int value = std::clamp(EndSize->value(), 1, MaxTaperSize);
    if (value != EndSize->value()) {
        EndSize->setValue(value);
        return;
    }
    State.EndSize = value;
}

void TDrawForm::sbInputModeClick(QToolButton* sender)
{
    State.Settings.CurveInputMode = sender == sbInputMode2 ? 1 : 0;
    // An open continuous curve at state 2 loses its newest point, since it was given under the
    // other input order. With three points two remain, while a single point is kept.
    if (State.PointState == 2 && State.Settings.LineTypeCurve == ContinuousLine && Points && Points->Count() > 1)
        Points->RemoveNewest();
    if (State.PointState == 2)
        State.PointState = 1;
}

// ---- layout -----------------------------------------------------------------------

void TDrawForm::setClientHeight(int height)
{
    resize(ClientWidth, height);
}

// Uses the position the upper panel has at this moment, so a stack must be placed from top to
// bottom.
void TDrawForm::placeBelow(QFrame* target, const QFrame* above)
{
    target->move(0, above->y() + above->height());
}

// Brings the controls in line with State, so callers change the state first. For a line the panels
// start at 0, 31, 63, 95, 126 and 157, and the window is 190 high. A curve has no length panel and
// ends at 158.
void TDrawForm::UpdateLayout()
{
    auto common = [&](int i) { return CommonStrings.GetString(i); };
    auto text = [&](int i) { return Strings.GetString(i); };
    const int function = State.Settings.Function;
    rzplMenu->move(0, 0);
    rzpnlOption->move(0, rzplMenu->height());
    // The dash length and gap are visible just while dashes are on. The enabled flag applies to
    // the check box alone.
    const auto showDotPanel = [&](const DotSetting& dot, bool enabled) {
        rzcbDot->setEnabled(enabled);
        rzcbDot->setChecked(dot.On != 0);
        for (QWidget* w : { static_cast<QWidget*>(lDotLength), static_cast<QWidget*>(eDotLength),
                 static_cast<QWidget*>(lDotSpace), static_cast<QWidget*>(eDotSpace) })
            w->setVisible(dot.On != 0);
    };
    // Reads the check box rather than State.Taper, which TaperLabelClick keeps in agreement.
    const auto showPressure = [&] {
        rzpnlPressure->show();
        const bool taper = rzcbPressure->isChecked();
        StartSize->setVisible(taper);
        EndSize->setVisible(taper);
        StartSize->setEnabled(taper);
        EndSize->setEnabled(taper);
    };
    switch (function) {
    case dfLine:
    case dfCurve: {
        (function == dfLine ? sbLine : sbCurve)->setChecked(true);
        const int type = lineTypeOfFunction();
        rzbtnLType->show();
        rzbtnLType->setToolTip(common(type == SeparateLine ? CmnSeparate : CmnContinuous));
        // Separate lines do not continue from one another, so no start point may be left open.
        // This is the one place where the layout changes the drawing state.
        if (type == SeparateLine)
            State.PointState = 0;
        ShowLineType(type);
        MousePanel->show();
        if (function == dfLine) {
            // Moves the fill box back to the right of the line type button, because the shapes
            // shift it to the left edge.
            rzcbFill->move(50, rzcbFill->y());
            imgFill->move(70, imgFill->y());
            rzcbFill->setChecked(State.Settings.Fill == 1);
            const bool dotOff = State.Dot(dfLine).On == 0;
            // Fill is offered for a line just when it is continuous and not dashed. A taper leaves
            // the box visible but locked.
            const bool shown = dotOff && type == ContinuousLine;
            rzcbFill->setVisible(shown);
            imgFill->setVisible(shown);
            rzcbFill->setEnabled(!State.Taper);
            imgFill->setEnabled(!State.Taper);
            rzpnlLength->show();
            placeBelow(rzpnlLength, rzpnlOption);
            Label1->setText(text(TxtLine));
            lLength->setText(common(CmnLength));
            lAngle->setText(common(CmnAngle));
            eAngle->show();
            eLength2->hide();
            placeBelow(rzpnlDot, rzpnlLength);
        } else {
            rzcbFill->hide();
            imgFill->hide();
            rzpnlLength->hide();
            placeBelow(rzpnlDot, rzpnlOption);
        }
        rzpnlDot->show();
        showDotPanel(State.Dot(function), !State.Taper);
        placeBelow(rzpnlPressure, rzpnlDot);
        showPressure();
        placeBelow(rzpnlButton, rzpnlPressure);
        rzpnlButton->show();
        rzbtFirst->setVisible(function == dfLine);
        rzbtDelete->show();
        rzbtnLastCenter->hide();
        sbInputMode1->setVisible(function == dfCurve);
        sbInputMode2->setVisible(function == dfCurve);
        if (function == dfCurve)
            (State.Settings.CurveInputMode == 1 ? sbInputMode2 : sbInputMode1)->setChecked(true);
        setClientHeight(rzpnlButton->y() + rzpnlButton->height());
        break;
    }
    case dfRectangle:
    case dfSquare:
    case dfEllipse:
    case dfCircle: {
        const bool box = function == dfRectangle || function == dfSquare;
        (box ? sbRect : sbEllip)->setChecked(true);
        rzbtnLType->hide();
        // The line type button is hidden for shapes, so the fill box takes its place at the left
        // edge.
        rzcbFill->move(5, rzcbFill->y());
        imgFill->move(25, imgFill->y());
        rzcbFill->show();
        imgFill->show();
        rzcbFill->setEnabled(true);
        imgFill->setEnabled(true);
        rzcbFill->setChecked(State.Settings.Fill == 1);
        // Circles and ellipses do not use the picker, and MouseImage_MouseDown ignores them as
        // well.
        MousePanel->setVisible(box);
        rzpnlLength->show();
        // The option and length panels are both 32 high, so either branch puts the length panel at
        // 63. Changing one of those heights would separate the two cases.
        if (box)
            placeBelow(rzpnlLength, rzpnlOption);
        else
            rzpnlLength->move(0, rzpnlOption->y() + rzpnlLength->height());
        Label1->setText(text(TxtShape));
        lLength->setText(text(TxtShapeFirst));
        lAngle->setText(text(TxtShapeSecond));
        eAngle->hide();
        eLength2->show();
        placeBelow(rzpnlDot, rzpnlLength);
        rzpnlDot->show();
        showDotPanel(State.Dot(function), true);
        rzpnlPressure->hide();
        // For a box the dash panel is the last one and the window is 126 high. Circle and ellipse
        // add the button row for the last centre and reach 159.
        if (box) {
            rzpnlButton->hide();
            setClientHeight(rzpnlDot->y() + rzpnlDot->height());
        } else {
            placeBelow(rzpnlButton, rzpnlDot);
            rzpnlButton->show();
            rzbtFirst->hide();
            rzbtDelete->hide();
            rzbtnLastCenter->show();
            rzbtnLastCenter->setEnabled(!(function == dfCircle ? CircleCentreBlocked : EllipseCentreBlocked));
            sbInputMode1->hide();
            sbInputMode2->hide();
            setClientHeight(rzpnlButton->y() + rzpnlButton->height());
        }
        break;
    }
    case dfOutline:
        sbOut->setChecked(true);
        StartSize->setEnabled(false);
        EndSize->setEnabled(false);
        // The outline needs no options. The other panels are not hidden but cut off, because the
        // window shrinks to the 31 pixels of the function row.
        setClientHeight(rzplMenu->height());
        break;
    default:
        break;
    }
    // The dash settings are kept per function, so the fields are reloaded after a switch,
    // replacing whatever number stood in them.
    const DotSetting& dot = State.Dot(function);
    eDotLength->SetValue(dot.Length);
    eDotSpace->SetValue(dot.Gap);
}

// ---- typed values --------------------------------------------------------------------

void TDrawForm::EditMouseDown(TNumEdit* edit)
{
    const int function = State.Settings.Function;
    bool take = false;
    if (edit == eDotLength || edit == eDotSpace)
        take = true;
    else if (function == dfLine || function == dfCurve)
        take = State.PointState != 0;
    else if (function != dfOutline)
        take = State.PointState == 0;
    if (take) {
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
    }
}

// Enter applies the field and hands the keyboard back to the canvas. Any other key just marks that
// the coming change is the user's, which EditChange checks.
void TDrawForm::EditKeyDown(TNumEdit* edit, int key)
{
    if (key != KeyEnter && key != Qt::Key_Enter) {
        KeyTyped = true;
        return;
    }
    RefreshImage();
    // A first length of zero is refused with a message, and the early return leaves the focus
    // where it is so the number can be corrected.
    if (edit == eLength1 && eLength1->GetValue() == 0) {
        TMessageRequest message;
        message.PlainBox = true;
        message.Text = MessageStrings.GetString(80);
        RunMessageDialog(message);
        return;
    }
    // applyTypedEdit answers false for the dash fields, and those are stored through
    // StoreDotSetting instead.
    if (!applyTypedEdit(edit) && (edit == eDotLength || edit == eDotSpace)) {
        DotEditPending = edit == eDotLength ? 1 : 2;
        StoreDotSetting();
    }
    // The keyboard goes back to the canvas.
    if (TMainImageForm* c = canvas())
        c->setFocus();
}

void TDrawForm::EditChange(TNumEdit* edit)
{
    // Values set by the program, as in UpdateLayout, also change the text. Without this test they
    // could be taken for a typed size.
    if (!KeyTyped)
        return;
    RefreshImage();
    applyTypedEdit(edit);
    // One key press covers one change; the next change needs a new key before it counts.
    KeyTyped = false;
}

// Marks which value was typed and applies the size. Returns false, having changed nothing, for a
// field that is neither a length nor the angle.
bool TDrawForm::applyTypedEdit(TNumEdit* edit)
{
    if (edit == eLength1 || edit == eLength2) {
        // A typed size starts a shape afresh, so its three points are set to (-1, -1), meaning
        // none. A line keeps its points, because it goes on from its start.
        if (State.Settings.Function != dfLine)
            State.Start = State.End = State.Third = DrawPoint { -1, -1 };
        Typed.LengthTyped = 1;
    } else if (edit == eAngle) {
        Typed.AngleTyped = 1;
    } else {
        return false;
    }
    Typed.SizeTyped = true;
    // A new number has to be applied again even if an earlier one already was.
    Typed.SizeApplied = false;
    ApplyTypedSize();
    return true;
}

// Collects the pen, unit, image size and field values for the free function of the same name. That
// call needs the leading ::, since the member would otherwise hide it.
void TDrawForm::ApplyTypedSize()
{
    TypedSizeInput in;
    in.Function = State.Settings.Function;
    in.PenSize = pen_->PenSize();
    in.Unit = State.Unit;
    in.Dpi = State.Dpi;
    // Without an open image the width and height keep the defaults of TypedSizeInput.
    if (TMainImageForm* c = canvas(); c && c->iMainImage && c->iMainImage->CurrentBitmap) {
        in.Width = c->iMainImage->CurrentBitmap->Width;
        in.Height = c->iMainImage->CurrentBitmap->Height;
    }
    in.Length1 = eLength1->GetValue();
    in.Length2 = eLength2->GetValue();
    in.Angle = eAngle->GetValue();
    ::ApplyTypedSize(Typed, in);
    // The calculation may settle the second length itself, and then the field is made to show it.
    if (Typed.Length2Shown)
        eLength2->SetValue(*Typed.Length2Shown);
}

// DotEditPending is 1 for the length, 2 for the gap and 0 for nothing to store. The number is
// taken as an integer although the field accepts decimals, and it goes to the dashes of the
// current function.
void TDrawForm::StoreDotSetting()
{
    if (DotEditPending == 1)
        State.CurrentDot().Length = eDotLength->GetIntValue();
    else if (DotEditPending == 2)
        State.CurrentDot().Gap = eDotSpace->GetIntValue();
    DotEditPending = 0;
}

// Copies the angle and length into the fields where the state holds them. A value that is absent
// leaves its field unchanged.
void TDrawForm::showTypedValues()
{
    if (State.ShownAngle)
        eAngle->SetValue(*State.ShownAngle);
    if (State.ShownLength)
        eLength1->SetValue(*State.ShownLength);
}

// ---- the mouse point picker ---------------------------------------------------------

void TDrawForm::MouseImage_MouseDown(int x, int y)
{
    const int function = State.Settings.Function;
    if (function == dfCircle || function == dfEllipse)
        return;
    const int w = MouseImageWidth, h = MouseImageHeight;
    // The centre is tested first because the quarters overlap it. In whole numbers it covers x 12
    // to 34 and y 5 to 14, so (20, 8) gives 5 and (5, 3) gives 1. On the dividing column x = 23
    // the left side wins, as it is tested before the right.
    if (w / 4 < x && x <= 3 * w / 4 && h / 4 < y && y <= 3 * h / 4)
        MousePoint = 5;
    else if (0 <= x && x <= w / 2 && 0 <= y && y <= h / 2)
        MousePoint = 1;
    else if (w / 2 <= x && x <= w && 0 <= y && y <= h / 2)
        MousePoint = 2;
    else if (0 <= x && x <= w / 2 && h / 2 < y && y <= h)
        MousePoint = 3;
    else if (w / 2 < x && x <= w && h / 2 < y && y <= h)
        MousePoint = 4;
    DrawMousePoint(MousePoint);
}

void TDrawForm::DrawMousePoint(int point)
{
    const int w = MouseImageWidth, h = MouseImageHeight;
    QPixmap image(w, h);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // Any point other than 1 to 4 puts the marker in the middle, at (20, 6) in the 46 by 19
    // picture.
    QPoint corner(w / 2 - 3, h / 2 - 3);
    switch (point) {
    case 1:
        corner = QPoint(2, 2);
        break;
    case 2:
        // The outline of a 6 pixel square reaches one pixel further, so starting at 38 it covers
        // columns 38 to 44 and stays inside the last column, 45. The lower rows work the same way,
        // from 11 to 17 of 18.
        corner = QPoint(w - 8, 2);
        break;
    case 3:
        corner = QPoint(2, h - 8);
        break;
    case 4:
        corner = QPoint(w - 8, h - 8);
        break;
    default:
        break;
    }
    painter.drawRect(corner.x(), corner.y(), 6, 6);
    // Painting is finished before the label receives the pixmap, so no painter is still active on
    // it.
    painter.end();
    MouseImage->setPixmap(image);
}
