// The repeat preview: where the tiles of each kind fall at 1 and 1/2, the
// zoom steps and their ends, the "AutoRepeat View" button of the canvas and
// the window's place in "AutoRepView.ini", damaged or not.
#include "RepeatCanvas.h"

#include "platform/IniFile.h"
#include "repeat/AutoRepView.h"
#include "repeat/AutoRepeat.h"
#include "repeat/RepeatPreview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

namespace {

// A unit of 8 x 6 whose pixels all differ.
QImage probeUnit()
{
    QImage unit(8, 6, QImage::Format_RGB32);
    // Red reaches 7 * 30 = 210 and green 5 * 40 = 200, so neither overflows a byte and a colour
    // alone tells which unit pixel it came from.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            unit.setPixel(x, y, qRgb(x * 30, y * 40, 7));
    return unit;
}

// One expected pixel. The drops are given at full size whatever the level, while `at` counts
// preview pixels after zooming.
struct Probe {
    int8_t mode;
    int level;
    int32_t horzDrop, vertDrop;  // of the 8 x 6 unit
    QPoint at;  // in the preview
    QPoint unitPixel;  // what it shows
};

TEST(RepeatPreviewTest, TilesFallByKindAndDropAtOneAndOneHalf)
{
    // Worked at 1/2: (5, 4) lies at (1, 1) inside a 4 x 3 tile, and doubling that gives unit pixel
    // (2, 2). A vertical drop of 3 halves to 1, so the second column starts at -(3 - 1) = -2; its
    // y = 0 is tile row 2, which is unit row 4.
    const Probe probes[] = {
        // Normal.
        { rmNormal, 0, 0, 0, { 0, 0 }, { 0, 0 } },
        { rmNormal, 0, 0, 0, { 9, 7 }, { 1, 1 } },
        { rmNormal, 0, 0, 0, { 17, 13 }, { 1, 1 } },
        // Half drop vertical by h / 2: the second column's first tile stands
        // at y = -(h - h / 2), the third column's at 0 again.
        { rmHalfDropVertical, 0, 0, 3, { 8, 0 }, { 0, 3 } },
        { rmHalfDropVertical, 0, 0, 3, { 8, 3 }, { 0, 0 } },
        { rmHalfDropVertical, 0, 0, 3, { 16, 0 }, { 0, 0 } },
        { rmHalfDropVertical, 0, 0, 3, { 0, 5 }, { 0, 5 } },
        { rmHalfDropVertical, 0, 0, 1, { 8, 0 }, { 0, 5 } },
        // Half drop horizontal by 2: each row 2 further right.
        { rmHalfDropHorizontal, 0, 2, 0, { 0, 6 }, { 6, 0 } },
        { rmHalfDropHorizontal, 0, 2, 0, { 2, 6 }, { 0, 0 } },
        { rmHalfDropHorizontal, 0, 2, 0, { 0, 12 }, { 4, 0 } },
        // At 1/2 the tiles are 4 x 3 and the drops halve too.
        { rmNormal, -1, 0, 0, { 4, 3 }, { 0, 0 } },
        { rmNormal, -1, 0, 0, { 5, 4 }, { 2, 2 } },
        { rmHalfDropVertical, -1, 0, 3, { 4, 0 }, { 0, 4 } },
        { rmHalfDropHorizontal, -1, 2, 0, { 0, 3 }, { 6, 0 } },
    };
    const QImage unit = probeUnit();
    for (const Probe& p : probes) {
        TRepeatGeometry g;
        g.Mode = p.mode;
        // Right and bottom are exclusive, giving 8 x 6. The unit lies away from the origin, yet
        // the preview still has to start with its top-left pixel.
        g.Unit = TileRect { 10, 10, 18, 16 };
        g.HorzDrop = p.horzDrop;
        g.VertDrop = p.vertDrop;
        const QImage shown = RenderRepeatPreview(unit, PreviewTilesAt(g, p.level), 40, 30);
        ASSERT_FALSE(shown.isNull());
        // The colours are compared exactly, so a reduced preview that blended neighbouring pixels
        // would fail here.
        EXPECT_EQ(shown.pixel(p.at), unit.pixel(p.unitPixel))
            << "mode " << int(p.mode) << " level " << p.level << " at (" << p.at.x() << ", " << p.at.y() << ")";
    }
}

TEST(RepeatPreviewTest, ASideThatHalvesAwayStaysOnePixel)
{
    TRepeatGeometry g;
    g.Mode = rmHalfDropVertical;
    g.Unit = TileRect { 0, 0, 3, 2 };
    g.VertDrop = 1;
    // Level -4 is 1/16, where 3, 2 and the drop of 1 all divide to 0. The sides are held at 1, but
    // the drop may vanish.
    const TPreviewTiles t = PreviewTilesAt(g, -4);
    EXPECT_EQ(t.TileWidth, 1);
    EXPECT_EQ(t.TileHeight, 1);
    EXPECT_EQ(t.VertDrop, 0);
    QImage unit(3, 2, QImage::Format_RGB32);
    unit.fill(qRgb(9, 8, 7));
    const QImage shown = RenderRepeatPreview(unit, t, 50, 40);
    ASSERT_FALSE(shown.isNull());
    // The far corner of the 50 x 40 picture shows that tiles of one pixel still fill it to the
    // end.
    EXPECT_EQ(shown.pixel(49, 39), qRgb(9, 8, 7));
}

class RepeatPreviewFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        canvas = std::make_unique<repeattest::Canvas>(8, 60, 50);
        // The selection becomes the repeat's unit, 13 x 11 with its corner at (20, 15), so it has
        // to be made before the tool applies the repeat.
        canvas->Select(QRect(20, 15, 13, 11));
        tool = std::make_unique<TAutoRepeatForm>();
        tool->InitForm(0);
        tool->ApplyRepeat();
        // A fatal failure here keeps the test body from running on a canvas without a repeat.
        ASSERT_TRUE(canvas->Form->IsRepeat);
    }
    void TearDown() override
    {
        tool.reset();
        canvas.reset();
    }
    // The preview as the canvas's button opens it.
    TAutoRepViewForm* openPreview()
    {
        // The button toggles, so this opens the preview only while none is open; otherwise the
        // click closes it and the result is null.
        QTest::mouseClick(canvas->Form->sbAutoRepView, Qt::LeftButton);
        QApplication::processEvents();
        return AutoRepViewForm;
    }

    std::unique_ptr<repeattest::Canvas> canvas;
    std::unique_ptr<TAutoRepeatForm> tool;
};

