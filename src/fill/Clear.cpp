/*
 * Clears pixels of the current layer: all of them, those inside or outside the work area, or those
 * under a pen stroke. Buttons, popup menu and shortcut commands end in the same few clears, which
 * work out a target and a rectangle or selection and hand the writing to runClear. That records
 * the undo step first, then writes, redraws the repeat and refreshes the views. Pen strokes bypass
 * runClear: the form takes the canvas's mouse hooks, records one step on press and clears each run
 * the canvas hands over. In a mirrored view, the button and menu clears are confined to the
 * working half.
 */
#include "fill/Clear.h"

#include "colour/Palette.h"
#include "fill/ClearPixels.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>

// Set by the constructor and reset by the destructor of the same form; null while no form exists.
TClearForm* ClearForm = nullptr;
// Lets a caller make a chosen step of runClear fail, to run its failure paths. While empty, no
// failure is forced.
std::function<bool(TClearStep step)> ClearStepFails;

namespace {

const QString ClearSource = QStringLiteral("Pens\\Clear");

bool clearStepFails(TClearStep step)
{
    return ClearStepFails && ClearStepFails(step);
}

void reportClearFailure(const char* method, int line)
{
    WriteErrorLog(ErrNoMemory, ClearSource, QString::fromLatin1(method), line);
    ShowMessageCode(ErrNoMemory, mbOK);
}

// The hourglass for the length of a clear, restored also on failure.
class ClearBusyCursor {
public:
    ClearBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ClearBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Both must hold: the image's own Reflection flag and a reflection set on the canvas.
bool clearMirrored(const TMainImageForm& canvas)
{
    return canvas.iMainImage && canvas.iMainImage->Reflection && canvas.Reflection;
}

bool clearHasWorkArea(const TMainImageForm& canvas)
{
    return canvas.WorkArea && canvas.WorkArea->Mask;
}

// Only a clear on the repeated layer changes what the repeat shows, so clears on other layers skip
// the redraw.
bool clearRepeatOnLayer(const TMainImageForm& canvas)
{
    return canvas.IsRepeat && canvas.CurrentLayerNo == canvas.RepeatLayerNo;
}

// Image stays null when there is nothing to clear, and callers must test it before going on.
// Images other than 8-bit get palette entry 1, cut to 24 bits, as background, or white without a
// palette; for 8-bit images Background keeps its default.
ClearTarget clearTargetOf(const TMainImageForm& canvas)
{
    ClearTarget target;
    if (!canvas.iMainImage)
        return target;
    target.Image = canvas.iMainImage->CurrentBitmap;
    target.LayerMask = canvas.iMainImage->CurrentMask;
    if (target.Image && target.Image->BitsPerPixel != 8)
        target.Background = canvas.Palette ? canvas.Palette->GetColorRef(1) & 0xFFFFFF : 0xFFFFFF;
    return target;
}

TileRect wholeImage(const TUnionBitmap& image)
{
    return { 0, 0, image.Width, image.Height };
}

// The working half of the mirrored view.
TileRect clearWorkingRect(TMainImageForm& canvas)
{
    // TileRect ends are exclusive, while QRect::right() is the last column inside. Adding the
    // width to the left edge gives the exclusive end: left 0 and width 100 make 100, where right()
    // would give 99.
    const QRect r = Hooks::Reflections().RangeRect(canvas.Reflection);
    return { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
}

// The work area mapped into the working half, column by column and row by
// row; what maps outside the working half (or the image) is left out.
ClearSelection mirroredClearSelection(TMainImageForm& canvas, const TileRect& working)
{
    const VQWorkArea& area = *canvas.WorkArea;
    ClearSelection selection;
    // The selection only points to the canvas's work area, so it must not outlive it.
    selection.Area = &area;
    const int32_t width = area.Mask->KitHandle.width, height = area.Mask->KitHandle.height;
    const int32_t left = area.Bounds.left(), top = area.Bounds.top();
    // A negative size would turn into a huge one in the cast to size_t, hence the clamp to 0.
    selection.Columns.resize(size_t(std::max(width, 0)));
    selection.Rows.resize(size_t(std::max(height, 0)));
    for (int32_t j = 0; j < width; ++j) {
        // Columns are mapped along the top row alone and rows along the left column alone, which
        // relies on a mirrored x not depending on y, nor y on x. With a working half from 0 to
        // 100, a column landing on 120 is stored as -1.
        const int32_t x = Hooks::Reflections().MirrorPoint(canvas.Reflection, left + j, top).x();
        selection.Columns[size_t(j)] = x >= working.left && x < working.right ? x : -1;
    }
    for (int32_t i = 0; i < height; ++i) {
        const int32_t y = Hooks::Reflections().MirrorPoint(canvas.Reflection, left, top + i).y();
        selection.Rows[size_t(i)] = y >= working.top && y < working.bottom ? y : -1;
    }
    return selection;
}

// The design rectangle a selection names; empty when it names nothing.
TileRect clearSelectionBounds(const ClearSelection& selection)
{
    // Starts inverted, so the first mapped column and row set both ends. Columns {-1, 5, 6} with
    // Rows {3} give left 5, top 3, right 7, bottom 4.
    TileRect r { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
    for (int32_t x : selection.Columns)
        if (x >= 0)
            r.left = std::min(r.left, x), r.right = std::max(r.right, x + 1);
    for (int32_t y : selection.Rows)
        if (y >= 0)
            r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y + 1);
    // If either axis has no mapped entry, its ends are still inverted and no pixel is selected.
    if (r.left >= r.right || r.top >= r.bottom)
        return {};
    return r;
}

// One clear: the history step over undoRect, the pixels, the repeat and the
// views. False, after the message, when the step cannot be recorded or the
// pixels cannot be written; the design is as it was then.
template <typename Write>
bool runClear(TMainImageForm& canvas, const TileRect& undoRect, const char* method, int line, Write write)
{
    if (MainMenuForm)
        MainMenuForm->ToolOpenedFlags[tfClear] = 0;
    ClearBusyCursor busy;
    // The step must be recorded before any pixel changes, and undoRect must cover everything write
    // touches, or undo could not bring it all back. A forced failure skips SaveUndo altogether.
    if (clearStepFails(TClearStep::SaveUndo) || !canvas.SaveUndo(hkAll, undoRect)) {
        reportClearFailure(method, line);
        return false;
    }
    const TMessageCode code = clearStepFails(TClearStep::LineAccess) ? ErrNoMemory : write();
    if (code != 0) {
        // Drops the step recorded above, so a clear that failed leaves no entry in the history.
        canvas.CancelNewestStep();
        reportClearFailure(method, line);
        return false;
    }
    // Done after the pixels are written, so the repeat is drawn from the cleared layer.
    if (clearRepeatOnLayer(canvas))
        canvas.DrawRepeat(false, false, true);
    RefreshImageViews();
    return true;
}

void postClearClose()
{
    if (MainMenuForm)
        MainMenuForm->PostCloseActiveTool();
}

} // namespace

// ---- the tool palette's clear -----------------------------------------------------------

void ClearCanvasWindowIn(TMainImageForm* canvas)
{
    // Takes the canvas as an argument and uses no form member, so it also works while no clear
    // form is open.
    if (!canvas || !clearHasWorkArea(*canvas))
        return;
    const ClearTarget target = clearTargetOf(*canvas);
    if (!target.Image)
        return;
    ClearSelection selection;
    TileRect rect;
    if (clearMirrored(*canvas)) {
        selection = mirroredClearSelection(*canvas, clearWorkingRect(*canvas));
        // The undo rectangle comes from the mapped selection, as the work area's own bounds may
        // lie in another part of the mirrored view.
        rect = clearSelectionBounds(selection);
        // Returning here keeps an undo step that changes nothing out of the history.
        if (IsEmptyRect(rect))
            return;
    } else {
        const QRect bounds = canvas->WorkArea->Bounds;
        selection = PlainClearSelection(
            *canvas->WorkArea, bounds.left(), bounds.top(), target.Image->Width, target.Image->Height);
        rect = { bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height() };
    }
    // The repeat redraw in runClear changes pixels beyond the selection, so the recorded rectangle
    // is widened to take them in.
    if (clearRepeatOnLayer(*canvas))
        rect = canvas->GetRepeatUpdateRect(rect);
    runClear(*canvas, rect, "TMainMenuForm::ClearWindowIn", __LINE__,
        [&] { return ClearSelectedPixels(target, selection); });
}

// ---- the form ---------------------------------------------------------------------------

TClearForm::TClearForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("ClearForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Clear"));
    // The texts must be loaded before setTexts reads them, and buildControls must come before
    // setTexts, which writes to the buttons and menu items it creates.
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Clear"));
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    resize(ClientWidth, ClientHeight);
    ClearForm = this;
}

