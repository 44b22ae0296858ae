#include "files/SarvikTag.h"

#include "colour/ColorRecordStream.h"
#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/SarvikFile.h"
#include "files/SearchFile.h"
#include "foundation/ErrorLog.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "platform/PositionalIO.h"
#include "platform/gdi/DeviceContext.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t White = 0xFFFFFF;

TMessageCode tagLogged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, QStringLiteral("File"), QString::fromLatin1(method), line);
    return code;
}

std::array<RGBQUAD, 256> sourceColours(LumoraBitmap& source)
{
    std::array<RGBQUAD, 256> colours {};
    source.GetPalette(0, 256, colours.data());
    return colours;
}

// Creates the tag 80 x 100 (8 bits with colours, else 24) filled white.
bool createTag(TSarvikBitmap& tag, bool eight, const RGBQUAD* colours)
{
    if (!tag.Create(TagWidth, TagHeight, eight ? colours : nullptr, eight ? 8 : 24))
        return false;
    tag.FillRect(White, 0, 0, TagWidth, TagHeight);
    return true;
}

bool validRegion(const LumoraBitmap& source, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return left >= 0 && top >= 0 && right <= source.Width && bottom <= source.Height && left < right && top < bottom;
}

// What every tag starts with: the tag made white at its depth (8 bits with
// the source's colours for mode 1 or an 8-bit source) and the region
// checked; modes other than 0 and 1 make no tag. Nothing more is
// to do unless `go`; `code` is then the result, not yet logged.
struct TagStart {
    bool go = false;
    TMessageCode code = 0;
    TagFit fit;
    std::array<RGBQUAD, 256> colours {};
};

TagStart startTag(TSarvikBitmap& tag, LumoraBitmap& source, int mode, int32_t left, int32_t top, int32_t right,
    int32_t bottom)
{
    TagStart start;
    if (mode != 0 && mode != 1)
        return start;
    const bool eight = mode == 1 || source.BitsPerPixel == 8;
    start.colours = sourceColours(source);
    if (!createTag(tag, eight, start.colours.data()))
        start.code = ErrNoMemory;
    else if (validRegion(source, left, top, right, bottom)) {
        start.go = true;
        start.fit = FitTag(right - left, bottom - top);
    }
    return start;
}

// Thumbnail pixel (x, y) takes source pixel (left + x / s, top + y / s).
void sampleInto(TSarvikBitmap& tag, TSarvikBitmap& source, const TagFit& fit, int32_t left, int32_t top)
{
    const int bytes = source.BitsPerPixel / 8;
    for (int32_t y = 0; y < fit.Height; ++y) {
        const int32_t sy = std::min(source.Height - 1, top + int32_t(std::floor(y / fit.Scale)));
        const uint8_t* in = source.KitHandle.row(sy);
        uint8_t* out = tag.KitHandle.row(y);
        for (int32_t x = 0; x < fit.Width; ++x) {
            const int32_t sx = std::min(source.Width - 1, left + int32_t(std::floor(x / fit.Scale)));
            std::copy_n(in + size_t(sx) * bytes, bytes, out + size_t(x) * bytes);
        }
    }
}

// Mode 1: every pixel of value 2 or more lands on the thumbnail pixel of its
// whole step; the last one in row order wins.
TMessageCode dropColours(TSarvikBitmap& tag, const std::function<const uint8_t*(int32_t)>& row, const TagFit& fit,
    int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t w = right - left, h = bottom - top;
    const int32_t rowStep = (h + fit.Height - 1) / fit.Height;
    const int32_t columnStep = (w + fit.Width - 1) / fit.Width;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* in = row(y);
        if (!in)
            return tagLogged(ErrNoMemory, "MakeSarvikTag", __LINE__);
        uint8_t* out = tag.KitHandle.row((y - top) / rowStep);
        for (int32_t x = left; x < right; ++x)
            if (in[x] >= 2)
                out[(x - left) / columnStep] = in[x];
    }
    return 0;
}

