// Order-sheet files: the exact bytes written, every kind read back, the
// older layouts, and files that end early or ask for absurd sizes.
#include "imaging/SarvikBitmap.h"
#include "platform/AnsiCodec.h"
#include "print/DocDraw.h"
#include "print/DocFile.h"
#include "print/VQDocArrow.h"
#include "print/VQDocBox.h"
#include "print/VQDocChart.h"
#include "print/VQDocColorChip.h"
#include "print/VQDocDate.h"
#include "print/VQDocEdit.h"
#include "print/VQDocFormula.h"
#include "print/VQDocImage.h"
#include "print/VQDocInput.h"
#include "print/VQDocLabel.h"
#include "print/VQDocLine.h"
#include "print/VQDocMemo.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheafImage.h"
#include "print/VQDocSheafLabel.h"
#include "print/VQDocSheafLine.h"
#include "print/VQDocSheet.h"
#include "print/VQDocSignature.h"
#include "print/VQDocTextImage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using lumora::test::ScratchDir;
using lumora::test::readFile;
using lumora::test::writeFile;

namespace {

// Gives the low n bytes of v, lowest first, which is the byte order of the files: le(24, 2) is 18
// 00 in hex. Negative numbers go in through uint32_t, so -1 becomes four FF bytes.
QByteArray le(uint32_t v, int n = 4)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}
// A text in the file is its byte length in four bytes, then the bytes with no closing zero, so
// str("Hi") takes 6 bytes.
QByteArray str(const QByteArray& s) { return le(uint32_t(s.size())) + s; }
QByteArray rect(int l, int t, int r, int b) { return le(uint32_t(l)) + le(uint32_t(t)) + le(uint32_t(r)) + le(uint32_t(b)); }
// Builds the start of a file: version, name, resolution, rectangle, two single bytes and the
// element count. From version 5 on the field count follows, here -1. With the one-letter name that
// makes 4 + 5 + 4 + 16 + 2 + 4 + 4 = 39 bytes, or 35 for version 4.
QByteArray sheetHead(uint32_t version, uint32_t count, const QByteArray& name = "S", int32_t resolution = 160,
    int right = 1216, int bottom = 1728)
{
    QByteArray b = le(version) + str(name) + le(uint32_t(resolution)) + rect(0, 0, right, bottom) + char(0) + char(0) + le(count);
    if (version >= 5)
        b += le(uint32_t(-1));
    return b;
}

// Goes through a real file, so the comparisons see what SaveToFile left on disk. A failed save is
// reported by EXPECT but does not stop the caller.
QByteArray saved(VQDocSheet& sheet)
{
    ScratchDir dir;
    const QString path = dir.file("s.fst");
    EXPECT_TRUE(sheet.SaveToFile(path));
    return readFile(path);
}

bool loadBytes(VQDocSheet& sheet, const QByteArray& bytes)
{
    ScratchDir dir;
    const QString path = dir.file("in.fst");
    writeFile(path, bytes);
    return sheet.LoadFromFile(path);
}