TClearForm::~TClearForm()
{
    // The mouse hooks capture this form, so they have to leave the canvas before the form is gone.
    removeCanvasInput();
    // A newer form may have taken the global pointer, which must then stay as it is.
    if (ClearForm == this)
        ClearForm = nullptr;
}

void TClearForm::buildControls()
{
    auto button = [this](const char* name, int x, int y) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, y, 99, 22);
        return b;
    };
    rzbtWhole = button("rzbtWhole", 2, 2);
    rzbtWindowIn = button("rzbtWindowIn", 103, 2);
    rzbtByPen = button("rzbtByPen", 2, 26);
    rzbtWindowOut = button("rzbtWindowOut", 103, 26);
    // By pen is a state, not an action: penDown tests the checked state and ignores the press when
    // it is off.
    rzbtByPen->setCheckable(true);
    rzbtByPen->setChecked(true);
    connect(rzbtWhole, &QPushButton::clicked, this, [this] { rzbtWholeClick(); });
    connect(rzbtWindowIn, &QPushButton::clicked, this, [this] { rzbtWindowInClick(); });
    connect(rzbtWindowOut, &QPushButton::clicked, this, [this] { rzbtWindowOutClick(); });

    ClearPopupMenu = new QMenu(this);
    ClearPopupMenu->setObjectName(QStringLiteral("ClearPopupMenu"));
    // The tag travels in the action's data to Whole1Click, which passes it to SubMode; the numbers
    // given here must agree with the cases there.
    auto item = [this](const char* name, int tag) {
        QAction* a = ClearPopupMenu->addAction(QString());
        a->setObjectName(QLatin1String(name));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, a] { Whole1Click(a); });
        return a;
    };
    Whole1 = item("Whole1", 1);
    WindowIn1 = item("WindowIn1", 2);
    WindowOut1 = item("WindowOut1", 3);
    connect(ClearPopupMenu, &QMenu::aboutToShow, this, [this] { ClearPopupMenuPopup(); });
    rzbtWindowOut->setFocus();
}

