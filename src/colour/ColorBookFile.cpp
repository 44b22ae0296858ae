/*
 * Decodes the head and the single entries of a colour book from a byte reader. ReadHead has to run
 * first, because the layout and the ignored byte count it works out steer the entry readers and
 * the size minimums. Looping over pages and entries is left to the caller, which learns of failure
 * through a false return.
 */
#include "colour/ColorBookFile.h"

#include "platform/BinaryStream.h"

namespace ColorBookFile {

namespace {

constexpr int HeadlessNumberedGap = 12;
constexpr int HeadlessDezudezGap = 8;

struct TColorBytes {
    uint8_t Spare, Red, Green, Blue;
};

TColorBytes readColor(platform::BinaryReader& in, bool sixBit)
{
    TColorBytes c {};
    c.Spare = in.u8();
    c.Red = in.u8();
    c.Green = in.u8();
    c.Blue = in.u8();
    // Spare stays as read, since only the three colour bytes are 6-bit values in the older
    // layouts.
    if (sixBit) {
        c.Red = Expand6Bit(c.Red);
        c.Green = Expand6Bit(c.Green);
        c.Blue = Expand6Bit(c.Blue);
    }
    return c;
}

template <class Entry> void store(Entry& entry, const TColorBytes& c)
{
    entry.Spare = c.Spare;
    entry.Red = c.Red;
    entry.Green = c.Green;
    entry.Blue = c.Blue;
}

} // namespace

bool ReadHead(platform::BinaryReader& in, bool legacyLayouts, THead& head)
{
    head = THead {};
    const uint8_t m0 = in.u8();
    const uint8_t m1 = in.u8();
    head.Version = in.u16();
    if (!in.ok())
        return false;
    // Judged after ok(), so input too short for these four bytes fails instead of passing as
    // headerless. A headerless book also gives up four bytes before its page count, and Version
    // then holds whatever stood there.
    const bool marked = m0 == uint8_t(Magic0) && m1 == uint8_t(Magic1);
    if (!marked && !legacyLayouts)
        return false;
    if (!marked)
        head.Layout = TLayout::Headerless;
    else if (legacyLayouts && head.Version < CurrentVersion) {
        // With 20 ignored bytes a numbered entry takes at least 28 bytes, with 12 at least 20.
        head.Layout = TLayout::Old;
        head.IgnoredBytes = head.Version == 200 ? 20 : 12;
    }
    head.PageCount = in.u16();
    return in.ok();
}

qint64 MinNumberedEntrySize(const THead& head)
{
    switch (head.Layout) {
    case TLayout::Current:
        // Number, Code and four colour bytes: 2 + 2 + 4. A name is left out, as an entry may have
        // none.
        return 8;
    case TLayout::Old:
        return 8 + head.IgnoredBytes;
    case TLayout::Headerless:
        return 8 + HeadlessNumberedGap;
    }
    return 8;
}

qint64 MinDezudezEntrySize(const THead& head)
{
    switch (head.Layout) {
    case TLayout::Current:
        return 10;
    case TLayout::Old:
        return 10 + head.IgnoredBytes;
    case TLayout::Headerless:
        return 10 + HeadlessDezudezGap;
    }
    return 10;
}

bool ReadNumberedEntry(platform::BinaryReader& in, const THead& head, bool withName, TNumberedBookEntry& entry)
{
    entry.Number = in.u16();
    entry.Code = in.u16();
    if (head.Layout == TLayout::Headerless)
        in.skip(HeadlessNumberedGap);
    store(entry, readColor(in, head.Layout != TLayout::Current));
    if (head.Layout == TLayout::Old)
        in.skip(head.IgnoredBytes);
    if (withName && (entry.Code & NameFlag)) {
        // Code 0x8005 announces a name of 5 bytes, which comes last in the entry.
        const qint64 length = entry.Code & ~NameFlag;
        entry.Name = in.bytes(length);
    }
    return in.ok();
}

bool ReadDezudezEntry(platform::BinaryReader& in, const THead& head, TDezudezBookEntry& entry)
{
    entry.Number = in.u16();
    entry.Prefix = in.u16();
    entry.CodeNumber = in.u16();
    if (head.Layout == TLayout::Headerless)
        in.skip(HeadlessDezudezGap);
    store(entry, readColor(in, head.Layout != TLayout::Current));
    if (head.Layout == TLayout::Old)
        in.skip(head.IgnoredBytes);
    return in.ok();
}

} // namespace ColorBookFile
