// The pen window: construction, the pen kinds and their panels, collapsing
// and expanding, the pen size and shape, pressure and the help movies.
// Colours and the colour spread are in PenManagerColour.cpp, the brush line
// in PenManagerBrush.cpp.
#include "pens/PenManager.h"
#include "pens/PenButtonGlyphs.h"

#include "colour_controls/ColorSelector.h"
#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/EditorHelpers.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tablet.h"
#include "imaging/LineItr.h"
#include "imaging/SarvikRandom.h"
#include "pens/BrushStamps.h"
#include "pens/PenHosts.h"
#include "pens/PenObject.h"
#include "pens/Shape.h"
#include "foundation/ScreencamMovie.h"
#include "views/VQLayerImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

TPenManagerForm* PenManagerForm = nullptr;
TPenCanvas* PenCanvas = nullptr;
TPenDrawTool* PenDrawTool = nullptr;
std::function<TKasuriWindow*(QWidget* owner)> KasuriWindowFactory;
// Set by openKasuri and cleared before the window is freed, so a non-null value also serves as the
// test for an open kasuri window.
TKasuriWindow* KasuriForm = nullptr;

void TKasuriWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (OnClose)
        OnClose();
}

namespace {

// Six buttons at a pitch of 34 fit this width exactly: the last starts at 2 + 34 * 5 = 172 and is
// 32 wide, ending at 204.
constexpr int PanelWidth = 204;
constexpr int MainPanelHeight = 92;
constexpr int FormWidth = 210;

template <typename W>
W* named(QWidget* parent, const char* name)
{
    // The parent owns the new widget, so the form's control pointers are never deleted by hand.
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QFrame* panel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    QFrame* frame = named<QFrame>(parent, name);
    frame->setGeometry(x, y, w, h);
    return frame;
}

QToolButton* toolButton(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    QToolButton* button = named<QToolButton>(parent, name);
    button->setGeometry(x, y, w, h);
    return button;
}

QSpinBox* spinEdit(QWidget* parent, const char* name, int x, int y, int w, int minimum, int maximum, int value)
{
    QSpinBox* edit = named<QSpinBox>(parent, name);
    edit->setGeometry(x, y, w, 20);
    // The range comes before the value because setValue clamps to the range in force; a new spin
    // box allows only 0 to 99.
    edit->setRange(minimum, maximum);
    edit->setValue(value);
    return edit;
}

QLabel* label(QWidget* parent, const char* name, int x, int y, int w, const QString& text = QString())
{
    QLabel* l = named<QLabel>(parent, name);
    l->setGeometry(x, y, w, 16);
    l->setText(text);
    return l;
}

// The value of an edit's text when it is a number, truncated toward zero.
bool numberOf(const QString& text, int* value)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    // The limits keep the cast inside the range of int. "12.7" gives 12 and "-0.5" gives 0; "abc"
    // and "3e9" give false and leave *value as it was.
    if (ok && d > -2.0e9 && d < 2.0e9)
        *value = int(d);
    return ok && d > -2.0e9 && d < 2.0e9;
}

} // namespace

// ---- construction ------------------------------------------------------------

