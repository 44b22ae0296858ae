// The Spread Fill window: construction, the grade editing, the previews,
// the settings file and the canvas drag that paints the fill.
#include "spread/SpreadFill.h"

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/SelectorGlyphs.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "pens/ColourSpread.h"
#include "pens/DrawCanvas.h"
#include "platform/IniFile.h"
#include "platform/RandomSource.h"
#include "spread/SpreadFillPaint.h"
#include "spread/SpreadGlyphs.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// Set by the constructor to the newest window and cleared by the destructor of that same window.
TSpreadFillForm* SpreadFillForm = nullptr;

namespace {

// Items of the "SpreadFill" section.
enum SpreadText {
    TxtGrade = 0,
    TxtSingle = 1,
    TxtFrequency = 2,
    TxtHeight = 3,
    TxtLinear = 4,
    TxtCirculate = 5,
    TxtSelectColor = 7,
    TxtAutoRepeat = 8,
    TxtCaption = 9,
    TxtDeleteAll = 10,
};
// Indexes into the shared CommonStrings table, unlike the ones above, which index this window's
// own section.
enum SpreadCommonText {
    SpreadCmnNew = 11,
    SpreadCmnAll = 12,
    SpreadCmnBlockDown = 13,
    SpreadCmnBlock = 14,
    SpreadCmnInsertDown = 15,
    SpreadCmnInsert = 16,
    SpreadCmnDelete = 22,
    SpreadCmnBefore = 57,
};
constexpr int PreviewWidth = 90, PreviewHeight = 60;
constexpr int StripWidth = 140, StripHeight = 22;
// The key code of Z as Qt reports it, compared in MainImageKeyDown.
constexpr int KeyZ = 90;

QToolButton* spreadButton(QWidget* parent, const char* name, const QIcon& picture, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(checkable);
    b->setIcon(picture);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

// The range is set before the value, because a spin box clamps a value to the range in force,
// which is 0 to 99 by default.
QSpinBox* spreadSpin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

} // namespace

// The order matters: setTexts writes to controls that buildControls makes, from strings loaded
// before it. The font comes before resize, so that minimumSizeHint measures the text in its final
// size.
TSpreadFillForm::TSpreadFillForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("SpreadFillForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("SpreadFill"));
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    resize(std::max(ClientWidth, minimumSizeHint().width()), std::max(GradeHeight, minimumSizeHint().height()));
    SpreadFillForm = this;
}

TSpreadFillForm::~TSpreadFillForm()
{
    // The canvas hooks hold lambdas that capture this window, so they must be given back before it
    // goes.
    removeCanvasInput();
    // A newer window may have taken the global pointer; then it is left alone.
    if (SpreadFillForm == this)
        SpreadFillForm = nullptr;
}

void TSpreadFillForm::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);
    auto* top = new QHBoxLayout;
    auto* types = new QGridLayout;
    rzmtbtLinear = spreadButton(this, "rzmtbtLinear", SpreadGlyph(TSpreadGlyph::Linear), true);
    rzmtbtCirculate = spreadButton(this, "rzmtbtCirculate", SpreadGlyph(TSpreadGlyph::Circulate), true);
    rzmtbtSingleLinear = spreadButton(this, "rzmtbtSingleLinear", SpreadGlyph(TSpreadGlyph::SingleLinear), true);
    rzmtbtSingleCirculate = spreadButton(this, "rzmtbtSingleCirculate", SpreadGlyph(TSpreadGlyph::SingleCirculate), true);
    // Auto-exclusive buttons under one parent act as a radio group. The auto repeat button has the
    // same parent but isn't auto-exclusive, so it toggles on its own.
    for (QToolButton* b : {rzmtbtLinear, rzmtbtCirculate, rzmtbtSingleLinear, rzmtbtSingleCirculate})
        b->setAutoExclusive(true);
    rzmtbtCirculate->setChecked(true);
    types->addWidget(rzmtbtLinear, 0, 0);
    types->addWidget(rzmtbtCirculate, 0, 1);
    types->addWidget(rzmtbtSingleLinear, 1, 0);
    types->addWidget(rzmtbtSingleCirculate, 1, 1);
    sbAutoRep = spreadButton(this, "sbAutoRep", SpreadGlyph(TSpreadGlyph::AutoRepeat), true);
    sbAutoRep->setEnabled(false);
    types->addWidget(sbAutoRep, 2, 0);
    top->addLayout(types);
    ImageView = new QLabel(this);
    ImageView->setObjectName(QStringLiteral("ImageView"));
    ImageView->setFixedSize(PreviewWidth, PreviewHeight);
    // A QLabel has no click signal, so presses on the preview and on the grade strip are caught in
    // eventFilter.
    ImageView->installEventFilter(this);
    top->addWidget(ImageView);
    root->addLayout(top);

    rzcbSelectColor = new QCheckBox(this);
    rzcbSelectColor->setObjectName(QStringLiteral("rzcbSelectColor"));
    root->addWidget(rzcbSelectColor);

    rzpn256 = new QFrame(this);
    rzpn256->setObjectName(QStringLiteral("rzpn256"));
    auto* p256 = new QHBoxLayout(rzpn256);
    p256->setContentsMargins(0, 0, 0, 0);
    ColorSelector = new TColorSelector(rzpn256);
    ColorSelector->setObjectName(QStringLiteral("ColorSelector"));
    ColorSelector->SetXSquares(4);
    ColorSelector->SetYSquares(2);
    p256->addWidget(ColorSelector, 1);
    auto* selButtons = new QGridLayout;
    SpeedButtonNew = spreadButton(rzpn256, "SpeedButtonNew", SelectorGlyph(TSelectorGlyph::New), false);
    SpeedButtonAll = spreadButton(rzpn256, "SpeedButtonAll", SelectorGlyph(TSelectorGlyph::All), false);
    SpeedButtonOne = spreadButton(rzpn256, "SpeedButtonOne", SelectorGlyph(TSelectorGlyph::Block), true);
    SpeedButtonDelete = spreadButton(rzpn256, "SpeedButtonDelete", SelectorGlyph(TSelectorGlyph::Insert), true);
    SpeedButtonBefore = spreadButton(rzpn256, "SpeedButtonBefore", SelectorGlyph(TSelectorGlyph::Before), false);
    selButtons->addWidget(SpeedButtonNew, 0, 0);
    selButtons->addWidget(SpeedButtonAll, 0, 1);
    selButtons->addWidget(SpeedButtonOne, 0, 2);
    selButtons->addWidget(SpeedButtonDelete, 1, 0);
    selButtons->addWidget(SpeedButtonBefore, 1, 1);
    p256->addLayout(selButtons);
    root->addWidget(rzpn256);

    rzpnFull = new QFrame(this);
    rzpnFull->setObjectName(QStringLiteral("rzpnFull"));
    auto* full = new QGridLayout(rzpnFull);
    full->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(rzpnFull);
    Label2->setObjectName(QStringLiteral("Label2"));
    spEditWlength = spreadSpin(rzpnFull, "spEditWlength", 1, 100, 8);
    Label3 = new QLabel(rzpnFull);
    Label3->setObjectName(QStringLiteral("Label3"));
    spEditWheight = spreadSpin(rzpnFull, "spEditWheight", 0, 100, 50);
    full->addWidget(Label2, 0, 0);
    full->addWidget(spEditWlength, 0, 1);
    full->addWidget(Label3, 1, 0);
    full->addWidget(spEditWheight, 1, 1);
    root->addWidget(rzpnFull);

    rzpnGrade = new QFrame(this);
    rzpnGrade->setObjectName(QStringLiteral("rzpnGrade"));
    auto* grade = new QGridLayout(rzpnGrade);
    grade->setContentsMargins(0, 0, 0, 0);
    ImageGrade2 = new QLabel(rzpnGrade);
    ImageGrade2->setObjectName(QStringLiteral("ImageGrade2"));
    ImageGrade2->setFixedSize(StripWidth, StripHeight);
    ImageGrade2->installEventFilter(this);
    ImageGrade2->setContextMenuPolicy(Qt::CustomContextMenu);
    TrackBar = new QSlider(Qt::Horizontal, rzpnGrade);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    // A starting range; setSlider replaces it with 0 to the number of colours as soon as InitForm
    // runs.
    TrackBar->setRange(0, 5);
    TrackBar->setContextMenuPolicy(Qt::CustomContextMenu);
    seGap = spreadSpin(rzpnGrade, "seGap", 0, 100, 2);
    grade->addWidget(ImageGrade2, 0, 0, 1, 2);
    grade->addWidget(TrackBar, 1, 0);
    grade->addWidget(seGap, 1, 1);
    root->addWidget(rzpnGrade);
    root->addStretch(1);

    PopupGrade = new QMenu(this);
    PopupGrade->setObjectName(QStringLiteral("PopupGrade"));
    miDelete = PopupGrade->addAction(QString());
    miDelete->setObjectName(QStringLiteral("miDelete"));
    miDeleteAll = PopupGrade->addAction(QString());
    miDeleteAll->setObjectName(QStringLiteral("miDeleteAll"));
    miReset = PopupGrade->addAction(QStringLiteral("Reset"));
    miReset->setObjectName(QStringLiteral("miReset"));
    miReset->setVisible(false);

    // The type buttons are connected to clicked, which setChecked doesn't emit. Code can therefore
    // move the check mark without running a handler, and SetDrawType relies on that.
    connect(rzmtbtLinear, &QToolButton::clicked, this, &TSpreadFillForm::rzmtbtLinearClick);
    connect(rzmtbtCirculate, &QToolButton::clicked, this, &TSpreadFillForm::rzmtbtCirculateClick);
    connect(rzmtbtSingleLinear, &QToolButton::clicked, this, &TSpreadFillForm::rzmtbtSingleLinearClick);
    connect(rzmtbtSingleCirculate, &QToolButton::clicked, this, &TSpreadFillForm::rzmtbtSingleCirculateClick);
    connect(rzcbSelectColor, &QCheckBox::clicked, this, &TSpreadFillForm::rzcbSelectColorClick);
    connect(SpeedButtonNew, &QToolButton::clicked, this, &TSpreadFillForm::SpeedButtonNewClick);
    connect(SpeedButtonAll, &QToolButton::clicked, this, &TSpreadFillForm::SpeedButtonAllClick);
    connect(SpeedButtonOne, &QToolButton::clicked, this, &TSpreadFillForm::SpeedButtonOneClick);
    connect(SpeedButtonDelete, &QToolButton::clicked, this, &TSpreadFillForm::SpeedButtonDeleteClick);
    connect(SpeedButtonBefore, &QToolButton::clicked, this, &TSpreadFillForm::SpeedButtonBeforeClick);
    connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    connect(seGap, &QSpinBox::valueChanged, this, [this] { seGapChange(); });
    // The delete items are enabled or disabled just before the menu opens. A press on the strip
    // has already set ClickedSlot through eventFilter; a menu opened from the slider works on the
    // slot last pressed in the strip.
    auto popup = [this](QWidget* source, const QPoint& at) {
        PopupGradePopup();
        PopupGrade->popup(source->mapToGlobal(at));
    };
    connect(ImageGrade2, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) { popup(ImageGrade2, at); });
    connect(TrackBar, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& at) { popup(TrackBar, at); });
    connect(miDelete, &QAction::triggered, this, &TSpreadFillForm::miDeleteClick);
    connect(miDeleteAll, &QAction::triggered, this, &TSpreadFillForm::miDeleteAllClick);
    // The colour selector stays disabled until rzcbSelectColorClick switches the colour selection
    // on.
    selectorEnabled(false);
}

