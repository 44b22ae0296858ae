// The image assembly tool window: its buttons and modes, the points and
// the grid on the canvas, and the two runs.
#include "repeat/ImageAssemble.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusProgress.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "repeat/AssembleRange.h"
#include "selection/WorkAreaCommands.h"
#include "selection/WorkAreaMenu.h"
#include "tools/MainMenu.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>

// Set at the end of the constructor and cleared by the destructor, so it is null whenever no
// window exists.
TImageAssembleForm* ImageAssembleForm = nullptr;

namespace {

// Items of the "ImageAssemble" section.
enum AssembleText { AtMerge = 1, AtRepeat = 2, AtSetWorkArea = 3, AtSetPoints = 4, AtWorkArea = 5, AtSetGrid = 6,
    AtModifyGrid = 7, AtRun = 8, AtPointsTooClose = 9 };

// Key numbers as MainImageKeyDown receives them. They are plain character codes, not Qt::Key
// values, so a caller must translate a QKeyEvent key before passing it on.
constexpr int AssembleKeyReturn = 13;
constexpr int KeyBackspace = 8;

QToolButton* assembleButton(QWidget* parent, const char* name, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(checkable);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// The glyph of a button: a dashed frame (selection), four marked points,
// or a grid.
QIcon assembleGlyph(int kind)
{
    // Kind 0 gives the frame, 1 the open line and any other value the grid; kind 3 is the grid
    // with a red mark.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (kind == 0) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(3, 3, 13, 13);
    } else if (kind == 1) {
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 8, 16, 8);
        p.drawLine(3, 8, 3, 16);
        p.drawLine(16, 8, 16, 3);
    } else {
        p.setPen(QPen(Qt::black, 1));
        // The steps 3, 10 and 17 give three lines each way. The red 3 by 3 square of kind 3 starts
        // at 9, so it sits on the middle crossing at 10.
        for (int i = 3; i <= 17; i += 7) {
            p.drawLine(i, 3, i, 17);
            p.drawLine(3, i, 17, i);
        }
        if (kind == 3)
            p.fillRect(9, 9, 3, 3, Qt::red);
    }
    return QIcon(pixmap);
}

// Right and bottom are one past the last pixel: a QRect with left 10 and width 5 gives right 15,
// where QRect::right() would give 14. This makes width() of the result equal the width of the
// QRect.
TileRect tileOf(const QRect& r)
{
    return TileRect { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}

} // namespace

// The order matters: the strings are loaded before any text is set, the controls exist before they
// are given texts, and FormCreate comes last because it ends in UpdateControls, which touches
// nearly all of the buttons without testing them for null.
TImageAssembleForm::TImageAssembleForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ImageAssembleForm"));
    setWindowFlags(Qt::Tool);
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("ImageAssemble"));
    buildControls();
    ApplyProgramFont(this);
    rzbtIAMerge->setText(StringTable.GetString(AtMerge));
    rzbtIARepeat->setText(StringTable.GetString(AtRepeat));
    rzbtIASetWorkArea->setToolTip(StringTable.GetString(AtSetWorkArea));
    rzchbIASetPoints->setText(StringTable.GetString(AtSetPoints));
    rzbtIAWorkArea->setToolTip(StringTable.GetString(AtWorkArea));
    rzbtIASetGrid->setToolTip(StringTable.GetString(AtSetGrid));
    rzbtIAModifyGrid->setToolTip(StringTable.GetString(AtModifyGrid));
    rzbtRun->setText(StringTable.GetString(AtRun));
    resize(204, 87);
    ImageAssembleForm = this;
    FormCreate();
}

// The hooks on the canvas capture this form, so FormDestroy has to give them back before the
// members go. It may run twice, since it tests the menu and the hooked canvas before using them.
TImageAssembleForm::~TImageAssembleForm()
{
    FormDestroy();
    // A later window may have put itself in the global already; its pointer must not be wiped by
    // the older one.
    if (ImageAssembleForm == this)
        ImageAssembleForm = nullptr;
}

