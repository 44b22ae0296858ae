// Start, modes and kinds, keys, the piece counter, nudging, region undo and
// closing of the selection tool.
#include "selection/WorkAreaMenu.h"

#include "colour_controls/ColorSelector.h"
#include "foundation/Configuration.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "platform/kit/KitRegion.h"
#include "selection/WindowForm.h"
#include "selection/WorkAreaCommands.h"
#include "tools/MainMenu.h"
#include "viewer/MainForm.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

namespace {

const QString SectionWindow = QStringLiteral("Window");
const QString KeyNumber = QStringLiteral("Number");
const QString SectionColors = QStringLiteral("ColorSelector(Outline)");

// These are Windows virtual-key codes, not Qt::Key values. Letters and digits there equal their
// capital ASCII characters, which is why the key handler can compare with '1' to '3' directly.
enum : int { VkShift = 16, VkAlt = 18, VkX = 'X', VkZ = 'Z', VkNumpad2 = 0x62, VkNumpad4 = 0x64, VkNumpad6 = 0x66,
    VkNumpad8 = 0x68 };
constexpr int CommonSize = 31;
constexpr int MessagePieceLimit = 5;

// A missing button counts as unchecked, so a caller without a window can pass null.
bool checked(const QAbstractButton* b)
{
    return b && b->isChecked();
}

VQLayerImage* activeView()
{
    return MainImageForm ? MainImageForm->iMainImage : nullptr;
}

// UseRegionBitmap may create the carrier, so a result that is not null does not mean there is a
// selection; HasRegion still has to be asked.
kit::KitBitmap* activeCarrier()
{
    VQLayerImage* view = activeView();
    TUnionBitmap* image = view ? view->CurrentBitmap : nullptr;
    TSarvikBitmap* carrier = image ? image->UseRegionBitmap() : nullptr;
    return carrier ? carrier->GetHandle() : nullptr;
}

// Without a view or bitmap the answer is false, and EnterMode then treats the image like one of
// another depth.
bool activeImageIs8Bit()
{
    VQLayerImage* view = activeView();
    return view && view->CurrentBitmap && view->CurrentBitmap->BitsPerPixel == 8;
}

} // namespace

// A function object that can be exchanged. The default makes a 1-bit mask of the given size and
// passes on whether Create succeeded.
TWorkAreaMenu::TMaskMaker TWorkAreaMenu::MakePieceMask = [](TSarvikBitmap& mask, int32_t width, int32_t height) {
    return mask.Create(width, height, nullptr, 1);
};

TWorkAreaMenu::TWorkAreaMenu() = default;

TWorkAreaMenu::~TWorkAreaMenu()
{
    // This only unhooks the tool. The counter and the colours are written by FinishAndSave, so a
    // closing that should keep them has to go through that or CloseTool first.
    BindCanvas(nullptr);
    DetachControls();
}

QString TWorkAreaMenu::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("window.ini"));
}

// ---- start -------------------------------------------------------------------------------

void TWorkAreaMenu::Init()
{
    // FinishAndSave destroys this list, so a tool that is started again needs a new one.
    PointList = std::make_unique<std::vector<TPolygonPoint>>();
    const platform::TIniFile ini(SettingsFile());
    // A missing entry reads as 0, which leaves Addition and Subtraction disabled until a piece has
    // been counted.
    const int number = ini.ReadInteger(SectionWindow, KeyNumber, 0);
    // A counter the tool could not have written starts again.
    PieceCount = number >= 0 && number < PieceLimit ? number : 0;
    StrokeState = 0;
    // The mode must be valid before RectangleClick, because that runs LeaveMode, which switches on
    // it.
    SelectionMode = smShape;
    BindCanvas(MainImageForm);
    if (WindowForm) {
        WindowForm->rzmtbtShape->setChecked(true);
        // The popup's Tag remembers the chosen item, and EnterMode reads the kind back from it. It
        // is preset here because setShapeKind copies the tag only from an item whose parent is the
        // popup.
        WindowForm->popupShape->setProperty("Tag", WindowForm->miShapeRectangle->property("Tag"));
        RectangleClick(WindowForm->miShapeRectangle);
    } else {
        // Without a window EnterMode has no Tag to read, so the kind is set directly after it.
        LeaveMode();
        EnterMode(smShape);
        ShapeKind = skRectangle;
    }
    ShowAreaSize();
}

