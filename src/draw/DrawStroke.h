// The draw tool's stroke routines: a plain or tapered segment, a dashed
// segment, and a curve through three points (start, end, bend point) drawn
// plain, tapered or dashed, all as pieces handed to the pen host.
//
// Invariant: every routine leaves the state's start and end points as it
// found them; a curve is walked by moving them piece by piece.
//
// Degenerate geometry never divides by zero: collinear points (tested in
// 64-bit integers) draw one straight piece, and an arm whose end lies on the
// parabola's axis is drawn straight from the bend point to its end.
#pragma once

#include "pens/DrawToolState.h"

#include <cstdint>

class DrawPenHost;

class DrawStroke {
public:
    DrawStroke(DrawToolState& state, DrawPenHost& pen);

    // Start to end with the plain pen.
    void DrawSegment(uint32_t color);
    // Start to end, tapered; shows angle and length for a plain Line.
    void DrawTaperSegment(int32_t startSize, int32_t endSize, uint32_t color, double endFraction,
        double startFraction);
    // Start, end and bend point (Third) as a curve.
    void DrawCurve(uint32_t color);
    void DrawTaperCurve(uint32_t color);
    void DrawDotCurve(uint32_t color, const DotSetting& dot);
    // The dashed segment (DotStart to DotEnd); shows angle and length.
    void DrawDotLine(uint32_t color, const DotSetting& dot);

    // Holds the strokes of several routines together: the pen host hears
    // EndStroke once, when the outermost batch or routine ends (a redrawn
    // line is one stroke).
    class Batch {
    public:
        explicit Batch(DrawStroke& stroke);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        DrawStroke& stroke_;
    };

    // h = 0.1 x s + 1, the curve's parameter step for pen size s.
    static double CurveStep(int32_t penSize);
    // The three points lie on one line.
    static bool Collinear(const DrawPoint& p0, const DrawPoint& p1, const DrawPoint& c);

private:
    enum class CurveKind { Plain, Taper, Dash };
    using Scope = Batch;

    void curve(CurveKind kind, uint32_t color, const DotSetting* dot);
    void straightCurve(CurveKind kind, uint32_t color, const DotSetting* dot);
    void symmetricCurve(uint32_t color);
    void generalCurve(CurveKind kind, uint32_t color, const DotSetting* dot);
    void piece(const DrawPoint& from, const DrawPoint& to, uint32_t color);
    void taperPiece(const DrawPoint& from, const DrawPoint& to, uint32_t color, double startFraction,
        double endFraction);
    // Dashes along from -> to; false when the dash period is not positive.
    void dashes(const DrawPoint& from, const DrawPoint& to, uint32_t color, const DotSetting& dot);
    void showLineAngle(int64_t dx, int64_t dy, double length);

    DrawToolState& state_;
    DrawPenHost& pen_;
    int depth_ = 0;
};
