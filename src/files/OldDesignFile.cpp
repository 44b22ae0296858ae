// The older design-file layout, from before the container: a 4-byte old
// head, an 8-bit thumbnail at offset 4, the use colour at 8004, then a part
// that the marker byte (offset 1) and the old version (offset 2) decide, and
// 8-bit pixels, raw or LZW-coded.
//
// Invariant: nothing is read beyond what the head announces. A legacy colour
// table is 225 records of 8 bytes; a use colour that would index past it is
// a damaged file, and an LZW body never decodes past the image's own size.
#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/SarvikFileDetail.h"
#include "foundation/ErrorLog.h"
#include "imaging/Lzw.h"
#include "platform/BinaryStream.h"

#include <algorithm>
#include <new>
#include <vector>

namespace designfile {

namespace {

constexpr uint8_t MarkerVersioned = 0x54;
constexpr uint8_t MarkerLzwLegacy = 0x43;
constexpr uint8_t MarkerLegacy = 0x56;
constexpr qint64 ThumbnailBytes = 8000;
constexpr int LegacyRecords = 225;
constexpr qint64 LegacyBlockBytes = LegacyRecords * TPalette::LegacyRecordSize;
constexpr uint32_t FlagPaddedRaw = 0x10;
constexpr uint32_t FlagsLzw = 0x0F;
constexpr uint16_t OldDefaultDpi = 160;
// An LZW code (9 bits at least) stands for at most 4096 bytes.
constexpr uint64_t LzwBestRatio = 4096;

struct OldPart {
    uint32_t flags = 0;
    bool legacyPalette = false;
    std::vector<uint8_t> legacyBlock;
};

TMessageCode oldFileLogged(TMessageCode code, int line)
{
    WriteErrorLog(code, QStringLiteral("File"), QStringLiteral("LoadFromSarvikFile"), line);
    return code;
}

uint8_t markerOf(const DesignFileHeader& header)
{
    return header.Magic1;
}

bool readLegacyBlock(platform::BinaryReader& in, OldPart& part)
{
    part.legacyPalette = true;
    part.legacyBlock.resize(size_t(LegacyBlockBytes));
    return in.read(part.legacyBlock.data(), LegacyBlockBytes);
}

// The part between the use colour and the pixels: palette, flags and size.
// Fills the size record of the header as the head kind gives it.
bool readVariantPart(QIODevice& file, TPalette& palette, DesignFileHeader& header, OldPart& part)
{
    platform::BinaryReader in(file);
    CanvasSizeInfo& size = header.CanvasSize;
    const uint8_t marker = markerOf(header);
    const uint16_t oldVersion = header.Version;
    if (marker != MarkerVersioned) {
        if (!readLegacyBlock(in, part))
            return false;
        const int16_t width = in.i16();
        const int16_t height = in.i16();
        part.flags = marker == MarkerLzwLegacy ? 1 : 0;
        size.DPI = OldDefaultDpi;
        SetCanvasSize(size, pkCustom, width, height);
        return in.ok();
    }
    if (oldVersion < 200) {
        if (!readLegacyBlock(in, part))
            return false;
        part.flags = in.u32();
        size.DPI = in.u16();
        const int16_t width = in.i16();
        const int16_t height = in.i16();
        SetCanvasSize(size, pkCustom, width, height);
        return in.ok();
    }
    if (!palette.ReadFromStream(file, ColorRecordMode0))
        return false;
    part.flags = in.u32();
    if (oldVersion == 200) {
        size.DPI = in.u16();
        const int32_t width = in.i32();
        const int32_t height = in.i32();
        SetCanvasSize(size, pkCustom, width, height);
        return in.ok();
    }
    return in.ok() && size.Read(file);
}

// Reads the pixel body into a zero-filled buffer of width x height bytes.
TMessageCode readPixels(QIODevice& file, const DesignFileHeader& header, const OldPart& part, int32_t width,
    int32_t height, std::vector<uint8_t>& pixels)
{
    const uint64_t n = uint64_t(width) * uint64_t(height);
    const uint64_t left = uint64_t(BytesLeft(file));
    const bool padded = (part.flags & FlagPaddedRaw) != 0;
    const bool lzw = !padded && (part.flags & FlagsLzw) != 0;
    const uint64_t stride = padded ? (uint64_t(width) + 3) / 4 * 4 : uint64_t(width);
    if (lzw ? n > left * LzwBestRatio : stride * uint64_t(height) > left)
        return ErrReadFile;
    try {
        pixels.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return oldFileLogged(ErrNoMemory, __LINE__);
    }
    if (!lzw) {
        std::vector<uint8_t> row(static_cast<size_t>(stride));
        for (int32_t y = 0; y < height; ++y) {
            if (file.read(reinterpret_cast<char*>(row.data()), qint64(stride)) != qint64(stride))
                return ErrReadFile;
            std::copy(row.begin(), row.begin() + width, pixels.begin() + ptrdiff_t(uint64_t(y) * uint64_t(width)));
        }
        return 0;
    }
    const qint64 start = file.pos();
    if (markerOf(header) == MarkerVersioned && header.Version > 100) {
        platform::BinaryReader in(file);
        const uint32_t coded = in.u32();
        if (!in.ok() || coded > uint64_t(BytesLeft(file)))
            return ErrReadFile;
        const Lzw::DecodeResult result = Lzw::Decode(file, pixels.data(), pixels.size(), coded);
        if (result.outputBytes != n || !file.seek(start + 4 + qint64(coded)))
            return ErrReadFile;
        return 0;
    }
    const Lzw::DecodeResult result = Lzw::Decode(file, pixels.data(), pixels.size(), size_t(left));
    if (!result.complete || !file.seek(start + qint64(result.inputBytes)))
        return ErrReadFile;
    return 0;
}

// Without an image only the colours are read.
TMessageCode readColoursOnly(QIODevice& file, TPalette& palette, const DesignFileHeader& header)
{
    platform::BinaryReader in(file);
    if (markerOf(header) == MarkerLegacy) {
        const uint16_t records = palette.GetUseColor();
        if (records > LegacyRecords || !in.skip(8))
            return ErrReadFile;
        std::vector<uint8_t> block(size_t(records) * TPalette::LegacyRecordSize);
        if (!in.read(block.data(), qint64(block.size())))
            return ErrReadFile;
        palette.SetOldEntries(block.data(), records);
        return 0;
    }
    if (!palette.ReadFromStream(file, ColorRecordMode0) || !in.skip(6))
        return ErrReadFile;
    return 0;
}

} // namespace

TMessageCode LoadOldLayout(QIODevice& file, TPalette& palette, DesignFileHeader& header, ImageSink* image,
    bool rowOrder)
{
    platform::BinaryReader in(file);
    if (!in.seek(0))
        return ErrReadFile;
    in.read(&header.Magic0, 1);
    in.read(&header.Magic1, 1);
    header.Version = in.u16();
    in.skip(ThumbnailBytes);
    const uint16_t useColor = in.u16();
    if (!in.ok() || useColor > 256)
        return ErrReadFile;
    palette.SetUseColor(useColor);
    palette.SetColorCount(std::min<uint16_t>(palette.GetColorCount(), 256));
    if (!image)
        return readColoursOnly(file, palette, header);

    OldPart part;
    if (!readVariantPart(file, palette, header, part))
        return ErrReadFile;
    const int32_t width = header.CanvasSize.Width;
    const int32_t height = header.CanvasSize.Height;
    header.Storage = (part.flags & FlagPaddedRaw) == 0 && (part.flags & FlagsLzw) != 0 ? 1 : 0;
    if (!SizeIsSane(width, height, 8) || (part.legacyPalette && useColor >= 256))
        return ErrReadFile;
    if (part.legacyPalette)
        palette.SetOldEntries(part.legacyBlock.data(), LegacyRecords);
    const std::array<RGBQUAD, 256> quads = PaletteQuads(palette);

    std::vector<uint8_t> pixels;
    // The pixel count is checked against the file before the image is made.
    if (const TMessageCode code = readPixels(file, header, part, width, height, pixels))
        return code;
    if (part.legacyPalette) {
        // Old index i is palette entry i + 1.
        for (uint8_t& p : pixels)
            ++p;
        palette.SetUseColor(uint16_t(useColor + 1));
        palette.SetColorCount(std::min<uint16_t>(palette.GetColorCount(), 256));
    }
    if (!image->create(width, height, 8, quads.data()))
        return oldFileLogged(ErrNoMemory, __LINE__);
    return image->putRows(pixels.data(), width, !rowOrder) ? 0 : oldFileLogged(ErrNoMemory, __LINE__);
}

} // namespace designfile
