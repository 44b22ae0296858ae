// What the document window asks of the windows above the viewer: the tool
// palette, the palette window, the pen window, the overview, the layer
// window, the vector engine, the repeat tools, the mirrored view and the 3D
// mapping tool. Each is a small interface whose operations do nothing (or
// answer what a missing window would) until the layer that owns the window
// sets its pointer at start-up; the viewer reaches them only through the
// accessors below, which never return none.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <QPoint>
#include <QRect>
#include <Qt>
#include <cstdint>

namespace gdi {
class DeviceContext;
}
using HDC = gdi::DeviceContext*;
class QObject;
class TMainImageForm;
class VQVectorUndo;
class TPalette;
class TReflection;
class TSarvikBitmap;
class TUnionBitmap;
class VQLayerImage;

// The tool palette (TMainMenuForm), with the undo and combo windows it runs.
class TToolPaletteHook {
public:
    virtual ~TToolPaletteHook() = default;
    virtual int ActiveToolId() { return 0; }
    // False when the active tool refuses to close.
    virtual bool CloseActiveTool(bool flag) { return true; }
    // The active tool puts nothing into the design when it closes: a design
    // closing asks its question first, and a cancelled close keeps the tool.
    virtual bool ActiveToolSettlesNothing() { return false; }
    virtual void EnableBaseToolButtons() {}
    virtual void UpdateToolButtonsForLayer() {}
    virtual void UpdateToolButtons() {}
    virtual void DisableToolButtons() {}
    // The raster tools, the pen kinds and the work-area and motif menus as
    // one group: off while a bitmap reflection runs, on again after it.
    virtual void EnableImageToolButtons(bool enabled) {}
    virtual void Open3DMappingTool() {}
    virtual void MaskChanged(QObject* sender) {}
    virtual void PaintActiveTool(TMainImageForm* form) {}
    // The colour combo tool's menu exists / is reading a combo file or closing.
    virtual bool ComboMenuExists() { return false; }
    virtual bool ComboMenuReading() { return false; }
    // The undo window is in its pen-undo mode.
    virtual bool PenUndoMode() { return false; }
    // The measuring unit changed: the active tool follows.
    virtual void UnitChanged() {}
    // The 3D button is enabled / the 3D fabric view refreshes.
    virtual bool FabricViewEnabled() { return false; }
    virtual void UpdateFabricView() {}
    // The free transform tool's state; not 0 while it transforms.
    virtual int FreeTransformState() { return 0; }
    // A key pressed on the canvas (a Qt key code): the overview's own keys
    // and the active tool's.
    virtual void ActiveToolKeyDown(TMainImageForm* form, int key, Qt::KeyboardModifiers shift) {}
    // The free transform tool draws its frame over a vector paint of the
    // canvas (the paint's dc and arguments).
    virtual void PaintFreeTransform(TMainImageForm* form, HDC dc, int px, int py, int vw, int vh) {}
    // The mouse wheel for the active tool (the grouping workspace and the
    // colour combo scroll their own views).
    virtual void ActiveToolMouseWheel(Qt::KeyboardModifiers shift, int delta) {}
    // The active design is about to be written whole (a save, an autosave, a
    // library item): the active tool takes off what it only shows in it.
    virtual void DesignToBeWritten() {}
    // The write is over: the tool may show again what it took off for it.
    virtual void DesignWritten() {}
    // The tool id the palette holds, set without opening or closing a tool
    // (the pending paste, tool 24, has no form).
    virtual void SetActiveToolId(int id) {}
    // A vector text or object is being edited: the edit commands go to it
    // (0 cut, 1 copy, 2 paste).
    virtual bool VectorEditMode() { return false; }
    virtual void VectorEdit(int command) {}
};