TPenManagerForm::TPenManagerForm(QWidget* owner, TTablet* tablet)
    : QWidget(owner, owner ? Qt::Tool : Qt::Window)
{
    setObjectName(QStringLiteral("PenManagerForm"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("PenManager"));
    // The controls come before the pen, so nothing in buildControls may use Pen; setTexts reads
    // the pen's shape and therefore waits until near the end.
    buildControls();
    ApplyFont();
    resize(FormWidth, height());

    Random = std::make_unique<TSarvikRandom>(360);
    Pen = std::make_unique<TPenObject>(tablet);
    if (tablet) {
        // A tablet that is not open or reports no pressure range gets a maximum of 1 instead of 0.
        // With no tablet at all the pressure box is disabled.
        if (!tablet->IsOpen() || tablet->MaxNPressure == 0)
            tablet->MaxNPressure = 1;
    } else {
        rzcbPressure->setEnabled(false);
    }

    PenKind = pkNormal;
    AirSingleColor = 1;
    WorkAreaMode = 0;
    MaxAirColor = 1;

    // The window ends just under the arrow button when collapsed: the button starts at 78 and is 7
    // high, so bottom() is 84 and the height 85. The panels placed next start at 92, outside that
    // height.
    CollapsedHeight = sbBtnUp->geometry().bottom() + 1;
    setClientHeight(CollapsedHeight);
    for (QFrame* p : { EtcPanel, WaterPanel, AirBrushPanel, MaskPanel })
        p->move(0, MainPanel->height());

    // Matches the 12 that buildControls gave the size box, the slider and the sample shape; those
    // were set before their signals were connected and did not reach the pen.
    Pen->SetSize(12);
    sbNormal->setChecked(true);
    NextShape = 0;
    Grade = 2;
    GradeMax = 70;
    ColorSpread = 0;
    ColorSelectMode = 0;
    Pen->PressureOn = 0;

    WaterMode = 0;
    // The brush line paints through this callback. The window's own function is the default, and
    // the document link compares against it to find out whether a tool has taken the dabs.
    DabCallback = &TPenManagerForm::DrawBrushDab;
    DabCallbackData = this;
    BrushStamps = std::make_unique<TBrushStamps>();
    KasuriPoints = 4;
    KasuriBranches = 1;

    setTexts();
    Expanded = 0;
    // The globals are published last, when the controls and the pen they lead to exist.
    PenManagerForm = this;
    PenColours = this;
    PenWindowControls = this;
}

TPenManagerForm::~TPenManagerForm()
{
    // The kasuri window is a child of this form, so it has to go first; otherwise the base class
    // would delete it and leave KasuriForm pointing at it.
    closeKasuri();
    LineIterator.reset();
    if (PenManagerForm == this)
        PenManagerForm = nullptr;
    if (PenColours == this)
        PenColours = nullptr;
    if (PenWindowControls == this)
        PenWindowControls = nullptr;
}

// Builds all controls with fixed geometry and connects the signals at the very end. The starting
// values set on the way therefore run no handler, which matters because the handlers use Pen and
// it is not made yet.
void TPenManagerForm::buildControls()
{
    MainPanel = panel(this, "MainPanel", 0, 0, PanelWidth, MainPanelHeight);
    PenButtons = new QButtonGroup(this);
    PenButtons->setExclusive(true);
    const char* kinds[] = { "sbNormal", "sbAirBrush", "sbCrayon", "sbWater", "sbScratch", "sbMask" };
    QToolButton** targets[] = { &sbNormal, &sbAirBrush, &sbCrayon, &sbWater, &sbScratch, &sbMask };
    for (int i = 0; i < 6; ++i) {
        QToolButton* b = toolButton(MainPanel, kinds[i], 2 + 34 * i, 2, 32, 24);
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setProperty("Tag", 0);
        b->installEventFilter(this);
        // The cast relies on the first six TPenGlyph values standing in the same order as the
        // names and targets above; a new glyph must not be inserted among them.
        b->setIcon(PenButtonGlyph(TPenGlyph(i)));
        PenButtons->addButton(b, i);
        *targets[i] = b;
    }
    PopupPen = new QMenu(this);
    PopupPen->setObjectName(QStringLiteral("PopupPen"));
    subScratchItem = PopupPen->addAction(QString());
    subScratchItem->setObjectName(QStringLiteral("subScratchItem"));
    subKasuriItem = PopupPen->addAction(QString());
    subKasuriItem->setObjectName(QStringLiteral("subKasuriItem"));
    sbScratch->setMenu(PopupPen);
    // The button has two parts: its face repeats the last choice through sbScratchClick, and its
    // arrow opens the menu to change it.
    sbScratch->setPopupMode(QToolButton::MenuButtonPopup);

    lbDiameter = label(MainPanel, "lbDiameter", 2, 28, 140);
    lbDiameter->resize(lbDiameter->width(), 15);
    // The box accepts 0 to 999, but rzsePenSizeChange brings the value into 1 to 50, so a typed 75
    // becomes 50. The slider's range is already 1 to 50.
    rzsePenSize = spinEdit(MainPanel, "rzsePenSize", 2, 43, 44, 0, 999, 12);
    lbPx = label(MainPanel, "lbPx", 47, 45, 14, QStringLiteral("px"));
    imgPressure = label(MainPanel, "imgPressure", 61, 45, 16);
    imgPressure->setPixmap(PenCheckPicture(TPenGlyph::Pressure));
    rzcbPressure = named<QCheckBox>(MainPanel, "rzcbPressure");
    rzcbPressure->setGeometry(78, 44, 72, 18);
    tbDiameter = named<QSlider>(MainPanel, "tbDiameter");
    tbDiameter->setOrientation(Qt::Horizontal);
    tbDiameter->setGeometry(2, 63, 144, 15);
    tbDiameter->setRange(1, 50);
    tbDiameter->setValue(12);
    PenWidthPanel = panel(MainPanel, "PenWidthPanel", 150, 28, 50, 50);
    SetPanelColour(PenWidthPanel, 0xFFFFFF);
    PenWidthPanel->installEventFilter(this);
    PenShape = named<TShape>(PenWidthPanel, "PenShape");
    PenShape->SetShape(TShape::stCircle);
    PenShape->SetBrushColor(0);
    setPenShapeGeometry(12);
    sbBtnUp = toolButton(MainPanel, "sbBtnUp", 0, 78, PanelWidth, 7);
    sbBtnUp->setArrowType(Qt::DownArrow);

    // The panel stacks the colour spread (0 to 28), the colour selection (28 to 80) and a last
    // strip (80 to 105) that ScrapePanel and DensPanel share, so at most one of those two should
    // be visible.
    EtcPanel = panel(this, "EtcPanel", 0, MainPanelHeight, PanelWidth, 105);
    pnSpread = panel(EtcPanel, "pnSpread", 0, 0, PanelWidth, 28);
    imgSpread = label(pnSpread, "imgSpread", 2, 6, 16);
    imgSpread->setPixmap(PenCheckPicture(TPenGlyph::Spread));
    rzckColorSpread = named<QCheckBox>(pnSpread, "rzckColorSpread");
    rzckColorSpread->setGeometry(19, 5, 64, 18);
    lGrade = label(pnSpread, "lGrade", 84, 6, 44, QStringLiteral("(2 - 70)"));
    numedEGrade = named<QLineEdit>(pnSpread, "numedEGrade");
    numedEGrade->setGeometry(128, 4, 26, 20);
    numedEGrade->setText(QStringLiteral("2"));
    numedEGrade->installEventFilter(this);
    shFirst = named<TShape>(pnSpread, "shFirst");
    shFirst->setGeometry(156, 4, 21, 19);
    shSecond = named<TShape>(pnSpread, "shSecond");
    shSecond->setGeometry(179, 4, 21, 19);

    ColorPanel = panel(EtcPanel, "ColorPanel", 0, 28, PanelWidth, 52);
    rzckColorSelect = named<QCheckBox>(ColorPanel, "rzckColorSelect");
    rzckColorSelect->setGeometry(2, 2, 54, 18);
    pnSelector = panel(ColorPanel, "pnSelector", 58, 2, 72, 48);
    Selector = named<TColorSelector>(pnSelector, "Selector");
    Selector->setGeometry(0, 0, 72, 48);
    Selector->SetXSquares(4);
    Selector->SetYSquares(2);
    sbNew = toolButton(ColorPanel, "sbNew", 2, 24, 26, 24);
    sbAll = toolButton(ColorPanel, "sbAll", 28, 24, 26, 24);
    sbBlock = toolButton(ColorPanel, "sbBlock", 132, 2, 35, 24);
    sbDelete = toolButton(ColorPanel, "sbDelete", 167, 2, 35, 24);
    sbBefore = toolButton(ColorPanel, "sbBefore", 132, 26, 70, 24);
    sbBlock->setCheckable(true);
    sbDelete->setCheckable(true);
    sbBlock->setIcon(PenButtonGlyph(TPenGlyph::Block));
    sbDelete->setIcon(PenButtonGlyph(TPenGlyph::Delete));

    ScrapePanel = panel(EtcPanel, "ScrapePanel", 0, 80, PanelWidth, 25);
    lBristles = label(ScrapePanel, "lBristles", 2, 4, 50);
    seBristles = spinEdit(ScrapePanel, "seBristles", 52, 2, 40, 1, 8, 4);
    lScale = label(ScrapePanel, "lScale", 100, 4, 40);
    numedEScale = named<QLineEdit>(ScrapePanel, "numedEScale");
    numedEScale->setGeometry(140, 2, 50, 20);
    numedEScale->setText(QStringLiteral("150"));
    DensPanel = panel(EtcPanel, "DensPanel", 0, 80, PanelWidth, 25);
    lDensity = label(DensPanel, "lDensity", 2, 4, 60);
    seDensity = spinEdit(DensPanel, "seDensity", 64, 2, 40, 0, 99, 3);

    WaterPanel = panel(this, "WaterPanel", 0, MainPanelHeight, PanelWidth, 88);
    AirBrushPanel = panel(this, "AirBrushPanel", 0, MainPanelHeight, PanelWidth, 159);
    // As with the pen size, the handler is stricter than the box and keeps the spray size within 1
    // to 500.
    seSpraySize = spinEdit(AirBrushPanel, "seSpraySize", 2, 2, 56, 0, 9999, 50);
    MaskPanel = panel(this, "MaskPanel", 0, MainPanelHeight, PanelWidth, 53);
    rzckDelete = named<QCheckBox>(MaskPanel, "rzckDelete");
    rzckDelete->setGeometry(2, 2, 120, 18);
    buildAirBrushPanel();
    buildWaterAndMaskPanels();
    for (QFrame* p : { EtcPanel, WaterPanel, AirBrushPanel, MaskPanel })
        p->hide();


    connect(PenButtons, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
        // The scratch button has its own slot, which decides between the scratch and the kasuri
        // pen; handled here as well, it would start the pen twice.
        if (b != sbScratch)
            PenSelectClick(b);
    });
    connect(sbScratch, &QToolButton::clicked, this, [this] { sbScratchClick(); });
    connect(subScratchItem, &QAction::triggered, this, [this] { subScratchItemClick(); });
    connect(subKasuriItem, &QAction::triggered, this, [this] { subKasuriItemClick(); });
    connect(sbBtnUp, &QToolButton::clicked, this, [this] { sbBtnUpClick(); });
    // textChanged reports each edit of the text, and the handler reads the text itself so that it
    // can tell an empty or unfinished entry from a number.
    connect(rzsePenSize, &QSpinBox::textChanged, this, [this] { rzsePenSizeChange(rzsePenSize); });
    connect(tbDiameter, &QSlider::valueChanged, this, [this] { tbDiameterChange(); });
    connect(PenShape, &TShape::MouseDown, this, [this] { PenWidthPanelClick(); });
    connect(rzcbPressure, &QCheckBox::toggled, this, [this] { rzcbPressureClick(); });
    connect(rzckColorSelect, &QCheckBox::toggled, this, [this] { rzckColorSelectClick(); });
    connect(rzckColorSpread, &QCheckBox::toggled, this, [this] { rzckColorSpreadClick(); });
    for (QToolButton* b : { sbNew, sbAll, sbBlock, sbDelete })
        connect(b, &QToolButton::clicked, this, [this, b] { sbNewClick(b); });
    connect(sbBefore, &QToolButton::clicked, this, [this] { sbBeforeClick(); });
    connect(seDensity, &QSpinBox::textChanged, this, [this] { seDensityChange(); });
    connect(seSpraySize, &QSpinBox::textChanged, this, [this] { seSpraySizeChange(); });
    connect(shFirst, &TShape::MouseDown, this, [this](TShape* s) { ShapeMouseDown(s); });
    connect(shSecond, &TShape::MouseDown, this, [this](TShape* s) { ShapeMouseDown(s); });
    connect(numedEGrade, &QLineEdit::textChanged, this, [this] { numedEGradeChange(); });
}

