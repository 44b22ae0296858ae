#include "vectorio/SvgExport.h"
#include "vectorio/SvgNumbers.h"
#include "vectorio/Vector2SVG.h"

#include "SvgScene.h"

#include "support/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString exported(TVecList& list, const TileRect* area = nullptr, bool* bad = nullptr)
{
    TSvgExportSource source;
    source.List = &list;
    source.Area = area;
    source.Width = 800;
    source.Height = 700;
    source.Version = QStringLiteral("1.0");
    return QString::fromUtf8(ExportSVG(source, bad));
}

} // namespace

TEST(SvgWriter, NumbersAndColoursAsTheDialectWritesThem)
{
    const std::pair<double, const char*> reals[] = { { 0, "0" }, { 1.5, "1.5" }, { 100, "100" }, { -2.25, "-2.25" },
        { 1e-7, "1E-7" }, { 0.0001, "0.0001" }, { 0.00001, "1E-5" }, { 1e20, "1E20" }, { 1.0 / 3, "0.333333333333333" },
        { 123456789012345678.0, "1.23456789012346E17" }, { 595.28, "595.28" } };
    for (const auto& [value, text] : reals)
        EXPECT_EQ(SvgReal(value), QString::fromLatin1(text)) << text;
    const std::pair<uint32_t, const char*> colours[] = { { 0x0000FF, "FF0000" }, { 0x123456, "563412" },
        { 0, "000000" }, { 0x10000000, "10000000" }, { 0xFFFFFF, "FFFFFF" } };
    for (const auto& [value, text] : colours)
        EXPECT_EQ(SvgColor(value), QString::fromLatin1(text)) << text;
    // Read back: '.' always, ',' from files written with a comma separator.
    double v = 0;
    for (const char* text : { "595.28", " 595.28", "595,28", "5.9528E2" }) {
        ASSERT_TRUE(TryParseReal(QString::fromLatin1(text), v)) << text;
        EXPECT_DOUBLE_EQ(v, 595.28) << text;
    }
    for (const char* text : { "", "abc", "1e", "1.2.3", "inf", "nan", "1e400", "2e9", "--1" })
        EXPECT_FALSE(TryParseReal(QString::fromLatin1(text), v)) << text;
}

TEST(SvgWriter, SceneMatchesTheGoldenDocument)
{
    TVecList list = svgtest::scene();
    QString text = exported(list);
    // The JPEG bytes are the encoder's; their decoded pixels are checked by
    // the round trip.
    text.replace(QRegularExpression("base64,[A-Za-z0-9+/=]+"), "base64,IMAGE");
    const QString golden = QString::fromUtf8(lumora::test::readFile(lumora::test::dataFile("vectorio/scene.svg")));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(text, golden);
    // Writing motifs takes the repetitions' gap from the path's length.
    EXPECT_DOUBLE_EQ(list.back()->MotifGap, 100);
}

TEST(SvgWriter, WorkAreaLayersAndUnwritableTexts)
{
    TVecList list;
    list.push_back(vectest::line({ 100, 100 }, { 130, 100 }));
    list.push_back(vectest::line({ 500, 500 }, { 530, 500 }));  // outside the area
    list.push_back(vectest::line({ 110, 110 }, { 120, 110 }, 7));  // another layer
    const TileRect area { 90, 80, 200, 150 };
    const QString text = exported(list, &area);
    EXPECT_TRUE(text.contains("<svg width=\"110px\" height=\"70px\" viewBox=\"0 0 110 70\""));
    // A polygon's vertices are its first n + 1 points: the line's (100, 100)
    // and (110, 100), less the area's corner.
    EXPECT_TRUE(text.contains("<path d=\"M10 20 20 20\""));
    EXPECT_EQ(text.count("<path"), 1);

    // An empty list gives the header and the end only.
    TVecList none;
    EXPECT_TRUE(exported(none).endsWith("xml:space=\"default\">\n</svg>"));

    // A rich text item of a height the writer cannot take writes nothing.
    TVecList bad;
    bad.push_back(vectest::text({ u"x" }));
    bool refused = false;
    EXPECT_TRUE(exported(bad, nullptr, &refused).isEmpty());
    EXPECT_TRUE(refused);
}
