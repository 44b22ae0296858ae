// The coverage of one smoothed outline, rasterised once and laid onto the
// target as often as needed: laying it twice gives the very pixels that
// filling the outline twice gives, at the cost of one rasterisation.
// It serves plain raster targets only (a 24-bit BGR or 32-bit RGB image,
// painted without transform, clip, opacity or a composition other than
// SourceOver); Take refuses any other.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <memory>

class QPainter;
class QPainterPath;

class TVecStrokeStamp {
public:
    TVecStrokeStamp();
    ~TVecStrokeStamp();
    TVecStrokeStamp(const TVecStrokeStamp&) = delete;
    TVecStrokeStamp& operator=(const TVecStrokeStamp&) = delete;

    // Whether stamps can stand in for fills on what the painter paints.
    static bool Serves(const QPainter& target);

    // Rasterises the outline's smoothed coverage for the painter's target;
    // false (and nothing held) when the target is not served.
    bool Take(QPainter& target, const QPainterPath& outline);
    // Lays the held coverage in the opaque colour onto the target, as the
    // raster engine blends a solid fill: c * k + d * (255 - k) per channel
    // with its rounding, k the coverage.
    void Lay(QColor color);
    // Forgets the held coverage.
    void Drop();

private:
    QImage* target_ = nullptr;
    QImage coverage_;  // Alpha8, the target's size
    std::unique_ptr<QPainter> painter_;
    QRect held_;  // where coverage may be non-zero
};
