// Drawings imported from SVG and DXF keep to what a design's vector block
// reader takes back: points at the reader's limit come in and are read
// again after the design's block is written; a point one dot beyond refuses
// the whole drawing; an SVG motif count above the copy limit comes down to
// it, and the program's own SVG never writes one above it.
#include "SvgScene.h"
#include "VectorFiles.h"

#include "support/TestSupport.h"
#include "vector/VecPaintTestSupport.h"
#include "vector/VecReach.h"
#include "vectorio/Dxf.h"
#include "vectorio/Svg2Vector.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QByteArray svgWithPathTo(double x)
{
    return QStringLiteral(
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" "
        "height=\"700\" viewBox=\"0 0 800 700\">\n<path d=\"M10 10 L%1 10 L10 20Z\" "
        "stroke=\"#000\" fill=\"none\"/>\n<path d=\"M10 30 L50 30\" stroke=\"#000\"/>\n</svg>\n")
        .arg(x, 0, 'f', 2)
        .toUtf8();
}

// Every object written as a design's block comes back.
void expectReadAgain(const TVecList& objects)
{
    TVecList back;
    EXPECT_EQ(vectest::readBlock(vectest::block(objects), back), NoError);
    EXPECT_EQ(back.size(), objects.size());
}

} // namespace

TEST(ImportReach, SvgPointsUpToTheLimitComeInAndOneDotBeyondRefusesTheDrawing)
{
    const struct {
        double x;
        bool taken;
    } cases[] = { { MaxVecCoordinate, true }, { MaxVecCoordinate + 1, false }, { 200000, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        TVecList objects;
        objects.push_back(vectest::line({ 0, 0 }, { 5, 5 }));
        const TSvgImportResult result = ImportSVG(QString(), svgWithPathTo(c.x), objects, 0);
        EXPECT_EQ(result.Ok, c.taken);
        EXPECT_EQ(result.BeyondReach, !c.taken);
        // A refused drawing leaves the list as it was.
        EXPECT_EQ(objects.size(), c.taken ? 3u : 1u);
        expectReadAgain(objects);
    }
}

TEST(ImportReach, DxfPointsUpToTheLimitComeInAndBeyondRefuseTheDrawing)
{
    // Extents 0..100 fitted to 2000 dots: a factor of 20.
    const struct {
        double far;
        TMessageCode code;
    } cases[] = { { MaxVecCoordinate / 20, NoError }, { MaxVecCoordinate / 20 + 0.1, ErrDrawingBeyondReach },
        { 10000, ErrDrawingBeyondReach } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.far);
        vftest::Dxf dxf;
        dxf.header(0, 0, 100, 100).tables().blocks().entities().line(0, 0, 50, 50).line(0, 0, c.far, 10);
        TVecList objects;
        EXPECT_EQ(ImportDXF(dxf.end().text, 2000, objects, 0), c.code);
        EXPECT_EQ(objects.size(), c.code == NoError ? 2u : 0u);
        expectReadAgain(objects);
    }
}

TEST(ImportReach, SvgMotifCountsComeDownToTheCopyLimit)
{
    TVecList scene = svgtest::scene();
    ASSERT_EQ(scene.back()->MotifPath, 1);
    // The program's own SVG of a path whose gap asks for a million copies
    // writes no more than the copy limit back into the object (copies of no
    // element, so that the file stays small).
    {
        TVecList bare = svgtest::scene();
        TVecData& path = *bare.back();
        path.FreeChildren();
        path.ChildCount = 0;
        path.MotifMode = 2;
        path.MotifGap = 1e-4;
        svgtest::svgOf(bare);
        EXPECT_EQ(path.MotifCount, MaxMotifCopies);
    }

    // A file that stores two billion copies in the record.
    QString svg = QString::fromUtf8(svgtest::svgOf(scene));
    svg.replace(QRegularExpression(QStringLiteral("170\\|1\\|([^|]*)\\|2\\|")),
        QStringLiteral("170|1|\\1|2000000000|"));
    ASSERT_TRUE(svg.contains(QStringLiteral("|2000000000|")));
    TVecList objects;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(ImportSVG(QString(), svg.toUtf8(), objects, 0).Ok);
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_FALSE(objects.empty());
    const TVecData& back = *objects.back();
    ASSERT_EQ(back.MotifPath, 1);
    EXPECT_EQ(back.MotifCount, MaxMotifCopies);
    EXPECT_TRUE(ListInVecReach(objects));
}

// A motif's copies are its objects scaled about the motif centre: a scale
// that carries them beyond reach refuses the drawing as a point beyond it
// does; up to the limit they come in, draw and are read again.
TEST(ImportReach, SvgMotifScalesThatCarryTheCopiesBeyondReachRefuseTheDrawing)
{
    TVecList scene = svgtest::scene();
    const QString svg = QString::fromUtf8(svgtest::svgOf(scene));
    // The copies' farthest point is 10 dots right of the centre at x 110.
    const struct {
        const char* scale;
        bool taken;
    } cases[] = { { "15989", true }, { "15990", false }, { "1000000", false }, { "-20000", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        QString scaled = svg;
        scaled.replace(QRegularExpression(QStringLiteral("170\\|1\\|([^|]*)\\|2\\|0.5\\|")),
            QStringLiteral("170|1|\\1|2|%1|").arg(QLatin1String(c.scale)));
        ASSERT_NE(scaled, svg);
        TVecList objects;
        const TSvgImportResult result = ImportSVG(QString(), scaled.toUtf8(), objects, 0);
        EXPECT_EQ(result.Ok, c.taken);
        EXPECT_EQ(result.BeyondReach, !c.taken);
        EXPECT_EQ(objects.empty(), !c.taken);
        expectReadAgain(objects);
        // Copies at the limit draw on a canvas of the drawing's size quickly.
        QElapsedTimer clock;
        clock.start();
        vecpaint::drawnFitted(800, 700, TileRect { 0, 0, 800, 700 }, objects);
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

TEST(ImportReach, TheFuzzedSvgOfFarReachingMotifCopiesIsRefusedAtOnce)
{
    QFile file(lumora::test::dataFile(QStringLiteral("hostile/svg-motif-copies-slow.svg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QElapsedTimer clock;
    clock.start();
    TVecList objects;
    const TSvgImportResult result = ImportSVG(QString(), file.readAll(), objects, 0);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.BeyondReach);
    EXPECT_TRUE(objects.empty());
    EXPECT_LT(clock.elapsed(), 1000);
}
