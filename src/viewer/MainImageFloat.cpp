// Blending a floating piece into the design by the overview's overlap level.
#include "viewer/MainImage.h"

#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "foundation/MessageCode.h"
#include "imaging/HistoryData.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "viewer/FloatingImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

constexpr int MaxOverlap = 63;
// Past this use colour no palette entry is left for a blend.
constexpr int LastBlendEntry = 251;

uint32_t blendBytes(uint32_t below, uint32_t above, int v)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t b = (below >> shift) & 0xFF, a = (above >> shift) & 0xFF;
        out |= ((uint32_t(MaxOverlap - v) * b + uint32_t(v) * a) / MaxOverlap) << shift;
    }
    return out;
}

int overlapLevel()
{
    return std::clamp(Hooks::Overview().OverlapValue(), 0, MaxOverlap);
}

} // namespace

bool TMainImageForm::CreateOverlapTable()
{
    const size_t cells = size_t(OverlapTableSide) * OverlapTableSide;
    const bool eightBit = iMainImage && iMainImage->CurrentBitmap && iMainImage->CurrentBitmap->BitsPerPixel == 8;
    try {
        OverlapTable.assign(eightBit ? cells : 3 * cells, 0);
    } catch (const std::bad_alloc&) {
        OverlapTable.clear();
        return false;
    }
    return true;
}

void TMainImageForm::FreeOverlapTable()
{
    OverlapTable.clear();
    OverlapTable.shrink_to_fit();
}

uint32_t TMainImageForm::GetOverlapColor(uint32_t c1, uint32_t c2)
{
    const int v = overlapLevel();
    const bool eightBit = iMainImage && iMainImage->CurrentBitmap && iMainImage->CurrentBitmap->BitsPerPixel == 8;
    if (!eightBit)
        return c1 == c2 ? c1 : blendBytes(c1, c2, v);
    c1 &= 0xFF;
    c2 &= 0xFF;
    if (c1 == 0 || c2 == 0)
        return c1 != 0 ? c1 : c2;
    if (c1 == c2)
        return c1;
    if (!Palette)
        return 255;
    // Indices past the table's side blend without the cache. A pair blended
    // already keeps its entry once the palette is full.
    const bool cached = c1 < uint32_t(OverlapTableSide) && c2 < uint32_t(OverlapTableSide)
        && OverlapTable.size() >= size_t(OverlapTableSide) * OverlapTableSide;
    if (cached && OverlapTable[c1 * OverlapTableSide + c2] != 0)
        return OverlapTable[c1 * OverlapTableSide + c2];
    const int use = Palette->GetUseColor();
    if (use >= LastBlendEntry)
        return 255;
    const int n = use + 1;
    Palette->SetUseColor(uint16_t(n));
    Hooks::PaletteWindow().SetUseColor(n);
    if (cached) {
        OverlapTable[c1 * OverlapTableSide + c2] = uint8_t(n);
        OverlapTable[c2 * OverlapTableSide + c1] = uint8_t(n);
    }
    const uint32_t blended = blendBytes(Palette->GetColorRef(int(c1)), Palette->GetColorRef(int(c2)), v);
    Palette->GetColorData(n).SetRGB(uint8_t(blended & 0xFF), uint8_t((blended >> 8) & 0xFF),
        uint8_t((blended >> 16) & 0xFF));
    if (overlapPaletteBatched_)
        overlapPaletteChanged_ = true;  // shown once when the pass ends
    else
        showOverlapPalette();
    return uint32_t(n);
}

bool TMainImageForm::OverlapIndex(uint8_t below, uint8_t above, uint8_t& made)
{
    if (below <= 1) {
        made = above;
        return true;
    }
    if (above == 0 || above == below) {
        made = below;
        return true;
    }
    // Blend entries lie below 255; here 255 is the palette-full answer.
    const uint32_t blended = GetOverlapColor(below, above);
    if (blended == 255)
        return false;
    made = uint8_t(blended);
    return true;
}

void TMainImageForm::showOverlapPalette()
{
    Hooks::PaletteWindow().SetPalette(Palette.get());
    ApplyPaletteToLayers();
}

