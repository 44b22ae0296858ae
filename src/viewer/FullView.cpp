/*
 * Builds the overview window's controls, attaches one layered view at a time to its picture and
 * turns mouse drags on that picture into scrolling. Document windows reach it through
 * OverviewHook, whose link object forwards to the form. Attaching installs a paint callback on
 * Image, then fits the picture, syncs the zoom bar and applies the grid, and ends with a repaint.
 * The mouse handlers share view_ and Dragging, and they hand each pointer position to
 * TrackViewRect. The constructor must finish the controls before the hook is published, because
 * hook calls use them directly.
 */
#include "viewer/FullView.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"
#include "platform/IniFile.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "viewer/ToolGlyphs.h"
#include "views/VQLayerImage.h"
#include "views/VQStretchImage.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

TFullViewForm* FullViewForm = nullptr;
// The constructor and each attach test this handler to enable the grid button, so one set after
// construction takes effect at the next attach.
TGridDialogHandler TFullViewForm::GridDialog;

namespace {

// The right-hand column starts at 104 and is 104 wide, ending at 208, so this width leaves two
// pixels beside it.
constexpr int FormWidth = 210;
constexpr int FormHeight = 161;

// The parent owns the button; callers keep only a plain pointer.
QToolButton* makeButton(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoRaise(true);
    return button;
}

// Items start without text. LoadTexts fills in the visible ones, and the hidden picture items stay
// blank. The Tag property stores the item's number within its menu.
QAction* makeItem(QMenu* menu, const char* name, int tag)
{
    QAction* item = menu->addAction(QString());
    item->setObjectName(QString::fromLatin1(name));
    item->setProperty("Tag", tag);
    return item;
}

// The document windows' calls, passed on to the window.
class OverviewLink : public TOverviewHook {
public:
    // The reference cannot dangle: the form owns this object through link_ and takes it out of
    // OverviewHook in its destructor.
    explicit OverviewLink(TFullViewForm& form) : form_(form) {}
    void SetImage(VQLayerImage* view) override { form_.SetImage(view); }
    void GetFitZoom(int width, int height, int& zoomIn, int& zoomOut) override
    {
        // The 8 is the picture's 4-pixel inset on both sides of the panel. The initial panel of
        // 100 x 137 gives 92 x 129, exactly the size Image is given in buildControls.
        TFullViewForm::FitZoomFor(width, height, form_.Panel->width() - 8, form_.Panel->height() - 8, zoomIn, zoomOut);
    }
    void CanvasResized() override { form_.CanvasResized(); }
    int FloatingShowMode() override { return form_.FloatingShowMode; }
    int OverlapValue() override { return form_.OverlapValue; }
    void HideMeasureLabel() override { form_.HideMeasureLabel(); }
    bool MeasureMouse(TMainImageForm* form, int kind, Qt::MouseButton button, const QPoint& point) override
    {
        return form_.MeasureMouse(form, kind, button, point);
    }
    bool MeasureLine(const TMainImageForm* form, QPoint& from, QPoint& to) override
    {
        return form_.MeasureLine(form, from, to);
    }
    void SyncZoom() override { form_.SyncZoom(); }
    void SetViewLeft(int x) override { form_.SetViewLeft(x); }
    void SetViewTop(int y) override { form_.SetViewTop(y); }
    void UnitChanged() override { form_.UnitChanged(); }
    // Nothing enables them again but choosing the overlap mode; the zoom bar
    // comes back with the scroll bars.
    void EnableViewControls(bool enabled) override
    {
        form_.TrackBar->setEnabled(enabled);
        if (!enabled)
            form_.tbOverlap->setEnabled(false);
    }
    void Disable() override { form_.setEnabled(false); }

private:
    TFullViewForm& form_;
};

} // namespace

