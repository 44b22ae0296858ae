/*
 * Turns a traced path, held as points in Approximator, into Bezier objects in the output list. An
 * emitter picks split indexes near its markers, fits the stretches between them, copies the curves
 * into point lists with segment ends snapped to markers, and appends the objects. Lines use
 * SplitList and contours use JunctionList, so the list and the points must be filled before the
 * emitter is called. Both emitters clear Approximator last, so the next path starts empty.
 * Protected colours and the guarded hook calls are kept here as well.
 */
#include "vectorizer/ImageVectorizer.h"

#include "foundation/Configuration.h"

#include <algorithm>
#include <cmath>

ImageVectorizer::ImageVectorizer(TVectorizerImage image, TVectorizerOutput output, TVectorizerHooks hooks)
    : image_(std::move(image)), output_(std::move(output)), hooks_(std::move(hooks))
{
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("ImageVectorizer"));
}

ImageVectorizer::~ImageVectorizer() = default;

// Replaces the earlier set. With 8-bit images, values 0 to 255 go into the flag array; others,
// such as 300, go into the hash set. isProtected must choose between the two by the same test, or
// a stored value would not be found.
void ImageVectorizer::SetProtectedColors(const std::vector<int32_t>& values)
{
    protected8_.fill(false);
    protected24_.clear();
    for (const int32_t v : values) {
        if (image_.BitsPerPixel == 8 && v >= 0 && v < 256)
            protected8_[size_t(v)] = true;
        else
            protected24_.insert(v);
    }
    ProtectedFlag = 1;
}

bool ImageVectorizer::isProtected(int32_t value) const
{
    if (!ProtectedFlag)
        return false;
    if (image_.BitsPerPixel == 8 && value >= 0 && value < 256)
        return protected8_[size_t(value)];
    return protected24_.count(value) != 0;
}

void ImageVectorizer::title(const char* text) const
{
    // Hooks are optional: calling an empty std::function would throw, so each wrapper tests its
    // hook first.
    if (hooks_.SetTitle)
        hooks_.SetTitle(QString::fromLatin1(text));
}

void ImageVectorizer::progress(double fraction) const
{
    if (hooks_.SetProgress)
        hooks_.SetProgress(fraction);
}

void ImageVectorizer::processMessages() const
{
    if (hooks_.ProcessMessages)
        hooks_.ProcessMessages();
}

// ---- snapping ---------------------------------------------------------------------

namespace {

// Moves the point to the nearest list entry under radius, or leaves it alone. Distances are taken
// from the original position, so a point cannot creep from marker to marker as the loop replaces
// it.
void snapTo(tagDPOINT& point, const tagDPOINT* list, size_t count, float radius)
{
    const tagDPOINT original = point;
    float best = 100.0f;
    for (size_t i = 0; i < count; ++i) {
        const double dx = original.x - list[i].x, dy = original.y - list[i].y;
        const float d = std::sqrt(float(dx * dx + dy * dy));
        // Both tests are strict: an entry exactly at radius is ignored, and of two equally near
        // entries the earlier one wins.
        if (d < radius && d < best) {
            point = list[i];
            best = d;
        }
    }
}

} // namespace

void ImageVectorizer::SnapToJunction(tagDPOINT& point) const
{
    snapTo(point, JunctionList.data(), JunctionList.size(), 2.5f);
}

void ImageVectorizer::SnapToBranchPoint(tagDPOINT& point) const
{
    // Only the first BranchCount entries attract line ends, though splitIndexes is given the whole
    // list. The clamps keep a negative or too large count inside the list.
    const size_t count = std::min(SplitList.size(), size_t(std::max(BranchCount, 0)));
    snapTo(point, SplitList.data(), count, 3.0f);
}

void ImageVectorizer::snap(tagDPOINT& point, bool contour) const
{
    if (contour)
        SnapToJunction(point);
    else
        SnapToBranchPoint(point);
}

// ---- emitters ---------------------------------------------------------------------

