/*
 * Loads image files into bitmaps, whole, by rectangle or row by row into a sink, and saves bitmaps
 * to files or JPEG bytes. A load maps the file, recognises its format, lets the native, magick or
 * PSD decoder produce the bitmap at its natural depth and then converts it to the depth asked for.
 * A save settles the depth first, then picks an encoder the same way. Row progress and the row
 * sink reach the codecs through per-thread pointers that are set for the length of one call. The
 * public calls turn a failed allocation into ErrorNoMemory.
 */
#include "platform/kit/KitFile.h"

#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"
#include "platform/kit/PsdCodec.h"

#include <QBuffer>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace kit {

namespace detail {

namespace {

// One pointer for each thread, so loads on different threads don't see each other's callbacks.
// Codec code that asks from a thread of its own gets null. The pointers are borrowed and hold only
// while the lending objects further down live.
thread_local const RowProgress* runningRowProgress = nullptr;
thread_local LentSink* runningRowSink = nullptr;

} // namespace

const RowProgress* currentRowProgress()
{
    return runningRowProgress;
}

LentSink* currentRowSink()
{
    return runningRowSink;
}

// An empty file counts as a wrong format, not as a read error, and is turned away before mapping,
// which needs at least one byte. The mapped bytes last no longer than file_, so pointers into them
// must not outlive this object.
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

// The cut is built in a separate bitmap and moved at the end, so out is untouched on failure. The
// sums are taken in 64 bits, because col + width could overflow 32 bits for a rectangle given by a
// caller.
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
    // Below 8 bits a column may start inside a byte: at 1 bit, column 3 is the fourth bit of byte
    // 0. Such rows are spread to one index per byte, cut there and packed again.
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

// ---- rows of a rectangle -------------------------------------------------------

int RowCollector::begin(int32_t width, int32_t height, int bpp, const LoadRect& rect, KitBitmap& out)
{
    // A width of 0 stands for the whole image. From here on rect_ holds real bounds.
    rect_ = rect.width == 0 ? LoadRect { 0, 0, width, height } : rect;
    const LoadRect& r = rect_;
    if (r.col < 0 || r.row < 0 || r.width <= 0 || r.height <= 0 || int64_t(r.col) + r.width > width
        || int64_t(r.row) + r.height > height)
        return ErrorBadArgument;
    bpp_ = bpp;
    report_.begin(currentRowProgress(), r.height);
    LentSink* lent = currentRowSink();
    // The sink is used only for a whole image at 24 bits, and once per load. In all other cases
    // the rows go into out, and the load finds taken still false.
    if (lent && !lent->taken && bpp == 24 && rect.width == 0) {
        lent->taken = true;
        if (!lent->sink->begin(width, height))
            return ErrorNoMemory;
        sink_ = lent;
        // Rows for the sink pass through this one-row buffer, and out gets no pixels.
        scratch_.assign(size_t(bytesPerLineFor(width, bpp)), 0);
        return Success;
    }
    const int rc = allocate(out, r.width, r.height, bpp);
    if (rc != Success)
        return rc;
    out_ = &out;
    // When full rows are wanted the decoder writes straight into the bitmap, even if only some of
    // the rows are asked for. Otherwise it fills a scratch row of the full image width, from which
    // put() cuts the columns.
    direct_ = r.col == 0 && r.width == width;
    if (!direct_) {
        scratch_.assign(size_t(bytesPerLineFor(width, bpp)), 0);
        if (bpp < 8)
            indices_.assign(size_t(width), 0);
    }
    return Success;
}

// Gives the place to decode row y into, or null for a row outside the rectangle. The scratch row
// is shared by all rows, so put(y) must follow before the next row is decoded.
uint8_t* RowCollector::rowFor(int32_t y)
{
    if (y < rect_.row || y >= rect_.row + rect_.height)
        return nullptr;
    return direct_ ? out_->row(y - rect_.row) : scratch_.data();
}

// Call it once row y has been filled through rowFor(y). Rows outside the rectangle are ignored and
// don't count as progress.
void RowCollector::put(int32_t y)
{
    if (y < rect_.row || y >= rect_.row + rect_.height)
        return;
    report_.step();
    if (sink_) {
        // The decoder goes on to its end either way; the load then fails.
        if (!sink_->failed && !sink_->sink->put(y, scratch_.data()))
            sink_->failed = true;
        return;
    }
    if (direct_)
        return;
    uint8_t* to = out_->row(y - rect_.row);
    if (bpp_ < 8) {
        // Unpacking stops at the right edge of the rectangle, as later columns are not needed.
        unpackRow(scratch_.data(), bpp_, rect_.col + rect_.width, indices_.data());
        packRow(indices_.data() + rect_.col, bpp_, rect_.width, to);
    } else {
        const size_t bytes = size_t(bpp_ / 8);
        std::memcpy(to, scratch_.data() + size_t(rect_.col) * bytes, size_t(rect_.width) * bytes);
    }
}

// ---- the asked depth --------------------------------------------------------------

namespace {

// Steps three bytes a pixel, so it expects 24-bit rows. It ends at the first pixel whose channels
// differ.
bool allGrey(const KitBitmap& bmp)
{
    for (int32_t y = 0; y < bmp.height; ++y) {
        const uint8_t* p = bmp.row(y);
        for (int32_t x = 0; x < bmp.width; ++x, p += 3)
            if (p[0] != p[1] || p[1] != p[2])
                return false;
    }
    return true;
}

// At 4 bits the value is scaled to 0..15 and rounded: 128 gives (1920 + 127) / 255 = 8. At 1 bit,
// 128 and above is 1.
uint8_t greyLevel(uint8_t v, int bpp)
{
    return bpp == 8 ? v : bpp == 4 ? uint8_t((v * 15 + 127) / 255) : uint8_t(v >= 128);
}

// Reads only the first byte of each pixel, which is enough because finishDepth has checked that
// all three are equal.
int greyFromColour(const KitBitmap& colour, int bpp, KitBitmap& out)
{
    KitBitmap result;
    int rc = makeLike(result, colour, colour.width, colour.height, bpp);
    if (rc != Success)
        return rc;
    greyPalette(result.palette, bpp);
    result.colors = 1 << bpp;
    std::vector<uint8_t> levels(static_cast<size_t>(colour.width));
    for (int32_t y = 0; y < colour.height; ++y) {
        const uint8_t* p = colour.row(y);
        for (int32_t x = 0; x < colour.width; ++x)
            levels[size_t(x)] = greyLevel(p[size_t(x) * 3], bpp);
        packRow(levels.data(), bpp, colour.width, result.row(y));
    }
    out = std::move(result);
    return Success;
}

// Looks at the pixels instead of the colour count, so an image that declares many colours but uses
// only low indices can still be narrowed.
int highestIndex(const KitBitmap& bmp)
{
    std::vector<uint8_t> indices(static_cast<size_t>(bmp.width));
    int top = 0;
    for (int32_t y = 0; y < bmp.height; ++y) {
        unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, indices.data());
        top = std::max(top, int(*std::max_element(indices.begin(), indices.end())));
    }
    return top;
}

int repackIndices(const KitBitmap& src, int bpp, KitBitmap& out)
{
    KitBitmap result;
    const int rc = makeLike(result, src, src.width, src.height, bpp);
    if (rc != Success)
        return rc;
    // A count of 0 stands for all the colours of the source depth. The result is cut to what the
    // new depth can index: 200 colours repacked to 4 bits become 16.
    result.colors = std::min(src.colors > 0 ? src.colors : 1 << src.bitsPerPixel, 1 << bpp);
    std::vector<uint8_t> indices(static_cast<size_t>(src.width));
    for (int32_t y = 0; y < src.height; ++y) {
        unpackRow(src.row(y), src.bitsPerPixel, src.width, indices.data());
        packRow(indices.data(), bpp, src.width, result.row(y));
    }
    out = std::move(result);
    return Success;
}

int widenToColour(const KitBitmap& src, KitBitmap& out)
{
    KitBitmap result;
    const int rc = makeLike(result, src, src.width, src.height, 24);
    if (rc != Success)
        return rc;
    BgrRows rows(src);
    for (int32_t y = 0; y < src.height; ++y)
        std::memcpy(result.row(y), rows.row(y), size_t(src.width) * 3);
    out = std::move(result);
    return Success;
}

} // namespace

