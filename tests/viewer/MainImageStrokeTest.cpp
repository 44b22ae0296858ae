// Pen strokes on the canvas, driven by mouse events on the real view: the
// footprints, the swept outline, clipping at the image edges, the span
// writers' pixel rules, and undo and redo of a stroke.
#include "viewer/MainImageTestSupport.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"

#include <QTest>
#include <cmath>
#include <set>

namespace {

using namespace mainimagetest;

// Sends mouse and tablet events to a real document window, reads the bitmap back and compares it
// with pixels worked out independently of the painting code. Most tests make a window, set the pen
// hook, drag and then look at the image through inked(), at() or pixels(). The span tests go below
// the mouse and call PenSpanOut or MirrorSegment directly, with OnPenSpan replaced or wrapped so
// that the spans can be checked. makeWindow has to come first, because view() and image() reach
// through the form it creates.
constexpr uint8_t Ink = 7;  // the palette window's chosen entry
// Must differ from Ink, because inked() finds a stroke by pixel value alone.
constexpr uint8_t Paper = 1;  // the background of a new palette design

// A row holds one run, so a shape with a gap cannot be described. { -1, -2, 1 } around (20, 15)
// means columns 18 to 21 of row 14.
struct FootprintRow {
    int dy;
    int left;  // column offsets from the centre, both included
    int right;
};

// For even sizes the extra column and row lie to the left and above: size 4 spans -2 to 1, while
// size 5 spans -2 to 2.
struct FootprintCase {
    const char* name;
    int shape;  // 0 round, 1 square
    int size;
    std::vector<FootprintRow> rows;
};

// Worked out by hand from the pen's footprint rule.
const FootprintCase footprintCases[] = {
    { "round1", 0, 1, { { 0, 0, 0 } } },
    { "round2", 0, 2, { { -1, -1, 0 }, { 0, -1, 0 } } },
    { "round4", 0, 4, { { -2, -1, 0 }, { -1, -2, 1 }, { 0, -2, 1 }, { 1, -1, 0 } } },
    { "round5", 0, 5, { { -2, -1, 1 }, { -1, -2, 2 }, { 0, -2, 2 }, { 1, -2, 2 }, { 2, -1, 1 } } },
    { "square2", 1, 2, { { -1, -1, 0 }, { 0, -1, 0 } } },
    { "square3", 1, 3, { { -1, -1, 1 }, { 0, -1, 1 }, { 1, -1, 1 } } },
    { "square4", 1, 4, { { -2, -2, 1 }, { -1, -2, 1 }, { 0, -2, 1 }, { 1, -2, 1 } } },
};

// Points given to these helpers are view coordinates. They match the bitmap coordinates of at()
// and inked() at zoom 1 without scrolling; the zoom 2 test below has to convert.
class StrokeTest : public WindowFixture {
protected:
    void press(QPoint p) { QTest::mousePress(&view(), Qt::LeftButton, {}, p); }
    void move(QPoint p) { QTest::mouseMove(&view(), p); }
    void release(QPoint p) { QTest::mouseRelease(&view(), Qt::LeftButton, {}, p); }
    // One point gives a press and a release in the same place with no move between them, which is
    // how the tests click. The list must not be empty, since front() and back() need an element.
    void drag(const std::vector<QPoint>& points)
    {
        press(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            move(points[i]);
        release(points.back());
    }

    uint8_t at(int x, int y)
    {
        // Copies the whole bitmap for one pixel and takes a pixel to be one byte, so it suits
        // 8-bit images. Rows come without padding: (5, 10) in a 40 wide image is byte 405.
        return pixels(image())[size_t(y) * size_t(image().Width) + size_t(x)];
    }
    // The pixels holding the ink.
    std::set<std::pair<int, int>> inked()
    {
        // One copy serves the whole scan. Ink that was there before the stroke would be counted
        // too, so the image has to be free of it.
        const Bytes bytes = pixels(image());
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < image().Height; ++y)
            for (int x = 0; x < image().Width; ++x)
                if (bytes[size_t(y) * size_t(image().Width) + size_t(x)] == Ink)
                    out.insert({ x, y });
        return out;
    }
    // The expected stamp, with pixels off the image dropped. A middle row of round5 centred on
    // column 39 of 40 runs from 37 to 41 and keeps 37 to 39.
    std::set<std::pair<int, int>> footprint(const FootprintCase& c, int cx, int cy)
    {
        std::set<std::pair<int, int>> out;
        for (const FootprintRow& row : c.rows)
            for (int x = cx + row.left; x <= cx + row.right; ++x)
                if (x >= 0 && x < image().Width && cy + row.dy >= 0 && cy + row.dy < image().Height)
                    out.insert({ x, cy + row.dy });
        return out;
    }
};

// The pen hook changes between clicks on the same window, so this also relies on a new press
// picking up the current shape and size.
TEST_F(StrokeTest, AClickStampsExactlyThePensFootprint)
{
    makeWindow(40, 30);
    for (const FootprintCase& c : footprintCases) {
        SCOPED_TRACE(c.name);
        // Writes straight into the bitmap, so that the previous case's stamp is not counted in
        // this one.
        paintAll(image(), Paper);
        hooks.pen.shape = c.shape;
        hooks.pen.size = c.size;
        drag({ QPoint(20, 15) });
        EXPECT_EQ(inked(), footprint(c, 20, 15));
    }
}

// The centres lie on the border rows and columns or one pixel inside them. At the corner (39, 29)
// the 21 pixels of round5 shrink to 2 + 3 + 3 = 8.
TEST_F(StrokeTest, FootprintsAreClippedAtEveryEdgeOfTheImage)
{
    makeWindow(40, 30);
    hooks.pen.size = 5;
    // Taken by position: round5 has to stay the fourth entry of the table.
    const FootprintCase& round5 = footprintCases[3];
    for (const QPoint centre : { QPoint(10, 1), QPoint(10, 0), QPoint(10, 28), QPoint(10, 29), QPoint(0, 15),
             QPoint(39, 15), QPoint(1, 0), QPoint(0, 1), QPoint(39, 29) }) {
        // (QTest takes the point (0, 0) for the middle of the widget.)
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y()).toStdString());
        paintAll(image(), Paper);
        drag({ centre });
        EXPECT_EQ(inked(), footprint(round5, centre.x(), centre.y()));
    }
    // Rows of a footprint centred on row 1: 5, 5, 5, 3 (row -1 falls away).
    paintAll(image(), Paper);
    drag({ QPoint(10, 1) });
    // Four counters are enough, since a size 5 pen centred on row 1 reaches down to row 3.
    int widths[4] = {};
    for (const auto& [x, y] : inked())
        ++widths[y];
    EXPECT_EQ(std::vector<int>(widths, widths + 4), (std::vector<int> { 5, 5, 5, 3 }));
}

