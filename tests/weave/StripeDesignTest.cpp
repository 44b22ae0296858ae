// The stripe designer's edits without its window: unit conversions, typed
// cells, the method cycle, placeholders, Make Same, the settings file, and
// the angle box of the window.
#include "colour/Palette.h"
#include "platform/IniFile.h"
#include "weave/StripeDesign.h"
#include "weave/Stripe_F.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(StripeConversionTest, UnitRowsAtTheirRounding)
{
    struct Row {
        float value;
        int unit, dpi;
        int16_t pixels;
    };
    const Row rows[] = {
        { 1.0f, suCm, 160, 63 },  // 62.99 rounds up
        { 2.54f, suCm, 100, 100 },
        { 0.5f, suInch, 160, 80 },
        { 0.499f, suInch, 100, 50 },  // 49.9 rounds
        { 12.9f, suDot, 160, 12 },  // dots are truncated
    };
    for (const Row& r : rows) {
        TStripeItem s;
        ASSERT_TRUE(SetStripeLength(s, r.value, r.unit, r.dpi));
        EXPECT_EQ(s.Length, r.pixels) << r.value << " in unit " << r.unit;
    }
    EXPECT_EQ(OneCentimetre(160), 63);
    TStripeItem s = DefaultStripe(160);
    // The inches are 1 / 2.54 and not derived from the rounded pixels, which would give 63 / 160 =
    // 0.39375.
    EXPECT_FLOAT_EQ(s.Inches, 0.39370078f);
    EXPECT_FLOAT_EQ(s.Centimetres, 1.0f);
    // Lengths are 16-bit, so 40000 dots do not fit. A refused length leaves the stripe as it was.
    EXPECT_FALSE(SetStripeLength(s, 40000, suDot, 160)) << "longer than a stripe can be";
    EXPECT_EQ(s.Length, 63);
}

// A stripe design at 160 dpi in centimetres with no window behind it. The design only points to
// the palette, which is declared first and so outlives it.
class StripeDesignTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        palette.SetRGB(9, 200, 10, 10);
        palette.SetUseColor(12);
        design.Palette = &palette;
        design.Dpi = 160;
        design.Unit = suCm;
        design.SavedUseColor = 12;
    }
    // Colours a cell as a click would. Rows count from 1 while the lists count from 0, and
    // colouring the row just past the end appends a stripe of one centimetre.
    void colour(int list, int row, int index)
    {
        design.CurrentIndex = index;
        design.ColourCell(list, row);
    }
    TPalette palette;
    TStripeDesign design;
};

TEST_F(StripeDesignTest, TypedCellsTakeDefaultsOrRefuse)
{
    colour(StripeWarp, 1, 9);
    ASSERT_EQ(design.Lists[StripeWarp].size(), 1u);
    EXPECT_EQ(design.Lists[StripeWarp][0].ColorIndex, 9);
    // The colour is copied from palette entry 9, (200, 10, 10), into the stripe beside its index.
    EXPECT_EQ(design.Lists[StripeWarp][0].Blue, 10);
    EXPECT_EQ(design.CellValue(StripeWarp, 1, TStripeDesign::ColLength), QStringLiteral("1.00"));
    using E = TCellEdit;
    struct Row {
        const char* text;
        int column;
        TCellEdit edit;
        int16_t length, repetition;
    };
    // The rows run in order on one stripe, so each expects what earlier ones left: 2 cm gives 126
    // pixels, the following 0 brings back 63, and refused texts keep that. A repeat of 0 is taken
    // as 1.
    const Row rows[] = {
        { "2", TStripeDesign::ColLength, E::Applied, 126, 1 },
        { "0", TStripeDesign::ColLength, E::Applied, 63, 1 },  // alone: one centimetre
        { "-2", TStripeDesign::ColLength, E::Refused, 63, 1 },
        { ".", TStripeDesign::ColLength, E::Refused, 63, 1 },
        { "9999", TStripeDesign::ColLength, E::Refused, 63, 1 },  // beyond 32767 dots
        { "", TStripeDesign::ColRepeat, E::Unchanged, 63, 1 },
        { "1.5", TStripeDesign::ColRepeat, E::Refused, 63, 1 },  // the repeat is an integer
        { "99999", TStripeDesign::ColRepeat, E::Refused, 63, 1 },
        { "0", TStripeDesign::ColRepeat, E::Applied, 63, 1 },
        { "4", TStripeDesign::ColRepeat, E::Applied, 63, 4 },
        { "32767", TStripeDesign::ColRepeat, E::Applied, 63, 32767 },
    };
    for (const Row& r : rows) {
        EXPECT_EQ(design.SetCellValue(StripeWarp, 1, r.column, QString::fromLatin1(r.text)), r.edit) << r.text;
        EXPECT_EQ(design.Lists[StripeWarp][0].Length, r.length) << r.text;
        EXPECT_EQ(design.Lists[StripeWarp][0].Repetition, r.repetition) << r.text;
    }
    // With a second stripe present, a typed 0 is kept for it, as the first still has length.
    colour(StripeWarp, 2, 9);
    ASSERT_EQ(design.SetCellValue(StripeWarp, 2, TStripeDesign::ColLength, QStringLiteral("0")), E::Applied);
    EXPECT_EQ(design.Lists[StripeWarp][1].Length, 0) << "0 stays when another stripe has length";
}

