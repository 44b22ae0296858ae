/*
 * Saves parts of a design as library items and reads them back. An item file is a kind number,
 * then a record with size, keywords and thumbnail, then the body: a pixel container for bitmap
 * items or a vector block for vector items. The record comes first so that lists can show an item
 * without loading its body. SaveCanvasItem makes an item from a canvas, while LibData::SaveToFile
 * writes out one already held in memory; both go through an atomic file. Reading must follow the
 * writing order field by field, as nothing in the stream marks where a field starts.
 */
#include "files/LibraryData.h"

#include "colour_controls/PaletteReorder.h"
#include "files/AtomicFile.h"
#include "files/SarvikFile.h"
#include "files/SarvikFileDetail.h"
#include "foundation/ErrorLog.h"
#include "imaging/CompressedBlock.h"
#include "imaging/WorkArea.h"
#include "platform/BinaryStream.h"
#include "platform/gdi/DeviceContext.h"

#include <QFile>
#include <QRect>
#include <cstring>

namespace LibraryData {

namespace {

constexpr TMessageCode ErrItemPaletteFull = 0xC0000001u;
constexpr int MaxMergedUseColor = 250;

// Hands the code back unchanged, so that a failing path can log and return in one statement.
TMessageCode libraryLogged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, QStringLiteral("LibraryData"), QString::fromLatin1(method), line);
    return code;
}

// The fit of a source of width x height in the square thumbnail, centred
// on the long side's cross axis.
QRect thumbnailTarget(int32_t width, int32_t height)
{
    // The larger ratio belongs to the side that fills the square. A 400 x 200 source gives h = 200
    // / sx, half the thumbnail size, placed a quarter of the size from the top. For a very thin
    // source the short side truncates to 0 and the rectangle is empty.
    const double sx = double(width) / ItemThumbnailSize;
    const double sy = double(height) / ItemThumbnailSize;
    if (sx > sy) {
        const int32_t h = int32_t(height / sx);
        return QRect(0, (ItemThumbnailSize - h) / 2, ItemThumbnailSize, h);
    }
    const int32_t w = int32_t(width / sy);
    return QRect((ItemThumbnailSize - w) / 2, 0, w, ItemThumbnailSize);
}

// The 80 x 100 container thumbnail every item carries, made and not drawn.
bool blankContainerTag(TSarvikBitmap& tag)
{
    if (!tag.Create(TagWidth, TagHeight, nullptr, 24))
        return false;
    tag.FillRect(0xFFFFFF, 0, 0, TagWidth, TagHeight);
    return true;
}

// A copy of the rectangle of an 8-bit image at its own size.
std::unique_ptr<TUnionBitmap> copyPiece(TUnionBitmap& image, const TileRect& rect, const RGBQUAD* colours)
{
    auto piece = std::make_unique<TUnionBitmap>();
    if (!piece->Create(rect.width(), rect.height(), colours, 8))
        return nullptr;
    if (!image.BeginLineAccess())
        return nullptr;
    // The source's line access is already open here, so it must be ended before giving up, or it
    // would stay open after the call.
    if (!piece->BeginLineAccess()) {
        image.EndLineAccess();
        return nullptr;
    }
    for (int32_t y = 0; y < rect.height(); ++y) {
        // The span is read into the row buffer at its place in the row.
        const uint8_t* row = image.ReadLineSpan(rect.top + y, rect.left, rect.width());
        uint8_t* to = piece->ReadLine(y);
        if (row && to) {
            std::memcpy(to, row + rect.left, size_t(rect.width()));
            piece->WriteLine(y);
        }
    }
    piece->EndLineAccess();
    image.EndLineAccess();
    return piece;
}

DesignFileHeader containerHeaderFor(const TDesignDocument& canvas, const TileRect& rect, uint16_t bpp)
{
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.CanvasSize = canvas.CanvasSize;
    // The canvas's size record is copied first because this call gets only a kind, a width and a
    // height. The resolution must come from the canvas, since ReadFromFile later takes the item's
    // DPI from this header.
    SetCanvasSize(header.CanvasSize, pkCustom, rect.width(), rect.height());
    header.BitsPerPixel = bpp;
    header.Storage = StorageModeZlib;
    return header;
}