TMessageCode stretchFromUnion(TSarvikBitmap& tag, TUnionBitmap& source, const TagFit& fit, int32_t left,
    int32_t top, int32_t right, int32_t bottom)
{
    HDC dc = tag.GetDC();
    if (!dc)
        return tagLogged(0x40000011u, "MakeSarvikTag", __LINE__);
    dc->setStretchMode(gdi::COLORONCOLOR);
    const bool stretched = source.StretchPaint(dc, 0, 0, fit.Width, fit.Height, left, top, right - left,
        bottom - top, gdi::SRCCOPY);
    tag.ReleaseDC(dc);
    return stretched ? 0 : 0x40000011u;
}

} // namespace

TagFit FitTag(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    const double across = double(TagWidth) / width;
    const double down = double(TagHeight) / height;
    TagFit fit;
    fit.Scale = across > down ? down : across;
    fit.Width = std::clamp(int32_t(width * fit.Scale), 1, TagWidth);
    fit.Height = std::clamp(int32_t(height * fit.Scale), 1, TagHeight);
    return fit;
}

TMessageCode MakeSarvikTag(TSarvikBitmap& tag, TUnionBitmap& source, int32_t left, int32_t top, int32_t right,
    int32_t bottom)
{
    const bool eight = source.BitsPerPixel == 8;
    const TagStart start = startTag(tag, source, 0, left, top, right, bottom);
    if (!start.go)
        return start.code && !eight ? tagLogged(start.code, "MakeSarvikTag", __LINE__) : start.code;
    const TagFit& fit = start.fit;
    if (stretchFromUnion(tag, source, fit, left, top, right, bottom) == 0)
        return 0;
    // The stretched copy failed: sample the region row by row instead.
    TSarvikBitmap region;
    if (!region.Create(right - left, bottom - top, eight ? start.colours.data() : nullptr, source.BitsPerPixel)
        || !source.CopyToSarvik(region, 0, 0, left, top, right - left, bottom - top, gdi::SRCCOPY))
        return tagLogged(ErrNoMemory, "MakeSarvikTag", __LINE__);
    sampleInto(tag, region, fit, 0, 0);
    return 0;
}

TMessageCode MakeSarvikTag(TSarvikBitmap& tag, TSarvikBitmap& source, int mode, int32_t left, int32_t top,
    int32_t right, int32_t bottom)
{
    const TagStart start = startTag(tag, source, mode, left, top, right, bottom);
    if (!start.go)
        return start.code ? tagLogged(start.code, "MakeSarvikTag", __LINE__) : 0;
    const TagFit& fit = start.fit;
    if (mode == 1) {
        if (source.BitsPerPixel != 8)
            return 0;
        return dropColours(tag, [&](int32_t y) { return source.KitHandle.row(y); }, fit, left, top, right, bottom);
    }
    HDC target = tag.GetDC();
    HDC from = target ? source.GetRawDC() : nullptr;
    if (!target || !from) {
        if (target)
            tag.ReleaseDC(target);
        return tagLogged(0x40000011u, "MakeSarvikTag", __LINE__);
    }
    target->setStretchMode(gdi::COLORONCOLOR);
    const bool stretched = gdi::StretchBlt(*target, 0, 0, fit.Width, fit.Height, *from, left, top, right - left,
        bottom - top, gdi::SRCCOPY);
    source.ReleaseDC(from);
    tag.ReleaseDC(target);
    if (!stretched)
        sampleInto(tag, source, fit, left, top);
    return 0;
}

