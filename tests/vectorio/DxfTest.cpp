#include "support/PinHash.h"
#include "vectorio/Dxf.h"

#include "VectorFiles.h"

#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <cmath>
#include <numbers>
#include <gtest/gtest.h>

using vftest::Dxf;

namespace {

TVecList imported(const QByteArray& text, int width, TMessageCode* code = nullptr)
{
    TVecList list;
    const TMessageCode result = ImportDXF(text, width, list, 3);
    if (code)
        *code = result;
    return list;
}

Dxf drawing(double maxX = 10, double maxY = 10, const QByteArray& blockEntities = {})
{
    Dxf d;
    d.header(0, 0, maxX, maxY).tables().blocks(blockEntities).entities();
    return d;
}

} // namespace

TEST(DxfImport, FitsTheLargerSideToTheCanvasWidth)
{
    struct Row {
        double dx, dy;
        int width;
        double scale, fittedWidth, fittedHeight;
    };
    for (const Row& row : { Row { 200, 100, 1000, 5, 1000, 500 }, Row { 100, 200, 1000, 5, 500, 1000 },
             Row { 0, 0, 1000, 1, 0, 0 } }) {
        Dxf d = drawing(row.dx, row.dy);
        // Without a HEADER the box measured from the entities, here one line
        // across it, gives the same fit.
        Dxf bare;
        bare.entities().line(30, 40, 30 + row.dx, 40 + row.dy);
        for (const QByteArray& text : { d.end().text, bare.end().text }) {
            SCOPED_TRACE(text.contains("HEADER") ? "extents" : "measured");
            CDXF reader(text, row.width, 0);
            ASSERT_EQ(reader.Import(), NoError);
            EXPECT_EQ(reader.Scale, row.scale) << row.dx << " x " << row.dy;
            EXPECT_EQ(reader.FittedWidth, row.fittedWidth);
            EXPECT_EQ(reader.FittedHeight, row.fittedHeight);
        }
    }
}

// Without extents a text counts as it is drawn: its cell stands on its box's
// top, one height above its point, as wide as its letters, turned with it.
TEST(DxfImport, MeasuredDrawingsHoldTheirTextsAsDrawn)
{
    struct Row {
        const char* what;
        double x, y, rotation;
    };
    for (const Row& row : { Row { "at the top", 20, 300, 0 }, Row { "at the right", 150, 100, 0 },
             Row { "turned at the top", 100, 250, 30 }, Row { "turned at the left", 0, 100, 90 } }) {
        SCOPED_TRACE(row.what);
        Dxf bare;
        bare.entities().line(0, 0, 200, 300);
        bare.g(0, "TEXT").g(8, "0").point(10, row.x, row.y).g(40, 20.0).g(50, row.rotation).g(1, "HELLO DXF");
        CDXF reader(bare.end().text, 1000, 0);
        ASSERT_EQ(reader.Import(), NoError);
        ASSERT_EQ(reader.Objects.size(), 2u);
        const TVecData& text = *reader.Objects[1];
        ASSERT_EQ(text.Kind, VecPlainText);
        // The drawn cell: from the box's left and top, along the text and up.
        const double a = text.Font.lfEscapement / 10.0 * std::numbers::pi / 180, h = text.Font.lfHeight;
        QFont font;
        font.setPixelSize(text.Font.lfHeight);
        const double cx = QFontMetricsF(font).horizontalAdvance(text.Text);
        const QPointF base(text.Bounds.left, text.Bounds.top);
        for (const QPointF& c : { base, base + QPointF(cx * std::cos(a), -cx * std::sin(a)),
                 base + QPointF(-h * std::sin(a), -h * std::cos(a)),
                 base + QPointF(cx * std::cos(a) - h * std::sin(a), -cx * std::sin(a) - h * std::cos(a)) }) {
            EXPECT_GE(c.x(), -2);
            EXPECT_GE(c.y(), -2);
            EXPECT_LE(c.x(), reader.FittedWidth + 2);
            EXPECT_LE(c.y(), reader.FittedHeight + 2);
        }
    }
}