// The container's head, read ahead and put back, tells of the piece the
// record describes: its size and depth. Items are written from a canvas
// rectangle with both made from it, so a head that tells of another piece
// is a damaged or hostile file.
bool containerMatches(QIODevice& file, const BitmapInfo& record)
{
    const qint64 at = file.pos();
    DesignFileHeader header;
    const bool read = header.Read(file);
    // The position is put back before the read result is looked at, and the loader that follows
    // starts again at the container's first byte. A device that cannot seek back therefore fails
    // the check.
    if (!file.seek(at) || !read)
        return false;
    if (!header.IsContainer())
        return true;  // the older layout is checked once read
    return record.Width > 0 && record.Height > 0 && header.CanvasSize.Width == record.Width
        && header.CanvasSize.Height == record.Height && header.BitsPerPixel == record.BitsPerPixel;
}

} // namespace

// ---- keywords ---------------------------------------------------------------------------

void LibraryTag::Add(const QString& text)
{
    // Duplicates are dropped, the first one keeping its place. Texts holds the order and index_
    // answers the lookups, so a text must be added to both together.
    if (Contains(text))
        return;
    Texts.append(text);
    index_.Add(text);
}

QString LibraryTag::Get(int index) const
{
    // An index out of range, negative ones included, gives the text "0" instead of failing.
    return index >= 0 && index < Count() ? Texts.at(index) : QStringLiteral("0");
}

bool LibraryTag::Contains(const QString& text) const
{
    return !Texts.isEmpty() && index_.Contains(text);
}

// ---- header record ----------------------------------------------------------------------

bool FileInfo::ReadCommon(QIODevice& file)
{
    platform::BinaryReader in(file);
    InfoVersion = in.i32();
    Width = in.i32();
    Height = in.i32();
    // The record may be read into more than once, so old keywords go first. Keywords stays null
    // when the file holds none, and users of the record must test for that.
    Keywords.reset();
    const uint32_t count = in.u32();
    // Each keyword takes at least the 4 bytes of its length, so 40 remaining bytes can hold no
    // more than 10. A larger count is refused before the loop starts.
    if (!in.ok() || qint64(count) > in.remaining() / 4)
        return false;
    if (count > 0) {
        Keywords = std::make_unique<LibraryTag>();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t units = in.u32();
            // The length is checked before the string is resized, so a damaged value cannot ask
            // for a huge allocation. It counts 16-bit units, hence the doubling against the bytes
            // left.
            if (!in.ok() || units > MaxKeywordUnits || qint64(units) * 2 > in.remaining())
                return false;
            QString keyword;
            keyword.resize(qsizetype(units));
            for (uint32_t k = 0; k < units; ++k)
                keyword[qsizetype(k)] = QChar(in.u16());
            if (!in.ok())
                return false;
            // Add skips repeated texts, so Count() may end up lower than the count read from the
            // file.
            Keywords->Add(keyword);
        }
    }
    Thumbnail = std::make_unique<TSarvikBitmap>();
    // The file stores no thumbnail size. The bitmap is made at the fixed size and depth first, and
    // LoadPixels fills it, so changing either would break reading of existing items.
    if (!Thumbnail->Create(ItemThumbnailSize, ItemThumbnailSize, nullptr, 24))
        return false;
    return Thumbnail->LoadPixels(file, StorageModeZlib);
}

bool FileInfo::WriteCommon(QIODevice& file) const
{
    platform::BinaryWriter out(file);
    out.i32(InfoVersion);
    out.i32(Width);
    out.i32(Height);
    // A missing keyword list is written as a count of 0, which ReadCommon turns back into a null
    // list.
    out.u32(Keywords ? uint32_t(Keywords->Count()) : 0u);
    if (Keywords)
        for (const QString& keyword : Keywords->Texts) {
            out.u32(uint32_t(keyword.size()));
            out.utf16(keyword);
        }
    // A record without a thumbnail cannot be written, because the reader expects its pixel block
    // after the keywords. Failure here leaves a partly written stream for the caller to discard.
    if (!out.ok() || !Thumbnail)
        return false;
    return Thumbnail->SavePixels(file, StorageModeZlib);
}

