// Tile undo with its copies held in memory up to a budget: wherever the
// budget sends copies to the undo files, undo, redo, restoring the current
// step and pen-undo reading give the bytes of the history; a copy that cannot
// be written out stays held.
#include "imaging/UndoCopyStore.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int32_t BudgetW = 1000, BudgetH = 500;  // 3 x 2 tiles of 480, the last column 40 wide
constexpr int64_t Unlimited = int64_t(1) << 40;

struct BudgetEdit {
    TileRect rect;
    uint8_t value;
};
const BudgetEdit budgetEdits[] = {
    {{10, 10, 100, 50}, 11},  // tile 0
    {{400, 100, 700, 300}, 22},  // tiles 0 and 1
    {{0, 0, BudgetW, BudgetH}, 33},  // every tile
    {{900, 450, BudgetW, BudgetH}, 44},  // tiles 1, 2, 4 and 5
    {{450, 470, 500, 490}, 55},  // tiles 0, 1, 3 and 4
};

using Pixels = std::vector<uint8_t>;

struct BudgetCase {
    const char* name;
    int bpp;
    int64_t budget;
    int64_t fileLimit;
};

class UndoCopyBudgetTest : public ::testing::TestWithParam<BudgetCase> {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    int32_t bytes() const { return GetParam().bpp / 8; }
    int32_t rowBytes() const { return BudgetW * bytes(); }

    void paintModel(Pixels& image, const BudgetEdit& edit) const
    {
        for (int32_t y = edit.rect.top; y < edit.rect.bottom; ++y)
            std::memset(image.data() + size_t(y) * size_t(rowBytes()) + size_t(edit.rect.left * bytes()),
                edit.value, size_t(edit.rect.width() * bytes()));
    }

    void paint(TUnionBitmap& bitmap, const BudgetEdit& edit) const
    {
        bitmap.UndoManager->BeginStep(0);
        ASSERT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = edit.rect.top; y < edit.rect.bottom; ++y) {
            uint8_t* line = bitmap.ReadLineSpan(y, edit.rect.left, edit.rect.width());
            std::memset(line + edit.rect.left * bytes(), edit.value, size_t(edit.rect.width() * bytes()));
            bitmap.WriteLineSpan(y, edit.rect.left, edit.rect.width());
        }
        bitmap.EndLineAccess();
    }

    Pixels rows(TUnionBitmap& bitmap, bool undoLines) const
    {
        Pixels image(size_t(rowBytes()) * BudgetH);
        EXPECT_TRUE(undoLines ? bitmap.BeginUndoLineAccess() : bitmap.BeginLineAccess());
        for (int32_t y = 0; y < BudgetH; ++y)
            std::memcpy(image.data() + size_t(y) * size_t(rowBytes()),
                undoLines ? bitmap.ReadUndoLine(y) : bitmap.ReadLine(y), size_t(rowBytes()));
        undoLines ? bitmap.EndUndoLineAccess() : bitmap.EndLineAccess();
        return image;
    }

    Pixels startPixels() const
    {
        Pixels image(size_t(rowBytes()) * BudgetH);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(i % 251);
        return image;
    }

    void makeBitmap(TUnionBitmap& bitmap) const
    {
        ASSERT_TRUE(bitmap.Create(BudgetW, BudgetH, nullptr, uint16_t(GetParam().bpp)));
        bitmap.UndoManager->CopyBudget = GetParam().budget;
        bitmap.UndoManager->FileLimit = GetParam().fileLimit;
        const Pixels start = startPixels();
        ASSERT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = 0; y < BudgetH; ++y)
            bitmap.WriteLineData(y, start.data() + size_t(y) * size_t(rowBytes()));
        bitmap.EndLineAccess();
        bitmap.PageOutAll();
    }

    // Runs a script of edits (digits), U undo, R redo, X restore the current
    // step and D drop the oldest step against a model of the history; the
    // pixels must be the model's after every step of the script.
    void runScript(TUnionBitmap& bitmap, const std::string& script) const
    {
        std::vector<Pixels> states {startPixels()};
        size_t current = 0;
        for (char op : script) {
            TUndoManager& undo = *bitmap.UndoManager;
            if (op >= '0' && op <= '9') {
                paint(bitmap, budgetEdits[op - '0']);
                states.resize(current + 1);
                states.push_back(states.back());
                paintModel(states.back(), budgetEdits[op - '0']);
                ++current;
            } else if (op == 'U') {
                EXPECT_TRUE(undo.Undo());
                current -= current > 0 ? 1 : 0;
            } else if (op == 'R') {
                EXPECT_TRUE(undo.Redo());
                current += current + 1 < states.size() ? 1 : 0;
            } else if (op == 'X') {
                EXPECT_TRUE(undo.RestoreCurrentStep());
                if (current > 0)
                    states[current] = states[current - 1];
            } else if (op == 'D') {
                undo.DropOldest();
                if (current > 0) {
                    states.erase(states.begin());
                    --current;
                }
            } else {
                continue;
            }
            ASSERT_TRUE(rows(bitmap, false) == states[current]) << script << " at " << op;
            if (!bitmap.FileError())
                EXPECT_LE(undo.HeldCopyBytes(), GetParam().budget) << script << " at " << op;
        }
    }

    lumora::test::ScratchDir scratch;
};