void TSpreadFillForm::setTexts()
{
    auto text = [this](int i) { return Strings.GetString(i); };
    setWindowTitle(text(TxtCaption));
    rzmtbtLinear->setToolTip(text(TxtGrade) + QLatin1Char(' ') + text(TxtLinear));
    rzmtbtCirculate->setToolTip(text(TxtGrade) + QLatin1Char(' ') + text(TxtCirculate));
    rzmtbtSingleLinear->setToolTip(text(TxtSingle) + QLatin1Char(' ') + text(TxtLinear));
    rzmtbtSingleCirculate->setToolTip(text(TxtSingle) + QLatin1Char(' ') + text(TxtCirculate));
    ImageView->setToolTip(text(TxtLinear));
    sbAutoRep->setToolTip(text(TxtAutoRepeat));
    rzcbSelectColor->setText(text(TxtSelectColor));
    SpeedButtonNew->setToolTip(CommonStrings.GetString(SpreadCmnNew));
    SpeedButtonAll->setToolTip(CommonStrings.GetString(SpreadCmnAll));
    SpeedButtonOne->setToolTip(CommonStrings.GetString(SpreadCmnBlock));
    SpeedButtonDelete->setToolTip(CommonStrings.GetString(SpreadCmnInsert));
    SpeedButtonBefore->setToolTip(CommonStrings.GetString(SpreadCmnBefore));
    Label2->setText(text(TxtFrequency));
    Label3->setText(text(TxtHeight));
    miDelete->setText(CommonStrings.GetString(SpreadCmnDelete));
    miDeleteAll->setText(text(TxtDeleteAll));
}