QString FileInfo::plainSizeText(int unit, int dpi) const
{
    if (unit == 0)
        return QStringLiteral("%1 x %2").arg(Width).arg(Height);
    // Unit 2 is centimetres and other non-zero units are inches. At 150 dpi, 300 dots show as 2.00
    // inches or 5.08 cm. A dpi of 0 or less shows 0.00 instead of dividing by it.
    const double perDot = dpi > 0 ? (unit == 2 ? 2.54 : 1.0) / dpi : 0.0;
    return QString::asprintf("%.2f x %.2f", Width * perDot, Height * perDot);
}

bool FileInfo::newThumbnail()
{
    Thumbnail = std::make_unique<TSarvikBitmap>();
    if (!Thumbnail->Create(ItemThumbnailSize, ItemThumbnailSize, nullptr, 24))
        return false;
    // The white fill shows as the margin wherever the drawing does not cover the square.
    Thumbnail->FillRect(0xFFFFFF, 0, 0, ItemThumbnailSize, ItemThumbnailSize);
    return true;
}

bool BitmapInfo::ReadFromFile(QIODevice& file)
{
    if (!ReadCommon(file))
        return false;
    platform::BinaryReader in(file);
    // These fields follow the common part and must keep the order in which WriteToFile puts them.
    // The DPI is not among them; it comes from the container header.
    FileVersion = in.i32();
    BitsPerPixel = in.i32();
    ColorCount = in.i32();
    return in.ok();
}

bool BitmapInfo::WriteToFile(QIODevice& file)
{
    if (!WriteCommon(file))
        return false;
    platform::BinaryWriter out(file);
    out.i32(FileVersion);
    out.i32(BitsPerPixel);
    out.i32(ColorCount);
    return out.ok();
}

void BitmapInfo::MakeThumbnail(TDesignDocument& canvas, const TileRect& source)
{
    TUnionBitmap* image = canvas.Image();
    // newThumbnail runs first on purpose: with no image or an empty source the record still gets a
    // white thumbnail, and only a failed creation is a real failure.
    if (!newThumbnail() || !image || source.width() <= 0 || source.height() <= 0)
        return;
    // An empty target, from a source too thin to show, leaves the thumbnail white.
    const QRect target = thumbnailTarget(source.width(), source.height());
    if (target.isEmpty())
        return;
    image->StretchCopyToSarvik(*Thumbnail, target.x(), target.y(), target.width(), target.height(), source.left,
        source.top, source.width(), source.height(), gdi::SRCCOPY);
}

QString BitmapInfo::GetSizeText(int unit, int dpi) const
{
    // An 8-bit item of 12 colours reads "640 x 480 (12)", while any other depth ends in "(F)",
    // having no palette count to show.
    const QString colours = BitsPerPixel == 8 ? QStringLiteral(" (%1)").arg(ColorCount) : QStringLiteral(" (F)");
    return plainSizeText(unit, dpi) + colours;
}

bool VectorInfo::ReadFromFile(QIODevice& file)
{
    if (!ReadCommon(file))
        return false;
    platform::BinaryReader in(file);
    Extra = in.i32();
    return in.ok();
}

bool VectorInfo::WriteToFile(QIODevice& file)
{
    if (!WriteCommon(file))
        return false;
    platform::BinaryWriter out(file);
    out.i32(Extra);
    return out.ok();
}

void VectorInfo::MakeThumbnail(TDesignDocument& canvas, const TileRect& source)
{
    // Unlike the bitmap record, no check of the source rectangle is made here; it is passed on to
    // the drawing call as it is.
    if (newThumbnail())
        canvas.vectors().DrawObjectsToBitmap(*Thumbnail, DesignVersionCurrent, source);
}

QString VectorInfo::GetSizeText(int unit, int dpi) const
{
    return plainSizeText(unit, dpi);
}

// ---- whole items ------------------------------------------------------------------------