void TImageAssembleForm::buildControls()
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    rzbtIAMerge = assembleButton(this, "rzbtIAMerge", true);
    rzbtIARepeat = assembleButton(this, "rzbtIARepeat", true);
    // A button group is exclusive by default, so clicking the checked kind again cannot leave both
    // kinds unchecked. The other checkable buttons are kept out of it because a second click on
    // them has to uncheck them.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(rzbtIAMerge);
    kinds->addButton(rzbtIARepeat);
    rzbtIAMerge->setChecked(true);
    // The handlers hang on clicked, which a user's click sends and setChecked does not. That lets
    // UpdateControls set button states freely without calling back into the handlers.
    for (QToolButton* b : { rzbtIAMerge, rzbtIARepeat })
        connect(b, &QToolButton::clicked, this, [this, b] { ModeClick(b); });
    grid->addWidget(rzbtIAMerge, 0, 0);
    grid->addWidget(rzbtIARepeat, 0, 1);

    pnAssemble = new QWidget(this);
    pnAssemble->setObjectName(QStringLiteral("pnAssemble"));
    // The panel must accept focus, as RunClick hands the focus to it after a run.
    pnAssemble->setFocusPolicy(Qt::StrongFocus);
    auto* inner = new QGridLayout(pnAssemble);
    inner->setContentsMargins(0, 0, 0, 0);
    pnMerge = new QWidget(pnAssemble);
    pnMerge->setObjectName(QStringLiteral("pnMerge"));
    auto* merge = new QHBoxLayout(pnMerge);
    merge->setContentsMargins(0, 0, 0, 0);
    rzbtIASetWorkArea = assembleButton(pnMerge, "rzbtIASetWorkArea", true);
    rzbtIASetWorkArea->setIcon(assembleGlyph(0));
    rzchbIASetPoints = new QCheckBox(pnMerge);
    rzchbIASetPoints->setObjectName(QStringLiteral("rzchbIASetPoints"));
    merge->addWidget(rzbtIASetWorkArea);
    merge->addWidget(rzchbIASetPoints);
    pnRepeat = new QWidget(pnAssemble);
    pnRepeat->setObjectName(QStringLiteral("pnRepeat"));
    auto* repeat = new QHBoxLayout(pnRepeat);
    repeat->setContentsMargins(0, 0, 0, 0);
    rzbtIAWorkArea = assembleButton(pnRepeat, "rzbtIAWorkArea", true);
    rzbtIAWorkArea->setIcon(assembleGlyph(0));
    rzbtIASetGrid = assembleButton(pnRepeat, "rzbtIASetGrid", true);
    rzbtIASetGrid->setIcon(assembleGlyph(2));
    rzbtIAModifyGrid = assembleButton(pnRepeat, "rzbtIAModifyGrid", true);
    rzbtIAModifyGrid->setIcon(assembleGlyph(3));
    for (QToolButton* b : { rzbtIAWorkArea, rzbtIASetGrid, rzbtIAModifyGrid })
        repeat->addWidget(b);
    inner->addWidget(pnMerge, 0, 0);
    inner->addWidget(pnRepeat, 0, 0);  // lies over pnMerge
    rzbtRun = assembleButton(pnAssemble, "rzbtRun", false);
    inner->addWidget(rzbtRun, 1, 0);
    grid->addWidget(pnAssemble, 1, 0, 1, 2);

    // The button itself is passed because WorkAreaClick takes the new mode from its checked state,
    // which has already changed when clicked arrives.
    connect(rzbtIASetWorkArea, &QToolButton::clicked, this, [this] { WorkAreaClick(rzbtIASetWorkArea); });
    connect(rzbtIAWorkArea, &QToolButton::clicked, this, [this] { WorkAreaClick(rzbtIAWorkArea); });
    connect(rzchbIASetPoints, &QCheckBox::clicked, this, [this] { SetPointsClick(); });
    connect(rzbtIASetGrid, &QToolButton::clicked, this, [this] { SetGridClick(); });
    connect(rzbtIAModifyGrid, &QToolButton::clicked, this, [this] { ModifyGridClick(); });
    connect(rzbtRun, &QToolButton::clicked, this, [this] { RunClick(); });
}

// Looked up afresh at each call, so it can differ from hooked_, which stays the canvas whose hooks
// were taken until ResetTool moves it.
TMainImageForm* TImageAssembleForm::canvas() const { return MainImageForm; }

// ---- lifecycle ---------------------------------------------------------------------------

void TImageAssembleForm::FormCreate()
{
    // The menu must exist first, because ResetTool uses it without a null test.
    WorkAreaMenu = std::make_unique<TWorkAreaMenu>();
    ResetTool();
}

