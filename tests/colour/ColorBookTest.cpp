// The four file colour books: every layout they read, their display texts and
// lookups, and what damaged files do. Book files are written by the tests.
#include "colour/DezudezColor.h"
#include "colour/Pantone1000.h"
#include "colour/PantoneDezudez.h"
#include "colour/StandardColor.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Little-endian bytes of a book file.
class BookBytes {
public:
    // Masking keeps the low byte, which lets u16 pass its whole value and then the value shifted
    // by 8. For example, 0x8005 is stored as 05 80.
    BookBytes& u8(int v)
    {
        data_.append(char(v & 0xFF));
        return *this;
    }
    BookBytes& u16(int v) { return u8(v).u8(v >> 8); }
    BookBytes& zeros(int n)
    {
        data_.append(QByteArray(n, '\0'));
        return *this;
    }
    BookBytes& text(const QByteArray& t)
    {
        data_.append(t);
        return *this;
    }
    // A marked file opens with six bytes: the letters CL, the version and the page count.
    BookBytes& head(int version, int pages) { return u8('C').u8('L').u16(version).u16(pages); }
    BookBytes& page(int number, int entries) { return u16(number).u16(entries); }
    // The colour takes four bytes. The leading 0x77 is the spare byte, and a reader that is one
    // byte off would show it as a colour.
    BookBytes& rgb(int r, int g, int b) { return u8(0x77).u8(r).u8(g).u8(b); }
    const QByteArray& bytes() const { return data_; }

private:
    QByteArray data_;
};