// ---- blending passes ---------------------------------------------------------------------

// The colour rule's own answers: indices 0 and 1 below take the piece, 0
// above or the same index keep the layer.
void TMainImageForm::resetOverlapAnswers()
{
    static const std::vector<uint16_t> rule = [] {
        std::vector<uint16_t> made(256 * 256);
        for (int below = 0; below < 256; ++below)
            for (int above = 0; above < 256; ++above)
                made[size_t(below) << 8 | size_t(above)] = below <= 1 ? uint16_t(above)
                    : above == 0 || above == below                    ? uint16_t(below)
                                                                      : OverlapUnknown;
        return made;
    }();
    if (overlapAnswers_.size() != rule.size()) {
        overlapAnswers_ = rule;
        overlapLearned_.clear();
        return;
    }
    for (const uint16_t cell : overlapLearned_)
        overlapAnswers_[cell] = OverlapUnknown;
    overlapLearned_.clear();
}

void TMainImageForm::rememberOverlapAnswer(size_t cell, uint8_t made)
{
    if (overlapAnswers_[cell] == OverlapUnknown)
        overlapLearned_.push_back(uint16_t(cell));
    overlapAnswers_[cell] = made;
}


namespace {

// Sixteen pixels whose pairs all have an answer in known (by below x 256 +
// above; OverlapUnknown for none), written at once: where the piece equals
// the layer before they are copied. False, with out untouched, when a pair
// has no answer yet. out may be below itself.
bool blendSixteenKnown(const uint16_t* known, const uint8_t* above, const uint8_t* below, uint8_t* out)
{
#if defined(__x86_64__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), b);
        return true;
    }
    // Bytes interleaved above, below are the cells' numbers (little-endian).
    alignas(16) uint16_t cells[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(cells), _mm_unpacklo_epi8(a, b));
    _mm_store_si128(reinterpret_cast<__m128i*>(cells + 8), _mm_unpackhi_epi8(a, b));
    alignas(16) uint16_t answers[16];
    for (int k = 0; k < 16; ++k)
        answers[k] = known[cells[k]];
    const __m128i low = _mm_load_si128(reinterpret_cast<const __m128i*>(answers));
    const __m128i high = _mm_load_si128(reinterpret_cast<const __m128i*>(answers + 8));
    // Answers are entries below 256; only the unknown mark has a high byte.
    if (_mm_movemask_epi8(_mm_srli_epi16(_mm_or_si128(low, high), 8)) != 0)
        return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
    return true;
#else
    uint8_t made[16];
    uint32_t seen = 0;
    for (int k = 0; k < 16; ++k) {
        const uint16_t answer = known[size_t(below[k]) << 8 | above[k]];
        made[k] = uint8_t(answer);
        seen |= answer;
    }
    if ((seen & 0xFF00) != 0)
        return false;
    std::memcpy(out, made, sizeof made);
    return true;
#endif
}

// Asks for n bytes of each row ahead of use (below may be none).
void prefetchRows(const uint8_t* above, const uint8_t* below, uint8_t* out, int n)
{
    for (int i = 0; i < n; i += 64) {
        __builtin_prefetch(above + i);
        if (below)
            __builtin_prefetch(below + i);
        __builtin_prefetch(out + i, 1);
    }
}

bool maskOpen(const TUnionBitmap* mask, const uint8_t* row, int x)
{
    if (!mask)
        return true;
    if (mask->BitsPerPixel == 8)
        return row[x] == 0;
    return (row[x >> 3] & (0x80 >> (x & 7))) == 0;
}

} // namespace

