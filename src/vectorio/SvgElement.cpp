#include "vectorio/SvgElement.h"

#include "vectorio/SvgNumbers.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

bool isCommand(QChar c)
{
    switch (c.unicode()) {
    case u'C': case u'c': case u'S': case u's': case u'H': case u'h': case u'V': case u'v': case u'L': case u'l':
        return true;
    default:
        return false;
    }
}
bool isSeparator(QChar c) { return c == u' ' || c == u',' || c == u'-' || c == u'\n' || c == u'\t'; }
// A minus right after the exponent mark of a number run is the exponent's
// sign ("2.5e-5"), not the start of the next number.
bool isExponentSign(QStringView text, qsizetype i, qsizetype numberLength)
{
    return text[i] == u'-' && numberLength > 0 && i > 0 && (text[i - 1] == u'e' || text[i - 1] == u'E');
}

// Writes of the path filler: only inside the points counted.
struct TPointWriter {
    std::vector<QPointF>& points;
    bool overrun = false;
    QPointF* at(qsizetype index)
    {
        if (index < 0 || size_t(index) >= points.size()) {
            overrun = true;
            return nullptr;
        }
        return &points[size_t(index)];
    }
    QPointF get(qsizetype index)
    {
        const QPointF* p = at(index);
        return p ? *p : QPointF();
    }
    void set(qsizetype index, const QPointF& value)
    {
        if (QPointF* p = at(index))
            *p = value;
    }
};

} // namespace

bool SVGElement::ReadAttributes(const TSvgNode&, TVecData&) { return true; }
bool SVGElement::BuildOutline(TVecData&) { return true; }

void SVGElement::SetDefaults(TVecData& object)
{
    object.Kind = VecBezier;
    object.RoundCaps = 0;
    object.DashStyle = 0;
    object.LineColor = 0;
    object.LineWidth = 1.0;
}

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

void SVGElement::tokenizePath(const QString& text, qsizetype length)
{
    Tokens.clear();
    // Each token takes at least one character and its separator.
    Tokens.reserve(size_t(std::max<qsizetype>(length, 0)) / 2 + 2);
    // The number text is one run of characters: where it starts and how long.
    qsizetype numberAt = 0, numberLength = 0;
    bool pending = false, negate = false;
    int k = 0, arity = -1;
    QChar last = u' ';
    auto addNumber = [&] {
        double v = ParseReal(QStringView(text).sliced(numberAt, numberLength));
        if (negate)
            v = -v;
        negate = false;
        Tokens.push_back({ u'P', v });
        ++k;
        numberLength = 0;
    };
    for (qsizetype i = 1; i < length; ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'c': case u'C': arity = 6; break;
        case u's': case u'S': arity = 4; break;
        case u'h': case u'H': case u'v': case u'V': arity = 1; break;
        case u'l': case u'L': arity = 2; break;
        default: break;
        }
        if (k == arity && i != length - 1) {
            k = 0;
            if (c != last)
                Tokens.push_back({ last.unicode(), 0 });
        }
        bool separator = false;
        if (isCommand(c)) {
            pending = true;
            separator = true;
            last = c;
            k = text[i - 1] == u' ' ? 0 : -1;
        } else if (isSeparator(c) && !isExponentSign(text, i, numberLength)) {
            separator = true;
        }
        if (!separator) {
            if (numberLength++ == 0)
                numberAt = i;
            continue;
        }
        if (numberLength > 0) {
            addNumber();
            if (c == u'-')
                negate = true;
        } else if (c == u'-') {
            negate = true;
        }
        if (pending)
            Tokens.push_back({ c.unicode(), 0 });
        pending = false;
    }
    if (numberLength > 0)
        addNumber();
}

int SVGElement::countSegments() const
{
    int64_t c = 0;
    bool line = false, pair = false;
    char16_t state = 0;
    for (size_t i = 0; i < Tokens.size(); ++i) {
        const char16_t t = Tokens[i].Code;
        const bool afterLine = state == u'L' || state == u'H' || state == u'V';
        const bool fresh = state == 0 || state == u'C' || state == u'S';
        switch (t) {
        case u'C': case u'c':
            if (afterLine)
                i += 2;
            line = pair = false;
            state = u'C';
            break;
        case u'S': case u's':
            line = pair = false;
            c += 2;
            state = u'S';
            break;
        case u'L': case u'l':
            line = pair = true;
            if (fresh)
                c += 2;
            state = u'L';
            break;
        case u'H': case u'h': case u'V': case u'v':
            c += 5;
            line = true;
            pair = false;
            if (fresh)
                c += 2;
            state = (t == u'H' || t == u'h') ? u'H' : u'V';
            break;
        case u'P':
            c += pair ? 3 : 1;
            break;
        default:
            break;
        }
    }
    if (line)
        c -= 2;
    const int64_t n = (c / 2) / 3;
    return int(std::clamp<int64_t>(n, 0, INT_MAX / 4));
}

