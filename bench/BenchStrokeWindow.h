// A document window with a design of its own, for the benchmarks of the
// canvas pen's stroke: a round pen of a fixed size handed to the window, the
// window and its design made, and the spans a stroke writes recorded once.
#pragma once

#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"

#include <QPoint>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {

class RoundPen : public TPenWindowHook {
public:
    explicit RoundPen(int size) : size_(size) { }
    int PenShape() override { return 0; }
    int PenSize() override { return size_; }

private:
    int size_;
};

struct StrokeSpan {
    int32_t x, y, length;
};

// A window holding a side x side design of the given depth; leaves the
// program when it cannot be had (a benchmark without its design means
// nothing).
inline std::unique_ptr<TMainImageForm> makeStrokeWindow(int32_t side, int bitsPerPixel)
{
    auto form = std::make_unique<TMainImageForm>();
    if (!form->FormCreate()) {
        std::fprintf(stderr, "the window could not be made\n");
        std::exit(1);
    }
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = side;
    size.Height = side;
    if (form->InitForm(size, bitsPerPixel) != NoError) {
        std::fprintf(stderr, "the design could not be made\n");
        std::exit(1);
    }
    return form;
}

// The stroke through points, segment by segment, as the canvas draws it.
inline void strokeThrough(TMainImageForm& form, const std::vector<QPoint>& points, uint32_t value)
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
        form.MirrorSegment(points[i].x(), points[i].y(), points[i + 1].x(), points[i + 1].y(), value);
}

// The spans the stroke through points writes, recorded instead of written.
inline std::vector<StrokeSpan> strokeSpans(TMainImageForm& form, const std::vector<QPoint>& points, uint32_t value)
{
    std::vector<StrokeSpan> spans;
    TPenSpanEvent writer = form.OnPenSpan;
    form.OnPenSpan = [&spans](int32_t x, int32_t y, int32_t length, uint32_t) { spans.push_back({ x, y, length }); };
    strokeThrough(form, points, value);
    form.OnPenSpan = writer;
    return spans;
}

} // namespace bench
