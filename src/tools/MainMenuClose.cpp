/*
 * Closes the palette's active tool and passes keyboard, colour, unit, wheel and paint events on to
 * it. ActiveToolId says which tool gets an event, and ToolForms owns the forms, which freeTool
 * deletes. CloseActiveTool clears the id and calls closeTool, which frees the form or puts the id
 * back when the tool refuses; after a success the canvas, the button rules and the focus are
 * brought up to date. Most forwarders pick by ActiveToolId and do nothing for a tool whose form is
 * absent, while a few go by the form alone.
 */
#include "tools/MainMenu.h"

#include "foundation/EditorHelpers.h"
#include "tools/LumActionManager.h"
#include "tools/ShortcutKeys.h"
#include "tools/ToolFamilyHooks.h"
#include "viewer/MainImage.h"

#include <QCheckBox>
#include <QKeyEvent>

#include <utility>

namespace {

// These follow the Windows virtual-key numbering, not Qt::Key, where 46 is the full stop.
constexpr int KeyEnter = 13;
constexpr int KeyDelete = 46;

} // namespace

// ---- closing -----------------------------------------------------------------------

bool TMainMenuForm::CloseActiveTool(bool forced)
{
    // Runs even when no tool is open, as do canvasAfterClose and the button rules below.
    canvasBeforeClose();
    ToolOpenedFlags.fill(0);
    if (ActiveToolId != tiNone) {
        const int id = ActiveToolId;
        // Cleared before closeTool, which sets the id again only when a tool refuses or when a
        // running reflection leaves tiFloatingPaste behind.
        ActiveToolId = tiNone;
        // A refusal leaves the tool active and skips the palette resize, the popup rebinding and
        // the button rules.
        if (!closeTool(id, forced)) {
            syncButtons();
            return false;
        }
        show();
        resize(SavedClientWidth, height());
        canvasUpdatePenOptions();
    }
    canvasAfterClose();
    // The layer rule applies only when a repeat is active and the current layer is the repeat
    // layer; a repeat on another layer takes the full rule.
    if (canvasRepeatsOnCurrentLayer())
        UpdateToolButtonsForLayer();
    else
        UpdateToolButtons();
    focusMainWindow();
    syncButtons();
    return true;
}

// The closing steps of one tool. Only the grouping workspace (6), the colour
// combo (19) and the vector tool (31) may refuse; the others close whatever
// their CloseTool answers.
bool TMainMenuForm::closeTool(int id, bool forced)
{
    TToolForm* tool = ToolFormOf(id);
    switch (id) {
    case tiNewGrouping:
        // The workspace is always asked with true, whatever forced says. The main menus come back
        // on only after it agrees, so a refusal leaves them as they were.
        if (tool) {
            if (!tool->CloseTool(true)) {
                ActiveToolId = tiNewGrouping;
                return false;
            }
            freeTool(tiNewGrouping);
            setMainMenusEnabled(true);
        }
        // The grouping dialog goes with the workspace, even if the workspace has no form. Its
        // answer is ignored.
        if (TToolForm* dialog = ToolFormOf(tiGrouping)) {
            dialog->CloseTool(forced);
            freeTool(tiGrouping);
        }
        return true;
    // The combo tool is asked with false and the vector tool with true, so the caller's forced
    // reaches neither and a forced close can still be refused.
    case tiCombo:
        if (tool && !tool->CloseTool(false)) {
            ActiveToolId = tiCombo;
            return false;
        }
        break;
    case tiVector:
        if (tool && !tool->CloseTool(true)) {
            ActiveToolId = tiVector;
            return false;
        }
        break;
    case tiClear:
    case tiSmooth:
    case tiImageVectorizer:
        break;  // no closing hook
    case tiFloatingPaste:
        canvasExitBackGround();
        return true;
    case tiTransformRegion:
        return true;
    case tiFreeTransform:
        if (tool)
            tool->CloseTool(forced);
        freeTool(id);
        canvasDropFreeTransform();
        return true;
    case tiReflection: {
        // Read before freeTool deletes the form that holds the state.
        const bool running = tool && tool->OperationState() != 0;
        freeTool(id);
        // The next close leaves the canvas's background mode.
        if (running)
            ActiveToolId = tiFloatingPaste;
        return true;
    }
    default:
        if (tool)
            tool->CloseTool(forced);
        break;
    }
    freeTool(id);
    // Closing tiDraw makes the pen window's pressure box usable again.
    QCheckBox* pressure = PenWindowControls ? PenWindowControls->PressureSwitch() : nullptr;
    if (id == tiDraw && pressure)
        pressure->setEnabled(true);
    return true;
}