// Brings the tool back to idle in the merge kind and ties it to the current canvas. The freehand
// mode entered here is the same one ModeClick enters for that kind. The lattice is left as it is;
// SetGridClick sets it up anew from a selection.
void TImageAssembleForm::ResetTool()
{
    ResetPoints();
    AssembleMode = amIdle;
    AssembleKind = 0;
    WorkAreaMenu->Init();
    WorkAreaMenu->LeaveMode();
    WorkAreaMenu->EnterMode(smIrregular);
    // The previous canvas gets its hooks back before hooked_ is overwritten, as afterwards nothing
    // here would remember where they were taken. If that canvas has been destroyed, the QPointer
    // is null and there is nothing to return.
    if (hooked_ && hooked_ != canvas())
        ReleaseOverlay();
    hooked_ = canvas();
    bindInput();
    UpdateControls();
}

void TImageAssembleForm::FormDestroy()
{
    // The selection tool leaves its mode and lets go of the canvas before it is deleted. The
    // handlers bindInput wrapped around its own are still on the canvas at that point, so
    // ReleaseOverlay has to follow at once, before another mouse event can be delivered.
    if (WorkAreaMenu) {
        WorkAreaMenu->LeaveMode();
        WorkAreaMenu->BindCanvas(nullptr);
        WorkAreaMenu.reset();
    }
    ReleaseOverlay();
}

void TImageAssembleForm::ReleaseOverlay()
{
    // Only this tool's own hooks go: what it covered (a pen's) is in force again.
    if (hooked_) {
        TCanvasHookTakers::GiveBackMouse(*hooked_, this);
        TCanvasHookTakers::GiveBackPaint(*hooked_, this);
        // A repaint is needed to take the points or the grid off the screen once the paint hook is
        // gone.
        if (hooked_->iMainImage)
            hooked_->iMainImage->Invalidate();
    }
    // With no canvas remembered, a second release does nothing and bindInput returns early.
    hooked_ = nullptr;
}

void TImageAssembleForm::closeEvent(QCloseEvent* event)
{
    // The window refuses to close by itself and asks the main menu to end the tool. The zero timer
    // puts that off until this event handler has returned. The lambda captures nothing of the
    // form, so it stays valid if the form is gone by then, and MainMenuForm is tested when it
    // runs.
    event->ignore();
    QTimer::singleShot(0, [] {
        if (MainMenuForm)
            MainMenuForm->PostCloseActiveTool();
    });
}

// ---- canvas input ------------------------------------------------------------------------

// The selection tool has the canvas in the work-area mode; points and grid
// vertices take it in theirs.
void TImageAssembleForm::bindInput()
{
    // Hands the mouse to whoever owns it in the current mode, so it must be called after every
    // change of AssembleMode. The paint hook is taken in all modes, idle included; PaintOverlay
    // decides what shows.
    TMainImageForm* c = hooked_;
    if (!c || !WorkAreaMenu)
        return;
    takeOverlay();
    if (AssembleMode == amWorkArea) {
        // This must come before the hooks are read below, otherwise the copies would not be those
        // of the selection tool.
        WorkAreaMenu->BindCanvas(c);
        // A selection made or dropped by mouse opens or closes the points
        // and the grid at once, as one made by key does: the selection's
        // hooks, just in force, are taken again wrapped.
        TCanvasMouseHooks mouse { c->OnCanvasMouseDown, c->OnCanvasMouseMove, c->OnCanvasMouseUp,
            c->OnCanvasDoubleClick };
        // Press and release are wrapped because they can change the selection; move and double
        // click pass through unchanged. The original handler runs first so that UpdateControls
        // sees the mask it leaves behind.
        for (TCanvasMouseEvent* handler : { &mouse.Down, &mouse.Up })
            *handler = [this, menu = std::move(*handler)](Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           int x, int y) {
                if (menu)
                    menu(button, shift, x, y);
                UpdateControls();
            };
        TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
        return;
    }
    // The selection tool lets go before this form takes the mouse, so a click that sets a point
    // does not also draw a selection. In the idle and grid-set modes neither of them has the
    // mouse, and this form's hooks go back.
    WorkAreaMenu->BindCanvas(nullptr);
    if (AssembleMode != amSetPoints && AssembleMode != amGridModify) {
        TCanvasHookTakers::GiveBackMouse(*c, this);
        return;
    }
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        if (button == Qt::LeftButton)
            canvasDown(x, y);
    };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { canvasMove(x, y); };
    mouse.Up = [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { canvasUp(); };
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
}

