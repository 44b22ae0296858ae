// Editing a rich text with the caret: keys, Delete, selection, the text
// clipboard, font changes and the missing-face check. DejaVu Sans
// (fonts-dejavu-core) measures the glyphs.
#include "vector/MissingFonts.h"
#include "vector/RichTextLayout.h"
#include "vector/TextEditor.h"
#include "vector/VecTestSupport.h"
#include "vector/VectorFontName.h"
#include "vector/VectorUndo.h"
#include "vector/LogFont.h"
#include "vector/WordList.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh fixture. Glyph indices count line breaks, and a caret index n stands
// before glyph n.
class TextEditorTest : public ::testing::Test {
protected:
    // The list owns its objects through pointers, so a reference returned by type() stays good
    // when the list grows or shifts, as long as that text stays in it.
    TVecList list;
    VQVectorUndo undo;
    TTextEditor editor;
    int repaints = 0;

    // Types into a new text at (100, 200); '\n' ends a line. Line heights
    // follow the sizes given per line.
    TVecData& type(const QString& typed, int size = 20)
    {
        // The panel is set before BeginNew, which makes the text from it, and Bind comes first so
        // that the editor knows its list. A test may call this again to start another text in the
        // same list.
        editor.Panel.Face = QStringLiteral("DejaVu Sans");
        editor.Panel.Size = size;
        editor.Repaint = [this] { ++repaints; };
        editor.Bind(&list, &undo, 0, {});
        editor.BeginNew(NewRichText(0, QPoint(100, 200), editor.Panel, true));
        editor.TypeText(typed);
        return *editor.Current();
    }
    // Breaks show as "|", so one string comparison checks both the characters and where the lines
    // split.
    QString textOf(const TVecData& text) const
    {
        QString out;
        for (int i = 0; i < text.Words->CharCount(); ++i) {
            const GlyphRecord& g = *text.Words->GetChar(i);
            out += IsLineBreak(g) ? QStringLiteral("|") : GlyphText(g);
        }
        return out;
    }
    std::vector<int> heights(const TVecData& text) const
    {
        std::vector<int> out;
        for (const auto& line : text.Words->Lines)
            out.push_back(line->LineHeight);
        return out;
    }
};

TEST_F(TextEditorTest, TypingMakesTheTextOneUndoStep)
{
    TVecData& text = type("ab\nc");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(textOf(text), "ab|c");
    EXPECT_EQ(editor.CaretIndex, 4);
    EXPECT_EQ(editor.CaretLine, 1);
    EXPECT_EQ(editor.CaretY, 216);
    editor.TypeText("d");
    // More typing in the same edit joins the step already open instead of adding one.
    EXPECT_EQ(undo.BundleCount(), 1);
    editor.End();
    undo.Undo();
    EXPECT_TRUE(list.empty());
}

TEST_F(TextEditorTest, AnEmptyTextIsDroppedAtTheEnd)
{
    type("");
    EXPECT_TRUE(list.empty()) << "nothing typed: the text never joins the list";
    EXPECT_TRUE(editor.End());
    // Here the text has joined the list, so it must be taken out again. Delete removes the glyph
    // after the caret, hence the Left before it.
    type("a");
    editor.TextKeyDown(TkLeft);
    editor.TextKeyDown(TkDelete);
    EXPECT_TRUE(editor.End());
    EXPECT_TRUE(list.empty());
}

TEST_F(TextEditorTest, AnEmptiedPathTextLeavesWithItsPathAndComesBackWithIt)
{
    TVecData& text = type("a");
    // The edit ends before the path is attached by hand, so the edit below starts from a text that
    // already has its path.
    editor.End();
    auto path = vectest::line({ 10, 10 }, { 200, 10 });
    path->LineWidth = 0;
    // Text and path point at each other, so removing one without the other would leave a dangling
    // pointer.
    path->PathOwner = &text;
    text.Words->Path = path.get();
    list.insert(list.begin(), std::move(path));
    // Both inserts go to the front, which leaves the plain line at 0, the path at 1 and the text
    // at 2. The plain line is there to show that unrelated objects survive.
    list.insert(list.begin(), vectest::line({ 0, 0 }, { 5, 5 }));
    editor.BeginEdit(2, 1);
    editor.TextKeyDown(TkLeft);
    editor.TextKeyDown(TkDelete);
    EXPECT_TRUE(editor.End());
    ASSERT_EQ(list.size(), 1u) << "no path is left behind pointing at a text that is gone";

    // One Undo brings back both objects. The links are compared with the objects now in the list,
    // since a pointer to the removed ones would be stale.
    undo.Undo();
    ASSERT_EQ(list.size(), 3u);
    ASSERT_EQ(list[2]->Kind, VecPathText);
    EXPECT_EQ(list[2]->Words->Path, list[1].get());
    EXPECT_EQ(list[1]->PathOwner, list[2].get());
}

