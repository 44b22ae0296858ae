// Tools chosen by the keyboard: a bound key fires an action of the shortcut
// set, whose handler lands here with the action's category and caption.
// The palette picks and drives tools; every other command goes on to the
// main window.
#include "tools/MainMenu.h"

#include "imaging/Undo.h"
#include "tools/LumActionManager.h"
#include "tools/ShortcutAvailability.h"
#include "tools/ToolFamilyHooks.h"
#include "tools/ToolPlaceholder.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QMenu>
#include <QToolButton>
#include <cstdint>
#include <limits>

namespace {

struct NamedTool {
    const char* name;
    int id;
};

// The tools a shortcut can select, by their names in category "MainMenu".
constexpr NamedTool NamedTools[] = {
    { "WorkArea", tiWindow }, { "MoveCopy", tiMoveCopy }, { "ColorChange", tiColorChange }, { "Clear", tiClear },
    { "ColorGrouping", tiGrouping }, { "ManualRepeat", tiManualRepeat }, { "AutoRepeat", tiAutoRepeat },
    { "Draw", tiDraw }, { "Proportion", tiRepro }, { "Fill", tiFill }, { "Stripe", tiStripe }, { "Text", tiText },
    { "Vector", tiVector }, { "BitmapReflection", tiReflection },
};

// The categories that name a tool: its commands go to the tool's ExecuteCommand.
constexpr NamedTool ToolCategories[] = {
    { "MoveCopy", tiMoveCopy }, { "ColorChange", tiColorChange }, { "Clear", tiClear },
    { "ManualRepeat", tiManualRepeat }, { "AutoRepeat", tiAutoRepeat }, { "Draw", tiDraw }, { "Proportion", tiRepro },
    { "Fill", tiFill }, { "Vector", tiVector },
};

int toolOf(const NamedTool* begin, const NamedTool* end, const QString& name)
{
    for (const NamedTool* t = begin; t != end; ++t)
        if (name == QLatin1String(t->name))
            return t->id;
    return tiNone;
}

// The form of a tool that takes commands of its own; none for a tool whose
// window is only the placeholder of this build.
TToolForm* commandForm(int id)
{
    TToolForm* tool = ToolFormOf(id);
    return dynamic_cast<TToolPlaceholderForm*>(tool) ? nullptr : tool;
}

// "ZoomIn" or "ZoomOut" for the zoom keys of both categories; empty for others.
QString zoomCommand(const QString& category, const QString& caption)
{
    if (category == QLatin1String("Normal") && (caption == QLatin1String("ZoomIn") || caption == QLatin1String("ZoomOut")))
        return caption;
    if (category == QLatin1String("Dezudez") && caption == QLatin1String("CtrlPlusZoomIn"))
        return QStringLiteral("ZoomIn");
    if (category == QLatin1String("Dezudez") && caption == QLatin1String("CtrlMinusZoomOut"))
        return QStringLiteral("ZoomOut");
    return QString();
}

void stepPenSize(int step)
{
    if (!PenWindowControls)
        return;
    const int size = PenWindowControls->GetPenSize();
    if ((step < 0 && size > 0) || (step > 0 && size < std::numeric_limits<int>::max()))
        PenWindowControls->SetPenSize(size + step);
}

} // namespace

void TMainMenuForm::SelectToolByName(const QString& name)
{
    const int id = toolOf(std::begin(NamedTools), std::end(NamedTools), name);
    if (id == tiNone)
        return;
    QToolButton* button = ToolButton(id);
    if (!button || button->testAttribute(Qt::WA_Disabled))
        return;
    if (ActiveToolId != id && !CloseActiveTool(true))
        return;
    OpenToolById(id);
    syncButtons();
}

