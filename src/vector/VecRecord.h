// The versioned byte record of one vector object, read and written field by
// field, little-endian, no gaps. Record versions 100, 110 .. 180 by tens and
// 181 are read; 120, 160 and 181 are written (any readable version can be
// written, for the tests of the older layouts).
//
// Reading trusts nothing in the bytes: every count is checked against the
// bytes left before anything is allocated, products cannot overflow, motif
// children nest at most two levels, and a record that ends early or holds a
// value no writer makes fails (false) with the object in an undefined but
// destructible state; the caller drops it.
#pragma once

#include "vector/LineTextBox.h"
#include "vector/VecData.h"

#include <QPoint>
#include <cstdint>
#include <functional>

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

constexpr int32_t RecordVersionNewest = 181;
// Motif children may themselves carry children, one level further down.
constexpr int MaxChildDepth = 2;

bool IsReadableRecordVersion(int32_t version);
// The record version written into a file of this version: 120 for 240, 160
// for 300, 181 for any other.
int32_t RecordVersionFor(int fileVersion);

// The legacy group field of record versions 110 to 150.
int32_t GroupCodeFromMask(uint32_t mask);
uint32_t GroupMaskFromCode(int32_t groupCode);

struct TRecordReadState {
    int32_t Version = RecordVersionNewest;
    int32_t LayerKey = 0;
    // The objects of the block read so far: a path text's path index names
    // one of them.
    TVecList* Block = nullptr;
    // The largest group number met.
    int32_t LargestGroup = 0;
};

// One record, head and body, into object (a new object of the layer). At
// depth > 0 it is a motif child: kinds 5 and above end after the head.
bool ReadObjectRecord(platform::BinaryReader& in, TVecData& object, TRecordReadState& state, int depth = 0);

struct TRecordWriteState {
    int32_t Version = RecordVersionNewest;
    // Subtracted from every coordinate written (a work-area rebasing).
    QPoint Offset;
    // Colours, fills, patterns and gradients written as none.
    bool StripFills = false;
    // Set when stripping cleared something the object had (top-level
    // records only).
    bool Stripped = false;
    // The path index written for a path text's path; none: -1.
    std::function<int32_t(const TVecData& path)> PathIndex;
};

bool WriteObjectRecord(platform::BinaryWriter& out, const TVecData& object, TRecordWriteState& state, int depth = 0);

// Pieces of a text's record that the clipboard block shares: the lines
// (glyph count, each glyph as writeGlyph writes it, line height), the five
// box points less offset and the character count.
void WriteTextLinesAndBox(platform::BinaryWriter& out, const TVecData& object, QPoint offset,
    const std::function<void(platform::BinaryWriter&, const GlyphRecord&)>& writeGlyph);
// The font, characters and unit count of a glyph: wide, a LOGFONTW, two
// UTF-16 units and the count; else the older layout, a LOGFONTA, the
// character's two bytes in the ANSI code page and a count that is not kept
// (the glyph holds one unit).
void ReadGlyphFont(platform::BinaryReader& in, GlyphRecord& glyph, bool wide);
// A gradient after its flag: kind, direction, colour count and colours,
// the count checked against the bytes left.
bool ReadGradientBody(platform::BinaryReader& in, TVecData& object);
// A motif block's fields from mode to centre (the child count apart); false
// when the bytes end or the count is above MaxMotifCopies.
bool ReadMotifFields(platform::BinaryReader& in, TVecData& object);