TEST(DxfImport, EntitiesBecomeCurvesOnTheCanvas)
{
    Dxf d = drawing(10, 10);
    d.line(0, 0, 10, 0);
    d.g(0, "CIRCLE").g(8, "RED").point(10, 5, 5).g(40, 1.0);
    d.g(0, "SOLID").g(8, "0").g(62, "7").point(10, 0, 0).point(11, 1, 0).point(12, 0, 1).point(13, 1, 1);
    d.g(0, "SOLID").g(8, "0").g(62, "3").point(10, 0, 0).point(11, 1, 0).point(12, 0, 1).point(13, 1, 1);
    d.g(0, "POLYLINE").g(8, "0").g(66, "1").g(70, "1").point(10, 0, 0);
    for (const auto& [x, y] : { std::pair { 0.0, 0.0 }, { 5.0, 0.0 }, { 5.0, 5.0 } })
        d.g(0, "VERTEX").g(8, "0").point(10, x, y);
    d.g(0, "SEQEND").g(8, "0");
    d.g(0, "LWPOLYLINE").g(8, "0").g(90, "3").g(70, "1").g(10, 0.0).g(20, 0.0).g(10, 5.0).g(20, 0.0).g(10, 5.0).g(20, 5.0);
    d.g(0, "ARC").g(8, "0").point(10, 5, 5).g(40, 1.0).g(50, 0.0).g(51, 90.0);
    d.line(1, 1, 2, 2, "OFF");
    d.g(0, "LINE").g(8, "0").g(62, "256").point(10, 0, 0).point(11, 1, 1);
    d.g(0, "LINE").g(8, "RED").g(62, "999").point(10, 0, 0).point(11, 1, 1);
    TMessageCode code = 1;
    const TVecList list = imported(d.end().text, 100, &code);
    ASSERT_EQ(code, NoError);
    ASSERT_EQ(list.size(), 8u);
    const TVecData& line = *list[0];
    EXPECT_EQ(line.Kind, VecBezier);
    EXPECT_EQ(line.LayerKey, 3);
    EXPECT_EQ(line.Points, (std::vector<QPointF> { { 0, 100 }, { 0, 100 }, { 100, 100 }, { 100, 100 } }));
    EXPECT_EQ(line.LineColor, 0u);  // colour 7 is black
    EXPECT_EQ(line.DashStyle, 0);
    EXPECT_EQ(line.RoundCaps, 1);
    const TVecData& circle = *list[1];
    EXPECT_EQ(circle.Count, 4);
    EXPECT_EQ(circle.Closed, 1);
    EXPECT_EQ(circle.Points[0], QPointF(50, 40));
    EXPECT_EQ(circle.Points[3], QPointF(40, 50));
    EXPECT_EQ(circle.LineColor, 0x0000FFu);  // the layer's red
    EXPECT_EQ(circle.DashStyle, 3);  // two dash elements
    EXPECT_EQ(list[2]->Filled, 0);  // a black solid stays open
    EXPECT_EQ(list[3]->Filled, 1);
    EXPECT_EQ(list[3]->FillColor, 0x00FF00u);
    EXPECT_EQ(list[4]->Count, 3);  // closed polyline: a closing segment
    EXPECT_EQ(list[4]->Closed, 1);
    // A closed light-weight polyline ends on its first vertex too.
    EXPECT_EQ(list[5]->Count, 3);
    EXPECT_EQ(list[5]->Closed, 1);
    EXPECT_EQ(list[5]->Points.back(), list[5]->Points.front());
    EXPECT_EQ(list[6]->LineColor, 0u);  // 256: the layer's colour (7)
    EXPECT_EQ(list[7]->LineColor, 0x0000FFu);  // 999 ignored: the layer's red stays
}

