// The element kinds: how rules, signatures, numbers, tables, formulas,
// arrows and input splits draw and drag.
#include "imaging/SarvikBitmap.h"
#include "print/DocEvaluate.h"
#include "print/VQDocArrow.h"
#include "print/VQDocChart.h"
#include "print/VQDocEdit.h"
#include "print/VQDocFormula.h"
#include "print/VQDocInput.h"
#include "print/VQDocLine.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheafLine.h"
#include "print/VQDocSheet.h"
#include "print/VQDocSignature.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The page starts out white, so whatever is black on it later was put there by the element under
// test.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; without the fill the black counts would depend on
    // leftover memory.
    image.fill(Qt::white);
    return image;
}

// The mask drops the top byte, which is 0xFF in an RGB32 image: black reads as 0xFF000000 and
// would never equal a plain 0.
bool isBlack(const QImage& image, int x, int y) { return (image.pixel(x, y) & 0xFFFFFF) == 0; }

// Counts exact black only, so a grey pixel at a smoothed edge adds nothing. Each comparison adds 0
// or 1.
int blackCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isBlack(image, x, y);
    return n;
}

TEST(DocKinds, ADoubleRuleIsTwoThinLinesFourApartAndADiagonalDoubleDrawsNothing)
{
    VQDocSheet sheet;
    // The rule runs along y = 20 in style 2, so its two lines are expected at 20 - 2 and 20 + 2,
    // with the middle row left white.
    VQDocLine rule(&sheet, 0, 2, 0, { 10, 20, 110, 20 });
    QImage image = blank(130, 40);
    {
        // The inner block destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter dc(&image);
        rule.PaintPage(dc);
    }
    for (int x = 10; x < 110; ++x) {
        ASSERT_TRUE(isBlack(image, x, 18)) << x;
        ASSERT_TRUE(isBlack(image, x, 22)) << x;
        ASSERT_FALSE(isBlack(image, x, 20)) << x;
    }
    EXPECT_FALSE(isBlack(image, 110, 18)) << "the last pixel is left out";
    // Two lines of 100 pixels each, x from 10 to 109. The exact total also shows that nothing was
    // drawn anywhere else on the page.
    EXPECT_EQ(blackCount(image), 200);

    // The style is still 2 and only the direction differs, so the blank page comes from the slant
    // and not from the style.
    VQDocLine diagonal(&sheet, 2, 2, 0, { 0, 0, 50, 30 });
    QImage empty = blank(60, 40);
    {
        QPainter dc(&empty);
        diagonal.PaintPage(dc);
    }
    EXPECT_EQ(blackCount(empty), 0);
}