TEST_F(TextEditorTest, DeleteJoinsLinesAndKeepsTheTallerHeight)
{
    TVecData& text = type("ab\n", 20);
    editor.Panel.Size = 40;
    editor.TypeText("cd");
    // A line's height follows the glyphs typed into it, so the second line is 40 high while the
    // first keeps 20.
    ASSERT_EQ(heights(text), (std::vector<int> { 20, 40 }));
    // Index 5 is behind the last glyph: a and b are 0 and 1, the break is 2, c and d are 3 and 4.
    editor.LocateTextCaret(5);
    editor.TextKeyDown(TkDelete);
    EXPECT_EQ(textOf(text), "ab|cd") << "Delete at the end does nothing";
    // The caret stands right before the break, so Delete removes the break itself and the lines
    // merge; the joined line needs the larger of the two heights, 40.
    editor.LocateTextCaret(2);
    editor.TextKeyDown(TkDelete);
    EXPECT_EQ(textOf(text), "abcd");
    EXPECT_EQ(heights(text), (std::vector<int> { 40 }));
    EXPECT_EQ(text.Count, 4);
    // Typing is the first step and removing the break the second. The Delete at the end of the
    // text changed nothing and so left no step.
    EXPECT_EQ(undo.BundleCount(), 2) << "every Delete is its own step";
}

TEST_F(TextEditorTest, DeletingASelectionOverBreaksJoinsTheLines)
{
    TVecData& text = type("ab\ncd\nef");
    editor.SelectRange(7, 1);  // from inside "ef" back to after "a"
    // The selection keeps the order it was made in, so its start may lie behind its end, on a
    // later line. Code using it has to sort the two.
    EXPECT_EQ(editor.SelStartLine, 2);
    EXPECT_EQ(editor.SelEndLine, 0);
    editor.TextKeyDown(TkDelete);
    EXPECT_EQ(textOf(text), "af");
    // Glyphs 1 to 6 are gone, both breaks among them, and the caret goes to the lower end of the
    // range whichever way it was selected.
    EXPECT_EQ(editor.CaretIndex, 1);
    EXPECT_EQ(editor.CaretLine, 0);
    EXPECT_FALSE(editor.HasTextSelection);
    EXPECT_EQ(text.Words->LineCount(), 1);
}

TEST_F(TextEditorTest, TypingOverASelectionIsOneStepWithTakingItOut)
{
    TVecData& text = type("abc\nde");
    // Ending the edit closes the typing step; without that the changes below would join it and one
    // Undo would remove the whole text.
    editor.End();
    ASSERT_EQ(undo.BundleCount(), 1);
    editor.BeginEdit(0, 0);
    editor.SelectRange(1, 3);
    // The first typed text takes out glyphs 1 and 2, "bc", and goes in at index 1. Removing and
    // typing share one step, and the Z that follows joins it too.
    editor.TypeText("XY");
    editor.TypeText("Z");
    EXPECT_EQ(textOf(text), "aXYZ|de");
    EXPECT_EQ(undo.BundleCount(), 2);
    editor.End();
    undo.Undo();
    // The text is read from the list again, because an Undo may put another object in its place.
    EXPECT_EQ(textOf(*list[0]), "abc|de");
}

