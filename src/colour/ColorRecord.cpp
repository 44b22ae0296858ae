// ColorRecord: the file record of a colour in record modes 0, 1 and 2, the
// additional-data block that may follow it, and the legacy kind conversion
// every read applies. Counts and lengths from the file are checked against
// the bytes left before anything is allocated for them.
#include "colour/ColorData.h"
#include "colour/ColorRecordStream.h"

#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

#include <QIODevice>
#include <algorithm>

using platform::BinaryReader;
using platform::BinaryWriter;

// ConvertLegacyKind looks a page up here and replaces it by 20 plus its index: 11 at index 0
// becomes page 20, 30 at index 4 becomes 24. The order of the entries is therefore part of the
// conversion, and inserting or moving one shifts the pages of old files.
const std::array<uint16_t, 148> LegacyStandardCodes = { 11, 12, 13, 20, 30, 40, 50, 55, 60, 70, 75, 80, 90, 95,
    100, 105, 110, 115, 120, 130, 135, 137, 140, 150, 155, 160, 170, 180, 190, 200, 210, 220, 225, 230, 240, 250,
    252, 253, 257, 260, 265, 270, 275, 276, 277, 278, 280, 290, 300, 305, 310, 315, 320, 330, 335, 340, 350, 352,
    355, 358, 360, 370, 375, 380, 390, 400, 410, 420, 430, 440, 450, 455, 460, 470, 480, 490, 500, 510, 520, 521,
    522, 523, 524, 530, 535, 540, 550, 555, 560, 565, 570, 580, 590, 600, 605, 610, 620, 625, 630, 635, 640, 645,
    650, 660, 665, 670, 673, 677, 680, 685, 690, 695, 700, 710, 713, 717, 720, 725, 730, 740, 750, 760, 770, 780,
    790, 800, 810, 820, 830, 840, 850, 860, 870, 880, 890, 900, 910, 920, 930, 940, 950, 960, 970, 980, 990, 1000,
    1010, 1020 };

namespace {

constexpr uint8_t BlockMarker = 255;
constexpr uint8_t OldBlockMarker = 50;
constexpr uint16_t OldUserFlag = 0x10;
constexpr uint16_t OldProtectFlag = 0x80;
// Flags 2, page 2, number 1, one unused byte and the colour quad 4 make 10 bytes.
constexpr qint64 Mode0Size = 10;
// Reserved1 1, flags 2, page 2, number 1, Reserved2 1, three extras 6, quad 4 and four doubles 32
// make 49. With the 4-byte marker in front, the fixed part of a mode-2 record takes 53 bytes.
constexpr qint64 Mode2FixedAfterMarker = 49;

// Changes the kind alone. ConvertLegacyKind adjusts the page as well, while the skipping functions
// keep no page and need only this.
uint16_t convertedKind(uint16_t kind)
{
    if (kind == ColorKindPantone1000Old)
        return ColorKindStandard;
    if (kind == ColorKindPantoneDezudezOld)
        return ColorKindDezudez;
    return kind;
}

// Only the low byte of the stored key counts: 0x0114 has the low byte 20 and gives key 100. Values
// outside the list pass through as that low byte.
uint16_t blockKey(uint16_t stored)
{
    switch (stored & 0xFF) {
    case 20:
        return 100;
    case 21:
        return 101;
    case 22:
        return 102;
    case 23:
        return 103;
    case 40:
        return 200;
    case 50:
        return 0xFFFF;
    default:
        return stored & 0xFF;
    }
}

uint16_t blockType(uint16_t stored)
{
    const uint16_t type = stored & 0xFF;
    return type == 50 ? 0xFFFF : type;
}

// Reads an optional additional-data block into target (null: skip it).
bool readBlock(BinaryReader& in, TAdditionalColorData* target)
{
    // Peeking leaves the byte in the stream: when it is no block marker, it is the first byte of
    // whatever follows this record.
    char marker = 0;
    if (!in.peek(&marker, 1))
        return in.ok();
    if (uint8_t(marker) != BlockMarker && uint8_t(marker) != OldBlockMarker)
        return in.ok();
    in.u8();
    const uint32_t count = in.u32();
    // Each item takes at least 8 bytes for key, type and element count, so a larger count cannot
    // be true. The product is formed in 64 bits, where even the largest 32-bit count does not
    // overflow.
    if (!in.ok() || qint64(count) * 8 > in.remaining()) {
        in.fail();
        return false;
    }
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        const uint16_t key = blockKey(in.u16());
        const uint16_t type = blockType(in.u16());
        const uint32_t n = in.u32();
        const qint64 bytes = qint64(n) * TAdditionalColorData::ElementSize(type);
        // This check comes before the split on target, so that skipping a block refuses the same
        // sizes as reading it.
        if (!in.ok() || bytes > in.remaining() || bytes > TAdditionalColorData::MaxItemBytes) {
            in.fail();
            return false;
        }
        if (!target) {
            in.skip(bytes);
            continue;
        }
        const QByteArray data = in.bytes(bytes);
        if (in.ok())
            target->Add(key, type, n, data.constData());
    }
    return in.ok();
}

