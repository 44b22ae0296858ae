// Library items (".tlf"): one reusable piece of design in a file of its own,
// a raster piece (8 bits with its palette, or full colour) or a set of
// vector objects, behind a header record with keywords, the piece's size and
// a 130 x 130 thumbnail.
//
// File layout, little-endian: kind (1 raster, 2 vector), info version,
// width, height, keyword count, the keywords (UTF-16 length + code units),
// the thumbnail block; then for raster items file version, bits per pixel,
// colour count and a design-file container, for vector items the value 180
// and a vector block.
//
// Everything read from a file is outside input: counts and lengths are
// checked against the bytes left before anything is allocated, and an item
// whose raster or vector part cannot be read whole is not handed out. Item
// files are written through a temporary file and replace the old one only
// when complete.
#pragma once

#include "colour/Palette.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/SubstringIndex.h"
#include "foundation/MessageCode.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QIODevice;

namespace LibraryData {

constexpr int32_t ItemKindBitmap = 1;
constexpr int32_t ItemKindVector = 2;
constexpr int32_t ItemThumbnailSize = 130;
constexpr int32_t VectorInfoExtra = 180;
constexpr int32_t DefaultItemDPI = 160;
// The longest keyword an item's file holds, in UTF-16 units: the reader
// refuses an item with a longer one, so none is written.
constexpr uint32_t MaxKeywordUnits = 4096;
inline bool KeywordFits(const QString& keyword)
{
    return uint64_t(keyword.size()) <= MaxKeywordUnits;
}

// Keywords in the order added; a keyword contained in an earlier one is
// not added. The substrings of the keywords are indexed, so a header of many
// keywords reads in time proportional to their length.
class LibraryTag {
public:
    int Count() const { return int(Texts.size()); }
    void Add(const QString& text);
    // "0" for an index past the end.
    QString Get(int index) const;
    // Some keyword holds text as a substring (case counts).
    bool Contains(const QString& text) const;

    QStringList Texts;

private:
    SubstringIndex index_;
};

// The header record.
class FileInfo {
public:
    virtual ~FileInfo() = default;
    virtual bool ReadFromFile(QIODevice&) { return false; }
    virtual bool WriteToFile(QIODevice&) { return false; }
    // The thumbnail of the rectangle source of the canvas.
    virtual void MakeThumbnail(TDesignDocument&, const TileRect&) {}
    // Width and height in a unit (0 dot, 1 inch, 2 cm) at dpi.
    virtual QString GetSizeText(int, int) const { return QStringLiteral("0"); }

    // False on a short read or a count that does not fit the bytes left.
    bool ReadCommon(QIODevice& file);
    bool WriteCommon(QIODevice& file) const;
    void SetFileName(const QString& name) { FileName = name; }
    void SetInfoVersion(int32_t value) { InfoVersion = value; }
    void SetWidth(int32_t value) { Width = value; }
    void SetHeight(int32_t value) { Height = value; }

    std::unique_ptr<LibraryTag> Keywords;  // none when the file had none
    int32_t InfoVersion = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    QString FileName;
    int32_t Kind = 0;
    std::unique_ptr<TSarvikBitmap> Thumbnail;

protected:
    QString plainSizeText(int unit, int dpi) const;
    // A new white 24-bit thumbnail; false when it cannot be made.
    bool newThumbnail();
};

class BitmapInfo : public FileInfo {
public:
    BitmapInfo() { Kind = ItemKindBitmap; }
    bool ReadFromFile(QIODevice& file) override;
    bool WriteToFile(QIODevice& file) override;
    void MakeThumbnail(TDesignDocument& canvas, const TileRect& source) override;
    QString GetSizeText(int unit, int dpi) const override;
    void SetBitsPerPixel(int32_t value) { BitsPerPixel = value; }
    void SetColorCount(int32_t value) { ColorCount = value; }
    void SetFileVersion(int32_t value) { FileVersion = value; }
    void SetDPI(int32_t value) { DPI = value; }