// A drawing whose extents say nothing (HEADER or its extents left out, or
// left unset at +-1e20 as many writers do) comes in as it would with its
// true extents: fitted by the box of its entities.
TEST(DxfImport, DrawingsWithoutUsableExtentsFitTheirEntities)
{
    Dxf block;
    block.line(5, 5, 6, 5);
    Dxf body;
    body.line(10, 20, 210, 120).g(0, "CIRCLE").g(8, "RED").point(10, 110, 70).g(40, 10.0);
    body.g(0, "POINT").g(8, "0").point(10, 50, 50);
    body.g(0, "TEXT").g(8, "0").point(10, 60, 40).g(40, 5.0).g(1, "Ab");
    body.g(0, "INSERT").g(8, "0").g(2, "MARK").point(10, 100, 100);
    body.g(0, "LWPOLYLINE").g(8, "0").g(90, "3").g(70, "1").g(10, 30.0).g(20, 30.0).g(10, 40.0).g(20, 30.0).g(10, 40.0).g(20, 40.0);
    auto withHeader = [&](const QByteArray& header) {
        Dxf d;
        d.text = header;
        d.tables().blocks(block.text).entities();
        d.text += body.text;
        return d.end().text;
    };
    Dxf extents;
    extents.header(10, 20, 210, 120);
    const TVecList expected = imported(withHeader(extents.text), 1000);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_EQ(expected[0]->Points.front(), QPointF(0, 500));  // scale 5
    EXPECT_EQ(expected[0]->Points.back(), QPointF(1000, 0));

    Dxf noExtents, unset, inverted, point;
    noExtents.g(0, "SECTION").g(2, "HEADER").g(9, "$ACADVER").g(1, "AC1009").g(0, "ENDSEC");
    unset.header(1e20, 1e20, -1e20, -1e20);
    inverted.header(210, 120, 10, 20);
    // $EXTMIN with a y only: no extents.
    point.g(0, "SECTION").g(2, "HEADER").g(9, "$EXTMIN").g(20, 0.0).g(9, "$EXTMAX").point(10, 5, 5).g(0, "ENDSEC");
    const std::pair<const char*, QByteArray> rows[] = {
        { "no HEADER", withHeader({}) },
        { "HEADER without extents", withHeader(noExtents.text) },
        { "extents unset", withHeader(unset.text) },
        { "extents inside out", withHeader(inverted.text) },
        { "extents without x", withHeader(point.text) },
    };
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        TMessageCode code = 1;
        const TVecList list = imported(text, 1000, &code);
        EXPECT_EQ(code, NoError);
        ASSERT_EQ(list.size(), expected.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]->Points, expected[i]->Points) << i;
            EXPECT_EQ(list[i]->Bounds, expected[i]->Bounds) << i;
            EXPECT_EQ(list[i]->Font.lfHeight, expected[i]->Font.lfHeight) << i;
        }
    }

    // Only an ENTITIES section, as small writers leave it: no layers, so
    // the entities are solid black, fitted to their own box.
    Dxf bare;
    bare.entities().line(0, 0, 100, 50).line(0, 50, 100, 0);
    const TVecList list = imported(bare.end().text, 200);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Points.front(), QPointF(0, 100));
    EXPECT_EQ(list[1]->Points.back(), QPointF(200, 100));
    EXPECT_EQ(list[0]->DashStyle, 0);
    EXPECT_EQ(list[0]->LineColor, 0u);
}

// CONTINUOUS is solid also where the line type table does not list it
// with its dash count, or is missing.
TEST(DxfImport, ContinuousLayersAreSolid)
{
    auto layered = [](const QByteArray& lineTypes, const QByteArray& type) {
        Dxf d;
        d.header(0, 0, 10, 10).g(0, "SECTION").g(2, "TABLES");
        d.text += lineTypes;
        d.g(0, "TABLE").g(2, "LAYER").g(70, "1").g(0, "LAYER").g(2, "0").g(70, "0").g(62, "7").g(6, type);
        d.g(0, "ENDTAB").g(0, "ENDSEC").entities().line(0, 0, 10, 10);
        return d.end().text;
    };
    Dxf dashed, bareContinuous;
    dashed.g(0, "TABLE").g(2, "LTYPE").g(70, "1").g(0, "LTYPE").g(2, "DASHED").g(70, "0").g(73, "2").g(0, "ENDTAB");
    bareContinuous.g(0, "TABLE").g(2, "LTYPE").g(70, "1").g(0, "LTYPE").g(2, "Continuous").g(70, "0").g(0, "ENDTAB");
    struct Row {
        const char* name;
        QByteArray text;
        uint8_t dash;
    };
    const Row rows[] = {
        { "no line type table", layered({}, "CONTINUOUS"), 0 },
        { "CONTINUOUS without its dash count", layered(bareContinuous.text, "CONTINUOUS"), 0 },
        { "a dashed line type", layered(dashed.text, "DASHED"), 3 },
    };
    for (const Row& row : rows) {
        const TVecList list = imported(row.text, 100);
        ASSERT_EQ(list.size(), 1u) << row.name;
        EXPECT_EQ(list[0]->DashStyle, row.dash) << row.name;
    }
}

