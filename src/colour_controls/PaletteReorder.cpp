/*
 * Reorders 8-bit palette images by how many pixels use each index, reading everything it needs
 * before it writes. reorder() is the core: it counts pixels tile by tile, ranks the used indices,
 * builds one 256-byte lookup table, loads the tiles it will touch, then rewrites pixels and
 * palette entries. Images passed in together share one histogram, so they get one common order and
 * can go on sharing a palette. The Arrange functions choose the images and apply the new colours,
 * and ArrangePaletteByUsage() wraps the run in an undo step.
 */
#include "colour_controls/PaletteReorder.h"

#include "colour/ChoiceColor.h"
#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "imaging/DocumentHost.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"

#include <atomic>
#include <bitset>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// First and last index that take part in the sort. They leave 250 places, so even a palette in
// full use ends at index 251 and each new index fits in a byte.
constexpr int FirstSorted = 2;
constexpr int LastSorted = 251;

using Histogram = std::array<uint64_t, 256>;
using ByteTable = std::array<uint8_t, 256>;
using ValueSet = std::bitset<256>;

// What the run learnt of one image: the pixel values each level-0 tile holds.
struct ImageScan {
    TUnionBitmap* Bitmap = nullptr;
    // Holds raw pixel values rather than folded ones, because the rewrite depends on what is
    // stored in the tile. Two passes test it against the moved values: prepareImage() to load
    // tiles and remapImage() to write them.
    std::vector<ValueSet> Present;
};

// Accepts null and answers false for it, so callers can pass a lookup result straight in.
// reorder() asks this of each image before the scan reads its tiles.
bool isPaletteImage(const TUnionBitmap* bitmap)
{
    return bitmap && bitmap->BitsPerPixel == 8 && bitmap->Width > 0 && bitmap->Height > 0
        && !bitmap->Tiles[0].empty();
}

uint8_t backgroundIndex(const TUnionBitmap& bitmap)
{
    return uint8_t(bitmap.BackgroundColor & 0xFF);
}

constexpr uint64_t EveryByte = 0x0101010101010101ull;

// Designs are mostly areas of one colour: eight equal bytes count at once.
// Elsewhere four interleaved tables keep increments of equal bytes from
// waiting on one counter. Tiles hold fewer than 2^31 pixels.
void countRow(const uint8_t* p, int32_t width, uint32_t (&tables)[4][256])
{
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, p + x, 8);
        // Multiplying the low byte by EveryByte copies it into all eight places: 0x07 gives
        // 0x0707070707070707, which equals v just when all eight pixels are 7.
        if (v == (v & 0xFF) * EveryByte) {
            tables[0][v & 0xFF] += 8;
            continue;
        }
        // Which table a byte lands in does not matter, and neither does the machine's byte order,
        // as countTile() adds the four tables together afterwards.
        ++tables[0][v & 0xFF];
        ++tables[1][(v >> 8) & 0xFF];
        ++tables[2][(v >> 16) & 0xFF];
        ++tables[3][(v >> 24) & 0xFF];
        ++tables[0][(v >> 32) & 0xFF];
        ++tables[1][(v >> 40) & 0xFF];
        ++tables[2][(v >> 48) & 0xFF];
        ++tables[3][v >> 56];
    }
    for (; x < width; ++x)
        ++tables[0][p[x]];
}

