/*
 * Builds the vector tool window and turns mouse and key input on the design's canvas into vector
 * objects. EnterVectorMode hands link_ to VecDraw and binds a design, which puts this window's
 * handlers on that canvas; LeaveVectorMode undoes both. A tool button sets ToolMode and
 * VectorToolType, and the canvas handlers choose their path by these two. Points gather in stroke_
 * while the design's DrawState is not 0, then finishPath or the mouse release makes an object and
 * finishObject adds it to the design and its undo history. The design pointer form_ may be null,
 * so it is tested before the stroke state is touched.
 */
#include "vectortool/VectorForm.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "imaging/UnionBitmap.h"
#include "vector/VecPainter.h"
#include "vector/VectorUndo.h"
#include "vectortool/TextFontPanel.h"
#include "vectortool/VectorMotivePage.h"
#include "vectortool/VectorSprayPage.h"
#include "vectortool/VectorToolGlyphs.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

// Set as the last step of the constructor and cleared by the destructor if it still points to that
// window.
TVectorForm* VectorForm = nullptr;

namespace {

// Windows virtual-key codes the canvas hands on.
constexpr int VkReturn = 0x0D;
constexpr int VkEscape = 0x1B;
constexpr int VkBack = 0x08;

// Tool tags with the string entry of their hint; the drawing tools and
// Undo/Redo are built, the rest belong to later tools and stay disabled.
struct ToolButtonInfo {
    // The tag is the key in ToolButtons and becomes VectorToolType, which is cast to 8 bits, so it
    // must stay below 256.
    int tag;
    int hint;
    bool built;
};
// buildControls looks buttons up by these tags to name and connect them without a null test, so a
// tag used there must have an entry here. Square and Circle have none: they share the rectangle
// and ellipse buttons.
constexpr ToolButtonInfo ToolButtonTable[] = {
    { vtLine, 71, true }, { vtCurve, 72, true }, { vtRectangle, 74, true }, { vtEllipse, 76, true },
    { 7, 77, false }, { vtFreeDraw, 144, true }, { 31, 79, true }, { 32, 80, true }, { 33, 81, true },
    { 34, 82, true }, { 35, 83, true }, { 36, 84, true }, { 37, 85, true }, { 39, 130, true },
    { 40, 131, true }, { 51, 86, true }, { 52, 87, true }, { 53, 88, true }, { 54, 89, true },
    { 55, 90, true }, { 56, 91, true }, { 71, 92, true }, { 91, 78, true },
};

} // namespace

QCursor TVectorForm::JoinCursor()
{
    // An arrow with a small ring beside its tip: the click closes the path.
    QPixmap pixmap(32, 32);
    // A new QPixmap has undefined content, so it is cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QPolygon arrow({ { 0, 0 }, { 0, 16 }, { 4, 12 }, { 7, 19 }, { 9, 18 }, { 6, 11 }, { 11, 11 } });
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.setBrush(Qt::NoBrush);
    // A black ring inside a white one, so that the mark shows on dark and light designs alike.
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QPoint(17, 21), 4, 4);
    p.setPen(QPen(Qt::white, 1));
    p.drawEllipse(QPoint(17, 21), 6, 6);
    // The hot spot (0, 0) is the corner where the arrow polygon has its tip.
    return QCursor(pixmap, 0, 0);
}

TVectorForm::TVectorForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("VectorForm"));
    setWindowFlags(Qt::Tool);
    // The strings must be loaded before buildControls, which reads the hints and captions as it
    // makes the buttons.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Vector"));
    buildControls();
    connectClipboard();
    connectCommands();
    connectEditClicks();
    LoadArrowSettings();
    // These callbacks capture this window, so link_ may stay with VecDraw no longer than the
    // window lives; LeaveVectorMode takes it back.
    link_.Follow = [this](TMainImageForm* form) { BindVectorState(form); };
    link_.PaintPreview = [this](QPainter& painter, const TVecPaintSettings& s) { paintPreview(painter, s); };
    link_.UndoStep = [this](bool redo) { UndoStep(redo); };
    link_.AfterUndo = [this] {
        endRepeatPreview();
        UpdatePanels();
        refreshOverview();
    };
    link_.BeginMirror = [this] { BeginMirrorEditing(); };
    link_.FinishMirror = [this] { return FinishMirrorEditing(false); };
    link_.DiscardFloating = [this] { DiscardFloating(); };
    link_.SettleForSave = [this](bool autosave) { return SettleForSave(autosave); };
    VectorForm = this;
}

