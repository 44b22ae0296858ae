// The document window: one per open design. It owns everything of the
// design (the layered view with its layers, the palette, the image history,
// the work area, the vector lists, the repeat state, the 3D data) and the
// window's view state, and every tool works on the design through the
// active window, MainImageForm.
//
// The class spans a few units by concern:
//   MainImage.cpp        construction, creation, activation, close, caption
//   MainImageCanvas.cpp  new canvas set-up, opening, canvas geometry
//   MainImageStroke.cpp  pen segments, span writers, canvas mouse input
//   MainImageUndo.cpp    history steps, refreshes, repeat redraw, colours
//   MainImageZoom.cpp    view buttons, scrolling, keyboard zoom, fitting, timers
//   MainImageReflection.cpp      the mirror run and the mirrored view's paints
//   MainImagePendingPaste.cpp    the floating piece waiting to be placed (tool 24)
//
// Windows above the viewer are reached through MainImageHooks.h.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "imaging/DocumentHost.h"
#include "imaging/LumoraBitmap.h"
#include "imaging/TileRect.h"
#include "viewer/ToolPiece.h"
#include "vector/VecData.h"
#include "vector/VecDocumentState.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QColorDialog;
class QLabel;
class QMenu;
class QAction;
class QScrollBar;
class QTimer;
class QToolButton;
class TCaptureData;
class TCanvasHookTakers;
class TChoiceColor;
class TData3D;
class TN3D;
class TPalette;
class TReflection;
class TSarvikBitmap;
class TUndo;
class TUnionBitmap;
class QMimeData;
class QImage;
class VQLayerImage;
class VQRuler2D;
class VQVectorUndo;
class VQWorkArea;
struct TDesignDocument;
class TExportVectors;
struct TPenOutline;

// A segment of the line and polyline trackers, bitmap pixels.
struct LineListData {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// The span writers' signature: (x, y, length, value).
using TPenSpanEvent = std::function<void(int32_t x, int32_t y, int32_t length, uint32_t value)>;
// A tool's mouse closure on the canvas: (button, keyboard modifiers, bitmap x, y).
using TCanvasMouseEvent = std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

// What the close query asks of the Save dialog: it starts in folder with
// the filter and the default extension; a confirmed choice fills path.
struct TSaveDialogRequest {
    QString Folder;
    QString Filter;
    QString DefaultExtension;
    QString FileName;  // the name proposed
    QString Path;  // the chosen file, set when confirmed
};
// Shows the Save dialog; false when the user cancelled. Tests replace it; an
// empty handler restores the program's own dialog. Returns the one in place.
using TSaveDialogHandler = std::function<bool(TSaveDialogRequest&)>;
TSaveDialogHandler SetSaveDialogHandler(TSaveDialogHandler handler);

// Resolutions a design may have, in dots per inch: any a file or scan
// brings (scans of 1200 and 2400 are common). Only the dialogs where one is
// typed hold it to 50..1000.
constexpr int MinCanvasDPI = 1;
constexpr int MaxCanvasDPI = 65535;
constexpr bool CanvasDPIAllowed(int dpi)
{
    return dpi >= MinCanvasDPI && dpi <= MaxCanvasDPI;
}

class TMainImageForm : public QWidget, public IDocumentHost {
    Q_OBJECT
public:
    explicit TMainImageForm(QWidget* owner = nullptr);
    ~TMainImageForm() override;

    // The strips beside and below the image: PanelVert and PanelHorz with the
    // one-pixel gap before each.
    static constexpr int StripWidth = 24;

    // ---- life (MainImage.cpp) ------------------------------------------------------
    // Makes the work area and the palette and makes this window the active
    // one. False when either cannot be made (both stay none then).
    bool FormCreate();
    // This window becomes the active document. The frame calls it when the
    // window's sub window becomes the active one.
    void FormActivate();
    // The tool palette's buttons for this design, when it is the active one.
    void UpdateToolButtonStates();
    // Runs on a close request: false keeps the window open.
    bool FormCloseQuery();
    // The close question of a modified design, saving it on Yes: false when
    // the user cancels or the save fails. An answer holds for the close under
    // way (SaveAnswered), so the frame can ask about every design before it
    // closes any; the frame clears it when the close does not happen.
    bool AskToSave();
    bool SaveAnswered = false;
    void FormClose();
    void FormResize();
    void UpdateCaption();
    void UpdateStatusSize();
    void SetProtect(bool on);
    void ApplyProtect();
    void SetMaskAvailable(bool on);
    bool AllocPenEdge(int32_t n);
    void FreePenEdge();
    void SetUnit(uint8_t unit);
    static QString UnitToText(int unit);
    QString GetUnitText() const { return UnitToText(UnitType); }
    // With a screen point the view keeps the bitmap point under it in place.
    void SetZoom(int zoomIn, int zoomOut, const QPoint* screenPoint = nullptr);
    void ShowZoomText();
    // One step up / down the zoom table (1/16 .. 16); nothing at its ends or
    // for a pair that is not in it.
    void sbZoomInClick();
    void sbZoomOutClick();
    // The place of the view's zoom pair in the table, -1 when not in it.
    int ZoomStep() const;
    void ApplyFont();