// The order matters: LoadTexts writes to the controls that buildControls makes, and OverviewHook
// is set last so that a document window cannot call into a half-built form. No view is attached
// yet, so a resize here finds nothing to fit.
TFullViewForm::TFullViewForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("FullViewForm"));
    buildControls();
    LoadTexts();
    resize(FormWidth, FormHeight);
    ApplyFont();
    // The grid settings, read once; the preferences write them.
    const platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
    const QString grid = QStringLiteral("Grid");
    // Missing keys fall back to the defaults given here: colour 0, unit 0 (pixels), gaps of 1.0
    // and 0 lines per section.
    GridColor = uint32_t(status.ReadInteger(grid, QStringLiteral("Color"), 0));
    GridUnit = uint8_t(status.ReadInteger(grid, QStringLiteral("Unit"), 0));
    GapX = status.ReadFloat(grid, QStringLiteral("GapX"), 1.0);
    GapY = status.ReadFloat(grid, QStringLiteral("GapY"), 1.0);
    LinesPerSection = status.ReadInteger(grid, QStringLiteral("LinesPerSection"), 0);
    SectionColor = uint32_t(status.ReadInteger(grid, QStringLiteral("SectionColor"), 0));
    FullViewForm = this;
    link_ = std::make_unique<OverviewLink>(*this);
    OverviewHook = link_.get();
}

// The hook and the global pointer are cleared only if they still refer to this window, so another
// one that has taken them over keeps them. The hook goes first, before link_ is destroyed with the
// members. rectPaintView_ is empty if its view has already gone; otherwise its callback is removed
// so that the view cannot call a dead window.
TFullViewForm::~TFullViewForm()
{
    if (OverviewHook == link_.get())
        OverviewHook = nullptr;
    ClearFloatingImage();
    if (rectPaintView_)
        rectPaintView_->OnFullViewRectPaint = nullptr;
    if (FullViewForm == this)
        FullViewForm = nullptr;
}

