// JPEG through libjpeg, scanline by scanline between the file's bytes and
// the bitmap's rows.
//
// Grey files load as 8-bit grey levels, everything else as colours: CMYK and
// YCCK files as the colours their inks print, the inverted inks that Adobe
// applications write (flagged by their APP14 marker) included.
//
// libjpeg reports errors by longjmp: the frames it jumps over are libjpeg's
// own, and the state that must survive the jump lives in the codec objects.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <memory>
#include <cstring>
#include <vector>

namespace kit::detail {

namespace {

// The manager must stay the first member: libjpeg hands back only a pointer to it, and jpegFailed
// casts that pointer to the whole struct to reach `jump`.
struct ErrorJump {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// libjpeg requires that its error_exit does not return. The jump lands in the setjmp of the
// running `run`, which therefore has to be set before the first libjpeg call that can fail.
[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Warnings (data cut short, damaged entropy-coded data) mark the picture
// damaged; trace messages are dropped.
void noted(j_common_ptr info, int level)
{
    if (level < 0)
        ++info->err->num_warnings;
}

void installErrors(ErrorJump& errors)
{
    // The standard handlers go in first, as this call fills the whole table and would undo the two
    // replacements below.
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = noted;
}

class JpegReader {
public:
    JpegReader() { installErrors(errors_); }
    ~JpegReader()
    {
        if (created_)
            jpeg_destroy_decompress(&info_);
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    // Sets up libjpeg, checks the header against what was sniffed, then collects the rows in
    // `result_`. The caller's bitmap is assigned only once all has gone well.
    int run(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
    {
        // The error manager must be in place before the decompressor is created, because creating
        // it can already fail.
        info_.err = &errors_.manager;
        if (setjmp(errors_.jump))
            return errors_.manager.msg_code == JERR_OUT_OF_MEMORY ? ErrorNoMemory : ErrorFile;
        jpeg_create_decompress(&info_);
        created_ = true;
        // Working memory (a progressive file keeps every coefficient) in
        // proportion to the picture the header check allowed.
        info_.mem->max_memory_to_use = long(std::min<uint64_t>(uint64_t(MaxPixels) * 8,
            uint64_t(std::max(sniff.info.width, 1)) * uint64_t(std::max(sniff.info.height, 1)) * 8 + (64 << 20)));
        jpeg_mem_src(&info_, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info_, TRUE);
        if (int64_t(info_.image_width) != sniff.info.width || int64_t(info_.image_height) != sniff.info.height)
            return ErrorFormat;
        const J_COLOR_SPACE space = info_.jpeg_color_space;
        grey_ = info_.num_components == 1;
        inks_ = space == JCS_CMYK || space == JCS_YCCK;
        if (!grey_ && !inks_ && info_.num_components != 3)
            return ErrorFormat;
        // libjpeg turns YCCK into CMYK but not CMYK into colours, which is left to readRows. For
        // other colour files the B,G,R order lets lines be decoded straight into the bitmap's
        // rows.
        info_.out_color_space = grey_ ? JCS_GRAYSCALE : inks_ ? JCS_CMYK : JCS_EXT_BGR;
        info_.dct_method = JDCT_ISLOW;
        jpeg_start_decompress(&info_);
        const int32_t w = int32_t(info_.output_width), h = int32_t(info_.output_height);
        const int rc = collector_.begin(w, h, grey_ ? 8 : 24, rect, result_);
        if (rc != Success)
            return rc;
        if (grey_) {
            greyPalette(result_.palette, 8);
            result_.colors = 256;
        }
        result_.xResolution = sniff.info.xResolution;
        result_.yResolution = sniff.info.yResolution;
        // libjpeg treats finishing before the last line as an error, so after an early stop this
        // is left out and the destructor releases the decoder.
        if (readRows(w))
            jpeg_finish_decompress(&info_);
        // A warning does not stop the decoding, so the count is looked at after the rows. One
        // warning is enough to refuse the picture.
        if (errors_.manager.num_warnings > 0)
            return ErrorFile;
        out = std::move(result_);
        return Success;
    }

private:
    // True when every row was read.
    bool readRows(int32_t width)
    {
        row_.resize(size_t(width) * (inks_ ? 4 : 3));
        // Adobe's files store the inks inverted.
        const uint32_t flip = info_.saw_Adobe_marker ? 255 : 0;
        while (info_.output_scanline < info_.output_height) {
            const int32_t y = int32_t(info_.output_scanline);
            uint8_t* to = collector_.rowFor(y);
            // Lines go directly into the bitmap where possible. The spare row takes ink lines,
            // which need converting, and lines outside the wanted part, which must still be
            // decoded because libjpeg delivers them in sequence.
            JSAMPROW line = to && !inks_ ? to : row_.data();
            jpeg_read_scanlines(&info_, &line, 1);
            if (!to)
                continue;
            if (inks_) {
                const uint8_t* p = row_.data();
                for (int32_t x = 0; x < width; ++x, p += 4, to += 3) {
                    // Exclusive or with 255 turns v into 255 - v, so a stored 200 becomes 55; with
                    // 0 the value stays.
                    const uint32_t c = p[0] ^ flip, m = p[1] ^ flip, ye = p[2] ^ flip, k = p[3] ^ flip;
                    // The target is in B,G,R order, and each ink governs its opposite colour:
                    // yellow the blue, magenta the green, cyan the red. Black goes into all three.
                    to[0] = cmykInkToColour(ye, k);
                    to[1] = cmykInkToColour(m, k);
                    to[2] = cmykInkToColour(c, k);
                }
            }
            collector_.put(y);
            // Once the collector needs no more rows the rest of the file is left undecoded. The
            // result is true only if that row was also the picture's last.
            if (collector_.complete(y))
                return y + 1 == int32_t(info_.output_height);
        }
        return true;
    }

    ErrorJump errors_ {};
    jpeg_decompress_struct info_ {};
    bool created_ = false;
    bool grey_ = false;
    bool inks_ = false;
    RowCollector collector_;
    KitBitmap result_;
    std::vector<uint8_t> row_;
};

// Destination manager over a device.
struct DeviceDestination {
    jpeg_destination_mgr manager;
    QIODevice* out;
    std::vector<uint8_t> buffer;
};

void startDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<DeviceDestination*>(info->dest);
    d->manager.next_output_byte = d->buffer.data();
    d->manager.free_in_buffer = d->buffer.size();
}

boolean emptyDestination(j_compress_ptr info)
{
    // libjpeg calls this when the buffer is full and expects all of it to be written, whatever the
    // free count says. A short write counts as failure and leaves through jpegFailed, so `run`
    // returns ErrorFile.
    auto* d = reinterpret_cast<DeviceDestination*>(info->dest);
    const qint64 n = qint64(d->buffer.size());
    if (d->out->write(reinterpret_cast<const char*>(d->buffer.data()), n) != n)
        ERREXIT(info, JERR_FILE_WRITE);
    startDestination(info);
    return TRUE;
}

void finishDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<DeviceDestination*>(info->dest);
    // Only the used part is left to write: with 65,000 of 65,536 bytes free, 536 bytes go out.
    const qint64 n = qint64(d->buffer.size() - d->manager.free_in_buffer);
    if (d->out->write(reinterpret_cast<const char*>(d->buffer.data()), n) != n)
        ERREXIT(info, JERR_FILE_WRITE);
}

bool greyPaletteOnly(const KitBitmap& bmp)
{
    if (bmp.bitsPerPixel > 8)
        return false;
    // The palette is checked in full, whatever the pixels use, so a single coloured entry makes
    // the file a colour one.
    for (int i = 0; i < (1 << bmp.bitsPerPixel); ++i) {
        const RgbQuad& q = bmp.palette[i];
        if (q.red != q.green || q.green != q.blue)
            return false;
    }
    return true;
}

int jpegQuality(int factor)
{
    // The factor runs from 2 (best) to 255 (smallest file).
    const int f = std::clamp(factor, 2, 255);
    // Maps the range linearly onto 100 down to 1: factor 2 gives 100, 128 gives 51 and 255 gives
    // 1.
    return 100 - (f - 2) * 99 / 253;
}

class JpegWriter {
public:
    explicit JpegWriter(QIODevice& out) : rows_(nullptr)
    {
        installErrors(errors_);
        destination_.out = &out;
        destination_.buffer.resize(1 << 16);
        destination_.manager.init_destination = startDestination;
        destination_.manager.empty_output_buffer = emptyDestination;
        destination_.manager.term_destination = finishDestination;
    }
    ~JpegWriter()
    {
        if (created_)
            jpeg_destroy_compress(&info_);
    }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;

    int run(const KitBitmap& bmp, int format, int quality)
    {
        grey_ = greyPaletteOnly(bmp);
        const bool& grey = grey_;
        // The row buffers are members rather than locals, so a jump out of libjpeg skips no
        // destructor of theirs.
        rows_ = std::make_unique<BgrRows>(bmp);
        levels_.resize(size_t(bmp.width));
        info_.err = &errors_.manager;
        if (setjmp(errors_.jump))
            return ErrorFile;
        jpeg_create_compress(&info_);
        created_ = true;
        // Creating the compressor clears the struct except for its error manager, so the
        // destination can be set only afterwards.
        info_.dest = &destination_.manager;
        info_.image_width = JDIMENSION(bmp.width);
        info_.image_height = JDIMENSION(bmp.height);
        info_.input_components = grey ? 1 : 3;
        info_.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
        jpeg_set_defaults(&info_);
        // Quality and sampling must follow jpeg_set_defaults, which sets both itself. TRUE keeps
        // the quantisation values within the 8 bits of baseline JPEG.
        jpeg_set_quality(&info_, jpegQuality(quality), TRUE);
        if (!grey) {
            // Only the brightness factors change; the two colour components stay at 1 by 1.
            // Jpeg411 thus stores one colour sample for 2 by 2 pixels, Jpeg422 one for 2 by 1, and
            // other formats one for each pixel.
            info_.comp_info[0].h_samp_factor = format == Jpeg411 || format == Jpeg422 ? 2 : 1;
            info_.comp_info[0].v_samp_factor = format == Jpeg411 ? 2 : 1;
        }
        // Unit 1 means dots per inch. A missing vertical value takes the horizontal one, so 300
        // and 0 are written as 300 by 300; both are capped to fit their 16-bit fields.
        if (bmp.xResolution > 0) {
            info_.density_unit = 1;
            info_.X_density = UINT16(std::min(bmp.xResolution, 65535));
            info_.Y_density = UINT16(std::min(bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution, 65535));
        }
        jpeg_start_compress(&info_, TRUE);
        RowReport report;
        report.begin(currentRowProgress(), bmp.height);
        for (int32_t y = 0; y < bmp.height; ++y) {
            JSAMPROW line = const_cast<JSAMPROW>(grey ? greyRow(bmp, y) : rows_->row(y));
            jpeg_write_scanlines(&info_, &line, 1);
            report.step();
        }
        // This also calls finishDestination, so the last bytes reach the device here and a failed
        // write still jumps back to the setjmp above.
        jpeg_finish_compress(&info_);
        return Success;
    }

private:
    const uint8_t* greyRow(const KitBitmap& bmp, int32_t y)
    {
        // Any of the three bytes would do, since greyPaletteOnly has found red, green and blue
        // equal in each entry. The returned line is overwritten by the next call.
        const uint8_t* bgr = rows_->row(y);
        for (int32_t x = 0; x < bmp.width; ++x)
            levels_[size_t(x)] = bgr[size_t(x) * 3];
        return levels_.data();
    }

    ErrorJump errors_ {};
    jpeg_compress_struct info_ {};
    DeviceDestination destination_ {};
    bool created_ = false;
    bool grey_ = false;
    std::unique_ptr<BgrRows> rows_;
    std::vector<uint8_t> levels_;
};

} // namespace

int jpegLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    JpegReader reader;
    return reader.run(data, size, sniff, rect, out);
}

int jpegSave(const KitBitmap& bmp, int format, int quality, QIODevice& out)
{
    JpegWriter writer(out);
    return writer.run(bmp, format, quality);
}

} // namespace kit::detail
