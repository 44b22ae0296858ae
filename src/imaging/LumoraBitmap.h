// The abstract bitmap every raster of the program derives from.
// Objects are always destroyed through their concrete class.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmap.h"

#include <QString>
#include <cstdint>
#include <functional>

using RGBQUAD = kit::RgbQuad;
using HDC = gdi::HDC;

// Gives bitmaps one set of calls for creating, loading, palette access and device contexts, plus
// shared size and depth fields. The default bodies do nothing or return false, 0 or nullptr, so a
// derived class overrides what it supports and callers must check the results.
class LumoraBitmap {
public:
    virtual void SetFlipped(uint8_t flag) {}
    virtual void SetBitsPerPixel(uint16_t bpp) {}
    virtual bool Create(int32_t width, int32_t height, const RGBQUAD* palette, uint16_t bpp) { return false; }
    // The default leaves out untouched, so a caller must not count on it being filled.
    virtual void GetPalette(int32_t first, int32_t count, RGBQUAD* out) {}
    virtual void SetPalette(int32_t first, int32_t count, const RGBQUAD* entries) {}
    virtual int LoadFromFile(const QString& path) { return 0; }
    virtual HDC GetDC() { return nullptr; }
    virtual void ReleaseDC(HDC dc) {}
    virtual kit::KitBitmap* GetHandle() { return nullptr; }

    uint8_t Flipped = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint16_t BitsPerPixel = 0;
    std::function<void()> OnChange;
    uint8_t Busy = 0;

protected:
    LumoraBitmap() = default;
    // Protected and not virtual, so a delete through a LumoraBitmap pointer does not compile.
    ~LumoraBitmap() = default;
    LumoraBitmap(const LumoraBitmap&) = delete;
    LumoraBitmap& operator=(const LumoraBitmap&) = delete;
};