void TSpreadFillForm::setClientHeight(int height)
{
    // The grade panel is shown or hidden first, so that the minimum size asked for below already
    // counts it in or out. A height under GradeHeight hides it.
    rzpnGrade->setVisible(height >= GradeHeight);
    resize(std::max(ClientWidth, minimumSizeHint().width()), std::max(height, minimumSizeHint().height()));
}

TMainImageForm* TSpreadFillForm::canvas() const
{
    return MainImageForm;
}

int TSpreadFillForm::useColor() const
{
    TMainImageForm* c = canvas();
    // Zero stands in when there is no canvas or palette. The 256-colour paths take the result as
    // the last palette entry in use and put grade entries from the next one on.
    return c && c->Palette ? c->Palette->GetUseColor() : 0;
}

// ---- protocol ----------------------------------------------------------------------------

void TSpreadFillForm::InitForm()
{
    TMainImageForm* c = canvas();
    const TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    // Just an 8-bit image counts as 256-colour; with no canvas or no image the window takes its
    // full-colour form.
    FullColor = !(image && image->BitsPerPixel == 8);
    rzcbSelectColor->setVisible(!FullColor);
    rzpn256->setVisible(!FullColor);
    rzpnFull->setVisible(FullColor);
    rzmtbtSingleLinear->setVisible(FullColor);
    rzmtbtSingleCirculate->setVisible(FullColor);
    ColorSelector->SetPalette(c ? c->Palette.get() : nullptr);
    PendingCount = 0;
    Grade = SpreadGrade {};
    GradeTable.clear();
    // The slider is brought back to the two-colour range along with the fresh grade; loadSettings
    // then sets it again from the stored count.
    setSlider(2, 0);
    loadSettings();
    // setSlider blocks the slider's signal, so the gap box has to be brought in line by a direct
    // call.
    TrackBarChange();
    platform::TIniFile ini(SettingsFile());
    const bool single = ini.ReadInteger(QStringLiteral("Single"), QStringLiteral("Single"), 0) != 0;
    // The stored single mode is taken up on a full-colour canvas only. The palette choice is
    // restored before SetDrawType, because the single handlers read the current foreground colour
    // for the preview and the fill.
    if (single && FullColor) {
        const int foreground = ini.ReadInteger(QStringLiteral("Single"), QStringLiteral("Foreground"), 2);
        if (PaletteForm && PaletteForm->DIB256Palette && foreground >= 0 && foreground <= 255)
            PaletteForm->DIB256Palette->SetChoiceIndex(uint8_t(foreground));
        SingleShape = std::clamp(ini.ReadInteger(QStringLiteral("Single"), QStringLiteral("monoItem"), 0), 0, 1);
        SetDrawType(DrawType);
    } else {
        // DrawType was set by loadSettings; passing it through SetDrawType turns a stored single
        // type into its grade on a 256-colour canvas and draws the previews.
        SetDrawType(DrawType);
        ZKey = false;
        setClientHeight(GradeHeight);
    }
    updateAutoRep();
    installCanvasInput();
}

// Carrying a fill over the repeat is offered to the single modes, on the
// layer that repeats.
void TSpreadFillForm::updateAutoRep()
{
    const TMainImageForm* c = canvas();
    const bool single = DrawType == dtSingleLinear || DrawType == dtSingleCirculate;
    // Only the enabled state is changed here. A check mark may remain on a disabled button, which
    // is why paintFill asks for both before it repeats a fill.
    sbAutoRep->setEnabled(single && c && c->IsRepeat && c->CurrentLayerNo == c->RepeatLayerNo);
}

void TSpreadFillForm::CloseTool()
{
    // A drag still under way is dropped without painting. Its tracker is cleared while
    // TrackerShown still holds the real state, hence the reset further down.
    if (PendingCount > 0) {
        if (TMainImageForm* c = canvas())
            c->ClearTrackers(TrackerShown);
        PendingCount = 0;
    }
    dragging_ = false;
    GradeTable.clear();
    TrackerShown = false;
    removeCanvasInput();
    saveSettings();
}

// A colour chosen in the palette goes to one of three places: the flat colour of a single mode,
// the colour selector while its insert button is down, or the grade slot at the slider. The single
// test comes first because that mode has no use for the other two.
void TSpreadFillForm::ChoiceColorChanged(int index)
{
    if (Single) {
        fillSingleView();
        return;
    }
    if (SelectColor && SpeedButtonDelete->isChecked()) {
        ColorSelector->AddColor(index & 0xFF);
        ColorSelector->Invalid();
        return;
    }
    if (!GradeFits()) {
        ShowMessageCode(InfoNoPaletteRoom, mbOK);
        return;
    }
    // Pick may add a colour to the grade or replace one, so the slider gets both a new range from
    // Count and the position returned. The signal is blocked there, hence the explicit
    // TrackBarChange.
    const int position = Grade.Pick(TrackBar->value(), uint8_t(index & 0xFF));
    setSlider(Grade.Count, position);
    TrackBarChange();
    View();
}