// Initial values are set before the change signals are connected. Otherwise setting a slider here
// would run its handler while later controls are still null.
void TFullViewForm::buildControls()
{
    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setLineWidth(2);
    Panel->setGeometry(0, 0, 100, 137);
    Image = new VQStretchImage(Panel);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setGeometry(4, 4, 92, 129);
    Image->OnPaintEnd = [this](VQStretchImage*) { ImagePaintEnd(); };
    Image->OnMouseDown = [this](VQStretchImage*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        ImageMouseDown(b, s, x, y);
    };
    Image->OnMouseMove = [this](VQStretchImage*, Qt::KeyboardModifiers s, int x, int y) { ImageMouseMove(s, x, y); };
    Image->OnMouseUp = [this](VQStretchImage*, Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        ImageMouseUp(b, s, x, y);
    };

    LabelZoom = new QLabel(this);
    LabelZoom->setObjectName(QStringLiteral("LabelZoom"));
    LabelZoom->setGeometry(104, 2, 104, 14);
    TrackBar = new QSlider(Qt::Horizontal, this);
    TrackBar->setObjectName(QStringLiteral("TrackBar"));
    // One position for each of the 17 entries of ZoomTable; the start value 8 is the middle one.
    TrackBar->setRange(0, 16);
    TrackBar->setPageStep(1);
    TrackBar->setValue(8);
    TrackBar->setGeometry(104, 16, 104, 22);
    connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });

    sbGrid = makeButton(this, "sbGrid", QRect(104, 42, 22, 22));
    sbGrid->setIcon(MakeToolGlyph(TToolGlyph::Grid));
    // The clicked signal carries neither button nor modifiers, so the press is also caught by the
    // event filter, which passes both to sbGridMouseDown.
    sbGrid->installEventFilter(this);
    connect(sbGrid, &QToolButton::clicked, this, [this] { sbGridClick(); });
    sbGrid->setEnabled(bool(GridDialog));
    stGridX = new QLabel(QStringLiteral("1"), this);
    stGridX->setObjectName(QStringLiteral("stGridX"));
    stGridX->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stGridX->setGeometry(128, 42, 36, 11);
    stGridY = new QLabel(QStringLiteral("1"), this);
    stGridY->setObjectName(QStringLiteral("stGridY"));
    stGridY->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stGridY->setGeometry(128, 53, 36, 11);

    RulerPopupMenu = new QMenu(this);
    RulerPopupMenu->setObjectName(QStringLiteral("RulerPopupMenu"));
    itemOBLIQUE = makeItem(RulerPopupMenu, "itemOBLIQUE", 0);
    itemHORIZONTAL = makeItem(RulerPopupMenu, "itemHORIZONTAL", 1);
    itemVERTICAL = makeItem(RulerPopupMenu, "itemVERTICAL", 2);
    itemROff = makeItem(RulerPopupMenu, "itemROff", 3);
    // A hidden item that only supplies the off picture for the ruler button. It shares tag 3 with
    // itemROff but gets no click handler. itemAOffImg does the same for the angle button.
    itemROffImg = makeItem(RulerPopupMenu, "itemROffImg", 3);
    itemROffImg->setVisible(false);
    RulerPopupMenu->setProperty("Tag", 0);
    AnglePopupMenu = new QMenu(this);
    AnglePopupMenu->setObjectName(QStringLiteral("AnglePopupMenu"));
    itemANGLEVIEW = makeItem(AnglePopupMenu, "itemANGLEVIEW", 0);
    itemANGLEROTATE = makeItem(AnglePopupMenu, "itemANGLEROTATE", 1);
    itemAOff = makeItem(AnglePopupMenu, "itemAOff", 2);
    itemAOffImg = makeItem(AnglePopupMenu, "itemAOffImg", 2);
    itemAOffImg->setVisible(false);
    AnglePopupMenu->setProperty("Tag", 0);
    // The icons must be assigned before the two menu buttons are set up below, because those copy
    // the icon of their hidden off item at that moment.
    const std::pair<QAction*, TToolGlyph> pictures[] = {{itemOBLIQUE, TToolGlyph::RulerOblique},
        {itemHORIZONTAL, TToolGlyph::RulerHorizontal}, {itemVERTICAL, TToolGlyph::RulerVertical},
        {itemROff, TToolGlyph::MeasureOff}, {itemROffImg, TToolGlyph::MeasureOff},
        {itemANGLEVIEW, TToolGlyph::AngleView}, {itemANGLEROTATE, TToolGlyph::AngleRotate},
        {itemAOff, TToolGlyph::MeasureOff}, {itemAOffImg, TToolGlyph::MeasureOff}};
    for (const auto& [item, glyph] : pictures)
        item->setIcon(MakeToolGlyph(glyph));
    // Each lambda captures its own item by value, so one handler serves the whole menu and learns
    // which entry was chosen.
    for (QAction* item : {itemOBLIQUE, itemHORIZONTAL, itemVERTICAL, itemROff})
        connect(item, &QAction::triggered, this, [this, item] { itemOBLIQUEClick(item); });
    for (QAction* item : {itemANGLEVIEW, itemANGLEROTATE, itemAOff})
        connect(item, &QAction::triggered, this, [this, item] { itemANGLEVIEWClick(item); });

    rzmenuBtnRuler = makeButton(this, "rzmenuBtnRuler", QRect(166, 42, 21, 22));
    rzmenuBtnRuler->setProperty("Tag", 1);
    rzmenuBtnAngle = makeButton(this, "rzmenuBtnAngle", QRect(187, 42, 21, 22));
    rzmenuBtnAngle->setProperty("Tag", 2);
    for (QToolButton* button : {rzmenuBtnRuler, rzmenuBtnAngle}) {
        button->setCheckable(true);
        // The arrow part opens the menu, while the main part emits clicked.
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // The filter sees the press before the button does. A checkable button has already flipped
        // when clicked arrives, so the press handler is the one that still finds the old checked
        // state.
        button->installEventFilter(this);
    }
    rzmenuBtnRuler->setMenu(RulerPopupMenu);
    rzmenuBtnAngle->setMenu(AnglePopupMenu);
    rzmenuBtnRuler->setIcon(itemROffImg->icon());
    rzmenuBtnAngle->setIcon(itemAOffImg->icon());
    connect(rzmenuBtnRuler, &QToolButton::clicked, this, [this] { rzmenuBtnRulerClick(); });
    connect(rzmenuBtnAngle, &QToolButton::clicked, this, [this] { rzmenuBtnAngleClick(); });

    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    const char* names[] = {"sbSOff", "sbSNormal", "sbSGauze", "sbSOverlap"};
    const TToolGlyph modeGlyphs[] = {TToolGlyph::FloatOff, TToolGlyph::FloatNormal, TToolGlyph::FloatGauze,
        TToolGlyph::FloatOverlap};
    // Addresses of the member pointers, so that the loop can fill them. The names, glyphs and
    // buttons arrays must keep the same order, since one index reads all three.
    QToolButton** buttons[] = {&sbSOff, &sbSNormal, &sbSGauze, &sbSOverlap};
    for (int i = 0; i < 4; ++i) {
        // Buttons stand 26 pixels apart: for i = 2, the gauze button, x is 104 + 52 = 156 and the
        // tag is 12. Tags 10 to 13 follow the order of FloatingShowMode 0 to 3.
        QToolButton* button = makeButton(this, names[i], QRect(104 + 26 * i, 68, 24, 22));
        button->setCheckable(true);
        button->setProperty("Tag", 10 + i);
        button->setIcon(MakeToolGlyph(modeGlyphs[i]));
        modes->addButton(button);
        connect(button, &QToolButton::clicked, this, [this, button] { sbSOffClick(button); });
        *buttons[i] = button;
    }
    // Matches the initial FloatingShowMode of 0. setChecked does not emit clicked, so sbSOffClick
    // does not run here.
    sbSOff->setChecked(true);

    tbOverlap = new QSlider(Qt::Horizontal, this);
    tbOverlap->setObjectName(QStringLiteral("tbOverlap"));
    tbOverlap->setRange(0, 100);
    tbOverlap->setValue(42);
    tbOverlap->setGeometry(104, 94, 104, 20);
    // The overlap slider and its number field start hidden and disabled, as the starting mode is
    // off.
    tbOverlap->hide();
    tbOverlap->setEnabled(false);
    connect(tbOverlap, &QSlider::valueChanged, this, [this] { tbOverlapChange(); });
    eOverlap = new TNumEdit(this);
    eOverlap->setObjectName(QStringLiteral("eOverlap"));
    eOverlap->SetAlignment(TNumEdit::taCenter);
    eOverlap->SetValue(50);
    eOverlap->setGeometry(104, 116, 48, 20);
    eOverlap->hide();
    eOverlap->setEnabled(false);
    eOverlap->installEventFilter(this);
    connect(eOverlap, &TNumEdit::OnChange, this, [this] { eOverlapChange(); });
    connect(eOverlap, &TNumEdit::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers) { eOverlapKeyDown(key); });
}

