// The pinhole fill and the background flood fill of line mode's clean-up,
// shared by both pixel formats.
#include "vectorizer/ImageVectorizer.h"
#include "vectorizer/VectorizerPixels.h"

#include <algorithm>
#include <type_traits>
#include <vector>

// The pinhole fill on palette indices: only a background pixel right of
// ink can be a pinhole, that is the first background pixel after a run of
// ink, so the search jumps over background runs and ink runs. A pixel
// filled is ink for the pixel after it, as the plain loop sees it.
void ImageVectorizer::fillPinholeRow8(TVectorizerImage& image, int y, uint8_t bg)
{
    const int w = image.Width;
    const uint8_t* above = image.Row(y - 1);
    uint8_t* row = image.Row(y);
    const uint8_t* below = image.Row(y + 1);
    for (int x = 1; x <= w - 3;) {
        const int ink = vectorizer::SkipByte(row, x - 1, w - 3, bg);
        if (ink >= w - 3)
            break;
        x = vectorizer::FindByte(row, ink + 1, w - 2, bg);
        if (x > w - 3)
            break;
        if (row[x + 1] != bg && above[x] != bg && below[x] != bg)
            row[x] = row[x + 1];
        ++x;
    }
}

void ImageVectorizer::fillPinholesIn(TVectorizerImage& image)
{
    const int32_t bg = Background;
    if (image.BitsPerPixel == 8 && bg >= 0 && bg < 256) {
        for (int y = 1; y <= image.Height - 3; ++y)
            fillPinholeRow8(image, y, uint8_t(bg));
        return;
    }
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

// Mode 0 of the fill on palette indices, a span at a time: the region is the
// same whatever order its spans are taken in, so runs are found eight bytes
// at a time.
int ImageVectorizer::countBackground8(int x, int y, TVectorizerImage& image, TVectorizerImage& mask)
{
    constexpr uint8_t Visited = 100;
    const int w = image.Width, h = image.Height;
    const uint8_t bg = uint8_t(Background);
    int count = 0;
    std::vector<std::pair<int, int>> stack { { x, y } };
    // Each run of background within from .. to - 1 of row ny is pushed once.
    auto look = [&](int ny, int from, int to) {
        if (ny < 0 || ny >= h)
            return;
        const uint8_t* other = image.Row(ny);
        for (int c = vectorizer::FindByte(other, from, to, bg); c < to;
             c = vectorizer::FindByte(other, vectorizer::SkipByte(other, c, to, bg), to, bg))
            stack.emplace_back(c, ny);
    };
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        const uint8_t* row = image.Row(sy);
        uint8_t* maskRow = mask.Row(sy);
        if (maskRow[sx] == Visited)
            continue;
        int left = sx;
        while (left >= 0 && row[left] == bg)
            --left;
        const int end = vectorizer::SkipByte(row, left + 1, w, bg);
        std::fill(maskRow + left + 1, maskRow + end, Visited);
        count += end - left - 1;
        look(sy + 1, left + 1, end);
        look(sy - 1, left + 1, end);
    }
    return count;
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
    if constexpr (std::is_same_v<Pixels, vectorizer::Pixels8>) {
        if (mode == 0 && bg >= 0 && bg < 256)
            return countBackground8(x, y, image, mask);
    }
    int count = 0;
    std::vector<std::pair<int, int>> stack { { x, y } };
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        uint8_t* row = image.Row(sy);
        // Erase mode neither reads nor writes the mask.
        uint8_t* maskRow = mode == 0 ? mask.Row(sy) : nullptr;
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
