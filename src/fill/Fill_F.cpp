// The Fill tool window: construction, the tool protocol, the modes and the
// settings file.
#include "fill/Fill_F.h"

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/SelectorGlyphs.h"
#include "fill/FillGlyphs.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "platform/IniFile.h"
#include "tools/LumActionManager.h"
#include "imaging/VQBitmap.h"
#include "viewer/CaptureData.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Builds the Fill tool's window and keeps the state that tells the tool how to fill. InitForm
// opens a session: it puts the defaults back, looks for a pattern source, reads the settings, then
// hooks into the canvas; CloseTool undoes this and writes the settings. MultiPage and FillMode
// together name the current mode, and the buttons, the popup menu and ExecuteCommand lead to the
// same handlers that set them. Palette picks arrive in ChoiceColorChanged and go either to the
// selector's list or to FillColor and its swatch. Pattern modes need a work area mask, a capture
// or a held library, so their buttons are worked out again when one of these may have changed.
TFillForm* FillForm = nullptr;

namespace {

// Items of the "Fill" section.
enum FillText {
    // The values are item numbers passed to Strings.GetString, so they follow the language file's
    // section and not the order of the controls.
    TxtSingle = 0,
    TxtMulti = 2,
    TxtPattern = 3,
    TxtAirbrush = 6,
    TxtDensity = 7,
    TxtNozzle = 8,
    TxtBeforeDegree = 10,
    TxtExpansion = 11,
    TxtBeforeColor = 12,
    TxtBeforeShape = 13,
    TxtRotate = 14,
    TxtSelectColor = 19,
    TxtAllArea = 20,
    TxtMenuFirst = 21,  // the seven popup items, "S to S" .. "M to Rotate"
};
// Items of the "Common" section.
enum FillCommonText {
    // Numbers for CommonStrings.GetString, a different table from the one FillText indexes; a
    // value used with the wrong table gives a wrong text without an error. Where there is a "Down"
    // twin, it is the tooltip for the pressed state.
    CmnNew = 11,
    CmnAll = 12,
    CmnBlockColorsDown = 13,
    CmnBlockColors = 14,
    CmnInsertColorDown = 15,
    CmnInsertColor = 16,
    CmnRepeat = 32,
    CmnNormal = 43,
    CmnUndoColors = 57,
    CmnHalfDrop1 = 73,
    CmnHalfDrop2 = 74,
};

// The button comes back without a caption or a handler: setTexts fills in words later, and the
// connections are made apart from this. The parent owns it, so the form's pointer is for access
// and must not be deleted.
QToolButton* fillButton(QWidget* parent, const char* name, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// A colour swatch. Its background must be filled automatically, because showColour changes nothing
// but the Window colour of the frame's palette; without the fill the new colour would not be
// painted.
QFrame* fillShape(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Box);
    f->setFixedSize(40, 24);
    f->setAutoFillBackground(true);
    return f;
}

QFrame* fillPanel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QSpinBox* fillSpin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value, since a spin box cuts a value to its present range.
    // With Qt's default of 0 to 99, spExp's 100 would be cut to 99 and stay there when the range
    // grew to 999.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

} // namespace

// ---- construction --------------------------------------------------------------

TFillForm::TFillForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("FillForm"));
    setWindowFlags(Qt::Tool);
    // The strings must be loaded before setTexts reads them, and the controls must exist before it
    // writes them, which fixes the order of this constructor.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Fill"));
    buildControls();
    ApplyProgramFont(this);
    ApplyProgramFont(lDensity);
    ApplyProgramFont(lNozzle);
    setTexts();
    resize(ClientWidth, ColourModeHeight);
    // Set last, so code that reaches the form through the global while the controls are being
    // built still finds the earlier value and not a half-made form.
    FillForm = this;
}

TFillForm::~TFillForm()
{
    // initialised_ is true between InitForm and CloseTool, so the library is unbound here just
    // when the form dies with the tool still open; after CloseTool it has been done already.
    if (initialised_)
        unbindLibrary();
    removeCanvasInput();
    // Cleared only while it still points here: if another form has taken the global over, that one
    // stays reachable.
    if (FillForm == this)
        FillForm = nullptr;
}

