// Construction, settings, units, shapes and the tool protocol of the Text
// window; the canvas input is in TextFormInput.cpp.
#include "text/Text_F.h"

#include "colour_controls/DIB256Palette.h"
#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/WaitCursor.h"
#include "imaging/HistoryData.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "platform/IniFile.h"
#include "text/TextButtonGlyphs.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Runs the window that writes text onto the canvas. The controls give a font, a height and
// interval in pixels, a shape and a size type; these go to the glyph source and to Layout, which
// draws into the current layer. InitForm opens an undo step whose before-state lets Normal text be
// erased and redrawn on each edit. ButtonOKClick keeps what is drawn, writes curve text, and opens
// the next step; CloseTool takes back a step still open. Shape, SizeType and TextActive together
// decide which controls work, and live text has to be erased before either of the first two
// changes.
TTextForm* TextForm = nullptr;

namespace {

// The inverse of 2.54, so 1 cm at 72 DPI is 28.35 pixels, which the callers cut to 28.
constexpr double TextInchPerCm = 0.39370078740157477;

// Symbol fonts draw pictures in place of letters: the box offers text fonts only.
void dropSymbolFonts(QFontComboBox& box)
{
    QAbstractItemModel* model = box.model();
    // Removing the current row would otherwise make the box announce a font nobody chose. Only the
    // box's own signals are held back; it still hears its model.
    const QSignalBlocker block(box);
    // Runs from the last row up, because removing a row shifts the ones after it and a forward
    // walk would skip a font.
    for (int row = model->rowCount() - 1; row >= 0; --row) {
        const QString family = model->index(row, 0).data().toString();
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
            model->removeRow(row);
    }
}

// Choosing the box's font lists the fonts anew.
void showFontInBox(QFontComboBox& box, const QString& family)
{
    box.setCurrentFont(QFont(family));
    dropSymbolFonts(box);
}

// The box is also the context object of the connection, so Qt drops the lambda and its captured
// reference together with the box.
void leaveOutSymbolFonts(QFontComboBox& box)
{
    dropSymbolFonts(box);
    // The box lists the fonts anew when the system's fonts change.
    QObject::connect(qApp, &QGuiApplication::fontDatabaseChanged, &box, [&box] { dropSymbolFonts(box); });
}
// Shown by openStep when the new step holds no image of the layer. It is not written to the error
// log, unlike the failure to open a step.
constexpr TMessageCode WarnNoLayerEntry = 0x80000001u;

// Items of the section "Text".
enum : int {
    // The numbers are positions in the string table, so a new item takes its number from the
    // language file and gaps are normal.
    TxtFont = 0,
    TxtShape = 1,
    TxtStraight = 2,
    TxtCircle = 3,
    TxtTunnelCount = 5,
    TxtRun = 6,
    TxtRearrange = 7,
    TxtTunnel = 8,
    TxtContinuous = 9,
    TxtSizeType = 10,
    TxtNormal = 11,
    TxtFixSize = 12,
    TxtFree = 13,
    TxtBold = 14,
    TxtItalic = 15,
    TxtBoldItalic = 16,
    TxtFontStyle = 17,
};
// Items of "Common" and "Message".
enum : int { CmnOblique = 6, CmnOK = 7, CmnRepeat = 32, CmnCurve = 47 };
// Tunnel has two messages, one for refusing the size type and one for refusing the shape;
// MsgCurveFixSize serves both refusals for a curve.
enum : int { MsgTunnelNeedsSize = 62, MsgTunnelNotNormal = 63, MsgCurveFixSize = 66 };

// Makes a value box with its start value already set. The change handlers are connected later, so
// this value does not reach them.
QDoubleSpinBox* textSpin(QWidget* parent, const char* name, double value)
{
    auto* s = new QDoubleSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // Set before the value, because the box rounds whatever it is given: with Qt's two decimals
    // 0.123 would become 0.12.
    s->setDecimals(3);
    // Typed negative values reach the handler, which corrects them.
    s->setRange(-100, 100);
    s->setSingleStep(0.1);
    s->setValue(value);
    return s;
}

// A QLabel has no click signal, so buildControls installs the form as event filter and eventFilter
// turns a release of the left button into a change of unit.
QLabel* unitLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(QStringLiteral("Cm"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: blue"));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

// ---- construction --------------------------------------------------------------

TTextForm::TTextForm(QWidget* owner, std::unique_ptr<IGlyphSource> source) : QWidget(owner)
{
    setObjectName(QStringLiteral("TextForm"));
    // Makes the window a floating tool window of its own even though it has a parent, which would
    // otherwise embed it.
    setWindowFlags(Qt::Tool);
    // The concrete pointer is kept beside the interface because applyFont sets the face through
    // it. With a source passed in, freeType_ stays unset and the font box does not change that
    // source's face.
    if (!source) {
        auto freeType = std::make_unique<TFreeTypeGlyphSource>();
        freeType_ = freeType.get();
        source = std::move(freeType);
    }
    // ownSource_ holds the ownership; Source and Layout.Source only borrow the same object.
    ownSource_ = std::move(source);
    Source = ownSource_.get();
    Layout.Source = Source;
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Text"));
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    rzcbFontStyle->setCurrentIndex(0);
    FormCreate();
    // Comes after the program font and the captions are set, since both decide the size hints it
    // measures.
    keepOneSize();
    TextForm = this;
}

// The window is as large as its largest option row asks from the start and
// keeps that size whichever row shows: a window that grew after it was placed
// would reach over the windows beside it.
void TTextForm::keepOneSize()
{
    QSize largest = sizeHint();
    for (QFrame* row : {pnTunnelOption, pnCurveOption}) {
        // isHidden tells whether the row itself was hidden. isVisible would be false for both rows
        // here, as the window is not on screen yet.
        const bool shown = !row->isHidden();
        row->show();
        // Drops the cached size hint; without this the row just shown would not count.
        layout()->invalidate();
        // Takes the larger width and the larger height separately: 200x150 and 180x170 give
        // 200x170.
        largest = largest.expandedTo(sizeHint());
        row->setVisible(shown);
    }
    layout()->invalidate();
    setMinimumSize(largest);
}

// The global is cleared only while it names this window, because a window built later may have put
// itself there.
TTextForm::~TTextForm()
{
    removeCanvasInput();
    if (TextForm == this)
        TextForm = nullptr;
}

// Creates the controls first and connects them at the end, so the start values set on the way run
// no handler while other controls are still missing.
void TTextForm::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(3);
    auto row = [&](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* w : widgets)
            line->addWidget(w);
        root->addLayout(line);
    };
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    FontNameBox = new QFontComboBox(this);
    FontNameBox->setObjectName(QStringLiteral("FontNameBox"));
    FontNameBox->setFontFilters(QFontComboBox::AllFonts);
    leaveOutSymbolFonts(*FontNameBox);
    row({Label1, FontNameBox});
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    ComboBoxShape = new QComboBox(this);
    ComboBoxShape->setObjectName(QStringLiteral("ComboBoxShape"));
    row({Label3, ComboBoxShape});
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    rzcbSizeType = new QComboBox(this);
    rzcbSizeType->setObjectName(QStringLiteral("rzcbSizeType"));
    rzcbFontStyle = new QComboBox(this);
    rzcbFontStyle->setObjectName(QStringLiteral("rzcbFontStyle"));
    row({Label5, rzcbSizeType, rzcbFontStyle});
    seHeight = textSpin(this, "seHeight", 1.0);
    rxHeight = unitLabel(this, "rxHeight");
    seInterval = textSpin(this, "seInterval", 0.7);
    rxInterval = unitLabel(this, "rxInterval");
    row({seHeight, rxHeight, seInterval, rxInterval});

    pnTunnelOption = new QFrame(this);
    pnTunnelOption->setObjectName(QStringLiteral("pnTunnelOption"));
    auto* tunnel = new QHBoxLayout(pnTunnelOption);
    tunnel->setContentsMargins(0, 0, 0, 0);
    Label6 = new QLabel(pnTunnelOption);
    Label6->setObjectName(QStringLiteral("Label6"));
    seTCnt = new QSpinBox(pnTunnelOption);
    seTCnt->setObjectName(QStringLiteral("seTCnt"));
    // The range also corrects what loadSettings puts in: a stored 0 becomes 5.
    seTCnt->setRange(5, 19);
    seTCnt->setValue(7);
    spRun = new QToolButton(pnTunnelOption);
    spRun->setObjectName(QStringLiteral("spRun"));
    spReArrange = new QToolButton(pnTunnelOption);
    spReArrange->setObjectName(QStringLiteral("spReArrange"));
    PutGlyphOnButton(spRun, TextButtonGlyph(TTextButtonGlyph::Run));
    PutGlyphOnButton(spReArrange, TextButtonGlyph(TTextButtonGlyph::Rearrange));
    for (QWidget* w : std::initializer_list<QWidget*> {Label6, seTCnt, spRun, spReArrange})
        tunnel->addWidget(w);
    root->addWidget(pnTunnelOption);
    pnTunnelOption->hide();

    pnCurveOption = new QFrame(this);
    pnCurveOption->setObjectName(QStringLiteral("pnCurveOption"));
    auto* curve = new QHBoxLayout(pnCurveOption);
    curve->setContentsMargins(0, 0, 0, 0);
    RzCheckBox1 = new QCheckBox(pnCurveOption);
    RzCheckBox1->setObjectName(QStringLiteral("RzCheckBox1"));
    RzCheckBox2 = new QCheckBox(pnCurveOption);
    RzCheckBox2->setObjectName(QStringLiteral("RzCheckBox2"));
    curve->addWidget(RzCheckBox1);
    curve->addWidget(RzCheckBox2);
    root->addWidget(pnCurveOption);
    pnCurveOption->hide();

    pnOk = new QFrame(this);
    pnOk->setObjectName(QStringLiteral("pnOk"));
    auto* ok = new QHBoxLayout(pnOk);
    ok->setContentsMargins(0, 0, 0, 0);
    Edit = new QLineEdit(pnOk);
    Edit->setObjectName(QStringLiteral("Edit"));
    Edit->setText(QStringLiteral("Lumora"));
    ButtonOK = new QPushButton(pnOk);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ok->addWidget(Edit);
    ok->addWidget(ButtonOK);
    root->addWidget(pnOk);
    root->addStretch();

    Timer200ms = new QTimer(this);
    Timer200ms->setObjectName(QStringLiteral("Timer200ms"));
    // Only the interval is set here. InitForm starts the timer and CloseTool stops it.
    Timer200ms->setInterval(200);

    // activated comes only from a choice by the user, so setting an index in code does not run the
    // CloseUp handlers.
    connect(FontNameBox, &QComboBox::activated, this, [this](int) { FontNameBoxCloseUp(); });
    connect(ComboBoxShape, &QComboBox::activated, this, &TTextForm::ComboBoxShapeCloseUp);
    connect(rzcbSizeType, &QComboBox::activated, this, &TTextForm::rzcbSizeTypeCloseUp);
    connect(rzcbFontStyle, &QComboBox::activated, this, &TTextForm::rzcbFontStyleCloseUp);
    // valueChanged also comes when code sets the value. That is why the corrections and
    // loadSettings block the signals of these boxes, while ConvertUnitValues lets them through to
    // renew PixelHeight.
    connect(seHeight, &QDoubleSpinBox::valueChanged, this, [this](double) { seHeightChange(); });
    connect(seInterval, &QDoubleSpinBox::valueChanged, this, [this](double) { seIntervalChange(); });
    connect(Edit, &QLineEdit::textChanged, this, [this](const QString&) { EditChange(); });
    connect(ButtonOK, &QPushButton::clicked, this, &TTextForm::ButtonOKClick);
    connect(seTCnt, &QSpinBox::valueChanged, this, [this](int) { seTCntChange(); });
    connect(spRun, &QToolButton::clicked, this, &TTextForm::spRunClick);
    connect(spReArrange, &QToolButton::clicked, this, &TTextForm::spReArrangeClick);
    connect(Timer200ms, &QTimer::timeout, this, &TTextForm::Timer200msTimer);
    connect(RzCheckBox1, &QCheckBox::toggled, this, [this](bool) {
        CurvePoints.clear();
        if (TMainImageForm* c = canvas())
            c->ClearTrackers(true);
        // The path starts again: O.K waits for it.
        if (Shape == shCurve && TextActive) {
            TextActive = false;
            UpdateEditState();
        }
    });
    rxHeight->installEventFilter(this);
    rxInterval->installEventFilter(this);
}

void TTextForm::setTexts()
{
    auto text = [&](int i) { return Strings.GetString(i); };
    auto common = [&](int i) { return CommonStrings.GetString(i); };
    setWindowTitle(QStringLiteral("Text"));
    Label1->setText(text(TxtFont));
    Label3->setText(text(TxtShape));
    // The position in this list is the value stored in Shape, so the order has to follow the sh
    // constants. The same holds for rzcbSizeType and the st constants.
    ComboBoxShape->addItems({text(TxtStraight), common(CmnOblique), text(TxtCircle), text(TxtTunnel), common(CmnCurve)});
    Label5->setText(text(TxtSizeType));
    rzcbSizeType->addItems({text(TxtNormal), text(TxtFixSize), text(TxtFree)});
    // The index goes to SetFont as the style number, so these items cannot be reordered freely.
    rzcbFontStyle->addItems({text(TxtNormal), text(TxtBold), text(TxtItalic), text(TxtBoldItalic)});
    rzcbFontStyle->setToolTip(text(TxtFontStyle));
    Label6->setText(text(TxtTunnelCount));
    spRun->setToolTip(text(TxtRun));
    spReArrange->setToolTip(text(TxtRearrange));
    RzCheckBox1->setText(text(TxtContinuous));
    RzCheckBox2->setText(common(CmnRepeat));
    ButtonOK->setText(common(CmnOK));
}

// Picks the first installed font of FontName and ProgramFontName. If neither is installed, the
// font the box already shows is kept.
void TTextForm::FormCreate()
{
    QString name = FontNameBox->currentFont().family();
    const QStringList families = QFontDatabase::families();
    for (const QString& wanted : {FontName, ProgramFontName})
        if (!wanted.isEmpty() && families.contains(wanted)) {
            name = wanted;
            break;
        }
    FontName = name;
    {
        const QSignalBlocker block(FontNameBox);
        showFontInBox(*FontNameBox, name);
    }
    applyFont();
}

// ---- fonts and metrics -------------------------------------------------------------

void TTextForm::applyFont()
{
    // The face goes to the built-in source only, the size to whichever source is in use.
    if (freeType_)
        freeType_->SetFont(FontName, rzcbFontStyle ? rzcbFontStyle->currentIndex() : 0);
    if (Source)
        Source->SetPointSize(PixelHeight);
}

// Passes the height on for Normal text only; the other size types keep it in PixelHeight, and
// curve text hands it over when it is written. Nothing is redrawn here.
void TTextForm::takeMetrics()
{
    if (Source && SizeType == stNormal)
        Source->SetPointSize(PixelHeight);
}

void TTextForm::FontNameBoxCloseUp()
{
    QString name = FontNameBox->currentText();
    // A name typed into the box need not be an installed font; such a name is replaced by the
    // system's general font.
    if (!QFontDatabase::families().contains(name))
        name = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    FontName = name;
    applyFont();
    redrawLiveText();
    // Follows the font change because a font that is not TrueType disables nearly all the
    // controls.
    UpdateControls();
    if (Edit->isEnabled())
        Edit->setFocus();
    else if (TMainImageForm* c = canvas())
        c->setFocus();
}

// The index is not needed as an argument: applyFont reads it from the box.
void TTextForm::rzcbFontStyleCloseUp(int)
{
    applyFont();
    redrawLiveText();
}

// ---- units ----------------------------------------------------------------------------

int TTextForm::Dpi() const
{
    // Without a canvas, or with a DPI that is not positive, 72 is used, so the divisions in
    // PixelsToHeight and ConvertUnitValues never meet a zero.
    const TMainImageForm* c = canvas();
    return c && c->CanvasSize.DPI > 0 ? c->CanvasSize.DPI : 72;
}

// Gives the unrounded value; callers truncate it. At 72 DPI an interval of 0.7 cm is 19.84 and
// becomes 19 pixels.
double TTextForm::UnitToPixels(double value) const
{
    switch (Unit) {
    case unDot: return value;
    case unInch: return value * Dpi();
    default: return value * Dpi() * TextInchPerCm;
    }
}

void TTextForm::PixelsToHeight(int32_t pixels)
{
    switch (Unit) {
    case unDot: seHeight->setValue(pixels); break;
    case unInch: seHeight->setValue(double(pixels) / Dpi()); break;
    // The box keeps three decimals, so 28 pixels at 72 DPI show as 0.988 cm, and UnitToPixels
    // brings that back to 28.006, again 28 after truncation.
    default: seHeight->setValue(pixels * 2.54 / Dpi()); break;
    }
}

void TTextForm::setIncrements()
{
    const double step = Unit == unDot ? 1.0 : 0.1;
    seHeight->setSingleStep(step);
    seInterval->setSingleStep(step);
}

// The array is indexed by Unit, so its order is that of the unit constants. These words are also
// what saveSettings stores and loadSettings compares with, so translating them would break the
// stored unit.
void TTextForm::setUnitCaptions()
{
    static const char* const names[] = {"Dot", "Inch", "Cm"};
    rxHeight->setText(QLatin1String(names[Unit]));
    rxInterval->setText(QLatin1String(names[Unit]));
}

void TTextForm::UnitLabelClick()
{
    // Goes round Dot, Inch, Cm and back to Dot. ConvertUnitValues relies on this order to know
    // which unit the values are still in.
    Unit = (Unit + 1) % 3;
    setIncrements();
    ConvertUnitValues();
}

// Unit is already the new unit, and each case assumes the one before it in the cycle. A second
// call, or a jump over a unit, would convert from the wrong one.
void TTextForm::ConvertUnitValues()
{
    const int d = Dpi();
    for (QDoubleSpinBox* box : {seHeight, seInterval}) {
        const double v = box->value();
        switch (Unit) {
        // Starting from 1 cm at 72 DPI: 28.35 is cut to 28 dots, then 28 / 72 shows as 0.389 inch,
        // then 0.389 * 2.54 as 0.988 cm. A full round can therefore lose a little.
        case unDot: box->setValue(std::trunc(v * d * TextInchPerCm)); break;
        case unInch: box->setValue(v / d); break;
        default: box->setValue(v * 2.54); break;
        }
    }
    setUnitCaptions();
}

void TTextForm::seHeightChange()
{
    if (seHeight->value() < 0) {
        const QSignalBlocker block(seHeight);
        // A negative height becomes one centimetre, 28 pixels at 72 DPI, shown in the current
        // unit. The blocker keeps the correction from calling this handler again, and the
        // corrected value is read just below.
        PixelsToHeight(int32_t(std::trunc(Dpi() * TextInchPerCm)));
    }
    PixelHeight = int32_t(std::trunc(UnitToPixels(seHeight->value())));
    takeMetrics();
}

// The interval is not stored in pixels here; each layout call reads the box, so a new value shows
// at the next layout.
void TTextForm::seIntervalChange()
{
    if (seInterval->value() < 0) {
        const QSignalBlocker block(seInterval);
        seInterval->setValue(0);
    }
    takeMetrics();
}

// ---- shapes and size types ------------------------------------------------------------------

void TTextForm::showMessageItem(int item)
{
    TMessageRequest message;
    message.PlainBox = true;
    message.Text = MessageStrings.GetString(item);
    RunMessageDialog(message);
}

// Tunnel is refused with Normal size, and a curve with anything but a fixed size. A refused choice
// puts the box back to Shape, so box and field stay equal.
void TTextForm::ComboBoxShapeCloseUp(int index)
{
    pnTunnelOption->hide();
    pnCurveOption->hide();
    CurvePoints.clear();
    if ((index == shTunnel && SizeType == stNormal) || (index == shCurve && SizeType != stFixSize)) {
        showMessageItem(index == shTunnel ? MsgTunnelNotNormal : MsgCurveFixSize);
        const QSignalBlocker block(ComboBoxShape);
        ComboBoxShape->setCurrentIndex(Shape);
    } else {
        // Has to come before the assignment: eraseLiveText uses the old Shape to choose the layout
        // that takes the letters off.
        eraseLiveText();
        Shape = index;
    }
    pnCurveOption->setVisible(Shape == shCurve && SizeType == stFixSize);
    restartAfterModeChange();
}

// Keeps the same two rules as ComboBoxShapeCloseUp, seen from the size type, so no order of
// choices leads to a forbidden pair.
void TTextForm::rzcbSizeTypeCloseUp(int index)
{
    CurvePoints.clear();
    if ((Shape == shTunnel && index < stFixSize) || (Shape == shCurve && index != stFixSize)) {
        showMessageItem(Shape == shTunnel ? MsgTunnelNeedsSize : MsgCurveFixSize);
        const QSignalBlocker block(rzcbSizeType);
        rzcbSizeType->setCurrentIndex(SizeType);
    } else {
        // Erases under the old SizeType, since only Normal text is taken off the canvas.
        eraseLiveText();
        SizeType = index;
    }
    restartAfterModeChange();
    // Back in Normal, the point size must be sent again, because writing a curve sets a cell
    // height on the same source.
    takeMetrics();
}

// After the shape or the size type changed: the curve options follow, the
// trackers go and the text starts again.
void TTextForm::restartAfterModeChange()
{
    const bool curve = Shape == shCurve && SizeType == stFixSize;
    RzCheckBox1->setEnabled(curve);
    RzCheckBox2->setEnabled(curve);
    if (TMainImageForm* c = canvas())
        c->ClearTrackers(true);
    // Still sees the old TextActive. UpdateEditState below sets the edit box and the buttons from
    // the cleared flag, so it has to run last.
    UpdateControls();
    TunnelState = 0;
    TextActive = false;
    UpdateEditState();
}

void TTextForm::UpdateControls()
{
    // Without a TrueType font only the font and style boxes are left alone, so another font can
    // still be chosen.
    const bool trueType = Source && Source->IsTrueType();
    if (!trueType) {
        for (QWidget* w : std::initializer_list<QWidget*> {
                 ComboBoxShape, seInterval, rzcbSizeType, seHeight, seTCnt, spReArrange, Edit, ButtonOK, spRun})
            w->setEnabled(false);
        TunnelState = 0;
        return;
    }
    ComboBoxShape->setEnabled(true);
    seInterval->setEnabled(true);
    rzcbSizeType->setEnabled(true);
    seHeight->setEnabled(SizeType != stFree);
    // Normal text is typed straight onto a base line, so typing waits for one. With the other size
    // types the text can be typed beforehand and only the buttons wait.
    if (SizeType == stNormal) {
        seTCnt->setEnabled(false);
        Edit->setEnabled(TextActive);
        ButtonOK->setEnabled(TextActive);
        spReArrange->setEnabled(false);
    } else {
        Edit->setEnabled(true);
        ButtonOK->setEnabled(TextActive);
        spReArrange->setEnabled(TextActive);
        const bool tunnel = Shape == shTunnel;
        // Run needs the guides of a base line to write along.
        spRun->setEnabled(tunnel && TextActive);
        seTCnt->setEnabled(tunnel);
        // The row is only ever shown here; ComboBoxShapeCloseUp hides it before it gets to this
        // method.
        if (tunnel) {
            pnTunnelOption->raise();
            pnTunnelOption->show();
        }
    }
}

void TTextForm::UpdateEditState()
{
    // Without a base line the keyboard goes to the canvas, since nothing can be typed yet.
    if (SizeType == stNormal) {
        Edit->setEnabled(TextActive && Source && Source->IsTrueType());
        ButtonOK->setEnabled(TextActive);
        if (TextActive)
            giveEditTheKeys();
        else if (TMainImageForm* c = canvas())
            c->setFocus();
        return;
    }
    // A tunnel is written with Run and the other shapes with O.K, so this method never leaves both
    // enabled.
    const bool tunnel = Shape == shTunnel;
    ButtonOK->setEnabled(TextActive && !tunnel);
    spReArrange->setEnabled(TextActive && !tunnel);
    spRun->setEnabled(TextActive && tunnel);
    Edit->setEnabled(Source && Source->IsTrueType());
    if (TextActive)
        giveEditTheKeys();
    else
        Edit->setFocus();
}

// A base line placed on the canvas: the keys typed next go into the text
// box, so its window takes the keyboard from the frame.
void TTextForm::giveEditTheKeys()
{
    // Activating the window for a disabled box would take the keyboard from the frame with nowhere
    // for the keys to go.
    if (!Edit->isEnabled())
        return;
    if (isVisible())
        window()->activateWindow();
    Edit->setFocus();
}

// ---- the live text ---------------------------------------------------------------------------------

void TTextForm::ClearGlyphList()
{
    // Forgets the glyphs without touching their pixels. That is how confirmed text stays on the
    // canvas; to remove it, eraseLiveText lays out an empty text first.
    Layout.ClearGlyphList();
    if (SizeType == stNormal) {
        // In Normal the box mirrors the text on the canvas, so it is emptied too, without a call
        // to EditChange. The other size types keep the text for further use. Both carets go to 0
        // to match the empty box, so the timer sees no move.
        const QSignalBlocker block(Edit);
        Edit->clear();
        Layout.PreviousCaret = Layout.Caret = 0;
    }
}

void TTextForm::showLayoutFailure(TMessageCode code, const char* method, int line)
{
    // Errors are logged as well as shown; other kinds of message are only shown.
    if ((code & MessageKindMask) == MessageKindError)
        WriteErrorLog(code, QStringLiteral("Text_F"), QLatin1String(method), line);
    ShowMessageCode(code, mbOK);
    {
        // An unblocked clear would start another layout from inside the failed one. Caret is left
        // as it was, so the timer can notice the moved cursor and lay out the empty text
        // afterwards.
        const QSignalBlocker block(Edit);
        Edit->clear();
    }
    ButtonOK->setEnabled(false);
}

void TTextForm::EditChange()
{
    if (SizeType != stNormal || !TextActive)
        return;
    // Must come before the layout, which keeps the glyphs before the earlier of the two carets.
    // Typing a fourth letter at the end moves the caret from 3 to 4, and the first three glyphs
    // stay.
    Layout.SetCaret(Edit->cursorPosition());
    // Straight and oblique text share one layout. Tunnel and curve do not get here, because
    // neither goes with Normal size.
    if (Shape == shCircle)
        ViewCircle();
    else
        ViewOblique();
}

// Arrow keys and mouse clicks move the cursor without a textChanged signal, so the position is
// polled and a difference handled as an edit.
void TTextForm::Timer200msTimer()
{
    if (Edit->cursorPosition() != Layout.Caret)
        EditChange();
}

void TTextForm::ViewOblique()
{
    // Read at each layout, so letters typed after a change of palette colour take the new one.
    // Without an image a depth of 8 bits is assumed.
    Layout.Colour = PaletteForm ? PaletteForm->DIB256Palette->GetFGCOLORREF(Layout.Canvas.Image ? Layout.Canvas.Image->BitsPerPixel : 8) : 0;
    const int32_t interval = int32_t(std::trunc(UnitToPixels(seInterval->value())));
    if (const TMessageCode code = Layout.ViewOblique(Edit->text(), interval))
        showLayoutFailure(code, "TTextForm::ViewOblique", __LINE__);
    RefreshImageViews();
}

void TTextForm::ViewCircle()
{
    Layout.Colour = PaletteForm ? PaletteForm->DIB256Palette->GetFGCOLORREF(Layout.Canvas.Image ? Layout.Canvas.Image->BitsPerPixel : 8) : 0;
    const int32_t interval = int32_t(std::trunc(UnitToPixels(seInterval->value())));
    if (const TMessageCode code = Layout.ViewCircle(Edit->text(), interval))
        showLayoutFailure(code, "TTextForm::ViewCircle", __LINE__);
    RefreshImageViews();
}

// Takes the live text off the canvas before the tool starts anew.
void TTextForm::eraseLiveText()
{
    if (Layout.GlyphList.empty())
        return;
    if (SizeType == stNormal && (Shape == shStraight || Shape == shOblique || Shape == shCircle)) {
        // With an empty text no glyph is kept, so all of them are erased from the before-state.
        // The layout's own PixelInterval is passed, as the value box may have changed since the
        // letters were drawn.
        Layout.PreviousCaret = Layout.Caret = 0;
        if (Shape == shCircle)
            Layout.ViewCircle(QString(), Layout.PixelInterval);
        else
            Layout.ViewOblique(QString(), Layout.PixelInterval);
        RefreshImageViews();
    }
    ClearGlyphList();
}

// Another font for the text being typed: the letters drawn in the previous
// one are taken off as they were drawn and the text is laid out anew; the
// views show the result only.
void TTextForm::redrawLiveText()
{
    if (SizeType != stNormal || !TextActive || Layout.GlyphList.empty())
        return;
    Layout.PreviousCaret = Layout.Caret = 0;
    const TMessageCode code = Shape == shCircle ? Layout.ViewCircle(QString(), Layout.PixelInterval)
                                                : Layout.ViewOblique(QString(), Layout.PixelInterval);
    // Layout's own method is called because the form's would also empty the edit box, whose text
    // is needed below. The list must be empty, or unchanged characters would keep the previous
    // font's bitmaps.
    Layout.ClearGlyphList();
    if (code) {
        showLayoutFailure(code, "TTextForm::redrawLiveText", __LINE__);
        return;
    }
    EditChange();
}

// Each call removes the cursor line and draws it again only every second time. The state flips
// even when no cursor is shown.
void TTextForm::BlinkCursor()
{
    if (SizeType == stNormal && TextActive && Layout.CursorVisible)
        if (TMainImageForm* c = canvas()) {
            c->ClearTrackers(false);
            if (blinkOn_)
                c->SetLineTracker(Layout.CursorStart.x(), Layout.CursorStart.y(), Layout.CursorEnd.x(), Layout.CursorEnd.y(), 1);
            if (c->iMainImage)
                c->iMainImage->update();
        }
    blinkOn_ = !blinkOn_;
}

// ---- the history step ----------------------------------------------------------------------------------

TMainImageForm* TTextForm::canvas() const
{
    // Looked up at every call rather than stored, so callers test for null each time.
    return MainImageForm;
}

void TTextForm::bindCanvas()
{
    TMainImageForm* c = canvas();
    // Everything is reset first, so no bitmap pointer outlives a missing canvas. This also clears
    // the undo pointers, which is why openStep sets them after this call.
    Layout.Canvas = TTextCanvas {};
    if (!c || !c->iMainImage)
        return;
    Layout.Canvas.Image = c->iMainImage->CurrentBitmap;
    Layout.Canvas.Mask = c->iMainImage->CurrentMask;
}

bool TTextForm::openStep(const char* method, int line)
{
    TMainImageForm* c = canvas();
    // 0 means that no step is open. Clearing it first leaves CloseTool nothing to undo if this
    // method fails.
    stepSerial_ = 0;
    Layout.Canvas.UndoImage = Layout.Canvas.UndoMask = nullptr;
    if (!c || !c->Undo || !c->SaveUndo(hkImage, TileRect {})) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Text_F"), QLatin1String(method), line);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    // Erasing copies pixels back from this entry's image, so a step without one is cancelled
    // instead of being left in the history.
    THistoryData* entry = c->Undo->CurrentLayerEntry();
    if (!entry || !entry->Image) {
        c->CancelNewestStep();
        ShowMessageCode(WarnNoLayerEntry, mbOK);
        return false;
    }
    // Remembers the step by its serial, so CloseTool can tell it from a later step in the same
    // place.
    stepSerial_ = c->Undo->Entries.back()->Serial;
    // A palette step on top of the open one would keep unconfirmed text in
    // the design when the tool closes: the colour editors wait for the tool.
    if (PaletteForm)
        PaletteForm->SetColorEditorsEnabled(false);
    bindCanvas();
    Layout.Canvas.UndoImage = entry->Image;
    Layout.Canvas.UndoMask = entry->LayerMask;
    return true;
}

// ---- tool protocol --------------------------------------------------------------------------------------

bool TTextForm::InitForm()
{
    CurvePoints.clear();
    TunnelCount = 7;
    spRun->setEnabled(false);
    RzCheckBox1->setEnabled(false);
    RzCheckBox2->setEnabled(false);
    // Runs before the controls are updated, since it sets Shape and SizeType, on which they
    // depend.
    loadSettings();
    TextActive = false;
    UpdateEditState();
    TunnelState = 0;
    Layout.PixelInterval = 0;
    Layout.PreviousCaret = Layout.Caret = 0;
    Layout.CursorVisible = true;
    if (TMainImageForm* c = canvas())
        c->ClearTrackers(false);
    // A failure returns before the canvas input is installed or the timer started, and with
    // initialised_ not yet set by this call.
    if (!openStep("TTextForm::InitForm", __LINE__))
        return false;
    initialised_ = true;
    installCanvasInput();
    {
        // loadSettings sets the size type box but not this one, so the stored shape is shown here.
        const QSignalBlocker block(ComboBoxShape);
        ComboBoxShape->setCurrentIndex(Shape);
    }
    UpdateControls();
    Timer200ms->start();
    return true;
}

void TTextForm::CloseTool()
{
    Timer200ms->stop();
    TMainImageForm* c = canvas();
    // The step is undone only while it is the newest, the current one and the same serial. Text
    // that was never confirmed goes with it.
    if (c && c->Undo && stepSerial_ != 0 && !c->Undo->Entries.empty() && c->Undo->Current == c->Undo->Count() - 1
        && c->Undo->Entries.back()->Serial == stepSerial_) {
        // The step opened for text never used: the design is as it was.
        c->Undo->Undo(true);
        c->FollowHistoryMark();
    }
    stepSerial_ = 0;
    if (PaletteForm)
        PaletteForm->SetColorEditorsEnabled(true);
    Layout.Canvas.UndoImage = Layout.Canvas.UndoMask = nullptr;
    if (initialised_)
        saveSettings();
    // No erasing is needed here, as undoing the step has already brought the pixels back.
    ClearGlyphList();
    CurvePoints.clear();
    removeCanvasInput();
    if (c) {
        c->ClearTrackers(false);
        RefreshImageViews();
        RefreshImageAndPalette();
    }
    initialised_ = false;
}

void TTextForm::ButtonOKClick()
{
    TMainImageForm* c = canvas();
    // Only curve text is written at this point. For the other shapes, forgetting the glyphs is
    // enough to keep what is on the canvas.
    if (Shape == shCurve) {
        Layout.Colour = PaletteForm ? PaletteForm->DIB256Palette->GetFGCOLORREF(Layout.Canvas.Image ? Layout.Canvas.Image->BitsPerPixel : 8) : 0;
        // A curve always has a fixed size, which is set as a cell height and not as the point size
        // of Normal text.
        if (Source)
            Source->SetCellHeight(PixelHeight);
        const int32_t interval = int32_t(std::trunc(UnitToPixels(seInterval->value())));
        TMessageCode code;
        {
            // The inner block ends the wait cursor before a message box can appear.
            const TWaitCursor wait;
            code = Layout.CurveTextOut(Edit->text(), CurvePoints, interval, RzCheckBox2->isChecked());
        }
        // The path serves for one attempt, whether or not the layout succeeded.
        CurvePoints.clear();
        if (code) {
            if ((code & MessageKindMask) == MessageKindError)
                WriteErrorLog(code, QStringLiteral("Text_F"), QStringLiteral("TTextForm::Curve_TextOut"), __LINE__);
            ShowMessageCode(code, mbOK);
        }
        Layout.ClearGlyphList();
        if (c)
            c->ClearTrackers(false);
    } else {
        ClearGlyphList();
    }
    if (c && c->IsRepeat && c->CurrentLayerNo == c->RepeatLayerNo)
        c->DrawRepeat(false, true, true);
    // The confirmed text stays in the step before this one. The new before-state includes it, so
    // erasing the next live text does not remove it.
    openStep("TTextForm::ButtonOKClick", __LINE__);
    TunnelState = 0;
    TextActive = false;
    UpdateEditState();
    if (c) {
        c->ClearTrackers(false);
        RefreshImageViews();
        // The keyboard goes back to the design, so its keys (Ctrl+Z) work
        // again rather than reaching the window's font box.
        c->window()->activateWindow();
        c->setFocus();
    }
}

void TTextForm::MainImageKeyDown(int key, Qt::KeyboardModifiers)
{
    // 13 is the carriage return. Run is tried before O.K, so Enter writes a tunnel whenever Run is
    // available.
    if (key != 13)
        return;
    if (spRun->isEnabled())
        spRunClick();
    else if (ButtonOK->isEnabled())
        ButtonOKClick();
}

// ---- settings -------------------------------------------------------------------------------------------

QString TTextForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("Text.ini"));
}

