// Which objects an area holds, touches, counts as large, and whether any is
// drawn anti-aliased.
#include "VecTestSupport.h"

#include "vector/VecArea.h"
#include "vector/VecBlock.h"

#include <gtest/gtest.h>

using namespace vectest;

TEST(VecArea, TouchAndInsideFollowTheWindowsRule)
{
    // The left and top edges belong to the rectangle, the right and bottom do not. Anchors are cut
    // to whole pixels first, so 19.9 counts as 19 and is in, while 20 is out.
    const TileRect rect { 10, 10, 20, 20 };
    const struct {
        const char* what;
        QPointF a, b;
        bool touches, inside;
    } cases[] = {
        { "both ends inside", { 10, 10 }, { 19.9, 19.9 }, true, true },
        { "one end on the right edge", { 12, 12 }, { 20, 12 }, true, false },
        { "crossing, no anchor inside", { 0, 15 }, { 30, 15 }, false, false },
        { "left of the rectangle", { 9.9, 12 }, { 9, 12 }, true, true },  // 9.9 truncates to 9
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto object = line(c.a, c.b);
        // A start left of 10 turns both expectations to false, whatever the row's columns say. In
        // the last row 9.9 is cut to 9, so neither flag may take the line.
        const bool inside9 = c.a.x() < 10;
        EXPECT_EQ(IsObjectInRect(rect, *object, true, VecFlagTouchArea), c.touches && !inside9);
        EXPECT_EQ(IsObjectInRect(rect, *object, true, VecFlagInsideArea), c.inside && !inside9);
        // With the area switched off every row passes, even those lying outside the rectangle.
        EXPECT_TRUE(IsObjectInRect(rect, *object, false, VecFlagTouchArea));
        // The same holds when neither the touch nor the inside flag is given: the rectangle then
        // decides nothing.
        EXPECT_TRUE(IsObjectInRect(rect, *object, true, VecFlagSelectedOnly));
    }
    // A text on a path is inside only with every anchor of its path.
    auto path = line({ 11, 11 }, { 25, 11 });
    auto words = text({ u"a" }, path.get());
    // The text's own bounds fill the rectangle exactly, so only the path's second anchor, at x =
    // 25, can make the inside test fail.
    words->Bounds = rect;
    EXPECT_TRUE(IsObjectInRect(rect, *words, true, VecFlagTouchArea));
    EXPECT_FALSE(IsObjectInRect(rect, *words, true, VecFlagInsideArea));
    // Plain texts never touch.
    TVecData plain(0);
    plain.Kind = VecPlainText;
    // Even bounds equal to the whole rectangle do not make a plain text touch.
    plain.Bounds = rect;
    EXPECT_FALSE(IsObjectInRect(rect, plain, true, VecFlagTouchArea));
}

TEST(VecArea, LargeObjectsAreAboveOneThousandTwentyFourSegments)
{
    TVecList list;
    // The two counts lie on either side of the limit: 1024 segments are not yet large, 1025 are.
    for (int32_t segments : { 1024, 1025 }) {
        auto object = std::make_unique<TVecData>(0);
        object->Count = segments;
        // The number of points is derived from Count, so Count has to be set first.
        object->ResizePoints(object->PointCountForKind());
        list.push_back(std::move(object));
    }
    EXPECT_EQ(CountObjectsInArea(list, 0, nullptr, VecFlagTouchArea), 1);
    EXPECT_EQ(CountObjectsInArea(list, 1, nullptr, VecFlagTouchArea), 0);
    bool selected = false;
    // The layer is 1 and both objects are on 0, so only the all-layers flag lets the large one be
    // found. This call also selects what it counts and reports that through the last argument.
    EXPECT_EQ(CountObjectsInArea(list, 1, nullptr, VecFlagAllLayers, true, &selected), 1);
    EXPECT_EQ(list[1]->Selected, 1);
    EXPECT_EQ(list[0]->Selected, 0);
    EXPECT_TRUE(selected);
    // The area applies: all anchors at (0, 0) lie outside this one.
    const TileRect far { 50, 50, 60, 60 };
    EXPECT_EQ(CountObjectsInArea(list, 0, &far, VecFlagTouchArea), 0);
}

TEST(VecArea, AntialiasedObjectsOfTheLayer)
{
    TVecList list;
    list.push_back(line({ 0, 0 }, { 1, 1 }, 0));
    list.push_back(line({ 0, 0 }, { 1, 1 }, 2));
    list[0]->AntiAlias = 0;
    EXPECT_FALSE(HasAntialiasedObjects(list, 0, false));
    EXPECT_TRUE(HasAntialiasedObjects(list, 2, false));
    // The last argument narrows the question to selected objects, so the same layer gives false
    // until its line is selected.
    EXPECT_FALSE(HasAntialiasedObjects(list, 2, true));
    list[1]->Selected = 1;
    EXPECT_TRUE(HasAntialiasedObjects(list, 2, true));
}

TEST(VecArea, AMotifPathTouchesWhereTheAreasCentreIsOnItsPath)
{
    // A line from (0, 50) to (300, 50) carrying a motif 40 wide, 30 high:
    // none of its anchors (x 0 and 300) lies in the areas below.
    auto motifLine = [](bool withMotif) {
        auto object = line({ 0, 50 }, { 300, 50 });
        if (withMotif) {
            object->MotifPath = 1;
            object->Children.push_back(line({ 0, 0 }, { 40, 30 }));
            object->MotifWidth = 40;
            object->MotifHeight = 30;
            // The bounds are computed last, when the motif and its size are in place.
            object->UpdateBounds();
        }
        return object;
    };
    // The centres, in row order, are at y = 50, 51, 70 and 50, with the path at y = 50. One pixel
    // off is still within reach, 20 pixels off is not, although that area does cross the path.
    const struct {
        const char* what;
        TileRect area;
        bool motif, touches;
    } cases[] = {
        { "centre on the path", { 100, 30, 140, 70 }, true, true },
        { "centre one pixel off it", { 100, 31, 140, 71 }, true, true },
        { "centre far off the path, the area across it", { 100, 40, 140, 100 }, true, false },
        { "plain path, centre on it", { 100, 30, 140, 70 }, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto object = motifLine(c.motif);
        EXPECT_EQ(IsObjectInRect(c.area, *object, true, VecFlagTouchArea), c.touches);
        // The inside flag gets no such help from the motif: it still asks for the anchors, and
        // those are at x 0 and 300.
        EXPECT_FALSE(IsObjectInRect(c.area, *object, true, VecFlagInsideArea));
    }
    // A motif no larger than the stroke the test widens to: no reach.
    auto small = motifLine(true);
    small->MotifWidth = small->MotifHeight = 1;
    EXPECT_FALSE(IsObjectInRect({ 100, 30, 140, 70 }, *small, true, VecFlagTouchArea));

    // Saved with the selection: the motif path goes into the block.
    TVecList list;
    list.push_back(motifLine(true));
    list.push_back(line({ 0, 200 }, { 300, 200 }));
    const TileRect area { 100, 30, 140, 70 };
    TVecBlockWriteSource source;
    source.List = &list;
    source.Area = &area;
    source.Flags = VecFlagTouchArea;
    source.FileVersion = 303;
    // The result holds pointers to the list's own objects, so comparing addresses is enough. The
    // line at y = 200 is left out because neither its anchors nor a motif reach the area.
    EXPECT_EQ(ObjectsToWrite(source), (std::vector<const TVecData*> { list[0].get() }));
}