TEST(DocFile, WritesTheSheetRecordAndElementHeadsByteForByte)
{
    VQDocSheet sheet;
    sheet.Name = "Form";
    // The size of the file without elements is the offset at which the first element starts, since
    // the head fields have a fixed width and the name stays the same.
    const QByteArray empty = saved(sheet);
    EXPECT_EQ(empty.size(), 4 + (4 + 4) + 4 + 16 + 1 + 1 + 4 + 4);
    EXPECT_EQ(empty, sheetHead(7, 0, "Form"));

    // A Box, style 1, black frame: head 18 bytes (no border colour), tail 5.
    sheet.Append(std::make_unique<VQDocBox>(&sheet, 0, 1, TDocRect { 1, 2, 3, 4 }));
    QByteArray bytes = saved(sheet);
    EXPECT_EQ(bytes.mid(empty.size()), char(2) + rect(1, 2, 3, 4) + char(0) + le(0) + char(1));
    // The count is followed by the four bytes of the field count, so it starts 8 bytes before the
    // end of the head.
    EXPECT_EQ(bytes.mid(empty.size() - 8, 4), le(1)) << "count";

    // With a border: 22 bytes of head; a signature without a picture is 0, 0.
    sheet.Clear();
    auto signature = std::make_unique<VQDocSignature>(TDocRect { 0, 0, 10, 10 });
    signature->BorderStyle = 2;
    signature->BorderColor = 0x123456;
    sheet.Append(std::move(signature));
    bytes = saved(sheet);
    // Border style 2 brings its colour along, 1 + 16 + 1 + 4 = 22 bytes, whereas style 0 in the
    // Box above left it out. A reader therefore has to look at the style byte to know where the
    // tail starts.
    EXPECT_EQ(bytes.mid(empty.size()), char(4) + rect(0, 0, 10, 10) + char(2) + le(0x123456) + QByteArray(2, '\0'));

    // A text part without an own font is two bytes.
    sheet.Clear();
    sheet.Append(std::make_unique<VQDocLabel>(&sheet, 7, "Hi", TDocRect {}));
    bytes = saved(sheet);
    // The first byte is the own-font flag, the second the 7 given to the label. The literal needs
    // its explicit length because it begins with a zero byte, which would otherwise make it empty.
    EXPECT_EQ(bytes.mid(empty.size() + 18), QByteArray("\x00\x07", 2) + str("Hi"));
}

// Fills the rows up to bytesPerLine and not just to the width, so the loop works for any depth and
// covers padding too. The pattern changes by column and by row, so shifted or swapped rows show.
// Palette entry i has green 255 - i, which the reading test relies on.
std::unique_ptr<TSarvikBitmap> picture(int w, int h, uint16_t bpp)
{
    auto p = std::make_unique<TSarvikBitmap>();
    std::array<RGBQUAD, 256> palette {};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = { uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0 };
    EXPECT_TRUE(p->Create(w, h, palette.data(), bpp));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < p->KitHandle.bytesPerLine; ++x)
            p->KitHandle.row(y)[x] = uint8_t(x * 7 + y * 13);
    return p;
}

