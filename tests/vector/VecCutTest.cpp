// Regions of paths, the points where two outlines meet, and merging and
// cutting two closed paths: the outlines each code leaves, where they stand
// in the list, one undo step for all, and the selections that are refused.
#include "VecTestSupport.h"

#include "vector/VecCutter.h"
#include "vector/VecPathRegion.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vectest;

namespace {

// A closed path of straight segments through the corners, handles on their
// anchors.
std::unique_ptr<TVecData> polygon(std::initializer_list<QPointF> corners, bool closed = true)
{
    // A closed path repeats its first corner as the last anchor, so four corners give five
    // anchors, four segments and 13 points.
    std::vector<QPointF> at(corners);
    if (closed)
        at.push_back(at.front());
    auto path = std::make_unique<TVecData>(0);
    path->Kind = VecBezier;
    path->Count = int32_t(at.size() - 1);
    path->ResizePoints(path->PointCountForKind());
    // Puts the anchor at 3k and the handles on both sides of it on the same spot. The first anchor
    // has no handle before it and the last none after it: with 13 points, k = 4 sets 11 and 12 and
    // skips 13. The bound is written with i + 1 so that the unsigned sum does not wrap at i = -1.
    for (size_t k = 0; k < at.size(); ++k)
        for (int i = -1; i <= 1; ++i)
            if (int(3 * k) + i >= 0 && 3 * k + size_t(i + 1) <= path->Points.size())
                path->Points[3 * k + size_t(i)] = at[k];
    path->Closed = closed;
    path->LineWidth = 1;
    // Has to follow the points. For these paths Bounds is the plain extent of the corners without
    // the pen, which the tests below rely on when they tell objects apart by Bounds.
    path->UpdateBounds();
    return path;
}

std::unique_ptr<TVecData> box(double l, double t, double r, double b)
{
    return polygon({ { l, t }, { r, t }, { r, b }, { l, b } });
}

// The closed outline runs through the corners in this cyclic order, either
// way round, each within half a pixel; no other corner.
::testing::AssertionResult runsThrough(const TVecData& path, std::vector<QPointF> corners)
{
    if (!path.Closed)
        return ::testing::AssertionFailure() << "not closed";
    std::vector<QPointF> anchors;
    // Takes every third point and stops before the last one, which in a closed path repeats the
    // first. An anchor within half a pixel of the one before is dropped, so short leftover
    // segments at a crossing do not count as corners.
    for (size_t i = 0; i + 1 < path.Points.size(); i += 3)
        if (anchors.empty() || QLineF(anchors.back(), path.Points[i]).length() > 0.5)
            anchors.push_back(path.Points[i]);
    std::string seen;
    for (const QPointF& p : anchors)
        seen += "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ") ";
    if (anchors.size() != corners.size())
        return ::testing::AssertionFailure() << "anchors " << seen;
    const size_t n = corners.size();
    // Tries both directions from every starting corner, because a cut is free to choose either.
    // Adding n before the remainder keeps the index positive going backwards: with n = 4, shift =
    // 1 and i = 2 it is (1 + 2) % 4 = 3.
    for (int way : { 1, -1 })
        for (size_t shift = 0; shift < n; ++shift) {
            bool all = true;
            for (size_t i = 0; i < n && all; ++i) {
                const QPointF& a = anchors[(shift + size_t(int(n) + way * int(i)) % n) % n];
                all = QLineF(a, corners[i]).length() <= 0.5;
            }
            if (all)
                return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << "anchors " << seen;
}

struct VecCut : testing::Test {
    TVecList list;
    VQVectorUndo undo;

    // A fresh cutter for each call, working on the fixture's list and undo, so nothing but those
    // two carries over from one cut to the next.
    TCutResult cut(TCutCode code) { return TVecCutter(list, 0, &undo).CutObjects(code); }
    // Appends, so the object added last lies on top. Objects come in selected unless told
    // otherwise, since the cutter works on the selection.
    void add(std::unique_ptr<TVecData> path, bool selected = true)
    {
        path->Selected = selected;
        list.push_back(std::move(path));
    }
};

} // namespace