void TFillForm::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    rzpgctrlFill = new QTabWidget(this);
    rzpgctrlFill->setObjectName(QStringLiteral("rzpgctrlFill"));
    root->addWidget(rzpgctrlFill);

    // Single page.
    TabSheetSingle = new QWidget;
    TabSheetSingle->setObjectName(QStringLiteral("TabSheetSingle"));
    auto* single = new QGridLayout(TabSheetSingle);
    rzbitbtnSingleSingle = fillButton(TabSheetSingle, "rzbitbtnSingleSingle", true);
    rzbitbtnSinglePattern = fillButton(TabSheetSingle, "rzbitbtnSinglePattern", true);
    // Auto-exclusive buttons form a group with those of the same parent, so this pair excludes
    // each other and has no effect on the buttons of the multi page.
    rzbitbtnSingleSingle->setAutoExclusive(true);
    rzbitbtnSinglePattern->setAutoExclusive(true);
    SSPanel = fillPanel(TabSheetSingle, "SSPanel");
    auto* ss = new QHBoxLayout(SSPanel);
    SSColor = fillShape(SSPanel, "SSColor");
    rzckAllArea = new QCheckBox(SSPanel);
    rzckAllArea->setObjectName(QStringLiteral("rzckAllArea"));
    ss->addWidget(SSColor);
    ss->addWidget(rzckAllArea);
    TSPanel = fillPanel(TabSheetSingle, "TSPanel");
    auto* ts = new QHBoxLayout(TSPanel);
    TSColor = fillShape(TSPanel, "TSColor");
    ts->addWidget(TSColor);
    single->addWidget(rzbitbtnSingleSingle, 0, 0);
    single->addWidget(rzbitbtnSinglePattern, 0, 1);
    single->addWidget(SSPanel, 1, 0);
    single->addWidget(TSPanel, 1, 1);
    rzpgctrlFill->addTab(TabSheetSingle, QString());

    // Multi page.
    TabSheetMulti = new QWidget;
    TabSheetMulti->setObjectName(QStringLiteral("TabSheetMulti"));
    auto* multi = new QGridLayout(TabSheetMulti);
    rzbitbtnMultiSingle = fillButton(TabSheetMulti, "rzbitbtnMultiSingle", true);
    rzbitbtnMultiPattern = fillButton(TabSheetMulti, "rzbitbtnMultiPattern", true);
    rzbitbtnMultiMulti = fillButton(TabSheetMulti, "rzbitbtnMultiMulti", true);
    for (QToolButton* b : {rzbitbtnMultiSingle, rzbitbtnMultiPattern, rzbitbtnMultiMulti}) {
        // sbBlock and sbDelete share this parent and are checkable too, but leave auto-exclusive
        // off, so they toggle on their own without releasing the mode button.
        b->setAutoExclusive(true);
        // The page starts with choosing colours, where the mode buttons wait; setMultiModeButtons
        // enables them when choosing ends.
        b->setEnabled(false);
    }
    rzcbSelectColor = new QCheckBox(TabSheetMulti);
    rzcbSelectColor->setObjectName(QStringLiteral("rzcbSelectColor"));
    rzcbSelectColor->setChecked(true);
    Selector = new TColorSelector(TabSheetMulti);
    Selector->setObjectName(QStringLiteral("Selector"));
    Selector->SetXSquares(4);
    Selector->SetYSquares(3);
    Selector->setMinimumSize(100, 60);
    sbNew = fillButton(TabSheetMulti, "sbNew", false);
    sbAll = fillButton(TabSheetMulti, "sbAll", false);
    sbBlock = fillButton(TabSheetMulti, "sbBlock", true);
    sbDelete = fillButton(TabSheetMulti, "sbDelete", true);
    sbBefore = fillButton(TabSheetMulti, "sbBefore", false);
    PutGlyphOnButton(sbNew, SelectorGlyph(TSelectorGlyph::New));
    PutGlyphOnButton(sbAll, SelectorGlyph(TSelectorGlyph::All));
    PutGlyphOnButton(sbBlock, SelectorGlyph(TSelectorGlyph::Block));
    PutGlyphOnButton(sbDelete, SelectorGlyph(TSelectorGlyph::Insert));
    PutGlyphOnButton(sbBefore, SelectorGlyph(TSelectorGlyph::Before));
    MultiPanel = fillPanel(TabSheetMulti, "MultiPanel");
    auto* mp = new QHBoxLayout(MultiPanel);
    TMColor = fillShape(MultiPanel, "TMColor");
    mp->addWidget(TMColor);
    multi->addWidget(rzbitbtnMultiSingle, 0, 0);
    multi->addWidget(rzbitbtnMultiPattern, 0, 1);
    multi->addWidget(rzbitbtnMultiMulti, 0, 2);
    multi->addWidget(rzcbSelectColor, 1, 0, 1, 3);
    multi->addWidget(Selector, 2, 0, 1, 3);
    auto* list = new QHBoxLayout;
    for (QToolButton* b : {sbNew, sbAll, sbBlock, sbDelete, sbBefore})
        list->addWidget(b);
    multi->addLayout(list, 3, 0, 1, 3);
    multi->addWidget(MultiPanel, 4, 0, 1, 3);
    rzpgctrlFill->addTab(TabSheetMulti, QString());

    // Options under the pages.
    auto* options = new QGridLayout;
    rzcbAir = new QCheckBox(this);
    rzcbAir->setObjectName(QStringLiteral("rzcbAir"));
    ImageAir = new QLabel(this);
    ImageAir->setObjectName(QStringLiteral("ImageAir"));
    ImageAir->setPixmap(AirbrushGlyph());
    lDensity = new QLabel(this);
    lDensity->setObjectName(QStringLiteral("lDensity"));
    lNozzle = new QLabel(this);
    lNozzle->setObjectName(QStringLiteral("lNozzle"));
    spDensity = fillSpin(this, "spDensity", 1, 5, 3);
    spNozzle = fillSpin(this, "spNozzle", 1, 5, 1);
    spDensity->setEnabled(false);
    spNozzle->setEnabled(false);
    sbAutoRep = fillButton(this, "sbAutoRep", true);
    rzcbRotate = new QCheckBox(this);
    rzcbRotate->setObjectName(QStringLiteral("rzcbRotate"));
    lbRotate = new QLabel(this);
    lbRotate->setObjectName(QStringLiteral("lbRotate"));
    lbRotate->setBuddy(rzcbRotate);
    spDeg = fillSpin(this, "spDeg", 0, 360, 0);
    sbBeforeDeg = fillButton(this, "sbBeforeDeg", true);
    sbExp = fillButton(this, "sbExp", true);
    sbBeforeShape = fillButton(this, "sbBeforeShape", false);
    spExp = fillSpin(this, "spExp", 1, 999, 100);
    cbRepeatType = new QComboBox(this);
    cbRepeatType->setObjectName(QStringLiteral("cbRepeatType"));
    cbRepeatType->setEditable(true);
    // An editable combo box would otherwise append typed text as a new entry on Enter, and its
    // index would be one that stands for no repeat type.
    cbRepeatType->setInsertPolicy(QComboBox::NoInsert);
    ImageAutoRep = new QLabel(this);
    ImageAutoRep->setObjectName(QStringLiteral("ImageAutoRep"));
    ImageAutoRep->setPixmap(RepeatGlyph());
    spRange = fillSpin(this, "spRange", 0, 0, 0);
    auto* air = new QHBoxLayout;
    air->addWidget(rzcbAir);
    air->addWidget(ImageAir);
    options->addLayout(air, 0, 0);
    options->addWidget(lDensity, 0, 1);
    options->addWidget(spDensity, 0, 2);
    options->addWidget(lNozzle, 0, 3);
    options->addWidget(spNozzle, 0, 4);
    options->addWidget(sbAutoRep, 1, 0);
    auto* rotate = new QHBoxLayout;
    rotate->addWidget(rzcbRotate);
    rotate->addWidget(lbRotate);
    options->addLayout(rotate, 2, 0);
    options->addWidget(spDeg, 2, 1);
    options->addWidget(sbBeforeDeg, 2, 2);
    options->addWidget(sbExp, 2, 3);
    options->addWidget(spExp, 2, 4);
    options->addWidget(sbBeforeShape, 3, 0);
    auto* repeat = new QHBoxLayout;
    repeat->addWidget(ImageAutoRep);
    repeat->addWidget(cbRepeatType);
    options->addLayout(repeat, 3, 1, 1, 2);
    options->addWidget(spRange, 3, 3);
    root->addLayout(options);

    FillPopupMenu = new QMenu(this);
    FillPopupMenu->setObjectName(QStringLiteral("FillPopupMenu"));
    // The tag is kept twice: in the action's data, where FillPopupMenuPopup reads it to enable the
    // item, and by value in the lambda, which hands it to StoS1Click. Numbering starts at 1 while
    // the action list starts at 0.
    for (int tag = 1; tag <= 7; ++tag) {
        QAction* item = FillPopupMenu->addAction(QString());
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, tag] { StoS1Click(tag); });
    }
    connect(FillPopupMenu, &QMenu::aboutToShow, this, &TFillForm::FillPopupMenuPopup);

    // The element type is spelled out because the pointers are of different widget classes, from
    // which a plain braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*> {rzbitbtnSinglePattern, spDeg, sbBeforeShape, spRange})
        w->setEnabled(false);
    buildPatternControls();

    // A box as wide as its text: a click beside it does not toggle it.
    for (QCheckBox* box : {rzckAllArea, rzcbSelectColor, rzcbAir, rzcbRotate})
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Connected after both pages were added: adding the first tab makes it current and emits
    // currentChanged, which would run the page handler before the controls it touches were there.
    connect(rzpgctrlFill, &QTabWidget::currentChanged, this, &TFillForm::rzpgctrlFillChange);
    // clicked is emitted for the user's action and not by setChecked. Code that checks a button or
    // box itself must therefore call the handler too, as SetSingleToSingle and InitForm do.
    connect(rzbitbtnSingleSingle, &QToolButton::clicked, this, &TFillForm::rzbitbtnSingleSingleClick);
    connect(rzbitbtnMultiSingle, &QToolButton::clicked, this, &TFillForm::rzbitbtnMultiSingleClick);
    connect(rzcbSelectColor, &QCheckBox::clicked, this, &TFillForm::rzcbSelectColorClick);
    for (QToolButton* b : {sbNew, sbAll, sbBlock, sbDelete})
        connect(b, &QToolButton::clicked, this, [this, b] { sbMultiClick(b); });
    connect(rzbitbtnMultiMulti, &QToolButton::clicked, this, &TFillForm::rzbitbtnMultiMultiClick);
    connect(sbAutoRep, &QToolButton::clicked, this, &TFillForm::sbAutoRepClick);
    connect(sbBefore, &QToolButton::clicked, this, &TFillForm::sbBeforeClick);
    connect(rzcbAir, &QCheckBox::clicked, this, &TFillForm::rzcbAirClick);
    // valueChanged, unlike clicked, also follows setValue, so Density and Nozzle keep up when
    // InitForm or loadSettings moves the spin boxes. The range 1 to 5 fits the narrowing cast.
    connect(spDensity, &QSpinBox::valueChanged, this, [this](int v) { Density = uint8_t(v); });
    connect(spNozzle, &QSpinBox::valueChanged, this, [this](int v) { Nozzle = uint8_t(v); });
}

