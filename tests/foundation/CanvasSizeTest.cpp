/*
 * Checks how a paper kind, a resolution and an orientation become a canvas size in dots, and how
 * that size is stored as bytes, shown as text and parsed back. The paper helper sets the
 * resolution and orientation on the record first, because SetCanvasSize takes them from there. Two
 * results live outside the record: the load resolution and the default locale, which belongs to
 * the whole process and decides the decimal sign of displayed sizes.
 */
#include "foundation/CanvasSize.h"

#include <QBuffer>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

CanvasSizeInfo paper(uint8_t kind, uint16_t dpi, bool landscape = false)
{
    CanvasSizeInfo info;
    info.DPI = dpi;
    info.Landscape = landscape ? 1 : 0;
    SetCanvasSize(info, kind, 0, 0);
    return info;
}

} // namespace

TEST(CanvasSize, PaperDotsMatchThePaperTable)
{
    struct Row {
        uint16_t dpi;
        // The 300 dpi sizes are not exact doubles of the 150 dpi ones (kind 0 is 1169 wide at 150
        // but 2339 at 300), so each resolution needs its own row.
        int32_t dots[9][2];  // by paper kind; kind 5 unused
    };
    const Row rows[] = {
        { 150, { { 1169, 1650 }, { 1650, 2339 }, { 2339, 3300 }, { 3300, 4679 }, { 4679, 6600 }, { 0, 0 },
                   { 1200, 1545 }, { 1200, 1979 }, { 1545, 2400 } } },
        { 160, { { 1247, 1760 }, { 1760, 2495 }, { 2495, 3520 }, { 3520, 4991 }, { 4991, 7040 }, { 0, 0 },
                   { 1280, 1648 }, { 1280, 2111 }, { 1648, 2560 } } },
        { 300, { { 2339, 3300 }, { 3300, 4679 }, { 4679, 6600 }, { 6600, 9359 }, { 9359, 13200 }, { 0, 0 },
                   { 2400, 3090 }, { 2400, 3959 }, { 3090, 4800 } } },
    };
    for (const Row& row : rows) {
        for (uint8_t kind = 0; kind <= 8; ++kind) {
            // The custom kind takes its size from the caller. Its { 0, 0 } entry only keeps kinds
            // 6 to 8 at their own index.
            if (kind == pkCustom)
                continue;
            SCOPED_TRACE(testing::Message() << "dpi " << row.dpi << " kind " << int(kind));
            const CanvasSizeInfo portrait = paper(kind, row.dpi);
            EXPECT_EQ(portrait.Width, row.dots[kind][0]);
            EXPECT_EQ(portrait.Height, row.dots[kind][1]);
            const CanvasSizeInfo landscape = paper(kind, row.dpi, true);
            EXPECT_EQ(landscape.Width, row.dots[kind][1]);
            EXPECT_EQ(landscape.Height, row.dots[kind][0]);
        }
    }
}

TEST(CanvasSize, CustomKeepsItsSizeAndUnknownKindsAreA4)
{
    CanvasSizeInfo info;
    info.DPI = 300;
    SetCanvasSize(info, pkCustom, 800, 600);
    EXPECT_EQ(CanvasSizeWidth(info), 800);
    EXPECT_EQ(CanvasSizeHeight(info), 600);
    // An unknown kind gets the size of kind 0, here 1169 x 1650 at 150 dpi, but the record keeps
    // the number 200 it was given.
    const CanvasSizeInfo odd = paper(200, 150);
    EXPECT_EQ(odd.PaperKind, 200);
    EXPECT_EQ(odd.Width, 1169);
    EXPECT_EQ(odd.Height, 1650);
}

