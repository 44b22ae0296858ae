// "Draw.ini" and the typed sizes of the draw tool.
#include "pens/DrawSettings.h"

#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT returns without a value and cannot stand in a function that returns a
// QString. If the file does not open, the failure is recorded and the text is empty.
QString readText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// Replaces the whole file, so a shorter text leaves no tail of an earlier one. A failed ASSERT
// leaves this helper only; the calling test runs on.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

TEST(DrawSettings, MissingFileGivesTheDefaults)
{
    lumora::test::ScratchDir dir;
    DrawSettings settings;
    // Values other than the defaults go in first, to show that a failed load resets the object and
    // does not just leave it alone.
    settings.Function = dfOutline;
    settings.Fill = 1;
    settings.Dots[2] = DotSetting { 1, 9, 9 };
    EXPECT_FALSE(settings.LoadSettings(dir.file(QStringLiteral("Draw.ini"))));
    EXPECT_EQ(settings, DrawSettings {});
    // The comparison with DrawSettings {} would still hold if the defaults themselves changed, so
    // their values are pinned one by one.
    EXPECT_EQ(settings.Function, dfLine);
    for (const DotSetting& dot : settings.Dots)
        EXPECT_EQ(dot, (DotSetting { 0, 3, 1 }));
    EXPECT_EQ(settings.LineTypeLine, ContinuousLine);
    EXPECT_EQ(settings.LineTypeCurve, ContinuousLine);
    EXPECT_EQ(settings.CurveInputMode, 0);
    EXPECT_EQ(settings.Fill, 0);
}

TEST(DrawSettings, SavedFileHoldsSectionsAndKeysInOrderAndReadsBack)
{
    lumora::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Draw.ini"));
    DrawSettings settings;
    settings.Function = dfCircle;
    // Gives each function its own numbers, so a swapped key or index shows: code 3 is written as
    // DS3=1, Dot3=13 and Gap3=23.
    for (int code = 0; code < DrawFunctionCount; ++code)
        settings.Dots[size_t(code)] = DotSetting { code % 2, 10 + code, 20 + code };
    settings.LineTypeLine = SeparateLine;
    settings.LineTypeCurve = SeparateLine;
    settings.CurveInputMode = 1;
    settings.Fill = 1;
    ASSERT_TRUE(settings.SaveSettings(path));

    // Accepts either line ending and drops blank lines, so what counts is the sections, the keys
    // and their order.
    QStringList lines = readText(path).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    QStringList expected { QStringLiteral("[Draw]"), QStringLiteral("Type=3"), QStringLiteral("[LineType]") };
    for (int code = 0; code < DrawFunctionCount; ++code) {
        expected << QStringLiteral("DS%1=%2").arg(code).arg(code % 2);
        expected << QStringLiteral("Dot%1=%2").arg(code).arg(10 + code);
        expected << QStringLiteral("Gap%1=%2").arg(code).arg(20 + code);
    }
    expected << QStringLiteral("[Line]") << QStringLiteral("Type=0") << QStringLiteral("[Curve]")
             << QStringLiteral("Type=0") << QStringLiteral("Input=1") << QStringLiteral("[Fill]")
             << QStringLiteral("Ok=1");
    EXPECT_EQ(lines, expected);

    // Loads into a fresh object, so each value must come from the file and not from the settings
    // that were saved.
    DrawSettings back;
    ASSERT_TRUE(back.LoadSettings(path));
    EXPECT_EQ(back, settings);
}

TEST(DrawSettings, FunctionOutsideTheCodesReadsAsLine)
{
    lumora::test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Draw.ini"));
    // Codes from 0 to 6 are taken as stored. Numbers on either side of that range, and text that
    // is no number, fall back to dfLine.
    const struct {
        const char* stored;
        int32_t function;
    } cases[] = { { "6", dfOutline }, { "0", dfLine }, { "7", dfLine }, { "-1", dfLine }, { "2147483647", dfLine },
        { "abc", dfLine }, { "5", dfCurve } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The Dot4 key comes after the bad Type, which shows that falling back to dfLine does not
        // stop the rest from being read.
        writeText(path, QStringLiteral("[Draw]\nType=%1\n[LineType]\nDot4=8\n").arg(QString::fromLatin1(c.stored)));
        DrawSettings settings;
        settings.LoadSettings(path);
        EXPECT_EQ(settings.Function, c.function);
        EXPECT_EQ(settings.Dots[4].Length, 8);
        // The file has no Gap4, so the gap keeps its default of 1 beside the length that was read.
        EXPECT_EQ(settings.Dots[4].Gap, 1);
    }
}

// ---- typed sizes ----------------------------------------------------------------