// ---- modes -------------------------------------------------------------------------------

void TWorkAreaMenu::EnterMode(int mode)
{
    // The callers here run LeaveMode first, since that is where the old mode's paint hook and
    // panel are taken down.
    SelectionMode = uint8_t(mode);
    VQLayerImage* view = activeView();
    TWindowForm* w = WindowForm;
    if (w)
        w->pnUndo->hide();
    switch (mode) {
    case smShape:
        // A view is only found through MainImageForm, so a view that is not null also vouches for
        // the form dereferenced here.
        if (view)
            TCanvasHookTakers::TakePaint(*MainImageForm, this, [this](VQImage* sender, HDC dc) { PaintModeOverlay(sender, dc); });
        if (w) {
            // ShapeKind is shared with the outline mode and may still hold one of its kinds; the
            // Tag brings back the last shape. If no item matches, the kind stays as it was.
            const int tag = w->popupShape->property("Tag").toInt();
            if (tag == w->miShapeRectangle->property("Tag").toInt())
                ShapeKind = skRectangle;
            else if (tag == w->miShapeSquare->property("Tag").toInt())
                ShapeKind = skSquare;
            else if (tag == w->miShapeEllipse->property("Tag").toInt())
                ShapeKind = skEllipse;
            else if (tag == w->miShapeCircle->property("Tag").toInt())
                ShapeKind = skCircle;
            w->rzmtbtShape->setChecked(true);
            w->SetClientHeight(w->Panel->height());
        }
        break;
    case smIrregular:
        if (view)
            TCanvasHookTakers::TakePaint(*MainImageForm, this, [this](VQImage* sender, HDC dc) { PaintModeOverlay(sender, dc); });
        if (w) {
            // The panel sits directly below the main one and the window grows to its lower edge: a
            // main panel 100 high and this one 40 high give a client height of 140.
            w->pnIrregular->move(0, w->Panel->height());
            w->SetClientHeight(w->pnIrregular->y() + w->pnIrregular->height());
            w->pnIrregular->raise();
            w->pnIrregular->setEnabled(true);
            w->pnIrregular->show();
            w->rzmtbtIrregular->setChecked(true);
            w->cbIrreCurve->setEnabled(true);
        }
        UpdatePolygonButtons();
        break;
    case smOutline:
        if (w) {
            w->pnOutline->raise();
            w->pnOutline->setEnabled(true);
            w->pnOutline->show();
            // An 8-bit image gets the multi-surface panel and its own texts; any other depth gets
            // the pnMagic panel instead.
            if (activeImageIs8Bit()) {
                w->miOutlineSurfaceMulti->setText(w->Text(9));
                w->miOutlineSurfaceSingle->setText(w->Text(11));
                w->miOutlineSurfaceMulti->setToolTip(w->Text(14));
                w->miOutlineSurfaceSingle->setToolTip(w->Text(16));
                w->pnSurfaceMulti->show();
                w->pnMagic->hide();
            } else {
                w->miOutlineSurfaceMulti->setText(w->Text(12));
                w->miOutlineSurfaceSingle->setText(w->Text(13));
                w->miOutlineSurfaceMulti->setToolTip(w->Text(12));
                w->miOutlineSurfaceSingle->setToolTip(w->Text(13));
                w->pnSurfaceMulti->hide();
                w->pnMagic->show();
                w->cbMagic->setCurrentIndex(0);
                // A seed from an earlier visit to this mode no longer counts.
                SeedChosen = 0;
            }
            // As with the shapes, the popup's Tag restores the kind used last, and an unknown tag
            // leaves it alone.
            const int tag = w->PopupOutline->property("Tag").toInt();
            if (tag == w->miOutlineSurfaceSingle->property("Tag").toInt())
                ShapeKind = skSurfaceSingle;
            else if (tag == w->miOutlineSurfaceMulti->property("Tag").toInt())
                ShapeKind = skSurfaceMulti;
            else if (tag == w->miOutlineBorder->property("Tag").toInt())
                ShapeKind = skBorder;
            UpdateOutlinePanel();
            w->rzmtbtOutline->setChecked(true);
        } else if (!activeImageIs8Bit()) {
            SeedChosen = 0;
        }
        break;
    default:
        if (w)
            w->SetClientHeight(w->Panel->height());
        break;
    }
    // Reached from each mode, so the buttons match the work area and the piece counter whichever
    // way the mode was changed.
    UpdateSelectionButtons();
    UpdateOutlinePanel();
}