void TClearForm::setTexts()
{
    const QString whole = CommonStrings.GetString(35);
    rzbtWhole->setText(whole);
    rzbtWindowIn->setText(Strings.GetString(0));
    rzbtWindowOut->setText(Strings.GetString(1));
    rzbtByPen->setText(Strings.GetString(2));
    Whole1->setText(whole);
    WindowIn1->setText(Strings.GetString(0));
    WindowOut1->setText(Strings.GetString(1));
    setHints();
}

// The buttons' hints name their keys in the shortcut set in force.
void TClearForm::setHints()
{
    auto hint = [](QWidget* control, const char* caption) {
        // These names are also the captions ExecuteCommand compares against, so they are keys and
        // must not be translated. Without an action manager the bare name serves as the hint.
        const QString name = QLatin1String(caption);
        control->setToolTip(LumActionManager ? LumActionManager->ShortcutHint(QStringLiteral("Clear"), name) : name);
    };
    hint(rzbtWhole, "Whole");
    hint(rzbtWindowIn, "WorkAreaIn");
    hint(rzbtWindowOut, "WorkAreaOut");
    hint(rzbtByPen, "ByPen");
}

// Ties the pen to the canvas active at this moment. The buttons look up the active canvas at each
// click instead, so after a change of canvas the pen stays with the old one until this runs again.
void TClearForm::InitForm(int)
{
    resize(width(), ClientHeight);
    enableButtons();
    installCanvasInput();
}

void TClearForm::enableButtons()
{
    TMainImageForm* canvas = MainImageForm;
    const bool area = canvas && clearHasWorkArea(*canvas);
    rzbtWindowIn->setEnabled(area);
    rzbtWindowOut->setEnabled(area);
    const bool layerShown = MainForm && MainForm->VLayerItem && MainForm->VLayerItem->isChecked();
    const bool layers = canvas && canvas->iMainImage && canvas->iMainImage->LayerCount() > 1;
    // Either condition is enough: the layer view item is checked, or the design has more than one
    // layer.
    rzbtByPen->setEnabled(layerShown || layers);
}

void TClearForm::MaskChanged()
{
    enableButtons();
}

void TClearForm::Command(TToolCommand command)
{
    if (command == TToolCommand::WorkAreaChanged)
        enableButtons();
    else if (command == TToolCommand::ShortcutsChanged)
        setHints();
}

