// The objects on the overview: pen widths at its scale, what is left out,
// the cached overlay's clearing and size, and its AND/OR composite.
#include "VecPaintTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/LogFont.h"
#include "vector/VecOverlay.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <set>

namespace {

using namespace vecpaint;

TOverviewScene sceneOf(TVecList& list, int overviewWidth, int bpp = 24)
{
    TOverviewScene scene;
    scene.List = &list;
    scene.DocumentWidth = 400;
    scene.DocumentHeight = 200;
    scene.DocumentBitsPerPixel = bpp;
    scene.Palette = designPalette();
    scene.OverviewWidth = overviewWidth;
    scene.OverviewHeight = overviewWidth / 2;
    return scene;
}

kit::KitBitmap drawnOverview(TVecList& list, int overviewWidth, bool mask = false)
{
    kit::KitBitmap b = target(overviewWidth, overviewWidth / 2, 24);
    gdi::DeviceContext dc(b);
    DrawObjectsToOverview(dc.painter(), sceneOf(list, overviewWidth), mask);
    dc.endPaint();
    return b;
}

int inkedRows(const kit::KitBitmap& b, int x)
{
    int rows = 0;
    for (int y = 0; y < b.height; ++y)
        rows += !background(b, x, y);
    return rows;
}

TEST(OverviewDrawing, PenWidthsAreTruncatedAndAtLeastOne)
{
    TVecList list;
    list.push_back(polygonPath({ { 0, 100 }, { 400, 100 } }, false));
    list[0]->LineWidth = 3;
    struct Case {
        int overviewWidth, rows;
    };
    for (const Case c : { Case { 100, 1 }, Case { 200, 1 }, Case { 400, 3 } })
        EXPECT_EQ(inkedRows(drawnOverview(list, c.overviewWidth), c.overviewWidth / 4), c.rows) << c.overviewWidth;
}

TEST(OverviewDrawing, PatternFillsArrowHeadsAndSmallTextsStayOff)
{
    TVecList list;
    auto patterned = polygonPath({ { 40, 40 }, { 160, 40 }, { 160, 160 }, { 40, 160 } }, true);
    patterned->Filled = 1;
    patterned->HasPattern = 1;
    // A tile the painter could fill the shape with: red.
    patterned->PatternTile = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(patterned->PatternTile->Create(8, 8, nullptr, 24));
    patterned->PatternTile->FillRect(0x0000FF, 0, 0, 8, 8);
    list.push_back(std::move(patterned));
    auto arrow = polygonPath({ { 200, 100 }, { 380, 100 } }, false);
    arrow->SetArrowFlag(0, 1);
    arrow->ArrowCap->Both = 1;
    list.push_back(std::move(arrow));
    const kit::KitBitmap b = drawnOverview(list, 200);
    EXPECT_FALSE(background(b, 20, 20));  // the outline
    EXPECT_TRUE(background(b, 50, 50));  // no fill
    EXPECT_EQ(inkedRows(b, 189), 1);  // the line's end has no head
    EXPECT_EQ(list[0]->Filled, 1);
    EXPECT_EQ(list[0]->HasPattern, 1);
    EXPECT_EQ(list[1]->GetArrowFlag(0), 1);

    TVecList texts;
    auto text = std::make_unique<TVecData>(0);
    text->Kind = VecPlainText;
    text->Text = QStringLiteral("HH");
    text->Count = 2;
    text->Font.lfHeight = 20;
    SetFaceName(text->Font, QStringLiteral("DejaVu Sans"));
    text->Bounds = { 40, 100, 200, 140 };
    texts.push_back(std::move(text));
    EXPECT_EQ(values(drawnOverview(texts, 100)).size(), 1u);  // height 5: left out
    EXPECT_GT(values(drawnOverview(texts, 200)).size(), 1u);  // height 10
    EXPECT_EQ(texts[0]->Font.lfHeight, 20);
}

TEST(VecOverlay, EightBitMaskIsClearedToIndex255AndTheSizeFollowsTheOverview)
{
    TVecList list;
    list.push_back(polygonPath({ { 0, 100 }, { 400, 100 } }, false));
    TVecOverlay overlay;
    overlay.Rebuild(sceneOf(list, 100, 8), -1, -1, -1, -1);
    ASSERT_TRUE(overlay.Mask() && overlay.Image());
    EXPECT_EQ(overlay.Mask()->BitsPerPixel, 8);
    EXPECT_EQ(overlay.Mask()->GetPixel(10, 10) & 0xFF, 255u);
    EXPECT_EQ(overlay.Image()->GetPixel(10, 10) & 0xFF, 0u);
    EXPECT_EQ(overlay.Mask()->GetPixel(10, 25) & 0xFF, 0u);  // the line, index 0 (black)

    // A paint after the overview grew makes the overlay again at its size.
    kit::KitBitmap view = target(200, 100, 24);
    gdi::DeviceContext dc(view);
    overlay.Paint(dc, sceneOf(list, 200), 0, 0, 200, 100);
    EXPECT_EQ(overlay.Image()->Width, 200);
    EXPECT_EQ(overlay.Mask()->BitsPerPixel, 24);
}

TEST(VecOverlay, CompositeKeepsTheOverviewAroundTheObjects)
{
    TVecList list;
    list.push_back(polygonPath({ { 0, 100 }, { 400, 100 } }, false));
    list[0]->LineColor = 0x00FF00;
    list[0]->LineWidth = 4;
    TVecOverlay overlay;
    const TOverviewScene scene = sceneOf(list, 200);
    overlay.Rebuild(scene, -1, -1, -1, -1);
    // Edits after the rebuild do not reach the cached overlay.
    list[0]->LineColor = 0x0000FF;
    kit::KitBitmap view = target(200, 100, 24);
    std::fill(view.pixels.begin(), view.pixels.end(), 0x80);
    {
        gdi::DeviceContext dc(view);
        overlay.Paint(dc, scene, 0, 0, 200, 100);
    }
    EXPECT_EQ(pixel(view, 50, 50), 0x00FF00u);
    EXPECT_EQ(pixel(view, 50, 20), 0x808080u);
    EXPECT_EQ(pixel(view, 50, 80), 0x808080u);
    // A part: only its rectangle is composited.
    kit::KitBitmap part = target(200, 100, 24);
    {
        gdi::DeviceContext dc(part);
        overlay.Paint(dc, scene, 0, 0, 100, 100);
    }
    EXPECT_EQ(pixel(part, 50, 50), 0x00FF00u);
    EXPECT_EQ(pixel(part, 150, 50), 0xFFFFFFu);
}

// An overview of 8-bit indices 2, 3 and 4 keeps them under an overlay
// cached for another scene of the same overview size: the cache is made
// again for the document shown, whose list here holds nothing.
TEST(VecOverlay, ACacheOfAnotherDepthOrDocumentIsMadeAgain)
{
    TVecList drawn;
    drawn.push_back(polygonPath({ { 0, 100 }, { 400, 100 } }, false));
    drawn[0]->LineWidth = 8;
    TVecList empty;
    const kit::RgbQuad otherPalette[256] = { { 255, 255, 255, 0 } };
    struct Case {
        const char* what;
        TOverviewScene cached;
    };
    TOverviewScene otherPalettes = sceneOf(empty, 100, 8);
    otherPalettes.Palette = otherPalette;
    const Case cases[] = { { "a full-colour document's", sceneOf(empty, 100, 24) },
        { "another document's objects", sceneOf(drawn, 100, 8) },
        { "another palette's", otherPalettes } };
    for (const Case& c : cases) {
        TVecOverlay overlay;
        overlay.Rebuild(c.cached, -1, -1, -1, -1);
        kit::KitBitmap view = target(100, 50, 8);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                view.row(y)[x] = uint8_t(2 + (x + y) % 3);
        const kit::KitBitmap before = view;
        {
            gdi::DeviceContext dc(view);
            overlay.Paint(dc, sceneOf(empty, 100, 8), -1, -1, -1, -1);
        }
        EXPECT_EQ(view.pixels, before.pixels) << c.what;
    }
}

} // namespace