void TSpreadFillForm::MainImageKeyDown(int key)
{
    // The flag stays set after the key is let go. It reverses the next fill, and paintFill clears
    // it once that fill has run.
    if (key == KeyZ)
        ZKey = true;
}

// ---- grade -------------------------------------------------------------------------------

bool TSpreadFillForm::GradeFits() const
{
    return Grade.Fits(FullColor, useColor());
}

// Rebuilds the grade table from the current slots, then draws the colour strip and, for the two
// grade types, the preview. It returns false without a canvas or palette, or when the table
// doesn't fit; in the last case the user is told, and SetDrawType goes back to the type before.
bool TSpreadFillForm::View()
{
    TMainImageForm* c = canvas();
    if (!c || !c->Palette)
        return false;
    GradeTable = BuildGradeTable(Grade, *c->Palette);
    if (!Grade.TableFits(FullColor, useColor())) {
        ShowMessageCode(InfoNoPaletteRoom, mbOK);
        return false;
    }
    // In 256-colour mode the grade goes after the last entry in use: with useColor at 15 it starts
    // at 16. Full colour needs no palette room and starts at 0.
    const int base = FullColor ? 0 : useColor() + 1;
    const int n = Grade.Count;
    uint32_t quads[256] {};
    c->Palette->GetRGBQuads(quads, 256);
    QVector<QRgb> colours(256);
    // The colours come with blue in the low byte, as QRgb has it, so only the alpha is added. This
    // is a private copy; the grade entries written into it below don't touch the document's
    // palette.
    for (int i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | (quads[i] & 0xFFFFFF);
    QImage strip(StripWidth, StripHeight, QImage::Format_Indexed8);
    strip.setColorTable(colours);
    // The strip is cut into equal blocks, and the pixels left over go to the last colour. With 3
    // colours a block is 140 / 3 = 46 wide; x = 139 gives 3, held to slot 2.
    const int block = std::max(StripWidth / n, 1);
    for (int y = 0; y < StripHeight; ++y) {
        uchar* row = strip.scanLine(y);
        for (int x = 0; x < StripWidth; ++x)
            row[x] = Grade.Colors[size_t(std::min(x < 1 ? 0 : x / block, n - 1))];
    }
    ImageGrade2->setPixmap(QPixmap::fromImage(strip));
    // A single type keeps the flat colour that fillSingleView put in the preview; the strip above
    // is still redrawn.
    if (DrawType != dtLinear && DrawType != dtCirculate)
        return true;
    // A full-colour grade of more than 256 steps is previewed by 256 samples.
    std::vector<uint32_t> shown = GradeTable;
    if (shown.size() > 256) {
        std::vector<uint32_t> sampled(256);
        // The scaling keeps both ends: i = 0 takes the first entry and i = 255 the last. For 511
        // entries the index is i * 510 / 255, so every second entry is taken.
        for (size_t i = 0; i < 256; ++i)
            sampled[i] = shown[i * (shown.size() - 1) / 255];
        shown.swap(sampled);
    }
    const int steps = int(shown.size());
    for (int i = 0; i < steps && base + i < 256; ++i) {
        const uint32_t c0 = shown[size_t(i)];
        // Table entries hold red in the low byte, the reverse of QRgb, so the channels are taken
        // apart and put together again.
        colours[base + i] = qRgb(int(c0 & 0xFF), int((c0 >> 8) & 0xFF), int((c0 >> 16) & 0xFF));
    }
    QImage preview(PreviewWidth, PreviewHeight, QImage::Format_Indexed8);
    preview.setColorTable(colours);
    // At least 1, since it is used as a divisor below and a table of one entry would give 0.
    const int last = std::max(steps - 1, 1);
    // Picks the palette index for a pixel at distance d, where b is the pixels per step. The
    // remainder sets the chance of moving on to the next step, which breaks up the bands. With d =
    // 7 and b = 3, q is 2 and r is 1, so random remainders 0 and 1 give step 3 and 2 gives step 2.
    // The last step is the upper limit.
    auto pick = [&](int d, int b) {
        const int q = d / b, r = d % b;
        return uchar(std::min(base + q + (platform::Random15() % b <= r ? 1 : 0), base + steps - 1));
    };
    if (DrawType == dtLinear) {
        // Rounded up so that the last column doesn't run past the table. Ten entries give last = 9
        // and b = 89 / 9 + 1 = 10; x = 89 then has q = 8 and r = 9, which always moves on to step
        // 9.
        const int b = (PreviewWidth - 1) / last + 1;
        for (int y = 0; y < PreviewHeight; ++y)
            for (int x = 0; x < PreviewWidth; ++x)
                preview.scanLine(y)[x] = pick(x, b);
    } else {
        const int cx = PreviewWidth / 2, cy = PreviewHeight / 2;
        // The distance from the centre to a corner is the farthest a pixel can be: the root of 45
        // * 45 + 30 * 30, cut to 54. With last = 9 a step is then 7 pixels wide.
        const int radius = int(std::sqrt(double(cx * cx + cy * cy)));
        const int b = radius / last + 1;
        for (int y = -cy; y < PreviewHeight - cy; ++y)
            for (int x = -cx; x < PreviewWidth - cx; ++x)
                preview.scanLine(y + cy)[x + cx] = pick(int(std::sqrt(double(x * x + y * y))), b);
    }
    ImageView->setPixmap(QPixmap::fromImage(preview));
    return true;
}

// Switches the fill type and brings button, tooltip and preview along. The single types are handed
// to their click handlers and can't be refused. A grade type stands only if View succeeds;
// otherwise the old type and its button come back and the result is false.
bool TSpreadFillForm::SetDrawType(int drawType)
{
    const int old = DrawType;
    // A single type has no place on a 256-colour canvas: the grade of that shape.
    if (!FullColor && (drawType == dtSingleLinear || drawType == dtSingleCirculate))
        drawType -= 2;
    // Set before View is called, because View reads DrawType to choose which preview to draw.
    DrawType = drawType;
    switch (drawType) {
    case dtLinear:
        rzmtbtLinear->setChecked(true);
        ImageView->setToolTip(Strings.GetString(TxtLinear));
        break;
    case dtCirculate:
        rzmtbtCirculate->setChecked(true);
        ImageView->setToolTip(Strings.GetString(TxtCirculate));
        break;
    case dtSingleLinear:
        rzmtbtSingleLinear->setChecked(true);
        // setChecked doesn't emit clicked, so the handler is run directly. It sets DrawType itself
        // and doesn't call back here, so there is no recursion.
        rzmtbtSingleLinearClick();
        return true;
    case dtSingleCirculate:
        rzmtbtSingleCirculate->setChecked(true);
        rzmtbtSingleCirculateClick();
        return true;
    default:
        return true;
    }
    if (View())
        return true;
    DrawType = old;
    if (old == dtLinear)
        rzmtbtLinear->setChecked(true);
    else if (old == dtCirculate)
        rzmtbtCirculate->setChecked(true);
    else {
        // The grade click handlers clear Single before they call here, so going back to a single
        // type has to set it again.
        Single = true;
        (old == dtSingleLinear ? rzmtbtSingleLinear : rzmtbtSingleCirculate)->setChecked(true);
    }
    return false;
}

// Takes down the drag tracker and forgets the drag; it paints nothing. CanvasMouseUp calls it
// before the fill, and the type handlers call it to drop a drag. The state is reset even when the
// canvas has gone.
void TSpreadFillForm::EndPendingFill()
{
    if (PendingCount <= 0)
        return;
    TMainImageForm* c = canvas();
    if (c)
        c->ClearTrackers(true);
    TrackerShown = false;
    PendingCount = 0;
    dragging_ = false;
}

void TSpreadFillForm::endFillWithRefresh()
{
    // Tested here as well, because EndPendingFill clears the count; with nothing pending the views
    // aren't redrawn.
    if (PendingCount <= 0)
        return;
    EndPendingFill();
    RefreshImageViews();
}

void TSpreadFillForm::fillSingleView()
{
    // Besides colouring the preview this stores SingleColor, which paintFill hands to the wave, so
    // it must run whenever the foreground colour changes in a single mode. Without the palette
    // window the colour is black.
    SingleColor = PaletteForm && PaletteForm->DIB256Palette ? PaletteForm->DIB256Palette->GetFGCOLORREF(24) : 0;
    QPixmap shown(PreviewWidth, PreviewHeight);
    shown.fill(QColor(int(SingleColor & 0xFF), int((SingleColor >> 8) & 0xFF), int((SingleColor >> 16) & 0xFF)));
    ImageView->setPixmap(shown);
}

// ---- handlers ----------------------------------------------------------------------------

void TSpreadFillForm::ImageViewClick()
{
    // On a 256-colour canvas a click on the preview swaps between linear and circular. SetDrawType
    // undoes a refused change itself, so the button is checked only on success.
    if (FullColor)
        return;
    EndPendingFill();
    if (DrawType != dtLinear) {
        if (SetDrawType(dtLinear))
            rzmtbtLinear->setChecked(true);
    } else if (SetDrawType(dtCirculate)) {
        rzmtbtCirculate->setChecked(true);
    }
}

void TSpreadFillForm::rzmtbtLinearClick()
{
    rzpnGrade->setEnabled(true);
    // Frequency and height belong to the single waves, so that panel is disabled for a grade.
    if (FullColor)
        rzpnFull->setEnabled(false);
    EndPendingFill();
    // Cleared before SetDrawType, which sets it again if the grade is refused and a single type
    // comes back. Clearing it afterwards would lose that.
    Single = false;
    SetDrawType(dtLinear);
    setClientHeight(GradeHeight);
    // Comes after SetDrawType, because it reads the DrawType that was finally kept.
    updateAutoRep();
}

void TSpreadFillForm::rzmtbtCirculateClick()
{
    rzpnGrade->setEnabled(true);
    if (FullColor)
        rzpnFull->setEnabled(false);
    EndPendingFill();
    // As in the linear handler, Single has to be cleared before SetDrawType and not after.
    Single = false;
    SetDrawType(dtCirculate);
    setClientHeight(GradeHeight);
    updateAutoRep();
}

// Enters the linear single mode without a palette test, since no grade table is needed. A drag
// under way is ended first. DrawType must be set before updateAutoRep, which offers the repeat to
// the single types.
void TSpreadFillForm::rzmtbtSingleLinearClick()
{
    endFillWithRefresh();
    Single = true;
    SingleShape = 0;
    DrawType = dtSingleLinear;
    fillSingleView();
    ImageView->setToolTip(Strings.GetString(TxtLinear));
    rzpnFull->setEnabled(true);
    updateAutoRep();
    setClientHeight(SingleHeight);
}

void TSpreadFillForm::rzmtbtSingleCirculateClick()
{
    endFillWithRefresh();
    Single = true;
    // SingleShape is 0 for linear and 1 for circular; this is the value kept in the settings as
    // monoItem.
    SingleShape = 1;
    DrawType = dtSingleCirculate;
    fillSingleView();
    ImageView->setToolTip(Strings.GetString(TxtCirculate));
    rzpnFull->setEnabled(true);
    updateAutoRep();
    setClientHeight(SingleHeight);
}

void TSpreadFillForm::selectorEnabled(bool on)
{
    // The list type is spelled out because the pointers are of different classes and a plain
    // braced list couldn't settle on one type.
    for (QWidget* w : std::initializer_list<QWidget*> {ColorSelector, SpeedButtonNew, SpeedButtonAll, SpeedButtonOne,
             SpeedButtonDelete, SpeedButtonBefore})
        w->setEnabled(on);
}

void TSpreadFillForm::rzcbSelectColorClick()
{
    // A drag begun under the old setting would have the wrong tracker shape, line instead of
    // rectangle or the reverse, so it is dropped before the switch.
    endFillWithRefresh();
    if (FullColor)
        return;
    if (SelectColor) {
        EndPendingFill();
        selectorEnabled(false);
        SelectColor = false;
    } else {
        selectorEnabled(true);
        SelectColor = true;
    }
    // SelectColor is what counts, not the box: the click has already changed the check mark, and
    // this brings it in line with the flag.
    rzcbSelectColor->setChecked(SelectColor);
}

void TSpreadFillForm::SpeedButtonNewClick()
{
    ColorSelector->Initial();
}

void TSpreadFillForm::SpeedButtonAllClick()
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TChoiceColor used;
    // With a selection mask in place the colours are gathered under the mask, otherwise from what
    // the canvas reports as used. If gathering fails, no colour is added. The early return above
    // comes before the wait cursor is set, so each override is matched by a restore.
    const bool collected = c->WorkArea && c->WorkArea->Mask ? c->CollectMaskedColors(used) : c->CollectUsedColors(used);
    for (int k = 0; collected && k < used.Count; ++k)
        ColorSelector->AddColor(used.Codes[size_t(k)]);
    ColorSelector->Invalid();
    QApplication::restoreOverrideCursor();
}

