// What the fabric window's Pattern page lists of a folder, without a window:
// every file of the chosen type with its 80 x 100 thumbnail, its size and
// its last-write time. A design file shows the thumbnail it stores and is
// never decoded; a picture is decoded and scaled down. A file whose
// thumbnail cannot be had is left out.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TUnionBitmap;

constexpr int PatternTagWidth = 80;
constexpr int PatternTagHeight = 100;

struct TPatternFile {
    QString Name;
    QImage Tag;  // PatternTagWidth x PatternTagHeight
    int64_t Size = 0;  // bytes
    int64_t ModifiedSeconds = -1;  // since the epoch; -1 when it cannot be read
};

// An 80 x 100 thumbnail of B,G,R rows, scaled into its top-left corner on
// white.
QImage PatternThumbnail(const uint8_t* rows, int32_t stride, int32_t width, int32_t height);
// The picture's B,G,R rows at 24 bits (converted in place); false without
// memory.
bool PictureRows(TUnionBitmap& image, std::vector<uint8_t>& rows, int32_t& stride);
// One file of the folder; false when it cannot be listed.
bool ReadPatternFile(const QString& folder, const QString& name, TPatternFile& out);
// The folder's files matching mask ("*.vaz"), by name; progress gets the
// share done in percent before each file.
std::vector<TPatternFile> ListPatternFiles(
    const QString& folder, const QString& mask, const std::function<void(int)>& progress = {});

// The size column: kilobytes of 1024 bytes, up to 15 significant digits,
// "KB" after ("1.5KB").
QString PatternSizeText(int64_t bytes);
// The date column in local time, "2011-2-3  9:5"; empty when unknown.
QString PatternDateText(int64_t modifiedSeconds);