void TImageAssembleForm::canvasDown(int x, int y)
{
    if (AssembleMode == amSetPoints) {
        // Once four points are set, further clicks are ignored until Backspace removes one or the
        // points are reset.
        if (PointCount >= PointsNeeded)
            return;
        // Points fill in click order, 0 to 3, in image coordinates; PaintOverlay does the scaling
        // to the screen. The fourth one makes UpdateControls enable Run.
        AlignPoints[PointCount++] = QPoint(x, y);
        UpdateControls();
        repaintCanvas();
        return;
    }
    TMainImageForm* c = canvas();
    if (AssembleMode != amGridModify || !c || !c->iMainImage)
        return;
    // The reach is in screen pixels: at most 5 of them in image pixels.
    const int zoomIn = std::max(1, c->iMainImage->GetZoomIn()), zoomOut = std::max(1, c->iMainImage->GetZoomOut());
    // At 4:1 the reach is 5 * 1 / 4 = 1 image pixel, at 1:4 it is 5 * 4 / 1 = 20. From 6:1 upwards
    // the integer division gives 0. The zoom factors are held at 1 or more, so the division cannot
    // be by zero.
    const int reach = std::max(0, VertexReach * zoomOut / zoomIn);
    // A press that finds no vertex leaves dragging_ false, and the moves that follow do nothing.
    dragging_ = Lattice.VertexNear(QPoint(x, y), reach, dragVertex_);
}

void TImageAssembleForm::canvasMove(int x, int y)
{
    // The mode is tested as well, so a drag cut short by a change of mode cannot go on moving the
    // vertex.
    if (!dragging_ || AssembleMode != amGridModify)
        return;
    // The vertex takes the pointer's position, not an offset from the press, so it jumps under the
    // pointer on the first move.
    Lattice.Current(dragVertex_) = QPoint(x, y);
    repaintCanvas();
}

void TImageAssembleForm::canvasUp() { dragging_ = false; }

void TImageAssembleForm::MainImageKeyDown(int key, Qt::KeyboardModifiers shift)
{
    // While selecting, all keys go to the selection tool, Return and Backspace included. The key
    // may have changed the selection or the paint hook, so the overlay is taken again and the
    // buttons are worked out anew.
    if (AssembleMode == amWorkArea) {
        if (WorkAreaMenu)
            WorkAreaMenu->MainImageKeyDown(nullptr, key, shift);
        takeOverlay();
        UpdateControls();
        return;
    }
    if (AssembleMode == amSetPoints && key == KeyBackspace && PointCount > 0) {
        // The freed entry must go back to (-1, -1), because PaintPoints judges by the coordinates
        // and not by PointCount.
        AlignPoints[--PointCount] = QPoint(-1, -1);
        UpdateControls();
        repaintCanvas();
        return;
    }
    // Return stands for the Run button and obeys its enabled state: with three points set, nothing
    // runs.
    if ((AssembleMode == amSetPoints || AssembleMode == amGridModify) && key == AssembleKeyReturn) {
        if (rzbtRun->isEnabled())
            RunClick();
        UpdateControls();
    }
}

// ---- overlay -------------------------------------------------------------------------------

void TImageAssembleForm::takeOverlay()
{
    if (!hooked_ || !hooked_->iMainImage)
        return;
    // The hook captures this form and must be given back before the form dies. In the work-area
    // mode the selection tool's drawing is passed on from here, since this hook now stands in its
    // place; PaintOverlay then adds nothing of its own.
    TCanvasHookTakers::TakePaint(*hooked_, this, [this](VQImage* sender, HDC dc) {
        if (AssembleMode == amWorkArea && WorkAreaMenu)
            WorkAreaMenu->PaintModeOverlay(sender, dc);
        PaintOverlay(dc->painter(), 0, 0);
    });
}

void TImageAssembleForm::PaintOverlay(QPainter& painter, int x, int y)
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    VQLayerImage& view = *c->iMainImage;
    // An image point p lands on the screen at ox + p * s. At zoom 2:1 with PositionX 100 and x 0,
    // s is 2 and ox is -200, so image column 130 is drawn at 60.
    const float s = float(view.GetZoomIn()) / float(std::max(1, view.GetZoomOut()));
    const int ox = int(-view.PositionX * s) - x, oy = int(-view.PositionY * s) - y;
    if (AssembleMode == amSetPoints)
        PaintPoints(painter, s, ox, oy);
    else if (AssembleMode == amGridSet || AssembleMode == amGridModify)
        Lattice.Paint(painter, s, ox, oy);
}