// Keys are written in their converted form. 100 to 103 and 200 fit in the low byte and match none
// of the old codes, so blockKey returns them unchanged on the next read.
void writeBlock(BinaryWriter& out, const TAdditionalColorData& data)
{
    out.u8(BlockMarker);
    out.u32(uint32_t(data.ItemCount()));
    for (const auto& item : data.Items()) {
        out.u16(item.Key);
        out.u16(item.Type);
        out.u32(item.Count);
        out.bytes(item.Data);
    }
}

// Mode-1 text: u16 byte length, then that many ANSI bytes; 0 means absent.
std::optional<QByteArray> readAnsiBytes(BinaryReader& in, bool skipOnly)
{
    // An empty result can mean an absent text, a skipped one or a failed read; callers tell a
    // failure by in.ok().
    const uint16_t length = in.u16();
    if (!in.ok() || length == 0)
        return std::nullopt;
    if (skipOnly) {
        in.skip(length);
        return std::nullopt;
    }
    QByteArray bytes = in.bytes(length);
    if (!in.ok())
        return std::nullopt;
    return bytes;
}

void writeAnsiBytes(BinaryWriter& out, QByteArray bytes)
{
    // The length field has 16 bits, so the text is cut first; otherwise the length written would
    // not match the bytes after it.
    bytes.truncate(0xFFFF);
    out.u16(uint16_t(bytes.size()));
    out.bytes(bytes);
}

// Mode-2 text: u16 count of UTF-16 units including the terminator, then the
// units. The text ends at its first zero unit.
std::optional<QString> readUtf16Text(BinaryReader& in, bool skipOnly)
{
    // A count of zero gets no early return here as it does in mode 1, so an empty text still
    // counts as present.
    const uint16_t units = in.u16();
    if (!in.ok())
        return std::nullopt;
    if (skipOnly) {
        in.skip(qint64(units) * 2);
        return std::nullopt;
    }
    QString text = in.utf16(units);
    if (!in.ok())
        return std::nullopt;
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0)
        text.truncate(zero);
    return text;
}

void writeUtf16Text(BinaryWriter& out, const std::optional<QString>& text)
{
    // The longest text gives 0xFFFE + 1 = 0xFFFF, the most the count can hold. An absent text is
    // written as count 1 and a single zero unit.
    const QString value = text.value_or(QString()).left(MaxColorTextUnits);
    out.u16(uint16_t(value.size() + 1));
    out.utf16(value);
    out.u16(0);
}

