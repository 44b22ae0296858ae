// The paste side: the readers that build the floating piece (and its mask
// where the block or the display mode asks for one) from a checked private
// block or from a picture, and the palette merge of palette pieces. Every
// reader fails before it changes the palette; on failure the floating pair
// is left absent.
#include "files/SarvikClipboard.h"

#include "colour/Palette.h"
#include "files/SarvikFileDetail.h"
#include "platform/kit/KitBitmap.h"

#include <QMimeData>
#include <emmintrin.h>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <new>

namespace {

enum ShowMode : uint8_t { ShowOff = 0, ShowNormal = 1, ShowGauze = 2, ShowOverlap = 3 };

// The highest palette index a paste may fill: 250 for a block, 252 for a picture.
constexpr int LastBlockPasteEntry = 250;
constexpr int LastPicturePasteEntry = 252;

std::unique_ptr<TUnionBitmap> newPieceBitmap(int32_t width, int32_t height, uint16_t bpp, const RGBQUAD* palette)
{
    auto bitmap = std::make_unique<TUnionBitmap>();
    bitmap->PageFileOnDemand = true;
    if (!bitmap->Create(width, height, palette, bpp))
        return nullptr;
    return bitmap;
}

// Rows written whole through one buffer of the bitmap's line size.
class PieceRows {
public:
    explicit PieceRows(TUnionBitmap& bitmap) : bitmap_(bitmap) {}
    bool open()
    {
        try {
            row_.assign(size_t(std::max(bitmap_.GetBytesPerLine(), 1)), 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!bitmap_.BeginLineAccess())
            return false;
        open_ = true;
        return true;
    }
    ~PieceRows()
    {
        if (open_)
            bitmap_.EndLineAccess();
    }
    uint8_t* row() { return row_.data(); }
    void put(int32_t y) { bitmap_.WriteLineData(y, row_.data()); }

private:
    TUnionBitmap& bitmap_;
    std::vector<uint8_t> row_;
    bool open_ = false;
};

void setBit(uint8_t* row, int32_t x)
{
    row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
}

bool bitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

std::array<RGBQUAD, 256> canvasQuads(const TPalette* palette)
{
    std::array<RGBQUAD, 256> quads {};
    if (palette)
        quads = designfile::PaletteQuads(*palette);
    return quads;
}

void dropPiece(TPasteTarget& target)
{
    target.Image.reset();
    target.Mask.reset();
}

const uint8_t* blockRow(const QByteArray& block, const TClipboardBlockLayout& layout, int32_t y)
{
    return reinterpret_cast<const uint8_t*>(block.constData() + layout.PixelOffset + layout.RowBytes * y);
}

// Sixteen pixels at a time: indices up to lastClear become 0 (255 in the
// mask, when given), the others move up by base (0 in the mask); true when
// any of them is transparent. The piece's tiles are fresh memory nothing
// reads before the paste ends: aligned runs are stored past the cache rather
// than fetching each line only to overwrite it.
bool keyPastedRun(const uint8_t* source, uint8_t* out, uint8_t* mask, int32_t count, uint8_t lastClear, uint8_t base)
{
    const __m128i limit = _mm_set1_epi8(char(lastClear));
    const __m128i add = _mm_set1_epi8(char(base));
    const bool aligned = (reinterpret_cast<uintptr_t>(out) | reinterpret_cast<uintptr_t>(mask)) % 16 == 0;
    __m128i any = _mm_setzero_si128();
    int32_t x = 0;
    for (; aligned && x + 16 <= count; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i clear = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
        any = _mm_or_si128(any, clear);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), _mm_andnot_si128(clear, _mm_add_epi8(v, add)));
        if (mask)
            _mm_stream_si128(reinterpret_cast<__m128i*>(mask + x), clear);
    }
    for (; x + 16 <= count; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i clear = _mm_cmpeq_epi8(_mm_min_epu8(v, limit), v);
        any = _mm_or_si128(any, clear);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_andnot_si128(clear, _mm_add_epi8(v, add)));
        if (mask)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + x), clear);
    }
    bool anyClear = _mm_movemask_epi8(any) != 0;
    for (; x < count; ++x) {
        const bool clear = source[x] <= lastClear;
        anyClear = anyClear || clear;
        out[x] = clear ? 0 : uint8_t(source[x] + base);
        if (mask)
            mask[x] = clear ? 255 : 0;
    }
    return anyClear;
}

