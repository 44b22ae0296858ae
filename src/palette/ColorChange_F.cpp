// The colour change tool window: construction, texts, menus and the panel
// arrangement. The modes, palette events and changes are in
// ColorChangeWindow.cpp.
#include "palette/ColorChange_F.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/ModeGlyphs.h"
#include "colour_controls/SelectorGlyphs.h"
#include "colour_controls/VQHLS.h"
#include "foundation/Configuration.h"
#include "foundation/Pgauge.h"
#include "foundation/ProgramFont.h"
#include "palette/KShape.h"
#include "tools/LumActionManager.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

// Builds the colour change tool window and fits its panels to the mode in force. The constructor
// loads the strings, creates the controls, the HLS/CMY panels and the popup menu through the small
// helpers below, and only then sets the texts, since these go into widgets that must exist. User
// actions leave through lambdas connected here and end in handler methods of the form, often with
// a tag or index that tells which control spoke. Panels for different modes share the same space,
// so ArrangePanels picks by visibility, stacks the chosen ones and resizes the window to them. The
// global pointer refers to the form built last.
TColorChangeForm* ColorChangeForm = nullptr;

namespace {

// Items of the "ColorChange" section.
enum Text {
    // These numbers are the indexes that setTexts passes to Strings.GetString, so they must follow
    // the language file and not be renumbered to close the gaps. Some serve twice: TxtSwap is both
    // a combo box item and the tooltip of the swap picture.
    TxtWindowHint = 0,
    TxtSwap = 1,
    TxtSingle = 2,
    TxtMulti = 3,
    TxtPenHint = 4,
    TxtSource = 9,
    TxtTarget = 10,
    TxtOneColorHint = 14,
    TxtHLSCMYHint = 16,
    TxtToTargetHint = 17,
    TxtNextHint = 18,
    TxtBackHint = 19,
};
// Items of the "Common" section.
constexpr int ChangeCmnNewHint = 11, ChangeCmnAllHint = 12, ChangeCmnOneHint = 14, ChangeCmnDeleteHint = 16, CmnRun = 26,
              ChangeCmnBeforeHint = 57;

// Stacked heights make up the window: 30 + 28 + 64 = 122 with the single panel, 30 + 28 + 118 =
// 176 with the multi panel. Each height must also cover the lowest child of its panel; in the full
// HLS panel the Run button ends at 136 + 26 = 162, within 170.
constexpr int TopHeight = 30;
constexpr int OptionHeight = 28;
constexpr int SingleHeight = 64;
constexpr int MultiHeight = 118;
constexpr int HLS256Height = 134;
constexpr int HLSFullHeight = 170;

// Every panel starts at 0, 0 of its parent with the full client width. For the panels placed
// directly on the form this is only a starting position, which ArrangePanels corrects for those it
// shows.
QFrame* frame(QWidget* parent, const char* name, int height)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(0, 0, TColorChangeForm::ClientWidth, height);
    return f;
}

// Hands back the same pointer in its own type, so that creating, naming and storing fit in one
// expression. It asks only for setObjectName, which is why menu actions pass through it as well as
// widgets.
template <class T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A checkable button changes its state before Qt emits clicked, so a click handler reads the new
// state, not the old one. Such buttons are not exclusive by themselves: pressing one does not
// release its neighbour.
QToolButton* button(QWidget* parent, const char* name, const QString& text, bool checkable, QRect geometry)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setGeometry(geometry);
    return b;
}

// A button of a colour selector's row, with its picture.
QToolButton* selectorButton(QWidget* parent, const char* name, TSelectorGlyph glyph, bool checkable, QRect geometry)
{
    QToolButton* b = button(parent, name, QString(), checkable, geometry);
    b->setIcon(SelectorGlyph(glyph));
    return b;
}

// QSpinBox keeps its value inside the range set here, so setValue(400) on an edit made with a
// maximum of 359 gives 359.
QSpinBox* spin(QWidget* parent, const char* name, int maximum, QRect geometry)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(0, maximum);
    s->setGeometry(geometry);
    return s;
}

// The scale is fixed at 0 to 255 here and does not depend on the maxima given to the edits, so a
// change to one does not carry over to the other.
VQGauge* gauge(QWidget* parent, const char* name, const QColor& colour, QRect geometry)
{
    auto* g = named(new VQGauge(parent), name);
    g->SetKind(VQGauge::gkVerticalBar);
    g->SetMinValue(0);
    g->SetMaxValue(255);
    g->SetForeColor(colour);
    g->SetShowText(false);
    g->setGeometry(geometry);
    return g;
}