// One element of every kind, none with its defaults.
void fillEveryKind(VQDocSheet& s)
{
    // The order of the Append calls below matters: the reading test picks elements by index, such
    // as 4 for the number, 10 for the image and 13 for the arrow. A new element belongs at the
    // end, and the count of 18 in that test has to follow.
    s.Name = "Every kind";
    s.Resolution = 200;
    s.Rect = { 0, 0, 900, 700 };
    s.Orientation = 1;
    s.SheetFlag = 3;
    s.FieldCount = 4;
    TDocFont own;
    own.Name = "Serif";
    own.Size = 14;
    own.Style = 5;
    own.Color = 0x0000FF;
    auto line = std::make_unique<VQDocLine>(&s, 1, 2, 0x00FF00, TDocRect { 10, 10, 10, 90 });
    line->BorderStyle = 3;
    line->BorderColor = 0xABCDEF;
    s.Append(std::move(line));
    s.Append(std::make_unique<VQDocBox>(&s, 0xFF0000, 2, TDocRect { 20, 20, 80, 80 }));
    s.Append(std::make_unique<VQDocColorChip>(&s, 3, 0x00AA00, "Green", TDocRect { 30, 30, 60, 60 }));
    auto signature = std::make_unique<VQDocSignature>(TDocRect { 100, 100, 200, 160 });
    signature->Picture = picture(5, 3, 24);
    s.Append(std::move(signature));
    auto number = std::make_unique<VQDocNumber>(&s, 5, "Qty", 1, 2, TDocRect { 0, 200, 100, 230 });
    number->ValueText = "12.50";
    number->DecimalMode = 0;
    number->FillOrder = 2;
    number->SetFont(&own);
    s.Append(std::move(number));
    auto formula = std::make_unique<VQDocFormula>(&s, 3, "N1*2", "Total", 0, 1, TDocRect { 0, 240, 100, 270 });
    formula->ValueText = "25.0";
    formula->KeepValue = 1;
    formula->FillOrder = 3;
    s.Append(std::move(formula));
    auto date = std::make_unique<VQDocDate>(&s, 4, "When", TDocRect { 0, 280, 100, 300 });
    date->DateText = "2024-05-06";
    date->FillOrder = 1;
    s.Append(std::move(date));
    s.Append(std::make_unique<VQDocLabel>(&s, 1, "Caption", TDocRect { 0, 310, 100, 330 }));
    auto edit = std::make_unique<VQDocEdit>(&s, 3, "Name", TDocRect { 0, 340, 100, 360 });
    edit->SetTexts({ "en", "de", "fr", "ko", "jp" });
    edit->FillOrder = 0;
    s.Append(std::move(edit));
    auto memo = std::make_unique<VQDocMemo>(&s, 0, "Notes", TDocRect { 0, 370, 200, 470 });
    memo->MemoText = "one\r\ntwo";
    memo->CaptionHeight = 15;
    memo->SetMemoFont(own);
    s.Append(std::move(memo));
    auto image = std::make_unique<VQDocImage>(&s, 2, "Logo", TDocRect { 300, 0, 500, 200 });
    image->Picture = picture(4, 4, 8);
    image->FileName = "/x/logo.vaz";
    s.Append(std::move(image));
    auto input = std::make_unique<VQDocInput>(&s, 3, 1, 60, "Customer", 0, 0x0000FF, TDocRect { 300, 210, 600, 240 });
    // The cast holds because these constructor arguments give the Input an Edit as its value,
    // which the reading test confirms with dkEdit.
    static_cast<VQDocEdit*>(input->Value.get())->SetText("ACME");
    s.Append(std::move(input));
    auto chart = std::make_unique<VQDocChart>(&s, 4, dkNumber, 1, 0x777777, 2, 3, TDocRect { 300, 250, 600, 310 });
    static_cast<VQDocNumber*>(chart->Cells[4].get())->ValueText = "7";
    s.Append(std::move(chart));
    s.Append(std::make_unique<VQDocArrow>(&s, 6, TDocRect { 10, 500, 120, 560 }, TDocPoint { 10, 500 },
        TDocPoint { 60, 560 }, TDocPoint { 120, 560 }, 4, "Here", 0x00FF00));
    auto sheafImage = std::make_unique<VQDocSheafImage>(&s, TDocRect { 600, 400, 700, 500 });
    sheafImage->Picture = picture(3, 2, 24);
    sheafImage->FileName = "a.bmp";
    s.Append(std::move(sheafImage));
    s.Append(std::make_unique<VQDocSheafLabel>(&s, 0, "Note\nline", TDocRect { 600, 520, 700, 560 }));
    auto textImage = std::make_unique<VQDocTextImage>(TDocRect { 700, 0, 800, 100 });
    textImage->ImageTag = 0xDEADBEEF;
    textImage->Picture = picture(2, 2, 32);
    s.Append(std::move(textImage));
    s.Append(std::make_unique<VQDocSheafLine>(&s, 1, 0x112233, TDocPoint { 5, 600 }, TDocPoint { 95, 650 },
        TDocRect { 5, 600, 95, 650 }));
}

