/*
 * Saves the stripe lists to a stripe file and reads them back. Saving makes the preview first,
 * then writes container, body version, both lists and typed lengths, and commits last. Reading
 * takes the same order, works out from the head which body layout follows, and builds the lists
 * and the grown palette aside until nothing more can fail. The two directions must stay in step: a
 * new stripe field touches writeList, readList and the record size readList checks.
 */
#include "weave/StripeFile.h"

#include "colour/Palette.h"
#include "colour_controls/UserColor_F.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "weave/StripeRaster.h"

#include <QFile>
#include <vector>

namespace {

// The pattern stretched onto the 80 x 100 preview, white where it is empty.
bool makePreview(TSarvikBitmap& preview, const TStripeRaster& pattern, int bitCount, const TPalette& palette)
{
    const int bpp = bitCount == 8 ? 1 : 3;
    std::vector<uint32_t> quads(256);
    palette.GetRGBQuads(quads.data(), 256);
    // The row buffer starts as all 255, which on 8 bits is an index, so entry 255 has to be white
    // for empty parts to look white.
    quads[255] = 0x00FFFFFF;
    if (!preview.Create(TagWidth, TagHeight, bpp == 1 ? reinterpret_cast<const RGBQUAD*>(quads.data()) : nullptr,
            uint16_t(bitCount)))
        return false;
    std::vector<uint8_t> rows(size_t(TagWidth) * size_t(TagHeight) * size_t(bpp), 255);
    if (!pattern.Empty() && pattern.BytesPerPixel == bpp) {
        for (int32_t y = 0; y < TagHeight; ++y)
            for (int32_t x = 0; x < TagWidth; ++x) {
                // Nearest sample, rounded down: with 200 pattern columns on 80, x = 79 takes
                // column 197, so the index stays below the width. 64 bits keep the product from
                // overflowing.
                const int32_t sx = int32_t(int64_t(x) * pattern.Width / TagWidth);
                const int32_t sy = int32_t(int64_t(y) * pattern.Height / TagHeight);
                const uint8_t* from = pattern.Row(sy) + size_t(sx) * size_t(bpp);
                std::copy(from, from + bpp, rows.begin() + (ptrdiff_t(y) * TagWidth + x) * bpp);
            }
    }
    return preview.PutRows(rows.data(), TagWidth * bpp, false);
}

void writeList(platform::BinaryWriter& out, TStripeList& list, int bitCount, int dpi)
{
    out.u16(uint16_t(list.size()));
    for (TStripeItem& s : list) {
        // Fixed in the caller's list, before writeTypedLengths runs, so the pixels written here
        // and the inches and centimetres written later belong to the same length.
        FixNegativeStripe(s, dpi);
        if (bitCount == 8) {
            out.u8(s.ColorIndex);
        } else {
            out.u8(s.Blue);
            out.u8(s.Green);
            out.u8(s.Red);
        }
        out.u8(s.Method);
        out.i16(s.Repetition);
        out.i16(s.Length);
    }
}

// After the weft list: the lengths as typed, inches and centimetres of
// every stripe, warp first. Readers that stop after the weft list never see
// them; a file without them gives lengths from the pixels alone.
constexpr uint32_t TypedLengthsTag = 0x4E4C5453u;  // "STLN"

void writeTypedLengths(platform::BinaryWriter& out, const TStripeLists& lists)
{
    out.u32(TypedLengthsTag);
    for (const TStripeList& list : lists)
        for (const TStripeItem& s : list) {
            out.f32(s.Inches);
            out.f32(s.Centimetres);
        }
}

void readTypedLengths(platform::BinaryReader& in, TStripeLists& lists, int dpi)
{
    const qint64 count = qint64(lists[StripeWarp].size() + lists[StripeWeft].size());
    // Size comes before the tag: 4 bytes plus 8 per stripe, so 3 stripes need 28. Without the
    // block the lengths readList derived from pixels stay.
    if (in.remaining() < 4 + count * 8 || in.u32() != TypedLengthsTag || !in.ok())
        return;
    for (TStripeList& list : lists)
        for (TStripeItem& s : list) {
            const float inches = in.f32();
            const float centimetres = in.f32();
            // A pair that does not give the stripe's pixels at this dpi is dropped for that stripe
            // alone; both floats are already read, so the next stripe still starts at its own
            // pair.
            if (in.ok())
                TakeTypedLength(s, inches, centimetres, dpi);
        }
}

struct BodyLayout {
    int FileBits = 8;
    bool Magic = true;
    uint32_t Version = 0;
};

// One list as the file holds it; colours are the file's (index or B, G, R).
bool readList(platform::BinaryReader& in, const BodyLayout& layout, bool warp, int dpi, TStripeList& list)
{
    const uint16_t count = in.u16();
    // Bytes per stripe: the colour plus 5 for method, repetition and length, so 6 on 8 bits and 8
    // on 24, and 2 more for warp stripes without the magic. A count the remaining data cannot hold
    // is refused before anything is reserved.
    const qint64 each = (layout.FileBits == 8 ? 1 : 3) + 5 + (warp && !layout.Magic ? 2 : 0);
    if (!in.ok() || in.remaining() < qint64(count) * each)
        return false;
    list.clear();
    list.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        TStripeItem s;
        if (layout.FileBits == 8) {
            s.ColorIndex = in.u8();
        } else {
            s.Blue = in.u8();
            s.Green = in.u8();
            s.Red = in.u8();
        }
        s.Method = in.u8();
        s.Repetition = in.i16();
        const int16_t length = in.i16();
        if (warp && !layout.Magic)
            in.skip(2);
        SetStripePixels(s, length, dpi);
        FixNegativeStripe(s, dpi);
        if (s.Method > smCenter)
            s.Method = smNormal;
        // The file stores no Set flag, so every stripe read counts as set.
        s.Set = 1;
        list.push_back(s);
    }
    return in.ok();
}

