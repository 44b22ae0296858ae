// The layered document view: a list of layers (bottom first), the current
// one shown as Bitmap, and the composites of the visible layers below it
// (BeforeBitmap) and above it (AfterBitmap with AfterMask). A composite made
// of a single layer is that layer's own bitmap, borrowed (never freed,
// resized or recoloured by the view); BeforeBorrowed / AfterBorrowed say so.
//
// The implementation is split by concern:
//   VQLayerImage.cpp          construction, current layer, composites, activation
//   VQLayerImageList.cpp      adding, removing, exchanging, merging, resizing layers
//   VQLayerImageBack.cpp      background composite, auto-repeat copies, palettes
//   VQLayerImageBackground.cpp  compositions, the auto-repeat work copies
//   VQLayerImagePaint.cpp     the screen cache and the full paint
//   VQLayerImageRect.cpp      rectangle and line repaints, grid lines
//   VQLayerImageSub.cpp       the sub view
//   VQLayerImageFile.cpp      the layer section of the design file
//   VQLayerImageOverview.cpp  the overview bitmap the paints keep up to date
//   VQLayerImageOutline.cpp   the marching selection outline
//   VQLayerImageMouse.cpp     mirrored view switch, markers, mouse positions
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/DocumentHost.h"
#include "imaging/VQLayer.h"
#include "views/VQImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class VQBitmap;
class VQLayerImagePainter;
struct TScreenPlan;

// Geometry of the last paint.
struct ScreenGeometry {
    int Left = 0;  // bitmap coordinates of the painted area's top-left
    int Top = 0;
    int ViewWidth = 0;  // painted area in bitmap pixels
    int ViewHeight = 0;
    int ScreenWidth = 0;  // painted area in device pixels
    int ScreenHeight = 0;
    int ControlWidth = 0;
    int ControlHeight = 0;
    int RenderedLeft = 0;  // Left and Top of the last full render
    int RenderedTop = 0;
    int ZoomIn = 0;
    int ZoomOut = 0;
};

// How a floating sub view is scaled: 0 at bitmap scale, 1 by (SubRatioX,
// SubRatioY); any other value draws no sub view.
using SubPaintType = int;

// RectEditPaint's drawing step: (dc, bitmap x, bitmap y of the dc's origin, param).
using TEditPaintEvent = std::function<void(HDC dc, int x, int y, void* param)>;
// PaintImageEdit's drawing over the visible area: (Sender, dc).
using TImageEditEvent = std::function<void(VQImage* sender, HDC dc)>;
// A flood fill's region test: (image row, layer mask row or none, x).
using TFloodTest = std::function<bool(const uint8_t* line, const uint8_t* maskLine, int32_t x)>;
// A flood fill's change of pixel x in an image row.
using TFloodFill = std::function<void(uint8_t* line, int32_t x)>;

class VQLayerImage : public VQImage, public ILayeredImage {
    Q_OBJECT
public:
    static constexpr int MaxLayers = 99;

    explicit VQLayerImage(QWidget* parent = nullptr);
    ~VQLayerImage() override;

    void Paint() override;
    bool PositionChange() override;
    void PropertyChange() override;
    void SetBorderColor(uint32_t color);

    // ---- layer list -------------------------------------------------------------
    // Creates the current layer's image (and mask) and takes the palette.
    bool Create(int32_t width, int32_t height, int32_t bpp, uint32_t backgroundColor, const RGBQUAD* palette);
    // Appends a layer (with mask unless the list is empty) and makes it
    // current; refuses a hundredth layer.
    bool AddLayer(const QString& name, int32_t width, int32_t height, int32_t bpp, uint32_t backgroundColor,
        const RGBQUAD* palette);
    // Inserts a layer with mask below the current one; it becomes current.
    bool InsertLayer(const QString& name, int32_t width, int32_t height, int32_t bpp, uint32_t backgroundColor,
        const RGBQUAD* palette);
    // Appends a copy of the current layer under its own new layer id.
    bool CopyLayer(const QString& name);
    // Deletes the current layer; never the bottom one.
    bool DeleteLayer();
    bool ExchangeLayer(int a, int b);
    void SetIndex(int index);
    bool LayerVisibleChange(int index, bool visible);
    VQLayer* StartLayerVisibleChange(int index, bool visible);
    bool EndOfLayerVisibleChange(int index, bool visible);
    bool MergeVisibleLayer();
    bool FlattenLayer(bool visibleOnly);
    bool FlattenVisibleLayer();
    bool MergeVisibleList(int index);
    bool FlattenList();
    void ResizeLayer(int32_t width, int32_t height, uint32_t color);
    void ResizeStretchLayer(int32_t width, int32_t height);
    // Exchanges the layer list and the current layer's index with the given
    // ones (and the view mask, when one is given); the composites are made
    // anew. For a history step that keeps a whole set of layers.
    void ExchangeLayers(std::vector<std::unique_ptr<VQLayer>>& layers, int& index,
        std::unique_ptr<TUnionBitmap>* viewMask);
    // Puts the layers of `order` in place, bottom first, with `index` the
    // current one: each comes from the list in use or from `spare`, and every
    // layer of the list that `order` leaves out goes to `spare`. No layer is
    // copied, so each keeps its tile undo. False (nothing moved) when a layer
    // of `order` is in neither list.
    bool ArrangeLayers(const std::vector<VQLayer*>& order, int index, std::vector<std::unique_ptr<VQLayer>>& spare);

