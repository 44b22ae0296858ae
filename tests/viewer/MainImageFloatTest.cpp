// Overlap blending of a floating piece: the blend colours and the table.
#include "MainImageTestSupport.h"

#include "colour/ColorData.h"

#include <functional>
#include <map>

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
    EXPECT_EQ(form->GetOverlapColor(10, 11), 251u);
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

namespace {

// Every row of a bitmap from a function of the column.
template <class Value>
void fillRows(TUnionBitmap& bitmap, Value value)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        uint8_t* line = bitmap.ReadLine(y);
        for (int32_t x = 0; x < bitmap.Width; ++x)
            line[x] = value(x);
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

class MainImageOverlapPassTest : public MainImageFloatTest {
protected:
    // The layer all entry 10, a history step, then the layer changed as a
    // floating step would; the piece all entry 11 at rect.
    void prepare(const TileRect& rect, int pieceSide)
    {
        makeWindow(40, 30);
        setEntry(10, 200, 100, 0);
        setEntry(11, 0, 100, 200);
        paintAll(image(), 10);
        ASSERT_TRUE(form->SaveUndoAll(hkImage));
        paintAll(image(), 12);
        form->FloatImage = std::make_unique<TUnionBitmap>();
        RGBQUAD quads[256] {};
        image().GetPalette(0, 256, quads);
        ASSERT_TRUE(form->FloatImage->Create(pieceSide, pieceSide, quads, 8));
        paintAll(*form->FloatImage, 11);
        form->FloatRect = rect;
        form->FloatUseColor = 20;
    }
    uint8_t at(int x, int y) { return pixels(image())[size_t(y) * 40 + size_t(x)]; }
};

TEST_F(MainImageOverlapPassTest, BlendsFromTheImageBeforeTheStepAndClipsAtTheEdges)
{
    prepare(TileRect { 36, 26, 44, 34 }, 8);
    form->DrawOverlap();
    EXPECT_EQ(at(36, 26), 21);
    EXPECT_EQ(at(39, 29), 21);
    EXPECT_EQ(at(35, 29), 12);  // outside the piece: as the layer is
    EXPECT_EQ(entry(21), rgb(98, 100, 101));
    // A second level re-blends from the same start, reusing entry 21.
    overlap.level = 63;
    form->DrawOverlap();
    EXPECT_EQ(at(36, 26), 21);
    EXPECT_EQ(entry(21), entry(11));
    EXPECT_EQ(form->Palette->GetUseColor(), 21);
    EXPECT_TRUE(form->OverlapTable.empty());
}

TEST_F(MainImageOverlapPassTest, AFullPaletteStopsThePassKeepingWhatWasBlended)
{
    prepare(TileRect { 0, 0, 4, 4 }, 4);
    // Two pairs are needed but one entry is left: row 0 blends 10 over 11,
    // then the other colour in row 1 needs a new one.
    paintAll(*form->FloatImage, 11);
    {
        ASSERT_TRUE(form->FloatImage->BeginLineAccess());
        uint8_t* row = form->FloatImage->ReadLine(1);
        row[0] = 13;
        form->FloatImage->WriteLine(1);
        form->FloatImage->EndLineAccess();
    }
    form->FloatUseColor = 250;
    hooks.palette.shown = nullptr;
    DialogScript dialogs;
    form->DrawOverlap();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(at(0, 0), 251);
    EXPECT_EQ(at(3, 0), 251);
    EXPECT_EQ(at(0, 1), 12);  // not blended
    EXPECT_TRUE(form->OverlapTable.empty());
    // The entry made before the palette filled up reaches the palette window
    // and the layer's own palette, which shows the blended pixels.
    EXPECT_EQ(hooks.palette.shown, form->Palette.get());
    RGBQUAD quads[256] {};
    image().GetPalette(0, 256, quads);
    EXPECT_EQ(rgb(quads[251].red, quads[251].green, quads[251].blue), entry(251));
    EXPECT_EQ(entry(251), rgb(98, 100, 101));
}

// The palette filling up in the middle of a long row: the pixels before
// the one that found no entry are blended, the rest keep the layer.
TEST_F(MainImageOverlapPassTest, AFullPaletteInsideALongRowKeepsThePixelsAfterIt)
{
    prepare(TileRect {0, 0, 20, 20}, 20);
    {
        ASSERT_TRUE(form->FloatImage->BeginLineAccess());
        uint8_t* row = form->FloatImage->ReadLine(0);
        row[13] = 13;
        form->FloatImage->WriteLine(0);
        form->FloatImage->EndLineAccess();
    }
    form->FloatUseColor = 250;
    DialogScript dialogs;
    form->DrawOverlap();
    ASSERT_EQ(dialogs.asked.size(), 1u);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(at(x, 0), x < 13 ? 251 : 12) << x;
    EXPECT_EQ(at(0, 1), 12);
}

TEST_F(MainImageOverlapPassTest, NoPieceOrNoHistoryLeavesTheLayer)
{
    prepare(TileRect { 0, 0, 4, 4 }, 4);
    form->FloatImage.reset();
    form->DrawOverlap();
    EXPECT_EQ(at(0, 0), 12);
    form->FloatMask = std::make_unique<TUnionBitmap>();
    form->DrawOverlap();
    EXPECT_EQ(at(0, 0), 12);
}

// Rows of the piece equal to the layer before the step blend to themselves;
// where protection or a mask holds pixels back, they must stay as they are.
TEST_F(MainImageOverlapPassTest, RowsLikeTheLayerBeforeKeepProtectionMasksAndTheClipping)
{
    struct Case {
        const char* name;
        bool protect, viewMask, layerMask;
    };
    const Case cases[] = {
        {"plain", false, false, false},
        {"protect", true, false, false},
        {"view mask", false, true, false},
        {"layer mask", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The piece hangs off the left edge: its column 3 lands on column 0.
        prepare(TileRect {-3, 2, 9, 14}, 12);
        {
            ASSERT_TRUE(form->FloatImage->BeginLineAccess());
            for (int32_t y = 0; y < 12; ++y) {
                uint8_t* row = form->FloatImage->ReadLine(y);
                for (int32_t x = 0; x < 12; ++x)
                    row[x] = y % 3 == 0 ? 10 : (x == 5 ? 10 : 11);  // rows 0, 3, ...: like the layer before
                form->FloatImage->WriteLine(y);
            }
            form->FloatImage->EndLineAccess();
        }
        form->Protect = c.protect;
        form->Palette->GetColorData(10).SetProtect(c.protect);
        if (c.viewMask) {
            auto* mask = new TUnionBitmap;
            ASSERT_TRUE(mask->Create(40, 30, nullptr, 8));
            paintAll(*mask, 0);
            ASSERT_TRUE(mask->BeginLineAccess());
            for (int32_t y = 0; y < 30; ++y) {
                mask->ReadLine(y)[2] = 255;  // column 2 held back
                mask->WriteLine(y);
            }
            mask->EndLineAccess();
            view().SetMask(mask);
            form->MaskArea = true;
        }
        TUnionBitmap layerMask;
        if (c.layerMask) {
            // The bottom layer has no mask of its own: one lent for the pass.
            ASSERT_TRUE(layerMask.Create(40, 30, nullptr, 8));
            paintAll(layerMask, 0);
            ASSERT_TRUE(layerMask.BeginLineAccess());
            uint8_t* row = layerMask.ReadLine(5);  // piece row 3, like the layer before
            std::fill(row, row + 40, uint8_t(255));
            layerMask.WriteLine(5);
            layerMask.EndLineAccess();
            view().CurrentMask = &layerMask;
            form->DrawOverlapMasked();
            view().CurrentMask = nullptr;
        } else {
            form->DrawOverlap();
        }
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x < 9 && y >= 2 && y < 14;
                const bool held = c.protect || (c.viewMask && x == 2) || (c.layerMask && y == 5);
                const int pieceY = y - 2, pieceX = x + 3;
                uint8_t expected = 12;
                if (inside && !held)
                    expected = pieceY % 3 == 0 || pieceX == 5 ? 10 : 21;
                ASSERT_EQ(at(x, y), expected) << x << "," << y;
            }
        form->Protect = false;
        form->MaskArea = false;
        form->Palette->GetColorData(10).SetProtect(false);
        view().SetMask(nullptr);
        delete form.data();
    }
}

TEST_F(MainImageOverlapPassTest, IndicesZeroAndOneBelowTakeThePieceAndZeroAboveKeepsTheLayer)
{
    makeWindow(40, 30);
    setEntry(10, 200, 100, 0);
    setEntry(11, 0, 100, 200);
    fillRows(image(), [](int32_t x) { return uint8_t(x < 2 ? x : 10); });
    ASSERT_TRUE(form->SaveUndoAll(hkImage));
    paintAll(image(), 12);
    form->FloatImage = std::make_unique<TUnionBitmap>();
    RGBQUAD quads[256] {};
    image().GetPalette(0, 256, quads);
    ASSERT_TRUE(form->FloatImage->Create(6, 2, quads, 8));
    // Columns 0 .. 5: 11, 11, 0, 11, 1, 10 over 0, 1, 10, 10, 10, 10.
    fillRows(*form->FloatImage, [](int32_t x) { return uint8_t(std::array<int, 6> {11, 11, 0, 11, 1, 10}[size_t(x)]); });
    form->FloatRect = TileRect {0, 0, 6, 2};
    form->FloatUseColor = 20;
    form->DrawOverlap();
    const std::array<uint8_t, 6> expected {11, 11, 10, 21, 22, 10};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(at(x, y), expected[size_t(x)]) << x << "," << y;
    EXPECT_EQ(at(0, 2), 12);
}

// Every pixel of a bitmap from a function of its column and row.
template <class Value>
void fillPixels(TUnionBitmap& bitmap, Value value)
{
    ASSERT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        uint8_t* line = bitmap.ReadLine(y);
        for (int32_t x = 0; x < bitmap.Width; ++x)
            line[x] = value(x, y);
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
}

// A piece wider than a tile, its own tiles offset from the layer's, over a
// layer before the step of several colours: every pixel must come out as the
// colour rule says, with new pairs numbered in the order the rows meet them,
// and a second pass must find the layer before the step untouched, wherever
// the layer before is read from: copies held in memory or in the undo file,
// tiles the pass itself captures (their before-state is the tile it writes,
// and the captures may send other copies to the file), or tiles paged out
// and in again as the pass goes.
TEST_F(MainImageFloatTest, APieceAcrossSeveralTilesBlendsEveryPixelFromTheLayerBefore)
{
    constexpr int Width = 1100, Height = 24, PieceWidth = 1000, PieceHeight = 20;
    constexpr int PieceX = -37, PieceY = 3;
    constexpr int64_t OneTile = 480 * 24;  // the copy of one tile of this layer
    struct Case {
        const char* name;
        int64_t copyBudget;  // beyond other designs' copies; 0: every copy to the undo file; -1: as made
        int steppedColumns;  // the step takes and then changes these; the pass captures the other tiles
        int32_t tilesInMemory;  // 0: no limit
    };
    const Case cases[] = {
        {"copies held", -1, Width, 0},
        {"copies in the undo file", 0, Width, 0},
        {"tiles captured by the pass", -1, 0, 0},
        {"captures sending copies read before to the file", OneTile, 480, 0},
        {"one tile in memory at a time", -1, Width, 1},
        {"captured by the pass, one tile in memory", -1, 0, 1},
    };
    auto below = [](int x, int y) { return uint8_t(x % 53 == 0 ? 1 : 10 + (x / 7 + y) % 4); };
    auto above = [&](int px, int py) {
        const int x = px + PieceX, y = py + PieceY;
        if (py % 4 == 1 && x >= 0)
            return below(x, y);  // a row like the layer before
        return uint8_t(px % 97 == 0 ? 0 : 10 + (px * 3 / 11 + py) % 5);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeWindow(Width, Height);
        ASSERT_GT(Width, 2 * image().TileSize);
        for (int i = 10; i <= 14; ++i)
            setEntry(i, uint8_t(20 * i), uint8_t(255 - 10 * i), uint8_t(7 * i));
        fillPixels(image(), below);
        if (c.copyBudget >= 0)
            image().UndoManager->CopyBudget = c.copyBudget == 0 ? 0 : TUndoCopyStore::AllBytes() + c.copyBudget;
        ASSERT_TRUE(form->SaveUndo(hkImage, TileRect {0, 0, c.steppedColumns, Height}));
        if (c.steppedColumns > 0) {
            ASSERT_TRUE(image().BeginLineAccess());
            for (int32_t y = 0; y < Height; ++y) {
                uint8_t* line = image().ReadLineSpan(y, 0, c.steppedColumns);
                std::memset(line, 12, size_t(c.steppedColumns));
                image().WriteLineSpan(y, 0, c.steppedColumns);
            }
            image().EndLineAccess();
        }
        form->FloatImage = std::make_unique<TUnionBitmap>();
        RGBQUAD quads[256] {};
        image().GetPalette(0, 256, quads);
        ASSERT_TRUE(form->FloatImage->Create(PieceWidth, PieceHeight, quads, 8));
        fillPixels(*form->FloatImage, above);
        form->FloatRect = TileRect {PieceX, PieceY, PieceX + PieceWidth, PieceY + PieceHeight};
        form->FloatUseColor = 20;
        if (c.tilesInMemory > 0)
            for (TUnionBitmap* bitmap : {&image(), form->FloatImage.get()}) {
                bitmap->MemoryPolicyPending = 0;
                bitmap->LevelTileLimits[0] = c.tilesInMemory;
            }

        std::vector<uint8_t> expected(size_t(Width) * Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                expected[size_t(y) * Width + size_t(x)] = x < c.steppedColumns ? 12 : below(x, y);
        std::map<std::pair<int, int>, int> made;
        for (int y = PieceY; y < PieceY + PieceHeight; ++y)
            for (int x = 0; x < PieceX + PieceWidth; ++x) {
                const int b = below(x, y), a = above(x - PieceX, y - PieceY);
                int out = b <= 1 ? a : (a == 0 || a == b) ? b : 0;
                if (out == 0 && b != 0) {
                    const auto pair = std::minmax(a, b);
                    const auto known = made.find(pair);
                    out = known != made.end() ? known->second : (made[pair] = 21 + int(made.size()));
                }
                expected[size_t(y) * Width + size_t(x)] = uint8_t(out);
            }
        ASSERT_GT(made.size(), 5u);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass);
            DialogScript dialogs;
            form->DrawOverlap();
            EXPECT_TRUE(dialogs.asked.empty());
            EXPECT_EQ(form->Palette->GetUseColor(), int(20 + made.size()));
            const Bytes out = pixels(image());
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    ASSERT_EQ(out[size_t(y) * Width + size_t(x)], expected[size_t(y) * Width + size_t(x)])
                        << x << "," << y;
        }
        EXPECT_FALSE(image().FileError());
        delete form.data();
    }
}