// Leaving the mode gives back the canvas hooks and the tool link, which would otherwise go on
// pointing to a destroyed window.
TVectorForm::~TVectorForm()
{
    if (inVectorMode_)
        LeaveVectorMode();
    if (VectorForm == this)
        VectorForm = nullptr;
}

// Makes one checkable button. No button group keeps a single one down: the click handlers go
// through ToolButtons and set the checked states themselves.
QToolButton* TVectorForm::addToolButton(int tag, int hint, bool enabled)
{
    auto* button = new QToolButton(VectorMenuPanel);
    button->setIcon(VectorToolGlyph(tag));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(Strings.GetString(hint));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    if (!enabled)
        later_.insert(button);
    ToolButtons[tag] = button;
    return button;
}

void TVectorForm::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    VectorMenuPanel = new QWidget(this);
    VectorMenuPanel->setObjectName(QStringLiteral("VectorMenuPanel"));
    auto* grid = new QGridLayout(VectorMenuPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    int at = 0;
    for (const ToolButtonInfo& info : ToolButtonTable) {
        QToolButton* button = addToolButton(info.tag, info.hint, info.built);
        // Eight buttons make a row: the ninth entry has at = 8 and lands in row 1, column 0.
        grid->addWidget(button, at / 8, at % 8);
        ++at;
    }
    sbLine = ToolButtons[vtLine];
    sbCurve = ToolButtons[vtCurve];
    sbRect = ToolButtons[vtRectangle];
    sbEllipse = ToolButtons[vtEllipse];
    sbFreeDraw = ToolButtons[vtFreeDraw];
    sbUndoRedo = ToolButtons[71];
    const std::pair<QToolButton*, const char*> names[] = { { sbLine, "sbLine" }, { sbCurve, "sbCurve" },
        { sbRect, "sbRect" }, { sbEllipse, "sbEllipse" }, { sbFreeDraw, "sbFreeDraw" },
        { sbUndoRedo, "sbUndoRedo" }, { ToolButtons[7], "sbNewTextEdit" }, { ToolButtons[31], "sbObjectEdit" },
        { ToolButtons[32], "sbMoveCopy" }, { ToolButtons[33], "sbColor" }, { ToolButtons[34], "sbProportion" },
        { ToolButtons[35], "sbFill" }, { ToolButtons[36], "sbRotation" }, { ToolButtons[37], "sbArrange" },
        { ToolButtons[39], "sbSpray" }, { ToolButtons[40], "sbCutting" }, { ToolButtons[51], "sbDirectSelect" },
        { ToolButtons[52], "sbConvertDirection" }, { ToolButtons[53], "sbPointAdd" }, { ToolButtons[54], "sbPointDelete" },
        { ToolButtons[55], "sbKnife" }, { ToolButtons[56], "sbVectorPointIrregular" }, { ToolButtons[91], "sbPathColor" } };
    for (const auto& [button, name] : names)
        button->setObjectName(QLatin1String(name));
    for (QToolButton* draw : { sbLine, sbCurve, sbRect, sbEllipse, sbFreeDraw })
        connect(draw, &QToolButton::clicked, this, [this, draw] { DrawClick(draw); });
    connect(sbUndoRedo, &QToolButton::clicked, this, &TVectorForm::sbUndoRedoClick);
    sbPathColor = ToolButtons[91];
    connect(sbPathColor, &QToolButton::clicked, this, &TVectorForm::sbPathColorClick);
    layout->addWidget(VectorMenuPanel);
    RzSeparator = new QFrame(this);
    RzSeparator->setObjectName(QStringLiteral("RzSeparator"));
    RzSeparator->setFrameShape(QFrame::HLine);
    RzSeparator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(RzSeparator);

    DrawPanel = new QWidget(this);
    DrawPanel->setObjectName(QStringLiteral("DrawPanel"));
    layout->addWidget(DrawPanel);
    buildDrawPanel();

    UndoRedoPanel = new QWidget(this);
    UndoRedoPanel->setObjectName(QStringLiteral("UndoRedoPanel"));
    auto* undoRow = new QHBoxLayout(UndoRedoPanel);
    undoRow->setContentsMargins(0, 0, 0, 0);
    btUndo = new QPushButton(Strings.GetString(122), UndoRedoPanel);
    btUndo->setObjectName(QStringLiteral("btUndo"));
    btRedo = new QPushButton(Strings.GetString(123), UndoRedoPanel);
    btRedo->setObjectName(QStringLiteral("btRedo"));
    undoRow->addWidget(btUndo);
    undoRow->addWidget(btRedo);
    connect(btUndo, &QPushButton::clicked, this, &TVectorForm::btUndoClick);
    connect(btRedo, &QPushButton::clicked, this, &TVectorForm::btRedoClick);
    layout->addWidget(UndoRedoPanel);
    buildObjectControls(layout);
    buildPointControls();
    buildMotiveControls();
    buildTextPanel();
    // The stretch takes up spare height, so the visible panels stay together at the top.
    layout->addStretch(1);
    // Comes last because it shows and hides the panels without null tests, so they must all have
    // been built.
    ShowToolPanel();
}

