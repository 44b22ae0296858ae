/*
 * Turns the attributes of one SVG element into the points, paint and bounds of a vector object.
 * Each shape's ReadAttributes sets the defaults first, then lets the attributes overwrite them in
 * document order; rectangle, ellipse and line build their outline after the loop. A poly builds it
 * as soon as its point list turns up, while a path just stores its data for SplitSubpaths and
 * BuildSubpath. Outlines share one layout, a start point and then three points per segment, so
 * Count segments take 3 * Count + 1 points.
 */
#include "vectorio/SvgElement.h"

#include "vector/VecPathOps.h"
#include "vectorio/SvgNumbers.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A minus right after the exponent mark of a number run is the exponent's
// sign ("2.5e-5"), not the start of the next number.
bool isExponentSign(QStringView text, qsizetype i, qsizetype numberLength)
{
    return text[i] == u'-' && numberLength > 0 && i > 0 && (text[i - 1] == u'e' || text[i - 1] == u'E');
}

} // namespace

bool SVGElement::ReadAttributes(const TSvgNode&, TVecData&) { return true; }
bool SVGElement::BuildOutline(TVecData&) { return true; }

// Runs before the attribute loops, so an attribute the element lacks leaves these values standing.
// Filled and FillColor are not touched here.
void SVGElement::SetDefaults(TVecData& object)
{
    object.Kind = VecBezier;
    object.RoundCaps = 0;
    object.DashStyle = 0;
    object.LineColor = 0;
    object.LineWidth = 1.0;
}

// Shifts in one hex digit per character: "1F" gives 1 * 16 + 15 = 31. An empty string gives 0, and
// a character that is no hex digit, a blank or a sign included, throws.
int SVGElement::HexToInt(const QString& hex)
{
    int value = 0;
    for (const QChar c : hex) {
        int digit = 0;
        if (c >= u'A' && c <= u'F')
            digit = c.unicode() - u'A' + 10;
        else if (c >= u'a' && c <= u'f')
            digit = c.unicode() - u'a' + 10;
        else if (c >= u'0' && c <= u'9')
            digit = c.unicode() - u'0';
        else
            throw TSvgConversionError();
        value = value * 16 + digit;
    }
    return value;
}

// Red goes into the lowest byte, the reverse of the written order: "FF8000" gives 255 + (128 << 8)
// = 33023.
uint32_t SVGElement::ParseColor(const QString& hex)
{
    const uint32_t red = uint32_t(HexToInt(hex.mid(0, 2))) & 0xFF;
    const uint32_t green = uint32_t(HexToInt(hex.mid(2, 2))) & 0xFF;
    const uint32_t blue = uint32_t(HexToInt(hex.mid(4, 2))) & 0xFF;
    return red | green << 8 | blue << 16;
}

bool SVGElement::ReadPaint(const QString& name, const QString& value, TVecData& object)
{
    if (name == u"fill") {
        if (value != u"none" && value.startsWith(u'#')) {
            object.FillColor = ParseColor(value.mid(1));
            object.Filled = 1;
        }
    } else if (name == u"stroke") {
        if (value.startsWith(u'#'))
            object.LineColor = ParseColor(value.mid(1));
    } else if (name == u"stroke-width") {
        object.LineWidth = ParseReal(value);
    } else {
        return false;
    }
    return true;
}

// A separator moves the number so far into a, and what is left at the end becomes b. "1,2" differs
// by 1 and gives style 1, "1,3" starts with 1 and gives style 2, and "6,3" fits neither and keeps
// its own lengths under style 5.
void SVGElement::ReadDash(const QString& value, TVecData& object)
{
    float a = 0, b = 0;
    QString number;
    for (const QChar c : value) {
        if ((c == u',' || c == u' ') && !number.isEmpty()) {
            a = float(ParseReal(number));
            number.clear();
        } else {
            number += c;
        }
    }
    if (!number.isEmpty())
        b = float(ParseReal(number));
    const int d = Truncate(double(b) - double(a));
    if (std::abs(d) == 1) {
        object.DashStyle = 1;
    } else if (a == 1.0f) {
        object.DashStyle = 2;
    } else {
        object.DashStyle = 5;
        object.DashCount = 2.0;
        object.DashLengths[0] = a;
        object.DashLengths[1] = b;
    }
}

