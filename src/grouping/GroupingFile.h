// The grouping file (".ngf"): the workspace's unedited design, working image
// and halftone source as tiled zlib streams, then its last grouping colours
// and the colours found in the image. Little-endian, no padding:
//   u32 version (130), i32 width, i32 height,
//   three image streams (TUnionBitmap::SaveToStream, tiled, block mode 2),
//   u32 n, n x u32 colours, u32 m, m x u32 colours (0x00BBGGRR).
#pragma once

#include "foundation/MessageCode.h"
#include "grouping/ColorGrouping.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class TUnionBitmap;

constexpr uint32_t GroupingFileVersion = 130;
// The reader's bounds on the two lists; the grouping colours are bounded by
// the grouping list's own room (MaxGroupingColors).
constexpr uint32_t GroupingFileMaxImageColors = 65536;
// Any grouping file that cannot be written, opened or read.
constexpr TMessageCode ErrGroupingFile = 0x40000200u;

struct TGroupingFileData {
    std::unique_ptr<TUnionBitmap> Original, Image, HalftoneSource;
    std::vector<uint32_t> GroupingColors, ImageColors;
};

// Whether the reader takes lists of these sizes back.
bool GroupingListsFit(const std::vector<uint32_t>& groupingColors, const std::vector<uint32_t>& imageColors);

// False at the first failed write; lists that do not fit are refused
// before anything is written.
bool WriteGroupingFile(QIODevice& file, TUnionBitmap& original, TUnionBitmap& image, TUnionBitmap& halftoneSource,
    const std::vector<uint32_t>& groupingColors, const std::vector<uint32_t>& imageColors);

// Reads a whole file into data; NoError, ErrGroupingFile for a file that is
// not a whole grouping file, ErrNoMemory when its images cannot be made.
// data is only filled on success.
TMessageCode ReadGroupingFile(QIODevice& file, TGroupingFileData& data);

// The name a save goes to: as typed when it ends in ".ngf", else with
// ".ngf" appended.
QString GroupingFileName(const QString& chosen);
