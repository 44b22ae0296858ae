/*
 * Reads SVG path data into subpaths of cubic segments. ParsePathData takes commands and numbers
 * from a scanner, resolves relative coordinates against the builder's current point, and has the
 * builder append each segment. The builder carries the start point, current point and last control
 * point from one command to the next. Data that runs short returns what was finished; data that
 * cannot be read throws, and the finished subpaths are lost with it.
 */
#include "vectorio/SvgPathData.h"

#include "vectorio/SvgNumbers.h"

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u','; }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Also the test for a command letter: -1 means none, while 0 is a closepath. Commands the reader
// refuses have their count here too, so that the scanner hands them over and ParsePathData can
// throw.
int arityOf(char16_t command)
{
    switch (command) {
    case u'M': case u'm': case u'L': case u'l': case u'T': case u't': return 2;
    case u'H': case u'h': case u'V': case u'v': return 1;
    case u'C': case u'c': return 6;
    case u'S': case u's': case u'Q': case u'q': return 4;
    case u'A': case u'a': return 7;
    case u'Z': case u'z': return 0;
    default: return -1;
    }
}

// Tokens of path data, read on demand.
class TPathScanner {
public:
    explicit TPathScanner(QStringView data) : d_(data) {}

    bool atEnd()
    {
        // Commas count as blanks, so here a comma can only separate numbers, never stand for a
        // decimal point.
        skipBlanks();
        return i_ >= d_.size();
    }
    // The command letter at the position, or 0 when a number (or the end)
    // comes next.
    char16_t command()
    {
        skipBlanks();
        if (i_ >= d_.size())
            return 0;
        const char16_t c = d_[i_].unicode();
        if (arityOf(c) >= 0) {
            ++i_;
            return c;
        }
        if (c == u'+' || c == u'-' || c == u'.' || isDigit(c))
            return 0;
        throw TSvgConversionError();
    }
    // The next number; false (nothing read) when a command or the end
    // comes first.
    bool number(double& value)
    {
        if (!numberNext())
            return false;
        const qsizetype start = i_, n = d_.size();
        qsizetype i = i_;
        if (i < n && (d_[i] == u'+' || d_[i] == u'-'))
            ++i;
        bool digits = false;
        while (i < n && isDigit(d_[i].unicode()))
            ++i, digits = true;
        if (i < n && d_[i] == u'.') {
            ++i;
            while (i < n && isDigit(d_[i].unicode()))
                ++i, digits = true;
        }
        if (!digits)
            throw TSvgConversionError();
        if (i < n && (d_[i] == u'e' || d_[i] == u'E')) {
            ++i;
            if (i < n && (d_[i] == u'+' || d_[i] == u'-'))
                ++i;
            if (i >= n || !isDigit(d_[i].unicode()))
                throw TSvgConversionError();
            while (i < n && isDigit(d_[i].unicode()))
                ++i;
        }
        value = ParseReal(d_.sliced(start, i - start));
        i_ = i;
        return true;
    }
    // Whether a number follows (before the next command or the end).
    bool numberNext()
    {
        skipBlanks();
        // True for a stray character as well; number() then finds no digits and throws.
        return i_ < d_.size() && arityOf(d_[i_].unicode()) < 0;
    }
    // Starting at a moveto ensures that the builder has a subpath before a drawing command appends
    // to its last one. Without a moveto the scanner reaches the end and the result is empty.
    void skipToMoveto()
    {
        while (i_ < d_.size() && d_[i_] != u'M' && d_[i_] != u'm')
            ++i_;
    }

private:
    void skipBlanks()
    {
        while (i_ < d_.size() && isBlank(d_[i_].unicode()))
            ++i_;
    }

    QStringView d_;
    qsizetype i_ = 0;
};

class TPathBuilder {
public:
    std::vector<TSvgSubpath> Subpaths;

    void moveTo(const QPointF& p)
    {
        Subpaths.push_back({ { p }, false });
        start_ = current_ = lastControl_ = p;
        closed_ = false;
    }
    void lineTo(const QPointF& p)
    {
        continueSubpath();
        // The segment's start is already the last stored point, so only three are added: a line
        // from (0,0) to (10,0) adds (0,0), (10,0), (10,0).
        append(current_, p, p);
        lastControl_ = p;
    }
    void curveTo(const QPointF& c1, const QPointF& c2, const QPointF& p)
    {
        continueSubpath();
        append(c1, c2, p);
        lastControl_ = c2;
    }
    void close()
    {
        if (Subpaths.empty())
            return;
        Subpaths.back().Closed = true;
        current_ = lastControl_ = start_;
        // Only noted here: the new subpath waits for a drawing command, so a closepath at the end
        // of the data or before a moveto leaves no extra one-point subpath.
        closed_ = true;
    }
    // The first control point of a smooth curve: the last one mirrored
    // after a curve, the current point after anything else.
    QPointF smoothControl(bool afterCurve) const { return afterCurve ? 2 * current_ - lastControl_ : current_; }
    QPointF current() const { return current_; }

private:
    // A drawing command after a closepath starts a new subpath at the
    // start of the closed one.
    void continueSubpath()
    {
        if (closed_) {
            const QPointF at = start_;
            moveTo(at);
        }
    }
    void append(const QPointF& c1, const QPointF& c2, const QPointF& p)
    {
        std::vector<QPointF>& points = Subpaths.back().Points;
        points.push_back(c1);
        points.push_back(c2);
        points.push_back(p);
        // Must follow the pushes: lineTo passes current_ itself by reference as the first control
        // point.
        current_ = p;
    }