// Distance from the centre of pixel p to the segment a-b.
double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double l2 = QPointF::dotProduct(d, d);
    // The nearest point of the segment, as a fraction of its length. Clamping makes points beyond
    // an end measure to that end, which gives the sweep its round caps; a segment of no length
    // would divide by zero. For a (0, 0), b (10, 0) and p (13, 4), t is cut from 1.3 to 1 and the
    // distance is 5.
    const double t = l2 == 0 ? 0 : std::clamp(QPointF::dotProduct(p - a, d) / l2, 0.0, 1.0);
    const QPointF q = a + t * d - p;
    return std::sqrt(QPointF::dotProduct(q, q));
}

// Compares the stroke with the geometric sweep of a disc, leaving a band around the edge
// unchecked, and then requires the ink of a row to be one run.
TEST_F(StrokeTest, ARoundStrokeCoversItsSweepWithoutHolesOrStrayPixels)
{
    makeWindow(80, 60);
    struct Segment {
        QPoint a, b;
        int size;
    };
    // The segments run in both directions, flat, steep and slanted, with odd and even sizes.
    const Segment segments[] = { { { 10, 10 }, { 60, 40 }, 9 }, { { 60, 12 }, { 15, 45 }, 8 },
        { { 20, 50 }, { 65, 50 }, 7 }, { { 40, 8 }, { 42, 52 }, 6 }, { { 70, 50 }, { 12, 20 }, 11 },
        // Footprints reaching above the top row or below the bottom one.
        { { 10, 2 }, { 60, 30 }, 9 }, { { 60, 1 }, { 15, 20 }, 8 }, { { 30, 25 }, { 50, 2 }, 9 },
        { { 40, 30 }, { 10, 1 }, 10 }, { { 5, 3 }, { 70, 3 }, 9 }, { { 10, 57 }, { 60, 50 }, 9 },
        { { 70, 40 }, { 20, 58 }, 8 } };
    for (const Segment& s : segments) {
        SCOPED_TRACE(s.size);
        paintAll(image(), Paper);
        hooks.pen.size = s.size;
        drag({ s.a, s.b });
        const std::set<std::pair<int, int>> ink = inked();
        const double half = s.size / 2.0;
        for (int y = 0; y < image().Height; ++y) {
            int first = -1, last = -1, count = 0;
            for (int x = 0; x < image().Width; ++x) {
                const double d = distanceToSegment(QPointF(x, y), s.a, s.b);
                const bool painted = ink.count({ x, y }) != 0;
                // For size 9, pixels within 3.5 of the line must be painted and those beyond 5.5
                // must not. The pixel of slack either way allows for rounding and for even sizes,
                // whose footprint sits half a pixel up and left of its centre.
                if (d <= half - 1.0) {
                    EXPECT_TRUE(painted) << "hole at " << x << "," << y;
                }
                if (d > half + 1.0) {
                    EXPECT_FALSE(painted) << "stray at " << x << "," << y;
                }
                if (painted) {
                    first = first < 0 ? x : first;
                    last = x;
                    ++count;
                }
            }
            // A row without ink has first and last at -1, which would make the run length 1
            // against a count of 0.
            if (count) {
                // Ink in columns 12, 13 and 15 would give a count of 3 against 15 - 12 + 1 = 4.
                EXPECT_EQ(count, last - first + 1) << "row " << y << " is not one run";
            }
        }
    }
}