void TFillForm::setTexts()
{
    auto text = [&](int i) { return Strings.GetString(i); };
    auto common = [&](int i) { return CommonStrings.GetString(i); };
    setWindowTitle(QStringLiteral("Fill"));
    rzpgctrlFill->setTabText(0, text(TxtSingle));
    rzpgctrlFill->setTabText(1, text(TxtMulti));
    rzbitbtnSingleSingle->setText(text(TxtSingle));
    rzbitbtnSinglePattern->setText(text(TxtPattern));
    rzbitbtnMultiSingle->setText(text(TxtSingle));
    rzbitbtnMultiPattern->setText(text(TxtPattern));
    rzbitbtnMultiMulti->setText(text(TxtMulti));
    rzckAllArea->setText(text(TxtAllArea));
    rzcbSelectColor->setText(text(TxtSelectColor));
    sbNew->setToolTip(common(CmnNew));
    sbAll->setToolTip(common(CmnAll));
    // The tooltips of sbBlock and sbDelete here are those of the released state; sbMultiClick
    // swaps them at each click.
    sbBlock->setToolTip(common(CmnBlockColors));
    sbDelete->setToolTip(common(CmnInsertColor));
    sbBefore->setToolTip(common(CmnUndoColors));
    rzcbAir->setToolTip(text(TxtAirbrush));
    ImageAir->setToolTip(text(TxtAirbrush));
    ImageAutoRep->setToolTip(common(CmnRepeat));
    lDensity->setText(text(TxtDensity));
    lNozzle->setText(text(TxtNozzle));
    sbAutoRep->setText(text(TxtBeforeColor));
    lbRotate->setText(text(TxtRotate));
    sbBeforeDeg->setText(text(TxtBeforeDegree));
    sbExp->setText(text(TxtExpansion));
    sbBeforeShape->setText(text(TxtBeforeShape));
    cbRepeatType->setToolTip(common(CmnRepeat));
    // The order is the numbering RepeatType uses: 0 normal, 1 and 2 the half drops. The entries
    // are appended, so a second run of setTexts would leave six of them.
    cbRepeatType->addItems({common(CmnNormal), common(CmnHalfDrop1), common(CmnHalfDrop2)});
    cbRepeatType->setCurrentIndex(0);
    const QList<QAction*> items = FillPopupMenu->actions();
    // Menu item i takes text 21 + i: the first (tag 1) gets 21 and the last (tag 7, i = 6) gets
    // 27. Adding an item needs a text at the matching place in the section.
    for (int i = 0; i < items.size(); ++i)
        items[i]->setText(text(TxtMenuFirst + i));
}