void TSpreadFillForm::SpeedButtonOneClick()
{
    // Only the tooltip follows here. The button's state is read when it matters: in showTracker
    // for the tracker shape and in paintFill for the kind of fill.
    SpeedButtonOne->setToolTip(CommonStrings.GetString(SpeedButtonOne->isChecked() ? SpreadCmnBlockDown : SpreadCmnBlock));
}

void TSpreadFillForm::SpeedButtonDeleteClick()
{
    // While this button is down and colour selection is on, ChoiceColorChanged adds palette picks
    // to the selector instead of the grade.
    SpeedButtonDelete->setToolTip(
        CommonStrings.GetString(SpeedButtonDelete->isChecked() ? SpreadCmnInsertDown : SpreadCmnInsert));
}

void TSpreadFillForm::SpeedButtonBeforeClick()
{
    // Brings back the colour list that saveSettings last wrote under the same section when the
    // tool was closed.
    ColorSelector->LoadFromFile(SettingsFile(), QStringLiteral("ColorSelect"));
    ColorSelector->Invalid();
}

void TSpreadFillForm::setSlider(int maximum, int position)
{
    // Changing range and value would otherwise fire TrackBarChange, possibly between the two
    // steps. Callers that need the gap box updated call TrackBarChange afterwards.
    const QSignalBlocker block(TrackBar);
    TrackBar->setRange(0, maximum);
    TrackBar->setValue(position);
}

