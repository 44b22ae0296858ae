/*
 * Makes the 80 x 100 picture of one file for the large view. The MakeThumbnail overloads all end
 * in the one taking FileFacts, which asks the in-memory table first and then picks a way by type
 * code: a white page, the thumbnail inside a design file, or a decoded image backed by JPEG files
 * on disk. What comes back listed is kept in the table, except a placeholder, which depends on the
 * limit. The table and the decode counter are plain process-wide state without a lock, so calls
 * belong on one thread.
 */
#include "filemanager/FileManagerThumbnails.h"

#include "files/FileType.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "foundation/MessageCode.h"
#include "platform/UserFolders.h"
#include "platform/kit/KitFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

namespace filemanager {

// MakeThumbnail does not read this variable; the limit in force has to be passed in as its
// argument.
uint32_t ThumbnailLimit = StartThumbnailLimit;

namespace {

// Raised just before the kit loads an image, so failed loads count too, while hits in memory or in
// the disk cache do not.
int decodeCount = 0;


// Keyed by path, size and modification time, so a changed file gets a new
// entry. Built from one stat: a listing from memory costs no more system
// calls than the listing of names, sizes and times.
struct MemoryKey {
    QString Path;
    int64_t Size = 0;
    int64_t Seconds = 0;
    int64_t Nanoseconds = 0;
    bool operator==(const MemoryKey&) const = default;
};
// Has to hash the same fields that operator== compares: a field added to one belongs in the other
// as well.
size_t qHash(const MemoryKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Path, key.Size, key.Seconds, key.Nanoseconds);
}

struct MemoryEntry {
    ThumbnailResult Result;
};
QHash<MemoryKey, MemoryEntry>& memory()
{
    static QHash<MemoryKey, MemoryEntry> entries;
    return entries;
}

QImage whiteThumbnail()
{
    // fitToThumbnail writes three bytes a pixel, red first, straight into this image, so the
    // format must stay RGB888.
    QImage image(ThumbnailWidth, ThumbnailHeight, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

enum class Picture { Newer, TooLarge, Unreadable };

QImage drawnPicture(Picture kind)
{
    QImage image = whiteThumbnail();
    QPainter painter(&image);
    painter.setPen(QPen(QColor(128, 128, 128), 2));
    painter.drawRect(8, 14, 64, 72);
    if (kind == Picture::Unreadable) {
        // a page with a torn corner and a red cross: a file that cannot be read
        painter.setBrush(QColor(230, 230, 230));
        const QPoint tear[] = { { 50, 14 }, { 72, 14 }, { 72, 36 } };
        painter.drawPolygon(tear, 3);
        painter.setPen(QPen(QColor(200, 40, 40), 5));
        painter.drawLine(24, 34, 56, 66);
        painter.drawLine(56, 34, 24, 66);
    } else if (kind == Picture::Newer) {
        // an arrow pointing up: a file of a later version
        painter.setBrush(QColor(60, 110, 200));
        const QPoint arrow[] = { { 40, 24 }, { 58, 46 }, { 47, 46 }, { 47, 74 }, { 33, 74 }, { 33, 46 }, { 22, 46 } };
        painter.drawPolygon(arrow, 7);
    } else {
        // a landscape crossed out: a picture too large to decode here
        painter.setBrush(QColor(160, 200, 160));
        const QPoint hills[] = { { 12, 80 }, { 32, 48 }, { 46, 66 }, { 56, 56 }, { 68, 80 } };
        painter.drawPolygon(hills, 5);
        painter.setPen(QPen(QColor(200, 40, 40), 3));
        painter.drawLine(12, 18, 68, 82);
    }
    return image;
}

// Nearest sampling from the whole bitmap into the largest rectangle of its
// proportions that fits 80 x 100, centred on white, row by row: a landscape
// picture stays landscape.
QImage fitToThumbnail(const kit::KitBitmap& bitmap)
{
    QImage image = whiteThumbnail();
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.bitsPerPixel != 24)
        return image;
    const QRect area = FittedThumbnailRect(bitmap.width, bitmap.height);
    std::vector<int32_t> column(size_t(area.width()));
    for (int x = 0; x < area.width(); ++x)
        column[size_t(x)] = int32_t(int64_t(x) * bitmap.width / area.width());
    for (int y = 0; y < area.height(); ++y) {
        const uint8_t* source = bitmap.row(int32_t(int64_t(y) * bitmap.height / area.height()));
        // Skips the white margin left of the picture, three bytes a pixel.
        uint8_t* target = image.scanLine(area.top() + y) + 3 * area.left();
        for (int x = 0; x < area.width(); ++x) {
            const uint8_t* bgr = source + 3 * size_t(column[size_t(x)]);
            // The bitmap holds blue first and the thumbnail red first, so the bytes change places.
            target[3 * x] = bgr[2];
            target[3 * x + 1] = bgr[1];
            target[3 * x + 2] = bgr[0];
        }
    }
    return image;
}

// A file of a newer version still counts as read: it keeps its head word, gets the arrow picture
// and leaves Depth at 0. Both unreadable cases return early, so HasHead stays false for them.
ThumbnailResult designThumbnail(const FileFacts& facts, uint8_t type)
{
    ThumbnailResult result;
    TFileInfor entry;
    uint32_t head = 0;
    const TMessageCode code = LoadFromSarvikTag(facts.Path, facts.Size, entry, type, &head);
    if (code == InfoNewerFileVersion) {
        result.Image = HigherVersionPicture();
    } else if (code != NoError || !entry.Thumbnail || entry.Thumbnail->isNull()) {
        result.Listed = true;
        result.Unreadable = true;
        result.Image = UnreadablePicture();
        return result;
    } else {
        result.Image = std::move(*entry.Thumbnail);  // 8-bit with its colours, or 24-bit
        result.Depth = result.Image.format() == QImage::Format_Indexed8 ? 8 : 24;
        // A stripe file tells the depth its own word gives.
        uint16_t depth = 0;
        if (type == ftStp) {
            if (ReadTagDepth(facts.Path, type, depth) != NoError) {
                result.Listed = true;
                result.Unreadable = true;
                result.Image = UnreadablePicture();
                return result;
            }
            result.Depth = depth;
        }
    }
    result.Listed = true;
    result.HasHead = true;
    result.Head = head;
    return result;
}

// Bytes of the image at 24 bits a pixel, each row padded to a multiple of four: 101 pixels are
// 2424 bits, which gives 76 words or 304 bytes. The sum is done in 64 bits, as large images would
// overflow 32. A negative height turns into a huge number and so, with a positive width, reaches
// the limit.
uint64_t decodedSize(const kit::FileInfo& info)
{
    const uint64_t rowBytes = (uint64_t(uint32_t(info.width)) * 24 + 31) / 32 * 4;
    return rowBytes * uint64_t(uint32_t(info.height));
}

// Failing here costs only a new decode in a later run, so errors are dropped. QSaveFile puts the
// file in place on commit alone; a reader never meets a half-written JPEG.
void writeCacheFile(const QImage& thumbnail, const QString& cacheFile)
{
    if (!QDir().mkpath(QFileInfo(cacheFile).absolutePath()))
        return;
    QSaveFile out(cacheFile);
    if (!out.open(QIODevice::WriteOnly))
        return;
    QImage stamped = thumbnail;
    stamped.setDotsPerMeterX(6299);  // 160 dpi
    stamped.setDotsPerMeterY(6299);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(50);
    if (writer.write(stamped))
        out.commit();
    else
        out.cancelWriting();
}

// Goes from cheap to dear: image header, limit, cached JPEG, full decode. The limit comes before
// the cache, so an image above it shows the placeholder even if a JPEG of it exists. When the kit
// fails, the result stays unlisted.
ThumbnailResult imageThumbnail(const QString& path, uint32_t limit, bool& cacheable)
{
    ThumbnailResult result;
    kit::FileInfo info;
    if (kit::GetFileInfo(path, info) != kit::Success)
        return result;
    if (decodedSize(info) >= limit) {
        cacheable = false;  // the limit may be raised later in the run
        result.Listed = true;
        result.Image = PlaceholderPicture();
        return result;
    }
    const QString cacheFile = ThumbnailCacheFile(path);
    QImageReader cached(cacheFile, "jpeg");
    // Asks for the size before decoding the pixels. A missing or damaged file, or one of another
    // size, fails the test and the image is decoded afresh.
    if (cached.size() == QSize(ThumbnailWidth, ThumbnailHeight)) {
        const QImage image = cached.read();
        if (!image.isNull()) {
            result.Listed = true;
            // Brings the JPEG reader's own format back to the 24-bit one a fresh decode gives.
            result.Image = image.convertToFormat(QImage::Format_RGB888);
            return result;
        }
    }
    kit::KitBitmap bitmap;
    ++decodeCount;
    if (kit::LoadFile(path, bitmap, 24, &info) != kit::Success)
        return result;
    result.Listed = true;
    result.Image = fitToThumbnail(bitmap);
    writeCacheFile(result.Image, cacheFile);
    return result;
}

} // namespace

const QImage& HigherVersionPicture()
{
    static const QImage picture = drawnPicture(Picture::Newer);
    return picture;
}

const QImage& PlaceholderPicture()
{
    static const QImage picture = drawnPicture(Picture::TooLarge);
    return picture;
}

const QImage& UnreadablePicture()
{
    static const QImage picture = drawnPicture(Picture::Unreadable);
    return picture;
}

// Compares the proportions by cross-multiplying, then rounds the shorter side to the nearest
// pixel. For 400 x 200, 40000 >= 16000 keeps the width at 80, the height becomes 16200 / 400 = 40,
// and the rectangle starts at (0, 30). The lower bound of 1 keeps very long pictures visible:
// 10000 x 10 would otherwise get height 0.
QRect FittedThumbnailRect(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return {};
    // width / height against 80 / 100, in integers
    int w = ThumbnailWidth, h = ThumbnailHeight;
    if (int64_t(width) * ThumbnailHeight >= int64_t(height) * ThumbnailWidth)
        h = int(std::max<int64_t>(1, (int64_t(height) * ThumbnailWidth + width / 2) / width));
    else
        w = int(std::max<int64_t>(1, (int64_t(width) * ThumbnailHeight + height / 2) / height));
    return QRect((ThumbnailWidth - w) / 2, (ThumbnailHeight - h) / 2, w, h);
}

// The ranges rest on the numeric order of the type codes: a code placed between ftVaz and ftVst,
// or between ftCmb and ftMcw, joins the family.
bool IsDesignFamily(uint8_t type)
{
    return (type >= ftVaz && type <= ftVst) || type == ftPil || type == ftVazOlder || type == ftTfcOlder
        || type == ftVaz240 || type == ftTfc240 || (type >= ftCmb && type <= ftMcw);
}

ThumbnailResult MakeThumbnail(const QString& path, uint8_t type, uint32_t limit)
{
    FileFacts facts;
    // The absolute path makes relative and absolute spellings share one table entry. The return
    // value is not needed, as a failed look leaves IsFile false.
    StatFile(QFileInfo(path).absoluteFilePath(), facts);
    return MakeThumbnail(facts, type, limit);
}

ThumbnailResult MakeThumbnail(const QFileInfo& info, uint8_t type, uint32_t limit)
{
    FileFacts facts;
    StatFile(info.absoluteFilePath(), facts);
    return MakeThumbnail(facts, type, limit);
}

// A hit in memory is returned whatever type and limit are passed, since neither is part of the
// key.
ThumbnailResult MakeThumbnail(const FileFacts& facts, uint8_t type, uint32_t limit)
{
    if (!facts.IsFile)
        return {};
    const QString& path = facts.Path;
    const MemoryKey key { path, facts.Size, facts.ModifiedSeconds, facts.ModifiedNanoseconds };
    // One look-up: a new key gets an empty entry (kept entries are always
    // listed), filled below or removed again.
    MemoryEntry& entry = memory()[key];
    if (entry.Result.Listed)
        return entry.Result;
    ThumbnailResult result;
    bool cacheable = true;
    // Only tests that the file can be opened; its drawing is not read and the page stays white.
    if (type == ftDxf || type == ftSvg) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            result.Listed = true;
            result.Image = whiteThumbnail();
        }
    } else if (IsDesignFamily(type)) {
        result = designThumbnail(facts, type);
    } else {
        result = imageThumbnail(path, limit, cacheable);
    }
    // Placeholders and unlisted files are not kept, so a raised limit or a file that has become
    // readable takes effect on the next call. After the removal the entry reference is dead, hence
    // the return of the local result.
    if (result.Listed && cacheable)
        entry.Result = result;
    else
        memory().remove(key);
    return result;
}

QString ThumbnailCacheFolder() { return platform::cacheFolder() + QStringLiteral("/lumora/thumbnails"); }

// The folder goes in as 16 hex digits of its hash, which keeps files of the same name in different
// folders apart. A rose.bmp of 4608 bytes changed at second 1300000000 ends in
// "-rose.bmp1300000000-4608-fit.jpg".
QString ThumbnailCacheFile(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray folderHash
        = QCryptographicHash::hash(QFile::encodeName(info.absolutePath()), QCryptographicHash::Sha1).toHex().left(16);
    return ThumbnailCacheFolder() + QLatin1String("/.") + QString::fromLatin1(folderHash) + QLatin1Char('-')
        + info.fileName() + QString::number(info.lastModified().toSecsSinceEpoch()) + QLatin1Char('-')
        + QString::number(info.size()) + QLatin1String("-fit.jpg");
}

int ThumbnailDecodeCount() { return decodeCount; }

// Clears the memory only. The JPEG files and the decode count stay, so the next request for an
// image can still be met from disk without a decode.
void ForgetThumbnails() { memory().clear(); }

} // namespace filemanager
