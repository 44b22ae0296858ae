// Painting iterators over the current layer of a layered view. Per row:
// SetRow reads the span, Put/Copy change pixels in the line buffer (with the
// protect check, the view mask and the layer mask as the variant says),
// WriteRow writes the span back (which captures the tiles for undo).
// Every Begin is matched by End, which ends exactly what Begin began; the
// destructor ends what is still open.
#pragma once

#include "imaging/DrawingPen.h"

#include <cstdint>
#include <memory>

class ILayeredImage;
class TUnionBitmap;

class LineItr {
public:
    // Pens follow the current bitmap's depth: 8-bit image and layer mask,
    // or 24-bit image with a 1-bit layer mask. Other depths get no pens and
    // the iterator must not be used.
    explicit LineItr(ILayeredImage* view);
    virtual ~LineItr();
    LineItr(const LineItr&) = delete;
    LineItr& operator=(const LineItr&) = delete;

    virtual void SetProtect(bool on);
    virtual bool Begin();
    virtual void End();
    virtual void SetRow(int32_t y, int32_t x, int32_t length);
    virtual void WriteRow(int32_t y, int32_t x, int32_t length);
    virtual void Put(int32_t x);
    virtual void Copy(int32_t x, const uint8_t* source);
    virtual bool IsBlocked(int32_t x);

    // Which masks the variant works with: the layer's mask it writes, the
    // view mask that holds pixels back.
    virtual bool WithLayerMask() const { return false; }
    virtual bool WithViewMask() const { return false; }

    void SetPenValue(int32_t value);
    int32_t PixelValue(int32_t x);
    bool HasPens() const { return ImagePen != nullptr; }

    ILayeredImage* View = nullptr;
    uint8_t* CurrentRow = nullptr;
    uint8_t* ReferenceRow = nullptr;
    uint8_t Protect = 0;
    std::unique_ptr<DrawingPen> ImagePen;
    std::unique_ptr<DrawingPen> LayerMaskPen;

protected:
    // Line access on each bitmap; false after ending everything begun.
    bool beginOn(TUnionBitmap* bitmap);
    TUnionBitmap* currentBitmap() const;
    TUnionBitmap* currentMask() const;
    TUnionBitmap* viewMask() const;
    TUnionBitmap* backComposite() const;
    void readImageRow(int32_t y, int32_t x, int32_t length);
    uint8_t* readMaskRow(int32_t y, int32_t x, int32_t length);

private:
    TUnionBitmap* begun_[4] {};
    int begunCount_ = 0;
};

// With the view mask: masked pixels are skipped.
class LineItr_Mask : public LineItr {
public:
    using LineItr::LineItr;
    bool Begin() override;
    void SetRow(int32_t y, int32_t x, int32_t length) override;
    void Put(int32_t x) override;
    bool IsBlocked(int32_t x) override;
    bool WithViewMask() const override { return true; }

    uint8_t* ViewMaskRow = nullptr;
};

// On a layer with a mask: painting also makes the layer show (mask 0).
class LineItr_Layer : public LineItr {
public:
    using LineItr::LineItr;
    void SetProtect(bool on) override;
    bool Begin() override;
    void SetRow(int32_t y, int32_t x, int32_t length) override;
    void WriteRow(int32_t y, int32_t x, int32_t length) override;
    void Put(int32_t x) override;
    void Copy(int32_t x, const uint8_t* source) override;
    bool WithLayerMask() const override { return true; }

    uint8_t* LayerMaskRow = nullptr;

protected:
    // The layer's bitmaps, then the background composite while protect is
    // on (after the view mask, when the variant has one).
    bool beginLayer(bool withViewMask);
};

// Both masks: Put skips view-masked pixels in the image and the layer mask;
// Copy, like the layer variant's, ignores the view mask.
class LineItr_Layer_Mask : public LineItr_Layer {
public:
    using LineItr_Layer::LineItr_Layer;
    bool Begin() override;
    void SetRow(int32_t y, int32_t x, int32_t length) override;
    void Put(int32_t x) override;
    bool IsBlocked(int32_t x) override;
    bool WithViewMask() const override { return true; }

    uint8_t* ViewMaskRow = nullptr;
};