// The tiles of one tile row of the piece, made and marked written; false
// when one cannot be made or a later one's making paged it out again.
bool openPastedTileRow(TUnionBitmap& image, int32_t first, std::vector<kit::KitBitmap*>& out)
{
    for (int32_t c = 0; c < image.TileColumns; ++c) {
        const int32_t tile = first + c;
        if (!image.AllocateTileUncleared(tile, 0))
            return false;
        out[size_t(c)] = image.WriteTile(tile);
        if (!out[size_t(c)])
            return false;
    }
    for (int32_t c = 0; c < image.TileColumns; ++c)
        if (!out[size_t(c)]->allocated)
            return false;
    return true;
}

// Mask tile `tile`, made when its first transparent pixel turns up in tile
// row `row`: the rows above are opaque (0), padding included. False when it
// cannot be made or its making paged out another mask tile of the tile row.
bool openMaskTile(TUnionBitmap& mask, int32_t tile, int32_t row, kit::KitBitmap*& made,
    const std::vector<kit::KitBitmap*>& others)
{
    if (!mask.AllocateTileUncleared(tile, 0))
        return false;
    made = mask.WriteTile(tile);
    if (!made || !made->allocated)
        return false;
    for (int32_t y = 0; y < row; ++y)
        std::memset(made->row(y), 0, size_t(made->bytesPerLine));
    return std::all_of(others.begin(), others.end(), [](const kit::KitBitmap* t) { return !t || t->allocated; });
}

// Asks for the bytes [at, at + count) to be brought into the cache.
void prefetchSpan(const uint8_t* at, int32_t count)
{
    for (int32_t i = 0; i < count; i += 64)
        _mm_prefetch(reinterpret_cast<const char*>(at + i), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(at + count - 1), _MM_HINT_T0);
}

// One tile of a band of the piece (and of its mask) from the block, its
// rows one after the other: the tile's memory is written front to back, so
// streamed stores fill whole lines, also where a row ends inside a line.
// The block's rows are read a tile's width at a time, fetched two rows ahead.
bool putPastedTile(TUnionBitmap* mask, const QByteArray& block, const TClipboardBlockLayout& layout,
    const TileRect& rect, int32_t tile, kit::KitBitmap& out, kit::KitBitmap*& maskTile,
    const std::vector<kit::KitBitmap*>& outMask, uint8_t lastClear, uint8_t base)
{
    const int32_t width = rect.right - rect.left;
    const size_t padding = size_t(out.bytesPerLine - width);
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        const uint8_t* source = blockRow(block, layout, y) + rect.left;
        if (y + 2 < rect.bottom)
            prefetchSpan(source + 2 * layout.RowBytes, width);
        uint8_t* row = out.row(y - rect.top);
        uint8_t* maskRow = maskTile ? maskTile->row(y - rect.top) : nullptr;
        const bool clear = keyPastedRun(source, row, maskRow, width, lastClear, base);
        if (mask && clear && !maskRow) {
            if (!openMaskTile(*mask, tile, y - rect.top, maskTile, outMask))
                return false;
            maskRow = maskTile->row(y - rect.top);
            keyPastedRun(source, row, maskRow, width, lastClear, base);
        }
        if (padding == 0)
            continue;
        std::memset(row + width, 0, padding);
        if (maskRow)
            std::memset(maskRow + width, 0, padding);
    }
    return true;
}

// The level-0 tiles of a new piece and of its mask (same layout), written
// whole straight from the block a tile at a time: no tile is cleared or
// filled with the background first, nor copied through a line buffer. A
// mask tile is made only once a transparent pixel falls in it: one without
// any stays blank, and the mask's background (0, opaque) stands for it, as
// it reads back.
bool putPastedTiles(TUnionBitmap& image, TUnionBitmap* mask, const QByteArray& block,
    const TClipboardBlockLayout& layout, uint8_t lastClear, uint8_t base)
{
    std::vector<kit::KitBitmap*> out(size_t(image.TileColumns)), outMask(size_t(image.TileColumns));
    for (int32_t first = 0; first < image.TileColumns * image.TileRows; first += image.TileColumns) {
        if (!openPastedTileRow(image, first, out))
            return false;
        std::fill(outMask.begin(), outMask.end(), nullptr);
        for (int32_t c = 0; c < image.TileColumns; ++c)
            if (!putPastedTile(mask, block, layout, image.TileRects[0][size_t(first + c)], first + c, *out[size_t(c)],
                    outMask[size_t(c)], outMask, lastClear, base))
                return false;
    }
    _mm_sfence();  // the streamed rows are in memory before anyone reads the piece
    return true;
}

