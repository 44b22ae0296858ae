// The thumbnails of the file manager's large view and preview.
//
// Design-family files carry their own 80 x 100 thumbnail; foreign images are
// decoded through the imaging kit, fitted into 80 x 100 with their
// proportions kept and kept as small
// hidden JPEG files in the user's cache folder, so the next listing reads
// those. Every thumbnail made, and the header word of every design file, is
// also kept in memory for the rest of the run, keyed by path, size and
// modification time: a changed file gets a new entry. An image whose decoded
// size reaches the limit is never decoded; it gets the placeholder.
#pragma once

#include "filemanager/FolderListing.h"

#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

namespace filemanager {

constexpr uint32_t StartThumbnailLimit = 25000000u;
constexpr uint32_t AllViewThumbnailLimit = 3525163520u;
constexpr uint32_t AfterAllViewThumbnailLimit = 50000000u;
// The limit in force, for the whole run.
extern uint32_t ThumbnailLimit;

constexpr int ThumbnailWidth = 80;
constexpr int ThumbnailHeight = 100;

// The artwork of the window, 80 x 100: a design of a newer version, an
// image above the limit, a design file that cannot be read.
const QImage& HigherVersionPicture();
const QImage& PlaceholderPicture();
const QImage& UnreadablePicture();

// Where a picture of width x height lies in the thumbnail: the largest
// rectangle of its proportions that fits, centred.
QRect FittedThumbnailRect(int32_t width, int32_t height);

struct ThumbnailResult {
    bool Listed = false;  // false: the file is left out of the large view
    bool Unreadable = false;  // a damaged design file, listed with UnreadablePicture
    QImage Image;  // 80 x 100, 8-bit with its colours or 24-bit
    bool HasHead = false;  // a design-family file: Head is its first four bytes
    uint32_t Head = 0;
    uint32_t Depth = 0;  // a readable design-family file: its thumbnail's depth (a stripe file's own word)
};

// Whether the type code is one of a design-family file, whose thumbnail is in
// the file itself.
bool IsDesignFamily(uint8_t type);

// The thumbnail of path, by the type code of its kind, under limit.
ThumbnailResult MakeThumbnail(const QString& path, uint8_t type, uint32_t limit);
ThumbnailResult MakeThumbnail(const QFileInfo& info, uint8_t type, uint32_t limit);
// The same for a file the caller has looked at already (no second look at the
// disk for its size and time).
ThumbnailResult MakeThumbnail(const FileFacts& facts, uint8_t type, uint32_t limit);

// The folder of the cached JPEG files: <cache>/lumora/thumbnails.
QString ThumbnailCacheFolder();
// The cache file of an image: hidden, named by the image's path, name, size
// and modification time.
QString ThumbnailCacheFile(const QString& path);

// How many images were decoded through the kit in this run, and the
// forgetting of the in-memory thumbnails (tests and benchmarks).
int ThumbnailDecodeCount();
void ForgetThumbnails();

} // namespace filemanager