// The path indexes nearest to the markers (pixel corners against pixel
// centres), at most 2 away; the line emitter keeps distinct ones, the
// contour emitter only those 3 or more from every one kept.
std::vector<int> ImageVectorizer::splitIndexes(const std::vector<tagDPOINT>& markers, bool contour) const
{
    std::vector<int> set;
    const std::vector<tagDPOINT>& p = Approximator.Points;
    const int n = int(p.size());
    if (n == 0)
        return set;
    // A marker 2 or more away from every point keeps index 0 and is passed
    // over, so markers outside the path's box widened by 2 are skipped.
    double left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (const tagDPOINT& q : p) {
        left = std::min(left, q.x), right = std::max(right, q.x);
        top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    }
    // Points are compared after a shift of -0.5, and 2.5 leaves half a pixel beyond the reach of
    // 2. Path x from 10 to 20 gives a box from 7 to 22.
    left -= 0.5 + 2.5, right += -0.5 + 2.5, top -= 0.5 + 2.5, bottom += -0.5 + 2.5;
    for (const tagDPOINT& m : markers) {
        if (m.x < left || m.x > right || m.y < top || m.y > bottom)
            continue;
        auto distance = [&](int i) {
            const float dx = float(m.x - (p[size_t(i)].x - 0.5)), dy = float(m.y - (p[size_t(i)].y - 0.5));
            return dx * dx + dy * dy;
        };
        float bestDistance = distance(0);
        int best = 0;
        for (int i = 0; i < n; ++i) {
            const float d = distance(i);
            // With <= a later index wins a tie, so where a path passes the same pixel twice, the
            // last visit is taken.
            if (d <= bestDistance && std::sqrt(d) < 2.0f) {
                bestDistance = d;
                best = i;
            }
        }
        // Index 0 also stands for no match, so this drops unmatched markers along with splits in
        // the first four points.
        if (best <= 3)
            continue;
        // For contours the order of the markers matters: with 10 kept, 12 is refused and 13
        // accepted.
        const bool taken = contour
            ? std::any_of(set.begin(), set.end(), [best](int s) { return std::abs(best - s) < 3; })
            : std::find(set.begin(), set.end(), best) != set.end();
        if (!taken)
            set.push_back(best);
    }
    // Indexes were found in marker order, but fitWithSplits walks along the path and needs them
    // ascending.
    std::sort(set.begin(), set.end());
    return set;
}

// Fits one range per stretch, each starting one point before the split that ended the last. Splits
// 10 and 20 with n = 30 give the calls (0, 11), (9, 21) and (19, 30); no splits give the single
// call (0, n).
void ImageVectorizer::fitWithSplits(const std::vector<int>& splits, int n)
{
    int c = 0;
    for (const int s : splits) {
        Approximator.FitRange(c, s + 1);
        if (s > 0)
            c = s - 1;
    }
    Approximator.FitRange(c, n);
}

void ImageVectorizer::EmitLine(uint32_t colour, int minimumPoints, bool& firstObject, bool split)
{
    // Counts paths handed in, including those dropped below as too short.
    ++ObjectCounter;
    const int n = int(Approximator.Points.size());
    fitWithSplits(split ? splitIndexes(SplitList, false) : std::vector<int>(), n);
    if (n >= minimumPoints && !Approximator.Curves.empty())
        emitObjects(colour, firstObject, false, split);
    Approximator.Clear();
}

void ImageVectorizer::EmitContour(uint32_t colour, int minimumPoints, bool& firstObject)
{
    ++ObjectCounter;
    const int n = int(Approximator.Points.size());
    fitWithSplits(splitIndexes(JunctionList, true), n);
    // minimumPoints is measured in traced points, not segments. Unlike a line, a contour fitted by
    // a single segment is dropped.
    if (n >= minimumPoints && Approximator.Curves.size() >= 2)
        emitObjects(colour, firstObject, true, false);
    Approximator.Clear();
}

// Appends one object and returns a reference to it, so the caller can still set Closed.
// firstObject is true only for the first object of a run and is cleared here even without an undo
// hook.
TVecData& ImageVectorizer::addObject(uint32_t colour, std::vector<QPointF> points, int segments, bool filled,
    bool& firstObject)
{
    auto object = std::make_unique<TVecData>(output_.LayerKey);
    object->Kind = VecBezier;
    object->RoundCaps = 1;
    object->LineColor = colour;
    object->FillColor = colour;
    object->LineWidth = 3.0;
    object->DashStyle = 0;
    object->SetArrowFlag(0, 0);
    object->SetArrowFlag(1, 0);
    object->Count = segments;
    object->Filled = filled ? 1 : 0;
    // One flag bit per point, rounded up to whole bytes: 10 points need 2. The size must be read
    // before the points are moved away on the next line.
    object->PointFlags.assign((points.size() + 7) / 8, 0);
    object->Points = std::move(points);
    object->UpdateBounds();
    TVecList& list = *output_.Objects;
    list.push_back(std::move(object));
    // Recorded after the append, so that the index passed already refers to an object in the list.
    if (output_.RecordCreate)
        output_.RecordCreate(int32_t(list.size() - 1), firstObject);
    firstObject = false;
    return *list.back();
}