// An 8-bit piece and, when made, its 8-bit mask. keyed: indices 0 and 1 are
// transparent (else only 0, and then a mask only for masked blocks). Each
// opaque index gets base added (mod 256).
TMessageCode putPastedPixels(TPasteTarget& target, const QByteArray& block, const TClipboardBlockLayout& layout,
    int base, bool keyed, const std::array<RGBQUAD, 256>& colours)
{
    const TClipboardBlockHeader& h = layout.Header;
    target.Image = newPieceBitmap(h.Width, h.Height, 8, colours.data());
    const bool withMask = keyed || h.Masked;
    if (withMask) {
        target.Mask = newPieceBitmap(h.Width, h.Height, 8, colours.data());
        if (target.Mask)
            target.Mask->SetBackgroundColor(0);
    }
    if (!target.Image || (withMask && !target.Mask)
        || !putPastedTiles(*target.Image, target.Mask.get(), block, layout, keyed ? 1 : 0, uint8_t(base))) {
        dropPiece(target);
        return ErrNoMemory;
    }
    return 0;
}

bool blockUsesIndexOne(const QByteArray& block, const TClipboardBlockLayout& layout)
{
    for (int32_t y = 0; y < layout.Header.Height; ++y) {
        const uint8_t* row = blockRow(block, layout, y);
        if (std::memchr(row, 1, size_t(layout.Header.Width)))
            return true;
    }
    return false;
}

bool reusesEarlierPaste(const TPasteTarget& target, const TClipboardBlockLayout& layout, int use, int first)
{
    const int count = layout.Header.ColorCount;
    if (target.PasteStamp != layout.Header.Stamp || use != target.PasteColorBase + count)
        return false;
    for (int m = first; m <= count; ++m) {
        const int index = target.PasteColorBase + m;
        if (index < 0 || index > 255 || !layout.Colors[size_t(m - 1)].IsSame(target.Palette->GetColorData(index)))
            return false;
    }
    return true;
}

// The picture's rows into the piece; an 8-bit picture's indices through
// map when one is given.
bool copyPictureRows(TUnionBitmap& piece, const QImage& picture, const uint16_t* map)
{
    PieceRows rows(piece);
    if (!rows.open())
        return false;
    const size_t bytes = size_t(picture.width()) * (picture.format() == QImage::Format_Indexed8 ? 1 : 3);
    for (int32_t y = 0; y < picture.height(); ++y) {
        const uchar* source = picture.constScanLine(y);
        uint8_t* out = rows.row();
        if (map) {
            for (int32_t x = 0; x < picture.width(); ++x)
                out[x] = uint8_t(map[source[x]]);
        } else {
            std::memcpy(out, source, bytes);
        }
        rows.put(y);
    }
    return true;
}

} // namespace

