/*
 * Checks how the scratch, stitch and stipple settings are read from and written to ini files. Each
 * test works in a scratch directory of its own: it reads a file that does not exist to see the
 * defaults, or writes one and compares the record read back. Numbers outside a range are expected
 * at its nearest limit, while kinds and types outside their set fall back to a default. The round
 * trips write a record and read it again through the same pair of functions. One further test
 * covers the text of the stipple angle box, which refuses values that the file reader would limit.
 */
#include "effects/ScratchSettings.h"
#include "effects/StippleSettings.h"
#include "effects/StitchSettings.h"
#include "support/TestSupport.h"

#include "platform/IniFile.h"

#include <gtest/gtest.h>

using lumora::test::ScratchDir;
using lumora::test::readFile;
using lumora::test::writeFile;

TEST(ScratchSettingsTest, MissingFileGivesTheDefaultsAndHostileValuesAreHeld)
{
    ScratchDir dir;
    const TScratchSettings none = ReadScratchSettings(dir.file("missing.ini"));
    EXPECT_EQ(none.Angle, 0);
    EXPECT_EQ(none.Density, 3);
    EXPECT_EQ(none.Length, 3);
    EXPECT_EQ(none.Width, 3);

    struct Case {
        const char* text;
        double angle;
        int density, length, width;
    };
    // The cases fix the ranges: angle 0 to 179, density 1 to 5, length 0 to 50 and width 1 to 30.
    // Text that is no number, as in Width=x, gives the default of 3 and not the lower limit of 1.
    const Case cases[] = {
        { "Angle=200\nDensity=9\nLength=51\nWidth=31\n", 179, 5, 50, 30 },
        { "Angle=-1\nDensity=0\nLength=0\nWidth=0\n", 0, 1, 0, 1 },
        { "Angle=-2147483648\nDensity=2147483647\nLength=-7\nWidth=x\n", 0, 5, 0, 3 },
        { "Angle=45\nDensity=2\nLength=20\nWidth=7\n", 45, 2, 20, 7 },
    };
    for (const Case& c : cases) {
        const QString file = dir.file("Scratch.ini");
        writeFile(file, QByteArray("[Value]\n") + c.text);
        const TScratchSettings s = ReadScratchSettings(file);
        EXPECT_EQ(s.Angle, c.angle) << c.text;
        EXPECT_EQ(s.Density, c.density) << c.text;
        EXPECT_EQ(s.Length, c.length) << c.text;
        EXPECT_EQ(s.Width, c.width) << c.text;
    }
}

TEST(ScratchSettingsTest, WrittenValuesComeBack)
{
    ScratchDir dir;
    const QString file = dir.file("Scratch.ini");
    // All four values lie inside their ranges and differ from the defaults 0, 3, 3, 3, so a value
    // lost on the way would show up as its default.
    ASSERT_TRUE(WriteScratchSettings(file, TScratchSettings { 30, 5, 20, 4 }));
    const TScratchSettings s = ReadScratchSettings(file);
    EXPECT_EQ(s.Angle, 30);
    EXPECT_EQ(s.Density, 5);
    EXPECT_EQ(s.Length, 20);
    EXPECT_EQ(s.Width, 4);
}