// The document's palette edited since the cache was drawn (the same palette,
// other colours): its objects were matched to the old entries, so the cache
// is made again. An entry the overlay was told of keeps the cache.
TEST(VecOverlay, ACacheIsMadeAgainWhenItsPaletteChangedSince)
{
    std::array<kit::RgbQuad, 256> palette {};
    std::copy(designPalette(), designPalette() + 256, palette.begin());
    TVecList list;
    list.push_back(polygonPath({ { 0, 100 }, { 400, 100 } }, false));
    list[0]->LineWidth = 8;
    list[0]->LineColor = 0x0000FF;  // entry 2
    TOverviewScene scene = sceneOf(list, 100, 8);
    scene.Palette = palette.data();
    TVecOverlay overlay;
    overlay.Rebuild(scene, -1, -1, -1, -1);
    // Edits after the rebuild reach the overview only when the cache is
    // made again.
    list[0]->LineColor = 0xFF0000;  // entry 3
    const auto shownOnTheLine = [&] {
        kit::KitBitmap view = target(100, 50, 8);
        {
            gdi::DeviceContext dc(view);
            overlay.Paint(dc, scene, -1, -1, -1, -1);
        }
        std::set<uint32_t> shown;
        for (int y = 20; y < 30; ++y)
            if (!background(view, 50, y))
                shown.insert(pixel(view, 50, y));
        return shown;
    };
    EXPECT_EQ(shownOnTheLine(), (std::set<uint32_t> { 2 })) << "the cache";
    palette[4] = kit::RgbQuad { 0, 128, 0, 0 };
    overlay.SetPaletteEntry(4, palette[4]);
    EXPECT_EQ(shownOnTheLine(), (std::set<uint32_t> { 2 })) << "an entry it was told of";
    palette[7] = kit::RgbQuad { 10, 20, 30, 0 };
    EXPECT_EQ(shownOnTheLine(), (std::set<uint32_t> { 3 })) << "made again for the palette as it is";
}
