// Dabs spaced by distance along a stroke: a stroke gets one dab every `step`
// pixels of its length, wherever the mouse reported its points, so a quick
// stroke and a slow one along the same path lay the same dabs.
#pragma once

#include <QPoint>
#include <cstdint>
#include <functional>

class TStrokeSpacing {
public:
    using Dab = std::function<void(int32_t x, int32_t y)>;

    // The stroke's first point: its dab, and the length counted from it.
    void Start(const QPoint& at, const Dab& dab);
    // A further piece of the stroke: a dab at every step of the length
    // since the last dab; what is left over carries to the next piece.
    void Follow(const QPoint& from, const QPoint& to, double step, const Dab& dab);

private:
    double carry_ = 0;  // stroke length since the last dab
};
