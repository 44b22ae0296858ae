// The font panel of the Text Edit tool: choosing, typing and stepping sizes
// and gaps, vertical-writing face names and the panel filled from a glyph.
#include "foundation/StringTable.h"
#include "vector/LineTextBox.h"
#include "vectortool/TextFontPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

// Drives the panel's boxes and buttons directly and compares what they show with the Font and
// values the panel keeps. Each test starts from a fresh panel holding three face names, with a
// callback that collects the change codes in order: 0 for the face, 1 for the size, 3 for the
// width gap and 4 for the height gap. An index set in code is applied by calling the box's
// close-up method, while typed text goes in as key events ended by Return.
class TextFontPanelTest : public ::testing::Test {
protected:
    // Must stay declared before the panel: members are constructed in declaration order, and the
    // panel's initialiser takes this table.
    TStringTable strings;
    TTextFontPanel panel { nullptr, strings };
    std::vector<int> changes;
    void SetUp() override
    {
        panel.FontNameBox->addItems({ "DejaVu Sans", "Gulim", "@Gulim" });
        panel.InitTextPanel("DejaVu Sans");
        // Hooked up after InitTextPanel, so reports made while filling the panel stay out of the
        // list and tests can compare it whole.
        panel.OnChange = [this](int code) { changes.push_back(code); };
    }
    static void typeEnter(QComboBox* box, const QString& text)
    {
        // Selecting first makes the first key replace the shown text; otherwise the keys would be
        // inserted into something like "12 pt".
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
};

TEST_F(TextFontPanelTest, StartsAtTwelvePointsAndFullGaps)
{
    EXPECT_EQ(panel.FontSizeComboBox->currentText(), "12 pt");
    EXPECT_EQ(panel.SizeValue(), 12);
    EXPECT_EQ(panel.WidthGapValue(), 100);
    EXPECT_EQ(panel.HeightGapValue(), 100);
    EXPECT_EQ(panel.Font.Face, "DejaVu Sans");
}

TEST_F(TextFontPanelTest, OtherOrTheSeparatorWithoutACustomSizeGiveSixPoints)
{
    // Item 0 is "Other" and item 1 the separator. Neither holds a size yet, so both fall to item
    // 2, the 6 pt entry.
    for (int item : { 0, 1 }) {
        panel.FontSizeComboBox->setCurrentIndex(item);
        panel.FontSizeComboBoxCloseUp();
        EXPECT_EQ(panel.FontSizeComboBox->currentIndex(), 2) << item;
        EXPECT_EQ(panel.Font.Size, 6) << item;
    }
    // Exactly one report per pass, the second even though the size was already 6; setting the
    // index alone reports nothing.
    EXPECT_EQ(changes, (std::vector<int> { 1, 1 }));
}

TEST_F(TextFontPanelTest, TypedSizesAndGapsBecomeCustomValues)
{
    struct Case {
        QComboBox* box;
        const char* typed;
        QString shown;
        int value;
    };
    // The leading digits count and the rest is dropped, so "14abc" gives 14; the unit is added
    // again for display and the result is stored in item 0.
    const Case cases[] = {
        { panel.FontSizeComboBox, "14abc", "14 pt", 14 },
        { panel.WidthGapComboBox, "130", "130 %", 130 },
        { panel.HeightGapComboBox, "90x", "90 %", 90 },
    };
    for (const Case& c : cases) {
        typeEnter(c.box, c.typed);
        EXPECT_EQ(c.box->currentIndex(), 0) << c.typed;
        EXPECT_EQ(c.box->itemText(0), c.shown) << c.typed;
    }
    EXPECT_EQ(panel.SizeValue(), 14);
    EXPECT_EQ(panel.Font.Size, 14);
    EXPECT_EQ(panel.WidthGapValue(), 130);
    EXPECT_EQ(panel.HeightGapValue(), 90);
    EXPECT_EQ(changes, (std::vector<int> { 1, 3, 4 }));

    // Text without a leading digit keeps the item chosen before.
    panel.FontSizeComboBox->setCurrentIndex(9);
    // Item 9 is 18 pt while item 0 still holds the custom 14, so a fallback to the custom value
    // would show up as 14.
    typeEnter(panel.FontSizeComboBox, "big");
    EXPECT_EQ(panel.SizeValue(), 18) << "the item chosen before typing";
}

TEST_F(TextFontPanelTest, SpinButtonsShowTheSteppedValue)
{
    std::vector<std::pair<int, int>> spun;
    panel.OnSpin = [&spun](int code, int value) { spun.push_back({ code, value }); };
    panel.HeightGapComboBox->setCurrentIndex(2);  // 25 %
    // The step is one percent from the shown 25, not a jump to the next item of the list, which is
    // 50.
    QTest::mouseClick(panel.HeightGapRxSpinUp, Qt::LeftButton);
    EXPECT_EQ(panel.HeightGapComboBox->currentText(), "26 %");
    EXPECT_EQ(panel.HeightGapValue(), 26);
    QTest::mouseClick(panel.SizeRxSpinDown, Qt::LeftButton);
    EXPECT_EQ(panel.FontSizeComboBox->currentText(), "11 pt");
    EXPECT_EQ(panel.Font.Size, 11);
    EXPECT_EQ(spun, (std::vector<std::pair<int, int>> { { 4, 26 }, { 1, 11 } }));
}

TEST_F(TextFontPanelTest, AVerticalWritingFaceIsAppliedWithoutItsMark)
{
    // Item 2 is "@Gulim"; both the font and the box must end up on the unmarked name, with a
    // single report.
    panel.FontNameBox->setCurrentIndex(2);
    panel.FontNameBoxCloseUp();
    EXPECT_EQ(panel.Font.Face, "Gulim");
    EXPECT_EQ(panel.FontNameBox->currentText(), "Gulim");
    EXPECT_EQ(changes, std::vector<int> { 0 });
}

TEST_F(TextFontPanelTest, TheGlyphBeforeTheCaretFillsThePanel)
{
    GlyphRecord glyph;
    glyph.GlyphFont.lfHeight = 24;
    glyph.GlyphFont.lfWeight = 700;
    glyph.GlyphFont.lfItalic = 1;
    // The factors are fractions: 0.8 becomes 80 % and matches item 5, while 0.85 has no item of
    // its own and goes into item 0 as a custom 85 %.
    glyph.LineSpacingFactor = 0.8f;
    glyph.SpacingFactor = 0.85f;
    panel.ShowGlyphSizes(glyph);
    panel.ShowGlyphFontName(glyph);
    EXPECT_EQ(panel.HeightGapComboBox->currentText(), "80 %");
    EXPECT_EQ(panel.HeightGapComboBox->currentIndex(), 5);
    EXPECT_EQ(panel.WidthGapComboBox->currentIndex(), 0);
    EXPECT_EQ(panel.WidthGapComboBox->currentText(), "85 %");
    EXPECT_EQ(panel.FontSizeComboBox->currentText(), "24 pt");
    EXPECT_EQ(panel.FontStyleBox->currentIndex(), 3);
    EXPECT_TRUE(panel.Font.Bold && panel.Font.Italic);
}

} // namespace

