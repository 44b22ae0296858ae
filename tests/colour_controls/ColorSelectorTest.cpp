/*
 * Exercises the colour selector, a scrollable grid of colours picked from a palette, through its
 * methods and through mouse events sent to it. The control keeps two lookups that have to agree:
 * GetCode turns a position in the grid into a palette index, and GetNumber turns a palette index
 * back into its position, with 255 standing for none. The fixture fills a palette, hands it to the
 * selector and shows it; the tests then add colours and check geometry, scrolling, removal by
 * click, painting and the ini form.
 */
#include "colour_controls/ColorSelector.h"
#include "colour/Palette.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// The position is in the widget's own coordinates. sendEvent delivers at once, so the effect of
// the click can be checked as soon as this returns.
void click(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w.mapToGlobal(QPointF(at)), button, button,
        Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &press);
    // The set of buttons still held is empty on release, whereas on press it includes the button
    // itself.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w.mapToGlobal(QPointF(at)), button,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &release);
}

// Records the senders of one signal of a selector.
struct SignalLog {
    std::vector<TColorSelector*> senders;
    int count() const { return int(senders.size()); }
};

// The connection keeps a reference to the log, which must therefore be alive whenever the signal
// fires.
SignalLog* logChanges(TColorSelector& s, SignalLog& log)
{
    QObject::connect(&s, &TColorSelector::OnChange, &s, [&log](TColorSelector* who) { log.senders.push_back(who); });
    return &log;
}

SignalLog* logClicks(TColorSelector& s, SignalLog& log)
{
    QObject::connect(&s, &TColorSelector::OnClick, &s, [&log](TColorSelector* who) { log.senders.push_back(who); });
    return &log;
}

class ColorSelectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each index gets a colour of its own, for example index 40 is (40, 100, 215), so a
        // painted pixel tells which entry it came from.
        for (int i = 0; i < 256; ++i)
            palette.SetRGB(i, uint8_t(i), uint8_t(100), uint8_t(255 - i));
        selector.SetPalette(&palette);
        selector.show();
    }
    void choose(std::initializer_list<int> indices)
    {
        for (int p : indices)
            selector.AddColor(p);
    }
    // Position p holds index 10 + p, which keeps the two numbers apart in the checks.
    void chooseFirst(int n)
    {
        for (int p = 0; p < n; ++p)
            selector.AddColor(10 + p);
    }

    // Declared before the selector so that it is destroyed after it; the selector is given a
    // pointer to this palette.
    TPalette palette;
    TColorSelector selector;
};

TEST_F(ColorSelectorTest, DefaultGeometry)
{
    EXPECT_EQ(selector.size(), QSize(96, 96));
    EXPECT_EQ(selector.GetTab(), 2);
    EXPECT_EQ(selector.GetXSquares(), 5);
    EXPECT_EQ(selector.GetYSquares(), 4);
    // Cells share the width less 16 and the full height: (96 - 16) / 5 = 16 and 96 / 4 = 24. After
    // the resize below they are (136 - 16) / 5 = 24 and 50 / 4 = 12, rounded down.
    EXPECT_EQ(selector.CellWidth(), 16);
    EXPECT_EQ(selector.CellHeight(), 24);
    EXPECT_EQ(selector.ScrollBar()->geometry(), QRect(81, 0, 15, 96));
    EXPECT_EQ(selector.ScrollBar()->pageStep(), 4);

    selector.resize(136, 50);
    EXPECT_EQ(selector.CellWidth(), 24);
    EXPECT_EQ(selector.CellHeight(), 12);
    EXPECT_EQ(selector.ScrollBar()->geometry(), QRect(121, 0, 15, 50));
}