TEST(VecPathRegion, MeetingPointsOfTwoPaths)
{
    // In the y = 0 case the edge x = 50 crosses the top side at (50, 0) and is dropped, while
    // (100, 50) stays. The open end at 100.3 passes the side by 0.3 pixels. In the last case the
    // path crosses x = 100 at y = 50 and, on its way back, at 50 + 3 / 2 = 51.5.
    const struct {
        const char* what;
        std::unique_ptr<TVecData> a, b;
        std::vector<QPointF> points;
    } cases[] = {
        { "two squares cross twice", box(0, 0, 100, 100), box(50, 50, 150, 150), { { 100, 50 }, { 50, 100 } } },
        { "disjoint squares", box(0, 0, 100, 100), box(102, 0, 200, 100), {} },
        { "a square inside another", box(0, 0, 100, 100), box(20, 20, 80, 80), {} },
        { "crossings on y = 0 are dropped", box(10, 0, 100, 100), box(50, -50, 150, 50), { { 100, 50 } } },
        { "near an open end: not reported", box(0, 0, 100, 100), polygon({ { 50, 50 }, { 100.3, 50 } }, false), {} },
        { "two crossings 1.5 px apart are one, the closer pair's", box(0, 0, 100, 100),
            polygon({ { 98, 50 }, { 102, 50 }, { 98, 53 } }, false), { { 100, 50 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMeetingPoints points;
        FindIntersections(*c.a, *c.b, points);
        ASSERT_EQ(points.size(), c.points.size());
        // Points are compared by position, so the order in which they are reported is part of what
        // is expected. The size check above keeps the index within both lists.
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x(), c.points[i].x(), 0.5);
            EXPECT_NEAR(points[i].y(), c.points[i].y(), 0.5);
        }
    }
    // The two-square crossings are exact.
    TMeetingPoints exact;
    FindIntersections(*box(0, 0, 100, 100), *box(50, 50, 150, 150), exact);
    EXPECT_EQ(exact, (TMeetingPoints { { 100, 50 }, { 50, 100 } }));
}

// A piece counts as inside a region by the curve's middle (t = 0.5,
// truncated toward zero) of its longest chord, the first of equal ones.
TEST(VecPathRegion, APieceIsInARegionByTheMiddleOfItsLongestSegment)
{
    const QRegion region(0, 0, 10, 10);
    // Builds straight cubics with the handles at one and two thirds, which puts t = 0.5 exactly
    // halfway between the anchors.
    auto straight = [](std::initializer_list<QPointF> anchors) {
        std::vector<QPointF> points;
        for (auto a = anchors.begin(); a != anchors.end(); ++a) {
            if (a != anchors.begin()) {
                // Copied by value, because the push_back calls below may move the vector's storage
                // and would leave a reference dangling.
                const QPointF from = points.back();
                points.push_back(from + (*a - from) / 3);
                points.push_back(from + (*a - from) * 2 / 3);
            }
            points.push_back(*a);
        }
        // The path starts from the first four points and then gets the full set. Three anchors
        // make 7 points, so Count becomes (7 - 1) / 3 = 2.
        auto path = curve({ points[0], points[1], points[2], points[3] });
        path->Count = int32_t((points.size() - 1) / 3);
        path->Points = points;
        return path;
    };
    // With -21 to 20 the middle is -0.5, which rounding down would place at -1, outside the
    // region. The chords 4 and 36 pick the longer one with its middle at 22. In the last row the
    // curve passes (4, 30) at its middle, although the chord's middle (4, 0) lies inside.
    const struct {
        const char* name;
        std::unique_ptr<TVecData> piece;
        bool in;
    } rows[] = {
        { "one segment across", straight({ { -20, 5 }, { 20, 5 } }), true },
        { "its middle -0.5 truncates to 0", straight({ { -21, 5 }, { 20, 5 } }), true },
        { "the long segment outside decides", straight({ { 0, 5 }, { 4, 5 }, { 40, 5 } }), false },
        { "equal chords: the first inside", straight({ { 0, 5 }, { 8, 5 }, { 16, 5 } }), true },
        { "equal chords: the first outside", straight({ { 16, 5 }, { 8, 5 }, { 0, 5 } }), false },
        { "the curve's middle, not the chord's", curve({ { 0, 0 }, { 0, 40 }, { 8, 40 }, { 8, 0 } }), false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(IsPieceInRegion(*row.piece, region), row.in) << row.name;
}

TEST(VecPathRegion, AreasBandsOverlapAndInside)
{
    const QRegion area = MakePathRegion(*box(0, 0, 100, 100));
    EXPECT_EQ(area.boundingRect(), QRect(0, 0, 100, 100));
    // The area is half-open, as QRect is: pixels 0 to 99 belong to it and 100 does not. The band
    // around the same outline does hold (100, 50).
    EXPECT_TRUE(area.contains(QPoint(99, 99)));
    EXPECT_FALSE(area.contains(QPoint(100, 50)));
    const QRegion band = MakeBandRegion(*box(0, 0, 100, 100), 1);
    EXPECT_TRUE(band.contains(QPoint(50, 0)));
    EXPECT_TRUE(band.contains(QPoint(100, 50)));
    EXPECT_FALSE(band.contains(QPoint(50, 50)));
    // The second argument is a choice and not a width: 1 holds the outline but not the middle, 2
    // leaves out the point on the outline, and 3 holds the middle.
    EXPECT_FALSE(MakeBandRegion(*box(0, 0, 100, 100), 2).contains(QPoint(50, 0)));
    EXPECT_TRUE(MakeBandRegion(*box(0, 0, 100, 100), 3).contains(QPoint(50, 50)));
    // A lone straight line is a sliver, not nothing.
    EXPECT_FALSE(MakePathRegion(*polygon({ { 0, 10 }, { 50, 10 } }, false)).isEmpty());

    const auto outer = box(0, 0, 100, 100), inner = box(20, 20, 80, 80), apart = box(200, 0, 300, 100);
    EXPECT_TRUE(PathsOverlap(*outer, *inner));
    // The order of the arguments matters: the containing path comes first and the one that may lie
    // inside it second.
    EXPECT_TRUE(IsPathInside(*outer, *inner));
    EXPECT_FALSE(IsPathInside(*inner, *outer));
    EXPECT_FALSE(PathsOverlap(*outer, *apart));
    EXPECT_TRUE(PathsOverlap(*outer, *box(50, 50, 150, 150)));
}

TEST_F(VecCut, TheFourOperationsOnARectangleAndASquare)
{
    // The rectangle is 100 x 200 and the square, above it, covers 50 to 150 both ways, so they
    // share the strip from x = 50 to 100. CutFront leaves the square's right half, while CutBottom
    // leaves the rectangle with a notch.
    const struct {
        TCutCode code;
        std::vector<std::vector<QPointF>> expected;  // the list afterwards, bottom first; {} an original
        bool bottomFirst;
    } cases[] = {
        { TCutCode::Merge,
            { { { 0, 0 }, { 100, 0 }, { 100, 50 }, { 150, 50 }, { 150, 150 }, { 100, 150 }, { 100, 200 }, { 0, 200 } } },
            true },
        { TCutCode::CutBottom,
            { { { 0, 0 }, { 100, 0 }, { 100, 50 }, { 50, 50 }, { 50, 150 }, { 100, 150 }, { 100, 200 }, { 0, 200 } }, {} },
            true },
        { TCutCode::CutFront, { {}, { { 100, 50 }, { 150, 50 }, { 150, 150 }, { 100, 150 } } }, true },
        { TCutCode::Intersection, { {}, {}, { { 50, 50 }, { 100, 50 }, { 100, 150 }, { 50, 150 } } }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        list.clear();
        add(box(0, 0, 100, 200));
        add(box(50, 50, 150, 150));
        // Kept to recognise the untouched originals after the cut by address, since their
        // positions in the list may change.
        TVecData* bottom = list[0].get();
        TVecData* top = list[1].get();
        ASSERT_EQ(cut(c.code), TCutResult::Done);
        ASSERT_EQ(list.size(), c.expected.size());
        std::vector<TVecData*> originals;
        for (size_t i = 0; i < list.size(); ++i)
            if (c.expected[i].empty())
                originals.push_back(list[i].get());
            else
                EXPECT_TRUE(runsThrough(*list[i], c.expected[i])) << "at " << i;
        if (c.code == TCutCode::CutBottom)
            EXPECT_EQ(originals, (std::vector<TVecData*> { top }));
        if (c.code == TCutCode::CutFront)
            EXPECT_EQ(originals, (std::vector<TVecData*> { bottom }));
        // Intersection keeps both originals but with the top one now first, and adds the shared
        // shape above them.
        if (c.code == TCutCode::Intersection)
            EXPECT_EQ(originals, (std::vector<TVecData*> { top, bottom }));
        // One undo puts the originals back where they stood.
        undo.Undo();
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]->Bounds, (TileRect { 0, 0, 100, 200 }));
        EXPECT_EQ(list[1]->Bounds, (TileRect { 50, 50, 150, 150 }));
    }
}

namespace {

// A closed curve of 40 cubic segments about (200, 200); a wave of 6 periods
// on its radius makes it cross the plain circle 12 times.
std::unique_ptr<TVecData> wavy(double wave)
{
    const int n = 40;
    auto at = [wave](double a) {
        // The radius equals 100 wherever 6a + 0.5 is a multiple of pi, which happens twelve times
        // in a turn. The shift of 0.5 keeps those angles off the anchors; at a = 0 the radius is
        // already about 105.8 for a wave of 12.
        const double r = 100 + wave * std::sin(6 * a + 0.5);
        return QPointF(200 + r * std::cos(a), 200 + r * std::sin(a));
    };
    auto path = std::make_unique<TVecData>(0);
    path->Kind = VecBezier;
    path->Count = n;
    path->ResizePoints(3 * n + 1);
    const double step = 2 * M_PI / n;
    for (int i = 0; i < n; ++i) {
        const double a = i * step;
        path->Points[size_t(3 * i)] = at(a);
        // A cubic's handle lies a third of the tangent times the step away from its anchor. The
        // tangent comes from the difference over a hundredth of a step, so the factor is 100 / 3.
        path->Points[size_t(3 * i + 1)] = at(a) + (at(a + step / 100) - at(a)) * (100.0 / 3);
        path->Points[size_t(3 * i + 2)] = at(a + step) - (at(a + step) - at(a + step - step / 100)) * (100.0 / 3);
    }
    // The loop fills points 0 to 3n - 1. The last is copied from the first, so the outline closes
    // exactly, without rounding from a full turn.
    path->Points.back() = path->Points.front();
    path->Closed = 1;
    path->LineWidth = 1;
    path->UpdateBounds();
    return path;
}

long long areaOf(const QRegion& region)
{
    // The rectangles of a QRegion do not overlap, so their areas simply add up.
    long long sum = 0;
    for (const QRect& r : region)
        sum += (long long)r.width() * r.height();
    return sum;
}

} // namespace

TEST_F(VecCut, CurvesCrossingManyTimesGiveTheAreasOfTheirRegions)
{
    const QRegion a = MakePathRegion(*wavy(12)), b = MakePathRegion(*wavy(0));
    const struct {
        TCutCode code;
        QRegion expected;
    } cases[] = {
        { TCutCode::Merge, a.united(b) },
        { TCutCode::CutBottom, a.subtracted(b) },
        { TCutCode::CutFront, b.subtracted(a) },
        { TCutCode::Intersection, a.intersected(b) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        list.clear();
        add(wavy(12));
        add(wavy(0));
        ASSERT_EQ(cut(c.code), TCutResult::Done);
        QRegion made;
        double outline = 0;
        for (const auto& o : list)
            if (o->Selected) {
                // Combining with xor adds separate pieces and turns a nested outline into a hole.
                // Skipping unselected objects matters for Intersection, where the originals stay
                // in the list: they must have been deselected or their areas would spoil the
                // result.
                made = made.xored(MakePathRegion(*o));
                outline += ApproxPathLength(*o, 8);
            }
        // The results cover the expected area but for pixels the outline
        // passes through (a missing or extra lobe is hundreds of pixels).
        const long long off = areaOf(made.xored(c.expected));
        // The allowance grows with the outline: a circle of radius 100 is about 628 long, which
        // would allow 314 pixels. One lobe between wave and circle is about 100 x 12 x 2 / 6 = 400
        // pixels.
        EXPECT_LT(off, outline / 2) << areaOf(made) << " vs " << areaOf(c.expected);
    }
}

TEST_F(VecCut, TheOperationKeepsItsPlaceAmongOtherObjects)
{
    add(line({ 0, 300 }, { 50, 300 }), false);
    add(box(0, 0, 100, 200));
    add(line({ 0, 310 }, { 50, 310 }), false);
    add(box(50, 50, 150, 150));
    add(line({ 0, 320 }, { 50, 320 }), false);
    ASSERT_EQ(cut(TCutCode::Intersection), TCutResult::Done);
    ASSERT_EQ(list.size(), 6u);
    // The two originals trade the slots 1 and 3 they held before, and the unselected lines keep
    // theirs. The new shape goes directly above the upper slot, which moves the line at 320 from 4
    // to 5.
    EXPECT_EQ(list[1]->Bounds, (TileRect { 50, 50, 150, 150 }));
    EXPECT_EQ(list[3]->Bounds, (TileRect { 0, 0, 100, 200 }));
    EXPECT_TRUE(runsThrough(*list[4], { { 50, 50 }, { 100, 50 }, { 100, 150 }, { 50, 150 } }));
    EXPECT_EQ(list[5]->Bounds.top, 320);
    undo.Undo();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1]->Bounds, (TileRect { 0, 0, 100, 200 }));
    EXPECT_EQ(list[3]->Bounds, (TileRect { 50, 50, 150, 150 }));
}

TEST_F(VecCut, RefusedSelectionsChangeNothing)
{
    // A fatal assertion in this lambda ends the current run and not the whole test, so the later
    // selections are still tried.
    auto run = [&](const char* what, std::vector<std::unique_ptr<TVecData>> objects, TCutResult expected) {
        SCOPED_TRACE(what);
        list.clear();
        for (auto& o : objects)
            add(std::move(o));
        std::vector<TileRect> before;
        for (const auto& o : list)
            before.push_back(o->Bounds);
        EXPECT_EQ(cut(TCutCode::Merge), expected);
        ASSERT_EQ(list.size(), before.size());
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i]->Bounds, before[i]);
        // The undo object is shared by all runs, so a step left behind by an earlier refusal would
        // show up here too.
        EXPECT_FALSE(undo.CanUndo());
    };
    std::vector<std::unique_ptr<TVecData>> v;
    v.push_back(box(0, 0, 100, 100));
    run("one path", std::move(v), TCutResult::NeedTwoClosedPaths);
    v.clear();
    v.push_back(box(0, 0, 100, 100));
    v.push_back(polygon({ { 50, 50 }, { 150, 50 }, { 150, 150 } }, false));
    run("an open path", std::move(v), TCutResult::NeedTwoClosedPaths);
    v.clear();
    v.push_back(box(0, 0, 100, 100));
    v.push_back(box(50, 50, 150, 150));
    v.push_back(box(60, 60, 160, 160));
    run("three paths", std::move(v), TCutResult::NeedTwoClosedPaths);
    v.clear();
    v.push_back(box(0, 0, 100, 100));
    v.push_back(box(20, 20, 80, 80));
    // Both paths are closed and there are two of them, so the selection passes the first check and
    // fails because the outlines do not meet.
    run("one inside the other", std::move(v), TCutResult::TooFewCrossings);
}

TEST_F(VecCut, TextsAreNotCounted)
{
    add(box(0, 0, 100, 200));
    auto plain = std::make_unique<TVecData>(0);
    plain->Kind = VecPlainText;
    plain->Text = QStringLiteral("label");
    // The text is selected as well and lies between the boxes. The cut still sees two closed
    // paths, leaves the text at index 1 and puts the trimmed box back at index 2.
    add(std::move(plain));
    add(box(50, 50, 150, 150));
    ASSERT_EQ(cut(TCutCode::CutFront), TCutResult::Done);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->Kind, VecPlainText);
    EXPECT_TRUE(runsThrough(*list[2], { { 100, 50 }, { 150, 50 }, { 150, 150 }, { 100, 150 } }));
}