TMessageCode MakeSarvikTag(TSarvikBitmap& tag, TUnionBitmap& source, int mode, int32_t left, int32_t top,
    int32_t right, int32_t bottom)
{
    const TagStart start = startTag(tag, source, mode, left, top, right, bottom);
    if (!start.go)
        return start.code ? tagLogged(start.code, "MakeSarvikTag", __LINE__) : 0;
    const TagFit& fit = start.fit;
    if (mode == 0) {
        const TMessageCode code = stretchFromUnion(tag, source, fit, left, top, right, bottom);
        return code ? tagLogged(code, "MakeSarvikTag", __LINE__) : 0;
    }
    if (source.BitsPerPixel != 8)
        return 0;
    if (!source.BeginLineAccess())
        return tagLogged(ErrNoMemory, "MakeSarvikTag", __LINE__);
    const TMessageCode code
        = dropColours(tag, [&](int32_t y) -> const uint8_t* { return source.ReadLine(y); }, fit, left, top, right, bottom);
    source.EndLineAccess();
    return code;
}

// ---- reading thumbnails back ----------------------------------------------

namespace {

constexpr uint8_t MarkerVersioned = 0x54;

// The colours of a thumbnail, blue in the low byte as TPalette::GetRGBQuads
// gives them; the top byte is not looked at.
using TagColours = std::array<uint32_t, 256>;

constexpr uint32_t packedColour(int red, int green, int blue) { return uint32_t(blue | green << 8 | red << 16); }

TagColours colourCube()
{
    TagColours table {};
    table.fill(packedColour(255, 255, 255));
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table[size_t(1 + 36 * r + 6 * g + b)] = packedColour(51 * r, 51 * g, 51 * b);
    return table;
}

TagColours twoColours()
{
    TagColours table {};
    table[1] = packedColour(255, 255, 255);
    return table;
}

// Where the rows go: the list reader's QImage or the style reader's bitmap.
class TagTarget {
public:
    virtual ~TagTarget() = default;
    virtual bool make(bool eight, const TagColours& colours) = 0;
    virtual void setColours(const TagColours& colours) = 0;
    virtual uint8_t* row(int y) = 0;
};

class ImageTarget : public TagTarget {
public:
    explicit ImageTarget(QImage& image) : image_(image) {}
    bool make(bool eight, const TagColours& colours) override
    {
        image_ = QImage(TagWidth, TagHeight, eight ? QImage::Format_Indexed8 : QImage::Format_BGR888);
        if (image_.isNull())
            return false;
        if (eight)
            setColours(colours);
        bits_ = image_.bits();
        rowBytes_ = image_.bytesPerLine();
        return true;
    }
    void setColours(const TagColours& colours) override
    {
        // The designs of a folder often share one palette: a table equal to
        // the last one made is shared with it, not built and stored again.
        thread_local QList<QRgb> last;
        bool same = last.size() == 256;
        if (same) {
            const QRgb* known = std::as_const(last).constData();
            uint32_t differ = 0;
            for (size_t i = 0; i < 256; ++i)
                differ |= known[i] ^ (0xFF000000u | (colours[i] & 0xFFFFFFu));
            same = differ == 0;
        }
        if (!same) {
            QList<QRgb> table(256);
            QRgb* entry = table.data();
            for (size_t i = 0; i < 256; ++i)
                entry[i] = 0xFF000000u | (colours[i] & 0xFFFFFFu);  // qRgb of the entry
            last = table;
        }
        image_.setColorTable(last);
    }
    // The rows are filled right after make(), with nothing in between that
    // could share or reallocate the image.
    uint8_t* row(int y) override { return bits_ + qsizetype(y) * rowBytes_; }

private:
    QImage& image_;
    uint8_t* bits_ = nullptr;
    qsizetype rowBytes_ = 0;
};

class BitmapTarget : public TagTarget {
public:
    explicit BitmapTarget(TSarvikBitmap& bitmap) : bitmap_(bitmap) {}
    bool make(bool eight, const TagColours& colours) override
    {
        return bitmap_.Create(TagWidth, TagHeight, eight ? quads(colours).data() : nullptr, eight ? 8 : 24);
    }
    void setColours(const TagColours& colours) override { bitmap_.SetPalette(0, 256, quads(colours).data()); }
    uint8_t* row(int y) override { return bitmap_.KitHandle.row(y); }

private:
    static std::array<RGBQUAD, 256> quads(const TagColours& colours)
    {
        std::array<RGBQUAD, 256> table {};
        for (size_t i = 0; i < 256; ++i)
            table[i] = RGBQUAD { uint8_t(colours[i]), uint8_t(colours[i] >> 8), uint8_t(colours[i] >> 16), 0 };
        return table;
    }