TEST(DocFile, EveryKindReadsBackAndWritesTheSameBytesAgain)
{
    VQDocSheet sheet;
    fillEveryKind(sheet);
    const QByteArray first = saved(sheet);
    VQDocSheet read;
    ASSERT_TRUE(loadBytes(read, first));
    ASSERT_EQ(read.Elements.size(), 18u);
    for (size_t i = 0; i < 18; ++i)
        EXPECT_EQ(read.Elements[i]->Kind, sheet.Elements[i]->Kind);
    // A field that is saved but lost or changed in reading makes the second file differ from the
    // first. Equal bytes cannot show a value that is misplaced the same way in both directions,
    // which is why single values are compared after this.
    EXPECT_EQ(saved(read), first);
    EXPECT_EQ(read.Name, QByteArray("Every kind"));
    EXPECT_EQ(read.Resolution, 200);
    EXPECT_EQ(read.FieldCount, 4);
    EXPECT_EQ(read.Elements[0]->BorderColor, 0xABCDEFu);
    const auto& edit = static_cast<VQDocEdit&>(*read.Elements[8]);
    EXPECT_EQ(edit.Texts[4], QByteArray("jp"));
    const auto& number = static_cast<VQDocNumber&>(*read.Elements[4]);
    ASSERT_TRUE(number.OwnFont);
    EXPECT_EQ(number.Font->Name, QByteArray("Serif"));
    EXPECT_EQ(number.Font->Style, 5);
    const auto& image = static_cast<VQDocImage&>(*read.Elements[10]);
    ASSERT_TRUE(image.Picture);
    EXPECT_EQ(image.Picture->KitHandle.bitsPerPixel, 8);
    EXPECT_EQ(image.Picture->KitHandle.palette[9].green, 246);
    // 2 * 7 + 3 * 13 = 53, the byte that picture() put there. Row 3 is the last of four, so a
    // picture read upside down would fail here.
    EXPECT_EQ(image.Picture->KitHandle.row(3)[2], uint8_t(2 * 7 + 3 * 13));
    const auto& arrow = static_cast<VQDocArrow&>(*read.Elements[13]);
    EXPECT_EQ(arrow.Third, (TDocPoint { 120, 560 }));
    const auto& input = static_cast<VQDocInput&>(*read.Elements[11]);
    ASSERT_EQ(input.Value->Kind, dkEdit);
    EXPECT_EQ(static_cast<VQDocEdit&>(*input.Value).GetText(), QByteArray("ACME"));
    // A pointer cannot come from the file, so the reader has to set the parent anew, to the Input
    // in this sheet and not to the one that was saved.
    EXPECT_EQ(input.Value->Parent, &input);
    const auto& chart = static_cast<VQDocChart&>(*read.Elements[12]);
    // Positions count from the chart's left edge: the rectangle runs from 300 to 600, and three
    // columns share these 300 evenly.
    EXPECT_EQ(chart.ColumnPos, (std::vector<int32_t> { 0, 100, 200, 300 }));
    EXPECT_EQ(static_cast<VQDocNumber&>(*chart.Cells[4]).ValueText, QByteArray("7"));
    // Serials are counted again from what was read.
    EXPECT_EQ(DocSerials.Chart, chart.Serial);
}

TEST(DocFile, OlderLayoutsReadTheirOwnFieldOrder)
{
    // Version 4: no field count; a SheafImage is fill order, 4 dropped bytes, picture.
    QByteArray v4 = sheetHead(4, 1) + char(15) + rect(1, 2, 3, 4) + char(0) + le(9) + "skip" + QByteArray(2, '\0');
    VQDocSheet sheet;
    ASSERT_TRUE(loadBytes(sheet, v4));
    EXPECT_EQ(sheet.FieldCount, -1);
    EXPECT_EQ(static_cast<VQDocSheafImage&>(*sheet.Elements[0]).FillOrder, 9);

    // Version 5: an Edit is text part, first text, field name, fill order;
    // written again it takes the newer order.
    const QByteArray v5 = sheetHead(5, 1) + char(9) + rect(0, 0, 9, 9) + char(0) + QByteArray("\x00\x03", 2) + str("text")
        + str("field") + le(4);
    // The sheet still holds the version 4 element. A load replaces the elements instead of adding
    // to them, so index 0 is the Edit afterwards.
    ASSERT_TRUE(loadBytes(sheet, v5));
    const auto& edit = static_cast<VQDocEdit&>(*sheet.Elements[0]);
    EXPECT_EQ(edit.GetText(), QByteArray("text"));
    EXPECT_EQ(edit.FieldName, QByteArray("field"));
    EXPECT_EQ(edit.FillOrder, 4);
    // Skips 39 bytes of sheet head and 18 of element head. Saving uses version 7 whatever was
    // read: the fill order comes before the field name, and the four texts that the old file lacks
    // are written as empty ones.
    EXPECT_EQ(saved(sheet).mid(sheetHead(7, 1).size() + 18),
        QByteArray("\x00\x03", 2) + le(4) + str("field") + str("text") + le(0) + le(0) + le(0) + le(0));

    // Version 6: a Formula has a fill order and no keep-value byte.
    const QByteArray v6 = sheetHead(6, 1) + char(6) + rect(0, 0, 9, 9) + char(0) + QByteArray("\x00\x05", 2) + le(7)
        + str("1+1") + le(2) + char(1) + char(1) + str("f") + str("2") + le(3);
    ASSERT_TRUE(loadBytes(sheet, v6));
    const auto& formula = static_cast<VQDocFormula&>(*sheet.Elements[0]);
    EXPECT_EQ(formula.Serial, 7);
    EXPECT_EQ(formula.FillOrder, 3);
    EXPECT_EQ(formula.KeepValue, 0);
    EXPECT_EQ(formula.NoPrint, 1);
}

