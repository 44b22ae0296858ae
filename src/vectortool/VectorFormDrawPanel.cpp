// The drawing pen panel: the width, dash style, typed dash lengths and arrow
// heads of the objects drawn next.
#include "vectortool/VectorForm.h"

#include "vectortool/DoubleClickHook.h"
#include "vector/VecPathOps.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"
#include "tools/ToolFamilyHooks.h"
#include "vectortool/PenBoxItems.h"
#include "vectortool/VectorToolGlyphs.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QEvent>
#include <QIntValidator>
#include <algorithm>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// String entries of the panel's texts.
constexpr int DpContinuousText = 18;
constexpr int DpSeparateText = 19;
constexpr int DpTangentText = 20;
constexpr int DpAntialiasHint = 93;
constexpr int DpFirstPointHint = 99;
constexpr int DpDeletePointHint = 101;
constexpr int DpFillHint = 112;
constexpr int DpFillCaption = 161;
constexpr int DpAntialiasCaption = 162;
constexpr int DpToleranceCaption = 163;
constexpr int DpDeletePointCaption = 164;
constexpr int DpLineTypeCaption = 165;

// The tool type that stands while the path colour is chosen; sbPathColorClick sets it.
constexpr int DpPathColorTag = 91;

// Every key pressed in the tolerance edit hands on the value it holds at
// that moment; a press focuses it and selects its text.
class TToleranceInput : public QObject {
public:
    // The edit is the parent and owns the filter. key_ is called without a test, so it must hold a
    // function.
    TToleranceInput(QLineEdit* edit, std::function<void()> key) : QObject(edit), key_(std::move(key))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = static_cast<QLineEdit*>(watched);
        // The filter sees the key before the edit does, so key_ reads the text without this key's
        // effect.
        if (event->type() == QEvent::KeyPress)
            key_();
        if (event->type() == QEvent::MouseButtonPress && edit->isEnabled()) {
            edit->setFocus(Qt::MouseFocusReason);
            edit->selectAll();
            // The press is swallowed: if the edit handled it too, it would place the caret and
            // drop the selection just made. Typing therefore replaces the old value.
            return true;
        }
        return false;
    }

private:
    std::function<void()> key_;
};

// The default dash and gap lengths of a style for a width: dash 3w, the
// rest w; dot all w.
std::array<double, 6> defaultDashes(int style, double w)
{
    // For a width of 2 a dot style gives 2 in all six places, and another style gives 6, 2, 2, 2,
    // 2, 2. All six are filled whatever the style; the caller shows only as many as the style
    // uses.
    std::array<double, 6> lengths;
    lengths.fill(w);
    if (style != StyleDot)
        lengths[0] = 3 * w;
    return lengths;
}

} // namespace