void TImageAssembleForm::PaintPoints(QPainter& painter, float s, int ox, int oy) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Inverting what lies beneath keeps the marks visible on any colour, but inverting the same
    // pixels twice restores them. That is why the edges are gathered in a set first: coinciding
    // ones must not be drawn over each other.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    // A pen of width 0 is cosmetic: one pixel wide whatever transformation the painter carries.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    QPoint screen[4];
    for (int i = 0; i < 4; ++i) {
        const QPoint& p = AlignPoints[i];
        // The mark of an unset point is carried over unscaled. With s 2 and ox -200 it would turn
        // into -202 and pass for a real point.
        screen[i] = p.x() == -1 || p.y() == -1 ? QPoint(-1, -1) : QPoint(int(ox + p.x() * s), int(oy + p.y() * s));
    }
    TEdgeSet segments;
    // The edges run round 0-1-3-2, not in click order, so that 0-1 and 2-3 join each point on the
    // piece to its target. After two clicks one edge shows, after three there are two, and the
    // fourth closes the figure.
    for (auto [a, b] : { std::pair { 0, 1 }, std::pair { 1, 3 }, std::pair { 2, 3 }, std::pair { 0, 2 } })
        segments.insert({ screen[a], screen[b] });
    for (int i = 0; i < 4; ++i) {
        const QPoint& p = screen[i];
        if (p == QPoint(-1, -1))
            continue;
        painter.drawRect(QRect(p.x() - 4, p.y() - 4, 8, 8));
        painter.drawText(p + QPoint(4, 16), QString::number(i));
    }
    for (const auto& [a, b] : segments)
        if (a.x() != -1 && a.y() != -1 && b.x() != -1 && b.y() != -1)
            painter.drawLine(a, b);
    painter.restore();
}

void TImageAssembleForm::repaintCanvas()
{
    if (TMainImageForm* c = canvas(); c && c->iMainImage)
        c->iMainImage->Invalidate();
}

// ---- buttons -------------------------------------------------------------------------------

void TImageAssembleForm::ResetPoints()
{
    // PointCount and the marks go together: entries from PointCount on are (-1, -1). A default
    // QPoint is (0, 0), which would be drawn as a set point, so this has to run before the first
    // paint.
    PointCount = 0;
    PointsNeeded = 4;
    for (QPoint& p : AlignPoints)
        p = QPoint(-1, -1);
}

bool TImageAssembleForm::canvasHasSelection() const
{
    const TMainImageForm* c = canvas();
    // A selection counts as present when the work area has a mask; the run of the merge kind and
    // SetGridClick use the same test.
    return c && c->WorkArea && c->WorkArea->Mask;
}

void TImageAssembleForm::UpdateControls()
{
    // Every state is built from nothing: all off here, then the kind and the mode switch on what
    // applies. The exclusive group refuses to uncheck its checked button, so the merge and repeat
    // pair really changes when the other one is checked below.
    for (QToolButton* b : { rzbtIAMerge, rzbtIARepeat, rzbtIASetWorkArea, rzbtIAWorkArea, rzbtIASetGrid,
             rzbtIAModifyGrid })
        b->setChecked(false);
    rzchbIASetPoints->setChecked(AssembleMode == amSetPoints);
    for (QWidget* w : std::initializer_list<QWidget*> { rzbtIASetGrid, rzbtIAModifyGrid, rzchbIASetPoints, rzbtRun })
        w->setEnabled(false);
    if (AssembleKind == 0) {
        rzbtIAMerge->setChecked(true);
        pnRepeat->hide();
        pnMerge->show();
        pnMerge->raise();
    } else {
        rzbtIARepeat->setChecked(true);
        pnMerge->hide();
        pnRepeat->show();
        pnRepeat->raise();
    }
    switch (AssembleMode) {
    case amIdle:
        break;
    case amWorkArea:
        // Both work-area buttons are checked, whichever kind is active; the panel of the other
        // kind is hidden.
        rzbtIASetWorkArea->setChecked(true);
        rzbtIAWorkArea->setChecked(true);
        // Points and grid need a selection to work on, so they open up when a mask exists.
        if (canvasHasSelection()) {
            rzbtIASetGrid->setEnabled(true);
            rzchbIASetPoints->setEnabled(true);
        }
        break;
    case amSetPoints:
        rzchbIASetPoints->setEnabled(true);
        rzbtRun->setEnabled(PointCount >= PointsNeeded);
        break;
    // A grid just set cannot be run yet; Run comes with the modify mode.
    case amGridSet:
        rzbtIASetGrid->setChecked(true);
        rzbtIASetGrid->setEnabled(true);
        rzbtIAModifyGrid->setEnabled(true);
        break;
    case amGridModify:
        rzbtIAModifyGrid->setChecked(true);
        rzbtIAModifyGrid->setEnabled(true);
        rzbtIASetGrid->setEnabled(true);
        // Run is available on entering the mode, whether or not a vertex has been dragged.
        rzbtRun->setEnabled(true);
        break;
    default:
        break;
    }
}