void TVectorForm::closeEvent(QCloseEvent* event)
{
    // The window never closes by itself: the event is refused and the owner decides in
    // OnCloseRequest. Without that callback a click on the close box does nothing.
    event->ignore();
    if (OnCloseRequest)
        OnCloseRequest();
}

// ---- vector mode ---------------------------------------------------------------

void TVectorForm::EnterVectorMode(bool selectObjectEdit)
{
    inVectorMode_ = true;
    if (VecDraw) {
        VecDraw->SetToolLink(&link_);
        BindVectorState(VecDraw->BoundForm());
    }
    // ToolMode 1 is drawing, 2 is work on existing objects with EditPanel shown, and 3 is the undo
    // and redo page.
    ToolMode = 1;
    VectorToolType = vtLine;
    ShapeConstrained = 0;
    objectMode_.DirectSelect = false;
    axisSnapFlag_ = 0;
    for (auto& [tag, button] : ToolButtons)
        button->setChecked(tag == vtLine);
    ShowToolPanel();
    LockPenForm(true);
    // Objects just imported are worked on at once.
    if (selectObjectEdit)
        sbObjectEdit->click();
}

// Ends all work in progress while form_ still points to the design, and clears the pointer near
// the end. A second call returns at once, so the destructor can rely on it whether or not the mode
// was left before.
void TVectorForm::LeaveVectorMode()
{
    if (!inVectorMode_)
        return;
    FinishMirrorEditing(true);
    // Objects still floating are taken back: no window could place them
    // once the tool is closed.
    DiscardFloating();
    dropDrags();
    leaveMotiveState();
    leaveTextTool();
    inVectorMode_ = false;
    LockPenForm(false);
    if (pnSpray)
        pnSpray->ResetShape();
    objectMode_.DirectSelect = false;
    dropStroke();
    UnbindVectorState(form_);
    removeCanvas();
    form_ = nullptr;
    if (VecDraw)
        VecDraw->SetToolLink(nullptr);
}

// Moves the tool to another design. Null or the design already bound changes nothing. The calls
// above the assignment of form_ clean up in the old design, for example dropStroke sets that
// design's DrawState to 0; the calls below it set up the new one.
void TVectorForm::BindVectorState(TMainImageForm* form)
{
    if (!form || form == form_)
        return;
    // Floating objects and a drag under way belong to the design they were
    // made in.
    DiscardFloating();
    dropDrags();
    endTextEdit();
    dropStroke();
    keepTextPanel(form_);
    form_ = form;
    restoreTextPanel(form);
    installCanvas(form);
    UpdateUndoButtons();
}

void TVectorForm::dropDrags()
{
    dropFrameDrag();
    objectMode_.Cancel(form_);
}

// Clears the stroke flags that live in the design and not in this window. Null is accepted because
// the mode can be left without a design ever having been bound.
void TVectorForm::UnbindVectorState(TMainImageForm* form)
{
    if (!form)
        return;
    form->VectorState.DrawState = 0;
    form->VectorState.ConstraintActive = 0;
    form->VectorState.LengthGiven = 0;
    form->VectorState.SecondGiven = 0;
}

void TVectorForm::installCanvas(TMainImageForm* form)
{
    // canvas_ remembers a single canvas, so the hooks on the old one are given back before it is
    // overwritten.
    removeCanvas();
    canvas_ = form;
    using namespace std::placeholders;
    TCanvasMouseHooks mouse;
    mouse.Down = std::bind(&TVectorForm::OnCanvasMouseDown, this, _1, _2, _3, _4);
    mouse.Move = std::bind(&TVectorForm::OnCanvasMouseMove, this, _1, _2, _3, _4);
    mouse.Up = std::bind(&TVectorForm::OnCanvasMouseUp, this, _1, _2, _3, _4);
    mouse.DoubleClick = std::bind(&TVectorForm::OnCanvasDoubleClick, this, _1, _2, _3, _4);
    // The hooks are taken in the name of this window, the same key with which removeCanvas gives
    // them back.
    TCanvasHookTakers::TakeMouse(*form, this, std::move(mouse));
    showTextPanel();
}