// Values that break the window's rules read as the defaults.
void TTextForm::loadSettings()
{
    const QString font = QStringLiteral("Font");
    platform::TIniFile ini(SettingsFile());
    const QString name = ini.ReadString(font, QStringLiteral("Name"), ProgramFontName);
    // An empty name or one of 256 characters or more is ignored, and FontName keeps its earlier
    // value.
    if (!name.isEmpty() && name.size() < 256)
        FontName = name;
    double size = ini.ReadFloat(font, QStringLiteral("Size"), 1.0);
    double interval = ini.ReadFloat(font, QStringLiteral("Interval"), 0.0);
    if (!std::isfinite(size))
        size = 1.0;
    if (!std::isfinite(interval))
        interval = 0.0;
    const QString unit = ini.ReadString(font, QStringLiteral("Unit"), QStringLiteral("Cm"));
    int shape = ini.ReadInteger(font, QStringLiteral("Shape"), 0);
    int sizeType = ini.ReadInteger(font, QStringLiteral("SizeType"), 0);
    // The size type is settled before the shape, because the shape's test uses it. A stored curve
    // with an invalid size type thus becomes straight text with Normal size.
    const bool validSize = sizeType >= stNormal && sizeType <= stFree;
    if (!validSize)
        sizeType = stNormal;
    if (shape < shStraight || shape > shCurve || (shape == shCurve && sizeType != stFixSize)
        || (shape == shTunnel && sizeType == stNormal))
        shape = shStraight;
    Shape = shape;
    SizeType = sizeType;
    {
        const QSignalBlocker a(rzcbSizeType), b(seTCnt), c(RzCheckBox1), d(RzCheckBox2);
        rzcbSizeType->setCurrentIndex(SizeType);
        seTCnt->setValue(ini.ReadInteger(font, QStringLiteral("TunnelCount"), 0));
        // Read back from the box, so the count is the one already held to 5 to 19.
        TunnelCount = seTCnt->value();
        // The key is spelled as saveSettings writes it; changing it in one place alone would lose
        // the setting.
        RzCheckBox1->setChecked(ini.ReadBool(font, QStringLiteral("Continouos"), false));
        RzCheckBox2->setChecked(ini.ReadBool(font, QStringLiteral("Repeat"), false));
    }
    // Any word other than Dot or Inch counts as Cm.
    Unit = unit == QLatin1String("Dot") ? unDot : unit == QLatin1String("Inch") ? unInch : unCm;
    {
        const QSignalBlocker a(seHeight), b(seInterval);
        seHeight->setValue(std::max(0.0, size));
        seInterval->setValue(std::max(0.0, interval));
    }
    setIncrements();
    setUnitCaptions();
    // The box signals were blocked, so the pixel height is worked out here, after Unit and the
    // value are both set. applyFont below then sends it to the source.
    PixelHeight = int32_t(std::trunc(UnitToPixels(seHeight->value())));
    {
        const QSignalBlocker block(FontNameBox);
        showFontInBox(*FontNameBox, FontName);
    }
    applyFont();
}