// Shortcuts obey the enabled state of the matching buttons, so a command greyed out on the form
// does nothing here either. Unknown captions are ignored.
void TClearForm::ExecuteCommand(const QString& caption)
{
    if (caption == QLatin1String("Whole"))
        ClearWhole();
    else if (caption == QLatin1String("WorkAreaIn") && rzbtWindowIn->isEnabled())
        ClearWindowIn();
    else if (caption == QLatin1String("WorkAreaOut") && rzbtWindowOut->isEnabled())
        WindowOut();
    else if (caption == QLatin1String("ByPen") && rzbtByPen->isEnabled())
        rzbtByPen->setChecked(true);
}

// Takes 1 for whole, 2 for inside and 3 for outside the work area; other tags do nothing. The
// enabled state is not consulted, as the two work area clears check for a mask themselves.
void TClearForm::SubMode(const QString&, int tag)
{
    if (tag == 1)
        ClearWhole();
    else if (tag == 2)
        ClearWindowIn();
    else if (tag == 3)
        WindowOut();
}

void TClearForm::Whole1Click(QAction* item)
{
    // A missing item becomes tag 0, which SubMode ignores.
    SubMode(QString(), item ? item->data().toInt() : 0);
}

void TClearForm::ClearPopupMenuPopup()
{
    // Read afresh each time the menu opens, independently of the buttons' state.
    const bool area = MainImageForm && clearHasWorkArea(*MainImageForm);
    WindowIn1->setEnabled(area);
    WindowOut1->setEnabled(area);
}

void TClearForm::closeEvent(QCloseEvent* event)
{
    // The palette closes the tool once this handler has returned.
    event->ignore();
    postClearClose();
}

// ---- the clears -------------------------------------------------------------------------

void TClearForm::ClearWhole()
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas)
        return;
    const ClearTarget target = clearTargetOf(*canvas);
    if (!target.Image)
        return;
    const bool mirrored = clearMirrored(*canvas);
    // The same rectangle serves as undo area and as area to clear, so the two cannot drift apart.
    const TileRect rect = mirrored ? clearWorkingRect(*canvas) : wholeImage(*target.Image);
    if (!runClear(*canvas, rect, "TClearForm::ClearWhole", __LINE__, [&] { return ClearRectPixels(target, rect); }))
        return;
    // Only a design cleared whole uses no entry above 2: outside the working
    // half of a mirrored view the pixels keep their entries.
    if (canvas->iMainImage->LayerCount() == 1 && !mirrored) {
        Hooks::PaletteWindow().SetChoiceIndex(2);
        Hooks::PaletteWindow().SetUseColor(2);
    }
    // Set only after a whole clear; a mirrored one changes just the working half.
    if (!mirrored)
        canvas->iMainImage->FullViewDirty = true;
    if (MainForm)
        MainForm->UpdateMenuItems();
    // runClear refreshed the views before the palette choice and FullViewDirty were set, so they
    // are refreshed once more.
    RefreshImageViews();
    postClearClose();
}

void TClearForm::ClearWindowIn()
{
    // Unlike the other two clears, this one does not close the tool, so several work areas can be
    // cleared in a row.
    ClearCanvasWindowIn(MainImageForm);
}

void TClearForm::WindowOut()
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !clearHasWorkArea(*canvas))
        return;
    if (clearMirrored(*canvas)) {
        Reflection_WindowOut();
        return;
    }
    const ClearTarget target = clearTargetOf(*canvas);
    if (!target.Image)
        return;
    const QRect bounds = canvas->WorkArea->Bounds;
    const ClearSelection selection = PlainClearSelection(
        *canvas->WorkArea, bounds.left(), bounds.top(), target.Image->Width, target.Image->Height);
    // Pixels outside the work area can lie anywhere, so the undo step covers the whole image.
    const TileRect whole = wholeImage(*target.Image);
    // The tool closes only after success; on failure it stays open for another try.
    if (runClear(*canvas, whole, "TClearForm::WindowOut", __LINE__,
            [&] { return ClearUnselectedPixels(target, selection, whole); }))
        postClearClose();
}

