// The element readers: one SVG element into one vector object. Paths,
// rectangles, circles, ellipses, lines, polylines and polygons become
// Bezier objects of cubic segments; the readers also parse the dialect's
// motif record. Lengths are bare numbers: no unit, transform, style or
// inherited attribute applies.
//
// A number that does not convert throws TSvgConversionError, which ends the
// whole read. Point lists are only ever written inside the points counted
// for them: a path whose data would go further is refused.
#pragma once

#include "vector/VecData.h"
#include "vectorio/SvgNode.h"
#include "vectorio/SvgPathData.h"

#include <QString>
#include <vector>

class SVGElement {
public:
    explicit SVGElement(int32_t ownerKey) : OwnerKey(ownerKey) {}
    virtual ~SVGElement() = default;
    virtual bool ReadAttributes(const TSvgNode& node, TVecData& object);
    virtual bool BuildOutline(TVecData& object);

    // One subpath as the object's outline; a closed subpath ends on its
    // first point (a straight closing edge is added where it does not).
    bool BuildSubpath(TVecData& object, const TSvgSubpath& subpath);
    bool ParseMotiveRecord(const QString& record, TVecData& object);
    // Reads one field ending in '|' from start; the position after it.
    static qsizetype ReadField(const QString& record, QString& field, bool keepBlanks, qsizetype start);
    static uint32_t ParseColor(const QString& hex);
    static int HexToInt(const QString& hex);
    static void ComputeBounds(TVecData& object);
    static void SetDefaults(TVecData& object);
    // fill, stroke, stroke-width; false when the name is none of them.
    bool ReadPaint(const QString& name, const QString& value, TVecData& object);
    static void ReadDash(const QString& value, TVecData& object);

    int32_t OwnerKey;
};

class SVGPath : public SVGElement {
public:
    using SVGElement::SVGElement;
    bool ReadAttributes(const TSvgNode& node, TVecData& object) override;
    // The subpaths of PathData (throws TSvgConversionError as
    // ParsePathData does).
    std::vector<TSvgSubpath> SplitSubpaths() const { return ParsePathData(PathData); }

    QString PathData;
    int SubpathCount = 0;
    QString PatternId;
};

class SVGRect : public SVGElement {
public:
    using SVGElement::SVGElement;
    bool ReadAttributes(const TSvgNode& node, TVecData& object) override;
    bool BuildOutline(TVecData& object) override;
    double x = 0, y = 0, width = 0, height = 0, rx = 0, ry = 0;
};

class SVGEllipse : public SVGElement {
public:
    using SVGElement::SVGElement;
    bool ReadAttributes(const TSvgNode& node, TVecData& object) override;
    bool BuildOutline(TVecData& object) override;
    double cx = 0, cy = 0, rx = 0, ry = 0;

protected:
    bool circle_ = false;
};

class SVGCircle : public SVGEllipse {
public:
    explicit SVGCircle(int32_t ownerKey) : SVGEllipse(ownerKey) { circle_ = true; }
};

class SVGLine : public SVGElement {
public:
    using SVGElement::SVGElement;
    bool ReadAttributes(const TSvgNode& node, TVecData& object) override;
    bool BuildOutline(TVecData& object) override;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class SVGPoly : public SVGElement {
public:
    SVGPoly(int32_t ownerKey, bool closed) : SVGElement(ownerKey), Closed(closed) {}
    bool ReadAttributes(const TSvgNode& node, TVecData& object) override;
    bool BuildOutline(TVecData& object) override;
    // The point slots of the numbers of Points.
    int ParsePoints();

    bool Closed;
    QString Points;
    std::vector<double> Numbers;
};
