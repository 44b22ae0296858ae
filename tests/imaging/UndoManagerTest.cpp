// Tile undo: steps, undo files, undo/redo/restore/drop and pen-undo reading.
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>

namespace {

constexpr int32_t W = 1000, H = 500;  // 3 x 2 tiles

// Edits of the scripts: a rectangle painted with a value.
struct Edit {
    TileRect rect;
    uint8_t value;
};
const Edit edits[] = {
    {{10, 10, 100, 50}, 11},  // inside tile 0
    {{400, 100, 700, 300}, 22},  // tiles 0 and 1
    {{0, 0, W, H}, 33},  // everything
    {{900, 450, W, H}, 44},  // the last tile only
    {{450, 0, 520, 10}, 55},  // tiles 0 and 1 again
};

using Image = std::vector<uint8_t>;

// The image history as the user sees it: states and the current one.
struct Model {
    std::vector<Image> states;
    size_t current = 0;
};

class UndoManagerTest : public ::testing::TestWithParam<int64_t> {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    static void paint(Image& image, const Edit& edit)
    {
        for (int32_t y = edit.rect.top; y < edit.rect.bottom; ++y)
            std::memset(image.data() + size_t(y) * W + size_t(edit.rect.left), edit.value, size_t(edit.rect.width()));
    }

    // Line edits capture by themselves; fills are captured by the caller first.
    static void apply(TUnionBitmap& bitmap, const Edit& edit, bool byLines)
    {
        bitmap.UndoManager->BeginStep(0);
        if (!byLines) {
            bitmap.UndoManager->CaptureRect(edit.rect);
            bitmap.FillRect(kit::paletteIndexColor(edit.value), edit.rect.left, edit.rect.top, edit.rect.right,
                edit.rect.bottom);
            return;
        }
        ASSERT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = edit.rect.top; y < edit.rect.bottom; ++y) {
            uint8_t* line = bitmap.ReadLineSpan(y, edit.rect.left, edit.rect.width());
            std::memset(line + edit.rect.left, edit.value, size_t(edit.rect.width()));
            bitmap.WriteLineSpan(y, edit.rect.left, edit.rect.width());
        }
        bitmap.EndLineAccess();
    }

    static Image pixels(TUnionBitmap& bitmap)
    {
        Image image(size_t(W) * H);
        EXPECT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = 0; y < H; ++y)
            std::memcpy(image.data() + size_t(y) * W, bitmap.ReadLine(y), W);
        bitmap.EndLineAccess();
        return image;
    }

    static Image startImage()
    {
        Image image(size_t(W) * H);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = uint8_t(i % 251);
        return image;
    }

    void makeBitmap(TUnionBitmap& bitmap)
    {
        ASSERT_TRUE(bitmap.Create(W, H, nullptr, 8));
        bitmap.UndoManager->FileLimit = GetParam();
        const Image start = startImage();
        ASSERT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = 0; y < H; ++y)
            bitmap.WriteLineData(y, start.data() + size_t(y) * W);
        bitmap.EndLineAccess();
        bitmap.PageOutAll();  // the first captures load their tiles back
    }

    lumora::test::ScratchDir scratch;
};

// Scripts: digits are edits (painted by lines; with a leading 'f' by fill),
// U undo, R redo, X restore the current step, D drop the oldest step.
const char* scripts[] = {
    "0 U R U",  // the second undo finds the after-state saved
    "1 4 U U R R",  // two edits on one tile, redone one by one
    "0 1 U U 3 R",  // a new edit drops the redo steps
    "U R",  // nothing to undo or redo
    "2 0 X U R",  // a restored step redoes to its restored state
    "0 1 3 D U U U R R R",  // undo stops at the oldest kept step
    "1 U 2 U R R",  // the redo step is taken again for the new edit
    "0 1 U U R 3 U U R R",
    "f1 U R f4 U U R R",
    "2 4 0 U U U D R R D R",
    "1 2 U U 3 D 4 U U U R R",
};