// Empties the entry before deleting, so code that runs during destruction finds no form under this
// id and the handler set by track has nothing left to clear. An empty entry is fine, since
// deleting null does nothing.
void TMainMenuForm::freeTool(int id)
{
    TToolForm* tool = ToolForms[size_t(id)];
    ToolForms[size_t(id)] = nullptr;
    delete tool;
}

// A tool form that goes away by itself (its window deleted on close) leaves
// no dangling entry behind.
void TMainMenuForm::track(int id, TToolForm* tool)
{
    QWidget* form = tool->Form();
    // Only when tool and form are the same object does the end of the window mean the end of the
    // tool.
    if (form && dynamic_cast<QWidget*>(tool) == form)
        connect(form, &QObject::destroyed, this, [id, tool] {
            // The pointer is compared, never followed, because the object is already being
            // destroyed. The comparison also keeps a newer tool stored under the same id.
            if (ToolForms[size_t(id)] == tool)
                ToolForms[size_t(id)] = nullptr;
        });
}

// ---- forwarders -----------------------------------------------------------------------

bool TMainMenuForm::PaintActiveTool(TMainImageForm*)
{
    TToolForm* tool = ToolFormOf(ActiveToolId);
    switch (ActiveToolId) {
    // The one case that answers true; with a tool active the answer is false whether or not the
    // tool did anything.
    case tiNone:
        return true;
    case tiMoveCopy:
    case tiManualRepeat:
    case tiRepro:
    case tiImageAssemble:
        if (tool)
            tool->CancelOperation();
        break;
    case tiDraw:
    case tiFill:
    case tiStitch:
    case ti3DMapping:
        if (tool)
            tool->MainImagePaint();
        break;
    default:
        break;
    }
    return false;
}

// Handles the few commands that stay on the keyboard in vector edit mode, when SetVectorEditMode
// has set the action manager inactive. True means the key is used up and ActiveToolKeyDown stops
// there.
bool TMainMenuForm::textEditFrameKey(int key, Qt::KeyboardModifiers shift)
{
    if (!VectorEditMode || !LumActionManager || !LumActionManager->ExecuteShortcutAction)
        return false;
    const TShortCut pressed = ShortcutOfKeyEvent(QKeyEvent(QEvent::KeyPress, key, shift));
    // Without this check, a key that gives no shortcut would match an action whose ShortCut() is
    // 0.
    if (pressed == 0)
        return false;
    // Save leaves the text in its edit, as File > Save does.
    const std::pair<const char*, const char*> commands[] = { { "Normal", "Undo" }, { "Normal", "Redo" },
        { "Main", "Save" } };
    // The key is compared with each action's current shortcut, not a fixed one, so a reassigned
    // shortcut is followed.
    for (const auto& [category, caption] : commands) {
        TLumAction* action = LumActionManager->FindAction(QLatin1String(category), QLatin1String(caption), true);
        if (action && action->ShortCut() == pressed) {
            LumActionManager->ExecuteShortcutAction(*action);
            return true;
        }
    }
    return false;
}

