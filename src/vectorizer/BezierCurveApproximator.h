// Least-squares cubic Bezier fitting of an ordered run of points: segments
// are fitted over a chord-length parameter and a failing span is halved
// until its fit lies within the tolerance.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct tagDPOINT {
    double x = 0;
    double y = 0;
    friend bool operator==(const tagDPOINT&, const tagDPOINT&) = default;
};

struct BezierCurvePoints {
    tagDPOINT P0, P1, P2, P3;
    double StartBend = 0;
    double EndBend = 0;
    uint8_t StartStraight = 0;
    uint8_t EndStraight = 0;
    double JoinBend = 0;
};

class BezierCurveApproximator {
public:
    // Appends the point unless it repeats the last one stored.
    void AddPoint(const tagDPOINT& point);
    // Fits points first .. last - 1 into record; false (record untouched)
    // when the fit fails or misses the tolerance. Point last, when stored,
    // is read for JoinBend only.
    bool FitSegment(int first, int last, BezierCurvePoints& record) const;
    // Covers points first .. last - 1 with segments appended to Curves.
    void FitRange(int first, int last);
    void Clear();

    std::vector<tagDPOINT> Points;
    std::vector<BezierCurvePoints> Curves;
    int16_t Tolerance = 1;

private:
    void measure(int first, int last) const;
    bool fitMeasured(int first, int last, BezierCurvePoints& record) const;
    bool fit(int first, int last, BezierCurvePoints& record) const;
    bool solve(const tagDPOINT* p, int n, std::array<double, 4>& cx, std::array<double, 4>& cy) const;
    bool withinTolerance(const tagDPOINT* p, int n, const std::array<double, 4>& cx, const std::array<double, 4>& cy) const;

    // Scratch of the fits: distances along the path from a segment's first
    // point, and the parameters of the points.
    mutable std::vector<double> lengths_;
    mutable std::vector<double> params_;
};