// The palette window (TPaletteForm). What its palette control does is done
// on the control of the palette window below the viewer (PaletteWindow of
// colour_controls) when no hook is set.
class TPaletteWindowHook {
public:
    virtual ~TPaletteWindowHook() = default;
    // Shows a design palette; none resets the window.
    virtual void SetPalette(TPalette* palette);
    virtual void UpdateForBitDepth(int bitsPerPixel) {}
    // A new document window exists (the window's new-design flag).
    virtual void NewDesignWindow() {}
    virtual void SetProtectEnabled(bool enabled) {}
    // The active design's pixels changed: a step was recorded, undone or
    // redone, or its views were brought up to date after an edit.
    virtual void DesignChanged() {}
    // The chosen entry of the palette control (the pen's colour index);
    // entry 2 without a palette window.
    virtual int ChoiceIndex();
    virtual void SetChoiceIndex(int index);
    virtual void SetUseColor(int index);
    virtual void Disable() {}
};

// The pen window (TPenManagerForm) and its current pen.
class TPenWindowHook {
public:
    enum : int { Normal = 0, AirBrush = 1, Crayon = 2, Water = 3, Scratch = 4, Mask = 5, Kasuri = 6 };
    virtual ~TPenWindowHook() = default;
    // The current pen: shape 0 round, any other square; the size for the
    // current tablet pressure.
    virtual int PenShape() { return 0; }
    virtual int PenSize() { return 12; }
    virtual int PenKind() { return Normal; }
    virtual int ColorSelectMode() { return 0; }
    // The mask pen erases ("Delete" checked).
    virtual bool MaskDelete() { return false; }
    // The item number of a palette index among the pen's chosen colours;
    // 255 when the index is not chosen.
    virtual int SelectorNumber(int index) { return 255; }
    // Presses the normal pen's button and runs its selection.
    virtual void SelectNormalPen() {}
    virtual void SetWaterEnabled(bool enabled) {}
    // The colour selection check box and the grade edit.
    virtual void SetColorSelectEnabled(bool enabled) {}
    virtual void SetPalette(TPalette* palette) {}
    // The pen's colour swatch shows a colour (a COLORREF) that need not be
    // the chosen palette entry's: the colour of the text glyph being typed
    // after.
    virtual void ShowPenColour(uint32_t colour) {}
    virtual void ResetPen() {}
    virtual void WorkAreaChange() {}
    virtual void UndoPerformed() {}
    virtual void Disable() {}
    // A pen that paints its strokes itself (the airbrush, the water pen, the
    // mask pen's fill) is handed every piece of a canvas stroke, inside the
    // stroke's history step, and its end; false: the canvas sweeps the pen's
    // footprint along the piece itself.
    virtual bool PaintStroke(TMainImageForm* form, const QPoint& from, const QPoint& to, bool first) { return false; }
    // Whether a canvas stroke of the current pen paints anything; one that
    // does not is no step of the design.
    virtual bool StrokePaints() { return true; }
    virtual void EndStroke(TMainImageForm* form) {}
};

// The overview window (TFullViewForm).
class TOverviewHook {
public:
    virtual ~TOverviewHook() = default;
    virtual void SetImage(VQLayerImage* view) {}
    // The zoom pair at which a design of width x height fits the overview.
    virtual void GetFitZoom(int width, int height, int& zoomIn, int& zoomOut);
    virtual void CanvasResized() {}
    virtual int FloatingShowMode() { return 0; }
    // The overlap level of the floating piece, 0 (the design) .. 63 (the piece).
    virtual int OverlapValue() { return 0; }
    virtual void HideMeasureLabel() {}
    // The measuring modes take the left button on the canvas: a press
    // (kind 0) starts a measuring line, a move (1) drags its end, a release
    // (2) leaves it shown. True: the event was the measuring's.
    virtual bool MeasureMouse(TMainImageForm* form, int kind, Qt::MouseButton button, const QPoint& point)
    {
        return false;
    }
    // The measuring line shown over the window's design, in design pixels.
    virtual bool MeasureLine(const TMainImageForm* form, QPoint& from, QPoint& to) { return false; }
    virtual void SyncZoom() {}
    // The view scrolled / the measuring unit changed.
    virtual void SetViewLeft(int x) {}
    virtual void SetViewTop(int y) {}
    virtual void UnitChanged() {}
    // Its overlap and zoom track bars follow the canvas's scroll bars.
    virtual void EnableViewControls(bool enabled) {}
    virtual void Disable() {}
};