// Brings a decoded bitmap to the depth asked for, without ever reducing colours: a conversion that
// would need that gives ErrorBadArgument. Any target above 8 means 24 bits. natural may be moved
// from, so the caller must not use it afterwards.
int finishDepth(KitBitmap& natural, int target, KitBitmap& out)
{
    const int own = natural.bitsPerPixel;
    // Settles the colour count before any path is taken: a 4-bit image with 0 or 300 colours gets
    // 16, and depths above 8 get 0.
    if (own <= 8)
        natural.colors = natural.colors > 0 ? std::min(natural.colors, 1 << own) : 1 << own;
    else
        natural.colors = 0;
    if (target == 0 || target == own || (target > 8 && own == 24)) {
        out = std::move(natural);
        return Success;
    }
    if (target > 8)
        return widenToColour(natural, out);
    if (target != 1 && target != 4 && target != 8)
        return ErrorBadArgument;
    // Full colour goes to a palette depth only when every pixel is grey.
    if (own > 8)
        return allGrey(natural) ? greyFromColour(natural, target, out) : ErrorBadArgument;
    // Going from 8 to 4 bits works when the highest index in use is 15 or less; a single pixel of
    // index 16 makes it fail.
    if (target < own && highestIndex(natural) >= (1 << target))
        return ErrorBadArgument;
    return repackIndices(natural, target, out);
}

