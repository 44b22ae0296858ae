// The settings the overview window holds for the rest of the program: the
// zoom track bar, the grid with its snapping rule, the floating-image
// display mode with its overlap level, and the measuring buttons.
#include "viewer/FullView.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ScreencamMovie.h"
#include "foundation/Tnumedit.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <cmath>

namespace {

// Turns clicks and changes on the overview's controls into state that the active document window
// and its canvas view use. Zoom runs both ways: TrackBarChange applies a ZoomTable row to the
// window, and SyncZoom moves the slider to match the view. Grid gaps are stored in GridUnit and
// converted to design pixels when ApplyGrid or SnapToGrid needs them. The overlap slider and
// number box follow each other under one guard flag. The ruler and angle buttons share
// MeasureMode, and their menu handlers clear the old line before they set it.
constexpr double InchesPerCm = 0.39370078740157479763;

// The zoom table's texts; tests and the label read them.
QString stepText(const TFullViewForm::TZoomStep& step)
{
    return QString::fromLatin1(step.Text);
}

// A gap in design pixels shown in a unit: 0 pixels, 1 inches, 2 centimetres.
double inUnit(double pixels, uint8_t unit, int dpi)
{
    // Without a usable DPI the gap stays in pixels, which also avoids a division by zero. 300
    // pixels at 300 DPI read as 1 inch or 2.54 cm.
    if (dpi <= 0 || unit == 0)
        return pixels;
    return unit == 1 ? pixels / dpi : pixels * 2.54 / dpi;
}

int tagOf(const QObject* object)
{
    // A null object or one without the property counts as tag 0, which the measuring menus take as
    // a real choice, not as off.
    return object ? object->property("Tag").toInt() : 0;
}

bool overlapSyncing = false;  // one overlap control is following the other

} // namespace

// The row index is the slider position, so the rows must stay in step with TrackPositionOf. The
// last number is the snap distance in design pixels, which falls as the zoom grows: 100 at 1/16
// are about 6 pixels on screen, 10 at 1:1 are 10.
const std::array<TFullViewForm::TZoomStep, 17> TFullViewForm::ZoomTable = {{
    {1, 16, "1/16", 100},
    {1, 12, "1/12", 70},
    {1, 8, "1/8", 50},
    {1, 6, "1/6", 40},
    {1, 4, "1/4", 25},
    {1, 3, "1/3", 18},
    {1, 2, "1/2", 15},
    {2, 3, "2/3", 10},
    {1, 1, "1", 10},
    {3, 2, "3/2", 9},
    {2, 1, "2", 7},
    {3, 1, "3", 6},
    {4, 1, "4", 5},
    {6, 1, "6", 4},
    {8, 1, "8", 4},
    {12, 1, "12", 3},
    {16, 1, "16", 2},
}};

// The inverse of ZoomTable: zoom 2 / 3 gives 7 and 2 / 1 gives 10. The result -1 means no slider
// position, and SyncZoom then leaves the slider alone.
int TFullViewForm::TrackPositionOf(int zoomIn, int zoomOut)
{
    switch (zoomIn) {
    case 1:
        switch (zoomOut) {
        case 1: return 8;
        case 2: return 6;
        case 3: return 5;
        case 4: return 4;
        case 6: return 3;
        case 8: return 2;
        case 12: return 1;
        case 16: return 0;
        default: return -1;
        }
    case 2: return zoomOut == 1 ? 10 : zoomOut == 3 ? 7 : -1;
    case 3: return zoomOut == 1 ? 11 : zoomOut == 2 ? 9 : -1;
    // Large zooms go by the zoom in alone.
    case 4: return 12;
    case 6: return 13;
    case 8: return 14;
    case 12: return 15;
    case 16: return 16;
    default: return -1;
    }
}

// Converts a gap to design pixels and keeps the fraction, so errors do not add up from line to
// line: 1 cm at 300 DPI is about 118.11.
double TFullViewForm::GridGapPixels(uint8_t unit, double gap, int dpi)
{
    if (unit == 1)
        return dpi * gap;
    if (unit == 2)
        return dpi * gap * InchesPerCm;
    return gap;
}

// Pulls a value to a grid line nearer than snapDistance and returns others unchanged. With gap 50
// and distance 10, 103 gives 100, 145 gives 150 and 120 stays. The lower line is tested first, so
// it wins when both are in reach. The gap must not be 0.
int TFullViewForm::SnapCoordinate(int value, double gap, int snapDistance)
{
    const double line = std::trunc(value / gap) * gap;
    const double r = value - line;
    if (r < snapDistance)
        return int(std::trunc(line));
    if (r > gap - snapDistance)
        return int(std::trunc(line + gap));
    return value;
}