TEST_F(StrokeTest, ADiagonalSquareStrokeCoversTheCornersOfTheSweptSquare)
{
    makeWindow(60, 50);
    hooks.pen.shape = 1;
    hooks.pen.size = 6;
    const QPoint a(10, 10), b(40, 35);
    drag({ a, b });
    const std::set<std::pair<int, int>> ink = inked();
    // Every pixel of the square (x - 3 .. x + 2) at each point of the line,
    // sampled finely, and nothing outside one pixel of that.
    auto swept = [&](int x, int y, int grow) {
        // The steps are 0.075 columns and 0.0625 rows, far below a pixel, so the samples leave no
        // gap in the sweep.
        for (int i = 0; i <= 400; ++i) {
            const double cx = a.x() + (b.x() - a.x()) * i / 400.0, cy = a.y() + (b.y() - a.y()) * i / 400.0;
            // With grow 0 this is the six pixel square cx - 3 to cx + 2. With -1 it shrinks to the
            // part that must be painted, and with 1 it widens to the limit that ink may not pass.
            if (x >= cx - 3 - grow && x <= cx + 2 + grow && y >= cy - 3 - grow && y <= cy + 2 + grow)
                return true;
        }
        return false;
    };
    for (int y = 0; y < image().Height; ++y)
        for (int x = 0; x < image().Width; ++x) {
            const bool painted = ink.count({ x, y }) != 0;
            if (swept(x, y, -1)) {
                EXPECT_TRUE(painted) << "hole at " << x << "," << y;
            }
            if (!swept(x, y, 1)) {
                EXPECT_FALSE(painted) << "stray at " << x << "," << y;
            }
        }
    // The lower-left and upper-right corners of the swept band.
    EXPECT_TRUE(ink.count({ a.x() - 3, a.y() + 2 }));
    // The two corner pixels, (7, 12) and (42, 32), lie in the band that the loop leaves unchecked,
    // so they are tested by themselves.
    EXPECT_TRUE(ink.count({ b.x() + 2, b.y() - 3 }));
}