// Passing the returned position back in walks the record: "12|3|" gives "12" and 3, then from 3
// gives "3" and 5. Without a closing bar the rest is the field, and a further call gives an empty
// one.
qsizetype SVGElement::ReadField(const QString& record, QString& field, bool keepBlanks, qsizetype start)
{
    field.clear();
    for (qsizetype i = std::max<qsizetype>(start, 0); i < record.size(); ++i) {
        const QChar c = record[i];
        if (c == u'|')
            return i + 1;
        if (c == u'\n' || c == u'\t' || c == u'\r' || (c == u' ' && !keepBlanks))
            continue;
        field += c;
    }
    return record.size();
}

// Fields are taken strictly in the order of the condition below, and the first that does not
// convert ends the read. Those before it are already stored by then, so after false the object is
// partly changed.
bool SVGElement::ParseMotiveRecord(const QString& record, TVecData& object)
{
    QString field;
    qsizetype at = 0;
    auto nextInt = [&](int32_t& out) {
        at = ReadField(record, field, false, at);
        return TryParseInt(field, out);
    };
    auto nextReal = [&](double& out) {
        at = ReadField(record, field, false, at);
        double v = 0;
        if (!TryParseReal(field, v))
            return false;
        out = double(float(v));
        return true;
    };
    // The first field has to convert but is not used further; reading it moves the position on to
    // MotifMode.
    int32_t kind = 0;
    if (!nextInt(kind) || !nextInt(object.MotifMode) || !nextReal(object.MotifGap) || !nextInt(object.MotifCount)
        || !nextReal(object.MotifScale) || !nextReal(object.MotifWidth) || !nextReal(object.MotifHeight)
        || !nextReal(object.MotifCentreX) || !nextReal(object.MotifCentreY) || !nextInt(object.ChildCount))
        return false;
    object.FreeChildren();
    object.MotifPath = 1;
    return true;
}

