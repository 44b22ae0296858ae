/*
 * Reads a pattern fill from the SVG tree and gives it to vector objects. The record supplies
 * angle, offsets, scales and tile size; the pattern element supplies the id and the image
 * references. LoadImage needs those references, so ReadPattern comes before it, and ApplyPattern
 * needs the loaded picture. Each object gets a tile of its own, so one pattern can fill several
 * objects.
 */
#include "vectorio/SvgPattern.h"

#include "imaging/SarvikBitmap.h"
#include "platform/kit/KitFile.h"
#include "vectorio/Base64.h"
#include "vectorio/SvgNumbers.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString EmbeddedPrefix = QStringLiteral("data:image/jpeg;base64,");

double readSize(const QString& text)
{
    double v = 0;
    if (TryParseReal(text, v))
        return v;
    // Takes the last two characters for a unit: "64px" is read as 64. What still is no number
    // throws.
    return ParseReal(QStringView(text).chopped(std::min<qsizetype>(2, text.size())));
}

} // namespace

SVGPattern::SVGPattern() : SVGElement(0) {}
// Defined here because the header only declares TSarvikBitmap, and destroying the Image pointer
// needs the full type.
SVGPattern::~SVGPattern() = default;

// The first field is read only to step over it; seven integers follow in the order of the list.
// The first one that does not convert ends the reading, and the members from there on keep their
// values.
void SVGPattern::ParsePatternRecord(const QString& record)
{
    QString field;
    qsizetype at = ReadField(record, field, false, 0);
    for (int32_t* member : { &PatternAngle, &OffsetX, &OffsetY, &ScaleX, &ScaleY, &TileWidth, &TileHeight }) {
        at = ReadField(record, field, false, at);
        if (!TryParseInt(field, *member))
            return;
    }
}

bool SVGPattern::ReadPattern(const TSvgNode& pattern)
{
    if (const QString* id = pattern.Attribute(QStringLiteral("id")))
        Id = *id;
    // The id is already stored when this refuses the element.
    if (pattern.Children.size() != 1)
        return false;
    for (const auto& [name, value] : pattern.Children.front()->Attributes) {
        if (name == u"width")
            Width = readSize(value);
        else if (name == u"height")
            Height = readSize(value);
        else if (name == u"xlink:href")
            Href = value;
        else if (name == u"xlink:sourcehref")
            SourceHref = value;
    }
    return true;
}

bool SVGPattern::LoadImage(const QString& folder)
{
    if (!SourceHref.startsWith(EmbeddedPrefix))
        return loadImageFile(folder);
    QByteArray text = SourceHref.mid(EmbeddedPrefix.size()).toLatin1();
    text.replace('\n', QByteArray());
    // The decoded size, padding left out: a picture of the limit itself,
    // as the writer takes it, is read back.
    const qsizetype padding = text.endsWith("==") ? 2 : text.endsWith('=') ? 1 : 0;
    // Checked before decoding. A picture of exactly 1048576 bytes takes 1398104 characters with
    // two of padding: 1398104 / 4 * 3 - 2 is 1048576, which still passes.
    if (text.size() / 4 * 3 - padding > SvgMaxEmbeddedJpeg)
        return false;
    const QByteArray jpeg = Base64Decode(text);
    kit::KitBitmap decoded;
    auto image = std::make_unique<TSarvikBitmap>();
    if (kit::DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size()), decoded) != kit::Success
        || decoded.bitsPerPixel != 24 || !image->Create(decoded.width, decoded.height, nullptr, 24)
        || !image->PutRows(decoded.pixels.data(), decoded.bytesPerLine, false))
        return false;
    // Image changes only once every step has succeeded.
    Image = std::move(image);
    return true;
}

bool SVGPattern::loadImageFile(const QString& folder)
{
    if (Href.size() < 4)
        return false;
    // The last four characters are taken for the extension: "wood.jpg" looks for "wood_s.jpg".
    const QString name = Href.chopped(4) + QStringLiteral("_s.jpg");
    if (QDir::isAbsolutePath(name) || name.contains(u'\\') || name.contains(u':'))
        return false;
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(root + u'/' + name);
    // Cleaning has resolved any "..", and the slash keeps out sibling folders: with root /a/b,
    // "../bc/x_s.jpg" becomes /a/bc/x_s.jpg, which starts with /a/b but not with /a/b/.
    if (!path.startsWith(root + u'/'))
        return false;
    auto image = std::make_unique<TSarvikBitmap>();
    if (image->LoadFromFile(path) != kit::Success || !HasPixels(*image))
        return false;
    image->SetBitsPerPixel(24);
    if (image->BitsPerPixel != 24)
        return false;
    Image = std::move(image);
    return true;
}

bool ApplyPattern(TVecData& object, const QString& patternId, const std::vector<std::unique_ptr<SVGPattern>>& patterns)
{
    for (const auto& pattern : patterns) {
        if (pattern->Id != patternId)
            continue;
        TSarvikBitmap* image = pattern->Image.get();
        // The first pattern of the id decides: without a picture, later ones of the same id are
        // not tried.
        if (!image || !HasPixels(*image))
            return false;
        // The record's tile size, within the picture: a record cannot ask
        // for more pixels than its picture holds.
        const auto within = [](int32_t size, int32_t limit) { return size > 0 ? std::min(size, limit) : limit; };
        auto tile = std::make_unique<TSarvikBitmap>();
        if (!tile->Create(within(pattern->TileWidth, image->Width), within(pattern->TileHeight, image->Height), nullptr, 24)
            || !tile->CopyFrom(*image, gdi::SRCCOPY))
            return false;
        // The object is changed only from here on, after the tile is complete, so a false result
        // leaves its fill as it was.
        object.PatternAngle = pattern->PatternAngle;
        object.PatternOffsetX = pattern->OffsetX;
        object.PatternOffsetY = pattern->OffsetY;
        object.PatternScaleX = pattern->ScaleX;
        object.PatternScaleY = pattern->ScaleY;
        object.PatternTile = std::move(tile);
        object.HasPattern = 1;
        // The pictures the fill is painted with are made when first painted.
        object.PatternImage.reset();
        object.PatternMask.reset();
        return true;
    }
    return false;
}