void TFillForm::setClientHeight(int height)
{
    resize(width(), height);
}

// ---- tool protocol ----------------------------------------------------------------

TMainImageForm* TFillForm::canvas() const
{
    // Read from the global at each call and not stored, so the form follows the image window as it
    // comes and goes. The result can be null, and callers test it.
    return MainImageForm;
}

// False also when there is no canvas, image or bitmap. A true answer therefore proves canvas()
// non-null, which InitForm relies on when it takes c->Palette without another test.
bool TFillForm::eightBit() const
{
    const TMainImageForm* c = canvas();
    return c && c->iMainImage && c->iMainImage->CurrentBitmap && c->iMainImage->CurrentBitmap->BitsPerPixel == 8;
}

// The pattern's shape as the canvas's work area gives it now; the whole
// image without one.
void TFillForm::takeWorkAreaShape()
{
    const TMainImageForm* c = canvas();
    const TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    PatternRect = image ? TileRect {0, 0, image->Width, image->Height} : TileRect {};
    if (c && c->WorkArea && c->WorkArea->Mask) {
        const QRect b = c->WorkArea->Bounds;
        // TileRect's right and bottom lie one past the last pixel, while QRect::right() names the
        // last pixel itself. For left 10 and width 5 the sum gives 15 and a PatternWidth of 5;
        // QRect::right() would give 14 and lose a column.
        PatternRect = TileRect {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    }
    PatternWidth = PatternRect.width();
    PatternHeight = PatternRect.height();
    WorkRect = SavedShape = ExpandedRect = PatternRect;
}

// Resets whatever an earlier session left, so the form can be opened again after CloseTool. The
// order matters: the shape is taken before the repeat type is applied, the capture is made before
// the pattern buttons look at CaptureList, and the defaults stand before loadSettings falls back
// on them.
void TFillForm::InitForm()
{
    setClientHeight(ColourModeHeight);
    TMainImageForm* c = canvas();
    takeWorkAreaShape();
    FillMode = fmSingle;
    AnchorType = AnchorCentre;
    RepeatType = 0;
    PatternIndex = 0;
    MouseStopState = 0;
    BeforeColor = false;
    sbAutoRep->setChecked(false);
    lastRegion_.reset();
    spareRegion_.reset();
    freeLibrary();
    cbRepeatType->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits no change when the index is already 0, though
    // the shape taken above may be a new one.
    cbRepeatTypeChange(0);
    MultiPage = false;
    AirBrush = false;
    Density = 3;
    Nozzle = 1;
    Expansion = false;
    spDensity->setValue(Density);
    spNozzle->setValue(Nozzle);
    rzcbAir->setChecked(false);
    // setChecked does not emit clicked, so the handler is run by hand to copy the state to
    // AirBrush and grey the two spin boxes.
    rzcbAirClick();
    const bool mask = c && c->WorkArea && c->WorkArea->Mask;
    if (eightBit()) {
        Selector->SetPalette(c->Palette.get());
        // The second tab's visibility doubles as the test for whether multi modes exist: the
        // SetMultiTo methods, the popup and ExecuteCommand ask isTabVisible(1) instead of the
        // bitmap's depth.
        rzpgctrlFill->setTabVisible(1, true);
    } else {
        rzpgctrlFill->setTabVisible(1, false);
        if (mask)
            if (std::unique_ptr<TCaptureData> piece = c->CaptureWorkArea(CaptureKindFill)) {
                // The raw pointer is noted before the move empties piece. CaptureList owns the
                // capture; ownCaptures_ serves for comparing addresses when removeToolCaptures
                // picks out the tool's pieces.
                ownCaptures_.push_back(piece.get());
                CaptureList.insert(CaptureList.begin(), std::move(piece));
            }
    }
    initialised_ = true;
    {
        // If the multi page was left open, the change to page 0 would run rzpgctrlFillChange. It
        // is held back because the lines below set up the single page themselves.
        const QSignalBlocker block(rzpgctrlFill);
        rzpgctrlFill->setCurrentIndex(0);
    }
    rzbitbtnSingleSingle->setChecked(true);
    SSPanel->show();
    TSPanel->show();
    PatternPanel->hide();
    takeChoiceColour(TSColor);
    showPatternButtons();
    // Comes after the defaults, since Density and Nozzle are passed as fallbacks for missing
    // entries and stay in force when a stored value is out of range.
    loadSettings();
    RotationAngle = 0;
    installCanvasInput();
    bindLibrary();
}

// Pattern modes need a source: the work area on 8-bit canvases, a captured
// piece on full-colour ones.
void TFillForm::showPatternButtons()
{
    const TMainImageForm* c = canvas();
    const bool mask = c && c->WorkArea && c->WorkArea->Mask;
    // On a full-colour canvas the mask itself does not count, because InitForm has turned it into
    // a capture; on an 8-bit one captures do not count. A held library is enough on both.
    rzbitbtnSinglePattern->setEnabled(LibraryHeld() || (eightBit() ? mask : !CaptureList.empty()));
    rzcbRotate->setEnabled(rzbitbtnSinglePattern->isEnabled());
}

// Ends the session but not the window: controls and form stay for the next InitForm. BeforeDegrees
// is brought up to date before saveSettings writes it, so a pattern last turned to 45 degrees is
// stored as 45.
void TFillForm::CloseTool()
{
    unbindLibrary();
    freeLibrary();
    removeCanvasInput();
    MouseStop->stop();
    removeToolCaptures();
    if (TMainImageForm* c = canvas()) {
        c->ClearTrackers(true);
        releaseSubView();
    }
    // The angle last turned to is the next "Before Degree".
    if (turned_)
        BeforeDegrees = PatternDegrees;
    turned_ = false;
    FillImage.reset();
    FillMask.reset();
    lastRegion_.reset();
    spareRegion_.reset();
    // The colour list is saved for sbBeforeClick to bring back. Closing over a full-colour canvas,
    // which has no multi page, leaves the list stored earlier as it was.
    if (eightBit())
        Selector->SaveToFile(SettingsFile(), QStringLiteral("Multi"));
    saveSettings();
    initialised_ = false;
}

// The tool's own captures: the work area taken at opening and pieces taken
// for it, however many.
void TFillForm::removeToolCaptures()
{
    std::erase_if(CaptureList, [this](const std::unique_ptr<TCaptureData>& piece) {
        return piece->Kind == CaptureKindFill
            || std::find(ownCaptures_.begin(), ownCaptures_.end(), piece.get()) != ownCaptures_.end();
    });
    // The pieces noted here have just been destroyed with their list entries, so the addresses
    // must not outlive them.
    ownCaptures_.clear();
}

void TFillForm::ChoiceColorChanged(int index)
{
    const int previous = lastPaletteIndex_;
    // Moved on before it is known where the pick goes, so previous is the palette's last choice in
    // whatever mode, not the last colour that entered the selector.
    lastPaletteIndex_ = index;
    const bool toSelector = MultiPage && (FillMode == fmChoosing || sbDelete->isChecked());
    if (toSelector) {
        Selector->AddPick(previous, index, sbBlock->isChecked());
        Selector->Invalid();
        return;
    }
    // Pattern modes fall through: a palette pick changes neither FillColor nor a swatch there.
    if (FillMode == fmSingle || FillMode == fmMulti) {
        const TMainImageForm* c = canvas();
        if (!c || !c->Palette)
            return;
        // FillColor has two meanings: a palette index on 8-bit canvases, a colour value on the
        // others. Picking entry 17 stores 17 in the first case and entry 17's colour in the
        // second, while the swatch gets the colour in both.
        FillColor = eightBit() ? uint32_t(index & 0xFF) : c->Palette->GetColorRef(index);
        showColour(MultiPage ? TMColor : TSColor, c->Palette->GetColorRef(index));
    }
}

void TFillForm::MainImagePaint() { }

// Unknown captions are ignored, and so is "FromMulti" while the multi tab is hidden. The two page
// commands work through the tab's change signal, so they do nothing when that page is already in
// front.
void TFillForm::ExecuteCommand(const QString& caption)
{
    if (caption == QLatin1String("FromSingleToSingle"))
        SetSingleToSingle();
    else if (caption == QLatin1String("FromSingle"))
        rzpgctrlFill->setCurrentIndex(0);
    else if (caption == QLatin1String("FromMulti") && rzpgctrlFill->isTabVisible(1))
        rzpgctrlFill->setCurrentIndex(1);
}

// ---- colours --------------------------------------------------------------------------

void TFillForm::showColour(QFrame* shape, uint32_t colour)
{
    QPalette p = shape->palette();
    // Red is in the lowest byte and blue in the third, the reverse of QRgb: 0x0000FF gives
    // QColor(255, 0, 0), pure red. Passing the number straight to QColor would swap red and blue.
    p.setColor(QPalette::Window, QColor(int(colour & 0xFF), int(colour >> 8) & 0xFF, int(colour >> 16) & 0xFF));
    shape->setPalette(p);
    shape->setProperty("colour", colour);
}

// Without the palette window, a canvas or its palette it returns early, and FillColor and the
// swatch keep what they had.
void TFillForm::takeChoiceColour(QFrame* shape)
{
    const TMainImageForm* c = canvas();
    if (!PaletteForm || !PaletteForm->DIB256Palette || !c || !c->Palette)
        return;
    if (eightBit()) {
        const int index = PaletteForm->DIB256Palette->GetChoiceIndex();
        FillColor = uint32_t(index & 0xFF);
        showColour(shape, c->Palette->GetColorRef(index));
    } else {
        FillColor = PaletteForm->DIB256Palette->GetFGCOLORREF(24);
        showColour(shape, FillColor);
    }
}

// Drops the preview and its pending timer but leaves the mode and colour alone, so mode handlers
// can call it at their end, even several times in one switch.
void TFillForm::previewReset()
{
    hideSubView();
    MouseStopState = 0;
    rotating_ = false;
    if (MouseStop)
        MouseStop->stop();
    if (TMainImageForm* c = canvas())
        c->ClearTrackers(true);
}

// The sub view is the pattern's only while a pattern mode holds it: another
// user of it (a pending paste) keeps it.
void TFillForm::releaseSubView()
{
    TMainImageForm* c = canvas();
    if (!subHeld_ || !c || !c->iMainImage)
        return;
    // Cleared so that a second call returns at the test above and cannot switch off a sub view
    // that another user has taken since.
    subHeld_ = false;
    c->iMainImage->SetSubVisible(false);
    c->iMainImage->SetSubEnabled(false);
    c->iMainImage->Invalidate();
}

// Hides without giving up: subHeld_ stays set and the sub view stays enabled, so the pattern mode
// can show it again. releaseSubView is the one that lets go.
void TFillForm::hideSubView()
{
    TMainImageForm* c = canvas();
    if (subHeld_ && c && c->iMainImage && c->iMainImage->SubVisible) {
        c->iMainImage->SetSubVisible(false);
        c->iMainImage->Invalidate();
    }
}

// ---- modes ------------------------------------------------------------------------------

void TFillForm::SetSingleToSingle()
{
    rzpgctrlFill->setCurrentIndex(0);
    MultiPage = false;
    rzbitbtnSingleSingle->setChecked(true);
    // Coming from the multi page, the tab's signal has run this already; the call is needed for
    // when page 0 was in front and no signal came.
    rzbitbtnSingleSingleClick();
}

void TFillForm::SetMultiToSingle()
{
    if (!rzpgctrlFill->isTabVisible(1))
        return;
    rzpgctrlFill->setCurrentIndex(1);
    MultiPage = true;
    rzbitbtnMultiSingle->setChecked(true);
    rzbitbtnMultiSingleClick();
    // The handler has just set fmSingle, so choosing is put back here. The checked button is what
    // remains of the request: rzcbSelectColorClick reads it to start that mode when the box is
    // unticked.
    FillMode = fmChoosing;
}

void TFillForm::rzbitbtnSingleSingleClick()
{
    setClientHeight(ColourModeHeight);
    FillMode = fmSingle;
    releaseSubView();
    SSPanel->show();
    TSPanel->show();
    PatternPanel->hide();
    takeChoiceColour(TSColor);
    previewReset();
}

void TFillForm::rzbitbtnMultiSingleClick()
{
    FillMode = fmSingle;
    MultiPanel->raise();
    MPatternPanel->hide();
    MultiPanel->show();
    releaseSubView();
    takeChoiceColour(TMColor);
    previewReset();
    setClientHeight(ColourModeHeight);
}

void TFillForm::rzpgctrlFillChange(int page)
{
    if (page == 1) {
        MultiPage = true;
        FillMode = fmChoosing;
        // Each switch to this page starts the list as sbNew does, so colours picked on an earlier
        // visit are gone unless sbBefore loads the stored ones.
        if (eightBit())
            Selector->Initial();
        rzcbSelectColor->setChecked(true);
        setMultiModeButtons(true);
        takeChoiceColour(TMColor);
        MultiPanel->raise();
        setClientHeight(ColourModeHeight);
    } else {
        MultiPage = false;
        rzbitbtnSingleSingle->setChecked(true);
        rzbitbtnSingleSingleClick();
    }
    previewReset();
}

// Choosing: the mode buttons wait, the colour list commands work; else the
// other way round. "Insert Color" works in both: down, it sends palette
// clicks to the selector in the fill modes too.
void TFillForm::setMultiModeButtons(bool choosing)
{
    const TMainImageForm* c = canvas();
    rzbitbtnMultiSingle->setEnabled(!choosing);
    // Captures are not asked about, unlike in showPatternButtons, because this page is shown for
    // 8-bit canvases, whose patterns come from the work area or the library.
    rzbitbtnMultiPattern->setEnabled(!choosing && ((c && c->WorkArea && c->WorkArea->Mask) || LibraryHeld()));
    rzbitbtnMultiMulti->setEnabled(!choosing);
    for (QWidget* w : std::initializer_list<QWidget*> {sbNew, sbAll, sbBlock, sbBefore, Selector})
        w->setEnabled(choosing);
    sbDelete->setEnabled(true);
}

void TFillForm::rzcbSelectColorClick()
{
    if (rzcbSelectColor->isChecked()) {
        setMultiModeButtons(true);
        FillMode = fmChoosing;
        return;
    }
    // Must run before the tests below: it works out anew whether the pattern button has a source.
    // A pattern button still checked after its source went is then disabled, and the choice falls
    // to the single mode.
    setMultiModeButtons(false);
    if (rzbitbtnMultiPattern->isChecked() && rzbitbtnMultiPattern->isEnabled()) {
        rzbitbtnMultiPatternClick();
    } else if (rzbitbtnMultiMulti->isChecked()) {
        rzbitbtnMultiMultiClick();
    } else {
        rzbitbtnMultiSingle->setChecked(true);
        FillMode = fmSingle;
        rzbitbtnMultiSingleClick();
    }
}

void TFillForm::sbMultiClick(QToolButton* sender)
{
    TMainImageForm* c = canvas();
    if (sender == sbBlock) {
        sbBlock->setToolTip(CommonStrings.GetString(sbBlock->isChecked() ? CmnBlockColorsDown : CmnBlockColors));
    } else if (sender == sbDelete) {
        sbDelete->setToolTip(CommonStrings.GetString(sbDelete->isChecked() ? CmnInsertColorDown : CmnInsertColor));
    } else if (sender == sbNew) {
        Selector->Initial();
    } else if (sender == sbAll && c) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TChoiceColor used;
        const bool collected
            = c->WorkArea && c->WorkArea->Mask ? c->CollectMaskedColors(used) : c->CollectUsedColors(used);
        QApplication::restoreOverrideCursor();
        // A failed collection adds nothing. The list is not cleared first, so the colours found
        // join those already chosen.
        for (int k = 0; collected && k < used.Count; ++k)
            Selector->AddColor(used.Codes[size_t(k)]);
        Selector->Invalid();
    }
}