TileRect ItemSourceRect(TDesignDocument& canvas)
{
    TUnionBitmap* image = canvas.Image();
    if (!image)
        return TileRect {};
    const TileRect whole { 0, 0, image->Width, image->Height };
    const VQWorkArea* area = canvas.WorkArea;
    // A work area counts only once its mask has an allocated image. Otherwise the whole image is
    // the item.
    if (!area || !area->Mask || !area->Mask->KitHandle.allocated)
        return whole;
    // Clipped to the image, so the copying code never gets a rectangle reaching outside it. An
    // area wholly outside counts as none.
    const QRect bounds = area->Bounds.intersected(QRect(0, 0, image->Width, image->Height));
    if (bounds.isEmpty())
        return whole;
    // QRect's right and bottom are the last pixels inside, while TileRect's lie one past them. An
    // area at x 10, 20 wide, has right() 29 and so gives 30.
    return TileRect { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
}

void LibData::takeKeywords(FileInfo& record) const
{
    // Empty texts are skipped and the list is made on the first real one, so a record without
    // keywords keeps a null pointer.
    record.Keywords.reset();
    for (const QString& keyword : NewKeywords) {
        if (keyword.isEmpty())
            continue;
        if (!record.Keywords)
            record.Keywords = std::make_unique<LibraryTag>();
        record.Keywords->Add(keyword);
    }
}

TMessageCode LibData::SaveToFile(const QString& path)
{
    TAtomicFile file(path);
    if (!file.Open())
        return libraryLogged(ErrCreateFile, "LibData::SaveToFile", __LINE__);
    FileInfo* info = Info();
    platform::BinaryWriter out(file.Device());
    // Without a record a 0 kind goes into the temporary file, but the test below then cancels the
    // whole save, so it does not reach the target.
    out.i32(info ? info->Kind : 0);
    // The order of these calls is the file layout, and the first failure stops the rest.
    if (!info || !out.ok() || !info->WriteToFile(file.Device()) || !writeHeld(file.Device())) {
        file.Cancel();
        return libraryLogged(ErrWriteFile, "LibData::SaveToFile", __LINE__);
    }
    if (!file.Commit())
        return libraryLogged(ErrWriteFile, "LibData::SaveToFile", __LINE__);
    return 0;
}

// Writes the record and container at the stream's position; the caller has already written the
// kind. An 8-bit piece is copied and its palette reordered, while other depths go straight from
// the canvas image.
TMessageCode LibraryBitmapData::SaveToFile(QIODevice& file, TDesignDocument& canvas)
{
    constexpr const char* method = "LibraryBitmapData::SaveToFile";
    TUnionBitmap* image = canvas.Image();
    if (!image || !canvas.Palette)
        return libraryLogged(ErrWriteFile, method, __LINE__);
    const TileRect rect = ItemSourceRect(canvas);
    const bool eight = image->BitsPerPixel == 8;
    Header = containerHeaderFor(canvas, rect, image->BitsPerPixel);
    Record = std::make_unique<BitmapInfo>();
    Record->SetInfoVersion(1);
    Record->SetWidth(rect.width());
    Record->SetHeight(rect.height());
    Record->MakeThumbnail(canvas, rect);
    Record->SetFileVersion(DesignVersionCurrent);
    Record->SetBitsPerPixel(image->BitsPerPixel);
    Record->SetDPI(canvas.CanvasSize.DPI);
    takeKeywords(*Record);
    TSarvikBitmap tag;
    if (!Record->Thumbnail || !blankContainerTag(tag))
        return libraryLogged(ErrNoMemory, method, __LINE__);
    // On this path the rectangle picks the piece out of the full image. Image and Palette are not
    // filled, so writeHeld has nothing new to write from afterwards.
    if (!eight) {
        if (!Record->WriteToFile(file)
            || !SaveToSarvikFile(file, *canvas.Palette, Header, &rect, image, tag))
            return libraryLogged(ErrWriteFile, method, __LINE__);
        return 0;
    }
    // Palette and pixels are both copied because the reordering below changes them together; the
    // canvas keeps its own colour order.
    Palette = std::make_unique<TPalette>();
    Palette->Assign(*canvas.Palette);
    const std::array<RGBQUAD, 256> colours = designfile::PaletteQuads(*Palette);
    Image = copyPiece(*image, rect, colours.data());
    if (!Image)
        return libraryLogged(ErrNoMemory, method, __LINE__);
    if (const TMessageCode code = ArrangeBitmapPaletteByUsage(Image.get(), Palette.get()))
        return libraryLogged(code, method, __LINE__);
    // The count is known only after the reordering, so the record is written after it and not
    // before.
    Record->SetColorCount(Palette->GetUseColor());
    // No rectangle is passed, as Image is already cut to the piece; the canvas coordinates would
    // not fit it.
    if (!Record->WriteToFile(file) || !SaveToSarvikFile(file, *Palette, Header, nullptr, Image.get(), tag))
        return libraryLogged(ErrWriteFile, method, __LINE__);
    return 0;
}

bool LibraryBitmapData::writeHeld(QIODevice& file)
{
    TSarvikBitmap tag;
    // Needs a palette and an image in memory, as ReadFromFile or an 8-bit SaveToFile leaves them.
    if (!Palette || !Image || !blankContainerTag(tag))
        return false;
    return SaveToSarvikFile(file, *Palette, Header, nullptr, Image.get(), tag);
}

bool LibraryBitmapData::ReadFromFile(QIODevice& file)
{
    if (!Record)
        Record = std::make_unique<BitmapInfo>();
    if (!Record->ReadFromFile(file))
        return false;
    // The record and the container must tell of one piece; a container
    // that declares another size is refused before its image is made.
    if (!containerMatches(file, *Record))
        return false;
    Image = std::make_unique<TUnionBitmap>();
    Palette = std::make_unique<TPalette>();
    const uint8_t type = Record->BitsPerPixel == 8 ? 1 : 2;
    if (LoadFromSarvikFile(file, *Palette, Header, Image.get(), type, false) != 0)
        return false;
    // This repeats the size and depth check on the decoded image, because containerMatches lets
    // the older layout through without comparing anything.
    if (Image->Width != Record->Width || Image->Height != Record->Height
        || Image->BitsPerPixel != Record->BitsPerPixel)
        return false;
    // The record's own fields hold no resolution, so sizes in inches or centimetres depend on this
    // copy from the header.
    Record->SetDPI(Header.CanvasSize.DPI);
    return true;
}

TMessageCode LibraryVectorData::SaveToFile(QIODevice& file, TDesignDocument& canvas)
{
    constexpr const char* method = "LibraryVectorData::SaveToFile";
    // For a vector item the rectangle sets the recorded size and the part shown in the thumbnail;
    // it is not passed to WriteObjects.
    const TileRect rect = ItemSourceRect(canvas);
    Record = std::make_unique<VectorInfo>();
    Record->SetInfoVersion(1);
    Record->SetWidth(rect.width());
    Record->SetHeight(rect.height());
    Record->MakeThumbnail(canvas, rect);
    Record->SetExtra(VectorInfoExtra);
    takeKeywords(*Record);
    if (!Record->Thumbnail)
        return libraryLogged(ErrNoMemory, method, __LINE__);
    if (!Record->WriteToFile(file)
        || !canvas.vectors().WriteObjects(file, VectorFlagInArea, DesignVersionCurrent, nullptr))
        return libraryLogged(ErrWriteFile, method, __LINE__);
    return 0;
}

bool LibraryVectorData::writeHeld(QIODevice& file)
{
    return Objects.WriteObjects(file, VectorFlagInArea, DesignVersionCurrent, nullptr);
}

bool LibraryVectorData::ReadFromFile(QIODevice& file)
{
    if (!Record)
        Record = std::make_unique<VectorInfo>();
    // Assumed damaged until the end is reached, so that each early return reports it without a
    // line of its own.
    Damaged = true;
    if (!Record->ReadFromFile(file))
        return false;
    platform::BinaryReader in(file);
    const uint8_t hasObjects = in.u8();
    if (!in.ok())
        return false;
    // A zero byte means a sound item without objects. The result is false all the same, so callers
    // must look at Damaged to tell this from a broken file.
    if (hasObjects == 0) {
        Damaged = false;
        return false;
    }
    if (Objects.ReadObjects(file) != NoError)
        return false;
    Damaged = false;
    return true;
}

// ---- files ------------------------------------------------------------------------------

TMessageCode SaveCanvasItem(TDesignDocument& canvas, const QString& path, const QStringList& keywords, bool vector)
{
    TAtomicFile file(path);
    if (!file.Open())
        return libraryLogged(ErrCreateFile, "SaveCanvasItem", __LINE__);
    std::unique_ptr<LibData> item;
    if (vector)
        item = std::make_unique<LibraryVectorData>();
    else
        item = std::make_unique<LibraryBitmapData>();
    // The keywords must be set before SaveToFile, which moves them into the record through
    // takeKeywords.
    item->NewKeywords = keywords;
    platform::BinaryWriter out(file.Device());
    out.i32(vector ? ItemKindVector : ItemKindBitmap);
    TMessageCode code = out.ok() ? item->SaveToFile(file.Device(), canvas) : ErrWriteFile;
    // The commit happens only after every write succeeded. A failed commit ends in the same cancel
    // and log as a failed write.
    if (code == 0 && !file.Commit())
        code = ErrWriteFile;
    if (code != 0) {
        file.Cancel();
        return libraryLogged(code, "SaveCanvasItem", __LINE__);
    }
    return 0;
}

std::unique_ptr<FileInfo> LoadItemInfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    platform::BinaryReader in(file);
    const int32_t kind = in.i32();
    std::unique_ptr<FileInfo> info;
    if (!in.ok())
        return nullptr;
    if (kind == ItemKindBitmap)
        info = std::make_unique<BitmapInfo>();
    else if (kind == ItemKindVector)
        info = std::make_unique<VectorInfo>();
    else
        return nullptr;
    info->SetFileName(path);
    // Reading stops after the record, thumbnail included. The body is not looked at, so a result
    // here does not prove that the item can be loaded.
    if (!info->ReadFromFile(file))
        return nullptr;
    return info;
}