void TMainMenuForm::ExecuteShortcutAction(const TLumAction& action)
{
    const QString& category = action.Category;
    const QString& caption = action.Caption;
    if (FrameTools.LumWorkShown && FrameTools.LumWorkShown())
        return;
    if (!canvasState().HasCanvas) {
        const bool frameStart = category == QLatin1String("Main")
            && (caption == QLatin1String("New256") || caption == QLatin1String("NewFull")
                || caption == QLatin1String("Open"));
        if (!frameStart)
            return;
    }

    if (category == QLatin1String("MainMenu")) {
        SelectToolByName(caption);
        return;
    }
    if (category == QLatin1String("Normal") && caption == QLatin1String("Exit")) {
        // The key is taken here before the canvas sees it: a vector stroke
        // under way (or the style chart's floating style) is dropped first,
        // and the tool closes on the next press.
        if (ActiveToolId == tiVector || ActiveToolId == tiStyle)
            if (TToolForm* tool = ToolFormOf(ActiveToolId); tool && tool->CancelOperation())
                return;
        CloseActiveTool(true);
        return;
    }
    if (ExecuteCanvasShortcut(category, caption))
        return;
    if (const int id = toolOf(std::begin(ToolCategories), std::end(ToolCategories), category)) {
        if (ActiveToolId != id)
            SelectToolByName(category);
        if (TToolForm* tool = ToolFormOf(id))
            tool->ExecuteCommand(caption);
        return;
    }
    if (category == QLatin1String("ColorGrouping")) {
        const bool fullColour = caption == QLatin1String("FullColor");
        const int depth = canvasDepth();
        if (ActiveToolId != tiGrouping && ((fullColour && depth == 24) || (!fullColour && depth == 8)))
            SelectToolByName(category);
        if (!fullColour && depth == 8)
            if (TToolForm* tool = ToolFormOf(tiGrouping))
                tool->ExecuteCommand(caption);
        return;
    }
    if (category == QLatin1String("WorkArea") && ExecuteWorkAreaShortcut(caption))
        return;
    if (category == QLatin1String("Etc") && caption == QLatin1String("ControlT")) {
        if (ActiveToolId == tiNone)
            StartFreeTransform();
        return;
    }
    if (category == QLatin1String("WorkArea")) {
        if (ActiveToolId != tiWindow)
            SelectToolByName(QStringLiteral("WorkArea"));
        if (TToolForm* tool = ToolFormOf(tiWindow))
            tool->ExecuteCommand(caption);
        return;
    }
    if (FrameShortcut)
        FrameShortcut(category, caption);
}

// Zoom, undo and redo go to the tools that keep their own views or
// histories; otherwise to the main window, which works on the design.
bool TMainMenuForm::ExecuteCanvasShortcut(const QString& category, const QString& caption)
{
    if (const QString zoom = zoomCommand(category, caption); !zoom.isEmpty()) {
        if (ActiveToolId == tiNewGrouping || ActiveToolId == tiCombo || ActiveToolId == tiStripe) {
            if (TToolForm* tool = commandForm(ActiveToolId)) {
                tool->ExecuteCommand(zoom);
                return true;
            }
        }
        if (FrameShortcut)
            FrameShortcut(QStringLiteral("Normal"), zoom);
        return true;
    }
    if (category == QLatin1String("Dezudez") && caption == QLatin1String("LeftBracketPenSizeDecrement")) {
        stepPenSize(-1);
        return true;
    }
    if (category == QLatin1String("Dezudez") && caption == QLatin1String("RightBracketPenSizeIncrement")) {
        stepPenSize(1);
        return true;
    }
    const bool undo = caption == QLatin1String("Undo");
    if (category != QLatin1String("Normal") || (!undo && caption != QLatin1String("Redo")))
        return false;
    // Every press is one step: nothing latches after a step. The combo
    // tool leaves the design's history alone; what it takes it steps itself.
    TToolForm* tool = commandForm(ActiveToolId);
    if (ActiveToolId == tiCombo) {
        if (tool && tool->TakesCommand(caption))
            tool->ExecuteCommand(caption);
        return true;
    }
    // The 3D mapping tool takes Undo, and Redo where its page steps the
    // design's history.
    const bool ownHistory = ActiveToolId == tiVector || ActiveToolId == tiNewGrouping
        || (ActiveToolId == ti3DMapping && (undo || (tool && tool->TakesCommand(caption))));
    if (ownHistory && tool) {
        tool->ExecuteCommand(caption);
        return true;
    }
    if (FrameShortcut)
        FrameShortcut(category, caption);
    return true;
}

void ConnectShortcutActions(TLumActionManager& manager)
{
    manager.ExecuteShortcutAction = [](TLumAction& action) {
        if (MainMenuForm)
            MainMenuForm->ExecuteShortcutAction(action);
    };
}

namespace {

// A tool working inside the work area (a piece lifted from it, a cut taken)
// keeps Whole, Release and Invert off it until it closes.
} // namespace

bool TMainMenuForm::ActiveToolHoldsWorkArea() const
{
    TToolForm* tool = ActiveToolId != tiNone ? ToolFormOf(ActiveToolId) : nullptr;
    return tool && tool->HoldsWorkArea();
}

