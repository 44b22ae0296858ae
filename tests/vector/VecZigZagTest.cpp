// Zigzag lines: the piece counts of open and closed paths, the three types
// (smooth, corner, flower), the offset size, previews that start from the
// saved copies, keeping and cancelling, and the selections that refuse.
#include "VecTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecPatternMask.h"
#include "vector/VecZigZag.h"
#include "vector/VectorUndo.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vectest;

namespace {

// Checks zigzag lines at two levels. The geometry tests call the static ZigZagObject on a lone
// path and read its points, where every third one is an anchor and the two between are handles.
// The session tests put objects in the fixture's list and go through BeginZigZag,
// ApplyZigZagPreview and EndZigZag, which keeps or cancels the result against the shared undo. Two
// shapes serve nearly throughout: a level stroke, whose offsets can be read straight off y, and
// this closed box.
std::unique_ptr<TVecData> box(double l, double t, double r, double b)
{
    const QPointF a(l, t), c(r, t), d(r, b), e(l, b);
    // Thirteen points give (13 - 1) / 3 = 4 segments, one for each side. The handles sit on the
    // corners, which keeps the sides straight, and the last point repeats the first.
    auto path = curve({ a, a, c, c, c, d, d, d, e, e, e, a, a });
    // curve has already computed the bounds for an open path, so they are computed again once the
    // flag is set.
    path->Closed = 1;
    path->UpdateBounds();
    return path;
}

// Level at y 50, so with an offset size of 10 an anchor lies at y 60 or y 40 depending on its
// side.
std::unique_ptr<TVecData> stroke()
{
    auto path = line({ 0, 50 }, { 100, 50 });
    path->UpdateBounds();
    return path;
}

struct VecZigZag : testing::Test {
    TVecList list;
    VQVectorUndo undo;

    // The reference is to the object now in the list. An undo may put another object in its place,
    // so tests that undo look it up through list[0] again.
    TVecData& add(std::unique_ptr<TVecData> object, bool selected = true)
    {
        object->Selected = selected ? 1 : 0;
        list.push_back(std::move(object));
        return *list.back();
    }
    // Makes a new engine at every call, on the same list and undo. The begin, preview and end of
    // one session must therefore go through one local variable.
    TVecZigZag engine() { return TVecZigZag(list, 0, &undo, 400, 300); }
};

// Compares each axis by itself, so the tolerance is a square about the point and not a distance.
bool near(const QPointF& a, const QPointF& b, double by = 1e-9)
{
    return std::abs(a.x() - b.x()) <= by && std::abs(a.y() - b.y()) <= by;
}

} // namespace