// Builds the controls first, then shows the starting values, and connects last, so that filling
// the arrow boxes does not write back into DrawArrowCap. The buttons sbRect and sbEllipse must
// exist already, because buildShapeMenus hangs its menus on them.
void TVectorForm::buildDrawPanel()
{
    auto* grid = new QGridLayout(DrawPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    penRow(DrawPanel, grid, QString(), PenComboBox, PenThickDown, PenThickUp, PenStyleComboBox,
        "PenStyleComboBox", false);
    PenComboBox->setCurrentIndex(WidthOne + 1);
    dashEdits(DrawPanel, grid, 1, eSetD, stSetD, QStringLiteral("eSetD_%1"), QStringLiteral("stSet%1_%2"));
    pnArrow = arrowControls(DrawPanel, QString(), drawArrow_);
    pnArrow->setObjectName(QStringLiteral("pnArrow"));
    grid->addWidget(pnArrow, 4, 0, 1, 4);
    btFirstPoint = new QPushButton(tr("First Point"), DrawPanel);
    btFirstPoint->setObjectName(QStringLiteral("btFirstPoint"));
    btFirstPoint->setEnabled(false);
    btFirstPoint->setToolTip(Strings.GetString(DpFirstPointHint));
    grid->addWidget(btFirstPoint, 5, 0, 1, 2);
    btDeletePoint = new QPushButton(Strings.GetString(DpDeletePointCaption), DrawPanel);
    btDeletePoint->setObjectName(QStringLiteral("btDeletePoint"));
    btDeletePoint->setToolTip(Strings.GetString(DpDeletePointHint));
    btDeletePoint->setEnabled(false);
    // The canvas keeps the keys while points are taken back.
    btDeletePoint->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(btDeletePoint, 5, 2, 1, 2);
    buildSizeEntry(grid, 6);
    buildDrawOptions(grid, 7);
    buildShapeMenus();
    drawArrow_.Show(DrawArrowCap);
    // Needs the style combo and the dash edits, so it has to come after penRow and dashEdits.
    ShowDrawDashDefaults(DrawPenWidth);

    // The signals activated and textEdited come only from the user's actions. The handlers may
    // therefore set the index and the text of the box themselves without being called again.
    connect(PenComboBox, &QComboBox::activated, this, &TVectorForm::PenComboBoxCloseUp);
    connect(PenComboBox->lineEdit(), &QLineEdit::textEdited, this, &TVectorForm::PenComboBoxChange);
    // A double click empties the box for a width of the user's own.
    OnDoubleClick(PenComboBox, [this] {
        PenComboBox->setItemText(WidthOther, QString());
        PenComboBox->setCurrentIndex(-1);
        PenComboBox->setFocus(Qt::MouseFocusReason);
    });
    connect(btFirstPoint, &QPushButton::clicked, this, &TVectorForm::btFirstPointClick);
    connect(btDeletePoint, &QPushButton::clicked, this, &TVectorForm::btDeletePointClick);
    connect(PenThickDown, &QToolButton::clicked, this, [this] { PenThickStep(false); });
    connect(PenThickUp, &QToolButton::clicked, this, [this] { PenThickStep(true); });
    connect(PenStyleComboBox, &QComboBox::activated, this, &TVectorForm::PenStyleComboBoxChange);
    // The index is captured by value, so each edit reports its own place and Return can move on to
    // the next one.
    for (int i = 0; i < 6; ++i)
        connect(eSetD[size_t(i)], &QLineEdit::returnPressed, this, [this, i] { eDrawSetKeyDown(i); });
    connect(cbArrowFill, &QCheckBox::clicked, this, [this](bool on) { DrawArrowCap.Fill = on ? 1 : 0; });
    connect(cbArrowBoth, &QCheckBox::clicked, this, [this](bool on) { DrawArrowCap.Both = on ? 1 : 0; });
    // Unlike clicked on the two check boxes, valueChanged also fires when the program sets a
    // value, so showing a cap in these boxes stores it in DrawArrowCap too.
    connect(rzspCapWidthScale, &QSpinBox::valueChanged, this, [this](int v) { DrawArrowCap.WidthScale = v; });
    connect(rzspCapWidth, &QSpinBox::valueChanged, this, [this](int v) { DrawArrowCap.Width = v; });
    connect(rzspCapHeight, &QSpinBox::valueChanged, this, [this](int v) { DrawArrowCap.Height = v; });
}

// Runs on each edit of the width text and takes the number over at once. The dash edits keep their
// lengths meanwhile; they follow when a width is picked from the list or stepped.
void TVectorForm::PenComboBoxChange(const QString& text)
{
    bool ok = false;
    double width = text.toDouble(&ok);
    // Text on the way to a number, such as an empty box or a lone 0, leaves the last good width in
    // force.
    if (!ok || width <= 0)
        return;
    if (width < 0.0001) {
        width = WidthLeast;
        PenComboBox->setEditText(QStringLiteral("0.001"));
    } else if (width >= WidthMost) {
        // Widths from the upper limit on are held there, and the box shows the limit so that text
        // and pen agree.
        width = WidthMost;
        PenComboBox->setEditText(QStringLiteral("1000"));
    }
    // "Other" holds the typed width: closing the list on the separator
    // takes it from there.
    if (PenComboBox->currentIndex() != WidthOther) {
        PenComboBox->setItemText(WidthOther, QString::number(width));
    } else {
        // Changing the text of the current item also rewrites the line edit. Someone typing 2.05
        // passes through 2.0, which the number format turns into 2 and so would lose the point and
        // the zero; the typed text and the caret are therefore saved and put back.
        QLineEdit* edit = PenComboBox->lineEdit();
        const int caret = edit->cursorPosition();
        const QString shown = edit->text();
        PenComboBox->setItemText(WidthOther, QString::number(width));
        edit->setText(shown);
        edit->setCursorPosition(caret);
    }
    DrawPenWidth = width;
}

// Whatever row is picked, its width is copied into the "Other" row and that row becomes current,
// so later typing and stepping change that row and leave the fixed widths in the list alone.
void TVectorForm::PenComboBoxCloseUp(int index)
{
    // The separator row carries no width of its own, so the one kept under "Other" is used.
    const int from = index == WidthSeveral ? WidthOther : index;
    bool ok = false;
    const double width = PenComboBox->itemText(from).toDouble(&ok);
    // A row whose text is no positive number gives the width 2.
    DrawPenWidth = ok && width > 0 ? width : 2.0;
    PenComboBox->setItemText(WidthOther, QString::number(DrawPenWidth));
    PenComboBox->setCurrentIndex(WidthOther);
    ShowDrawDashDefaults(DrawPenWidth);
    if (form_ && form_->iMainImage)
        form_->iMainImage->setFocus();
}

// Steps from the width shown, which may be typed text. After a double click the box is empty and
// reads as no number, so the step starts from the pen's current width.
void TVectorForm::PenThickStep(bool up)
{
    bool ok = false;
    double width = PenComboBox->currentText().toDouble(&ok);
    if (!ok)
        width = DrawPenWidth;
    DrawPenWidth = StepWidthBox(width, up);
    // The stepped width goes into "Other" before that row is made current, so the row already
    // holds it when selected.
    PenComboBox->setItemText(WidthOther, QString::number(DrawPenWidth));
    PenComboBox->setCurrentIndex(WidthOther);
    PenComboBox->setEditText(QString::number(DrawPenWidth));
    ShowDrawDashDefaults(DrawPenWidth);
}

void TVectorForm::PenStyleComboBoxChange(int item)
{
    // Another style starts a new object: the line under way is placed
    // with the style it was drawn in.
    if (item != DrawDashStyle || (item == StyleArrow) != (ArrowOn != 0))
        finishPath(false);
    ArrowBothEnds = 0;
    pnArrow->setVisible(item == StyleArrow);
    if (item == StyleArrow) {
        // An arrow is kept as a solid line with ArrowOn set, not as a dash style of its own.
        // applyDrawPen reads the two apart, so both must be set together.
        ArrowOn = 1;
        DrawDashStyle = StyleSolid;
        // An arrow line has no dashes, so the edits are emptied and hidden along with their
        // labels.
        for (size_t i = 0; i < eSetD.size(); ++i) {
            eSetD[i]->clear();
            eSetD[i]->hide();
            stSetD[i]->hide();
        }
        // The cap is read from the controls again, so the next object gets what the panel shows.
        DrawArrowCap = drawArrow_.Cap();
    } else {
        // Leaving the arrow must clear the flag, or applyDrawPen would go on adding heads to
        // dashed lines.
        ArrowOn = 0;
        DrawDashStyle = item;
        ShowDrawDashDefaults(DrawPenWidth);
    }
    // The canvas takes the keys again.
    focusCanvas();
}

// Fills the dash edits with the defaults for the style and the width, and hides those the style
// does not use. It only shows them: DrawDashLengths stays as it is until Return is pressed in one
// of the edits.
void TVectorForm::ShowDrawDashDefaults(double width)
{
    // Remembers the width that the lengths shown were worked out from.
    DashBaseWidth = width;
    // The position in the combo is the style number itself, so the order of its items must match
    // the style constants.
    const int style = PenStyleComboBox->currentIndex();
    const int shown = DashEditsOf(style);
    const std::array<double, 6> lengths = defaultDashes(style, width);
    for (int i = 0; i < 6; ++i) {
        const bool on = i < shown;
        eSetD[size_t(i)]->setText(on ? DashText(lengths[size_t(i)]) : QString());
        eSetD[size_t(i)]->setVisible(on);
        stSetD[size_t(i)]->setVisible(on);
    }
}

// Return in any dash edit takes over all the visible ones, not just its own, and turns the style
// into a custom dash with as many lengths as there are visible edits.
void TVectorForm::eDrawSetKeyDown(int at)
{
    int visible = 0;
    // Starting from the stored lengths lets the places of hidden edits keep their values, so they
    // do not count as a change in the comparison below.
    std::array<double, 6> lengths = DrawDashLengths;
    for (size_t i = 0; i < eSetD.size(); ++i) {
        if (!eSetD[i]->isVisible())
            continue;
        ++visible;
        double length = 0;
        if (ReadDashLength(eSetD[i]->text(), length)) {
            lengths[i] = length;
            // The text is written back in the panel's own form, so every readable entry looks the
            // same whichever way it was typed.
            eSetD[i]->setText(DashText(length));
        } else {
            eSetD[i]->setText(QStringLiteral("0 pt"));
        }
    }
    // Other lengths start a new object: the line under way is placed with
    // the dashes it was drawn in.
    const bool other = DrawDashStyle != CustomDash || DrawDashCount != visible || lengths != DrawDashLengths;
    // The line has to be finished before the new values are stored, because applyDrawPen copies
    // these very fields onto an object. Return without any change leaves the line under way.
    if (visible > 0 && other)
        finishPath(false);
    DrawDashLengths = lengths;
    // With no edit visible there is no dash to take, and the style stays.
    if (visible > 0) {
        DrawDashStyle = CustomDash;
        DrawDashCount = visible;
    }
    // Return walks through the edits: from the first it goes to the second if that is visible.
    // After the last visible one the canvas gets the keyboard.
    const size_t next = size_t(at) + 1;
    if (next < eSetD.size() && eSetD[next]->isVisible())
        eSetD[next]->setFocus();
    else if (form_ && form_->iMainImage)
        form_->iMainImage->setFocus();
}

// Fills two rows of the grid, row and row + 1; the second holds the tolerance, which
// showDrawOptions shows for free drawing only.
void TVectorForm::buildDrawOptions(QGridLayout* grid, int row)
{
    cbFill = new QCheckBox(Strings.GetString(DpFillCaption), DrawPanel);
    cbFill->setObjectName(QStringLiteral("cbFill"));
    cbFill->setToolTip(Strings.GetString(DpFillHint));
    cbObjAntialiasing = new QCheckBox(Strings.GetString(DpAntialiasCaption), DrawPanel);
    cbObjAntialiasing->setObjectName(QStringLiteral("cbObjAntialiasing"));
    cbObjAntialiasing->setToolTip(Strings.GetString(DpAntialiasHint));
    cbObjAntialiasing->setChecked(true);
    rzbtnLType = new QToolButton(DrawPanel);
    rzbtnLType->setObjectName(QStringLiteral("rzbtnLType"));
    rzbtnLType->setText(Strings.GetString(DpLineTypeCaption));
    rzbtnLType->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rzbtnLType->setPopupMode(QToolButton::MenuButtonPopup);
    pumnLType = new QMenu(rzbtnLType);
    pumnLType->setObjectName(QStringLiteral("pumnLType"));
    mnitmSeparate = pumnLType->addAction(LineTypeGlyph(2), Strings.GetString(DpSeparateText));
    mnitmSeparate->setObjectName(QStringLiteral("mnitmSeparate"));
    mnitmContinuous = pumnLType->addAction(LineTypeGlyph(1), Strings.GetString(DpContinuousText));
    mnitmContinuous->setObjectName(QStringLiteral("mnitmContinuous"));
    mnitmTangent = pumnLType->addAction(LineTypeGlyph(3), Strings.GetString(DpTangentText));
    mnitmTangent->setObjectName(QStringLiteral("mnitmTangent"));
    rzbtnLType->setMenu(pumnLType);
    // The group is exclusive, so checking one line type clears the other two.
    auto* lineTypes = new QActionGroup(pumnLType);
    for (QAction* item : { mnitmSeparate, mnitmContinuous, mnitmTangent }) {
        item->setCheckable(true);
        lineTypes->addAction(item);
    }
    grid->addWidget(cbFill, row, 0);
    grid->addWidget(cbObjAntialiasing, row, 1);
    grid->addWidget(rzbtnLType, row, 2, 1, 2);
    lbTolerance = new QLabel(Strings.GetString(DpToleranceCaption), DrawPanel);
    lbTolerance->setObjectName(QStringLiteral("lbTolerance"));
    TestNE = new QLineEdit(QStringLiteral("1"), DrawPanel);
    TestNE->setObjectName(QStringLiteral("TestNE"));
    // The range matches the one TestNEKeyDown clamps to, which is what the 16-bit tolerance can
    // hold from 0 up.
    TestNE->setValidator(new QIntValidator(0, 32767, TestNE));
    lbTolerance->setBuddy(TestNE);
    grid->addWidget(lbTolerance, row + 1, 0);
    grid->addWidget(TestNE, row + 1, 1);
    // Checks the item for the present LineType, so it can only run once all three items exist.
    UpdateLineTypeGlyph();

    // Both halves of the button open the menu: the arrow by its popup mode, the face by this
    // connection.
    connect(rzbtnLType, &QToolButton::clicked, rzbtnLType, &QToolButton::showMenu);
    connect(mnitmSeparate, &QAction::triggered, this, [this] { mnitmSeparateClick(2); });
    connect(mnitmContinuous, &QAction::triggered, this, [this] { mnitmSeparateClick(1); });
    connect(mnitmTangent, &QAction::triggered, this, [this] { mnitmSeparateClick(3); });
    new TToleranceInput(TestNE, [this] { TestNEKeyDown(); });
}

// Gives each of the two shape buttons a menu with its pair of shapes. The face of the button still
// acts as the tool button, and only the arrow beside it opens the menu.
void TVectorForm::buildShapeMenus()
{
    // The actions are handed in as addresses of the members, so the lambda can store each new
    // action where the rest of the form looks for it.
    const auto menu = [this](QToolButton* button, const char* name, std::pair<QAction**, int> first,
                          std::pair<QAction**, int> second) {
        auto* shapes = new QMenu(button);
        shapes->setObjectName(QLatin1String(name));
        auto* choice = new QActionGroup(shapes);
        for (const auto& [item, type] : { first, second }) {
            *item = shapes->addAction(VectorToolGlyph(type), shapeHint(type));
            (*item)->setCheckable(true);
            choice->addAction(*item);
            // The type is copied into the capture under its own name because it is a structured
            // binding, which a lambda cannot capture directly in C++17.
            connect(*item, &QAction::triggered, this, [this, type = type] { mnitmSquareClick(type); });
        }
        button->setMenu(shapes);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        return shapes;
    };
    pumnRect = menu(sbRect, "pumnRect", { &mnitmRectangle, vtRectangle }, { &mnitmSquare, vtSquare });
    pumnEllip = menu(sbEllipse, "pumnEllip", { &mnitmEllipse, vtEllipse }, { &mnitmCircle, vtCircle });
    mnitmRectangle->setObjectName(QStringLiteral("mnitmRectangle"));
    mnitmSquare->setObjectName(QStringLiteral("mnitmSquare"));
    mnitmEllipse->setObjectName(QStringLiteral("mnitmEllipse"));
    mnitmCircle->setObjectName(QStringLiteral("mnitmCircle"));
}

// Serves all four shape items in spite of its name. Picking the shape that is already active does
// nothing.
void TVectorForm::mnitmSquareClick(int type)
{
    if (VectorToolType != type)
        setShapeTool(type);
}

// Line types are 1 for continuous, 2 for separate and 3 for tangent; any other number is treated
// as continuous when the item is chosen.
void TVectorForm::mnitmSeparateClick(int lineType)
{
    LineType = lineType;
    const QAction* item = lineType == 2 ? mnitmSeparate : lineType == 3 ? mnitmTangent : mnitmContinuous;
    rzbtnLType->setToolTip(item->text());
    // Whether filling is offered depends on the line type, so the options are refreshed after
    // LineType has changed.
    showDrawOptions();
    UpdateLineTypeGlyph();
}

void TVectorForm::UpdateLineTypeGlyph()
{
    // Icon and check mark both follow LineType. Checking an item from code does not emit
    // triggered, so this does not lead back into mnitmSeparateClick.
    rzbtnLType->setIcon(LineTypeGlyph(LineType));
    (LineType == 2 ? mnitmSeparate : LineType == 3 ? mnitmTangent : mnitmContinuous)->setChecked(true);
}

// Brings the panel in line with VectorToolType and LineType; it has to run after either changes.
// The fill box, for example, is disabled for a line of type 2 but enabled for one of type 1, and
// for a curve of either type.
void TVectorForm::showDrawOptions()
{
    const bool lineOrCurve = VectorToolType == vtLine || VectorToolType == vtCurve;
    // Only lines and curves have a line type; the button stays in its place.
    rzbtnLType->setEnabled(lineOrCurve);
    mnitmTangent->setVisible(VectorToolType == vtCurve);
    // Separate lines are never closed.
    cbFill->setEnabled(!(VectorToolType == vtLine && LineType != 1));
    (VectorToolType == vtSquare ? mnitmSquare : mnitmRectangle)->setChecked(true);
    (VectorToolType == vtCircle ? mnitmCircle : mnitmEllipse)->setChecked(true);
    // With any tool other than the square or the circle the buttons fall back to the rectangle and
    // the ellipse, just as the check marks above do.
    sbRect->setIcon(VectorToolGlyph(VectorToolType == vtSquare ? vtSquare : vtRectangle));
    sbEllipse->setIcon(VectorToolGlyph(VectorToolType == vtCircle ? vtCircle : vtEllipse));
    lbTolerance->setVisible(VectorToolType == vtFreeDraw);
    TestNE->setVisible(VectorToolType == vtFreeDraw);
}

// Visibility is asked relative to the form, so a hidden tool window does not switch filling off,
// while a hidden panel or box does.
bool TVectorForm::fillOnDraw() const
{
    return cbFill->isVisibleTo(this) && cbFill->isChecked();
}

// Text that is no number leaves the tolerance as it was. The clamp comes before the narrowing to
// 16 bits: an entry such as 99999 becomes 32767 and does not wrap round to another value.
void TVectorForm::TestNEKeyDown()
{
    bool ok = false;
    const int tolerance = TestNE->text().toInt(&ok);
    if (ok && VecDraw)
        VecDraw->Approximator.Tolerance = int16_t(std::clamp(tolerance, 0, 32767));
}

// Acts only while a line or curve is under way under the drawing tools; a placed object is not
// touched.
void TVectorForm::btDeletePointClick()
{
    if (!form_ || ToolMode != 1 || drawState() == 0 || (VectorToolType != vtLine && VectorToolType != vtCurve))
        return;
    // The last anchor taken leaves nothing drawn.
    stroke_.RemoveLastAnchor();
    // A drag belongs to the anchor just removed, so it ends with it.
    dragging_ = false;
    // A stroke without anchors has nothing to continue from and is dropped, which ends the
    // drawing.
    if (stroke_.AnchorCount() == 0)
        dropStroke();
    repaintView();
}

// The path under way is finished before the tool type changes, and the new tool is set before the
// dialog opens. Cancelling therefore keeps the old colour but not the old tool.
void TVectorForm::sbPathColorClick()
{
    // The tool changes, the panel stays.
    finishPath(false);
    // The buttons are set by hand so that exactly this one shows as pressed.
    for (auto& [tag, button] : ToolButtons)
        button->setChecked(button == sbPathColor);
    ToolMode = 1;
    VectorToolType = DpPathColorTag;
    DiscardFloating();
    if (!VecDraw)
        return;
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog1"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // The colour is packed with red in the lowest byte, then green, then blue: 0xFF8000 means red
    // 0, green 128 and blue 255. The line that stores the choice packs it the same way round.
    const uint32_t ref = VecDraw->PathColor;
    dialog.setCurrentColor(QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)));
    // The main form's own way of running a dialog is used when it has one; otherwise the dialog
    // runs its own loop.
    const int result = MainForm && MainForm->ExecModal ? MainForm->ExecModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // The selected colour can be invalid, and the colour the dialog currently shows then takes its
    // place.
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    VecDraw->PathColor = uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16;
    sbPathColor->setIcon(PathColourGlyph(chosen));
    repaintView();
}

