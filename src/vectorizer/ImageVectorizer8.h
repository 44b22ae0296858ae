// The tracer of palette images: one palette index per pixel.
#pragma once

#include "vectorizer/ImageVectorizer.h"
#include "vectorizer/VectorizerPixels.h"

class ImageVectorizer8 : public ImageVectorizer {
public:
    // colorRefs: the document palette's 256 colours, red in the low byte.
    ImageVectorizer8(TVectorizerImage image, const std::array<uint32_t, 256>& colorRefs, TVectorizerOutput output,
        TVectorizerHooks hooks);

    int32_t GetPixel(const uint8_t* row, int x) const override { return vectorizer::Pixels8::Get(row, x); }
    void SetPixel(uint8_t* row, int x, int32_t value) const override { vectorizer::Pixels8::Set(row, x, value); }
    void EmitRegion(int32_t value, int minimumPoints, bool& firstObject) override;
    uint32_t PixelToColorRef(int32_t value) const override { return colorRefs_[size_t(value & 0xFF)]; }
    void FillPinholes(TVectorizerImage& image) override;
    int FloodRegion(int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode) override;
    void MakeGrey(const TVectorizerImage& source, TVectorizerImage& grey) override;

    // The palette index an erased hole is painted with.
    static constexpr int32_t EraseIndex = 2;

private:
    std::array<uint32_t, 256> colorRefs_;
};