void TTextForm::saveSettings()
{
    const QString font = QStringLiteral("Font");
    platform::TIniFile ini(SettingsFile());
    ini.WriteString(font, QStringLiteral("Name"), FontName);
    // Size and interval are stored in the unit on display, so they mean something only together
    // with the Unit entry.
    ini.WriteFloat(font, QStringLiteral("Size"), seHeight->value());
    ini.WriteFloat(font, QStringLiteral("Interval"), seInterval->value());
    ini.WriteString(font, QStringLiteral("Unit"), rxHeight->text());
    ini.WriteInteger(font, QStringLiteral("Shape"), ComboBoxShape->currentIndex());
    ini.WriteInteger(font, QStringLiteral("SizeType"), rzcbSizeType->currentIndex());
    ini.WriteInteger(font, QStringLiteral("TunnelCount"), seTCnt->value());
    ini.WriteBool(font, QStringLiteral("Continouos"), RzCheckBox1->isChecked());
    ini.WriteBool(font, QStringLiteral("Repeat"), RzCheckBox2->isChecked());
    ini.UpdateFile();
}

// ---- window -------------------------------------------------------------------------------------------------

bool TTextForm::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the handling of the click; all other events go on to the base class.
    if ((watched == rxHeight || watched == rxInterval) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        UnitLabelClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TTextForm::closeEvent(QCloseEvent* event)
{
    // The window does not close itself. It asks through OnCloseRequest, and without a handler it
    // stays open.
    event->ignore();
    // The request runs from the event loop after this handler has returned, so it may even delete
    // the window. The lambda holds its own copy, and Qt drops the call if the window goes first.
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}