void TWorkAreaMenu::LeaveMode()
{
    VQLayerImage* view = activeView();
    TWindowForm* w = WindowForm;
    // SelectionMode must still name the mode being left. After ShowUndoPanel it is 0xFF, which
    // ends in the default branch, and only the common resets below apply.
    switch (SelectionMode) {
    case smShape:
        if (view)
            TCanvasHookTakers::GiveBackPaint(*MainImageForm, this);
        if (MainImageForm && MainImageForm->TempLabel)
            MainImageForm->TempLabel->hide();
        if (StrokeState > 0)
            StrokeState = 0;
        break;
    case smIrregular:
        if (view)
            TCanvasHookTakers::GiveBackPaint(*MainImageForm, this);
        // The points of an unfinished polygon are dropped together with its stroke; a committed
        // work area is not touched here.
        if (StrokeState > 0) {
            ClearPoints();
            StrokeState = 0;
        }
        if (w) {
            w->cbIrreCurve->setChecked(false);
            w->cbIrreCurve->setEnabled(false);
            w->pnIrregular->setEnabled(false);
            w->pnIrregular->hide();
        }
        break;
    case smOutline:
        // The decision rests on the old ShapeKind, so callers must not change the kind before they
        // call LeaveMode.
        if ((ShapeKind == skSurfaceMulti || ShapeKind == skBorder) && StrokeState > 0)
            takeTrackerDown();
        if (w) {
            w->pnOutline->setEnabled(false);
            w->pnOutline->hide();
        }
        break;
    default:
        break;
    }
    // Pointer state belongs to the old mode; -1 means that no polygon point is being moved.
    pressed_ = false;
    movingPoint_ = -1;
    tracing_ = false;
    if (view)
        view->Invalidate();
}

void TWorkAreaMenu::takeTrackerDown()
{
    if (MainImageForm) {
        // right() and bottom() name the last pixel inside, hence the + 1: a tracker starting at 10
        // and 5 wide has right() 14 and is passed as 10 to 15.
        MainImageForm->SetRectTracker(
            TileRect { TrackerRect.left(), TrackerRect.top(), TrackerRect.right() + 1, TrackerRect.bottom() + 1 },
            false);
        // The paint callback goes too, so later paints no longer call into the ended stroke.
        if (MainImageForm->iMainImage)
            MainImageForm->iMainImage->OnPaintLocate = nullptr;
    }
    StrokeState = 0;
    TrackerShown = 0;
}

void TWorkAreaMenu::endBorderStroke()
{
    takeTrackerDown();
    // takeTrackerDown leaves MoveAllowed alone, so a border stroke ended by a change of kind sets
    // it here.
    MoveAllowed = 1;
}

// ---- kinds -------------------------------------------------------------------------------

