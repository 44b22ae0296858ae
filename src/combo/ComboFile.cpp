/*
 * Stores a combo sheet behind the design-file container and reads it back. SaveComboFile hands
 * WriteComboBody to the container writer as a callback; ReadComboFile loads the container and its
 * image, then lets ReadComboBody continue in the same open file. The readers fill local objects
 * and move them into the result at the end, so a failed read leaves the caller's data alone.
 */
#include "combo/ComboFile.h"

#include "colour/ChoiceColor.h"
#include "colour_controls/UserColor_F.h"
#include "combo/ColorWayFile.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"

#include <QFile>
#include <array>

namespace {

constexpr int OldTableSize = 225;
constexpr uint16_t FirstSheetVersion = 200;
constexpr uint16_t FourByteCountVersion = 302;

// The marks are sized from Used, so this must run after the used colours are filled in.
void resetRunState(TComboSheet& sheet)
{
    for (int k = 0; k < TComboSheet::SlotCount; ++k) {
        sheet.Marks[size_t(k)].assign(sheet.Used.size(), false);
        sheet.Fixed[size_t(k)] = false;
        sheet.ShownPage[size_t(k)] = 0;
    }
    sheet.RunTargets = sheet.ComboCount = sheet.ComboStep = sheet.ShownCombo = 0;
}

} // namespace

bool WriteComboBody(QIODevice& file, const TComboSheet& sheet, const TPalette& design)
{
    platform::BinaryWriter out(file);
    out.u8(uint8_t(sheet.CurrentSlot));
    // The count is written in four bytes, the width ReadComboBody expects from version 302 on.
    out.u32(uint32_t(sheet.RunPoolCount));
    TChoiceColor used;
    for (uint8_t p : sheet.Used)
        used.Add(design, p);
    if (!out.ok() || !used.WriteToStream(file))
        return false;
    for (const TPalette& slot : sheet.Slots)
        if (!slot.WriteToStream(file, 2))
            return false;
    return true;
}

// The slot colours are looked up in the file palette. With c = 3 and a table value of 10 for pixel
// index 5, first is 11 and the four slots give entry 5 the file colours 11, 14, 17 and 20.
TMessageCode ReadOldComboBody(QIODevice& file, const QImage& image, const TPalette& filePalette, TComboSheet& into)
{
    platform::BinaryReader in(file);
    TComboSheet sheet;
    sheet.CurrentSlot = in.u8();
    const int c = in.u16();
    std::array<uint8_t, OldTableSize> table {};
    if (!in.read(table.data(), OldTableSize) || !in.ok() || sheet.CurrentSlot >= TComboSheet::SlotCount)
        return ErrReadFile;
    sheet.RunPoolCount = c;
    for (TPalette& slot : sheet.Slots)
        slot.Assign(filePalette);
    // Used takes its order from the first appearance of an index, scanning rows from the top and
    // each row from the left.
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int p = row[x];
            if (p < 1 || p > OldTableSize || table[size_t(p - 1)] >= OldTableSize)
                continue;
            const int first = table[size_t(p - 1)] + 1;
            // first + 3 * c is the entry for the last slot, so checking it against 255 covers the
            // other slots too.
            if (first + 3 * c > 255 || sheet.Used.size() >= size_t(TComboSheet::MaxUsed))
                return ErrReadFile;
            sheet.Used.push_back(uint8_t(p));
            for (int s = 0; s < TComboSheet::SlotCount; ++s)
                sheet.Slots[size_t(s)].AssignColor(p, filePalette.GetColorData(first + s * c));
            // 255 fails the table test above, so later pixels of this index do not add it to Used
            // again.
            table[size_t(p - 1)] = 255;
        }
    }
    resetRunState(sheet);
    into = std::move(sheet);
    return 0;
}

TMessageCode ReadComboBody(QIODevice& file, const DesignFileHeader& header, const QImage& image,
    const TPalette& filePalette, TComboSheet& into)
{
    const bool magic = header.HasMagic();
    if (!magic || header.Version < FirstSheetVersion)
        return ReadOldComboBody(file, image, filePalette, into);
    platform::BinaryReader in(file);
    TComboSheet sheet;
    sheet.CurrentSlot = in.u8();
    sheet.RunPoolCount = header.Version >= FourByteCountVersion ? int32_t(in.u32()) : int32_t(in.u16());
    if (!in.ok() || sheet.CurrentSlot >= TComboSheet::SlotCount)
        return ErrReadFile;
    const int mode = ComboRecordMode(magic, header.Version);
    TChoiceColor used;
    // The count is checked before the codes are copied, keeping the sheet within MaxUsed.
    if (!used.ReadFromStream(file, mode) || used.Count > TComboSheet::MaxUsed)
        return ErrReadFile;
    for (int i = 0; i < used.Count; ++i)
        sheet.Used.push_back(used.Codes[size_t(i)]);
    for (TPalette& slot : sheet.Slots)
        if (!slot.ReadFromStream(file, mode))
            return ErrReadFile;
    resetRunState(sheet);
    into = std::move(sheet);
    return 0;
}

TMessageCode SaveComboFile(const QString& path, const CanvasSizeInfo& size, uint8_t storage, const TPalette& design,
    const QImage& region, const TComboSheet& sheet, const QImage& preview)
{
    return SaveToolFile(path, size, storage, design, region, preview,
        [&sheet, &design](QIODevice& file) { return WriteComboBody(file, sheet, design); });
}

TMessageCode ReadComboFile(const QString& path, TComboFileContent& into)
{
    QFile file(path);
    if (!QFile::exists(path))
        return ErrFileMissing;
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    TComboFileContent read;
    TUnionBitmap image;
    if (TMessageCode code = LoadFromSarvikFile(file, read.Palette, read.Header, &image, ftCmb, true))
        return code;
    RelinkPaletteUserColors(read.Palette);
    if (read.Header.HasMagic() && read.Header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    if (image.BitsPerPixel != 8 || image.Width <= 0 || image.Height <= 0)
        return ErrReadFile;
    // The body is read after the image because the old layout needs its pixels to find the used
    // colours.
    read.Image = QImage(image.Width, image.Height, QImage::Format_Indexed8);
    if (read.Image.isNull() || !ReadUnionBitmap(image, read.Image))
        return ErrReadFile;
    if (TMessageCode code = ReadComboBody(file, read.Header, read.Image, read.Palette, read.Sheet))
        return code;
    into = std::move(read);
    return 0;
}
