// The copy side of the private clipboard: the block (header, the tagged
// buffers of the colours the pixels may use, rows without padding and, on
// full colour, the complemented work-area mask) and the picture that other
// programs read.
#include "files/SarvikClipboard.h"

#include "colour/Palette.h"
#include "files/SarvikFileDetail.h"
#include "imaging/RegionRowRuns.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/RowKernels.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <emmintrin.h>
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

namespace {

void putBlockU32(char* p, uint32_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
    p[2] = char((v >> 16) & 0xFF);
    p[3] = char((v >> 24) & 0xFF);
}

// The rectangle a copy covers: the work area's bounds, or the whole image.
QRect copiedRect(const TClipboardSource& source, bool& masked)
{
    masked = source.WorkArea && source.WorkArea->Mask;
    if (masked)
        return source.WorkArea->Bounds;
    return QRect(0, 0, source.Image->Width, source.Image->Height);
}

bool rectInside(const QRect& rect, const TUnionBitmap& image)
{
    return rect.width() > 0 && rect.height() > 0 && rect.left() >= 0 && rect.top() >= 0
        && rect.left() + rect.width() <= image.Width && rect.top() + rect.height() <= image.Height;
}

// Line accesses of one copy, ended together on every way out.
struct CopyAccess {
    TUnionBitmap* image = nullptr;
    TSarvikBitmap* mask = nullptr;
    ~CopyAccess()
    {
        if (image)
            image->EndLineAccess();
        if (mask)
            mask->EndLineAccess();
    }
    bool begin(TUnionBitmap& i, TSarvikBitmap* m)
    {
        if (!i.BeginLineAccess())
            return false;
        image = &i;
        if (m) {
            if (!m->BeginLineAccess())
                return false;
            mask = m;
        }
        return true;
    }
};

// Row y of the work-area mask, read in place; null when it has no such row
// or the row is shorter than the copy.
const uint8_t* workMaskRow(const TSarvikBitmap& mask, int32_t y, int32_t width)
{
    const kit::KitBitmap& bmp = mask.KitHandle;
    if (!bmp.allocated || y < 0 || y >= bmp.height
        || int64_t(bmp.bytesPerLine) * 8 < int64_t(width) * bmp.bitsPerPixel)
        return nullptr;
    return bmp.row(y);
}

// Clears the pixels of row a 1-bit mask leaves outside (a clear bit).
void clearOutsideBits(uint8_t* row, const uint8_t* maskRow, int32_t width)
{
    for (int32_t x = 0; x < width; ++x)
        if (!gdi::kernels::bitAt(maskRow, x))
            row[x] = 0;
}

// Clears the pixels of row (bytes each) that lie between and beside runs.
void clearOutsideRuns(uint8_t* row, const std::vector<TRowRun>& runs, int32_t width, int bytes)
{
    int32_t at = 0;
    for (const TRowRun& run : runs) {
        std::memset(row + qsizetype(at) * bytes, 0, size_t(run.Start - at) * size_t(bytes));
        at = run.End;
    }
    std::memset(row + qsizetype(at) * bytes, 0, size_t(width - at) * size_t(bytes));
}

// count pixels into out, those whose mask byte is 0 (outside) as 0: one
// pass over the tile row and the mask row.
void putCopiedRun(uint8_t* out, const uint8_t* from, const uint8_t* mask, size_t count)
{
    if (!mask) {
        std::memcpy(out, from, count);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i outside = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_andnot_si128(outside, v));
    }
    for (; i < count; ++i)
        out[i] = uint8_t(from[i] & -uint8_t(mask[i] != 0));
}

// The row's pixels from the tile parts into out, those outside the runs 0:
// each run is copied and each gap between runs cleared, no pixel tested.
void putRunsOfRow(uint8_t* out, const std::vector<TLineSpanPart>& parts, const std::vector<TRowRun>& runs,
    int32_t width)
{
    int32_t at = 0;  // the first column not yet written
    size_t part = 0;
    int32_t partStart = 0;  // the first column of parts[part]
    for (const TRowRun& run : runs) {
        std::memset(out + at, 0, size_t(run.Start - at));
        at = run.Start;
        while (at < run.End) {
            while (partStart + parts[part].Count <= at)
                partStart += parts[part++].Count;
            const int32_t end = std::min(run.End, partStart + parts[part].Count);
            std::memcpy(out + at, parts[part].Pixels + (at - partStart), size_t(end - at));
            at = end;
        }
    }
    std::memset(out + at, 0, size_t(width - at));
}