const char* budgetScripts[] = {
    "0U R U",  // the second undo finds the after-state saved
    "14UURR",  // two edits on one tile, redone one by one
    "01UU3R",  // a new edit drops the redo steps
    "20XUR",  // a restored step redoes to its restored state
    "013DUUURRR",  // undo stops at the oldest kept step
    "1U2URR",  // the redo step is taken again for the new edit
    "24 0UUUDRRDR",
    "12UU3D4UUURR",
    "2342UUUU RRRR UU 0 UU RR",
};

TEST_P(UndoCopyBudgetTest, ScriptsGiveTheHistorysBytesWhereverCopiesAreKept)
{
    for (const char* script : budgetScripts) {
        TUnionBitmap bitmap;
        makeBitmap(bitmap);
        runScript(bitmap, script);
        EXPECT_FALSE(bitmap.FileError()) << script;
        if (GetParam().budget == Unlimited) {
            // Nothing went to the files.
            for (uint32_t n = 0; n < 16; ++n)
                if (const QString path = bitmap.UndoManager->UndoFilePath(n); !path.isEmpty())
                    EXPECT_EQ(QFileInfo(path).size(), 0) << script;
        }
    }
}

// Pen-undo reading steps back over four edits: each tile reads as it was
// before the oldest selected step that touched it, else as it is now.
TEST_P(UndoCopyBudgetTest, PenReadingGivesTheImageBeforeTheSelectedSteps)
{
    TUnionBitmap bitmap;
    makeBitmap(bitmap);
    const std::string edits = "1234";
    std::vector<Pixels> before;
    for (char e : edits) {
        before.push_back(rows(bitmap, false));
        paint(bitmap, budgetEdits[e - '0']);
    }
    const Pixels live = rows(bitmap, false);
    TUndoManager& undo = *bitmap.UndoManager;
    undo.ResetPenMarkers();
    for (int32_t back = 1; back <= int32_t(edits.size()); ++back) {
        undo.PenSelectPrevious(nullptr);
        const int32_t oldest = int32_t(edits.size()) - back;
        Pixels expected = live;
        for (const TileRect& tile : undo.TileRects[0]) {
            int32_t source = -1;
            for (int32_t s = int32_t(edits.size()) - 1; s >= oldest; --s) {
                const TileRect& r = budgetEdits[edits[size_t(s)] - '0'].rect;
                if (r.left < tile.right && tile.left < r.right && r.top < tile.bottom && tile.top < r.bottom)
                    source = s;
            }
            if (source < 0)
                continue;
            for (int32_t y = tile.top; y < tile.bottom; ++y) {
                const size_t at = size_t(y) * size_t(rowBytes()) + size_t(tile.left * bytes());
                std::memcpy(expected.data() + at, before[size_t(source)].data() + at, size_t(tile.width() * bytes()));
            }
        }
        EXPECT_TRUE(rows(bitmap, true) == expected) << back << " steps back";
    }
    EXPECT_TRUE(rows(bitmap, false) == live);
    EXPECT_FALSE(bitmap.FileError());
}