    TUnionBitmap* GetLayerBitmap(int index, TUnionBitmap** mask = nullptr) override;
    void SetLayerBitmap(int index) override {}
    void setCurrentBitmap(TUnionBitmap* bitmap);
    void ChangeBitmap(VQLayer& layer);
    void CopyRGN(VQLayer& layer);
    int LayerCount() const override { return int(Layers.size()); }

    // ---- composites and activation -------------------------------------------------
    bool MakeBeforeBitmap() override;
    bool CreateBefore();
    bool CreateAfter();
    void DeleteBefore();
    void DeleteAfter();
    bool Activate();
    bool Deactivate();
    void UnLoadAllBitmap();

    // ---- background composite and auto repeat -------------------------------------
    bool InitBackGround(uint8_t reason);
    bool InitBackGround();
    void ExitBackGround(uint8_t reason);
    bool MakeBackGround();
    void ReplaceAutoBitmap(int index);
    void EndAutoRepeat();
    // The current layer is a bottom layer without mask.
    bool IsBack() const;
    // The visible layers composed bottom up (what the design file stores as
    // its flat image, white when no layer is visible): the whole image / a
    // rectangle (a bitmap of its size) as a new bitmap the caller owns, none
    // when one cannot be made; the rectangle painted into dc at (0, 0). Made
    // from the layers themselves, so a window whose composites were let go
    // (deactivated) flattens the same.
    // A progress shows the merging of the visible layers, one share each.
    TUnionBitmap* Composition(TStatusProgress* progress = nullptr);
    TUnionBitmap* Composition(const QRect& rect, TStatusProgress* progress = nullptr);
    void Composition(HDC dc, const QRect& rect);
    // Replaces the layers' bitmaps by work copies on a canvas that holds the
    // repeat unit rect of layer index with half a unit of margin (twice the
    // unit when the image is smaller), the unit placed in it; the bitmaps
    // replaced wait in AutoImage / AutoMask and the selection in SavedMask.
    void InitAutoRepeat(int index, const QRect& rect, uint32_t color);
    void ResizeAutoBitmap(VQLayer& layer, int32_t width, int32_t height, uint32_t color);
    void ReCreateAutoBitmap(VQLayer& layer, const QRect& source, int32_t x, int32_t y, int32_t width,
        int32_t height, uint32_t color);

    // ILayeredImage
    TUnionBitmap* ActiveImage() const override { return CurrentBitmap; }
    TUnionBitmap* ActiveLayerMask() const override { return CurrentMask; }
    TUnionBitmap* ViewMask() const override { return Mask.get(); }
    TUnionBitmap* BackComposite() const override { return BackBitmap.get(); }
    const std::vector<std::unique_ptr<VQLayer>>& LayerList() const override { return Layers; }
    void SelectLayer(int index) override { SetIndex(index); }

    // ---- palettes ---------------------------------------------------------------------
    // 256 entries, bytes blue, green, red, 0.
    void RearrangeColors(const uint32_t* colors) override;
    void ChangeRGBColors(const RGBQUAD* palette);
    // The colour blank tiles of the current image stand for; an 8-bit view
    // takes the palette too.
    void SetBackgroundColor(uint32_t color, const RGBQUAD* palette);
    // Entry index of palette on every bitmap the view shows (8-bit designs;
    // a full-colour view only keeps it in RGBPalette). Entry 1 leaving black
    // makes the overview redraw whole.
    void ColorChange(int index, const RGBQUAD* palette);