// ---- rows as colours and block output ----------------------------------------------

bool blackAndWhite(const KitBitmap& bmp, bool& whiteFirst)
{
    const RgbQuad black { 0, 0, 0, 0 }, white { 255, 255, 255, 0 };
    const auto same = [](const RgbQuad& a, const RgbQuad& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    // False also when the palette is neither order, so whiteFirst means something only if the
    // function returns true.
    whiteFirst = same(bmp.palette[0], white) && same(bmp.palette[1], black);
    return whiteFirst || (same(bmp.palette[0], black) && same(bmp.palette[1], white));
}

BgrRows::BgrRows(const KitBitmap& bmp) : bmp_(bmp), bgr_(size_t(bmp.width) * 3)
{
    if (bmp.bitsPerPixel < 8)
        indices_.resize(size_t(bmp.width));
}

// A 24-bit row is returned in place without copying. Other depths share one buffer that the next
// call overwrites, so use or copy a row before asking for another.
const uint8_t* BgrRows::row(int32_t y)
{
    const uint8_t* src = bmp_.row(y);
    const int32_t w = bmp_.width;
    if (bmp_.bitsPerPixel == 24)
        return src;
    if (bmp_.bitsPerPixel > 8) {
        rowToBgr(bmp_, src, bgr_.data());
        return bgr_.data();
    }
    const uint8_t* idx = src;
    if (bmp_.bitsPerPixel < 8) {
        unpackRow(src, bmp_.bitsPerPixel, w, indices_.data());
        idx = indices_.data();
    }
    uint8_t* d = bgr_.data();
    for (int32_t x = 0; x < w; ++x, d += 3) {
        const RgbQuad& q = bmp_.palette[idx[x]];
        d[0] = q.blue;
        d[1] = q.green;
        d[2] = q.red;
    }
    return bgr_.data();
}

// Collects small pieces into blocks of Capacity bytes. What remains in the buffer is written only
// by flush(), so the last put needs one after it. After a failed write ok_ stays false and later
// calls write nothing.
bool BlockWriter::put(const void* data, size_t n)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (ok_ && n > 0) {
        // A large piece skips the buffer, but only when that is empty; otherwise it would overtake
        // bytes put earlier. With bytes waiting, the piece first fills the buffer up, and the rest
        // may then go out directly.
        if (buffer_.empty() && n >= Capacity) {
            ok_ = out_.write(reinterpret_cast<const char*>(p), qint64(n)) == qint64(n);
            return ok_;
        }
        const size_t take = std::min(n, Capacity - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + take);
        p += take;
        n -= take;
        if (buffer_.size() == Capacity)
            flush();
    }
    return ok_;
}

bool BlockWriter::flush()
{
    // A short write counts as a failure, just like an error.
    if (ok_ && !buffer_.empty())
        ok_ = out_.write(reinterpret_cast<const char*>(buffer_.data()), qint64(buffer_.size())) == qint64(buffer_.size());
    buffer_.clear();
    return ok_;
}

} // namespace detail