    TSarvikBitmap& bitmap_;
};

bool readRows(platform::BinaryReader& in, TagTarget& target, int rowBytes, bool upsideDown)
{
    // Rows that lie one after the other in the target as in the file are
    // taken in one read.
    if (!upsideDown && target.row(1) == target.row(0) + rowBytes)
        return in.read(target.row(0), qint64(rowBytes) * TagHeight);
    for (int i = 0; i < TagHeight; ++i)
        if (!in.read(target.row(upsideDown ? TagHeight - 1 - i : i), rowBytes))
            return false;
    return true;
}

// What follows the header of a container file up to the thumbnail rows: the
// use colour, the palette and the thumbnail depth. Of the palette only the
// colours are kept: the thumbnail shows them and nothing else of it.
bool readTagPalette(platform::BinaryReader& in, const DesignFileHeader& header, uint8_t type,
    TagColours& colours, uint16_t& depth)
{
    const uint16_t useColor = in.u16();
    if (!in.ok() || useColor > 256)
        return false;
    if (!ReadPaletteStreamColours(colours, in, PaletteLayoutFor(header.Version, type)))
        return false;
    depth = in.u16();
    return in.ok();
}

TMessageCode readTagRows(platform::BinaryReader& in, TagTarget& target, const DesignFileHeader& header,
    const TagColours& colours, uint16_t depth)
{
    const bool eight = depth == 8;
    if (!target.make(eight, colours))
        return ErrNoMemory;
    return readRows(in, target, eight ? TagWidth : TagWidth * 3, header.Version <= 221) ? 0 : ErrReadFile;
}

// A palette is many small fields, and a folder listing reads thousands of
// them: the start of the file (header, palette and, as a rule, the rows) is
// read in one go and parsed from memory, then any rows still missing. A
// palette with long colour names may reach past what was read: then it is
// read from the file.
constexpr qint64 TagReadAhead = 32 * 1024;

TMessageCode readContainerTag(QIODevice& file, QByteArray& ahead, qint64 start, TagTarget& target,
    const DesignFileHeader& header, uint8_t type)
{
    TagColours colours {};
    uint16_t depth = 0;
    platform::BinaryReader fromMemory(ahead.constData(), ahead.size());
    if (!fromMemory.seek(start) || !readTagPalette(fromMemory, header, type, colours, depth)) {
        if (ahead.size() < TagReadAhead || !file.seek(start))
            return ErrReadFile;
        platform::BinaryReader fromFile(file);
        if (!readTagPalette(fromFile, header, type, colours, depth))
            return ErrReadFile;
        return readTagRows(fromFile, target, header, colours, depth);
    }
    const qint64 rowsAt = fromMemory.pos();
    const qint64 rowBytes = qint64(depth == 8 ? TagWidth : TagWidth * 3) * TagHeight;
    const qint64 missing = rowsAt + rowBytes - ahead.size();
    if (missing > 0 && ahead.size() == TagReadAhead && file.seek(ahead.size()))
        ahead.append(file.read(missing));
    platform::BinaryReader rows(ahead.constData(), ahead.size());
    rows.seek(rowsAt);
    return readTagRows(rows, target, header, colours, depth);
}

TMessageCode readTag(QIODevice& file, TagTarget& target, uint8_t type, uint32_t* head, bool styleColours)
{
    if (file.pos() != 0 && !file.seek(0))
        return ErrReadFile;
    QByteArray ahead = file.read(TagReadAhead);
    DesignFileHeader header;
    {
        QBuffer start(&ahead);
        if (!start.open(QIODevice::ReadOnly) || !header.Read(start))
            return ErrReadFile;
        if (header.IsContainer()) {
            if (head)
                *head = header.Head();
            if (header.Version > GetMaxFileVersion(type))
                return InfoNewerFileVersion;
            return readContainerTag(file, ahead, start.pos(), target, header, type);
        }
    }
    if (head)
        *head = header.Head();
    platform::BinaryReader in(file);
    if (!file.seek(4))
        return ErrReadFile;
    if (header.Magic1 == MarkerVersioned && header.Version >= 200) {
        if (!target.make(true, twoColours()) || !readRows(in, target, TagWidth, true))
            return ErrReadFile;
        TPalette palette;
        if (!in.skip(2) || !palette.ReadFromStream(file, ColorRecordMode0))
            return ErrReadFile;
        TagColours colours {};
        palette.GetRGBQuads(colours.data(), 256);
        target.setColours(colours);
        return 0;
    }
    const TagColours colours = styleColours ? twoColours() : colourCube();
    if (!target.make(true, colours))
        return ErrNoMemory;
    return readRows(in, target, TagWidth, false) ? 0 : ErrReadFile;
}

// What a container file with a palette of plain mode-2 records (no names,
// no additional data) and an 8-bit thumbnail holds up to the end of its
// thumbnail rows: the most common case is read whole in one go.
constexpr qint64 PlainTagBytes = DesignFileHeader::Size + 2 + 8 + 256 * 53 + 2 + TagWidth * TagHeight;

// The thumbnail of a file of known size, from one read of its first bytes
// and, for rows past them, one more read. The general reader above gives the
// same answer, as any palette or row it takes from a prefix of the file it
// takes the same from the whole file. Nothing when the bytes read do not
// settle it (an older layout, a palette reaching past them, a file changed
// since its size was taken): then the general reader decides.
//
// The rows of the common layout (plain mode-2 palette, 8 bits, upright) are
// read straight into the image; for any other layout they join the bytes
// before them and everything is taken from there.
std::optional<TMessageCode> readTagAt(int fd, int64_t size, QImage& image, uint8_t type, uint32_t* head)
{
    constexpr qint64 plainRowsAt = PlainTagBytes - TagWidth * TagHeight;
    constexpr qint64 plainRowBytes = TagWidth * TagHeight;
    if (size < DesignFileHeader::Size)
        return std::nullopt;
    QImage rowsImage(TagWidth, TagHeight, QImage::Format_Indexed8);
    if (rowsImage.isNull() || rowsImage.bytesPerLine() != TagWidth)
        return std::nullopt;
    // A listing reads thousands of these in a row: the bytes go to one
    // buffer kept for the thread rather than a new one each time.
    thread_local std::vector<char> ahead;
    ahead.resize(size_t(std::min(qint64(size), plainRowsAt)));
    const qint64 rowsRead = std::clamp(qint64(size) - plainRowsAt, qint64(0), plainRowBytes);
    if (!platform::readFullyAt(fd, ahead.data(), ahead.size(), rowsImage.bits(), size_t(rowsRead), 0))
        return std::nullopt;
    DesignFileHeader header;
    TagColours colours {};
    uint16_t depth = 0;
    {
        platform::BinaryReader fromMemory(ahead.data(), qint64(ahead.size()));
        if (!header.Read(fromMemory) || !header.IsContainer())
            return std::nullopt;
        if (head)
            *head = header.Head();
        if (header.Version > GetMaxFileVersion(type))
            return InfoNewerFileVersion;
        if (rowsRead == plainRowBytes && header.Version > 221
            && readTagPalette(fromMemory, header, type, colours, depth) && depth == 8
            && fromMemory.pos() == plainRowsAt) {
            image = std::move(rowsImage);
            ImageTarget(image).setColours(colours);
            return 0;
        }
    }
    ahead.insert(ahead.end(), rowsImage.constBits(), rowsImage.constBits() + rowsRead);
    platform::BinaryReader fromMemory(ahead.data(), qint64(ahead.size()));
    fromMemory.seek(DesignFileHeader::Size);
    if (!readTagPalette(fromMemory, header, type, colours, depth))
        return std::nullopt;
    const qint64 rowsAt = fromMemory.pos();
    const qint64 rowBytes = qint64(depth == 8 ? TagWidth : TagWidth * 3) * TagHeight;
    const qint64 had = qint64(ahead.size());
    const qint64 missing = rowsAt + rowBytes - had;
    if (missing > 0) {
        if (rowsAt + rowBytes > size)
            return std::nullopt;
        ahead.resize(size_t(had + missing));
        if (!platform::readFullyAt(fd, ahead.data() + had, size_t(missing), had))
            return std::nullopt;
    }
    platform::BinaryReader rows(ahead.data(), qint64(ahead.size()));
    rows.seek(rowsAt);
    ImageTarget target(image);
    return readTagRows(rows, target, header, colours, depth);
}

} // namespace