void TWorkAreaMenu::setShapeKind(uint8_t kind, QAction* item)
{
    // The item may be null or belong to another menu; the popup then keeps its remembered choice.
    if (WindowForm && item && item->parent() == WindowForm->popupShape)
        WindowForm->popupShape->setProperty("Tag", item->property("Tag"));
    LeaveMode();
    EnterMode(smShape);
    // Set last on purpose: LeaveMode needs the old kind to decide about the tracker, and EnterMode
    // may overwrite the kind from the popup's Tag.
    ShapeKind = kind;
    ShowChosenItem(item);
}

void TWorkAreaMenu::SquareClick(QAction* item)
{
    setShapeKind(skSquare, item);
}

void TWorkAreaMenu::RectangleClick(QAction* item)
{
    setShapeKind(skRectangle, item);
}

void TWorkAreaMenu::CircleClick(QAction* item)
{
    setShapeKind(skCircle, item);
}

void TWorkAreaMenu::EllipseClick(QAction* item)
{
    setShapeKind(skEllipse, item);
}

void TWorkAreaMenu::setOutlineKind(uint8_t kind, QAction* item)
{
    if (WindowForm && item && item->parent() == WindowForm->PopupOutline)
        WindowForm->PopupOutline->setProperty("Tag", item->property("Tag"));
    // Changing the outline kind does not pass through LeaveMode and EnterMode, so the click
    // handlers must end an open stroke before they call this.
    ShapeKind = kind;
    UpdateOutlinePanel();
    ShowChosenItem(item);
}

void TWorkAreaMenu::SurfaceMultiClick(QAction* item)
{
    if (WindowForm)
        WindowForm->Similar->setEnabled(true);
    // Choosing this kind again during its own stroke leaves that stroke running; only a border
    // stroke is ended.
    if (ShapeKind == skBorder && StrokeState > 0)
        endBorderStroke();
    setOutlineKind(skSurfaceMulti, item);
}

void TWorkAreaMenu::SurfaceSingleClick(QAction* item)
{
    if (WindowForm)
        WindowForm->Similar->setEnabled(true);
    // Any open stroke ends here, whichever kind began it; a border stroke also needs MoveAllowed
    // set.
    if (StrokeState > 0) {
        if (ShapeKind == skBorder)
            endBorderStroke();
        else
            takeTrackerDown();
    }
    setOutlineKind(skSurfaceSingle, item);
}

void TWorkAreaMenu::BorderClick(QAction* item)
{
    // Similar is disabled for the border kind, and both surface kinds enable it again.
    if (WindowForm)
        WindowForm->Similar->setEnabled(false);
    if (ShapeKind == skSurfaceMulti && StrokeState > 0)
        takeTrackerDown();
    setOutlineKind(skBorder, item);
}

// ---- keys --------------------------------------------------------------------------------

void TWorkAreaMenu::MainImageKeyDown(QObject*, int key, Qt::KeyboardModifiers shift)
{
    TWindowForm* w = WindowForm;
    const bool withShift = shift & Qt::ShiftModifier;
    const bool withCtrl = shift & Qt::ControlModifier;
    // There is no return after this step: when Ctrl is held as well, the Shift test further down
    // goes on to choose Addition.
    if (key == VkShift && withShift && w && !w->rbSet->isChecked())
        w->rbSet->setChecked(true);
    // X is used up in every mode, but a polygon needs at least three points before it is closed.
    if (key == VkX) {
        if (SelectionMode == smIrregular && PointList && PointList->size() > 2)
            ClosePolygon();
        return;
    }
    // This must come before the plain Z test, which would otherwise swallow the key. While the
    // delete button is disabled, Shift+Z falls through and acts like Z alone.
    if (key == VkZ && withShift && w && w->sbIrreDelete->isEnabled()) {
        DeletePoint();
        return;
    }
    if (key == VkZ) {
        if (SelectionMode == smIrregular && !checked(w ? w->cbIrreCurve : nullptr)) {
            // The straight line starts where the last one ended. Curve mode is excluded above;
            // without a window the curve box counts as unchecked.
            StartPoint = EndPoint;
            StraightLine = 1;
            if (StrokeState > 0)
                RepaintPolygon(-2);
        }
        return;
    }
    if (key == VkShift && withCtrl && w && !w->rbAddition->isChecked()) {
        w->rbAddition->setChecked(true);
        CombineClick();
        return;
    }
    if (key == VkAlt && withCtrl && w && !w->rbSubtraction->isChecked()) {
        w->rbSubtraction->setChecked(true);
        CombineClick();
        return;
    }
    if (key >= '1' && key <= '3') {
        if (!w)
            return;
        // The order has to follow the mode values, because one number serves as index and as mode:
        // '2' gives 1, which enters the irregular mode and checks its button.
        QToolButton* buttons[] = { w->rzmtbtShape, w->rzmtbtIrregular, w->rzmtbtOutline };
        const int mode = key - '1';
        LeaveMode();
        EnterMode(mode);
        buttons[mode]->setChecked(true);
        return;
    }
    switch (key) {
    // Directions run clockwise from up: 0 up, 1 right, 2 down, 3 left, the same order as the steps
    // table in NudgeWorkArea.
    case VkNumpad8: NudgeWorkArea(0); break;
    case VkNumpad6: NudgeWorkArea(1); break;
    case VkNumpad2: NudgeWorkArea(2); break;
    case VkNumpad4: NudgeWorkArea(3); break;
    default: break;
    }
}

