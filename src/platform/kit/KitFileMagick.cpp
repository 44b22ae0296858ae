// The formats GraphicsMagick reads and writes, through its C interface:
// decoding straight from the mapped file bytes and reading palette indices
// row by row needs the pixel cache, which Magick++ hides.
//
// The decoder is always told the format found by content; a warning that the
// data is corrupt or cut short counts as failure.
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <magick/api.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

namespace kit::detail {

namespace {



bool postscriptSafe = false;

// Every Ghostscript command GraphicsMagick may run for PostScript input must
// carry -dSAFER; a configuration that drops it leaves EPS unread.
bool postscriptDelegatesSafe()
{
    static const char* const decoders[] = { "gs-color", "gs-color+alpha", "gs-gray", "gs-mono", "gs-palette", "gs-cmyk" };
    ExceptionInfo ex;
    GetExceptionInfo(&ex);
    bool safe = true;
    for (const char* name : decoders) {
        const DelegateInfo* d = GetDelegateInfo(name, nullptr, &ex);
        if (d && d->commands && (!std::strstr(d->commands, "-dSAFER") || std::strstr(d->commands, "NOSAFER")))
            safe = false;
    }
    DestroyExceptionInfo(&ex);
    return safe;
}

void initialiseMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ExceptionInfo ex;
        GetExceptionInfo(&ex);
        InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &ex);
        DestroyExceptionInfo(&ex);
        SetMagickResourceLimit(WidthResource, MaxSide);
        SetMagickResourceLimit(HeightResource, MaxSide);
        SetMagickResourceLimit(PixelsResource, MaxPixels);
        postscriptSafe = postscriptDelegatesSafe();
    });
}

struct Exception {
    ExceptionInfo info;
    Exception() { GetExceptionInfo(&info); }
    ~Exception() { DestroyExceptionInfo(&info); }
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;
    bool failed() const { return info.severity >= ErrorException || info.severity == CorruptImageWarning; }
};

struct InfoDeleter {
    void operator()(ImageInfo* i) const { DestroyImageInfo(i); }
};
struct ImageDeleter {
    void operator()(Image* i) const { DestroyImageList(i); }
};
using InfoPtr = std::unique_ptr<ImageInfo, InfoDeleter>;
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

const char* readerName(const uint8_t* data, size_t size, int format)
{
    switch (format) {
    case Bmp: return "BMP";
    case Png: return "PNG";
    case Gif: return "GIF";
    case Tiff: return "TIFF";
    case Jpeg: case Jpeg411: case Jpeg422: return "JPEG";
    case Pcx: return "PCX";
    case Tga: return "TGA";
    case SunRaster: return "SUN";
    case Pict: return "PICT";
    case Eps: return size >= 4 && data[0] == 0xC5 ? "EPT" : "EPS";
    default: return nullptr;
    }
}

const char* writerName(int format, int bpp)
{
    switch (format) {
    case Bmp: return "BMP3";
    case Png: return bpp > 8 ? "PNG24" : "PNG";
    case Gif: return "GIF";
    case Tiff: return "TIFF";
    case Jpeg: case Jpeg411: case Jpeg422: return "JPEG";
    case Pcx: return "PCX";
    case Tga: return "TGA";
    case SunRaster: return "SUN";
    case Pict: return "PICT";
    case Eps: return "EPS";
    default: return nullptr;
    }
}

InfoPtr makeInfo(const char* name)
{
    InfoPtr info(CloneImageInfo(nullptr));
    if (!info)
        return info;
    std::snprintf(info->magick, sizeof info->magick, "%s", name);
    // An explicit format prefix: the decoder does not guess from content or name.
    std::snprintf(info->filename, sizeof info->filename, "%s:kit", name);
    info->subimage = 0;
    info->subrange = 1;
    return info;
}

