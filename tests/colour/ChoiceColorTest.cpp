/*
 * Tests a selection of palette entries that keeps its order of choosing and can look up the
 * position of a palette index as well as the index at a position. Each case builds a selection
 * from a generated palette, changes it or sends it through a memory stream or an ini file, and
 * compares the result with values worked out by hand. One shared check confirms that the tables
 * for both directions still mirror each other, since an error in one would otherwise show only at
 * a later lookup. Refused input must leave an empty selection, not a half-read one.
 */
#include "colour/ChoiceColor.h"
#include "colour/Palette.h"

#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

using lumora::test::ScratchDir;
using platform::TIniFile;

// Red alone already differs for each index, so a colour taken from the wrong entry cannot compare
// equal by chance. Index 7, for example, is (7, 248, 3).
TPalette greys()
{
    TPalette p;
    for (int i = 0; i < 256; ++i)
        p.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i / 2));
    return p;
}

// Checks Numbers[Codes[i]] == i for every chosen position and 255 for every
// palette index that is not chosen.
void expectConsistent(const TChoiceColor& c)
{
    std::array<bool, 256> chosen {};
    for (int i = 0; i < c.Count; ++i) {
        const int p = c.Codes[size_t(i)];
        EXPECT_FALSE(chosen[size_t(p)]) << "index " << p << " chosen twice";
        chosen[size_t(p)] = true;
        EXPECT_EQ(c.Numbers[size_t(p)], i) << "index " << p;
    }
    // 255 marks an index that is not chosen, yet it is also the last position of a full selection.
    // Only unchosen indices are therefore compared with it here; the loop above covers the chosen
    // ones.
    for (int p = 0; p < 256; ++p) {
        if (!chosen[size_t(p)]) {
            EXPECT_EQ(c.Numbers[size_t(p)], 255) << "index " << p;
        }
    }
    // Items must be filled without a gap up to Count and null from there on.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(c.Items[size_t(i)] != nullptr, i < c.Count) << i;
}

TEST(ChoiceColor, AddRefusesDuplicatesAndOverflow)
{
    const TPalette palette = greys();
    TChoiceColor c;
    EXPECT_TRUE(c.Add(palette, 7));
    EXPECT_FALSE(c.Add(palette, 7));
    EXPECT_EQ(c.Count, 1);
    EXPECT_FALSE(c.Add(palette, 256));
    EXPECT_FALSE(c.Add(palette, -1));
    // Index 7 is refused again within this loop, so the 255 others join it to make 256, and 7
    // keeps position 0.
    for (int p = 0; p < 256; ++p)
        c.Add(palette, p);
    EXPECT_EQ(c.Count, 256);
    EXPECT_FALSE(c.Add(palette, 3)) << "full";
    EXPECT_EQ(c.Codes[0], 7);
    EXPECT_EQ(c.GetItem(0)->GetColorRef(), palette.GetColorRef(7));
    expectConsistent(c);
}

TEST(ChoiceColor, DeleteMovesLaterItemsDown)
{
    TPalette palette = greys();
    TChoiceColor c;
    for (int p : { 5, 9, 12 })
        c.Add(palette, p);
    // Changed after the entry was added, so the colour check further down can tell a copy from a
    // reference into the palette.
    palette.SetRGB(12, 1, 1, 1);
    // Delete takes a palette index, not a position: 3 was never chosen and 300 is no index at all.
    EXPECT_FALSE(c.Delete(3));
    EXPECT_FALSE(c.Delete(300));
    // Index 9 stood at position 1, so 12 moves from position 2 to 1, and the freed last slot of
    // Codes goes back to 255.
    EXPECT_TRUE(c.Delete(9));
    EXPECT_EQ(c.Count, 2);
    EXPECT_EQ(c.Codes[0], 5);
    EXPECT_EQ(c.Codes[1], 12);
    EXPECT_EQ(c.Codes[2], 255);
    EXPECT_EQ(c.Numbers[12], 1);
    EXPECT_EQ(c.Numbers[9], 255);
    EXPECT_EQ(c.GetItem(1)->GetColorRef(), greys().GetColorRef(12)) << "items are copies taken when added";
    expectConsistent(c);

    // Filled backwards, position p holds index 255 - p. Index 200 stands at position 55, so
    // deleting it moves 200 later entries, and index 0 goes from position 255 to 254.
    TChoiceColor full;
    for (int p = 0; p < 256; ++p)
        full.Add(palette, 255 - p);
    EXPECT_TRUE(full.Delete(200));
    EXPECT_EQ(full.Count, 255);
    EXPECT_EQ(full.Items[255], nullptr);
    EXPECT_EQ(full.Codes[254], 0);
    expectConsistent(full);
    full.Clear();
    EXPECT_EQ(full.Count, 0);
    expectConsistent(full);
}

QByteArray stream(const TChoiceColor& c)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(c.WriteToStream(out));
    return bytes;
}