void TFillForm::sbBeforeClick()
{
    // Reads the section CloseTool writes, so this is the list as it stood when the tool was last
    // closed over an 8-bit image.
    Selector->LoadFromFile(SettingsFile(), QStringLiteral("Multi"));
    Selector->Invalid();
}

void TFillForm::rzcbAirClick()
{
    AirBrush = rzcbAir->isChecked();
    spDensity->setEnabled(AirBrush);
    spNozzle->setEnabled(AirBrush);
}

// Tags are the popup's positions from 1. Each pattern pair differs in the rotate flag alone: 2 and
// 3 on the single page, 6 and 7 on the multi page.
void TFillForm::StoS1Click(int tag)
{
    switch (tag) {
    case 1: SetSingleToSingle(); break;
    case 2: SetSingleToPattern(false); break;
    case 3: SetSingleToPattern(true); break;
    case 4: SetMultiToSingle(); break;
    case 5: SetMultiToMulti(); break;
    case 6: SetMultiToPattern(false); break;
    case 7: SetMultiToPattern(true); break;
    default: break;
    }
}

void TFillForm::FillPopupMenuPopup()
{
    const QList<QAction*> items = FillPopupMenu->actions();
    const bool multi = rzpgctrlFill->isTabVisible(1);
    const TMainImageForm* c = canvas();
    const bool mask = (c && c->WorkArea && c->WorkArea->Mask) || LibraryHeld();
    const bool source = eightBit() ? mask : !CaptureList.empty() || LibraryHeld();
    for (QAction* item : items) {
        const int tag = item->data().toInt();
        const bool pattern = tag == 2 || tag == 3 || tag == 6 || tag == 7;
        bool on = tag <= 3 || multi;
        // Single-page patterns may use captures, multi-page ones may not. With a full-colour
        // image, one capture and neither mask nor library, tags 1 to 3 are on and 4 to 7 off; with
        // an 8-bit image and no source, 1, 4 and 5 are on.
        if (pattern)
            on = on && (tag <= 3 ? source : mask);
        item->setEnabled(on);
    }
}