ImagePtr decode(const uint8_t* data, size_t size, int format, bool ping)
{
    const char* name = readerName(data, size, format);
    if (!name || (format == Eps && !postscriptSafe))
        return nullptr;
    InfoPtr info = makeInfo(name);
    if (!info)
        return nullptr;
    Exception ex;
    ImagePtr image(ping ? PingBlob(info.get(), data, size, &ex.info) : BlobToImage(info.get(), data, size, &ex.info));
    if (ex.failed() || !image || image->columns == 0 || image->rows == 0)
        return nullptr;
    return image;
}

int depthForColors(unsigned long colors)
{
    return colors <= 2 ? 1 : colors <= 16 ? 4 : colors <= 256 ? 8 : 24;
}

bool sizeAllowed(const Image& image)
{
    return image.columns <= unsigned(MaxSide) && image.rows <= unsigned(MaxSide)
        && int64_t(image.columns) * int64_t(image.rows) <= MaxPixels;
}

void resolution(const Image& image, int32_t& x, int32_t& y)
{
    const int unit = image.units == PixelsPerCentimeterResolution ? 2 : 1;
    x = dotsPerInch(image.x_resolution, unit);
    y = dotsPerInch(image.y_resolution, unit);
}

// Which depth the pixels are delivered at, and how.
struct Plan {
    int bpp = 24;
    bool indices = false;  // palette from the colour map
    bool grey = false;     // grey levels as indices
    int colors = 0;
};

int maxIndex(const Image& image, const LoadRect& r)
{
    Exception ex;
    int top = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        if (!AcquireImagePixels(&image, r.col, r.row + y, r.width, 1, &ex.info))
            return 255;
        const IndexPacket* ix = AccessImmutableIndexes(&image);
        for (int32_t x = 0; ix && x < r.width; ++x)
            top = std::max(top, int(ix[x]));
    }
    return top;
}

int plan(const Image& image, const Sniff& sniff, int target, const LoadRect& r, Plan& p)
{
    int natural = naturalDepth(sniff);
    if (natural == 0)
        natural = image.storage_class == PseudoClass ? depthForColors(image.colors) : 24;
    const bool asStored = target == 0;
    p.bpp = asStored ? natural : target > 8 ? 24 : target;
    if (p.bpp == 24)
        return Success;
    if (image.storage_class == PseudoClass && image.colors > 0 && image.colors <= 256) {
        p.indices = true;
        p.colors = int(std::min<unsigned long>(image.colors, 1ul << p.bpp));
        if (image.colors > (1ul << p.bpp) && maxIndex(image, r) >= (1 << p.bpp)) {
            if (!asStored)
                return ErrorBadArgument;
            p.bpp = 8;
            p.colors = int(image.colors);
        }
        return Success;
    }
    Exception ex;
    if (sniff.kind == PixelKind::Grey || IsGrayImage(&image, &ex.info)) {
        p.grey = true;
        p.colors = 1 << p.bpp;
        return Success;
    }
    if (!asStored)
        return ErrorBadArgument;
    p.bpp = 24;
    return Success;
}

uint8_t greyIndex(const PixelPacket& px, int bpp)
{
    const unsigned v = ScaleQuantumToChar(px.red);
    return bpp == 8 ? uint8_t(v) : bpp == 4 ? uint8_t((v * 15 + 127) / 255) : uint8_t(v >= 128);
}

int fillRows(const Image& image, const LoadRect& r, const Plan& p, KitBitmap& out)
{
    Exception ex;
    std::vector<uint8_t> indices(size_t(r.width));
    for (int32_t y = 0; y < r.height; ++y) {
        const PixelPacket* px = AcquireImagePixels(&image, r.col, r.row + y, r.width, 1, &ex.info);
        if (!px || ex.failed())
            return ErrorFile;
        uint8_t* dst = out.row(y);
        if (p.bpp == 24) {
            for (int32_t x = 0; x < r.width; ++x, dst += 3) {
                dst[0] = ScaleQuantumToChar(px[x].blue);
                dst[1] = ScaleQuantumToChar(px[x].green);
                dst[2] = ScaleQuantumToChar(px[x].red);
            }
            continue;
        }
        if (p.indices) {
            const IndexPacket* ix = AccessImmutableIndexes(&image);
            if (!ix)
                return ErrorFile;
            for (int32_t x = 0; x < r.width; ++x)
                indices[size_t(x)] = uint8_t(ix[x]);
        } else {
            for (int32_t x = 0; x < r.width; ++x)
                indices[size_t(x)] = greyIndex(px[x], p.bpp);
        }
        packRow(indices.data(), p.bpp, r.width, dst);
    }
    return Success;
}