// One row of an 8-bit pass over columns left .. end - 1; the piece's row
// starts at the layer's column pieceLeft. Pairs the table knows are read
// from it here; new pairs go through GetOverlapColor. False when the
// palette is full.
bool TMainImageForm::blendRow8(const uint8_t* piece, int pieceLeft, const uint8_t* before, uint8_t* target,
    const uint8_t* viewMaskRow, const uint8_t* layerMaskRow, const TUnionBitmap* viewMask,
    const TUnionBitmap* layerMask, const bool* protectedEntry, int left, int end)
{
    const bool tabled = OverlapTable.size() >= size_t(OverlapTableSide) * OverlapTableSide;
    const uint8_t* table = OverlapTable.data();
    for (int x = left; x < end; ++x) {
        if ((viewMask && !maskOpen(viewMask, viewMaskRow, x)) || (layerMask && !maskOpen(layerMask, layerMaskRow, x)))
            continue;
        const uint8_t below = before[x];
        if (protectedEntry[below])
            continue;
        const uint8_t above = piece[x - pieceLeft];
        if (below <= 1) {
            target[x] = above;
            continue;
        }
        if (above == 0 || above == below) {
            target[x] = below;
            continue;
        }
        if (tabled && below < OverlapTableSide && above < OverlapTableSide) {
            const uint8_t known = table[below * OverlapTableSide + above];
            if (known != 0) {
                target[x] = known;
                continue;
            }
        }
        const uint32_t out = GetOverlapColor(below, above);
        if (out == 255)
            return false;
        target[x] = uint8_t(out);
    }
    return true;
}

void TMainImageForm::learnOverlapPair(uint8_t below, uint8_t above, uint8_t made)
{
    // The table keeps a pair (and its mirror) only when both lie inside it.
    if (below >= OverlapTableSide || above >= OverlapTableSide)
        return;
    rememberOverlapAnswer(size_t(below) << 8 | above, made);
    if (above >= 2)
        rememberOverlapAnswer(size_t(above) << 8 | below, made);
}

// out may be before itself (a tile not captured yet is its own before-state):
// every byte is read before the one at its place is written.
bool TMainImageForm::blendPlainSpan8(const uint8_t* piece, const uint8_t* before, uint8_t* out, int n)
{
    const uint16_t* known = overlapAnswers_.data();
    auto one = [&](int i) {
        const uint8_t below = before[i], above = piece[i];
        const uint16_t answer = known[size_t(below) << 8 | above];
        if (answer != OverlapUnknown) {
            out[i] = uint8_t(answer);
            return true;
        }
        const uint32_t made = GetOverlapColor(below, above);
        if (made == 255)
            return false;
        out[i] = uint8_t(made);
        learnOverlapPair(below, above, uint8_t(made));
        return true;
    };
    // Sixteen pixels at a time; when one of their pairs is new they go one
    // by one, in order, so that new pairs are numbered as they are met and a
    // full palette leaves the rest as it was.
    constexpr int Group = 16;
    int i = 0;
    for (; i + Group <= n; i += Group) {
        if (blendSixteenKnown(known, piece + i, before + i, out + i))
            continue;
        for (int k = 0; k < Group; ++k)
            if (!one(i + k))
                return false;
    }
    for (; i < n; ++i)
        if (!one(i))
            return false;
    return true;
}

// The layer's tiles are written where they lie, and the piece and the layer
// before read where they lie, a stretch under one tile of each at a time, so
// no row is copied out or back.
TMainImageForm::PlainRow TMainImageForm::blendPlainRow8(TUnionBitmap& target, TUnionBitmap& before,
    const uint8_t* beforeLine, TUnionBitmap& piece, const QRect& place, int y, int left, int end)
{
    const int pieceY = y - place.y();
    int32_t tile = target.TileIndexOf(left, y);
    int32_t pieceTile = piece.TileIndexOf(left - place.x(), pieceY);
    for (int x = left; x < end; ++tile) {
        const TileRect& r = target.TileRects[0][size_t(tile)];
        // Written first: a capture may move the undo copies read below.
        kit::KitBitmap* pixels = target.WriteTile(tile);
        if (!pixels || y - r.top >= pixels->height)
            return PlainRow::NoTile;
        uint8_t* out = pixels->row(y - r.top);
        const uint8_t* below = beforeLine ? beforeLine + r.left : before.ReadUndoTileRow(tile, y);
        if (!below)
            return PlainRow::NoTile;
        // The layer before has the layer's own tile rows; the next row of
        // each stretch is fetched while this one is blended.
        const int32_t nextRow = y + 1 < r.bottom ? pixels->bytesPerLine : 0;
        const int tileEnd = std::min(end, int(r.right));
        while (x < tileEnd) {
            const int pieceX = x - place.x();
            const TileRect* p = &piece.TileRects[0][size_t(pieceTile)];
            if (pieceX >= p->right)
                p = &piece.TileRects[0][size_t(++pieceTile)];
            const uint8_t* above = piece.ReadTileRow(pieceTile, pieceY);
            if (!above)
                return PlainRow::NoTile;
            above += pieceX - p->left;
            const int stop = std::min(tileEnd, x + int(p->right) - pieceX);
            const int at = x - r.left;
            if (nextRow && pieceY + 1 < p->bottom)
                prefetchRows(above + piece.Tiles[0][size_t(pieceTile)]->KitHandle.bytesPerLine,
                    beforeLine ? nullptr : below + at + nextRow, out + at + nextRow, stop - x);
            if (!blendPlainSpan8(above, below + at, out + at, stop - x))
                return PlainRow::PaletteFull;
            x = stop;
        }
    }
    return PlainRow::Done;
}

