// The combination sheet: the reserved mirror block of the design palette,
// palette edits reaching the slots, and the play steps over free slots.
#include "colour/Palette.h"
#include "combo/ComboSheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A design palette whose entry i is (i, 0, 0) and a pool of colours
// (200 + p, 1, 1) at positions p.
struct Sheet {
    // Fills the design palette and pool before Init runs, so the slots start from the finished
    // design. The pool stores addresses inside this object's own source palette. A copied Sheet
    // would therefore still point into the original, so tests build one in place and keep it for
    // the whole case.
    explicit Sheet(std::vector<uint8_t> used, int poolSize = 0)
    {
        for (int i = 0; i < 256; ++i)
            design.SetRGB(i, uint8_t(i), 0, 0);
        for (int p = 0; p < poolSize; ++p)
            source.SetRGB(p, uint8_t(200 + p), 1, 1);
        for (int p = 0; p < poolSize; ++p)
            pool.push_back(&source.GetColorData(p));
        // A constructor cannot use gtest's ASSERT macros because they return a value, so a failed
        // Init is recorded here and the test goes on.
        EXPECT_TRUE(sheet.Init(used, design));
    }
    // Red is the low byte of the colour reference. An untouched entry reads back its own index and
    // pool colour p reads 200 + p, so one number tells which colour a slot holds.
    int red(int slot, int index) const { return int(sheet.Slots[size_t(slot)].GetColorRef(index) & 0xFF); }
    // Takes a position in the used list, not a palette index: with { 5, 9, 30 }, position 1 marks
    // entry 9.
    void markInEverySlot(int usedPosition)
    {
        for (auto& marks : sheet.Marks)
            marks[size_t(usedPosition)] = true;
    }

    TPalette design;
    TPalette source;
    std::vector<const TColorData*> pool;
    TComboSheet sheet;
};

TEST(ComboSheetTest, ReservedEntriesOfTheMirrorBlock)
{
    struct Row {
        int used, slot, colour, entry;
    };
    // The block ends at entry 251 and holds four runs of used colours, one per slot. The entry is
    // 252 - (4 - slot) * used + colour, so slot 2, colour 1 of 3 gives 252 - 6 + 1 = 247.
    for (const Row& r : { Row { 3, 0, 0, 240 }, Row { 3, 2, 1, 247 }, Row { 3, 3, 2, 251 }, Row { 12, 0, 0, 204 },
             Row { 12, 3, 11, 251 }, Row { 1, 3, 0, 251 } })
        EXPECT_EQ(TComboSheet::ReservedEntry(r.used, r.slot, r.colour), r.entry)
            << r.used << " used, slot " << r.slot << " colour " << r.colour;

    Sheet s({ 5, 9, 30 });
    s.sheet.Slots[2].SetRGB(9, 77, 0, 0);
    s.sheet.CopyAllToPalette(s.design);
    EXPECT_EQ(s.design.GetColorRef(247) & 0xFF, 77u) << "slot 2's colour 1 mirrored at 247";
    EXPECT_EQ(s.design.GetColorRef(240) & 0xFF, 5u);
    EXPECT_EQ(s.design.GetColorRef(251) & 0xFF, 30u);
    EXPECT_EQ(s.design.GetColorRef(239) & 0xFF, 239u) << "below the block nothing changes";

    // Twelve used colours are the most a sheet takes, so a list of thirteen must be refused.
    TComboSheet tooMany;
    EXPECT_FALSE(tooMany.Init(std::vector<uint8_t>(13, 1), s.design));
}

TEST(ComboSheetTest, PaletteEditsReachTheSlotsTheyBelongTo)
{
    struct Row {
        int entry;
        bool taken;
        int slot;   // the slot that changes, -1 every slot
        int index;  // the slot entry that changes
    };
    // With three used colours the block is 240 to 251. Entries below it are common to the four
    // slots, an entry inside it belongs to one slot, and 252 to 255 are refused.
    for (const Row& r : { Row { 10, true, -1, 10 }, Row { 239, true, -1, 239 }, Row { 247, true, 2, 9 },
             Row { 240, true, 0, 5 }, Row { 252, false, 0, 252 }, Row { 255, false, 0, 255 } }) {
        // A new sheet for each row keeps one edit from hiding the result of the next.
        Sheet s({ 5, 9, 30 });
        s.design.SetRGB(r.entry, 123, 0, 0);
        EXPECT_EQ(s.sheet.PaletteChanged(r.entry, s.design), r.taken) << "entry " << r.entry;
        for (int k = 0; k < 4; ++k) {
            const bool changes = r.taken && (r.slot < 0 || r.slot == k);
            EXPECT_EQ(s.red(k, r.index), changes ? 123 : (r.index & 0xFF)) << "entry " << r.entry << " slot " << k;
        }
        // An edit inside the block also makes its slot the current one.
        if (r.taken && r.slot >= 0)
            EXPECT_EQ(s.sheet.CurrentSlot, r.slot);
    }
}

