#include "vectorio/SvgExport.h"

#include "vector/VecArea.h"
#include "vector/WordList.h"
#include "vectorio/SvgNumbers.h"
#include "vectorio/Vector2SVG.h"

#include <cmath>
#include <numbers>

namespace {

// Points along a path at equal arc lengths, with the path's direction there.
class TPathSampler {
public:
    explicit TPathSampler(const TVecData& path)
    {
        const int n = path.Count;
        for (int s = 0; s < n && size_t(3 * s + 3) < path.Points.size(); ++s) {
            const QPointF p0 = path.Points[size_t(3 * s)], p1 = path.Points[size_t(3 * s + 1)];
            const QPointF p2 = path.Points[size_t(3 * s + 2)], p3 = path.Points[size_t(3 * s + 3)];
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

    QByteArray run(bool* badText)
    {
        const int w = useArea_ ? source_.Area->width() : source_.Width;
        const int h = useArea_ ? source_.Area->height() : source_.Height;
        QString document;
        writer_.WriteHeader(document, source_.Version, w, h);
        int index = 0;
        for (auto& object : *source_.List) {
            if (accepted(*object) && !writeObject(document, *object, index)) {
                if (badText)
                    *badText = true;
                return {};
            }
            ++index;
        }
        document += QStringLiteral("</svg>");
        return document.toUtf8();
    }

private:
    bool accepted(const TVecData& object) const
    {
        return object.IsOnLayer(source_.LayerKey)
            && IsObjectInRect(useArea_ ? *source_.Area : TileRect {}, object, useArea_, source_.Flags);
    }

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

    void writeMotif(QString& out, TVecData& object, int index)
    {
        out += QStringLiteral("\t<g kind = \"motive\" id = \"%1\">\n\t").arg(motifs_++);
        writePath(out, object, index);
        out += QStringLiteral("\t\t<lumora_pattern>\n\t\t");
        const TPathSampler sampler(object);
        const double length = sampler.Length();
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
            auto copy = CopyOf(element, element.LayerKey);
            for (QPointF& p : copy->Points)
                p = centre + (p - centre) * object.MotifScale;
            copies.push_back(std::move(copy));
        }
        out += QStringLiteral("\t\t</lumora_pattern>\n");
        for (int k = 0; k < n; ++k) {
            const auto [at, angle] = sampler.At(length * k / n);
            const double c = std::cos(angle), s = std::sin(angle);
            for (const auto& copy : copies) {
                if (!copy->IsCurve() || !accepted(*copy))
                    continue;
                auto placed = CopyOf(*copy, copy->LayerKey);
                for (QPointF& p : placed->Points) {
                    const QPointF q = p - centre;
                    p = QPointF(at.x() + q.x() * c - q.y() * s, at.y() + q.y() * c + q.x() * s);
                }
                placed->UpdateBounds();
                if (placed->HasPattern)
                    ++patterns_;
                writePath(out, *placed, -1);
            }
        }
        out += QStringLiteral("\n\t\t<![CDATA[") + writer_.MotiveRecord(object) + QStringLiteral("]]>\n\n\t</g>\n");
    }

    // The repetitions along a path of this length; the gap and count follow.
    static int repetitions(TVecData& object, double length)
    {
        int n = 1;
        switch (object.MotifMode) {
        case 0:
            if (object.MotifScale == 0)
                object.MotifScale = 1;
            if (object.MotifWidth == 0)
                object.MotifWidth = 1;
            n = std::max(1, Truncate(std::min(length / (object.MotifScale * object.MotifWidth), 1e6)));
            object.MotifGap = length / n;
            object.MotifCount = n;
            break;
        case 1:
            n = object.MotifCount > 0 ? std::min(object.MotifCount, 1000000) : 1;
            object.MotifGap = length / n;
            break;
        default:
            if (object.MotifGap == 0)
                object.MotifGap = 1;
            n = std::max(1, Truncate(std::min(length / object.MotifGap, 1e6)));
            object.MotifCount = n;
            break;
        }
        return n;
    }

    const TSvgExportSource& source_;
    bool useArea_;
    TVector2SVG writer_;
    int patterns_ = 0;
    int motifs_ = 0;
};

} // namespace

QByteArray ExportSVG(const TSvgExportSource& source, bool* badText)
{
    if (badText)
        *badText = false;
    if (!source.List)
        return {};
    return TSvgExporter(source).run(badText);
}
