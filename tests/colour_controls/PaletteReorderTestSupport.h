// Small designs for the palette reordering tests, whose counts are worked
// out by hand. Images are 1000 x 20: three tile columns (480, 480, 40), so
// painted areas straddle tile edges and some tiles stay blank.
#pragma once

#include "colour/Palette.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <vector>

namespace {

constexpr int32_t Width = 1000;
constexpr int32_t Height = 20;
constexpr uint32_t BackgroundIndex1 = 0x01000001;

inline uint32_t indexColor(int index)
{
    return 0x01000000u | uint32_t(index);
}

// Every entry a colour of its own.
inline void fillPalette(TPalette& palette, uint16_t useColor)
{
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    palette.SetUseColor(useColor);
}

inline std::array<RGBQUAD, 256> quadsOf(const TPalette& palette)
{
    std::array<RGBQUAD, 256> quads {};
    for (int i = 0; i < 256; ++i) {
        const TColorData& c = palette.GetColorData(i);
        quads[size_t(i)] = RGBQUAD {c.GetBlue(), c.GetGreen(), c.GetRed(), 0};
    }
    return quads;
}

inline std::vector<uint8_t> pixelsOf(TUnionBitmap& image)
{
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(image.Width) * size_t(image.Height));
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            pixels.push_back(uint8_t(image.GetPixel(x, y)));
    return pixels;
}

inline std::vector<uint8_t> remapped(std::vector<uint8_t> pixels, const std::map<int, int>& moves)
{
    for (uint8_t& p : pixels)
        if (auto it = moves.find(p); it != moves.end())
            p = uint8_t(it->second);
    return pixels;
}

inline std::vector<uint32_t> coloursOf(const TPalette& palette)
{
    std::vector<uint32_t> colours;
    for (int i = 0; i < 256; ++i)
        colours.push_back(palette.GetColorRef(i));
    return colours;
}

// The worked example: 400 pixels of 3, 100 of 5 and 100 of 9, plus a few of
// 0 and 253 (which the grid cannot show).
inline void paintExample(TUnionBitmap& image)
{
    image.FillRect(indexColor(3), 470, 0, 490, 20);  // 400, across tiles 0 and 1
    image.FillRect(indexColor(5), 950, 0, 960, 10);  // 100, in tile 2
    image.FillRect(indexColor(9), 10, 10, 20, 20);  // 100
    image.FillRect(indexColor(0), 100, 0, 105, 2);  // 10
    image.FillRect(indexColor(253), 600, 0, 602, 1);  // 2
}

const std::map<int, int> ExampleMoves {{3, 2}, {5, 3}, {9, 4}, {253, 0}};

// Shows no dialog; remembers each request.
class MessageRecorder {
public:
    MessageRecorder()
    {
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Shown.push_back(request);
            return mrOk;
        });
    }
    ~MessageRecorder() { SetMessageDialogHandler(previous_); }
    std::vector<TMessageRequest> Shown;

private:
    TMessageDialogHandler previous_;
};

// The failed-allocation message, with OK only.
inline void expectNoMemoryMessage(const std::vector<TMessageRequest>& shown)
{
    for (const TMessageRequest& request : shown) {
        EXPECT_EQ(request.Kind, mtError);
        EXPECT_EQ(request.Text, GetMessageText(ErrNoMemory));
        EXPECT_EQ(request.Buttons, TMsgDlgButtons(mbOK));
    }
}

// What a reordering must give, worked out apart from the code under test:
// indices 2 to 251 ranked by count (ties by index) go to 2, 3, ...; 0 and 1
// stay; everything else becomes 0.
inline std::vector<uint8_t> reorderedByHand(const std::vector<uint8_t>& pixels)
{
    std::array<uint64_t, 256> counts {};
    for (uint8_t p : pixels)
        ++counts[p];
    std::vector<int> used;
    for (int i = 2; i <= 251; ++i)
        if (counts[size_t(i)] > 0)
            used.push_back(i);
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
    std::array<uint8_t, 256> to {};
    to[1] = 1;
    for (size_t k = 0; k < used.size(); ++k)
        to[size_t(used[k])] = uint8_t(2 + k);
    std::vector<uint8_t> out = pixels;
    for (uint8_t& p : out)
        p = to[p];
    return out;
}

} // namespace