// Also run by InitType when a pen other than the airbrush is chosen, because the airbrush clears
// the tip of PenWidthPanel. That tip depends on the pen's shape, with the same strings as in
// PenWidthPanelClick.
void TPenManagerForm::setTexts()
{
    const TStringTable& c = CommonStrings;
    const TStringTable& pm = Strings;
    setWindowTitle(pm.GetString(0));
    PenWidthPanel->setToolTip(
        Pen->Shape == 0 ? c.GetString(62) + " : " + pm.GetString(1) : c.GetString(68) + " : " + pm.GetString(33));
    sbNormal->setToolTip(c.GetString(43));
    sbAirBrush->setToolTip(pm.GetString(2));
    sbCrayon->setToolTip(pm.GetString(3));
    sbWater->setToolTip(pm.GetString(4));
    sbScratch->setToolTip(pm.GetString(5));
    sbMask->setToolTip(pm.GetString(6));
    rzcbPressure->setToolTip(pm.GetString(7));
    rzcbPressure->setText(pm.GetString(46));
    imgPressure->setToolTip(pm.GetString(7));
    rzckColorSpread->setToolTip(pm.GetString(14));
    rzckColorSpread->setText(pm.GetString(47));
    imgSpread->setToolTip(pm.GetString(14));
    rzckColorSelect->setText(pm.GetString(15));
    lBristles->setText(pm.GetString(16));
    lScale->setText(pm.GetString(17));
    sbNew->setToolTip(c.GetString(11));
    sbAll->setToolTip(c.GetString(12));
    sbBlock->setToolTip(c.GetString(14));
    sbDelete->setToolTip(c.GetString(16));
    sbBefore->setToolTip(c.GetString(57));
    sbNew->setText(c.GetString(11));
    sbAll->setText(c.GetString(12));
    sbBefore->setText(c.GetString(57));
    lDensity->setText(pm.GetString(12));
    subScratchItem->setText(pm.GetString(43));
    subKasuriItem->setText(pm.GetString(42));
    lbDiameter->setText(pm.GetString(44));
    rzckDelete->setText(pm.GetString(31));
    setAirBrushTexts();
    setWaterAndMaskTexts();
}