TEST(ComboSheetTest, StepsShowConsecutiveCombinationsInTheFreeSlots)
{
    // Two pool colours over one marked colour: combinations 0, 1, 0, 1.
    {
        Sheet s({ 5, 9, 30 }, 2);
        s.markInEverySlot(1);
        ASSERT_TRUE(s.sheet.PrepareRun(2));
        EXPECT_EQ(s.sheet.ComboCount, 2);
        ASSERT_TRUE(s.sheet.NextCombo(s.pool, 2));
        EXPECT_EQ(s.sheet.ShownCombo, 4);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s.red(k, 9), 200 + k % 2) << "slot " << k;
            EXPECT_EQ(s.red(k, 5), 5) << "an unmarked colour stays";
        }
    }
    // Slot 1 fixed: step s shows 3s, 3s + 1, 3s + 2 in slots 0, 2, 3.
    {
        Sheet s({ 5, 9, 30 }, 3);
        s.markInEverySlot(0);
        s.markInEverySlot(2);
        s.sheet.Fixed[1] = true;
        ASSERT_TRUE(s.sheet.PrepareRun(3));
        // Three pool colours over two marked targets, order counting and no colour used twice,
        // give 3 * 2 = 6 combinations.
        EXPECT_EQ(s.sheet.ComboCount, 6);
        ASSERT_TRUE(s.sheet.NextCombo(s.pool, 2));
        ASSERT_TRUE(s.sheet.NextCombo(s.pool, 2));
        // Three free slots split six combinations into steps 0 and 1. The second call lands on
        // step 1, which shows combinations 3, 4 and 5; ShownPage counts from 1, hence 4, 5 and 6.
        EXPECT_EQ(s.sheet.ShownPage[0], 4);
        EXPECT_EQ(s.sheet.ShownPage[1], 0) << "the fixed slot keeps its colours";
        EXPECT_EQ(s.sheet.ShownPage[2], 5);
        EXPECT_EQ(s.sheet.ShownPage[3], 6);
        // Combination 3 of 3 over 2 is (1, 2): colours 0 and 2 of slot 0.
        EXPECT_EQ(s.red(0, 5), 201);
        EXPECT_EQ(s.red(0, 30), 202);
        EXPECT_EQ(s.red(1, 5), 5);
        // Past the last step the run starts again; backward from 0 goes to the last.
        ASSERT_TRUE(s.sheet.NextCombo(s.pool, 1));
        EXPECT_EQ(s.sheet.ShownPage[0], 1) << "step 2 is past the last (1) and wraps to 0";
        ASSERT_TRUE(s.sheet.NextCombo(s.pool, 2));
        EXPECT_EQ(s.sheet.ShownPage[0], 4) << "step -1 becomes the last step";
    }
}

TEST(ComboSheetTest, NothingToStepLeavesTheSlots)
{
    struct Row {
        int pool, marked, fixed;
        const char* why;
    };
    for (const Row& r : { Row { 0, 1, 0, "empty pool" }, Row { 1, 2, 0, "fewer pool colours than targets" },
             Row { 13, 1, 0, "pool above 12" }, Row { 3, 1, 4, "every slot fixed" }, Row { 3, 0, 0, "no target" } }) {
        Sheet s({ 5, 9, 30 }, r.pool);
        for (int i = 0; i < r.marked; ++i)
            s.markInEverySlot(i);
        for (int k = 0; k < r.fixed; ++k)
            s.sheet.Fixed[size_t(k)] = true;
        // The result is left unchecked because the rule under test is that NextCombo refuses
        // afterwards, whatever PrepareRun returned.
        s.sheet.PrepareRun(r.pool);
        EXPECT_FALSE(s.sheet.NextCombo(s.pool, 2)) << r.why;
        // A pool colour would read 200 or more here, so 5 shows that no slot was written.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(s.red(k, 5), 5) << r.why;
    }
}

} // namespace