void TVectorForm::LockPenForm(bool lock)
{
    // Repeated calls with the same state do nothing, so the pen window gets one call for each
    // change. Without pen controls lockedPen_ stays as it was, and a later call can still carry
    // the lock out.
    if (lockedPen_ == lock || !PenWindowControls)
        return;
    lockedPen_ = lock;
    PenWindowControls->LockForVector(lock);
}

// Writes the panel's settings onto an object. It changes nothing in the panel, so it can be used
// for one object after another.
void TVectorForm::applyDrawPen(TVecData& object) const
{
    object.LineWidth = DrawPenWidth;
    object.AntiAlias = cbObjAntialiasing->isChecked() ? 1 : 0;
    // Line ends follow the pen: round for a round pen, flat for a square one.
    object.RoundCaps = Hooks::PenWindow().PenShape() == 0 ? 1 : 0;
    object.DashStyle = uint8_t(DrawDashStyle);
    // Only a custom dash carries its own count and lengths; for the other styles the style number
    // set above is enough.
    if (DrawDashStyle == CustomDash)
        SetCustomDash(object, DrawDashCount, DrawDashLengths);
    if (ArrowOn) {
        // Flag 0 is set before the cap is written, and ArrowCap must point to a cap by then, so
        // the order has to stay. Flag 1 adds the head at the other end.
        object.SetArrowFlag(0, 1);
        *object.ArrowCap = DrawArrowCap;
        object.SetArrowFlag(1, DrawArrowCap.Both ? 1 : 0);
    }
}

