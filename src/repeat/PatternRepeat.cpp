// The pattern repeat tool window: construction, the tool protocol, the
// functions, the settings file and the spacing units.
#include "repeat/PatternRepeat.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

// Set at the end of the constructor and cleared by the destructor, so it is null while no form
// exists.
TPatternRepeatForm* PatternRepeatForm = nullptr;

namespace {

// The carriage return code, which differs from Qt's key values. eventFilter turns both Enter keys
// into it for EditKeyDown, and MainImageKeyDown accepts it beside them.
constexpr int PatternKeyReturn = 13;
constexpr TMessageCode PatternNoMemory = 0x40000010;
constexpr TMessageCode PatternNotInteger = 0x80000018;

// Items of the "PatternRepeat" texts.
enum PatternText : int {
    // PtCenter starts a run of four items, 19 to 22, which setTexts reads by offset for the
    // position combo.
    PtRegular = 0, PtIrregular = 1, PtSpray = 2, PtSelectPos = 4, PtMirror = 5, PtUpDown = 6, PtMirrorUpDown = 7,
    PtContinuous = 10, PtShape = 11, PtCircle = 18, PtCenter = 19, PtDegree = 23, PtCount = 24,
};
// Items of the "Common" texts.
enum PatternCommonText : int { PcRun = 26, PcNormal = 43, PcDirection = 56 };
// The shape items' texts in the combo's order Free Line .. Curve.
constexpr int ShapeTexts[PatternShapeCount] = { 12, 13, 14, 15, 18, 16, 17 };
// Indexed by TPatternShape, like ShapeTexts and PaletteShapeNames. The index travels on as the tag
// and as the combo index, so the tables must keep the same order.
constexpr const char* ShapeItemNames[PatternShapeCount] = { "FreeLine1", "ObliqueLine1", "HVLine1", "Rectangle1",
    "Circle1", "Ellipse1", "Curve1" };
// The tool palette's spray items, by their names there.
constexpr const char* PaletteShapeNames[PatternShapeCount] = { "FreeLine", "ObliqueLine", "HVLine", "Rectangle",
    "Circle", "Ellipse", "Curve" };

QToolButton* patternButton(QWidget* parent, const char* name, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// Up to ten significant digits without trailing zeros, so a half reads 0.5.
QString decimalText(double value)
{
    return QString::number(value, 'g', 10);
}

} // namespace

// ---- construction --------------------------------------------------------------

TPatternRepeatForm::TPatternRepeatForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("PatternRepeatForm"));
    setWindowFlags(Qt::Tool);
    // The order matters: setTexts needs both the loaded strings and the controls that
    // buildControls makes.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("PatternRepeat"));
    buildControls();
    setTexts();
    ApplyProgramFont(this);
    // FormCreate
    rzbtnRun->hide();
    rzckContinuous->setChecked(false);
    StopRequested = 0;
    PatternRepeatForm = this;
}

TPatternRepeatForm::~TPatternRepeatForm()
{
    removeHooks();
    // Another form may have taken over the global since, and its pointer must survive this one's
    // end.
    if (PatternRepeatForm == this)
        PatternRepeatForm = nullptr;
}