TEST_F(ColorSelectorTest, PropertySettersCheckTheirRanges)
{
    struct Case {
        void (TColorSelector::*set)(int);
        int (TColorSelector::*get)() const;
        int low, high;
    };
    const Case cases[] = {
        { &TColorSelector::SetTab, &TColorSelector::GetTab, 1, 6 },
        { &TColorSelector::SetXSquares, &TColorSelector::GetXSquares, 1, 16 },
        { &TColorSelector::SetYSquares, &TColorSelector::GetYSquares, 1, 16 },
    };
    // Values just outside the range are ignored, not clamped: the old value stays. Each property
    // is left at its highest value, which the cell sizes after the loop depend on.
    for (const Case& k : cases) {
        const int before = (selector.*k.get)();
        (selector.*k.set)(k.low - 1);
        (selector.*k.set)(k.high + 1);
        EXPECT_EQ((selector.*k.get)(), before);
        (selector.*k.set)(k.high);
        EXPECT_EQ((selector.*k.get)(), k.high);
    }
    EXPECT_EQ(selector.CellWidth(), 80 / 16);
    EXPECT_EQ(selector.CellHeight(), 96 / 16);
    EXPECT_EQ(selector.property("XSquares").toInt(), 16);
}

TEST_F(ColorSelectorTest, ScrollMaximumFollowsTheCount)
{
    chooseFirst(20);
    // Five columns by four rows show 20 colours without scrolling; the 21st starts a fifth row and
    // adds one step.
    EXPECT_EQ(selector.ScrollBar()->maximum(), 0);
    selector.AddColor(200);
    EXPECT_EQ(selector.ScrollBar()->maximum(), 1);
    selector.Initial();
    chooseFirst(40);
    EXPECT_EQ(selector.GetCount(), 40);
    // Forty colours fill (40 - 1) / 5 + 1 = 8 rows, of which 4 are visible, so the maximum is 4.
    EXPECT_EQ(selector.ScrollBar()->maximum(), (40 - 1) / 5 - 4 + 1);
    selector.Initial();
    EXPECT_EQ(selector.GetCount(), 0);
    EXPECT_EQ(selector.ScrollBar()->maximum(), 0);
}

TEST_F(ColorSelectorTest, HitTest)
{
    selector.resize(96, 96);
    // Enough colours for a scroll maximum of 4; with too few, the scroll bar would clamp the value
    // 2 used below.
    chooseFirst(40);
    struct Case {
        int x, y, scroll, expected;
    };
    // With cells of 16 by 24, (17, 25) is column 1, row 1, so position 5 + 1 = 6; scrolled by 2
    // rows it is 3 * 5 + 1 = 16. Negative coordinates count as 0 and a y below the grid as the
    // last row, which gives 15.
    const Case cases[] = {
        { 0, 0, 0, 0 }, { 17, 0, 0, 1 }, { 79, 95, 0, 19 }, { 17, 25, 0, 6 }, { -5, -5, 0, 0 },
        { 200, 0, 0, 5 }, // beyond the right edge: width - 16 = 80, column 5
        { 0, 500, 0, 15 }, { 17, 25, 2, 16 },
    };
    for (const Case& k : cases) {
        selector.ScrollBar()->setValue(k.scroll);
        EXPECT_EQ(selector.SquareFromPos(k.x, k.y), k.expected) << k.x << "," << k.y << " scroll " << k.scroll;
        EXPECT_EQ(selector.PointToSquare(k.x, k.y), k.expected);
    }
}

TEST_F(ColorSelectorTest, ClickRemovesTheColourUnderThePointer)
{
    choose({ 30, 31, 32, 33, 34, 35 });
    SignalLog changes, clicks;
    logChanges(selector, changes);
    logClicks(selector, clicks);

    click(selector, QPoint(20, 5));  // column 1, row 0: position 1
    EXPECT_EQ(selector.GetCount(), 5);
    EXPECT_EQ(selector.GetCode(1), 32);
    // The removed colour has no position any more, and those behind it move up by one: index 35
    // goes from position 5 to 4.
    EXPECT_EQ(selector.GetNumber(31), 255);
    EXPECT_EQ(selector.GetNumber(35), 4);
    EXPECT_EQ(changes.count(), 0) << "deleting fires no OnChange";
    EXPECT_EQ(clicks.count(), 1);

    click(selector, QPoint(5, 30), Qt::RightButton);  // position 5: beyond the count
    EXPECT_EQ(selector.GetCount(), 5);
    click(selector, QPoint(5, 1), Qt::RightButton);  // any button deletes
    EXPECT_EQ(selector.GetCount(), 4);
    EXPECT_EQ(selector.GetCode(0), 32);
}

