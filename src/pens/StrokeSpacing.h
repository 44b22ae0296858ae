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

    // A piece of the stroke as the canvas reports it. The first piece (a
    // point) lays its dab and starts counting the length from there; every
    // further piece lays a dab at each step of the length since the last
    // dab, what is left over carried to the next piece.
    void Piece(const QPoint& from, const QPoint& to, bool first, double step, const Dab& dab);

private:
    double carry_ = 0;  // stroke length since the last dab
};
