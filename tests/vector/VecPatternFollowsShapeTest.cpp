// A pattern-filled object shows its pattern at its present outline whatever
// command changed it: each row paints the list once (the pictures are made
// for the old outline), runs a command, and compares the painted pixels with
// the same objects made afresh from their new outlines, on both depths.
#include "VecPaintTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecClipboard.h"
#include "vector/VecCutter.h"
#include "vector/VecFloatingCopy.h"
#include "vector/VecMotif.h"
#include "vector/VecOutline.h"
#include "vector/VecPainter.h"
#include "vector/VecPathPoints.h"
#include "vector/VecPatternMask.h"
#include "vector/VecPointEditor.h"
#include "vector/VecScreenPaint.h"
#include "vector/VectorUndo.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// A named namespace: the unity build puts other tests' helpers of the same
// names beside these.
namespace patternshape {

using namespace vecpaint;

constexpr int Side = 100;

// A 6 x 5 tile of red, blue and green columns (palette entries 2, 3, 4).
std::unique_ptr<TSarvikBitmap> stripedTile()
{
    auto tile = std::make_unique<TSarvikBitmap>();
    EXPECT_TRUE(tile->Create(6, 5, nullptr, 24));
    const uint8_t colours[3][3] = { { 0, 0, 255 }, { 255, 0, 0 }, { 0, 255, 0 } };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            std::copy_n(colours[(x / 2 + y / 3) % 3], 3, tile->KitHandle.row(y) + 3 * x);
    return tile;
}

std::unique_ptr<TVecData> patterned(const std::vector<QPointF>& corners, bool closed = true)
{
    auto object = polygonPath(corners, closed);
    object->HasPattern = 1;
    object->PatternTile = stripedTile();
    object->PatternAngle = 30;
    object->LineWidth = 1;
    object->Selected = 1;
    return object;
}

kit::KitBitmap paint(TVecList& list, int bpp)
{
    kit::KitBitmap b = target(Side, Side, bpp);
    gdi::DeviceContext dc(b);
    TVecPaintSettings s;
    if (bpp == 8)
        s.Palette = b.palette, s.PaletteCount = 256;
    TVecPainter painter(dc.painter(), s);
    for (const auto& object : list)
        DrawObjectOrMotif(painter, *object, 0);
    dc.endPaint();
    return b;
}

// The objects as they would be read from a file: no pictures yet.
TVecList afresh(const TVecList& list)
{
    TVecList fresh;
    for (const auto& object : list) {
        auto copy = CopyOf(*object, object->GetLayerKey());
        copy->PatternImage.reset();
        copy->PatternMask.reset();
        for (auto& child : copy->Children)
            child->PatternImage.reset(), child->PatternMask.reset();
        fresh.push_back(std::move(copy));
    }
    return fresh;
}

int differing(const kit::KitBitmap& a, const kit::KitBitmap& b)
{
    int count = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            count += pixel(a, x, y) != pixel(b, x, y);
    return count;
}

struct Scene {
    TVecList list;
    VQVectorUndo undo;
    int32_t groups = 0;
};

using Command = std::function<void(Scene&)>;

void square(Scene& s)
{
    s.list.push_back(patterned({ { 10, 10 }, { 70, 10 }, { 70, 70 }, { 10, 70 } }));
}

void flag(TVecData& path, std::initializer_list<int> anchors)
{
    for (int a : anchors)
        SetPointFlag(path, a, true);
}

// A motif path along a line that turns back on itself: copies 1 and 3
// stand on one spot facing opposite ways, so a triangle child covers the
// same box with two different shapes.
void motif(Scene& s)
{
    auto path = polygonPath({ { 20, 50 }, { 80, 50 }, { 20, 50 } }, false);
    auto child = patterned({ { 0, 0 }, { 20, 0 }, { 0, 20 } });
    child->Selected = 0;
    BuildObjectMask(*child);
    path->MotifMode = 1;
    path->MotifCount = 4;
    path->MotifCentreX = 10, path->MotifCentreY = 10;
    path->MotifWidth = path->MotifHeight = 20;
    path->Children.push_back(std::move(child));
    path->ChildCount = 1;
    path->MotifPath = 1;
    path->UpdateBounds();
    s.list.push_back(std::move(path));
}

struct Row {
    const char* name;
    std::function<void(Scene&)> build;
    Command command;
};

const Row rows[] = {
    { "PointDrag", square,
        [](Scene& s) {
            flag(*s.list[0], { 6 });
            TVecPointEditor(s.list, 0, &s.undo).MoveSelectedPoints(-20, -25, true);
        } },
    { "PointDragUndone", square,
        [](Scene& s) {
            flag(*s.list[0], { 6 });
            TVecPointEditor edit(s.list, 0, &s.undo);
            edit.RecordSelectedPaths();
            edit.MoveSelectedPoints(-20, -25, true);
            paint(s.list, 24);
            s.undo.Undo();
        } },
    { "Average", square,
        [](Scene& s) {
            flag(*s.list[0], { 0, 6 });
            ASSERT_TRUE(TVecPointEditor(s.list, 0, &s.undo).AverageSelectedPoints(false, true));
        } },
    { "JoinTwoPaths",
        [](Scene& s) {
            s.list.push_back(polygonPath({ { 10, 10 }, { 70, 10 }, { 70, 70 } }, false));
            s.list.back()->Selected = 1;
            // The second path becomes the joined one and keeps its pattern.
            s.list.push_back(patterned({ { 70, 70 }, { 40, 40 }, { 10, 70 } }, false));
        },
        [](Scene& s) {
            flag(*s.list[0], { 6 });
            flag(*s.list[1], { 0 });
            ASSERT_TRUE(TVecPointEditor(s.list, 0, &s.undo).JoinEndPoints());
        } },
    { "SplitOpenPath",
        [](Scene& s) { s.list.push_back(patterned({ { 10, 10 }, { 70, 10 }, { 70, 70 }, { 10, 70 } }, false)); },
        [](Scene& s) {
            auto rest = OpenPathAt(*s.list[0], 6);
            ASSERT_TRUE(rest);
            s.list.push_back(std::move(rest));
        } },
    { "FlippedCopy",
        [](Scene& s) { s.list.push_back(patterned({ { 0, 0 }, { 60, 0 }, { 0, 60 } })); },
        [](Scene& s) {
            TileRect frame;
            ASSERT_TRUE(MakeFloatingCopy(s.list, 0, &s.undo, s.groups, 1, frame));
        } },
    { "PasteAndFloat", square,
        [](Scene& s) {
            const TClipboardCopy copy = PackSelectedObjects(s.list, 0);
            TVecDocumentState state;
            TileRect frame;
            int32_t margin = 0;
            ASSERT_EQ(PasteClipboardBlock(copy.Block, s.list, 0, &s.undo, state, s.groups, false, frame, margin),
                TPasteResult::Pasted);
            ShiftSelected(s.list, 0, 12, 9);
        } },
    { "OutlineCopy", square,
        [](Scene& s) {
            TileRect dirty { INT_MAX, INT_MAX, 0, 0 };
            ASSERT_EQ(OutlineSelected(s.list, 0, &s.undo, s.groups, 1, 8, false, dirty), OutlineMade);
        } },
    { "CutBottom",
        [](Scene& s) {
            square(s);
            s.list.push_back(polygonPath({ { 40, 40 }, { 90, 40 }, { 90, 90 }, { 40, 90 } }, true));
            s.list.back()->Selected = 1;
        },
        [](Scene& s) { ASSERT_EQ(TVecCutter(s.list, 0, &s.undo).CutObjects(TCutCode::CutBottom), TCutResult::Done); } },
    { "MotifCopies", motif, [](Scene&) {} },
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

class PatternFollowsShape : public testing::TestWithParam<Row> {};

TEST_P(PatternFollowsShape, PaintsAsTheSameObjectsMadeAfresh)
{
    for (const int bpp : { 24, 8 }) {
        SCOPED_TRACE(bpp);
        Scene scene;
        GetParam().build(scene);
        paint(scene.list, bpp);  // pictures for the old outlines
        GetParam().command(scene);
        if (HasFatalFailure())
            return;
        TVecList fresh = afresh(scene.list);
        const kit::KitBitmap shown = paint(scene.list, bpp);
        const kit::KitBitmap expected = paint(fresh, bpp);
        EXPECT_EQ(differing(shown, expected), 0);
        // Some pattern is there at all.
        EXPECT_TRUE(values(shown).count(bpp == 8 ? 3u : 0xFF0000u));
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, PatternFollowsShape, testing::ValuesIn(rows),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The screen leaves a pattern out while its outline is dragged and shows it
// at the new outline once the drag has ended.
TEST(PatternSuspended, TheScreenShowsThePlainFillUntilTheDragEnds)
{
    Scene scene;
    square(scene);
    TVecData& object = *scene.list[0];
    object.FillColor = 0x00FF00;  // green, shown while suspended only if filled
    flag(object, { 6 });
    TVecPointEditor(scene.list, 0, &scene.undo).MoveSelectedPoints(-20, -25, true);
    ASSERT_TRUE(object.PatternSuspended);
    auto screen = [](TVecList& list) {
        kit::KitBitmap b = target(Side, Side, 24);
        gdi::DeviceContext dc(b);
        TVecScreenView view;
        view.Width = view.Height = Side;
        view.ShowSelection = true;
        DrawObjectsOnScreen(dc.painter(), list, view);
        dc.endPaint();
        return b;
    };
    EXPECT_FALSE(values(screen(scene.list)).count(0xFF0000u));
    // Rasterising ignores the suspension: its pattern is at the new outline.
    TVecList fresh = afresh(scene.list);
    EXPECT_EQ(differing(paint(scene.list, 24), paint(fresh, 24)), 0);
    ResumePatterns(scene.list);
    EXPECT_FALSE(object.PatternSuspended);
    EXPECT_EQ(differing(screen(scene.list), screen(fresh)), 0);
    EXPECT_TRUE(values(screen(scene.list)).count(0xFF0000u));
}

// A large pattern shown far smaller than its tiles shows as its tile's
// mean colour over its shape, on the screen and in a layer's mask alike.
TEST(PatternShownSmall, CoversItsShapeInTheTilesMeanColour)
{
    TVecList list;
    list.push_back(patterned({ { 0, 0 }, { 3200, 0 }, { 3200, 3200 }, { 0, 3200 } }));
    ASSERT_EQ(list[0]->Filled, 0);
    kit::KitBitmap b = target(Side, Side, 24);
    {
        gdi::DeviceContext dc(b);
        TVecPaintSettings s;
        s.ZoomOut = 64;  // 3200 document pixels on 50
        TVecPainter painter(dc.painter(), s);
        painter.Draw(*list[0]);
        dc.endPaint();
    }
    EXPECT_NE(pixel(b, 25, 25), pixel(b, 80, 80)) << "inside differs from the white outside";
    kit::KitBitmap mask = target(Side, Side, 24);
    {
        gdi::DeviceContext dc(mask);
        TVecPaintSettings s;
        s.ZoomOut = 64;
        TVecPainter painter(dc.painter(), s);
        painter.DrawCoverage(*list[0], Qt::black);
        dc.endPaint();
    }
    EXPECT_EQ(pixel(mask, 25, 25), 0u) << "covered";
    EXPECT_NE(pixel(mask, 80, 80), 0u);
}

} // namespace patternshape
