/*
 * Checks how SVG text becomes vector objects, at two depths. The path tests go stage by stage:
 * ReadAttributes takes the element's attributes, SplitSubpaths or ParsePathData cuts the path data
 * into subpaths, and BuildSubpath fills one object from each. Whole-document tests wrap a fragment
 * with svgOf, pass it through read and inspect the list that comes back. Where the two XML readers
 * are compared, the same bytes go through both. Malformed numbers surface as TSvgConversionError
 * in the lower stages and as a false result from ReadSVGFile.
 */
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgElement.h"
#include "vectorio/SvgNumbers.h"

#include "platform/BinaryStream.h"
#include "vector/LogFont.h"
#include "vector/VecRecord.h"
#include "vector/WordList.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// The parentheses of this call keep the commas of a point list together inside EXPECT_EQ; bare
// braces would let the preprocessor split them into several macro arguments.
std::vector<QPointF> pts(std::initializer_list<QPointF> list) { return list; }

// The element of a one-element document.
std::unique_ptr<TSvgNode> element(const QString& xml)
{
    // The result is the document node, which owns the element as its first child. Callers must
    // hold on to it for as long as they use Children.front().
    return ParseWithStreamReader(xml.toUtf8());
}

// The list comes back whether or not the read succeeded, so a caller that cares has to pass ok and
// check it before trusting the contents.
TVecList read(const QByteArray& svg, bool fallBack, bool* ok = nullptr)
{
    TVecList list;
    TSVG2Vector reader(list, 0, fallBack);
    const bool done = reader.ReadSVGFile(QString(), svg);
    if (ok)
        *ok = done;
    return list;
}

// Turns an object into the bytes of its record, so that two objects can be compared in one step
// over everything the record carries instead of field by field.
QByteArray recordOf(const TVecData& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryWriter out(buffer);
    // A new state for each object keeps its bytes independent of whatever was written before it.
    TRecordWriteState state;
    WriteObjectRecord(out, object, state);
    return bytes;
}

QByteArray svgOf(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?>\n<svg width=\"400\" height=\"300\">" + body + "</svg>";
}

} // namespace

