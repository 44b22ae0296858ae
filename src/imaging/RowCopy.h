// Row-by-row combining of one bitmap into another: each destination row is
// read, changed in place from the source row it takes, and written back,
// inside one line access on each side.
//
// Invariant: the two sides are two different bitmaps, each read through its
// own line buffer 0 (a memory bitmap through its own pixels), so a source row
// stays valid while the destination row is read and written; a write into a
// union bitmap goes through WriteLineSpan and so captures the tiles it
// touches into the current undo step by itself.
#pragma once

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <cstdint>

namespace rowcopy {

// A negative start on one side moves both starts on by as much and shortens
// the length by as much; the start becomes 0.
inline void CutNegativeStart(int32_t& start, int32_t& other, int32_t& length)
{
    if (start >= 0)
        return;
    other -= start;
    length += start;
    start = 0;
}

// Rows of a union bitmap, read and written only in the tiles of one span.
struct UnionSpanRows {
    TUnionBitmap& image;
    int32_t x;
    int32_t length;
    bool begin() { return image.BeginLineAccess(); }
    void end() { image.EndLineAccess(); }
    uint8_t* read(int32_t y) { return image.ReadLineSpan(y, x, length); }
    void write(int32_t y) { image.WriteLineSpan(y, x, length); }
};

// Rows of a memory bitmap, read and changed in place: a copy through the
// line buffer and back would move whole rows for the span a row takes.
struct SarvikRows {
    TSarvikBitmap& bitmap;
    bool begin() { return bitmap.BeginLineAccess(); }
    void end() { bitmap.EndLineAccess(); }
    uint8_t* read(int32_t y) { return y >= 0 && y < bitmap.KitHandle.height ? bitmap.KitHandle.row(y) : nullptr; }
    void write(int32_t) {}
};

// Destination row firstRow + j (j = 0 .. count - 1) takes source row
// sourceRowOf(j); combine(destination line, source line) changes the
// destination line in place. A source row is read once for a run of
// destination rows that take it. False when either access cannot begin (the
// destination is then untouched) or a row cannot be read.
template <class Dest, class Source, class SourceRowOf, class Combine>
bool CombineRows(Dest dest, Source source, int32_t firstRow, int32_t count, SourceRowOf sourceRowOf,
    Combine combine)
{
    if (!source.begin())
        return false;
    if (!dest.begin()) {
        source.end();
        return false;
    }
    const uint8_t* sourceLine = nullptr;
    int32_t sourceY = 0;
    bool ok = true;
    for (int32_t j = 0; j < count && ok; ++j) {
        const int32_t y = firstRow + j;
        const int32_t wanted = sourceRowOf(j);
        if (!sourceLine || wanted != sourceY) {
            sourceY = wanted;
            sourceLine = source.read(sourceY);
        }
        uint8_t* destLine = dest.read(y);
        ok = destLine && sourceLine;
        if (ok) {
            combine(destLine, sourceLine);
            dest.write(y);
        }
    }
    dest.end();
    source.end();
    return ok;
}

} // namespace rowcopy
