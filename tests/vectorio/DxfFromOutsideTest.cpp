// Drawings written by another program (ezdxf 0.18; the script that writes
// them lies beside them in tests/data/vectorio/dxf): every entity kind the
// import reads, layers, line types and a block insertion, in R12 and R2000.
#include "vectorio/Dxf.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Expected {
    int count;
    uint8_t closed;
    uint32_t lineColor;
    uint8_t filled;
    uint8_t dash;
    QPointF first, last;
};

void expectObjects(const char* file, double scale, std::vector<Expected> rows)
{
    const QByteArray bytes = lumora::test::readFile(lumora::test::dataFile(file));
    ASSERT_FALSE(bytes.isEmpty()) << file;
    CDXF reader(bytes, 1000, 0);
    ASSERT_EQ(reader.Import(), NoError) << file;
    EXPECT_EQ(reader.Scale, scale) << file;
    ASSERT_EQ(reader.Objects.size(), rows.size() + 1) << file;  // and one text
    size_t row = 0;
    for (size_t i = 0; i < reader.Objects.size(); ++i) {
        const TVecData& o = *reader.Objects[i];
        if (o.Kind == VecPlainText) {
            EXPECT_EQ(o.Text, QStringLiteral("Ab")) << file;
            continue;
        }
        const Expected& e = rows[row++];
        SCOPED_TRACE(std::string(file) + " object " + std::to_string(i));
        EXPECT_EQ(o.Kind, VecBezier);
        EXPECT_EQ(o.Count, e.count);
        EXPECT_EQ(o.Closed, e.closed);
        EXPECT_EQ(o.LineColor, e.lineColor);
        EXPECT_EQ(o.Filled, e.filled);
        EXPECT_EQ(o.DashStyle, e.dash);
        ASSERT_FALSE(o.Points.empty());
        EXPECT_NEAR(o.Points.front().x(), e.first.x(), 1e-6);
        EXPECT_NEAR(o.Points.front().y(), e.first.y(), 1e-6);
        EXPECT_NEAR(o.Points.back().x(), e.last.x(), 1e-6);
        EXPECT_NEAR(o.Points.back().y(), e.last.y(), 1e-6);
    }
}

} // namespace

TEST(DxfFromOutside, R2000DrawingFitsTheCanvasWithEveryKind)
{
    // Extents (0,0)-(200,100) on 1000 pixels: scale 5, y turned down.
    expectObjects("vectorio/dxf/ezdxf_r2000.dxf", 5,
        {
            { 1, 0, 0x000000, 0, 0, { 0, 500 }, { 1000, 0 } },  // the extents' diagonal
            { 1, 0, 0x000000, 0, 0, { 50, 450 }, { 100, 450 } },  // colour 7: black
            { 4, 1, 0x0000FF, 0, 0, { 250, 200 }, { 250, 200 } },  // circle on the red layer
            { 1, 0, 0x000000, 0, 0, { 149, 349 }, { 151, 351 } },  // point
            { 4, 1, 0x00FF00, 1, 1, { 0, 500 }, { 0, 500 } },  // green solid, filled
            { 1, 0, 0xFF0000, 0, 3, { 0, 250 }, { 500, 250 } },  // blue dashed layer, two dash elements
            { 3, 1, 0x000000, 0, 0, { 0, 500 }, { 0, 500 } },  // closed polyline
            // The block's line (5,5)-(6,5), base (5,5), inserted at (10,10)
            // by 2: (10,10)-(12,10).
            { 1, 0, 0x000000, 0, 0, { 50, 450 }, { 60, 450 } },
            { 3, 1, 0x000000, 0, 0, { 500, 500 }, { 500, 500 } },  // light-weight polyline, closed
            { 4, 1, 0x000000, 0, 0, { 600, 150 }, { 600, 150 } },  // ellipse
            { 1, 0, 0x000000, 0, 0, { 0, 100 }, { 150, 100 } },  // spline of four control points
        });
}

TEST(DxfFromOutside, R12DrawingWithUnsetExtentsFitsItsEntities)
{
    // ezdxf leaves the extents at +-1e20 unless told: the entities' own box
    // (0,0)-(200,100) fits the canvas as the R2000 drawing's extents do.
    expectObjects("vectorio/dxf/ezdxf_r12.dxf", 5,
        {
            { 1, 0, 0x000000, 0, 0, { 0, 500 }, { 1000, 0 } },
            { 1, 0, 0x000000, 0, 0, { 50, 450 }, { 100, 450 } },
            { 4, 1, 0x0000FF, 0, 0, { 250, 200 }, { 250, 200 } },
            { 1, 0, 0x000000, 0, 0, { 149, 349 }, { 151, 351 } },
            { 4, 1, 0x00FF00, 1, 1, { 0, 500 }, { 0, 500 } },
            { 1, 0, 0xFF0000, 0, 3, { 0, 250 }, { 500, 250 } },
            { 3, 1, 0x000000, 0, 0, { 0, 500 }, { 0, 500 } },
            { 1, 0, 0x000000, 0, 0, { 50, 450 }, { 60, 450 } },
        });
}
