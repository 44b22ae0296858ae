// The emitters: chunks of a long path, rejected paths, the closing segment,
// split indexes and snapping onto junctions and branch points.
#include "VectorizerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vzt::Tracing;

TEST(Emitters, LongPathsAreCutIntoObjectsOf340Segments)
{
    struct Case {
        int segments;
        std::vector<int> shares;
    };
    for (const Case& c : { Case { 340, { 340 } }, Case { 341, { 340, 1 } }, Case { 681, { 340, 341 } },
             Case { 682, { 340, 340, 2 } } }) {
        Tracing run;
        ImageVectorizer& v = run.make8(vzt::blank8(4, 4));
        for (int i = 0; i < c.segments; ++i)
            v.Approximator.Curves.push_back(
                { { double(i), 0 }, { i + 0.3, 5 }, { i + 0.6, 5 }, { double(i + 1), 0 }, 0, 0, 0, 0, 0 });
        bool first = true;
        // No points: the fit adds nothing to these curves (minimum 0).
        v.EmitContour(0x123456, 0, first);
        ASSERT_EQ(run.objects.size(), c.shares.size()) << c.segments;
        for (size_t k = 0; k < c.shares.size(); ++k) {
            EXPECT_EQ(run.objects[k]->Count, c.shares[k]) << c.segments;
            EXPECT_EQ(run.objects[k]->Points.size(), size_t(3 * c.shares[k] + 1));
            EXPECT_EQ(run.objects[k]->Kind, VecBezier);
            EXPECT_EQ(run.objects[k]->LineColor, 0x123456u);
            EXPECT_EQ(run.objects[k]->LineWidth, 3.0);
            EXPECT_EQ(run.objects[k]->RoundCaps, 1);
            EXPECT_EQ(run.objects[k]->Filled, c.shares.size() == 1 ? 1 : 0);
        }
        EXPECT_EQ(run.objects.back()->Closed, c.shares.size() == 1 ? 1 : 0);
        // One undo bundle: only the first object opens it.
        ASSERT_EQ(run.records.size(), c.shares.size());
        EXPECT_EQ(run.records[0], std::make_pair(0, true));
        for (size_t k = 1; k < run.records.size(); ++k)
            EXPECT_EQ(run.records[k], std::make_pair(int32_t(k), false));
        EXPECT_FALSE(first);
        EXPECT_TRUE(v.Approximator.Points.empty() && v.Approximator.Curves.empty());
    }
}

TEST(Emitters, TooFewPointsOrSegmentsGiveNoObject)
{
    struct Case {
        const char* name;
        int points;
        int minimum;
        bool contour;
        size_t objects;
    };
    // 4 collinear points fit one segment: a line takes it, a contour needs two.
    for (const Case& c : { Case { "line of one segment", 4, 1, false, 1 },
             Case { "contour of one segment", 4, 1, true, 0 }, Case { "contour below the size", 12, 13, true, 0 },
             Case { "line of one point", 1, 1, false, 0 } }) {
        Tracing run;
        ImageVectorizer& v = run.make8(vzt::blank8(4, 4));
        for (int i = 0; i < c.points; ++i)
            v.Approximator.AddPoint(c.contour && c.points > 4 ? tagDPOINT { 10.0 * i, (i % 2) * 9.0 }
                                                              : tagDPOINT { double(i), 0 });
        bool first = true;
        if (c.contour)
            v.EmitContour(1, c.minimum, first);
        else
            v.EmitLine(1, c.minimum, first, false);
        EXPECT_EQ(run.objects.size(), c.objects) << c.name;
        EXPECT_EQ(v.ObjectCounter, 1u) << c.name;
        EXPECT_TRUE(v.Approximator.Points.empty()) << c.name;
    }
}

TEST(Emitters, ASegmentBackOnThePreviousEndClosesToANearStart)
{
    // After snapping, the second segment ends where the first ended: with
    // the start 6 pixels away it becomes a straight segment to the start.
    Tracing run;
    ImageVectorizer& v = run.make8(vzt::blank8(4, 4));
    v.JunctionList = { { 10, 10 } };
    v.Approximator.Curves = {
        { { 4, 10 }, { 6, 12 }, { 8, 12 }, { 10, 10 }, 0, 0, 0, 0, 0 },
        { { 10, 10 }, { 12, 8 }, { 11, 8 }, { 10.5, 11 }, 0, 0, 0, 0, 0 },
        { { 10, 10 }, { 9, 9 }, { 8, 9 }, { 30, 30 }, 0, 0, 0, 0, 0 },
    };
    bool first = true;
    v.EmitContour(5, 0, first);
    ASSERT_EQ(run.objects.size(), 1u);
    const TVecData& o = *run.objects[0];
    ASSERT_EQ(o.Count, 3);
    ASSERT_EQ(o.Points.size(), 10u);
    EXPECT_EQ(o.Points[4], QPointF(10, 10));
    EXPECT_EQ(o.Points[5], QPointF(10, 10));
    EXPECT_EQ(o.Points[6], QPointF(4, 10));
    EXPECT_EQ(o.Points[9], QPointF(30, 30));
}

