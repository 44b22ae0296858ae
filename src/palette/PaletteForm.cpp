/*
 * Builds and runs the palette window: the colour grid, its swatches, a toolbar and the panels that
 * open below it. Grid events update the swatches and the open panel, then go out through optional
 * callbacks; ApplyPaletteChange carries changed colours on to the canvas and the pen. Document
 * windows reach the window through a global hook, which forwards to the one current form.
 * EditUndoPushed, ColorChanged, ColorUntouched and toolHoldsStep_ are shared by these paths and
 * decide when an undo step is recorded, what is refreshed and which commands may run.
 */
#include "palette/PaletteForm.h"

#include "colour/Palette.h"
#include "colour_controls/ColorLibrary_F.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/SelectorGlyphs.h"
#include "colour_controls/UserColor_F.h"
#include "colour_controls/VQHLS.h"
#include "foundation/Configuration.h"
#include "foundation/Pgauge.h"
#include "foundation/ProgramFont.h"
#include "palette/ColorChart_F.h"
#include "palette/KShape.h"
#include "palette/PaletteGlyphs.h"
#include "palette/PaletteCanvas.h"
#include "palette/PaletteLinks.h"
#include "tools/ToolButtonGlyphs.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QTableWidget>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <vector>

// Set as one of the last acts of the constructor and cleared by the destructor of the same window,
// so code that uses it has to test for null.
TPaletteForm* PaletteForm = nullptr;

namespace {

// Items of the "Palette" section.
enum PaletteText {
    // Each value is the item number handed to Strings.GetString, so a new entry takes its number
    // from the language texts and not from its place in this list.
    TxtCaption = 0,
    TxtColorGuideHint = 1,
    TxtToLibrary = 18,
    TxtCMY = 19,
    TxtHLS = 20,
    TxtLibraryHint = 21,
    TxtChartHint = 22,
    TxtProtectHint = 23,
    TxtUndoHint = 24,
    TxtToPantone = 26,
    TxtRearrangeHint = 27,
    TxtRGB = 29,
    TxtToLibraryHint = 30,
    TxtToPantoneHint = 31,
};

// Items of the "Common" section.
enum CommonText {
    // These numbers index CommonStrings, a separate table: the same number means another text
    // there than in the palette section.
    CmnOK = 7,
    CmnNewHint = 11,
    CmnAllHint = 12,
    CmnOneOnHint = 13,
    CmnOneHint = 14,
    CmnDeleteOnHint = 15,
    CmnDeleteHint = 16,
    CmnFileHint = 36,
    CmnBeforeHint = 57,
};

constexpr int ButtonSize = 22;
// The toolbar buttons start at y 2 and are 22 high, so they end at 24 and leave two pixels above
// the grid.
constexpr int GridTop = 26;
constexpr int SwatchLeft = 156;
constexpr int SwatchWidth = 50;
// The swatches while no design is open.
constexpr uint32_t EmptySwatchColour = 0xFFFFFF;

// Makes an icon-only button of the fixed toolbar size. The parent owns it through Qt's object
// tree, so nothing here deletes it; the caller still has to place it, since only its size is set.
QToolButton* toolButton(QWidget* parent, const char* name, bool checkable, const QIcon& glyph)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    button->setIcon(glyph);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->resize(ButtonSize, ButtonSize);
    return button;
}

QString number(int value)
{
    return QString::number(value);
}

// What the document windows ask of the palette window.
class TPaletteFormHook : public TPaletteWindowHook {
public:
    void SetPalette(TPalette* palette) override
    {
        if (PaletteForm)
            PaletteForm->SetPalette(palette);
    }
    void UpdateForBitDepth(int bitsPerPixel) override
    {
        if (PaletteForm)
            PaletteForm->UpdateForBitDepth(bitsPerPixel);
    }
    void NewDesignWindow() override
    {
        // The flag stays set until the first mouse press on the colour grid clears it.
        if (PaletteForm)
            PaletteForm->ColorUntouched = true;
    }
    void DesignChanged() override
    {
        if (PaletteForm)
            PaletteForm->RecountShares();
    }
    void SetProtectEnabled(bool enabled) override
    {
        if (PaletteForm)
            PaletteForm->sbProtect->setEnabled(enabled);
    }
    // No canvas is left: the window is closed down until the next one.
    void Disable() override
    {
        if (!PaletteForm)
            return;
        // The panels are closed while the window is still enabled. SetPalette enables the window
        // again once it is given a palette.
        PaletteForm->ClosePanels();
        PaletteForm->setEnabled(false);
    }
};

// One static object serves as the hook and outlives the window. Its methods go through the
// PaletteForm pointer and do nothing while that is null.
TPaletteFormHook paletteFormHook;

} // namespace