// Texts come from two tables: the window's own section, loaded here, and CommonStrings, which this
// method only reads. String 3 is used three times, for the off button's hint and for the off entry
// of both menus.
void TFullViewForm::LoadTexts()
{
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("FullView"));
    auto text = [this](int i) { return StringTable.GetString(i); };
    auto common = [](int i) { return CommonStrings.GetString(i); };
    setWindowTitle(text(0));
    rzmenuBtnRuler->setToolTip(text(1));
    sbSOff->setToolTip(text(3));
    sbSNormal->setToolTip(text(4));
    sbSGauze->setToolTip(text(5));
    sbSOverlap->setToolTip(text(6));
    rzmenuBtnAngle->setToolTip(text(7));
    stGridX->setToolTip(text(9));
    stGridY->setToolTip(text(10));
    itemROff->setText(text(3));
    itemAOff->setText(text(3));
    itemANGLEROTATE->setText(text(8));
    LabelZoom->setText(common(2));
    sbGrid->setToolTip(common(3));
    itemHORIZONTAL->setText(common(4));
    itemVERTICAL->setText(common(5));
    itemOBLIQUE->setText(common(6));
    itemANGLEVIEW->setText(common(0));
}

// Changes a copy of the current font and sets it on the window; child controls without a font of
// their own inherit it.
void TFullViewForm::ApplyFont()
{
    QFont f = font();
    ApplyProgramFont(f);
    setFont(f);
}

// ---- attaching a view ----------------------------------------------------------------

void TFullViewForm::installPicture(VQLayerImage* view)
{
    // The callback keeps a guarded pointer by value, because it can stay on Image after the view
    // has been destroyed. It then paints only the grey background.
    Image->OnPaintImage = [view = QPointer<VQLayerImage>(view)](HDC dc, int, int) {
        // What the overview does not cover shows the window's face, never
        // an old picture.
        gdi::FillSolidRect(*dc, QRect(0, 0, dc->width(), dc->height()), 0xC0C0C0);
        if (view)
            view->FullViewPaint(dc, 0, 0);
    };
}

// A view other than the new one first loses its rectangle-paint callback, so it no longer reports
// changes to this window; attaching the same view again keeps it. view_ must be set before
// FormResize, which returns early without a view.
void TFullViewForm::attach(VQLayerImage* view)
{
    if (rectPaintView_ && rectPaintView_ != view) {
        rectPaintView_->OnFullViewRectPaint = nullptr;
        rectPaintView_ = nullptr;
    }
    view_ = view;
    // The grid settings need their dialog; without one the button is off.
    sbGrid->setEnabled(bool(GridDialog));
    if (view) {
        installPicture(view);
        FormResize();
        SyncZoom();
        ApplyGrid();
    } else {
        Image->OnPaintImage = nullptr;
        // With no picture there is no inverted rectangle left to remove. A flag left true would
        // make the next move invert pixels that were never inverted.
        ViewRectShown = false;
    }
    Image->Invalidate();
}