    // ---- flood fills of the current layer (VQLayerImageFill.cpp) --------------------
    // Scanline fills, 4-connected, on an explicit stack. The test sees the
    // current image row and the layer's mask row (none for a layer without
    // mask). The seed is filled without testing. result (right and bottom
    // excluded) covers every pixel taken; bounds (none: the whole image) are
    // clipped to the image. False when the seed lies outside them, or a
    // bitmap refuses line access.
    // FloodFill writes each filled span back (with undo capture); its test
    // must refuse filled pixels.
    bool FloodFill(int32_t x, int32_t y, const TFloodTest& test, const TFloodFill& fill, TileRect& result,
        const TileRect* bounds = nullptr);
    // Marks the region in marking (made 1 bit at the image's size, cleared)
    // and never writes the image; fill, when given, sees the row buffers.
    bool FloodFillMask(int32_t x, int32_t y, const TFloodTest& test, const TFloodFill& fill, TileRect& result,
        VQBitmap* marking, const TileRect* bounds = nullptr);
    // Marks every pixel of area (none: the whole image) within bounds that
    // passes the test; the fill is not called. With no match result stays
    // inverted (right <= left).
    bool FloodFillMask3(const TileRect* area, const TFloodTest& test, const TFloodFill& fill, TileRect& result,
        VQBitmap* marking, const TileRect* bounds = nullptr);

    // ---- painting -----------------------------------------------------------------------
    void PaintTop();
    // Repaints one bitmap rectangle on the control at once.
    bool RectPaint(const QRect& rect, bool showOnly);
    void RectScreenPaint(const QRect& rect, bool showOnly);
    void RectEditPaint(const QRect& rect, const TEditPaintEvent& edit, void* param);
    void PaintImageEdit(const TImageEditEvent& edit);
    bool Paint_GridLine(HDC dc, double originX, double originY, int width, int height);
    void SubPaint(HDC dc, const RGBQUAD* palette, int left, int top, int viewWidth, int viewHeight);
    void setSubPaintType(SubPaintType style) { SubPaintStyle = style; }
    void setSubPaintRatio(double x, double y);
    bool bmScreenResize(int width, int height);
    void screen_init();
    HDC paint_init();
    void callBackPaint(int y);
    void LineRePaint(int tileRow);

    // ---- coordinates ----------------------------------------------------------------------
    int BitmapToCanvasX(int x) const;
    int BitmapToCanvasY(int y) const;
    QRect BitmapToCanvasRect(const QRect& rect) const;
    int CanvasToBitmapX(int x) const;
    int CanvasToBitmapY(int y) const;

    // ---- overview (VQLayerImageOverview.cpp) -------------------------------------------
    // The overview bitmap at (canvas size) x zoomIn / zoomOut, filled with
    // the colour; drawn whole at the next update.
    void InitbmFullView(int zoomIn, int zoomOut, uint32_t color, const RGBQUAD* palette);
    // Brings the overview up to date: every tile, or the tiles of the current
    // layer edited since the overview last drew them (by their edit serials,
    // so no other reader of the image can hide an edit from it). Negative on
    // failure, 0 when nothing was drawn from pixels, positive otherwise. A
    // drawn part is raised through OnFullViewRectPaint in overview pixels;
    // with all tiles the current layer's preview is refreshed whole, else
    // the edited part of it.
    int FullViewUpdate(bool allTiles);
    // The same with edited tiles only and no preview refresh; the tile row
    // does not limit it.
    int FullViewLineUpdate(int tileRow);
    // The overview window's paint: the overview brought up to date, with the
    // vector objects at overview scale, copied to dc at (0, 0). x and y are
    // not used.
    void FullViewPaint(HDC dc, int x, int y);
    // A canvas rectangle of the overview raised as OnPaintVector and
    // OnFullViewRectPaint on a copy of the overview.
    void FullViewUpdateRect(int x, int y, int width, int height);
    // The dc's (0, 0, sourceWidth, sourceHeight) stretched into the canvas
    // rectangle's place of the overview, then raised as above.
    void FbmFullViewUdate(HDC dc, int x, int y, int width, int height, int sourceWidth, int sourceHeight);

    // ---- selection outline (VQLayerImageOutline.cpp) -----------------------------------
    // The next phase of the marching outline of the current bitmap's region
    // on the control.
    void OutlineBitmapRgn(bool kitOutline);
    // The same for a whole bitmap's own region, drawn into that bitmap.
    void WAOutlineBitmapRgn(TSarvikBitmap& bitmap, bool kitOutline);
    void WAOutlineBitmapRgn(TUnionBitmap& bitmap, bool kitOutline);