// With only closed paths an odd count goes up to the next even one, 5 to 6. A mixed selection
// leaves 7 odd but raises 2 to 4, and with only open paths a negative count becomes 0.
TEST_F(VecZigZag, SegmentRules)
{
    const struct {
        int count, state, held;
    } cases[] = {
        { 5, ZigZagAllClosed, 6 },
        { 6, ZigZagAllClosed, 6 },
        { 3, ZigZagAllClosed, 4 },
        { 2, ZigZagMixed, 4 },
        { 7, ZigZagMixed, 7 },
        { 0, ZigZagAllOpen, 0 },
        { -3, ZigZagAllOpen, 0 },
        { 5, ZigZagAllOpen, 5 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZigZagSegmentRule(c.count, c.state), c.held) << c.count << " in state " << c.state;
}

TEST_F(VecZigZag, OpenPathWithCountZeroIsOneSmoothPiece)
{
    TVecData& path = add(stroke());
    TVecZigZag::ZigZagObject(path, 0, 0.5, ZigZagSmooth, 10);
    EXPECT_EQ(path.Kind, VecBezier);
    ASSERT_EQ(path.Count, 1);
    ASSERT_EQ(path.Points.size(), 4u);
    // From below the start to above the end.
    EXPECT_NEAR(path.Points[0].y(), 60, 1e-6);
    EXPECT_NEAR(path.Points[3].y(), 40, 1e-6);
    EXPECT_NEAR(path.Points[3].x(), 100, 0.2);
    // One bit for each point, rounded up to whole bytes: (4 + 7) / 8 = 1.
    EXPECT_EQ(path.PointFlags.size(), 1u);
}

TEST_F(VecZigZag, PieceCountsOfOpenAndClosedPaths)
{
    const struct {
        bool closed;
        // An open path gets one piece more than its count, 4 giving 5. A closed one needs an even
        // number so that the alternating sides meet at the start, so 5 becomes 6 and 4 stays. Six
        // pieces make 3 * 6 + 1 = 19 points and (19 + 7) / 8 = 3 flag bytes.
        int count, pieces;
    } cases[] = { { false, 4, 5 }, { false, 0, 1 }, { true, 5, 6 }, { true, 4, 4 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        auto object = c.closed ? box(0, 0, 100, 50) : stroke();
        TVecZigZag::ZigZagObject(*object, c.count, 0.5, ZigZagSmooth, 5);
        EXPECT_EQ(object->Count, c.pieces);
        EXPECT_EQ(object->Points.size(), size_t(3 * c.pieces + 1));
        EXPECT_EQ(object->PointFlags.size(), size_t((3 * c.pieces + 1 + 7) / 8));
    }
}

TEST_F(VecZigZag, SizeZeroPutsEveryAnchorOnThePath)
{
    auto object = box(0, 0, 100, 50);
    TVecZigZag::ZigZagObject(*object, 8, 0.5, ZigZagSmooth, 0);
    // Steps over the handles, which may lie off the path even when the size is zero.
    for (size_t k = 0; k < object->Points.size(); k += 3) {
        const QPointF p = object->Points[k];
        const bool onEdge = std::abs(p.x()) < 1e-6 || std::abs(p.x() - 100) < 1e-6 || std::abs(p.y()) < 1e-6
            || std::abs(p.y() - 50) < 1e-6;
        EXPECT_TRUE(onEdge) << k << ": " << p.x() << ", " << p.y();
    }
}

TEST_F(VecZigZag, AnchorsAlternateSidesByType)
{
    for (int type : { ZigZagSmooth, ZigZagCorner }) {
        SCOPED_TRACE(type);
        auto path = stroke();
        // A count of 3 makes four pieces and so five anchors, at points 0, 3, 6, 9 and 12.
        TVecZigZag::ZigZagObject(*path, 3, 0.5, type, 10);
        ASSERT_EQ(path->Count, 4);
        for (int i = 0; i <= 4; ++i)
            EXPECT_NEAR(path->Points[size_t(3 * i)].y(), i % 2 ? 40 : 60, 1e-6) << i;
    }
    // Flower: anchors and handles alike, on 3n division points.
    auto path = stroke();
    TVecZigZag::ZigZagObject(*path, 1, 0.5, ZigZagFlower, 10);
    ASSERT_EQ(path->Count, 2);
    ASSERT_EQ(path->Points.size(), 7u);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_NEAR(path->Points[k].y(), k % 2 ? 40 : 60, 1e-6) << k;
    // Two pieces cut the length of 100 into six equal steps, so the first handle is one step
    // along, at about 16.67.
    EXPECT_NEAR(path->Points[1].x(), 100.0 / 6, 0.2);
}

TEST_F(VecZigZag, CornerSegmentsAreStraight)
{
    for (bool closed : { false, true }) {
        SCOPED_TRACE(closed);
        auto object = closed ? box(0, 0, 100, 50) : stroke();
        TVecZigZag::ZigZagObject(*object, 6, 0.5, ZigZagCorner, 8);
        const auto& p = object->Points;
        for (int i = 1; i <= object->Count; ++i) {
            // Each handle equals its nearer anchor exactly, which makes the cubic a straight line.
            // For i = 1 that is point 1 on point 0, and below it point 2 on point 3.
            EXPECT_EQ(p[size_t(3 * i - 2)], p[size_t(3 * i - 3)]) << i;
            EXPECT_EQ(p[size_t(3 * i - 1)], p[size_t(3 * i)]) << i;
        }
    }
}

TEST_F(VecZigZag, SmoothHandlesMirrorAtInnerAnchors)
{
    auto object = stroke();
    TVecZigZag::ZigZagObject(*object, 4, 0.5, ZigZagSmooth, 10);
    const auto& p = object->Points;
    // Stops short of the last anchor and starts after the first, as each of those has a handle on
    // one side only. Of the 16 points here it visits 3, 6, 9 and 12.
    for (size_t k = 3; k + 3 < p.size(); k += 3)
        EXPECT_TRUE(near(p[k + 1] - p[k], p[k] - p[k - 1], 1e-9)) << k;
    // Handles half the distance between the on-path points (20 apart).
    EXPECT_NEAR(std::abs(p[4].x() - p[3].x()), 10, 0.2);
}

TEST_F(VecZigZag, ClosedPathEndsOnItsStart)
{
    for (int type : { ZigZagSmooth, ZigZagCorner, ZigZagFlower }) {
        SCOPED_TRACE(type);
        auto object = box(0, 0, 100, 50);
        TVecZigZag::ZigZagObject(*object, 6, 0.5, type, 8);
        EXPECT_EQ(object->Points.back(), object->Points.front());
        if (type == ZigZagSmooth) {
            // The join is smooth: the handles about the start mirror each other.
            const auto& p = object->Points;
            // The last point equals the first, so the handle before it, second from the end, is
            // the incoming handle of the start.
            EXPECT_TRUE(near(p[1] - p[0], p[0] - p[p.size() - 2], 1e-9));
        }
    }
}

TEST_F(VecZigZag, SelectionStateAndRefusals)
{
    add(stroke());
    add(box(0, 0, 100, 50));
    TVecZigZag zig = engine();
    EXPECT_TRUE(zig.CanZigZag());
    // A value preset here so that the check below shows BeginZigZag has written the state.
    int32_t state = 99;
    EXPECT_EQ(zig.BeginZigZag(state), 1);
    EXPECT_EQ(state, ZigZagMixed);
    // Ends the session while its objects are still in the list, which is cleared below.
    zig.EndZigZag(false);

    // A text in the selection, a closed shape under 3 pixels, or nothing.
    const struct {
        const char* what;
        // A function rather than an object, because the list takes ownership of what it makes.
        // Null adds nothing, and that row also leaves the stroke unselected.
        std::function<std::unique_ptr<TVecData>()> extra;
        bool strokeSelected;
    } refusals[] = {
        { "text", [] { return text({ u"ab" }); }, true },
        { "thin closed", [] { return box(0, 0, 2, 40); }, true },
        { "nothing", nullptr, false },
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        list.clear();
        add(stroke(), r.strokeSelected);
        if (r.extra)
            add(r.extra());
        EXPECT_FALSE(engine().CanZigZag());
    }
    list.clear();
    add(stroke());
    add(text({ u"ab" }));
    TVecZigZag withText = engine();
    // Begins without asking CanZigZag first: BeginZigZag has to refuse such a selection by itself.
    EXPECT_EQ(withText.BeginZigZag(state), 0);
}

TEST_F(VecZigZag, PreviewsStartFromTheSavedCopies)
{
    TVecData& path = add(stroke());
    TVecZigZag zig = engine();
    int32_t state = 0;
    ASSERT_EQ(zig.BeginZigZag(state), 1);
    EXPECT_EQ(state, ZigZagAllOpen);
    zig.ApplyZigZagPreview(4, ZigZagCorner, 20);
    const std::vector<QPointF> once = path.Points;
    zig.ApplyZigZagPreview(4, ZigZagCorner, 20);
    // Offsetting the already zigzagged path again would give other points, so equality shows that
    // each preview starts from the original.
    EXPECT_EQ(path.Points, once);
    // A smaller preview repaints the larger area it leaves.
    const TileRect large = zig.ApplyZigZagPreview(4, ZigZagCorner, 20);
    const TileRect shrunk = zig.ApplyZigZagPreview(4, ZigZagCorner, 2);
    // The returned area also covers the shape being replaced, while ZigZagLastRect below holds
    // just the new, smaller one. A caller that repainted only the latter would leave traces of the
    // old line.
    EXPECT_EQ(shrunk, large);
    EXPECT_LT(zig.ZigZagLastRect.bottom, large.bottom);
}

TEST_F(VecZigZag, CancelRestoresWithNoRedoAndRunIsOneUndoStep)
{
    TVecData& path = add(stroke());
    const std::vector<QPointF> before = path.Points;
    // Cancelling comes first, because it must leave the original stroke for the round that keeps.
    for (bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        const int32_t bundles = undo.BundleCount();
        TVecZigZag zig = engine();
        int32_t state = 0;
        ASSERT_EQ(zig.BeginZigZag(state), 1);
        zig.ApplyZigZagPreview(3, ZigZagSmooth, 12);
        // Without a visible change here, the check after cancelling would prove nothing.
        ASSERT_NE(list[0]->Points, before);
        zig.EndZigZag(keep);
        EXPECT_FALSE(zig.Active());
        if (!keep) {
            EXPECT_EQ(list[0]->Points, before);
            EXPECT_EQ(list[0]->Kind, VecPolyLine);
            EXPECT_FALSE(undo.CanRedo());
            EXPECT_EQ(undo.BundleCount(), bundles);
            continue;
        }
        EXPECT_EQ(list[0]->Count, 4);
        // The whole session adds one bundle, so a single Undo brings back the stroke and a single
        // Redo the four pieces.
        EXPECT_EQ(undo.BundleCount(), bundles + 1);
        undo.Undo();
        EXPECT_EQ(list[0]->Points, before);
        undo.Redo();
        EXPECT_EQ(list[0]->Count, 4);
    }
}

TEST_F(VecZigZag, APatternFilledPathShowsItsPatternAtTheNewShape)
{
    auto filled = box(20, 20, 120, 100);
    filled->Filled = 1;
    filled->HasPattern = 1;
    filled->PatternTile = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(filled->PatternTile->Create(2, 2, nullptr, 24));
    std::fill(filled->PatternTile->KitHandle.pixels.begin(), filled->PatternTile->KitHandle.pixels.end(),
        uint8_t(200));
    BuildObjectMask(*filled);
    // A separate copy with its mask built, as the object itself moves into the list and is
    // reshaped there.
    const auto before = CopyOf(*filled, 0);
    add(std::move(filled));
    for (bool keep : { false, true }) {
        SCOPED_TRACE(keep);
        // Undo may put a new object in the list's place.
        const auto path = [this]() -> TVecData& { return *list[0]; };
        TVecZigZag zig = engine();
        int32_t state = 0;
        ASSERT_EQ(zig.BeginZigZag(state), 1);
        zig.ApplyZigZagPreview(6, ZigZagCorner, 15);
        // The zigzag grows the box: a pattern image of the old box would
        // stretch over it.
        ASSERT_NE(path().Bounds, before->Bounds);
        EXPECT_EQ(path().PatternImage.get(), nullptr);
        zig.EndZigZag(keep);
        // Kept: the mask and image of the zigzag; cancelled: those of before.
        const auto expected = CopyOf(keep ? path() : *before, 0);
        // Built afresh from the geometry that should now stand, so the comparison below fails if
        // the path still carries a mask or image of another shape.
        BuildObjectMask(*expected);
        ASSERT_NE(path().PatternMask.get(), nullptr);
        ASSERT_NE(path().PatternImage.get(), nullptr);
        EXPECT_EQ(path().PatternMask->Width, path().Bounds.right - path().Bounds.left);
        EXPECT_EQ(path().PatternMask->Height, path().Bounds.bottom - path().Bounds.top);
        EXPECT_EQ(path().PatternImage->Width, path().PatternMask->Width);
        EXPECT_TRUE(path().PatternMask->KitHandle.pixels == expected->PatternMask->KitHandle.pixels);
        EXPECT_TRUE(path().PatternImage->KitHandle.pixels == expected->PatternImage->KitHandle.pixels);
    }
}