void fillPalette(const Image& image, const Plan& p, KitBitmap& out)
{
    if (p.grey)
        greyPalette(out.palette, p.bpp);
    for (int i = 0; p.indices && i < p.colors; ++i) {
        const PixelPacket& c = image.colormap[i];
        out.palette[i] = RgbQuad { ScaleQuantumToChar(c.blue), ScaleQuantumToChar(c.green), ScaleQuantumToChar(c.red), 0 };
    }
    out.colors = p.bpp <= 8 ? p.colors : 0;
}

// Palette entries written: the full depth, so that the writer keeps it.
void setColormap(Image& image, const KitBitmap& bmp, int entries)
{
    for (int i = 0; i < entries; ++i) {
        const RgbQuad& q = bmp.palette[i];
        image.colormap[i].red = ScaleCharToQuantum(q.red);
        image.colormap[i].green = ScaleCharToQuantum(q.green);
        image.colormap[i].blue = ScaleCharToQuantum(q.blue);
        image.colormap[i].opacity = OpaqueOpacity;
    }
}

bool fillImage(Image& image, const KitBitmap& bmp, bool palette)
{
    Exception ex;
    const int32_t w = bmp.width;
    std::vector<uint8_t> indices(static_cast<size_t>(w));
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * 3);
    for (int32_t y = 0; y < bmp.height; ++y) {
        PixelPacket* px = SetImagePixelsEx(&image, 0, y, w, 1, &ex.info);
        if (!px)
            return false;
        const uint8_t* src = bmp.row(y);
        if (palette) {
            IndexPacket* ix = GetIndexes(&image);
            unpackRow(src, bmp.bitsPerPixel, w, indices.data());
            for (int32_t x = 0; x < w; ++x) {
                ix[x] = indices[size_t(x)];
                px[x] = image.colormap[indices[size_t(x)]];
            }
        } else {
            rowToBgr(bmp, src, bgr.data());
            for (int32_t x = 0; x < w; ++x) {
                px[x].blue = ScaleCharToQuantum(bgr[size_t(x) * 3]);
                px[x].green = ScaleCharToQuantum(bgr[size_t(x) * 3 + 1]);
                px[x].red = ScaleCharToQuantum(bgr[size_t(x) * 3 + 2]);
                px[x].opacity = OpaqueOpacity;
            }
        }
        if (!SyncImagePixelsEx(&image, &ex.info))
            return false;
    }
    return true;
}

ImagePtr buildImage(const KitBitmap& bmp, bool palette)
{
    InfoPtr info(CloneImageInfo(nullptr));
    ImagePtr image(info ? AllocateImage(info.get()) : nullptr);
    if (!image)
        return nullptr;
    image->columns = unsigned(bmp.width);
    image->rows = unsigned(bmp.height);
    image->depth = 8;
    image->x_resolution = bmp.xResolution;
    image->y_resolution = bmp.yResolution > 0 ? bmp.yResolution : bmp.xResolution;
    image->units = PixelsPerInchResolution;
    if (palette) {
        const int entries = 1 << bmp.bitsPerPixel;
        if (!AllocateImageColormap(image.get(), unsigned(entries)))
            return nullptr;
        setColormap(*image, bmp, entries);
    }
    if (!fillImage(*image, bmp, palette))
        return nullptr;
    return image;
}

bool hasGreyPalette(const KitBitmap& bmp)
{
    if (bmp.bitsPerPixel > 8)
        return false;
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
    return 100 - (f - 2) * 99 / 253;
}

} // namespace

