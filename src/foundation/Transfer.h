// A 2-D affine transform in extended precision. Points are row vectors
// (x, y, 1): x' = x*m00 + y*m10 + m20, y' = x*m01 + y*m11 + m21; each
// operation composes onto the current matrix (m = m * A).
#pragma once

class TTransfer {
public:
    TTransfer() { init(); }
    void init();
    void rotation(long double theta);  // radians
    void scaling(long double sx, long double sy);
    void translation(long double tx, long double ty);
    void convert2(long double x, long double y, long double& outX, long double& outY) const;
    void convert(long double& x, long double& y) const;

    long double m[3][3];
};