TEST(DxfImport, APolylineOfTwoVerticesIsOneStraightSegment)
{
    // The commonest POLYLINE: one segment. One vertex alone draws nothing.
    for (const auto& [vertices, curves] : { std::pair { 2, 1u }, std::pair { 1, 0u } }) {
        SCOPED_TRACE(vertices);
        Dxf d = drawing(10, 10);
        d.g(0, "POLYLINE").g(8, "0").g(66, "1").g(70, "0").point(10, 0, 0);
        for (int i = 0; i < vertices; ++i)
            d.g(0, "VERTEX").g(8, "0").point(10, 10.0 * i, 0);
        d.g(0, "SEQEND").g(8, "0");
        TMessageCode code = 1;
        const TVecList list = imported(d.end().text, 100, &code);
        ASSERT_EQ(code, NoError);
        ASSERT_EQ(list.size(), curves);
        if (curves == 0)
            continue;
        EXPECT_EQ(list[0]->Count, 1);
        EXPECT_EQ(list[0]->Closed, 0);
        EXPECT_EQ(list[0]->Points.front(), QPointF(0, 100));
        EXPECT_EQ(list[0]->Points.back(), QPointF(100, 100));
    }
}

TEST(DxfImport, TablesSplinesTextsAndBlocks)
{
    EXPECT_EQ(DxfDashStyle(0), 0);
    EXPECT_EQ(DxfDashStyle(1), 1);
    EXPECT_EQ(DxfDashStyle(2), 3);
    EXPECT_EQ(DxfDashStyle(3), 2);
    EXPECT_EQ(DxfDashStyle(7), 0);
    EXPECT_EQ(DxfColor(1), 0x0000FFu);
    EXPECT_EQ(DxfColor(30), 0x0080FFu);

    Dxf block;
    block.line(5, 5, 6, 5).line(0, 0, 1, 1).line(6, 5, 7, 5);
    Dxf d = drawing(100, 100, block.text);
    d.g(0, "INSERT").g(8, "0").g(2, "MARK").point(10, 10, 10).g(41, 2.0).g(42, 2.0);
    d.g(0, "INSERT").g(8, "0").g(2, "NOSUCH").point(10, 10, 10);
    d.g(0, "SPLINE").g(8, "0").g(70, "8").g(71, "3").g(73, "4");
    for (const auto& [x, y] : { std::pair { 0.0, 0.0 }, { 1.0, 1.0 }, { 2.0, 1.0 }, { 3.0, 0.0 } })
        d.point(10, x, y);
    d.g(0, "SPLINE").g(8, "0").g(70, "8").g(73, "3").point(10, 0, 0).point(10, 1, 1).point(10, 2, 2);
    d.g(0, "TEXT").g(8, "0").point(10, 10, 50).g(40, 2.0).g(1, "Ab").g(7, "WIDE").point(11, 20, 50).g(73, "2");
    d.g(0, "TEXT").g(8, "0").point(10, 10, 50).g(1, "Ab").g(7, "WIDE");
    const TVecList list = imported(d.end().text, 1000);
    ASSERT_EQ(list.size(), 4u);
    // The insertion takes the block's last entity, placed and scaled:
    // (6, 5) -> drawing (12, 10) -> canvas (120, 900).
    EXPECT_EQ(list[0]->Points.front(), QPointF(120, 900));
    EXPECT_EQ(list[1]->Count, 1);  // a planar spline of four points
    EXPECT_EQ(list[1]->Points[1], QPointF(10, 990));
    const TVecData& text = *list[2];
    EXPECT_EQ(text.Kind, VecPlainText);
    EXPECT_EQ(text.Text, QStringLiteral("Ab"));
    EXPECT_EQ(text.Font.lfHeight, 20);
    // Vertical justification 2: the second point moved down half the height.
    EXPECT_EQ(text.Bounds.left, 200);
    EXPECT_EQ(text.Bounds.top, 500 + 10 - 20);
    EXPECT_EQ(list[3]->Font.lfHeight, 40);  // the style's height
}