// The fields are gathered in locals and stored only when all of them were read, so a short record
// leaves c as it was. The other two modes treat their fixed part the same way.
bool readMode0(BinaryReader& in, TColorData& c)
{
    const uint16_t flags = in.u16();
    const uint16_t page = in.u16();
    const uint8_t number = in.u8();
    // The unused sixth byte must be consumed; it puts the quad at offset 6, where readRecordColour
    // expects it.
    in.u8();
    uint8_t quad[4] = {};
    in.read(quad, 4);
    if (!in.ok())
        return false;
    c.Flags = flags;
    c.Page = page;
    c.Number = number;
    c.Blue = quad[0];
    c.Green = quad[1];
    c.Red = quad[2];
    c.Fourth = quad[3];
    return true;
}

// Translates the old user and protect bits into the current flags. When either is set, only the
// kind is kept beside them and other stored bits are dropped; when neither is set, the stored
// value is returned whole.
uint16_t mode1Flags(uint16_t stored)
{
    const uint16_t kind = stored & ColorKindMask;
    const bool user = stored & OldUserFlag;
    const bool protect = stored & OldProtectFlag;
    if (user && protect)
        return kind | ColorFlagUser | ColorFlagProtect;
    if (user)
        return kind | ColorFlagUser;
    if (protect)
        return kind | ColorFlagProtect;
    return stored;
}

bool readMode1(BinaryReader& in, TColorData& c)
{
    const uint16_t stored = in.u16();
    const uint16_t page = in.u16();
    const uint8_t number = in.u8();
    uint8_t quad[4] = {};
    in.read(quad, 4);
    if (!in.ok())
        return false;
    c.Flags = mode1Flags(stored);
    c.Page = page;
    c.Number = number;
    c.Blue = quad[0];
    c.Green = quad[1];
    c.Red = quad[2];
    c.Fourth = quad[3];
    const uint16_t kind = stored & ColorKindMask;
    // The old bits are tested in the stored value, because c.Flags already holds their
    // translation. The file name comes first here, whereas mode 2 has the colour name first.
    if (stored & OldUserFlag) {
        // The flag is set only when a text was read, so that flag and optional agree.
        if (auto name = readAnsiBytes(in, false)) {
            c.FileName = platform::decodeAnsi(*name);
            c.Flags |= ColorFlagFileName;
        }
        if (auto name = readAnsiBytes(in, false)) {
            c.ColorName = platform::decodeAnsi(*name);
            c.Flags |= ColorFlagColorName;
        }
    }
    // In mode 1 only the DTP kind has anything after the names.
    if (kind != ColorKindDtp)
        return in.ok();
    std::optional<QByteArray> dtpText;
    // A set protect bit means that the record has no DTP text field, not even a zero length.
    if (!(stored & OldProtectFlag))
        dtpText = readAnsiBytes(in, false);
    if (!readBlock(in, &c.AdditionalData))
        return false;
    // The plain text is only a fallback: any item from the block takes precedence. It is stored
    // with its terminator counted, so "abc" becomes an item of 4 elements.
    if (dtpText && c.AdditionalData.IsEmpty()) {
        const QByteArray text = *dtpText + '\0';
        c.AdditionalData.Add(AdditionalKeyDtpText, 2, uint32_t(text.size()), text.constData());
    }
    return in.ok();
}

// What follows the fixed part of a mode-1 record, skipped: it fails where
// readMode1 fails.
bool skipMode1Rest(BinaryReader& in, uint16_t stored)
{
    if (stored & OldUserFlag) {
        readAnsiBytes(in, true);
        readAnsiBytes(in, true);
    }
    if ((stored & ColorKindMask) == ColorKindDtp) {
        if (!(stored & OldProtectFlag))
            readAnsiBytes(in, true);
        readBlock(in, nullptr);
    }
    // The results of the helpers are ignored above, since a skipped text returns nothing even on
    // success. The state of the reader decides.
    return in.ok();
}

bool skipMode1(BinaryReader& in, TColorData& c)
{
    const uint16_t stored = in.u16();
    // Page 2, number 1 and quad 4 make the 7 bytes left of the fixed part.
    in.skip(7);
    if (!in.ok())
        return false;
    c.Flags = uint16_t((stored & ~ColorKindMask) | convertedKind(stored & ColorKindMask));
    return skipMode1Rest(in, stored);
}