TEST(StitchSettingsTest, WithoutAFileLinesOneAndThreeAreKindFiveAndOnlyLineTwoStoresItsPair)
{
    ScratchDir dir;
    const QString file = dir.file("Stitch.ini");
    const TStitchSettings s = ReadStitchSettings(file);
    EXPECT_EQ(s.Line[0].kind, 5);
    EXPECT_EQ(s.Line[1].kind, 0);
    EXPECT_EQ(s.Line[2].kind, 5);
    // Current() gives the pair that belongs to the line's own kind, here kind 0. The pairs of the
    // other kinds stay available through pair[].
    EXPECT_EQ(s.Line[1].Current(), (TStitchPair { 3, 1 }));
    EXPECT_EQ(s.Line[1].pair[1], (TStitchPair { 3, 3 }));
    EXPECT_EQ(s.SpaceFirst, 2);
    EXPECT_EQ(s.SpaceSecond, 2);
    EXPECT_EQ(s.DrawTypeFirst, 0);
    EXPECT_EQ(s.DrawTypeSecond, 0);

    ASSERT_TRUE(WriteStitchSettings(file, s));
    const platform::TIniFile ini(file);
    // Only the line of kind 0 has a pair to store. The two lines of kind 5 leave no Dot or Gap
    // keys, so the section holds exactly these two.
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Value")), (QStringList { QStringLiteral("Dot[1]"), QStringLiteral("Gap[1]") }));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Value"), QStringLiteral("Dot[1]"), -1), 3);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Value"), QStringLiteral("Gap[1]"), -1), 1);
    // The keys count differently: Line3 in the Kind section is one-based and means Line[2], while
    // Dot[1] is zero-based and means Line[1]. The fallback of -1 makes a missing key fail the
    // check.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Kind"), QStringLiteral("Line3"), -1), 5);
}

TEST(StitchSettingsTest, FileValuesAreReadIntoTheCurrentKindAndHeldToTheirRanges)
{
    struct Case {
        const char* text;
        int kind0;
        TStitchPair pair0;
        int space;
    };
    // Dots are held to at least 1, gaps to at most 99 and spaces to 0 to 99. A line that ends up
    // as kind 5 reports the pair { 0, 0 } even when the file has a Dot[0] for it.
    const Case cases[] = {
        // A missing gap takes its kind's default: 3 for kind 2, 1 for kind 3.
        { "[Kind]\nLine1=2\n[Value]\nDot[0]=7\n", 2, { 7, 3 }, 2 },
        { "[Kind]\nLine1=3\n[Value]\nDot[0]=7\n", 3, { 7, 1 }, 2 },
        // Kinds outside 0..5 give the line's default kind.
        { "[Kind]\nLine1=-1\n[Value]\nDot[0]=7\n", 5, { 0, 0 }, 2 },
        { "[Kind]\nLine1=6\n", 5, { 0, 0 }, 2 },
        // Dots, gaps and spaces held to their ranges.
        { "[Kind]\nLine1=1\n[Value]\nDot[0]=0\nGap[0]=150\n[Space]\nFirst=-4\n", 1, { 1, 99 }, 0 },
        { "[Kind]\nLine1=0\n[Value]\nDot[0]=-2147483648\nGap[0]=2147483647\n[Space]\nFirst=150\n", 0, { 1, 99 },
            99 },
    };
    for (const Case& c : cases) {
        // A new directory for each case, so no file from the case before can be read.
        ScratchDir dir;
        const QString file = dir.file("Stitch.ini");
        writeFile(file, c.text);
        const TStitchSettings s = ReadStitchSettings(file);
        EXPECT_EQ(s.Line[0].kind, c.kind0) << c.text;
        EXPECT_EQ(s.Line[0].Current(), c.pair0) << c.text;
        EXPECT_EQ(s.SpaceFirst, c.space) << c.text;
        // The other kinds keep their defaults.
        EXPECT_EQ(s.Line[0].pair[(c.kind0 + 1) % 4], TStitchLine::DefaultPair((c.kind0 + 1) % 4)) << c.text;
    }
}

