// Combo files: the design-file container (the design palette, a thumbnail of
// the four slots and the shown region's 8-bit image) followed by the sheet:
// the current slot, the run's pool count, the used colours and the four slot
// palettes. Files of the oldest layout instead carry a 225-byte table that
// points every used index at its four slot colours in the file palette.
#pragma once

#include "colour/Palette.h"
#include "combo/ComboSheet.h"
#include "files/DesignFileHeader.h"
#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"

#include <QImage>
#include <QString>

class QIODevice;

// The design could not take the size a combo file stores, so the file was
// not read.
constexpr TMessageCode ComboSizeRefused = 0x4000010Au;

struct TComboFileContent {
    DesignFileHeader Header;
    TPalette Palette;  // the design palette as stored
    QImage Image;  // 8-bit, the stored region
    TComboSheet Sheet;
};

// Writes the whole file through a temporary file renamed over path; the old
// file stays as it was when any write fails (0x40000100, 0x40000105).
TMessageCode SaveComboFile(const QString& path, const CanvasSizeInfo& size, uint8_t storage, const TPalette& design,
    const QImage& region, const TComboSheet& sheet, const QImage& preview);

// Reads a whole file; into is changed only when everything reads
// (0x40000101, 0x40000104, 0xC0000017).
TMessageCode ReadComboFile(const QString& path, TComboFileContent& into);

// The sheet after the container image. A slot above 3, more than 12 used
// colours or an old table pointing outside the palette gives 0x40000104.
TMessageCode ReadComboBody(QIODevice& file, const DesignFileHeader& header, const QImage& image,
    const TPalette& filePalette, TComboSheet& into);
bool WriteComboBody(QIODevice& file, const TComboSheet& sheet, const TPalette& design);

// The oldest body: slot byte, u16 pool count c, 225-byte table T; T[p - 1]
// below 225 gives index p the file colours T + 1 + s x c for slots s = 0..3.
TMessageCode ReadOldComboBody(QIODevice& file, const QImage& image, const TPalette& filePalette, TComboSheet& into);
