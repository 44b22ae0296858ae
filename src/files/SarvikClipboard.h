// The private clipboard block: a design's pixels (the work area's bounding
// rectangle, or the whole current image) with the palette colours they use,
// and the readers that turn a block or a plain picture from the clipboard
// into a floating piece.
//
// A block on the clipboard is outside input: CheckClipboardBlock measures
// every count, size, tagged buffer and row against the block's length before
// any reader touches a byte or the palette, so a bad block is refused whole
// (0x40000401) and changes nothing.
//
//   SarvikClipboardBlock.cpp  header and layout checks, colour entries
//   SarvikClipboardCopy.cpp   the block and the picture of a copy
//   SarvikClipboardPaste.cpp  the six readers and the clipboard choice
#pragma once

#include "colour/ColorData.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QMimeData;
class TPalette;
class VQWorkArea;

// The MIME type the block travels under on the clipboard.
inline constexpr char LumoraClipboardMime[] = "application/x-lumora";

constexpr TMessageCode ErrClipboardOpen = 0x40000400;
constexpr TMessageCode ErrBadClipboardBlock = 0x40000401;
constexpr TMessageCode ErrPaletteFull = 0xC0000001;
constexpr TMessageCode ErrPictureDepth = 0xC0000002;
constexpr TMessageCode ErrPieceTooLarge = 0xC0000010;
constexpr TMessageCode ErrNothingToPaste = 0x80000006;

constexpr uint8_t ClipboardBlockVersion = 2;
constexpr qsizetype ClipboardHeaderSize = 32;
// Records of the oldest layout: 68 bytes, flags at 6, colour bytes at 18.
constexpr qsizetype OldColorRecordSize = 68;
// Flags of an oldest-layout record that point into the writer's memory.
constexpr uint16_t OldColorRecordRefusedFlags = 0x16;

struct TClipboardBlockHeader {
    uint8_t Version = ClipboardBlockVersion;
    int32_t Stamp = 0;
    int32_t BitsPerPixel = 8;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ColorCount = 0;
    uint8_t Masked = 0;
    // Palette blocks: bytes of colour data; full-colour blocks: the key
    // colour 0x00BBGGRR (palette entry 1 of the source).
    uint32_t ColorDataSize = 0;
};

// Where everything of a checked block lies. Colors[m - 1] is entry m.
struct TClipboardBlockLayout {
    TClipboardBlockHeader Header;
    qsizetype PixelOffset = 0;
    qsizetype RowBytes = 0;
    qsizetype MaskOffset = 0;  // full-colour masked blocks only
    qsizetype MaskRowBytes = 0;
    std::vector<TColorData> Colors;
    std::vector<uint16_t> OldFlags;  // oldest layout: each record's raw flags
};

// Row size of a 1-bit mask row in the block: (width + 31) / 32 x 4.
constexpr qsizetype ClipboardMaskRowBytes(int32_t width)
{
    return qsizetype((int64_t(width) + 31) / 32 * 4);
}

// ---- copy ----------------------------------------------------------------------------------

// What a copy reads: the current layer image, the design palette and the
// work area (a selection when it holds a mask).
struct TClipboardSource {
    TUnionBitmap* Image = nullptr;
    const TPalette* Palette = nullptr;
    VQWorkArea* WorkArea = nullptr;
};

// The block of a copy, stamped with stamp: 0, or 0x40000010 when memory or
// line access fails.
TMessageCode BuildClipboardBlock(const TClipboardSource& source, int32_t stamp, QByteArray& block);
// The picture a work-area copy places beside the block for other programs:
// the bounding rectangle with every pixel outside the work area 0 (black).
// False without a work area or when it cannot be made.
bool BuildClipboardPicture(const TClipboardSource& source, QImage& picture);
// Places a copy on the application clipboard. With a work area the picture
// goes first (as PNG) and replaces what the clipboard held; a whole-image
// copy keeps the clipboard's other formats beside the block. registered
// false (no private format) places nothing of the block and succeeds.
TMessageCode SaveBlockToClipboard(const TClipboardSource& source, bool registered, int32_t stamp);

// ---- paste ---------------------------------------------------------------------------------

// The canvas state the readers read and write.
struct TPasteTarget {
    TPalette* Palette = nullptr;
    uint8_t ShowMode = 0;  // overview display mode: 0 off, 1 normal, 2 gauze, 3 overlap
    int32_t PasteStamp = 0;
    int32_t PasteColorBase = 0;
    std::unique_ptr<TUnionBitmap> Image;  // the floating piece
    std::unique_ptr<TUnionBitmap> Mask;  // its mask (255 / set bit = transparent), or none
};

// Reads the header and measures the whole block: 0; 0xC0000010 when it is
// larger than maxWidth x maxHeight; 0x40000401 for anything that does not
// fit its length or names a layout, depth or count no block has.
TMessageCode CheckClipboardBlock(const QByteArray& block, int32_t maxWidth, int32_t maxHeight,
    TClipboardBlockLayout& layout);

TMessageCode ReadSarvikFormat8To8(TPasteTarget& target, const QByteArray& block, const TClipboardBlockLayout& layout);
TMessageCode ReadSarvikFormat8To24(TPasteTarget& target, const QByteArray& block,
    const TClipboardBlockLayout& layout);
TMessageCode ReadSarvikFormat24To24(TPasteTarget& target, const QByteArray& block,
    const TClipboardBlockLayout& layout);
// picture: Format_Indexed8; map: non-zero for every index a pixel uses.
TMessageCode ReadGeneralFormat8To8(TPasteTarget& target, const QImage& picture, int count,
    std::array<uint16_t, 256>& map);
TMessageCode ReadGeneralFormat8To24(TPasteTarget& target, const QImage& picture, int count,
    std::array<uint16_t, 256>& map);
// picture: Format_BGR888.
TMessageCode ReadGeneralFormat24To24(TPasteTarget& target, const QImage& picture);

// The paste handler's choice: the private block when data holds one, else a
// picture. designBits 8 or 24; the piece may be at most the design's size.
TMessageCode ReadClipboardPiece(TPasteTarget& target, const QMimeData* data, int designBits, int32_t designWidth,
    int32_t designHeight);
// A picture from the clipboard data brought to Format_Indexed8 (pictures of
// up to 8 bits) or Format_BGR888; a null image when there is none.
QImage ClipboardPicture(const QMimeData* data);
