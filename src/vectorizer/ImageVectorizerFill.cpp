// The pinhole fill and the background flood fill of line mode's clean-up,
// shared by both pixel formats.
#include "vectorizer/ImageVectorizer.h"
#include "vectorizer/VectorizerPixels.h"

#include <vector>

void ImageVectorizer::fillPinholesIn(TVectorizerImage& image)
{
    const int32_t bg = Background;
    vectorizer::WithPixels(image.BitsPerPixel, [&](auto px) {
        for (int y = 1; y <= image.Height - 3; ++y) {
            const uint8_t* above = image.Row(y - 1);
            uint8_t* row = image.Row(y);
            const uint8_t* below = image.Row(y + 1);
            for (int x = 1; x <= image.Width - 3; ++x) {
                if (px.Get(row, x) != bg)
                    continue;
                if (px.Get(row, x - 1) == bg || px.Get(row, x + 1) == bg || px.Get(above, x) == bg
                    || px.Get(below, x) == bg)
                    continue;
                px.Set(row, x, px.Get(row, x + 1));
            }
        }
    });
}

int ImageVectorizer::floodBackground(int x, int y, TVectorizerImage& image, TVectorizerImage& mask, int mode,
    const std::function<int32_t(int32_t left, bool atEdge)>& eraseValue)
{
    return vectorizer::WithPixels(image.BitsPerPixel,
        [&](auto px) { return floodBackgroundIn(px, x, y, image, mask, mode, eraseValue); });
}

template <typename Pixels>
int ImageVectorizer::floodBackgroundIn(Pixels px, int x, int y, TVectorizerImage& image, TVectorizerImage& mask,
    int mode, const std::function<int32_t(int32_t left, bool atEdge)>& eraseValue)
{
    constexpr uint8_t Visited = 100;
    const int w = image.Width, h = image.Height;
    const int32_t bg = Background;
    int count = 0;
    std::vector<std::pair<int, int>> stack { { x, y } };
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        uint8_t* row = image.Row(sy);
        uint8_t* maskRow = mask.Row(sy);
        if (mode == 0 && maskRow[sx] == Visited)
            continue;
        const uint8_t* below = sy < h - 1 ? image.Row(sy + 1) : nullptr;
        const uint8_t* above = sy > 0 ? image.Row(sy - 1) : nullptr;
        int left = sx;
        while (left >= 0 && px.Get(row, left) == bg)
            --left;
        const int32_t paint = mode == 0 ? 0 : eraseValue(left >= 0 ? px.Get(row, left) : bg, left < 0);
        bool belowRun = false, aboveRun = false;
        auto look = [&](const uint8_t* other, int c, int otherY, bool& run) {
            if (!other)
                return;
            const bool background = px.Get(other, c) == bg;
            if (!run && background) {
                stack.emplace_back(c, otherY);
                run = true;
            } else if (run && !background) {
                run = false;
            }
        };
        for (int c = left + 1; c < w && px.Get(row, c) == bg; ++c) {
            if (mode == 0) {
                maskRow[c] = Visited;
                ++count;
            } else {
                px.Set(row, c, paint);
                if (++count > DespeckleLimit)
                    break;
            }
            look(below, c, sy + 1, belowRun);
            look(above, c, sy - 1, aboveRun);
        }
    }
    return count;
}
