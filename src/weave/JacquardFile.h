// Jacquard files (".jqd"): the design-file container (head, palette,
// preview, 8-bit image) followed by the used entries of the weave list.
// Three bodies exist: the old one (head without magic or version below 200,
// weaves stored by position with their cells), 22-byte code-page names
// (200..301) and 22 UTF-16 units per name (302 on, the one written).
#pragma once

#include "files/DesignFileHeader.h"
#include "foundation/MessageCode.h"
#include "weave/TexureData.h"

#include <QString>
#include <memory>
#include <vector>

class TPalette;
class TSarvikBitmap;
class TUnionBitmap;
struct TileRect;
namespace platform {
class BinaryReader;
class BinaryWriter;
}

// The body's entry count is one byte: no weave list holds more entries.
constexpr int JqdMaxEntries = 255;

enum class TJqdBody { Old, Ansi, Unicode };
TJqdBody JqdBodyFor(const DesignFileHeader& header);

// The body's entries, each with Used 1; 0x40000104 for a short body or an
// entry with group or kind above 2 or a negative weave size, and then
// entries is left as it was.
TMessageCode ReadJqdBody(platform::BinaryReader& in, TJqdBody body, std::vector<tagTexureData>& entries);
// The current body with the used entries (at most 255).
void WriteJqdBody(platform::BinaryWriter& out, const std::vector<tagTexureData>& entries);

// The name a save uses: unchanged when it has 5 or more characters and ends
// in ".jqd" exactly, else with ".jqd" appended.
QString JqdFileName(const QString& name);

struct TJqdContent {
    DesignFileHeader Header;
    std::unique_ptr<TUnionBitmap> Image;
    std::vector<tagTexureData> Entries;
    TJqdContent();
    ~TJqdContent();
};

// Reads the whole file; palette and content change only when it all reads
// (0x40000101, 0x40000104, 0xC0000017 for a newer version).
TMessageCode LoadJqdFile(const QString& path, TPalette& palette, TJqdContent& content);
// Writes atomically: the container (the region of image when given, the
// head then of custom paper and the region's size) and the body. 0, 0x40000100 or 0x40000105, the old file
// kept on failure.
TMessageCode SaveJqdFile(const QString& path, const TPalette& palette, const DesignFileHeader& header,
    const TileRect* region, TUnionBitmap& image, TSarvikBitmap& preview,
    const std::vector<tagTexureData>& entries);
