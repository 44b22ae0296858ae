/*
 * Writes a list of vector objects as one SVG document in UTF-8. ExportSVG clears the caller's
 * flags and checks the list, then a TSvgExporter writes the header, the objects that pass the
 * layer and area test, and the end tag, measuring the size after the header and after each object.
 * An object with a motif is unrolled into copies along its path, placed by TPathSampler. This can
 * change the source objects, as the gap, count, scale and width worked out for a motif are stored
 * in them. SvgExportInVecReach is a separate test over the same selection, which ExportSVG does
 * not run itself.
 */
#include "vectorio/SvgExport.h"

#include "vector/VecArea.h"
#include "vector/VecReach.h"
#include "vector/WordList.h"
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgNumbers.h"
#include "vectorio/Vector2SVG.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

// Shared by all exports in the process and counted in bytes. The default is the reader's own
// limit, so that a document is not written too large to be read back.
qint64 writeCap = MaxSvgFileSize;
const QByteArray DocumentEnd = QByteArrayLiteral("</svg>");

bool written(const TSvgExportSource& source, const TVecData& object)
{
    const bool useArea = source.Area != nullptr;
    return object.IsOnLayer(source.LayerKey)
        && IsObjectInRect(useArea ? *source.Area : TileRect {}, object, useArea, source.Flags);
}

// Points along a path at equal arc lengths, with the path's direction there.
class TPathSampler {
public:
    explicit TPathSampler(const TVecData& path)
    {
        const int n = path.Count;
        for (int s = 0; s < n && size_t(3 * s + 3) < path.Points.size(); ++s) {
            const QPointF p0 = path.Points[size_t(3 * s)], p1 = path.Points[size_t(3 * s + 1)];
            const QPointF p2 = path.Points[size_t(3 * s + 2)], p3 = path.Points[size_t(3 * s + 3)];
            // Later segments skip k = 0, since that point is the end of the segment before; two
            // segments give 33 + 32 = 65 samples.
            for (int k = points_.empty() ? 0 : 1; k <= Steps; ++k) {
                const double t = double(k) / Steps, u = 1 - t;
                const QPointF p = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
                lengths_.push_back(points_.empty() ? 0.0 : lengths_.back() + std::hypot(p.x() - points_.back().x(), p.y() - points_.back().y()));
                points_.push_back(p);
            }
        }
    }
    double Length() const { return lengths_.empty() ? 0.0 : lengths_.back(); }
    // The point at arc length s and the direction (radians) there.
    std::pair<QPointF, double> At(double s) const
    {
        if (points_.size() < 2)
            return { points_.empty() ? QPointF() : points_.front(), 0.0 };
        size_t i = size_t(std::lower_bound(lengths_.begin(), lengths_.end(), s) - lengths_.begin());
        // Index 0 has no chord before it and a length past the end gives an index one too far, so
        // both are brought to a real chord. With lengths 0, 4, 10 and s = 7, i is 2 and f is (7 -
        // 4) / 6 = 0.5.
        i = std::clamp<size_t>(i, 1, points_.size() - 1);
        const QPointF a = points_[i - 1], b = points_[i];
        const double span = lengths_[i] - lengths_[i - 1];
        const double f = span > 0 ? std::clamp((s - lengths_[i - 1]) / span, 0.0, 1.0) : 0.0;
        return { a + (b - a) * f, std::atan2(b.y() - a.y(), b.x() - a.x()) };
    }

private:
    static constexpr int Steps = 32;
    std::vector<QPointF> points_;
    std::vector<double> lengths_;
};

class TSvgExporter {
public:
    TSvgExporter(const TSvgExportSource& source)
        : source_(source), useArea_(source.Area != nullptr), writer_(useArea_, source.Area ? *source.Area : TileRect {})
    {
    }