TEST_F(ColorSelectorTest, ClickWhenScrolled)
{
    chooseFirst(30);
    selector.ScrollBar()->setValue(2);
    // The top left cell is position 2 * 5 = 10 when scrolled by two rows.
    click(selector, QPoint(1, 1));
    EXPECT_EQ(selector.GetCount(), 29);
    EXPECT_EQ(selector.GetNumber(20), 255) << "position 10 held index 20";
}

TEST_F(ColorSelectorTest, TinyControlDoesNotDivideByZero)
{
    chooseFirst(3);
    // The width is less than the 16 taken off for the scroll bar, and 2 / 4 rounds to 0, so the
    // cell sizes must be held to at least 1 before a click can be divided by them.
    selector.resize(10, 2);
    click(selector, QPoint(5, 1));
    EXPECT_GE(selector.CellWidth(), 1);
    EXPECT_GE(selector.CellHeight(), 1);
}

TEST_F(ColorSelectorTest, SetPaletteRefreshesItemsAndFiresOnChange)
{
    choose({ 7, 8 });
    SignalLog changes;
    logChanges(selector, changes);
    TPalette other;
    other.SetRGB(7, 1, 2, 3);
    selector.SetPalette(&other);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.senders[0], &selector);
    EXPECT_EQ(selector.GetColorMap(0)->GetColorRef(), PackRGB(1, 2, 3));
    // Only two colours are chosen, and a position past them gives null.
    EXPECT_EQ(selector.GetColorMap(5), nullptr);
}

TEST_F(ColorSelectorTest, PaintsChosenCellsFromThePalette)
{
    choose({ 40, 41 });
    palette.SetRGB(41, 200, 10, 20);  // cells show the palette's current colour
    const QImage image = selector.grab().toImage();
    // Cell 0: colour rectangle from (2, 2), 12 x 20, black outline.
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::black));
    // The rectangle is the 16 by 24 cell less 2 on each side, so its last pixel is (2 + 12 - 1, 2
    // + 20 - 1).
    EXPECT_EQ(QColor(image.pixel(13, 21)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(8, 10)), QColor(40, 100, 215));
    EXPECT_EQ(QColor(image.pixel(16 + 8, 10)), QColor(200, 10, 20));
    EXPECT_EQ(QColor(image.pixel(32 + 8, 10)), QColor(Qt::white)) << "empty cells are white";
    EXPECT_EQ(QColor(image.pixel(32 + 2, 2)), QColor(Qt::white)) << "without an outline";
}

TEST_F(ColorSelectorTest, IniFormThroughTheControl)
{
    lumora::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Stipple.ini"));
    choose({ 3, 9, 4 });
    ASSERT_TRUE(selector.SaveToFile(path, QStringLiteral("Colors")));
    TColorSelector other;
    // The colours come from this palette, while the file supplies which indices were chosen and in
    // what order; index 4 was added third and so returns at position 2.
    other.SetPalette(&palette);
    ASSERT_TRUE(other.LoadFromFile(path, QStringLiteral("Colors")));
    EXPECT_EQ(other.GetCount(), 3);
    EXPECT_EQ(other.GetCode(1), 9);
    EXPECT_EQ(other.GetNumber(4), 2);
    EXPECT_EQ(other.GetColorMap(2)->GetColorRef(), palette.GetColorRef(4));
}

TEST_F(ColorSelectorTest, DirectMapAccess)
{
    choose({ 3 });
    // The two setters each write one lookup, so both are called to keep position 1 and index 77 in
    // agreement.
    selector.SetCode(1, 77);
    selector.SetNumber(77, 1);
    EXPECT_EQ(selector.GetCode(1), 77);
    EXPECT_EQ(selector.GetNumber(77), 1);
    // A position out of range is ignored on writing and gives 255 on reading, as does a negative
    // index.
    selector.SetCode(999, 1);
    EXPECT_EQ(selector.GetCode(999), 255);
    EXPECT_EQ(selector.GetNumber(-1), 255);
}

} // namespace