// ---- the piece counter and the buttons -----------------------------------------------------

void TWorkAreaMenu::CountPiece()
{
    TWindowForm* w = WindowForm;
    // With Set a piece replaces the selection, so the count is 1 again; a missing window is
    // treated like Set.
    if (!w || w->rbSet->isChecked()) {
        PieceCount = 1;
    } else if (++PieceCount >= PieceLimit) {
        // Reaching the limit switches the tool to Set and starts the count at 0, so the stored
        // number stays below PieceLimit, the range Init accepts.
        TMessageRequest notice;
        notice.Kind = mtInformation;
        notice.Text = MessageStrings.GetString(MessagePieceLimit);
        notice.Buttons = mbYes;
        RunMessageDialog(notice);
        // The global is read again instead of using w, since the window may have closed while the
        // dialog was up.
        if (WindowForm) {
            WindowForm->rbSet->setChecked(true);
            CombineClick();
        }
        PieceCount = 0;
    }
    UpdateSelectionButtons();
}

void TWorkAreaMenu::UpdateSelectionButtons()
{
    TWindowForm* w = WindowForm;
    if (!w)
        return;
    VQWorkArea* area = MainImageForm ? MainImageForm->WorkArea.get() : nullptr;
    w->rzmtbtOff->setEnabled(area && area->Mask);
    // Undo, swap and stack all draw on saved regions, so they share one condition.
    const bool history = area && area->HasHistory();
    w->rzbitbtnRunUndo->setEnabled(history);
    w->rbSwap->setEnabled(history);
    w->rbStack->setEnabled(history);
    // Adding and subtracting need an earlier piece to combine with.
    w->rbAddition->setEnabled(PieceCount > 0);
    w->rbSubtraction->setEnabled(PieceCount > 0);
    // The palette's tools that work on the area follow it while this window is open.
    if (MainMenuForm)
        MainMenuForm->UpdateToolButtons();
}

// ---- nudging -----------------------------------------------------------------------------

void TWorkAreaMenu::NudgeWorkArea(int direction)
{
    kit::KitBitmap* carrier = activeCarrier();
    VQWorkArea* area = MainImageForm ? MainImageForm->WorkArea.get() : nullptr;
    // Without a work area there is nothing to move.
    if (!carrier || !area || !kit::HasRegion(*carrier))
        return;
    // Steps of one image pixel. The & 3 used with the index keeps it inside the table, so 5 would
    // act as 1.
    static const QPoint steps[] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
    QRegion region;
    kit::GetRegionHandle(*carrier, region);
    kit::SetRegionHandle(*carrier, region.translated(steps[direction & 3]), kit::RegionSet);
    // Reading the moved region back gives the work area what the carrier now holds, so the two
    // stay in step.
    QRegion moved;
    kit::GetRegionHandle(*carrier, moved);
    area->SetRegion(&moved);
    redrawOutline();
    // A nudge counts as a piece: under Set it puts the counter at 1, otherwise it can bring the
    // limit notice.
    CountPiece();
}