TEST(Emitters, ASegmentBackOnTheEndFarFromTheStartIsDropped)
{
    Tracing run;
    ImageVectorizer& v = run.make8(vzt::blank8(4, 4));
    v.JunctionList = { { 20, 10 } };
    v.Approximator.Curves = {
        { { 4, 10 }, { 6, 12 }, { 8, 12 }, { 20, 10 }, 0, 0, 0, 0, 0 },
        { { 20, 10 }, { 21, 8 }, { 21, 8 }, { 20.5, 11 }, 0, 0, 0, 0, 0 },
        { { 20, 10 }, { 9, 9 }, { 8, 9 }, { 30, 30 }, 0, 0, 0, 0, 0 },
    };
    bool first = true;
    v.EmitContour(5, 0, first);
    ASSERT_EQ(run.objects.size(), 1u);
    EXPECT_EQ(run.objects[0]->Count, 2);
    EXPECT_EQ(run.objects[0]->Points.size(), 7u);
}

TEST(Emitters, SnappingTakesTheNearestWithinItsRadius)
{
    struct Case {
        const char* name;
        std::vector<tagDPOINT> junctions;
        tagDPOINT expected;
    };
    const tagDPOINT at { 10, 10 };
    for (const Case& c : {
             Case { "2.4 and 2.0: the nearer", { { 12.4, 10 }, { 10, 12 } }, { 10, 12 } },
             Case { "2.4 taken", { { 12.4, 10 } }, { 12.4, 10 } },
             Case { "2.5 not taken", { { 12.5, 10 } }, at },
             Case { "equal distances: the earlier", { { 8, 10 }, { 12, 10 } }, { 8, 10 } },
         }) {
        Tracing run;
        ImageVectorizer& v = run.make8(vzt::blank8(4, 4));
        v.JunctionList = c.junctions;
        tagDPOINT p = at;
        v.SnapToJunction(p);
        EXPECT_EQ(p, c.expected) << c.name;
    }
    // Branch points snap within 3; corners after the branch points never.
    Tracing run;
    ImageVectorizer& v = run.make8(vzt::blank8(4, 4));
    v.SplitList = { { 12.5, 10 }, { 10, 10.5 } };
    v.BranchCount = 1;
    tagDPOINT p = at;
    v.SnapToBranchPoint(p);
    EXPECT_EQ(p, (tagDPOINT { 12.5, 10 }));
}

TEST(Emitters, MarkersSplitLinesAtDistinctIndexesAndContoursThreeApart)
{
    // Markers nearest to path points 10 and 11 (pixel corners against pixel
    // centres): the line splits at both, the contour only at 10; a marker
    // nearest to point 2 splits nothing. A split shows as a segment ending
    // exactly at that point (the contour's end snaps onto its junction).
    for (const bool contour : { false, true }) {
        Tracing run;
        ImageVectorizer& v = run.make8(vzt::blank8(4, 4));
        for (int i = 0; i < 24; ++i)
            v.Approximator.AddPoint({ i + 0.5, 0.5 });
        const std::vector<tagDPOINT> markers { { 10, 0 }, { 11, 0 }, { 2, 0 } };
        if (contour)
            v.JunctionList = markers;
        else
            v.SplitList = markers;
        bool first = true;
        if (contour)
            v.EmitContour(1, 1, first);
        else
            v.EmitLine(1, 1, first, true);
        ASSERT_EQ(run.objects.size(), 1u);
        std::vector<double> ends;
        const TVecData& o = *run.objects[0];
        for (size_t k = 3; k < o.Points.size(); k += 3)
            ends.push_back(o.Points[k].x());
        const std::vector<double> expected
            = contour ? std::vector<double> { 10, 23.5 } : std::vector<double> { 10.5, 11.5, 23.5 };
        ASSERT_EQ(ends.size(), expected.size()) << (contour ? "contour" : "line");
        for (size_t k = 0; k < ends.size(); ++k)
            EXPECT_NEAR(ends[k], expected[k], 1e-6) << k;
    }
}

} // namespace
