// PNG through libpng, row by row between the file's bytes and the bitmap.
//
// Palette and grey files load as their indices with their palette: only
// colour-typed files give colours. Transparency lies on white paper, as other
// viewers show it, never the colour stored under it: a transparent pixel
// comes out white, a partly transparent one blended with white. Colour files
// and grey files with an alpha channel are laid on white pixel by pixel;
// palette and grey files keep their depth and their indices, the transparent
// entries of the palette (or the transparent grey level) being laid on white
// instead. Palette bitmaps are written as palette files with every entry, so
// that indices and a grey palette come back exactly.
//
// libpng reports errors by longjmp: the frames it jumps over are libpng's own,
// and the state that must survive the jump lives in the codec objects.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace kit::detail {

namespace {

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void readFromMemory(png_structp png, png_bytep out, size_t n)
{
    auto* s = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (n > s->size - s->at)
        png_error(png, "truncated");
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
}

void writeToDevice(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<BlockWriter*>(png_get_io_ptr(png));
    if (!out->put(data, n))
        png_error(png, "write failed");
}

void flushNothing(png_structp) {}

[[noreturn]] void pngFailed(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void warned(png_structp, png_const_charp) {}

// The natural depth of the decoded rows and how libpng's rows map to it.
struct Layout {
    int bpp = 24;
    bool grey = false;
    bool unpacked2 = false;  // two-bit samples delivered a byte each, stored at 4 bits
    bool alpha = false;  // rows delivered as B, G, R, A, laid on white into 24 bits
};

// A sample of opacity a (0 transparent, 255 opaque) laid on white paper.
uint8_t onWhite(unsigned sample, unsigned a)
{
    return uint8_t((sample * a + 255u * (255u - a) + 127u) / 255u);
}

// A row of B, G, R, A samples laid on white paper as B, G, R.
void layOnWhite(const uint8_t* from, int32_t width, uint8_t* to)
{
    for (int32_t x = 0; x < width; ++x, from += 4, to += 3)
        for (int c = 0; c < 3; ++c)
            to[c] = onWhite(from[c], from[3]);
}

class PngReader {
public:
    PngReader(const uint8_t* data, size_t size) : source_ { data, size, 0 }
    {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, warned);
        if (png_)
            info_ = png_create_info_struct(png_);
    }
    ~PngReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    int run(const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
    {
        if (!png_ || !info_)
            return ErrorNoMemory;
        if (setjmp(png_jmpbuf(png_)))
            return ErrorFile;
        png_set_read_fn(png_, &source_, readFromMemory);
        png_set_user_limits(png_, png_uint_32(MaxSide), png_uint_32(MaxSide));
        png_set_chunk_malloc_max(png_, png_alloc_size_t(8) << 20);
        png_read_info(png_, info_);
        width_ = int32_t(png_get_image_width(png_, info_));
        height_ = int32_t(png_get_image_height(png_, info_));
        layout_ = transforms();
        passes_ = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_);
        rowBytes_ = png_get_rowbytes(png_, info_);
        const int rc = collector_.begin(width_, height_, layout_.bpp, rect, result_);
        if (rc != Success)
            return rc;
        setPalette(sniff);
        const bool whole = passes_ > 1 ? readInterlaced() : readRows();
        // A whole picture's stream must end as it should: a file cut short
        // or damaged after the last row is not taken as sound.
        if (whole)
            png_read_end(png_, nullptr);
        out = std::move(result_);
        return Success;
    }

private:
    Layout transforms()
    {
        const int depth = png_get_bit_depth(png_, info_);
        const int type = png_get_color_type(png_, info_);
        Layout l;
        if (type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY) {
            l.grey = type == PNG_COLOR_TYPE_GRAY;
            if (depth == 16)
                png_set_strip_16(png_);
            if (depth == 2) {
                png_set_packing(png_);
                l.unpacked2 = true;
            }
            l.bpp = depth == 1 ? 1 : depth <= 4 ? 4 : 8;
            return l;
        }
        if (depth == 16)
            png_set_strip_16(png_);
        if (png_get_valid(png_, info_, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png_);
        l.alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png_, info_, PNG_INFO_tRNS);
        if (type == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png_);
        png_set_bgr(png_);
        return l;
    }

    void setPalette(const Sniff& sniff)
    {
        result_.xResolution = sniff.info.xResolution;
        result_.yResolution = sniff.info.yResolution;
        if (layout_.bpp > 8)
            return;
        if (layout_.grey) {
            greyPalette(result_.palette, layout_.bpp);
            result_.colors = 1 << layout_.bpp;
            clearGreyLevel();
            return;
        }
        png_colorp entries = nullptr;
        int count = 0;
        if (!png_get_PLTE(png_, info_, &entries, &count))
            png_error(png_, "no palette");
        for (int i = 0; i < std::min(count, 256); ++i)
            result_.palette[i] = RgbQuad { entries[i].blue, entries[i].green, entries[i].red, 0 };
        result_.colors = std::min(count, 256);
        clearEntries();
    }

    // The palette's entries with an opacity below full, laid on white.
    void clearEntries()
    {
        png_bytep alpha = nullptr;
        int count = 0;
        if (!png_get_valid(png_, info_, PNG_INFO_tRNS) || !png_get_tRNS(png_, info_, &alpha, &count, nullptr) || !alpha)
            return;
        for (int i = 0; i < std::min(count, result_.colors); ++i) {
            RgbQuad& entry = result_.palette[i];
            entry = RgbQuad { onWhite(entry.blue, alpha[i]), onWhite(entry.green, alpha[i]), onWhite(entry.red, alpha[i]), 0 };
        }
    }

    // The transparent grey level of a grey file, white. A 16-bit level is
    // left: its stripped index holds other levels too.
    void clearGreyLevel()
    {
        png_color_16p key = nullptr;
        if (png_get_bit_depth(png_, info_) > 8 || !png_get_valid(png_, info_, PNG_INFO_tRNS)
            || !png_get_tRNS(png_, info_, nullptr, nullptr, &key) || !key)
            return;
        const int index = layout_.unpacked2 ? key->gray * 5 : key->gray;
        if (index < result_.colors)
            result_.palette[index] = RgbQuad { 255, 255, 255, 0 };
    }

    // A two-bit row delivered a byte a sample, at 4 bits; grey levels scaled.
    void repack(const uint8_t* bytes, uint8_t* to)
    {
        if (layout_.grey) {
            scaled_.resize(size_t(width_));
            for (int32_t x = 0; x < width_; ++x)
                scaled_[size_t(x)] = uint8_t(bytes[x] * 5);
            bytes = scaled_.data();
        }
        packRow(bytes, 4, width_, to);
    }

    // True when every row was read.
    bool readRows()
    {
        row_.assign(rowBytes_, 0);
        for (int32_t y = 0; y < height_; ++y) {
            uint8_t* to = collector_.rowFor(y);
            uint8_t* target = to && !layout_.unpacked2 && !layout_.alpha ? to : row_.data();
            png_read_row(png_, target, nullptr);
            if (!to)
                continue;
            if (layout_.unpacked2)
                repack(row_.data(), to);
            else if (layout_.alpha)
                layOnWhite(row_.data(), width_, to);
            collector_.put(y);
            if (collector_.complete(y))
                return y + 1 == height_;
        }
        return true;
    }

    // Interlaced passes fill the whole picture before any row is final.
    bool readInterlaced()
    {
        whole_.assign(rowBytes_ * size_t(height_), 0);
        for (int pass = 0; pass < passes_; ++pass)
            for (int32_t y = 0; y < height_; ++y)
                png_read_row(png_, whole_.data() + size_t(y) * rowBytes_, nullptr);
        for (int32_t y = 0; y < height_; ++y) {
            uint8_t* to = collector_.rowFor(y);
            if (!to)
                continue;
            const uint8_t* from = whole_.data() + size_t(y) * rowBytes_;
            if (layout_.unpacked2)
                repack(from, to);
            else if (layout_.alpha)
                layOnWhite(from, width_, to);
            else
                std::memcpy(to, from, rowBytes_);
            collector_.put(y);
        }
        return true;
    }

    MemorySource source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    int32_t width_ = 0, height_ = 0;
    Layout layout_;
    int passes_ = 1;
    size_t rowBytes_ = 0;
    RowCollector collector_;
    KitBitmap result_;
    std::vector<uint8_t> row_;
    std::vector<uint8_t> scaled_;
    std::vector<uint8_t> whole_;
};

class PngWriter {
public:
    explicit PngWriter(QIODevice& out) : out_(out)
    {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFailed, warned);
        if (png_)
            info_ = png_create_info_struct(png_);
    }
    ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    int run(const KitBitmap& bmp, int bpp)
    {
        if (!png_ || !info_)
            return ErrorNoMemory;
        rows_ = std::make_unique<BgrRows>(bmp);
        if (setjmp(png_jmpbuf(png_)))
            return ErrorFile;
        png_set_write_fn(png_, &out_, writeToDevice, flushNothing);
        png_set_compression_buffer_size(png_, 1 << 17);
        const bool palette = bpp <= 8;
        png_set_IHDR(png_, info_, png_uint_32(bmp.width), png_uint_32(bmp.height), palette ? bpp : 8,
            palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
            PNG_FILTER_TYPE_DEFAULT);
        if (palette) {
            const int entries = 1 << bpp;
            for (int i = 0; i < entries; ++i)
                entries_[i] = png_color { bmp.palette[i].red, bmp.palette[i].green, bmp.palette[i].blue };
            png_set_PLTE(png_, info_, entries_, entries);
        }
        if (bmp.xResolution > 0) {
            const auto perMetre = [](int32_t dpi) { return png_uint_32(std::lround(dpi / 0.0254)); };
            const int32_t y = bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution;
            png_set_pHYs(png_, info_, perMetre(bmp.xResolution), perMetre(y), PNG_RESOLUTION_METER);
        }
        png_write_info(png_, info_);
        if (!palette)
            png_set_bgr(png_);
        RowReport report;
        report.begin(currentRowProgress(), bmp.height);
        for (int32_t y = 0; y < bmp.height; ++y) {
            png_write_row(png_, const_cast<png_bytep>(palette ? bmp.row(y) : rows_->row(y)));
            report.step();
        }
        png_write_end(png_, info_);
        return out_.flush() ? Success : ErrorFile;
    }

private:
    BlockWriter out_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_color entries_[256] {};
    std::unique_ptr<BgrRows> rows_;
};

} // namespace

int pngLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    PngReader reader(data, size);
    return reader.run(sniff, rect, out);
}

int pngSave(const KitBitmap& bmp, int bpp, QIODevice& out)
{
    if (!bmp.allocated || (bpp <= 8 && bpp != bmp.bitsPerPixel) || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24))
        return ErrorBadArgument;
    PngWriter writer(out);
    return writer.run(bmp, bpp);
}

} // namespace kit::detail
