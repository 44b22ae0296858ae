// The 80 x 100 thumbnails of design files: made when a file is saved, read
// back for the file lists, also from files of the older layout.
//
// Fit rule of a made thumbnail: a region w x h is scaled by
// s = min(80 / w, 100 / h) into the top-left corner, trunc(w s) x trunc(h s)
// pixels (at least one each way); the rest stays white. It keeps the
// region's proportions and is never centred.
#pragma once

#include "foundation/MessageCode.h"

#include <cstdint>

class QIODevice;
class QString;
class TSarvikBitmap;
class TUnionBitmap;
struct TFileInfor;

struct TagFit {
    double Scale = 0;
    int32_t Width = 0;  // tw
    int32_t Height = 0;  // th
};
// The fit of a region of width x height; none (0 x 0) for an empty region.
TagFit FitTag(int32_t width, int32_t height);

// Makes tag from the region [left, right) x [top, bottom) of source: mode 0
// a stretched copy, mode 1 (8-bit sources) the design colours 2 and up
// dropped onto a white thumbnail by whole steps. The tag is 8 bits with the
// source's colours for 8-bit sources and in mode 1, else 24 bits. 0 or the
// code of the failure (the tag then keeps what was done: created and white
// at least, unless its creation failed).
TMessageCode MakeSarvikTag(TSarvikBitmap& tag, TUnionBitmap& source, int32_t left, int32_t top, int32_t right,
    int32_t bottom);
TMessageCode MakeSarvikTag(TSarvikBitmap& tag, TSarvikBitmap& source, int mode, int32_t left, int32_t top,
    int32_t right, int32_t bottom);
TMessageCode MakeSarvikTag(TSarvikBitmap& tag, TUnionBitmap& source, int mode, int32_t left, int32_t top,
    int32_t right, int32_t bottom);

// Reads the thumbnail of a file at offset 0 into entry.Thumbnail (made when
// absent), turned upright for files below version 222. head, when given,
// receives the file's first four bytes as soon as they are read. 0,
// 0xC0000017, 0x40000104 or 0x40000010; failures other than the version are
// logged. The caller shows the message.
TMessageCode LoadFromSarvikTag(QIODevice& file, TFileInfor& entry, uint8_t type, uint32_t* head = nullptr);
// The same for the file at path, whose size the caller has just taken: one
// open and, as a rule, one read of the bytes the thumbnail needs, with no
// second look at the file's size. ErrOpenFile (not logged) when the file
// cannot be opened.
TMessageCode LoadFromSarvikTag(const QString& path, int64_t size, TFileInfor& entry, uint8_t type,
    uint32_t* head = nullptr);
// The same into entry.Bitmap; true when it failed. Older files get the
// two-colour table where the file gives no colours.
bool LoadFromSarvikStyleTag(QIODevice& file, TFileInfor& entry, uint8_t type, uint32_t* head = nullptr);
// The thumbnail depth word of the container file at path (8 or 24 as the
// writers put it), read after its header and palette. ErrOpenFile,
// ErrReadFile or InfoNewerFileVersion when it cannot be had.
TMessageCode ReadTagDepth(const QString& path, uint8_t type, uint16_t& depth);
// Whether a head read by the readers above is an older-layout head of
// marker 0x54 and old version 200 or later, after whose thumbnail the style
// window shows its note on old files.
bool IsVersionedOldHead(uint32_t head);