int magickInfo(const uint8_t* data, size_t size, Sniff& sniff)
{
    initialiseMagick();
    try {
        ImagePtr image = decode(data, size, sniff.info.format, true);
        if (!image)
            return ErrorFormat;
        if (!sizeAllowed(*image))
            return ErrorFormat;
        FileInfo& info = sniff.info;
        info.width = int32_t(image->columns);
        info.height = int32_t(image->rows);
        int32_t x = 0, y = 0;
        resolution(*image, x, y);
        if (x > 0) {  // some readers leave it out when pinged
            info.xResolution = x;
            info.yResolution = y;
        }
        const bool pseudo = image->storage_class == PseudoClass && image->colors > 0;
        if (info.bitsPerPixel == 0)
            info.bitsPerPixel = pseudo ? depthForColors(image->colors) : 24;
        if (sniff.kind == PixelKind::Palette || (sniff.kind == PixelKind::Unknown && pseudo))
            info.colors = pseudo ? int32_t(std::min<unsigned long>(image->colors, 256)) : 1 << std::min(info.bitsPerPixel, 8);
        else if (sniff.kind == PixelKind::Grey)
            info.colors = 1 << std::min(naturalDepth(sniff), 8);
        return Success;
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    } catch (...) {
        return ErrorFormat;
    }
}

int magickLoad(const uint8_t* data, size_t size, const Sniff& sniff, int targetBpp, const LoadRect& rect,
               KitBitmap& out)
{
    initialiseMagick();
    try {
        ImagePtr image = decode(data, size, sniff.info.format, false);
        if (!image)
            return ErrorFormat;
        if (!sizeAllowed(*image))
            return ErrorFormat;
        LoadRect r = rect;
        if (r.width == 0)
            r = LoadRect { 0, 0, int32_t(image->columns), int32_t(image->rows) };
        if (r.col < 0 || r.row < 0 || r.width <= 0 || r.height <= 0 || int64_t(r.col) + r.width > int64_t(image->columns)
            || int64_t(r.row) + r.height > int64_t(image->rows))
            return ErrorBadArgument;
        Plan p;
        int rc = plan(*image, sniff, targetBpp, r, p);
        if (rc != Success)
            return rc;
        KitBitmap result;
        rc = allocate(result, r.width, r.height, p.bpp);
        if (rc != Success)
            return rc;
        rc = fillRows(*image, r, p, result);
        if (rc != Success)
            return rc;
        fillPalette(*image, p, result);
        resolution(*image, result.xResolution, result.yResolution);
        out = std::move(result);
        return Success;
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    } catch (...) {
        return ErrorFormat;
    }
}

int magickSave(const KitBitmap& bmp, int format, int bpp, int quality, QIODevice& out)
{
    initialiseMagick();
    const char* name = writerName(format, bpp);
    if (!name)
        return ErrorFormat;
    try {
        const bool palette = bpp <= 8;
        ImagePtr image = buildImage(bmp, palette);
        InfoPtr info = makeInfo(name);
        if (!image || !info)
            return ErrorNoMemory;
        std::snprintf(image->magick, sizeof image->magick, "%s", name);
        const bool jpeg = format == Jpeg || format == Jpeg411 || format == Jpeg422;
        info->type = palette ? PaletteType : jpeg && hasGreyPalette(bmp) ? GrayscaleType : TrueColorType;
        if (jpeg) {
            if (info->type == GrayscaleType)
                SetImageType(image.get(), GrayscaleType);
            info->quality = unsigned(jpegQuality(quality));
            CloneString(&info->sampling_factor, format == Jpeg411 ? "2x2" : format == Jpeg422 ? "2x1" : "1x1");
        }
        Exception ex;
        size_t length = 0;
        void* blob = ImageToBlob(info.get(), image.get(), &length, &ex.info);
        std::unique_ptr<void, void (*)(void*)> owned(blob, [](void* p) { MagickFree(p); });
        if (!blob || length == 0 || ex.info.severity >= ErrorException)
            return ErrorFile;
        return out.write(static_cast<const char*>(blob), qint64(length)) == qint64(length) ? Success : ErrorFile;
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    } catch (...) {
        return ErrorFile;
    }
}

} // namespace kit::detail