// Creates the controls without texts and wires them. The signals used for buttons, combos and
// edits (clicked, activated, textEdited) come from the user only, so setChecked, setCurrentIndex
// and setText elsewhere do not run the handlers; code that wants their effect has to call them
// itself.
void TPatternRepeatForm::buildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    rzRegular = patternButton(this, "rzRegular", true);
    rzIrregular = patternButton(this, "rzIrregular", true);
    rzImgSpray = patternButton(this, "rzImgSpray", true);
    functions_ = new QButtonGroup(this);
    functions_->setExclusive(true);
    functions_->addButton(rzRegular, pfRegular);
    functions_->addButton(rzIrregular, pfIrregular);
    functions_->addButton(rzImgSpray, pfSpray);
    rzRegular->setChecked(true);
    for (QAbstractButton* b : functions_->buttons())
        connect(b, &QAbstractButton::clicked, this, [this] { FunctionClick(); });
    grid->addWidget(rzRegular, 0, 0);
    grid->addWidget(rzIrregular, 0, 1);
    grid->addWidget(rzImgSpray, 0, 2);

    PanelRegular = new QFrame(this);
    PanelRegular->setObjectName(QStringLiteral("PanelRegular"));
    auto* regular = new QGridLayout(PanelRegular);
    regular->setContentsMargins(0, 0, 0, 0);
    lbDirection = new QLabel(PanelRegular);
    lbDirection->setObjectName(QStringLiteral("lbDirection"));
    rzckComboDirection = new QComboBox(PanelRegular);
    rzckComboDirection->setObjectName(QStringLiteral("rzckComboDirection"));
    connect(rzckComboDirection, &QComboBox::activated, this, [this](int) { rzckComboDirectionChange(); });
    rzbtnSelectPos = patternButton(PanelRegular, "rzbtnSelectPos", false);
    // "Select Pos." has the Run handler, which needs a path REGULAR never
    // has: it is offered disabled.
    rzbtnSelectPos->setEnabled(false);
    regular->addWidget(lbDirection, 0, 0);
    regular->addWidget(rzckComboDirection, 0, 1);
    regular->addWidget(rzbtnSelectPos, 1, 0, 1, 2);
    grid->addWidget(PanelRegular, 1, 0, 1, 3);

    PanelImg = new QFrame(this);
    PanelImg->setObjectName(QStringLiteral("PanelImg"));
    auto* img = new QGridLayout(PanelImg);
    img->setContentsMargins(0, 0, 0, 0);
    lbShape = new QLabel(PanelImg);
    lbShape->setObjectName(QStringLiteral("lbShape"));
    rzckShape = new QComboBox(PanelImg);
    rzckShape->setObjectName(QStringLiteral("rzckShape"));
    connect(rzckShape, &QComboBox::activated, this, [this](int) { rzckShapeChange(); });
    rzckPosition = new QComboBox(PanelImg);
    rzckPosition->setObjectName(QStringLiteral("rzckPosition"));
    rzckContinuous = new QCheckBox(PanelImg);
    rzckContinuous->setObjectName(QStringLiteral("rzckContinuous"));
    connect(rzckContinuous, &QCheckBox::clicked, this, [this] { rzckContinuousClick(); });
    rzbtnRun = patternButton(PanelImg, "rzbtnRun", false);
    connect(rzbtnRun, &QToolButton::clicked, this, [this] { rzbtnRunClick(); });
    rzckCount = new QRadioButton(PanelImg);
    rzckCount->setObjectName(QStringLiteral("rzckCount"));
    // Count and Unit exclude each other through their click handlers instead of Qt's automatic
    // grouping, so both can also be set freely from ReadIni.
    rzckCount->setAutoExclusive(false);
    connect(rzckCount, &QRadioButton::clicked, this, [this] { rzckCountClick(); });
    rzckUnit = new QRadioButton(PanelImg);
    rzckUnit->setObjectName(QStringLiteral("rzckUnit"));
    rzckUnit->setAutoExclusive(false);
    connect(rzckUnit, &QRadioButton::clicked, this, [this] { rzckUnitClick(); });
    EditDot = new QLineEdit(PanelImg);
    EditDot->setObjectName(QStringLiteral("EditDot"));
    connect(EditDot, &QLineEdit::textEdited, this, [this] { EditDotChange(); });
    // The filter catches Enter and the selecting mouse press for both edits.
    EditDot->installEventFilter(this);
    EditCount = new QLineEdit(PanelImg);
    EditCount->setObjectName(QStringLiteral("EditCount"));
    connect(EditCount, &QLineEdit::textEdited, this, [this] { EditCountChange(); });
    EditCount->installEventFilter(this);
    img->addWidget(lbShape, 0, 0);
    img->addWidget(rzckShape, 0, 1);
    img->addWidget(rzckPosition, 1, 0, 1, 2);
    img->addWidget(rzckContinuous, 2, 0);
    img->addWidget(rzbtnRun, 2, 1);
    img->addWidget(rzckUnit, 3, 0);
    img->addWidget(EditDot, 3, 1);
    img->addWidget(rzckCount, 4, 0);
    img->addWidget(EditCount, 4, 1);
    grid->addWidget(PanelImg, 2, 0, 1, 3);

    PreviewImage = new QLabel(this);
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    PreviewImage->setFixedSize(PreviewSide, PreviewSide);
    grid->addWidget(PreviewImage, 3, 0, 1, 3, Qt::AlignHCenter);
    grid->setRowStretch(4, 1);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    subRegular1 = PopupMenu->addAction(QString());
    subRegular1->setObjectName(QStringLiteral("subRegular1"));
    connect(subRegular1, &QAction::triggered, this, [this] { subRegular1Click(); });
    subIrregular1 = PopupMenu->addAction(QString());
    subIrregular1->setObjectName(QStringLiteral("subIrregular1"));
    connect(subIrregular1, &QAction::triggered, this, [this] { subIrregular1Click(); });
    subImageSpray1 = PopupMenu->addMenu(QString());
    subImageSpray1->setObjectName(QStringLiteral("subImageSpray1"));
    subImageSpray1->menuAction()->setObjectName(QStringLiteral("subImageSpray1"));
    for (int tag = 0; tag < PatternShapeCount; ++tag) {
        QAction* item = subImageSpray1->addAction(QString());
        item->setObjectName(QString::fromLatin1(ShapeItemNames[tag]));
        // The tag is captured by value, since the loop variable is gone by the time the item is
        // triggered.
        connect(item, &QAction::triggered, this, [this, tag] { subImageSpray1Click(tag); });
        ShapeItems[size_t(tag)] = item;
    }
}

