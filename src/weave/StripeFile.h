// Stripe files (".stp"): the design-file container (head, design palette,
// an 80 x 100 preview of the pattern) followed by the stripe body:
//   u32 body version 100,
//   warp list then weft list: u16 count, per stripe the colour (one index
//   byte on 8 bits, B, G, R on 24), u8 method, i16 repetition, i16 length.
// Older files have no body version; their warp list is followed by a u16
// separator that must be 10000, and files without the container magic carry
// two more bytes after every warp stripe.
//
// Reading takes nothing over unless the whole file reads: the lists and the
// design palette stay as they were on any failure.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"
#include "weave/StripeItem.h"

#include <QString>
#include <array>
#include <cstdint>

class QIODevice;
class TPalette;
struct TStripeRaster;

constexpr uint32_t StripeBodyVersion = 100;
constexpr uint16_t StripeSeparator = 10000;
// A read result that is no failure of the file: a 24-bit stripe file into an
// 8-bit design. The designer tells the user; nothing changes.
constexpr TMessageCode StripeFileWrongDepth = 0x00000301u;
// The palette has no room for a new colour of the file.
constexpr TMessageCode StripePaletteFull = 0xC0000001u;

using TStripeLists = std::array<TStripeList, 2>;

// The name a save uses: ".stp" appended unless the name ends in it (any case).
QString StripeFileName(const QString& name);

// Writes the file through a temporary file renamed over path. Negative
// lengths and repetitions are fixed in the lists first. 0, 0x40000100,
// 0x40000105 or 0x40000010; the old file stays on failure.
TMessageCode SaveStripeFile(const QString& path, TStripeLists& lists, int bitCount, int dpi,
    const TPalette& palette, const CanvasSizeInfo& size, uint8_t storage, const TStripeRaster& pattern);

// Reads a file into lists for a tool of bitCount bits. On 8 bits the file's
// colours are appended to palette after its use colour (one entry per file
// index used) and the stripes take the new indices; on 24 bits the colours
// come from the file's palette for 8-bit files. 0, StripeFileWrongDepth,
// 0x40000101, 0x40000104, 0x40000105, 0xC0000017 or 0xC0000001.
TMessageCode ReadStripeFile(const QString& path, int bitCount, int dpi, TPalette& palette, TStripeLists& lists);
// The same from an open device standing at the file's start.
TMessageCode ReadStripeFile(QIODevice& file, int bitCount, int dpi, TPalette& palette, TStripeLists& lists);