TEST(DocFile, TextsRoundTripAsSystemCodePageBytesAndStopAtAZeroByte)
{
    VQDocSheet sheet;
    const QByteArray korean = platform::encodeAnsi(QStringLiteral("주문서 양식"));
    // Stops the case if the code page has no Korean letters, since question marks in their place
    // would make the comparison below meaningless.
    ASSERT_FALSE(korean.contains('?'));
    sheet.Append(std::make_unique<VQDocLabel>(&sheet, 4, korean, TDocRect {}));
    // The explicit length 5 keeps the zero byte and "cd" in the array, so the cut to "ab" seen
    // below does not come from the literal.
    sheet.Append(std::make_unique<VQDocLabel>(&sheet, 4, QByteArray("ab\0cd", 5), TDocRect {}));
    VQDocSheet read;
    ASSERT_TRUE(loadBytes(read, saved(sheet)));
    EXPECT_EQ(platform::decodeAnsi(static_cast<VQDocLabel&>(*read.Elements[0]).LabelText), QStringLiteral("주문서 양식"));
    EXPECT_EQ(static_cast<VQDocLabel&>(*read.Elements[1]).LabelText, QByteArray("ab"));
}

TEST(DocFile, AFileCutShortAnywhereLoadsNothing)
{
    VQDocSheet sheet;
    fillEveryKind(sheet);
    const QByteArray whole = saved(sheet);
    VQDocSheet read;
    // Cuts at every byte through the first 200, where the sheet head and the first elements lie,
    // and at every seventh after that, which keeps the number of loads down. n stays below the
    // full size, so the whole file is not among the cuts.
    for (qsizetype n = 0; n < whole.size(); n += (n < 200 ? 1 : 7)) {
        ASSERT_FALSE(loadBytes(read, whole.left(n))) << n;
        ASSERT_TRUE(read.Elements.empty()) << n;
        ASSERT_EQ(read.LastError, ErrReadFile) << n;
    }
    // The same sheet object takes the whole file after all those failures, so a refusal leaves
    // nothing behind that blocks a later load, and the cuts alone caused the refusals.
    EXPECT_TRUE(loadBytes(read, whole));
}