TEST_P(UndoManagerTest, ScriptedHistoriesRestoreEveryState)
{
    for (const char* script : scripts) {
        TUnionBitmap bitmap;
        makeBitmap(bitmap);
        Model model;
        model.states.push_back(startImage());
        std::string step;
        for (const char* p = script;; ++p) {
            if (*p && *p != ' ') {
                step += *p;
                continue;
            }
            if (step.empty())
                break;
            const char op = step.back();
            if (op >= '0' && op <= '9') {
                const Edit& edit = edits[op - '0'];
                apply(bitmap, edit, step.size() == 1);
                model.states.resize(model.current + 1);
                model.states.push_back(model.states.back());
                paint(model.states.back(), edit);
                ++model.current;
            } else if (op == 'U') {
                EXPECT_TRUE(bitmap.UndoManager->Undo());
                model.current -= model.current > 0 ? 1 : 0;
            } else if (op == 'R') {
                EXPECT_TRUE(bitmap.UndoManager->Redo());
                model.current += model.current + 1 < model.states.size() ? 1 : 0;
            } else if (op == 'X') {
                EXPECT_TRUE(bitmap.UndoManager->RestoreCurrentStep());
                if (model.current > 0)
                    model.states[model.current] = model.states[model.current - 1];
            } else if (op == 'D') {
                bitmap.UndoManager->DropOldest();
                if (model.current > 0) {
                    model.states.erase(model.states.begin());
                    --model.current;
                }
            }
            ASSERT_TRUE(pixels(bitmap) == model.states[model.current]) << script << " after " << step;
            step.clear();
            if (!*p)
                break;
        }
        EXPECT_FALSE(bitmap.FileError()) << script;
    }
}

// Also with a new undo file for every step, as past the file limit.
INSTANTIATE_TEST_SUITE_P(FileLimits, UndoManagerTest, ::testing::Values(int64_t(1) << 31, int64_t(1)));

// The after-state is saved by the first undo only: a later undo of the same
// step must not overwrite it with whatever the live tiles hold by then.
TEST_P(UndoManagerTest, SecondUndoKeepsTheSavedAfterState)
{
    TUnionBitmap bitmap;
    makeBitmap(bitmap);
    apply(bitmap, edits[1], true);
    const Image edited = pixels(bitmap);
    ASSERT_TRUE(bitmap.UndoManager->Undo());
    ASSERT_TRUE(bitmap.UndoManager->Redo());
    // An uncaptured change on top of the redone step.
    bitmap.FillRect(kit::paletteIndexColor(77), 0, 0, W, H);
    ASSERT_TRUE(bitmap.UndoManager->Undo());
    // Tiles 0 and 1 (x below 960, y below 480) come from the step; the
    // other tiles keep the fill.
    auto withFill = [](const Image& steps) {
        Image image(steps.size(), 77);
        for (int32_t y = 0; y < 480; ++y)
            std::memcpy(image.data() + size_t(y) * W, steps.data() + size_t(y) * W, 960);
        return image;
    };
    EXPECT_TRUE(pixels(bitmap) == withFill(startImage()));
    ASSERT_TRUE(bitmap.UndoManager->Redo());
    EXPECT_TRUE(pixels(bitmap) == withFill(edited));
    EXPECT_FALSE(bitmap.FileError());
}