// Adds the tile's pixels to counts (under their folded index) and notes the
// values it holds. False when the tile cannot be brought into memory.
bool countTile(TUnionBitmap& bitmap, int32_t tile, const ByteTable& fold, Histogram& counts, ValueSet& present)
{
    const TileRect& rect = bitmap.TileRects[0][size_t(tile)];
    // A blank tile counts as a full rectangle of the background index without being loaded: 256 by
    // 100 pixels add 25600 to one counter.
    if (bitmap.TileStates[0][size_t(tile)].Blank) {
        const uint8_t value = backgroundIndex(bitmap);
        counts[fold[value]] += uint64_t(rect.width()) * uint64_t(rect.height());
        present.set(value);
        return true;
    }
    if (!bitmap.LoadTile(tile, 0))
        return false;
    const kit::KitBitmap& bmp = bitmap.Tiles[0][size_t(tile)]->KitHandle;
    uint32_t tables[4][256] {};
    for (int32_t y = 0; y < bmp.height; ++y)
        countRow(bmp.row(y), bmp.width, tables);
    for (int v = 0; v < 256; ++v) {
        // Widened to 64 bits before adding, so the sum of four 32-bit counters cannot wrap.
        const uint64_t n = uint64_t(tables[0][v]) + tables[1][v] + tables[2][v] + tables[3][v];
        if (n == 0)
            continue;
        // The count goes to the folded index, the presence bit to the raw value. If 7 folds into
        // 3, pixels of 7 raise the count of 3, yet the tile is still marked as holding 7 and so
        // gets rewritten.
        counts[fold[size_t(v)]] += n;
        present.set(size_t(v));
    }
    return true;
}

// Adds to counts without clearing them, which is how several layers build up a common histogram.
// It stops at the first unreadable tile and leaves counts incomplete, so the caller has to give up
// the run.
bool scanImage(ImageScan& scan, const ByteTable& fold, Histogram& counts)
{
    TUnionBitmap& bitmap = *scan.Bitmap;
    const int32_t tiles = int32_t(bitmap.Tiles[0].size());
    scan.Present.assign(size_t(tiles), ValueSet());
    for (int32_t tile = 0; tile < tiles; ++tile)
        if (!countTile(bitmap, tile, fold, counts, scan.Present[size_t(tile)]))
            return false;
    return true;
}

// Marks the values whose lookup differs from themselves. Tiles without a marked value are skipped
// by both later passes.
ValueSet valuesMoved(const ByteTable& remap)
{
    ValueSet moved;
    for (int v = 0; v < 256; ++v)
        moved.set(size_t(v), remap[size_t(v)] != v);
    return moved;
}

// Brings into memory every tile whose pixels will change (blank tiles among
// them), so the rewrite itself cannot fail.
bool prepareImage(const ImageScan& scan, const ValueSet& moved)
{
    TUnionBitmap& bitmap = *scan.Bitmap;
    for (size_t tile = 0; tile < scan.Present.size(); ++tile) {
        if ((scan.Present[tile] & moved).none())
            continue;
        if (!bitmap.LoadTile(int32_t(tile), 0))
            return false;
    }
    return true;
}

// The portable loop looks pixels up in pairs: entry (high << 8 | low) of
// the pair table holds the new values of both bytes.
using PairTable = std::vector<uint16_t>;

// Builds all 65536 pairs up front, 128 KB in total. With remap[5] = 3 and remap[9] = 2, the entry
// at 0x0905 is 0x0203, so both bytes stay in their places.
PairTable pairTableOf(const ByteTable& remap)
{
    PairTable pairs(size_t(1) << 16);
    for (size_t high = 0; high < 256; ++high)
        for (size_t low = 0; low < 256; ++low)
            pairs[high << 8 | low] = uint16_t(remap[high] << 8 | remap[low]);
    return pairs;
}

void remapRowPortable(uint8_t* p, int32_t width, const uint16_t* pairs)
{
    int32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, p + x, 8);
        uint64_t out;
        if (v == (v & 0xFF) * EveryByte) {
            // Eight equal pixels need one lookup. The index has a zero high byte, so the mask
            // drops remap[0] from the entry and the product spreads the new value over all eight
            // bytes.
            out = (pairs[v & 0xFF] & 0xFFu) * EveryByte;
        } else {
            out = uint64_t(pairs[v & 0xFFFF]) | uint64_t(pairs[(v >> 16) & 0xFFFF]) << 16
                | uint64_t(pairs[(v >> 32) & 0xFFFF]) << 32 | uint64_t(pairs[v >> 48]) << 48;
        }
        std::memcpy(p + x, &out, 8);
    }
    // The last zero to seven pixels go one at a time. The cast keeps the low half of the pair
    // entry, which is remap[p[x]].
    for (; x < width; ++x)
        p[x] = uint8_t(pairs[p[x]]);
}

