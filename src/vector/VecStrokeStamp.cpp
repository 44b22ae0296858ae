/*
 * Draws an outline once as 8-bit coverage and blends it in a plain colour straight into the pixels
 * of the painter's image. Take renders the coverage, Lay applies it and may be repeated with other
 * colours, and Drop wipes it. The target image is held by a bare pointer, so it must outlive the
 * calls to Lay.
 */
#include "vector/VecStrokeStamp.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cstdint>
#include <cstring>

namespace {

// The raster engine's product of a pixel and an 8-bit factor, on the four
// channels at once (0xff00ff pairs), rounding as it does.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    // Each product is divided by 255 with rounding: for 200 * 128 = 25600, adding 100 and 128 and
    // shifting by 8 gives 100.
    uint32_t t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

inline uint32_t blend(uint32_t dest, uint32_t color, uint32_t k)
{
    // The weights add up to 255, so no channel overflows into its neighbour.
    return k == 255 ? color : byteMul(color, k) + byteMul(dest, 255 - k);
}

bool servedFormat(QImage::Format format)
{
    return format == QImage::Format_BGR888 || format == QImage::Format_RGB32;
}

} // namespace

TVecStrokeStamp::TVecStrokeStamp() = default;

TVecStrokeStamp::~TVecStrokeStamp()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

bool TVecStrokeStamp::Serves(const QPainter& target)
{
    QPaintDevice* device = target.device();
    if (!target.isActive() || !device || device->devType() != QInternal::Image)
        return false;
    const auto* image = static_cast<const QImage*>(device);
    // Lay writes pixels directly and would ignore a transform, clip, opacity or other mode, so
    // such painters are refused.
    return servedFormat(image->format()) && target.deviceTransform().type() == QTransform::TxNone
        && !target.hasClipping() && target.opacity() == 1.0
        && target.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool TVecStrokeStamp::Take(QPainter& target, const QPainterPath& outline)
{
    Drop();
    if (!Serves(target))
        return false;
    auto* image = static_cast<QImage*>(target.device());
    if (!painter_ || coverage_.size() != image->size()) {
        // The painter works on coverage_, so it has to go before the image is replaced.
        painter_.reset();
        coverage_ = QImage(image->size(), QImage::Format_Alpha8);
        if (coverage_.isNull())
            return false;
        coverage_.fill(0);
        painter_ = std::make_unique<QPainter>(&coverage_);
        if (!painter_->isActive())
            return false;
        painter_->setRenderHint(QPainter::Antialiasing, true);
    }
    target_ = image;
    // An opaque fill onto nothing leaves the coverage itself as alpha.
    painter_->fillPath(outline, QColor(0, 0, 0));
    // The extra pixel on each side takes in antialiased edges; Lay and Drop touch only this area.
    held_ = outline.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1) & coverage_.rect();
    return true;
}

void TVecStrokeStamp::Lay(QColor color)
{
    if (!target_ || held_.isEmpty())
        return;
    const uint32_t c = 0xff000000u | (uint32_t(color.red()) << 16) | (uint32_t(color.green()) << 8) | uint32_t(color.blue());
    const bool packed = target_->format() == QImage::Format_BGR888;
    const int left = held_.left(), right = held_.right();
    for (int y = held_.top(); y <= held_.bottom(); ++y) {
        const uchar* k = coverage_.constScanLine(y);
        uchar* row = target_->scanLine(y);
        for (int x = left; x <= right; ++x) {
            // Most of an outline's box lies clear of it: skip eight at a time.
            uint64_t eight;
            // The bound keeps the eight-byte read within held_, and memcpy allows any alignment.
            while (x + 8 <= right + 1 && (std::memcpy(&eight, k + x, 8), eight == 0))
                x += 8;
            if (x > right)
                break;
            if (!k[x])
                continue;
            if (packed) {
                // BGR888 stores blue first, so the bytes are assembled into the layout of color
                // and split again afterwards.
                uchar* p = row + 3 * x;
                const uint32_t d = 0xff000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
                const uint32_t out = blend(d, c, k[x]);
                p[0] = uchar(out);
                p[1] = uchar(out >> 8);
                p[2] = uchar(out >> 16);
            } else {
                auto* p = reinterpret_cast<uint32_t*>(row) + x;
                *p = blend(*p, c, k[x]);
            }
        }
    }
}

void TVecStrokeStamp::Drop()
{
    // Clearing only the held area leaves coverage_ empty for the next Take without refilling the
    // whole image.
    for (int y = held_.top(); y <= held_.bottom() && !held_.isEmpty(); ++y)
        std::memset(coverage_.scanLine(y) + held_.left(), 0, size_t(held_.width()));
    held_ = QRect();
    target_ = nullptr;
}