TEST_F(TextEditorTest, APathTextOpensWithItsFirstLineSelected)
{
    type("abc\nde");
    editor.End();
    const struct {
        const char* typed;
        int selEnd;
    } rows[] = { { "abc\nde", 4 }, { "abc", 3 } };
    // The selection covers the first line with its break if it has one: "abc" and a break make 4
    // glyphs, a single line "abc" only 3.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        // The list is emptied so that the new text is at index 0 again, the index the edit is
        // opened with.
        list.clear();
        type(row.typed);
        editor.End();
        editor.TextKeyDown(TkEnd);  // no edit: ignored
        editor.BeginPathTextEdit(0);
        EXPECT_TRUE(editor.TextEditing);
        EXPECT_EQ(editor.CurrentTextIndex, 0);
        EXPECT_TRUE(editor.HasTextSelection);
        EXPECT_EQ(editor.SelStart, 0);
        EXPECT_EQ(editor.SelEnd, row.selEnd);
        EXPECT_EQ(editor.SelStartLine, 0);
        EXPECT_EQ(editor.SelEndLine, 0);
        EXPECT_EQ(editor.CaretIndex, 0);
        EXPECT_EQ(editor.CaretLine, 0);
        const TVecData& text = *list[0];
        // The selection is also marked on every glyph, and those marks have to agree with the
        // range.
        for (int i = 0; i < text.Words->CharCount(); ++i)
            EXPECT_EQ(text.Words->GetChar(i)->GlyphSelected, i < row.selEnd ? 1 : 0) << i;
        editor.End();
    }
    // The list holds one text, so index 5 is out of range: the call must select nothing instead of
    // reading past the end.
    editor.BeginPathTextEdit(5);
    EXPECT_FALSE(editor.HasTextSelection) << "no text at that index";
    editor.End();
}

TEST_F(TextEditorTest, CaretKeys)
{
    // Glyphs 0 to 3 are "abc" and its break, 4 and 5 are "d" and its break, and 6 to 8 are "xyz".
    // Caret 9 is the end of the text.
    TVecData& text = type("abc\nd\nxyz");
    const double start = 100;
    const double a = text.Words->GetChar(0)->Advance, b = text.Words->GetChar(1)->Advance;
    struct Step {
        const char* name;
        int before;  // caret index set first
        int key;
        int index;
        int line;
    };
    const Step steps[] = {
        { "Left over a break goes to the end of the line above", 4, TkLeft, 3, 0 },
        { "Right over a break goes to the next line", 3, TkRight, 4, 1 },
        { "Down onto a middle line never passes its break", 2, TkDown, 5, 1 },
        { "Down onto the last line may go after its last glyph", 5, TkDown, 9, 2 },
        { "Up from the last line", 8, TkUp, 5, 1 },
        { "End stops before the break", 0, TkEnd, 3, 0 },
        { "Home goes to the line start", 8, TkHome, 6, 2 },
        { "Right at the end stays", 9, TkRight, 9, 2 },
    };
    for (const Step& s : steps) {
        // Placing the caret afresh makes the steps independent of each other and of their order.
        editor.LocateTextCaret(s.before);
        // Moving down looks for the place under CaretX. Right after the "d" that would be near the
        // start of "xyz", so the caret is pushed far right to reach the end of the last line.
        if (s.before == 5)
            editor.CaretX = start + 200;  // far right on line 1
        editor.TextKeyDown(s.key);
        EXPECT_EQ(editor.CaretIndex, s.index) << s.name;
        EXPECT_EQ(editor.CaretLine, s.line) << s.name;
    }
    editor.LocateTextCaret(2);
    EXPECT_DOUBLE_EQ(editor.CaretX, start + a + b);
    // 123 is no line's baseline, so the snap back to 200 can be seen even though the index stays
    // the same.
    editor.CaretY = 123;
    editor.TextKeyDown(TkUp);
    EXPECT_EQ(editor.CaretY, 200) << "Up on the first line only snaps to the first baseline";
    EXPECT_EQ(editor.CaretIndex, 2);
    editor.LocateTextCaret(4);
    const int before = editor.CaretIndex;
    editor.TextKeyDown(TkHome);
    EXPECT_EQ(editor.CaretIndex, before) << "Home at the line start changes nothing";
}

TEST_F(TextEditorTest, PastedBreaksSplitLinesAndGlyphsTakeTheAngle)
{
    TVecData& text = type("a\nb");
    editor.SelectRange(0, 3);
    editor.CopyTextSelection();
    ASSERT_EQ(editor.TextClipboard.size(), 3u);
    // The glyphs were selected when copied, but the copies carry neither the selection mark nor a
    // position on a path, both of which belong to the original text.
    EXPECT_EQ(editor.TextClipboard[0]->GlyphSelected, 0);
    EXPECT_EQ(editor.TextClipboard[0]->PathX, 0.0);
    editor.TextKeyDown(TkRight);  // ends the selection
    // The angle changes after the copy, so the clipboard glyphs still have escapement 0 and only
    // pasting can give them the new one.
    text.TextAngle = 30;
    editor.LocateTextCaret(1);  // between "a" and the break
    editor.PasteTextClipboard(text);
    // Pasting "a|b" at index 1 splits the line: "a" + "a|b" + "|b". The caret ends behind the
    // pasted glyphs, at 1 + 3 = 4, on the line the pasted break began.
    EXPECT_EQ(textOf(text), "aa|b|b");
    EXPECT_EQ(text.Words->LineCount(), 3);
    // 30 degrees are 300 tenths. Glyph 0 was there before and keeps its escapement.
    EXPECT_EQ(text.Words->GetChar(1)->GlyphFont.lfEscapement, 300);
    EXPECT_EQ(text.Words->GetChar(0)->GlyphFont.lfEscapement, 0);
    EXPECT_EQ(editor.CaretIndex, 4);
    EXPECT_EQ(editor.CaretLine, 1);
}