    // The document is kept as UTF-8, each object's text moved into it once
    // written.
    QByteArray run(bool* badText)
    {
        const int w = useArea_ ? source_.Area->width() : source_.Width;
        const int h = useArea_ ? source_.Area->height() : source_.Height;
        QString piece;
        writer_.WriteHeader(piece, source_.Version, w, h);
        QByteArray document = piece.toUtf8();
        if (pastCap(document))
            return {};
        const int total = int(source_.List->size());
        int index = 0;
        for (auto& object : *source_.List) {
            if (source_.Progress)
                source_.Progress(index, total);
            piece.clear();
            const int lostBefore = writer_.LostPatterns();
            // A rich text that cannot be written voids the whole document here; inside a motif the
            // same failure costs just that group.
            if (accepted(*object) && !writeObject(piece, *object, index)) {
                if (badText)
                    *badText = true;
                return {};
            }
            // index also counts the objects passed over, so the numbers reported are positions in
            // List, starting from 1.
            if (writer_.LostPatterns() != lostBefore && source_.LostPatterns)
                source_.LostPatterns->push_back(index + 1);
            document += piece.toUtf8();
            if (pastCap(document))
                return {};
            ++index;
        }
        if (source_.Progress)
            source_.Progress(total, total);
        document += DocumentEnd;
        return document;
    }

private:
    // The document with its end would be more than the reader takes.
    bool pastCap(const QByteArray& document) const
    {
        // The 6 bytes of the end tag are reserved in advance, so run can add it without another
        // check: a cap of 100 leaves 94 for the rest.
        if (document.size() + DocumentEnd.size() <= writeCap)
            return false;
        if (source_.TooLarge)
            *source_.TooLarge = true;
        return true;
    }

    bool accepted(const TVecData& object) const
    {
        return written(source_, object);
    }

    // Turns the anchor by TextAngle degrees about TextCentre. dy is taken upwards because y grows
    // downwards, so positive angles turn anticlockwise on the screen: with no offset, centre (50,
    // 50), anchor (60, 50) and 90 degrees give (50, 40).
    QPoint turnedAnchor(const TVecData& object) const
    {
        const double x = object.TextOrigin.x() - writer_.OffsetX(), y = object.TextOrigin.y() - writer_.OffsetY();
        const double cx = object.TextCentre.x() - writer_.OffsetX(), cy = object.TextCentre.y() - writer_.OffsetY();
        if (object.TextAngle == 0)
            return { Truncate(x), Truncate(y) };
        const double a = object.TextAngle * std::numbers::pi / 180;
        const double dx = x - cx, dy = cy - y;
        return { Truncate(cx + dx * std::cos(a) - dy * std::sin(a)), Truncate(cy - (dy * std::cos(a) + dx * std::sin(a))) };
    }

    // False only for a rich text that cannot be written.
    bool writeObject(QString& document, TVecData& object, int index)
    {
        // Counted ahead of the PathOwner test, so a curve that writes nothing still uses up a
        // number, and a Bezier with a pattern counts once more below. Moving either step changes
        // the numbers that later calls hand to the writer.
        if (object.HasPattern)
            ++patterns_;
        switch (object.Kind) {
        case VecPolyLine:
        case VecBezier: {
            if (object.Kind == VecBezier && object.PathOwner)
                return true;
            if (object.Kind == VecBezier && object.HasPattern)
                ++patterns_;
            if (object.MotifPath) {
                writeMotif(document, object, index);
                return true;
            }
            writePath(document, object, index);
            return true;
        }
        case VecPlainText:
            writer_.WriteText(document, object.Bounds.left - writer_.OffsetX(), object.Bounds.top - writer_.OffsetY(), object);
            return true;
        case VecPathText: {
            if (object.Words && object.Words->Path) {
                writer_.WritePathText(document, object, patterns_, index);
                return true;
            }
            const QPoint anchor = turnedAnchor(object);
            return writer_.WriteRichText(document, object, anchor.x(), anchor.y());
        }
        default:
            return true;
        }
    }

    void writePath(QString& out, const TVecData& object, int id)
    {
        const std::vector<QPoint> points = writer_.IntegerPoints(object);
        if (object.Kind == VecPolyLine)
            writer_.WritePolygon(out, points, object);
        else
            writer_.WriteBezier(out, points, patterns_, -1, object);
        (void)id;
    }