namespace {

using namespace detail;

// Opens, recognises and checks a file; the information the header lacks
// comes from the decoder that will read it.
int examine(MappedFile& file, const QString& path, Sniff& sniff)
{
    int rc = file.open(path);
    if (rc != Success)
        return rc;
    rc = sniffFile(file.data(), file.size(), sniff);
    // PSD files need nothing more than the recogniser found. For the others the same nativeLoads
    // test is made here and in decodeNatural, so the information comes from the decoder that later
    // reads the pixels.
    if (rc != Success || sniff.info.format == Psd)
        return rc;
    if (nativeLoads(file.data(), file.size(), sniff))
        return Success;
    return magickInfo(file.data(), file.size(), sniff);
}

int decodeNatural(const MappedFile& file, const Sniff& sniff, const LoadRect& rect, KitBitmap& natural)
{
    if (nativeLoads(file.data(), file.size(), sniff))
        return nativeLoad(file.data(), file.size(), sniff, rect, natural);
    if (sniff.info.format != Psd)
        return magickLoad(file.data(), file.size(), sniff, rect, natural);
    // The PSD reader knows no rectangle: the whole image is decoded and then cut, so a tile costs
    // as much memory as the full picture. The other two decoders get the rectangle themselves.
    KitBitmap whole;
    const int rc = PsdRead(file.data(), file.size(), whole);
    if (rc != Success)
        return rc;
    if (rect.width == 0) {
        natural = std::move(whole);
        return Success;
    }
    return cropBitmap(whole, rect, natural);
}

// Lends a load's or save's row progress to the decoders and encoders for
// its time.
class LentRowProgress {
public:
    explicit LentRowProgress(const RowProgress& rows)
        : outer_(detail::runningRowProgress)
    {
        // Keeps the address of rows, which must outlive this object. An empty callback hides an
        // outer one, so a nested load without progress does not report into the load around it.
        detail::runningRowProgress = rows ? &rows : nullptr;
    }
    // Restoring the outer pointer instead of null lets calls nest, and as a destructor it also
    // runs on early returns and exceptions.
    ~LentRowProgress() { detail::runningRowProgress = outer_; }
    LentRowProgress(const LentRowProgress&) = delete;
    LentRowProgress& operator=(const LentRowProgress&) = delete;

private:
    const RowProgress* outer_;
};

// Lends a whole load's row sink to the decoders for its time.
class LentRowSink {
public:
    explicit LentRowSink(RowSink* sink) : outer_(detail::runningRowSink)
    {
        lent_.sink = sink;
        // The published pointer leads into this object, which is why it cannot be copied. A
        // RowCollector marks taken and failed there, and load() reads them through state() after
        // decoding.
        detail::runningRowSink = sink ? &lent_ : nullptr;
    }
    ~LentRowSink() { detail::runningRowSink = outer_; }
    LentRowSink(const LentRowSink&) = delete;
    LentRowSink& operator=(const LentRowSink&) = delete;
    const LentSink& state() const { return lent_; }

private:
    LentSink lent_;
    LentSink* outer_;
};

// Everything that can throw stands inside the try block, and the two lent pointers outside it are
// restored on every way out. The file is declared before the decoding, so its mapping lasts as
// long as the decoder reads from it.
int load(const QString& path, KitBitmap& bmp, int bitsPerPixel, const LoadRect& rect, const RowProgress& rows = {},
    RowSink* sink = nullptr)
{
    const LentRowProgress lent(rows);
    const LentRowSink lentSink(sink);
    try {
        MappedFile file;
        Sniff sniff;
        int rc = examine(file, path, sniff);
        if (rc != Success)
            return rc;
        KitBitmap natural;
        rc = decodeNatural(file, sniff, rect, natural);
        // The sink's shortage of memory comes first: the reader went on to
        // the end of the file and may have met damage there too.
        if (lentSink.state().failed)
            return ErrorNoMemory;
        if (rc != Success)
            return rc;
        // The rows have already gone to the sink, so there are no pixels left to convert.
        if (lentSink.state().taken) {
            bmp = std::move(natural);
            return Success;
        }
        return finishDepth(natural, bitsPerPixel, bmp);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

bool isJpeg(int format) { return format == Jpeg || format == Jpeg411 || format == Jpeg422; }

int encode(const KitBitmap& bmp, int format, int bpp, int quality, QIODevice& out)
{
    if (format == Psd)
        return PsdWrite(bmp, out);
    if (nativeSaves(format, bpp))
        return nativeSave(bmp, format, bpp, quality, out);
    return magickSave(bmp, format, bpp, quality, out);
}

// The bitmap as it goes to the writer: palette bitmaps widened to 24 bits
// when full colour is asked for.
int prepare(const KitBitmap& bmp, int format, int& bpp, KitBitmap& widened, const KitBitmap*& source)
{
    const int own = bmp.bitsPerPixel;
    // 0 asks for the bitmap's own depth. JPEG and everything above 8 bits are then written as 24,
    // so a 16-bit bitmap saved at its own depth goes out as 24 bits.
    bpp = bpp == 0 ? own : bpp;
    if (isJpeg(format) || bpp > 8)
        bpp = 24;
    source = &bmp;
    // Saving never converts between palette depths or down from full colour: an 8-bit bitmap can
    // be saved at 8 or 24 bits, but asking for 4 gives ErrorBadArgument.
    if (bpp <= 8)
        return bpp == own ? Success : ErrorBadArgument;
    if (own > 8 || format != Psd)
        return Success;  // the other writers take any depth as colours
    const int rc = makeLike(widened, bmp, bmp.width, bmp.height, 24);
    if (rc != Success)
        return rc;
    for (int32_t y = 0; y < bmp.height; ++y)
        rowToBgr(bmp, bmp.row(y), widened.row(y));
    // The source now points into the caller's widened bitmap, which must live until encoding is
    // done.
    source = &widened;
    return Success;
}

} // namespace

namespace {
// One setting for the whole program, unlike the per-thread pointers above. Being atomic, it can be
// set and read from different threads without a lock.
std::atomic<int32_t> loadResolution { 0 };
} // namespace

void SetLoadResolution(int32_t dpi) { loadResolution = std::clamp<int32_t>(dpi, 0, 65535); }
int32_t LoadResolution() { return loadResolution; }

// Nothing is written to info unless the call succeeds.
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

int LoadFile(const QString& path, KitBitmap& bmp, int bitsPerPixel, const FileInfo* info, const RowProgress& rows)
{
    // An explicit depth wins over info. With depth 0, an info of 16 or 32 bits asks for 24, while
    // one of 8 or fewer keeps the file's natural depth.
    if (bitsPerPixel == 0 && info && info->bitsPerPixel > 0)
        bitsPerPixel = info->bitsPerPixel > 8 ? 24 : 0;
    return load(path, bmp, bitsPerPixel, LoadRect {}, rows);
}

// Success does not mean that the sink was used. Where no decoder took it, as for a palette image,
// the whole picture arrives in bmp at 24 bits instead.
int LoadFileRows(const QString& path, RowSink& sink, KitBitmap& bmp, const RowProgress& rows)
{
    return load(path, bmp, 24, LoadRect {}, rows, &sink);
}

int LoadFileTile(const QString& path, KitBitmap& bmp, int32_t col, int32_t row, int32_t width, int32_t height)
{
    // A width of 0 must be stopped here, because further down it would mean the whole image.
    // Whether the tile lies inside the image can be checked only once the image size is known.
    if (col < 0 || row < 0 || width <= 0 || height <= 0)
        return ErrorBadArgument;
    return load(path, bmp, 0, LoadRect { col, row, width, height });
}

int SaveFile(const QString& path, const KitBitmap& bmp, FileFormat format, int bitsPerPixel, int quality,
    const RowProgress& rows)
{
    const int own = bmp.bitsPerPixel;
    // Besides a known depth, the pixel block must hold all its rows, since the encoders read
    // bytesPerLine times height bytes.
    if (!bmp.allocated || bmp.width <= 0 || bmp.height <= 0 || (own != 1 && own != 4 && own != 8 && own != 16 && own != 24 && own != 32)
        || bmp.pixels.size() < size_t(bmp.bytesPerLine) * size_t(bmp.height))
        return ErrorBadArgument;
    try {
        int bpp = bitsPerPixel;
        KitBitmap widened;
        const KitBitmap* source = nullptr;
        // Comes before the file is opened, so a depth that cannot be saved fails without touching
        // the disk.
        int rc = prepare(bmp, format, bpp, widened, source);
        if (rc != Success)
            return rc;
        // QSaveFile writes to a temporary file and replaces the target only on commit. A failed
        // encoding therefore leaves an existing file as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return ErrorFile;
        const LentRowProgress lent(rows);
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

int EncodeJpeg(const KitBitmap& bmp, int quality, QByteArray& bytes)
{
    if (!bmp.allocated || bmp.width <= 0 || bmp.height <= 0)
        return ErrorBadArgument;
    try {
        int bpp = 24;
        KitBitmap widened;
        const KitBitmap* source = nullptr;
        int rc = prepare(bmp, Jpeg, bpp, widened, source);
        if (rc != Success)
            return rc;
        QBuffer buffer(&bytes);
        // Old contents of bytes are dropped before encoding starts, so after an error bytes no
        // longer holds what it held before.
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
        return encode(*source, Jpeg, bpp, quality, buffer);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

int DecodeJpeg(const uint8_t* data, size_t size, KitBitmap& bmp)
{
    try {
        Sniff sniff;
        int rc = sniffFile(data, size, sniff);
        if (rc != Success)
            return rc;
        // Only JPEG data that the native decoder can read is accepted; there is no fallback to the
        // magick decoder as in load().
        if (!isJpeg(sniff.info.format) || !nativeLoads(data, size, sniff))
            return ErrorFormat;
        KitBitmap natural;
        rc = nativeLoad(data, size, sniff, LoadRect {}, natural);
        if (rc != Success)
            return rc;
        // Asking for 24 bits widens a JPEG that decodes to a palette depth, so the caller gets
        // colour rows either way.
        return finishDepth(natural, 24, bmp);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

} // namespace kit