// Undoes installCanvas and the traces the tool left on the view: the cursor set by
// OnCanvasMouseMove and the text input's event filter. A second call finds canvas_ null and does
// nothing.
void TVectorForm::removeCanvas()
{
    if (!canvas_)
        return;
    TCanvasHookTakers::GiveBackMouse(*canvas_, this);
    if (canvas_->iMainImage)
        canvas_->iMainImage->unsetCursor();
    if (canvas_->iMainImage && textInput_)
        canvas_->iMainImage->removeEventFilter(textInput_);
    canvas_ = nullptr;
}

// ---- tool buttons --------------------------------------------------------------

void TVectorForm::ShowToolPanel()
{
    // The Motive page draws with its own tool under the spray panel.
    const bool motive = pnMotive && pnMotive->Drawing();
    const bool text = textToolDown();
    // The condition is the whole chain of ors, so the selection shows for object tools, point
    // tools and Motive drawing, and is hidden otherwise.
    if (form_)
        form_->VectorState.ShowSelection = ToolMode == 2 || pointTool() || motive ? 1 : 0;
    // Several panels may show at once: ToolMode 2 with tag 33 shows EditPanel and
    // ColorChangePanel. While the Motive page draws, DrawPanel is hidden, and EditPanel and
    // SprayPanel show even though ToolMode may be 1.
    const std::pair<QWidget*, bool> panels[] = {
        { DrawPanel, ToolMode == 1 && !motive && !text },
        { EditPanel, ToolMode == 2 || motive },
        { ColorChangePanel, ToolMode == 2 && VectorToolType == 33 },
        { ArrangePanel, ToolMode == 2 && VectorToolType == 37 },
        { ProportionPanel, ToolMode == 2 && VectorToolType == ProportionTag },
        { RotationPanel, ToolMode == 2 && VectorToolType == RotationTag },
        { PatternPanel, ToolMode == 2 && VectorToolType == FillTag },
        { CuttingPanel, ToolMode == 2 && VectorToolType == CuttingTag },
        { SprayPanel, (ToolMode == 2 && VectorToolType == SprayTag) || motive },
        { MoveCopyPanel, ToolMode == 2 && VectorToolType == MoveCopyTag },
        { UndoRedoPanel, VectorToolType == 71 },
        { NewTextPanel, text },
    };
    // The panels going are hidden before the coming ones are shown: the
    // window would otherwise grow for a moment to hold both.
    for (const auto& [panel, shown] : panels)
        if (!shown)
            panel->setVisible(false);
    for (const auto& [panel, shown] : panels)
        if (shown)
            panel->setVisible(true);
    showSizeEntry();
    showDrawOptions();
    motiveToolChanged();
    showTextPanel();
    UpdateUndoButtons();
    // Measures the window, so it has to follow every change of visibility above.
    fitToPanel();
}

void TVectorForm::fitToPanel()
{
    // 0 means not measured yet. The width is worked out once and then kept, so changing tools
    // alters the height of the window and does not make it narrower than its widest panel.
    if (panelWidth_ == 0)
        panelWidth_ = widestPanel();
    // The panels just shown or hidden are measured as they now stand, not
    // as their layouts last saw them (which would leave the window as tall
    // as an earlier panel and more).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    adjustSize();
    // With panelWidth_ at 240, a window that adjustSize left 200 wide becomes 240, while one left
    // 260 wide stays at 260.
    resize(std::max(panelWidth_, width()), height());
}

// Every panel shown at once (they stack), the window measured, then each
// panel's own visibility given back.
int TVectorForm::widestPanel()
{
    // Holds the panels this method shows itself, so that those already visible are not hidden at
    // the end.
    std::vector<QWidget*> hidden;
    for (QWidget* child : findChildren<QWidget*>()) {
        const QString name = child->objectName();
        // isHidden tells whether the panel itself was hidden; isVisible would also be false for
        // panels that merely wait for the window to be shown. A panel counts by its object name,
        // so a new one needs the Panel ending or the pn beginning to be measured.
        if (child->isHidden() && !child->isWindow()
            && (name.endsWith(QLatin1String("Panel")) || name.startsWith(QLatin1String("pn")))) {
            hidden.push_back(child);
            child->setVisible(true);
        }
    }
    const int widest = sizeHint().width();
    for (QWidget* child : hidden)
        child->setVisible(false);
    return widest;
}