    // A motif group whose repetitions hold a rich text that cannot be
    // written is left out whole; the groups written before it stay.
    void writeMotif(QString& document, TVecData& object, int index)
    {
        // The group is collected in out and joins the document at the very end. Its number is used
        // up even when the group is dropped, so ids can have gaps but do not repeat.
        QString out = QStringLiteral("\t<g kind = \"motive\" id = \"%1\">\n\t").arg(motifs_++);
        writePath(out, object, index);
        out += QStringLiteral("\t\t<lumora_pattern>\n\t\t");
        const TPathSampler sampler(object);
        const double length = sampler.Length();
        // Has to come before the copies are scaled and before MotiveRecord is called, because it
        // may replace a zero MotifScale and brings the gap or count in the object up to date.
        const int n = repetitions(object, length);
        const QPointF centre(object.MotifCentreX, object.MotifCentreY);
        std::vector<std::unique_ptr<TVecData>> copies;
        for (size_t e = 0; e < object.Children.size(); ++e) {
            const TVecData& element = *object.Children[e];
            if (e > 0)
                out += QStringLiteral("\t\t");
            if (element.HasPattern)
                ++patterns_;
            if (element.IsCurve())
                writer_.WriteBezier(out, writer_.IntegerPoints(element), patterns_, -1, element);
            // The element above is written unscaled; the copy kept for the repetitions is scaled
            // about the motif centre. With centre 10 and scale 0.5, a point at 14 moves to 12.
            auto copy = CopyOf(element, element.LayerKey);
            for (QPointF& p : copy->Points)
                p = centre + (p - centre) * object.MotifScale;
            copies.push_back(std::move(copy));
        }
        out += QStringLiteral("\t\t</lumora_pattern>\n");
        for (int k = 0; k < n; ++k) {
            // Copies stand length / n apart and the far end gets none: length 100 and n = 4 give
            // 0, 25, 50 and 75. On a closed path this keeps the last copy off the first.
            const auto [at, angle] = sampler.At(length * k / n);
            for (size_t i = 0; i < copies.size(); ++i) {
                if (!writeRepetition(out, *object.Children[i], *copies[i], centre, at, angle, int(i)))
                    return;
            }
        }
        out += QStringLiteral("\n\t\t<![CDATA[") + writer_.MotiveRecord(object) + QStringLiteral("]]>\n\n\t</g>\n");
        document += out;
    }

    // One copy of a motif element moved so that the motif centre stands at
    // `at`, turned by `angle` about it and written by its kind. Only the
    // copy's own points move: a text stands at its anchor, as the motif
    // copies are drawn. False for a rich text that cannot be written.
    bool writeRepetition(QString& out, const TVecData& element, const TVecData& copy, QPointF centre, QPointF at,
        double angle, int index)
    {
        auto placed = CopyOf(copy, copy.LayerKey);
        const double c = std::cos(angle), s = std::sin(angle);
        for (QPointF& p : placed->Points) {
            // Turns about the motif centre, then moves that centre to `at`: with centre (10, 10),
            // `at` (100, 50) and a quarter turn, (14, 10) lands on (100, 54).
            const QPointF q = p - centre;
            p = QPointF(at.x() + q.x() * c - q.y() * s, at.y() + q.y() * c + q.x() * s);
        }
        // Goes before accepted, so that the area test gets a box that matches the moved points. A
        // copy it refuses is skipped with true, as false would drop the whole group.
        placeBounds(element, *placed);
        if (!accepted(*placed))
            return true;
        if (placed->HasPattern)
            ++patterns_;
        switch (placed->Kind) {
        case VecPolyLine:
        case VecBezier:
            if (element.PathOwner)
                return true;
            out += u'\t';
            writePath(out, *placed, index);
            return true;
        case VecPlainText:
            out += u'\t';
            writer_.WriteText(out, placed->Bounds.left - writer_.OffsetX(), placed->Bounds.top - writer_.OffsetY(), *placed);
            return true;
        case VecPathText:
            if (!placed->Words)
                return true;
            out += u'\t';
            if (placed->Words->Path) {
                writer_.WritePathText(out, *placed, patterns_, index);
                return true;
            }
            return writeRichText(out, *placed);
        default:
            return true;
        }
    }