void TMainMenuForm::ActiveToolKeyDown(TMainImageForm* canvas, int key, Qt::KeyboardModifiers shift)
{
    if (textEditFrameKey(key, shift))
        return;
    if (OverviewZoomKey)
        OverviewZoomKey(key, shift);
    // The zoom key above works without a canvas; the rest needs one.
    if (!canvas)
        return;
    TToolForm* tool = ToolFormOf(ActiveToolId);
    // Delete is not used up here: the switch below still passes it to the tool. Plain Delete
    // removes the vector tool's selection or else clears through ClearWindowIn. With a modifier it
    // clears only when no tool is active and a work area exists, so Shift+Delete under tiDraw
    // clears nothing but still reaches the tool.
    if (key == KeyDelete) {
        if (shift == Qt::NoModifier) {
            if (ActiveToolId == tiVector && tool)
                tool->Command(TToolCommand::DeleteSelection);
            else if (ClearWindowIn)
                ClearWindowIn(canvas);
        } else if (ActiveToolId == tiNone && canvasHasWorkArea() && ClearWindowIn) {
            ClearWindowIn(canvas);
        }
    }
    switch (ActiveToolId) {
    case tiWindow:
    case tiMoveCopy:
    case tiColorChange:
    case tiGrouping:
    case tiNewGrouping:
    case tiAutoRepeat:
    case tiManualRepeat:
    case tiDraw:
    case tiRepro:
    case tiSpreadFill:
    case tiStipple:
    case tiSeparate:
    case tiStitch:
    case tiText:
    case tiCombo:
    case tiScratch:
    case tiUndo:
    case tiPatternRepeat:
    case ti3DMapping:
    case tiVector:
    case tiFreeTransform:
    case tiImageAssemble:
    case tiImageVectorizer:
    case tiStyle:
        if (tool)
            tool->MainImageKeyDown(key, shift);
        break;
    case tiTransformRegion:
        // Enter ends this mode directly, without going through CloseActiveTool.
        if (key == KeyEnter) {
            ActiveToolId = tiNone;
            canvasLeaveTransformRegion();
        }
        break;
    case tiAfter:
        // Enter on the canvas runs it; other keys only while typing into its
        // own fields.
        if (tool && (key == KeyEnter || (tool->Form() && IsEditorFocused(tool->Form()->focusWidget()))))
            tool->MainImageKeyDown(key, shift);
        break;
    default:
        break;
    }
    canvasKey192(key);
}

void TMainMenuForm::MaskChanged()
{
    TToolForm* tool = ToolFormOf(ActiveToolId);
    if (!tool)
        return;
    // The manual repeat follows the mask only until its repeat is active.
    if (ActiveToolId == tiMoveCopy || (ActiveToolId == tiManualRepeat && !canvasState().RepeatActive))
        tool->MaskChanged();
}

void TMainMenuForm::WorkAreaChanged()
{
    if (TToolForm* tool = ToolFormOf(ActiveToolId))
        tool->Command(TToolCommand::WorkAreaChanged);
}

// The active tool comes first, then the pen colour and the palette window follow in every case.
// Index 5 under tiFill goes to the tool, SetPenColor and PaletteWindowChoice; under tiDraw the pen
// window also gets ChoiceColorChanged(5).
void TMainMenuForm::ChoiceColorChanged(int index)
{
    TToolForm* tool = ToolFormOf(ActiveToolId);
    switch (ActiveToolId) {
    case tiNone:
        if (PenWindowControls)
            PenWindowControls->ChoiceColorChanged(index);
        break;
    case tiDraw:
        if (tool)
            tool->ChoiceColorChanged(index);
        if (PenWindowControls)
            PenWindowControls->ChoiceColorChanged(index);
        break;
    case tiColorChange:
    case tiGrouping:  // the selector of its mode
    case tiFill:
    case tiSpreadFill:
    case tiStipple:
    case tiStripe:  // its current colour
    case tiSeparate:
    case tiCombo:
    case tiJacquard:
    case tiShadow:
    case tiVector:  // its gradient colour
    case tiImageVectorizer:  // its chosen colours
        if (tool)
            tool->ChoiceColorChanged(index);
        break;
    default:
        break;
    }
    if (PenWindowControls)
        PenWindowControls->SetPenColor(index);
    if (PaletteWindowChoice)
        PaletteWindowChoice->ChoiceColorChanged(index);
}