TEST(DocKinds, ASignatureInsideADoubleBorderTakesStrokesOnlyWithinItsInset)
{
    VQDocSignature signature({ 100, 100, 200, 160 });
    signature.BorderStyle = 2;
    ASSERT_TRUE(signature.CreateCanvas());
    // The canvas has the size of the inner rectangle: 196 - 105 = 91 wide and 156 - 105 = 51 high.
    ASSERT_EQ(signature.Picture->Width, 91);
    ASSERT_EQ(signature.Picture->Height, 51);
    // Inner rectangle (105, 105)-(196, 156), right and bottom excluded.
    signature.DrawStroke({ 110, 110 }, { 196, 110 });
    // GetPixel counts from the element's corner, not from the inner rectangle: (20, 10) is sheet
    // point (120, 110), which lies on the stroke. A stroke with one end outside is dropped whole
    // rather than clipped, so even this point stays white.
    EXPECT_EQ(signature.Picture->GetPixel(20, 10) & 0xFFFFFF, 0xFFFFFFu) << "one pixel outside: nothing drawn";
    // 195 is the last column inside, so the same stroke made one pixel shorter is drawn.
    signature.DrawStroke({ 110, 110 }, { 195, 110 });
    EXPECT_EQ(signature.Picture->GetPixel(20, 10) & 0xFFFFFF, 0u);
    // Making the canvas again wipes it and keeps its size.
    ASSERT_TRUE(signature.CreateCanvas());
    EXPECT_EQ(signature.Picture->GetPixel(20, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(DocKinds, NumbersShowDecimalsOrFractions)
{
    struct Case {
        uint8_t mode;
        int decimals;
        double value;
        const char* text;
    };
    // Mode 1 gives decimals and mode 0 gives fractions. With no decimals the rest is cut off
    // towards zero, so -2.7 becomes -2. A fraction drops a whole part of zero, drops the fraction
    // when nothing is left over, and carries its sign once, in front: -1.25 is "-1 1/4".
    for (const Case& c : std::vector<Case> { { 1, 2, 3.14159, "3.14" }, { 1, 0, 3.14159, "3" }, { 1, 0, -2.7, "-2" },
             { 0, 0, 2.5, "2 1/2" }, { 0, 0, 0.75, "3/4" }, { 0, 0, -0.75, "-3/4" }, { 0, 0, -1.25, "-1 1/4" },
             { 0, 0, 4, "4" }, { 1, 1, 12.54, "12.5" } })
        EXPECT_EQ(NumberText(c.mode, c.decimals, c.value), QByteArray(c.text)) << c.value;

    VQDocSheet sheet;
    // The 3 is the number of decimals, which SetValueText fills up with zeros.
    VQDocNumber number(&sheet, 5, "", 0, 3, {});
    number.SetValueText("1.5");
    EXPECT_EQ(number.ValueText, QByteArray("1.500"));
    // Text that is not a number is stored as typed, and empty text stays empty instead of turning
    // into a zero.
    number.SetValueText("abc");
    EXPECT_EQ(number.ValueText, QByteArray("abc"));
    number.SetValueText("");
    EXPECT_TRUE(number.ValueText.isEmpty());
    // Decimals takes effect at the next SetValueText. 2.5 is an exact tie, which printf-style
    // rounding to even would turn into 2. NumberText differs here, as it cuts the decimals off.
    number.Decimals = 0;
    number.SetValueText("2.5");
    EXPECT_EQ(number.ValueText, QByteArray("3")) << "halves round away from zero";
}

TEST(DocKinds, EditTextsFollowTheFirstOne)
{
    VQDocSheet sheet;
    VQDocEdit edit(&sheet, 4, "", {});
    edit.SetTexts({ "a", "b", "c", "d", "e" });
    // SetText replaces the first text and leaves the other four alone, unless the new text is
    // empty: then all five are emptied together.
    edit.SetText("x");
    EXPECT_EQ(edit.GetTexts(), (std::array<QByteArray, 5> { "x", "b", "c", "d", "e" }));
    edit.SetText("");
    EXPECT_EQ(edit.GetTexts(), (std::array<QByteArray, 5> {}));
}

// Typing fills the first text only: every language shows it until the sheet
// holds a text of its own for that language.
TEST(DocKinds, ALanguageWithoutItsOwnTextShowsTheTypedOne)
{
    VQDocSheet sheet;
    VQDocEdit edit(&sheet, 4, "", {});
    edit.SetText("typed");
    for (int language = 0; language < 5; ++language)
        EXPECT_EQ(edit.TextOf(language), QByteArray("typed")) << language;
    // An empty entry counts as no text of its own, so language 2 falls back to the first text
    // while language 1 shows "own".
    edit.SetTexts({ "typed", "own", "", "", "" });
    EXPECT_EQ(edit.TextOf(1), QByteArray("own"));
    EXPECT_EQ(edit.TextOf(2), QByteArray("typed"));
    // Only 0 to 4 are languages. An index outside that range gives an empty text, not the
    // fallback.
    EXPECT_TRUE(edit.TextOf(5).isEmpty());
    EXPECT_TRUE(edit.TextOf(-1).isEmpty());
}

TEST(DocKinds, ChartLinesSplitEvenlyAndStopThreePixelsShortOfTheirNeighbours)
{
    VQDocSheet sheet;
    // Three rows and four columns share 400 by 90 pixels, so a column is 100 wide and a row 30
    // high. Line positions and cell rectangles count from the chart's own corner, not from the
    // sheet's.
    VQDocChart chart(&sheet, 4, dkNumber, 0, 0, 3, 4, { 100, 100, 500, 190 });
    EXPECT_EQ(chart.ColumnPos, (std::vector<int32_t> { 0, 100, 200, 300, 400 }));
    EXPECT_EQ(chart.RowPos, (std::vector<int32_t> { 0, 30, 60, 90 }));
    ASSERT_EQ(chart.Cells.size(), 12u);
    // Cells are stored row by row: index 5 is 1 * 4 + 1, that is row 1, column 1.
    EXPECT_EQ(chart.Cells[5]->Rect, (TDocRect { 100, 30, 200, 60 }));

    // The mark of column line 2 sits at (300, 115).
    chart.HandleCode = chart.HitHandle(300, 115);
    ASSERT_EQ(chart.HandleCode, hcSplitVertical);
    ASSERT_EQ(chart.DragLine, 2);
    chart.BeginTrack(300, 115);
    chart.Track(150, 115);
    EXPECT_EQ(chart.DragPos, 103);
    chart.Track(480, 115);
    EXPECT_EQ(chart.DragPos, 297);
    // The dragged position goes into ColumnPos here, and the cells beside the line get their new
    // widths.
    chart.EndTrack();
    chart.HandleCode = 0;
    EXPECT_EQ(chart.ColumnPos[2], 297);
    EXPECT_EQ(chart.Cells[1]->Rect, (TDocRect { 100, 0, 297, 30 }));

    // Resizing moves only the last boundaries.
    chart.HandleCode = hcBottomRight;
    chart.BeginTrack(500, 190);
    chart.Track(450, 220);
    chart.EndTrack();
    EXPECT_EQ(chart.ColumnPos, (std::vector<int32_t> { 0, 100, 297, 300, 350 }));
    EXPECT_EQ(chart.RowPos.back(), 120);

    // The current cell follows the last point inside.
    ASSERT_TRUE(chart.PtIn(250, 165));
    EXPECT_EQ(chart.CurrentColumn, 1);
    EXPECT_EQ(chart.CurrentRow, 2);
}

TEST(DocKinds, EvaluateReadsArithmeticAndReferencesAndRefusesTheRest)
{
    VQDocSheet sheet;
    // The counters must be reset before the elements are made, because the expressions below name
    // them by serial number: N1 to N3 and F1 to F3.
    ResetCounters();
    auto number = std::make_unique<VQDocNumber>(&sheet, 5, "", 0, 0, TDocRect {});  // N1
    number->ValueText = "4";
    sheet.Append(std::move(number));
    sheet.Append(std::make_unique<VQDocNumber>(&sheet, 5, "", 0, 0, TDocRect {}));  // N2, not filled in
    auto words = std::make_unique<VQDocNumber>(&sheet, 5, "", 0, 0, TDocRect {});  // N3, not a number
    words->ValueText = "ten";
    sheet.Append(std::move(words));
    auto f1 = std::make_unique<VQDocFormula>(&sheet, 5, "N1*2", "", 0, 0, TDocRect {});  // F1 = 8
    auto f2 = std::make_unique<VQDocFormula>(&sheet, 5, "F3+1", "", 0, 0, TDocRect {});  // F2, F3: a cycle
    auto f3 = std::make_unique<VQDocFormula>(&sheet, 5, "F2", "", 0, 0, TDocRect {});
    sheet.Append(std::move(f1));
    sheet.Append(std::move(f2));
    sheet.Append(std::move(f3));
    struct Case {
        const char* expression;
        bool ok;
        double value;
    };
    // Both texts would be valid expressions with the value 1. They are refused only for the depth
    // of their brackets and for their length of 1025 characters.
    const QByteArray deep = QByteArray(70, '(') + "1" + QByteArray(70, ')');
    const QByteArray longText = "1" + QByteArray(1024, ' ');
    for (const Case& c : std::vector<Case> { { "1+2*3", true, 7 }, { "(1+2)*3", true, 9 }, { "-2*-3", true, 6 },
             { "10/4", true, 2.5 }, { " 2 - 5 ", true, -3 }, { "N1", true, 4 }, { "F1+I2*I1.5", true, 11 }, { "N1*N2", true, 0 }, { "N2+3", true, 3 }, { "N3", false, 0 },
             { "4/0", false, 0 }, { "F2", false, 0 }, { "F99", false, 0 }, { "N1+", false, 0 }, { "abc", false, 0 },
             { "1)", false, 0 }, { deep.constData(), false, 0 }, { longText.constData(), false, 0 } }) {
        const TEvaluation r = Evaluate(&sheet, c.expression);
        EXPECT_EQ(r.Ok, c.ok) << c.expression;
        // Value is compared only for a success; nothing is expected of it after a failure.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(r.Value, c.value) << c.expression;
        }
    }
}

TEST(DocKinds, AFormulaThatCannotBeWorkedOutShowsAnErrorAndKeepsItsValue)
{
    VQDocSheet sheet;
    auto formula = std::make_unique<VQDocFormula>(&sheet, 5, "1/0", "", 0, 2, TDocRect { 0, 0, 100, 30 });
    formula->ValueText = "9.00";
    // The sheet takes ownership on the next line, so the test keeps a plain pointer to go on using
    // the formula.
    VQDocFormula* f = formula.get();
    sheet.Append(std::move(formula));
    QImage image = blank(100, 30);
    QPainter dc(&image);
    // Painting works the expression out and stores the result, so ValueText can change during a
    // paint. A failure must leave the last good value in place.
    f->PaintContent(&sheet, dc, 0, false, false, {});
    EXPECT_EQ(f->ValueText, QByteArray("9.00"));
    EXPECT_GT(blackCount(image), 0) << "#ERR is shown";
    // The serial is read from the formula because the counters were not reset in this test.
    f->Expression = "F" + QByteArray::number(f->Serial) + "+1";  // itself
    f->PaintContent(f, dc, 0, false, true, {});
    EXPECT_EQ(f->ValueText, QByteArray("9.00"));
    f->Expression = "1.5*3";
    f->PaintContent(&sheet, dc, 0, false, false, {});
    EXPECT_EQ(f->ValueText, QByteArray("4.50"));
}

TEST(DocKinds, AComputedTableWritesGradingFormulasFromTheBaseColumn)
{
    VQDocSheet sheet;
    ResetCounters();
    // Set after the reset, which would otherwise undo it.
    DocSerials.Formula = 6;
    // Row 0: names; row 1: base name, step, and formulas; base "M" is column 2.
    auto owned = std::make_unique<VQDocChart>(&sheet, 4, dkFormula, 1, 0, 2, 5, TDocRect { 0, 0, 500, 60 });
    VQDocChart& chart = *owned;
    sheet.Append(std::move(owned));
    const char* heads[] = { "Part", "Step", "M", "L", "XL" };
    for (int j = 0; j < 5; ++j) {
        // The new cell is built with the rectangle of the old one before the assignment destroys
        // that old cell.
        chart.Cells[size_t(j)] = std::make_unique<VQDocEdit>(&chart, 4, "", chart.Cells[size_t(j)]->Rect);
        static_cast<VQDocEdit&>(*chart.Cells[size_t(j)]).SetText(heads[j]);
    }
    chart.Cells[5] = std::make_unique<VQDocEdit>(&chart, 4, "", chart.Cells[5]->Rect);
    static_cast<VQDocEdit&>(*chart.Cells[5]).SetText("M");
    chart.Cells[6] = std::make_unique<VQDocNumber>(&chart, 5, "", 0, 1, chart.Cells[6]->Rect);
    static_cast<VQDocNumber&>(*chart.Cells[6]).ValueText = "1.5";
    // Cell 7 is row 1, column 2, under the head "M" that cell 5 names as the base. Its 10 is
    // entered by hand, so it must get no expression.
    auto& base = static_cast<VQDocFormula&>(*chart.Cells[7]);
    base.Serial = 7;
    base.ValueText = "10";
    chart.CurrentRow = 1;
    chart.CurrentColumn = 1;
    QImage image = blank(500, 60);
    QPainter dc(&image);
    // A single paint writes the expressions and works them out. XL is two columns right of M,
    // which gives F7+I2*I1.5, or 10 + 2 * 1.5 = 13; L is one step away.
    chart.PaintContent(&chart, dc, 0, false, false, {});
    EXPECT_EQ(static_cast<VQDocFormula&>(*chart.Cells[9]).Expression, QByteArray("F7+I2*I1.5"));
    EXPECT_EQ(static_cast<VQDocFormula&>(*chart.Cells[8]).Expression, QByteArray("F7+I1*I1.5"));
    EXPECT_TRUE(base.Expression.isEmpty());
    EXPECT_EQ(static_cast<VQDocFormula&>(*chart.Cells[9]).ValueText, QByteArray("13"));
}

TEST(DocKinds, ArrowHeadsAndTheEightPixelMinimum)
{
    TDocPoint a, b;
    // The head sits at the first point. Its corners lie 6 pixels along the shaft and 3 to either
    // side, so the horizontal arrow gives x = 106 and y = 97 and 103.
    ArrowHeadCorners({ 100, 100 }, { 200, 100 }, a, b);
    EXPECT_EQ(a, (TDocPoint { 106, 97 }));
    EXPECT_EQ(b, (TDocPoint { 106, 103 }));
    ArrowHeadCorners({ 100, 100 }, { 100, 50 }, a, b);
    EXPECT_EQ(a, (TDocPoint { 97, 94 }));
    EXPECT_EQ(b, (TDocPoint { 103, 94 }));

    VQDocSheet sheet;
    VQDocArrow arrow(&sheet, 0, { 100, 100, 200, 102 }, { 100, 100 }, { 200, 102 }, {}, 4, "", 0);
    arrow.HandleCode = arrow.HitHandle(201, 103);
    ASSERT_EQ(arrow.HandleCode, hcSecondPoint);
    arrow.BeginTrack(201, 103);
    arrow.Track(210, 101);
    arrow.EndTrack();
    EXPECT_EQ(arrow.Second, (TDocPoint { 210, 101 }));
    // The points span only 1 pixel in height, so the rectangle reaches 5 beyond them above and
    // below: 100 - 5 and 101 + 5. The width of 110 is enough and keeps the points' own x.
    EXPECT_EQ(arrow.Rect, (TDocRect { 100, 95, 210, 106 }));

    VQDocArrow vertical(&sheet, 4, { 100, 100, 110, 200 }, { 100, 100 }, { 100, 200 }, {}, 4, "", 0);
    vertical.HandleCode = hcFirstPoint;
    vertical.BeginTrack(100, 100);
    vertical.Track(130, 120);
    vertical.EndTrack();
    EXPECT_EQ(vertical.First, (TDocPoint { 100, 120 })) << "mode 4 moves its points up and down only";
}

TEST(DocKinds, InputSplitsStopAtTheirEdgesAndSheafLinePointsNeedACloseHit)
{
    VQDocSheet sheet;
    VQDocInput input(&sheet, 4, 1, 20, "Name", 1, 0, { 10, 10, 110, 70 });
    // The split lies 20 below the top edge, at y = 30, and its mark is in the middle of the width,
    // at x = 60.
    ASSERT_EQ(input.HitHandle(60, 30), hcSplitHorizontal);
    input.HandleCode = hcSplitHorizontal;
    input.BeginTrack(60, 30);
    input.Track(60, 500);
    input.EndTrack();
    // The split is held between 0 and the height of 60. At the lower limit the value part is left
    // with no height.
    EXPECT_EQ(input.Split, 60);
    EXPECT_EQ(input.Value->Rect, (TDocRect { 0, 60, 100, 60 }));
    // HandleCode still holds the split, so a second drag can start from where the line now is, 10
    // + 60.
    input.BeginTrack(60, 70);
    input.Track(60, -5);
    input.EndTrack();
    EXPECT_EQ(input.Split, 0);

    VQDocSheafLine line(&sheet, 0, 0, { 50, 50 }, { 90, 90 }, { 50, 50, 90, 90 });
    // The window of an end point runs from 1 before to 2 after it, narrower than that of a box. At
    // 48 the point is also outside the rectangle and hits nothing; at 53 it is inside and moves
    // the whole line.
    EXPECT_EQ(line.HitHandle(49, 50), hcFirstPoint);
    EXPECT_EQ(line.HitHandle(48, 50), hcNone);
    EXPECT_EQ(line.HitHandle(52, 52), hcFirstPoint);
    EXPECT_EQ(line.HitHandle(53, 53), hcMove);
}

} // namespace