void TVectorForm::DrawClick(QToolButton* sender)
{
    // The map is searched by button to get the tag back, as the signal handler passes just the
    // button.
    const auto found = std::find_if(ToolButtons.begin(), ToolButtons.end(),
        [sender](const auto& entry) { return entry.second == sender; });
    if (found == ToolButtons.end())
        return;
    const int tag = found->first;
    DiscardFloating();
    const bool lineOrCurve = (tag == vtLine || tag == vtCurve) && (VectorToolType == vtLine || VectorToolType == vtCurve);
    // Between line and curve an open path goes on with the other tool;
    // any other change (or the same tool again) ends it.
    if (!lineOrCurve || tag == VectorToolType)
        finishPath(false);
    if (pnMotive)
        pnMotive->EndDrawing();
    // A click on a checkable button that is already down lets it up, so the states are set again
    // here and the chosen tool stays down.
    for (auto& [t, button] : ToolButtons)
        button->setChecked(t == tag);
    ToolMode = 1;
    // The line tool has no tangent line type.
    if (tag == vtLine && LineType == 3) {
        // In the mouse handlers type 3 matters to PullHandles alone, which straight lines do not
        // use; type 1 keeps adding points until the path is ended.
        LineType = 1;
        UpdateLineTypeGlyph();
    }
    // Since Square and Circle have no tag in the button table, a click on the shared button also
    // brings the tool back to the plain rectangle or ellipse.
    VectorToolType = uint8_t(tag);
    clearSizeEntry();
    if (tag == vtRectangle || tag == vtEllipse)
        sender->setToolTip(shapeHint(tag));  // back from Square or Circle
    ShowToolPanel();
    updateMirrorControls();
    repaintView();
}

void TVectorForm::sbUndoRedoClick()
{
    DiscardFloating();
    // An open path with enough points is kept and recorded here, so it becomes the newest step
    // that Undo can take back.
    finishPath(false);
    if (pnMotive)
        pnMotive->EndDrawing();
    for (auto& [t, button] : ToolButtons)
        button->setChecked(t == 71);
    ToolMode = 3;
    VectorToolType = 71;
    ShowToolPanel();
    UpdatePanels();
    repaintView();
}

void TVectorForm::UpdateUndoButtons()
{
    // The history belongs to the design. Without a design or VecDraw the pointer is null and both
    // buttons are disabled.
    VQVectorUndo* undo = form_ && VecDraw ? &VecDraw->UndoOf(*form_) : nullptr;
    btUndo->setEnabled(undo && undo->CanUndo());
    btRedo->setEnabled(undo && undo->CanRedo());
    btFirstPoint->setEnabled(canCloseNewest());
    // form_ is tested first because drawState() reads through it. repaintView sets this button by
    // the same condition, so the two must change together.
    btDeletePoint->setEnabled(form_ && ToolMode == 1 && drawState() != 0 && stroke_.AnchorCount() > 0);
}

void TVectorForm::btUndoClick()
{
    UndoStep(false);
}

void TVectorForm::btRedoClick()
{
    UndoStep(true);
}

void TVectorForm::UndoStep(bool redo)
{
    // While objects float the history stands still: they are placed by a
    // click or taken back first.
    if (form_ && form_->VectorState.FloatingActive)
        return;
    // The unfinished stroke is thrown away and not recorded, so the step applies to what the
    // history already holds.
    dropStroke();
    if (form_ && VecDraw && VecDraw->UndoVector(*form_, redo))
        endRepeatPreview();
    UpdatePanels();
    refreshOverview();
    // A step that took a text back ends its edit: the keys are shortcuts again.
    syncEditMode();
}

bool TVectorForm::ExecuteCommand(const QString& caption)
{
    return SelectToolByName(caption);
}

// Offers the key to one taker after another, and the first that uses it ends the search: text
// editing, Enter in the spray panel, the key table, then floating objects and the stroke. Escape
// with objects floating takes those back and leaves a stroke alone; the next Escape drops the
// stroke.
void TVectorForm::MainImageKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (textKeyDown(key, shift))
        return;
    if (key == VkReturn && pnSpray && pnSpray->EnterKey())
        return;
    if (keyTable(key, shift))
        return;
    if (key == VkEscape && DiscardFloating())
        return;
    // Backspace takes the last segment of the line or curve under way back,
    // whether the button shows it or not.
    if (key == VkBack && form_ && ToolMode == 1) {
        // The slot is called directly because click() does nothing on a disabled button.
        btDeletePointClick();
        return;
    }
    if (key == VkEscape)
        dropStroke();
    else if (key == VkReturn)
        finishPath(false);
}

// Cancels one thing per call, floating objects before the stroke. False tells the caller that
// neither was there.
bool TVectorForm::CancelStroke()
{
    if (DiscardFloating())
        return true;
    if (!form_ || drawState() == 0)
        return false;
    dropStroke();
    return true;
}

// ---- canvas input --------------------------------------------------------------

