/*
 * Keeps the chosen colours in arrays that must change together: owned copies and palette indexes
 * by position, and positions by palette index. Add appends, Delete closes the gap, and both
 * loaders start from an empty selection and set Count only once the records are in, so a failed
 * read leaves nothing chosen. The value 255 marks "not chosen" but is also a real position and a
 * real palette index, so only the Codes below Count settle whether a colour is chosen.
 */
#include "colour/ChoiceColor.h"

#include "colour/Palette.h"
#include "platform/BinaryStream.h"
#include "platform/IniFile.h"

#include <QIODevice>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

constexpr uint8_t NotChosen = 255;
constexpr uint16_t CurrentFlagBits = 0xF000;
constexpr uint16_t OldFlagBits = 0x0FF0;

QString indexed(const char* key, int i) { return QStringLiteral("%1(%2)").arg(QLatin1String(key)).arg(i); }

// "Infor(%d)" holds either the current 16 flag bits or, in ini files of
// earlier versions, the old ones (0x10 user, 0x80 protected). The two never
// share bits, so a value with only current bits above the kind is taken
// as it stands and only an old value goes through the legacy conversion.
void setIniFlags(TColorData& c, int stored)
{
    const uint16_t value = uint16_t(stored);
    if ((value & CurrentFlagBits) && !(value & OldFlagBits))
        c.Flags = value;
    else
        c.SetLegacyFlags(value);
}

} // namespace

TChoiceColor::TChoiceColor() { Clear(); }
TChoiceColor::~TChoiceColor() = default;

void TChoiceColor::Clear()
{
    for (auto& item : Items)
        item.reset();
    Count = 0;
    Codes.fill(NotChosen);
    Numbers.fill(NotChosen);
}

bool TChoiceColor::Add(const TPalette& palette, int p)
{
    if (Count >= MaxCount || p < 0 || p >= MaxCount)
        return false;
    // Searches Codes rather than asking Numbers, where 255 could mean either not chosen or chosen
    // at position 255.
    for (int i = 0; i < Count; ++i)
        if (Codes[size_t(i)] == p)
            return false;
    auto item = std::make_unique<TColorData>();
    item->Assign(palette.GetColorData(p));
    Items[size_t(Count)] = std::move(item);
    Codes[size_t(Count)] = uint8_t(p);
    // Adding entry 42 to an empty selection sets Codes[0] = 42 and Numbers[42] = 0.
    Numbers[size_t(p)] = uint8_t(Count);
    ++Count;
    return true;
}

bool TChoiceColor::Delete(int p)
{
    if (p < 0 || p >= MaxCount)
        return false;
    int position = -1;
    for (int i = 0; i < Count; ++i) {
        if (Codes[size_t(i)] == p) {
            position = i;
            break;
        }
    }
    if (position < 0)
        return false;
    // With Codes 10, 20, 30, deleting 20 finds position 1, moves 30 down to it and frees position
    // 2. Numbers[20] then becomes 255 and Numbers[30] goes from 2 to 1.
    for (int i = position; i < Count - 1; ++i) {
        Items[size_t(i)] = std::move(Items[size_t(i + 1)]);
        Codes[size_t(i)] = Codes[size_t(i + 1)];
    }
    Items[size_t(Count - 1)].reset();
    Codes[size_t(Count - 1)] = NotChosen;
    for (uint8_t& n : Numbers) {
        if (n == position)
            n = NotChosen;
        else if (n != NotChosen && n > position)
            --n;
    }
    --Count;
    // Position 255 reads like "not chosen" to the pass above; set the
    // entries of the moved items from their new positions.
    for (int i = position; i < Count; ++i)
        Numbers[Codes[size_t(i)]] = uint8_t(i);
    return true;
}

bool TChoiceColor::ReadFromStream(QIODevice& file, int mode)
{
    Clear();
    BinaryReader in(file);
    const uint32_t count = in.u32();
    // The limit also keeps the loop and the read of the codes within the fixed arrays.
    if (!in.ok() || count > uint32_t(MaxCount))
        return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto item = std::make_unique<TColorData>();
        if (!item->ReadRecord(file, mode)) {
            // Count is still 0 here, but earlier records already sit in Items and have to be
            // released.
            Clear();
            return false;
        }
        Items[i] = std::move(item);
    }
    in.read(Codes.data(), qint64(count));
    // The full table of 256 is stored whatever the count, so the length of this part does not
    // vary.
    in.read(Numbers.data(), MaxCount);
    if (!in.ok()) {
        Clear();
        return false;
    }
    Count = int32_t(count);
    return true;
}