bool readStream(TChoiceColor& c, const QByteArray& bytes, int mode = 2)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    const bool ok = c.ReadFromStream(in, mode);
    // A successful read must use up exactly the bytes written, or whatever follows the selection
    // in a larger stream would be read from the wrong place. After a refusal the position is left
    // open.
    EXPECT_TRUE(!ok || in.pos() == bytes.size());
    return ok;
}

TEST(ChoiceColor, StreamRoundTrip)
{
    TPalette palette = greys();
    const QString name = QStringLiteral("Rose");
    palette.SetUserColor(40, 0, 2, 3, 9, 8, 7, nullptr, &name);
    TChoiceColor c;
    for (int p : { 3, 1, 2 })
        c.Add(palette, p);
    const QByteArray bytes = stream(c);
    // The count takes 4 bytes, three unnamed items 53 each and their codes 3, together 166; the
    // other 256 bytes make 422.
    EXPECT_EQ(bytes.size(), 422);
    EXPECT_EQ(bytes.left(4).toHex(), QByteArray("03000000"));
    // The codes follow the items at offset 163, one byte each in the order of choosing, not
    // sorted.
    EXPECT_EQ(bytes.mid(4 + 3 * 53, 3).toHex(), QByteArray("030102"));

    // The named entry joins only now, so that the sizes above are those of items without a name.
    c.Add(palette, 40);
    TChoiceColor back;
    ASSERT_TRUE(readStream(back, stream(c)));
    EXPECT_EQ(back.Count, 4);
    EXPECT_EQ(back.Codes, c.Codes);
    EXPECT_EQ(back.Numbers, c.Numbers);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(back.GetItem(i)->IsSame(*c.GetItem(i))) << i;
    EXPECT_EQ(back.GetItem(3)->GetColorName(), name);
    expectConsistent(back);

    // The target still holds four entries, so this also shows that reading an empty selection
    // replaces the old content.
    ASSERT_TRUE(readStream(back, stream(TChoiceColor())));
    EXPECT_EQ(back.Count, 0);
}

TEST(ChoiceColor, DamagedStreamsAreRefused)
{
    TChoiceColor c;
    const TPalette palette = greys();
    for (int p : { 3, 1, 2 })
        c.Add(palette, p);
    const QByteArray good = stream(c);
    QByteArray tooMany = good;
    tooMany[0] = 1;
    tooMany[1] = 1;  // 257
    // The count is little-endian, so setting its fourth byte to 0x80 gives 0x80000003, which is
    // negative as a signed 32-bit number.
    QByteArray huge = good;
    huge[3] = char(0x80);
    // The cuts fall within the count, within the second item (bytes 57 to 109) and just before the
    // last byte.
    for (const QByteArray& bad : { good.left(2), good.left(100), good.left(good.size() - 1), tooMany, huge }) {
        TChoiceColor back;
        // An entry is put in first, so that a Count of 0 proves the refusal cleared the target.
        back.Add(palette, 9);
        EXPECT_FALSE(readStream(back, bad)) << bad.size();
        EXPECT_EQ(back.Count, 0);
        expectConsistent(back);
    }
}

TEST(ChoiceColor, IniRoundTrip)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Tool.ini"));
    TPalette palette = greys();
    const QString file = QStringLiteral("my.ucl"), name = QString::fromUtf8("파랑");
    palette.SetUserColor(20, 0, 300, 4, 10, 20, 30, &file, &name);
    palette.GetColorData(21).SetProtect(true);
    palette.SetVQStandardColor(22, 25, 6, 1, 2, 3);
    TChoiceColor c;
    for (int p : { 22, 20, 21, 2 })
        c.Add(palette, p);
    ASSERT_TRUE(c.SaveToIni(path, QStringLiteral("Change")));

    {
        const TIniFile ini(path);
        // Section and key are asked for in lower case on purpose: the lookup must ignore case.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("change"), QStringLiteral("count"), 0), 4);
        // Keys are numbered by position, so (1) is palette index 20. Its colour 10, 20, 30 is
        // stored with red in the highest byte.
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Change"), QStringLiteral("RGB(1)"), 0), 0x0A141E);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Change"), QStringLiteral("Infor(1)"), 0), 0x7000);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("Change"), QStringLiteral("Code(0)"), 0), 22);
        EXPECT_FALSE(ini.ValueExists(QStringLiteral("Change"), QStringLiteral("ColorName(0)")));
    }

    TChoiceColor back;
    ASSERT_TRUE(back.LoadFromIni(path, QStringLiteral("Change")));
    ASSERT_EQ(back.Count, 4);
    EXPECT_EQ(back.Codes, c.Codes);
    EXPECT_EQ(back.Numbers, c.Numbers);
    for (int i = 0; i < 4; ++i) {
        const TColorData& a = *c.GetItem(i);
        const TColorData& b = *back.GetItem(i);
        EXPECT_EQ(b.Flags, a.Flags) << i;
        EXPECT_EQ(b.Page, a.Page) << i;
        EXPECT_EQ(b.Number, a.Number) << i;
        EXPECT_EQ(b.GetColorRef(), a.GetColorRef()) << i;
        EXPECT_EQ(b.ColorValues[0], NoColorValue) << i;
    }
    EXPECT_EQ(back.GetItem(1)->GetFileName(), file);
    EXPECT_EQ(back.GetItem(1)->GetColorName(), name);
    EXPECT_TRUE(back.GetItem(2)->GetProtect());
}