bool readMode2(BinaryReader& in, TColorData& c)
{
    in.u32();  // record marker, not checked
    const uint8_t reserved1 = in.u8();
    const uint16_t flags = in.u16();
    const uint16_t page = in.u16();
    const uint8_t number = in.u8();
    const uint8_t reserved2 = in.u8();
    const int16_t extra1 = in.i16();
    const int16_t extra2 = in.i16();
    const int16_t extra3 = in.i16();
    uint8_t quad[4] = {};
    in.read(quad, 4);
    std::array<double, 4> values {};
    for (double& v : values)
        v = in.f64();
    // The flags decide which texts follow, so they must not be used until the whole fixed part has
    // been read.
    if (!in.ok())
        return false;
    c.Reserved1 = reserved1;
    c.Flags = flags;
    c.Page = page;
    c.Number = number;
    c.Reserved2 = reserved2;
    c.Extra1 = extra1;
    c.Extra2 = extra2;
    c.Extra3 = extra3;
    c.Blue = quad[0];
    c.Green = quad[1];
    c.Red = quad[2];
    c.Fourth = quad[3];
    c.ColorValues = values;
    if (flags & ColorFlagColorName)
        c.ColorName = readUtf16Text(in, false);
    if (flags & ColorFlagFileName)
        c.FileName = readUtf16Text(in, false);
    if (!in.ok())
        return false;
    return readBlock(in, &c.AdditionalData);
}

// What follows the fixed part of a mode-2 record, skipped: it fails where
// readMode2 fails.
bool skipMode2Rest(BinaryReader& in, uint16_t flags)
{
    // The texts are found only by walking over their lengths, so the order must stay that of
    // readMode2: colour name, then file name, then the block.
    if (flags & ColorFlagColorName)
        readUtf16Text(in, true);
    if (flags & ColorFlagFileName)
        readUtf16Text(in, true);
    return in.ok() && readBlock(in, nullptr);
}

// The marker is not looked at, as readMode2 does not look at it: a record
// of any marker is skipped whole, so that reading entry n after skipping n
// records finds the entry a reading from the start finds.
bool skipMode2(BinaryReader& in, TColorData& c)
{
    in.u32();  // record marker
    in.u8();
    const uint16_t flags = in.u16();
    // The byte and the 16-bit flags just read are 3 of the 49 bytes, which leaves 46.
    in.skip(Mode2FixedAfterMarker - 3);
    if (!in.ok())
        return false;
    c.Flags = uint16_t((flags & ~ColorKindMask) | convertedKind(flags & ColorKindMask));
    // Takes the flags as stored, because they describe the layout of the texts in the file.
    return skipMode2Rest(in, flags);
}

// The colour of one record, the rest skipped. The fixed part is taken in
// one read; where the colour quad sits in it depends on the mode.
bool readRecordColour(BinaryReader& in, int mode, uint32_t& colour)
{
    // Sized for the longest fixed part, the 53 bytes of mode 2; the other modes fill only its
    // start.
    uint8_t fixed[4 + Mode2FixedAfterMarker];
    const auto word = [&](int at) { return uint16_t(fixed[at] | fixed[at + 1] << 8); };
    const auto quad = [&](int at) {
        return uint32_t(fixed[at]) | uint32_t(fixed[at + 1]) << 8 | uint32_t(fixed[at + 2]) << 16
            | uint32_t(fixed[at + 3]) << 24;
    };
    if (mode <= ColorRecordMode0) {
        if (!in.read(fixed, Mode0Size))
            return false;
        colour = quad(6);
        return true;
    }
    if (mode == ColorRecordMode1) {
        if (!in.read(fixed, 9))
            return false;
        // The mode-1 record has no unused byte before the quad, so it starts at 2 + 2 + 1 = 5, one
        // earlier than in mode 0.
        colour = quad(5);
        return skipMode1Rest(in, word(0));
    }
    if (!in.read(fixed, sizeof fixed))
        return false;
    // Marker 4, Reserved1 1, flags 2, page 2, number 1, Reserved2 1 and extras 6 put the quad at
    // 17. The flags start after marker and Reserved1, at 5.
    colour = quad(17);
    return skipMode2Rest(in, word(5));
}