// Maps 0 to 100 percent onto 0 to 63, cutting the fraction: 50 gives 3150 / 100 = 31. Clamping
// first keeps the result within the byte.
uint8_t TFullViewForm::OverlapLevel(int percent)
{
    return uint8_t(std::clamp(percent, 0, 100) * 63 / 100);
}

// ---- zoom -------------------------------------------------------------------------------

void TFullViewForm::TrackBarChange()
{
    if (!MainImageForm)
        return;
    const TZoomStep& step = ZoomTable[size_t(std::clamp(TrackBar->value(), 0, 16))];
    MainImageForm->SetZoom(step.ZoomIn, step.ZoomOut);
    // SnapToGrid reads this, so the reach of the grid lines follows the chosen zoom step.
    SnapDistance = step.Snap;
    TrackBar->setToolTip(stepText(step));
    LabelZoom->setText(CommonStrings.GetString(2) + QStringLiteral(" : ") + stepText(step));
    MainImageForm->RefreshTextEditBox();
}

void TFullViewForm::SyncZoom()
{
    if (!view_)
        return;
    // The outline's size depends on the zoom, so it is measured before DrawViewRect places it.
    // ViewRect itself still holds the old outline, which DrawViewRect needs for erasing.
    measureViewRect();
    // Setting the position the slider already has raises no change signal, so slider and view do
    // not keep setting each other.
    const int position = TrackPositionOf(view_->GetZoomIn(), view_->GetZoomOut());
    if (position >= 0)
        TrackBar->setValue(position);  // runs TrackBarChange when it moves
    DrawViewRect();
}

// ---- grid ----------------------------------------------------------------------------------

void TFullViewForm::UnitChanged()
{
    ApplyGrid();
}

void TFullViewForm::ApplyGrid()
{
    if (!view_)
        return;
    const int dpi = MainImageForm ? MainImageForm->CanvasSize.DPI : 0;
    const double gapX = GridGapPixels(GridUnit, GapX, dpi);
    const double gapY = GridGapPixels(GridUnit, GapY, dpi);
    view_->SetGridColor(GridColor);
    view_->SetGridGapX(gapX);
    view_->SetGridGapY(gapY);
    view_->SetGridMark(LinesPerSection);
    view_->SetGridMarkColor(SectionColor);
    if (!MainImageForm)
        return;
    // The labels use the window's unit, which may differ from GridUnit: a gap of 1 cm at 300 DPI
    // shows as 0.39 in inches.
    const uint8_t unit = MainImageForm->UnitType;
    stGridX->setText(QString::number(inUnit(gapX, unit, dpi), 'f', 2));
    stGridY->setText(QString::number(inUnit(gapY, unit, dpi), 'f', 2));
}

void TFullViewForm::sbGridClick()
{
    if (!MainImageForm || !view_ || !GridDialog)
        return;
    // The dialog works on this copy, so any result but Accepted leaves the stored settings as they
    // were.
    TGridDialogRequest request;
    request.DPI = MainImageForm->CanvasSize.DPI;
    request.GridColor = view_->GridColor;
    request.GridUnit = GridUnit;
    request.GapX = GapX;
    request.GapY = GapY;
    request.LinesPerSection = view_->GridMark;
    request.SectionColor = view_->GridMarkColor;
    request.UnitType = MainImageForm->UnitType;
    request.SectionNumber = SectionNumber;
    const TGridDialogResult result = GridDialog(request);
    if (result == TGridDialogResult::NotCreated) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Viewer\\FullView"), QStringLiteral("TFullViewForm::sbGridClick"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    if (result != TGridDialogResult::Accepted)
        return;
    GridColor = request.GridColor;
    GridUnit = request.GridUnit;
    GapX = request.GapX;
    GapY = request.GapY;
    LinesPerSection = request.LinesPerSection;
    SectionColor = request.SectionColor;
    SectionNumber = int(request.SectionNumber);
    ApplyGrid();
    MainImageForm->BeforeZoomChange();
}

void TFullViewForm::sbGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift)
{
    if (button == Qt::RightButton && (shift & Qt::ShiftModifier))
        playGridMovie();
}

void TFullViewForm::playGridMovie()
{
    PlayScreencamMovie(QStringLiteral("dezudez/view1.scm"));
}