// Closes the newest object back to its start and sets its fill from the fill box. The check
// through canCloseNewest comes first, so a line under way is not ended for a close that cannot
// happen.
void TVectorForm::btFirstPointClick()
{
    if (!form_)
        return;
    if (!canCloseNewest() || !VecDraw)
        return;
    // A line or curve under way becomes the newest object first.
    if (drawState() != 0)
        finishPath(false);
    // The list is read only now, because finishing the path above can add the object that is
    // meant. The reference is taken from the end of the list, so it must not be fetched earlier.
    TVecList& list = form_->VectorObjects();
    TVecData& newest = *list.back();
    // A text, or a path a text follows, keeps its outline: only its fill
    // changes.
    const bool fillOnly = fillOnlyOnClose(newest);
    // The undo record has to be made before the object changes, for it keeps the state to return
    // to. The index is that of the last object: 4 in a list of five.
    VecDraw->UndoOf(*form_).Record(newest.Kind == VecPathText ? UndoTextModify : UndoModify,
        int32_t(list.size() - 1), &list, 0, true);
    if (!fillOnly)
        CloseWithSegment(newest);
    // The fill follows the box both ways, so an unticked box also removes a fill the object had.
    // The colour is replaced only when there is a fill to show.
    newest.Filled = fillOnDraw() ? 1 : 0;
    if (newest.Filled)
        newest.FillColor = penColor();
    objectsChanged();
}

// Both the test and the click ask here, so the button is offered for exactly the objects whose
// fill alone will change.
bool TVectorForm::fillOnlyOnClose(const TVecData& newest)
{
    return newest.Kind == VecPathText || newest.PathOwner;
}

bool TVectorForm::canCloseNewest() const
{
    if (!form_)
        return false;
    // While drawing, the stroke decides and not the list: a line or curve needs at least two
    // anchors, and other tools cannot close at all.
    if (form_->VectorState.DrawState != 0)
        return (VectorToolType == vtLine || VectorToolType == vtCurve) && stroke_.AnchorCount() >= 2;
    const TVecList& list = form_->VectorObjects();
    // This test guards the calls to back() below, which need at least one object.
    if (list.empty())
        return false;
    if (fillOnlyOnClose(*list.back()))
        return true;
    // CloseWithSegment alters the object it is given, so it is tried on a copy that is thrown
    // away. Its result tells whether the real object could be closed, and this method stays free
    // of side effects.
    std::unique_ptr<TVecData> trial = CopyOf(*list.back(), list.back()->LayerKey);
    return CloseWithSegment(*trial);
}
