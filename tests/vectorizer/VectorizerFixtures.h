// Small bitmaps for the tracer's tests, drawn as text: one character per
// pixel, '.' the background (palette index 1, white), '#' index 0 (black),
// digits 2-9 those indices.
#pragma once

#include "support/PinHash.h"
#include "vectorizer/ImageVectorizer24.h"
#include "vectorizer/ImageVectorizer8.h"

#include <memory>
#include <string>
#include <vector>

namespace vzt {

inline TVectorizerImage image8(const std::vector<std::string>& rows)
{
    TVectorizerImage image(int(rows.empty() ? 0 : rows[0].size()), int(rows.size()), 8);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            image.Row(y)[x] = uint8_t(c == '.' ? 1 : c == '#' ? 0 : c - '0');
        }
    return image;
}

// A blank 8-bit image of the background with filled rectangles of index 0.
inline TVectorizerImage blank8(int w, int h, uint8_t value = 1)
{
    TVectorizerImage image(w, h, 8);
    image.Fill(value);
    return image;
}

inline void fillRect(TVectorizerImage& image, int left, int top, int right, int bottom, uint8_t value = 0)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            image.Row(y)[x] = value;
}

// Index 0 black, 1 white, i the grey (i, i, i) COLORREF otherwise.
inline std::array<uint32_t, 256> greyPalette()
{
    std::array<uint32_t, 256> p {};
    for (uint32_t i = 0; i < 256; ++i)
        p[i] = i * 0x010101u;
    p[0] = 0;
    p[1] = 0xFFFFFF;
    return p;
}

// The same drawing in full colour: index i becomes the grey palette's colour.
inline TVectorizerImage fullColour(const TVectorizerImage& indexed)
{
    const auto palette = greyPalette();
    TVectorizerImage image(indexed.Width, indexed.Height, 24);
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const uint32_t c = palette[indexed.Row(y)[x]];
            uint8_t* p = image.Row(y) + 3 * x;
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    return image;
}

// A tracer with its objects, undo records and messages kept for the test.
struct Tracing {
    TVecList objects;
    std::vector<std::pair<int32_t, bool>> records;
    std::vector<QString> warnings;
    std::vector<QString> questions;
    bool retry = false;
    bool cancelAfterFirstRow = false;
    int rows = 0;
    std::unique_ptr<ImageVectorizer> tracer;

    TVectorizerOutput output()
    {
        TVectorizerOutput out;
        out.Objects = &objects;
        out.LayerKey = 7;
        out.RecordCreate = [this](int32_t index, bool bundle) { records.emplace_back(index, bundle); };
        return out;
    }
    TVectorizerHooks hooks()
    {
        TVectorizerHooks h;
        h.Warning = [this](const QString& text) { warnings.push_back(text); };
        h.AskRetry = [this](const QString& text) {
            questions.push_back(text);
            return retry;
        };
        h.Cancelled = [this] { return cancelAfterFirstRow && ++rows >= 1; };
        return h;
    }
    ImageVectorizer& make8(TVectorizerImage image)
    {
        tracer = std::make_unique<ImageVectorizer8>(std::move(image), greyPalette(), output(), hooks());
        tracer->SetBackground(1);
        return *tracer;
    }
    ImageVectorizer& make24(TVectorizerImage image)
    {
        tracer = std::make_unique<ImageVectorizer24>(std::move(image), output(), hooks());
        tracer->SetBackground(0xFFFFFF);
        return *tracer;
    }
};

// A small generator with the same sequence on every platform, for the
// random drawings the traces were pinned on.
struct Random {
    uint64_t state;
    uint32_t next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    }
    int below(int n) { return int(next() % uint32_t(n)); }
};

// Sets one pixel when it lies inside the image.
inline void dot(TVectorizerImage& image, int x, int y, uint8_t value)
{
    if (image.Contains(x, y))
        image.Row(y)[x] = value;
}

// The hash the traces were pinned with: FNV-1a from the start the recorded
// values were taken with.
struct TraceHash : lumora::test::PinHash {
    TraceHash() : PinHash(1469598103934665603ull) {}
    using PinHash::mix;
    // An object's segment count, flags, colour and every point.
    template <typename Object>
    void mixObject(const Object& o)
    {
        mix(uint64_t(o.Count));
        mix(uint64_t(o.Filled) << 8 | o.Closed);
        mix(uint64_t(o.LineColor));
        for (const auto& p : o.Points) {
            mix(p.x());
            mix(p.y());
        }
    }
};

} // namespace vzt