void SVGElement::ComputeBounds(TVecData& object)
{
    // Starts inside out, so that the first point sets all four sides; with no points the box stays
    // that way. Control points count too, so the box can be larger than the curve.
    TileRect b { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
    for (const QPointF& p : object.Points) {
        const int x = Truncate(p.x()), y = Truncate(p.y());
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
    }
    object.Bounds = b;
}

// ---- path data ----------------------------------------------------------------------------

bool SVGElement::BuildSubpath(TVecData& object, const TSvgSubpath& subpath)
{
    if (subpath.Points.empty())
        return false;
    object.Kind = VecBezier;
    // Seven points give (7 - 1) / 3 = 2 segments. One or two points left over after the last whole
    // segment are not copied, and a single point gives no segments.
    object.Count = int32_t((subpath.Points.size() - 1) / 3);
    object.ResizePoints(3 * object.Count + 1);
    std::copy_n(subpath.Points.begin(), object.Points.size(), object.Points.begin());
    object.Closed = 0;
    if (subpath.Closed)
        ClosePath(object);
    ComputeBounds(object);
    return true;
}

bool SVGPath::ReadAttributes(const TSvgNode& node, TVecData& object)
{
    SetDefaults(object);
    for (const auto& [name, value] : node.Attributes) {
        if (name == u"d") {
            PathData = value;
            for (const QChar c : value)
                SubpathCount += c == u'M' || c == u'm';
        } else if (name == u"fill" && value.startsWith(QStringLiteral("url"))) {
            // Cuts "url(#" and the closing bracket: "url(#p1)" has 8 characters, so 2 are taken
            // from position 5, giving "p1". The test stands ahead of ReadPaint, which would accept
            // the name and drop the reference.
            PatternId = value.mid(5, value.size() - 6);
        } else if (name == u"fill-rule") {
            object.WindingFill = value == u"evenodd" ? 0 : 1;
        } else if (name == u"stroke-linecap" || name == u"stroke-linejoin") {
            if (value == u"round")
                object.RoundCaps = 1;
        } else if (name == u"stroke-dasharray") {
            ReadDash(value, object);
        } else {
            ReadPaint(name, value, object);
        }
    }
    return true;
}

// ---- shapes -------------------------------------------------------------------------------

bool SVGRect::ReadAttributes(const TSvgNode& node, TVecData& object)
{
    SetDefaults(object);
    for (const auto& [name, value] : node.Attributes) {
        if (ReadPaint(name, value, object))
            continue;
        // A name outside these six leaves the pointer null, so its value is never converted and
        // cannot throw.
        double* field = name == u"x" ? &x : name == u"y" ? &y : name == u"rx" ? &rx : name == u"ry" ? &ry
            : name == u"width" ? &width : name == u"height" ? &height : nullptr;
        if (field)
            *field = ParseReal(value);
    }
    return BuildOutline(object);
}

bool SVGRect::BuildOutline(TVecData& object)
{
    object.Closed = 1;
    object.Count = 4;
    object.ResizePoints(13);
    const QPointF a(x, y), b(x + width, y), c(x + width, y + height), d(x, y + height);
    // Each side is a cubic whose control points lie on its ends, which makes it straight: a, a, b,
    // b is the top edge, and its last point starts the next side. The thirteenth point is a again.
    const QPointF points[13] = { a, a, b, b, b, c, c, c, d, d, d, a, a };
    std::copy(std::begin(points), std::end(points), object.Points.begin());
    object.RoundCaps = rx != 0 || ry != 0 ? 1 : 0;
    ComputeBounds(object);
    return true;
}

bool SVGEllipse::ReadAttributes(const TSvgNode& node, TVecData& object)
{
    SetDefaults(object);
    for (const auto& [name, value] : node.Attributes) {
        if (ReadPaint(name, value, object))
            continue;
        // A circle takes r for both radii and passes over rx and ry; an ellipse takes rx and ry
        // and passes over r.
        if (name == u"cx")
            cx = ParseReal(value);
        else if (name == u"cy")
            cy = ParseReal(value);
        else if (circle_ && name == u"r")
            rx = ry = ParseReal(value);
        else if (!circle_ && name == u"rx")
            rx = ParseReal(value);
        else if (!circle_ && name == u"ry")
            ry = ParseReal(value);
    }
    return BuildOutline(object);
}

bool SVGEllipse::BuildOutline(TVecData& object)
{
    const double l = cx - rx, r = cx + rx, t = cy - ry, b = cy + ry;
    const double mx = (l + r) / 2, my = (t + b) / 2;
    // The factor is 4 * (sqrt(2) - 1) / 3, the usual handle length for a quarter circle drawn as
    // one cubic. With cx 50 and rx 10, hx is 20 * 0.5 * 0.5523 = 5.52.
    const double hx = Truncate(std::fabs(l - r)) * 0.5 * 0.55228474983;
    const double hy = Truncate(std::fabs(t - b)) * 0.5 * 0.55228474983;
    const QPointF points[13] = { { mx, t }, { mx + hx, t }, { r, my - hy }, { r, my }, { r, my + hy }, { mx + hx, b },
        { mx, b }, { mx - hx, b }, { l, my + hy }, { l, my }, { l, my - hy }, { mx - hx, t }, { mx, t } };
    object.Count = 4;
    object.ResizePoints(13);
    std::copy(std::begin(points), std::end(points), object.Points.begin());
    object.Bounds = { Truncate(l), Truncate(t), Truncate(r), Truncate(b) };
    object.Closed = 1;
    return true;
}

bool SVGLine::ReadAttributes(const TSvgNode& node, TVecData& object)
{
    SetDefaults(object);
    for (const auto& [name, value] : node.Attributes) {
        if (name == u"stroke" || name == u"stroke-width")
            ReadPaint(name, value, object);
        else if ((name == u"stroke-linecap" || name == u"stroke-linejoin") && value == u"round")
            object.RoundCaps = 1;
        else if (name == u"stroke-dasharray")
            ReadDash(value, object);
        else if (name == u"x1")
            x1 = ParseReal(value);
        else if (name == u"y1")
            y1 = ParseReal(value);
        else if (name == u"x2")
            x2 = ParseReal(value);
        else if (name == u"y2")
            y2 = ParseReal(value);
    }
    return BuildOutline(object);
}

bool SVGLine::BuildOutline(TVecData& object)
{
    object.Closed = 0;
    object.Count = 1;
    object.ResizePoints(4);
    object.Points = { { x1, y1 }, { x1, y1 }, { x2, y2 }, { x2, y2 } };
    ComputeBounds(object);
    return true;
}

bool SVGPoly::ReadAttributes(const TSvgNode& node, TVecData& object)
{
    SetDefaults(object);
    for (const auto& [name, value] : node.Attributes) {
        if (name == u"points") {
            Points = value;
            // A list too short for an outline refuses the whole element, and the attributes after
            // it are not read.
            if (!BuildOutline(object))
                return false;
        } else if (name == u"fill-rule") {
            object.WindingFill = value == u"evenodd" ? 0 : 1;
        } else if (name == u"stroke-dasharray") {
            ReadDash(value, object);
        } else {
            ReadPaint(name, value, object);
        }
    }
    return true;
}

// Returns 3 slots per segment plus 1: three vertices give 10 when closed and 7 when open, where no
// edge leads back to the start. An odd number at the end has no partner and is not counted.
int SVGPoly::ParsePoints()
{
    Numbers.clear();
    QString number;
    // A minus both ends one number and signs the next, so the sign is held until that number is
    // flushed: "10,20-5 30" gives 10, 20, -5, 30.
    bool negate = false;
    auto flush = [&] {
        if (number.isEmpty())
            return;
        const double v = ParseReal(number);
        Numbers.push_back(negate ? -v : v);
        negate = false;
        number.clear();
    };
    for (qsizetype i = 0; i < Points.size(); ++i) {
        const QChar c = Points[i];
        if ((c == u' ' || c == u',' || c == u'-' || c == u'\n' || c == u'\t' || c == u'\r')
            && !isExponentSign(Points, i, number.size())) {
            flush();
            if (c == u'-')
                negate = true;
        } else {
            number += c;
        }
    }
    flush();
    const int64_t p = int64_t(Numbers.size() / 2);
    return int(Closed ? p * 3 + 1 : (p - 1) * 3 + 1);
}

bool SVGPoly::BuildOutline(TVecData& object)
{
    // The division turns slots back into segments: 10 give 3 and 7 give 2. An empty list, or a
    // single vertex of an open line, comes to 0 and is refused.
    const int n = ParsePoints() / 3;
    if (n <= 0)
        return false;
    object.Count = n;
    object.ResizePoints(3 * n + 1);
    auto vertex = [this](size_t i) { return QPointF(Numbers[2 * i], Numbers[2 * i + 1]); };
    std::vector<QPointF>& p = object.Points;
    p[0] = p[1] = vertex(0);
    const size_t vertices = Numbers.size() / 2;
    // Each vertex ends one segment and supplies the first control point of the next. Three open
    // vertices have slots 0 to 6, so the last must not write slot 7; when closed, slot 7 begins
    // the edge back to vertex 0, which fills 8 and 9.
    for (size_t i = 1; i < vertices; ++i) {
        p[3 * i - 1] = p[3 * i] = vertex(i);
        if (Closed || i + 1 < vertices)
            p[3 * i + 1] = vertex(i);
    }
    if (Closed)
        p[size_t(3 * n - 1)] = p[size_t(3 * n)] = vertex(0);
    ComputeBounds(object);
    return true;
}