QPoint TFullViewForm::SnapToGrid(int x, int y)
{
    if (!MainImageForm || !MainImageForm->sbSnapGrid || !MainImageForm->sbSnapGrid->isChecked())
        return QPoint(x, y);
    const int dpi = MainImageForm->CanvasSize.DPI;
    const double gapX = GridGapPixels(GridUnit, GapX, dpi);
    const double gapY = GridGapPixels(GridUnit, GapY, dpi);
    // A gap under 5 pixels on either axis switches snapping off for both. The negated comparison
    // also turns away a NaN, and a zero gap never reaches the division in SnapCoordinate.
    if (!(gapX >= 5.0) || !(gapY >= 5.0))
        return QPoint(x, y);
    return QPoint(SnapCoordinate(x, gapX, SnapDistance), SnapCoordinate(y, gapY, SnapDistance));
}

// ---- floating-image display mode and overlap level ------------------------------------------

void TFullViewForm::sbSOffClick(QToolButton* button)
{
    if (MainImageForm)
        MainImageForm->BeforeZoomChange();
    ClearMeasure();
    tbOverlap->hide();
    tbOverlap->setEnabled(false);
    eOverlap->hide();
    eOverlap->setEnabled(false);
    // Button tags 10 to 13 give modes 0 to 3, and others are clamped into that range. The mode is
    // set before OnFloatingModeChange runs, so the callback can already read the new one.
    FloatingShowMode = uint8_t(std::clamp(tagOf(button) - 10, 0, 3));
    if (FloatingShowMode == 3) {
        tbOverlap->show();
        tbOverlap->setEnabled(true);
        eOverlap->show();
        eOverlap->setEnabled(true);
    }
    // A click on the button that is already down may release it; it is pressed again so that the
    // current mode stays marked.
    if (!button->isChecked())
        button->setChecked(true);
    ClearFloatingImage();
    if (OnFloatingModeChange)
        OnFloatingModeChange(this);
}

void TFullViewForm::overlapChanged(int percent)
{
    // Stored before the window is checked, so the level is kept even when there is nothing to draw
    // on.
    OverlapValue = OverlapLevel(percent);
    if (!MainImageForm || !MainImageForm->iMainImage)
        return;
    if (MainImageForm->iMainImage->CurrentMask)
        MainImageForm->DrawOverlapMasked();
    else
        MainImageForm->DrawOverlap();
    MainImageForm->BeforeZoomChange();
}

void TFullViewForm::tbOverlapChange()
{
    if (overlapSyncing)
        return;
    const int position = tbOverlap->value();
    {
        // Setting the number box can run eOverlapChange, which returns at once while the flag is
        // set; otherwise the overlap would be drawn twice. The flag drops at the end of the block,
        // before the drawing.
        const QScopedValueRollback<bool> syncing(overlapSyncing, true);
        eOverlap->SetValue(position);
    }
    overlapChanged(position);
}

void TFullViewForm::eOverlapChange()
{
    if (overlapSyncing)
        return;
    // A typed number is rounded to a whole percent and clamped: 49.6 becomes 50 and 130 becomes
    // 100. The box is rewritten only if that changed its value.
    const int value = std::clamp(int(std::lround(eOverlap->GetValue())), 0, 100);
    {
        const QScopedValueRollback<bool> syncing(overlapSyncing, true);
        if (value != eOverlap->GetValue())
            eOverlap->SetValue(value);
        tbOverlap->setValue(value);
    }
    overlapChanged(value);
}

void TFullViewForm::eOverlapKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    eOverlapChange();
    // Keys go to the canvas again.
    if (MainForm && MainForm->FocusSink)
        MainForm->FocusSink->setFocus();
}

void TFullViewForm::eOverlapMouseDown()
{
    eOverlap->setFocus();
    eOverlap->selectAll();
}

// ---- measuring ---------------------------------------------------------------------------------

void TFullViewForm::setButtonGlyph(QToolButton* button, QAction* item)
{
    button->setIcon(item->icon());
}