int32_t& TVectorForm::drawState()
{
    // A reference into the bound design, so form_ must not be null. 0 means no stroke; the mouse
    // handler sets 1 at the first point.
    return form_->VectorState.DrawState;
}

uint8_t TVectorForm::boxConstrained(Qt::KeyboardModifiers shift) const
{
    // The Shift key or the tool itself asks for equal sides. The mouse handlers ask again on moves
    // and on release, so Shift may be pressed or let go during the drag, and its state at the
    // release decides.
    return (shift & Qt::ShiftModifier) || VectorToolType == vtSquare || VectorToolType == vtCircle ? 1 : 0;
}

uint32_t TVectorForm::penColor() const
{
    // The mask keeps the index within 0 to 255; a choice of -1 would give 255. Without a design or
    // palette the colour is 0.
    const int index = Hooks::PaletteWindow().ChoiceIndex() & 0xFF;
    return form_ && form_->Palette ? form_->Palette->GetColorRef(index) : 0;
}

uint32_t TVectorForm::typingColor() const
{
    // The caret glyph's own colour holds while the palette still stands at the index noted with
    // it. With 12 noted, choice 12 gives caretGlyphColor_ and choice 13 gives the pen colour; a
    // negative note means there is none.
    if (caretGlyphChoice_ >= 0 && (Hooks::PaletteWindow().ChoiceIndex() & 0xFF) == caretGlyphChoice_)
        return caretGlyphColor_;
    return penColor();
}

void TVectorForm::repaintView()
{
    if (form_ && form_->iMainImage)
        form_->iMainImage->OverlayChanged();
    // Stroke changes end in a repaint, so the buttons that depend on the stroke are brought up to
    // date here, also when no design is bound.
    btFirstPoint->setEnabled(canCloseNewest());
    btDeletePoint->setEnabled(form_ && ToolMode == 1 && drawState() != 0 && stroke_.AnchorCount() > 0);
    updateCurveTextButton();
}

bool TVectorForm::dragUnderWay() const
{
    // A new kind of drag has to be added here, or refreshOverview would redraw the whole canvas
    // during it.
    return dragging_ || patternDragging_ || frameDrag_ != FrameDrag::None || objectMode_.Dragging()
        || pointMode_.Dragging();
}

void TVectorForm::refreshOverview()
{
    if (!form_ || !form_->iMainImage || dragUnderWay())
        return;
    VQLayerImage& view = *form_->iMainImage;
    // Covers the full canvas, which is why it is put off until no drag is under way.
    view.FullViewUpdateRect(0, 0, view.GetCanvasWidth(), view.GetCanvasHeight());
}

// Throws the stroke away without recording it. Works without a design too, as DrawState is touched
// only when form_ is set.
void TVectorForm::dropStroke()
{
    stroke_.Clear();
    axisSnapFlag_ = 0;
    dragging_ = false;
    if (form_)
        drawState() = 0;
    repaintView();
}

// Takes over the finished object, gives it the current pen and stores it in the design. Needs
// form_. A null object, or no VecDraw, still ends the stroke but stores nothing.
void TVectorForm::finishObject(std::unique_ptr<TVecData> object)
{
    stroke_.Clear();
    // Cleared before refreshOverview below, which returns early while a drag is noted.
    dragging_ = false;
    drawState() = 0;
    if (object && VecDraw) {
        object->LineColor = penColor();
        object->FillColor = object->LineColor;
        applyDrawPen(*object);
        // An open path is never filled, whatever the fill setting says.
        object->Filled = object->Closed && fillOnDraw() ? 1 : 0;
        markAxisEnds(*object);
        TVecList& list = form_->VectorObjects();
        if (pnMotive)
            pnMotive->MakeCarrier(*object, list);
        // The move leaves object empty, so whatever changes or reads it must come before this
        // line.
        list.push_back(std::move(object));
        // Records the index of the object just added: a list that held 3 now holds 4, and the
        // index is 3.
        VecDraw->UndoOf(*form_).Record(UndoCreate, int32_t(list.size() - 1), &list, 0, true);
        form_->FollowHistoryMark();
    }
    UpdateUndoButtons();
    repaintView();
    refreshOverview();
}