void TSpreadFillForm::TrackBarChange()
{
    const int p = TrackBar->value();
    // The inner slider positions stand for the gaps between colours. With 3 colours, positions 1
    // and 2 edit Gaps[0] and Gaps[1], while 0 and 3 are the ends and disable the box.
    if (p >= 1 && p <= Grade.Count - 1) {
        const QSignalBlocker block(seGap);
        // The box shows the gap plus one, so a stored 1 reads as 2. The blocker keeps this from
        // being taken as an edit by seGapChange.
        seGap->setValue(Grade.Gaps[size_t(p - 1)] + 1);
        seGap->setEnabled(true);
    } else {
        seGap->setEnabled(false);
    }
}

void TSpreadFillForm::seGapChange()
{
    const int p = TrackBar->value();
    // An empty box is a number still being typed, and an end position has no gap to change.
    if (seGap->text().isEmpty() || p < 1 || p > Grade.Count - 1)
        return;
    const GapEditResult r = GapFromEdit(seGap->value());
    // The entry may be corrected; the corrected number is put back with signals blocked, so this
    // handler isn't entered a second time.
    if (r.Shown != seGap->value()) {
        const QSignalBlocker block(seGap);
        seGap->setValue(r.Shown);
    }
    const uint8_t old = Grade.Gaps[size_t(p - 1)];
    Grade.Gaps[size_t(p - 1)] = r.Gap;
    // The new gap is already in the grade at this point, as both tests measure the grade as it
    // stands.
    if (GradeFits() && Grade.TableFits(FullColor, useColor())) {
        View();
        return;
    }
    // Too many entries for the palette: the segment goes back to one step.
    Grade.Gaps[size_t(p - 1)] = 1;
    {
        const QSignalBlocker block(seGap);
        // Shows 2 for the stored gap of 1, by the same plus-one rule as in TrackBarChange.
        seGap->setValue(2);
    }
    (void)old;
    ShowMessageCode(InfoNoPaletteRoom, mbOK);
    View();
}

void TSpreadFillForm::ImageGrade2MouseDown(int x)
{
    // Remembered for miDeleteClick, which runs later from the menu and no longer knows where the
    // press was.
    ClickedSlot = GradeSlotAt(x, ImageGrade2->width(), Grade.Count);
}

void TSpreadFillForm::PopupGradePopup()
{
    // A grade keeps at least two colours, so there is nothing to delete at two.
    miDelete->setEnabled(Grade.Count > 2);
    miDeleteAll->setEnabled(Grade.Count > 2);
}

void TSpreadFillForm::miDeleteClick()
{
    if (Grade.Count <= 2)
        return;
    Grade.DeleteSlot(ClickedSlot);
    // Count is read after the deletion, so the slider is held to the shorter range. The position
    // stays where it was if it still fits.
    setSlider(Grade.Count, std::min(TrackBar->value(), Grade.Count));
    TrackBarChange();
    View();
}

void TSpreadFillForm::miDeleteAllClick()
{
    Grade.DeleteAll();
    // Back to the two-colour range with the slider at the start, the same setting InitForm gives a
    // fresh grade.
    setSlider(2, 0);
    TrackBarChange();
    View();
}

bool TSpreadFillForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press of any button on the strip picks the slot, since the right button opens the menu
        // that deletes it. The preview answers to the left button only. The event is still passed
        // on afterwards.
        if (watched == ImageGrade2)
            ImageGrade2MouseDown(int(mouse->position().x()));
        else if (watched == ImageView && mouse->button() == Qt::LeftButton)
            ImageViewClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TSpreadFillForm::closeEvent(QCloseEvent* event)
{
    // The window doesn't close itself: the event is refused and the owner is asked through
    // OnCloseRequest. With no callback set the window stays open.
    event->ignore();
    if (OnCloseRequest)
        OnCloseRequest();
}

// ---- settings ----------------------------------------------------------------------------

