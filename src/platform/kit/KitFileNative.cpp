// Which formats the kit decodes and encodes itself (or with the format's
// reference library) instead of through GraphicsMagick: the common raster
// formats, whose pixels then go straight between the file and the bitmap's
// rows without a second full copy of the picture.
#include "platform/kit/KitFileDetail.h"

namespace kit::detail {

bool nativeLoads(const uint8_t* data, size_t size, const Sniff& sniff)
{
    switch (sniff.info.format) {
    case Png:
    case Jpeg:
    case Gif:
        return true;
    case Tiff:
        return tiffLoads(data, size);
    case Bmp:
        return bmpLoads(data, size);
    case Tga:
        return tgaLoads(data, size);
    case SunRaster:
        return sunLoads(data, size);
    case Pcx:
        return pcxLoads(data, size);
    default:
        return false;
    }
}

int nativeLoad(const uint8_t* data, size_t size, const Sniff& sniff, const LoadRect& rect, KitBitmap& out)
{
    switch (sniff.info.format) {
    case Png: return pngLoad(data, size, sniff, rect, out);
    case Jpeg: return jpegLoad(data, size, sniff, rect, out);
    case Tiff: return tiffLoad(data, size, sniff, rect, out);
    case Bmp: return bmpLoad(data, size, sniff, rect, out);
    case Gif: return gifLoad(data, size, sniff, rect, out);
    case Tga: return tgaLoad(data, size, sniff, rect, out);
    case SunRaster: return sunLoad(data, size, sniff, rect, out);
    case Pcx: return pcxLoad(data, size, sniff, rect, out);
    default: return ErrorFormat;
    }
}

bool nativeSaves(int format, int bpp)
{
    switch (format) {
    case Png:
    case Tiff:
    case Bmp:
    case Jpeg:
    case Jpeg411:
    case Jpeg422:
        return true;
    case Gif:
        return bpp <= 8;  // colours are reduced to a palette by GraphicsMagick
    case Tga:
    case SunRaster:
    case Pcx:
        return true;
    default:
        return false;
    }
}

int nativeSave(const KitBitmap& bmp, int format, int bpp, int quality, QIODevice& out)
{
    switch (format) {
    case Png: return pngSave(bmp, bpp, out);
    case Tiff: return tiffSave(bmp, bpp, out);
    case Bmp: return bmpSave(bmp, bpp, out);
    case Jpeg:
    case Jpeg411:
    case Jpeg422: return jpegSave(bmp, format, quality, out);
    case Gif: return gifSave(bmp, out);
    case Tga: return tgaSave(bmp, bpp, out);
    case Pcx: return pcxSave(bmp, bpp, out);
    case SunRaster: return sunSave(bmp, bpp, out);
    default: return ErrorFormat;
    }
}

} // namespace kit::detail