// The layer window (TLayerForm).
class TLayerWindowHook {
public:
    virtual ~TLayerWindowHook() = default;
    virtual void UpdateLayerList() {}
    virtual void Hide() {}
    virtual void Disable() {}
    virtual void Enable() {}
};

// The vector engine (TVecDraw) and the vector tool window (TVectorForm).
class TVectorHook {
public:
    virtual ~TVectorHook() = default;
    // The style chart's kind last chosen (vector or bitmap): the chart opens
    // in it again for the rest of the session.
    bool StyleChartVector = false;
    virtual bool ToolWindowExists() { return false; }
    // The tool window asks to apply the vector objects; false cancels.
    virtual bool ApplyVectorsToImage() { return true; }
    // Binds the engine (and the tool window, when open) to the window.
    virtual void AttachImageForm(TMainImageForm* form) {}
    virtual void ResetImageState(TMainImageForm* form) {}
    virtual void DiscardFloatingObjects() {}
    // Before the window is written: a save puts objects floating in it down
    // where they stand; an autosave is told to wait (false) while objects
    // float or a drag of the tool is under way.
    virtual bool SettleForSave(TMainImageForm* form, bool autosave) { return true; }
    // Clears the engine's motive-arrange flag unless the tool window's arrange
    // and motive buttons are both down.
    virtual void ActivationStarted() {}
    virtual void RebuildOverlay() {}
    // The selected objects of the window carry a style (members 6, 7 or 62
    // of the engine's style flags) that keeps the mirror-axis buttons off.
    virtual bool SelectionBlocksMirrorAxis(TMainImageForm* form) { return false; }
    virtual void SetOverlayPaletteEntry(int index, const uint32_t* quads) {}
    // The tool window's "Text Edit" button is down / a text is being edited.
    virtual bool TextEditDown() { return false; }
    virtual bool TextEditing() { return false; }
    virtual void UpdateTextCaret() {}
    virtual void ResetVectorState() {}
    // Frees the window's vector objects, undo records and overlay bitmaps.
    virtual void FreeDocumentVectors(TMainImageForm* form) {}
    // The objects on the overview picture, (x, y) being the overview pixel
    // at the dc's origin: drawn afresh (while the tool window is open) or
    // from the engine's cached overlay.
    virtual void DrawObjectsToOverlay(HDC dc, int x, int y, int width, int height) {}
    virtual void PaintOverlay(HDC dc, int x, int y, int width, int height) {}
    // The window's objects on its view, (px, py) being the control pixel at
    // the dc's origin and (vw, vh) the size painted (-1, -1: the whole
    // view): quickly with plain lines, or smoothed.
    virtual void DrawObjectsGdi(HDC dc, int px, int py, int vw, int vh, TMainImageForm* form) {}
    virtual void DrawObjectsGdiPlus(HDC dc, int px, int py, int vw, int vh, TMainImageForm* form) {}
    // Turning the objects into pixels. The window holds objects / objects
    // that draw anything (answered from the window's object list without an
    // engine: nothing to draw then).
    virtual bool HasVectorObjects(TMainImageForm* form);
    virtual bool HasDrawableObjects(TMainImageForm* form) { return false; }
    // Renders the objects into one level-0 tile of the current layer image /
    // of its mask (dc on the tile, its left and top in the image), with or
    // without anti-aliasing as the window's VectorNoAntiAlias says; last is
    // set for the last tile.
    virtual void RasterizeToTile(TMainImageForm* form, HDC dc, int left, int top, bool last) {}
    virtual void RasterizeMaskToTile(TMainImageForm* form, HDC dc, int left, int top) {}
    // Draws the objects of the image rectangle source onto dc, whose (0, 0)
    // is source's left-top corner.
    virtual void DrawObjectsToRect(TMainImageForm* form, HDC dc, const TileRect& source) {}
    // Edit > Undo / Redo while the tool window is open: one step of the
    // window's vector undo; false when the window is not in vector mode
    // (the image history takes the command then).
    virtual bool VectorUndoStep(TMainImageForm* form, bool redo) { return false; }
    // In vector mode: bit 0 a vector step can be undone, bit 1 redone;
    // -1 outside vector mode.
    virtual int VectorUndoState(TMainImageForm* form) { return -1; }
    // The window's vector undo, made by the engine on first use; none
    // without an engine.
    virtual VQVectorUndo* DocumentUndo(TMainImageForm* form) { return nullptr; }
    // The serial of the window's vector undo bundle that the next undo
    // reverts; 0 when none.
    virtual uint64_t VectorUndoSerial(TMainImageForm* form) { return 0; }
    // Undoes (redo: re-applies) the window's vector undo bundle of that
    // serial when it is the next one to go that way; false otherwise.
    virtual bool StepVectorBundle(TMainImageForm* form, uint64_t serial, bool redo) { return false; }
    // Edit > Cut (0), Copy (1) and Paste (2) while the tool window is open:
    // they act on the window's vector objects through the vector clipboard;
    // false without the tool window (the image takes the command then).
    virtual bool VectorClipboard(TMainImageForm* form, int command) { return false; }
    // With the tool window open: 1 when Edit > Cut and Copy find objects to
    // take, 0 when they would do nothing; -1 without the tool window.
    virtual int VectorCopyState(TMainImageForm* form) { return -1; }
};