QString TSpreadFillForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("SpreadFill.ini"));
}

// Stored values are held to their ranges: a colour count of 2..5, gaps of
// 1..255, a draw type of 0..3.
void TSpreadFillForm::loadSettings()
{
    platform::TIniFile ini(SettingsFile());
    const int type = ini.ReadInteger(QStringLiteral("DrawType"), QStringLiteral("Type"), 0);
    // An unknown stored type falls back to linear rather than to the nearest valid number.
    DrawType = type >= dtLinear && type <= dtSingleCirculate ? type : dtLinear;
    storedMax_ = ini.ReadInteger(QStringLiteral("TrackBar"), QStringLiteral("Max"), 0);
    Grade.Count = std::clamp(ini.ReadInteger(QStringLiteral("TrackBar"), QStringLiteral("Max"), 2), 2, SpreadGrade::MaxColors);
    // There is one gap slot fewer than the largest number of colours, hence the second limit. At 5
    // colours, gaps 0 to 3 are read; at 3 colours, 0 to 2, though the slider edits just the first
    // two.
    for (int i = 0; i < std::min(Grade.Count, SpreadGrade::MaxColors - 1); ++i)
        Grade.Gaps[size_t(i)] = uint8_t(std::clamp(ini.ReadInteger(QStringLiteral("Gap"), QString::number(i), 1), 1, 255));
    for (int i = 0; i < Grade.Count; ++i)
        Grade.Colors[size_t(i)] = uint8_t(std::clamp(ini.ReadInteger(QStringLiteral("Color"), QString::number(i), 1), 0, 255));
    // The grade may have been stored with more palette room than this canvas has. The colours are
    // kept and the gaps go down to 1.
    if (!GradeFits())
        for (int i = 0; i < std::min(Grade.Count, 4); ++i)
            Grade.Gaps[size_t(i)] = 1;
    SingleShape = std::clamp(ini.ReadInteger(QStringLiteral("Single"), QStringLiteral("monoItem"), 0), 0, 1);
    setSlider(Grade.Count, 0);
}

void TSpreadFillForm::saveSettings()
{
    platform::TIniFile ini(SettingsFile());
    const int stored = std::clamp(ini.ReadInteger(QStringLiteral("TrackBar"), QStringLiteral("Max"), 0), 0, 255);
    // Clears the keys a longer grade left behind. If 5 was stored and the grade now has 3 colours,
    // entries 3, 4 and 5 are removed. This must run before Max is overwritten below, as the old
    // count is read from the file.
    for (int i = Grade.Count; i <= stored; ++i) {
        ini.DeleteKey(QStringLiteral("Gap"), QString::number(i));
        ini.DeleteKey(QStringLiteral("Color"), QString::number(i));
    }
    ini.WriteInteger(QStringLiteral("DrawType"), QStringLiteral("Type"), DrawType);
    ini.WriteInteger(QStringLiteral("TrackBar"), QStringLiteral("Max"), Grade.Count);
    for (int i = 0; i < Grade.Count; ++i) {
        if (i < SpreadGrade::MaxColors - 1)
            ini.WriteInteger(QStringLiteral("Gap"), QString::number(i), Grade.Gaps[size_t(i)]);
        ini.WriteInteger(QStringLiteral("Color"), QString::number(i), Grade.Colors[size_t(i)]);
    }
    const bool singleDown = rzmtbtSingleLinear->isChecked() || rzmtbtSingleCirculate->isChecked();
    ini.WriteInteger(QStringLiteral("Single"), QStringLiteral("Single"), singleDown ? 1 : 0);
    // Without the palette window this writes 2, the same default InitForm uses when the key is
    // absent.
    const int chosen = PaletteForm && PaletteForm->DIB256Palette ? PaletteForm->DIB256Palette->GetChoiceIndex() : 2;
    ini.WriteInteger(QStringLiteral("Single"), QStringLiteral("Foreground"), chosen);
    ini.WriteInteger(QStringLiteral("Single"), QStringLiteral("monoItem"), SingleShape);
    // Written out before the selector saves its list, because that goes into the same file.
    ini.UpdateFile();
    ColorSelector->SaveToFile(SettingsFile(), QStringLiteral("ColorSelect"));
}

// ---- the canvas --------------------------------------------------------------------------

void TSpreadFillForm::installCanvasInput()
{
    // InitForm may run again while the hooks are in place, so the old ones are given back first.
    removeCanvasInput();
    TMainImageForm* c = canvas();
    if (!c)
        return;
    // The canvas that was hooked is kept, so that the hooks are later given back to that one,
    // whatever canvas() returns by then.
    inputCanvas_ = c;
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { CanvasMouseMove(x, y); };
    mouse.Up = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseUp(button, x, y); };
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
    // If the canvas goes first, the pointer is cleared and removeCanvasInput won't touch a dead
    // object.
    connect(c, &QObject::destroyed, this, [this] { inputCanvas_ = nullptr; });
}

void TSpreadFillForm::removeCanvasInput()
{
    if (inputCanvas_) {
        TCanvasHookTakers::GiveBackMouse(*inputCanvas_, this);
        // Drops the destroyed connection too; otherwise each new install on the same canvas would
        // add another.
        disconnect(inputCanvas_, nullptr, this, nullptr);
    }
    inputCanvas_ = nullptr;
}

void TSpreadFillForm::CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton)
        return;
    dragging_ = true;
    pressX_ = x;
    pressY_ = y;
    // Marks a fill as pending. While it is set, moves update the tracker and a change of type or
    // tool knows there is a drag to drop.
    PendingCount = 1;
    showTracker(x, y);
}

// Block Color up with Select Color on drags a rectangle; every other form a line.
void TSpreadFillForm::showTracker(int32_t x, int32_t y)
{
    TMainImageForm* c = canvas();
    if (!c)
        return;
    if (!FullColor && SelectColor && !SpeedButtonOne->isChecked()) {
        // Right and bottom lie one past the last pixel, and the corners are sorted, so a drag may
        // go any way. From (10, 20) to (4, 25) gives 4, 20, 11, 26.
        TrackerRect = TileRect {std::min(pressX_, x), std::min(pressY_, y), std::max(pressX_, x) + 1, std::max(pressY_, y) + 1};
        c->SetRectTracker(TrackerRect, true);
    } else {
        TrackerSegment[0] = pressX_, TrackerSegment[1] = pressY_, TrackerSegment[2] = x, TrackerSegment[3] = y;
        c->SetLineTracker(pressX_, pressY_, x, y, 1);
    }
    TrackerShown = true;
    if (c->iMainImage)
        c->iMainImage->Invalidate();
}

