/*
 * Lets the user draw a shape on the canvas and sprays the selected vector objects along it. The
 * mouse handlers copy the controls into the engine's settings, pass it the pointer position and
 * then call changed(), which updates the Run button, the trackers and the view from the engine's
 * state. Run gives the engine the design's object list and its undo, then resets the input and
 * refreshes the selection state. The gap edit holds a distance in the unit kept in shownUnit_, or
 * an angle for the Circle shape, so code that reads or rewrites it has to know which of the two is
 * there.
 */
#include "vectortool/VectorSprayPage.h"

#include "files/DesignDocument.h"
#include "foundation/EditConventions.h"
#include "foundation/MessageCode.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecPreview.h"
#include "vector/VectorUndo.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

// The spray gap is shown at 160 pixels per inch whatever the canvas.
constexpr double InchPerSprayPixel = 0.00625;
// CountEditChange writes this limit into the edit, and readControls applies it again because it
// may read text whose editing has not finished.
constexpr int CountMost = 50;
constexpr TMessageCode GapTooLarge = 0x80000018u;

QString twoDecimals(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

TVectorSprayPage::TVectorSprayPage(TVectorForm& tool, QWidget* parent)
    : QWidget(parent)
    , tool_(tool)
{
    setObjectName(QStringLiteral("pnSpray"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    ShapeComboBox = new QComboBox(this);
    ShapeComboBox->setObjectName(QStringLiteral("ShapeComboBox"));
    // The item index is handed to the engine as the shape and compared with SprayCurve and
    // SprayCircle, so the order of these names must not change on its own.
    for (const char* shape : { "Free", "Oblique", "HV Line", "Rectangle", "Circle", "Ellipse", "Curve" })
        ShapeComboBox->addItem(tr(shape));
    PositionComboBox = new QComboBox(this);
    PositionComboBox->setObjectName(QStringLiteral("PositionComboBox"));
    for (const char* position : { "Center", "Left", "Right", "Both" })
        PositionComboBox->addItem(tr(position));
    rzcbUseCount = new QCheckBox(tool_.Strings.GetString(141), this);
    rzcbUseCount->setObjectName(QStringLiteral("rzcbUseCount"));
    rzcbUseCount->setChecked(true);
    CountLabel = new QLabel(tool_.Strings.GetString(138), this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountEdit = new QLineEdit(QStringLiteral("1.00"), this);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    CmLabel = new QLabel(tr("Dot"), this);
    CmLabel->setObjectName(QStringLiteral("CmLabel"));
    CmEdit = new QLineEdit(QStringLiteral("0.00"), this);
    CmEdit->setObjectName(QStringLiteral("CmEdit"));
    SelectTextOnClick(CountEdit);
    SelectTextOnClick(CmEdit);
    checkboxContinue = new QCheckBox(tool_.Strings.GetString(18), this);
    checkboxContinue->setObjectName(QStringLiteral("checkboxContinue"));
    sbRun = new QPushButton(tool_.Strings.GetString(111), this);
    sbRun->setObjectName(QStringLiteral("sbRun"));
    grid->addWidget(ShapeComboBox, 0, 0);
    grid->addWidget(PositionComboBox, 0, 1);
    grid->addWidget(rzcbUseCount, 1, 0);
    grid->addWidget(CountEdit, 1, 1);
    grid->addWidget(CountLabel, 1, 2);
    // The gap edit and its label use the same grid cells as the count edit and its label. Only one
    // pair may be visible, so the hide() calls below have to agree with the checked state
    // rzcbUseCount starts in.
    grid->addWidget(CmEdit, 1, 1);
    grid->addWidget(CmLabel, 1, 2);
    grid->addWidget(checkboxContinue, 2, 0);
    grid->addWidget(sbRun, 2, 1);
    CmEdit->hide();
    CmLabel->hide();
    checkboxContinue->hide();
    sbRun->setEnabled(false);
    hide();
    // activated and clicked are sent for user actions only. Code that sets one of these controls
    // itself has to call the handler as well.
    connect(ShapeComboBox, &QComboBox::activated, this, &TVectorSprayPage::ShapeComboBoxChange);
    connect(rzcbUseCount, &QCheckBox::clicked, this, &TVectorSprayPage::rzcbUseCountClick);
    // Enter sends returnPressed as well as editingFinished, so CountEditChange runs twice; the
    // second pass leaves the text as the first made it.
    connect(CountEdit, &QLineEdit::editingFinished, this, &TVectorSprayPage::CountEditChange);
    connect(CountEdit, &QLineEdit::returnPressed, this, &TVectorSprayPage::CountEditEnter);
    connect(CmEdit, &QLineEdit::returnPressed, this, &TVectorSprayPage::CmEditEnter);
    connect(checkboxContinue, &QCheckBox::clicked, this, &TVectorSprayPage::checkboxContinueClick);
    connect(sbRun, &QPushButton::clicked, this, &TVectorSprayPage::sbRunClick);
}

// isHidden() tells whether the page itself was hidden, not whether a parent window is, so ShowPage
// and HidePage decide this part of the condition.
bool TVectorSprayPage::taking() const
{
    return tool_.form_ && tool_.ToolMode == 2 && tool_.VectorToolType == SprayTag && !isHidden();
}

void TVectorSprayPage::ShowSelectionWidth()
{
    TMainImageForm* form = tool_.form_;
    if (!form || ShapeComboBox->currentIndex() == SprayCircle)
        return;
    // The box starts inverted so that the first selected object replaces its sides. With nothing
    // selected it stays inverted, and the max below turns the negative width into 0.
    TileRect u { 10000, 10000, 0, 0 };
    for (const auto& object : form->VectorObjects())
        if (object->Selected)
            u = { std::min(u.left, object->Bounds.left), std::min(u.top, object->Bounds.top),
                std::max(u.right, object->Bounds.right), std::max(u.bottom, object->Bounds.bottom) };
    const double w = std::max(0, u.right - u.left);
    // A width of 320 is shown as 2.00 in inches, 5.08 in centimetres and 320.00 in dots.
    const double inches = w * InchPerSprayPixel;
    CmEdit->setText(twoDecimals(form->UnitType == 1 ? inches : form->UnitType == 2 ? inches * 2.54 : w));
    CmLabel->setText(form->GetUnitText());
    shownUnit_ = form->UnitType;
}

void TVectorSprayPage::ShowPage()
{
    tool_.pnOutline->hide();
    show();
    TMainImageForm* form = tool_.form_;
    if (form && ShapeComboBox->currentIndex() != SprayCircle)
        CmLabel->setText(form->GetUnitText());
    if (form)
        shownUnit_ = form->UnitType;
    ResetShape();
}

void TVectorSprayPage::HidePage()
{
    ResetShape();
    hide();
}

void TVectorSprayPage::ResetShape()
{
    Spray.ResetInput();
    changed();
}

// Input handlers end here after they have altered the engine, since neither the button nor the
// trackers follow it by themselves.
void TVectorSprayPage::changed()
{
    sbRun->setEnabled(Spray.Ready());
    showTrackers();
    if (tool_.form_)
        tool_.repaintView();
}

void TVectorSprayPage::showTrackers()
{
    // A hidden page is treated like a page without a design, so the block below takes its trackers
    // away.
    TMainImageForm* form = isHidden() ? nullptr : tool_.form_;
    // When the current design has changed, the band is removed from the design that showed it
    // before anything is drawn on the new one.
    if (tracked_ && (tracked_ != form || !form)) {
        tracked_->ClearTrackers(true);
        tracked_ = nullptr;
    }
    if (!form || !form->iMainImage)
        return;
    const TSprayBand& band = Spray.Band;
    const TileRect box { std::min(band.From.x(), band.To.x()), std::min(band.From.y(), band.To.y()),
        std::max(band.From.x(), band.To.x()), std::max(band.From.y(), band.To.y()) };
    std::vector<std::pair<QPoint, QPoint>> segments;
    if (band.Type == TSprayBand::Line)
        segments.emplace_back(band.From, band.To);
    // A track of n points gives n - 1 segments; with none or one the loop does not run.
    for (size_t i = 1; i < Spray.Tracker.size(); ++i)
        segments.emplace_back(Spray.Tracker[i - 1], Spray.Tracker[i]);
    const bool shape = band.Type == TSprayBand::Rect || band.Type == TSprayBand::Ellipse;
    if (!shape && segments.empty()) {
        // Trackers are cleared only when this page has set them, so those another tool put on the
        // canvas stay.
        if (tracked_) {
            form->ClearTrackers(true);
            tracked_ = nullptr;
        }
        return;
    }
    form->ClearTrackers(false);
    if (band.Type == TSprayBand::Rect)
        form->SetRectTracker(box, true);
    else if (band.Type == TSprayBand::Ellipse)
        form->SetEllipseTracker(box, true);
    else
        for (const auto& [from, to] : segments)
            form->SetLineTracker(from.x(), from.y(), to.x(), to.y(), int32_t(segments.size()));
    tracked_ = form;
    form->iMainImage->Invalidate();
}

void TVectorSprayPage::readControls()
{
    TSprayControls& c = Spray.Controls;
    c.Shape = ShapeComboBox->currentIndex();
    c.Position = PositionComboBox->currentIndex();
    c.UseCount = rzcbUseCount->isChecked();
    // Text that is not a number reads as 0, for the count as for the gap.
    c.Count = std::min(CountEdit->text().toDouble(), double(CountMost));
    c.CmValue = CmEdit->text().toDouble();
    // The box keeps its check mark while it is hidden for the other shapes, so the shape has to be
    // tested too.
    c.Continuous = checkboxContinue->isChecked() && c.Shape == SprayCurve;
    c.Unit = tool_.form_ ? tool_.form_->UnitType : 0;
}

bool TVectorSprayPage::readGap()
{
    readControls();
    if (Spray.ReadSprayGap())
        return true;
    ShowMessageCode(GapTooLarge, mbOK);
    return false;
}

void TVectorSprayPage::ShapeComboBoxChange(int item)
{
    if (item == SprayCircle) {
        CmLabel->setText(tr("Deg"));
        CmEdit->setText(QStringLiteral("90"));
    } else if (tool_.form_)
        CmLabel->setText(tool_.form_->GetUnitText());
    checkboxContinue->setVisible(item == SprayCurve);
    // MouseMove and MouseUp go by the shape stored in the engine, not by the combo box, so the new
    // shape must reach it now.
    readControls();
    ResetShape();
}

void TVectorSprayPage::rzcbUseCountClick(bool on)
{
    CountEdit->setVisible(on);
    CountLabel->setVisible(on);
    CmEdit->setVisible(!on);
    CmLabel->setVisible(!on);
    // If the unit is the one already shown, this only sets the label again.
    if (tool_.form_)
        UnitChanged(tool_.form_->UnitType);
}

void TVectorSprayPage::UnitChanged(int unit)
{
    if (ShapeComboBox->currentIndex() == SprayCircle) {
        CmLabel->setText(tr("Deg"));
        shownUnit_ = unit;
        return;
    }
    CmLabel->setText(TMainImageForm::UnitToText(unit));
    // A hidden page shows the selection's width in the unit when it opens.
    if (unit == shownUnit_ || isHidden()) {
        shownUnit_ = unit;
        return;
    }
    // What the edit shows becomes the gap, so that a distance typed without
    // Enter is not lost; an edit without a distance shows the gap held.
    readControls();
    // readControls has stored the design's present unit, but the text was written in the earlier
    // one and has to be read in that.
    Spray.Controls.Unit = shownUnit_;
    Spray.ReadSprayGap();
    // A held gap of 400 becomes 2.50 in inches or 6.35 in centimetres.
    const double inches = Spray.SprayGap * InchPerSprayPixel;
    CmEdit->setText(twoDecimals(unit == 1 ? inches : unit == 2 ? inches * 2.54 : double(Spray.SprayGap)));
    shownUnit_ = unit;
}

// Only the whole part is tested: 0.9 or unreadable text becomes 1.00 and 50.7 becomes 50.00, while
// 12.5 stays as typed.
void TVectorSprayPage::CountEditChange()
{
    const double count = CountEdit->text().toDouble();
    const int whole = int(std::trunc(count));
    if (whole < 1)
        CountEdit->setText(twoDecimals(1));
    else if (whole >= CountMost)
        CountEdit->setText(twoDecimals(CountMost));
}

void TVectorSprayPage::CountEditEnter()
{
    CountEditChange();
    CmEditEnter();
}

void TVectorSprayPage::CmEditEnter()
{
    readGap();
    // The focus goes back to the canvas even after the warning, so the next Enter is a canvas key.
    tool_.focusCanvas();
}

void TVectorSprayPage::checkboxContinueClick(bool)
{
    readControls();
    ResetShape();
}

void TVectorSprayPage::sbRunClick()
{
    TMainImageForm* form = tool_.form_;
    if (!form || !Spray.Ready())
        return;
    readControls();
    // Only here does the gap edit hold a distance that the run uses: with the count on it is
    // hidden, and for Circle it holds an angle.
    if (!Spray.Controls.UseCount && Spray.Controls.Shape != SprayCircle)
        readGap();
    VQVectorUndo* undo = VecDraw ? &VecDraw->UndoOf(*form) : nullptr;
    // The serial and the object count are noted before the run, to tell afterwards whether it
    // recorded a step and whether it left objects.
    const uint64_t serial = undo ? undo->UndoSerial() : 0;
    const size_t before = form->VectorObjects().size();
    TSprayTarget target { form->VectorObjects(), TVecDraw::LayerKeyOf(*form), undo,
        form->DesignRecord().VectorStore.GroupCounter };
    TileRect dirty { INT_MAX, INT_MAX, 0, 0 };
    const bool placed = Spray.RunSpray(target, dirty);
    // A run that placed nothing leaves no step (Both made its mirror images
    // and removed them again) and no mark.
    const bool added = form->VectorObjects().size() != before;
    // Without the serial test, a run that recorded nothing would remove the user's previous undo
    // step.
    if (!added && undo && undo->UndoSerial() != serial)
        undo->DropLastBundle();
    Spray.ResetInput();
    showTrackers();
    RefreshSelectionState(form->VectorObjects(), TVecDraw::LayerKeyOf(*form), form->VectorState);
    tool_.objectsChanged(added);
    // changed() is not used on this path, so the button is switched off directly.
    sbRun->setEnabled(false);
    // The warning waits until the objects, trackers and button are settled.
    if (!placed)
        ShowMessageCode(WarnBeyondVectorReach, mbOK);
}

bool TVectorSprayPage::EnterKey()
{
    if (!taking() || !sbRun->isEnabled())
        return false;
    sbRunClick();
    return true;
}

bool TVectorSprayPage::MouseDown(Qt::MouseButton button, int x, int y)
{
    if (!taking() || button != Qt::LeftButton)
        return false;
    // Settings are read at the press, so edits made since the last stroke count for this one.
    readControls();
    if (Spray.Controls.Shape == SprayCurve)
        Spray.CurveClick(x, y);
    else
        Spray.PressShape(x, y);
    changed();
    return true;
}

bool TVectorSprayPage::MouseMove(int x, int y)
{
    if (!taking())
        return false;
    if (Spray.Controls.Shape == SprayCurve) {
        // In the other click states a move alters nothing and needs no repaint, but the page still
        // takes the event.
        if (Spray.SprayClickState == 1 || Spray.SprayClickState == 2) {
            Spray.CurveMove(x, y);
            changed();
        }
    } else {
        Spray.DragShape(x, y);
        changed();
    }
    return true;
}

bool TVectorSprayPage::MouseUp(Qt::MouseButton button, int x, int y)
{
    if (!taking())
        return false;
    // Curve points are placed on the press, so a release does nothing for that shape.
    if (button == Qt::LeftButton && Spray.Controls.Shape != SprayCurve) {
        Spray.ReleaseShape(x, y);
        changed();
    }
    return true;
}