void TMainMenuForm::PaletteColorChanged(int index)
{
    TToolForm* tool = ToolFormOf(ActiveToolId);
    if (!tool)
        return;
    switch (ActiveToolId) {
    case tiCombo:  // its combination forms or its colour ways, whichever are open
    case tiShadow:
        tool->PaletteChanged(index);
        break;
    // These two take a palette change as a newly chosen colour.
    case tiStipple:
    case tiStripe:
        tool->ChoiceColorChanged(index);
        break;
    default:
        break;
    }
}

void TMainMenuForm::PaletteCursorChanged(int cursorIndex)
{
    if (ActiveToolId == tiColorChange)
        if (TToolForm* tool = ToolFormOf(tiColorChange))
            tool->PaletteChanged(cursorIndex);
    // The repeat is redrawn whichever tool is active.
    if (canvasRepeatsOnCurrentLayer())
        canvasDrawRepeat();
}

void TMainMenuForm::UnitChanged()
{
    TToolForm* tool = ToolFormOf(ActiveToolId);
    if (!tool)
        return;
    switch (ActiveToolId) {
    case tiStripe:
    case tiPatternRepeat:
    case tiRepro:
    case tiVector:
    case tiWindow:  // shows the work area's size in the unit
    case ti3DMapping:  // the fabric window's sizes
        // canvasUnit answers 0 when no canvas is open.
        tool->UnitChanged(canvasUnit());
        break;
    default:
        break;
    }
}

void TMainMenuForm::ActiveToolMouseWheel(Qt::KeyboardModifiers shift, int delta)
{
    if (ActiveToolId != tiNewGrouping && ActiveToolId != tiCombo)
        return;
    if (TToolForm* tool = ToolFormOf(ActiveToolId))
        tool->MainImageMouseWheel(shift, delta);
}

namespace {

// Goes by the vector form's existence, not ActiveToolId, so the commands do nothing once the form
// is freed.
void vectorCommand(TToolCommand command)
{
    if (TToolForm* tool = ToolFormOf(tiVector))
        tool->Command(command);
}

} // namespace

void TMainMenuForm::VectorEditCut() { vectorCommand(TToolCommand::CutText); }
void TMainMenuForm::VectorEditCopy() { vectorCommand(TToolCommand::CopyText); }
void TMainMenuForm::VectorEditPaste() { vectorCommand(TToolCommand::PasteText); }
void TMainMenuForm::VectorColorChanged() { vectorCommand(TToolCommand::ColorSelectedText); }

// Keeps the flag and the action manager opposite: mode on means manager inactive. textEditFrameKey
// relies on this flag.
void TMainMenuForm::SetVectorEditMode(bool on)
{
    VectorEditMode = on ? 1 : 0;
    if (LumActionManager)
        LumActionManager->SetActive(!on);
}

void TMainMenuForm::TextCursorTimer()
{
    if (ActiveToolId == tiText)
        if (TToolForm* tool = ToolFormOf(tiText))
            tool->Command(TToolCommand::BlinkCursor);
}

// Reaches the mapping form whenever it exists, even if another tool is active.
void TMainMenuForm::UpdateFabricView()
{
    if (TToolForm* tool = ToolFormOf(ti3DMapping))
        tool->Command(TToolCommand::RefreshFabricForm);
}

void TMainMenuForm::ArrangeComboForms()
{
    if (ActiveToolId == tiCombo)
        if (TToolForm* tool = ToolFormOf(tiCombo))
            tool->Command(TToolCommand::FitComboForms);
}

// Gives the transform's own operation state while it is active and has a form, otherwise the
// active tool's id.
int TMainMenuForm::GetFreeTransformState() const
{
    if (ActiveToolId == tiFreeTransform)
        if (const TToolForm* tool = ToolFormOf(tiFreeTransform))
            return tool->OperationState();
    return ActiveToolId;
}

void TMainMenuForm::PaintFreeTransform(TMainImageForm* canvas, gdi::DeviceContext* dc, int px, int py, int vw,
    int vh)
{
    // Canvases other than the main one get no transform frame.
    if (!canvas || canvas != MainImageForm || ActiveToolId != tiFreeTransform)
        return;
    if (TToolForm* transform = ToolFormOf(tiFreeTransform))
        transform->PaintFrame(dc, px, py, vw, vh);
}