TMessageCode ReadSarvikFormat8To8(TPasteTarget& target, const QByteArray& block, const TClipboardBlockLayout& layout)
{
    dropPiece(target);
    const TClipboardBlockHeader& h = layout.Header;
    if (!target.Palette || h.BitsPerPixel != 8)
        return ErrBadClipboardBlock;
    // A palette whose use colour is 0 still has its background entry 1.
    const int use = std::max<int>(target.Palette->GetUseColor(), 1);
    const int count = h.ColorCount;
    const uint8_t mode = target.ShowMode;
    int first = 2;
    int base = use - 1;
    if ((mode == ShowOff || mode == ShowGauze) && blockUsesIndexOne(block, layout)) {
        first = 1;
        base = use;
    }
    const bool keyed = mode != ShowOff;
    if (reusesEarlierPaste(target, layout, use, first))
        return putPastedPixels(target, block, layout, target.PasteColorBase, keyed, canvasQuads(target.Palette));
    if (base + count > LastBlockPasteEntry)
        return ErrPaletteFull;
    // Records of the oldest layout that point into their writer's memory are
    // refused before any entry changes.
    for (int m = first; m <= count && !layout.OldFlags.empty(); ++m)
        if (layout.OldFlags[size_t(m - 1)] & OldColorRecordRefusedFlags)
            return ErrBadClipboardBlock;
    TPalette before;
    before.Assign(*target.Palette);
    for (int m = first; m <= count; ++m)
        target.Palette->GetColorData(base + m).Assign(layout.Colors[size_t(m - 1)]);
    const TMessageCode code = putPastedPixels(target, block, layout, base, keyed, canvasQuads(target.Palette));
    if (code != 0) {
        target.Palette->Assign(before);
        return code;
    }
    target.PasteColorBase = base;
    // A block of no colours adds none: the use colour never goes down.
    target.Palette->SetUseColor(uint16_t(std::max(use, base + count)));
    target.PasteStamp = h.Stamp;
    return 0;
}

TMessageCode ReadSarvikFormat8To24(TPasteTarget& target, const QByteArray& block,
    const TClipboardBlockLayout& layout)
{
    dropPiece(target);
    const TClipboardBlockHeader& h = layout.Header;
    if (h.BitsPerPixel != 8)
        return ErrBadClipboardBlock;
    std::array<RGBQUAD, 256> colours = canvasQuads(target.Palette);
    for (int m = 1; m <= h.ColorCount && m < 256; ++m) {
        const TColorData& c = layout.Colors[size_t(m - 1)];
        colours[size_t(m)] = RGBQUAD { c.GetBlue(), c.GetGreen(), c.GetRed(), 0 };
    }
    return putPastedPixels(target, block, layout, 0, target.ShowMode != ShowOff, colours);
}

TMessageCode ReadSarvikFormat24To24(TPasteTarget& target, const QByteArray& block,
    const TClipboardBlockLayout& layout)
{
    dropPiece(target);
    const TClipboardBlockHeader& h = layout.Header;
    if (h.BitsPerPixel == 8)
        return ErrBadClipboardBlock;
    const bool keyed = target.ShowMode != ShowOff;
    const bool withMask = keyed || h.Masked;
    target.Image = newPieceBitmap(h.Width, h.Height, 24, nullptr);
    if (withMask)
        target.Mask = newPieceBitmap(h.Width, h.Height, 1, nullptr);
    if (!target.Image || (withMask && !target.Mask)) {
        dropPiece(target);
        return ErrNoMemory;
    }
    PieceRows image(*target.Image);
    PieceRows mask(withMask ? *target.Mask : *target.Image);
    if (!image.open() || (withMask && !mask.open())) {
        dropPiece(target);
        return ErrNoMemory;
    }
    const uint32_t key = h.ColorDataSize & 0xFFFFFF;
    const bool fifteen = h.BitsPerPixel == 15;
    const qsizetype maskBytes = std::min<qsizetype>(layout.MaskRowBytes, target.Mask ? target.Mask->GetBytesPerLine() : 0);
    for (int32_t y = 0; y < h.Height; ++y) {
        const uint8_t* source = blockRow(block, layout, y);
        uint8_t* out = image.row();
        for (int32_t x = 0; x < h.Width; ++x) {
            uint8_t* p = out + qsizetype(x) * 3;
            if (fifteen) {
                const uint16_t v = uint16_t(source[2 * x] | (source[2 * x + 1] << 8));
                const uint8_t b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
                p[0] = uint8_t((b << 3) | (b >> 2));
                p[1] = uint8_t((g << 3) | (g >> 2));
                p[2] = uint8_t((r << 3) | (r >> 2));
            } else {
                std::memcpy(p, source + qsizetype(x) * 3, 3);
            }
        }
        if (withMask) {
            uint8_t* m = mask.row();
            std::memset(m, 0, size_t(target.Mask->GetBytesPerLine()));
            if (h.Masked)
                std::memcpy(m, block.constData() + layout.MaskOffset + layout.MaskRowBytes * y, size_t(maskBytes));
            for (int32_t x = 0; x < h.Width; ++x) {
                uint8_t* p = out + qsizetype(x) * 3;
                const uint32_t colour = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                if (keyed && colour == key)
                    setBit(m, x);
                if (bitSet(m, x))
                    p[0] = p[1] = p[2] = 0;
            }
            mask.put(y);
        }
        image.put(y);
    }
    return 0;
}