// The order of the steps matters: the build methods create the widgets that setTexts and
// connectEvents then dereference, and the strings are loaded before setTexts reads them. The
// globals are set last, so a document window cannot reach a half-built palette window.
TPaletteForm::TPaletteForm(QWidget* owner) : TPaletteWindowBase(owner)
{
    setObjectName(QStringLiteral("PaletteForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Palette"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Palette"));
    buildToolbar();
    buildSwatches();
    buildEditorPanel();
    buildProtectPanel();
    buildLibraryPanel();
    // The frame's dialog runner where there is a frame, so its dialogs are
    // run (and answered in tests) in one place.
    ExecModal = [](QDialog& dialog) { return MainForm && MainForm->ExecModal ? MainForm->ExecModal(dialog) : dialog.exec(); };
    Timer300 = new QTimer(this);
    Timer300->setObjectName(QStringLiteral("Timer300"));
    Timer300->setInterval(300);
    ApplyFont();
    setTexts();
    connectEvents();
    FormCreate();
    PaletteForm = this;
    PaletteWindowHook = &paletteFormHook;
    PaletteWindowChoice = this;
}

TPaletteForm::~TPaletteForm()
{
    ClearColorUndo();
    // The globals are cleared only while they still point at this window or its hook. If a newer
    // window has taken them over, destroying the older one must not cut the newer one off.
    if (PaletteForm == this) {
        PaletteForm = nullptr;
        if (PaletteWindowHook == &paletteFormHook)
            PaletteWindowHook = nullptr;
    }
    if (PaletteWindowChoice == this)
        PaletteWindowChoice = nullptr;
}

// Puts the window into its folded state with no panel open. With EditUndoPushed false, the next
// colour edit records an undo step of its own.
void TPaletteForm::FormCreate()
{
    collapse();
    OpenPanel = OpenNone;
    EditorOpen = false;
    EditUndoPushed = false;
    UndoRunning = false;
    ColorChanged = false;
    EditArmed = true;
    ColorUntouched = true;
}

void TPaletteForm::buildToolbar()
{
    sbCMYHLS = toolButton(this, "sbCMYHLS", true, PaletteGlyph(TPaletteGlyph::Editor));
    sbLibrary = toolButton(this, "sbLibrary", true, PaletteGlyph(TPaletteGlyph::Library));
    sbFile = toolButton(this, "sbFile", true, PaletteGlyph(TPaletteGlyph::File));
    sbChart = toolButton(this, "sbChart", true, PaletteGlyph(TPaletteGlyph::Chart));
    // The chart shows in its own window; without one the button would only
    // stay down.
    sbChart->setEnabled(ColorChartForm != nullptr);
    sbProtect = toolButton(this, "sbProtect", true, PaletteGlyph(TPaletteGlyph::Protect));
    sbRearrange = toolButton(this, "sbRearrange", false, PaletteGlyph(TPaletteGlyph::Rearrange));
    // This button already exists as sbColorUndo and is taken over, not created, so both names mean
    // the same widget. It therefore gets by hand the look that toolButton gives the others, and it
    // starts disabled.
    sbUndo = sbColorUndo;
    sbUndo->setParent(this);
    sbUndo->setObjectName(QStringLiteral("sbUndo"));
    sbUndo->setAutoRaise(true);
    sbUndo->setIcon(ToolButtonGlyph(TToolTag::sbUndo));
    sbUndo->setToolButtonStyle(Qt::ToolButtonIconOnly);
    sbUndo->resize(ButtonSize, ButtonSize);
    sbUndo->setEnabled(false);
    // Each button advances the position by 25, so the seven start at 2, 27, 52 and so on up to
    // 152, and the last one ends at 174.
    int left = 2;
    for (QToolButton* b : { sbCMYHLS, sbLibrary, sbFile, sbChart, sbProtect, sbRearrange, sbUndo }) {
        b->move(left, 2);
        left += ButtonSize + 3;
    }
    SpeedButtonExit = toolButton(this, "SpeedButtonExit", false, QIcon());
    // The exit strip spans the whole width and ends at CollapsedBottom. The grid's height in
    // buildSwatches subtracts the same strip, so the two places have to change together.
    SpeedButtonExit->setGeometry(0, CollapsedBottom - ExitButtonHeight, FormWidth, ExitButtonHeight);
    SetExitGlyph(1);
}

void TPaletteForm::buildSwatches()
{
    // The grid widget exists before this call and is only adopted and placed here. Its bottom ends
    // two pixels above the exit strip and its right edge at 152, four pixels before the swatches.
    DIB256Palette->setParent(this);
    DIB256Palette->setGeometry(2, GridTop, SwatchLeft - 6, CollapsedBottom - ExitButtonHeight - GridTop - 2);
    DIB256Palette->setAcceptDrops(true);
    // Drags and drops of library colours reach the window through this filter; the grid itself
    // gets no drop code here.
    DIB256Palette->installEventFilter(this);
    FGColor = new TKShape(this);
    FGColor->setObjectName(QStringLiteral("FGColor"));
    FGColor->setGeometry(SwatchLeft, GridTop, SwatchWidth, 32);
    // The count of colours in use at the bottom right, the choice at the top left.
    FGColor->SetTextX1(SwatchWidth - 2);
    // The geometry has to be set before these two calls, which check against the current size: at
    // width 50, 48 is the largest x accepted, and TextLeft then pulls the number in from the right
    // edge. For a font 14 high y is 32 - 14 - 1 = 17. A font of 31 or more gives 0 or less, which
    // is refused, and y keeps its default.
    FGColor->SetTextY1(32 - QFontMetrics(FGColor->font()).height() - 1);
    BGColor = new TKShape(this);
    BGColor->setObjectName(QStringLiteral("BGColor"));
    BGColor->setGeometry(SwatchLeft, GridTop + 34, SwatchWidth, 26);
    CursorColor = new TKShape(this);
    CursorColor->setObjectName(QStringLiteral("CursorColor"));
    CursorColor->setGeometry(SwatchLeft, GridTop + 62, SwatchWidth, 32);
}

// Builds the colour editor with its three modes stacked. PanelCMY, PanelRGB and PanelHLS share one
// rectangle, and the two number panels share another, so at most one of each group may be visible.
// The CMY/HLS number panel is left unhidden inside the hidden editor.
void TPaletteForm::buildEditorPanel()
{
    pnCMYHLS = new QFrame(this);
    pnCMYHLS->setObjectName(QStringLiteral("pnCMYHLS"));
    pnCMYHLS->setGeometry(0, PanelTop, FormWidth, 152);
    lbColorName = new QLabel(pnCMYHLS);
    lbColorName->setObjectName(QStringLiteral("lbColorName"));
    lbColorName->setGeometry(4, 2, FormWidth - 8, 16);
    ShapeColor = new TKShape(pnCMYHLS);
    ShapeColor->setObjectName(QStringLiteral("ShapeColor"));
    ShapeColor->setGeometry(4, 20, 40, 24);
    ShapeOriginColor = new TKShape(pnCMYHLS);
    ShapeOriginColor->setObjectName(QStringLiteral("ShapeOriginColor"));
    ShapeOriginColor->setGeometry(46, 20, 40, 24);
    popmenuCMYHLS = new QMenu(pnCMYHLS);
    popmenuCMYHLS->setObjectName(QStringLiteral("popmenuCMYHLS"));
    menuitemCMY = popmenuCMYHLS->addAction(QStringLiteral("CMY"));
    menuitemCMY->setObjectName(QStringLiteral("menuitemCMY"));
    menuitemHLS = popmenuCMYHLS->addAction(QStringLiteral("HLS"));
    menuitemHLS->setObjectName(QStringLiteral("menuitemHLS"));
    menuitemRGB = popmenuCMYHLS->addAction(QStringLiteral("RGB"));
    menuitemRGB->setObjectName(QStringLiteral("menuitemRGB"));
    // The items are checkable but not grouped, so Qt does not uncheck the others when one is
    // chosen; the code that switches modes has to keep the marks in step.
    for (QAction* item : { menuitemCMY, menuitemHLS, menuitemRGB })
        item->setCheckable(true);
    rzmenubtCMYHLS = new QToolButton(pnCMYHLS);
    rzmenubtCMYHLS->setObjectName(QStringLiteral("rzmenubtCMYHLS"));
    rzmenubtCMYHLS->setMenu(popmenuCMYHLS);
    rzmenubtCMYHLS->setPopupMode(QToolButton::InstantPopup);
    rzmenubtCMYHLS->setGeometry(126, 20, 80, 24);

    // Takes the addresses of the gauge members and fills them in, so each member is valid only
    // after the call that lists it. That is why the object names are set afterwards.
    auto gaugePanel = [&](const char* name, std::initializer_list<std::pair<VQGauge**, QColor>> gauges) {
        auto* panel = new QFrame(pnCMYHLS);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setGeometry(4, 48, 118, 70);
        int left = 6;
        for (const auto& [slot, colour] : gauges) {
            auto* gauge = new VQGauge(panel);
            gauge->SetKind(VQGauge::gkVerticalBar);
            gauge->SetMinValue(0);
            gauge->SetMaxValue(255);
            gauge->SetForeColor(colour);
            gauge->SetShowText(false);
            gauge->setGeometry(left, 2, 24, 66);
            // The filter turns mouse presses, moves and releases on the bar into GaugeMouse calls.
            gauge->installEventFilter(this);
            // The bars start at 6, 44 and 82; the last ends at 106 within the panel's 118.
            left += 38;
            *slot = gauge;
        }
        panel->hide();
        return panel;
    };
    PanelCMY = gaugePanel("PanelCMY", { { &PGaugeCyan, Qt::cyan }, { &PGaugeMagenta, Qt::magenta },
                                          { &PGaugeYellow, Qt::yellow } });
    PGaugeCyan->setObjectName(QStringLiteral("PGaugeCyan"));
    PGaugeMagenta->setObjectName(QStringLiteral("PGaugeMagenta"));
    PGaugeYellow->setObjectName(QStringLiteral("PGaugeYellow"));
    PanelRGB = gaugePanel("PanelRGB", { { &PGaugeRed, Qt::red }, { &PGaugeGreen, QColor(0, 128, 0) },
                                          { &PGaugeBlue, Qt::blue } });
    PGaugeRed->setObjectName(QStringLiteral("PGaugeRed"));
    PGaugeGreen->setObjectName(QStringLiteral("PGaugeGreen"));
    PGaugeBlue->setObjectName(QStringLiteral("PGaugeBlue"));
    PanelHLS = new QFrame(pnCMYHLS);
    PanelHLS->setObjectName(QStringLiteral("PanelHLS"));
    PanelHLS->setGeometry(4, 48, 118, 70);
    PHLS = new VQHLS(PanelHLS);
    PHLS->setObjectName(QStringLiteral("PHLS"));
    PHLS->setGeometry(0, 0, 118, 70);
    PHLS->SetHLSKind(TKindHLS::Union);
    PanelHLS->hide();

    // Three number boxes with a one-letter label each: the CMY/HLS boxes'
    // labels change with the mode, the RGB ones are fixed.
    struct SpinRow {
        // Receives the new box, so the member it points to can be used once spinPanel returns.
        QSpinBox** slot;
        const char* name;
        QLabel** label;  // null: the fixed caption
        const char* caption;
    };
    auto spinPanel = [&](const char* name, std::initializer_list<SpinRow> rows) {
        auto* panel = new QFrame(pnCMYHLS);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setGeometry(126, 48, 80, 70);
        int top = 2;
        for (const SpinRow& row : rows) {
            auto* label = new QLabel(panel);
            label->setGeometry(0, top + 2, 16, 18);
            // A row with a label slot hands its label out, to be renamed with the mode; a row
            // without one gets its caption here for good. A row therefore needs one or the other,
            // since a null caption is read only when the slot is null too.
            if (row.label)
                *row.label = label;
            else
                label->setText(QString::fromLatin1(row.caption));
            auto* spin = new QSpinBox(panel);
            spin->setObjectName(QString::fromLatin1(row.name));
            spin->setRange(0, 255);
            spin->setGeometry(18, top, 60, 22);
            spin->installEventFilter(this);
            *row.slot = spin;
            // Rows start at 2, 25 and 48. The third box ends at 48 + 22 = 70, exactly the panel's
            // height, so a fourth row would need a taller panel.
            top += 23;
        }
        return panel;
    };
    rzpnlEditCmyHls = spinPanel("rzpnlEditCmyHls",
        { { &rzSpinEditA, "rzSpinEditA", &LabelA, nullptr }, { &rzSpinEditB, "rzSpinEditB", &LabelB, nullptr },
            { &rzSpinEditC, "rzSpinEditC", &LabelC, nullptr } });
    rzpnlEditRgb = spinPanel("rzpnlEditRgb",
        { { &rzSpinEditRed, "rzSpinEditRed", nullptr, "R" }, { &rzSpinEditGreen, "rzSpinEditGreen", nullptr, "G" },
            { &rzSpinEditBlue, "rzSpinEditBlue", nullptr, "B" } });
    rzpnlEditRgb->hide();

    rzbtToLibrary = new QPushButton(pnCMYHLS);
    rzbtToLibrary->setObjectName(QStringLiteral("rzbtToLibrary"));
    rzbtToLibrary->setGeometry(4, 122, 100, 26);
    rzbtToPantone = new QPushButton(pnCMYHLS);
    rzbtToPantone->setObjectName(QStringLiteral("rzbtToPantone"));
    rzbtToPantone->setGeometry(106, 122, 100, 26);
    pnCMYHLS->hide();
}

void TPaletteForm::buildProtectPanel()
{
    PanelProtect = new QFrame(this);
    PanelProtect->setObjectName(QStringLiteral("PanelProtect"));
    PanelProtect->setGeometry(0, PanelTop, FormWidth, 118);
    ColorSelectorProtect = new TColorSelector(PanelProtect);
    ColorSelectorProtect->setObjectName(QStringLiteral("ColorSelectorProtect"));
    ColorSelectorProtect->setGeometry(4, 4, FormWidth - 8, 80);
    SpeedButtonProtectNew = toolButton(PanelProtect, "SpeedButtonProtectNew", false, SelectorGlyph(TSelectorGlyph::New));
    SpeedButtonProtectAll = toolButton(PanelProtect, "SpeedButtonProtectAll", false, SelectorGlyph(TSelectorGlyph::All));
    SpeedButtonProtectOne = toolButton(PanelProtect, "SpeedButtonProtectOne", true, SelectorGlyph(TSelectorGlyph::Block));
    SpeedButtonProtectDelete = toolButton(PanelProtect, "SpeedButtonProtectDelete", true, SelectorGlyph(TSelectorGlyph::Insert));
    SpeedButtonProtectBefore = toolButton(PanelProtect, "SpeedButtonProtectBefore", false, SelectorGlyph(TSelectorGlyph::Before));
    int left = 4;
    for (QToolButton* b : { SpeedButtonProtectNew, SpeedButtonProtectAll, SpeedButtonProtectOne,
             SpeedButtonProtectDelete, SpeedButtonProtectBefore }) {
        // The five buttons start at 4, 32, 60, 88 and 116; the last ends at 142, eight pixels
        // before the OK button.
        b->setGeometry(left, 88, 26, ButtonSize);
        left += 28;
    }
    rzbtProtect = new QPushButton(QStringLiteral("O.K"), PanelProtect);
    rzbtProtect->setObjectName(QStringLiteral("rzbtProtect"));
    rzbtProtect->setGeometry(150, 87, 56, 26);
    PanelProtect->setEnabled(false);
    PanelProtect->hide();
}

void TPaletteForm::setTexts()
{
    auto text = [&](int i) { return Strings.GetString(i); };
    auto common = [&](int i) { return CommonStrings.GetString(i); };
    // An empty caption keeps the title given in the constructor.
    if (!text(TxtCaption).isEmpty())
        setWindowTitle(text(TxtCaption));
    menuitemCMY->setText(text(TxtCMY));
    menuitemHLS->setText(text(TxtHLS));
    menuitemRGB->setText(text(TxtRGB));
    sbCMYHLS->setToolTip(text(TxtCMY) + u'/' + text(TxtHLS) + u'/' + text(TxtRGB));
    sbLibrary->setToolTip(text(TxtLibraryHint));
    sbFile->setToolTip(common(CmnFileHint));
    sbChart->setToolTip(text(TxtChartHint));
    sbProtect->setToolTip(text(TxtProtectHint));
    sbUndo->setToolTip(text(TxtUndoHint));
    sbRearrange->setToolTip(text(TxtRearrangeHint));
    rzbtToLibrary->setText(text(TxtToLibrary));
    rzbtToLibrary->setToolTip(text(TxtToLibraryHint));
    rzbtToPantone->setText(text(TxtToPantone));
    rzbtToPantone->setToolTip(text(TxtToPantoneHint));
    setLibraryTexts();
    SpeedButtonProtectNew->setToolTip(common(CmnNewHint));
    SpeedButtonProtectAll->setToolTip(common(CmnAllHint));
    SpeedButtonProtectOne->setToolTip(common(CmnOneHint));
    SpeedButtonProtectDelete->setToolTip(common(CmnDeleteHint));
    SpeedButtonProtectBefore->setToolTip(common(CmnBeforeHint));
}

// Wires the widgets to the handlers. Each connection names this window as its context, so Qt drops
// it when the window goes; the handlers run in the order in which their signals arrive and share
// the window's flags.
void TPaletteForm::connectEvents()
{
    connect(sbCMYHLS, &QToolButton::clicked, this, [this] { sbCMYHLSClick(); });
    connect(sbLibrary, &QToolButton::clicked, this, [this] { sbLibraryClick(); });
    connectLibraryPanel();
    connect(sbFile, &QToolButton::clicked, this, [this] { sbFileClick(); });
    connect(sbChart, &QToolButton::clicked, this, [this] { sbChartClick(); });
    connect(sbProtect, &QToolButton::clicked, this, [this] { sbProtectClick(); });
    connect(sbRearrange, &QToolButton::clicked, this, [this] { sbRearrangeClick(); });
    connect(sbUndo, &QToolButton::clicked, this, [this] { sbUndoClick(); });
    connect(SpeedButtonExit, &QToolButton::clicked, this, [this] { SpeedButtonExitClick(); });

    connect(SpeedButtonProtectNew, &QToolButton::clicked, this, [this] { SpeedButtonProtectNewClick(); });
    connect(SpeedButtonProtectAll, &QToolButton::clicked, this, [this] { SpeedButtonProtectAllClick(); });
    connect(SpeedButtonProtectOne, &QToolButton::clicked, this, [this] { SpeedButtonProtectOneClick(); });
    connect(SpeedButtonProtectDelete, &QToolButton::clicked, this, [this] { SpeedButtonProtectDeleteClick(); });
    connect(SpeedButtonProtectBefore, &QToolButton::clicked, this, [this] { SpeedButtonProtectBeforeClick(); });
    connect(rzbtProtect, &QPushButton::clicked, this, [this] { rzbtProtectClick(); });

    connect(menuitemCMY, &QAction::triggered, this, [this] { ShowCMYEditor(); });
    connect(menuitemHLS, &QAction::triggered, this, [this] { ShowHLSEditor(); });
    connect(menuitemRGB, &QAction::triggered, this, [this] { ShowRGBEditor(); });
    connect(rzbtToLibrary, &QPushButton::clicked, this, [this] { rzbtToLibraryClick(); });
    connect(rzbtToPantone, &QPushButton::clicked, this, [this] { rzbtToPantoneClick(); });
    connect(ShapeOriginColor, &TKShape::Clicked, this, [this] { ShapeOriginColorMouseDown(); });
    // Qt emits valueChanged for values set by code as well as typed ones, so SpinEditChange and
    // RGBSpinEditChange also run when an editor is being filled. The captured i says which of the
    // three boxes changed.
    const QSpinBox* abc[] = { rzSpinEditA, rzSpinEditB, rzSpinEditC };
    for (int i = 0; i < 3; ++i)
        connect(abc[i], &QSpinBox::valueChanged, this, [this, i] { SpinEditChange(i); });
    const QSpinBox* rgb[] = { rzSpinEditRed, rzSpinEditGreen, rzSpinEditBlue };
    for (int i = 0; i < 3; ++i)
        connect(rgb[i], &QSpinBox::valueChanged, this, [this, i] { RGBSpinEditChange(i); });
    // One callback serves hue, lightness and saturation, so PHLSChange is not told which of them
    // moved. These are assigned functions, not signals; the control is a descendant of this window
    // and so does not outlive the captured pointer.
    auto hls = [this](QObject*) { PHLSChange(); };
    PHLS->OnHueChange = hls;
    PHLS->OnLigChange = hls;
    PHLS->OnSatChange = hls;

    connect(DIB256Palette, &TDIB256Palette::OnChoiceIndexChange, this, [this] { DIB256PaletteChoiceIndexChange(); });
    connect(DIB256Palette, &TDIB256Palette::OnColorChange, this, [this] { DIB256PaletteColorChange(); });
    connect(DIB256Palette, &TDIB256Palette::OnCursorIndexChange, this, [this] { DIB256PaletteCursorIndexChange(); });
    connect(DIB256Palette, &TDIB256Palette::OnUseColorChange, this, [this] { DIB256PaletteUseColorChange(); });
    connect(DIB256Palette, &TDIB256Palette::OnMouseDown, this, [this](TDIB256Palette*, QMouseEvent* event) {
        // The position is relative to the grid, which is the coordinate system MouseCoord is given
        // later.
        const QPoint at = event->position().toPoint();
        DIB256PaletteMouseDown(event->button(), at.x(), at.y());
    });
    connect(DIB256Palette, &TDIB256Palette::OnDblClick, this, [this] { DIB256PaletteDblClick(); });
    connect(BGColor, &TKShape::Clicked, this, [this] { BGColorClick(); });
    connect(BGColor, &TKShape::MouseMoved, this, [this] { BGColorMouseMove(); });
    connect(BGColor, &TKShape::DoubleClicked, this, [this] { BGColorDblClick(); });
}

void TPaletteForm::ApplyFont()
{
    ApplyProgramFont(this);
    for (QWidget* gauge : { static_cast<QWidget*>(PGaugeCyan), static_cast<QWidget*>(PGaugeMagenta),
             static_cast<QWidget*>(PGaugeYellow) })
        ApplyProgramFont(gauge);
}

// ---- palette and canvas ----------------------------------------------------------

bool TPaletteForm::canvasIsEightBit() const
{
    // Without a canvas or an image the depth is 0, so the answer is false and callers need no
    // extra check.
    return CanvasBitsPerPixel() == 8;
}

uint32_t TPaletteForm::entryColorRef(int index) const
{
    const TPalette* palette = DIB256Palette->GetPalette();
    // Without a palette the result is 0, which a swatch shows as black.
    return palette ? palette->GetColorRef(index) : 0;
}

void TPaletteForm::SetPalette(TPalette* palette)
{
    // The colour undo list holds entries of the palette shown until now;
    // written into another one (another design's, a colour way's) they
    // would overwrite its colours with no step to take them back.
    const bool another = palette != DIB256Palette->GetPalette();
    // The comparison has to be made before the grid takes the new pointer. Afterwards the two
    // would be equal, and neither this clearing nor the recount below would run.
    if (another)
        ClearColorUndo();
    if (!palette)
        ClosePanel();
    else
        setEnabled(true);
    DIB256Palette->SetPalette(palette);
    if (another)
        RecountShares();
    if (!palette) {
        // No design is left: the swatches let go of the last one's colours
        // and numbers.
        for (TKShape* swatch : { FGColor, BGColor, CursorColor }) {
            swatch->SetBrushColor(EmptySwatchColour);
            // An empty text passes the swatch's width check, so the old number really goes away,
            // provided the font is lower than the swatch.
            swatch->SetText(QString());
        }
        FGColor->SetText1(QString());
        return;
    }
    // The palette comes from outside the editor (an undo or redo, another
    // design): an open editor shows the chosen entry as it is now, and the
    // next edit records a step of its own.
    EditUndoPushed = false;
    reloadOpenEditor();
}

// Counted once the command that changed the design has ended (a step is
// recorded before its pixels are written), and once for many changes.
void TPaletteForm::RecountShares()
{
    // A request made while one is waiting is dropped: ten changes within one command lead to a
    // single count.
    if (sharesPending_)
        return;
    sharesPending_ = true;
    // A zero timer fires when control returns to the event loop, and not at all if this window is
    // destroyed first. The flag is cleared before the count, so a change made during it can ask
    // for another. The image is fetched then, not now, so the count sees whichever one is current
    // at that time.
    QTimer::singleShot(0, this, [this] {
        sharesPending_ = false;
        if (ColorLibraryForm)
            ColorLibraryForm->RecountShares(CanvasImage());
    });
}

void TPaletteForm::UpdateForBitDepth(int bitsPerPixel)
{
    // The library and file panels stay open across a change of depth; other panels are closed.
    if (OpenPanel != OpenLibrary && OpenPanel != OpenFile)
        ClosePanel();
    sbProtect->setEnabled(bitsPerPixel == 8);
    // Rearranging needs an 8-bit image and also no tool that holds an undo step open, since a
    // reorder would cut into that step.
    sbRearrange->setEnabled(bitsPerPixel == 8 && !toolHoldsStep_);
}

void TPaletteForm::ResetChoiceColor()
{
    // The grid choice, the use colour and the pen are set to the same entry, so they agree
    // afterwards. Entry 2 is the one the swatches call number 1, because they show the index minus
    // one; entry 1 is the background.
    DIB256Palette->SetChoiceIndex(2);
    DIB256Palette->SetUseColor(2);
    PaletteLinks().SetPenColor(2);
}

void TPaletteForm::ChoiceColorChanged(int index)
{
    // The name label sits in the editor panel, so it is refreshed only while the editor button is
    // down.
    if (sbCMYHLS->isChecked())
        ShowColorName(index);
}

// Carries the grid's colours to whatever shows them: first the colour way editor or the layered
// view, then the image views, the pen and the repeat. On an early return ColorChanged stays set,
// so a change made without an 8-bit canvas is still pending at the next call.
void TPaletteForm::ApplyPaletteChange()
{
    TMainImageForm* canvas = ActiveCanvas();
    if (!canvas || !canvasIsEightBit())
        return;
    TPaletteWindowLinks& links = PaletteLinks();
    if (links.ColorWayEditorOpen()) {
        // The table starts as zeros, so without a palette the editor is given black for each entry
        // and no stray memory.
        uint32_t colors[TPalette::EntryCount] {};
        if (const TPalette* palette = DIB256Palette->GetPalette())
            palette->GetRGBQuads(colors, TPalette::EntryCount);
        links.ColorWayColorChange(DIB256Palette->GetChoiceIndex(), colors);
    } else if (ColorChanged) {
        // Skipped when no colour has changed since the last run; the refreshes below happen either
        // way.
        CanvasChangeUseColor(DIB256Palette->GetChoiceIndex());
    }
    RefreshImageViews();
    links.SetPenPalette(canvas->Palette.get());
    // The repeat is redrawn only when it belongs to the current layer, and after the views and the
    // pen have the new colours.
    if (CanvasRepeatOnCurrentLayer())
        CanvasDrawRepeat(false, false, false);
    ColorChanged = false;
}

// ---- palette events ---------------------------------------------------------------

void TPaletteForm::refreshFGColor()
{
    const int choice = DIB256Palette->GetChoiceIndex();
    // Choices 0 and 1 both show the background colour of entry 1. The numbers are the index minus
    // one, so choice 5 reads 4, choice 1 reads 0 and choice 0 reads -1.
    FGColor->SetBrushColor(choice < 2 ? entryColorRef(1) : entryColorRef(choice));
    FGColor->SetText(number(choice - 1));
    FGColor->SetText1(number(DIB256Palette->GetUseColor() - 1));
}

void TPaletteForm::DIB256PaletteChoiceIndexChange()
{
    const int index = DIB256Palette->GetChoiceIndex();
    // Choosing an entry changes nothing; the first edit of it records the step.
    EditUndoPushed = false;
    // The new choice goes to the open panel, which alone decides what it means there: an editor
    // loads the colour, the library looks it up, the chart selects it and the protect panel
    // collects it.
    switch (OpenPanel) {
    case OpenCMY:
    case OpenHLS:
    case OpenRGB:
        reloadOpenEditor();
        break;
    case OpenLibrary:
        if (LibraryKind == LibraryNone && ColorLibraryForm && ColorLibraryForm->StringGrid) {
            // Grid rows match palette indexes one to one, and the current column is kept so that
            // the table does not jump sideways.
            ColorLibraryForm->StringGrid->setCurrentCell(index, ColorLibraryForm->StringGrid->currentColumn());
            ColorLibraryForm->StringGrid->viewport()->update();
        }
        // Tested apart from the table above, so with the finder page in front a single choice can
        // both move the row and start a search.
        if (PageControlLibrary->currentWidget() == TabSheetLibraryFinder)
            FindInLibrary(index);
        break;
    case OpenChart:
        if (ColorChartForm)
            ColorChartForm->SelectColor(index);
        break;
    case OpenProtect:
        // While this panel is open each change of choice adds an entry to the protected list;
        // there is no separate button press.
        ColorSelectorProtect->AddColor(index);
        break;
    default:
        break;
    }
    refreshFGColor();
    // The keyboard goes back to the text tool only with no panel open. With one open, this would
    // take the focus from the field the user is typing in.
    if (OpenPanel == OpenNone && PaletteLinks().ActiveToolId() == ToolIdText)
        PaletteLinks().FocusTextEdit();
}

void TPaletteForm::DIB256PaletteColorChange()
{
    // Both swatches are refreshed whichever entry changed. That costs little, as a swatch given
    // the colour it already has returns without a repaint.
    BGColor->SetBrushColor(entryColorRef(1));
    refreshFGColor();
    // Set before the callback, so a handler that calls ApplyPaletteChange finds it and passes the
    // colour on.
    ColorChanged = true;
    if (OnPaletteColorChanged)
        OnPaletteColorChanged(this);
}

void TPaletteForm::DIB256PaletteCursorIndexChange()
{
    // At other depths the swatch keeps its last colour and number, but the callback below still
    // runs.
    if (canvasIsEightBit()) {
        const int cursor = DIB256Palette->GetCursorIndex();
        CursorColor->SetBrushColor(entryColorRef(cursor));
        CursorColor->SetText(number(cursor - 1));
    }
    if (OnCursorColorChanged)
        OnCursorColorChanged(this);
}

void TPaletteForm::DIB256PaletteUseColorChange()
{
    FGColor->SetText1(number(DIB256Palette->GetUseColor() - 1));
}

void TPaletteForm::setUseColorOf(int index)
{
    // The canvas palette and the one in the grid can be two different objects, so both are told.
    // When they are the same object the second call just repeats the value.
    if (TPalette* canvasPalette = CanvasPalette())
        canvasPalette->SetUseColor(uint16_t(index));
    if (TPalette* shown = DIB256Palette->GetPalette())
        shown->SetUseColor(uint16_t(index));
    FGColor->SetText1(number(index - 1));
}

void TPaletteForm::DIB256PaletteMouseDown(Qt::MouseButton button, int x, int y)
{
    const int index = DIB256Palette->MouseCoord(x, y);
    TPaletteWindowLinks& links = PaletteLinks();
    // A right press sets the use colour only when the canvas is not 8-bit; a left press reports a
    // choice at any depth. The rest of the method runs for either button unless it tests for one.
    if (button == Qt::RightButton && ActiveCanvas() && CanvasBitsPerPixel() != 8)
        setUseColorOf(index);
    if (button == Qt::LeftButton && OnChoiceColorChanged)
        OnChoiceColorChanged(index);
    ColorUntouched = false;
    const int tool = links.ActiveToolId();
    // The vector tool takes the colour only while shortcuts are suspended. Since the test is part
    // of the condition, the combo branch is still checked otherwise, though its tool id then does
    // not match.
    if (tool == ToolIdVector && links.ShortcutsSuspended())
        links.VectorColorChanged();
    else if (tool == ToolIdColorCombo && button == Qt::LeftButton)
        links.StartComboDrag();
    links.UpdateKasuriPenImage();
    // The mask drops the top byte of the quad, so the pattern maker gets just the 24 colour bits.
    if (tool == ToolIdMapping3D)
        if (const TPalette* palette = CanvasPalette())
            links.MakeOneColorPattern(palette->GetColorData(index).GetRGBQuad() & 0xFFFFFF);
}

void TPaletteForm::DIB256PaletteDblClick()
{
    const int cursor = DIB256Palette->GetCursorIndex();
    // A double click adds a colour only on a cell at or past the count. With 10 colours, cells 0
    // to 9 are in use and cell 10 qualifies. While a tool holds a step open nothing is added, as
    // the new step would fall inside it.
    if (DIB256Palette->GetPalette() && cursor >= DIB256Palette->GetColorCount() && !toolHoldsStep_) {
        // The new black entry and the use colour are one step of the design.
        saveCanvasPaletteStep();
        // The count doubles as the first free index, so with 10 colours entry 10 becomes black.
        // The test above keeps the count no higher than the cursor's index.
        DIB256Palette->SetNormal(uint8_t(DIB256Palette->GetColorCount()), 0, 0, 0);
        if (OnChoiceColorChanged)
            OnChoiceColorChanged(cursor);
        setUseColorOf(cursor);
    }
    if (PaletteLinks().ActiveToolId() == ToolIdVector)
        PaletteLinks().VectorColorHandOff();
}

void TPaletteForm::BGColorClick()
{
    // The background swatch stands for entry 1, so a click takes the same two steps as a choice in
    // the grid: move the choice, then tell the listener.
    DIB256Palette->SetChoiceIndex(1);
    if (OnChoiceColorChanged)
        OnChoiceColorChanged(1);
}

void TPaletteForm::BGColorMouseMove()
{
    // Hovering here counts as the grid cursor resting on entry 1.
    DIB256Palette->SetCursorIndex(1);
}

void TPaletteForm::BGColorDblClick()
{
    if (PaletteLinks().ActiveToolId() == ToolIdVector)
        PaletteLinks().VectorColorHandOff();
}

// Copies library colours into consecutive entries from target on. The entries are gathered first
// because the undo range has to be recorded with its exact length before the first one is
// overwritten.
void TPaletteForm::DropLibraryColors(int target, const QList<int>& entries)
{
    TUserColorLibForm* library = UserColorLibForm;
    if (!library || !DIB256Palette->GetPalette() || toolHoldsStep_)
        return;
    library->DragFlag = 0;
    std::vector<const TColorData*> colours;
    // The run is cut at the last palette index: five colours dropped on the last but one entry
    // fill two. It also ends at the first number the library has no entry for, and the colours
    // before that are still used.
    for (int n = 0; n < entries.size() && target + n <= TDIB256Palette::LastIndex; ++n) {
        const TColorData* entry = library->Entry(entries[n]);
        if (!entry)
            break;
        colours.push_back(entry);
    }
    // Leaves before an undo step is pushed, so a drop without usable colours adds nothing to the
    // undo list.
    if (colours.empty())
        return;
    // The whole drop is one step of the design's undo.
    PushColorUndoRange(target, target + int(colours.size()) - 1);
    for (size_t n = 0; n < colours.size(); ++n)
        DIB256Palette->SetUserColor(uint8_t(target + int(n)), *colours[n]);
    // When the colours written equal those already there, the step just pushed is taken back and
    // the views need no refresh.
    if (DropColorUndoIfUnchanged(int(colours.size())))
        return;
    RefreshImageAndPalette();
}

// Sees the events of the watched widgets before they do. Returning true ends an event here; false,
// or the base class's answer at the end, lets the widget handle it as well.
bool TPaletteForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DIB256Palette) {
        const auto mime = QString::fromLatin1(TUserColorLibForm::DragMimeType);
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // The answer is given again on each move, so the drag cursor shows a refusal as long
            // as a tool holds an undo step.
            drag->setAccepted(UserColorLibForm && !toolHoldsStep_ && drag->mimeData()->hasFormat(mime));
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The open-step test is missing from this condition because DropLibraryColors makes it
            // itself.
            if (!UserColorLibForm || !drop->mimeData()->hasFormat(mime))
                return true;
            QList<int> entries;
            // The data is a list of decimal numbers parted by commas. Parts that are not numbers
            // are passed over, so "3,x,7" gives 3 and 7, and empty data gives an empty list.
            for (const QByteArray& part : drop->mimeData()->data(mime).split(',')) {
                bool ok = false;
                const int n = part.toInt(&ok);
                if (ok)
                    entries << n;
            }
            const QPoint at = drop->position().toPoint();
            DropLibraryColors(DIB256Palette->MouseCoord(at.x(), at.y()), entries);
            drop->acceptProposedAction();
            return true;
        }
        default:
            break;
        }
        return false;
    }
    if (auto* gauge = qobject_cast<VQGauge*>(watched)) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            // GaugeMouse gets 0 for a press, 1 for a move and 2 for a release, with the height
            // measured from the top of the bar. The event ends here, so the gauge does not act on
            // it too.
            const int kind = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseMove ? 1 : 2;
            GaugeMouse(gauge, kind, static_cast<QMouseEvent*>(event)->position().toPoint().y());
            return true;
        }
        return false;
    }
    if (watched == rzedLibrarySearch && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The search's own keys come before any shortcut of the same key.
            if (event->type() == QEvent::ShortcutOverride) {
                // Accepting the override makes Qt deliver the key as an ordinary KeyPress. That
                // second event comes through here again and runs the search, so the search is not
                // started twice.
                event->accept();
                return true;
            }
            rzedLibrarySearchKeyDown(key);
            return true;
        }
    }
    // No return follows: the edit still gets the press and places its cursor, which the release
    // step below relies on.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && event->type() == QEvent::MouseButtonPress) {
        // A click gives this window the keyboard: what is typed next, and
        // keys such as Ctrl+A that the frame also binds, go to the edit.
        edit->activateWindow();
        edit->setFocus(Qt::MouseFocusReason);
    }
    // The whole text is selected once the edit has placed its cursor, so the
    // code typed next fills a masked edit from its first place, wherever the
    // click landed.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && event->type() == QEvent::MouseButtonRelease
        && (edit == rzedLibrarySearch || edit == rzedLocateSearch || edit == rzedLocateFinder))
        edit->selectAll();
    // Selecting the whole value lets the next typed digits replace it. The press then goes on to
    // the base class like other events.
    if (auto* spin = qobject_cast<QSpinBox*>(watched); spin && event->type() == QEvent::MouseButtonPress) {
        spin->selectAll();
        spin->setFocus(Qt::MouseFocusReason);
    }
    return TPaletteWindowBase::eventFilter(watched, event);
}

void TPaletteForm::closeEvent(QCloseEvent* event)
{
    // The close is refused and the window only hidden, so its widgets, its undo list and the
    // globals that point at it stay valid for the next time it is shown. The listener is told
    // after the window is out of sight.
    event->ignore();
    hide();
    if (OnPaletteClosed)
        OnPaletteClosed(this);
}
