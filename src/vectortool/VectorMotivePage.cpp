/*
 * Lets the user draw paths that carry repeated copies of a motif, and edit how the copies are
 * spaced and sized. Picking a tool puts the vector form into drawing mode; a drawn path goes
 * through MakeCarrier, which gives it its own copies of the motif and lays them out. Later edits
 * go through editCarriers, which records the selected motif paths for undo, changes them and lays
 * them out again. The edits themselves hold the settings: count(), gapPixels() and scale() read
 * them and put defaults in place of unusable text. Gaps are shown in the canvas unit but stored in
 * pixels. The layout reports values back through a callback that must not outlive the page.
 */
#include "vectortool/VectorMotivePage.h"

#include "files/DesignDocument.h"
#include "vector/VecMotif.h"
#include "vector/VecMotive.h"
#include "vector/VecMotiveOps.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecSettingsFiles.h"
#include "vector/VectorUndo.h"
#include "vectorio/SvgNumbers.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr double MotiveInchPerCm = 0.3937007874015748;
// Strings of the "Vector" section: the captions of the four spacing
// buttons, and the hints of the straight-line and curve tools.
constexpr int CountCaption = 146;
constexpr int GapCaption = 147;
constexpr int OwnSizeCaption = 148;
constexpr int ProportionCaption = 109;
constexpr int LineHint = 18;
constexpr int CurveHint = 19;
// What the edits fall back to, and the largest proportion.
constexpr int DefaultCount = 5;
constexpr double DefaultGap = 100;
constexpr double DefaultProportion = 100;
// In percent, so the largest scale is 10.
constexpr double MostProportion = 1000;