void TVectorForm::finishPath(bool closed)
{
    // A typed length and angle show the line's end from the first click on:
    // that end is placed with the path, never dropped.
    if (form_ && stroke_.AnchorCount() == 1 && typedLineEndFixed())
        stroke_.AddAnchor(typedLineEnd(stroke_.Anchors().back().At));
    if (!form_ || stroke_.AnchorCount() == 0) {
        // Runs even with no points placed, so that DrawState and the axis snap are reset as well.
        if (form_)
            dropStroke();
        return;
    }
    // An open path needs two points and a closed one three. One click followed by Enter leaves one
    // point, 1 < 2, and the stroke is dropped, unless a typed length added the second point above.
    const int needed = closed ? 3 : 2;
    if (stroke_.AnchorCount() < needed) {
        dropStroke();
        return;
    }
    // MakePath has read the points by the time finishObject clears stroke_.
    finishObject(stroke_.MakePath(TVecDraw::LayerKeyOf(*form_), closed));
}

// Passes the press down a fixed order of takers, where the first to use it ends the handling:
// spray panel, mirror axis, text, point tools, object tools, and last the drawing tools.
void TVectorForm::OnCanvasMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // The keys of the tool (arrows that nudge, Delete) go to the canvas
    // once it is clicked.
    focusCanvas();
    pointer_ = QPointF(x, y);
    rightClickEndedPath_ = false;
    if (pnMotive)
        pnMotive->Constrain(x, y);
    if (pnSpray && pnSpray->MouseDown(button, x, y))
        return;
    if (button == Qt::LeftButton && mirrorAxisClick(x, y))
        return;
    if (textMouseDown(button, x, y))
        return;
    if (form_ && pointTool()) {
        if (button == Qt::LeftButton)
            pointMode_.MouseDown(*form_, VectorToolType, shift, x, y);
        else if (button == Qt::RightButton)
            ShowObjectPopup(x, y);
        return;
    }
    if (form_ && ToolMode == 2) {
        // Floating objects come first, so that a click places them and does not start a frame drag
        // or a new selection beneath them.
        if (FloatingMouseDown(button, x, y))
            return;
        if (button == Qt::LeftButton && (patternMouseDown(x, y) || frameMouseDown(x, y)))
            return;
        if (button == Qt::LeftButton)
            objectMode_.MouseDown(*form_, shift, x, y);
        else if (button == Qt::RightButton)
            ShowObjectPopup(x, y);
        return;
    }
    if (!form_ || ToolMode != 1)
        return;
    QPointF at = mirrorSnapped(QPointF(x, y));
    // The snap to the axis serves one point: it starts from the unsnapped position and is switched
    // off once used.
    if (axisSnapFlag_ && button == Qt::LeftButton) {
        at = ontoMirrorAxis(QPointF(x, y));
        axisSnapFlag_ = 0;
    }
    mouse_ = at;
    if (button == Qt::RightButton) {
        // Noted before finishPath, which clears both things it is read from.
        rightClickEndedPath_ = drawState() != 0 || stroke_.AnchorCount() > 0;
        finishPath(false);
        return;
    }
    if (placeTypedShape(button))
        return;
    if (button != Qt::LeftButton)
        return;
    switch (VectorToolType) {
    case vtLine:
    case vtCurve:
        if (drawState() == 0) {
            stroke_.Clear();
            stroke_.AddAnchor(at);
            form_->VectorState.FirstPointX = x;
            form_->VectorState.FirstPointY = y;
            drawState() = 1;
        } else if (closesPath(at)) {
            // Tested before a point is added, so the click that closes the path is not itself
            // added on top of the first point.
            finishPath(true);
            return;
        } else {
            stroke_.AddAnchor(typedLineEnd(at));
        }
        // Kept for the release, which compares its position with this one to tell a click from a
        // pull.
        form_->VectorState.StrokeStartX = x;
        form_->VectorState.StrokeStartY = y;
        // A curve stays in a drag after the press so that the movement can pull the handles of the
        // point just set. A line has no drag, so its release is ignored, and a separate line can
        // end right here while a separate curve waits for the release.
        dragging_ = VectorToolType == vtCurve;
        // A separate line ends at its second point.
        if (LineType == 2 && !dragging_ && stroke_.AnchorCount() >= 2) {
            finishPath(false);
            return;
        }
        break;
    case vtSquare:
    case vtRectangle:
    case vtCircle:
    case vtEllipse:
        stroke_.StartBox(at);
        // The constraint is worked out at the press too, so the box is right before the first
        // move.
        ShapeConstrained = boxConstrained(shift);
        dragging_ = true;
        drawState() = 1;
        break;
    case vtFreeDraw:
        stroke_.Clear();
        stroke_.AddFreePoint(at);
        dragging_ = true;
        drawState() = 1;
        break;
    default:
        break;
    }
    repaintView();
}