void TWorkAreaMenu::redrawOutline()
{
    VQLayerImage* view = activeView();
    if (!view)
        return;
    // The old outline has to be painted over before the new one is drawn, so the repaint is forced
    // at once. Without a work area the outline call gets false.
    view->Invalidate();
    view->repaint();
    VQWorkArea* area = MainImageForm ? MainImageForm->WorkArea.get() : nullptr;
    view->OutlineBitmapRgn(area && area->Complex);
}

void TWorkAreaMenu::refreshMenus()
{
    if (MainImageForm)
        MainImageForm->UpdatePenManager();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

// ---- size text ---------------------------------------------------------------------------

QString TWorkAreaMenu::FormatAreaSize(int32_t dx, int32_t dy) const
{
    // Widening to 64 bits first keeps abs defined for the smallest 32-bit value. dx and dy are
    // distances between first and last pixel, so a drag from 10 to 14 gives 4 and is shown as 5.
    int64_t ax = std::abs(int64_t(dx)), ay = std::abs(int64_t(dy));
    // Squares and circles take the shorter side: -30 by 20 becomes 21 x 21 in pixels.
    if (ShapeKind == skSquare || ShapeKind == skCircle)
        ax = ay = std::min(ax, ay);
    const int unit = MainImageForm ? MainImageForm->UnitType : 0;
    // The fallback of 1.0 prevents a division by zero when there is no form or no resolution.
    const double dpi = MainImageForm && MainImageForm->CanvasSize.DPI > 0 ? MainImageForm->CanvasSize.DPI : 1.0;
    switch (unit) {
    // Unit 1 is inches and unit 2 centimetres: 300 pixels at 300 DPI read 1.00 and 2.54.
    case 1: return QString::asprintf("%.2f x %.2f", (ax + 1) / dpi, (ay + 1) / dpi);
    case 2: return QString::asprintf("%.2f x %.2f", (ax + 1) * 2.54 / dpi, (ay + 1) * 2.54 / dpi);
    default: return QString::asprintf("%lld x %lld", (long long)(ax + 1), (long long)(ay + 1));
    }
}

void TWorkAreaMenu::ShowAreaSize()
{
    TWindowForm* w = WindowForm;
    if (!w)
        return;
    VQWorkArea* area = MainImageForm ? MainImageForm->WorkArea.get() : nullptr;
    const QString caption = CommonStrings.GetString(CommonSize);
    if (area && area->Mask) {
        // FormatAreaSize adds one to each distance, so one is taken off the mask's size here.
        const QString size = FormatAreaSize(area->Mask->Width - 1, area->Mask->Height - 1);
        w->lbShape->setText(caption + QStringLiteral(" : ") + size + QLatin1Char(' ') + MainImageForm->GetUnitText());
    } else {
        w->lbShape->setText(caption);
    }
}

// ---- region undo, invert, transform, run ---------------------------------------------------

void TWorkAreaMenu::ShowUndoPanel()
{
    TWindowForm* w = WindowForm;
    if (!w)
        return;
    w->pnUndo->move(0, w->Panel->height());
    w->pnUndo->raise();
    w->pnUndo->show();
    // LeaveMode must run before the mode becomes 0xFF, or the old mode's hook and panel would
    // stay. 0xFF stands for no drawing mode while the undo panel is open.
    LeaveMode();
    SelectionMode = 0xFF;
    w->SetClientHeight(w->pnUndo->y() + w->pnUndo->height());
}

void TWorkAreaMenu::RunRegionUndo()
{
    TMainImageForm* form = MainImageForm;
    if (!form || !form->WorkArea)
        return;
    VQWorkArea& area = *form->WorkArea;
    TWindowForm* w = WindowForm;
    if (area.HasHistory() && area.Mask && w)
        w->rbSwap->setEnabled(true);
    // With no saved region left, EnterMode hides the undo panel and returns to the shapes.
    if (!area.HasHistory()) {
        LeaveMode();
        EnterMode(smShape);
    }
    // The swap button picks the exchange with the saved region; without a window the last region
    // is restored.
    if (w && w->rbSwap->isChecked())
        area.SwapWithSaved();
    else
        area.RestoreLast();
    redrawOutline();
    // The call above may have changed the history and the mask, so the buttons are set only now.
    UpdateSelectionButtons();
    refreshMenus();
    if (area.Mask && form->TempLabel) {
        const QString size = FormatAreaSize(area.Mask->Width - 1, area.Mask->Height - 1);
        form->TempLabel->setText(size);
    }
    ShowAreaSize();
}

// The global command changes the area and the view; the tool then only refreshes its buttons and
// size text. Unlike a nudge, inverting is not counted as a piece.
void TWorkAreaMenu::InvertRegionClick()
{
    ::WorkAreaInvert();
    if (MainMenuForm)
        MainMenuForm->UpdateToolButtons();
    UpdateSelectionButtons();
    ShowAreaSize();
}

// The palette closes this tool and starts the free transform on the area;
// queued, since closing the tool takes this popup away.
void TWorkAreaMenu::TransformRegionClick()
{
    // MainMenuForm is also the context object, so Qt drops the queued call if the form is
    // destroyed before it runs.
    if (MainMenuForm)
        QMetaObject::invokeMethod(
            MainMenuForm, [] { MainMenuForm->EnterTransformRegionState(); }, Qt::QueuedConnection);
}

void TWorkAreaMenu::RunClick()
{
    // Under Set the old selection goes first; in the other combine modes it is still there when
    // SetBitmapRegion runs.
    if (WindowForm && WindowForm->rbSet->isChecked())
        ClearWorkAreaRegion();
    SetBitmapRegion();
}

// ---- closing -----------------------------------------------------------------------------

void TWorkAreaMenu::FinishAndSave()
{
    TWindowForm* w = WindowForm;
    if (StrokeState > 0) {
        if (StrokeState == ssShapeLabel && MainImageForm) {
            if (MainImageForm->TempLabel)
                MainImageForm->TempLabel->hide();
            MainImageForm->UpdatePenManager();
        }
        // The unfinished piece is dropped. Set replaces the work area only
        // when a piece is committed, so the area the designer had stays.
        if (SelectionMode == smOutline && TrackerShown)
            takeTrackerDown();
        // The stroke state is reset before the view is invalidated, so the next paint finds no
        // open stroke.
        if (VQLayerImage* view = activeView()) {
            view->OnPaintLocate = nullptr;
            StrokeState = 0;
            view->Invalidate();
        }
        // Repeated for the case without a view. LeaveMode then sees no stroke, so the points are
        // cleared at the end of this method instead.
        StrokeState = 0;
    }
    LeaveMode();
    {
        // The inner block destroys the ini object before the colours are saved to the same file,
        // so the two writers do not overlap.
        platform::TIniFile ini(SettingsFile());
        ini.WriteInteger(SectionWindow, KeyNumber, PieceCount);
    }
    if (w)
        w->csSurfaceMulti->SaveToFile(SettingsFile(), SectionColors);
    if (PointList)
        PointList->clear();
    // From here on PointList is null until Init runs again, which is why the key handler tests it.
    PointList.reset();
}

void TWorkAreaMenu::CloseTool()
{
    // Saving comes first because it still reads the window's controls and gives back the canvas
    // paint hook. The destructor repeats the two calls below, so both must bear being called
    // twice.
    FinishAndSave();
    DetachControls();
    BindCanvas(nullptr);
}