// The rows go straight from the image's tiles into the block. The tiles of
// a band of tile rows are looked up and held once, at its first row: below
// it each part lies one tile line further on (no other line call comes
// between to let them go). A work area whose region is known is walked by
// its rows' runs; another mask is read, clearing the pixels it leaves out.
bool writePaletteRows(const TClipboardSource& source, const QRect& rect, bool masked, char* out)
{
    TUnionBitmap& image = *source.Image;
    // A rectangular selection leaves nothing outside to clear.
    const bool clearOutside = masked && !source.WorkArea->MaskIsWholeRect();
    const QRegion region = clearOutside ? source.WorkArea->MaskRegion() : QRegion();
    TSarvikBitmap* mask = clearOutside && region.isEmpty() ? source.WorkArea->Mask.get() : nullptr;
    CopyAccess access;
    if (!access.begin(image, nullptr))
        return false;
    const int32_t width = rect.width();
    std::optional<TRegionRowRuns> runs;
    if (!region.isEmpty())
        runs.emplace(region, rect.topLeft(), width);
    const bool bitMask = mask && mask->KitHandle.bitsPerPixel == 1;
    std::vector<TLineSpanPart> parts;
    std::vector<int32_t> strides;
    int32_t bandEnd = 0;  // the first copied row below the band of the held parts
    bool ok = true;
    for (int32_t y = 0; ok && y < rect.height(); ++y) {
        auto* row = reinterpret_cast<uint8_t*>(out) + qsizetype(y) * width;
        const uint8_t* maskRow = mask ? workMaskRow(*mask, y, width) : nullptr;
        ok = !mask || maskRow;
        if (ok && y >= bandEnd) {
            ok = image.LineSpanParts(rect.top() + y, rect.left(), width, parts);
            const int32_t first = image.TileIndexOf(rect.left(), rect.top() + y);
            bandEnd = image.TileRects[0][size_t(first)].bottom - rect.top();
            strides.resize(parts.size());
            for (size_t i = 0; ok && i < parts.size(); ++i)
                strides[i] = image.Tiles[0][size_t(first) + i]->KitHandle.bytesPerLine;
        } else if (ok) {
            for (size_t i = 0; i < parts.size(); ++i)
                parts[i].Pixels += strides[i];
        }
        if (!ok)
            break;
        if (runs) {
            putRunsOfRow(row, parts, runs->Row(y), width);
            continue;
        }
        int32_t at = 0;
        for (const TLineSpanPart& part : parts) {
            putCopiedRun(row + at, part.Pixels, maskRow && !bitMask ? maskRow + at : nullptr, size_t(part.Count));
            at += part.Count;
        }
        if (bitMask)
            clearOutsideBits(row, maskRow, width);
    }
    return ok;
}

bool writeFullColourRows(const TClipboardSource& source, const QRect& rect, bool masked, char* out)
{
    TUnionBitmap& image = *source.Image;
    TSarvikBitmap* mask = masked ? source.WorkArea->Mask.get() : nullptr;
    CopyAccess access;
    if (!access.begin(image, nullptr))
        return false;
    const qsizetype rowBytes = qsizetype(rect.width()) * 3;
    for (int32_t y = 0; y < rect.height(); ++y)
        if (!image.CopyLineSpan(rect.top() + y, rect.left(), rect.width(),
                reinterpret_cast<uint8_t*>(out + qsizetype(y) * rowBytes)))
            return false;
    if (!mask)
        return true;
    char* maskOut = out + rowBytes * rect.height();
    const qsizetype maskRowBytes = ClipboardMaskRowBytes(rect.width());
    const qsizetype have = std::min<qsizetype>(maskRowBytes, mask->KitHandle.bytesPerLine);
    for (int32_t y = 0; y < rect.height(); ++y) {
        const uint8_t* maskRow = workMaskRow(*mask, y, 0);
        if (!maskRow)
            return false;
        auto* row = reinterpret_cast<uint8_t*>(maskOut + qsizetype(y) * maskRowBytes);
        for (qsizetype i = 0; i < have; ++i)
            row[i] = uint8_t(~maskRow[i]);
        std::memset(row + have, 0, size_t(maskRowBytes - have));
    }
    return true;
}

} // namespace

