// Overlap blending of a floating piece: the blend colours and the table.
#include "MainImageTestSupport.h"

#include "colour/ColorData.h"

namespace {

using namespace mainimagetest;

class TestOverlap : public TOverviewHook {
public:
    int OverlapValue() override { return level; }
    int level = 32;
};

class MainImageFloatTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        OverviewHook = &overlap;
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        OverviewHook = nullptr;
    }
    void setEntry(int index, uint8_t r, uint8_t g, uint8_t b) { form->Palette->GetColorData(index).SetRGB(r, g, b); }
    uint32_t entry(int index) { return form->Palette->GetColorRef(index); }
    TestOverlap overlap;
};

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

TEST_F(MainImageFloatTest, EightBitBlendsMakeEntriesAfterTheUseColourOncePerPair)
{
    makeWindow(40, 30);
    setEntry(10, 200, 100, 0);
    setEntry(11, 0, 100, 200);
    setEntry(12, 50, 50, 50);
    form->Palette->SetUseColor(20);
    ASSERT_TRUE(form->CreateOverlapTable());
    EXPECT_EQ(form->OverlapTable.size(), size_t(252 * 252));

    EXPECT_EQ(form->GetOverlapColor(10, 11), 21u);
    EXPECT_EQ(entry(21), rgb(98, 100, 101));  // each byte rounded down
    EXPECT_EQ(form->Palette->GetUseColor(), 21);
    EXPECT_EQ(hooks.palette.useColor, 21);
    // The pair and its mirror come from the table.
    EXPECT_EQ(form->GetOverlapColor(10, 11), 21u);
    EXPECT_EQ(form->GetOverlapColor(11, 10), 21u);
    EXPECT_EQ(form->GetOverlapColor(10, 12), 22u);
    // Same colour and index 0 need no entry.
    EXPECT_EQ(form->GetOverlapColor(12, 12), 12u);
    EXPECT_EQ(form->GetOverlapColor(0, 12), 12u);
    EXPECT_EQ(form->GetOverlapColor(12, 0), 12u);
    EXPECT_EQ(form->Palette->GetUseColor(), 22);
    form->FreeOverlapTable();
    EXPECT_TRUE(form->OverlapTable.empty());
}

TEST_F(MainImageFloatTest, OverlapLevelEndsGiveTheBelowAndTheAboveColour)
{
    makeWindow(40, 30);
    setEntry(10, 200, 100, 0);
    setEntry(11, 0, 100, 200);
    form->Palette->SetUseColor(30);
    ASSERT_TRUE(form->CreateOverlapTable());
    overlap.level = 0;
    EXPECT_EQ(entry(int(form->GetOverlapColor(10, 11))), entry(10));
    ASSERT_TRUE(form->CreateOverlapTable());
    overlap.level = 63;
    EXPECT_EQ(entry(int(form->GetOverlapColor(10, 11))), entry(11));
    overlap.level = 200;  // out of range: held to the piece's colour
    ASSERT_TRUE(form->CreateOverlapTable());
    EXPECT_EQ(entry(int(form->GetOverlapColor(10, 11))), entry(11));
}

TEST_F(MainImageFloatTest, FullPaletteAnswers255AndChangesNothing)
{
    makeWindow(40, 30);
    ASSERT_TRUE(form->CreateOverlapTable());
    form->Palette->SetUseColor(250);
    EXPECT_EQ(form->GetOverlapColor(10, 11), 251u);
    const uint32_t before = entry(252);
    EXPECT_EQ(form->GetOverlapColor(10, 12), 255u);
    EXPECT_EQ(form->Palette->GetUseColor(), 251);
    EXPECT_EQ(entry(252), before);
    // What was blended stays.
    EXPECT_EQ(form->OverlapTable[10 * 252 + 11], 251);
    EXPECT_EQ(form->OverlapTable[12 * 252 + 10], 0);
}

TEST_F(MainImageFloatTest, IndicesPastTheTableBlendWithoutIt)
{
    makeWindow(40, 30);
    setEntry(253, 0, 0, 0);
    setEntry(254, 252, 126, 63);
    form->Palette->SetUseColor(40);
    ASSERT_TRUE(form->CreateOverlapTable());
    const std::vector<uint8_t> table = form->OverlapTable;
    EXPECT_EQ(form->GetOverlapColor(253, 254), 41u);
    EXPECT_EQ(entry(41), rgb(128, 64, 32));
    EXPECT_EQ(form->OverlapTable, table);
    // No table at all: still blends, nothing read out of bounds.
    form->FreeOverlapTable();
    EXPECT_EQ(form->GetOverlapColor(10, 11), 42u);
}

TEST_F(MainImageFloatTest, FullColourBlendsBytes)
{
    makeWindow(40, 30, 24);
    ASSERT_TRUE(form->CreateOverlapTable());
    EXPECT_EQ(form->OverlapTable.size(), size_t(3 * 252 * 252));
    EXPECT_EQ(form->GetOverlapColor(rgb(200, 100, 0), rgb(0, 100, 200)), rgb(98, 100, 101));
    EXPECT_EQ(form->GetOverlapColor(rgb(1, 2, 3), rgb(1, 2, 3)), rgb(1, 2, 3));
    overlap.level = 0;
    EXPECT_EQ(form->GetOverlapColor(rgb(9, 8, 7), rgb(200, 200, 200)), rgb(9, 8, 7));
}

} // namespace