TEST(SvgElementReaders, PathDataRows)
{
    // Here count is the number of curve segments, not of points. Every segment adds two control
    // points and an end point to the start, so points holds 3 * count + 1 entries: 4 for one
    // segment, 7 for two.
    struct Row {
        const char* d;
        int count;
        bool closed;
        std::vector<QPointF> points;
    };
    // A straight edge is stored as a curve whose control points lie on its two ends: M10 20 L30 40
    // gives (10,20) (10,20) (30,40) (30,40). A closepath adds an edge only when the outline is not
    // yet back on its start, so M0 0 L5 0 L0 0 Z keeps two segments. S mirrors the previous
    // control point: (2,0) about (3,0) gives (4,0). Relative curve offsets all count from the
    // start of their own segment.
    const Row rows[] = {
        { "M10 20 L30 40", 1, false, pts({ { 10, 20 }, { 10, 20 }, { 30, 40 }, { 30, 40 } }) },
        { "M0 0 L10 0 20 0", 2, false, pts({ { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 20, 0 }, { 20, 0 } }) },
        // A closepath ends the outline on its start with a straight edge.
        { "M1 2 C 3 4 5 6 7 8Z", 2, true, pts({ { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 }, { 7, 8 }, { 1, 2 }, { 1, 2 } }) },
        { "M10,10 L210,10 L210,160 L10,160 Z", 4, true,
            pts({ { 10, 10 }, { 10, 10 }, { 210, 10 }, { 210, 10 }, { 210, 10 }, { 210, 160 }, { 210, 160 },
                { 210, 160 }, { 10, 160 }, { 10, 160 }, { 10, 160 }, { 10, 10 }, { 10, 10 } }) },
        { "M10 10 l200 0 0 150 -200 0 z", 4, true,
            pts({ { 10, 10 }, { 10, 10 }, { 210, 10 }, { 210, 10 }, { 210, 10 }, { 210, 160 }, { 210, 160 },
                { 210, 160 }, { 10, 160 }, { 10, 160 }, { 10, 160 }, { 10, 10 }, { 10, 10 } }) },
        { "M0 0 L5 0 L0 0 Z", 2, true, pts({ { 0, 0 }, { 0, 0 }, { 5, 0 }, { 5, 0 }, { 5, 0 }, { 0, 0 }, { 0, 0 } }) },
        // Without a closepath the outline stays open.
        { "M10,10 L210,10 L210,160 L10,160", 3, false,
            pts({ { 10, 10 }, { 10, 10 }, { 210, 10 }, { 210, 10 }, { 210, 10 }, { 210, 160 }, { 210, 160 },
                { 210, 160 }, { 10, 160 }, { 10, 160 } }) },
        // Blanks and commas anywhere between tokens; a second point starts a
        // number; a moveto's further pairs are lines.
        { " M 1 , 2\n\t3 4 L .5.5 ", 2, false,
            pts({ { 1, 2 }, { 1, 2 }, { 3, 4 }, { 3, 4 }, { 3, 4 }, { 0.5, 0.5 }, { 0.5, 0.5 } }) },
        { "m1 1 2 2 h3 v-1", 3, false,
            pts({ { 1, 1 }, { 1, 1 }, { 3, 3 }, { 3, 3 }, { 3, 3 }, { 6, 3 }, { 6, 3 }, { 6, 3 }, { 6, 2 }, { 6, 2 } }) },
        { "M0 0 c1 0 2 0 3 0 1 0 2 0 3 0", 2, false,
            pts({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 6, 0 } }) },
        // A command short of numbers ends the data.
        { "M0 0 L10 0 L20", 1, false, pts({ { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 0 } }) },
        { "M0 0 C1 1 2 2 3 3 4 4 5 5 6 6", 2, false,
            pts({ { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 } }) },
        { "M10 10 c1 1 2 2 3 3", 1, false, pts({ { 10, 10 }, { 11, 11 }, { 12, 12 }, { 13, 13 } }) },
        { "M0 0 H10", 1, false, pts({ { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 0 } }) },
        { "M5 5 V-10", 1, false, pts({ { 5, 5 }, { 5, 5 }, { 5, -10 }, { 5, -10 } }) },
        { "M-5-6 L-7-8", 1, false, pts({ { -5, -6 }, { -5, -6 }, { -7, -8 }, { -7, -8 } }) },
        { "M0 0 C 1 0 2 0 3 0 S 5 1 6 0", 2, false,
            pts({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 1 }, { 6, 0 } }) },
        { "M0 0", 0, false, pts({ { 0, 0 } }) },
        // An exponent's sign belongs to its number; a minus elsewhere
        // starts the next one.
        { "M-2.5e-1,1E+1 L10-5", 1, false, pts({ { -0.25, 10 }, { -0.25, 10 }, { 10, -5 }, { 10, -5 } }) },
        { "M1 1 l-2.2107222e-5 3", 1, false,
            pts({ { 1, 1 }, { 1, 1 }, { 1 - 2.2107222e-5, 4 }, { 1 - 2.2107222e-5, 4 } }) },
        { "M0 0 C1e1 2E-1-3e0 4 5e-0-6", 1, false, pts({ { 0, 0 }, { 10, 0.2 }, { -3, 4 }, { 5, -6 } }) },
    };
    for (const Row& row : rows) {
        SVGPath reader(0);
        TVecData object(0);
        const auto doc = element(QStringLiteral("<path d=\"%1\"/>").arg(row.d));
        // This has to come before SplitSubpaths, which works on the path data the reader has taken
        // from the element.
        ASSERT_TRUE(reader.ReadAttributes(*doc->Children.front(), object)) << row.d;
        const std::vector<TSvgSubpath> subpaths = reader.SplitSubpaths();
        ASSERT_EQ(subpaths.size(), 1u) << row.d;
        ASSERT_TRUE(reader.BuildSubpath(object, subpaths.front())) << row.d;
        EXPECT_EQ(object.Count, row.count) << row.d;
        EXPECT_EQ(object.Closed != 0, row.closed) << row.d;
        // QPointF compares approximately, so computed values such as 1 - 2.2107222e-5 need not
        // match to the last bit.
        EXPECT_EQ(object.Points, row.points) << row.d;
        EXPECT_EQ(object.Kind, VecBezier);
    }
}