void TClearForm::Reflection_WindowOut()
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !clearHasWorkArea(*canvas) || !clearMirrored(*canvas))
        return;
    const ClearTarget target = clearTargetOf(*canvas);
    if (!target.Image)
        return;
    const TileRect working = clearWorkingRect(*canvas);
    // Parts of the work area that map outside the working half are -1 here and protect nothing.
    // Both the undo step and the clearing stop at the edges of that half.
    const ClearSelection selection = mirroredClearSelection(*canvas, working);
    if (runClear(*canvas, working, "TClearForm::Reflection_WindowOut", __LINE__,
            [&] { return ClearUnselectedPixels(target, selection, working); }))
        postClearClose();
}

// ---- clearing by pen --------------------------------------------------------------------

void TClearForm::installCanvasInput()
{
    // Gives back the hooks of the canvas used before, so that the form never holds two canvases at
    // once.
    removeCanvasInput();
    TMainImageForm* canvas = MainImageForm;
    if (!canvas)
        return;
    inputCanvas_ = canvas;
    installSpanWriter(*canvas);
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { penDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { penMove(x, y); };
    mouse.Up = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { penUp(x, y); };
    // Taken under this form as owner, the same key removeCanvasInput gives them back with.
    TCanvasHookTakers::TakeMouse(*canvas, this, std::move(mouse));
}

void TClearForm::removeCanvasInput()
{
    if (TMainImageForm* canvas = inputCanvas_) {
        TCanvasHookTakers::GiveBackMouse(*canvas, this);
        // Must be emptied before UpdatePenOptions, which would otherwise have its writer wiped out
        // again.
        canvas->OnPenSpan = nullptr;
        // The canvas's own writers for its pen come back.
        canvas->UpdatePenOptions();
    }
    inputCanvas_ = nullptr;
    penActive_ = false;
}

// Runs of the pen's strokes are cleared; the canvas holds the line access
// of the layer's image and mask while it hands runs over.
void TClearForm::installSpanWriter(TMainImageForm& canvas)
{
    // The target is worked out anew for each run, so it follows a change of layer or palette. The
    // last argument is ignored, since the background comes from the target.
    TMainImageForm* form = &canvas;
    canvas.OnPenSpan = [form](int32_t x, int32_t y, int32_t length, uint32_t) {
        ClearSpanPixels(clearTargetOf(*form), x, y, length);
    };
}

void TClearForm::penDown(Qt::MouseButton button, int x, int y)
{
    TMainImageForm* canvas = inputCanvas_;
    if (button != Qt::LeftButton || !canvas || !rzbtByPen->isChecked() || !canvas->iMainImage
        || !canvas->iMainImage->CurrentBitmap)
        return;
    // One step is recorded per stroke, on press; penMove records nothing, so a single undo takes
    // back the whole stroke. If recording fails, the stroke never becomes active and later moves
    // are ignored.
    if (!canvas->SaveUndo(hkImage, TileRect {})) {
        reportClearFailure("TClearForm::ClearHLine8", __LINE__);
        return;
    }
    // Installed again for every stroke, in case the canvas has put its own writer back since the
    // last one.
    installSpanWriter(*canvas);
    penActive_ = true;
    penLast_ = QPoint(x, y);
    // A segment from the point to itself, so that a click without movement clears under the pen as
    // well.
    canvas->MirrorSegment(x, y, x, y, 0);
    canvas->iMainImage->Invalidate();
}

void TClearForm::penMove(int x, int y)
{
    TMainImageForm* canvas = inputCanvas_;
    // Moves that stay on the same pixel add nothing and are dropped.
    if (!penActive_ || !canvas || QPoint(x, y) == penLast_)
        return;
    canvas->MirrorSegment(penLast_.x(), penLast_.y(), x, y, 0);
    // The next segment starts where this one ended, leaving no gap. A press at (10,10) followed by
    // moves to (15,10) and (15,12) draws (10,10)-(15,10), then (15,10)-(15,12).
    penLast_ = QPoint(x, y);
    canvas->iMainImage->Invalidate();
}

void TClearForm::penUp(int x, int y)
{
    TMainImageForm* canvas = inputCanvas_;
    if (!penActive_ || !canvas)
        return;
    // Draws the last piece up to the release point. It has to come before penActive_ is reset,
    // because penMove does nothing once the stroke is over.
    penMove(x, y);
    penActive_ = false;
    // The repeat and the other views wait for the end of the stroke; during it only the image is
    // invalidated.
    if (clearRepeatOnLayer(*canvas))
        canvas->DrawRepeat(false, true, true);
    RefreshImageViews();
}