void TPenManagerForm::ApplyFont()
{
    ApplyProgramFont(this);
}

QString TPenManagerForm::PenIniFile()
{
    return UserDezudezFile(QStringLiteral("Pen.Ini"));
}

// ---- heights -----------------------------------------------------------------

void TPenManagerForm::setClientHeight(int h)
{
    resize(width(), h);
    // The host is told here only while the window is expanded; CollapsePanels reports the
    // collapsed height itself.
    if (FitHost && Expanded)
        FitHost(h);
}

int TPenManagerForm::expandedHeight(int kind) const
{
    // With EtcPanel at 92 and 105 high this is 197. The normal and scratch pens leave out the last
    // strip of 25 and get 172, while the crayon, which shows its density there, gets 196.
    const int etc = EtcPanel->y() + EtcPanel->height();
    switch (kind) {
    case pkNormal:
    case pkScratch:
    case pkScratchItem:
        // The scratch pen paints as the normal one: no bristles nor scale to set.
        return etc - ScrapePanel->height();
    case pkAirBrush:
        return AirBrushPanel->y() + AirBrushPanel->height() - 1;
    case pkCrayon:
        return etc - 1;
    case pkWater:
        return WaterPanel->y() + WaterPanel->height() - 1;
    case pkMask:
        return MaskPanel->y() + MaskPanel->height() - 1;
    case pkKasuri:
        // The kasuri window stands where EtcPanel was, so its own height counts; without one the
        // full EtcPanel height is used.
        return KasuriForm ? EtcPanel->y() + KasuriForm->height() : etc;
    default:
        return etc;
    }
}

// ---- pen kinds ---------------------------------------------------------------

void TPenManagerForm::closeKasuri()
{
    if (!KasuriForm)
        return;
    // The global and the callback are cleared before the delete, so the close handler cannot run
    // for this window and nobody finds it through KasuriForm while it is being destroyed.
    TKasuriWindow* window = KasuriForm;
    KasuriForm = nullptr;
    window->OnClose = nullptr;
    window->CloseSubWindow();
    delete window;
}

void TPenManagerForm::openKasuri()
{
    // An open window is kept and just shown again. Without a factory, or when it returns none, the
    // rest still runs: the form expands and EtcPanel stays in view.
    if (!KasuriForm && KasuriWindowFactory) {
        KasuriForm = KasuriWindowFactory(this);
        if (KasuriForm) {
            KasuriForm->setParent(this);
            KasuriForm->InitKasuri(KasuriPoints, KasuriBranches);
            KasuriForm->OnClose = [this] {
                if (!KasuriForm)
                    return;
                TKasuriWindow* window = KasuriForm;
                KasuriForm = nullptr;
                window->OnClose = nullptr;
                // The window is still inside its own closeEvent here, so it may not be deleted at
                // once; deleteLater waits for the event loop.
                window->deleteLater();
                EtcPanel->show();
            };
        }
    }
    Expanded = 1;
    BtnUpGlyph = 1;
    sbBtnUp->setArrowType(Qt::UpArrow);
    // Unticking comes before disabling and runs rzcbPressureClick when the box was ticked, which
    // switches the pen's pressure off too.
    rzcbPressure->setChecked(false);
    rzcbPressure->setEnabled(false);
    if (KasuriForm) {
        // The kasuri panel takes the place of the colour-spread panel.
        EtcPanel->hide();
        KasuriForm->move(0, EtcPanel->y());
        KasuriForm->show();
        KasuriForm->raise();
    }
    setClientHeight(expandedHeight(pkKasuri));
}