TEST_P(UndoManagerTest, UndoFilesGoWithTheImage)
{
    QStringList names;
    {
        TUnionBitmap bitmap;
        makeBitmap(bitmap);
        for (int e : {0, 1, 2}) {
            apply(bitmap, edits[e], true);
            bitmap.UndoManager->Undo();
            bitmap.UndoManager->Redo();
        }
        for (uint32_t n = 0; n < 8; ++n)
            if (!bitmap.UndoManager->UndoFilePath(n).isEmpty())
                names << bitmap.UndoManager->UndoFilePath(n);
        ASSERT_FALSE(names.isEmpty());
        for (const QString& name : names) {
            EXPECT_TRUE(QFile::exists(name));
            EXPECT_TRUE(name.startsWith(bitmap.PageFileName)) << name.toStdString();
            EXPECT_TRUE(name.endsWith(".undo"));
        }
        EXPECT_EQ(names.size(), GetParam() == 1 ? 3 : 1);  // one per step past the limit
        // Dropping the steps of a full file deletes that file.
        bitmap.UndoManager->DropOldest();
        if (GetParam() == 1) {
            EXPECT_FALSE(QFile::exists(names.front()));
        }
    }
    for (const QString& name : names)
        EXPECT_FALSE(QFile::exists(name));
}

TEST_P(UndoManagerTest, UnreadableCopyIsReportedAndLeavesTheTile)
{
    TUnionBitmap bitmap;
    makeBitmap(bitmap);
    apply(bitmap, edits[2], true);
    // Undo and redo once, so that the next undo only reads.
    ASSERT_TRUE(bitmap.UndoManager->Undo());
    ASSERT_TRUE(bitmap.UndoManager->Redo());
    const Image edited = pixels(bitmap);
    ASSERT_TRUE(bitmap.UndoManager->SpillCopies(0));  // the copies are read from the file from now on
    ASSERT_TRUE(QFile::resize(bitmap.UndoManager->UndoFilePath(0), 480 * 480));  // keeps tile 0's copy
    EXPECT_FALSE(bitmap.UndoManager->Undo());
    EXPECT_TRUE(bitmap.FileError());
    const Image after = pixels(bitmap);
    Image expected = edited;
    const Image start = startImage();
    for (int32_t y = 0; y < 480; ++y)
        std::memcpy(expected.data() + size_t(y) * W, start.data() + size_t(y) * W, 480);
    EXPECT_TRUE(after == expected);
}

TEST_F(UndoManagerTest, ChangedTilesOfTheCurrentStep)
{
    TUnionBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(W, H, nullptr, 8));
    TUndoManager& undo = *bitmap.UndoManager;
    EXPECT_EQ(undo.ChangedBounds(), (TileRect {W, H, 0, 0}));
    EXPECT_TRUE(undo.Undo());  // nothing to do
    EXPECT_EQ(undo.CurrentStep, -1);
    undo.BeginStep(0);
    undo.CaptureSpan(500, 490, 10);
    EXPECT_EQ(undo.ChangedBounds(), (TileRect {480, 480, 960, 500}));
    EXPECT_TRUE(undo.RowChanged(499));
    EXPECT_FALSE(undo.RowChanged(0));
    EXPECT_TRUE(undo.SpanChanged(481, 0, 490));
    EXPECT_FALSE(undo.SpanChanged(481, 0, 480));
    EXPECT_EQ(undo.RowsToTileEdge(0, 10, 470, 495), 4);
    undo.CaptureTileRange(0, 0, 10, 10);
    EXPECT_EQ(undo.ChangedBounds(), (TileRect {0, 0, 960, 500}));
}

// The tiles the current step captured or whose before-state copy is
// selected, found by looking at every tile.
TileRect changedTilesByScan(const TUndoManager& undo)
{
    const TileRect& last = undo.TileRects[0].back();
    TileRect bounds {last.right, last.bottom, 0, 0};
    for (size_t t = 0; t < undo.TileRects[0].size(); ++t) {
        if (undo.SavedCopies[t]->Vacant && !undo.TileStates[0][t].Captured)
            continue;
        const TileRect& r = undo.TileRects[0][t];
        bounds = TileRect {std::min(bounds.left, r.left), std::min(bounds.top, r.top), std::max(bounds.right, r.right),
            std::max(bounds.bottom, r.bottom)};
    }
    return bounds;
}

