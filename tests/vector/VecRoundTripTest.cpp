// A list holding every kind of field, written at each version the writers
// emit and read back: what the version carries comes back, what it cannot
// carry is dropped the documented way.
#include "VecTestSupport.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecBlock.h"
#include "vector/VecPatternMask.h"
#include "vector/VecRecord.h"

#include <gtest/gtest.h>

using namespace vectest;

namespace {

// Serialises one list of vector objects at file versions 240, 300 and 303, parses the bytes back
// and checks the result in two ways: a rewrite must give identical bytes, and single fields must
// hold what that version can carry. richList supplies the objects, written turns them into bytes
// and readBack consumes these, checking the stream as it goes. The second test reaches objects by
// index, so the order of the pushes counts: shape, plain text, path line, the text on that line,
// motif.
TVecList richList()
{
    TVecList list;
    auto shape = curve({ { 0.5, 1.25 }, { 10, 40 }, { 20, -5 }, { 30, 7.75 }, { 40, 1 }, { 50, 2 }, { 60.5, 9 } });
    shape->Kind = VecBezier;
    shape->LineWidth = 3.75;
    shape->DashStyle = 5;
    shape->DashCount = 4;
    shape->DashLengths = { 1, 2, 3, 4, 0, 0 };
    shape->Filled = 1;
    shape->WindingFill = 1;
    shape->Closed = 1;
    shape->FillColor = 0x00AA55;
    shape->GroupCode = 20003;
    shape->RoundCaps = 1;
    shape->SetArrowFlag(0, 1);
    shape->SetArrowFlag(1, 1);
    // 2.5 differs from the 1.0 expected back at 300, so a cap that was reset can be told from one
    // that was read.
    shape->ArrowCap->Height = 2.5;
    shape->HasGradient = 1;
    shape->GradientType = 2;
    shape->GradientDirection = 3;
    shape->GradientColors = { 0xFF0000FF, 0xFF00FF00 };
    shape->GradientColorCount = 2;
    shape->HasPattern = 1;
    shape->PatternAngle = 30;
    shape->PatternScaleX = 150;
    shape->PatternTile = std::make_unique<TSarvikBitmap>();
    shape->PatternTile->Create(5, 4, nullptr, 24);
    // Fills the buffer to its end, with row padding if there is any, so every byte has a known
    // value when the pixels are compared.
    std::fill(shape->PatternTile->KitHandle.pixels.begin(), shape->PatternTile->KitHandle.pixels.end(), 0x5A);
    list.push_back(std::move(shape));

    auto plain = std::make_unique<TVecData>(0);
    plain->Kind = VecPlainText;
    plain->Text = QStringLiteral("Hi 한글");
    plain->Count = int32_t(plain->Text.size());
    plain->LineColor = 0x0000FF;
    plain->Font.lfHeight = -20;
    SetFaceName(plain->Font, QStringLiteral("굴림"));
    plain->Bounds = { 5, 5, 80, 30 };
    list.push_back(std::move(plain));

    auto path = line({ 0, 100 }, { 300, 100 });
    // Taken before the move: the list then owns the line, but the object stays where it is, so the
    // text can still point to it.
    TVecData* pathPtr = path.get();
    list.push_back(std::move(path));
    auto words = text({ u"ab", u"\ud55c" }, pathPtr);
    SetFaceName(words->Words->Lines[0]->Glyphs[0]->GlyphFont, QStringLiteral("바탕"));
    words->TextAngle = 12.5;
    words->TextBoxA = 7;
    list.push_back(std::move(words));

    auto motif = line({ 0, 200 }, { 90, 200 });
    motif->MotifPath = 1;
    motif->MotifMode = 2;
    motif->MotifGap = 12.5;
    motif->MotifWidth = 10;
    motif->MotifHeight = 8;
    auto child = line({ 1, 1 }, { 5, 5 });
    child->MotifPath = 1;
    child->Children.push_back(line({ 2, 2 }, { 3, 3 }));
    // ChildCount is kept by hand beside Children, here and for motif below, and has to match its
    // size.
    child->ChildCount = 1;
    motif->Children.push_back(std::move(child));
    motif->ChildCount = 1;
    list.push_back(std::move(motif));
    return list;
}

QByteArray written(const TVecList& list, int fileVersion)
{
    TVecBlockWriteSource source;
    source.List = &list;
    source.FileVersion = fileVersion;
    return writtenBy([&](platform::BinaryWriter& out) { return WriteObjects(out, source); });
}

TVecList readBack(const QByteArray& bytes)
{
    TVecList list;
    platform::BinaryReader in(bytes.constData(), bytes.size());
    // The leading byte has to be consumed here, since ReadObjects starts after it. A fatal
    // assertion cannot stand in a function that returns a value, hence the EXPECT forms.
    EXPECT_EQ(in.u8(), 1);
    TVecBlockReadTarget target;
    target.List = &list;
    // From 10000 the next group is 20000, and with the 3 kept the code 20003 returns unchanged.
    // Another start could renumber the group, and the rewritten bytes would differ.
    int32_t counter = 10000;  // the drawing has made one group
    target.GroupCounter = &counter;
    EXPECT_EQ(ReadObjects(in, target), NoError);
    EXPECT_EQ(in.remaining(), 0);
    return list;
}

} // namespace

