// The formats GraphicsMagick reads and writes, through its C interface:
// decoding straight from the mapped file bytes and reading palette indices
// row by row needs the pixel cache, which Magick++ hides.
//
// GraphicsMagick and the many codec libraries it pulls in are loaded on the
// first picture that needs them, not with the program: the functions below
// are looked up by name. Without the library those pictures are refused as
// an unknown format.
//
// The decoder is always told the format found by content; a warning that the
// data is corrupt or cut short counts as failure.
#include "platform/SharedLibrary.h"
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"

#include <magick/api.h>

#include <QFileDevice>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace kit::detail {

namespace {

#define KIT_MAGICK_FUNCTIONS(X) \
    X(InitializeMagickEx) X(GetExceptionInfo) X(DestroyExceptionInfo) X(GetDelegateInfo) \
    X(SetMagickResourceLimit) X(CloneImageInfo) X(DestroyImageInfo) X(AllocateImage) X(DestroyImageList) \
    X(AllocateImageColormap) X(PingBlob) X(BlobToImage) X(ImageToBlob) X(WriteImage) X(MagickFree) \
    X(AcquireImagePixels) X(AccessImmutableIndexes) X(SetImagePixelsEx) X(GetIndexes) X(SyncImagePixelsEx) \
    X(IsGrayImage) X(CloneString)

// The exported name, after any prefix the library's headers give it.
#define KIT_MAGICK_NAME(f) KIT_MAGICK_STRING(f)
#define KIT_MAGICK_STRING(f) #f

struct MagickFunctions {
#define KIT_MAGICK_MEMBER(f) decltype(&::f) f = nullptr;
    KIT_MAGICK_FUNCTIONS(KIT_MAGICK_MEMBER)
#undef KIT_MAGICK_MEMBER
};

// Set once the library is loaded and started; every use comes after
// initialiseMagick() said so.
const MagickFunctions* gm = nullptr;

bool postscriptSafe = false;

// Every Ghostscript command GraphicsMagick may run for PostScript input must
// carry -dSAFER; a configuration that drops it leaves EPS unread.
bool postscriptDelegatesSafe()
{
    static const char* const decoders[] = { "gs-color", "gs-color+alpha", "gs-gray", "gs-mono", "gs-palette", "gs-cmyk" };
    ExceptionInfo ex;
    gm->GetExceptionInfo(&ex);
    bool safe = true;
    for (const char* name : decoders) {
        const DelegateInfo* d = gm->GetDelegateInfo(name, nullptr, &ex);
        if (d && d->commands && (!std::strstr(d->commands, "-dSAFER") || std::strstr(d->commands, "NOSAFER")))
            safe = false;
    }
    gm->DestroyExceptionInfo(&ex);
    return safe;
}

const MagickFunctions* loadMagick()
{
    static const platform::TSharedLibrary library(LUMORA_MAGICK_LIBRARY);
    static MagickFunctions functions;
    bool found = library.IsLoaded();
#define KIT_MAGICK_RESOLVE(f) found = found && library.Resolve(functions.f, KIT_MAGICK_NAME(f));
    KIT_MAGICK_FUNCTIONS(KIT_MAGICK_RESOLVE)
#undef KIT_MAGICK_RESOLVE
    return found ? &functions : nullptr;
}

// False when GraphicsMagick cannot be loaded.
bool initialiseMagick()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gm = loadMagick();
        if (!gm)
            return;
        ExceptionInfo ex;
        gm->GetExceptionInfo(&ex);
        gm->InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, &ex);
        gm->DestroyExceptionInfo(&ex);
        postscriptSafe = postscriptDelegatesSafe();
    });
    return gm != nullptr;
}