// The repeat tools: the repeat drawers and the repeat preview window.
class TRepeatHook {
public:
    virtual ~TRepeatHook() = default;
    // Propagates the last change of the repeat unit by the window's
    // RepeatMode; with mask set the view mask instead of the image.
    virtual void DrawRepeatUnit(TMainImageForm* form, bool mask) {}
    virtual bool PreviewExists() { return false; }
    // Makes the repeat preview window in the frame and shows it.
    virtual void ShowPreview() {}
    virtual void RedrawPreview() {}
    // Saves the preview's position and frees it.
    virtual void ClosePreview() {}
    // Forgets the preview window (a new document window starts without one).
    virtual void ForgetPreview() {}
};

// The mirrored view (TReflection of the selection tools). Rectangles are in
// image pixels, right and bottom excluded; view rectangles in mirror-area
// coordinates. Without the selection tools no reflection can be made.
class TReflectionHook {
public:
    virtual ~TReflectionHook() = default;
    // A reflection of the rectangle of image (and mask), set up; none when it
    // cannot be made (code then says why).
    virtual TReflection* Create(TUnionBitmap* image, TUnionBitmap* mask, const TileRect& rect, int axis,
        bool getImage, int type, int side, TMessageCode& code)
    {
        code = 0;
        return nullptr;
    }
    virtual void Free(TReflection* reflection) {}
    // The image point under a point of the mirrored view; negative
    // coordinates outside the working half.
    virtual QPoint MirrorPoint(TReflection* reflection, int x, int y) { return QPoint(x, y); }
    // The working half, in image pixels / in view coordinates.
    virtual QRect RangeRect(TReflection* reflection) { return QRect(); }
    virtual QRect WorkingView(TReflection* reflection) { return QRect(); }
    // The rectangle the mirror run started on.
    virtual QRect SourceRect(TReflection* reflection) { return QRect(); }
    // A view rectangle as the image rectangle inside the working half.
    virtual QRect MirrorRect(TReflection* reflection, const QRect& rect) { return rect; }
    // Where the mirror result goes: the whole mirror area.
    virtual QRect ApplyRect(TReflection* reflection) { return QRect(); }
    virtual int Axis(TReflection* reflection) { return 0; }
    virtual int UndoLevel(TReflection* reflection) { return 0; }
    virtual void SetUndoLevel(TReflection* reflection, int level) {}
    // The view's scroll position before the mirrored view.
    virtual QPoint SavedScroll(TReflection* reflection) { return QPoint(); }
    virtual void SetSavedScroll(TReflection* reflection, const QPoint& position) {}
    // The view's paints: the mirrored view into the screen cache at a scroll
    // position and scale; a view rectangle into dc at (0, 0); the axis.
    virtual void PaintView(TReflection* reflection, TSarvikBitmap* screen, int left, int top, double scale) {}
    virtual void PaintMirrorRect(TReflection* reflection, HDC dc, const QRect& view, double scale) {}
    virtual void DrawAxis(TReflection* reflection, HDC dc, int viewX, int viewY, double scale, const QRect& range) {}
    // The mirror written into the image and mask / built as a floating
    // image; 0 or a message code, the design unchanged on failure.
    virtual TMessageCode MirrorIntoImage(TReflection* reflection, TUnionBitmap* image, TUnionBitmap* mask)
    {
        return 0;
    }
    virtual TMessageCode MirrorIntoSubImage(TReflection* reflection, TUnionBitmap& image, TUnionBitmap& mask)
    {
        return 0;
    }
    // The copies of the rectangle (and mask) taken at the start.
    virtual TUnionBitmap* SavedImage(TReflection* reflection) { return nullptr; }
    virtual TUnionBitmap* SavedMask(TReflection* reflection) { return nullptr; }
};