void TMainImageForm::DrawOverlap()
{
    drawOverlapPass(false);
}

void TMainImageForm::DrawOverlapMasked()
{
    drawOverlapPass(true);
}

void TMainImageForm::RedrawOverlap()
{
    drawOverlapPass(iMainImage && iMainImage->CurrentMask);
}

void TMainImageForm::drawOverlapPass(bool layerMasked)
{
    TUnionBitmap* target = iMainImage ? iMainImage->CurrentBitmap : nullptr;
    if (!target || !Undo || !Palette)
        return;
    if (!layerMasked && FloatMask) {
        RefreshImageAndPalette();
        return;
    }
    THistoryData* entry = Undo->CurrentLayerEntry();
    TUnionBitmap* before = entry ? entry->Image : nullptr;
    if (!before)
        return;
    if (!FloatImage) {
        RefreshImageAndPalette();
        return;
    }
    Palette->SetUseColor(FloatUseColor);
    Hooks::PaletteWindow().SetUseColor(FloatUseColor);

    TUnionBitmap* piece = FloatImage.get();
    TUnionBitmap* viewMask = MaskArea ? iMainImage->Mask.get() : nullptr;
    TUnionBitmap* layerMask = layerMasked ? iMainImage->CurrentMask : nullptr;
    const bool eightBit = target->BitsPerPixel == 8;
    std::array<bool, 256> protectedEntry {};
    for (int i = 0; i < 256; ++i)
        protectedEntry[size_t(i)] = Protect && Palette->GetColorData(i).GetProtect();
    RGBQUAD pieceQuads[256] {};
    if (piece->BitsPerPixel == 8)
        piece->GetPalette(0, 256, pieceQuads);

    bool pieceOpen = false, beforeOpen = false, targetOpen = false, viewMaskOpen = false, layerMaskOpen = false;
    auto close = [&] {
        FreeOverlapTable();
        overlapPaletteBatched_ = false;
        if (overlapPaletteChanged_) {
            overlapPaletteChanged_ = false;
            showOverlapPalette();
        }
        if (pieceOpen)
            piece->EndLineAccess();
        if (beforeOpen)
            before->EndUndoLineAccess();
        if (targetOpen)
            target->EndLineAccess();
        if (viewMaskOpen)
            viewMask->EndLineAccess();
        if (layerMaskOpen)
            layerMask->EndLineAccess();
    };
    auto abort = [&] {
        close();
        ShowMessageCode(0xC0000001u, mbOK);
    };
    pieceOpen = piece->BeginLineAccess();
    beforeOpen = pieceOpen && before->BeginUndoRead(nullptr);
    targetOpen = beforeOpen && target->BeginLineAccess();
    viewMaskOpen = targetOpen && viewMask && viewMask->BeginLineAccess();
    layerMaskOpen = targetOpen && layerMask && layerMask->BeginLineAccess();
    if (eightBit && piece->BitsPerPixel != 8) {
        close();
        ShowMessageCode(InfoFullColourPiece, mbOK);
        return;
    }
    if (!targetOpen || (viewMask && !viewMaskOpen) || (layerMask && !layerMaskOpen) || !CreateOverlapTable()) {
        abort();
        return;
    }
    // New entries reach the palette window and the layers once, at the end.
    overlapPaletteBatched_ = true;
    const uint32_t background = BackgroundColorFor(24);
    // The piece was built for this rectangle, mirrored or not: its first
    // pixel lands on the rectangle's top-left.
    const QRect place = FloatingImageRect(*this);
    const int top = std::max(0, place.y()), bottom = std::min(place.y() + place.height(), target->Height);
    const int left = std::max(0, place.x()), right = std::min(place.x() + place.width(), target->Width);
    // Where nothing can keep a pixel from being written, a stretch of the
    // piece equal to the layer before blends to itself: such rows are copied.
    const bool plainRows = eightBit && !viewMask && !layerMask
        && std::none_of(protectedEntry.begin(), protectedEntry.end(), [](bool p) { return p; });
    const int rowEnd = std::min(right, place.x() + piece->Width);
    // For such rows every (below, above) answer the colour rule or the table
    // already gives, by below x 256 + above; Unknown for pairs still to make.
    // Pairs made anew are numbered afresh by every pass, so only the rule's
    // answers outlive it.
    if (plainRows)
        resetOverlapAnswers();
    for (int y = top; y < bottom; ++y) {
        const int pieceY = y - place.y();
        if (pieceY >= piece->Height)
            break;
        if (rowEnd <= left)
            break;
        // Only the tiles under the piece are read and written.
        const int span = rowEnd - left;
        if (plainRows) {
            // The layer's own tile undo is read in place; another image's
            // before-state through its undo lines.
            const uint8_t* b = before == target ? nullptr : before->ReadUndoLineSpan(y, left, span);
            if ((before != target && !b)
                || blendPlainRow8(*target, *before, b, *piece, place, y, left, rowEnd) != PlainRow::Done) {
                abort();
                return;
            }
            continue;
        }
        const uint8_t* f = piece->ReadLineSpan(pieceY, left - place.x(), span);
        const uint8_t* b = before->ReadUndoLineSpan(y, left, span);
        uint8_t* t = target->ReadLineSpan(y, left, span);
        const uint8_t* vm = viewMask ? viewMask->ReadLineSpan(y, left, span) : nullptr;
        const uint8_t* lm = layerMask ? layerMask->ReadLineSpan(y, left, span) : nullptr;
        if (!f || !b || !t || (viewMask && !vm) || (layerMask && !lm)) {
            abort();
            return;
        }
        if (eightBit) {
            const bool blended = blendRow8(f, place.x(), b, t, vm, lm, viewMask, layerMask, protectedEntry.data(),
                left, rowEnd);
            target->WriteLineSpan(y, left, span);
            if (!blended) {
                abort();
                return;
            }
            continue;
        }
        for (int x = left; x < right; ++x) {
            const int pieceX = x - place.x();
            if (pieceX >= piece->Width)
                break;
            if (!maskOpen(viewMask, vm, x) || !maskOpen(layerMask, lm, x))
                continue;
            uint32_t above;
            if (piece->BitsPerPixel == 8) {
                const RGBQUAD& q = pieceQuads[f[pieceX]];
                above = uint32_t(q.red) | (uint32_t(q.green) << 8) | (uint32_t(q.blue) << 16);
            } else {
                const uint8_t* p = f + 3 * pieceX;
                above = uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
            }
            const uint8_t* bp = b + 3 * x;
            const uint32_t below = uint32_t(bp[2]) | (uint32_t(bp[1]) << 8) | (uint32_t(bp[0]) << 16);
            const uint32_t out = below == background ? above : GetOverlapColor(below, above);
            uint8_t* tp = t + 3 * x;
            tp[0] = uint8_t(out >> 16);
            tp[1] = uint8_t(out >> 8);
            tp[2] = uint8_t(out);
        }
        target->WriteLineSpan(y, left, span);
    }
    close();
    RefreshImageAndPalette();
}