TEST(CanvasSize, RecordIsTwelveLittleEndianBytes)
{
    CanvasSizeInfo info;
    info.PaperKind = pkLetter;
    info.Landscape = 1;
    info.DPI = 300;
    info.Width = 3090;
    info.Height = -2;
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(info.Write(out));
    // In order: kind 06, landscape 01, DPI 2c01 (0x012c = 300), width 120c0000 (0x0c12 = 3090) and
    // height feffffff (-2 in two's complement).
    EXPECT_EQ(bytes.toHex(), QByteArray("06012c01" "120c0000" "feffffff"));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CanvasSizeInfo back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.Width, 3090);
    EXPECT_EQ(back.Height, -2);
    EXPECT_EQ(back.DPI, 300);
    // Eleven bytes still hold the whole DPI field, so a reader that filled the fields one by one
    // would leave 300 behind. The DPI of 0 shows that a failed read changes nothing there.
    QByteArray shortBytes = bytes.left(11);
    QBuffer truncated(&shortBytes);
    truncated.open(QIODevice::ReadOnly);
    CanvasSizeInfo untouched;
    EXPECT_FALSE(untouched.Read(truncated));
    EXPECT_EQ(untouched.DPI, 0);
}

TEST(CanvasSize, SetDpiFeedsTheLoadOptions)
{
    CanvasSizeInfo info;
    info.DPI = 254;
    CanvasSizeSetDPI(info);
    EXPECT_EQ(LoadOptionsResolution.XResolution, 254);
    EXPECT_EQ(LoadOptionsResolution.YResolution, 254);
}

TEST(CanvasSize, SizeTexts)
{
    QLocale::setDefault(QLocale::c());
    CanvasSizeInfo custom;
    custom.PaperKind = pkCustom;
    custom.DPI = 100;
    EXPECT_EQ(CanvasSizeText(custom, 0, 800, 600), "800 x 600");
    // Unit 1 divides the dots by the DPI, 800 / 100 = 8.00. Unit 2 also multiplies by 2.54, so 50
    // dots give 1.27. An unknown unit gives an empty text.
    EXPECT_EQ(CanvasSizeText(custom, 1, 800, 600), "8.00 x 6.00");
    EXPECT_EQ(CanvasSizeText(custom, 2, 100, 50), "2.54 x 1.27");
    EXPECT_EQ(CanvasSizeText(custom, 3, 100, 50), "");
    // A named paper gives its name, and the size passed in is ignored.
    EXPECT_EQ(CanvasSizeText(paper(pkTabloid, 150), 0, 1, 1), "Tabloid");

    EXPECT_EQ(SizeText(2, 1, 1), "Cm) 1.00 x 1.00");
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(CanvasSizeText(custom, 1, 850, 600), "8,50 x 6,00");
    EXPECT_EQ(SizeText(1, 1.5, 2), "Inch) 1.50 x 2.00");  // stored text: always "."
    // The default locale outlives the test, so it is put back for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

TEST(CanvasSize, ParseSizeText)
{
    struct Case {
        const char* text;
        int unit;
        double width;
        double height;
    };
    // The unit word is matched with its case, so "inch)" falls back to unit 0. A number that
    // cannot be read counts as 0, letters after a number are dropped, and the spaces around the x
    // are optional.
    const Case cases[] = {
        { "Cm) 1.50 x 2.00", 2, 1.5, 2.0 },
        { "Inch) 3 x 4.25", 1, 3.0, 4.25 },
        { "inch) 3 x 4", 0, 3.0, 4.0 },
        { "Dot) 640x480", 0, 640, 480 },
        { "Cm) abc x 7mm", 2, 0, 7 },
        { "Cm)", 2, 0, 0 },
        { "", 0, 0, 0 },
    };
    for (const Case& c : cases) {
        const SizeSpec s = ParseSizeText(c.text);
        EXPECT_EQ(s.unit, c.unit) << c.text;
        EXPECT_DOUBLE_EQ(s.width, c.width) << c.text;
        EXPECT_DOUBLE_EQ(s.height, c.height) << c.text;
    }
    const SizeSpec round = ParseSizeText(SizeText(2, 1.5, 2));
    EXPECT_EQ(round.unit, 2);
    EXPECT_DOUBLE_EQ(round.width, 1.5);
    EXPECT_DOUBLE_EQ(round.height, 2.0);
}