    QPointF start_, current_, lastControl_;
    bool closed_ = false;
};

// Reads the numbers of one segment; false when the data runs out of them.
template <size_t N> bool readNumbers(TPathScanner& scanner, double (&v)[N])
{
    for (double& value : v)
        if (!scanner.number(value))
            return false;
    return true;
}

} // namespace

std::vector<TSvgSubpath> ParsePathData(QStringView data)
{
    TPathScanner scanner(data);
    scanner.skipToMoveto();
    TPathBuilder path;
    char16_t previous = 0;
    while (!scanner.atEnd()) {
        char16_t command = scanner.command();
        // Happens only after a closepath, since the inner loop uses up the numbers behind the
        // other commands. "M0 0 L5 5 Z 7 7" keeps the closed subpath and ignores the rest.
        if (command == 0)
            break;  // numbers without a command before them
        const int arity = arityOf(command);
        if (arity == 7 || command == u'Q' || command == u'q' || command == u'T' || command == u't')
            throw TSvgConversionError();
        bool first = true;
        // One segment per set of numbers; a moveto's further pairs are lines.
        do {
            const bool relative = QChar(command).isLower();
            // Taken anew for each repeat, so every set is relative to the end of the one before:
            // "m10 10 5 0 5 0" visits (10,10), (15,10) and (20,10).
            const QPointF base = relative ? path.current() : QPointF();
            switch (command) {
            case u'M': case u'm': {
                double v[2];
                if (!readNumbers(scanner, v))
                    return std::move(path.Subpaths);
                // After a closepath the current point is the closed subpath's start, so "M10 10 l5
                // 0 z m1 1" begins its second subpath at (11,11).
                const QPointF p = QPointF(v[0], v[1]) + (relative && !path.Subpaths.empty() ? base : QPointF());
                if (first)
                    path.moveTo(p);
                else
                    path.lineTo(p);
                break;
            }
            case u'L': case u'l': {
                double v[2];
                // An incomplete set is dropped whole: "M0 0 L5 5 7" keeps the line to (5,5) and
                // discards the 7.
                if (!readNumbers(scanner, v))
                    return std::move(path.Subpaths);
                path.lineTo(base + QPointF(v[0], v[1]));
                break;
            }
            case u'H': case u'h': case u'V': case u'v': {
                double v[1];
                if (!readNumbers(scanner, v))
                    return std::move(path.Subpaths);
                // The other coordinate comes from the current point, not from base, which is zero
                // for absolute commands. From (10,20), "H30" goes to (30,20) and "h30" to (40,20).
                const QPointF at = path.current();
                const bool horizontal = command == u'H' || command == u'h';
                path.lineTo(horizontal ? QPointF(v[0] + base.x(), at.y()) : QPointF(at.x(), v[0] + base.y()));
                break;
            }
            case u'C': case u'c': {
                double v[6];
                if (!readNumbers(scanner, v))
                    return std::move(path.Subpaths);
                // All three points are relative to the segment's start, not to each other: from
                // (10,10), "c1 0 2 0 3 0" gives (11,10), (12,10) and (13,10).
                path.curveTo(base + QPointF(v[0], v[1]), base + QPointF(v[2], v[3]), base + QPointF(v[4], v[5]));
                break;
            }
            case u'S': case u's': {
                double v[4];
                if (!readNumbers(scanner, v))
                    return std::move(path.Subpaths);
                const bool afterCurve = previous == u'C' || previous == u'c' || previous == u'S' || previous == u's';
                path.curveTo(path.smoothControl(afterCurve), base + QPointF(v[0], v[1]), base + QPointF(v[2], v[3]));
                break;
            }
            default:  // Z, z
                path.close();
                break;
            }
            if (path.Subpaths.empty())
                return {};
            // Set inside the loop so that a repeated smooth curve sees the curve just before it
            // and mirrors its control point.
            previous = command;
            first = false;
        } while (arity > 0 && scanner.numberNext());
    }
    return std::move(path.Subpaths);
}
