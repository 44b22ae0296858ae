// The tool protocol: what a tool's window offers the tool palette. The palette
// keeps one tool active by its id, makes the tool's form through the factory
// registered for that id, calls the hooks below by the id's tables and frees
// the form again when the tool closes.
//
// A tool without a registered factory opens a placeholder window, so every
// tool of the palette can be opened and closed before its own window exists.
#pragma once

#include <QString>
#include <Qt>
#include <array>
#include <functional>

class QMenu;
class QWidget;
namespace gdi {
class DeviceContext;
}

// The tool ids; 0 while no tool is active. Id 30 is no tool.
enum TToolId : int {
    tiNone = 0,
    tiWindow = 1,
    tiMoveCopy = 2,
    tiColorChange = 3,
    tiClear = 4,
    tiGrouping = 5,  // on a 256-colour canvas
    tiNewGrouping = 6,  // the grouping workspace of a full-colour canvas
    tiAutoRepeat = 7,
    tiManualRepeat = 8,
    tiDraw = 9,
    tiRepro = 10,
    tiFill = 11,
    tiSpreadFill = 12,
    tiStipple = 13,
    tiStyle = 14,
    tiStripe = 15,
    tiSeparate = 16,
    tiStitch = 17,
    tiText = 18,
    tiCombo = 19,
    tiSmooth = 20,
    tiScratch = 21,
    tiJacquard = 22,
    tiUndo = 23,
    tiFloatingPaste = 24,  // a pasted image floats over the canvas; no form
    tiPatternRepeat = 25,
    ti3DMapping = 26,
    tiShadow = 27,
    tiTransformRegion = 28,  // no form
    tiAfter = 29,
    tiVector = 31,
    tiFreeTransform = 32,  // an object of the palette, no window
    tiImageAssemble = 33,
    tiImageVectorizer = 34,  // made by the main window's menu item
    tiReflection = 35,
};
constexpr int ToolIdCount = 36;

// Commands that reach only one kind of tool, forwarded by the palette.
enum class TToolCommand {
    CutText,  // the vector tool's text editing
    CopyText,
    PasteText,
    ColorSelectedText,
    DeleteSelection,  // the vector tool's selected objects
    BlinkCursor,  // the text tool's cursor, every 200 ms
    RefreshFabricForm,  // the 3D tool, when its Fabric button is down
    FitComboForms,  // the colour combo's combination forms, after a resize
    ApplyRepeat,  // the auto repeat, right after it opened
    ShowManualPanel,  // the manual repeat, opened on a canvas that already repeats
    WorkAreaChanged,  // the work area was set whole, released or inverted while the tool is open
    DesignToBeWritten,  // the active design is about to be written to a file: previews come off it
    ShortcutsChanged,  // the hot-key editor changed the keys: hints and captions that show them follow
    DesignWritten,  // the write is over: what came off for it may be shown again
};

class TToolForm {
public:
    virtual ~TToolForm() = default;

    // The tool's window; none for a tool that has no window. The palette
    // frees the window by deleting this object.
    virtual QWidget* Form() = 0;

    // Right after the palette made and parented the form (some tools take a
    // flag; the repeat tools get 1 when opened by the shortcut "Whole").
    virtual void InitForm(int flag) {}
    // The palette closes the tool; false when the tool refuses (it keeps its
    // window, and the palette keeps it active). forced is the caller's flag.
    virtual bool CloseTool(bool forced) { return true; }
    // Closing puts nothing into the design (its work is in the design
    // already), so a design may be saved with the tool still open.
    virtual bool SettlesNothing() const { return false; }
    // A key pressed on the canvas, as a Windows virtual-key code.
    virtual void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) {}
    // The canvas view changed: redraw or drop an overlay.
    virtual void MainImagePaint() {}
    // The same for the tools that cancel a pending operation instead (and
    // the vector tool's stroke, on the Exit key); true when something was
    // pending.
    virtual bool CancelOperation() { return false; }
    virtual void ChoiceColorChanged(int index) {}
    virtual void PaletteChanged(int index) {}
    // The canvas measuring unit: 0 dot, 1 inch, 2 cm.
    virtual void UnitChanged(int unit) {}
    virtual void MainImageMouseWheel(Qt::KeyboardModifiers shift, int delta) {}
    // A shortcut command for this tool, by its caption.
    virtual void ExecuteCommand(const QString& caption) {}
    // Whether ExecuteCommand would act on the command now ("Undo", "Redo",
    // "ZoomIn", "ZoomOut"); its key is switched off while it would not.
    virtual bool TakesCommand(const QString& caption) { return true; }
    // While true the work-area keys (Whole, Release, Invert) leave the work
    // area alone: the tool is working inside it.
    virtual bool HoldsWorkArea() { return false; }
    virtual void MaskChanged() {}
    virtual void Command(TToolCommand command) {}
    // A sub-mode item of the palette's popup menu chose this: the item's path
    // of object names below the tool's item ("Copy/Normal") and its Tag.
    virtual void SubMode(const QString& item, int tag) {}

    // The menu the canvas panel shows while the tool is open; none keeps
    // the palette's own.
    virtual QMenu* CanvasPopupMenu() { return nullptr; }
    // Whether the right click just given on the canvas opens that menu:
    // not when the click was itself the tool's action (it ended a path).
    virtual bool RightClickOpensCanvasPopup() { return true; }
    // After InitForm: the tool could not start (it is closed again at once).
    virtual bool StartFailed() { return false; }
    // Non-zero while an operation of the tool runs: a bitmap reflection, the
    // free transform's drag.
    virtual int OperationState() const { return 0; }
    // The free transform's frame over a vector paint of the canvas (the
    // paint's dc and arguments).
    virtual void PaintFrame(gdi::DeviceContext* dc, int px, int py, int vw, int vh) {}
    // The style chart's loaded styles: whether the canvas popup offers to
    // delete one, and that entry's click.
    virtual bool CanDeleteImage() { return false; }
    virtual void DeleteImageClick() {}
};

// Makes the tool's form; owner is the palette.
using TToolFormFactory = std::function<TToolForm*(QWidget* owner)>;

// The factories by tool id; an empty one opens the placeholder window.
// Registered at start-up by the program's wiring (and by tests).
extern std::array<TToolFormFactory, ToolIdCount> ToolFormFactories;
void RegisterToolForm(int id, TToolFormFactory factory);

// The open tool forms by tool id: set when the palette opens a tool and
// cleared in the same step that frees it. While the grouping workspace (6)
// is open, the hidden 256-colour grouping form is entry 5.
extern std::array<TToolForm*, ToolIdCount> ToolForms;

inline TToolForm* ToolFormOf(int id)
{
    return id > 0 && id < ToolIdCount ? ToolForms[size_t(id)] : nullptr;
}