TMessageCode BuildClipboardBlock(const TClipboardSource& source, int32_t stamp, QByteArray& block)
{
    block.clear();
    if (!source.Image || !source.Palette)
        return ErrNoMemory;
    bool masked = false;
    const QRect rect = copiedRect(source, masked);
    if (!rectInside(rect, *source.Image))
        return ErrNoMemory;
    const bool palette = source.Image->BitsPerPixel == 8;
    const int use = palette ? source.Palette->GetUseColor() : 0;
    QByteArray colors;
    try {
        for (int i = 1; i <= use && i < 256; ++i)
            source.Palette->GetColorData(i).WriteToBuffer(colors);
        const int64_t pixels = int64_t(rect.width()) * rect.height();
        int64_t size = ClipboardHeaderSize;
        if (palette)
            size += colors.size() + pixels;
        else
            size += pixels * 3 + (masked ? ClipboardMaskRowBytes(rect.width()) * rect.height() : 0);
        if (size > std::numeric_limits<qsizetype>::max() / 2)
            return ErrNoMemory;
        // Every byte is written below: the header here, the rest by the writers.
        block = QByteArray(qsizetype(size), Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        block.clear();
        return ErrNoMemory;
    }
    char* p = block.data();
    std::memset(p, 0, size_t(ClipboardHeaderSize));
    p[0] = char(ClipboardBlockVersion);
    putBlockU32(p + 4, uint32_t(stamp));
    putBlockU32(p + 8, palette ? 8 : 24);
    putBlockU32(p + 12, uint32_t(rect.width()));
    putBlockU32(p + 16, uint32_t(rect.height()));
    putBlockU32(p + 20, uint32_t(use));
    p[24] = char(masked ? 1 : 0);
    putBlockU32(p + 28, palette ? uint32_t(colors.size()) : source.Palette->GetColorRef(1));
    bool ok = false;
    if (palette) {
        std::memcpy(p + ClipboardHeaderSize, colors.constData(), size_t(colors.size()));
        ok = writePaletteRows(source, rect, masked, p + ClipboardHeaderSize + colors.size());
    } else {
        ok = writeFullColourRows(source, rect, masked, p + ClipboardHeaderSize);
    }
    if (!ok) {
        block.clear();
        return ErrNoMemory;
    }
    return 0;
}

bool BuildClipboardPicture(const TClipboardSource& source, QImage& picture)
{
    picture = QImage();
    if (!source.Image || !source.Palette || !source.WorkArea || !source.WorkArea->Mask)
        return false;
    bool masked = false;
    const QRect rect = copiedRect(source, masked);
    if (!rectInside(rect, *source.Image))
        return false;
    const bool palette = source.Image->BitsPerPixel == 8;
    QImage out(rect.size(), palette ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (out.isNull())
        return false;
    if (palette) {
        QList<QRgb> table;
        for (const RGBQUAD& q : designfile::PaletteQuads(*source.Palette))
            table.append(qRgb(q.red, q.green, q.blue));
        out.setColorTable(table);
    }
    TUnionBitmap& image = *source.Image;
    TSarvikBitmap* mask = source.WorkArea->Mask.get();
    CopyAccess access;
    if (!access.begin(image, mask))
        return false;
    const int bytes = palette ? 1 : 3;
    const bool bitMask = mask->BitsPerPixel == 1;
    const QRegion region = source.WorkArea->MaskRegion();
    std::optional<TRegionRowRuns> runs;
    if (!region.isEmpty())
        runs.emplace(region, rect.topLeft(), rect.width());
    for (int32_t y = 0; y < rect.height(); ++y) {
        const uint8_t* line = image.ReadLineSpan(rect.top() + y, rect.left(), rect.width());
        const uint8_t* maskRow = runs ? nullptr : mask->GetRow(y);
        if (!line || (!runs && !maskRow))
            return false;
        uint8_t* row = out.scanLine(y);
        std::memcpy(row, line + qsizetype(rect.left()) * bytes, size_t(rect.width()) * size_t(bytes));
        if (runs) {
            clearOutsideRuns(row, runs->Row(y), rect.width(), bytes);
            continue;
        }
        for (int32_t x = 0; x < rect.width(); ++x) {
            const bool inside = bitMask ? (maskRow[x >> 3] >> (7 - (x & 7))) & 1 : maskRow[x] != 0;
            if (!inside)
                std::memset(row + qsizetype(x) * bytes, 0, size_t(bytes));
        }
    }
    picture = out;
    return true;
}

TMessageCode SaveBlockToClipboard(const TClipboardSource& source, bool registered, int32_t stamp)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return ErrClipboardOpen;
    const bool masked = source.WorkArea && source.WorkArea->Mask;
    auto data = std::make_unique<QMimeData>();
    QImage picture;
    if (masked && BuildClipboardPicture(source, picture)) {
        QByteArray png;
        QBuffer buffer(&png);
        if (buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"))
            data->setData(QStringLiteral("image/png"), png);
    } else if (!masked) {
        // A whole-image copy leaves what other formats the clipboard holds.
        if (const QMimeData* held = clipboard->mimeData())
            for (const QString& format : held->formats())
                if (format != QLatin1String(LumoraClipboardMime))
                    data->setData(format, held->data(format));
    }
    if (!registered) {
        if (masked && !picture.isNull())
            clipboard->setMimeData(data.release());
        return 0;
    }
    QByteArray block;
    if (const TMessageCode code = BuildClipboardBlock(source, stamp, block)) {
        if (masked && !picture.isNull())
            clipboard->setMimeData(data.release());
        return code;
    }
    data->setData(QLatin1String(LumoraClipboardMime), block);
    clipboard->setMimeData(data.release());
    return 0;
}