bool SVGElement::fillPoints(TVecData& object) const
{
    TPointWriter w { object.Points };
    qsizetype j = 0;
    bool relative = false;
    QPointF base;
    char16_t state = 0;
    auto lineLike = [](char16_t s) { return s == u'L' || s == u'l' || s == u'H' || s == u'h' || s == u'V' || s == u'v'; };
    for (size_t ti = 0; ti < Tokens.size() && !w.overrun; ++ti) {
        const TPathData& t = Tokens[ti];
        const bool lastToken = ti + 1 == Tokens.size();
        switch (t.Code) {
        case u'C':
        case u'c':
            if (lineLike(state))
                ti += 2;
            relative = t.Code == u'c';
            if (relative)
                base = w.get(j / 2 - 1);
            state = u'C';
            break;
        case u'S':
        case u's': {
            const QPointF before = w.get(j / 2 - 1);
            w.set(j / 2, 2 * before - w.get(j / 2 - 2));
            relative = t.Code == u's';
            if (relative)
                base = before;
            j += 2;
            state = u'S';
            break;
        }
        case u'L': case u'H': case u'V': case u'l': case u'h': case u'v':
            relative = false;
            if (state == 0 || state == u'C' || state == u'S') {
                w.set(j / 2, w.get(j / 2 - 1));
                j += 2;
            }
            if (QChar(t.Code).isLower()) {
                base = w.get(j / 2 - 1);
                relative = true;
            }
            state = t.Code;
            break;
        case u'P': {
            const double v = t.Value;
            auto asLine = [&](qsizetype point) {
                w.set(point + 1, w.get(point));
                if (!lastToken)
                    w.set(point + 2, w.get(point));
            };
            if (j % 2 == 1) {
                QPointF p = w.get(j / 2);
                p.setY(v + (relative ? base.y() : 0));
                w.set(j / 2, p);
                if (state == u'L' || state == u'l') {
                    asLine(j / 2);
                    j += lastToken ? 3 : 5;
                } else {
                    j += 1;
                }
            } else if (state == u'H' || state == u'h' || state == u'V' || state == u'v') {
                const QPointF before = w.get(j / 2 - 1);
                const bool horizontal = state == u'H' || state == u'h';
                w.set(j / 2, horizontal ? QPointF(v + (relative ? base.x() : 0), before.y())
                                        : QPointF(before.x(), v + (relative ? base.y() : 0)));
                asLine(j / 2);
                j += lastToken ? 4 : 6;
            } else {
                QPointF p = w.get(j / 2);
                p.setX(v + (relative ? base.x() : 0));
                w.set(j / 2, p);
                j += 1;
            }
            break;
        }
        default:
            break;
        }
    }
    return !w.overrun;
}

bool SVGElement::BuildSubpath(TVecData& object, const QString& subpath)
{
    qsizetype length = subpath.size();
    if (length > 0 && (subpath.back() == u'Z' || subpath.back() == u'z')) {
        object.Closed = 1;
        --length;
    }
    tokenizePath(subpath, length);
    const int n = countSegments();
    object.Kind = VecBezier;
    object.Count = n;
    object.ResizePoints(3 * n + 1);
    const bool filled = fillPoints(object);
    Tokens.clear();
    ComputeBounds(object);
    return filled;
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

QStringList SVGPath::SplitSubpaths() const
{
    QStringList parts;
    const QStringView d(PathData);
    qsizetype i = 0;
    const qsizetype n = d.size();
    while (i < n && d[i] != u'M' && d[i] != u'm')
        ++i;
    while (i < n) {
        // One subpath: from its moveto to the next, or through a lowercase z.
        qsizetype end = i + 1;
        while (end < n && d[end] != u'M' && d[end] != u'm' && d[end] != u'z')
            ++end;
        const bool closedByZ = end < n && d[end] == u'z';
        const qsizetype partEnd = closedByZ ? end + 1 : end;
        // The usual path is one subpath spanning the whole text: share it.
        QString part = i == 0 && partEnd == n ? PathData : d.sliced(i, partEnd - i).toString();
        if (std::any_of(part.cbegin(), part.cend(), [](QChar c) { return c == u'\n' || c == u'\t'; }))
            part.remove(u'\n').remove(u'\t');
        parts.append(part);
        i = end;
        if (closedByZ)
            while (i < n && d[i] != u'M' && d[i] != u'm')
                ++i;
    }
    return parts;
}

// ---- shapes -------------------------------------------------------------------------------

bool SVGRect::ReadAttributes(const TSvgNode& node, TVecData& object)
{
    SetDefaults(object);
    for (const auto& [name, value] : node.Attributes) {
        if (ReadPaint(name, value, object))
            continue;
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

int SVGPoly::ParsePoints()
{
    Numbers.clear();
    QString number;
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
    const int n = ParsePoints() / 3;
    if (n <= 0)
        return false;
    object.Count = n;
    object.ResizePoints(3 * n + 1);
    auto vertex = [this](size_t i) { return QPointF(Numbers[2 * i], Numbers[2 * i + 1]); };
    std::vector<QPointF>& p = object.Points;
    p[0] = p[1] = vertex(0);
    const size_t vertices = Numbers.size() / 2;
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
