// The object class, its text lines and font records.
#include "VecTestSupport.h"

#include "vector/LogFont.h"

#include <gtest/gtest.h>

using namespace vectest;

// The flag decides whether a cap exists. The first nonzero flag makes a default one, a further
// nonzero flag keeps that same object with its settings, and 0 destroys it.
TEST(VecData, ArrowFlagOwnsTheCap)
{
    TVecData object(0);
    EXPECT_EQ(object.ArrowCap, nullptr);
    object.SetArrowFlag(0, 1);
    ASSERT_TRUE(object.ArrowCap);
    // A borrowed pointer, used just to compare identity. It dangles once the flag goes back to 0.
    TArrowCap* cap = object.ArrowCap.get();
    EXPECT_EQ(*cap, TArrowCap());
    object.SetArrowFlag(0, 1);
    EXPECT_EQ(object.ArrowCap.get(), cap);
    object.SetArrowFlag(0, 2);
    EXPECT_EQ(object.GetArrowFlag(0), 2);
    EXPECT_EQ(object.ArrowCap.get(), cap);
    object.SetArrowFlag(0, 0);
    EXPECT_EQ(object.ArrowCap, nullptr);
}

TEST(VecData, AssignCopiesWhatItsKindHolds)
{
    // A path without segments still has its one point and flag byte.
    auto empty = curve({ { 4, 5 } });
    empty->Kind = VecBezier;
    // The layer key given here must survive Assign: the copy stays on its own layer, whatever it
    // takes over.
    TVecData copy(3);
    copy.Assign(*empty);
    EXPECT_EQ(copy.Points.size(), 1u);
    EXPECT_EQ(copy.PointFlags.size(), 1u);
    EXPECT_EQ(copy.LayerKey, 3);

    // Motif settings come only with children.
    auto motif = line({ 0, 0 }, { 10, 0 });
    motif->Children.push_back(line({ 0, 0 }, { 1, 1 }));
    motif->MotifGap = 7;
    TVecData target(0);
    // This value differs from the default and from the motif's 7, so the checks can tell a setting
    // that was left alone from one that was copied.
    target.MotifGap = 3;
    target.Assign(*line({ 0, 0 }, { 1, 0 }));
    EXPECT_EQ(target.MotifGap, 3);
    target.Assign(*motif);
    EXPECT_EQ(target.MotifGap, 7);
    ASSERT_EQ(target.Children.size(), 1u);
    // The children are copied deeply. Shared pointers to the same child would let an edit of the
    // copy change the source.
    EXPECT_NE(target.Children[0].get(), motif->Children[0].get());

    // A text without lines gets no word list, but its box.
    auto box = text({});
    box->Words.reset();
    TVecData boxCopy(0);
    boxCopy.Assign(*box);
    EXPECT_EQ(boxCopy.Words, nullptr);
    EXPECT_EQ(boxCopy.Points, box->Points);
}

TEST(VecData, CopiedPathTextOwnsItsPath)
{
    auto path = line({ 0, 0 }, { 100, 0 });
    auto words = text({ u"ab" }, path.get());
    // Selection of glyphs belongs to the source: the copy below must come out with it cleared.
    words->Words->GetChar(0)->GlyphSelected = 1;
    {
        auto copy = CopyOf(*words, 0);
        ASSERT_TRUE(copy->Words->Path);
        EXPECT_NE(copy->Words->Path, path.get());
        // The copy holds its path in OwnedPath, and Path points to that object. The path's back
        // link must name the copy, while the source path still names the source text.
        EXPECT_EQ(copy->Words->Path, copy->Words->OwnedPath.get());
        EXPECT_EQ(copy->Words->Path->PathOwner, copy.get());
        EXPECT_EQ(copy->Words->GetChar(0)->GlyphSelected, 0);
        EXPECT_EQ(path->PathOwner, words.get());
    }
    // Destroying the text unlinks the path it followed.
    words.reset();
    EXPECT_EQ(path->PathOwner, nullptr);
}

