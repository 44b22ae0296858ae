// Mirror copies: a path drawn from the axis joins its mirror image, other
// objects get a mirrored twin, and gradients turn with the mirror.
#include "VecTestSupport.h"

#include "vector/VecMirrorCopy.h"

#include <gtest/gtest.h>

using namespace vectest;

TEST(VecMirrorCopy, APathFromTheAxisJoinsItsMirrorImage)
{
    // The axis stands at x = 200, so an x becomes 400 - x and 150 turns into 250. Where the start
    // lies on the axis, the image comes first, run backwards, and the drawn part follows; where
    // the end lies there, the image follows the drawn part. With both ends on it the figure
    // returns to its first anchor. A start at 190 misses the axis, so its flag joins nothing.
    const struct {
        const char* what;
        QPointF from, to;
        bool start, end;
        std::vector<QPointF> anchors;
        bool closed;
        size_t objects;
    } cases[] = {
        { "start on the axis", { 200, 50 }, { 150, 80 }, true, false, { { 250, 80 }, { 200, 50 }, { 150, 80 } }, false, 1 },
        { "end on the axis", { 150, 80 }, { 200, 50 }, false, true, { { 150, 80 }, { 200, 50 }, { 250, 80 } }, false, 1 },
        { "both ends: a closed figure", { 200, 50 }, { 200, 90 }, true, true, { { 200, 50 }, { 200, 90 }, { 200, 50 } },
            true, 1 },
        { "flag off the axis: a separate twin", { 190, 50 }, { 150, 80 }, true, false, { { 190, 50 }, { 150, 80 } },
            false, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TVecList dst, src;
        int32_t groups = 0;
        auto drawn = line(c.from, c.to);
        drawn->StartOnAxis = c.start;
        drawn->EndOnAxis = c.end;
        // The copy has to be taken before the next line moves the drawn object into dst and leaves
        // the pointer empty. The joined path is then expected in dst[0] itself, not as an added
        // object.
        src.push_back(CopyOf(*drawn, 0));
        dst.push_back(std::move(drawn));
        ASSERT_TRUE(MirrorCopyObjects(dst, src, 200, MirrorVertical, false, false, groups));
        ASSERT_EQ(dst.size(), c.objects);
        std::vector<QPointF> anchors;
        // Points are stored as an anchor followed by two control points and the next anchor, so
        // anchors are three apart: a joined path of two segments has 7 points with anchors at 0, 3
        // and 6.
        for (size_t i = 0; i < dst[0]->Points.size(); i += 3)
            anchors.push_back(dst[0]->Points[i]);
        EXPECT_EQ(anchors, c.anchors);
        EXPECT_EQ(bool(dst[0]->Closed), c.closed);
        // The axis flags are used up by the call, in the source as well as in the result, and also
        // where no join took place.
        EXPECT_FALSE(dst[0]->StartOnAxis || dst[0]->EndOnAxis || src[0]->StartOnAxis);
        if (c.objects == 2)
            EXPECT_EQ(dst[1]->Points.front(), QPointF(210, 50));
    }
    TVecList dst, src;
    int32_t groups = 0;
    // Both calls must return false: one passes 3 as the kind of mirror, the other puts the axis at
    // -1.
    EXPECT_FALSE(MirrorCopyObjects(dst, src, 200, 3, false, false, groups));
    EXPECT_FALSE(MirrorCopyObjects(dst, src, -1, MirrorVertical, false, false, groups));
}

TEST(VecMirrorCopy, GradientDirectionsTurnWithTheMirror)
{
    // A mirror may change the direction number, the colour order or both. For type 0, direction 0
    // keeps its number and reverses its colours in a vertical mirror, while direction 1 becomes 3
    // and keeps them; in a horizontal mirror direction 1 becomes 3 and reverses them too. Types 1
    // and 2 change the number alone, and type 5 stays as it is.
    const struct {
        int type, direction, axis;
        int turned;
        bool reversed;
    } cases[] = {
        { 0, 0, MirrorVertical, 0, true }, { 0, 1, MirrorVertical, 3, false }, { 0, 2, MirrorVertical, 2, false },
        { 0, 0, MirrorHorizontal, 0, false }, { 0, 1, MirrorHorizontal, 3, true }, { 0, 2, MirrorHorizontal, 2, true },
        { 1, 1, MirrorHorizontal, 3, false }, { 1, 3, MirrorVertical, 1, false }, { 2, 0, MirrorVertical, 1, false },
        { 2, 2, MirrorVertical, 3, false }, { 2, 0, MirrorHorizontal, 3, false }, { 2, 1, MirrorHorizontal, 2, false },
        { 5, 1, MirrorVertical, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.direction << "/" << c.axis);
        TVecData object(0);
        object.HasGradient = 1;
        object.GradientType = c.type;
        object.GradientDirection = c.direction;
        // Three different colours make the order visible: a reversal has to give 3, 2, 1.
        object.GradientColors = { 1, 2, 3 };
        MirrorGradientDirection(object, c.axis);
        EXPECT_EQ(object.GradientDirection, c.turned);
        const std::vector<uint32_t> expected = c.reversed ? std::vector<uint32_t> { 3, 2, 1 } : std::vector<uint32_t> { 1, 2, 3 };
        EXPECT_EQ(object.GradientColors, expected);
    }
}

TEST(VecMirrorCopy, ARangeOfTheSourceGoesInAtAPlaceWithItsMotifsTurned)
{
    TVecList dst, src;
    // The counter starts above the codes used below, so a new group code can't be mistaken for a
    // source's own.
    int32_t groups = 50000;
    dst.push_back(line({ 0, 0 }, { 1, 1 }));
    dst.push_back(line({ 2, 2 }, { 3, 3 }));
    // Two grouped paths (one in quick set 1), a motif path, and one past
    // the range.
    src.push_back(line({ 150, 10 }, { 180, 10 }));
    // The 1 added to the group code 10000 is the quick set. Both lines count as one group in spite
    // of it, as their copies share one new code.
    src.back()->GroupCode = 10000 + 1;
    src.push_back(line({ 150, 20 }, { 180, 20 }));
    src.back()->GroupCode = 10000;
    src.push_back(line({ 100, 30 }, { 190, 30 }));
    src.back()->Children.push_back(curve({ { 0, 0 }, { 0, 0 }, { 6, 8 }, { 6, 8 } }));
    src.back()->MotifPath = 1;
    src.push_back(line({ 150, 90 }, { 180, 90 }));
    // The last two arguments take three objects from the start of src and put them in at index 1
    // of dst, which pushes the line from (2, 2) back to index 4.
    ASSERT_TRUE(MirrorCopyObjects(dst, src, 200, MirrorVertical, false, false, groups, 3, 1));
    ASSERT_EQ(dst.size(), 5u) << "three copies, the fourth source is out of the range";
    EXPECT_EQ(dst[0]->Points.front(), QPointF(0, 0));
    EXPECT_EQ(dst[1]->Points.front(), QPointF(250, 10)) << "inserted in order from the place";
    EXPECT_EQ(dst[2]->Points.front(), QPointF(250, 20));
    EXPECT_EQ(dst[3]->Points.front(), QPointF(300, 30));
    EXPECT_EQ(dst[4]->Points.front(), QPointF(2, 2));
    EXPECT_EQ(dst[1]->GroupCode, 60000) << "one new group for the two";
    EXPECT_EQ(dst[2]->GroupCode, 60000);
    EXPECT_EQ(dst[3]->GroupCode, 0);
    // The counter ends one step of 10000 past the code that the copies received.
    EXPECT_EQ(groups, 70000);
    EXPECT_EQ(src[0]->GroupCode, 10000) << "the source leaves its quick sets";
    ASSERT_EQ(dst[3]->Children.size(), 1u);
    // Copies are turned to the angle of their path. Once the path itself is mirrored, flipping the
    // motif across the path's direction completes the mirror image, so y 0 becomes 8 and 8 becomes
    // 0 while x stays, although the axis here is vertical.
    EXPECT_EQ(dst[3]->Children[0]->Points.front(), QPointF(0, 8)) << "the motif turns top to bottom";
    EXPECT_EQ(dst[3]->Children[0]->Points.back(), QPointF(6, 0));
    // The flip is made on the copy's own child; the source motif keeps its points.
    EXPECT_EQ(src[2]->Children[0]->Points.front(), QPointF(0, 0));

    // The whole source, appended.
    TVecList all;
    // With the range and place left out, the four sources are all copied to the end. The
    // horizontal axis at y = 200 maps y to 400 - y, so 90 becomes 310 and x stays.
    ASSERT_TRUE(MirrorCopyObjects(all, src, 200, MirrorHorizontal, false, false, groups));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[3]->Points.front(), QPointF(150, 310));
}