TEST(DxfImport, TextsWithoutAByteOrderMarkAreInTheAnsiCodePage)
{
    // "\uD55C\uAE00" (Hangul) is C7 D1 B1 DB in the ANSI code page and
    // ED 95 9C EA B8 80 in UTF-8, which a byte-order mark announces.
    const struct {
        QByteArray bom, bytes;
    } cases[] = {
        { {}, QByteArray("\xC7\xD1\xB1\xDB") },
        { QByteArray("\xEF\xBB\xBF"), QByteArray("\xED\x95\x9C\xEA\xB8\x80") },
    };
    for (const auto& c : cases) {
        Dxf d = drawing(100, 100);
        d.g(0, "TEXT").g(8, "0").point(10, 10, 50).g(40, 2.0).g(1, c.bytes);
        const TVecList list = imported(c.bom + d.end().text, 1000);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0]->Text, QString::fromUtf16(u"\uD55C\uAE00")) << c.bom.size();
    }
}

TEST(DxfImport, TruncatedGarbledAndHugeFilesAddNothing)
{
    Dxf good = drawing(10, 10);
    good.line(0, 0, 10, 10).line(0, 10, 10, 0);
    const QByteArray whole = good.end().text;
    std::vector<QByteArray> bad = { whole.left(whole.size() - 40), whole.left(whole.size() / 2), "garbage\nnot dxf\n",
        QByteArray(1000, '\n') };
    Dxf huge = drawing(10, 10);
    bad.push_back(huge.line(0, 0, 1e300, 0).end().text);
    Dxf tiny;
    tiny.header(0, 0, 1e-12, 1e-12).tables().blocks().entities().line(0, 0, 1, 1);
    bad.push_back(tiny.end().text);
    QByteArray corrupt = whole;
    corrupt.replace(" 11\r\n10", " 11\r\nten");
    bad.push_back(corrupt);
    for (const QByteArray& text : bad) {
        TMessageCode code = 0;
        EXPECT_TRUE(imported(text, 100, &code).empty());
        EXPECT_EQ(code, ErrReadFile) << text.left(60).constData();
    }
    // Many insertions of a large block stop at the import's budget.
    Dxf block;
    for (int i = 0; i < 20000; ++i)
        block.line(0, 0, 1, 1);
    Dxf many = drawing(10, 10, block.text);
    for (int i = 0; i < 20000; ++i)
        many.g(0, "INSERT").g(8, "0").g(2, "MARK").point(10, 1, 1);
    QElapsedTimer timer;
    timer.start();
    TMessageCode code = 0;
    EXPECT_TRUE(imported(many.end().text, 100, &code).empty());
    EXPECT_EQ(code, ErrReadFile);
    // Without the budget this takes hours; the sanitizers slow everything
    // about tenfold.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
    EXPECT_LT(timer.elapsed(), 200000);
#else
    EXPECT_LT(timer.elapsed(), 20000);
#endif
}

// A long drawing whose entities change layer from one to the next: each
// takes its own layer's colour and dash, the switched-off layer's entities
// are left out, a polyline that another entity cuts short is dropped
// without losing that entity, and the same groups with CR LF, LF or no
// final line end give the same objects.
TEST(DxfImport, LongDrawingsKeepEachEntitysLayerWhateverTheLineEnds)
{
    struct Row {
        const char* Layer;
        bool Kept;
        uint32_t Color;
        uint8_t Dash;
    };
    const Row rows[] = { { "0", true, 0u, 0 }, { "RED", true, 0x0000FFu, 3 }, { "RED", true, 0x0000FFu, 3 },
        { "OFF", false, 0, 0 }, { "0", true, 0u, 0 }, { "NOSUCH", true, 0u, 0 }, { "RED", true, 0x0000FFu, 3 } };
    Dxf d = drawing(1000, 1000);
    std::vector<const Row*> expected;
    for (int i = 0; i < 3000; ++i) {
        const Row& row = rows[size_t(i) % std::size(rows)];
        const double x = i % 997, y = (i * 7) % 991;
        if (i % 3 == 0) {
            d.line(x, y, x + 3.5, y + 1.25, row.Layer);
        } else if (i % 3 == 1) {
            d.g(0, "LWPOLYLINE").g(8, row.Layer).g(90, "3").g(70, "0");
            for (int k = 0; k < 3; ++k)
                d.g(10, x + k).g(20, y + k * 0.5);
        } else {
            // A polyline that the next entity cuts short: dropped.
            d.g(0, "POLYLINE").g(8, row.Layer).g(66, "1").g(70, "0").point(10, 0, 0);
            d.g(0, "VERTEX").g(8, row.Layer).point(10, x, y);
            d.line(x, y, x + 1, y + 1, row.Layer);
        }
        if (row.Kept)
            expected.push_back(&row);
    }
    const QByteArray crlf = d.end().text;
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    const QByteArray unended = lf.chopped(1);
    const TVecList first = imported(crlf, 1000);
    ASSERT_EQ(first.size(), expected.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(first[i]->LineColor, expected[i]->Color) << expected[i]->Layer;
        EXPECT_EQ(first[i]->DashStyle, expected[i]->Dash) << expected[i]->Layer;
    }
    for (const QByteArray& text : { lf, unended }) {
        TMessageCode code = 1;
        const TVecList other = imported(text, 1000, &code);
        EXPECT_EQ(code, NoError);
        ASSERT_EQ(other.size(), first.size());
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(other[i]->Points, first[i]->Points) << i;
            EXPECT_EQ(other[i]->Bounds, first[i]->Bounds) << i;
            EXPECT_EQ(other[i]->LineColor, first[i]->LineColor) << i;
        }
    }
}