TEST_F(RepeatPreviewFormTest, TheCanvasButtonOpensThePreviewAndZoomStopsAtOneAndOneSixteenth)
{
    TAutoRepViewForm* view = openPreview();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->stZoom->text(), "1");
    // The top-left of the preview is the unit's top-left pixel.
    const QImage& picture = view->Image->Picture;
    ASSERT_FALSE(picture.isNull());
    // A rectangle one pixel wide and high picks out just the canvas pixel at (20, 15).
    const QRgb first = UnitPicture(canvas->Image(), TileRect { 20, 15, 21, 16 }).pixel(0, 0);
    EXPECT_EQ(picture.pixel(0, 0), first);
    EXPECT_EQ(picture.pixel(13, 11), first) << "the next tile";

    QTest::mouseClick(view->sbZoomIn, Qt::LeftButton);
    EXPECT_EQ(view->ZoomLevel, 0);
    EXPECT_EQ(view->stZoom->text(), "1");
    // The fifth click finds the level already at -4 and must leave it there, hence the repeated
    // label.
    const char* labels[] = { "1/2", "1/4", "1/8", "1/16", "1/16" };
    for (const char* label : labels) {
        QTest::mouseClick(view->sbZoomOut, Qt::LeftButton);
        EXPECT_EQ(view->stZoom->text(), label);
    }
    EXPECT_EQ(view->ZoomLevel, -4);
    // One step in leads straight to 1/8, which shows that the click refused at the end was not
    // counted.
    QTest::mouseClick(view->sbZoomIn, Qt::LeftButton);
    EXPECT_EQ(view->stZoom->text(), "1/8");

    // Raising the button closes it and keeps its place.
    view->move(33, 44);
    QTest::mouseClick(canvas->Form->sbAutoRepView, Qt::LeftButton);
    EXPECT_EQ(AutoRepViewForm, nullptr);
    // The file is read only after the preview has closed, since closing is what stores the place.
    // The fallback of -1 differs from both coordinates, so a missing key fails the test.
    platform::TIniFile ini(TAutoRepViewForm::SettingsFile());
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), -1), 33);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), -1), 44);
}

TEST_F(RepeatPreviewFormTest, ADamagedPlaceFileLeavesTheWindowWhereTheDefaultsPutIt)
{
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // The places are kept as text so that entries that are no numbers can be written too. `place`
    // counts only where `byDefault` is false: negative coordinates are pulled to 0, while
    // unreadable or far too large ones give way to the centred default.
    const struct {
        const char* left;
        const char* top;
        bool byDefault;
        QPoint place;
    } cases[] = {
        { "abc", "12x", true, {} },
        { "100000", "100000", true, {} },
        { "-50", "-20", false, { 0, 0 } },
        { "30", "40", false, { 30, 40 } },
    };
    for (const auto& k : cases) {
        {
            // The inner block ends this object's life before the preview opens and reads the same
            // file.
            platform::TIniFile ini(TAutoRepViewForm::SettingsFile());
            ini.WriteString(QStringLiteral("Form"), QStringLiteral("Left"), QString::fromLatin1(k.left));
            ini.WriteString(QStringLiteral("Form"), QStringLiteral("Top"), QString::fromLatin1(k.top));
            ASSERT_TRUE(ini.UpdateFile());
        }
        TAutoRepViewForm* view = openPreview();
        ASSERT_NE(view, nullptr);
        // The centred default depends on the window's own size, so it can be worked out only once
        // the window exists. A window larger than the screen goes to 0 rather than to a negative
        // place.
        const QSize frame = view->size();
        const QPoint expected = k.byDefault
            ? QPoint(std::max(0, (screen.width() - frame.width()) / 2), std::max(0, (screen.height() - frame.height()) / 2))
            : k.place;
        EXPECT_EQ(view->pos(), expected) << k.left << ", " << k.top;
        // The preview must be gone before the next round, or the next click on the button would
        // close it instead of opening it with the new place.
        canvas->Form->CloseAutoRepView();
        ASSERT_EQ(AutoRepViewForm, nullptr);
    }
}

} // namespace