namespace {

// The items a design kept or a settings file gave are shown only where the
// box has them: no separator, no "Other" without a custom value, nothing
// past the end; the canvas font follows what is shown.
TEST_F(TextFontPanelTest, KeptItemsAndSettingsSelectOnlyWhatTheBoxesHave)
{
    // The order is face, style, size, width gap, height gap. Here size item 9 is 18 pt, and gap
    // items 4 and 8 are 75 % and 125 %.
    panel.SelectItems({ 1, 3, 9, 4, 8 });
    EXPECT_EQ(panel.FontNameBox->currentText(), QStringLiteral("Gulim"));
    EXPECT_EQ(panel.Font.Face, QStringLiteral("Gulim"));
    EXPECT_TRUE(panel.Font.Bold && panel.Font.Italic);
    EXPECT_EQ(panel.Font.Size, 18);
    EXPECT_EQ(panel.WidthGapValue(), 75);
    EXPECT_EQ(panel.HeightGapValue(), 125);
    EXPECT_EQ(panel.Font.LineGap, 125);

    // Each of these five is refused, so the selection made above must survive unchanged rather
    // than fall back to defaults.
    panel.SelectItems({ 7, 9, 1, 0, 40 });
    const TTextPanelItems kept = panel.Items();
    EXPECT_EQ(kept.Font, 1);
    EXPECT_EQ(kept.Style, 3);
    EXPECT_EQ(kept.Size, 9) << "the separator";
    EXPECT_EQ(kept.WidthGap, 4) << "\"Other\" without a custom gap";
    EXPECT_EQ(kept.HeightGap, 8);

    // A file edited by hand: out-of-range items give the default items.
    TTextSettings file;
    file.FontName = QStringLiteral("Gone");
    file.FontSize = 99;
    file.FontStyle = -5;
    // Item 1 is the separator, so the width gap falls back to item 6, 100 %, while height gap item
    // 3 is valid and stays at 50 %.
    file.WidthGap = 1;
    file.HeightGap = 3;
    file.Antialiasing = false;
    panel.ApplySettings(file);
    const TTextPanelItems read = panel.Items();
    EXPECT_EQ(read.Font, 1) << "an unknown face leaves the box";
    EXPECT_EQ(read.Size, 7);
    EXPECT_EQ(read.Style, 0);
    EXPECT_EQ(read.WidthGap, 6);
    EXPECT_EQ(read.HeightGap, 3);
    EXPECT_FALSE(panel.cbTextAntialiasing->isChecked());
    EXPECT_EQ(panel.Font.Size, 12);
    EXPECT_EQ(panel.Font.LineGap, 50);

    const TTextSettings written = panel.Settings();
    EXPECT_EQ(written.FontName, QStringLiteral("Gulim"));
    // Sizes and gaps are written as item numbers, not as points or percent: 7 stands for 12 pt.
    // The face is written by name.
    EXPECT_EQ(written.FontSize, 7);
    EXPECT_EQ(written.HeightGap, 3);
}

} // namespace