TEST_F(StrokeTest, UndoRestoresEveryPixelAndRedoBringsTheStrokeBack)
{
    makeWindow(700, 520);  // two tile columns and rows
    ASSERT_TRUE(image().BeginLineAccess());
    for (int32_t y = 0; y < image().Height; ++y) {
        // The values run from 10 to 209, so Ink does not occur and each painted pixel is a real
        // change. Neighbours differ as well, so that tiles put back in the wrong place can show
        // up.
        uint8_t* line = image().ReadLine(y);
        for (int32_t x = 0; x < image().Width; ++x)
            line[x] = uint8_t((x * 7 + y * 3) % 200 + 10);
        image().WriteLine(y);
    }
    image().EndLineAccess();
    const Bytes before = pixels(image());
    hooks.pen.size = 23;
    // Three long legs in one drag, which a single UndoStep has to take back.
    drag({ QPoint(20, 30), QPoint(300, 470), QPoint(690, 500), QPoint(650, 10) });
    EXPECT_TRUE(form->Modified);
    const Bytes after = pixels(image());
    // Without this check a drag that painted nothing would pass the undo comparisons below.
    ASSERT_NE(before, after);

    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image()), before);
    ASSERT_TRUE(form->RedoStep());
    EXPECT_EQ(pixels(image()), after);
    // Undoing again after the redo shows that the redo kept what is needed to go back once more.
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image()), before);
}

TEST_F(StrokeTest, EachStrokeIsOneHistoryStep)
{
    makeWindow(60, 40);
    const Bytes blank = pixels(image());
    drag({ QPoint(5, 5), QPoint(50, 30) });
    const Bytes first = pixels(image());
    // The strokes cross near the middle. A second colour makes the crossing change, so undo has to
    // bring the first stroke's pixels back there and not the paper.
    hooks.palette.choice = 9;
    drag({ QPoint(50, 5), QPoint(5, 30) });
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image()), first);
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image()), blank);
    // Two drags gave two steps and the history is now empty, so neither the moves within a drag
    // nor the making of the window added one.
    EXPECT_FALSE(form->UndoStep());
}

// ---- spans --------------------------------------------------------------------------------------

struct SpanCall {
    // A run on row y whose last column is x + length - 1.
    int32_t x, y, length;
    uint32_t value;
    // Compares the members one by one, which lets EXPECT_EQ compare whole vectors of calls.
    friend bool operator==(const SpanCall&, const SpanCall&) = default;
};

// An empty out means that the writer must not be called, not even with length 0.
struct ClipCase {
    const char* name;
    SpanCall in;
    std::vector<SpanCall> out;
};

// For an image of 50 by 30. Over the left edge, columns -8 to 2 keep 0 to 2, a length of 3; over
// the right edge, 45 to 54 keep 45 to 49, a length of 5.
const ClipCase clipCases[] = {
    { "inside", { 3, 4, 10, 5 }, { { 3, 4, 10, 5 } } },
    { "wholly left", { -8, 4, 8, 5 }, {} },
    { "over the left edge", { -8, 4, 11, 5 }, { { 0, 4, 3, 5 } } },
    { "over the right edge", { 45, 4, 10, 5 }, { { 45, 4, 5, 5 } } },
    { "over both edges", { -2, 4, 60, 5 }, { { 0, 4, 50, 5 } } },
    { "wholly right", { 50, 4, 3, 5 }, {} },
    { "above", { 3, -1, 10, 5 }, {} },
    { "below", { 3, 30, 10, 5 }, {} },
    { "last row", { 3, 29, 10, 5 }, { { 3, 29, 10, 5 } } },
    { "empty", { 3, 4, 0, 5 }, {} },
};