// Lengths typed in centimetres add up in the laid length as the grid shows
// them, though each is laid as a whole number of pixels.
TEST_F(StripeDesignTest, TypedLengthsAddUpInTheShownTotal)
{
    // At 72 dpi half a centimetre is 14.17 pixels and is laid as 14. Nine such stripes make 126
    // pixels, which converted back would read about 4.45 cm, not the 4.50 typed.
    design.Dpi = 72;
    for (int row = 1; row <= 9; ++row) {
        colour(StripeWarp, row, 9);
        ASSERT_EQ(design.SetCellValue(StripeWarp, row, TStripeDesign::ColLength, QStringLiteral("0.5")),
            TCellEdit::Applied);
        EXPECT_EQ(design.CellValue(StripeWarp, row, TStripeDesign::ColLength), QStringLiteral("0.50"));
    }
    // Laying the stripes fills the total that StripeLength and LengthText give below, so it has to
    // come first.
    ASSERT_EQ(design.MakeStripeImage(true), 0);
    EXPECT_EQ(design.StripeLength[StripeWarp], 9 * 14) << "each laid as 14 pixels at 72 dpi";
    EXPECT_EQ(design.LengthText(StripeWarp, QStringLiteral("Cm")), QStringLiteral("4.50 Cm"));
    // Only the shown unit changes. The inches come from the typed lengths, 4.5 / 2.54 = 1.77,
    // where 126 pixels would give 1.75.
    design.Unit = suInch;
    EXPECT_EQ(design.LengthText(StripeWarp, QStringLiteral("Inch")), QStringLiteral("1.77 Inch"));
    design.Unit = suDot;
    EXPECT_EQ(design.LengthText(StripeWarp, QStringLiteral("Dot")), QStringLiteral("126 Dot"));
}

// The methods a stripe steps through depend on the stripe before it: Normal and Reverse after a
// Normal one, Reverse and Center after a Reverse one.
TEST_F(StripeDesignTest, MethodCyclesUnderNormalAndReverse)
{
    for (int row = 1; row <= 3; ++row)
        colour(StripeWarp, row, 9);
    // The vector second collects the steps of row 2 and first those of row 3. Row 2 takes an odd
    // number of steps and so ends on Reverse, which the loop for row 3 depends on.
    std::vector<int> first, second;
    for (int i = 0; i < 3; ++i) {
        design.StepMethod(StripeWarp, 2);
        second.push_back(design.Lists[StripeWarp][1].Method);
    }
    EXPECT_EQ(second, (std::vector<int> { smReverse, smNormal, smReverse })) << "under a Normal stripe";
    for (int i = 0; i < 3; ++i) {
        design.StepMethod(StripeWarp, 3);
        first.push_back(design.Lists[StripeWarp][2].Method);
    }
    EXPECT_EQ(first, (std::vector<int> { smReverse, smCenter, smReverse })) << "under a Reverse stripe";
}

TEST_F(StripeDesignTest, PlaceholdersMakeSameAndDeleteAll)
{
    colour(StripeWarp, 1, 9);
    colour(StripeWarp, 2, 10);
    // The placeholder pushes the old second stripe to row 3. The list now has three rows, but only
    // two have length.
    ASSERT_TRUE(design.InsertPlaceholder(StripeWarp, 2));
    EXPECT_FALSE(design.AllComplete());
    EXPECT_EQ(design.MakeStripeImage(true), 0);
    EXPECT_EQ(design.StripeLength[StripeWarp], 2 * 63) << "a placeholder lays nothing";
    // A placeholder takes no typed length until it has been given a colour.
    EXPECT_EQ(design.SetCellValue(StripeWarp, 2, TStripeDesign::ColLength, QStringLiteral("3")), TCellEdit::Unchanged);
    colour(StripeWarp, 2, 11);
    EXPECT_TRUE(design.AllComplete()) << "colouring the placeholder completes the list";
    EXPECT_EQ(design.Lists[StripeWarp][1].Length, 63);
    // Inserting needs an existing row; row 4, just past the three stripes, is refused, although
    // colouring that row would append.
    EXPECT_FALSE(design.InsertPlaceholder(StripeWarp, 4)) << "beyond the list";

    // One default stripe against three in the warp, so the lists are equal only if the weft is
    // replaced as a whole.
    design.Lists[StripeWeft] = { DefaultStripe(160) };
    design.MakeSame();
    EXPECT_EQ(design.Lists[StripeWeft], design.Lists[StripeWarp]) << "the warp list is copied over the weft";
    // Moves the use colour away from 12, so its return after deleting both lists can be seen.
    palette.SetUseColor(20);
    design.DeleteStripes(2);
    EXPECT_TRUE(design.Lists[StripeWarp].empty() && design.Lists[StripeWeft].empty());
    EXPECT_EQ(palette.GetUseColor(), 12) << "the use colour at opening comes back";
    design.MakeSame();
    EXPECT_TRUE(design.Lists[StripeWarp].empty()) << "nothing to copy";
}