namespace {

// The state ApplyTypedSize waits for: a size has been typed and not yet used.
TypedSizes typed()
{
    TypedSizes sizes;
    sizes.SizeTyped = true;
    sizes.SizeApplied = false;
    return sizes;
}

} // namespace

// One typed input and the sizes it must leave. For squares and circles only first is checked. Dpi
// is 0 in the dots rows, so a size in dots must not depend on it.
struct ShapeCase {
    const char* name;
    int32_t function;
    uint8_t unit;
    int32_t dpi;
    int32_t pen;
    double v1, v2;
    int32_t first, second;  // stored sizes (previous value 77 where kept)
};

TEST(DrawTypedSize, ShapeSizesByUnitThresholdAndZeroTest)
{
    // Inches are multiplied by the dpi: 0.1 * 150 = 15. Centimetres go through inches: 1.0 * 100 /
    // 2.54 = 39.37, stored as 39. For a rectangle in inches 0.001 keeps the old size and only a
    // plain 0 stores 0, while in dots 0.4 stores 0 through its integer part. A circle of 10.5
    // passes the test against pen 10 and is stored as 10.
    const ShapeCase cases[] = {
        // name                                fn           unit      dpi  pen  v1     v2    first second
        { "rect inch 0.05 keeps (8 not above 10)", dfRectangle, UnitInch, 150, 10, 0.05, 0.1, 77, 15 },
        { "rect inch 0 stores 0", dfRectangle, UnitInch, 150, 10, 0.0, 0.001, 0, 77 },
        { "rect dots under pen keeps", dfRectangle, UnitDots, 0, 10, 9.9, 0.4, 77, 0 },
        { "rect dots takes the integer part", dfRectangle, UnitDots, 0, 10, 25.9, 11, 25, 11 },
        { "rect bounded by width and height", dfRectangle, UnitDots, 0, 1, 5000, 5000, 300, 200 },
        { "square inch 0.05 stores 0", dfSquare, UnitInch, 150, 10, 0.05, 0, 0, 0 },
        { "square cm", dfSquare, UnitCm, 100, 5, 1.0, 0, 39, 0 },
        { "square bounded by width then height", dfSquare, UnitDots, 0, 5, 250, 0, 200, 0 },
        { "ellipse threshold is half the pen", dfEllipse, UnitDots, 0, 10, 6, 5, 6, 77 },
        { "ellipse zero test on the integer part", dfEllipse, UnitDots, 0, 10, 0.7, 3, 0, 77 },
        { "ellipse bounded by the diagonal", dfEllipse, UnitDots, 0, 1, 900, 100, 360, 100 },
        { "circle dots keeps the fraction for the test", dfCircle, UnitDots, 0, 10, 10.5, 0, 10, 0 },
        { "circle at the pen size keeps", dfCircle, UnitDots, 0, 10, 10, 0, 77, 0 },
        { "circle 0 stores 0", dfCircle, UnitDots, 0, 10, 0, 0, 0, 0 },
        { "circle bounded by half the diagonal", dfCircle, UnitDots, 0, 1, 1000, 0, 180, 0 },
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TypedSizes sizes = typed();
        // 77 is no result of the table's inputs, so finding it afterwards means the stored size
        // was kept.
        sizes.RectangleSizes = { 77, 77 };
        sizes.SquareSide = 77;
        sizes.EllipseSizes = { 77, 77 };
        sizes.CircleSize = 77;
        TypedSizeInput in;
        in.Function = c.function;
        in.Unit = c.unit;
        in.Dpi = c.dpi;
        in.PenSize = c.pen;
        // These bound the sizes: a square of 250 becomes 200, the smaller side, an ellipse axis of
        // 900 becomes 360, the diagonal, and a circle of 1000 becomes 180, half of it.
        in.Width = 300;
        in.Height = 200;  // diagonal 360.55
        in.Length1 = c.v1;
        in.Length2 = c.v2;
        ApplyTypedSize(sizes, in);
        // The typed size counts as used even when it was too small and the old one was kept.
        EXPECT_TRUE(sizes.SizeApplied);
        switch (c.function) {
        case dfRectangle:
            EXPECT_EQ(sizes.RectangleSizes[0], c.first);
            EXPECT_EQ(sizes.RectangleSizes[1], c.second);
            // A rectangle has two lengths of its own, so nothing is put in place of the second.
            EXPECT_FALSE(sizes.Length2Shown);
            break;
        case dfSquare:
            EXPECT_EQ(sizes.SquareSide, c.first);
            ASSERT_TRUE(sizes.Length2Shown);
            // The second length repeats the first as typed, before bounding or conversion: the
            // square typed as 250 shows 250 although 200 is stored.
            EXPECT_EQ(*sizes.Length2Shown, c.v1);
            break;
        case dfEllipse:
            EXPECT_EQ(sizes.EllipseSizes[0], c.first);
            EXPECT_EQ(sizes.EllipseSizes[1], c.second);
            break;
        case dfCircle:
            EXPECT_EQ(sizes.CircleSize, c.first);
            ASSERT_TRUE(sizes.Length2Shown);
            break;
        }
    }
}