TMessageCode LoadFromSarvikTag(const QString& path, int64_t size, TFileInfor& entry, uint8_t type, uint32_t* head)
{
    if (!entry.Thumbnail)
        entry.Thumbnail = std::make_unique<QImage>();
    {
        const platform::ReadOnlyDescriptor file(QFile::encodeName(path).constData());
        if (!file.isOpen())
            return ErrOpenFile;
        if (const std::optional<TMessageCode> code = readTagAt(file.fd(), size, *entry.Thumbnail, type, head)) {
            if (*code && *code != InfoNewerFileVersion)
                tagLogged(*code, "LoadFromSarvikTag", __LINE__);
            return *code;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    return LoadFromSarvikTag(file, entry, type, head);
}

TMessageCode LoadFromSarvikTag(QIODevice& file, TFileInfor& entry, uint8_t type, uint32_t* head)
{
    if (!entry.Thumbnail)
        entry.Thumbnail = std::make_unique<QImage>();
    ImageTarget target(*entry.Thumbnail);
    const TMessageCode code = readTag(file, target, type, head, false);
    if (code && code != InfoNewerFileVersion)
        tagLogged(code, "LoadFromSarvikTag", __LINE__);
    return code;
}

bool LoadFromSarvikStyleTag(QIODevice& file, TFileInfor& entry, uint8_t type, uint32_t* head)
{
    if (!entry.Bitmap)
        entry.Bitmap = std::make_unique<TSarvikBitmap>();
    BitmapTarget target(*entry.Bitmap);
    const TMessageCode code = readTag(file, target, type, head, true);
    if (code && code != InfoNewerFileVersion)
        tagLogged(code, "LoadFromSarvikStyleTag", __LINE__);
    return code != 0;
}

TMessageCode ReadTagDepth(const QString& path, uint8_t type, uint16_t& depth)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    platform::BinaryReader in(file);
    DesignFileHeader header;
    if (!header.Read(in) || !header.IsContainer())
        return ErrReadFile;
    if (header.Version > GetMaxFileVersion(type))
        return InfoNewerFileVersion;
    TagColours colours {};
    return readTagPalette(in, header, type, colours, depth) ? 0 : ErrReadFile;
}

bool IsVersionedOldHead(uint32_t head)
{
    const DesignFileHeader probe = [&] {
        DesignFileHeader h;
        h.Magic0 = uint8_t(head);
        h.Magic1 = uint8_t(head >> 8);
        h.Version = uint16_t(head >> 16);
        return h;
    }();
    return !probe.IsContainer() && probe.Magic1 == MarkerVersioned && probe.Version >= 200;
}