// A long walk through the history mixing edits, undo, redo, restore and drop
// with reads of before-states (as the repeat drawers and the pens read
// them). Every read must see the image before the steps it selected and
// nothing a read of other steps selected earlier; the changed bounds must
// stay those of the tiles marked at that moment.
TEST_P(UndoManagerTest, BeforeStateReadsAcrossAWalkThroughTheHistory)
{
    TUnionBitmap bitmap;
    makeBitmap(bitmap);
    TUndoManager& undo = *bitmap.UndoManager;
    Model model;
    model.states.push_back(startImage());
    auto undoRows = [&] {
        Image image(size_t(W) * H);
        for (int32_t y = 0; y < H; ++y)
            std::memcpy(image.data() + size_t(y) * W, bitmap.ReadUndoLine(y), W);
        bitmap.EndUndoLineAccess();
        return image;
    };
    std::mt19937 random(4711);
    auto below = [&](int32_t n) { return int32_t(std::uniform_int_distribution<int32_t>(0, n - 1)(random)); };
    int reads = 0;
    for (int op = 0; op < 300; ++op) {
        const int32_t current = int32_t(model.current);
        const char kind = "EEEUURXDBPP"[below(11)];
        if (kind == 'E') {
            // Mostly small edits, so that a step often leaves tiles alone.
            const int32_t w = 1 + below(below(4) ? 300 : W), h = 1 + below(below(4) ? 200 : H);
            const int32_t x = below(W - w + 1), y = below(H - h + 1);
            const Edit edit {{x, y, x + w, y + h}, uint8_t(1 + below(250))};
            apply(bitmap, edit, below(2) != 0);
            model.states.resize(model.current + 1);
            model.states.push_back(model.states.back());
            paint(model.states.back(), edit);
            ++model.current;
        } else if (kind == 'U') {
            ASSERT_TRUE(undo.Undo());
            model.current -= model.current > 0 ? 1 : 0;
        } else if (kind == 'R') {
            ASSERT_TRUE(undo.Redo());
            model.current += model.current + 1 < model.states.size() ? 1 : 0;
        } else if (kind == 'X' && undo.StepOpen) {
            // Tools restore the step they are still drawing, never an undone one.
            ASSERT_TRUE(undo.RestoreCurrentStep());
            if (model.current > 0)
                model.states[model.current] = model.states[model.current - 1];
        } else if (kind == 'D') {
            undo.DropOldest();
            if (model.current > 0) {
                model.states.erase(model.states.begin());
                --model.current;
            }
        } else if (kind == 'B' && current > 0) {
            ASSERT_TRUE(bitmap.BeginUndoRead(nullptr));
            ASSERT_TRUE(undoRows() == model.states[model.current - 1]) << "read of the current step, op " << op;
            ++reads;
        } else if (kind == 'P') {
            const int32_t back = below(current + 1);
            undo.ResetPenMarkers();
            for (int32_t n = 0; n < back; ++n)
                undo.PenSelectPrevious(nullptr);
            ASSERT_TRUE(bitmap.BeginUndoLineAccess());
            const Image expected = model.states[size_t(current - back)];
            ASSERT_TRUE(undoRows() == expected) << "pen read " << back << " steps back, op " << op;
            undo.SelectMarkedRange();
            ASSERT_TRUE(bitmap.BeginUndoLineAccess());
            ASSERT_TRUE(undoRows() == expected) << "marked range " << back << " steps back, op " << op;
            ++reads;
        }
        ASSERT_EQ(undo.ChangedBounds(), changedTilesByScan(undo)) << kind << " at op " << op;
        ASSERT_TRUE(pixels(bitmap) == model.states[model.current]) << kind << " at op " << op;
    }
    EXPECT_GT(reads, 50);
    EXPECT_FALSE(bitmap.FileError());
}