TEST(ChoiceColor, IniEmptySelectionLeavesTheSection)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Tool.ini"));
    {
        TIniFile ini(path);
        ini.WriteInteger(QStringLiteral("Fill"), QStringLiteral("Count"), 1);
        ini.WriteInteger(QStringLiteral("Fill"), QStringLiteral("Code(0)"), 9);
        ini.WriteInteger(QStringLiteral("Fill"), QStringLiteral("Stale(5)"), 1);
        ASSERT_TRUE(ini.UpdateFile());
    }
    // Saving an empty selection reports success but writes nothing, so the section's earlier
    // Code(0) of 9 survives.
    EXPECT_TRUE(TChoiceColor().SaveToIni(path, QStringLiteral("Fill")));
    EXPECT_EQ(TIniFile(path).ReadInteger(QStringLiteral("Fill"), QStringLiteral("Code(0)"), 0), 9);

    TChoiceColor one;
    one.Add(greys(), 4);
    ASSERT_TRUE(one.SaveToIni(path, QStringLiteral("Fill")));
    EXPECT_FALSE(TIniFile(path).ValueExists(QStringLiteral("Fill"), QStringLiteral("Stale(5)")))
        << "the section is erased before writing";
}

TEST(ChoiceColor, IniOldFlagValuesAndBadCounts)
{
    ScratchDir dir;
    const QString path = dir.file(QStringLiteral("Old.ini"));
    {
        TIniFile ini(path);
        const QString s = QStringLiteral("Sel");
        ini.WriteInteger(s, QStringLiteral("Count"), 3);
        // Old flags are one byte and are widened on loading. The expected results keep the low
        // four bits and fit 0x10 becoming 0x4000 and 0x80 becoming 0x8000: 0x95 gives 0xC005.
        const int old[] = { 0x03, 0x14, 0x95 };
        for (int i = 0; i < 3; ++i) {
            ini.WriteInteger(s, QStringLiteral("Infor(%1)").arg(i), old[i]);
            ini.WriteInteger(s, QStringLiteral("Code(%1)").arg(i), 10 + i);
        }
        ini.WriteString(s, QStringLiteral("ColorName(1)"), QStringLiteral("ignored"));
        ini.WriteInteger(QStringLiteral("Many"), QStringLiteral("Count"), 257);
        ini.WriteInteger(QStringLiteral("BadCode"), QStringLiteral("Count"), 1);
        ini.WriteInteger(QStringLiteral("BadCode"), QStringLiteral("Code(0)"), 256);
        // Two entries are announced but only the first has a code.
        ini.WriteInteger(QStringLiteral("CutShort"), QStringLiteral("Count"), 2);
        ini.WriteInteger(QStringLiteral("CutShort"), QStringLiteral("Code(0)"), 7);
        ini.WriteInteger(QStringLiteral("WordCode"), QStringLiteral("Count"), 1);
        ini.WriteString(QStringLiteral("WordCode"), QStringLiteral("Code(0)"), QStringLiteral("seven"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    TChoiceColor c;
    ASSERT_TRUE(c.LoadFromIni(path, QStringLiteral("Sel")));
    EXPECT_EQ(c.GetItem(0)->Flags, 0x0003);
    EXPECT_EQ(c.GetItem(1)->Flags, 0x4004);
    EXPECT_FALSE(c.GetItem(1)->HasColorName()) << "old flags carry no name bit";
    EXPECT_EQ(c.GetItem(2)->Flags, 0xC005);
    expectConsistent(c);

    // The three entries loaded before must be gone after this refusal.
    EXPECT_FALSE(c.LoadFromIni(path, QStringLiteral("Many")));
    EXPECT_EQ(c.Count, 0);
    EXPECT_FALSE(c.LoadFromIni(path, QStringLiteral("BadCode")));
    EXPECT_EQ(c.Count, 0);
    for (const char* section : { "CutShort", "WordCode" }) {
        EXPECT_FALSE(c.LoadFromIni(path, QLatin1String(section))) << section << ": no entry of code 0 made up";
        EXPECT_EQ(c.Count, 0) << section;
    }
    // A section that does not exist counts as an empty selection, not as an error.
    EXPECT_TRUE(c.LoadFromIni(path, QStringLiteral("Missing")));
    EXPECT_EQ(c.Count, 0);
}

} // namespace