// Serves the whole ruler menu: tags 0, 1 and 2 select modes 3, 1 and 2, and any other tag turns
// measuring off. The tag is also kept on the menu, where rzmenuBtnRulerClick finds the last
// choice.
void TFullViewForm::itemOBLIQUEClick(QAction* item)
{
    if (MainImageForm)
        MainImageForm->BeforeZoomChange();
    ClearMeasure();
    rzmenuBtnRuler->setChecked(true);
    const int tag = tagOf(item);
    RulerPopupMenu->setProperty("Tag", tag);
    switch (tag) {
    case 0: MeasureMode = 3; break;
    case 1: MeasureMode = 1; break;
    case 2: MeasureMode = 2; break;
    default:
        MeasureMode = 0;
        setButtonGlyph(rzmenuBtnRuler, itemROffImg);
        rzmenuBtnRuler->setChecked(false);
        return;
    }
    setButtonGlyph(rzmenuBtnRuler, item);
}

// Works like itemOBLIQUEClick for the angle menu, with tags 0 and 1 for modes 4 and 5. It does not
// release the ruler button; rzmenuBtnAngleMouseDown does that.
void TFullViewForm::itemANGLEVIEWClick(QAction* item)
{
    if (MainImageForm)
        MainImageForm->BeforeZoomChange();
    ClearMeasure();
    rzmenuBtnAngle->setChecked(true);
    const int tag = tagOf(item);
    AnglePopupMenu->setProperty("Tag", tag);
    switch (tag) {
    case 0: MeasureMode = 4; break;
    case 1: MeasureMode = 5; break;
    default:
        MeasureMode = 0;
        setButtonGlyph(rzmenuBtnAngle, itemAOffImg);
        rzmenuBtnAngle->setChecked(false);
        return;
    }
    setButtonGlyph(rzmenuBtnAngle, item);
}

void TFullViewForm::rzmenuBtnRulerClick()
{
    if (MainImageForm)
        MainImageForm->BeforeZoomChange();
    ClearMeasure();
    // Stands only if no item carries the remembered tag; otherwise the item's handler sets the
    // mode. A menu without a tag reads as 0, which also means mode 3.
    MeasureMode = 3;
    const int tag = RulerPopupMenu->property("Tag").toInt();
    for (QAction* item : {itemOBLIQUE, itemHORIZONTAL, itemVERTICAL, itemROff})
        if (tagOf(item) == tag) {
            itemOBLIQUEClick(item);
            break;
        }
}

void TFullViewForm::rzmenuBtnAngleClick()
{
    if (MainImageForm)
        MainImageForm->BeforeZoomChange();
    ClearMeasure();
    MeasureMode = 4;
    const int tag = AnglePopupMenu->property("Tag").toInt();
    for (QAction* item : {itemANGLEVIEW, itemANGLEROTATE, itemAOff})
        if (tagOf(item) == tag) {
            itemANGLEVIEWClick(item);
            break;
        }
}

// Releases the other button so that only one kind of measuring is marked. Until the click picks a
// mode, mode 0 makes MeasureMouse ignore the canvas.
void TFullViewForm::rzmenuBtnRulerMouseDown()
{
    rzmenuBtnAngle->setChecked(false);
    MeasureMode = 0;
}

void TFullViewForm::rzmenuBtnAngleMouseDown()
{
    rzmenuBtnRuler->setChecked(false);
    MeasureMode = 0;
}

void TFullViewForm::MeasureOff()
{
    ClearMeasure();
    MeasureMode = 0;
    // The buttons show that measuring is off; a click on one takes up its
    // last choice again.
    rzmenuBtnRuler->setChecked(false);
    rzmenuBtnAngle->setChecked(false);
}

void TFullViewForm::ClearMeasure()
{
    // A press on either measuring button sets the mode to off before its
    // click clears: the line goes whatever the mode.
    if (!MeasureLineShown)
        return;
    // Held locally because measureForm_ is emptied below while the window still needs its repaint.
    // The state is reset before Invalidate, so MeasureLine reports no line to that paint.
    TMainImageForm* form = measureForm_;
    if (form && form->TempLabel)
        form->TempLabel->hide();
    MeasureLineShown = false;
    MeasureTextShown = false;
    measureDragging_ = false;
    measureForm_ = nullptr;
    if (form && form->iMainImage)
        form->iMainImage->Invalidate();  // the line's overlay goes with the next paint
}

// Takes away the text but leaves the line and a drag in progress; the next drag step writes the
// text again through showMeasure.
void TFullViewForm::HideMeasureLabel()
{
    if (!MeasureTextShown)
        return;
    // The active window's label is used when there is no measured window any more.
    TMainImageForm* form = measureForm_ ? measureForm_.data() : MainImageForm;
    if (form && form->TempLabel) {
        form->TempLabel->move(0, 0);
        form->TempLabel->setText(QString());
    }
    MeasureTextShown = false;
}