    // ---- mirrored view and markers (VQLayerImageMouse.cpp) -----------------------------
    void SetReflection(bool on);
    // Kept only while the mirrored view is on.
    void SetReflectionGridVisible(bool visible);
    // Points in bitmap coordinates, stored in control coordinates.
    void SetCrossPos(const QPoint& point);
    void SetReflectionPos(const QPoint& point);
    // The last raw pointer position, shared by all layered views; (-1, -1)
    // before the first move.
    static QPoint LastMousePosition();
    static void ResetLastMousePosition();

    // ---- layer section of the design file ------------------------------------------------
    // A progress shows the layers' bodies as one run, each layer's share by
    // its pixels, or as the section's share of an enclosing TProgressParts.
    bool SaveToLayerFile(QIODevice& file, int32_t version, TStatusProgress* progress = nullptr);
    bool SaveToLayerFile(QIODevice& file, const QRect& rect, int32_t version, TStatusProgress* progress = nullptr);
    // Replaces the layers by the section's. A bad or truncated section leaves
    // the view as it was and LayerFileError holds its message code. The
    // composites are made when the view first paints or is activated, not
    // here: a design is read at the cost of its layers alone.
    bool LoadFromLayerFile(QIODevice& file, int32_t version, const RGBQUAD* palette);
    // Moves past a whole section without reading its images, so that what
    // follows it can be read; false when the section is damaged.
    static bool SkipLayerFile(QIODevice& file, int32_t version);

    uint8_t BackReasons = 0;
    uint32_t BorderColor = 0;
    int CurrentIndex = -1;
    uint32_t BackgroundColor = 0xFFFFFF;
    TUnionBitmap* AfterMask = nullptr;     // owned unless AfterBorrowed
    TUnionBitmap* CurrentMask = nullptr;   // the current layer's Mask, or none
    TUnionBitmap* BeforeBitmap = nullptr;  // owned unless BeforeBorrowed
    TUnionBitmap* AfterBitmap = nullptr;   // owned unless AfterBorrowed
    TUnionBitmap* CurrentBitmap = nullptr; // the current layer's Image
    std::unique_ptr<TSarvikBitmap> ScreenBitmap;  // the screen cache
    std::unique_ptr<TSarvikBitmap> FullViewBitmap;
    bool CurrentVisible = true;
    bool LivePaint = true;
    ScreenGeometry Screen;
    TPaintCursorEvent OnPaintRange;
    double ExactMouseX = 0;
    double ExactMouseY = 0;
    SubPaintType SubPaintStyle = 0;
    double SubRatioX = 0;
    double SubRatioY = 0;
    int LayerCounter = 0;
    bool BeforeBorrowed = false;
    bool AfterBorrowed = false;
    std::array<RGBQUAD, 256> RGBPalette {};
    std::vector<std::unique_ptr<VQLayer>> Layers;
    bool FullViewDirty = false;
    bool ZoomChanged = false;
    bool SkipFullViewUpdate = false;
    std::unique_ptr<TUnionBitmap> SavedMask;  // the view mask set aside during auto repeat
    // The screen cache must be rendered completely at the next paint.
    bool ScreenDirty = true;
    // Message code of the last failed LoadFromLayerFile, 0 after a good one.
    TMessageCode LayerFileError = 0;

    // What is drawn over the layers (vector objects, a tool's preview)
    // changed: it is drawn into the screen cache, so the next paint renders
    // the layers anew instead of keeping the old drawing.
    void OverlayChanged();

protected:
    void GridChanged() override;
    // With CoordinationTransfer and a current bitmap of some depth, the
    // events carry bitmap coordinates (ExactMouseX and ExactMouseY the
    // unrounded ones). A move to the last raw position is dropped.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void leaveEvent(QEvent* event) override;

private:
    // OnPaintCursor draws an inverting cursor straight onto the control's
    // pixels at the pointer: drawn again at the same place it goes away.
    void paintCursor(QPoint at);
    void moveCursor(QPoint to);
    void hideCursor();
    QPoint cursorAt_;
    bool cursorShown_ = false;
    void freeComposites();
    void applyPaletteToLayers();
    void rebuild();
    // Makes the composites a load left to be made (see LoadFromLayerFile)
    // before anything paints from them.
    void ensureComposites();
    std::unique_ptr<VQLayer> newLayer(const QString& name, bool hasMask, int32_t width, int32_t height,
        int32_t bpp, uint32_t backgroundColor, const RGBQUAD* palette);
    // Lets go of the current layer and the composites before layers go.
    void dropCurrent();
    void removeLayersAbove(int index, bool visibleOnly);
    bool mergeLayersInto(int target, bool visibleOnly, bool andMasks);
    // Every (shown, with visibleOnly) layer joined into the base; a hidden
    // base is cleared to its background first when clearHiddenBase.
    bool flattenIntoBase(bool visibleOnly, bool clearHiddenBase);
    // Auto repeat (VQLayerImageBackground.cpp)
    void setAside(VQLayer& layer);
    bool placeWorkMask(const QRect& source, int32_t x, int32_t y, int32_t width, int32_t height, bool resized);