// Runs once, after buildControls: the combos are appended to, so a second call would double their
// items.
void TPatternRepeatForm::setTexts()
{
    const auto own = [this](int i) { return StringTable.GetString(i); };
    const auto common = [](int i) { return CommonStrings.GetString(i); };
    rzRegular->setText(own(PtRegular));
    rzIrregular->setText(own(PtIrregular));
    rzImgSpray->setText(own(PtSpray));
    rzbtnSelectPos->setText(own(PtSelectPos));
    rzckContinuous->setText(own(PtContinuous));
    lbShape->setText(own(PtShape));
    rzckCount->setText(own(PtCount));
    rzbtnRun->setText(common(PcRun));
    lbDirection->setText(common(PcDirection));
    // The item index is passed to MakePatternSource as the direction, so the order of these texts
    // has to match TPatternDirection.
    rzckComboDirection->addItems({ common(PcNormal), own(PtMirror), own(PtUpDown), own(PtMirrorUpDown) });
    for (int tag = 0; tag < PatternShapeCount; ++tag) {
        rzckShape->addItem(own(ShapeTexts[tag]));
        ShapeItems[size_t(tag)]->setText(own(ShapeTexts[tag]));
    }
    // Appended in the order of TPatternPosition, because ReadIni selects the item by that value.
    for (int i = 0; i < 4; ++i)
        rzckPosition->addItem(own(PtCenter + i));
    // Holds only until showSpacing writes the unit in use, or the degree text for a circle.
    rzckUnit->setText(QStringLiteral("Cm"));
    subRegular1->setText(own(PtRegular));
    subIrregular1->setText(own(PtIrregular));
    subImageSpray1->setTitle(own(PtSpray));
}

// Can be null, which is why callers test it before use.
TMainImageForm* TPatternRepeatForm::canvas() const
{
    return MainImageForm;
}

// Logs the place of the failure first and then tells the user, with the out-of-memory code in both
// cases.
void TPatternRepeatForm::reportFailure(const char* method, int line)
{
    WriteErrorLog(PatternNoMemory, QStringLiteral("PatternRepeat"), QString::fromLatin1(method), line);
    ShowMessageCode(PatternNoMemory, mbOK);
}

// ---- tool protocol -----------------------------------------------------------

void TPatternRepeatForm::InitForm()
{
    // Drops what an earlier session left, so that the early returns below cannot keep an old motif
    // alive.
    Motif = TPatternMotif {};
    Source = TPatternSource {};
    TMainImageForm* c = canvas();
    TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    // Without a selection there is no motif: the palette closes the tool again.
    if (!image || !c->WorkArea || !c->WorkArea->Mask)
        return;
    if (!CaptureMotif(*image, *c->WorkArea, Motif)) {
        reportFailure("TPatternRepeatForm::InitForm", __LINE__);
        Motif = TPatternMotif {};
        return;
    }
    // Hooks go in only once a motif has been captured; both failure paths above return without
    // them.
    installHooks();
    // The direction is not in the settings file, so each successful opening starts from normal.
    rzckComboDirection->setCurrentIndex(pdNormal);
    ReadIni();
    // ReadIni has just set FunctionKind; the matching button must be checked before FunctionClick,
    // which reads the buttons and sets FunctionKind from them again.
    QAbstractButton* button = FunctionKind == pfIrregular ? static_cast<QAbstractButton*>(rzIrregular)
        : FunctionKind == pfSpray                       ? static_cast<QAbstractButton*>(rzImgSpray)
                                                        : static_cast<QAbstractButton*>(rzRegular);
    button->setChecked(true);
    FunctionClick();
    PreviewImageDraw();
}