void TImageAssembleForm::ModeClick(QToolButton* sender)
{
    if (!WorkAreaMenu)
        return;
    if (sender == rzbtIAMerge) {
        AssembleKind = 0;
        WorkAreaMenu->LeaveMode();
        WorkAreaMenu->EnterMode(smIrregular);
        // The button is checked by hand because WorkAreaClick reads it: an unchecked one would
        // lead to the idle mode. AssembleKind has to be set before that call too.
        rzbtIASetWorkArea->setChecked(true);
        WorkAreaClick(rzbtIASetWorkArea);
    } else {
        // The merge branch keeps the selection there is, while the grid kind starts without one
        // and has the selection tool draw rectangles.
        ClearWorkAreaRegion();
        AssembleKind = 1;
        WorkAreaMenu->LeaveMode();
        WorkAreaMenu->EnterMode(smShape);
        WorkAreaMenu->ShapeKind = skRectangle;
        rzbtIAWorkArea->setChecked(true);
        WorkAreaClick(rzbtIAWorkArea);
    }
    UpdateControls();
    repaintCanvas();
}

void TImageAssembleForm::WorkAreaClick(QToolButton* sender)
{
    AssembleMode = sender->isChecked() ? amWorkArea : amIdle;
    if (AssembleKind == 0)
        rzchbIASetPoints->setChecked(false);
    bindInput();
    UpdateControls();
    repaintCanvas();
}

void TImageAssembleForm::SetPointsClick()
{
    // Checking starts the points, unchecking goes back to selecting. Either way the points set so
    // far are dropped.
    AssembleMode = rzchbIASetPoints->isChecked() ? amSetPoints : amWorkArea;
    rzbtIASetWorkArea->setChecked(false);
    ResetPoints();
    bindInput();
    UpdateControls();
    repaintCanvas();
}

void TImageAssembleForm::SetGridClick()
{
    TMainImageForm* c = canvas();
    if (rzbtIASetGrid->isChecked()) {
        if (AssembleMode == amWorkArea && c && c->WorkArea && c->WorkArea->Mask) {
            const QRect b = c->WorkArea->Bounds;
            // Right and bottom are left + width and top + height, one past the last pixel: left 10
            // and width 50 give 60. The corners go in clockwise from the top left.
            const int r = b.left() + b.width(), bottom = b.top() + b.height();
            Lattice.Init(b.topLeft(), QPoint(r, b.top()), QPoint(r, bottom), QPoint(b.left(), bottom));
        } else if (AssembleMode == amGridModify) {
            // Coming back from the modify mode puts the vertices back, so the drags made there are
            // lost.
            Lattice.ResetVertices();
        }
        AssembleMode = amGridSet;
    } else {
        AssembleMode = amWorkArea;
    }
    bindInput();
    UpdateControls();
    repaintCanvas();
}

void TImageAssembleForm::ModifyGridClick()
{
    // Unchecking returns to the set grid without resetting the vertices, so dragged ones keep
    // their places, unlike a click on the grid button.
    AssembleMode = rzbtIAModifyGrid->isChecked() ? amGridModify : amGridSet;
    bindInput();
    UpdateControls();
    repaintCanvas();
}

void TImageAssembleForm::RunClick()
{
    // Both kinds end the same way: the work-area button is unchecked and its handler called, which
    // makes the tool idle whatever the run's outcome was.
    if (AssembleKind == 0) {
        runRange();
        rzbtIASetWorkArea->setChecked(false);
        WorkAreaClick(rzbtIASetWorkArea);
    } else {
        runGrid();
        rzbtIAWorkArea->setChecked(false);
        WorkAreaClick(rzbtIAWorkArea);
    }
    UpdateControls();
    pnAssemble->setFocus();
}

