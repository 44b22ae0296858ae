// A whole bitmap in memory: a thin owner of one kit bitmap. Used for tool
// buffers, masks, previews and the tiles of the union bitmap.
//
// Width, Height and BitsPerPixel always mirror the kit handle record once it
// holds pixels; line buffers are whole padded rows of the current pixels, and
// GetRow/GetRowTo/PutRow give nothing while line access is closed.
#pragma once

#include "imaging/LumoraBitmap.h"
#include "platform/kit/KitFile.h"

#include <QRegion>
#include <memory>

class QIODevice;
class QPainter;

class TSarvikBitmap : public LumoraBitmap {
public:
    TSarvikBitmap();
    ~TSarvikBitmap();

    void SetFlipped(uint8_t flag) override;
    void SetBitsPerPixel(uint16_t bpp) override;
    bool Create(int32_t width, int32_t height, const RGBQUAD* palette, uint16_t bpp) override;
    void GetPalette(int32_t first, int32_t count, RGBQUAD* out) override;
    void SetPalette(int32_t first, int32_t count, const RGBQUAD* entries) override;
    int LoadFromFile(const QString& path) override;
    HDC GetDC() override;
    void ReleaseDC(HDC dc) override;
    kit::KitBitmap* GetHandle() override;

    void Free();
    bool CreateWithResolution(int32_t width, int32_t height, int32_t dpi, const RGBQUAD* palette, int memoryType,
        uint16_t bpp);
    int32_t GetBytesPerLine() const;
    HDC GetRawDC();
    QPainter* GetCanvas();
    void ReleaseCanvas(QPainter* canvas);

    bool BeginLineAccess();
    bool BeginLineAccessN(int n);
    void EndLineAccess();
    uint8_t* GetRow(int32_t y);
    uint8_t* GetRowTo(int32_t y, int n);
    void PutRow(int32_t y);
    bool GetRows(uint8_t* buffer, int32_t stride, bool bottomUp);
    bool PutRows(const uint8_t* buffer, int32_t stride, bool bottomUp);
    bool GetRect(uint8_t* buffer, int32_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom);
    uint32_t GetPixel(int32_t x, int32_t y);

    void FillRect(uint32_t color, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetRegionRect(int mode, int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetRegionHandle(const QRegion& region, int mode);
    // The bitmap's region as a region handle; false (out empty) when it has none.
    bool GetRegionHandle(QRegion& out, bool freeRegion);
    void FreeRegion();

    bool CopyFrom(TSarvikBitmap& source, gdi::RasterOp rasterOp);
    bool CopyConvertedTo(TSarvikBitmap& target);
    bool ChangeColorResolution(uint16_t bpp, int flags, int colors, const RGBQUAD* palette);
    bool SetColorSpace(uint8_t tag);
    bool SetSize(int32_t width, int32_t height, bool resample);
    bool ResizeCanvas(int32_t width, int32_t height, uint32_t color);
    bool Rotate(int32_t angle, bool resize, uint32_t fillColor);
    bool Flip();
    bool Reverse();

    // rows hears of the rows decoded, where the format reports them. An
    // 8-bit file of more colours than a design palette holds keeps the
    // closest it can, and ColoursReduced says so; with keepColours set (the
    // picture is to become a full-colour design) it keeps all of them.
    int LoadFromFileEx(const QString& path, bool direct, const kit::RowProgress& rows = {}, bool keepColours = false);
    bool ColoursReduced = false;
    int LoadTileFromFile(const QString& path, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t bpp,
        int32_t dpi);
    // rows hears of the rows written, where the format reports them.
    bool SaveToFile(const QString& path, kit::FileFormat format, int32_t dpi, int quality,
        const kit::RowProgress& rows = {});
    bool LoadPixels(QIODevice& file, uint8_t mode);
    bool SavePixels(QIODevice& file, uint8_t mode);
    bool SaveRectPixels(QIODevice& file, uint8_t mode, int32_t left, int32_t top, int32_t right, int32_t bottom);

    int32_t Resolution = 0;
    // As a union bitmap's tile: which of the owner's palettes the kit
    // handle holds (the owner copies its palette in when they differ).
    uint64_t PaletteStamp = 0;
    uint8_t ColorSpace = 0;
    uint8_t Vacant = 1;
    int32_t LineAccessCount = 0;
    uint8_t* LineBuffers[11] {};
    kit::KitBitmap KitHandle;

private:
    void changed();
    void takeSizeFromHandle();
    bool endLineAccessFully();
    // Open line buffers follow the rows when an operation re-makes the pixels.
    void refitLineBuffers();
    HDC newContext();
    // Runs a kit colour-resolution change to 8 bits with pure-white palette
    // entries shielded from it (they come back as white afterwards).
    int protectedToEight(int flags, kit::RgbQuad* palette, int colors);
    void normaliseDepthAfterLoad();

    std::vector<uint8_t> lineBufferMemory_;
    int lineBufferCount_ = 0;
    std::vector<std::unique_ptr<gdi::DeviceContext>> contexts_;  // from GetDC and GetRawDC
    std::unique_ptr<gdi::DeviceContext> canvasContext_;
    QPainter* canvas_ = nullptr;
};

// True once the bitmap holds pixels of its own.
inline bool HasPixels(const TSarvikBitmap& bitmap)
{
    return bitmap.KitHandle.allocated && !bitmap.KitHandle.pixels.empty();
}
