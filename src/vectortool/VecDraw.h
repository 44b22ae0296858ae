// The vector engine: one for the whole run, bound to one document window at
// a time. It draws the window's objects over its view, renders them into
// image tiles and pictures, keeps each window's vector undo and links the
// vector tool window to the window it edits.
#pragma once

#include "vectorizer/BezierCurveApproximator.h"
#include "vector/VecOverlay.h"
#include "vector/TextEditor.h"
#include "vector/VecPaintSettings.h"
#include "vector/VecSelectionOverlay.h"
#include "vector/VecTransform.h"
#include "vector/VectorUndoHost.h"
#include "viewer/MainImageHooks.h"

#include <QImage>
#include <QRectF>
#include <array>
#include <functional>

class QPainter;
class VQVectorUndo;

class TVecDraw : public TVectorHook, public TVectorUndoHost {
public:
    TVecDraw() = default;
    ~TVecDraw() override;

    // The tool window, while open: it follows the bound window, paints its
    // stroke over the view and takes Undo/Redo in vector mode.
    struct ToolLink {
        std::function<void(TMainImageForm*)> Follow;
        std::function<void(QPainter&, const TVecPaintSettings&)> PaintPreview;
        // Edit > Undo / Redo in vector mode: the window takes the step
        // (and ends its stroke, sets its buttons).
        std::function<void(bool redo)> UndoStep;
        // After an undo step taken from the main menu or its keys.
        std::function<void()> AfterUndo;
        // The window's mirror buttons start and end a mirror edit.
        std::function<void()> BeginMirror;
        std::function<bool()> FinishMirror;
        // Edit > Cut, Copy and Paste (0, 1, 2) on the vector objects.
        std::function<void(int command)> Clipboard;
        // Whether Cut and Copy find objects to take.
        std::function<bool()> CanCopy;
        // Takes back the objects that float (a move puts them back).
        std::function<void()> DiscardFloating;
        // Before a save of the bound window (TVectorHook::SettleForSave).
        std::function<bool(bool autosave)> SettleForSave;
    };
    // Opening and closing the window switches the overview between live
    // objects and the cached overlay, which is made afresh.
    void SetToolLink(const ToolLink* link)
    {
        tool_ = link;
        RebuildOverlay();
    }

    TMainImageForm* BoundForm() const { return form_; }
    // The window's vector undo, made on first use.
    VQVectorUndo& UndoOf(TMainImageForm& form);
    // The key of the window's current layer (0 without an image).
    static int32_t LayerKeyOf(const TMainImageForm& form);
    // The view mapping of the window, for a dc whose (0, 0) is view pixel
    // (px, py).
    static TVecPaintSettings ViewSettings(const TMainImageForm& form, int px, int py);
    // One step back or forward; false when there is none.
    bool UndoVector(TMainImageForm& form, bool redo);

    // TVectorHook
    bool ToolWindowExists() override { return tool_ != nullptr; }
    void ResetVectorState() override;
    bool ApplyVectorsToImage() override;
    bool SelectionBlocksMirrorAxis(TMainImageForm* form) override;
    void AttachImageForm(TMainImageForm* form) override;
    void ResetImageState(TMainImageForm* form) override;
    void FreeDocumentVectors(TMainImageForm* form) override;
    void DiscardFloatingObjects() override;
    bool SettleForSave(TMainImageForm* form, bool autosave) override;
    bool HasDrawableObjects(TMainImageForm* form) override;
    void DrawObjectsGdi(HDC dc, int px, int py, int vw, int vh, TMainImageForm* form) override;
    void DrawObjectsGdiPlus(HDC dc, int px, int py, int vw, int vh, TMainImageForm* form) override;
    void RasterizeToTile(TMainImageForm* form, HDC dc, int left, int top, bool last) override;
    void RasterizeMaskToTile(TMainImageForm* form, HDC dc, int left, int top) override;
    void DrawObjectsToRect(TMainImageForm* form, HDC dc, const TileRect& source) override;
    void DrawObjectsToOverlay(HDC dc, int x, int y, int width, int height) override;
    void PaintOverlay(HDC dc, int x, int y, int width, int height) override;
    void RebuildOverlay() override;
    void SetOverlayPaletteEntry(int index, const uint32_t* quads) override;
    bool VectorUndoStep(TMainImageForm* form, bool redo) override;
    VQVectorUndo* DocumentUndo(TMainImageForm* form) override { return form ? &UndoOf(*form) : nullptr; }
    uint64_t VectorUndoSerial(TMainImageForm* form) override;
    bool StepVectorBundle(TMainImageForm* form, uint64_t serial, bool redo) override;
    int VectorUndoState(TMainImageForm* form) override;
    bool VectorClipboard(TMainImageForm* form, int command) override;
    int VectorCopyState(TMainImageForm* form) override;

    // TVectorUndoHost
    int32_t CurrentLayerKey() override { return form_ ? LayerKeyOf(*form_) : 0; }
    int32_t CaretIndex() override { return Text.CaretIndex; }
    void EditText(int32_t index, int32_t caret) override;
    void SetTextEditing(bool on) override;
    void LayoutTextOnPath(TVecData& text) override;
    void ClearTextUndoRecorded() override { Text.TextUndoRecorded = false; }

    // The rotation preview (drawn while the document's RotatePreviewOn is
    // set): the selection turned by RotateAngle (radians) about the centre
    // of RotateBox (document pixels).
    QRectF RotateBox;
    double RotateAngle = 0;
    // The scale preview (drawn while the document's ScalingSelection is
    // set): the selection scaled about the frame's top-left corner.
    TScaleDrag ScaleDrag;
    // The bitmap placement preview (while BitmapPlaceOn is set and
    // BitmapPlaceMode is not 0).
    QImage PreviewBitmap;

    // The text being edited on the bound window: caret, selection, text
    // clipboard. TextToolDown while the tool window's Text Edit tool is on.
    TTextEditor Text;
    bool TextToolDown = false;
    bool TextEditDown() override { return tool_ && TextToolDown; }
    bool TextEditing() override { return Text.TextEditing; }
    // The caret again after the bound window zoomed or scrolled.
    void UpdateTextCaret() override;
    // The editor on the bound window's objects, undo and view.
    void BindTextEditor();

    // The curve fitter of free drawing: the tool window's tolerance edit
    // sets its tolerance.
    BezierCurveApproximator Approximator;
    // The colour paths are edited in: the selection outline, its handles and
    // the handle lines of a curve being drawn (COLORREF); the tool window's
    // path-colour dialog chooses it.
    uint32_t PathColor = VecSelectionColor;
    QColor PathQColor() const { return SelectionColorOf(PathColor); }

private:
    void drawObjects(HDC dc, int px, int py, TMainImageForm* form, bool speed);
    // The rotation and bitmap placement previews of the window's state.
    void drawRotatePreview(QPainter& painter, TMainImageForm& form, const TVecPaintSettings& settings);
    void drawPlacePreview(QPainter& painter, TMainImageForm& form, const TVecPaintSettings& settings);
    // The overview of the active document window, its palette as it is now
    // read into palette; false without one.
    static bool overviewScene(TOverviewScene& scene, std::array<kit::RgbQuad, 256>& palette);

    TMainImageForm* form_ = nullptr;
    const ToolLink* tool_ = nullptr;
    // A tile of the current rasterise run could not be drawn: the objects
    // stay in the list at its last tile.
    bool tileFailed_ = false;
    TVecOverlay overlay_;
};

// The engine of the program; none until InstallVecDraw.
extern TVecDraw* VecDraw;
void InstallVecDraw();