const BudgetCase budgetCases[] = {
    {"EveryCopySpilled8", 8, 0, int64_t(1) << 31},
    {"SpillsWithinAStep8", 8, 250000, int64_t(1) << 31},
    {"SpillsAcrossSteps8", 8, 1000000, int64_t(1) << 31},
    {"AllHeld8", 8, Unlimited, int64_t(1) << 31},
    {"SpillsAcrossStepsFilePerStep8", 8, 1000000, 1},
    {"AllHeldFilePerStep8", 8, Unlimited, 1},
    {"EveryCopySpilled24", 24, 0, int64_t(1) << 31},
    {"SpillsAcrossSteps24", 24, 2500000, int64_t(1) << 31},
    {"AllHeld24", 24, Unlimited, int64_t(1) << 31},
};

INSTANTIATE_TEST_SUITE_P(Budgets, UndoCopyBudgetTest, ::testing::ValuesIn(budgetCases),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

class UndoCopySpillTest : public UndoCopyBudgetTest {};

// The undo file cannot be made: every copy stays held, the failure is
// reported, and history still gives its bytes; once the file can be made
// the held copies go to it and are read back from there.
TEST_P(UndoCopySpillTest, FailedSpillKeepsTheCopies)
{
    TUnionBitmap bitmap;
    makeBitmap(bitmap);
    TUndoManager& undo = *bitmap.UndoManager;
    const QString folder = scratch.file(QStringLiteral("later"));
    undo.PageFileName = QFile::encodeName(folder + QStringLiteral("/page.tub"));
    runScript(bitmap, "012UUR3U");
    EXPECT_TRUE(bitmap.FileError());
    EXPECT_GT(undo.HeldCopyBytes(), 0);
    const Pixels shown = rows(bitmap, false);

    bitmap.ClearFileError();
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(undo.SpillCopies(0));
    EXPECT_EQ(undo.HeldCopyBytes(), 0);
    ASSERT_FALSE(undo.UndoFilePath(0).isEmpty());
    EXPECT_GT(QFileInfo(undo.UndoFilePath(0)).size(), 0);
    // Two steps are in effect, the third is a redo step.
    ASSERT_TRUE(undo.Redo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(rows(bitmap, false) == shown);
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_TRUE(rows(bitmap, false) == startPixels());
    EXPECT_FALSE(bitmap.FileError());
}

const BudgetCase spillCases[] = {
    {"EveryCopy8", 8, 0, int64_t(1) << 31},
    {"AcrossSteps24", 24, 2500000, int64_t(1) << 31},
};

INSTANTIATE_TEST_SUITE_P(Failures, UndoCopySpillTest, ::testing::ValuesIn(spillCases),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

class UndoCopyReleaseTest : public UndoCopyBudgetTest {};

// Copies no step can read any more are let go: those of dropped oldest steps
// and those of a redo step taken again for a new edit. Each edit here writes
// every tile, so a step's copies are one image's bytes.
TEST_P(UndoCopyReleaseTest, CopiesOfDroppedStepsAreLetGo)
{
    TUnionBitmap bitmap;
    makeBitmap(bitmap);
    TUndoManager& undo = *bitmap.UndoManager;
    const int64_t image = int64_t(rowBytes()) * BudgetH;
    for (int n = 0; n < 3; ++n)
        paint(bitmap, budgetEdits[2]);
    EXPECT_EQ(undo.HeldCopyBytes(), 3 * image);
    undo.DropOldest();
    EXPECT_EQ(undo.HeldCopyBytes(), 2 * image);
    undo.DropOldest();
    EXPECT_EQ(undo.HeldCopyBytes(), image);
    for (int n = 0; n < 3; ++n) {
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(undo.HeldCopyBytes(), 2 * image);  // the after-state joins the before-state
        paint(bitmap, budgetEdits[2]);
        EXPECT_EQ(undo.HeldCopyBytes(), image) << n;
    }
    EXPECT_FALSE(bitmap.FileError());
}

const BudgetCase releaseCases[] = {
    {"AllHeld8", 8, Unlimited, int64_t(1) << 31},
    {"AllHeld24", 24, Unlimited, int64_t(1) << 31},
};

INSTANTIATE_TEST_SUITE_P(Release, UndoCopyReleaseTest, ::testing::ValuesIn(releaseCases),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

class UndoCopySharedBudgetTest : public UndoCopyBudgetTest {};

// Two designs share one budget: the second keeps in memory only what the
// first leaves of it and writes the rest out, and both histories stay whole.
TEST_P(UndoCopySharedBudgetTest, DesignsKeepTheirCopiesWithinOneBudgetBetweenThem)
{
    const int64_t before = TUndoCopyStore::AllBytes();
    TUnionBitmap first, second;
    makeBitmap(first);
    makeBitmap(second);
    runScript(first, "2");
    const int64_t firstHeld = first.UndoManager->HeldCopyBytes();
    EXPECT_GT(firstHeld, 0);
    runScript(second, "2323UU");
    EXPECT_LE(TUndoCopyStore::AllBytes() - before, GetParam().budget);
    EXPECT_LE(second.UndoManager->HeldCopyBytes(), GetParam().budget - firstHeld);
    EXPECT_EQ(first.UndoManager->HeldCopyBytes(), firstHeld);
    runScript(first, "U");
    EXPECT_FALSE(first.FileError());
    EXPECT_FALSE(second.FileError());
}

const BudgetCase sharedCases[] = {
    {"OneImage8", 8, 600000, int64_t(1) << 31},
    {"OneImage24", 24, 1800000, int64_t(1) << 31},
};

INSTANTIATE_TEST_SUITE_P(Shared, UndoCopySharedBudgetTest, ::testing::ValuesIn(sharedCases),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

// A span captures the tiles its pixels lie in, also when it ends on a tile
// edge.
TEST(UndoCaptureSpanTest, CapturesTheTilesUnderTheSpan)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    struct Case {
        int32_t x, y, length;
        std::vector<int32_t> tiles;
    };
    const Case cases[] = {
        {0, 0, 480, {0}},
        {0, 0, 481, {0, 1}},
        {479, 10, 1, {0}},
        {470, 10, 20, {0, 1}},
        {480, 499, 480, {4}},
        {0, 480, BudgetW, {3, 4, 5}},
        {960, 0, 40, {2}},
        {100, 0, 0, {}},
    };
    for (const Case& c : cases) {
        TUnionBitmap bitmap;
        ASSERT_TRUE(bitmap.Create(BudgetW, BudgetH, nullptr, 8));
        TUndoManager& undo = *bitmap.UndoManager;
        undo.BeginStep(0);
        EXPECT_TRUE(undo.CaptureSpan(c.x, c.y, c.length));
        std::vector<int32_t> captured;
        for (const TileCopyRecord& record : undo.Steps.back()->BeforeList)
            captured.push_back(record.Tile);
        std::sort(captured.begin(), captured.end());
        EXPECT_EQ(captured, c.tiles) << c.x << "," << c.y << " +" << c.length;
    }
}

// The store counts every change that can move or reuse a copy's bytes, so
// that a pointer it gave can be checked; looking and trimming spare buffers
// move none.
TEST(UndoCopyStoreTest, ChangesCountWhatMovesHeldBytes)
{
    using Key = TUndoCopyStore::Key;
    const uint8_t bytes[4] {1, 2, 3, 4};
    struct Case {
        const char* name;
        std::function<void(TUndoCopyStore&)> act;
        bool changes;
    };
    const Case cases[] = {
        {"put anew", [&](TUndoCopyStore& s) { s.Put(Key {0, 64}, bytes, 4); }, true},
        {"put over", [&](TUndoCopyStore& s) { s.Put(Key {0, 0}, bytes, 4); }, true},
        {"release", [](TUndoCopyStore& s) { s.Release(Key {0, 0}); }, true},
        {"release a file", [](TUndoCopyStore& s) { s.ReleaseFile(0); }, true},
        {"release all but one", [](TUndoCopyStore& s) { s.ReleaseAllBut({Key {1, 0}}); }, true},
        {"clear", [](TUndoCopyStore& s) { s.Clear(); }, true},
        {"find", [](TUndoCopyStore& s) { (void)s.Find(Key {0, 0}, 4); }, false},
        {"trim spare", [](TUndoCopyStore& s) { s.TrimSpare(0); }, false},
    };
    for (const Case& c : cases) {
        TUndoCopyStore store;
        ASSERT_TRUE(store.Put(Key {0, 0}, bytes, 4));
        ASSERT_TRUE(store.Put(Key {1, 0}, bytes, 4));
        const uint64_t before = store.Changes();
        c.act(store);
        EXPECT_EQ(store.Changes() != before, c.changes) << c.name;
    }
}

// The before-state read where it lies, tile by tile, from a copy held in
// memory, one in the undo file, or the live tile where the step holds none;
// still right after a capture has sent a copy read before to the file and
// handed its memory to the new copy.
TEST(UndoTileRowsTest, RowsReadInPlaceGiveTheStepsBeforeState)
{
    lumora::test::ScratchDir scratch;
    scratch.redirectUserFolders();
    constexpr int64_t OneTile = 480 * 480;
    struct Case {
        const char* name;
        int64_t budget;
        bool captureBetween;  // tile 1 captured after tile 0 was first read
    };
    const Case cases[] = {
        {"held", Unlimited, false},
        {"in the undo file", 0, false},
        {"spilled by a later capture", OneTile, true},
    };
    auto start = [](int32_t x, int32_t y) { return uint8_t((x * 7 + y * 3) % 251); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUnionBitmap bitmap;
        ASSERT_TRUE(bitmap.Create(BudgetW, BudgetH, nullptr, 8));
        TUndoManager& undo = *bitmap.UndoManager;
        undo.CopyBudget = c.budget == 0 ? 0 : TUndoCopyStore::AllBytes() + c.budget;
        std::vector<uint8_t> line(BudgetW);
        ASSERT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = 0; y < BudgetH; ++y) {
            for (int32_t x = 0; x < BudgetW; ++x)
                line[size_t(x)] = start(x, y);
            bitmap.WriteLineData(y, line.data());
        }
        bitmap.EndLineAccess();
        undo.BeginStep(0);
        ASSERT_TRUE(undo.CaptureTile(0));
        kit::KitBitmap* first = bitmap.WriteTile(0);
        ASSERT_NE(first, nullptr);
        std::fill(first->pixels.begin(), first->pixels.end(), uint8_t(7));
        ASSERT_TRUE(bitmap.BeginUndoRead(nullptr));
        auto expectRows = [&](int32_t tile, std::function<uint8_t(int32_t, int32_t)> value) {
            const TileRect& r = bitmap.TileRects[0][size_t(tile)];
            for (int32_t y : {r.top, r.top + 17, r.bottom - 1}) {
                const uint8_t* row = bitmap.ReadUndoTileRow(tile, y);
                ASSERT_NE(row, nullptr) << tile << "," << y;
                for (int32_t x = r.left; x < r.right; ++x)
                    ASSERT_EQ(row[x - r.left], value(x, y)) << x << "," << y;
            }
        };
        expectRows(0, start);
        if (c.captureBetween) {
            kit::KitBitmap* second = bitmap.WriteTile(1);
            ASSERT_NE(second, nullptr);
            std::fill(second->pixels.begin(), second->pixels.end(), uint8_t(9));
        }
        expectRows(0, start);
        // Tile 1 was not selected: it reads as it is now.
        expectRows(1, [&](int32_t x, int32_t y) { return c.captureBetween ? uint8_t(9) : start(x, y); });
        expectRows(5, start);
        EXPECT_EQ(bitmap.ReadUndoTileRow(0, 480), nullptr);
        EXPECT_EQ(bitmap.ReadUndoTileRow(6, 0), nullptr);
        ASSERT_NE(bitmap.ReadTileRow(0, 3), nullptr);
        EXPECT_EQ(bitmap.ReadTileRow(0, 3)[5], 7);
        EXPECT_EQ(bitmap.ReadTileRow(3, 479), nullptr);
        EXPECT_EQ(bitmap.ReadTileRow(-1, 0), nullptr);
        bitmap.EndUndoLineAccess();
        EXPECT_FALSE(bitmap.FileError());
    }
}

} // namespace