// A decimal comma is read as a point, so "2,5" gives 2.5. Text that is no number gives 0, which
// the callers replace with a default.
double editValue(const QLineEdit* edit)
{
    return QString(edit->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Shows up to ten significant digits without trailing zeros, so 100.0 is "100". UnitChanged
// compares the gap edit with this form of the default.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// The drawing tool each item of the tool box draws with.
// What the edits set on a motif path.
struct TMotifSettings {
    // The same numbers as spacing() gives: 1 by count, 2 by gap, 0 otherwise.
    int32_t Mode;
    int32_t Count;
    // In pixels, whatever unit the edit shows.
    double Gap;
    // A factor, not a percentage: 1 is the motif's own size.
    double Scale;
};

uint8_t drawType(int item)
{
    // Indexed by the position in the combo box, so the order must match the items added in the
    // constructor. Two items draw with vtLine; hvLine_ tells them apart. A position outside the
    // table, such as -1 for no item, draws free.
    static constexpr uint8_t types[] = { vtFreeDraw, vtLine, vtLine, vtRectangle, vtCircle, vtEllipse, vtCurve };
    return item >= 0 && item < int(std::size(types)) ? types[item] : vtFreeDraw;
}

} // namespace

TVectorMotivePage::TVectorMotivePage(TVectorForm& tool, QWidget* parent)
    : QWidget(parent)
    , tool_(tool)
{
    setObjectName(QStringLiteral("pnMotive"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto named = [](QWidget* w, const char* name) { w->setObjectName(QLatin1String(name)); };
    MotiveModeComboBox = new QComboBox(this);
    named(MotiveModeComboBox, "MotiveModeComboBox");
    // The position of an item is its meaning: drawType, the md constants and the stored MotiveMode
    // all go by it.
    for (const char* item : { "Free", "Oblique", "H/V Line", "Rectangle", "Circle", "Ellipse", "Curve" })
        MotiveModeComboBox->addItem(tr(item));
    sbMotiveList = new QToolButton(this);
    named(sbMotiveList, "sbMotiveList");
    sbMotiveList->setText(tr("Motifs"));
    MotiveImage = new QLabel(this);
    named(MotiveImage, "MotiveImage");
    MotiveImage->setFixedSize(TVecMotive::ThumbnailSide, TVecMotive::ThumbnailSide);
    MotiveImage->setFrameShape(QFrame::Box);
    // Pairs the address of each button's member with its name and caption, so the loop can create
    // the buttons and fill the members in one go.
    const std::pair<QRadioButton**, std::pair<const char*, int>> radios[] = {
        { &rbMotiveCount, { "rbMotiveCount", CountCaption } }, { &rbMotiveGap, { "rbMotiveGap", GapCaption } },
        { &rbMotiveMax, { "rbMotiveMax", OwnSizeCaption } },
        { &rbMotiveProportion, { "rbMotiveProportion", ProportionCaption } } };
    // All four buttons exclude each other, so choosing the proportion also unchecks the three
    // spacing buttons.
    auto* group = new QButtonGroup(this);
    for (const auto& [radio, what] : radios) {
        *radio = new QRadioButton(tool_.Strings.GetString(what.second), this);
        named(*radio, what.first);
        group->addButton(*radio);
    }
    rbMotiveMax->setChecked(true);
    eMotiveCount = new QLineEdit(QString::number(DefaultCount), this);
    named(eMotiveCount, "eMotiveCount");
    eMotiveGap = new QLineEdit(number(DefaultGap), this);
    named(eMotiveGap, "eMotiveGap");
    lbMotiveGap = new QLabel(this);
    named(lbMotiveGap, "lbMotiveGap");
    eMotiveProportion = new QLineEdit(number(DefaultProportion), this);
    named(eMotiveProportion, "eMotiveProportion");
    cbMotiveCurveConti = new QCheckBox(tool_.Strings.GetString(18), this);
    named(cbMotiveCurveConti, "cbMotiveCurveConti");
    cbMotiveCurveConti->hide();
    grid->addWidget(MotiveModeComboBox, 0, 0, 1, 2);
    grid->addWidget(sbMotiveList, 0, 2);
    grid->addWidget(MotiveImage, 0, 3, 3, 1);
    grid->addWidget(rbMotiveCount, 1, 0);
    grid->addWidget(eMotiveCount, 1, 1);
    grid->addWidget(rbMotiveGap, 2, 0);
    grid->addWidget(eMotiveGap, 2, 1);
    grid->addWidget(lbMotiveGap, 2, 2);
    grid->addWidget(rbMotiveMax, 3, 0);
    grid->addWidget(rbMotiveProportion, 4, 0);
    grid->addWidget(eMotiveProportion, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 4, 2);
    grid->addWidget(cbMotiveCurveConti, 5, 0, 1, 2);
    hide();
    // QLineEdit has no signal for a mouse click, so presses are caught by the event filter, which
    // then checks the button that belongs to the edit.
    for (QLineEdit* edit : { eMotiveCount, eMotiveGap, eMotiveProportion })
        edit->installEventFilter(this);
    // Sent only when the user picks an item, so setting the index from stored settings does not
    // start drawing.
    connect(MotiveModeComboBox, &QComboBox::activated, this, &TVectorMotivePage::MotiveModeComboBoxCloseUp);
    connect(cbMotiveCurveConti, &QCheckBox::clicked, this, &TVectorMotivePage::cbMotiveCurveContiClick);
    // setChecked does not send clicked. Code that checks a button has to call MotiveModeClick
    // itself if the mode is to change.
    connect(rbMotiveCount, &QRadioButton::clicked, this, [this] { MotiveModeClick(1); });
    connect(rbMotiveGap, &QRadioButton::clicked, this, [this] { MotiveModeClick(2); });
    connect(rbMotiveMax, &QRadioButton::clicked, this, [this] { MotiveModeClick(0); });
    connect(rbMotiveProportion, &QRadioButton::clicked, this, &TVectorMotivePage::eMotiveProportionClick);
    connect(eMotiveCount, &QLineEdit::returnPressed, this, &TVectorMotivePage::eMotiveCountKeyDown);
    connect(eMotiveGap, &QLineEdit::returnPressed, this, &TVectorMotivePage::eMotiveGapKeyDown);
    connect(eMotiveProportion, &QLineEdit::returnPressed, this, &TVectorMotivePage::eMotiveProportionKeyDown);
    connect(sbMotiveList, &QToolButton::clicked, &tool_, &TVectorForm::sbMotiveListClick);
    // A layout that sets a motif path's count, gap or scale shows it here.
    // Layouts also run on the threads that rasterise: the value is handed to
    // this page's thread, and shown at once when the layout runs there.
    SetMotifEditCallback([this](TMotifEdit edit, double value) {
        // A scale arrives as a factor and is shown in percent: 0.5 appears as 50.
        const auto show = [this, edit, value] {
            if (edit == TMotifEdit::Count)
                eMotiveCount->setText(QString::number(int(value)));
            else if (edit == TMotifEdit::Gap)
                eMotiveGap->setText(number(value));
            else
                eMotiveProportion->setText(number(value * 100));
        };
        // With the page as context, a call still waiting in its queue is dropped when the page is
        // destroyed.
        QMetaObject::invokeMethod(this, show, Qt::AutoConnection);
    });
}

// The callback holds a pointer to this page, and a layout run after the page is gone would use it.
TVectorMotivePage::~TVectorMotivePage()
{
    SetMotifEditCallback(nullptr);
}

// The press is handed on after it is handled, so the edit still places its cursor.
bool TVectorMotivePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == eMotiveCount)
            eMotiveCountClick();
        else if (watched == eMotiveGap)
            eMotiveGapClick();
        else if (watched == eMotiveProportion)
            eMotiveProportionClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TVectorMotivePage::ShowPage()
{
    tool_.pnOutline->hide();
    show();
    UnitChanged();
    // Takes up the item already shown as if it had just been picked, so drawing can start at once.
    MotiveModeComboBoxCloseUp(MotiveModeComboBox->currentIndex());
}

void TVectorMotivePage::HidePage()
{
    hide();
    // The spray tool is pressed only if this page was drawing; otherwise the form keeps the tool
    // it has. The flag goes first, so Drawing() is already false while the tool changes.
    if (!drawing_)
        return;
    drawing_ = false;
    hvLine_ = false;
    tool_.pressTool(SprayTag, 2);
}

// The flag may still be set when the form has left mode 1, so both are tested.
bool TVectorMotivePage::Drawing() const
{
    return drawing_ && tool_.ToolMode == 1;
}

void TVectorMotivePage::EndDrawing()
{
    drawing_ = false;
    hvLine_ = false;
}

void TVectorMotivePage::UnitChanged()
{
    if (!tool_.form_)
        return;
    lbMotiveGap->setText(tool_.form_->GetUnitText());
    // The starting gap is 100 dots, shown in the canvas unit: 100 inches or
    // centimetres would lie off most canvases.
    if (!gapTyped_ && eMotiveGap->text() == number(DefaultGap))
        eMotiveGap->setText(gapText(DefaultGap));
}

void TVectorMotivePage::MotiveModeComboBoxCloseUp(int item)
{
    // The path under way is finished while the form still has the tool and line type it was drawn
    // with.
    tool_.finishPath(false);
    drawing_ = true;
    tool_.ToolMode = 1;
    tool_.VectorToolType = drawType(item);
    tool_.ShapeConstrained = 0;
    // Lets Constrain hold the lines of this item level or upright; the oblique item uses the same
    // tool without it.
    hvLine_ = item == mdHVLine;
    if (item == mdOblique || item == mdHVLine)
        tool_.LineType = 1;
    cbMotiveCurveConti->setVisible(item == mdCurve);
    // Must come after VectorToolType is set, because the line type chosen there depends on it.
    if (item == mdCurve)
        cbMotiveCurveContiClick();
    tool_.ShowToolPanel();
    tool_.repaintView();
}

void TVectorMotivePage::cbMotiveCurveContiClick()
{
    // A change of the way curves go on ends the curve under way.
    if (Drawing())
        tool_.finishPath(false);
    const bool curve = tool_.VectorToolType == vtCurve;
    // Line type 1 needs both the ticked box and the curve tool; in any other case it is 2.
    tool_.LineType = cbMotiveCurveConti->isChecked() && curve ? 1 : 2;
    MotiveModeComboBox->setToolTip(tool_.Strings.GetString(tool_.LineType == 1 ? LineHint : CurveHint));
}

void TVectorMotivePage::Constrain(int& x, int& y) const
{
    // The first point of a line has no anchor before it and stays free.
    if (!hvLine_ || !Drawing() || tool_.VectorToolType != vtLine || tool_.stroke_.AnchorCount() == 0)
        return;
    const QPointF last = tool_.stroke_.Anchors().back().At;
    // The longer way wins and the other coordinate is taken from the last anchor. From (100, 100),
    // a mouse at (140, 115) gives (140, 100). Equal distances give a level line.
    if (std::abs(x - last.x()) >= std::abs(y - last.y()))
        y = int(last.y());
    else
        x = int(last.x());
}

// Without a thumbnail the field is plain white. A thumbnail is stretched to fill the field,
// whatever its shape.
void TVectorMotivePage::ShowMotive(const QImage& thumbnail)
{
    QImage shown(MotiveImage->size(), QImage::Format_RGB32);
    shown.fill(Qt::white);
    if (!thumbnail.isNull())
        shown = thumbnail.scaled(MotiveImage->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    MotiveImage->setPixmap(QPixmap::fromImage(shown));
}

// A checked proportion button gives 0 too, the same as rbMotiveMax.
int32_t TVectorMotivePage::spacing() const
{
    return rbMotiveCount->isChecked() ? 1 : rbMotiveGap->isChecked() ? 2 : 0;
}

int32_t TVectorMotivePage::count() const
{
    const double n = std::trunc(editValue(eMotiveCount));
    // Fractions are cut off, so 7.9 gives 7, and anything below 1 gives 5. The upper limit is
    // applied before the cast, so a huge number cannot overflow the integer.
    return n >= 1 ? int32_t(std::min<double>(n, MaxMotifCopies)) : DefaultCount;
}

double TVectorMotivePage::gapPixels() const
{
    // Read as a float, as in eMotiveGapKeyDown, so both agree on which input is unusable. Written
    // as a negated test, the check below also catches a value that is not a number.
    double g = float(editValue(eMotiveGap));
    if (!(g > 0))
        g = DefaultGap;
    const TMainImageForm* form = tool_.form_;
    if (form && form->UnitType != 0) {
        const double dpi = form->CanvasSize.DPI;
        // At 300 DPI, 2 inches or 5.08 centimetres both give 600 pixels.
        g = form->UnitType == 1 ? g * dpi : g * dpi * MotiveInchPerCm;
    }
    // A gap past this is past any path: it lays the same one copy, and the
    // SVG reader still takes the motif's record.
    return std::min(g, SvgLargestNumber);
}

double TVectorMotivePage::scale() const
{
    const double p = editValue(eMotiveProportion);
    // 250 gives 2.5, 5000 is held to 1000 and gives 10, and 0 or unreadable text gives 1.
    return (p > 0 ? std::min(p, MostProportion) : DefaultProportion) * 0.01;
}

QString TVectorMotivePage::gapText(double pixels) const
{
    const TMainImageForm* form = tool_.form_;
    // Without a usable DPI there is nothing to divide by, so the gap is shown in whole pixels.
    if (!form || form->UnitType == 0 || form->CanvasSize.DPI <= 0)
        return QString::number(std::trunc(pixels), 'f', 0);
    const double dpi = form->CanvasSize.DPI;
    const double inches = pixels / dpi;
    // Cut, not rounded, to two decimals: 100 pixels at 300 DPI show as 0.33 inches or 0.84
    // centimetres. Reading the text back can therefore give a little less, here 99 pixels.
    return QString::number(std::trunc((form->UnitType == 1 ? inches : inches * 2.54) * 100) * 0.01, 'f', 2);
}

bool TVectorMotivePage::MakeCarrier(TVecData& path, TVecList& list) const
{
    // Refusing comes before any change, so on false the path is as the caller gave it.
    if (!Drawing() || tool_.MotiveObjects.empty() || path.Kind > 1 || path.Count < 1)
        return false;
    path.FreeChildren();
    // The path gets its own copies, on its own layer, so the motif can be changed later without
    // touching this path.
    for (const auto& source : tool_.MotiveObjects)
        path.Children.push_back(CopyOf(*source, path.LayerKey));
    path.MotifPath = 1;
    path.ChildCount = int32_t(path.Children.size());
    path.MotifMode = spacing();
    path.MotifCount = count();
    path.MotifGap = gapPixels();
    path.MotifScale = scale();
    // An old placement belongs to other settings and is dropped before the layout; the frame is
    // brought up to date from the new children first.
    path.MotifPlacement.reset();
    UpdateMotifFrame(path);
    LayoutMotif(path);
    // The new motif path becomes the selection, so that the edits act on it.
    for (auto& object : list)
        object->Selected = 0;
    // Set after the loop has cleared the list, so the path ends up selected even if it is already
    // in there.
    path.Selected = 1;
    if (tool_.form_)
        tool_.form_->VectorState.HasSelection = 1;
    return true;
}

// The pointer belongs to the list and is good only until the list changes. Null means that no
// motif path is selected.
const TVecData* TVectorMotivePage::firstCarrier() const
{
    if (!tool_.form_)
        return nullptr;
    for (const auto& object : tool_.form_->VectorObjects())
        if (object->Selected && object->MotifPath && !object->Children.empty())
            return object.get();
    return nullptr;
}

// The change works on a copy of the settings, so an object whose values come out the same is
// skipped: no undo record, no new layout.
template <class Change> void TVectorMotivePage::editCarriers(Change change)
{
    TMainImageForm* form = tool_.form_;
    if (!form)
        return;
    TVecList& list = form->VectorObjects();
    VQVectorUndo* undo = VecDraw ? &VecDraw->UndoOf(*form) : nullptr;
    bool first = true;
    for (size_t i = 0; i < list.size(); ++i) {
        TVecData& object = *list[i];
        if (!object.Selected || !object.MotifPath || object.Children.empty())
            continue;
        TMotifSettings settings { object.MotifMode, object.MotifCount, object.MotifGap, object.MotifScale };
        change(settings);
        if (settings.Mode == object.MotifMode && settings.Count == object.MotifCount
            && settings.Gap == object.MotifGap && settings.Scale == object.MotifScale)
            continue;
        // Recorded before the object changes, so undo has the old state. first is true only for
        // the first object that really changes, which need not be the first one selected.
        if (undo)
            undo->Record(UndoModify, int32_t(i), &list, 0, first);
        first = false;
        object.MotifMode = settings.Mode;
        object.MotifCount = settings.Count;
        object.MotifGap = settings.Gap;
        object.MotifScale = settings.Scale;
        object.MotifPlacement.reset();
        // The count and gap that the layout gives back are shown at once.
        LayoutMotif(object);
    }
    // first is still true if nothing changed, and then the form is not told of a change.
    if (!first)
        tool_.objectsChanged();
}

void TVectorMotivePage::editDone()
{
    tool_.repaintView();
    tool_.focusCanvas();
}

void TVectorMotivePage::MotiveModeClick(int tag)
{
    editCarriers([tag](TMotifSettings& o) { o.Mode = tag; });
}

// A click into the edit chooses spacing by count, and selected motif paths take that mode at once,
// before a number is typed.
void TVectorMotivePage::eMotiveCountClick()
{
    eMotiveCount->setFocus();
    rbMotiveCount->setChecked(true);
    MotiveModeClick(1);
}

void TVectorMotivePage::eMotiveCountKeyDown()
{
    const int n = count();
    // The value really used is written back, so typing 0 shows 5.
    eMotiveCount->setText(QString::number(n));
    editCarriers([n](TMotifSettings& o) { o.Count = n; });
    // The layout may have worked out another gap from the new count; the first selected motif path
    // stands for all of them here.
    if (const TVecData* carrier = firstCarrier())
        eMotiveGap->setText(gapText(carrier->MotifGap));
    editDone();
}

void TVectorMotivePage::eMotiveGapClick()
{
    eMotiveGap->setFocus();
    rbMotiveGap->setChecked(true);
    MotiveModeClick(2);
}

void TVectorMotivePage::eMotiveGapKeyDown()
{
    // From now on UnitChanged leaves the text alone, even if it reads like the default.
    gapTyped_ = true;
    if (!(float(editValue(eMotiveGap)) > 0))
        eMotiveGap->setText(number(DefaultGap));
    const double g = gapPixels();
    // A gap held to the largest number shows that limit in the canvas unit instead of what was
    // typed.
    if (g == SvgLargestNumber)
        eMotiveGap->setText(gapText(g));
    editCarriers([g](TMotifSettings& o) { o.Gap = g; });
    if (const TVecData* carrier = firstCarrier())
        eMotiveCount->setText(QString::number(carrier->MotifCount));
    editDone();
}

// Unlike the count and gap edits, a click here changes no motif path; the scale is applied on
// Return.
void TVectorMotivePage::eMotiveProportionClick()
{
    eMotiveProportion->setFocus();
    eMotiveProportion->selectAll();
    rbMotiveProportion->setChecked(true);
}

void TVectorMotivePage::eMotiveProportionKeyDown()
{
    const double s = scale();
    eMotiveProportion->setText(number(s * 100));
    editCarriers([s](TMotifSettings& o) { o.Scale = s; });
    editDone();
}

void TVectorMotivePage::LoadSettings(const TSpraySettings& s)
{
    // A stored position outside the list is ignored and the current item stays. None of these
    // setters sends a signal connected here, so loading changes no selected path.
    if (s.MotiveMode >= 0 && s.MotiveMode < MotiveModeComboBox->count())
        MotiveModeComboBox->setCurrentIndex(s.MotiveMode);
    eMotiveCount->setText(number(s.MotiveCount));
    eMotiveGap->setText(number(s.MotiveGap));
    eMotiveProportion->setText(number(s.MotiveProportion));
    cbMotiveCurveConti->setChecked(s.MotiveCurveConti);
}

// Unreadable text leaves the value already in the settings. Numbers are stored as typed, without
// the limits and defaults that apply when a path is laid out.
void TVectorMotivePage::SaveSettings(TSpraySettings& s) const
{
    s.MotiveMode = MotiveModeComboBox->currentIndex();
    bool ok = false;
    if (const double v = QString(eMotiveCount->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok); ok)
        s.MotiveCount = v;
    if (const double v = QString(eMotiveGap->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok); ok)
        s.MotiveGap = v;
    if (const double v = QString(eMotiveProportion->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        ok)
        s.MotiveProportion = v;
    s.MotiveCurveConti = cbMotiveCurveConti->isChecked();
}