TEST_F(TextEditorTest, FontChangesReachOnlySelectedGlyphs)
{
    TVecData& text = type("ab\ncd");
    // The end of the range is exclusive: glyphs 1 to 3 are selected, while a at 0 and d at 4 are
    // the controls. The selection outlasts each change below, so it is set only once.
    editor.SelectRange(1, 4);  // b, the break, c
    editor.SetTextFontSize(40);
    EXPECT_EQ(text.Words->GetChar(0)->GlyphFont.lfHeight, 20);
    EXPECT_EQ(text.Words->GetChar(1)->GlyphFont.lfHeight, 40);
    EXPECT_EQ(text.Words->GetChar(3)->GlyphFont.lfHeight, 40);
    EXPECT_EQ(text.Words->GetChar(4)->GlyphFont.lfHeight, 20);
    // The changed glyphs are measured again at once, and each line takes the height of its tallest
    // glyph, so both become 40 although each still holds a glyph of 20.
    EXPECT_EQ(text.Words->GetChar(1)->CellHeight, 40);
    EXPECT_EQ(heights(text), (std::vector<int> { 40, 40 }));
    editor.SetTextCharGap(150);
    // The gap is given in percent and stored as a factor: 150 becomes 1.5.
    EXPECT_FLOAT_EQ(text.Words->GetChar(1)->SpacingFactor, 1.5f);
    EXPECT_FLOAT_EQ(text.Words->GetChar(0)->SpacingFactor, 1.0f);
    editor.SetTextFontStyle(true, true, false, false);
    EXPECT_EQ(text.Words->GetChar(3)->GlyphFont.lfWeight, 700);
    EXPECT_EQ(text.Words->GetChar(3)->GlyphFont.lfItalic, 1);
    editor.SetTextFontName("DejaVu Serif", 1, 0);
    EXPECT_EQ(FaceName(text.Words->GetChar(1)->GlyphFont), "DejaVu Serif");
    EXPECT_EQ(FaceName(text.Words->GetChar(4)->GlyphFont), "DejaVu Sans");
    editor.ColorSelectedText(0xFF);
    EXPECT_EQ(text.Words->GetChar(1)->GlyphColor, 0xFFu);
    EXPECT_EQ(text.Words->GetChar(0)->GlyphColor, 0u);
}

TEST_F(TextEditorTest, TheCaretTurnsWithTheText)
{
    TVecData& text = type("ab");
    editor.LocateTextCaret(1);
    const QLineF upright = editor.CaretSegment();
    EXPECT_EQ(upright.dx(), 0);
    EXPECT_EQ(upright.dy(), -16) << "0.8 of the line height, upwards";
    // The glyphs and the text are turned together, by 900 tenths and 90 degrees. The caret takes
    // up the angle when it is placed again.
    for (int i = 0; i < 2; ++i)
        text.Words->GetChar(i)->GlyphFont.lfEscapement = 900;
    text.TextAngle = 90;
    editor.LocateTextCaret(1);
    ASSERT_EQ(editor.CaretAngle, 90);
    const QLineF turned = editor.CaretSegment();
    EXPECT_NEAR(turned.dy(), 0, 1e-9) << "a text at 90 degrees has a level caret";
    // Only the length is checked, not which way the level caret points.
    EXPECT_NEAR(std::abs(turned.dx()), 16, 1e-9);
}