// The HLS picker, the cyan, magenta and yellow gauges and the six edits
// (hue, lightness, saturation, cyan, magenta, yellow) of one HLS/CMY
// panel, from `top` down; the edits' names end in `suffix`.
void buildModelWidgets(QFrame* panel, int top, int height, const char* pickerName, const char* gaugePrefix,
    const char* suffix, const std::array<int, 6>& maxima, VQHLS*& picker, const std::array<VQGauge**, 3>& gauges,
    const std::array<QSpinBox**, 6>& edits)
{
    picker = named(new VQHLS(panel), pickerName);
    // The picker covers x 4 to 124 and the three gauges x 8 to 110 in the same rows, the last
    // gauge starting at 8 + 40 * 2 = 88. They overlap on purpose of the layout: the panel has room
    // for one colour model at a time, so picker and gauges must not be shown together.
    picker->setGeometry(4, top, 120, height);
    picker->SetHLSKind(TKindHLS::Union);
    const char* colours[] = { "Cyan", "Magenta", "Yellow" };
    const QColor inks[] = { Qt::cyan, Qt::magenta, Qt::yellow };
    for (int i = 0; i < 3; ++i) {
        // Prefix and colour form the object name: "P256" gives "P256GaugeCyan" and "P" gives
        // "PGaugeCyan", the same as the member each pointer is stored in.
        const QByteArray name = QByteArray(gaugePrefix) + "Gauge" + colours[i];
        *gauges[size_t(i)] = gauge(panel, name.constData(), inks[i], QRect(8 + 40 * i, top, 22, height));
    }
    const char* kinds[] = { "Hue", "Lig", "Sat", "Cyan", "Magenta", "Yellow" };
    // The row is i % 3, so edit i and edit i + 3 get the same rectangle. With top at 30, lightness
    // (1) and magenta (4) both sit at y 54. The order of kinds must match that of maxima and
    // edits, because all three are read with the same index.
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = QByteArray("rzsped") + kinds[i] + suffix;
        *edits[size_t(i)] = spin(panel, name.constData(), maxima[size_t(i)], QRect(130, top + 24 * (i % 3), 68, 22));
    }
}

} // namespace

QString TColorChangeForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("ColorChange.Ini"));
}