// ---- runs ----------------------------------------------------------------------------------

void TImageAssembleForm::runRange()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap || !c->WorkArea || !c->WorkArea->Mask)
        return;
    VQWorkArea& area = *c->WorkArea;
    const TileRect work = tileOf(area.Bounds);
    // The input below holds a bare pointer to these bytes, so the vector has to live until
    // AssembleRange has returned.
    const std::vector<uint8_t> inside = area.SelectedBytes(work.width(), work.height());
    TUnionBitmap& image = *c->iMainImage->CurrentBitmap;
    TAssembleInput in;
    in.Image = &image;
    in.LayerMask = c->iMainImage->CurrentMask;
    in.WorkRect = work;
    in.AreaInside = inside.data();
    for (int i = 0; i < 4; ++i)
        in.Points[i] = AlignPoints[i];
    // An 8-bit image holds palette indices, so its background is entry 1; other depths take the
    // canvas's background as a 24-bit colour.
    in.Background = image.BitsPerPixel == 8 ? 1u : c->BackgroundColorFor(24);
    in.Progress = StatusProgress;
    // Saving and dropping the undo step are handed over as callbacks, because AssembleRange
    // decides when and for which rectangle they are needed.
    in.SaveUndo = [c](const TileRect& r) { return c->SaveUndo(hkAll, r); };
    in.DropUndo = [c] { c->CancelNewestStep(); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TAssembleResult result = AssembleRange(in);
    // Restored before the result is looked at, so that no message box opens under the wait cursor.
    QApplication::restoreOverrideCursor();
    switch (result) {
    case TAssembleResult::Done:
        c->iMainImage->InitBackGround(2);
        ClearWorkAreaRegion();
        RefreshImageViews();
        break;
    case TAssembleResult::PointsTooClose: {
        TMessageRequest request;
        request.PlainBox = true;
        request.Caption = QStringLiteral("Information");
        request.Text = StringTable.GetString(AtPointsTooClose);
        RunMessageDialog(request);
        break;
    }
    case TAssembleResult::Failed:
        WriteErrorLog(ErrNoMemory, QStringLiteral("ImageAssemble_F"), QStringLiteral("TImageAssembleForm::MakeRotateImage"),
            __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        break;
    // The views are refreshed before the message here, which the Failed case does not do.
    case TAssembleResult::EraseFailed:
        WriteErrorLog(ErrNoMemory, QStringLiteral("ImageAssemble_F"), QStringLiteral("TImageAssembleForm::EraseWorkAreaIn"),
            __LINE__);
        RefreshImageViews();
        ShowMessageCode(ErrNoMemory, mbOK);
        break;
    // Without an undo step the run ends with no message from here.
    case TAssembleResult::NoUndo:
        break;
    }
}

void TImageAssembleForm::runGrid()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return;
    TUnionBitmap& image = *c->iMainImage->CurrentBitmap;
    std::array<bool, 256> protectedEntries {};
    // Protection applies when the canvas has it switched on, the image is 8-bit and there is a
    // palette; otherwise the target gets a null pointer instead of a table.
    const bool protect = c->Protect && image.BitsPerPixel == 8 && c->Palette;
    for (int i = 0; protect && i < 256; ++i)
        protectedEntries[size_t(i)] = c->Palette->GetColorData(i).GetProtect();
    TLatticeTarget target;
    target.Image = &image;
    target.MaskArea = c->MaskArea ? c->iMainImage->Mask.get() : nullptr;
    target.Protected = protect ? protectedEntries.data() : nullptr;
    target.SaveUndo = [c](const QRect& r) {
        return c->SaveUndo(hkAll, TileRect { r.left(), r.top(), r.right(), r.bottom() });
    };
    // This is called from within Lattice.Run, under the wait cursor. Override cursors stack, so
    // the one set below is taken off for the message and put back afterwards, which keeps the
    // restore after the run in balance.
    target.Failed = [](TMessageCode code, const char* step) {
        WriteErrorLog(code, QStringLiteral("ImageAssemble_F"), QString::fromLatin1(step), __LINE__);
        QApplication::restoreOverrideCursor();
        ShowMessageCode(code, mbOK);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Lattice.Run(target);
    QApplication::restoreOverrideCursor();
    // The views are refreshed after failed runs too, and unlike the merge run this one leaves the
    // selection in place.
    RefreshImageViews();
}