TEST_F(TextEditorTest, MissingFacesAreOfferedTheSubstitute)
{
    TVecData& text = type("ab");
    editor.End();
    for (int i = 0; i < 2; ++i)
        SetFaceName(text.Words->GetChar(i)->GlyphFont, "Gone Face");
    TGetVectorFontName fonts(QStringList { "DejaVu Sans (TrueType)" });
    fonts.AddIfVectorFont("DejaVu Sans");
    SetSubstituteFontName("DejaVu Sans");
    uint8_t substituted = 0;
    std::vector<int> asked;
    // Makes a callback that always gives the same answer and records the number of each question,
    // so the tests can check both the outcome and what was asked.
    auto answer = [&asked](bool yes) {
        return [&asked, yes](int entry) {
            asked.push_back(entry);
            return yes;
        };
    };

    // Refused on loading: nothing changes.
    EXPECT_FALSE(editor.CheckMissingFonts(list, false, fonts, substituted, answer(false)));
    EXPECT_EQ(text.Words->GetChar(0)->UseDefaultFace, 0);
    // Accepted: marked, painted with the substitute, the face kept.
    asked.clear();
    EXPECT_TRUE(editor.CheckMissingFonts(list, false, fonts, substituted, answer(true)));
    // Both glyphs lack the same face, yet there is one question, number 4 when loading; saving
    // asks number 5.
    EXPECT_EQ(asked, std::vector<int> { 4 }) << "asked once";
    EXPECT_EQ(substituted, 1);
    EXPECT_EQ(text.Words->GetChar(1)->UseDefaultFace, 1);
    EXPECT_EQ(FaceName(text.Words->GetChar(1)->GlyphFont), "Gone Face");
    // At saving, No keeps them marked, so the next save asks again.
    for (int save = 0; save < 2; ++save) {
        asked.clear();
        EXPECT_TRUE(editor.CheckMissingFonts(list, true, fonts, substituted, answer(false)));
        EXPECT_EQ(asked, std::vector<int> { 5 });
        EXPECT_EQ(substituted, 1);
        EXPECT_EQ(text.Words->GetChar(0)->UseDefaultFace, 1);
    }
    // Yes makes the substitute the glyphs' face for good.
    EXPECT_TRUE(editor.CheckMissingFonts(list, true, fonts, substituted, answer(true)));
    // Once the glyphs really have the installed face, nothing is substituted any more and the flag
    // goes back to 0, so the next save has nothing to ask.
    EXPECT_EQ(substituted, 0);
    EXPECT_EQ(FaceName(text.Words->GetChar(0)->GlyphFont), "DejaVu Sans");
    EXPECT_EQ(text.Words->GetChar(0)->UseDefaultFace, 0);
    asked.clear();
    EXPECT_TRUE(editor.CheckMissingFonts(list, true, fonts, substituted, answer(true)));
    EXPECT_TRUE(asked.empty());
}

// Saving writes texts as they are: only a substituted face is laid out again.
TEST_F(TextEditorTest, SavingWithoutASubstitutedFaceLeavesTextsAsTheyAre)
{
    TVecData& text = type("ab");
    editor.End();
    // A box the user stretched: a fresh fit would shrink it to the glyphs.
    text.Points[2] += QPointF(40, 40);
    // The corners are moved so that the box stays a rectangle: point 0 is fixed, point 3 moves
    // right, point 1 down and point 2 both ways.
    text.Points[3] += QPointF(40, 0);
    text.Points[1] += QPointF(0, 40);
    const std::vector<QPointF> stretched = text.Points;
    uint8_t substituted = 0;
    // With nothing substituted the check succeeds without a layout, so the corners must be equal
    // to the last bit.
    EXPECT_TRUE(CheckTextFonts(list, true, substituted, true));
    EXPECT_EQ(text.Points, stretched);
    EXPECT_EQ(substituted, 0);
    // Another text's substituted face re-lays that text alone.
    TVecData& other = type("cd");
    editor.End();
    // One glyph with a missing face is enough to have the whole text laid out again.
    SetFaceName(other.Words->GetChar(0)->GlyphFont, "Gone Face");
    // Copied before the stretch below, so the end of the test can tell whether the corner is still
    // where the stretch put it.
    const std::vector<QPointF> otherBefore = other.Points;
    other.Points[2] += QPointF(40, 40);
    TGetVectorFontName fonts(QStringList { "DejaVu Sans (TrueType)" });
    fonts.AddIfVectorFont("DejaVu Sans");
    SetSubstituteFontName("DejaVu Sans");
    // The flag starts at 1, as if a face had already been substituted, and the answer No leaves it
    // so.
    substituted = 1;
    EXPECT_TRUE(editor.CheckMissingFonts(list, true, fonts, substituted, [](int) { return false; }));
    EXPECT_EQ(text.Points, stretched) << "a text whose faces are installed";
    EXPECT_NE(other.Points[2], otherBefore[2] + QPointF(40, 40)) << "the text with the missing face is laid out";
    EXPECT_EQ(substituted, 1);
}

} // namespace