// Also returns null once the attached view has been destroyed, since view_ is a guarded pointer.
VQLayerImage* TFullViewForm::AttachedView() const
{
    return view_;
}

void TFullViewForm::SetPicturePaint(VQLayerImage* view)
{
    if (view)
        installPicture(view);
    else
        Image->OnPaintImage = nullptr;
    Image->Invalidate();
}

// A call while the window is hidden, or inside a hidden parent, is dropped and not remembered:
// view_ keeps its former value. Measuring and dragging end before the switch, so that neither
// carries over to the new view.
void TFullViewForm::SetImage(VQLayerImage* view)
{
    if (!isVisible())
        return;
    MeasureOff();
    Dragging = false;
    attach(view);
}

// Unlike SetImage, this leaves Dragging untouched as well.
void TFullViewForm::ChangeImage(VQLayerImage* view)
{
    if (!isVisible())
        return;
    attach(view);
}

// Points the picture at the active document's view again on each paint of the window, without
// changing view_. paintEvent calls it before the child picture is painted.
void TFullViewForm::FormPaint()
{
    if (MainImageForm && MainImageForm->iMainImage)
        installPicture(MainImageForm->iMainImage);
}

// The fit comes first because the view rectangle is in picture pixels and depends on it. Without a
// view or a current bitmap, nothing changes.
void TFullViewForm::FormResize()
{
    int width = 0, height = 0;
    if (!view_ || !designSize(width, height))
        return;
    FitOverview();
    DrawViewRect();
}

// OnClose runs last, so its receiver finds the window already hidden.
void TFullViewForm::FormClose()
{
    MeasureOff();
    hide();
    if (OnClose)
        OnClose(this);
}

// The event is refused so that Qt does not close the window itself; FormClose only hides it, and
// it can be shown again with its state kept.
void TFullViewForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    FormClose();
}

void TFullViewForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TFullViewForm::hideEvent(QHideEvent* event)
{
    // Hidden by the View menu or behind the host's other tab: no measuring
    // line stays on the canvas without the buttons that drew it.
    ClearMeasure();
    QWidget::hideEvent(event);
}

void TFullViewForm::paintEvent(QPaintEvent* event)
{
    FormPaint();
    QWidget::paintEvent(event);
}

// The press handlers run before the button or field handles the press. The event is then passed to
// the base class rather than consumed, so the control still reacts normally.
bool TFullViewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == sbGrid)
            sbGridMouseDown(mouse->button(), mouse->modifiers());
        else if (watched == rzmenuBtnRuler)
            rzmenuBtnRulerMouseDown();
        else if (watched == rzmenuBtnAngle)
            rzmenuBtnAngleMouseDown();
        else if (watched == eOverlap)
            eOverlapMouseDown();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- mouse on the picture --------------------------------------------------------------

void TFullViewForm::ImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y)
{
    if (!MainImageForm || !view_)
        return;
    // Runs for any mouse button, ahead of the left-button test.
    MainImageForm->BeforeZoomChange();
    if (button != Qt::LeftButton)
        return;
    // The press moves the rectangle; the view scrolls from the first move on.
    TrackViewRect(x, y);
    // Set only after TrackViewRect, so the call for the press itself still sees Dragging as false.
    Dragging = true;
}

void TFullViewForm::ImageMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    if (!Dragging || !MainImageForm || !view_)
        return;
    // Set before tracking, so that a redraw caused by the scrolling already finds it on.
    MainImageForm->QuickDraw = true;
    TrackViewRect(x, y);
    MainImageForm->RefreshTextEditBox();
}

void TFullViewForm::ImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    if (!Dragging || !MainImageForm || !view_)
        return;
    // Held Ctrl or not, the objects are drawn smoothed again once the view
    // rests, as after a zoom by key.
    if (MainImageForm->tmVectorMoveDraw)
        MainImageForm->tmVectorMoveDraw->start();
    // The release point is tracked like a last move, with Dragging still true; the flag is cleared
    // only at the end. A release without a drag under way never gets here.
    TrackViewRect(x, y);
    MainImageForm->RefreshTextEditBox();
    view_->Invalidate();
    Dragging = false;
}
