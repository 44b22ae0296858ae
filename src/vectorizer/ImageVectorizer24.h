// The tracer of full-colour images: blue, green, red bytes per pixel, read
// as one value with blue in the low byte.
#pragma once

#include "vectorizer/ImageVectorizer.h"
#include "vectorizer/VectorizerPixels.h"

class ImageVectorizer24 : public ImageVectorizer {
public:
    ImageVectorizer24(TVectorizerImage image, TVectorizerOutput output, TVectorizerHooks hooks);

    int32_t GetPixel(const uint8_t* row, int x) const override { return vectorizer::Pixels24::Get(row, x); }
    void SetPixel(uint8_t* row, int x, int32_t value) const override { vectorizer::Pixels24::Set(row, x, value); }
    void EmitRegion(int32_t value, int minimumPoints, bool& firstObject) override;
    uint32_t PixelToColorRef(int32_t value) const override
    {
        const uint32_t v = uint32_t(value);
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    }
    void FillPinholes(TVectorizerImage& image) override;
    int FloodRegion(int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode) override;
    void MakeGrey(const TVectorizerImage& source, TVectorizerImage& grey) override;
};