void TFillForm::SetSingleToPattern(bool rotate)
{
    if (!rzbitbtnSinglePattern->isEnabled())
        return;
    // The page change comes first: its handler checks rzbitbtnSingleSingle and enters the colour
    // mode, which would undo the pattern mode if that were set before.
    rzpgctrlFill->setCurrentIndex(0);
    MultiPage = false;
    rzcbRotate->setChecked(rotate);
    rzbitbtnSinglePattern->setChecked(true);
    rzbitbtnSinglePatternClick();
}

void TFillForm::SetMultiToPattern(bool rotate)
{
    const TMainImageForm* c = canvas();
    // The source is tested afresh because rzbitbtnMultiPattern is also disabled while colours are
    // being chosen, so its state cannot answer as the single page's button does in
    // SetSingleToPattern.
    const bool source = (c && c->WorkArea && c->WorkArea->Mask) || LibraryHeld();
    if (!rzpgctrlFill->isTabVisible(1) || !source)
        return;
    rzpgctrlFill->setCurrentIndex(1);
    MultiPage = true;
    rzcbRotate->setChecked(rotate);
    rzbitbtnMultiPattern->setChecked(true);
    rzbitbtnMultiPatternClick();
    FillMode = fmChoosing;
}

void TFillForm::SetMultiToMulti()
{
    if (!rzpgctrlFill->isTabVisible(1))
        return;
    rzpgctrlFill->setCurrentIndex(1);
    MultiPage = true;
    rzbitbtnMultiMulti->setChecked(true);
    rzbitbtnMultiMultiClick();
    FillMode = fmChoosing;
}