TEST(StippleSettingsTest, DefaultsAndHostileValues)
{
    ScratchDir dir;
    const TStippleSettings d = ReadStippleSettings(dir.file("none.ini"));
    EXPECT_EQ(d.Type, stLine);
    EXPECT_EQ(d.SizeMax, 10);
    EXPECT_EQ(d.SizeMin, 1);
    EXPECT_EQ(d.GapHorz, 20);
    EXPECT_EQ(d.GapVert, 20);
    EXPECT_EQ(d.Degree, 0);

    const QString file = dir.file("Stipple.ini");
    // The smallest size is limited after the largest: 500 becomes 100, and 700 is then held to
    // that 100. The nan needs a rule of its own, because comparisons with NaN are false and a
    // plain range check would let it through.
    writeFile(file, "[SizeMax]\ns_max=500\n[SizeMin]\ns_min=700\n[GabHor]\ng_hor=0\n[GabVer]\ng_ver=100000\n"
                    "[Type]\ntyp=-1\n[Degree]\ndeg=nan\n");
    const TStippleSettings h = ReadStippleSettings(file);
    EXPECT_EQ(h.SizeMax, 100);
    EXPECT_EQ(h.SizeMin, 100) << "never above the largest";
    EXPECT_EQ(h.GapHorz, 1);
    EXPECT_EQ(h.GapVert, 999);
    EXPECT_EQ(h.Type, stLine);
    EXPECT_EQ(h.Degree, 0);

    // Type 4 lies above the known types and falls back to the line type, just as -1 does. A
    // smallest size of 0 is raised to 1.
    writeFile(file, "[Type]\ntyp=4\n[SizeMin]\ns_min=0\n");
    EXPECT_EQ(ReadStippleSettings(file).Type, stLine);
    EXPECT_EQ(ReadStippleSettings(file).SizeMin, 1);

    // The angle is held to the angle box's range.
    const std::pair<const char*, double> angles[] = { { "1e9", 360 }, { "-1e9", -360 }, { "361", 360 },
        { "-45", -45 }, { "360", 360 } };
    for (const auto& [text, degree] : angles) {
        writeFile(file, QByteArray("[Degree]\ndeg=") + text + "\n");
        EXPECT_EQ(ReadStippleSettings(file).Degree, degree) << text;
    }
}

TEST(StippleSettingsTest, TheAngleBoxTakesWholeNumbersWithinAFullTurn)
{
    struct Case {
        const char* text;
        bool taken;
        int degrees;
    };
    // Unlike the file reader, which turns 361 into 360, the box refuses 400 outright. Fractions, a
    // lone minus sign, empty text and trailing letters are refused as well.
    const Case cases[] = { { "0", true, 0 }, { "-90", true, -90 }, { "360", true, 360 }, { "-360", true, -360 },
        { "400", false, 0 }, { "22.5", false, 0 }, { "-", false, 0 }, { "", false, 0 }, { "4x", false, 0 } };
    for (const Case& c : cases) {
        // Starts outside the accepted range, so a call that reports success without storing a
        // number fails the check below.
        int32_t degrees = 12345;
        EXPECT_EQ(StippleAngleOf(QString::fromLatin1(c.text), degrees), c.taken) << c.text;
        if (c.taken) {
            EXPECT_EQ(degrees, c.degrees) << c.text;
        }
    }
}

TEST(StippleSettingsTest, WrittenSettingsComeBack)
{
    ScratchDir dir;
    const QString file = dir.file("Stipple.ini");
    // Each field gets a value that differs from its default and lies within its range, and SizeMin
    // stays below SizeMax. The reader therefore has nothing to adjust, and any difference comes
    // from the writing or the reading itself.
    TStippleSettings s;
    s.Type = stCircle;
    s.SizeMax = 40;
    s.SizeMin = 8;
    s.GapHorz = 120;
    s.GapVert = 80;
    s.Degree = 270;
    ASSERT_TRUE(WriteStippleSettings(file, s));
    const TStippleSettings r = ReadStippleSettings(file);
    EXPECT_EQ(r.Type, stCircle);
    EXPECT_EQ(r.SizeMax, 40);
    EXPECT_EQ(r.SizeMin, 8);
    EXPECT_EQ(r.GapHorz, 120);
    EXPECT_EQ(r.GapVert, 80);
    EXPECT_EQ(r.Degree, 270);
    EXPECT_FALSE(readFile(file).isEmpty());
}