void remapRowsPortable(kit::KitBitmap& bmp, const PairTable& pairs)
{
    for (int32_t y = 0; y < bmp.height; ++y)
        remapRowPortable(bmp.row(y), bmp.width, pairs.data());
}

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMORA_BYTE_PERMUTE 1
// 64 lookups at once: two 128-entry permutes, chosen by each byte's top bit.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void remapRowsPermute(
    kit::KitBitmap& bmp, const ByteTable& remap)
{
    const __m512i t0 = _mm512_loadu_si512(remap.data());
    const __m512i t1 = _mm512_loadu_si512(remap.data() + 64);
    const __m512i t2 = _mm512_loadu_si512(remap.data() + 128);
    const __m512i t3 = _mm512_loadu_si512(remap.data() + 192);
    const int32_t width = bmp.width;
    const int32_t tail = width % 64;
    // Width 70 leaves a tail of 6 and the mask 0x3F. A tail of zero is kept away from the shift,
    // since shifting a 64-bit value by 64 is undefined.
    const __mmask64 tailMask = tail ? (~0ull >> (64 - tail)) : 0;
    for (int32_t y = 0; y < bmp.height; ++y) {
        uint8_t* p = bmp.row(y);
        int32_t x = 0;
        for (; x + 64 <= width; x += 64) {
            const __m512i v = _mm512_loadu_si512(p + x);
            // Each permute uses the low seven bits of a pixel as its index, and the top bit then
            // picks the result. Pixel 200 has low bits 72, which is entry 8 of t3, or remap[200],
            // and its set top bit selects high.
            const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
            const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
            _mm512_storeu_si512(p + x, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
        }
        if (tail) {
            // The masked load and store touch the tail's bytes alone, so the row is neither read
            // nor written past its width.
            const __m512i v = _mm512_maskz_loadu_epi8(tailMask, p + x);
            const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
            const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
            _mm512_mask_storeu_epi8(p + x, tailMask, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
        }
    }
}

bool canPermuteBytes()
{
    // Asked once and kept. All three instruction sets named in the target attribute of
    // remapRowsPermute() must be there, or its instructions would fault.
    static const bool supported = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
        && __builtin_cpu_supports("avx512vbmi");
    return supported;
}
#endif

// Relaxed access is enough, because the flag guards no other data.
std::atomic<bool> forcePortable {false};

bool usePermute()
{
#ifdef LUMORA_BYTE_PERMUTE
    return !forcePortable.load(std::memory_order_relaxed) && canPermuteBytes();
#else
    return false;
#endif
}

// How one run rewrites pixels: the byte table for the permute, or the pair
// table (made before the first write) for the portable loop.
struct Rewrite {
    ByteTable Bytes {};
    PairTable Pairs;
    bool Permute = false;
};

// Chooses the method once per run, so a change of the flag halfway cannot send remapRows() to a
// pair table that was not built.
Rewrite rewriteOf(const ByteTable& remap)
{
    Rewrite rewrite;
    rewrite.Bytes = remap;
    rewrite.Permute = usePermute();
    if (!rewrite.Permute)
        rewrite.Pairs = pairTableOf(remap);
    return rewrite;
}

void remapRows(kit::KitBitmap& bmp, const Rewrite& rewrite)
{
#ifdef LUMORA_BYTE_PERMUTE
    if (rewrite.Permute) {
        remapRowsPermute(bmp, rewrite.Bytes);
        return;
    }
#endif
    remapRowsPortable(bmp, rewrite.Pairs);
}

// Rewrites the tiles that hold a moved value; each is captured into the
// current undo step before its first change, as a line write would.
void remapImage(const ImageScan& scan, const ValueSet& moved, const Rewrite& rewrite)
{
    TUnionBitmap& bitmap = *scan.Bitmap;
    for (size_t tile = 0; tile < scan.Present.size(); ++tile) {
        if ((scan.Present[tile] & moved).none())
            continue;
        // prepareImage brought every such tile in: this cannot fail.
        if (kit::KitBitmap* pixels = bitmap.WriteTile(int32_t(tile)))
            remapRows(*pixels, rewrite);
    }
}

// Zero in duplicates means no earlier twin, which is unambiguous because duplicatesOf() gives
// targets from 2 up. An all-zero map folds each value onto itself.
ByteTable foldTable(const TColorMap& duplicates)
{
    ByteTable fold {};
    for (int v = 0; v < 256; ++v)
        fold[size_t(v)] = duplicates[size_t(v)] != 0 ? uint8_t(duplicates[size_t(v)]) : uint8_t(v);
    return fold;
}

TUsageList usageOf(const Histogram& counts)
{
    TUsageList usage;
    usage.reserve(LastSorted - FirstSorted + 1);
    for (int i = FirstSorted; i <= LastSorted; ++i)
        if (counts[size_t(i)] > 0) {
            // Ascending i together with insertion behind equal counts puts the lower index first
            // on a tie: if 4 and 9 both have 50 pixels, 4 comes before 9.
            const size_t at = UsageInsertPosition(counts[size_t(i)], usage);
            usage.insert(usage.begin() + std::ptrdiff_t(at), TUsageRecord {uint8_t(i), 0, counts[size_t(i)]});
        }
    return usage;
}

// Turns the one-based ranks of map into new indices. If 9 has 300 pixels and 5 has 100, map[9] is
// 1 and map[5] is 2, so they become 2 and 3. An unranked value holds -1 and becomes 0; a value
// above 251 does so too, unless it folds onto a ranked index.
ByteTable remapTable(const TColorMap& map, const ByteTable& fold)
{
    ByteTable remap {};
    remap[0] = 0;
    remap[1] = 1;
    for (int v = 2; v < 256; ++v)
        remap[size_t(v)] = uint8_t((map[fold[size_t(v)]] + 1) & 0xFF);
    return remap;
}

// Counts, sorts and rewrites the images and the palette. False, with nothing
// changed, when an image cannot be read or working memory runs out. A given
// flag says whether a pixel or the palette changed.
bool reorder(const std::vector<TUnionBitmap*>& images, TPalette& palette, const TColorMap& duplicates,
    TColorMap& map, bool* changed = nullptr)
{
    try {
        for (const TUnionBitmap* bitmap : images)
            if (!isPaletteImage(bitmap))
                return false;
        const ByteTable fold = foldTable(duplicates);
        Histogram counts {};
        std::vector<ImageScan> scans(images.size());
        for (size_t i = 0; i < images.size(); ++i) {
            scans[i].Bitmap = images[i];
            if (!scanImage(scans[i], fold, counts))
                return false;
        }
        const TUsageList usage = usageOf(counts);
        TChoiceColor choice;
        map.fill(-1);
        for (size_t k = 0; k < usage.size(); ++k) {
            // Colours are collected in rank order, so item k of choice later fills entry 2 + k,
            // the same index that remapTable() gives to pixels of rank k + 1.
            map[usage[k].Index] = int32_t(k) + 1;
            if (!choice.Add(palette, usage[k].Index))
                return false;
        }
        const ByteTable remap = remapTable(map, fold);
        const ValueSet moved = valuesMoved(remap);
        const Rewrite rewrite = rewriteOf(remap);
        for (const ImageScan& scan : scans)
            if (!prepareImage(scan, moved))
                return false;

        // Worked out before any write, because it decides whether the old palette entries must be
        // kept for comparison.
        bool pixelsMoved = false;
        for (const ImageScan& scan : scans)
            for (const ValueSet& present : scan.Present)
                pixelsMoved = pixelsMoved || (present & moved).any();
        std::vector<TColorData> entriesBefore;
        const uint16_t useBefore = palette.GetUseColor();
        // Moved pixels already settle the answer, so the copy is made just when no pixel moves. It
        // allocates memory and therefore has to come before the first write, like the pair table
        // above.
        if (changed && !pixelsMoved)
            for (int i = 0; i < TPalette::EntryCount; ++i)
                entriesBefore.push_back(palette.GetColorData(i));

        for (const ImageScan& scan : scans)
            remapImage(scan, moved, rewrite);
        for (int k = 0; k < choice.GetCount(); ++k)
            palette.GetColorData(FirstSorted + k).Assign(*choice.GetItem(k));
        // The use colour becomes the last filled entry: three used colours occupy 2, 3 and 4, so
        // it is 4, and with none used it is 1.
        palette.SetUseColor(uint16_t(usage.size() + 1));
        if (changed) {
            bool paletteChanged = palette.GetUseColor() != useBefore;
            for (size_t i = 0; !pixelsMoved && !paletteChanged && i < entriesBefore.size(); ++i)
                paletteChanged = !palette.GetColorData(int(i)).IsSame(entriesBefore[i]);
            *changed = pixelsMoved || paletteChanged;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Each duplicate points straight at the first entry of its colour, so one lookup in foldTable() is
// enough. With one colour in 3, 7 and 12, both 7 and 12 get 3, and the outer loop later skips 7.
// The inner loop runs to 255, so entries 252 to 255 can join a lower twin, whereas 0 and 1 are not
// compared.
TColorMap duplicatesOf(const TPalette& palette)
{
    TColorMap duplicates {};
    for (int j = FirstSorted; j <= LastSorted; ++j) {
        if (duplicates[size_t(j)] != 0)
            continue;
        const uint32_t colour = palette.GetColorRef(j);
        for (int i = j + 1; i < 256; ++i)
            if (duplicates[size_t(i)] == 0 && palette.GetColorRef(i) == colour)
                duplicates[size_t(i)] = j;
    }
    return duplicates;
}

std::array<uint32_t, 256> quadsOf(const TPalette& palette)
{
    std::array<uint32_t, 256> quads {};
    palette.GetRGBQuads(quads.data(), 256);
    return quads;
}

void applyColorTable(TUnionBitmap& bitmap, const TPalette& palette)
{
    const std::array<uint32_t, 256> quads = quadsOf(palette);
    std::array<RGBQUAD, 256> table {};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = RGBQUAD {uint8_t(quads[i]), uint8_t(quads[i] >> 8), uint8_t(quads[i] >> 16), 0};
    bitmap.SetPalette(0, 256, table.data());
}

ILayeredImage* layersOf(const IDocumentHost* document)
{
    return document ? document->DocumentLayers() : nullptr;
}

TUnionBitmap* currentImage(const IDocumentHost* document)
{
    const ILayeredImage* layers = layersOf(document);
    return layers ? layers->ActiveImage() : nullptr;
}

// Takes a recorded step back: its undo restores pixels and palette and keeps
// the tile undo of every image in step with the history.
void withdrawStep(IDocumentHost& document)
{
    TUndo* history = document.DocumentHistory();
    if (!history)
        return;
    // When the undo reports failure, the newest step is dropped instead.
    if (!history->Undo(true))
        history->DropNewest();
}

} // namespace

// The strict comparison passes over equal counts. For counts 50, 30, 30 a new 30 goes to position
// 3 and a 40 to position 1. The list must already be in descending order.
size_t UsageInsertPosition(uint64_t count, const TUsageList& list)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Count < count)
            return i;
    return list.size();
}

void ForcePortablePixelRewrite(bool on)
{
    forcePortable.store(on, std::memory_order_relaxed);
}

bool PixelRewriteUsesPermute()
{
    return usePermute();
}

TMessageCode ArrangeBitmapPaletteByUsage(TUnionBitmap* bitmap, TPalette* palette)
{
    if (!bitmap || !palette)
        return ErrNoMemory;
    TColorMap map {};
    // An all-zero duplicate map merges nothing, so equal colours keep separate entries here.
    if (!reorder({bitmap}, *palette, TColorMap {}, map))
        return ErrNoMemory;
    applyColorTable(*bitmap, *palette);
    return NoError;
}

TMessageCode ArrangeImagePaletteByUsage(TColorMap* oldToNew, bool* changed)
{
    if (changed)
        *changed = false;
    const IDocumentHost* document = ActiveDocument();
    TUnionBitmap* image = currentImage(document);
    TPalette* palette = document ? document->DocumentPalette() : nullptr;
    if (!isPaletteImage(image) || !palette)
        return ErrNoMemory;
    // At or below 2 the sort is skipped and a given map keeps its old content, yet the colour
    // table is still set and the result is NoError.
    if (palette->GetUseColor() > FirstSorted) {
        TColorMap map {};
        if (!reorder({ image }, *palette, TColorMap {}, map, changed))
            return ErrNoMemory;
        if (oldToNew)
            *oldToNew = map;
    }
    applyColorTable(*image, *palette);
    return NoError;
}

TMessageCode ArrangeLayersPaletteByUsage(TColorMap* oldToNew, TColorMap* duplicates, bool* changed)
{
    if (changed)
        *changed = false;
    const IDocumentHost* document = ActiveDocument();
    ILayeredImage* view = layersOf(document);
    TPalette* palette = document ? document->DocumentPalette() : nullptr;
    if (!view || !palette)
        return ErrNoMemory;
    std::vector<TUnionBitmap*> images;
    for (int i = 0; i < view->LayerCount(); ++i)
        images.push_back(view->GetLayerBitmap(i));
    // One unsuitable layer stops the run for all of them, since every layer must be rewritten with
    // the same table to fit the shared palette.
    for (const TUnionBitmap* image : images)
        if (!isPaletteImage(image))
            return ErrNoMemory;
    if (palette->GetUseColor() > FirstSorted) {
        const TColorMap sameColour = duplicatesOf(*palette);
        TColorMap map {};
        if (!reorder(images, *palette, sameColour, map, changed))
            return ErrNoMemory;
        for (int i = 0; i < view->LayerCount(); ++i)
            view->SetLayerBitmap(i);
        if (oldToNew)
            *oldToNew = map;
        if (duplicates)
            *duplicates = sameColour;
    }
    // The array from quadsOf() is a temporary that lives until the end of this statement, so its
    // pointer is valid during the call alone.
    view->RearrangeColors(quadsOf(*palette).data());
    return NoError;
}

THistoryKind PaletteReorderStepKind()
{
    const ILayeredImage* view = layersOf(ActiveDocument());
    return view && view->LayerCount() > 1 ? hkRearrange : hkAll;
}

TMessageCode ArrangePaletteByUsage(bool saveUndo, TColorMap* oldToNew, TColorMap* duplicates)
{
    IDocumentHost* document = ActiveDocument();
    if (!document)
        return NoError;
    ILayeredImage* view = layersOf(document);
    const TUnionBitmap* image = currentImage(document);
    const TileRect whole {0, 0, image ? image->Width : 0, image ? image->Height : 0};
    const THistoryKind kind = PaletteReorderStepKind();
    // The path follows the recorded kind, so the undo step and the images being rewritten agree.
    // hkRearrange also implies that view is not null, which MakeBeforeBitmap() below relies on.
    const bool layered = kind == hkRearrange;
    // False when no step was asked for or SaveUndo() refused it. The run goes on in both cases,
    // and the flag keeps it from taking back an older step that is not its own.
    const bool recorded = saveUndo && document->SaveUndo(kind, whole);
    bool changed = false;
    const TMessageCode result = layered ? ArrangeLayersPaletteByUsage(oldToNew, duplicates, &changed)
                                        : ArrangeImagePaletteByUsage(oldToNew, &changed);
    if (result != NoError) {
        if (recorded)
            withdrawStep(*document);
        return result;
    }
    // Colours already in order of use: nothing moved, nothing is recorded.
    if (recorded && !changed)
        document->CancelNewestStep();
    if (layered)
        view->MakeBeforeBitmap();
    return NoError;
}

bool FinishPaletteReorder(TMessageCode result)
{
    if (result != NoError) {
        ShowMessageCode(result, mbOK);
        return false;
    }
    // Both pointers are tested because a reorder can run while no palette window exists.
    if (PaletteWindow && PaletteWindow->DIB256Palette)
        PaletteWindow->DIB256Palette->SetChoiceIndex(FirstSorted);
    return true;
}

bool RunArrangePaletteByUsage(bool saveUndo, TColorMap* oldToNew, TColorMap* duplicates)
{
    // Without a document there is nothing to arrange and nothing to choose.
    if (!ActiveDocument())
        return true;
    return FinishPaletteReorder(ArrangePaletteByUsage(saveUndo, oldToNew, duplicates));
}