namespace {

// The first entry in use (past the fixed black) that holds exactly
// `colour`; -1 when none does.
int heldEntry(const TPalette& palette, int use, uint32_t colour)
{
    for (int i = 1; i <= std::min(use, 254); ++i)
        if (palette.GetColorRef(i) == colour)
            return i;
    return -1;
}

} // namespace

TMessageCode ReadGeneralFormat8To8(TPasteTarget& target, const QImage& picture, int count,
    std::array<uint16_t, 256>& map)
{
    dropPiece(target);
    if (!target.Palette || picture.format() != QImage::Format_Indexed8)
        return ErrPaletteFull;
    const int use = target.Palette->GetUseColor();
    const QList<QRgb> table = picture.colorTable();
    // The picture's colours get entries of their own while they fit; when
    // they do not, a colour the palette already holds takes its entry and
    // only the others need new ones.
    std::array<int, 256> held {};
    held.fill(-1);
    int added = count;
    for (int i = 0; i < 256 && use + count > LastPicturePasteEntry; ++i) {
        if (!map[size_t(i)])
            continue;
        const QRgb c = i < table.size() ? table[i] : 0;
        held[size_t(i)] = heldEntry(*target.Palette, use, PackRGB(qRed(c), qGreen(c), qBlue(c)));
        if (held[size_t(i)] >= 0)
            --added;
    }
    if (use + added > LastPicturePasteEntry)
        return ErrPaletteFull;
    TPalette before;
    before.Assign(*target.Palette);
    int next = use;
    for (int i = 0; i < 256; ++i) {
        if (!map[size_t(i)])
            continue;
        if (held[size_t(i)] >= 0) {
            map[size_t(i)] = uint16_t(held[size_t(i)]);
            continue;
        }
        const QRgb c = i < table.size() ? table[i] : 0;
        ++next;
        target.Palette->GetColorData(next).SetRGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
        map[size_t(i)] = uint16_t(next);
    }
    const auto colours = canvasQuads(target.Palette);
    target.Image = newPieceBitmap(picture.width(), picture.height(), 8, colours.data());
    if (!target.Image || !copyPictureRows(*target.Image, picture, map.data())) {
        target.Palette->Assign(before);
        dropPiece(target);
        return ErrNoMemory;
    }
    target.PasteColorBase = use;
    target.Palette->SetUseColor(uint16_t(use + added));
    return 0;
}

TMessageCode ReadGeneralFormat8To24(TPasteTarget& target, const QImage& picture, int count,
    std::array<uint16_t, 256>& map)
{
    (void)count;
    dropPiece(target);
    if (picture.format() != QImage::Format_Indexed8)
        return ErrPaletteFull;
    std::array<RGBQUAD, 256> colours {};
    const QList<QRgb> table = picture.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        colours[size_t(i)] = RGBQUAD { uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0 };
    }
    auto is = [&](int i, uint8_t v) {
        return colours[size_t(i)].red == v && colours[size_t(i)].green == v && colours[size_t(i)].blue == v;
    };
    // An index for black (e) and for white (f): one that already is, else
    // one no pixel uses, painted so.
    auto find = [&](int own, uint8_t v) {
        if (is(own, v))
            return own;
        for (int i = 1; i <= 254; ++i)
            if (is(i, v))
                return i;
        for (int i = 1; i <= 254; ++i)
            if (!map[size_t(i)]) {
                colours[size_t(i)] = RGBQUAD { v, v, v, 0 };
                map[size_t(i)] = 1;
                return i;
            }
        return -1;
    };
    const int e = find(0, 0);
    const int f = e < 0 ? -1 : find(255, 255);
    if (e < 0 || f < 0)
        return ErrPaletteFull;
    std::array<uint16_t, 256> remap {};
    for (int i = 0; i < 256; ++i)
        remap[size_t(i)] = uint16_t(i);
    if (e != 0) {
        std::swap(colours[0], colours[size_t(e)]);
        std::swap(remap[0], remap[size_t(e)]);
    }
    if (f != 255) {
        std::swap(colours[255], colours[size_t(f)]);
        std::swap(remap[255], remap[size_t(f)]);
    }
    target.Image = newPieceBitmap(picture.width(), picture.height(), 8, colours.data());
    const bool swapped = e != 0 || f != 255;
    if (!target.Image || !copyPictureRows(*target.Image, picture, swapped ? remap.data() : nullptr)) {
        dropPiece(target);
        return ErrNoMemory;
    }
    return 0;
}