TEST(DocFile, HostileCountsAndSizesAreRefusedBeforeAnythingIsTaken)
{
    const QByteArray one = sheetHead(7, 1);
    // Ends just before the picture: the cases add a depth of two bytes, then width, height and
    // data size of four bytes each, then the data.
    const QByteArray pictureHead = char(17) + rect(0, 0, 9, 9) + char(0) + le(1);
    // The chart cases go on with the column count, the row count, a four-byte and a one-byte
    // value, then the inner column boundaries.
    const QByteArray chartHead = char(13) + rect(0, 0, 90, 90) + char(0) + QByteArray("\x00\x04", 2) + le(1);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The 2 MiB text is really there, so the length limit has to refuse it and not the end of the
    // file. The 20000 x 20000 picture would take 1.6 billion bytes at 32 bits, from 8 stored ones.
    // The chart's boundaries 50 and 40 fall instead of rising. A right edge of 0x7FFFFFFF with a
    // left edge of -5 gives a width that int cannot hold.
    const std::vector<Case> cases = {
        { "string longer than the file", one + char(8) + rect(0, 0, 1, 1) + char(0) + QByteArray("\x00\x04", 2) + le(0x7FFFFFF0) + "abc" },
        { "string over 1 MiB", one + char(8) + rect(0, 0, 1, 1) + char(0) + QByteArray("\x00\x04", 2) + le(2 << 20) + QByteArray(2 << 20, 'a') },
        { "picture depth 7", one + pictureHead + le(7, 2) + le(2) + le(2) + le(16) + QByteArray(16, '\0') },
        { "picture 30000 wide", one + pictureHead + le(24, 2) + le(30000) + le(1) + le(90000) },
        { "picture inflating past reason", one + pictureHead + le(32, 2) + le(20000) + le(20000) + le(8) + QByteArray(8, 'x') },
        { "picture width 0", one + pictureHead + le(24, 2) + le(0) + le(5) + le(0) },
        { "chart of 200 x 200 cells", one + chartHead + le(200) + le(200) + le(0) + char(0) + QByteArray(4096, '\0') },
        { "chart boundaries not rising", one + chartHead + le(3) + le(1) + le(0) + char(0) + le(50) + le(40) },
        { "chart of no columns", one + chartHead + le(0) + le(1) + le(0) + char(0) },
        { "kind 19", one + char(19) + rect(0, 0, 1, 1) + char(0) },
        { "input with a chart inside", one + char(12) + rect(0, 0, 9, 9) + char(0) + QByteArray("\x00\x04", 2) + le(0) + char(0) + str("") + le(0) + char(1) + char(13) + rect(0, 0, 1, 1) },
        { "resolution 0", sheetHead(7, 0, "S", 0) },
        { "sheet 0 wide", sheetHead(7, 0, "S", 160, 0) },
        { "sheet 30000 high", sheetHead(7, 0, "S", 160, 100, 30000) },
        { "sheet 20000 x 20000", sheetHead(7, 0, "S", 160, 20000, 20000) },
        { "sheet 7500 x 7500, past an A0 page", sheetHead(7, 0, "S", 160, 7500, 7500) },
        { "element right edge at the end of int", one + char(2) + rect(-5, 0, 0x7FFFFFFF, 9) + char(0) + le(0) + char(1) },
        { "element left edge past reach", one + char(2) + rect(-(1 << 20) - 1, 0, 5, 9) + char(0) + le(0) + char(1) },
        { "sheaf line point at the end of int", one + char(18) + rect(0, 0, 9, 9) + char(0) + char(0) + le(0) + le(0) + le(0) + le(0x80000000u) + le(5) },
        { "input value rectangle past reach", one + char(12) + rect(0, 0, 9, 9) + char(0) + QByteArray("\x00\x04", 2) + le(0) + char(0) + str("") + le(0) + char(1) + char(8) + rect(0, 0, 0x7FFFFFFF, 1) },
        { "a billion elements", sheetHead(7, 1000000000) + QByteArray(64, '\0') },
    };
    for (const Case& c : cases) {
        VQDocSheet sheet;
        // The name and the resolution differ from what the files carry, so the checks below show
        // that a refused load does not leave head fields it has already read in the sheet.
        sheet.Name = "Kept";
        sheet.Resolution = 123;
        EXPECT_FALSE(loadBytes(sheet, c.bytes)) << c.what;
        EXPECT_EQ(sheet.LastError, ErrReadFile) << c.what;
        EXPECT_TRUE(sheet.Elements.empty()) << c.what;
        EXPECT_EQ(sheet.Name, QByteArray("Kept")) << c.what;
        EXPECT_EQ(sheet.Resolution, 123) << c.what;
    }
}

TEST(DocFile, AVersion6NumberKeepsItsFillOrderAndTheNextElementItsPlace)
{
    // Number from version 6: text part, serial, decimals, no-print, mode,
    // field name, value, fill order; then a Label. Version 5 has no fill order.
    const auto number = [](uint32_t version) {
        QByteArray b = char(5) + rect(10, 20, 110, 40) + char(0) + QByteArray("\x00\x04", 2) + le(7) + le(1)
            + char(0) + char(1) + str("qty") + str("12.54");
        if (version >= 6)
            b += le(3);
        return b;
    };
    const QByteArray label = char(8) + rect(0, 50, 90, 70) + char(0) + QByteArray("\x00\x00", 2) + str("after");
    for (uint32_t version : { 6u, 5u }) {
        SCOPED_TRACE(version);
        VQDocSheet sheet;
        // The label after the number is the real probe. If the reader skipped the fill order in
        // version 6, it would take the 3 as the kind of the next element; if it asked for one in
        // version 5, it would eat into the label.
        ASSERT_TRUE(loadBytes(sheet, sheetHead(version, 2) + number(version) + label));
        ASSERT_EQ(sheet.Elements.size(), 2u);
        const auto* n = dynamic_cast<const VQDocNumber*>(sheet.Elements[0].get());
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->Decimals, 1);
        EXPECT_EQ(n->FieldName, QByteArray("qty"));
        EXPECT_EQ(n->ValueText, QByteArray("12.54"));
        EXPECT_EQ(n->FillOrder, version >= 6 ? 3 : -1);
        const auto* l = dynamic_cast<const VQDocLabel*>(sheet.Elements[1].get());
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->Rect, (TDocRect { 0, 50, 90, 70 }));
        EXPECT_EQ(l->LabelText, QByteArray("after"));
    }
}