namespace {

QPointF toPoint(const tagDPOINT& p)
{
    return { p.x, p.y };
}

tagDPOINT truncated(const tagDPOINT& p)
{
    return { std::trunc(p.x), std::trunc(p.y) };
}

} // namespace

// Segments from .. to - 1 as one object: a segment that returns to the end
// before it is dropped, or closes the path with a straight segment when the
// start lies under 10 pixels away. Returns the segments stored.
int ImageVectorizer::copySingle(std::vector<QPointF>& points, size_t from, size_t to, bool snapOn, bool contour)
{
    std::vector<BezierCurvePoints>& curves = Approximator.Curves;
    BezierCurvePoints& head = curves[from];
    if (snapOn) {
        // Snapping writes into the fitted curves themselves. Only segment ends move; the control
        // points P1 and P2 stay as fitted.
        snap(head.P0, contour);
        snap(head.P3, contour);
    }
    // The first segment gives four points and each later one three, so the list holds 3 * stored +
    // 1 points.
    for (const tagDPOINT& p : { head.P0, head.P1, head.P2, head.P3 })
        points.push_back(toPoint(p));
    int stored = 1;
    const tagDPOINT start = truncated(head.P0);
    tagDPOINT end = truncated(head.P3);
    for (size_t i = from + 1; i < to; ++i) {
        BezierCurvePoints& c = curves[i];
        if (snapOn)
            snap(c.P3, contour);
        if (c.P3 == end) {
            if (start == end)
                continue;
            const double dx = start.x - end.x, dy = start.y - end.y;
            if (std::sqrt(dx * dx + dy * dy) >= 10.0)
                continue;
            // Both control points lie on the end, which makes the closing segment straight. With
            // start (10, 10) and end (13, 14) the gap is 5, so (13, 14) twice and then (10, 10)
            // are added.
            points.push_back(toPoint(c.P3));
            points.push_back(toPoint(c.P3));
            points.push_back(toPoint(start));
            ++stored;
            continue;
        }
        for (const tagDPOINT& p : { c.P1, c.P2, c.P3 })
            points.push_back(toPoint(p));
        end = truncated(c.P3);
        ++stored;
    }
    return stored;
}

// Copies one part of a line too long for a single object. Unlike copySingle it neither closes the
// path nor drops later segments that return to the previous end.
int ImageVectorizer::copyLinePart(std::vector<QPointF>& points, size_t from, size_t to, bool snapOn)
{
    std::vector<BezierCurvePoints>& curves = Approximator.Curves;
    BezierCurvePoints& head = curves[from];
    if (snapOn) {
        snap(head.P0, false);
        snap(head.P3, false);
    }
    points.push_back(toPoint(head.P0));
    int stored = 0;
    // A first segment whose ends coincide, perhaps after snapping, leaves just its start point,
    // from which the next segment continues.
    if (!(head.P0 == head.P3)) {
        for (const tagDPOINT& p : { head.P1, head.P2, head.P3 })
            points.push_back(toPoint(p));
        ++stored;
    }
    for (size_t i = from + 1; i < to; ++i) {
        BezierCurvePoints& c = curves[i];
        points.push_back(toPoint(c.P1));
        points.push_back(toPoint(c.P2));
        if (snapOn)
            snap(c.P3, false);
        points.push_back(toPoint(c.P3));
        ++stored;
    }
    return stored;
}

// Needs at least one curve, which both emitters check, since the copy functions read the first
// segment of their part unconditionally.
void ImageVectorizer::emitObjects(uint32_t colour, bool& firstObject, bool contour, bool split)
{
    const size_t total = Approximator.Curves.size();
    // Dividing by 341 keeps 340 segments in one object, while 341 become 340 and 1. The last
    // object takes whatever remains, so 681 become 340 and 341.
    const size_t objects = total / 341 + 1;
    const bool single = objects == 1;
    const bool snapOn = contour || split;
    TVecData* last = nullptr;
    for (size_t k = 0; k < objects; ++k) {
        const size_t from = k * SegmentsPerObject;
        const size_t to = k + 1 == objects ? total : from + SegmentsPerObject;
        std::vector<QPointF> points;
        points.reserve((to - from) * 3 + 1);
        const int stored = single || contour ? copySingle(points, from, to, snapOn, contour)
                                             : copyLinePart(points, from, to, snapOn);
        // Only a contour that fits in one object is filled; the parts of a longer one are separate
        // open outlines.
        last = &addObject(colour, std::move(points), stored, contour && single, firstObject);
    }
    if (last)
        last->Closed = contour ? (single ? 1 : 0) : (split ? 1 : 0);
}