void TVectorForm::OnCanvasMouseMove(Qt::MouseButton, Qt::KeyboardModifiers shift, int x, int y)
{
    pointer_ = QPointF(x, y);
    if (pnMotive)
        pnMotive->Constrain(x, y);
    if (pnSpray && pnSpray->MouseMove(x, y))
        return;
    if (textMouseMove(x, y))
        return;
    if (form_ && pointTool()) {
        pointMode_.MouseMove(*form_, x, y);
        return;
    }
    if (form_ && ToolMode == 2) {
        if (FloatingMouseMove(x, y))
            return;
        if (!patternMouseMove(x, y) && !frameMouseMove(x, y))
            objectMode_.MouseMove(*form_, x, y);
        return;
    }
    if (!form_ || ToolMode != 1)
        return;
    const QPointF at(x, y);
    // After J the rubber band ends on the axis, where the next click puts
    // its point.
    mouse_ = axisSnapFlag_ && !dragging_ ? ontoMirrorAxis(at) : at;
    form_->VectorState.MousePointX = x;
    form_->VectorState.MousePointY = y;
    // Closing is not offered during a drag, when the pointer is pulling handles and passing over
    // the start means nothing.
    const bool closing = !dragging_ && closesPath(at);
    form_->VectorState.OnStartPoint = closing ? 1 : 0;
    if (form_->iMainImage)
        form_->iMainImage->setCursor(closing ? Qt::PointingHandCursor : Qt::CrossCursor);
    if (dragging_) {
        if (VectorToolType == vtCurve)
            stroke_.PullHandles(at, LineType == 3);
        else if (VectorToolType >= vtSquare && VectorToolType <= vtEllipse) {
            ShapeConstrained = boxConstrained(shift);
            stroke_.DragBox(at, ShapeConstrained);
        } else if (VectorToolType == vtFreeDraw)
            stroke_.AddFreePoint(at);
    }
    // Also repaints with no stroke when a typed shape is ready, since its preview follows the
    // pointer.
    if (drawState() != 0 || typedShapeReady())
        repaintView();
}

void TVectorForm::OnCanvasMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (pnSpray && pnSpray->MouseUp(button, x, y))
        return;
    if (textMouseUp())
        return;
    if (form_ && pointTool()) {
        if (button == Qt::LeftButton)
            pointMode_.MouseUp(*form_, x, y);
        return;
    }
    if (form_ && ToolMode == 2) {
        // While objects float or a copy is being placed the release is swallowed, so the object
        // tools do not see the end of a press they never got.
        if (FloatingCopyMode != 0 || form_->VectorState.FloatingActive)
            return;
        if (button == Qt::LeftButton && (patternMouseUp(x, y) || frameMouseUp(shift, x, y)))
            return;
        if (button == Qt::LeftButton)
            objectMode_.MouseUp(*form_, shift, x, y);
        return;
    }
    // Line points are set by the press, so without a drag there is nothing left to do.
    if (!form_ || ToolMode != 1 || button != Qt::LeftButton || !dragging_)
        return;
    const QPointF at(x, y);
    dragging_ = false;
    const int32_t key = TVecDraw::LayerKeyOf(*form_);
    switch (VectorToolType) {
    case vtCurve:
        // Pressed and released at (40, 25), the point gets no further pull; released at (41, 25),
        // its handles are pulled to that position.
        if (at != QPointF(form_->VectorState.StrokeStartX, form_->VectorState.StrokeStartY))
            stroke_.PullHandles(at, LineType == 3);
        if (LineType == 2 && stroke_.AnchorCount() >= 2) {
            finishPath(false);
            return;
        }
        break;
    case vtSquare:
    case vtRectangle:
    case vtCircle:
    case vtEllipse:
        ShapeConstrained = boxConstrained(shift);
        // The release position is applied once more, so the box is right even if no move came
        // before it.
        stroke_.DragBox(at, ShapeConstrained);
        // The comparison tells Circle and Ellipse from Square and Rectangle, and depends on the
        // order of those tag values.
        finishObject(stroke_.MakeBox(key, VectorToolType >= vtCircle));
        return;
    case vtFreeDraw:
        stroke_.AddFreePoint(at);
        finishObject(stroke_.MakeFree(key, VecDraw ? VecDraw->Approximator.Tolerance : int16_t(1)));
        return;
    default:
        break;
    }
    repaintView();
}

void TVectorForm::OnCanvasDoubleClick(Qt::MouseButton button, Qt::KeyboardModifiers, int, int)
{
    // Adds no point itself and ends the open path with those already placed. If a separate line
    // was already ended by its second click, finishPath finds no points and just resets the
    // stroke.
    if (form_ && ToolMode == 1 && button == Qt::LeftButton
        && (VectorToolType == vtLine || VectorToolType == vtCurve))
        finishPath(false);
}