TEST(VecData, UpdateBounds)
{
    auto path = curve({ { 10.9, 2 }, { -3.7, 5.5 }, { 4, 8.9 }, { 1, 1 } });
    // Coordinates are cut towards zero, not rounded down: -3.7 gives -3, 10.9 gives 10 and 8.9
    // gives 8.
    EXPECT_EQ(path->Bounds, (TileRect { -3, 1, 10, 8 }));
    TVecData rectangle(0);
    rectangle.Kind = VecRectangle;
    rectangle.UpdateBounds();
    // Without points the starting values of the search remain, so left and top are larger than
    // right and bottom. Code that uses such bounds must expect an inverted box.
    EXPECT_EQ(rectangle.Bounds, (TileRect { 2147483647, 2147483647, 0, 0 }));
    // A path carrying a text widens by three of the text's first line.
    auto words = text({ u"a" }, path.get());
    path->UpdateBounds();
    // The text line is 20 high, so each side moves out by 60: -3 - 60 = -63 and 8 + 60 = 68.
    EXPECT_EQ(path->Bounds, (TileRect { -63, -59, 70, 68 }));
}

TEST(WordList, IndexesOverAllLines)
{
    auto words = text({ u"abcd", u"efg" });
    TWordList& list = *words->Words;
    EXPECT_EQ(list.CharCount(), 7);
    EXPECT_EQ(list.GetColumn(5), 1);
    // The column is the index less the characters of the earlier lines, and it isn't limited to
    // the line's length: 9 - 4 = 5, though the second line has 3 characters.
    EXPECT_EQ(list.GetColumn(9), 5);
    EXPECT_EQ(list.GetChar(7), nullptr);
    EXPECT_EQ(list.GetChar(-1), nullptr);
    EXPECT_EQ(list.GetChar(4)->Character[0], u'e');
    EXPECT_EQ(list.GetLine(5), list.Lines[1].get());
    // Out-of-range deletes are ignored.
    for (int index : { -1, 7, 100 })
        list.DeleteChar(index);
    EXPECT_EQ(list.CharCount(), 7);
    list.DeleteChar(3);
    // Deleting the d moves the later characters down by one, so index 3 now falls on the second
    // line.
    EXPECT_EQ(list.GetChar(3)->Character[0], u'e');

    // A list without lines must answer every one of these calls without touching a line.
    TWordList empty;
    EXPECT_EQ(empty.GetLine(5), nullptr);
    EXPECT_EQ(empty.GetColumn(2), 0);
    empty.DeleteChar(0);
    empty.DeleteLine(0);
}

TEST(LogFont, RecordsAndTheAnsiConversion)
{
    LOGFONTW wide;
    wide.lfHeight = -13;
    wide.lfWeight = 700;
    wide.lfItalic = 1;
    wide.lfQuality = 5;
    SetFaceName(wide, QStringLiteral("맑은 고딕"));
    const QByteArray w = writtenBy([&](platform::BinaryWriter& out) {
        WriteLogFont(out, wide);
        return out.ok();
    });
    ASSERT_EQ(w.size(), LogFontWSize);
    // The face starts after five 4-byte fields and eight single bytes, 5 * 4 + 8 = 28. Its
    // characters are stored as UTF-16, so two of them take 4 bytes.
    EXPECT_EQ(w.mid(28, 4), Bytes().u16(u'맑').u16(u'은').b);
    platform::BinaryReader in(w.constData(), w.size());
    LOGFONTW back;
    ReadLogFont(in, back);
    EXPECT_TRUE(SameFont(back, wide));

    // Through the code page: the face survives, quality does not come along.
    const LOGFONTA ansi = AnsiFont(wide);
    const QByteArray a = writtenBy([&](platform::BinaryWriter& out) {
        WriteLogFont(out, ansi);
        return out.ok();
    });
    ASSERT_EQ(a.size(), LogFontASize);
    LOGFONTW again;
    LogFontAToW(again, ansi);
    EXPECT_EQ(FaceName(again), QStringLiteral("맑은 고딕"));
    EXPECT_EQ(again.lfWeight, 700);
    EXPECT_EQ(again.lfQuality, 0);

    // A face too long for 31 bytes is cut on a character boundary.
    SetFaceName(wide, QString(20, QChar(u'한')));
    LogFontAToW(again, AnsiFont(wide));
    // Each of these characters takes two bytes in the code page. 31 bytes hold 15 of them in 30
    // bytes, and the odd byte must not keep half a character.
    EXPECT_EQ(FaceName(again), QString(15, QChar(u'한')));
}