TEST_F(StrokeTest, PenSpanOutClipsToTheImageBeforeTheWriter)
{
    makeWindow(50, 30);
    std::vector<SpanCall> calls;
    // Takes the place of the real writer, so spans are recorded and nothing is painted.
    form->OnPenSpan = [&](int32_t x, int32_t y, int32_t length, uint32_t value) {
        calls.push_back({ x, y, length, value });
    };
    for (const ClipCase& c : clipCases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        form->PenSpanOut(c.in.x, c.in.y, c.in.length, c.in.value);
        EXPECT_EQ(calls, c.out);
    }
}

// Ignores its argument, which lets the test below pass a pointer to something that is no
// TReflection.
class MirrorRange : public TReflectionHook {
public:
    QRect RangeRect(TReflection*) override { return QRect(10, 5, 20, 10); }  // x 10..29, y 5..14
};

TEST_F(StrokeTest, PenSpanOutKeepsToTheMirroredRangeWhileTheMirroredViewIsOn)
{
    makeWindow(50, 30);
    MirrorRange range;
    ReflectionHook = &range;
    int token = 0;
    form->Reflection = reinterpret_cast<TReflection*>(&token);
    view().Reflection = true;
    std::vector<SpanCall> calls;
    form->OnPenSpan = [&](int32_t x, int32_t y, int32_t length, uint32_t value) {
        calls.push_back({ x, y, length, value });
    };
    // Columns 0 to 49 are cut to 10 to 29, a length of 20. The next two calls lie one row above
    // and one row below the range.
    form->PenSpanOut(0, 6, 50, 1);
    form->PenSpanOut(12, 4, 5, 1);
    form->PenSpanOut(12, 15, 5, 1);
    // The last row of the range: columns 12 to 41 end at 29, so the length is 18. The call after
    // it starts one column past the range and gives nothing.
    form->PenSpanOut(12, 14, 30, 1);
    form->PenSpanOut(30, 8, 5, 1);
    EXPECT_EQ(calls, (std::vector<SpanCall> { { 10, 6, 20, 1 }, { 12, 14, 18, 1 } }));
    // The hook and the pointer refer to locals of this test, and the window lives on until
    // TearDown, so they are cleared here.
    view().Reflection = false;
    form->Reflection = nullptr;
    ReflectionHook = nullptr;
}

TEST_F(StrokeTest, StrokesNeverReachRowsOrColumnsOutsideTheImage)
{
    makeWindow(50, 30);
    // Comes before the copy of OnPenSpan, so that the wrapper passes spans on to the writer for
    // the current pen.
    form->UpdatePenOptions();
    TPenSpanEvent writer = form->OnPenSpan;
    bool outside = false;
    form->OnPenSpan = [&](int32_t x, int32_t y, int32_t length, uint32_t value) {
        // Stays true once a span has failed, so one check after several segments covers them
        // together.
        outside = outside || y < 0 || y >= 30 || x < 0 || length < 1 || x + length > 50;
        writer(x, y, length, value);
    };
    hooks.pen.size = 15;
    // No mouse press starts these segments, so the history step is opened by hand.
    form->SaveUndo(hkImage, TileRect {});
    form->MirrorSegment(-20, -10, 70, 45, Ink);
    // Both ends lie above the image, but a pen of size 15 centred on row -2 reaches down to row 5.
    form->MirrorSegment(25, -30, 25, -2, Ink);
    form->MirrorSegment(-5, 35, 60, 60, Ink);
    form->MirrorSegment(10, 3, 40, -12, Ink);
    EXPECT_FALSE(outside);
    // A segment leaving the image at the top: the rows down to its lower
    // end are painted.
    EXPECT_EQ(at(25, 0), Ink);

    // Ends a billion pixels away: the part over the image is drawn, at once.
    paintAll(image(), Paper);
    hooks.pen.size = 1;
    // The ends are 2,000,000,000 apart, which still fits in int32_t, while products of such
    // lengths do not. Walking the line pixel by pixel would also take far too long.
    form->MirrorSegment(-1000000000, 20, 1000000000, 20, Ink);
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(at(x, 20), Ink) << x;
    // Steep, and far to the left for its whole length: it passes the image's rows without coming
    // near its columns.
    form->MirrorSegment(-1000000000, -1000000000, -999999000, 1000000000, Ink);
    EXPECT_FALSE(outside);
}