TMessageCode ReadGeneralFormat24To24(TPasteTarget& target, const QImage& picture)
{
    dropPiece(target);
    if (picture.format() != QImage::Format_BGR888)
        return ErrPictureDepth;
    target.Image = newPieceBitmap(picture.width(), picture.height(), 24, nullptr);
    if (!target.Image || !copyPictureRows(*target.Image, picture, nullptr)) {
        dropPiece(target);
        return ErrNoMemory;
    }
    return 0;
}

QImage ClipboardPicture(const QMimeData* data)
{
    if (!data)
        return QImage();
    QImage picture;
    if (data->hasImage())
        picture = qvariant_cast<QImage>(data->imageData());
    for (const char* type : { "image/png", "image/bmp", "image/jpeg", "image/tiff" }) {
        if (!picture.isNull())
            break;
        const QString format = QLatin1String(type);
        if (data->hasFormat(format))
            picture = QImage::fromData(data->data(format));
    }
    if (picture.isNull())
        return picture;
    if (picture.format() == QImage::Format_Indexed8)
        return picture;
    if (picture.format() == QImage::Format_Grayscale8) {
        QImage indexed(picture.size(), QImage::Format_Indexed8);
        QList<QRgb> grey;
        for (int i = 0; i < 256; ++i)
            grey.append(qRgb(i, i, i));
        indexed.setColorTable(grey);
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(indexed.scanLine(y), picture.constScanLine(y), size_t(picture.width()));
        return indexed;
    }
    // Pictures of fewer than 8 bits keep their colours as an 8-bit picture.
    if (picture.depth() < 8)
        return picture.convertToFormat(QImage::Format_Indexed8);
    return picture.convertToFormat(QImage::Format_BGR888);
}

TMessageCode ReadClipboardPiece(TPasteTarget& target, const QMimeData* data, int designBits, int32_t designWidth,
    int32_t designHeight)
{
    dropPiece(target);
    if (data && data->hasFormat(QLatin1String(LumoraClipboardMime))) {
        const QByteArray block = data->data(QLatin1String(LumoraClipboardMime));
        TClipboardBlockLayout layout;
        if (const TMessageCode code = CheckClipboardBlock(block, designWidth, designHeight, layout))
            return code;
        if (designBits == 8)
            return layout.Header.BitsPerPixel == 8 ? ReadSarvikFormat8To8(target, block, layout) : InfoFullColourPiece;
        return layout.Header.BitsPerPixel == 8 ? ReadSarvikFormat8To24(target, block, layout)
                                               : ReadSarvikFormat24To24(target, block, layout);
    }
    const QImage picture = ClipboardPicture(data);
    if (picture.isNull())
        return ErrNothingToPaste;
    if (picture.width() > designWidth || picture.height() > designHeight)
        return ErrPieceTooLarge;
    const bool eight = picture.format() == QImage::Format_Indexed8;
    if (!eight && picture.format() != QImage::Format_BGR888)
        return ErrPictureDepth;
    std::array<uint16_t, 256> map {};
    int count = 0;
    if (eight) {
        for (int y = 0; y < picture.height(); ++y) {
            const uchar* row = picture.constScanLine(y);
            for (int x = 0; x < picture.width(); ++x)
                if (!map[row[x]])
                    map[row[x]] = uint16_t(++count);
        }
    }
    if (designBits == 8)
        return eight ? ReadGeneralFormat8To8(target, picture, count, map) : InfoFullColourPiece;
    return eight ? ReadGeneralFormat8To24(target, picture, count, map) : ReadGeneralFormat24To24(target, picture);
}