// Subpaths end at a moveto or a closepath; after a closepath the current
// point is the closed subpath's start, for a relative moveto and for a
// drawing command that starts the next subpath there.
TEST(SvgElementReaders, SubpathsFollowThePathGrammar)
{
    struct Row {
        const char* d;
        std::vector<std::tuple<bool, QPointF, QPointF>> subpaths;  // closed, first point, last point
    };
    // In the second row the relative moveto counts from the closed start (0,0), so m 5 5 lands on
    // (5,5) and not on (15,15), which the last drawn point (10,10) would give. In the fourth row a
    // moveto ends the first subpath without closing it. In the last row the text before the first
    // moveto is passed over.
    const Row rows[] = {
        { "M 0 0 L 10 0 L 10 10 z M 20 20 l 5 5", { { true, { 0, 0 }, { 0, 0 } }, { false, { 20, 20 }, { 25, 25 } } } },
        { "M0 0 L10 0 L10 10 Z m 5 5 l 1 1", { { true, { 0, 0 }, { 0, 0 } }, { false, { 5, 5 }, { 6, 6 } } } },
        { "M0 0 L10 0 L10 10 z l 5 5", { { true, { 0, 0 }, { 0, 0 } }, { false, { 0, 0 }, { 5, 5 } } } },
        { "M1 1 L2 2 M3 3 L4 4z", { { false, { 1, 1 }, { 2, 2 } }, { true, { 3, 3 }, { 3, 3 } } } },
        { "x M1 1 L2 2", { { false, { 1, 1 }, { 2, 2 } } } },
    };
    for (const Row& row : rows) {
        SVGPath reader(0);
        // Setting the path data directly skips the XML stage; SplitSubpaths needs nothing else
        // from the element.
        reader.PathData = QString::fromLatin1(row.d);
        const std::vector<TSvgSubpath> subpaths = reader.SplitSubpaths();
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(subpaths.size(), row.subpaths.size()) << row.d;
        for (size_t i = 0; i < subpaths.size(); ++i) {
            TVecData object(0);
            ASSERT_TRUE(reader.BuildSubpath(object, subpaths[i]));
            const auto& [closed, first, last] = row.subpaths[i];
            EXPECT_EQ(object.Closed != 0, closed) << row.d << " subpath " << i;
            EXPECT_EQ(object.Points.front(), first) << row.d << " subpath " << i;
            EXPECT_EQ(object.Points.back(), last) << row.d << " subpath " << i;
        }
    }
}

TEST(SvgElementReaders, UnknownPathCommandsAndBadNumbersEndTheRead)
{
    // Arcs and quadratic curves are not read: their letters make a number
    // that does not convert.
    for (const char* d : { "M0 0 Q1 1 2 2", "M0 0 T1 1", "M0 0 A5 5 0 0 1 10 10", "M0 0 L1e-5-2e", "M0 0 L1x 2" }) {
        SVGPath reader(0);
        TVecData object(0);
        const auto doc = element(QStringLiteral("<path d=\"%1\"/>").arg(d));
        // Reading the attributes must not throw for these texts: the numbers are converted later,
        // in SplitSubpaths, and the exception is expected there.
        reader.ReadAttributes(*doc->Children.front(), object);
        EXPECT_THROW(reader.SplitSubpaths(), TSvgConversionError) << d;
    }
    bool ok = true;
    // Through the whole reader a bad number is reported by the result. The exception does not
    // reach the caller, where it would fail this test.
    read(svgOf("<rect x=\"huge\" width=\"3\"/>"), false, &ok);
    EXPECT_FALSE(ok);
}