// ---- the writers' pixel rules -----------------------------------------------------------------

TEST_F(StrokeTest, MaskedAreaAndProtectedColoursStayAsTheyWere)
{
    makeWindow(40, 20);
    // The left half masked; column 30 onwards in a protected colour.
    auto mask = std::make_unique<TUnionBitmap>();
    ASSERT_TRUE(mask->Create(40, 20, nullptr, 8));
    ASSERT_TRUE(mask->BeginLineAccess());
    for (int y = 0; y < 20; ++y) {
        uint8_t* line = mask->ReadLine(y);
        std::memset(line, 0, 40);
        // Columns 0 to 9 are masked by a nonzero byte; the other thirty stay 0.
        std::memset(line, 1, 10);
        mask->WriteLine(y);
    }
    mask->EndLineAccess();
    // release() ends the unique_ptr's ownership, so the bitmap is the view's from here on.
    view().SetMask(mask.release());
    ASSERT_TRUE(image().BeginLineAccess());
    for (int y = 0; y < 20; ++y) {
        uint8_t* line = image().ReadLine(y);
        std::memset(line + 30, 3, 10);
        image().WriteLine(y);
    }
    image().EndLineAccess();
    // Protection is set in two places, on the palette entry and, below, on the window.
    form->Palette->GetColorData(3).SetProtect(true);
    form->MaskArea = true;
    form->SetProtect(true);
    hooks.pen.size = 7;
    // With size 7 the sweep covers row 10 from edge to edge, so the columns left unpainted are due
    // to the mask and the protected entry, not to the stroke's ends.
    drag({ QPoint(2, 10), QPoint(37, 10) });
    for (int x = 0; x < 40; ++x) {
        const uint8_t expected = x < 10 ? Paper : x >= 30 ? 3 : Ink;
        EXPECT_EQ(at(x, 10), expected) << x;
    }
}

TEST_F(StrokeTest, PaintingOnALayerMakesItsPixelsCoverWhatLiesBelow)
{
    makeWindow(40, 20);
    std::array<RGBQUAD, 256> colors {};
    image().GetPalette(0, 256, colors.data());
    ASSERT_TRUE(view().AddLayer(QStringLiteral("Top"), 40, 20, 8, 0x01000001, colors.data()));
    // Activation binds the work area to the view's current bitmap, which is now the new layer's.
    form->FormActivate();
    TUnionBitmap& layerMask = *view().CurrentMask;
    const Bytes maskBefore = pixels(layerMask);
    // In a layer's mask 255 marks a pixel that does not cover what lies below and 0 one that does.
    // The new layer starts at 255, and painting has to write 0 along with the ink.
    ASSERT_EQ(maskBefore.front(), 255);
    hooks.pen.size = 3;
    drag({ QPoint(5, 10), QPoint(30, 10) });
    const Bytes maskAfter = pixels(layerMask);
    const Bytes top = pixels(image());
    for (size_t i = 0; i < top.size(); ++i)
        EXPECT_EQ(maskAfter[i], top[i] == Ink ? 0 : 255) << i;
    ASSERT_TRUE(form->UndoStep());
    // The mask has to come back in the same step as the pixels.
    EXPECT_EQ(pixels(layerMask), maskBefore);
}

TEST_F(StrokeTest, TheMaskPenWritesTheMaskValueOrErasesIt)
{
    makeWindow(40, 20);
    auto mask = std::make_unique<TUnionBitmap>();
    ASSERT_TRUE(mask->Create(40, 20, nullptr, 8));
    paintAll(*mask, 0);
    view().SetMask(mask.release());
    const Bytes imageBefore = pixels(image());
    hooks.pen.kind = TPenWindowHook::Mask;
    hooks.pen.size = 1;
    drag({ QPoint(5, 5), QPoint(15, 5) });
    Bytes masked = pixels(*view().Mask);
    // In an 8-bit mask the pen writes 15, here on row 5 from column 5 to 15.
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(masked[size_t(5 * 40 + x)], x >= 5 && x <= 15 ? 15 : 0) << x;
    EXPECT_EQ(pixels(image()), imageBefore);

    hooks.pen.maskDelete = true;
    drag({ QPoint(8, 5), QPoint(10, 5) });
    masked = pixels(*view().Mask);
    // The erasing stroke clears columns 8 to 10 and leaves 11 at the value written before.
    EXPECT_EQ(masked[size_t(5 * 40 + 9)], 0);
    EXPECT_EQ(masked[size_t(5 * 40 + 11)], 15);
    ASSERT_TRUE(form->UndoStep());
    // One step takes back the erasing alone, so the pixel returns to 15 and not to 0.
    EXPECT_EQ(pixels(*view().Mask)[size_t(5 * 40 + 9)], 15);
}