void TFillForm::rzbitbtnMultiMultiClick()
{
    FillMode = fmMulti;
    MultiPanel->raise();
    MPatternPanel->hide();
    MultiPanel->show();
    releaseSubView();
    takeChoiceColour(TMColor);
    const TMainImageForm* c = canvas();
    // False once the listed colours and the palette's used ones pass 252 together: 10 + 242 leaves
    // it true, 11 + 242 makes it false. Without a palette it is true. It is worked out on entering
    // the mode, not as the list changes.
    MultiRoom = !(c && c->Palette && Selector->GetCount() + c->Palette->GetUseColor() > 252);
    previewReset();
    setClientHeight(ColourModeHeight);
}

void TFillForm::sbAutoRepClick()
{
    BeforeColor = sbAutoRep->isChecked();
}

void TFillForm::WorkAreaChanged()
{
    const TMainImageForm* c = canvas();
    if (!(c && c->WorkArea && c->WorkArea->Mask)) {
        DisablePatternModes();
        return;
    }
    showPatternButtons();
    // The multi page's pattern mode waits, as its other modes do, while
    // colours are being chosen.
    rzbitbtnMultiPattern->setEnabled(rzbitbtnMultiSingle->isEnabled());
}

void TFillForm::DisablePatternModes()
{
    const TMainImageForm* c = canvas();
    // A mask that is still there means the pattern modes keep their source, so the call then
    // changes nothing.
    if (c && c->WorkArea && c->WorkArea->Mask)
        return;
    previewReset();
    // The work area's pattern is gone: the repeat range shows the shape
    // the tool would open with now.
    if (!LibraryHeld()) {
        takeWorkAreaShape();
        // The repeat type stays as it was; it is applied again because the shape it works on has
        // just been replaced.
        cbRepeatTypeChange(RepeatType);
    }
    rzbitbtnSinglePattern->setEnabled(false);
    rzbitbtnMultiPattern->setEnabled(false);
    if (MultiPage) {
        rzbitbtnMultiSingle->setChecked(true);
        rzbitbtnMultiSingleClick();
    } else {
        rzbitbtnSingleSingle->setChecked(true);
        rzbitbtnSingleSingleClick();
    }
}