// A pass remembers the pairs it made; the next one must make them anew from
// what has changed in between.
TEST_F(MainImageOverlapPassTest, ASecondPassBlendsWithWhatChangedSinceTheFirst)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        uint8_t pixel;
        uint32_t colour;
    };
    const Case cases[] = {
        {"overlap level", [this] { overlap.level = 63; }, 21, rgb(0, 100, 200)},
        {"palette colour", [this] { setEntry(11, 30, 60, 90); }, 21, rgb(30, 60, 90)},
        {"use colour", [this] { form->FloatUseColor = 30; }, 31, rgb(0, 100, 200)},
        {"piece", [this] { paintAll(*form->FloatImage, 13); }, 21, rgb(1, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(TileRect {0, 0, 4, 4}, 4);
        setEntry(13, 1, 2, 3);
        overlap.level = 32;
        form->DrawOverlap();
        ASSERT_EQ(at(0, 0), 21);
        ASSERT_NE(entry(21), c.colour);
        overlap.level = 63;  // the piece's colour itself: the entry shows which pair was made
        c.change();
        form->DrawOverlap();
        EXPECT_EQ(at(0, 0), c.pixel);
        EXPECT_EQ(at(3, 3), c.pixel);
        EXPECT_EQ(entry(c.pixel), c.colour);
        EXPECT_EQ(form->Palette->GetUseColor(), c.pixel);
        delete form.data();
    }
}

} // namespace
