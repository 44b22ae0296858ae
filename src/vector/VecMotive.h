// One motif of the motif library: copies of vector objects, the union of
// their bounds and a 50 x 50 picture of them; and the library file that holds
// a list of motifs.
//
// Library file, little-endian, no gaps: u32 version (written 100, ignored on
// reading), u32 motif count, then the motif records. A record: u32 length L
// of the thumbnail's pixel rows (50 rows of 152 bytes, B G R, top row first),
// L bytes of a zlib stream when L < 7600 or the 7600 bytes as they are; the
// bounds as four i32 (left, top, right, bottom); the objects as a vector
// object block (its has-objects byte first; 0 stands alone for a motif
// without objects).
//
// Reading trusts nothing: a thumbnail length above 7600 or above the bytes
// left, a count that the bytes left cannot hold, or an object block that does
// not read stops the reading; the motifs read completely before stay.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

class TVecMotive {
public:
    static constexpr int32_t ThumbnailSide = 50;
    static constexpr int32_t ThumbnailBytes = 7600;  // 50 rows of 152 bytes

    // The objects taken in and read keep layerKey.
    explicit TVecMotive(int32_t layerKey = 0);
    TVecMotive(const TVecMotive&) = delete;
    TVecMotive& operator=(const TVecMotive&) = delete;

    // Appends a copy of object and widens MotifBox by the copy's bounds.
    void AddObject(const TVecData& object);
    // Squares MotifBox about its centre (about twice the larger side) and
    // draws the objects into the thumbnail scaled to that square.
    void RenderThumbnail();
    bool WriteToFile(platform::BinaryWriter& out) const;
    // False at the first field that does not read; what was read stays.
    bool ReadFromFile(platform::BinaryReader& in);

    int32_t LayerKey() const { return layerKey_; }

    TVecList Objects;
    TSarvikBitmap Thumbnail;
    TileRect MotifBox { 2147483647, 2147483647, 0, 0 };

private:
    int32_t layerKey_ = 0;
};

using TVecMotiveList = std::vector<std::unique_ptr<TVecMotive>>;

// The square that RenderThumbnail makes of a box.
TileRect SquareMotifBox(const TileRect& box);

constexpr uint32_t MotiveLibraryVersion = 100;

bool WriteMotiveLibrary(platform::BinaryWriter& out, const TVecMotiveList& motives);
// Appends the motifs of a library held in bytes, each read whole; NoError,
// or ErrReadFile when the file stopped reading early (the motifs read before
// it are appended all the same).
TMessageCode ReadMotiveLibrary(const QByteArray& bytes, TVecMotiveList& motives, int32_t layerKey);
