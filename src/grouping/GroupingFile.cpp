/*
 * Saves and loads the grouping workspace as one stream: header, three images, two colour lists.
 * The binary reader or writer and the bitmaps use the same device in turn, so both functions must
 * keep the same order of calls. Loading checks the image size and the list counts before it
 * allocates from them.
 */
#include "grouping/GroupingFile.h"

#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"

#include <QIODevice>

namespace {

constexpr uint8_t StreamBlockMode = 2;  // zlib-compressed rows

void writeColors(platform::BinaryWriter& out, const std::vector<uint32_t>& colours)
{
    out.u32(uint32_t(colours.size()));
    for (uint32_t c : colours)
        out.u32(c);
}

// False for a count above most, or more than the bytes left can hold.
bool readColors(platform::BinaryReader& in, uint32_t most, std::vector<uint32_t>& colours)
{
    // n comes from the file, so it is checked before resize takes memory for it. qint64 keeps n *
    // 4 from overflowing 32 bits, and a sequential device is excused because it cannot tell how
    // many bytes are left.
    const uint32_t n = in.u32();
    if (!in.ok() || n > most || (!in.device().isSequential() && qint64(n) * 4 > in.remaining()))
        return false;
    colours.resize(n);
    for (uint32_t& c : colours)
        c = in.u32();
    return in.ok();
}

} // namespace

bool GroupingListsFit(const std::vector<uint32_t>& groupingColors, const std::vector<uint32_t>& imageColors)
{
    return groupingColors.size() <= size_t(MaxGroupingColors) && imageColors.size() <= size_t(GroupingFileMaxImageColors);
}

bool WriteGroupingFile(QIODevice& file, TUnionBitmap& original, TUnionBitmap& image, TUnionBitmap& halftoneSource,
    const std::vector<uint32_t>& groupingColors, const std::vector<uint32_t>& imageColors)
{
    // These are the same limits readColors is given, so a file written whole is not refused on
    // loading for the length of its lists.
    if (!GroupingListsFit(groupingColors, imageColors))
        return false;
    platform::BinaryWriter out(file);
    out.u32(GroupingFileVersion);
    out.i32(original.Width);
    out.i32(original.Height);
    if (!out.ok())
        return false;
    for (TUnionBitmap* bitmap : { &original, &image, &halftoneSource })
        if (!bitmap->SaveToStream(file, StreamBlockMode, false))
            return false;
    writeColors(out, groupingColors);
    writeColors(out, imageColors);
    return out.ok();
}

TMessageCode ReadGroupingFile(QIODevice& file, TGroupingFileData& data)
{
    platform::BinaryReader in(file);
    // The version word is written but never checked: files of any version
    // load alike.
    in.u32();
    const int32_t width = in.i32(), height = in.i32();
    if (!in.ok() || width < 1 || height < 1
        || !TUnionBitmap::SizeFits(width, height, 24))
        return ErrGroupingFile;
    // Everything is read into a local first; an early return releases its bitmaps and leaves the
    // caller's data as it was.
    TGroupingFileData read;
    for (auto* bitmap : { &read.Original, &read.Image, &read.HalftoneSource }) {
        *bitmap = std::make_unique<TUnionBitmap>();
        if (!(*bitmap)->Create(width, height, nullptr, 24))
            return ErrNoMemory;
        if (!(*bitmap)->LoadFromStream(file, StreamBlockMode))
            return ErrGroupingFile;
    }
    if (!readColors(in, uint32_t(MaxGroupingColors), read.GroupingColors)
        || !readColors(in, GroupingFileMaxImageColors, read.ImageColors))
        return ErrGroupingFile;
    data = std::move(read);
    return NoError;
}

QString GroupingFileName(const QString& chosen)
{
    // The match is case-sensitive and needs a character before the ending: a.NGF becomes
    // a.NGF.ngf, and a bare .ngf becomes .ngf.ngf.
    if (chosen.size() >= 5 && chosen.endsWith(QLatin1String(".ngf"), Qt::CaseSensitive))
        return chosen;
    return chosen + QLatin1String(".ngf");
}
