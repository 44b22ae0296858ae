// The book maker: a DTP book from a small tab-separated export.
#include "colour/DtpBookMaker.h"

#include "colour/DtpColorBook.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using lumora::test::writeFile;

// A line of 21 columns: page, number, (unused), order, code, name, ..., r, g, b.
QByteArray line(int page, int number, int order, const QByteArray& code, const QByteArray& name, const char* red,
    const char* green, const char* blue)
{
    // Columns not set below stay "-", which is no number, so a book made from these lines also
    // shows that the maker does not parse them.
    QList<QByteArray> columns(21, QByteArray("-"));
    columns[0] = QByteArray::number(page);
    columns[1] = QByteArray::number(number);
    columns[3] = QByteArray::number(order);
    columns[4] = code;
    columns[5] = name;
    columns[18] = red;
    columns[19] = green;
    columns[20] = blue;
    return columns.join('\t');
}


class DtpBookMakerTest : public ::testing::Test {
protected:
    // Must be declared before the two paths: members are initialised in declaration order, and
    // both paths are built from it.
    lumora::test::ScratchDir scratch;
    QString input = scratch.file("pantone tcx.txt");
    QString output = scratch.file("cotton.pcl");
};

TEST_F(DtpBookMakerTest, SmallExportBecomesABook)
{
    // CR LF line ends, a blank line, and a last line without a line break.
    writeFile(input,
        line(1, 1, 10, "11-0601 TCX", "Bright White", "244.6", "249", "255") + "\r\n"
            + line(1, 2, 11, "12-0104 TCX", "Lily", "254.9", "0.2", "17") + "\r\n\r\n"
            + line(2, 1, 12, "13-1010 TCX", "Sand", "200", "180", "150"));
    const TDtpBookMakerResult result = DtpBookMaker::Make(input, output, DtpBookMaker::DefaultBookName());
    ASSERT_EQ(result.Code, 0u);
    // The blank line is skipped without being counted or reported as an error.
    EXPECT_EQ(result.Count, 3);

    TDtpBookFile book;
    ASSERT_TRUE(book.Open(output));
    EXPECT_EQ(book.Head().Version, 501);
    std::vector<TColorData> entries;
    ASSERT_TRUE(book.ReadAll(entries));
    ASSERT_EQ(entries.size(), 3u);

    const TColorData& lily = entries[1];
    EXPECT_EQ(lily.Page, 1);
    EXPECT_EQ(lily.Number, 2);
    EXPECT_EQ(lily.GetRed(), 254);  // truncated toward zero
    EXPECT_EQ(lily.GetGreen(), 0);
    EXPECT_EQ(lily.GetBlue(), 17);
    EXPECT_EQ(lily.GetKind(), ColorKindDtp);
    EXPECT_TRUE(lily.GetFlags() & ColorFlagUser);
    // The order comes from the fourth column, not from the position of the line: this second entry
    // carries 11.
    EXPECT_EQ(DtpColorBook::TagText(lily, DtpTag::BookOrder), "11");
    EXPECT_EQ(DtpColorBook::TagText(lily, DtpTag::PantoneCode), "12-0104 TCX");
    EXPECT_EQ(DtpColorBook::TagText(lily, DtpTag::PantoneName), "Lily");
    const uint8_t* flag = lily.AdditionalData.Find(DtpTag::EditFlag);
    // Stops the test here if the tag is absent, since the next check dereferences the pointer.
    ASSERT_TRUE(flag);
    EXPECT_EQ(*flag, 0);  // every entry a read-only book colour

    EXPECT_EQ(entries[0].GetRed(), 244);
    EXPECT_EQ(DtpColorBook::TagText(entries[2], DtpTag::PantoneName), "Sand");
    EXPECT_EQ(DtpColorBook::BookNameLabel(entries[0]), QStringLiteral("PANTONE\u00AEf + h cotton"));
    // The book name is stored once, on the first entry, and readers must look for it there.
    EXPECT_FALSE(entries[1].AdditionalData.FindTag(DtpTag::BookName));
    EXPECT_FALSE(entries[2].AdditionalData.FindTag(DtpTag::BookName));
}

TEST_F(DtpBookMakerTest, MarksRecords379To385)
{
    QByteArray text;
    for (int i = 1; i <= 390; ++i)
        text += line(i / 7 + 1, i % 7 + 1, i, "c", "n", "1", "2", "3") + "\n";
    writeFile(input, text);
    ASSERT_EQ(DtpBookMaker::Make(input, output, QStringLiteral("Book")).Code, 0u);
    TDtpBookFile book;
    ASSERT_TRUE(book.Open(output));
    std::vector<TColorData> entries;
    ASSERT_TRUE(book.ReadAll(entries));
    ASSERT_EQ(entries.size(), 390u);
    for (int n = 1; n <= 390; ++n) {
        // Records count from 1 and the vector from 0, so the marked records 379 to 385 are indexes
        // 378 to 384. Five records follow them, which checks that the marking also stops.
        const uint8_t* mark = entries[size_t(n - 1)].AdditionalData.Find(DtpTag::MakerMark);
        EXPECT_EQ(mark != nullptr, n >= 379 && n <= 385) << n;
        if (mark) {
            EXPECT_EQ(*mark, 1);
        }
    }
}

TEST_F(DtpBookMakerTest, InvalidLinesRefuseTheBookAndLeaveTheOldFile)
{
    // A recognisable old content shows whether a refused run touched the output. It is written
    // once, so a case that damaged it would also fail the cases after it.
    writeFile(output, "old book");
    struct Case {
        // Goes in as the second line after a valid first one, so BadLine must be 2, counted from
        // 1, and the maker has already accepted a record when it meets the error.
        QByteArray second;
        const char* what;
    };
    const Case cases[] = {
        { "1\t2\t3", "too few columns" },
        { line(1, 2, 3, "c", "n", "256", "0", "0"), "red above 255" },
        { line(1, 2, 3, "c", "n", "-1", "0", "0"), "negative green" },
        { line(1, 2, 3, "c", "n", "red", "0", "0"), "not a number" },
        { line(1, 300, 3, "c", "n", "1", "0", "0"), "number above 255" },
        { "Page\tNumber" + QByteArray(30, '\t'), "a header line" },
    };
    for (const Case& c : cases) {
        writeFile(input, line(1, 1, 1, "c", "n", "1", "2", "3") + "\n" + c.second + "\n");
        const TDtpBookMakerResult result = DtpBookMaker::Make(input, output, QStringLiteral("Book"));
        EXPECT_EQ(result.Code, ErrReadFile) << c.what;
        EXPECT_EQ(result.BadLine, 2) << c.what;
        QFile kept(output);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "old book") << c.what;
    }
    EXPECT_EQ(DtpBookMaker::Make(scratch.file("none.txt"), output, QStringLiteral("Book")).Code, ErrOpenFile);
    // The input is made valid again, so the missing target folder is the one thing left to fail.
    writeFile(input, line(1, 1, 1, "c", "n", "1", "2", "3"));
    EXPECT_EQ(DtpBookMaker::Make(input, scratch.file("no/folder.pcl"), QStringLiteral("Book")).Code, ErrCreateFile);
}

} // namespace
