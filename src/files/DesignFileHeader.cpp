/*
 * Reads and writes the fixed head of a native file and picks the palette layout from version and
 * type. Read and Write go through the fields in the same order, the canvas size record handling
 * its own bytes in the middle, so a change to one needs the same change in the other. The version
 * lookups by type share one table and fall back to a common value where it gives 0.
 */
#include "files/DesignFileHeader.h"

#include "colour/ColorData.h"
#include "files/FileType.h"
#include "platform/BinaryStream.h"

void DesignFileHeader::SetVersion(uint16_t version)
{
    Magic0 = DesignMagic0;
    Magic1 = DesignMagic1;
    Version = version;
}

uint32_t DesignFileHeader::Head() const
{
    // Version 303 (0x012F) with the magic gives 0x012F5651.
    return uint32_t(Magic0) | uint32_t(Magic1) << 8 | uint32_t(Version) << 16;
}

bool DesignFileHeader::Read(QIODevice& file)
{
    platform::BinaryReader in(file);
    return Read(in);
}

bool DesignFileHeader::Read(platform::BinaryReader& in)
{
    // Filled aside and copied over only when complete, so a short read leaves this record as it
    // was.
    DesignFileHeader h;
    h.Magic0 = in.u8();
    h.Magic1 = in.u8();
    h.Version = in.u16();
    if (!in.ok() || !h.CanvasSize.Read(in))
        return false;
    h.BitsPerPixel = in.u16();
    h.Storage = in.u8();
    in.read(h.Unused.data(), qint64(h.Unused.size()));
    if (!in.ok())
        return false;
    *this = h;
    return true;
}

bool DesignFileHeader::Write(QIODevice& file) const
{
    platform::BinaryWriter out(file);
    out.u8(Magic0);
    out.u8(Magic1);
    out.u16(Version);
    if (!out.ok() || !CanvasSize.Write(file))
        return false;
    out.u16(BitsPerPixel);
    out.u8(Storage);
    out.write(Unused.data(), qint64(Unused.size()));
    return out.ok();
}

namespace {

// The version a type that stopped at an older version of its own keeps to;
// 0 for the other types.
uint16_t olderTypeVersion(uint8_t type)
{
    switch (type) {
    case ftWea:
    case ftWav:
        return 270;
    case ftKnt:
        return 280;
    default:
        return 0;
    }
}

} // namespace

uint16_t GetMaxFileVersion(uint8_t type)
{
    const uint16_t older = olderTypeVersion(type);
    return older ? older : DesignVersionCurrent;
}

uint16_t GetPaletteStreamVersion(uint8_t type)
{
    const uint16_t older = olderTypeVersion(type);
    return older ? older : uint16_t(302);
}

int PaletteLayoutFor(uint16_t version, uint8_t type)
{
    // Version 290 gives layout 2 for ftKnt, whose limit is 280, but layout 1 for ftVaz, whose
    // limit is 302.
    return version >= GetPaletteStreamVersion(type) ? ColorRecordMode2 : ColorRecordMode1;
}

int PaletteLayoutWritten(uint16_t version)
{
    return version >= 302 ? ColorRecordMode2 : ColorRecordMode1;
}