    // The box of a placed copy from its points (paths, and texts without a
    // path), widened for the text that runs along a path and for the copies
    // a path carries; other kinds keep theirs.
    static void placeBounds(const TVecData& element, TVecData& placed)
    {
        const bool fromPoints = placed.IsCurve() || (placed.Kind == VecPathText && !(placed.Words && placed.Words->Path));
        if (!fromPoints || placed.Points.empty())
            return;
        double left = placed.Points.front().x(), top = placed.Points.front().y(), right = left, bottom = top;
        for (const QPointF& p : placed.Points) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
            right = std::max(right, p.x());
            bottom = std::max(bottom, p.y());
        }
        // Both additions can apply. A line height of 10 adds 30, and children filling a 30 by 40
        // box add half of its diagonal of 50, so 25 more on each side.
        double widen = 0;
        if (element.PathOwner && element.PathOwner->Words && !element.PathOwner->Words->Lines.empty())
            widen += 3.0 * element.PathOwner->Words->Lines.front()->LineHeight;
        if (!element.Children.empty())
            widen += std::round(childrenDiagonal(element) / 2);
        placed.Bounds = { clampedInt(left - widen), clampedInt(top - widen), clampedInt(right + widen),
            clampedInt(bottom + widen) };
    }

    // Needs at least one child, as it starts from the first one's box. The sides become doubles
    // before the subtraction, so far apart boxes do not overflow an int.
    static double childrenDiagonal(const TVecData& object)
    {
        TileRect box = object.Children.front()->Bounds;
        for (const auto& child : object.Children) {
            box.left = std::min(box.left, child->Bounds.left);
            box.top = std::min(box.top, child->Bounds.top);
            box.right = std::max(box.right, child->Bounds.right);
            box.bottom = std::max(box.bottom, child->Bounds.bottom);
        }
        return std::hypot(double(box.right) - box.left, double(box.bottom) - box.top);
    }

    // Clamped before the cast, since converting a double outside the int range is undefined in
    // C++.
    static int32_t clampedInt(double v) { return int32_t(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX))); }

    bool writeRichText(QString& out, const TVecData& object)
    {
        const QPoint anchor = turnedAnchor(object);
        return writer_.WriteRichText(out, object, anchor.x(), anchor.y());
    }

    // The repetitions along a path of this length; the gap and count follow.
    static int repetitions(TVecData& object, double length)
    {
        // Unless MotifCountInReach changes the number, mode 0 fits scaled widths: length 100,
        // scale 0.5 and width 20 give 100 / 10 = 10 copies and a gap of 10. Mode 1 spreads a given
        // count: length 90 and 3 copies give a gap of 30. Other modes start from the gap: 100 with
        // a gap of 25 gives 4.
        int n = 1;
        switch (object.MotifMode) {
        case 0:
            // The zero checks keep the divisor below from being zero, and the replacement stays in
            // the object.
            if (object.MotifScale == 0)
                object.MotifScale = 1;
            if (object.MotifWidth == 0)
                object.MotifWidth = 1;
            n = MotifCountInReach(length / (object.MotifScale * object.MotifWidth));
            object.MotifGap = length / n;
            object.MotifCount = n;
            break;
        case 1:
            n = MotifCountInReach(object.MotifCount);
            object.MotifGap = length / n;
            break;
        default:
            if (object.MotifGap == 0)
                object.MotifGap = 1;
            // MotifGap is kept as given, while writeMotif spaces the copies length / n apart, so
            // the two can differ when the gap does not divide the length.
            n = MotifCountInReach(length / object.MotifGap);
            object.MotifCount = n;
            break;
        }
        return n;
    }

    const TSvgExportSource& source_;
    // Must stay declared ahead of writer_, whose initializer reads it; members are initialized in
    // the order of declaration.
    bool useArea_;
    TVector2SVG writer_;
    int patterns_ = 0;
    int motifs_ = 0;
};

} // namespace

// A negative value brings back the default. Zero is a cap like any other and makes each export
// fail, since the end tag alone is past it.
void SetSvgWriteCap(qint64 bytes)
{
    writeCap = bytes < 0 ? MaxSvgFileSize : bytes;
}

bool SvgExportInVecReach(const TSvgExportSource& source)
{
    if (!source.List)
        return true;
    std::vector<const TVecData*> objects;
    for (const auto& object : *source.List)
        if (written(source, *object))
            objects.push_back(object.get());
    const QPointF corner = source.Area ? QPointF(source.Area->left, source.Area->top) : QPointF();
    return ObjectsInVecReachFrom(objects, corner);
}

QByteArray ExportSVG(const TSvgExportSource& source, bool* badText)
{
    // The flags are cleared ahead of the list check, so they are valid on each way out. An empty
    // result with both false means there was no list.
    if (badText)
        *badText = false;
    if (source.TooLarge)
        *source.TooLarge = false;
    if (!source.List)
        return {};
    return TSvgExporter(source).run(badText);
}