TEST(DocFile, ASheetUpToAnA0PageLoadsAndShowsInBoundedTime)
{
    // The 39-byte file of a 20000 x 20000 sheet is refused before a page
    // image is made; an A0 page either way up still loads.
    const QByteArray huge = sheetHead(7, 0, "S", 160, 20000, 20000);
    ASSERT_EQ(huge.size(), 39);
    VQDocSheet sheet;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(loadBytes(sheet, huge));
    EXPECT_EQ(sheet.LastError, ErrReadFile);
    // A page image of 400 million pixels would take 1.6 GB at four bytes each, so the size has to
    // be checked before one is made.
    EXPECT_TRUE(sheet.PageImage.isNull());
    EXPECT_LT(clock.elapsed(), 1000);
    // 5300 x 7500 is 39.75 million pixels and loads, while 7500 x 7500 with 56.25 million is
    // refused in the case list above. A side of 7500 is accepted as width and as height, so the
    // limit has to weigh the two together.
    for (const auto& [w, h] : { std::pair { 5300, 7500 }, std::pair { 7500, 5300 } }) {
        VQDocSheet a0;
        ASSERT_TRUE(loadBytes(a0, sheetHead(7, 0, "S", 160, w, h))) << w;
        EXPECT_EQ(a0.Rect, (TDocRect { 0, 0, w, h }));
    }
}

TEST(DocFile, TextPlacesOfExtremeRectanglesStayInsideInt)
{
    // Rectangles at the reach of a file and beyond (a view offset added),
    // every placement, a vertical text longer than the rectangle.
    QImage page(64, 64, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter dc(&page);
    TDocFont font;
    font.Size = 400;
    const QByteArray text(2000, 'W');
    // The first rectangle is 1073741823 + 1073741824 = INT32_MAX wide, the most that int can hold.
    // The second lies at the top end, where adding to its right edge overflows, and the third at
    // the bottom end, where subtracting from its left edge does.
    for (const TDocRect r : { TDocRect { INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2 },
             TDocRect { INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX },
             TDocRect { INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10 } })
        for (uint8_t placement = 0; placement <= 9; ++placement)
            DrawText(dc, font, text, placement, r, true);
    dc.end();
    // No pixels are compared: reaching this line is the result. An overflow with no visible effect
    // shows only in a build that traps signed overflow.
    SUCCEED();
}

// A label's own font of size -2147483648, the page drawn: the size counts
// by its magnitude, the largest a sheet draws, as 2147483647 does.
TEST(DocFile, AFontSizeAtTheEndOfIntDrawsAtTheLargestSize)
{
    // The 1 after the border byte announces an own font, whose size sits between its name and a
    // closing byte. INT32_MIN goes in as 00 00 00 80 in hex, lowest byte first.
    const auto label = [](int32_t size) {
        const QByteArray font = char(1) + le(0) + str("DejaVu Sans") + le(uint32_t(size)) + char(0);
        return char(8) + rect(10, 10, 200, 60) + char(0) + char(1) + font + char(0) + str("big");
    };
    TDocFont largest;
    largest.Size = 1000;
    // INT32_MIN has no positive counterpart in int, so taking its magnitude by plain negation
    // would overflow; the limit has to hold at both ends.
    for (const int32_t size : { INT32_MIN, INT32_MAX }) {
        SCOPED_TRACE(size);
        VQDocSheet sheet;
        ASSERT_TRUE(loadBytes(sheet, sheetHead(7, 1) + label(size)));
        ASSERT_EQ(sheet.Elements.size(), 1u);
        const auto* read = dynamic_cast<const VQDocLabel*>(sheet.Elements[0].get());
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->Font, nullptr);
        // The size stays in the font as the file gave it; the limit takes effect only in ToQFont.
        ASSERT_EQ(read->Font->Size, size);
        EXPECT_EQ(read->Font->ToQFont().pixelSize(), largest.ToQFont().pixelSize());
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(sheet.RenderPage());
        EXPECT_LT(clock.elapsed(), 1000);
    }
}