TEST_F(UndoManagerTest, PenReadingStepsFurtherBack)
{
    TUnionBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(W, H, nullptr, 8));
    bitmap.SetBackgroundColor(kit::paletteIndexColor(1));
    for (uint8_t value : {uint8_t(10), uint8_t(20), uint8_t(30)}) {
        bitmap.UndoManager->BeginStep(0);
        bitmap.UndoManager->CaptureRect(TileRect {0, 0, 100, 100});
        bitmap.FillRect(kit::paletteIndexColor(value), 0, 0, 100, 100);
    }
    TUndoManager& undo = *bitmap.UndoManager;
    undo.ResetPenMarkers();
    RGBQUAD palette[256] {};
    palette[20] = RGBQUAD {1, 2, 3, 0};
    ASSERT_TRUE(bitmap.BeginUndoLineAccess());
    for (uint8_t expected : {uint8_t(20), uint8_t(10), uint8_t(1)}) {
        undo.PenSelectPrevious(palette);
        EXPECT_EQ(bitmap.ReadUndoLine(50)[50], expected);
        EXPECT_EQ(bitmap.ReadUndoLine(50)[700], 1);  // a tile no step touched
        bitmap.EndUndoLineAccess();
        ASSERT_TRUE(bitmap.BeginUndoLineAccess());
    }
    EXPECT_EQ(undo.SavedCopies[0]->KitHandle.palette[20], palette[20]);

    undo.HighPenMarker = 2;
    undo.LowPenMarker = 0;
    undo.SelectMarkedRange();  // steps 2 and 1: the older wins
    EXPECT_EQ(bitmap.ReadUndoLine(50)[50], 10);
    bitmap.EndUndoLineAccess();
}

// Pen-undo reading over a marked range of steps, after the repeat drawers
// have read the newest step: every row reads as the image was before the
// oldest marked step wherever a marked step touched a tile, and as it is now
// elsewhere.
// Tile edges lie at 480 and 960 across and 480 down.
const Edit markedSteps[] = {
    {{400, 100, 700, 300}, 11},  // tiles 0 and 1
    {{450, 470, 500, 490}, 22},  // tiles 0, 1, 3 and 4
    {{10, 10, 100, 50}, 33},  // tile 0
    {{900, 450, W, H}, 44},  // tiles 1, 2, 4 and 5
};
constexpr int32_t StepCount = int32_t(std::size(markedSteps));

struct MarkedRangeCase {
    const char* name;
    int bpp;
    int32_t markAt;  // steps done when the markers are set; -1: never set
    int32_t stepsBack;  // how far the markers reach back from there
};

