/*
 * Supplies the full-colour side of the tracer: regions go to the shared contour emitter with their
 * value converted to a colour reference, and fills go to the shared routines with a rule for
 * erased spans. The grey plane is computed pixel by pixel.
 */
#include "vectorizer/ImageVectorizer24.h"

#include <cmath>

ImageVectorizer24::ImageVectorizer24(TVectorizerImage image, TVectorizerOutput output, TVectorizerHooks hooks)
    : ImageVectorizer(std::move(image), std::move(output), std::move(hooks))
{
}

void ImageVectorizer24::EmitRegion(int32_t value, int minimumPoints, bool& firstObject)
{
    EmitContour(PixelToColorRef(value), minimumPoints, firstObject);
}

void ImageVectorizer24::FillPinholes(TVectorizerImage& image)
{
    fillPinholesIn(image);
}

// Erased holes take the colour left of each span; a span from column 0
// keeps the background.
int ImageVectorizer24::FloodRegion(int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode)
{
    const int32_t bg = Background;
    return floodBackground(
        x, y, image, mask, mode, [bg](int32_t left, bool atEdge) { return atEdge ? bg : left; });
}

// Grey from the three bytes, rounded.
void ImageVectorizer24::MakeGrey(const TVectorizerImage& source, TVectorizerImage& grey)
{
    for (int y = 0; y < source.Height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = grey.Row(y);
        for (int x = 0; x < source.Width; ++x) {
            const uint8_t* p = in + 3 * x;
            const float sum = float(p[0] * 0.11 + p[1] * 0.59 + p[2] * 0.30);
            // Adding 0.5 before truncating rounds: bytes 10, 20, 30 give 21.9, stored as 22. The
            // weights add up to 1, so white stays at 255 and fits the byte.
            out[x] = uint8_t(std::trunc(sum + 0.5f));
        }
    }
}