// Makes the window and the document follow PenKind, which the caller has already set. First come
// size and preview, then the panel and height of the kind, then the document's options, background
// and views.
void TPenManagerForm::InitType(QObject* sender)
{
    // When docked the host comes to the front instead, through FitHeight.
    const bool docked = bool(FitHost);
    if (!docked)
        raise();

    if (PenKind == pkAirBrush) {
        // The pen takes its size from the spray box now, and the ordinary size box and the sample
        // are put out of use. The other branch undoes this.
        seSpraySizeChange();
        PenWidthPanel->setEnabled(false);
        PenWidthPanel->setToolTip(QString());
        PenWidthPanel->hide();
        rzsePenSize->setEnabled(false);
        followAirDesign();
        // The colours the airbrush was given on this design come back into
        // use, as a step of the design.
        if (TPalette* palette = canvasPalette(); palette && palette->GetUseColor() < MaxAirColor) {
            // The step is saved before the count changes so that it holds the old palette. With 10
            // colours in use and MaxAirColor 12 the count rises to 12; a palette that already uses
            // 12 or more is left alone.
            PenCanvas->SavePaletteStep();
            palette->SetUseColor(uint16_t(MaxAirColor));
            PenCanvas->RefreshImageAndPalette();
        }
    } else {
        // A null sender passes the sbAirBrush test in the handler, so the pen gets the size of the
        // ordinary box back after the airbrush.
        rzsePenSizeChange(nullptr);
        PenWidthPanel->setEnabled(true);
        PenWidthPanel->show();
        rzsePenSize->setEnabled(!vectorLock_);
        setTexts();
    }

    auto showPanel = [](QFrame* p) {
        p->raise();
        p->show();
    };
    auto hideOthers = [this](QFrame* keep) {
        for (QFrame* p : { EtcPanel, WaterPanel, AirBrushPanel, MaskPanel })
            if (p != keep)
                p->hide();
    };
    // True when the pressure box is disabled although there is a tablet, which is the state
    // openKasuri leaves. The scratch pen then enables and ticks the box again.
    const bool pressureBack = !rzcbPressure->isEnabled() && Pen->Tablet;
    auto leaveKasuri = [this] {
        closeKasuri();
        if (Pen->Tablet)
            rzcbPressure->setEnabled(true);
    };
    auto maskShow = [](bool show) {
        if (PenCanvas)
            PenCanvas->SetMaskShow(show);
    };

    // The kind's button down, its panel shown over the others (`under`, when
    // given, beneath it) at the kind's height when expanded, and the scratch
    // pen's own window gone.
    auto showKind = [&](QToolButton* button, int kind, QFrame* panel, QFrame* under = nullptr) {
        // setChecked on the button emits no click, so showing a kind does not come back into
        // PenSelectClick.
        button->setChecked(true);
        hideOthers(panel);
        if (under)
            showPanel(under);
        showPanel(panel);
        if (Expanded)
            setClientHeight(expandedHeight(kind));
        leaveKasuri();
        if (kind != pkMask)
            maskShow(false);
    };

    switch (PenKind) {
    case pkNormal:
        sbNormal->setChecked(true);
        DensPanel->hide();
        ScrapePanel->hide();
        hideOthers(EtcPanel);
        showPanel(EtcPanel);
        // The normal pen also sets the collapsed height. The other kinds leave the height alone
        // while the window is collapsed, except the kasuri pen, which expands it.
        setClientHeight(Expanded ? expandedHeight(pkNormal) : CollapsedHeight);
        leaveKasuri();
        maskShow(false);
        break;
    case pkAirBrush:
        showKind(sbAirBrush, pkAirBrush, AirBrushPanel);
        enterAirBrush();
        break;
    case pkCrayon:
        // ScrapePanel and DensPanel lie on the same strip of EtcPanel, so one is hidden before the
        // other is shown.
        ScrapePanel->hide();
        showKind(sbCrayon, pkCrayon, EtcPanel, DensPanel);
        break;
    case pkWater:
        showKind(sbWater, pkWater, WaterPanel);
        break;
    case pkScratch:
    case pkKasuri:
    case pkScratchItem:
        sbScratch->setChecked(true);
        DensPanel->hide();
        ScrapePanel->hide();
        hideOthers(EtcPanel);
        showPanel(EtcPanel);
        maskShow(false);
        if (PenKind == pkKasuri) {
            openKasuri();
        } else {
            // Read before closeKasuri, which clears KasuriForm.
            const bool hadKasuri = KasuriForm != nullptr;
            closeKasuri();
            if (hadKasuri || pressureBack) {
                rzcbPressure->setEnabled(true);
                rzcbPressure->setChecked(true);
            }
            if (Expanded)
                setClientHeight(expandedHeight(pkScratch));
        }
        break;
    case pkMask:
        rzckDelete->setChecked(false);
        showKind(sbMask, pkMask, MaskPanel);
        if (PenCanvas && PenCanvas->View()) {
            // The mask pen needs a mask to draw in. If none can be made, the error is reported and
            // the options and views below are not refreshed.
            if (!PenCanvas->CreateMask()) {
                reportNoMemory("TPenManagerForm::InitType", __LINE__);
                return;
            }
            PenCanvas->SetMaskAvailable(true);
            PenCanvas->SetMaskShow(true);
        }
        break;
    default:
        break;
    }

    // This can call InitType again: on an 8-bit design a water pen is turned into the normal one.
    // The inner call finds another kind, so it goes no deeper, and the code below then sees the
    // normal pen.
    updatePenOptions();

    if (PenCanvas) {
        if (VQLayerImage* view = PenCanvas->View()) {
            // The water pen sets up a background in the view and any other kind takes it down;
            // both calls must name the same number.
            if (PenKind == pkWater)
                view->InitBackGround(4);
            else
                view->ExitBackGround(4);
        }
        PenCanvas->RefreshImageViews();
    }
    if (docked && Expanded)
        FitHost(height());
    if (Expanded && (PenKind == pkNormal || PenKind == pkCrayon || PenKind == pkScratch || PenKind == pkScratchItem)) {
        // An expanded window turns the colour spread on for these pens. A tick that is already
        // there emits no toggled signal, so ColorSpread and ColorSelectMode are also set directly.
        rzckColorSpread->setChecked(true);
        ColorSpread = 1;
        ColorSelectMode = rzckColorSelect->isChecked() ? 2 : 0;
    }
}