// All controls are children of the form and are deleted with it by Qt. setTexts has to come after
// buildControls and buildHLSPanels, whose widgets it uses without a null check, and after
// LoadStrings, which fills the texts it reads. The first size, 122 high, is that of an option
// panel with the single panel below it.
TColorChangeForm::TColorChangeForm(QWidget* owner) : QWidget(owner), SetDisplayPalette(), SetOrderPalette()
{
    setObjectName(QStringLiteral("ColorChangeForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Color Change"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("ColorChange"));
    ColorSet.assign(ColorChangeArea::ColorSetBytes, 0);
    buildControls();
    buildHLSPanels();
    buildPopupMenus();
    ApplyProgramFont(this);
    setTexts();
    resize(ClientWidth, TopHeight + OptionHeight + SingleHeight);
    // Set last, so the global pointer does not lead to a half-built form. A second form would take
    // the pointer over from the first.
    ColorChangeForm = this;
}

TColorChangeForm::~TColorChangeForm()
{
    // Only the form that the pointer still names may clear it; an older form that goes away must
    // not wipe out the pointer to a newer one.
    if (ColorChangeForm == this)
        ColorChangeForm = nullptr;
}

// Leaves the option, single and multi panels unhidden at 0, 0, on top of one another and of pnTop.
// ArrangePanels therefore has to run in the window or pen mode before the form is first shown in
// it.
void TColorChangeForm::buildControls()
{
    pnTop = frame(this, "pnTop", TopHeight);
    rzrbWindow = named(new QRadioButton(pnTop), "rzrbWindow");
    rzrbPen = named(new QRadioButton(pnTop), "rzrbPen");
    rzrbHLSCMY = named(new QRadioButton(pnTop), "rzrbHLSCMY");
    ImageWindow = named(new QLabel(pnTop), "ImageWindow");
    ImagePen = named(new QLabel(pnTop), "ImagePen");
    ImageHLSCMY = named(new QLabel(pnTop), "ImageHLSCMY");
    PutGlyphOnLabel(ImageWindow, TModeGlyph::ByWorkArea);
    PutGlyphOnLabel(ImagePen, TModeGlyph::ByPen);
    PutGlyphOnLabel(ImageHLSCMY, TModeGlyph::HLSCMY);
    int left = 4;
    // The three radio buttons share pnTop as parent, and Qt makes such siblings exclusive, so no
    // button group is needed. The pairs start at x 4, 70 and 136; each takes 60 and leaves a gap
    // of 6.
    for (auto [radio, image] : { std::pair { rzrbWindow, ImageWindow }, std::pair { rzrbPen, ImagePen },
             std::pair { rzrbHLSCMY, ImageHLSCMY } }) {
        radio->setGeometry(left, 6, 20, 18);
        image->setGeometry(left + 20, 6, 40, 18);
        left += 66;
        // The init capture copies the pointer, since a structured binding cannot be captured by
        // name before C++20 and the loop variable is gone when the click comes. One handler serves
        // all three and tells them apart by this pointer.
        connect(radio, &QRadioButton::clicked, this, [this, radio = radio] { rzrbWindowClick(radio); });
    }

    pnWindow = frame(this, "pnWindow", OptionHeight);
    rzcbobxWindowOption = named(new QComboBox(pnWindow), "rzcbobxWindowOption");
    // The position of an item is its meaning: setTexts replaces the captions by index, so the
    // order must stay Swap, Single, Multi. The pen box has no Swap, which shifts its items by one:
    // Single is 1 here but 0 there.
    rzcbobxWindowOption->addItems({ QStringLiteral("Swap"), QStringLiteral("Single To Single"),
        QStringLiteral("Multi To Single") });
    rzcbobxWindowOption->setGeometry(4, 3, ClientWidth - 8, 22);
    // activated comes only from the user's choice, even when the same item is picked again;
    // setting the index from code does not run the handler.
    connect(rzcbobxWindowOption, &QComboBox::activated, this, [this] { rzcbobxWindowOptionChange(); });
    pnPen = frame(this, "pnPen", OptionHeight);
    rzcbobxPenOption = named(new QComboBox(pnPen), "rzcbobxPenOption");
    rzcbobxPenOption->addItems({ QStringLiteral("Single To Single"), QStringLiteral("Multi To Single") });
    rzcbobxPenOption->setGeometry(4, 3, ClientWidth - 8, 22);
    connect(rzcbobxPenOption, &QComboBox::activated, this, [this] { rzcbobxPenOptionChange(); });

    pnSingle = frame(this, "pnSingle", SingleHeight);
    spSingleSource = named(new TKShape(pnSingle), "spSingleSource");
    spSingleSource->setGeometry(20, 4, 60, 32);
    imgSwap = named(new QLabel(pnSingle), "imgSwap");
    imgSwap->setGeometry(86, 12, 32, 16);
    PutGlyphOnLabel(imgSwap, TModeGlyph::Swap);
    imgToRight = named(new QLabel(pnSingle), "imgToRight");
    // Same rectangle as imgSwap, so the two pictures take turns in the one gap between the source
    // and target shapes.
    imgToRight->setGeometry(86, 12, 32, 16);
    PutGlyphOnLabel(imgToRight, TModeGlyph::ToRight);
    spSingleTarget = named(new TKShape(pnSingle), "spSingleTarget");
    spSingleTarget->setGeometry(124, 4, 60, 32);
    rbSingleSource = named(new QRadioButton(pnSingle), "rbSingleSource");
    rbSingleSource->setGeometry(20, 40, 80, 20);
    rbSingleTarget = named(new QRadioButton(pnSingle), "rbSingleTarget");
    rbSingleTarget->setGeometry(124, 40, 80, 20);
    // Both source buttons, here and in pnMulti, lead to rbSourceClick, while each target button
    // has a handler of its own. Qt groups radio buttons by parent, so a check made in one panel
    // does not change the buttons of the other.
    connect(rbSingleSource, &QRadioButton::clicked, this, [this] { rbSourceClick(); });
    connect(rbSingleTarget, &QRadioButton::clicked, this, [this] { rbSingleTargetClick(); });

    pnMulti = frame(this, "pnMulti", MultiHeight);
    csMulti = named(new TColorSelector(pnMulti), "csMulti");
    csMulti->SetXSquares(4);
    csMulti->SetYSquares(3);
    csMulti->setGeometry(4, 4, 120, 60);
    // The form sees this selector's events before the selector does. csHLS has no such filter and
    // reports through its OnClick signal instead.
    csMulti->installEventFilter(this);
    sbMultiNew = selectorButton(pnMulti, "sbMultiNew", TSelectorGlyph::New, false, QRect(4, 68, 24, 22));
    sbMultiAll = selectorButton(pnMulti, "sbMultiAll", TSelectorGlyph::All, false, QRect(30, 68, 24, 22));
    sbMultiOne = selectorButton(pnMulti, "sbMultiOne", TSelectorGlyph::Block, true, QRect(56, 68, 30, 22));
    sbMultiDelete = selectorButton(pnMulti, "sbMultiDelete", TSelectorGlyph::Insert, true, QRect(88, 68, 30, 22));
    spMultiBefore = selectorButton(pnMulti, "spMultiBefore", TSelectorGlyph::Before, false, QRect(120, 68, 30, 22));
    spMultiTarget = named(new TKShape(pnMulti), "spMultiTarget");
    spMultiTarget->setGeometry(134, 4, 60, 32);
    rbMultiSource = named(new QRadioButton(pnMulti), "rbMultiSource");
    rbMultiSource->setGeometry(4, 94, 80, 20);
    rbMultiTarget = named(new QRadioButton(pnMulti), "rbMultiTarget");
    rbMultiTarget->setGeometry(124, 94, 78, 20);
    connect(sbMultiNew, &QToolButton::clicked, this, [this] { sbMultiNewClick(); });
    connect(sbMultiAll, &QToolButton::clicked, this, [this] { sbMultiAllClick(); });
    connect(sbMultiOne, &QToolButton::clicked, this, [this] { sbMultiOneClick(); });
    connect(sbMultiDelete, &QToolButton::clicked, this, [this] { sbMultiDeleteClick(); });
    connect(spMultiBefore, &QToolButton::clicked, this, [this] { spMultiBeforeClick(); });
    connect(rbMultiSource, &QRadioButton::clicked, this, [this] { rbSourceClick(); });
    connect(rbMultiTarget, &QRadioButton::clicked, this, [this] { rbMultiTargetClick(); });
}

void TColorChangeForm::buildHLSPanels()
{
    popupmenuHLSCMY = named(new QMenu(this), "popupmenuHLSCMY");
    miHLS = named(popupmenuHLSCMY->addAction(QStringLiteral("HLS")), "miHLS");
    miCMY = named(popupmenuHLSCMY->addAction(QStringLiteral("CMY")), "miCMY");
    miHLS->setCheckable(true);
    miCMY->setCheckable(true);
    // No action group is made for the two items, so Qt does not uncheck one when the other is
    // picked. setChecked does not emit triggered, so this starting state runs no handler.
    miHLS->setChecked(true);
    connect(miHLS, &QAction::triggered, this, [this] { miHLSClick(); });
    connect(miCMY, &QAction::triggered, this, [this] { miCMYClick(); });
    // The items show the keys in force when the menu opens.
    setKindCaptions();
    connect(popupmenuHLSCMY, &QMenu::aboutToShow, this, [this] { setKindCaptions(); });

    // 256 colours: the source page (the choice of colours, Next) and the
    // target page (Back, edits, Run), one shown at a time.
    pnHLS256 = frame(this, "pnHLS256", HLS256Height);
    pnHLS256Source = frame(pnHLS256, "pnHLS256Source", HLS256Height);
    pnHLS256Target = frame(pnHLS256, "pnHLS256Target", HLS256Height);
    csHLS = named(new TColorSelector(pnHLS256Source), "csHLS");
    csHLS->SetXSquares(6);
    csHLS->SetYSquares(4);
    csHLS->setGeometry(4, 4, ClientWidth - 8, 72);
    sbHLSNew = selectorButton(pnHLS256Source, "sbHLSNew", TSelectorGlyph::New, false, QRect(4, 80, 24, 22));
    sbHLSAll = selectorButton(pnHLS256Source, "sbHLSAll", TSelectorGlyph::All, false, QRect(30, 80, 24, 22));
    sbHLSOne = selectorButton(pnHLS256Source, "sbHLSOne", TSelectorGlyph::Block, true, QRect(56, 80, 30, 22));
    sbHLSDelete = selectorButton(pnHLS256Source, "sbHLSDelete", TSelectorGlyph::Insert, true, QRect(88, 80, 30, 22));
    sbHLSBefore = selectorButton(pnHLS256Source, "sbHLSBefore", TSelectorGlyph::Before, false, QRect(120, 80, 30, 22));
    sbHLSCMYNext = button(pnHLS256Source, "sbHLSCMYNext", QString(), false, QRect(176, 80, 22, 22));
    sbHLSCMYNext->setIcon(ModeGlyph(TModeGlyph::Next));
    connect(sbHLSNew, &QToolButton::clicked, this, [this] { sbHLSNewClick(); });
    connect(sbHLSAll, &QToolButton::clicked, this, [this] { sbHLSAllClick(); });
    connect(sbHLSBefore, &QToolButton::clicked, this, [this] { sbHLSBeforeClick(); });
    connect(sbHLSOne, &QToolButton::clicked, this, [this] { sbHLSOneClick(); });
    connect(sbHLSDelete, &QToolButton::clicked, this, [this] { sbHLSDeleteClick(); });
    connect(sbHLSCMYNext, &QToolButton::clicked, this, [this] { NextClick(); });
    connect(csHLS, &TColorSelector::OnClick, this, [this] { updateNext(); });
    sbHLSCMYPrev = button(pnHLS256Target, "sbHLSCMYPrev", QString(), false, QRect(4, 4, 22, 22));
    sbHLSCMYPrev->setIcon(ModeGlyph(TModeGlyph::Back));
    connect(sbHLSCMYPrev, &QToolButton::clicked, this, [this] { BackClick(); });
    rzmnbtnHLSCMY256 = button(pnHLS256Target, "rzmnbtnHLSCMY256", QStringLiteral("HLS"), false, QRect(30, 4, 60, 22));
    // The same menu hangs on the buttons of both panels, so checks and captions are common to the
    // 256 colour and the full panel. setMenu does not take ownership; the menu belongs to the
    // form. With InstantPopup a press opens it at once.
    rzmnbtnHLSCMY256->setMenu(popupmenuHLSCMY);
    rzmnbtnHLSCMY256->setPopupMode(QToolButton::InstantPopup);
    buildModelWidgets(pnHLS256Target, 30, 96, "HLS256", "P256", "256", { 359, 359, 359, 359, 359, 359 }, HLS256,
        { &P256GaugeCyan, &P256GaugeMagenta, &P256GaugeYellow },
        { &rzspedHue256, &rzspedLig256, &rzspedSat256, &rzspedCyan256, &rzspedMagenta256, &rzspedYellow256 });
    rzbtnRun256 = named(new QPushButton(pnHLS256Target), "rzbtnRun256");
    rzbtnRun256->setGeometry(130, 104, 68, 24);
    // Hidden explicitly, not just through its parent: when pnHLS256 is shown later, Qt keeps this
    // page hidden and the source page appears alone.
    pnHLS256Target->hide();
    pnHLS256->hide();

    pnHLSFull = frame(this, "pnHLSFull", HLSFullHeight);
    rzmenubtnHLSCMY = button(pnHLSFull, "rzmenubtnHLSCMY", QStringLiteral("HLS"), false, QRect(4, 4, 60, 22));
    rzmenubtnHLSCMY->setMenu(popupmenuHLSCMY);
    rzmenubtnHLSCMY->setPopupMode(QToolButton::InstantPopup);
    cbOneColor = button(pnHLSFull, "cbOneColor", QStringLiteral("1"), true, QRect(70, 4, 24, 22));
    buildModelWidgets(pnHLSFull, 30, 100, "PHLS", "P", "Full", { 359, 100, 100, 255, 255, 255 }, PHLS,
        { &PGaugeCyan, &PGaugeMagenta, &PGaugeYellow },
        { &rzspedHueFull, &rzspedLigFull, &rzspedSatFull, &rzspedCyanFull, &rzspedMagentaFull, &rzspedYellowFull });
    btRun = named(new QPushButton(pnHLSFull), "btRun");
    btRun->setGeometry(130, 136, 68, 26);
    pnHLSFull->hide();
    // Comes last because it reaches the edits, gauges, pickers and Run buttons of both panels. The
    // edits already have their ranges by then, so building them does not set off EditChange.
    connectAdjustment();
}

// Wires both panels in one pass, with `full` telling the handlers which panel spoke. It must run
// once only, as a second run would connect every edit and button twice.
void TColorChangeForm::connectAdjustment()
{
    for (QPushButton* run : { rzbtnRun256, btRun })
        connect(run, &QPushButton::clicked, this, [this] { btRunClick(); });
    connect(cbOneColor, &QToolButton::clicked, this, [this] { cbOneColorClick(); });
    for (const bool full : { false, true }) {
        const ModelControls model = panelControls(full);
        for (int i = 0; i < 6; ++i) {
            // Indexes 0 to 2 are the HLS edits and 3 to 5 the CMY edits, so i = 4 reaches cmy[1].
            // EditChange gets the index before this split.
            QSpinBox* edit = i < 3 ? model.hls[i] : model.cmy[i - 3];
            edit->installEventFilter(this);
            // valueChanged also fires when code sets a new value, not only when the user types.
            // Code that writes to an edit runs EditChange too, unless it blocks the signals.
            connect(edit, &QSpinBox::valueChanged, this, [this, full, i] { EditChange(full, i); });
        }
        for (VQGauge* g : model.gauges)
            g->installEventFilter(this);
        // A callable member, not a signal: it holds one handler, and assigning another would
        // replace this one.
        model.picker->OnColorChange = [this, full](QObject*) {
            if (full)
                PHLSColorChange();
            else
                HLS256ColorChange();
        };
    }
}

// The items' names are those the tool palette gives captions from the
// language file when it installs the menu on the canvas.
void TColorChangeForm::buildPopupMenus()
{
    ColorChangePopupMenu = named(new QMenu(this), "ColorChangePopupMenu");
    QMenu* byWindow = ColorChangePopupMenu->addMenu(QStringLiteral("By Window"));
    // menuAction() is the entry of the submenu in its parent menu; naming and keeping it lets the
    // caption of the submenu be changed like that of a plain item.
    ByWindow1 = named(byWindow->menuAction(), "ByWindow1");
    const char* windowItems[][2] = { { "Swap1", "Swap" }, { "SingleSingle1", "Single -> Single" },
        { "MultiSingle1", "Multi -> Single" } };
    // Tags count from 1, while the tables count from 0. They number the items within one submenu,
    // so "Single -> Single" is tag 2 here and tag 1 under By Pen; the two handlers must not mix
    // them.
    for (int tag = 1; tag <= 3; ++tag) {
        QAction* item = named(byWindow->addAction(QString::fromLatin1(windowItems[tag - 1][1])), windowItems[tag - 1][0]);
        connect(item, &QAction::triggered, this, [this, tag] { SubByWindowClick(tag); });
    }
    QMenu* byPen = ColorChangePopupMenu->addMenu(QStringLiteral("By Pen"));
    ByPen1 = named(byPen->menuAction(), "ByPen1");
    const char* penItems[][2] = { { "SingleSingle2", "Single -> Single" }, { "MultiSingle2", "Multi -> Single" } };
    for (int tag = 1; tag <= 2; ++tag) {
        QAction* item = named(byPen->addAction(QString::fromLatin1(penItems[tag - 1][1])), penItems[tag - 1][0]);
        connect(item, &QAction::triggered, this, [this, tag] { SubByPenClick(tag); });
    }
    HLS1 = named(ColorChangePopupMenu->addAction(QStringLiteral("HLS")), "HLS1");
    CMY1 = named(ColorChangePopupMenu->addAction(QStringLiteral("CMY")), "CMY1");
    connect(HLS1, &QAction::triggered, this, [this] { HLSClick(); });
    connect(CMY1, &QAction::triggered, this, [this] { CMYClick(); });
}

// Called once while the menu is built and again each time it opens, so a changed shortcut shows
// without rebuilding. The hint replaces the whole caption. Without an action manager, or with an
// empty hint, the plain command name stays, for example "HLS".
void TColorChangeForm::setKindCaptions()
{
    const auto caption = [](const char* name) {
        const QString command = QString::fromLatin1(name);
        const QString hint
            = LumActionManager ? LumActionManager->ShortcutHint(QStringLiteral("ColorChange"), command) : QString();
        return hint.isEmpty() ? command : hint;
    };
    miHLS->setText(caption("HLS"));
    miCMY->setText(caption("CMY"));
}

// Reads CommonStrings as well as Strings, but the constructor loads only the latter, so the common
// texts must be in place before a form is made.
void TColorChangeForm::setTexts()
{
    auto text = [&](int i) { return Strings.GetString(i); };
    auto common = [&](int i) { return CommonStrings.GetString(i); };
    // The casts give the braced list one element type; a QRadioButton pointer and a QLabel pointer
    // would not deduce to a common one.
    for (QWidget* w : { static_cast<QWidget*>(rzrbWindow), static_cast<QWidget*>(ImageWindow) })
        w->setToolTip(text(TxtWindowHint));
    for (QWidget* w : { static_cast<QWidget*>(rzrbPen), static_cast<QWidget*>(ImagePen) })
        w->setToolTip(text(TxtPenHint));
    for (QWidget* w : { static_cast<QWidget*>(rzrbHLSCMY), static_cast<QWidget*>(ImageHLSCMY) })
        w->setToolTip(text(TxtHLSCMYHint));
    // An empty Swap text is taken to mean that the section has no texts, and the English items
    // from buildControls stay in both boxes.
    if (!text(TxtSwap).isEmpty()) {
        rzcbobxWindowOption->setItemText(0, text(TxtSwap));
        rzcbobxWindowOption->setItemText(1, text(TxtSingle));
        rzcbobxWindowOption->setItemText(2, text(TxtMulti));
        rzcbobxPenOption->setItemText(0, text(TxtSingle));
        rzcbobxPenOption->setItemText(1, text(TxtMulti));
    }
    rbSingleSource->setText(text(TxtSource));
    rbMultiSource->setText(text(TxtSource));
    rbSingleTarget->setText(text(TxtTarget));
    rbMultiTarget->setText(text(TxtTarget));
    for (QToolButton* b : { sbMultiNew, sbHLSNew })
        b->setToolTip(common(ChangeCmnNewHint));
    for (QToolButton* b : { sbMultiAll, sbHLSAll })
        b->setToolTip(common(ChangeCmnAllHint));
    for (QToolButton* b : { sbMultiOne, sbHLSOne })
        b->setToolTip(common(ChangeCmnOneHint));
    for (QToolButton* b : { sbMultiDelete, sbHLSDelete })
        b->setToolTip(common(ChangeCmnDeleteHint));
    for (QToolButton* b : { spMultiBefore, sbHLSBefore })
        b->setToolTip(common(ChangeCmnBeforeHint));
    cbOneColor->setToolTip(text(TxtOneColorHint));
    imgSwap->setToolTip(text(TxtSwap));
    imgToRight->setToolTip(text(TxtToTargetHint));
    sbHLSCMYNext->setToolTip(text(TxtNextHint));
    sbHLSCMYPrev->setToolTip(text(TxtBackHint));
    rzbtnRun256->setText(common(CmnRun));
    btRun->setText(common(CmnRun));
}

void TColorChangeForm::ArrangePanels()
{
    const bool windowMode = Mode == ModeWindow;
    // Stands before the early return because it has to run in every mode, HLS/CMY included.
    InstallPenWriters();
    // In this mode no panel is shown, hidden or moved here, and the window keeps its size.
    if (Mode == ModeHLSCMY)
        return;
    QFrame* option = windowMode ? pnWindow : pnPen;
    // Each mode compares with its own constant, as the two option boxes number their items
    // differently.
    const bool multi = windowMode ? windowOption() == OptionMulti : penOption() == PenMulti;
    pnWindow->setVisible(windowMode);
    pnPen->setVisible(!windowMode);
    pnHLS256->hide();
    pnHLSFull->hide();
    // Positions are taken from the panel above, not from constants. With pnTop at 0 the option
    // panel lands at y 30 and the body at 58, so the order matters: the option panel must be moved
    // before the body reads its position.
    option->move(0, pnTop->y() + pnTop->height());
    QFrame* shown = multi ? pnMulti : pnSingle;
    (multi ? pnSingle : pnMulti)->hide();
    shown->move(0, option->y() + option->height());
    shown->show();
    resize(ClientWidth, shown->y() + shown->height());
    // The mode is tested together with the option because the pen mode offers no swap.
    imgSwap->setVisible(windowMode && windowOption() == OptionSwap);
    imgToRight->setVisible(!imgSwap->isVisible());
}

// The window never closes by itself: the event is refused and the owner is asked instead, and
// without OnCloseRequest nothing happens. The zero timer delays the request until this handler has
// returned, so the owner may hide or delete the form. The lambda holds a copy of the callback, and
// with the form as context the call is dropped if the form is destroyed first.
void TColorChangeForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}
