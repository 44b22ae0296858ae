// Layered designs shared by the view and layer benchmarks: 8-bit layers of
// one size, filled with design-like pixels where the benchmark looks.
#pragma once

#include "BenchData.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace bench {

// A ramp of 256 colours; greenStep spreads the greens.
inline std::array<RGBQUAD, 256> rampPalette(int greenStep)
{
    std::array<RGBQUAD, 256> p {};
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(i * greenStep), uint8_t(255 - i), 0};
    return p;
}

// A design of `side` x `side` 8-bit pixels and three layers (the base and
// two more, each with a mask); exits when it cannot be made.
inline std::unique_ptr<VQLayerImage> threeLayerDesign(int32_t side, const RGBQUAD* colours, int viewWidth = 0,
    int viewHeight = 0)
{
    auto view = std::make_unique<VQLayerImage>();
    if (viewWidth > 0)
        view->resize(viewWidth, viewHeight);
    if (!view->Create(side, side, 8, 0x01000001, colours)
        || !view->AddLayer(QStringLiteral("1"), side, side, 8, 0x01000001, colours)
        || !view->AddLayer(QStringLiteral("2"), side, side, 8, 0x01000001, colours)) {
        std::fprintf(stderr, "cannot make the design\n");
        std::exit(1);
    }
    return view;
}

// Design-like pixels on the top-left width x height of a layer (no more
// than the layer holds: a smoke run's design may be smaller than the area),
// through the line access; masks cover in broad bands with runs of
// transparency between.
inline void fillLayerRows(TUnionBitmap& image, TUnionBitmap* mask, int layer, int32_t width, int32_t height)
{
    width = std::min(width, image.Width);
    height = std::min(height, image.Height);
    const std::vector<uint8_t> band = designLikeBytes(size_t(width) * 64 + 4096);
    image.BeginLineAccess();
    if (mask)
        mask->BeginLineAccess();
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* line = image.ReadLineSpan(y, 0, width);
        std::memcpy(line, band.data() + size_t(y % 64) * width + size_t(layer * 977 % 4096), width);
        image.WriteLineSpan(y, 0, width);
        if (mask) {
            uint8_t* m = mask->ReadLineSpan(y, 0, width);
            for (int32_t x = 0; x < width; ++x)
                m[x] = ((x / 300 + y / 200 + layer) % 3 == 0) ? 0 : 255;
            mask->WriteLineSpan(y, 0, width);
        }
    }
    if (mask)
        mask->EndLineAccess();
    image.EndLineAccess();
}

// A three-layer design (see threeLayerDesign) with its layers filled on
// their top-left width x height (see fillLayerRows), background index 1 and
// the before composite made: what the view benchmarks render.
struct FilledDesign {
    std::array<RGBQUAD, 256> colours = rampPalette(7);
    std::unique_ptr<VQLayerImage> view;
};

inline FilledDesign filledThreeLayerDesign(int32_t side, int viewWidth, int viewHeight, int32_t width,
    int32_t height)
{
    FilledDesign made;
    made.view = threeLayerDesign(side, made.colours.data(), viewWidth, viewHeight);
    VQLayerImage& view = *made.view;
    view.CurrentBitmap->SetBackgroundColor(0x01000001);
    for (int i = 0; i < 3; ++i)
        fillLayerRows(*view.Layers[size_t(i)]->Image, view.Layers[size_t(i)]->Mask.get(), i, width, height);
    view.MakeBeforeBitmap();
    return made;
}

// The stroke the view benchmarks time: 200 pixels of index 17 across a tile
// edge of the current layer, rows 296 to 303.
inline void strokeCurrentLayer(VQLayerImage& view)
{
    TUnionBitmap& image = *view.CurrentBitmap;
    image.BeginLineAccess();
    for (int32_t y = 296; y < 304; ++y) {
        uint8_t* line = image.ReadLineSpan(y, 400, 200);
        std::memset(line + 400, 17, 200);
        image.WriteLineSpan(y, 400, 200);
    }
    image.EndLineAccess();
}

// main() of a benchmark of windows: the summary first, then the runs;
// release frees what the benchmarks built while the application lives.
template <class Summary, class Release>
int runWithSummary(int argc, char** argv, Summary summary, Release release)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    summary();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    release();
    return 0;
}

// Every pixel of every layer image and mask read once through line access,
// as a first look at the whole design does: every tile comes in.
inline uint64_t readEveryPixel(VQLayerImage& view)
{
    uint64_t sum = 0;
    for (auto& layer : view.Layers)
        for (TUnionBitmap* bitmap : { layer->Image.get(), layer->Mask.get() }) {
            if (!bitmap)
                continue;
            bitmap->BeginLineAccess();
            for (int32_t y = 0; y < bitmap->Height; ++y) {
                const uint8_t* row = bitmap->ReadLine(y);
                for (int32_t x = 0; x < bitmap->Width; x += 64)
                    sum += row[x];
            }
            bitmap->EndLineAccess();
        }
    return sum;
}

} // namespace bench