bool overlaps(const TileRect& a, const TileRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class MarkedRangeTest : public ::testing::TestWithParam<MarkedRangeCase> {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    int32_t rowBytes() const { return W * GetParam().bpp / 8; }

    void paint(TUnionBitmap& bitmap, const Edit& edit)
    {
        const int32_t bytes = GetParam().bpp / 8;
        bitmap.UndoManager->BeginStep(0);
        ASSERT_TRUE(bitmap.BeginLineAccess());
        for (int32_t y = edit.rect.top; y < edit.rect.bottom; ++y) {
            uint8_t* line = bitmap.ReadLineSpan(y, edit.rect.left, edit.rect.width());
            std::memset(line + edit.rect.left * bytes, edit.value, size_t(edit.rect.width() * bytes));
            bitmap.WriteLineSpan(y, edit.rect.left, edit.rect.width());
        }
        bitmap.EndLineAccess();
    }

    Image rows(TUnionBitmap& bitmap, bool undoLines)
    {
        Image image(size_t(rowBytes()) * H);
        EXPECT_TRUE(undoLines ? bitmap.BeginUndoLineAccess() : bitmap.BeginLineAccess());
        for (int32_t y = 0; y < H; ++y) {
            const uint8_t* line = undoLines ? bitmap.ReadUndoLine(y) : bitmap.ReadLine(y);
            std::memcpy(image.data() + size_t(y) * size_t(rowBytes()), line, size_t(rowBytes()));
        }
        undoLines ? bitmap.EndUndoLineAccess() : bitmap.EndLineAccess();
        return image;
    }

    // Tiles a step in (low, high] touched hold the image before step low + 1;
    // the others hold the live image.
    Image expected(TUnionBitmap& bitmap, const std::vector<Image>& before, const Image& live, int32_t low,
        int32_t high)
    {
        Image image = live;
        const int32_t bytes = GetParam().bpp / 8;
        for (const TileRect& tile : bitmap.UndoManager->TileRects[0]) {
            bool touched = false;
            for (int32_t s = low + 1; s <= high; ++s)
                touched = touched || overlaps(tile, markedSteps[s].rect);
            if (!touched)
                continue;
            for (int32_t y = tile.top; y < tile.bottom; ++y) {
                const size_t at = size_t(y) * size_t(rowBytes()) + size_t(tile.left * bytes);
                std::memcpy(image.data() + at, before[size_t(low + 1)].data() + at, size_t(tile.width() * bytes));
            }
        }
        return image;
    }

    lumora::test::ScratchDir scratch;
};

TEST_P(MarkedRangeTest, ReadsTheImageBeforeTheOldestMarkedStep)
{
    const MarkedRangeCase& c = GetParam();
    TUnionBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(W, H, nullptr, uint16_t(c.bpp)));
    Image start(size_t(rowBytes()) * H);
    for (size_t i = 0; i < start.size(); ++i)
        start[i] = uint8_t(i % 251);
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < H; ++y)
        bitmap.WriteLineData(y, start.data() + size_t(y) * size_t(rowBytes()));
    bitmap.EndLineAccess();
    bitmap.PageOutAll();

    TUndoManager& undo = *bitmap.UndoManager;
    std::vector<Image> before;
    for (int32_t s = 0; s <= StepCount; ++s) {
        if (s == c.markAt) {
            undo.ResetPenMarkers();
            for (int32_t n = 0; n < c.stepsBack; ++n)
                undo.PenSelectPrevious(nullptr);
        }
        before.push_back(rows(bitmap, false));
        if (s < StepCount)
            paint(bitmap, markedSteps[s]);
    }
    const Image live = rows(bitmap, false);
    ASSERT_TRUE(bitmap.BeginUndoRead(nullptr));  // what the repeat drawers read
    bitmap.EndUndoLineAccess();
    const int32_t low = undo.LowPenMarker, high = undo.HighPenMarker;
    undo.SelectMarkedRange();

    const Image read = rows(bitmap, true);
    if (c.markAt < 0) {  // the drawers' view stays
        EXPECT_TRUE(read == expected(bitmap, before, live, StepCount - 2, StepCount - 1));
    } else {
        ASSERT_EQ(high, c.markAt - 1);
        ASSERT_EQ(low, high - c.stepsBack);
        EXPECT_TRUE(read == expected(bitmap, before, live, low, high));
    }
    EXPECT_TRUE(rows(bitmap, false) == live);  // reading changes no pixel
    EXPECT_FALSE(bitmap.FileError());
}

const MarkedRangeCase markedRanges[] = {
    {"NewestStep8", 8, StepCount, 1},
    {"AllSteps8", 8, StepCount, 4},
    {"MiddleStepsThenAStroke8", 8, 3, 2},
    {"OldestStepThenThreeStrokes24", 24, 1, 1},
    {"AllStepsThenAStroke24", 24, 3, 3},
    {"EmptyRangeReadsLive24", 24, StepCount, 0},
    {"NoMarkersKeepsTheDrawersView8", 8, -1, 0},
    {"NoMarkersKeepsTheDrawersView24", 24, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Ranges, MarkedRangeTest, ::testing::ValuesIn(markedRanges),
    [](const ::testing::TestParamInfo<MarkedRangeCase>& info) { return std::string(info.param.name); });

} // namespace