// The document's own pen options, then the controls that depend on its depth.
void TPenManagerForm::updatePenOptions()
{
    if (PenCanvas)
        PenCanvas->UpdatePenOptions();
    // Any depth other than 8 or 24 leaves the controls as they are.
    const int depth = canvasDepth();
    if (depth != 8 && depth != 24)
        return;
    // The colour selection picks palette entries: a 256-colour design's only.
    for (QWidget* control : std::initializer_list<QWidget*> { rzckColorSelect, sbNew, sbAll, sbBlock, sbDelete, sbBefore })
        control->setEnabled(depth == 8);
    numedEGrade->setEnabled(depth == 8);
    // Water works on 24-bit designs alone, and even there both the kind buttons' switch and the
    // vector lock can hold it back.
    sbWater->setEnabled(kindButtonsEnabled_ && !vectorLock_ && depth == 24);
    if (depth == 8 && PenKind == pkWater) {
        PenKind = pkNormal;
        InitType(nullptr);
    }
}

void TPenManagerForm::SetKindButtonsEnabled(bool enabled)
{
    // Remembered because updatePenOptions works out the water button again whenever the options
    // are refreshed.
    kindButtonsEnabled_ = enabled;
    // The vector lock outweighs the request: while it is set, enabling has no effect on the
    // buttons. The normal pen's button is left out and stays as it is.
    const bool on = enabled && !vectorLock_;
    for (QToolButton* button : { sbAirBrush, sbCrayon, sbScratch, sbMask })
        button->setEnabled(on);
    sbWater->setEnabled(on && canvasDepth() != 8);
}

// A sender that is none of the six buttons keeps the current kind and just applies it again. The
// Draw tool's function is run again last, when the new pen is fully set up.
void TPenManagerForm::PenSelectClick(QObject* sender)
{
    if (sender == sbNormal)
        PenKind = pkNormal;
    else if (sender == sbAirBrush)
        PenKind = pkAirBrush;
    else if (sender == sbCrayon)
        PenKind = pkCrayon;
    else if (sender == sbWater)
        PenKind = pkWater;
    else if (sender == sbScratch)
        PenKind = pkScratch;
    else if (sender == sbMask)
        PenKind = pkMask;
    InitType(sender);
    if (PenDrawTool)
        PenDrawTool->ReselectFunction();
}

void TPenManagerForm::sbScratchClick()
{
    // PopupPenTag keeps the last menu choice: 1 is the kasuri pen, anything else the scratch pen.
    if (PopupPenTag == 1)
        subKasuriItemClick();
    else
        subScratchItemClick();
}

void TPenManagerForm::subScratchItemClick()
{
    PopupPenTag = 0;
    ScratchGlyph = 0;
    sbScratch->setIcon(PenButtonGlyph(TPenGlyph::Scratch));
    // The menu item has its own kind, pkScratchItem, while PenSelectClick gives pkScratch.
    // InitType treats both as the scratch pen, so a test for that pen has to name both.
    PenKind = pkScratchItem;
    InitType(subScratchItem);
    if (PenDrawTool)
        PenDrawTool->ReselectFunction();
}

void TPenManagerForm::subKasuriItemClick()
{
    PopupPenTag = 1;
    ScratchGlyph = 1;
    sbScratch->setIcon(PenButtonGlyph(TPenGlyph::Kasuri));
    PenKind = pkKasuri;
    InitType(subKasuriItem);
    if (PenDrawTool)
        PenDrawTool->ReselectFunction();
}

// ---- collapse and expand -----------------------------------------------------