void TPatternRepeatForm::CloseTool()
{
    // Raises the same flag as Escape before anything is taken down. The settings are written while
    // the controls and values still stand, and the hooks are removed before the motif is emptied,
    // the reverse of InitForm.
    StopRequested = 1;
    drawShapeTracker(false);
    WriteIni();
    ReleaseFunction();
    removeHooks();
    Motif = TPatternMotif {};
    Source = TPatternSource {};
}

void TPatternRepeatForm::MainImageKeyDown(int key)
{
    // Takes the plain escape code 27 as well as Qt's own value.
    if (key == Qt::Key_Escape || key == 27) {
        StopRequested = 1;
        return;
    }
    // Enter does only what a click could do: Run is shown just for a curve with Continuous ticked,
    // so with other shapes and functions the key has no effect here.
    if ((key == PatternKeyReturn || key == Qt::Key_Return || key == Qt::Key_Enter) && rzbtnRun->isEnabled()
        && rzbtnRun->isVisible() && rzImgSpray->isChecked())
        rzbtnRunClick();
}

void TPatternRepeatForm::UnitChanged(int unit)
{
    // The spacing field belongs to the spray panel, so the other functions leave its text alone.
    if (FunctionKind != pfSpray)
        return;
    showSpacing(unit, false);
}

void TPatternRepeatForm::SubMode(const QString& path, int tag)
{
    if (path == QLatin1String("subRegular")) {
        subRegular1Click();
        return;
    }
    if (path == QLatin1String("subIrregular")) {
        subIrregular1Click();
        return;
    }
    // The slash makes the whole last part of the path match: one ending in "/Curve" selects shape
    // 6, while a longer name that merely ends in Curve does not.
    for (int shape = 0; shape < PatternShapeCount; ++shape)
        if (path.endsWith(QLatin1Char('/') + QLatin1String(PaletteShapeNames[shape]))) {
            subImageSpray1Click(shape);
            return;
        }
    // No name matched, so the caller's tag decides; subImageSpray1Click checks its range.
    subImageSpray1Click(tag);
}