// GraphicsMagick's resource limits are those of the process: every call into
// it holds this lock and sets them to what the file's checked size needs, so
// that a decoder never takes more memory, mapping or temporary disk than the
// picture that was checked (a clip region that enlarges a PICT canvas, a
// frame larger than its GIF screen).
class ResourceHold {
public:
    ResourceHold(uint64_t width, uint64_t height) : ResourceHold(width, height, width * height) {}
    ResourceHold(uint64_t width, uint64_t height, uint64_t pixels) : lock_(mutex())
    {
        width = std::clamp<uint64_t>(width, 1, uint64_t(MaxSide));
        height = std::clamp<uint64_t>(height, 1, uint64_t(MaxSide));
        pixels = std::clamp<uint64_t>(pixels, 1, uint64_t(MaxPixels));
        // The pixel cache, its index channel and a working copy or two (a
        // reader that composes tiles onto its canvas), plus the small
        // buffers of the readers themselves.
        const uint64_t bytes = pixels * (sizeof(PixelPacket) + sizeof(IndexPacket)) * 3 + (uint64_t(32) << 20);
        gm->SetMagickResourceLimit(WidthResource, magick_int64_t(width));
        gm->SetMagickResourceLimit(HeightResource, magick_int64_t(height));
        gm->SetMagickResourceLimit(PixelsResource, magick_int64_t(pixels));
        gm->SetMagickResourceLimit(MemoryResource, magick_int64_t(bytes));
        gm->SetMagickResourceLimit(MapResource, magick_int64_t(bytes));
        gm->SetMagickResourceLimit(DiskResource, magick_int64_t(bytes));
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    std::lock_guard<std::mutex> lock_;
};

struct Exception {
    ExceptionInfo info;
    Exception() { gm->GetExceptionInfo(&info); }
    ~Exception() { gm->DestroyExceptionInfo(&info); }
    Exception(const Exception&) = delete;
    Exception& operator=(const Exception&) = delete;
    bool failed() const { return info.severity >= ErrorException || info.severity == CorruptImageWarning; }
};

struct InfoDeleter {
    void operator()(ImageInfo* i) const { gm->DestroyImageInfo(i); }
};
struct ImageDeleter {
    void operator()(Image* i) const { gm->DestroyImageList(i); }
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

// The formats the kit does not write itself.
const char* writerName(int format)
{
    switch (format) {
    case Gif: return "GIF";
    case Pict: return "PICT";
    case Eps: return "EPS";
    default: return nullptr;
    }
}

InfoPtr makeInfo(const char* name)
{
    InfoPtr info(gm->CloneImageInfo(nullptr));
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
    // PostScript is drawn at the canvas resolution rather than at 72 dpi.
    if (format == Eps && LoadResolution() > 0) {
        const std::string density = std::to_string(LoadResolution()) + "x" + std::to_string(LoadResolution());
        gm->CloneString(&info->density, density.c_str());
    }
    Exception ex;
    ImagePtr image(ping ? gm->PingBlob(info.get(), data, size, &ex.info) : gm->BlobToImage(info.get(), data, size, &ex.info));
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

// How the pixels are delivered: indices from the colour map, grey levels as
// indices, or colours.
struct Plan {
    int bpp = 24;
    bool indices = false;
    bool grey = false;
    int colors = 0;
};

int maxIndex(const Image& image, const LoadRect& r)
{
    Exception ex;
    int top = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        if (!gm->AcquireImagePixels(&image, r.col, r.row + y, r.width, 1, &ex.info))
            return 255;
        const IndexPacket* ix = gm->AccessImmutableIndexes(&image);
        for (int32_t x = 0; ix && x < r.width; ++x)
            top = std::max(top, int(ix[x]));
    }
    return top;
}

// The file's natural depth as GraphicsMagick decoded it.
Plan plan(const Image& image, const Sniff& sniff, const LoadRect& r)
{
    Plan p;
    const bool cmyk = image.colorspace == CMYKColorspace;
    int natural = naturalDepth(sniff);
    if (natural == 0)
        natural = image.storage_class == PseudoClass ? depthForColors(image.colors) : 24;
    p.bpp = natural;
    if (p.bpp == 24 || cmyk) {
        p.bpp = 24;
        return p;
    }
    if (image.storage_class == PseudoClass && image.colors > 0 && image.colors <= 256) {
        p.indices = true;
        p.colors = int(std::min<unsigned long>(image.colors, 1ul << p.bpp));
        if (image.colors > (1ul << p.bpp) && maxIndex(image, r) >= (1 << p.bpp)) {
            p.bpp = 8;
            p.colors = int(image.colors);
        }
        return p;
    }
    Exception ex;
    if (sniff.kind == PixelKind::Grey || gm->IsGrayImage(&image, &ex.info)) {
        p.grey = true;
        p.colors = 1 << p.bpp;
        return p;
    }
    p.bpp = 24;
    return p;
}

uint8_t greyIndex(const PixelPacket& px, int bpp)
{
    const unsigned v = ScaleQuantumToChar(px.red);
    return bpp == 8 ? uint8_t(v) : bpp == 4 ? uint8_t((v * 15 + 127) / 255) : uint8_t(v >= 128);
}

// Inks to the colours they print: each of C, M, Y darkened by K.
inline uint8_t inkToColour(Quantum ink, Quantum black)
{
    const uint32_t a = MaxRGB - ink, k = MaxRGB - black;
    return ScaleQuantumToChar(Quantum((uint64_t(a) * k + MaxRGB / 2) / MaxRGB));
}

void colourRow(const PixelPacket* px, int32_t width, bool cmyk, uint8_t* dst)
{
    if (cmyk) {
        // GraphicsMagick keeps C, M, Y in red, green, blue and K in opacity.
        for (int32_t x = 0; x < width; ++x, dst += 3) {
            dst[0] = inkToColour(px[x].blue, px[x].opacity);
            dst[1] = inkToColour(px[x].green, px[x].opacity);
            dst[2] = inkToColour(px[x].red, px[x].opacity);
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x, dst += 3) {
        dst[0] = ScaleQuantumToChar(px[x].blue);
        dst[1] = ScaleQuantumToChar(px[x].green);
        dst[2] = ScaleQuantumToChar(px[x].red);
    }
}

int fillRows(const Image& image, const LoadRect& r, const Plan& p, KitBitmap& out)
{
    Exception ex;
    const bool cmyk = image.colorspace == CMYKColorspace;
    std::vector<uint8_t> indices(size_t(r.width));
    for (int32_t y = 0; y < r.height; ++y) {
        const PixelPacket* px = gm->AcquireImagePixels(&image, r.col, r.row + y, r.width, 1, &ex.info);
        if (!px || ex.failed())
            return ErrorFile;
        uint8_t* dst = out.row(y);
        if (p.bpp == 24) {
            colourRow(px, r.width, cmyk, dst);
            continue;
        }
        if (p.indices) {
            const IndexPacket* ix = gm->AccessImmutableIndexes(&image);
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
        PixelPacket* px = gm->SetImagePixelsEx(&image, 0, y, w, 1, &ex.info);
        if (!px)
            return false;
        const uint8_t* src = bmp.row(y);
        if (palette) {
            IndexPacket* ix = gm->GetIndexes(&image);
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
        if (!gm->SyncImagePixelsEx(&image, &ex.info))
            return false;
    }
    return true;
}

ImagePtr buildImage(const KitBitmap& bmp, bool palette)
{
    InfoPtr info(gm->CloneImageInfo(nullptr));
    ImagePtr image(info ? gm->AllocateImage(info.get()) : nullptr);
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
        if (!gm->AllocateImageColormap(image.get(), unsigned(entries)))
            return nullptr;
        setColormap(*image, bmp, entries);
    }
    if (!fillImage(*image, bmp, palette))
        return nullptr;
    return image;
}

// GraphicsMagick shows every two-colour PCX in black and white; the file's
// header palette holds its two colours (both alike in files that leave them
// out, which stay black and white).
void pcxHeaderColours(const uint8_t* data, size_t size, KitBitmap& out)
{
    if (size < 128 || data[3] != 1 || data[65] != 1 || out.bitsPerPixel != 1)
        return;
    const uint8_t* e = data + 16;
    if (std::memcmp(e, e + 3, 3) == 0)
        return;
    out.palette[0] = RgbQuad { e[2], e[1], e[0], 0 };
    out.palette[1] = RgbQuad { e[5], e[4], e[3], 0 };
}

// The decoded picture holds everything now: the file's pages need not stay
// resident beside it and the bitmap (they come back from the file if read).
void dropFilePages(const uint8_t* data, size_t size)
{
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t start = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
    if (end > start)
        ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

// The encoder writes straight into the open file (through a stream on a copy
// of its descriptor), so the encoded picture is never held in memory whole.
int writeToFile(ImageInfo& info, Image& image, QFileDevice& file)
{
    if (!file.flush())
        return ErrorFile;
    const int fd = ::dup(file.handle());
    std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!stream) {
        if (fd >= 0)
            ::close(fd);
        return ErrorFile;
    }
    info.file = stream;
    const unsigned written = gm->WriteImage(&info, &image);
    info.file = nullptr;
    const bool ok = written && image.exception.severity < ErrorException && std::fflush(stream) == 0;
    const bool closed = std::fclose(stream) == 0;
    // The device's own position follows what went into the file.
    return ok && closed && file.seek(file.size()) ? Success : ErrorFile;
}

} // namespace

int magickInfo(const uint8_t* data, size_t size, Sniff& sniff)
{
    if (!initialiseMagick())
        return ErrorFormat;
    try {
        ImagePtr image;
        {
            // A ping reads headers only; some readers still size a canvas.
            ResourceHold hold { uint64_t(MaxSide), uint64_t(MaxSide), sniff.pixelsBacked };
            image = decode(data, size, sniff.info.format, true);
        }
        if (!image || !sizeAllowed(*image))
            return ErrorFormat;
        // The decoder may size the picture otherwise than the header did.
        if (!sizeBacked(sniff, image->columns, image->rows))
            return ErrorFile;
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
        else
            info.colors = 0;
        return Success;
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    } catch (...) {
        return ErrorFormat;
    }
}

int magickLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    if (!initialiseMagick())
        return ErrorFormat;
    try {
        ImagePtr image;
        {
            ResourceHold hold(uint64_t(sniff.info.width), uint64_t(sniff.info.height));
            image = decode(data, size, sniff.info.format, false);
        }
        if (!image || !sizeAllowed(*image))
            return ErrorFormat;
        if (!sizeBacked(sniff, image->columns, image->rows))
            return ErrorFile;
        dropFilePages(data, size);
        LoadRect r = rect;
        if (r.width == 0)
            r = LoadRect { 0, 0, int32_t(image->columns), int32_t(image->rows) };
        if (r.col < 0 || r.row < 0 || r.width <= 0 || r.height <= 0 || int64_t(r.col) + r.width > int64_t(image->columns)
            || int64_t(r.row) + r.height > int64_t(image->rows))
            return ErrorBadArgument;
        const Plan p = plan(*image, sniff, r);
        KitBitmap result;
        int rc = allocate(result, r.width, r.height, p.bpp);
        if (rc != Success)
            return rc;
        rc = fillRows(*image, r, p, result);
        if (rc != Success)
            return rc;
        fillPalette(*image, p, result);
        if (sniff.info.format == Pcx)
            pcxHeaderColours(data, size, result);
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
    const char* name = writerName(format);
    if (!name || !initialiseMagick())
        return ErrorFormat;
    try {
        const bool palette = bpp <= 8;
        ResourceHold hold(uint64_t(bmp.width), uint64_t(bmp.height));
        ImagePtr image = buildImage(bmp, palette);
        InfoPtr info = makeInfo(name);
        if (!image || !info)
            return ErrorNoMemory;
        std::snprintf(image->magick, sizeof image->magick, "%s", name);
        // A palette image goes out as it stands (asking for the palette type
        // would have the writer survey every pixel again).
        if (!palette)
            info->type = TrueColorType;
        if (auto* file = qobject_cast<QFileDevice*>(&out); file && file->handle() >= 0)
            return writeToFile(*info, *image, *file);
        Exception ex;
        size_t length = 0;
        void* blob = gm->ImageToBlob(info.get(), image.get(), &length, &ex.info);
        std::unique_ptr<void, void (*)(void*)> owned(blob, [](void* p) { gm->MagickFree(p); });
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