void TPenManagerForm::CollapsePanels(QObject* sender, bool collapse)
{
    if (collapse) {
        // The state is set to collapsed before anything else, because updatePenOptions below and
        // the handlers it may reach go by Expanded.
        BtnUpGlyph = 0;
        sbBtnUp->setArrowType(Qt::DownArrow);
        Expanded = 0;
        if (PenKind == pkKasuri)
            closeKasuri();
        if (PenKind == pkNormal || PenKind == pkCrayon || PenKind == pkScratchItem) {
            rzckColorSpread->setChecked(false);
            rzckColorSelect->setChecked(false);
            ColorSpread = 0;
            ColorSelectMode = 0;
            // The document's options are refreshed after the colour modes are cleared, so that
            // they are worked out from the new values.
            updatePenOptions();
        }
        resize(width(), CollapsedHeight);
        // setClientHeight would not tell the host here, since Expanded is already 0, so the
        // collapsed height is reported directly.
        if (FitHost)
            FitHost(CollapsedHeight);
        return;
    }
    // A kasuri pen without its window gets no height yet; openKasuri sets it once InitType has
    // made the window.
    if (PenKind != pkKasuri || KasuriForm)
        resize(width(), expandedHeight(PenKind));
    BtnUpGlyph = 1;
    sbBtnUp->setArrowType(Qt::UpArrow);
    // Expanded must be 1 before InitType runs, because InitType takes the panel height from it.
    // With no document view the window just grows.
    Expanded = 1;
    if (FitHost)
        FitHost(height());
    if (PenCanvas && PenCanvas->View())
        InitType(sender);
}

void TPenManagerForm::sbBtnUpClick()
{
    // The second argument is true while the window is expanded, so each click reverses the state.
    CollapsePanels(sbBtnUp, Expanded != 0);
}

void TPenManagerForm::ResetPen()
{
    // The order matters: on an expanded window InitType switches the colour spread on for the
    // normal pen, and the collapse after it switches it off again. Run the other way round, the
    // steps would start from a different state.
    PenKind = pkNormal;
    InitType(nullptr);
    sbNormal->setChecked(true);
    resize(width(), CollapsedHeight);
    CollapsePanels(this, true);
    FormChange(canvasPalette());
    if (ColorSelectMode != 0)
        ColorSelectOff();
}

// ---- size, shape, pressure ---------------------------------------------------

void TPenManagerForm::setPenShapeGeometry(int size)
{
    const int w = PenWidthPanel->width(), h = PenWidthPanel->height();
    // Centres the sample in the panel. In the 50-pixel panel size 12 gives (50 - 12 + 1) / 2 =
    // 19.5, cut to 19, and size 50 gives 0, which fills it.
    PenShape->setGeometry(int((w - size + 1) / 2.0), int((h - size + 1) / 2.0), size, size);
}

void TPenManagerForm::rzsePenSizeChange(QObject* sender)
{
    // Writing the corrected value and moving the slider both send signals that lead back here; the
    // flag stops them. The spray size handler shares the same flag.
    if (sender == sbAirBrush || inSizeChange_)
        return;
    const QString text = rzsePenSize->text();
    // An empty box is left alone so that the user can clear it and type a new number.
    if (text.trimmed().isEmpty())
        return;
    inSizeChange_ = true;
    if (PenCanvas)
        PenCanvas->BeforeZoomChange();
    int value = 0;
    if (!numberOf(text, &value)) {
        // Text that is no number is replaced by the size the pen still has.
        value = Pen->Size;
        rzsePenSize->setValue(value);
    } else {
        value = std::clamp(value, 1, 50);
        // The text is compared too, so "007" is rewritten as 7 although its value is already
        // right.
        if (rzsePenSize->value() != value || rzsePenSize->text() != QString::number(value))
            rzsePenSize->setValue(value);
        if (PenDrawTool && PenDrawTool->StartSizeVisible())
            PenDrawTool->SetStartSize(value);
        Pen->SetSize(value);
        setPenShapeGeometry(value);
    }
    // Runs for both outcomes, so the slider agrees with the box after a rejected entry as well.
    tbDiameter->setValue(value);
    inSizeChange_ = false;
}

void TPenManagerForm::tbDiameterChange()
{
    const int position = tbDiameter->value();
    // Setting the box runs rzsePenSizeChange, which does the real change of size. The comparison
    // ends the round trip when the slider was moved from there.
    if (rzsePenSize->text() != QString::number(position))
        rzsePenSize->setValue(position);
}

// The spray size, while the airbrush is the pen kind: the pen's size.
void TPenManagerForm::seSpraySizeChange()
{
    if (inSizeChange_)
        return;
    const QString text = seSpraySize->text();
    if (text.trimmed().isEmpty())
        return;
    inSizeChange_ = true;
    if (PenCanvas)
        PenCanvas->BeforeZoomChange();
    int value = 0;
    if (!numberOf(text, &value)) {
        seSpraySize->setValue(Pen->Size);
    } else {
        // A typed 800 becomes 500 here, ten times the limit of the ordinary pen size.
        value = std::clamp(value, 1, 500);
        if (seSpraySize->value() != value)
            seSpraySize->setValue(value);
        if (PenDrawTool && PenDrawTool->StartSizeVisible())
            PenDrawTool->SetStartSize(value);
        // With another kind chosen the box is still corrected, but the pen keeps its size. The
        // sample is capped at the panel's width, so a spray of 500 is drawn as 50.
        if (PenKind == pkAirBrush) {
            Pen->SetSize(value);
            setPenShapeGeometry(std::min(value, PenWidthPanel->width()));
        }
    }
    inSizeChange_ = false;
}

int TPenManagerForm::GetPenSize() const
{
    // Answers from the box that belongs to the kind, not from the pen, so it matches what the user
    // sees.
    return PenKind == pkAirBrush ? seSpraySize->value() : rzsePenSize->value();
}