class ColorBookTest : public ::testing::Test {
protected:
    // The file is closed when the function returns, so a book opened on the returned path finds
    // all the bytes. Calls with the same name replace the earlier file, which the loops below rely
    // on.
    QString write(const QByteArray& bytes, const QString& name = QStringLiteral("book.vqc"))
    {
        const QString path = dir_.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Standard book: page 20 with codes 42 and 0x8005 (shown as a number, this
    // book has no names), page 30 with code 1234.
    static QByteArray standardBook(int version = 300)
    {
        // Each entry takes 8 bytes: entry number, code, spare byte and colour. Entry numbers are
        // separate from positions, so entry 7 is at position 0 of page 30.
        return BookBytes()
            .head(version, 2)
            .page(20, 2)
            .u16(1).u16(42).rgb(10, 20, 30)
            .u16(2).u16(0x8005).rgb(200, 100, 50)
            .page(30, 1)
            .u16(7).u16(1234).rgb(0, 0, 0)
            .bytes();
    }

    static QByteArray dezudezBook()
    {
        // Entries here carry a prefix and a number in place of the single code, 10 bytes each. The
        // last entry number, 0x102, has a high byte that lookups must ignore.
        return BookBytes()
            .head(300, 2)
            .page(1019, 1)
            .u16(3).u16(19).u16(303).rgb(1, 2, 3)
            .page(1020, 2)
            .u16(1).u16(15).u16(1234).rgb(250, 250, 250)
            .u16(0x102).u16(7).u16(5).rgb(128, 0, 64)
            .bytes();
    }

    lumora::test::ScratchDir dir_;
};

// Two ways of addressing are mixed here. GetEntry and GetColor take zero-based positions, while
// GetName takes the page number and entry number stored in the file.
TEST_F(ColorBookTest, StandardBookTextsAndLookups)
{
    const TStandardColor book(write(standardBook()));
    ASSERT_EQ(book.GetPageCount(), 2);
    EXPECT_EQ(book.GetPage(0).GetEntryCount(), 2);

    uint16_t number = 0;
    const TNumberedBookEntry* entry = book.GetEntry(0, 1, number);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(number, 20);
    EXPECT_EQ(book.GetEntryName(*entry), "32773");
    // The page number is still set to 30 although the entry is missing and the result is null. A
    // page position past the end throws instead.
    EXPECT_EQ(book.GetEntry(1, 1, number), nullptr) << "past the page's entries";
    EXPECT_EQ(number, 30);
    EXPECT_THROW(book.GetEntry(2, 0, number), std::out_of_range);

    EXPECT_EQ(book.GetName(20, 1), "0042");
    EXPECT_EQ(book.GetName(30, 7), "1234");
    EXPECT_EQ(book.GetName(20, 7), "") << "entry 7 is on another page";
    EXPECT_EQ(book.GetName(99, 1), "");

    // Colours are packed with red on top: 200, 100, 50 is 0xC86432. A missing entry gives 0, the
    // same value as black.
    EXPECT_EQ(book.GetColor(0, 1), 0xC86432u);
    EXPECT_EQ(book.GetColor(1, 5), 0u);

    // The result is the position of the first page whose number is not below the one asked for, so
    // 21 leads to page 30 at position 1. Position 0 can mean either the first page or no such
    // page.
    EXPECT_EQ(book.PageIndexOf(0), 0);
    EXPECT_EQ(book.PageIndexOf(21), 1);
    EXPECT_EQ(book.PageIndexOf(30), 1);
    EXPECT_EQ(book.PageIndexOf(31), 0) << "above every page";
}

TEST_F(ColorBookTest, FindByNameFollowsEachBooksCaseRule)
{
    const QByteArray named = BookBytes()
        .head(300, 1)
        .page(5, 2)
        .u16(1).u16(0x8005).rgb(1, 1, 1).text("Ab-Cd")
        .u16(2).u16(42).rgb(2, 2, 2)
        .bytes();
    // In this book the top bit of a code marks a name and the rest is its length, so 0x8005
    // announces the five bytes of Ab-Cd. Code 42 has no name and is shown with four digits.
    const TPantone1000 pantone(write(named, "Thousand.ptc"));
    int page = 9, entry = 9;
    EXPECT_TRUE(pantone.FindByName("aB-cD", page, entry));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(entry, 0);
    EXPECT_TRUE(pantone.FindByName("0042", page, entry));
    EXPECT_EQ(entry, 1);
    // The search compares display texts, not numbers, so 42 does not find 0042. A failed search
    // sets the page to -1.
    EXPECT_FALSE(pantone.FindByName("42", page, entry));
    EXPECT_EQ(page, -1);

    // The length in 0x8002 counts stored bytes, not characters: B0 A1 is one Hangul syllable in
    // the legacy code page.
    const QByteArray legacyName = BookBytes()
        .head(300, 1)
        .page(5, 1)
        .u16(1).u16(0x8002).rgb(1, 1, 1).text("\xB0\xA1")
        .bytes();
    const TPantone1000 hangul(write(legacyName, "Hangul.ptc"));
    EXPECT_EQ(hangul.GetName(5, 1), QString(QChar(0xAC00))) << "names are in the legacy code page";

    const TDezudezColor dezudez(write(dezudezBook(), "Dezudez.vqc"));
    EXPECT_TRUE(dezudez.FindByName("19-0303", page, entry));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(entry, 0);
    EXPECT_TRUE(dezudez.FindByName("7-0005", page, entry));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(entry, 1);
    EXPECT_FALSE(dezudez.FindByName("19-303", page, entry));
    EXPECT_EQ(page, -1);
}

TEST_F(ColorBookTest, DezudezBookShowsPrefixAndPaddedNumber)
{
    const TDezudezColor book(write(dezudezBook()));
    EXPECT_EQ(book.GetName(1019, 3), "19-0303");
    EXPECT_EQ(book.GetName(1020, 1), "15-1234");
    EXPECT_EQ(book.GetName(1020, 2), "7-0005") << "only the low byte of the entry number counts";
    EXPECT_EQ(book.GetColor(1, 0), 0xFAFAFAu);
}

TEST_F(ColorBookTest, FindNearestStopsAtExactMatchAndKeepsBestOtherwise)
{
    const TDezudezColor book(write(dezudezBook()));
    int page = 0, entry = 0;
    ASSERT_TRUE(book.FindNearest(128, 0, 64, page, entry));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(entry, 1);
    // No entry matches exactly. The entry 250, 250, 250 differs by just 10, 5 and 0, so it wins
    // over the two dark ones.
    ASSERT_TRUE(book.FindNearest(240, 255, 250, page, entry));
    EXPECT_EQ(page, 1);
    EXPECT_EQ(entry, 0);
    ASSERT_TRUE(book.FindNearest(0, 0, 0, page, entry));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(entry, 0);
}

// Version 150 would select six-bit colours and extra bytes in a Pantone 1000 book. Here the
// version must change nothing, so red 10 stays 10 (0x0A).
TEST_F(ColorBookTest, StandardAndDezudezBooksReadCurrentLayoutWhateverTheVersion)
{
    const TStandardColor book(write(standardBook(150)));
    ASSERT_EQ(book.GetPageCount(), 2);
    EXPECT_EQ(book.GetColor(0, 0), 0x0A141Eu) << "colours are 8-bit, no bytes skipped";
    EXPECT_EQ(book.GetName(30, 7), "1234");
}

// The mark is required in this book, whereas the Pantone books take a file without it as the
// headerless layout.
TEST_F(ColorBookTest, StandardBookWithoutMarkIsEmpty)
{
    QByteArray bytes = standardBook();
    bytes[0] = 'X';
    TStandardColor book(write(bytes));
    EXPECT_EQ(book.GetPageCount(), 0);
    EXPECT_FALSE(book.LoadFromFile());
}

// One Pantone 1000 file per layout, each with a named entry followed by an
// unnamed one: the second entry only reads right when the first was skipped
// by the right number of bytes.
struct PantoneLayout {
    const char* name;
    QByteArray bytes;
    int red63; // what the stored colour byte 63 becomes
};

// Builds a page 12 with two entries in the chosen layout. The version matters just for marked
// files, and sixBitAfter decides whether gap bytes follow the colour, not how the colour bytes are
// written.
QByteArray pantone1000(int version, bool marked, int gap, bool sixBitAfter)
{
    BookBytes b;
    // Both headers are six bytes long with the page count in the last two, so what follows starts
    // at the same offset.
    if (marked)
        b.head(version, 1);
    else
        b.u8(0).u8(0).u16(0).u16(1);
    b.page(12, 2);
    auto entry = [&](int number, int code, int r, int g, int bl, const QByteArray& name) {
        // Headerless files have 12 more bytes between the code and the colour, while the old
        // marked ones have theirs between the colour and the name.
        b.u16(number).u16(code);
        if (!marked)
            b.zeros(12);
        b.rgb(r, g, bl);
        if (sixBitAfter)
            b.zeros(gap);
        b.text(name);
    };
    entry(1, 0x8005, 63, 32, 0, "Ruby!");
    entry(2, 42, 1, 2, 3, "");
    return b.bytes();
}

TEST_F(ColorBookTest, Pantone1000ReadsEveryLayout)
{
    const PantoneLayout layouts[] = {
        { "current", pantone1000(300, true, 0, false), 63 },
        { "old 200", pantone1000(200, true, 20, true), 255 },
        { "old 150", pantone1000(150, true, 12, true), 255 },
        { "headerless", pantone1000(0, false, 0, false), 255 },
    };
    for (const PantoneLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const TPantone1000 book(write(layout.bytes, "Thousand.ptc"));
        ASSERT_EQ(book.GetPageCount(), 1);
        ASSERT_EQ(book.GetPage(0).GetEntryCount(), 2);
        uint16_t number = 0;
        const TNumberedBookEntry& named = *book.GetEntry(0, 0, number);
        EXPECT_EQ(number, 12);
        EXPECT_EQ(book.GetEntryName(named), "Ruby!");
        EXPECT_EQ(named.Red, layout.red63);
        // Six-bit colours are scaled by 255 / 63 and rounded: 32 * 255 / 63 = 129.5 becomes 130,
        // and 63 becomes 255.
        EXPECT_EQ(named.Green, layout.red63 == 255 ? 130 : 32);
        EXPECT_EQ(named.Spare, 0x77) << "the spare byte is kept as read";
        EXPECT_EQ(book.GetName(12, 2), "0042");
        // A position past the entries throws in this book, where the standard book returns null.
        EXPECT_THROW(book.GetEntry(0, 2, number), std::out_of_range);
    }
}

// As in pantone1000, but the headerless form has 8 extra bytes before the colour. Any four bytes
// that do not start with the mark will do as its header.
QByteArray pantoneDezudez(int version, bool marked, int gap)
{
    BookBytes b;
    if (marked)
        b.head(version, 1);
    else
        b.text("ABCD").u16(1);
    b.page(1005, 2);
    for (int n = 1; n <= 2; ++n) {
        // Entry 1 reads as 19-0301 and entry 2 as 20-0302, so a wrong skip after the first entry
        // shows in the second name.
        b.u16(n).u16(18 + n).u16(300 + n);
        if (!marked)
            b.zeros(8);
        b.rgb(63, 32, 16);
        b.zeros(gap);
    }
    return b.bytes();
}

TEST_F(ColorBookTest, PantoneDezudezReadsEveryLayout)
{
    const PantoneLayout layouts[] = {
        { "current", pantoneDezudez(300, true, 0), 63 },
        { "old 200", pantoneDezudez(200, true, 20), 255 },
        { "old 299", pantoneDezudez(299, true, 12), 255 },
        { "headerless", pantoneDezudez(0, false, 0), 255 },
    };
    for (const PantoneLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const TPantoneDezudez book(write(layout.bytes, "Dezudez.ptc"));
        ASSERT_EQ(book.GetPageCount(), 1);
        EXPECT_EQ(book.GetName(1005, 1), "19-0301");
        EXPECT_EQ(book.GetName(1005, 2), "20-0302");
        uint16_t number = 0;
        EXPECT_EQ(book.GetEntry(0, 1, number)->Red, layout.red63);
        // The same scaling applies: 16 * 255 / 63 = 64.8 becomes 65.
        EXPECT_EQ(book.GetEntry(0, 1, number)->Blue, layout.red63 == 255 ? 65 : 16);
    }
}

TEST_F(ColorBookTest, MissingFileIsAnEmptyBook)
{
    const TStandardColor book(dir_.file("Standard.vqc"));
    EXPECT_EQ(book.GetPageCount(), 0);
    EXPECT_EQ(book.GetName(1, 1), "");
    int page = 0, entry = 0;
    EXPECT_FALSE(book.FindByName("0042", page, entry));
    EXPECT_EQ(page, -1);
    EXPECT_FALSE(book.FindNearest(1, 2, 3, page, entry));
    // Position 0 is returned even though the book has no pages, so callers must check the page
    // count before using it.
    EXPECT_EQ(book.PageIndexOf(5), 0);
}

TEST_F(ColorBookTest, UnreadableFileThrowsCannotOpen)
{
    const QString path = dir_.file("Thousand.ptc");
    // A folder at the path makes the file exist but fail to open. That case throws, unlike a
    // missing file, which is an empty book.
    ASSERT_TRUE(QDir().mkpath(path)) << "a folder exists but cannot be read as a file";
    try {
        TPantone1000 book(path);
        FAIL() << "no exception";
    } catch (const TColorBookOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file" + path);
    }
}

// Every cut of a good file fails cleanly and leaves the book empty.
TEST_F(ColorBookTest, TruncatedBooksAreRefusedWhole)
{
    const QByteArray standard = standardBook();
    const QByteArray named = pantone1000(200, true, 20, true);
    const QByteArray headerless = pantoneDezudez(0, false, 0);
    // A cut at 26 bytes leaves the first page complete (6 + 4 + 2 * 8), yet that page must not be
    // kept either.
    for (int cut = 0; cut < standard.size(); ++cut) {
        TStandardColor book(write(standard.left(cut)));
        EXPECT_EQ(book.GetPageCount(), 0) << "standard cut at " << cut;
    }
    // The last 20 bytes are the gap after an unnamed entry. A cut there loses no colour or name
    // but is still refused.
    for (int cut = 0; cut < named.size(); ++cut) {
        TPantone1000 book(write(named.left(cut)));
        EXPECT_EQ(book.GetPageCount(), 0) << "Pantone 1000 cut at " << cut;
    }
    for (int cut = 0; cut < headerless.size(); ++cut) {
        TPantoneDezudez book(write(headerless.left(cut)));
        EXPECT_EQ(book.GetPageCount(), 0) << "Pantone dezudez cut at " << cut;
    }
}

TEST_F(ColorBookTest, LyingCountsAndLengthsAreRefused)
{
    // Each file promises more than it holds. In the last one, 0xFFFF is a name flag with a length
    // of 0x7FFF = 32767 bytes, and three bytes follow.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "page count", BookBytes().head(300, 0xFFFF).page(1, 0).bytes() },
        { "entry count", BookBytes().head(300, 1).page(1, 0xFFFF).u16(1).u16(1).rgb(1, 1, 1).bytes() },
        { "name length", BookBytes().head(300, 1).page(1, 1).u16(1).u16(0xFFFF).rgb(1, 1, 1).text("abc").bytes() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPantone1000 book(write(c.bytes));
        EXPECT_EQ(book.GetPageCount(), 0);
        EXPECT_FALSE(book.LoadFromFile());
    }
}

} // namespace