void TSpreadFillForm::CanvasMouseMove(int32_t x, int32_t y)
{
    // Both are tested, so moves after a drag was dropped by a type change draw no new tracker.
    if (dragging_ && PendingCount > 0)
        showTracker(x, y);
}

void TSpreadFillForm::CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton || !dragging_)
        return;
    dragging_ = false;
    // The tracker comes down before the fill is painted. The press point isn't touched by this and
    // still gives the start.
    EndPendingFill();
    paintFill(pressX_, pressY_, x, y);
}

// Paints one fill from the press point to the release point. Whatever can be refused is checked
// first, then the history step is taken, then the palette is changed and the pixels are painted.
// That order lets a failed or empty fill be undone by cancelling the newest step.
void TSpreadFillForm::paintFill(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap || !c->Palette)
        return;
    VQLayerImage& view = *c->iMainImage;
    TUnionBitmap& image = *view.CurrentBitmap;
    const bool eight = image.BitsPerPixel == 8;
    // A wave needs a full-colour image, so an 8-bit one is painted with a grade whatever DrawType
    // says.
    const bool single = !eight && (DrawType == dtSingleLinear || DrawType == dtSingleCirculate);
    SpreadGeometry geometry;
    geometry.Shape = DrawType == dtCirculate || DrawType == dtSingleCirculate ? SpreadShape::Circular : SpreadShape::Linear;
    geometry.X0 = x0, geometry.Y0 = y0, geometry.X1 = x1, geometry.Y1 = y1;
    geometry.Reverse = ZKey;
    SpreadGradeFill fill;
    if (!single) {
        fill.Table = BuildGradeTable(Grade, *c->Palette);
        // Tested before SaveUndo, so a refusal leaves no history step behind.
        if (!Grade.TableFits(!eight, useColor())) {
            ShowMessageCode(InfoNoPaletteRoom, mbOK);
            return;
        }
        fill.Base = eight ? useColor() + 1 : 0;
        fill.Geometry = geometry;
    }
    SpreadRegion region;
    region.WorkArea = c->WorkArea.get();
    const bool selected = eight && SelectColor;
    // With the block button down the chosen colours are filled without the rectangle limit; with
    // it up the dragged rectangle bounds them, matching the tracker that showTracker drew.
    const bool blocks = selected && SpeedButtonOne->isChecked();
    if (selected) {
        region.Selected = true;
        // Turns the selector's list into one flag for each of the 256 palette codes, so a colour
        // listed twice does no harm.
        for (int i = 0; i < ColorSelector->GetCount(); ++i)
            region.Chosen[size_t(ColorSelector->GetCode(i) & 0xFF)] = true;
        if (!blocks)
            region.Limit = TileRect {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    }
    if (!c->SaveUndo(hkImage, TileRect {})) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("SpreadFill"), QStringLiteral("TSpreadFillForm::iMainImageMouseDown"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    // The grade's colours enter the real palette only now, after the history step, so cancelling
    // the step takes them out again.
    if (eight)
        PlaceGradeEntries(*c->Palette, fill.Table, fill.Base);
    // The target borrows plain pointers; image, masks, palette and history still belong to the
    // canvas and its view.
    DrawCanvas target;
    target.Image = &image;
    target.LayerMask = view.CurrentMask;
    target.ViewMask = view.Mask.get();
    target.Palette = c->Palette.get();
    target.History = c->Undo.get();
    target.MaskArea = c->MaskArea ? 1 : 0;
    target.Protect = c->Protect ? 1 : 0;
    TMessageCode code = 0;
    bool changed = false;
    QString routine;
    // Each of the three painters returns a code, where 0 means success, and reports through
    // changed whether it altered a pixel. The routine name serves only the error log.
    if (single) {
        SpreadWave wave;
        wave.Geometry = geometry;
        wave.Color = SingleColor;
        wave.Frequency = spEditWlength->value();
        wave.Height = spEditWheight->value();
        code = PaintSpreadWave(target, region, wave, &changed);
        routine = geometry.Shape == SpreadShape::Linear ? QStringLiteral("LinearSingleSpread") : QStringLiteral("CirculateSingleSpread");
    } else if (blocks) {
        code = PaintSpreadBlocks(target, region, fill, &changed);
        routine = QStringLiteral("LinearSpreadFill_8");
    } else {
        code = PaintSpreadGrade(target, region, fill, &changed);
        routine = (geometry.Shape == SpreadShape::Linear ? QStringLiteral("LinearSpreadFill_") : QStringLiteral("CirculateSpreadFill_"))
            + (eight ? QStringLiteral("8") : QStringLiteral("24"));
    }
    // The reversal holds for one fill; Z has to be pressed again for the next.
    ZKey = false;
    // A failed fill, or one whose region took no pixel, gives its step back
    // (the grade's palette entries with it).
    if (code || !changed)
        c->CancelNewestStep();
    // An error goes to the log and the user, while a fill that changed nothing gets just a
    // message. The repeat runs only after a fill that did change something.
    if (code) {
        WriteErrorLog(code, QStringLiteral("SpreadFill"), QStringLiteral("TSpreadFillForm::") + routine, __LINE__);
        ShowMessageCode(code, mbOK);
    } else if (!changed) {
        ShowMessageCode(InfoFilterChangedNothing, mbOK);
    } else if (sbAutoRep->isEnabled() && sbAutoRep->isChecked()) {
        c->DrawRepeat(false, true, true);
    }
    // An 8-bit fill also placed palette entries, or had them taken back, so the palette display is
    // refreshed along with the image.
    if (eight)
        RefreshImageAndPalette();
    else
        RefreshImageViews();
}