void TPenManagerForm::SetPenSize(int size)
{
    QSpinBox* edit = PenKind == pkAirBrush ? seSpraySize : rzsePenSize;
    // The clamp uses the box's wide range and the change handler narrows it further: 200 for an
    // ordinary pen is accepted by the box and then becomes 50.
    edit->setValue(std::clamp(size, edit->minimum(), edit->maximum()));
}

// Switches between round (0) and rectangular (1), keeping the sample, the pen and the tip in step.
// It is reached from the sample's own MouseDown and, for the space around it, from the event
// filter.
void TPenManagerForm::PenWidthPanelClick()
{
    if (PenCanvas)
        PenCanvas->BeforeZoomChange();
    if (Pen->Shape == 1) {
        PenShape->SetShape(TShape::stCircle);
        Pen->SetShape(0);
        PenWidthPanel->setToolTip(CommonStrings.GetString(62) + " : " + Strings.GetString(1));
    } else {
        PenShape->SetShape(TShape::stRectangle);
        Pen->SetShape(1);
        PenWidthPanel->setToolTip(CommonStrings.GetString(68) + " : " + Strings.GetString(33));
    }
    rzsePenSize->setValue(Pen->Size);
}

void TPenManagerForm::rzcbPressureClick()
{
    Pen->PressureOn = rzcbPressure->isChecked() ? 1 : 0;
}

void TPenManagerForm::seDensityChange()
{
    const QString text = seDensity->text();
    int value = 0;
    if (text.trimmed().isEmpty() || !numberOf(text, &value))
        return;
    // Out of range, the box is corrected and nothing is stored; the correction runs this handler
    // again and that pass stores the value. A typed 7 turns the box to 5, and then CrayonDensity
    // becomes 5.
    if (value > 5)
        seDensity->setValue(5);
    else if (value < 1)
        seDensity->setValue(1);
    else
        CrayonDensity = value;
}

// ---- help movies -------------------------------------------------------------

void TPenManagerForm::sbNormalMouseDown(QAbstractButton* button, Qt::MouseButton mouse, Qt::KeyboardModifiers shift)
{
    // Needs the right button together with Shift. A missing button counts as tag 0, which
    // buildControls also gives each kind button.
    if (mouse == Qt::RightButton && (shift & Qt::ShiftModifier))
        PlayHelpMovie(button ? button->property("Tag").toInt() : 0);
}

void TPenManagerForm::PlayHelpMovie(int tag)
{
    // Tags up to 1 play the first movie, 2 and 3 the second, 4 the third and anything higher the
    // fourth.
    const char* movie = tag <= 1 ? "dezudez/pen2.scm" : tag <= 3 ? "dezudez/pen3.scm" : tag == 4 ? "dezudez/pen4.scm" : "dezudez/pen5.scm";
    PlayScreencamMovie(QString::fromLatin1(movie));
}

// ---- events ------------------------------------------------------------------

bool TPenManagerForm::eventFilter(QObject* watched, QEvent* event)
{
    // The second test keeps a null Image2 from matching a null watched object. A left press is
    // consumed here, while other buttons go on to the usual handling after Image2MouseDown.
    if (watched == Image2 && Image2 && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Image2MouseDown(mouse->button(), int(mouse->position().x()));
        return mouse->button() == Qt::LeftButton;
    }
    // With no entries there is no index to look up, so the tip is left as it was.
    if (watched == Image2 && Image2 && event->type() == QEvent::MouseMove && AirColors.Count() > 0) {
        const int i = ColorEntryAt(int(static_cast<QMouseEvent*>(event)->position().x()));
        Image2->setToolTip(QStringLiteral("%1%").arg(AirColors.Entries[size_t(i)].Share));
    }
    // The pop-up panel of each slider closes when the slider loses focus. The event is not
    // consumed, so the slider still handles the loss itself.
    if (event->type() == QEvent::FocusOut && (watched == trbColor || watched == trbEffect))
        (watched == trbColor ? rzpnColor : rzpnEffect)->hide();
    if (event->type() == QEvent::MouseButtonPress && watched == WaterPanel)
        WaterPanelClick();
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == PenWidthPanel) {
            // Any mouse button changes the shape, and the press ends here.
            PenWidthPanelClick();
            return true;
        }
        for (QToolButton* b : { sbNormal, sbAirBrush, sbCrayon, sbWater, sbScratch, sbMask }) {
            // A right press on a kind button is consumed with or without Shift, so it never
            // reaches the button; a left press goes on and works as a normal click.
            if (watched == b && mouse->button() == Qt::RightButton) {
                sbNormalMouseDown(b, mouse->button(), mouse->modifiers());
                return true;
            }
        }
        if (watched == numedEGrade) {
            if (!SpreadMade)
                SelectAllInEditor(numedEGrade);
        }
    } else if (event->type() == QEvent::KeyPress && watched == numedEGrade) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main Return key and the keypad's Enter as two keys. Both finish the entry
        // and are consumed, so the line edit does not see them.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EditKeyDown(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPenManagerForm::closeEvent(QCloseEvent* event)
{
    hide();
    QWidget::closeEvent(event);
}

void TPenManagerForm::reportNoMemory(const char* method, int line)
{
    // The log entry, with the method and line the caller passed, is written before the message is
    // shown.
    WriteErrorLog(ErrNoMemory, QStringLiteral("Dezudez\\PenManager"), QString::fromLatin1(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
}