    // ---- canvas set-up and geometry (MainImageCanvas.cpp) --------------------------
    // 0, or 0x40000010 on failure. A size record without a resolution (0)
    // takes 160.
    TMessageCode InitForm(CanvasSizeInfo& size, int bitsPerPixel);
    TMessageCode OpenFile(const QString& folder, const QString& name, uint8_t fileType, uint16_t bitsPerPixel);
    // Loads a design by file type (27: by the name's extension) into this
    // new window and sets it up; with convert the window takes the name
    // with ".vaz" / ".tfc". 0 or the loader's code; shows nothing.
    TMessageCode LoadByType(const QString& folder, const QString& name, uint8_t fileType, uint16_t bitsPerPixel,
        bool convert);
    // A raster library item read into this new window's tiles at the depth
    // asked for; the window is named as a new design. 0 or the loader's code.
    TMessageCode LoadLibraryItem(const QString& path, uint16_t bitsPerPixel);
    void SetImagePalette(RGBQUAD* buffer, bool shift);
    // Throws Exception with code 0x40000010 when line access cannot begin.
    void findUsedColor(bool shift);
    // A size record without a resolution (0) takes 160. False, with nothing
    // shown, when the image cannot be held: the caller reports it once.
    bool ResizePattern(CanvasSizeInfo& size, int bitsPerPixel, bool keep);
    // The new canvas's background, band by band with the status bar's progress.
    void fillWithProgress(TUnionBitmap& image, uint32_t colour);
    // Does nothing for a resolution outside 1..65535 or an impossible size.
    void ResizeCanvas(int dpi, int32_t width, int32_t height);
    // A read that takes a stored size passes the stored resolution (0 keeps
    // the design's) and asks for the palette to ride in the same step, as it
    // is about to change it. True when the newest history step gives back
    // what was there before (a 3D design drops its history instead).
    bool EnlargeCanvas(int32_t width, int32_t height, uint16_t dpi = 0, bool withPalette = false);
    void FitToMainWindow();
    // Rebuilds the overview bitmap at the fitting zoom, then the scroll range,
    // the pen edges and the size text.
    virtual void InitFullView();
    void ExitBackGround();
    void CancelMouseAction();
    // The background colour of new content at a depth: palette index 1 on
    // 8 bits, the colour of entry 1 on 24.
    uint32_t BackgroundColorFor(int bitsPerPixel) const;
    // The design record the file code reads and writes, filled from the
    // window / taken back into it.
    TDesignDocument& DesignRecord();
    void TakeDesignRecord();
    // A write that took the design record is over (or given up): the active
    // tool may show again what it took off the design for the write.
    void DesignWritten();
    // Runs write with the layers holding the design as the end of the
    // repeat leaves it (the bitmaps set aside at its start, the unit at
    // its home), then gives the repeat view back; without a repeat, plainly.
    // Either way the active tool hears that the write is over.
    void WithDesignAfterRepeat(const std::function<void()>& write);
    // Where the end of the repeat puts the unit back.
    QPoint RepeatUnitHome() const;
    // From the unit's place on the repeat window to its home.
    QPoint RepeatUnitShift() const;
    // While the repeat runs the repeat layer's objects stand on the repeat
    // window as its pixels do: moved there as it starts and home as it
    // ends, with no undo step. The vector history keeps to the frame of the
    // objects as the image history does: a start frees the steps to redo and
    // holds the earlier steps until the end, which frees the repeat's steps.
    void RepeatObjectsOntoWindow();
    void RepeatObjectsHome();
    // While the repeat copies stand the canvas keeps its size: the copies
    // and the layers set aside at the repeat's start are of this size, so a
    // resized canvas could neither be undone nor be given back at the end.
    // Resize and Enlarge Canvas, their menu items and keys ask here.
    bool CanvasSizeHeld() const { return IsRepeat != 0; }
    // The layer being edited is the one that repeats: what is written into
    // it is carried over the unit and its copies (DrawRepeat).
    bool RepeatOnCurrentLayer() const { return IsRepeat && CurrentLayerNo == RepeatLayerNo; }

    // ---- pictures (MainImageExport.cpp) ---------------------------------------------
    // The JPEG picture of the design beside a saved design: the work area's
    // rectangle (or the whole design), layers composed, vector objects drawn
    // without anti-aliasing, in full colour at the design's resolution. 0,
    // or the code of the failure (written to the error log, shown nowhere).
    TMessageCode AdditionalSaveJpg(const QString& path);