TEST(SvgElementReaders, FuzzedPathDataNeverWritesPastItsPoints)
{
    const QString alphabet = QStringLiteral("MCcSsLlHhVvZz0123456789 ,-.");
    // With a fixed seed a failing text turns up again on the next run, and the assertion below
    // prints it.
    QRandomGenerator random(69);
    for (int i = 0; i < 20000; ++i) {
        QString d = QStringLiteral("M");
        const int length = int(random.bounded(1, 40));
        for (int k = 0; k < length; ++k)
            d += alphabet[int(random.bounded(alphabet.size()))];
        SVGPath reader(0);
        std::vector<TSvgSubpath> subpaths;
        try {
            subpaths = ParsePathData(d);
        } catch (const TSvgConversionError&) {
            continue;  // refused before any point was made
        }
        for (const TSvgSubpath& subpath : subpaths) {
            TVecData object(0);
            ASSERT_TRUE(reader.BuildSubpath(object, subpath));
            // The start plus three points per segment. More or fewer would mean that Count and the
            // point array disagree, and code that walks the segments by Count relies on them to
            // match.
            ASSERT_EQ(object.Points.size(), size_t(3 * object.Count + 1)) << qPrintable(d);
        }
    }
}

TEST(SvgElementReaders, AttributesDashesAndColours)
{
    struct Dash {
        const char* text;
        int style;
        double a, b;
    };
    // Only style 5 carries lengths of its own; for the other styles a and b are fillers and are
    // not compared. A single number lands in the second length, so "4" gives 0 and 4.
    for (const Dash& row : { Dash { "6, 5", 1, 0, 0 }, Dash { "1, 1", 2, 0, 0 }, Dash { "1, 5", 2, 0, 0 },
             Dash { "5, 2", 5, 5, 2 }, Dash { "4", 5, 0, 4 } }) {
        TVecData object(0);
        SVGElement::ReadDash(QString::fromLatin1(row.text), object);
        EXPECT_EQ(object.DashStyle, row.style) << row.text;
        if (row.style == 5) {
            EXPECT_EQ(object.DashLengths[0], row.a) << row.text;
            EXPECT_EQ(object.DashLengths[1], row.b) << row.text;
        }
    }
    EXPECT_EQ(SVGElement::ParseColor("FF0000"), 0x0000FFu);
    // The text is in red, green, blue order, while the stored value has red in its lowest byte:
    // 56, 34, 12 becomes 0x123456.
    EXPECT_EQ(SVGElement::ParseColor("563412"), 0x123456u);
    // The digits are taken in pairs from the left: "ab" is red 0xAB, the lone "c" is green 0x0C,
    // and blue, with no digits left, is 0.
    EXPECT_EQ(SVGElement::ParseColor("abc"), 0x000CABu);  // no shorthand
    EXPECT_THROW(SVGElement::ParseColor("zz0000"), TSvgConversionError);

    SVGPath reader(0);
    TVecData object(0);
    const auto doc = element("<path d=\"M0 0\" fill=\"url(#pattern_id2)\" stroke=\"#00FF00\" stroke-width=\"2.5\" "
                             "stroke-linecap=\"round\" fill-rule=\"evenodd\"/>");
    reader.ReadAttributes(*doc->Children.front(), object);
    // A fill that names a pattern leaves its bare id in the reader, without url(# and the bracket,
    // and the object itself is not marked as filled at this stage.
    EXPECT_EQ(reader.PatternId, QStringLiteral("pattern_id2"));
    EXPECT_EQ(object.LineColor, 0x00FF00u);
    EXPECT_EQ(object.LineWidth, 2.5);
    EXPECT_EQ(object.RoundCaps, 1);
    EXPECT_EQ(object.WindingFill, 0);
    EXPECT_EQ(object.Filled, 0);
}