// The 3D mapping subsystem: the window's N3D and Data3D.
class T3DHook {
public:
    virtual ~T3DHook() = default;
    virtual void FreeDocument3D(TMainImageForm* form) {}
    // TN3D::Resize of the window's mesh data.
    virtual void ResizeMesh(TMainImageForm* form, int width, int height, bool stretch) {}
    virtual QPoint GridExtent(TMainImageForm* form) { return QPoint(0, 0); }
    // The window's 3D mapping data holds grids or copies on a full-colour
    // image: a design only a .t3d file keeps whole.
    virtual bool Holds3DData(const TMainImageForm* form) { return false; }
    // Re-creates the 3D image bitmap at the image's size and copies the image
    // into it; false when the bitmap cannot be made.
    virtual bool RecreateImage(TMainImageForm* form) { return true; }
    // The 3D image bitmap scaled, or extended with color, to the image's
    // new size; false when it cannot be.
    virtual bool ScaleImage(TMainImageForm* form, int width, int height) { return true; }
    virtual bool ExtendImage(TMainImageForm* form, int width, int height, uint32_t color) { return true; }
    // Scales the grids and the reference rectangle.
    virtual void ScaleGrids(TMainImageForm* form, double sx, double sy) {}
    // The reference rectangle kept on a canvas extended or cut to width x height.
    virtual void FitToCanvas(TMainImageForm* form, int width, int height) {}
    virtual void ClearMeshModified(TMainImageForm* form) {}
    // The 3D mapping and pattern windows refresh (and expand their tree).
    virtual void UpdateWindows() {}
};

// Set by the layers that own the windows; none until then.
extern TToolPaletteHook* ToolPaletteHook;
extern TPaletteWindowHook* PaletteWindowHook;
extern TPenWindowHook* PenWindowHook;
extern TOverviewHook* OverviewHook;
extern TLayerWindowHook* LayerWindowHook;
extern TVectorHook* VectorHook;
extern TRepeatHook* RepeatHook;
extern TReflectionHook* ReflectionHook;
extern T3DHook* Mapping3DHook;

// The hook that is set, or one that does nothing.
namespace Hooks {
TToolPaletteHook& ToolPalette();
TPaletteWindowHook& PaletteWindow();
TPenWindowHook& PenWindow();
TOverviewHook& Overview();
TLayerWindowHook& LayerWindow();
TVectorHook& VectorEngine();
TRepeatHook& RepeatTools();
TReflectionHook& Reflections();
T3DHook& Mapping3D();
} // namespace Hooks
