// The layered document view: a list of layers (bottom first), the current
// one shown as Bitmap, and the composites of the visible layers below it
// (BeforeBitmap) and above it (AfterBitmap with AfterMask). A composite made
// of a single layer is that layer's own bitmap, borrowed (never freed by the
// view); BeforeBorrowed / AfterBorrowed say so.
#pragma once

#include "views/VQImage.h"
#include "views/VQLayer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Called after the view painted: (device context, position x, y, visible
// width, height). Cleared with nullptr.
using TOverlayPaintEvent = std::function<void(HDC dc, int px, int py, int vw, int vh)>;

class QIODevice;

class VQLayerImage : public VQImage {
    Q_OBJECT
public:
    explicit VQLayerImage(QWidget* parent = nullptr);
    ~VQLayerImage() override;

    // Creates the current layer's image (and mask) and takes the palette.
    bool Create(int32_t width, int32_t height, int32_t bpp, uint32_t backgroundColor, const RGBQUAD* palette);
    // Appends a layer (with mask unless the list is empty) and makes it current.
    bool AddLayer(const QString& name, int32_t width, int32_t height, int32_t bpp, uint32_t backgroundColor,
        const RGBQUAD* palette);

    TUnionBitmap* GetLayerBitmap(int index, TUnionBitmap** mask = nullptr);
    void SetLayerBitmap(int index) {}
    void SetIndex(int index);
    void ChangeBitmap(VQLayer& layer);
    void setCurrentBitmap(TUnionBitmap* bitmap);
    void CopyRGN(VQLayer& layer);

    // 256 entries, bytes blue, green, red, 0.
    void RearrangeColors(const uint32_t* colors);
    bool MakeBeforeBitmap();
    bool CreateBefore();
    bool CreateAfter();
    void DeleteBefore();
    void DeleteAfter();

    bool InitBackGround(uint8_t reason);
    bool InitBackGround();
    void ExitBackGround(uint8_t reason);
    bool MakeBackGround();

    void ReplaceAutoBitmap(int index);
    void EndAutoRepeat();

    int LayerCount() const { return int(Layers.size()); }

    // The layer section of the design file (VQLayerImageFile.cpp): every
    // layer bottom first, whole or cut to a rectangle; version is the design
    // file's. Loading replaces every layer; false on a short or damaged
    // section (the view then keeps the layers read so far, one at least).
    bool SaveToLayerFile(QIODevice& file, uint16_t version);
    bool SaveToLayerFile(QIODevice& file, const TileRect& rect, uint16_t version);
    bool LoadFromLayerFile(QIODevice& file, uint16_t version, const RGBQUAD* palette);
    // The visible layers composed into a new bitmap that the caller owns;
    // none when it cannot be made.
    TUnionBitmap* Composition();

    uint8_t BackReasons = 0;
    int CurrentIndex = -1;
    uint32_t BackgroundColor = 0xFFFFFF;
    TUnionBitmap* AfterMask = nullptr;     // owned unless AfterBorrowed
    TUnionBitmap* CurrentMask = nullptr;   // the current layer's Mask, or none
    TUnionBitmap* BeforeBitmap = nullptr;  // owned unless BeforeBorrowed
    TUnionBitmap* AfterBitmap = nullptr;   // owned unless AfterBorrowed
    TUnionBitmap* CurrentBitmap = nullptr; // the current layer's Image
    bool CurrentVisible = true;
    int LayerCounter = 0;
    bool BeforeBorrowed = false;
    bool AfterBorrowed = false;
    std::array<RGBQUAD, 256> RGBPalette {};
    std::vector<std::unique_ptr<VQLayer>> Layers;
    bool FullViewDirty = false;
    std::unique_ptr<TUnionBitmap> SavedMask;  // the view mask set aside during auto repeat
    TOverlayPaintEvent OverlayPaintHook;

private:
    void freeComposites();
    void applyPaletteToLayers();
    bool mergeInto(TUnionBitmap& target, TUnionBitmap& image, TUnionBitmap* mask);
};