void writeMode1(BinaryWriter& out, const TColorData& c)
{
    const uint16_t kind = c.Flags & ColorKindMask;
    const bool user = c.Flags & ColorFlagUser;
    // OldProtectFlag is left clear, which tells readMode1 that a DTP text field follows. For the
    // DTP kind that field must then be written, even when it is empty.
    out.u16(uint16_t(kind | (user ? OldUserFlag : 0)));
    out.u16(c.Page);
    out.u8(c.Number);
    const uint8_t quad[4] = { c.Blue, c.Green, c.Red, c.Fourth };
    out.write(quad, 4);
    // Both name fields are written whenever the user bit is set, an absent one as length 0,
    // because the reader expects both.
    if (user) {
        writeAnsiBytes(out, c.FileName ? platform::encodeAnsi(*c.FileName) : QByteArray());
        writeAnsiBytes(out, c.ColorName ? platform::encodeAnsi(*c.ColorName) : QByteArray());
    }
    if (kind == ColorKindDtp) {
        QByteArray text;
        // Reverses what readMode1 does with the text: the terminator and anything after it are cut
        // off. Of the additional data, mode 1 carries this text alone.
        if (const TAdditionalColorDataTag* tag = c.AdditionalData.FindTag(AdditionalKeyDtpText)) {
            text = tag->Data;
            const qsizetype zero = text.indexOf('\0');
            if (zero >= 0)
                text.truncate(zero);
        }
        writeAnsiBytes(out, text);
    }
}

void writeMode2(BinaryWriter& out, const TColorData& c)
{
    // The readers do not check this value, but its first byte, 1, is neither block marker. A
    // record without a block can therefore be followed directly by another one.
    out.u32(1);
    out.u8(c.Reserved1);
    out.u16(c.Flags);
    out.u16(c.Page);
    out.u8(c.Number);
    out.u8(c.Reserved2);
    out.i16(c.Extra1);
    out.i16(c.Extra2);
    out.i16(c.Extra3);
    const uint8_t quad[4] = { c.Blue, c.Green, c.Red, c.Fourth };
    out.write(quad, 4);
    for (double v : c.ColorValues)
        out.f64(v);
    // A name flag without its text still gets an (empty) text, so that the
    // record stays readable.
    if (c.Flags & ColorFlagColorName)
        writeUtf16Text(out, c.ColorName);
    if (c.Flags & ColorFlagFileName)
        writeUtf16Text(out, c.FileName);
    if (!c.AdditionalData.IsEmpty())
        writeBlock(out, c.AdditionalData);
}

} // namespace

void TColorData::ConvertLegacyKind()
{
    const uint16_t kind = GetKind();
    if (kind == ColorKindPantone1000Old) {
        // A page that is not in the table keeps its number. The last entry, 1020 at index 147,
        // becomes page 167.
        const auto it = std::find(LegacyStandardCodes.begin(), LegacyStandardCodes.end(), Page);
        if (it != LegacyStandardCodes.end())
            Page = uint16_t(20 + (it - LegacyStandardCodes.begin()));
    } else if (kind == ColorKindPantoneDezudezOld) {
        Page = uint16_t(Page + 1000);
    }
    Flags = uint16_t((Flags & ~ColorKindMask) | convertedKind(kind));
}

bool ReadColorRecord(TColorData& colour, BinaryReader& in, int mode)
{
    // The mode readers set names and items only where the record has them, so a reused object
    // would otherwise keep those of its previous colour.
    colour.ClearNames();
    colour.AdditionalData.Clear();
    bool ok;
    if (mode <= ColorRecordMode0)
        ok = readMode0(in, colour);
    else if (mode == ColorRecordMode1)
        ok = readMode1(in, colour);
    else
        ok = readMode2(in, colour);
    // The mode readers store the kind as the file has it; the conversion follows here once for all
    // three.
    colour.ConvertLegacyKind();
    return ok && in.ok();
}

