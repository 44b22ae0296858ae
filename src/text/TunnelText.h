// Tunnel text: the text advances along the straight base line from P1 to P2
// and each glyph is stretched column by column so that its cell (from one
// text height above the base line to a fifth of it below) fills the band
// between two guides. Each guide is a uniform quadratic B-spline through a
// row of control points; the lower one starts on the base line, the upper
// one on the parallel line one text height above it.
//
// The guides are evaluated in the text frame: the base line's start at the
// origin, the base line along +x, the upper guide at negative y. Degenerate
// geometry (guide ends sharing an x, a base line of length 0, a height of 0)
// gives straight extrapolation or nothing, never a division by zero.
#pragma once

#include "foundation/MessageCode.h"
#include "text/TextLayout.h"

#include <QPoint>
#include <QString>
#include <array>
#include <functional>

constexpr int MaxTunnelCount = 19;

using TGuideRow = std::array<QPoint, MaxTunnelCount>;

// The spline point of segment j (0 .. n - 3) at t in 0..1.
QPoint GuideSplinePoint(const TGuideRow& c, int j, double t);

// The guide's point at abscissa x of the text frame: 0 and point set, or -1
// when no segment reaches x.
int FrameCurveAt(const TGuideRow& c, int n, double x, QPoint& point);

// The upper line P3-P4 one height above P1-P2; returns the angle the control
// points are placed by (0 horizontal, pi/2 vertical, else the slope).
double MakeTunnelFrame(QPoint p1, QPoint p2, int32_t height, QPoint& p3, QPoint& p4);
// Spaces n control points of each guide evenly along the two lines.
void PlaceTunnelPoints(double a, int n, QPoint p1, QPoint p2, QPoint p3, QPoint p4, TGuideRow& lower, TGuideRow& upper);

// The height at which measure(height) comes nearest to width.
int32_t FitHeightToWidth(int32_t width, const std::function<int32_t(int32_t height)>& measure);

class TTextFrame {
public:
    TTextFrame(QPoint p1, QPoint p2);
    QPoint To(QPoint p) const;
    QPoint From(QPoint p) const;
    double Angle() const { return b_; }
    double Cos() const { return cos_; }
    double Sin() const { return sin_; }

private:
    QPoint origin_;
    double b_ = 0;
    double cos_ = 1, sin_ = 0;
};

struct TTunnel {
    int Count = 7;
    QPoint P1, P2, P3, P4;
    TGuideRow Lower {}, Upper {};  // in bitmap coordinates
};

// Writes text into the tunnel in glyphs of cell height height (the caller has
// set the source to it); glyphs go to layout.GlyphList.
TMessageCode TunnelTextOut(TTextLayout& layout, const TTunnel& tunnel, const QString& text, int32_t height, int32_t interval);
