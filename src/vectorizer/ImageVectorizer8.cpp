/*
 * Supplies the palette side of the tracer, where pixels are indexes and colours come from
 * colorRefs_. Regions and fills go to the shared routines of the base class.
 */
#include "vectorizer/ImageVectorizer8.h"

#include <cmath>

ImageVectorizer8::ImageVectorizer8(TVectorizerImage image, const std::array<uint32_t, 256>& colorRefs,
    TVectorizerOutput output, TVectorizerHooks hooks)
    : ImageVectorizer(std::move(image), std::move(output), std::move(hooks)), colorRefs_(colorRefs)
{
}

void ImageVectorizer8::EmitRegion(int32_t value, int minimumPoints, bool& firstObject)
{
    EmitContour(PixelToColorRef(value), minimumPoints, firstObject);
}

void ImageVectorizer8::FillPinholes(TVectorizerImage& image)
{
    fillPinholesIn(image);
}

int ImageVectorizer8::FloodRegion(int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode)
{
    // Both arguments are ignored: an erased span takes the fixed EraseIndex, not the colour to its
    // left.
    return floodBackground(x, y, image, mask, mode, [](int32_t, bool) { return EraseIndex; });
}

// Grey from the palette entry, truncated.
void ImageVectorizer8::MakeGrey(const TVectorizerImage& source, TVectorizerImage& grey)
{
    // The grey of all 256 entries is worked out once, leaving one lookup per pixel. Red 30, green
    // 20, blue 10 give 21.9, stored as 21.
    std::array<uint8_t, 256> table {};
    for (size_t i = 0; i < 256; ++i) {
        const uint32_t c = colorRefs_[i];
        const double r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        table[i] = uint8_t(std::trunc(float(r * 0.30 + g * 0.59 + b * 0.11)));
    }
    for (int y = 0; y < source.Height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = grey.Row(y);
        for (int x = 0; x < source.Width; ++x)
            out[x] = table[in[x]];
    }
}