// What the sheet's reader bounds and the program makes: a field's text, a
// picture put into a field and a signature pad's picture. At the bound the
// sheet is saved and every value comes back whole; one past, the pad is not
// made and a sheet holding such a text or picture is never written.
TEST(DocFile, ValuesAtTheReadersBoundsComeBackWholeAndOnePastIsNeverWritten)
{
    const int side = FstMaxPictureSide;
    struct Row {
        const char* what;
        int64_t textBytes;
        int pictureWidth;
        int padInside;  // the inside of an unbordered signature pad, this wide
        bool written;
    };
    // A row pushes one value to its bound or past it and keeps the others small or absent, so a
    // failure points at one limit. The last row is written although its pad is one past:
    // CreateCanvas refuses, the signature has no picture, and nothing in the sheet is too large.
    const Row rows[] = {
        { "text at the bound", FstMaxString, 0, 0, true },
        { "text one past", FstMaxString + 1, 0, 0, false },
        { "picture at the bound", 4, side, 0, true },
        { "picture one past", 4, side + 1, 0, false },
        { "signature pad at the bound", 4, 0, side, true },
        { "signature pad one past", 4, 0, side + 1, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        const QString path = dir.file("bound.fst");
        writeFile(path, "old sheet");
        VQDocSheet sheet;
        sheet.Append(std::make_unique<VQDocLabel>(&sheet, 1, QByteArray(row.textBytes, 'a'), TDocRect { 0, 0, 90, 20 }));
        auto image = std::make_unique<VQDocImage>(&sheet, 0, "Swatch", TDocRect { 0, 30, 90, 90 });
        if (row.pictureWidth)
            image->Picture = picture(row.pictureWidth, 2, 24);
        sheet.Append(std::move(image));
        auto pad = std::make_unique<VQDocSignature>(TDocRect { 0, 100, row.padInside, 101 });
        const bool padMade = row.padInside && pad->CreateCanvas();
        EXPECT_EQ(padMade, row.padInside == side) << "the pad is made only as large as the file holds";
        sheet.Append(std::move(pad));

        EXPECT_EQ(sheet.SaveToFile(path), row.written);
        if (!row.written) {
            EXPECT_EQ(readFile(path), QByteArray("old sheet"));
            // The file list also shows that a refused save leaves no half-written second file
            // beside the old one.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "bound.fst" });
            continue;
        }
        VQDocSheet read;
        ASSERT_TRUE(read.LoadFromFile(path));
        ASSERT_EQ(read.Elements.size(), 3u);
        EXPECT_EQ(static_cast<VQDocLabel&>(*read.Elements[0]).LabelText.size(), row.textBytes);
        const auto& back = static_cast<VQDocImage&>(*read.Elements[1]);
        EXPECT_EQ(back.Picture ? back.Picture->Width : 0, row.pictureWidth);
        const auto& signed_ = static_cast<VQDocSignature&>(*read.Elements[2]);
        EXPECT_EQ(signed_.Picture ? signed_.Picture->Width : 0, padMade ? side : 0);
    }
}

TEST(DocFile, AFailedSaveLeavesTheOldFileAsItWas)
{
    ScratchDir dir;
    const QString path = dir.file("kept.fst");
    writeFile(path, "old content");
    VQDocSheet sheet;
    fillEveryKind(sheet);
    // Despite its name this is an Input. It comes after 18 good elements, so a writer that put
    // them straight into the target file would have replaced the old content before it met this
    // one.
    auto chart = std::make_unique<VQDocInput>(&sheet, 4, 1, 0, "", 0, 0, TDocRect {});
    chart->Value.reset();  // an Input without a value cannot be written
    sheet.Append(std::move(chart));
    EXPECT_FALSE(sheet.SaveToFile(path));
    EXPECT_EQ(readFile(path), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "kept.fst" });
}

} // namespace
