// The shared "status.ini" keys: one coding each, read back as written.
#include "foundation/CanvasSize.h"
#include "foundation/StatusKeys.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

// List indexes 0 to 7 and paper kinds are separate numberings, so each step goes out through one
// function and back through its inverse. No list entry may be pkCustom, because that kind has no
// index and looking it up gives -1.
TEST(StatusKeys, PaperSizeKeyIsThePaperKindAndRoundTripsThroughTheEightPaperList)
{
    for (int index = 0; index < 8; ++index) {
        const uint8_t kind = PaperKindOfListIndex(index);
        EXPECT_NE(kind, pkCustom);
        EXPECT_EQ(ListIndexOfPaperKind(kind), index);
        // A list writes the kind's key; a reader of the key gets the kind.
        EXPECT_EQ(PaperKindOfSizeKey(SizeKeyOfPaperKind(kind)), kind);
    }
    EXPECT_EQ(PaperKindOfListIndex(5), pkLetter);
    EXPECT_EQ(PaperKindOfListIndex(7), pkTabloid);
    // Values that are no paper read as A4.
    for (int value : { int(pkCustom), 9, -1, 255 })
        EXPECT_EQ(PaperKindOfSizeKey(value), pkA4) << value;
    EXPECT_EQ(ListIndexOfPaperKind(pkCustom), -1);
    // Index 8 is one past the end of the list and must fall back to A4.
    EXPECT_EQ(PaperKindOfListIndex(8), pkA4);
}

TEST(StatusKeys, UnitKeyIsTheUnitTypeAndRoundTripsThroughTheUnitChoice)
{
    // Choice items 0 Cm, 1 Inch, 2 Dot; unit types 0 dot, 1 inch, 2 cm.
    EXPECT_EQ(UnitKeyOfUnitChoice(0), 2);
    EXPECT_EQ(UnitKeyOfUnitChoice(1), 1);
    EXPECT_EQ(UnitKeyOfUnitChoice(2), 0);
    // Choice 7 does not exist and takes the key for dots, 0.
    EXPECT_EQ(UnitKeyOfUnitChoice(7), 0);
    for (int item = 0; item < 3; ++item)
        EXPECT_EQ(UnitChoiceOfUnitKey(UnitKeyOfUnitChoice(item)), item);
    EXPECT_EQ(UnitChoiceOfUnitKey(-3), 2);  // none: dots
}

TEST(StatusKeys, ResolutionOutsideTheRangeReadsAsTheDefault)
{
    lumora::test::ScratchDir scratch;
    const QString file = scratch.file("status.ini");
    struct Case {
        const char* stored;
        int read;
    };
    // The accepted range is 50 to 1000 with both ends included: 49 and 1001 miss it by one and
    // read as 160, as does text that is no number.
    const Case cases[] = { { "300", 300 }, { "50", 50 }, { "1000", 1000 }, { "49", 160 }, { "1001", 160 },
        { "0", 160 }, { "-72", 160 }, { "dpi", 160 } };
    for (const Case& c : cases) {
        {
            // UpdateFile has to succeed before ReadStatusDPI opens the same path by name. Every
            // case rewrites the one DPI key, so no earlier value is left over.
            platform::TIniFile status(file);
            status.WriteString("CanvasInfor", "DPI", c.stored);
            ASSERT_TRUE(status.UpdateFile());
        }
        EXPECT_EQ(ReadStatusDPI(file), c.read) << c.stored;
    }
    EXPECT_EQ(ReadStatusDPI(scratch.file("missing.ini")), 160);
    EXPECT_EQ(ReadStatusPaperKind(scratch.file("missing.ini")), pkA4);
    EXPECT_EQ(ReadStatusUnitType(scratch.file("missing.ini")), 0);
    {
        // Unit types run from 0 to 2, so a stored 9 reads as 0, dots.
        platform::TIniFile status(file);
        status.WriteString("MainImage", "Unit", "9");
        ASSERT_TRUE(status.UpdateFile());
    }
    EXPECT_EQ(ReadStatusUnitType(file), 0);
}