// Gives every file colour an entry of its own, appended after the use colour
// with the file entry's name and book code: a stripe never takes an entry of
// the design that only looks the same, nor entry 0 or 1, which the crossing
// of warp and weft reads as no colour.
TMessageCode mapColours(TStripeLists& lists, const TPalette& filePalette, TPalette& palette)
{
    std::array<int, 256> map;
    map.fill(-1);
    int use = std::max<int>(palette.GetUseColor(), 1);
    for (TStripeList& list : lists)
        for (TStripeItem& s : list) {
            // Both lists share the map, so stripes of one file colour keep sharing an entry: with
            // use colour 5, file indices 9, 3, 9 become 6, 7, 6.
            int& mapped = map[s.ColorIndex];
            if (mapped < 0) {
                // The last entry that can be filled is 251. Entries added before this return stay
                // in the palette, which is why the caller passes a copy.
                if (use > 250)
                    return StripePaletteFull;
                ++use;
                palette.GetColorData(use).Assign(filePalette.GetColorData(s.ColorIndex));
                mapped = use;
            }
            s.ColorIndex = uint8_t(mapped);
        }
    palette.SetUseColor(uint16_t(use));
    palette.SetColorCount(uint16_t(use + 1));
    return 0;
}

void coloursFromPalette(TStripeLists& lists, const TPalette& filePalette)
{
    for (TStripeList& list : lists)
        for (TStripeItem& s : list) {
            const TColorData& c = filePalette.GetColorData(s.ColorIndex);
            s.Blue = c.GetBlue();
            s.Green = c.GetGreen();
            s.Red = c.GetRed();
        }
}

} // namespace

QString StripeFileName(const QString& name)
{
    return name.endsWith(QStringLiteral(".stp"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".stp");
}

TMessageCode SaveStripeFile(const QString& path, TStripeLists& lists, int bitCount, int dpi,
    const TPalette& palette, const CanvasSizeInfo& size, uint8_t storage, const TStripeRaster& pattern)
{
    TSarvikBitmap preview;
    if (!makePreview(preview, pattern, bitCount, palette))
        return ErrNoMemory;
    TAtomicFile file(path);
    if (!file.Open())
        return ErrCreateFile;
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.CanvasSize = size;
    header.BitsPerPixel = uint16_t(bitCount);
    header.Storage = storage;
    if (!SaveToSarvikFile(file.Device(), palette, header, nullptr, static_cast<TUnionBitmap*>(nullptr), preview))
        return ErrWriteFile;
    platform::BinaryWriter out(file.Device());
    out.u32(StripeBodyVersion);
    for (TStripeList& list : lists)
        writeList(out, list, bitCount, dpi);
    writeTypedLengths(out, lists);
    // The writer's state is tested before Commit, so a short write never replaces the old file.
    if (!out.ok() || !file.Commit())
        return ErrWriteFile;
    return 0;
}

TMessageCode ReadStripeFile(const QString& path, int bitCount, int dpi, TPalette& palette, TStripeLists& lists)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    return ReadStripeFile(file, bitCount, dpi, palette, lists);
}

TMessageCode ReadStripeFile(QIODevice& file, int bitCount, int dpi, TPalette& palette, TStripeLists& lists)
{
    TPalette filePalette;
    DesignFileHeader header;
    if (TMessageCode code = LoadFromSarvikFile(file, filePalette, header, static_cast<TUnionBitmap*>(nullptr), ftStp, true))
        return code;
    RelinkPaletteUserColors(filePalette);
    if (header.HasMagic() && header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    BodyLayout layout;
    layout.FileBits = header.BitsPerPixel == 24 ? 24 : 8;
    layout.Magic = header.HasMagic();
    if (bitCount == 8 && header.BitsPerPixel != 8)
        return StripeFileWrongDepth;
    platform::BinaryReader in(file);
    // Heads without the magic or below 302 leave Version at 0, which selects the older layout with
    // a separator below.
    if (layout.Magic && header.Version >= 302) {
        layout.Version = in.u32();
        if (!in.ok())
            return ErrReadFile;
    }
    TStripeLists read;
    if (!readList(in, layout, true, dpi, read[StripeWarp]))
        return ErrReadFile;
    bool weftFollows = true;
    if (layout.Version < StripeBodyVersion) {
        const uint16_t separator = in.u16();
        // A missing or different separator is no error: the weft list stays empty and the warp
        // list alone is taken.
        weftFollows = in.ok() && separator == StripeSeparator;
    }
    if (weftFollows && !readList(in, layout, false, dpi, read[StripeWeft]))
        return ErrReadFile;
    if (weftFollows)
        readTypedLengths(in, read, dpi);
    if (bitCount == 8) {
        // mapColours may fail halfway, so it works on a copy that replaces the design palette only
        // on success.
        TPalette grown;
        grown.Assign(palette);
        if (TMessageCode code = mapColours(read, filePalette, grown))
            return code;
        palette.Assign(grown);
    } else if (layout.FileBits == 8) {
        coloursFromPalette(read, filePalette);
    }
    // Nothing after this point can fail, so the caller's lists change only here.
    lists = std::move(read);
    return 0;
}