// Objects of a large drawing of every entity kind, pinned by a hash taken
// on an earlier, slower reader (taken again when closed light-weight
// polylines gained their closing segment; nothing else moved).
TEST(DxfImport, LargeDrawingImportsAsBefore)
{
    Dxf block;
    block.line(5, 5, 6, 5).g(0, "CIRCLE").g(8, "RED").point(10, 7, 7).g(40, 2.0);
    Dxf d = drawing(1000, 800, block.text);
    for (int i = 0; i < 4000; ++i) {
        const double x = (i * 37) % 997 + 0.25, y = (i * 11) % 791 + 0.5;
        const QByteArray layer = i % 5 == 0 ? "RED" : i % 7 == 0 ? "OFF" : "0";
        switch (i % 8) {
        case 0:
            d.line(x, y, x + 3.5, y - 1.25, layer);
            break;
        case 1:
            d.g(0, "LWPOLYLINE").g(8, layer).g(90, "4").g(70, QByteArray::number(i % 2));
            for (int k = 0; k < 4; ++k)
                d.g(10, x + k).g(20, y + k * 0.5);
            break;
        case 2:
            d.g(0, "POLYLINE").g(8, layer).g(66, "1").g(70, "0").point(10, 0, 0);
            for (int k = 0; k < 3; ++k)
                d.g(0, "VERTEX").g(8, layer).point(10, x + k * 2, y - k);
            d.g(0, "SEQEND").g(8, layer);
            break;
        case 3:
            d.g(0, "CIRCLE").g(8, layer).g(62, QByteArray::number(i % 300)).point(10, x, y).g(40, 1.0 + i % 9);
            break;
        case 4:
            d.g(0, "ELLIPSE").g(8, layer).point(10, x, y).point(11, 4, 1).g(40, 0.5).g(41, 0.0).g(42, 6.283185307);
            break;
        case 5:
            d.g(0, "SOLID").g(8, layer).g(62, "3").point(10, x, y).point(11, x + 1, y).point(12, x, y + 1).point(13, x + 1, y + 1);
            break;
        case 6:
            d.g(0, "SPLINE").g(8, layer).g(70, "8").g(71, "3").g(73, "4");
            for (int k = 0; k < 4; ++k)
                d.point(10, x + k, y + (k % 2));
            break;
        default:
            d.g(0, "INSERT").g(8, "0").g(2, "MARK").point(10, x, y).g(41, 1.5).g(42, 0.5);
            break;
        }
    }
    const TVecList list = imported(d.end().text, 1200);
    EXPECT_GT(list.size(), 3000u);
    uint64_t hash = lumora::test::FnvOffset;
    auto add = [&hash](const void* data, size_t size) { hash = lumora::test::Fnv1a(hash, data, size); };
    for (const auto& object : list) {
        const int64_t fields[] = { object->Kind, object->Count, object->Closed, object->Filled, object->LineColor,
            object->FillColor, object->DashStyle, object->Bounds.left, object->Bounds.top, object->Bounds.right,
            object->Bounds.bottom, int64_t(object->Points.size()) };
        add(fields, sizeof fields);
        add(&object->LineWidth, sizeof object->LineWidth);
        add(object->Points.data(), object->Points.size() * sizeof(QPointF));
    }
    EXPECT_EQ(hash, 17321838461252082948ull);
}