TEST_F(StrokeTest, FullColourStrokesWriteTheColourAndTheMaskPenSetsAndClearsBits)
{
    makeWindow(40, 20, 24);
    form->Palette->SetRGB(Ink, 0x12, 0x34, 0x56);
    hooks.pen.size = 1;
    drag({ QPoint(3, 4), QPoint(6, 4) });
    const Bytes colour = pixels(image());
    for (int x = 0; x < 40; ++x) {
        // Three bytes a pixel in the order blue, green, red, so the colour set as 0x12, 0x34, 0x56
        // reads back reversed.
        const uint8_t* p = &colour[size_t(4 * 40 + x) * 3];
        if (x >= 3 && x <= 6) {
            EXPECT_EQ((std::array<uint8_t, 3> { p[0], p[1], p[2] }), (std::array<uint8_t, 3> { 0x56, 0x34, 0x12 }));
        } else {
            EXPECT_EQ(p[0], 0xFF) << x;
        }
    }

    auto mask = std::make_unique<TUnionBitmap>();
    ASSERT_TRUE(mask->Create(40, 20, nullptr, 1));
    paintAll(*mask, 0);
    view().SetMask(mask.release());
    hooks.pen.kind = TPenWindowHook::Mask;
    drag({ QPoint(8, 2), QPoint(17, 2) });
    EXPECT_EQ(form->PenMaskValue, 128);
    Bytes bits = pixels(*view().Mask);
    // A 1-bit row of 40 pixels is 5 bytes and the leftmost pixel is the highest bit. Row 2 starts
    // at byte 10, so pixels 8 to 15 are byte 11.
    EXPECT_EQ(bits[2 * 5 + 1], 0xFF);  // pixels 8..15
    EXPECT_EQ(bits[2 * 5 + 2], 0xC0);  // 16, 17
    hooks.pen.maskDelete = true;
    drag({ QPoint(9, 2), QPoint(9, 2) });
    bits = pixels(*view().Mask);
    // Pixel 9 is bit 0x40 of its byte, and 0xFF without it is 0xBF.
    EXPECT_EQ(bits[2 * 5 + 1], 0xBF);
    EXPECT_EQ(form->PenMaskValue, 0);
}

TEST_F(StrokeTest, ColourSelectionPaintsOverTheChosenColoursOnly)
{
    makeWindow(30, 10);
    ASSERT_TRUE(image().BeginLineAccess());
    for (int y = 0; y < 10; ++y) {
        uint8_t* line = image().ReadLine(y);
        for (int x = 0; x < 30; ++x)
            line[x] = uint8_t(20 + x % 3);
        image().WriteLine(y);
    }
    image().EndLineAccess();
    hooks.pen.colorSelect = 2;
    // SelectorNumber now answers 0 for entry 21 and 255 for the rest. The columns repeat 20, 21,
    // 22, so the stroke may change every third pixel, starting at column 1.
    hooks.pen.chosen[21] = true;
    hooks.pen.size = 1;
    drag({ QPoint(0, 5), QPoint(29, 5) });
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(at(x, 5), x % 3 == 1 ? Ink : 20 + x % 3) << x;
}