bool ReadColorRecordColour(uint32_t& colour, BinaryReader& in, int mode)
{
    return readRecordColour(in, mode, colour) && in.ok();
}

bool ReadPaletteStreamColours(std::array<uint32_t, 256>& colours, BinaryReader& in, int mode)
{
    // Only mode-2 streams have this 8-byte head; older ones start directly with the first record.
    if (mode >= ColorRecordMode2) {
        in.u32();  // the palette version
        in.u16();  // use colour
        in.u16();  // colour count
        if (!in.ok())
            return false;
    }
    // In memory, a mode-2 record without names that no block follows is
    // taken in place; any other record goes through the reader, which is
    // first moved past what was taken.
    constexpr qint64 Fixed = 4 + Mode2FixedAfterMarker;
    const bool inPlace = in.inMemory() && mode >= ColorRecordMode2;
    const uint8_t* p = nullptr;
    qint64 left = 0;
    qint64 taken = 0;
    // Moves the reader past the records taken through p, then sets p and left from the reader
    // again. After three plain records taken is 159, and the reader skips that many bytes. It must
    // run at every change between the two ways of reading.
    const auto sync = [&] {
        if (taken)
            in.skip(taken);
        taken = 0;
        p = reinterpret_cast<const uint8_t*>(in.here());
        left = in.remaining();
    };
    if (inPlace)
        sync();
    for (uint32_t& colour : colours) {
        if (inPlace && left >= Fixed) {
            const uint16_t flags = uint16_t(p[5] | p[6] << 8);
            // With exactly 53 bytes left there is no byte after the record, so the length is
            // compared before p[Fixed] is looked at.
            const bool plain = !(flags & (ColorFlagColorName | ColorFlagFileName))
                && (left == Fixed || (p[Fixed] != BlockMarker && p[Fixed] != OldBlockMarker));
            if (plain) {
                colour = uint32_t(p[17]) | uint32_t(p[18]) << 8 | uint32_t(p[19]) << 16 | uint32_t(p[20]) << 24;
                p += Fixed;
                left -= Fixed;
                taken += Fixed;
                continue;
            }
        }
        // The reader still stands where the in-place run began, so it has to catch up before it
        // reads this record.
        if (inPlace)
            sync();
        if (!ReadColorRecordColour(colour, in, mode))
            return false;
        // The reader has moved by a record of unknown length, which p and left do not know yet.
        if (inPlace)
            sync();
    }
    // Brings the reader to the end of the last record, so that a caller continues at the same byte
    // whichever way the records were read.
    if (inPlace)
        sync();
    return true;
}

bool TColorData::ReadRecord(QIODevice& file, int mode)
{
    BinaryReader in(file);
    return ReadColorRecord(*this, in, mode);
}

bool TColorData::WriteRecord(QIODevice& file, int mode) const
{
    BinaryWriter out(file);
    if (mode >= ColorRecordMode2)
        writeMode2(out, *this);
    else
        writeMode1(out, *this);
    return out.ok();
}

// Records have no fixed length in modes 1 and 2, so they are walked one by one. Flags ends up with
// the converted kind of the last record skipped; with n of 0 or less nothing is read and Flags
// stays.
bool TColorData::SkipRecords(QIODevice& file, int mode, int n)
{
    BinaryReader in(file);
    for (int i = 0; i < n && in.ok(); ++i) {
        if (mode <= ColorRecordMode0) {
            const uint16_t flags = in.u16();
            in.skip(Mode0Size - 2);
            if (in.ok())
                Flags = uint16_t((flags & ~ColorKindMask) | convertedKind(flags & ColorKindMask));
        } else if (mode == ColorRecordMode1) {
            skipMode1(in, *this);
        } else {
            skipMode2(in, *this);
        }
    }
    return in.ok();
}