void TPatternRepeatForm::closeEvent(QCloseEvent* event)
{
    // The window never closes itself. The main menu closes the tool on a later turn of the event
    // loop, after this handler has returned; the lambda captures nothing, so it does not depend on
    // the form still being there.
    event->ignore();
    QTimer::singleShot(0, [] {
        if (MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
    });
}

bool TPatternRepeatForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EditDot || watched == EditCount) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditKeyDown(PatternKeyReturn);
            // Swallows the key, so neither the edit nor a parent widget handles Enter a second
            // time.
            return true;
        }
    }
    if ((watched == EditDot || watched == EditCount) && event->type() == QEvent::MouseButtonPress) {
        auto* edit = static_cast<QLineEdit*>(watched);
        edit->setFocus();
        // Deferred because the edit handles the press after this filter and would place the
        // cursor, undoing the selection. With the edit as context, the call is dropped if the edit
        // is destroyed first.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---- functions -----------------------------------------------------------------

void TPatternRepeatForm::FunctionClick()
{
    // Must come before FunctionKind changes, because ReleaseFunction tidies up according to the
    // function being left.
    ReleaseFunction();
    if (rzImgSpray->isChecked()) {
        FunctionKind = pfSpray;
        PanelRegular->hide();
        PanelImg->raise();
        PanelImg->show();
    } else if (rzIrregular->isChecked()) {
        FunctionKind = pfIrregular;
        PanelRegular->hide();
        PanelImg->hide();
        // Leaving the spray also ends continuous mode, so a return to it starts with Run hidden.
        rzckContinuous->setChecked(false);
        rzbtnRun->hide();
    } else {
        FunctionKind = pfRegular;
        PanelImg->hide();
        PanelRegular->raise();
        PanelRegular->show();
        rzckContinuous->setChecked(false);
        rzbtnRun->hide();
    }
    InitFunction();
}

void TPatternRepeatForm::subRegular1Click()
{
    // Checking the button unchecks the other two through the exclusive group but sends no click,
    // hence the direct call.
    rzRegular->setChecked(true);
    FunctionClick();
}

void TPatternRepeatForm::subIrregular1Click()
{
    rzIrregular->setChecked(true);
    FunctionClick();
}

void TPatternRepeatForm::subImageSpray1Click(int tag)
{
    // A tag outside the shapes keeps the checked function and the current shape; the calls below
    // then merely set them up afresh.
    if (tag >= 0 && tag < PatternShapeCount) {
        rzImgSpray->setChecked(true);
        rzckShape->setCurrentIndex(tag);
    }
    FunctionClick();
    // Selecting the item in code does not run this handler. It brings the Continuous and Run
    // controls, the spacing text and the point lists into line with the shape.
    rzckShapeChange();
}

void TPatternRepeatForm::InitFunction()
{
    // Without a captured motif there is nothing to build a source from, nor a reason to take the
    // mouse.
    if (!Motif.Valid())
        return;
    if (FunctionKind == pfSpray) {
        // An empty combo reports -1, which would wrap to 255 in the unsigned byte.
        Shape = uint8_t(std::max(0, rzckShape->currentIndex()));
        rzckContinuous->setVisible(Shape == psCurve);
        if (Shape != psCurve)
            rzbtnRun->hide();
        StrokePoints.clear();
        CurveSamples.clear();
        // The spray handles the canvas mouse itself and leaves Source empty; Regular and Irregular
        // give the mouse back and prepare Source for painting.
        installCanvasMouse();
        return;
    }
    removeCanvasMouse();
    MakePatternSource(Motif, FunctionKind, rzckComboDirection->currentIndex(), Source);
    if (FunctionKind == pfRegular && Source.Tile.Empty()) {
        reportFailure("TPatternRepeatForm::InitFunction", __LINE__);
        // Posted rather than called, as InitForm may still be running further up the call chain.
        QTimer::singleShot(0, [] {
            if (MainMenuForm)
                MainMenuForm->PostCloseActiveTool();
        });
    }
}

void TPatternRepeatForm::ReleaseFunction()
{
    // FunctionKind still names the function being left here. The shape tracker, drag state and
    // points belong to the spray, while Source is emptied for whichever function it was.
    if (FunctionKind == pfSpray) {
        drawShapeTracker(false);
        dragging_ = false;
        ClearPointLists();
    }
    Source = TPatternSource {};
}

void TPatternRepeatForm::rzckComboDirectionChange()
{
    // Only Regular turns its tile, so the other functions have no source to rebuild when the
    // direction changes.
    if (FunctionKind == pfRegular && Motif.Valid())
        MakePatternSource(Motif, pfRegular, rzckComboDirection->currentIndex(), Source);
}

void TPatternRepeatForm::ClearPointLists()
{
    StrokePoints.clear();
    CurveSamples.clear();
}

// ---- shapes, counts and spacing --------------------------------------------------

void TPatternRepeatForm::rzckShapeChange()
{
    Shape = uint8_t(std::max(0, rzckShape->currentIndex()));
    if (Shape != psCurve) {
        rzckContinuous->hide();
        rzckContinuous->setChecked(false);
        rzbtnRun->hide();
    } else {
        // The shape can change while another function is active, so the box also depends on the
        // spray being chosen.
        rzckContinuous->setVisible(FunctionKind == pfSpray);
        rzbtnRun->setVisible(rzckContinuous->isChecked());
    }
    if (rzckCount->isChecked())
        EditCountChange();
    // A circle measures its spacing in degrees and the other shapes in lengths, so the label and
    // the number must be rewritten whenever the shape changes.
    UnitChanged(canvas() ? canvas()->UnitType : 0);
    drawShapeTracker(false);
    dragging_ = false;
    ClearPointLists();
}

void TPatternRepeatForm::rzckContinuousClick()
{
    // The tracker is taken off the canvas either way. Switching on also empties the point lists,
    // so that a continuous curve starts from no points.
    drawShapeTracker(false);
    if (!rzckContinuous->isChecked()) {
        rzbtnRun->hide();
        return;
    }
    rzbtnRun->show();
    ClearPointLists();
}

void TPatternRepeatForm::rzckCountClick()
{
    // Without automatic exclusion a click on a checked radio button unchecks it; checking it again
    // keeps exactly one of the pair on after each click.
    rzckCount->setChecked(true);
    rzckUnit->setChecked(false);
}

void TPatternRepeatForm::rzckUnitClick()
{
    rzckUnit->setChecked(true);
    rzckCount->setChecked(false);
}

void TPatternRepeatForm::EditDotChange()
{
    bool ok = false;
    const double value = EditDot->text().trimmed().toDouble(&ok);
    // For a circle the field holds whole degrees, 1 to 360. Text that is no number, zero or
    // negative keeps the previous step.
    if (Shape == psCircle) {
        const int step = EditDot->text().trimmed().toInt(&ok);
        if (ok && step > 0)
            AngleStep = std::min(step, 360);
        return;
    }
    // SpacingUnit is 0 for centimetres, 1 for dots and 2 for inches, which is not the numbering of
    // the canvas unit; showSpacing translates between them.
    if (SpacingUnit == 1) {
        const int dots = EditDot->text().trimmed().toInt(&ok);
        if (!ok) {
            // An empty field is normal while retyping and keeps the old value; other text that is
            // no whole number resets the spacing to 80 dots with a message.
            if (!EditDot->text().trimmed().isEmpty()) {
                SpacingDots = 80;
                ShowMessageCode(PatternNotInteger, mbOK);
            }
            return;
        }
        if (dots > 0)
            SpacingDots = std::min(dots, MaxSpacingDots);
        return;
    }
    if (!ok || value <= 0)
        return;
    // At 160 dots to the inch, 0.5 inch gives 80 dots, and 2 cm gives 125.98, cut to 125.
    const double dots = SpacingUnit == 0 ? value * 160 * 0.3937007874 : value * 160;
    // The upper limit is applied while the value is still a double, since converting a huge number
    // to int32_t first would be undefined; anything under one dot becomes 1.
    SpacingDots = std::clamp(int32_t(std::min(dots, double(MaxSpacingDots))), 1, MaxSpacingDots);
}

void TPatternRepeatForm::EditCountChange()
{
    bool ok = false;
    const QString text = EditCount->text().trimmed();
    const int count = text.toInt(&ok);
    if (!ok) {
        // Unreadable text means one copy, but an empty field keeps the last count, as do zero and
        // negative numbers further down.
        if (!text.isEmpty())
            MotifCount = 1;
        return;
    }
    if (count > 0)
        MotifCount = std::min(count, MaxMotifCount);
}

void TPatternRepeatForm::EditKeyDown(int key)
{
    if (key != PatternKeyReturn)
        return;
    // Enter takes up both fields, whichever one had the cursor, and then hands the keyboard to the
    // canvas.
    EditDotChange();
    EditCountChange();
    UpdateSpacing(StrokePoints);
    if (TMainImageForm* c = canvas())
        c->setFocus();
}

void TPatternRepeatForm::showSpacing(int unit, bool roundUp)
{
    // Returns before SpacingUnit is touched, since EditDotChange does not consult it for a circle.
    if (Shape == psCircle) {
        rzckUnit->setText(StringTable.GetString(PtDegree));
        EditDot->setText(QString::number(AngleStep));
        return;
    }
    rzckUnit->setText(TMainImageForm::UnitToText(unit));
    // EditDotChange truncates, so an exact value could fall one dot short when read back. With the
    // extra 0.0005, 80 dots show as 1.2705 cm, which converts to 80.03 and gives 80 again.
    const double half = roundUp ? 0.0005 : 0.0;
    switch (unit) {
    case 0:
        SpacingUnit = 1;
        EditDot->setText(QString::number(SpacingDots));
        break;
    case 1:
        SpacingUnit = 2;
        // One dot is 1/160 inch, or 0.00625.
        EditDot->setText(decimalText(SpacingDots * 0.00625 + half));
        break;
    default:
        SpacingUnit = 0;
        EditDot->setText(decimalText(SpacingDots * 2.54 * 0.00625 + half));
        break;
    }
}

// ---- settings ------------------------------------------------------------------------

QString TPatternRepeatForm::IniFile()
{
    return UserDezudezFile(QStringLiteral("Pattern.ini"));
}

void TPatternRepeatForm::ReadIni()
{
    const platform::TIniFile ini(IniFile());
    const int item = ini.ReadInteger(QStringLiteral("Menu"), QStringLiteral("Item"), 0);
    // An unknown function, shape or position falls back to the first entry, whereas numbers
    // outside their range are clamped to the nearest limit.
    FunctionKind = item == pfIrregular || item == pfSpray ? uint8_t(item) : uint8_t(pfRegular);
    SpacingDots = std::clamp(ini.ReadInteger(QStringLiteral("Irregular"), QStringLiteral("ValueDot"), 80), 1,
        MaxSpacingDots);
    AngleStep = std::clamp(ini.ReadInteger(QStringLiteral("Irregular"), QStringLiteral("ValueDeg"), 4), 1, 360);
    MotifCount = std::clamp(ini.ReadInteger(QStringLiteral("Irregular"), QStringLiteral("ValueCount"), 3), 1,
        MaxMotifCount);
    const bool useCount = ini.ReadBool(QStringLiteral("Irregular"), QStringLiteral("ValueCountUse"), true);
    rzckCount->setChecked(useCount);
    rzckUnit->setChecked(!useCount);
    const int shape = ini.ReadInteger(QStringLiteral("Shape"), QStringLiteral("Value"), 0);
    Shape = shape >= 0 && shape < PatternShapeCount ? uint8_t(shape) : uint8_t(psFreeLine);
    const int position = ini.ReadInteger(QStringLiteral("Shape"), QStringLiteral("Position"), 0);
    Position = position >= 0 && position <= ppBothSide ? uint8_t(position) : uint8_t(ppCenter);
    // Shape is set separately above because choosing the item in code does not call
    // rzckShapeChange.
    rzckShape->setCurrentIndex(Shape);
    rzckPosition->setCurrentIndex(Position);
    EditCount->setText(QString::number(MotifCount));
    // Comes last, as it needs Shape, SpacingDots and AngleStep to pick the label and the number.
    showSpacing(canvas() ? canvas()->UnitType : 0, true);
}

void TPatternRepeatForm::WriteIni()
{
    // Takes up the count as it stands in the field. The spacing is stored in dots, so the file
    // does not depend on the unit shown.
    EditCountChange();
    platform::TIniFile ini(IniFile());
    ini.WriteInteger(QStringLiteral("Menu"), QStringLiteral("Item"), FunctionKind);
    ini.WriteInteger(QStringLiteral("Irregular"), QStringLiteral("ValueDot"), SpacingDots);
    ini.WriteInteger(QStringLiteral("Irregular"), QStringLiteral("ValueDeg"), AngleStep);
    ini.WriteInteger(QStringLiteral("Irregular"), QStringLiteral("ValueCount"), MotifCount);
    ini.WriteBool(QStringLiteral("Irregular"), QStringLiteral("ValueCountUse"), rzckCount->isChecked());
    ini.WriteInteger(QStringLiteral("Shape"), QStringLiteral("Value"), Shape);
    ini.WriteInteger(QStringLiteral("Shape"), QStringLiteral("Position"), Position);
    ini.UpdateFile();
}

// ---- preview -------------------------------------------------------------------------

void TPatternRepeatForm::PreviewImageDraw()
{
    const TMotifImage& p = Motif.Preview;
    // The preview pixels are dropped after the first drawing, so a second call returns here and
    // the label keeps its picture.
    if (p.Empty())
        return;
    QImage picture(p.Width, p.Height, QImage::Format_RGB32);
    TMainImageForm* c = canvas();
    for (int32_t y = 0; y < p.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int32_t x = 0; x < p.Width; ++x) {
            const uint32_t v = p.Value(x, y);
            uint32_t ref = v;
            // At depth 8 the value is a palette index. Without a palette it is shown as a grey,
            // index 0x80 becoming 0x808080.
            if (Motif.Depth == 8)
                ref = c && c->Palette ? c->Palette->GetColorRef(int(v)) : v * 0x010101u;
            // The colour value carries red in its lowest byte while qRgb builds a pixel with red
            // highest, so the bytes are passed one by one.
            line[x] = qRgb(int(ref & 0xFF), int(ref >> 8 & 0xFF), int(ref >> 16 & 0xFF));
        }
    }
    // Nearest-pixel stretch into the square, like COLORONCOLOR.
    PreviewImage->setPixmap(QPixmap::fromImage(
        picture.scaled(PreviewSide, PreviewSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    Motif.Preview.Clear();
}