TEST(DrawTypedSize, AppliedOnlyOnceAndNotForCurveOrOutline)
{
    TypedSizeInput in;
    in.Function = dfSquare;
    in.PenSize = 1;
    in.Width = in.Height = 100;
    in.Length1 = 50;
    TypedSizes sizes = typed();
    ApplyTypedSize(sizes, in);
    EXPECT_EQ(sizes.SquareSide, 50);
    // SizeApplied is set by the first call, so a new length has no effect until that flag is
    // cleared.
    in.Length1 = 60;
    ApplyTypedSize(sizes, in);
    EXPECT_EQ(sizes.SquareSide, 50) << "already applied";

    // These two functions take no typed size, and the flag must stay false for them.
    for (const int32_t function : { dfCurve, dfOutline }) {
        TypedSizes other = typed();
        in.Function = function;
        ApplyTypedSize(other, in);
        EXPECT_FALSE(other.SizeApplied);
    }
}

TEST(DrawTypedSize, LineAngleAndLength)
{
    // The results are the remainder by 90 with the sign kept, cut to a whole number: 135 gives 45,
    // -100 gives -10, 90 gives 0 and -45.7 gives -45.
    const struct {
        double angle;
        int32_t stored;
    } angles[] = { { 135, 45 }, { -100, -10 }, { 89.9, 89 }, { 90, 0 }, { 45.7, 45 }, { -45.7, -45 } };
    for (const auto& a : angles) {
        TypedSizes sizes;
        // Angle and length each have a state of their own: 1 is typed, 2 is applied. SizeTyped is
        // not needed for them.
        sizes.AngleTyped = 1;
        TypedSizeInput in;
        in.Angle = a.angle;
        ApplyTypedSize(sizes, in);
        EXPECT_EQ(sizes.Angle, a.stored) << a.angle;
        EXPECT_EQ(sizes.AngleTyped, 2);
    }

    // The pen size is taken off the length in dots: 30 - 5 = 25, and 1.5 * 100 - 5 = 145. A length
    // of 3 would fall below zero, so its state goes back to 0. The bound is the diagonal of 300 by
    // 400, and the result is the full 500, not 495.
    const struct {
        uint8_t unit;
        int32_t dpi;
        double v;
        int32_t typedState;
        double length;
    } lengths[] = {
        { UnitDots, 0, 30, 2, 25.0 },
        { UnitInch, 100, 1.5, 2, 145.0 },
        { UnitCm, 254, 2.54, 2, 254 * 2.54 * InchPerCm - 5 },
        { UnitDots, 0, 3, 0, 0.0 },  // shorter than the pen: invalid
        { UnitDots, 0, 1e9, 2, 500.0 },  // bounded by the diagonal
    };
    for (const auto& l : lengths) {
        TypedSizes sizes;
        sizes.LengthTyped = 1;
        TypedSizeInput in;
        in.Unit = l.unit;
        in.Dpi = l.dpi;
        in.PenSize = 5;
        in.Width = 300;
        in.Height = 400;
        in.Length1 = l.v;
        ApplyTypedSize(sizes, in);
        EXPECT_EQ(sizes.LengthTyped, l.typedState) << l.v;
        // A refused length leaves no value worth comparing, so only applied ones are checked.
        if (l.typedState == 2) {
            EXPECT_DOUBLE_EQ(sizes.LineLength, l.length) << l.v;
        }
    }
}

TEST(DrawTypedSize, AbsurdValuesSaturate)
{
    TypedSizeInput in;
    in.Function = dfRectangle;
    in.PenSize = 1;
    in.Width = in.Height = 100;
    // Far beyond int32_t, where a plain cast from double is undefined. The value has to saturate
    // first and is then bounded by the width of 100.
    in.Length1 = 1e300;
    in.Length2 = std::nan("");
    TypedSizes sizes = typed();
    sizes.RectangleSizes = { 7, 7 };
    ApplyTypedSize(sizes, in);
    EXPECT_EQ(sizes.RectangleSizes[0], 100);
    // NaN is neither above the pen size nor zero, so the old size stays.
    EXPECT_EQ(sizes.RectangleSizes[1], 7);
    EXPECT_EQ(TruncToInt32(-1e300), INT32_MIN);
    // Cuts toward zero; rounding down would give -3.
    EXPECT_EQ(TruncToInt32(-2.9), -2);
}