// Whole, Release and Invert act on the work area without opening the
// selection tool; the shape captions are left to it.
bool TMainMenuForm::ExecuteWorkAreaShortcut(const QString& caption)
{
    const bool areaKey = caption == QLatin1String("Whole") || caption == QLatin1String("Release")
        || caption == QLatin1String("Invert");
    if (caption == QLatin1String("Whole") && ActiveToolId == tiText) {
        CloseActiveTool(true);
        return true;
    }
    if (areaKey && ActiveToolHoldsWorkArea())
        return true;
    if (caption == QLatin1String("Whole")) {
        if (WorkAreaCommands.Full)
            WorkAreaCommands.Full();
        // An open repeat tool starts again on the whole design.
        if (ActiveToolId == tiAutoRepeat || ActiveToolId == tiManualRepeat)
            if (TToolForm* tool = ToolFormOf(ActiveToolId); tool && tool->Form() && tool->Form()->isVisible()) {
                tool->InitForm(1);
                if (MainImageForm && MainImageForm->iMainImage)
                    MainImageForm->iMainImage->Invalidate();
            }
        WorkAreaChanged();
        UpdateToolButtons();
        return true;
    }
    if (caption == QLatin1String("Release")) {
        ToolOpenedFlags.fill(0);
        if (WorkAreaCommands.Off)
            WorkAreaCommands.Off();
        WorkAreaChanged();
        UpdateToolButtons();
        return true;
    }
    if (caption == QLatin1String("Invert")) {
        if (WorkAreaCommands.Invert)
            WorkAreaCommands.Invert();
        // Inverting a work area that covers the whole design leaves none.
        WorkAreaChanged();
        UpdateToolButtons();
        return true;
    }
    return false;
}

// ---- which keys can act ------------------------------------------------------

TShortcutContext TMainMenuForm::shortcutContext() const
{
    TShortcutContext c;
    const TCanvasToolState canvas = canvasState();
    c.HasCanvas = canvas.HasCanvas;
    c.BitsPerPixel = canvas.HasCanvas ? canvas.BitsPerPixel : 0;
    c.CanvasCount = MainImageCount;
    c.ActiveToolId = ActiveToolId;
    c.VectorMode = canvas.VectorMode;
    c.CanvasSizeHeld = canvas.HasCanvas && MainImageForm->CanvasSizeHeld();
    c.WorkArea = canvas.WorkAreaRegion;
    c.CanUndo = canvas.HasCanvas && MainImageForm->CanUndoStep();
    c.CanRedo = canvas.HasCanvas && MainImageForm->CanRedoStep();
    if (canvas.HasCanvas)
        c.VectorUndoSteps = Hooks::VectorEngine().VectorUndoState(MainImageForm);
    if (canvas.HasCanvas) {
        VQLayerImage* view = MainImageForm->iMainImage;
        c.CanZoomIn = !(view->GetZoomIn() >= 16 && view->GetZoomOut() == 1);
        c.CanZoomOut = !(view->GetZoomIn() == 1 && view->GetZoomOut() >= 16);
    }
    c.WorkAreaHeld = ActiveToolHoldsWorkArea();
    c.OrderSheetShown = FrameTools.LumWorkShown && FrameTools.LumWorkShown();
    c.WorkAreaLibrary = MainForm && MainForm->WorkArea1 && MainForm->WorkArea1->menuAction()->isEnabled();
    c.MotifLibrary = MainForm && MainForm->Motive1 && MainForm->Motive1->menuAction()->isEnabled();
    c.PenWindow = PenWindowControls != nullptr;
    c.PenSize = PenWindowControls ? PenWindowControls->GetPenSize() : 0;
    c.ActiveToolTakesCommands = commandForm(ActiveToolId) != nullptr;
    c.ActiveToolTakes = [tool = commandForm(ActiveToolId)](const QString& caption) {
        return tool && tool->TakesCommand(caption);
    };
    c.ToolButtonEnabled = [this](const QString& name) {
        const int id = toolOf(std::begin(NamedTools), std::end(NamedTools), name);
        const QToolButton* button = id != tiNone ? ToolButton(id) : nullptr;
        return button && !button->testAttribute(Qt::WA_Disabled);
    };
    return c;
}

void TMainMenuForm::UpdateShortcutStates()
{
    if (!LumActionManager)
        return;
    const TShortcutContext context = shortcutContext();
    for (TLumAction* action : LumActionManager->Actions()) {
        const bool available = ShortcutCanAct(context, action->Category, action->Caption);
        if (action->IsAvailable() != available)
            action->SetAvailable(available);
    }
}