    // ---- strokes (MainImageStroke.cpp) -------------------------------------------------
    void MirrorSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);
    void DrawPen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);
    // Widens row y of the outline to a .. b; with tangent set, a point nearer
    // the tangent target moves the side edge there.
    void UpdatePenEdge(TPenOutline& outline, int32_t y, int32_t a, int32_t b, bool tangent);
    void PenSpanOut(int32_t x, int32_t y, int32_t length, uint32_t value);
    // Holds the line access the span writers use across many PenSpanOut
    // calls (a pen that writes its own runs); false when it cannot be had.
    bool BeginPenSpans();
    void EndPenSpans();
    void UpdatePenOptions();
    void SetHLine8(int32_t x, int32_t y, int32_t length, uint32_t value);
    void SetHLine8Select(int32_t x, int32_t y, int32_t length, uint32_t value);
    void SetHLine24(int32_t x, int32_t y, int32_t length, uint32_t value);
    void SetHLineMask8(int32_t x, int32_t y, int32_t length, uint32_t value);
    void SetHLineMask1(int32_t x, int32_t y, int32_t length, uint32_t value);
    void ClearHLineMask1(int32_t x, int32_t y, int32_t length, uint32_t value);

    // ---- history and refresh (MainImageUndo.cpp) ------------------------------------
    // Records one history step of a kind over a rectangle (left, top, right,
    // bottom, right and bottom excluded) / over the whole current image.
    bool SaveUndo(THistoryKind kind, const TileRect& rect) override;
    bool SaveUndoAll(THistoryKind kind) override;
    // Sets every layer aside (with the view mask when asked) as one history
    // step and leaves copies of them to the command that follows: one undo
    // gives the layers back as they were, the canvas size with them, and the
    // steps before it stay. False when the copies could not be made; nothing
    // is recorded then. With the palette, the design's palette is exchanged
    // with the layers too.
    bool SaveLayerSetUndo(bool withViewMask, bool withPalette = false);
    // Records the layers' order, names and visibility, which layer is current
    // and the repeat's layer, as one history step, before a command that
    // adds, moves, shows, hides or renames layers: one undo gives that
    // arrangement back (an added layer is kept aside for the redo). No
    // pixels are copied. When it cannot be recorded, the change that follows
    // is marked all the same, and false comes back.
    bool SaveLayerOrderUndo();
    // The palette given in place of the design's, as one history step (a
    // palette the design cannot record is marked all the same), shown on the
    // layers. False without a palette.
    bool TakePalette(const TPalette& palette);
    // Takes back the newest step of a command that changed nothing after all
    // or failed, and the modified mark with it.
    void CancelNewestStep() override;
    // The work files behind the design's layers (the page file and the undo
    // copies in the temporary folder) failed to write or read back since the
    // last call: tells the designer once, and clears the failure. False when
    // nothing failed.
    bool ReportWorkFileError();
    void RefreshViews(bool withPalette) override;
    // One step back / forward through the history, then the refresh. (The
    // history itself is the field Undo, hence the names.)
    bool UndoStep();
    bool RedoStep();
    // Whether UndoStep / RedoStep would take a step now. A mirror run keeps
    // the steps made before it: undo stops at the level the run started at
    // and redo waits below it. Every road to the history (Edit menu, keys,
    // the palette's popup, the undo window) asks here.
    bool CanUndoStep() const;
    bool CanRedoStep() const;
    // The history step of that serial also took vector objects away (the
    // vector undo bundle of that serial): undoing or redoing the step does
    // the same to the bundle, so the command stays one step.
    void LinkVectorBundle(uint64_t historySerial, uint64_t bundleSerial);
    // A history step that carries the newest vector undo bundle, which a
    // command outside the vector tool just made (the image vectorizer's
    // objects): Ctrl+Z then takes the command back. Nothing when that bundle
    // has a step already.
    bool SaveVectorBundleStep();
    // true: a change no history step holds; the design stays marked until it
    // is saved. false: the design is as saved, at the history's present state.
    void SetModified(bool modified);
    // The mark as the history now stands: the design is unchanged when the
    // history is back at the state that was saved and nothing outside the
    // history changed since.
    void FollowHistoryMark();
    virtual void RefreshBackGround();
    void CloseToolAndRefreshBackGround();
    void DrawRepeat(bool mask, bool repaint, bool propagate);
    TileRect GetRepeatUpdateRect(const TileRect& rect) const;
    void UpdateScrollRange();
    // The design palette as it is now, as 32-bit colours (a colour table
    // for 8-bit bitmaps, the colours a vector colour is matched against).
    // Read at every call: the window keeps no copy that a palette change,
    // undo or redo could leave behind.
    std::array<RGBQUAD, 256> RGBQuads() const;
    void ApplyPaletteToLayers();
    void ChangeUseColor();
    bool ReplaceIndexZero();
    // -1 when no entry can stand for black without repainting one in use.
    int FindBlackIndex();
    void SetSavedUseColor(int value) { SavedUseColor = value; }
    bool CollectUsedColors(TChoiceColor& list);
    bool CollectMaskedColors(TChoiceColor& list, int* indexMap = nullptr);
    bool CollectComposedColors(TChoiceColor& list);
    bool CollectComposedMaskedColors(TChoiceColor& list);
    void UpdatePenManager();
    void ClearWorkArea(bool history);
    virtual void EnableTools(bool full);
    void EnableViewControls(bool enabled);
    void SetMaskShow(bool show);
    virtual void CloseAutoRepView();
    void BeforeZoomChange();
    // ---- view buttons, scrolling, keyboard zoom and timers (MainImageZoom.cpp) ----------
    void sbGridClick();
    void sbSnapGridClick() { sbGridClick(); }
    void sbRulerClick();
    // The protection, mask area and mask show buttons share this handler.
    void sbProtectClick(QObject* sender);
    void sbMaskAreaClick();
    void sbMaskShowClick();
    void sbCrossLineClick();
    void sbAutoRepViewClick();
    void sbUnitClick();
    void sbHorzScroll();
    void sbVertScroll();
    void iMainImagePositionChange();
    // The guide lines on / off, as by the "Visible" item of the index menu.
    void Visible1Click();
    // Zoom codes are in * 100 + out (302 is 3/2, 112 is 1/12).
    // The code of the next step in (or out) from a pair for the zoom keys,
    // 0 for none.
    static int KeyZoomStep(int zoomIn, int zoomOut, bool in);
    // The fit-table code for a view of viewWidth x viewHeight over an image
    // of imageWidth x imageHeight; 101 for an empty image or view.
    static int FitZoomCode(int viewWidth, int viewHeight, int imageWidth, int imageHeight);
    // 65 ("A") zooms one step in about the mouse, 83 ("S") one step out.
    void ZoomByKey(int key);
    void ZoomAt(int code);
    void FullFittingImage();
    void tmVectorMoveDrawTimer();
    void FormMouseWheel(int delta);
    // The position text for StatusPos in the window's unit.
    QString CursorPositionText() const;
    void ShowCursorPosition();
    // The frame's one-second tick: the work area's outline marches one phase.
    void UpdateWorkAreaOutline();
    // The frame's autosave tick: names a new design once through the Save
    // dialog, then writes the design in place.
    void AutoSave();
    // A key pressed on the canvas (a Qt key code) goes to the tool palette.
    void CanvasKeyDown(int key, Qt::KeyboardModifiers shift);
    void ReadMaxUndo();
    // The image history's depth from the user's settings; a later close
    // writes it back only when the undo window changed it meanwhile.
    void ReadUndoDepth();
    void RefreshTextEditBox();
    bool IsTextEditActive() const;
    // A button pressed on the design and not let go yet: a stroke or drag
    // is under way.
    bool ButtonHeldOnCanvas() const { return buttonsHeld_ != Qt::NoButton; }
    // ---- trackers and overlays (MainImageTrackers.cpp) ----------------------------------
    // Inverted-pixel drawings over the view: drawing one twice restores it.
    // Adds one segment of a batch of n; n = 0 hides the segments.
    void SetLineTracker(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n);
    // Mode 0 hides and sets the anchor, -1 / -2 append a segment from the
    // anchor, a positive n cuts back to n segments.
    void SetPolylineTracker(const QPoint& point, int mode);
    void SetRectTracker(const TileRect& rect, bool show);
    void SetEllipseTracker(const TileRect& rect, bool show);
    void SetArcTracker(int32_t centreX, int32_t centreY, double radius, double radius2, double start, double end,
        bool fan, bool radials, bool show);
    int GetTrackerCount() const { return int(TrackerPoints.size()); }
    void ClearTrackers(bool repaint);
    void ClearRectTracker();
    void DrawCrossLine(HDC dc, int x, int y);
    // A tool's cross lines through view points, drawn inverted over the view
    // on every paint: one at a point already drawn takes that one away. They
    // are view pixels: a scroll, a zoom or the cross line turned off drops
    // them.
    void XorCrossLine(int x, int y);
    void ClearCrossLines();
    const std::vector<QPoint>& CrossLines();
    // The view's direct paint: the guides, the zoom overlay, the tracker and
    // the mirror axis, in this order, each when assigned.
    void PaintOverlays(HDC dc);
    // The view's vector paint. Negative px and py carry the complements of
    // the overview pixel at the dc's origin (an overview picture); else
    // (px, py) is the control pixel at the dc's origin.
    void PaintVectorLayer(HDC dc, int px, int py, int vw, int vh);
    // The repeat unit's frame, for the auto repeat tool to install as the
    // view's range paint; (x, y) is the control pixel at the dc's origin.
    void PaintRepeatUnit(HDC dc, int x, int y);
    // Puts the window's own direct and vector painters on its view.
    void InstallViewPainters();
    void PaintPenCursor(HDC dc, int x, int y);
    void PaintGuides(HDC dc);
    void PaintMirrorAxis(HDC dc);
    // The ruler's mouse press, in ruler pixels.
    void RulerMouseDown(Qt::MouseButton button, int x, int y);
    // While a guide is placed the ruler keeps the mouse: the guide follows
    // it over the view and is left where the button is let go.
    void RulerMouseMove(int x, int y);
    void RulerMouseUp(Qt::MouseButton button, int x, int y);
    void N1Click();
    void N2Click();
    void IndexLock1Click();
    void sbVerticalClick();
    void sbHorizontalClick();
    void sbLockClick();
    // The mirror-axis buttons' states: 0 off, 1 on, 2 the other axis is on.
    static int ButtonTag(const QToolButton* button);

    // ---- mirror drawing (MainImageReflection.cpp) ---------------------------------------
    // A mirror run on a rectangle of the current layer (image pixels): the
    // work area goes and the view shows the working half beside its live
    // mirror. False, after the message, when the reflection cannot be made.
    bool InitReflection(int axis, bool getImage, const TileRect& rect, int type, int side);
    bool CreateReflection(int axis, bool getImage, const TileRect& rect, int type, int side);
    void FreeReflection();
    enum class TReflectionApply { Nothing, IntoImage, Floating, Failed };
    // The mirror written into the design (one history step) when the mirror
    // area lies inside it; otherwise, when floating is allowed (the dialog
    // exists), built as a floating piece for the pending paste (tool 24).
    TReflectionApply ApplyReflection(bool floating);
    // The rectangle's pixels (and layer mask) as they were at the start.
    void RestoreReflectionArea();
    void ExitReflection();
    // The view's three mirror paints.
    void PaintReflection(TSarvikBitmap* screen, int x, int y, double zoom);
    void PaintReflectionRect(HDC dc, const QRect& view, double zoom);
    void PaintReflectionAxis(HDC dc, const QRect& range, int x, int y, double zoom);
    // ---- pending paste (MainImagePendingPaste.cpp) -------------------------------------
    // While tool 24 is active the view's floating piece waits: the left
    // button drags it, Enter places its opaque pixels into the current layer
    // (inside the history step its making opened), Esc discards it. A tool's
    // piece follows the pointer instead and is placed where the left button
    // goes down, keeping the protected colours while protect mode is on.
    bool PendingPasteShown() const;
    bool PlacePendingPaste();
    void DiscardPendingPaste();

    // ---- cut, copy, paste and capture (MainImageClipboard.cpp) -----------------------------
    // Cut and copy take the work area (or the whole current layer) to the
    // clipboard; a cut leaves the background behind in one history step.
    // Paste queues VQMEditPaste, which runs with the tool id that was active.
    void EditCut();
    void EditCopy();
    void EditPaste();
    void VQMEditPaste(int toolId);
    // The pending paste of a picture instead of the clipboard (a library
    // piece): 0, or the code the caller shows; nothing changes on failure.
    TMessageCode PastePicture(const QImage& picture);
    // The pending paste of an 8-bit piece whose indices are the design's own
    // (a jacquard file's picture read with its palette): every pixel placed as
    // it is, no colour added. 0, or the code the caller shows.
    TMessageCode PastePiece(std::unique_ptr<TUnionBitmap> piece);
    // A piece a tool made as the pending paste that follows the pointer, in
    // a history step of its own that also takes back the colours it brings:
    // 0, or 0x40000010 (nothing changes).
    TMessageCode FloatPiece(TToolPiece piece);
    // The block (and, with a work area, the picture) onto the clipboard: 0,
    // or the code of the failure.
    TMessageCode SaveToClipboard();
    // A copy of the work-area piece and its mask; none without a work area
    // or when the copies cannot be made.
    std::unique_ptr<TCaptureData> CaptureWorkArea(uint8_t kind);
    // A full-colour copy of bitmap with a mask that places every pixel.
    static std::unique_ptr<TCaptureData> CaptureBitmap(TUnionBitmap& bitmap);

    // ---- overlap blending (MainImageFloat.cpp) -------------------------------------------
    // The blend table of one pass, zeroed; false when memory is short.
    bool CreateOverlapTable();
    void FreeOverlapTable();
    // The colour of c1 (below) overlapped by c2 (above) at the overview's
    // overlap level: a palette index on 8 bits, made as a new entry after the
    // use colour when the pair is new; 255 when no entry is left. A colour
    // 0x00BBGGRR on 24 bits.
    uint32_t GetOverlapColor(uint32_t c1, uint32_t c2);
    static constexpr int OverlapTableSide = 252;
    // The index a 256-colour design shows where a piece's index above lies
    // over below in the overlap mode: the background (0, 1) takes the piece,
    // index 0 of the piece or the same index keeps the layer, any other pair
    // its blend entry. False, with made untouched, when the palette has no
    // entry left for a new pair: the caller then refuses the whole operation.
    bool OverlapIndex(uint8_t below, uint8_t above, uint8_t& made);
    // Re-blends FloatImage over FloatRect into the current layer from the
    // layer as it was before its newest history step; the masked form also
    // keeps where the layer's mask is set. Both refresh the views.
    void DrawOverlap();
    void DrawOverlapMasked();
    void RedrawOverlap();

    // The reproportion tool reads it: the cross line button is down.
    bool CrossLineMode = false;

    // ---- IDocumentHost -------------------------------------------------------------
    TPalette* DocumentPalette() const override { return Palette.get(); }
    ILayeredImage* DocumentLayers() const override;
    TUndo* DocumentHistory() const override { return Undo.get(); }
    bool RepeatViewShown() const override { return IsRepeat; }
    // Closes the repeat preview (raising its button), puts the layer images
    // back from the auto-repeat copies, rebuilds the full view and the tool
    // set, and drops the repeat unit's frame.
    void LeaveRepeatView() override;
    void LayerSelected(int index) override;

    // ---- canvas input -------------------------------------------------------------------
    // Closures a tool installs for the mouse on the canvas, in bitmap pixels.
    // Without them and without an active tool the canvas paints with the pen.
    TCanvasMouseEvent OnCanvasMouseDown;
    TCanvasMouseEvent OnCanvasMouseMove;
    TCanvasMouseEvent OnCanvasMouseUp;
    // A double click (its second press); without it the press is dropped.
    TCanvasMouseEvent OnCanvasDoubleClick;
    // Who holds these closures and the view's paint hook, in the order they
    // were taken (viewer/CanvasHookTakers.h).
    std::shared_ptr<TCanvasHookTakers> HookTakers;
    // The id of a tool that recolours under pen strokes, 0 none: while that
    // tool is the active one the canvas strokes with the current pen into
    // the span writer the tool installed (OnPenSpan), one history step a
    // stroke.
    int PenStrokesTool = 0;
    // The control point of the view as a bitmap point.
    QPoint CanvasToBitmap(const QPoint& control) const;

    // ---- controls -------------------------------------------------------------------------
    VQRuler2D* Ruler = nullptr;
    QWidget* Panel = nullptr;
    // The layered view of the design.
    VQLayerImage* iMainImage = nullptr;
    QLabel* TempLabel = nullptr;
    QWidget* PanelVert = nullptr;
    QToolButton* sbSnapGrid = nullptr;
    QToolButton* sbGrid = nullptr;
    QToolButton* sbZoomIn = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QToolButton* sbRuler = nullptr;
    QToolButton* sbProtect = nullptr;
    QToolButton* sbMaskArea = nullptr;
    QToolButton* sbMaskShow = nullptr;
    QToolButton* sbAutoRepView = nullptr;
    QToolButton* sbCrossLine = nullptr;
    QToolButton* sbVertical = nullptr;
    QToolButton* sbHorizontal = nullptr;
    QToolButton* sbLock = nullptr;
    QScrollBar* sbVert = nullptr;
    QWidget* PanelHorz = nullptr;
    QToolButton* sbUnit = nullptr;
    QScrollBar* sbHorz = nullptr;
    QMenu* PopupIndex = nullptr;
    QAction* N1 = nullptr;
    QAction* Visible1 = nullptr;
    QAction* N2 = nullptr;
    QAction* IndexLock1 = nullptr;
    QColorDialog* ColorIndex = nullptr;  // made when first shown
    QTimer* AutoSavebackup = nullptr;
    QTimer* tmVectorMoveDraw = nullptr;

    // ---- fields, in the order of the data model ---------------------------------------
    bool InCloseQuery = false;
    // Tracker geometry.
    TileRect TrackerRect;  // view pixels
    int32_t TrackerLineCount = 0;
    QPoint ArcCentre;
    double ArcRadius2 = 0;
    double ArcRadius = 0;
    double ArcStart = 0;
    double ArcEnd = 0;
    bool ArcRadials = false;
    bool ArcFan = true;
    std::vector<LineListData> TrackerPoints;
    // The tool's cross lines and the view's zoom and scroll they were drawn at.
    std::vector<QPoint> CrossLinePoints;
    std::array<int, 4> CrossLineView {};
    // The vector objects (held with the design record, which reads and
    // writes them), their undo (made and freed by the vector engine,
    // TVectorHook) and the window's vector state.
    TVecList& VectorObjects();
    VQVectorUndo* VectorUndo = nullptr;
    TVecDocumentState VectorState;
    // The vector tool's text panel as this design last left it (item
    // indexes of its boxes; -1: none kept).
    int32_t TextFontIndex = -1;
    int32_t TextStyleIndex = -1;
    int32_t TextSizeIndex = -1;
    int32_t TextWidthGapIndex = -1;
    int32_t TextHeightGapIndex = -1;
    TStringTable StringTable;  // section "MainImage"
    bool MaskArea = false;
    QPoint CursorPos;
    QPoint StatusPos;  // the last pointer position over the view, bitmap pixels
    // The two pen-edge arrays in one block: PenEdgeLeft is its first
    // PenEdgeCount ints, PenEdgeRight the next.
    std::unique_ptr<int32_t[]> PenEdgeMemory;
    int32_t* PenEdgeLeft = nullptr;
    int32_t* PenEdgeRight = nullptr;
    int32_t PenEdgeCount = 0;
    bool LastWindowClosing = false;
    int32_t PasteStamp = 0;
    int32_t PasteColorBase = 0;
    std::vector<uint8_t> OverlapTable;
    // Rectangle tracker state.
    bool RectTrackerShown = false;
    TileRect RectTrackerRect;  // bitmap pixels
    bool Created = false;
    bool SavedUnderName = false;  // a save wrote the whole design under its name
    // Ruler guide state.
    std::array<int32_t, 20> GuideX {};
    std::array<int32_t, 20> GuideY {};
    int32_t GuideXCount = 0;
    int32_t GuideYCount = 0;
    bool GuideDragX = false;
    bool GuideDragY = false;
    QPoint GuideDragPosition;
    QPoint GuideDragStart;
    bool RulerDrag = false;
    uint32_t IndexColor = 0;
    TPenSpanEvent OnPenSpan;
    int32_t SavedUseColor = 0;
    int32_t GdiplusToken = 0;  // no graphics library session to keep here
    bool Modified = false;
    // Counts the design's changes (each step saved for undo).
    uint64_t ChangeCount = 0;
    std::unique_ptr<TUndo> Undo;
    std::unique_ptr<TUnionBitmap> PasteImage;
    std::unique_ptr<TUnionBitmap> PasteMask;
    int32_t GridState = 0;
    uint8_t FileType = 0;
    TN3D* N3D = nullptr;  // owned; freed through the 3D hook
    int32_t CanvasNo = 0;
    // The number in the default name of a new design ("Noname3.vaz"): new
    // designs count from 1 in the order they are made; 0 for a design read
    // from a file.
    int32_t NonameNo = 0;
    QString FileDir;  // folder of the design file
    QString FileName;  // name and extension, without folder
    CanvasSizeInfo CanvasSize;
    uint8_t UnitType = 0;
    std::unique_ptr<VQWorkArea> WorkArea;
    uint8_t PenMaskValue = 15;
    int32_t NextLayerNo = 1;
    // Repeat state, written by the auto repeat tool: mode 0 normal, 1 half
    // drop vertical, 2 half drop horizontal; the unit (right and bottom
    // excluded) with its size and parities; the drops (0 .. side - 1); the
    // image size before the repeat; the layer that repeats (1-based).
    int8_t RepeatMode = 0;
    TileRect RepeatRect;
    int32_t RepeatWidth = 0;
    int32_t RepeatHeight = 0;
    uint8_t IsRepeat = 0;
    int32_t HorzDrop = 0;
    int32_t VertDrop = 0;
    uint8_t RepeatLayerMasks = 0;
    uint8_t WidthOdd = 0;
    uint8_t HeightOdd = 0;
    int32_t PreRepeatWidth = 0;
    int32_t PreRepeatHeight = 0;
    int32_t RepeatLayerNo = 1;
    // The selection taken as the unit, put back when the repeat stops.
    QRegion PreRepeatSelection;
    bool SavingOnClose = false;
    int32_t CurrentLayerNo = 1;
    bool PrintFlag = false;
    bool Protect = false;
    bool TempLabelShown = false;
    std::unique_ptr<TUnionBitmap> FloatImage;
    std::unique_ptr<TUnionBitmap> FloatMask;
    TileRect FloatRect;
    uint8_t FloatUseColor = 0;
    // The vector overlay bitmaps, kept by the vector tool window.
    std::unique_ptr<TUnionBitmap> VectorOverlayColor;
    std::unique_ptr<TUnionBitmap> VectorOverlayMask;
    bool VectorMode = false;
    // Mirror axis state.
    int32_t MirrorAxisMode = 0;
    int32_t MirrorAxisX = -1;
    int32_t MirrorAxisY = -1;
    bool MirrorAxisOn = false;
    bool MirrorAxisLock = false;
    bool MirrorAxisFirst = true;
    TReflection* Reflection = nullptr;  // owned; made and freed through the reflection hook
    QPoint ReflectionOrigin;  // half the floating mirror piece's size
    TileRect ReflectionRect;  // the rectangle the mirror run started on
    TData3D* Data3D = nullptr;  // owned; freed through the 3D hook
    std::unique_ptr<TPalette> Palette;
    std::array<int32_t, 5> VectorListIndex { -1, -1, -1, -1, -1 };
    bool QuickDraw = false;
    // Vector state block, kept by the vector engine and tool window.
    uint8_t VectorNoAntiAlias = 0;
    int32_t VectorIdBase = 0;

    // The repeat the view's auto-repeat copies belong to, counted from 1.
    int32_t AutoRepeatIndex = 0;
    // Regions loaded from region files add to the selection instead of
    // replacing it.
    bool SelectionAddMode = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    // The wheel over any part of the window scrolls the design, through the
    // frame's wheel handling when there is a frame.
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The key of the layer that repeats; 0 without one.
    int32_t repeatLayerKey() const;
    void shiftRepeatObjects(QPoint by);
    int undoDepthRead_ = 0;  // the history depth as last read from the settings
    void buildControls();
    // The 1-bit view mask's span set or cleared (the mask pen's writers).
    void writeViewMaskBits(int32_t x, int32_t y, int32_t length, bool set);
    bool saveOnClose(const QString& extension, const QString& filter, uint8_t type);
    // A picture of a kind no writer takes becomes a design under a new name.
    bool savePictureAsDesign(uint8_t storage);
    bool saveDesign(const QString& folder, const QString& name, uint8_t storage, bool backup, uint8_t type);
    void setButtonHints();
    // A ruler point in the view's pixels.
    QPoint rulerToView(const QPoint& rulerPoint) const;
    void freeDocument();
    void applyLoadedRecord();
    TMessageCode loadRecord(const std::function<TMessageCode(TDesignDocument&)>& load, const char* method);
    void rebuildOverview(const RGBQUAD* palette);
    void dropWholeHistory();
    void layerSetSwapped();
    bool pushLayerSwap(std::unique_ptr<TLayerSetSwap> swap);
    void showModified(bool modified);
    void reselectMarkedSteps(bool mask);
    bool mirrorRunHolds(bool redo) const;
    void resetPenEdges(int32_t first, int32_t last);
    bool openStrokeAccess();
    void closeStrokeAccess();
    void drawOverlapPass(bool layerMasked);
    bool blendRow8(const uint8_t* piece, int pieceLeft, const uint8_t* before, uint8_t* target,
        const uint8_t* viewMaskRow, const uint8_t* layerMaskRow, const TUnionBitmap* viewMask,
        const TUnionBitmap* layerMask, const bool* protectedEntry, int left, int end);
    // The plain-row answers of the overlap pass by below x 256 + above, kept
    // between passes; the pairs a pass made are dropped at the next one.
    static constexpr uint16_t OverlapUnknown = 0xFFFF;
    std::vector<uint16_t> overlapAnswers_;
    std::vector<uint16_t> overlapLearned_;
    void resetOverlapAnswers();
    void rememberOverlapAnswer(size_t cell, uint8_t made);
    void learnOverlapPair(uint8_t below, uint8_t above, uint8_t made);
    void showOverlapPalette();
    bool overlapPaletteBatched_ = false;
    bool overlapPaletteChanged_ = false;
    // Rows where nothing holds a pixel back; before is either the layer's
    // own tile undo (read in place) or, beforeLine, its undo line span.
    enum class PlainRow { Done, PaletteFull, NoTile };
    PlainRow blendPlainRow8(TUnionBitmap& target, TUnionBitmap& before, const uint8_t* beforeLine,
        TUnionBitmap& piece, const QRect& place, int y, int left, int end);
    bool blendPlainSpan8(const uint8_t* piece, const uint8_t* before, uint8_t* out, int n);
    void writeColor8(int32_t x, int32_t y, int32_t length, uint32_t value, bool selectedOnly);
    class SpanAccess;
    // The tiles an open stroke writes and looks at.
    struct StrokeTiles;
    StrokeTiles& strokeTiles();
    // One of the window's own span writers as OnPenSpan holds it; such a
    // writer captures and marks each tile it writes itself (the image's
    // tiles only when it writes the image).
    using SpanWriter = void (TMainImageForm::*)(int32_t x, int32_t y, int32_t length, uint32_t value);
    struct OwnSpanWriter {
        TMainImageForm* Form;
        SpanWriter Writer;
        bool WritesImage;
        void operator()(int32_t x, int32_t y, int32_t length, uint32_t value) const
        {
            (Form->*Writer)(x, y, length, value);
        }
    };
    // The own writer OnPenSpan holds, none when it holds another.
    const OwnSpanWriter* ownSpanWriter() const;
    // PenSpanOut with the writer looked up once for many spans.
    void spanOut(int32_t x, int32_t y, int32_t length, uint32_t value, const OwnSpanWriter* own);
    // Canvas input (MainImageStroke.cpp).
    bool canvasMouse(QEvent* event);
    Qt::MouseButtons buttonsHeld_;
    bool rulerMouse(QEvent* event);
    void strokeStart(const QPoint& point);
    void strokeTo(const QPoint& point);
    void strokeEnd();
    uint32_t penValue() const;
    void repaintSegment(const QPoint& a, const QPoint& b);
    // The pending paste's mouse and keys; true when they were its.
    bool pendingPasteMouse(int kind, Qt::MouseButton button, const QPoint& point);
    bool pendingPasteKey(int key);
    // False when a blend found the palette full (the row is partly written).
    bool blendPasteRow(uint8_t* target, const uint8_t* piece, const uint8_t* pieceMask, bool eightBitPieceMask,
        int32_t bytesPerPixel, int32_t left, int32_t from, int32_t to, const std::array<bool, 256>* keep);
    // Cut, copy and paste (MainImageClipboard.cpp).
    void closeTempLabel();
    bool cutWorkArea(TUnionBitmap& image, TUnionBitmap* layerMask, uint32_t background);
    bool cutWholeLayer(TUnionBitmap& image, TUnionBitmap* layerMask, uint32_t background);
    TMessageCode readPastedPiece(TUnionBitmap& image, const QMimeData* data);
    bool showPastedPiece(const TUnionBitmap& image);
    TMessageCode startPiecePaste(TUnionBitmap& image, std::unique_ptr<TUnionBitmap> piece,
        std::unique_ptr<TUnionBitmap> mask, const TToolPiece* tool = nullptr);
    // Where a tool's piece first shows: its hot spot under the pointer when
    // the pointer is over the view, else at the middle of what the view shows.
    QPoint toolPieceAnchor() const;
    bool fillSubFromPiece(TUnionBitmap& sub, TUnionBitmap& subMask);

    // The bitmaps a segment writes or looks at (DrawPen), with their line
    // access held open when Lines is set.
    struct StrokeAccess {
        TUnionBitmap* Image = nullptr;
        TUnionBitmap* LayerMask = nullptr;
        TUnionBitmap* Back = nullptr;
        TUnionBitmap* ViewMask = nullptr;
        bool Lines = false;
        StrokeTiles* Tiles = nullptr;  // set once every bitmap is open
    } stroke_;
    std::array<bool, 256> protected_ {};  // entries with the protect flag, while Protect is on
    std::array<bool, 256> selected_ {};  // entries chosen in the pen's colour selector
    bool strokeActive_ = false;
    bool strokeMask_ = false;
    QPoint strokeLast_;
    int32_t edgeFirst_ = 0;  // rows of the pen edges the last segment used
    int32_t edgeLast_ = -1;
    std::unique_ptr<TDesignDocument> record_;
    // What the picture writers ask of this window (MainImageExport.cpp).
    void WireExportRecord(TDesignDocument& record);
    std::unique_ptr<TExportVectors> exportVectors_;
    bool layerWindowDisabled_ = false;  // by the mirror run
    // The pending paste: the drag's grip in the piece, and the history step
    // made for the piece (dropped again when the piece is discarded unused).
    QPoint pasteGrip_;
    bool pasteDragging_ = false;
    // A tool's piece: it hangs from the pointer at this pixel.
    bool pasteFollows_ = false;
    QPoint pasteHotSpot_;
    const void* pasteStep_ = nullptr;
    // History steps that carry a vector undo bundle (LinkVectorBundle).
    struct TVectorBundleLink {
        uint64_t HistorySerial = 0;
        uint64_t BundleSerial = 0;
        bool Undone = false;
    };
    std::vector<TVectorBundleLink> vectorLinks_;
    void followVectorLinks(bool redo);
    void showStepMask(bool redone);
    // Notes the chosen palette entry in the step just recorded.
    bool keepChoice(bool pushed);
    // A change was made that no history step holds (SetModified(true)).
    bool changedOutsideHistory_ = false;
    // The history's state the design was written in, before a tool put back
    // what it took off for the write; 0 outside a write.
    uint64_t writtenState_ = 0;
};

// The active document window, or none.
extern TMainImageForm* MainImageForm;
// Document windows ever made in this run; never goes down.
extern int32_t MainImageCount;
// New designs made in this run; never goes down.
extern int32_t NewDesignCount;

// On the active document: pushes the 8-bit palette to the layers, repaints
// the layered view and refreshes the overview and the layer window.
void RefreshImageViews();
// The same, refreshing the palette window instead of the layer window.
void RefreshImageAndPalette();

// Wires the models' calls up to the documents: the active document for the
// image model and the document report for the error log. Start-up calls it;
// every document window makes sure of it.
void InstallDocumentHosts();

// Draws the window's vector objects of the image rectangle source onto
// picture, whose (0, 0) is source's left-top corner, tile by tile.
void DrawWindowObjects(TMainImageForm& window, TUnionBitmap& picture, const TileRect& source);

// The ruler guide lines were visible when a ruler was hidden; shared by all
// document windows.
extern bool GuidesHiddenWithRuler;
