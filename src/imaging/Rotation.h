// Rotation of points about a centre in extended precision. Points are row
// vectors: (x, y, 1) x m, so x' = x m00 + y m10 + m20 and y' = x m01 + y m11
// + m21. Rotate snaps sines and cosines within a hair of 0 or +-1 to the
// exact value, so quarter turns map pixel grids onto pixel grids.
//
// Callers rotate about (cx, cy) with Translate(-cx, -cy) then Rotate(angle)
// and add the centre back to the mapped point.
#pragma once

// Used by the move and copy tool, the image-assemble lattice and the fill
// tool's pattern rotation.
class VQRotation {
public:
    VQRotation() { Reset(); }

    void Reset();
    void Translate(long double x, long double y);
    void Rotate(long double angle);
    void Transform(long double& x, long double& y) const;
    VQRotation& TransformPoint(long double& outX, long double& outY, long double x, long double y);

    // Row by row: m00, m01, m02, m10, m11, m12, m20, m21, m22.
    long double m[9];
};

// The union bitmap's rotation: the same transform without in-place mapping.
class URotation {
public:
    URotation() { Reset(); }

    void Reset();
    void Translate(long double x, long double y);
    void Rotate(long double angle);
    void TransformPoint(long double& outX, long double& outY, long double x, long double y) const;

    long double m[9];
};