TEST(VecRoundTrip, EveryWrittenVersionReadsBackAndWritesTheSameBytes)
{
    const TVecList list = richList();
    for (int fileVersion : { 240, 300, 303 }) {
        SCOPED_TRACE(fileVersion);
        // Fields this version drops are already gone from these bytes, so the comparison holds
        // even where data is lost.
        const QByteArray bytes = written(list, fileVersion);
        const TVecList back = readBack(bytes);
        // The file's group 2 became the drawing's next group, also 2.
        EXPECT_EQ(written(back, fileVersion), bytes);
    }
}

TEST(VecRoundTrip, WhatEachVersionKeeps)
{
    const TVecList list = richList();
    const TVecData& shape = *list[0];
    struct Case {
        int fileVersion;
        size_t objects;  // the motif path needs record version 170
        double width;
        uint8_t antiAlias;
        bool dashAndGradient;
        double capHeight;  // the cap is reset below 181
    };
    for (const Case& c : { Case { 240, 4, 3.0, 0, false, 1.0 }, Case { 300, 4, 3.75, 1, true, 1.0 },
             Case { 303, 5, 3.75, 1, true, 2.5 } }) {
        SCOPED_TRACE(c.fileVersion);
        const TVecList back = readBack(written(list, c.fileVersion));
        ASSERT_EQ(back.size(), c.objects);
        const TVecData& s = *back[0];
        EXPECT_EQ(s.Points, shape.Points);
        EXPECT_EQ(s.Bounds, shape.Bounds);
        EXPECT_EQ(s.LineWidth, c.width);
        EXPECT_EQ(s.AntiAlias, c.antiAlias);
        EXPECT_EQ(s.Closed, 1);
        EXPECT_EQ(s.GroupCode, 20003);  // the file's group 2 is the drawing's next
        EXPECT_EQ(s.HasGradient, c.dashAndGradient);
        // Compares the outcome with the flag, so at 240 the dash lengths are required to differ,
        // not merely left unchecked.
        EXPECT_EQ(s.DashLengths == shape.DashLengths, c.dashAndGradient);
        EXPECT_EQ(s.ArrowFlags[0], c.dashAndGradient ? 1 : 0);
        if (c.dashAndGradient) {
            ASSERT_TRUE(s.ArrowCap);
            EXPECT_EQ(s.ArrowCap->Height, c.capHeight);
            EXPECT_EQ(s.GradientColors, shape.GradientColors);
        }
        EXPECT_EQ(s.PatternScaleX, c.fileVersion == 240 ? 100 : 150);  // scales from 130
        ASSERT_TRUE(s.PatternTile);
        EXPECT_EQ(s.PatternTile->KitHandle.pixels, shape.PatternTile->KitHandle.pixels);
        // Read back, the pattern's mask and image wait for the first paint;
        // made then, they cover its bounds.
        EXPECT_FALSE(s.PatternMask || s.PatternImage);
        // Has to come after the check that both are absent, because this call is what creates them
        // on the object.
        ASSERT_TRUE(EnsureObjectMask(s, s.Bounds));
        EXPECT_EQ(s.PatternImage->Width, s.Bounds.right - s.Bounds.left);
        EXPECT_EQ(s.PatternMask->Height, s.Bounds.bottom - s.Bounds.top);

        EXPECT_EQ(back[1]->Text, list[1]->Text);
        EXPECT_EQ(FaceName(back[1]->Font), QStringLiteral("굴림"));

        const TVecData& words = *back[3];
        ASSERT_TRUE(words.Words);
        // The link is checked by address in both directions: the text uses the list's own line,
        // not a copy of it.
        EXPECT_EQ(words.Words->Path, back[2].get());
        EXPECT_EQ(back[2]->PathOwner, &words);
        EXPECT_EQ(words.Words->LineCount(), 2);
        // GetChar counts on across lines: 0 and 1 are the "ab" of the first line, so 2 opens the
        // second.
        EXPECT_EQ(words.Words->GetChar(2)->Character[0], u'\ud55c');
        EXPECT_EQ(FaceName(words.Words->GetChar(0)->GlyphFont), QStringLiteral("바탕"));
        EXPECT_EQ(words.TextAngle, 12.5);
        if (c.objects == 5) {
            const TVecData& motif = *back[4];
            ASSERT_EQ(motif.Children.size(), 1u);
            ASSERT_EQ(motif.Children[0]->Children.size(), 1u);
            EXPECT_EQ(motif.Children[0]->Children[0]->Points, list[4]->Children[0]->Children[0]->Points);
            EXPECT_EQ(motif.MotifGap, 12.5);
        }
    }
}
