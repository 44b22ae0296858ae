// The copy-data record a second start sends to the running program, as it
// travels over the local socket: dwData (u32), cbData (u32), then cbData bytes
// of data, all little-endian. For a path the data is the UTF-16LE text with
// its terminating zero, so cbData is 2 x (characters + 1).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

constexpr uint32_t CopyDataOpenFile = 1;
// Longest path a record may carry, in UTF-16 units without the terminator.
constexpr uint32_t MaxCopyDataPathUnits = 4096;
constexpr uint32_t CopyDataHeaderSize = 8;
constexpr uint32_t MaxCopyDataBytes = 2 * (MaxCopyDataPathUnits + 1);

QByteArray EncodeCopyData(uint32_t dwData, const QString& path);

enum class CopyDataResult {
    Complete,  // a whole, well-formed record: dwData and path are set
    NeedMore,  // the bytes so far are a valid beginning
    Malformed,  // wrong identifier, bad or over-long length, no terminator, inner zero, trailing bytes
};

// Decodes one record from the bytes received so far.
CopyDataResult DecodeCopyData(const QByteArray& bytes, uint32_t& dwData, QString& path);

} // namespace platform