TEST_F(StripeDesignTest, SettingsKeepListsAndEraseSurplusSections)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("StripeFull.ini"));
    {
        platform::TIniFile ini(path);
        // Three stripes are announced but only sections 0 and 2 are written, so stripe 1 has to be
        // filled from defaults.
        ini.WriteInteger(QStringLiteral("Information"), QStringLiteral("Warp Count"), 3);
        ini.WriteInteger(QStringLiteral("Warp0"), QStringLiteral("Color Red"), 200);
        ini.WriteInteger(QStringLiteral("Warp2"), QStringLiteral("Length"), -5);
        ini.WriteString(QStringLiteral("Information"), QStringLiteral("Angle"), QStringLiteral("45"));
        // The file has to be written out before LoadIni reads the same path.
        ini.UpdateFile();
    }
    // At 24 bits the stripes take their colour from the red, green and blue keys; the 8-bit design
    // further down uses the colour index.
    design.BitCount = 24;
    QString angle;
    design.LoadIni(path, angle);
    ASSERT_EQ(design.Lists[StripeWarp].size(), 3u);
    EXPECT_EQ(design.Lists[StripeWarp][0].Red, 200);
    const TStripeItem& missing = design.Lists[StripeWarp][1];
    EXPECT_EQ(missing.Red + missing.Green + missing.Blue, 0) << "a missing section gives black";
    EXPECT_EQ(missing.Length, 63);
    EXPECT_EQ(missing.Repetition, 1);
    EXPECT_EQ(design.Lists[StripeWarp][2].Length, 63) << "a negative length is one centimetre";
    EXPECT_EQ(angle, QStringLiteral("45"));

    // Sections of the longer list are still in the file, so saving one stripe has to erase them as
    // well as lower the count.
    design.Lists[StripeWarp].resize(1);
    design.SaveIni(path, QStringLiteral("90"));
    platform::TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Information"), QStringLiteral("Warp Count"), 0), 1);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Warp2")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Warp0")));

    // The saved file now lists one stripe. Its index becomes 7 while this palette has 5 colours,
    // so the stripe is dropped and the list ends up empty.
    TPalette small;
    small.SetColorCount(5);
    TStripeDesign eight;
    eight.Palette = &small;
    eight.BitCount = 8;
    platform::TIniFile writer(path);
    writer.WriteInteger(QStringLiteral("Warp0"), QStringLiteral("Color Index"), 7);
    writer.UpdateFile();
    eight.LoadIni(path, angle);
    EXPECT_TRUE(eight.Lists[StripeWarp].empty()) << "an index past the palette's colours is left out";
}

TEST(StripeFormTest, AngleTextIsClampedAndTheZoomLadderStops)
{
    TStripeForm form(nullptr);
    struct Row {
        const char* typed;
        const char* kept;
    };
    // Values beyond 0 to 360 go to the nearer end. A fraction is not rounded or cut: 45.5 ends as
    // 0, not 45.
    for (const Row& r : { Row { "400", "360" }, Row { "-5", "0" }, Row { "45.5", "0" }, Row { "135", "135" } }) {
        QLineEdit* edit = form.rzcbobxAngle->lineEdit();
        // Selecting the old text makes the keys replace it, and Return commits the typed text.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(r.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(form.rzcbobxAngle->currentText(), QString::fromLatin1(r.kept)) << r.typed;
    }
    // Twenty steps are more than the ladder has, so this shows that it stops at 16:1 and, in the
    // other direction, at 1:16. One step back from there gives 1:12, so the surplus steps were not
    // counted.
    for (int i = 0; i < 20; ++i)
        form.ExecuteCommand(QStringLiteral("ZoomIn"));
    EXPECT_EQ(form.ZoomIn(), 16);
    EXPECT_EQ(form.ZoomOut(), 1);
    for (int i = 0; i < 20; ++i)
        form.ExecuteCommand(QStringLiteral("ZoomOut"));
    EXPECT_EQ(form.ZoomIn(), 1);
    EXPECT_EQ(form.ZoomOut(), 16);
    form.ExecuteCommand(QStringLiteral("ZoomIn"));
    EXPECT_EQ(form.ZoomOut(), 12);
}

} // namespace