std::unique_ptr<LibData> LoadItemData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    platform::BinaryReader in(file);
    const int32_t kind = in.i32();
    if (!in.ok())
        return nullptr;
    if (kind == ItemKindBitmap) {
        auto item = std::make_unique<LibraryBitmapData>();
        if (!item->ReadFromFile(file))
            return nullptr;
        item->Record->SetFileName(path);
        return item;
    }
    if (kind == ItemKindVector) {
        auto item = std::make_unique<LibraryVectorData>();
        // The return value is left aside because an item without objects also gives false; Damaged
        // alone decides whether the item is refused.
        item->ReadFromFile(file);
        if (item->Damaged)
            return nullptr;
        item->Record->SetFileName(path);
        return item;
    }
    return nullptr;
}

std::unique_ptr<BitmapInfo> ReadRasterItemHead(QIODevice& file)
{
    platform::BinaryReader in(file);
    const int32_t kind = in.i32();
    if (!in.ok() || kind != ItemKindBitmap)
        return nullptr;
    auto record = std::make_unique<BitmapInfo>();
    // Accepts 8 and 24 bits only and compares the record with the container header without
    // decoding pixels. On success the stream stands at the container's first byte.
    if (!record->ReadFromFile(file) || (record->BitsPerPixel != 8 && record->BitsPerPixel != 24)
        || !containerMatches(file, *record))
        return nullptr;
    return record;
}

