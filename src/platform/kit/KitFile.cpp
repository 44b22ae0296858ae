#include "platform/kit/KitFile.h"

#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"
#include "platform/kit/PsdCodec.h"

#include <QSaveFile>
#include <cstring>
#include <new>

namespace kit {

namespace detail {

int MappedFile::open(const QString& path)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return ErrorFile;
    const qint64 size = file_.size();
    if (size <= 0)
        return ErrorFormat;
    data_ = file_.map(0, size);
    if (!data_)
        return ErrorFile;
    size_ = size_t(size);
    return Success;
}

int cropBitmap(const KitBitmap& src, const LoadRect& r, KitBitmap& out)
{
    if (r.col < 0 || r.row < 0 || r.width <= 0 || r.height <= 0 || int64_t(r.col) + r.width > src.width
        || int64_t(r.row) + r.height > src.height)
        return ErrorBadArgument;
    KitBitmap result;
    const int bpp = src.bitsPerPixel;
    const int rc = makeLike(result, src, r.width, r.height, bpp);
    if (rc != Success)
        return rc;
    result.colors = src.colors;
    std::vector<uint8_t> indices(bpp < 8 ? size_t(src.width) : 0);
    for (int32_t y = 0; y < r.height; ++y) {
        const uint8_t* from = src.row(r.row + y);
        if (bpp < 8) {
            unpackRow(from, bpp, src.width, indices.data());
            packRow(indices.data() + r.col, bpp, r.width, result.row(y));
        } else {
            const size_t bytes = size_t(bpp / 8);
            std::memcpy(result.row(y), from + size_t(r.col) * bytes, size_t(r.width) * bytes);
        }
    }
    out = std::move(result);
    return Success;
}

} // namespace detail

namespace {

using namespace detail;

// Opens, recognises and checks a file; for the formats GraphicsMagick reads
// the header is also pinged there.
int examine(MappedFile& file, const QString& path, Sniff& sniff)
{
    int rc = file.open(path);
    if (rc != Success)
        return rc;
    rc = sniffFile(file.data(), file.size(), sniff);
    if (rc != Success || sniff.info.format == Psd)
        return rc;
    return magickInfo(file.data(), file.size(), sniff);
}

int load(const QString& path, KitBitmap& bmp, int bitsPerPixel, const LoadRect& rect)
{
    try {
        MappedFile file;
        Sniff sniff;
        int rc = examine(file, path, sniff);
        if (rc != Success)
            return rc;
        if (sniff.info.format != Psd)
            return magickLoad(file.data(), file.size(), sniff, bitsPerPixel, rect, bmp);
        if (bitsPerPixel != 0 && bitsPerPixel <= 8 && bitsPerPixel != naturalDepth(sniff))
            return ErrorBadArgument;
        KitBitmap whole;
        rc = PsdRead(file.data(), file.size(), whole);
        if (rc != Success)
            return rc;
        if (rect.width == 0) {
            bmp = std::move(whole);
            return Success;
        }
        return cropBitmap(whole, rect, bmp);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

bool isJpeg(int format) { return format == Jpeg || format == Jpeg411 || format == Jpeg422; }

int encode(const KitBitmap& bmp, int format, int bpp, int quality, QIODevice& out)
{
    if (format == Psd)
        return PsdWrite(bmp, out);
    if (format == Png && bpp <= 8)
        return writePalettePng(bmp, out);
    return magickSave(bmp, format, bpp, quality, out);
}

// The bitmap as it goes to the writer: palette bitmaps widened to 24 bits
// when full colour is asked for.
int prepare(const KitBitmap& bmp, int format, int& bpp, KitBitmap& widened, const KitBitmap*& source)
{
    const int own = bmp.bitsPerPixel;
    bpp = bpp == 0 ? own : bpp;
    if (isJpeg(format) || bpp > 8)
        bpp = 24;
    source = &bmp;
    if (bpp <= 8)
        return bpp == own ? Success : ErrorBadArgument;
    if (own > 8 || format != Psd)
        return Success;  // GraphicsMagick takes any depth as colours
    const int rc = makeLike(widened, bmp, bmp.width, bmp.height, 24);
    if (rc != Success)
        return rc;
    for (int32_t y = 0; y < bmp.height; ++y)
        rowToBgr(bmp, bmp.row(y), widened.row(y));
    source = &widened;
    return Success;
}

} // namespace

int GetFileInfo(const QString& path, FileInfo& info)
{
    try {
        MappedFile file;
        Sniff sniff;
        const int rc = examine(file, path, sniff);
        if (rc != Success)
            return rc;
        info = sniff.info;
        return Success;
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

int LoadFile(const QString& path, KitBitmap& bmp, int bitsPerPixel, const FileInfo* info)
{
    if (bitsPerPixel == 0 && info && info->bitsPerPixel > 0)
        bitsPerPixel = info->bitsPerPixel > 8 ? 24 : 0;
    return load(path, bmp, bitsPerPixel, LoadRect {});
}

int LoadFileTile(const QString& path, KitBitmap& bmp, int32_t col, int32_t row, int32_t width, int32_t height)
{
    if (col < 0 || row < 0 || width <= 0 || height <= 0)
        return ErrorBadArgument;
    return load(path, bmp, 0, LoadRect { col, row, width, height });
}

int SaveFile(const QString& path, const KitBitmap& bmp, FileFormat format, int bitsPerPixel, int quality)
{
    const int own = bmp.bitsPerPixel;
    if (!bmp.allocated || bmp.width <= 0 || bmp.height <= 0 || (own != 1 && own != 4 && own != 8 && own != 16 && own != 24 && own != 32)
        || bmp.pixels.size() < size_t(bmp.bytesPerLine) * size_t(bmp.height))
        return ErrorBadArgument;
    try {
        int bpp = bitsPerPixel;
        KitBitmap widened;
        const KitBitmap* source = nullptr;
        int rc = prepare(bmp, format, bpp, widened, source);
        if (rc != Success)
            return rc;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return ErrorFile;
        rc = encode(*source, format, bpp, quality, file);
        if (rc != Success) {
            file.cancelWriting();
            return rc;
        }
        return file.commit() ? Success : ErrorFile;
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

} // namespace kit
