// One weave of the texture library: a matrix of cells, one row per pick and
// one column per end (1 marks a cell), optionally followed by two shaft
// matrices that only the file routines touch.
//
// Invariant: a weave that read without error has Width, Height >= 1 and
// Cells.size() == Width x Height; a failed read leaves the weave cleared.
#pragma once

#include "foundation/MessageCode.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace platform {
class BinaryReader;
class BinaryWriter;
}

// A name field of the old files: code-page text up to its first zero byte.
QString DecodeOldName(const QByteArray& field);

class TVazBitData {
public:
    QString Name;
    int16_t ShaftFlag = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    std::vector<uint8_t> Cells; // row after row, the first row first
    int16_t ShaftCount = 0;
    std::vector<uint8_t> ShaftRows; // ShaftCount x Height
    std::vector<uint8_t> ShaftColumns; // Width x ShaftCount

    void Clear();
    bool IsEmpty() const { return Width <= 0 || Height <= 0 || Cells.empty(); }
    // 1 for a marked cell, 0 otherwise; row and column wrap around.
    uint8_t Marked(int row, int column) const
    {
        return Cells[size_t((row % Height) * Width + column % Width)] == 1 ? 1 : 0;
    }

    // One record of an item file at the reader's position: 0, or 0x40000104
    // for a short or impossible record (sizes below 1, a negative shaft count,
    // matrices longer than the bytes left).
    TMessageCode LoadFromFile(platform::BinaryReader& in);
    // 0, or 0x40000105 when a write fails.
    TMessageCode SaveToFile(platform::BinaryWriter& out) const;
    // A record of the old library with its 22-byte name / a bare record (size
    // and cells only) that takes the given name.
    TMessageCode LoadFromOldFile(platform::BinaryReader& in);
    TMessageCode LoadFromOldFile(platform::BinaryReader& in, const QString& name);

private:
    bool readMatrices(platform::BinaryReader& in, bool withShafts);
    TMessageCode failed(const char* function);
};