std::unique_ptr<TSarvikBitmap> LoadItemThumbnail(const QString& path)
{
    std::unique_ptr<FileInfo> info = LoadItemInfo(path);
    if (!info || !info->Thumbnail)
        return nullptr;
    // The loaded thumbnail belongs to info, which is destroyed on return, so the caller gets a
    // bitmap of its own.
    auto copy = std::make_unique<TSarvikBitmap>();
    if (!copy->Create(info->Thumbnail->Width, info->Thumbnail->Height, nullptr, 24)
        || !copy->CopyFrom(*info->Thumbnail, gdi::SRCCOPY))
        return nullptr;
    return copy;
}

TMessageCode MergeItemColors(TPalette& canvas, const TPalette& item, int itemUse)
{
    const int use = canvas.GetUseColor();
    // Tested before any entry is written, so a refused merge leaves the canvas palette as it was.
    // With 240 colours in use, an item of 10 still fits and one of 11 does not.
    if (itemUse < 0 || use + itemUse > MaxMergedUseColor)
        return ErrItemPaletteFull;
    // Colours count from 1, and the item's entry 0 is not copied. With 240 in use and an item of
    // 8, its entries 1 to 8 land at 241 to 248 and the count becomes 248. Equal colours are not
    // joined.
    for (int k = 1; k <= itemUse; ++k)
        canvas.SetColorData(use + k, item.GetColorData(k));
    canvas.SetUseColor(uint16_t(use + itemUse));
    return 0;
}

} // namespace LibraryData