bool TChoiceColor::WriteToStream(QIODevice& file) const
{
    BinaryWriter out(file);
    out.u32(uint32_t(Count));
    bool ok = out.ok();
    for (int i = 0; i < Count && ok; ++i) {
        const TColorData empty;
        // A position without an item is written as a default record, so the number of records
        // still matches the count written before them.
        const TColorData* item = Items[size_t(i)] ? Items[size_t(i)].get() : &empty;
        ok = item->WriteRecord(file, ColorRecordMode2);
    }
    out.write(Codes.data(), Count);
    out.write(Numbers.data(), MaxCount);
    // The record loop stops at the first failure, and ok keeps that result although the two tables
    // are still written after it.
    return ok && out.ok();
}

bool TChoiceColor::LoadFromIni(const QString& iniPath, const QString& section)
{
    Clear();
    const platform::TIniFile ini(iniPath);
    // A missing section or key reads as 0, which succeeds with an empty selection; only a count
    // outside 0 to 256 is refused.
    const int count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
    if (count < 0 || count > MaxCount)
        return false;
    for (int i = 0; i < count; ++i) {
        // A missing or unreadable code spoils the list: no entry is made up.
        const int code = ini.ReadInteger(section, indexed("Code", i), -1);
        if (code < 0 || code >= MaxCount) {
            Clear();
            return false;
        }
        auto item = std::make_unique<TColorData>();
        const int rgb = ini.ReadInteger(section, indexed("RGB", i), 0);
        // The colour is packed with red highest: 0x336699 gives red 0x33, green 0x66 and blue
        // 0x99.
        item->Red = uint8_t(rgb >> 16);
        item->Green = uint8_t(rgb >> 8);
        item->Blue = uint8_t(rgb);
        setIniFlags(*item, ini.ReadInteger(section, indexed("Infor", i), 0));
        item->Page = uint16_t(ini.ReadInteger(section, indexed("Page", i), 0));
        item->Number = uint8_t(ini.ReadInteger(section, indexed("Number", i), 0));
        // The names depend on the flags, so setIniFlags has to run before these tests.
        if (item->Flags & ColorFlagColorName)
            item->ColorName = ini.ReadString(section, indexed("ColorName", i), QString());
        if (item->Flags & ColorFlagFileName)
            item->FileName = ini.ReadString(section, indexed("FileName", i), QString());
        Items[size_t(i)] = std::move(item);
        Codes[size_t(i)] = uint8_t(code);
    }
    Count = count;
    // Rebuilds the reverse map from the codes, as the ini form does not store it.
    for (int i = 0; i < Count; ++i)
        Numbers[Codes[size_t(i)]] = uint8_t(i);
    return true;
}

bool TChoiceColor::SaveToIni(const QString& iniPath, const QString& section) const
{
    if (Count == 0)
        return true;
    platform::TIniFile ini(iniPath);
    // Removes the keys of an earlier, longer list: going from five colours to two would otherwise
    // leave Code(2) to Code(4) behind.
    ini.EraseSection(section);
    ini.WriteInteger(section, QStringLiteral("Count"), Count);
    for (int i = 0; i < Count; ++i) {
        const TColorData empty;
        const TColorData& c = Items[size_t(i)] ? *Items[size_t(i)] : empty;
        ini.WriteInteger(section, indexed("Infor", i), c.Flags);
        ini.WriteInteger(section, indexed("Page", i), c.Page);
        ini.WriteInteger(section, indexed("Number", i), c.Number);
        ini.WriteInteger(section, indexed("RGB", i), c.Red << 16 | c.Green << 8 | c.Blue);
        // Written only when the flag is set and a text is present; the flag alone leaves the key
        // out.
        if ((c.Flags & ColorFlagColorName) && c.ColorName)
            ini.WriteString(section, indexed("ColorName", i), *c.ColorName);
        if ((c.Flags & ColorFlagFileName) && c.FileName)
            ini.WriteString(section, indexed("FileName", i), *c.FileName);
        ini.WriteInteger(section, indexed("Code", i), Codes[size_t(i)]);
    }
    // The values count as saved only if this call reports success.
    return ini.UpdateFile();
}