// ---- settings ------------------------------------------------------------------------------

QString TFillForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("Fill.ini"));
}

// Values outside the controls' ranges keep the defaults.
void TFillForm::loadSettings()
{
    platform::TIniFile ini(SettingsFile());
    const int beforeDeg = ini.ReadInteger(QStringLiteral("Rotate"), QStringLiteral("BeforeDeg"), 0);
    BeforeDegrees = beforeDeg >= 0 && beforeDeg <= 360 ? beforeDeg : 0;
    const int density = ini.ReadInteger(QStringLiteral("AirBrush"), QStringLiteral("Density"), Density);
    // The spin box would cut a stored 9 to 5; the test rejects it instead, so the default 3 from
    // InitForm stays.
    if (density >= 1 && density <= 5)
        spDensity->setValue(density);
    const int nozzle = ini.ReadInteger(QStringLiteral("AirBrush"), QStringLiteral("Nozzle"), Nozzle);
    if (nozzle >= 1 && nozzle <= 5)
        spNozzle->setValue(nozzle);
    const int deg = ini.ReadInteger(QStringLiteral("AirBrush"), QStringLiteral("Deg"), 0);
    spDeg->setValue(deg >= 0 && deg <= 360 ? deg : 0);
    Expansion = ini.ReadBool(QStringLiteral("AirBrush"), QStringLiteral("Expansion"), false);
    sbExp->setChecked(Expansion);
    sbBeforeShape->setEnabled(false);
    Density = uint8_t(spDensity->value());
    Nozzle = uint8_t(spNozzle->value());
}

// Section and key names must match loadSettings, which reads "Deg" and "Expansion" from "AirBrush"
// but "BeforeDeg" from "Rotate". A name changed on one side alone would bring the default back at
// the next opening.
void TFillForm::saveSettings()
{
    platform::TIniFile ini(SettingsFile());
    ini.WriteInteger(QStringLiteral("Rotate"), QStringLiteral("BeforeDeg"), BeforeDegrees);
    ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Density"), spDensity->value());
    ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Nozzle"), spNozzle->value());
    ini.WriteBool(QStringLiteral("AirBrush"), QStringLiteral("Expansion"), sbExp->isChecked());
    ini.WriteInteger(QStringLiteral("AirBrush"), QStringLiteral("Deg"), spDeg->value());
    ini.UpdateFile();
}

// ---- window -------------------------------------------------------------------------

void TFillForm::closeEvent(QCloseEvent* event)
{
    // The window does not close itself: the event is refused and the owner is asked instead. With
    // no OnCloseRequest set, the close button has no effect.
    event->ignore();
    // The zero timer runs the request after this event has returned, so the owner may even delete
    // the form in it. With the form as context, the call is dropped if the form is gone first; the
    // callback is copied, so a later change of OnCloseRequest does not touch it.
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}