    // Painting (VQLayerImagePaint.cpp, VQLayerImageRect.cpp)
    TScreenPlan plan() const;
    std::vector<int32_t> refreshCurrent(const TScreenPlan& plan, int32_t tileRow = -1);
    int paintLayers(HDC dc, const TScreenPlan& plan, const std::vector<int32_t>* tiles);
    int paintUpperLayers(HDC dc, const TScreenPlan& plan, const std::vector<int32_t>* tiles = nullptr);
    void drawOverlaysAndOutput(VQLayerImagePainter& painter, const TScreenPlan& plan, QRect area, bool wholeOutput);
    bool rectpaint_init(const QRect& rect, QPoint& controlPosition);
    bool rectPrologue(const QRect& rect, QPoint& controlPosition);
    // vectorsDrawn: the vector objects are already under a floating piece.
    void rectEpilogue(HDC temp, const TScreenPlan& plan, const QPoint& controlPosition, bool maskAlways,
        bool reflectionEvents, bool showOnly, bool vectorsDrawn = false);
    bool makeTemporary(TSarvikBitmap& temp);
    // Scrolling (VQLayerImagePaint.cpp): the cache moved and the exposed
    // strips rendered; the control's pixels moved the same way.
    bool scrollCache(const TScreenPlan& plan, QRect& exposed);
    bool scrollOutput(const QRect& exposed);

    // Overview (VQLayerImageOverview.cpp)
    int fullViewUpdate(bool allTiles, bool withPreview);
    void raiseFullViewRect(const QRect& area);
    // A copy of the overview with the vector objects drawn on it (through
    // OnPaintVector with these arguments), handed to use.
    void withVectorOverview(int vectorX, int vectorY, int vectorWidth, int vectorHeight,
        const std::function<void(HDC)>& use);
    bool transferCoordinates() const;
    QPoint toBitmap(int x, int y);

    bool outputValid_ = false;  // the control's buffer shows the cache as it is
    bool compositesPending_ = false;  // read layers whose composites are not made yet
    // What the cache was last rendered from: a scroll may move it only while
    // it holds layer pixels alone and none of these changed since.
    struct CacheSources {
        const TUnionBitmap* Before = nullptr;
        const TUnionBitmap* Current = nullptr;
        const TUnionBitmap* CurrentMask = nullptr;
        const TUnionBitmap* After = nullptr;
        const TUnionBitmap* AfterMask = nullptr;
        bool CurrentVisible = false;
        uint64_t Serial = 0;  // the last edit serial the render saw
        friend bool operator==(const CacheSources&, const CacheSources&) = default;
    };
    CacheSources cacheSourcesNow(uint64_t serial) const;
    bool cacheLayersOnly_ = false;  // no overlay was drawn onto the cache since its last render
    CacheSources cacheSources_;
    std::vector<uint8_t> outputPalette_;  // the cache palette the control's pixels were made with
    QPoint scrollShift_;  // screen pixels of the last move of the cache
    // The edit serial each tile under the screen had when the cache last
    // showed it, for the bitmap screenSeenOf_.
    std::vector<uint64_t> screenSeen_;
    const TUnionBitmap* screenSeenOf_ = nullptr;
    // The bitmap and edit serial the overview was last drawn from.
    const TUnionBitmap* fullViewOf_ = nullptr;
    uint64_t fullViewSerial_ = 0;
    QSize outputSize_;
    int renderedZoomIn_ = 0;
    int renderedZoomOut_ = 0;
    static int RememberedRow;  // the tile row callBackPaint saw last, shared by all views
    static QPoint LastRawMouse;
};