TEST(SvgElementReaders, ShapesBecomeCurves)
{
    bool ok = false;
    TVecList list = read(svgOf("<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\" rx=\"2\" fill=\"#0000FF\"/>"
                               "<circle cx=\"50\" cy=\"50\" r=\"10\"/>"
                               "<ellipse cx=\"0\" cy=\"0\" rx=\"20\" ry=\"10\"/>"
                               "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>"
                               "<polyline points=\"0,0 10,0 10-5\"/>"
                               "<polygon points=\"0 0 10 0 10 10\"/>"
                               "<polygon points=\"5\"/>"),
        false, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(list.size(), 6u);  // the polygon without a segment is dropped
    // The corner radius does not show in the outline: four straight edges, 13 points. Index 2 is
    // the second control point of the top edge and lies on its far corner, (10 + 30, 20); index 12
    // is the last point, back on the start.
    const TVecData& rect = *list[0];
    EXPECT_EQ(rect.Count, 4);
    EXPECT_EQ(rect.Closed, 1);
    EXPECT_EQ(rect.RoundCaps, 1);
    EXPECT_EQ(rect.FillColor, 0xFF0000u);
    EXPECT_EQ(rect.Points[2], QPointF(40, 20));
    EXPECT_EQ(rect.Points[12], QPointF(10, 20));
    EXPECT_EQ(rect.Bounds, (TileRect { 10, 20, 40, 60 }));
    // The circle starts at its top, (50, 50 - 10), and its first quarter ends at the right, (60,
    // 50). The control point lies 0.55228474983 of the radius along the tangent, the usual factor
    // for a quarter circle drawn as one cubic curve, so its x is about 55.52.
    const TVecData& circle = *list[1];
    EXPECT_EQ(circle.Points.front(), QPointF(50, 40));
    EXPECT_EQ(circle.Points[3], QPointF(60, 50));
    EXPECT_NEAR(circle.Points[1].x(), 50 + 10 * 0.55228474983, 1e-9);
    EXPECT_EQ(list[2]->Bounds, (TileRect { -20, -10, 20, 10 }));  // negative coordinates keep their box
    EXPECT_EQ(list[3]->Points, pts({ { 1, 2 }, { 1, 2 }, { 3, 4 }, { 3, 4 } }));
    // In "10-5" the minus starts a new number, so the third point is (10, -5). Three points make
    // two edges.
    const TVecData& polyline = *list[4];
    EXPECT_EQ(polyline.Count, 2);
    EXPECT_EQ(polyline.Points, pts({ { 0, 0 }, { 0, 0 }, { 10, 0 }, { 10, 0 }, { 10, 0 }, { 10, -5 }, { 10, -5 } }));
    // Three points give three segments here, one more than in the polyline, and so 10 points.
    // Closed stays 0 all the same, unlike a path that ends in a closepath.
    const TVecData& polygon = *list[5];
    EXPECT_EQ(polygon.Count, 3);
    EXPECT_EQ(polygon.Closed, 0);
    EXPECT_EQ(polygon.Points.size(), 10u);
    EXPECT_EQ(polygon.Points[0], polygon.Points[1]);
}

// Numbers with exponents, as vector editors write tiny offsets, in path and
// point data through both readers.
TEST(SvgElementReaders, ExponentsAreReadWithTheirNumber)
{
    // The hard spot is 2E1-1e1: the minus does not follow an exponent letter, so it separates 20
    // from -10, while the one in -5e-1 belongs to the exponent.
    const QByteArray svg = svgOf("<path d=\"M1e1 2e1 L-2.2107222e-5 1E+1\"/>"
                                 "<polyline points=\"0,0 1e1,-5e-1 2E1-1e1\"/>");
    for (const bool fallBack : { false, true }) {
        bool ok = false;
        const TVecList list = read(svg, fallBack, &ok);
        ASSERT_TRUE(ok) << fallBack;
        ASSERT_EQ(list.size(), 2u);
        EXPECT_EQ(list[0]->Points, pts({ { 10, 20 }, { 10, 20 }, { -2.2107222e-5, 10 }, { -2.2107222e-5, 10 } }));
        EXPECT_EQ(list[1]->Points,
            pts({ { 0, 0 }, { 0, 0 }, { 10, -0.5 }, { 10, -0.5 }, { 10, -0.5 }, { 20, -10 }, { 20, -10 } }));
    }
}

TEST(SvgElementReaders, BothReadersGiveTheSameObjects)
{
    // The fragments cover different branches of the reader: plain paths, several subpaths in one
    // element, definitions and patterns, a text with its record, a motif with its record, and the
    // basic shapes. Only agreement is checked here; the values themselves are checked in other
    // tests.
    const QByteArray snippets[] = {
        "<path d=\"M10 20 C 30 40 50 60 70 80Z\" fill=\"#FF0000\" stroke-dasharray=\"6, 5\"/>",
        "<g><path d=\"M0 0 L10 10 M20 20 L30 30 M40 40 H50\" stroke=\"#123456\"/></g>",
        "<defs><rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/></defs><pattern><rect width=\"9\" height=\"9\"/></pattern>",
        "<g kind=\"text\"><text><tspan x=\"1\" y=\"2\"><tspan font-size=\"12.9\" font-weight=\"600\" fill=\"#00FF00\" "
        "length=\"2\">hi</tspan></tspan></text><![CDATA[101|0|0|10|10|0|0|0|1|2|0|0|2|1|\n"
        "2|Sans|1|1|1|5|1|1|0|h|Sans|1|1|1|5|1|1|0|i|12|\n]]></g>",
        "<g kind = \"motive\" id = \"0\"><path d=\"M0 0 C 10 0 20 0 30 0\"/><lumora_pattern><path d=\"M0 0 C 1 1 2 2 3 3\"/>"
        "</lumora_pattern><path d=\"M9 9 C 9 9 9 9 9 9\"/><![CDATA[170|1|10|3|1|5|5|1|1|1|]]></g>",
        "<polyline points=\"1 1 5 5 9 1\" fill-rule=\"nonzero\"/><line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/>",
    };
    for (const QByteArray& snippet : snippets) {
        bool firstOk = false, fallBackOk = false;
        const TVecList first = read(svgOf(snippet), false, &firstOk);
        const TVecList second = read(svgOf(snippet), true, &fallBackOk);
        ASSERT_TRUE(firstOk && fallBackOk) << snippet.constData();
        ASSERT_EQ(first.size(), second.size()) << snippet.constData();
        // Two empty lists would agree without proving anything, so each fragment has to yield at
        // least one object.
        ASSERT_FALSE(first.empty()) << snippet.constData();
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(recordOf(*first[i]), recordOf(*second[i])) << snippet.constData() << " object " << i;
    }
}

TEST(SvgElementReaders, WalkKeepsOnlyWhatTheDialectMeans)
{
    bool ok = false;
    // Three subpaths, three objects; a path with a child is not read; a text
    // outside a text group is not read.
    TVecList list = read(svgOf("<path d=\"M0 0 L1 1 M2 2 L3 3 M4 4 L5 5\" stroke=\"#0000FF\"/>"
                               "<path d=\"M0 0 L9 9\"><title>t</title></path><text>loose</text>"),
        false, &ok);
    ASSERT_TRUE(ok);
    // All three objects come from the first path. The path with a title child and the loose text
    // add none, yet the read still succeeds.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]->Points.front(), QPointF(4, 4));
    // The stroke was given once on the element, and the object of its third subpath carries it
    // too.
    EXPECT_EQ(list[2]->LineColor, 0xFF0000u);

    // A motif: the first child is the parent, paths in lumora_pattern its
    // elements, the repetitions after them are skipped.
    list = read(svgOf("<g kind = \"motive\" id = \"0\"><path d=\"M0 0 C 10 0 20 0 30 0\"/><lumora_pattern>"
                      "<path d=\"M0 0 C 1 1 2 2 3 3\"/><path d=\"M0 0 C 4 4 5 5 6 6\"/></lumora_pattern>"
                      "<path d=\"M9 9 C 9 9 9 9 9 9\"/><![CDATA[170|2|7.5|3|0.5|5|6|1|2|2|]]></g>"),
        false, &ok);
    // The whole group is a single entry in the list: its elements hang below it as Children, and
    // the repetition starting at (9,9) appears in neither place.
    ASSERT_EQ(list.size(), 1u);
    const TVecData& motif = *list.front();
    EXPECT_EQ(motif.MotifPath, 1);
    EXPECT_EQ(motif.Children.size(), 2u);
    // These come from the record behind the repetitions: after the leading 170 stand mode 2, gap
    // 7.5 and, one field further on, scale 0.5.
    EXPECT_EQ(motif.MotifMode, 2);
    EXPECT_EQ(motif.MotifGap, 7.5);
    EXPECT_EQ(motif.MotifScale, 0.5);

    // An unparsable motif record drops the elements; a motif group without
    // an id ends the read.
    list = read(svgOf("<g kind=\"motive\" id=\"0\"><path d=\"M0 0 C 1 0 2 0 3 0\"/><lumora_pattern>"
                      "<path d=\"M0 0 C 1 1 2 2 3 3\"/></lumora_pattern><![CDATA[170|x|]]></g>"),
        false, &ok);
    // The motif path itself survives the bad record as an object; only its elements are gone.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list.front()->Children.empty());
    read(svgOf("<g kind=\"motive\"><path d=\"M0 0 C 1 0 2 0 3 0\"/></g>"), false, &ok);
    EXPECT_FALSE(ok);
}

TEST(SvgElementReaders, TextRecordsAndSpans)
{
    // Version 101: the characters come from the record; 12.9 gives height
    // 12, weight 600 stays 400, a line feed item ends its span and line.
    const QByteArray text = "<g kind=\"text\"><text><tspan><tspan font-size=\"12.9\" font-weight=\"600\" fill=\"#FF0000\" "
                            "length=\"2\">zz</tspan><tspan font-style=\"italic\" font-size=\"20\" length=\"1\">z</tspan>"
                            "</tspan><tspan><tspan font-weight=\"bold\" length=\"1\">z</tspan></tspan></text>"
                            "<![CDATA[101|1|2|30|40|3|4|30|5|6|7|8|4|2|\n"
                            "3|Face A|1|2|1|5|1|1.5|0|a|Face A|1|2|1|5|1|1|0|\n|Face A|1|1|1|1|1|1|0|x|20|\n"
                            "1|B|1|1|1|4|1|1|0|c|22|\n]]></g>";
    bool ok = false;
    TVecList list = read(svgOf(text), false, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(list.size(), 1u);
    const TVecData& object = *list.front();
    EXPECT_EQ(object.Kind, VecPathText);
    EXPECT_EQ(object.Bounds, (TileRect { 1, 2, 30, 40 }));
    EXPECT_EQ(object.TextAngle, 30);
    EXPECT_EQ(object.TextOrigin, QPoint(5, 6));
    ASSERT_EQ(object.Words->LineCount(), 2);
    const auto& first = object.Words->Lines[0]->Glyphs;
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0]->Character[0], u'a');
    EXPECT_EQ(first[0]->GlyphFont.lfHeight, 12);
    EXPECT_EQ(first[0]->GlyphFont.lfWeight, 400);
    // Red FF0000 is stored with red in the lowest byte, hence 0x0000FF.
    EXPECT_EQ(first[0]->GlyphColor, 0x0000FFu);
    EXPECT_EQ(first[0]->SpacingFactor, 1.5f);
    EXPECT_EQ(FaceName(first[0]->GlyphFont), QStringLiteral("Face A"));
    // A line break is held in the glyphs as a carriage return, although the record has a line
    // feed: XML parsing turns carriage returns into line feeds, so only the latter can arrive.
    EXPECT_EQ(first[1]->Character[0], u'\r');
    EXPECT_EQ(first[2]->GlyphFont.lfHeight, 0);  // the span after the line feed went to line 2
    const auto& second = object.Words->Lines[1]->Glyphs;
    // Height 20 comes from the second span and remains, since the third one names no font size.
    EXPECT_EQ(second[0]->GlyphFont.lfHeight, 20);
    // The third span fills line 2 again from its start: its style wins.
    EXPECT_EQ(second[0]->GlyphFont.lfWeight, 700);
    // The second span was italic; the third, which does not mention a style, sets the glyph
    // upright again.
    EXPECT_EQ(second[0]->GlyphFont.lfItalic, 0);

    // A record that does not parse drops that text and nothing else.
    list = read(svgOf("<g kind=\"text\"><text>x</text><![CDATA[101|oops|]]></g><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>"),
        false, &ok);
    // A faulty text record is milder than a faulty number in a shape's attribute, which makes the
    // whole read fail: here the result stays true and the line after the group is still read.
    ASSERT_TRUE(ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front()->Kind, VecBezier);
}