TEST_F(StrokeTest, TheWaterPenIsOnlyForFullColourDesigns)
{
    makeWindow(20, 10);
    hooks.pen.kind = TPenWindowHook::Water;
    form->UpdatePenOptions();
    EXPECT_EQ(hooks.pen.kind, TPenWindowHook::Normal);
    EXPECT_EQ(hooks.pen.normalSelected, 1);
    EXPECT_FALSE(hooks.pen.waterEnabled);
    // The QPointer becomes null when the form is deleted, and TearDown then frees the second
    // window.
    delete form.data();
    makeWindow(20, 10, 24);
    hooks.pen.kind = TPenWindowHook::Water;
    form->UpdatePenOptions();
    EXPECT_EQ(hooks.pen.kind, TPenWindowHook::Water);
    // The 8-bit window left this flag false in the shared hook, so true has to come from the
    // second window.
    EXPECT_TRUE(hooks.pen.waterEnabled);
}

// ---- the canvas's mouse --------------------------------------------------------------------------

TEST_F(StrokeTest, AToolsMouseClosuresTakeTheCanvasInBitmapPixels)
{
    makeWindow(200, 100);
    form->SetZoom(2, 1);
    view().SetPosition(10, 20);
    std::vector<QPoint> down, moved, up;
    form->OnCanvasMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { down.push_back({ x, y }); };
    form->OnCanvasMouseMove = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { moved.push_back({ x, y }); };
    form->OnCanvasMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { up.push_back({ x, y }); };
    const Bytes before = pixels(image());
    // Read back from the view, so that the expected points rest on the scroll position really in
    // force.
    const QPoint origin(view().PositionX, view().PositionY);
    drag({ QPoint(10, 6), QPoint(31, 9) });
    ASSERT_EQ(down.size(), 1u);
    // At zoom 2 the view point (10, 6) is 5 columns and 3 rows into the canvas. (31, 9) further
    // down halves to (15, 4), with the fractions dropped.
    EXPECT_EQ(down[0], origin + QPoint(5, 3));
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back(), origin + QPoint(15, 4));
    ASSERT_EQ(up.size(), 1u);
    // With a tool's closures in place the drag must not paint as well.
    EXPECT_EQ(pixels(image()), before);
}

TEST_F(StrokeTest, AnActiveToolKeepsThePenOffTheCanvas)
{
    makeWindow(40, 20);
    // The hook's default of 0 lets the pen paint in the other tests; with a tool id set, the same
    // kind of drag must leave the image and Modified alone.
    hooks.tools.activeTool = 4;
    const Bytes before = pixels(image());
    drag({ QPoint(5, 5), QPoint(30, 15) });
    EXPECT_EQ(pixels(image()), before);
    EXPECT_FALSE(form->Modified);
}

} // namespace

namespace {

using namespace mainimagetest;

class TabletStrokeTest : public WindowFixture {};

TEST_F(TabletStrokeTest, APenOnATabletStrokesAsTheMouseDoes)
{
    makeWindow(40, 20);
    hooks.pen.size = 1;
    const QPointingDevice* stylus = QPointingDevice::primaryPointingDevice();
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QTabletEvent event(type, stylus, at, view().mapToGlobal(at), 0.8, 0, 0, 0, 0, 0, {}, Qt::LeftButton, buttons);
        QApplication::sendEvent(&view(), &event);
        // Qt follows an ignored tablet event with a mouse event, so an event that is not accepted
        // could be handled twice.
        EXPECT_TRUE(event.isAccepted());
    };
    send(QEvent::TabletPress, QPointF(5, 10), Qt::LeftButton);
    send(QEvent::TabletMove, QPointF(20, 10), Qt::LeftButton);
    // The last move stopped at column 20, so columns 21 to 30 have to come from the release
    // itself.
    send(QEvent::TabletRelease, QPointF(30, 10), Qt::NoButton);
    const Bytes all = pixels(image());
    const Bytes row(all.begin() + 10 * 40, all.begin() + 11 * 40);
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(row[size_t(x)], x >= 5 && x <= 30 ? 7 : 1) << x;
    ASSERT_TRUE(form->UndoStep());
    EXPECT_EQ(pixels(image()), Bytes(40 * 20, 1));
}

} // namespace