    int32_t BitsPerPixel = 0;
    int32_t ColorCount = 0;
    int32_t FileVersion = 0;
    int32_t DPI = DefaultItemDPI;
};

class VectorInfo : public FileInfo {
public:
    VectorInfo() { Kind = ItemKindVector; }
    bool ReadFromFile(QIODevice& file) override;
    bool WriteToFile(QIODevice& file) override;
    void MakeThumbnail(TDesignDocument& canvas, const TileRect& source) override;
    QString GetSizeText(int unit, int dpi) const override;
    void SetExtra(int32_t value) { Extra = value; }

    int32_t Extra = 0;
};

// A whole item.
class LibData {
public:
    virtual ~LibData() = default;
    // Makes the item from the canvas (its work area's rectangle, or the
    // whole current image) and writes it behind the kind the caller wrote.
    virtual TMessageCode SaveToFile(QIODevice&, TDesignDocument&) { return 0; }
    // Writes the held item to path: 0, 0x40000100 when the file cannot be
    // made, 0x40000105 when a block fails (the old file then stays).
    TMessageCode SaveToFile(const QString& path);
    // Reads the item behind its kind; false when the data part is missing
    // or damaged.
    virtual bool ReadFromFile(QIODevice&) { return false; }
    virtual FileInfo* Info() = 0;

    // Keywords a save from the canvas gives the new record.
    QStringList NewKeywords;

protected:
    virtual bool writeHeld(QIODevice& file) = 0;
    void takeKeywords(FileInfo& record) const;
};

class LibraryBitmapData : public LibData {
public:
    TMessageCode SaveToFile(QIODevice& file, TDesignDocument& canvas) override;
    using LibData::SaveToFile;
    bool ReadFromFile(QIODevice& file) override;
    FileInfo* Info() override { return Record.get(); }

    std::unique_ptr<BitmapInfo> Record;
    DesignFileHeader Header;
    std::unique_ptr<TPalette> Palette;
    std::unique_ptr<TUnionBitmap> Image;

protected:
    bool writeHeld(QIODevice& file) override;
};

class LibraryVectorData : public LibData {
public:
    TMessageCode SaveToFile(QIODevice& file, TDesignDocument& canvas) override;
    using LibData::SaveToFile;
    // False for an item without objects (the item is still whole).
    bool ReadFromFile(QIODevice& file) override;
    FileInfo* Info() override { return Record.get(); }

    std::unique_ptr<VectorInfo> Record;
    TVectorObjectStore Objects;
    bool Damaged = false;  // the object block could not be read

protected:
    bool writeHeld(QIODevice& file) override;
};

// The rectangle an item of the canvas takes: the work area's bounding
// rectangle on the image, else the whole current image.
TileRect ItemSourceRect(TDesignDocument& canvas);

// Makes an item of the canvas at path with the keywords: a raster item, or
// with vector a vector item. 0, 0x40000100 when the file cannot be made,
// 0x40000105 (logged) when a block fails; a failed write leaves no file
// and an old one as it was.
TMessageCode SaveCanvasItem(TDesignDocument& canvas, const QString& path, const QStringList& keywords, bool vector);

// The readers: the kind and header record only / the whole item / a copy of
// the thumbnail. None for a missing or unreadable file, another kind, a
// damaged header, or (whole item) a raster part that cannot be read.
std::unique_ptr<FileInfo> LoadItemInfo(const QString& path);
std::unique_ptr<LibData> LoadItemData(const QString& path);
std::unique_ptr<TSarvikBitmap> LoadItemThumbnail(const QString& path);
// The kind and record of a raster item read from the start of file, which is
// left at the item's container; none for another kind, a damaged record, a
// depth other than 8 or 24, or a container that tells of another piece.
std::unique_ptr<BitmapInfo> ReadRasterItemHead(QIODevice& file);

// Adds an 8-bit item's colours 1 .. use behind the canvas palette's use
// colour: 0, or 0xC0000001 (nothing changed) when they would pass 250.
TMessageCode MergeItemColors(TPalette& canvas, const TPalette& item, int itemUse);

} // namespace LibraryData
