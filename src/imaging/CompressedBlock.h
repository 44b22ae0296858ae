// One block of pixels in a file, in a one-byte storage mode.
//
// The uncompressed size n is known to both sides and never stored. Mode 2
// stores a u32 length L first: L < n means L bytes of a zlib stream that
// inflates to exactly n bytes, otherwise L == n and the n bytes follow as they
// are (so incompressible data reads back without zlib). Mode 1 is the LZW body
// of old designs, which only Lzw:: decodes; the block routines refuse it. Any
// other mode is raw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class QIODevice;

constexpr uint8_t StorageModeRaw = 0;
constexpr uint8_t StorageModeLzw = 1;
constexpr uint8_t StorageModeZlib = 2;

// Writes n bytes of data at the current position; false on a failed write,
// on mode 1 (nothing written) and on a mode-2 block too large for its u32
// length.
bool WriteCompressedBlock(QIODevice& file, const void* data, size_t n, uint8_t mode);

// Builds in out the exact bytes WriteCompressedBlock writes for these n bytes,
// without a file; several threads may call it at once. False where the write
// would fail before writing (mode 1, a block too large, no memory).
bool EncodeCompressedBlock(const void* data, size_t n, uint8_t mode, std::vector<uint8_t>& out);

// Reads a block of n bytes into buffer (room for n bytes). On success the
// file stands behind the block; on failure its position is undefined.
bool ReadCompressedBlock(QIODevice& file, void* buffer, size_t n, uint8_t mode);

// Reading in two halves, so that blocks read one after another can be
// decoded on several threads: TakeCompressedBlock reads the stored bytes of a
// block of n bytes into stored (its stored length checked against n and the
// bytes left before anything is allocated, as ReadCompressedBlock checks it);
// DecodeCompressedBlock turns them into the n bytes, exactly as
// ReadCompressedBlock would have, and may run on several threads at once.
bool TakeCompressedBlock(QIODevice& file, size_t n, uint8_t mode, std::vector<uint8_t>& stored);
bool DecodeCompressedBlock(const std::vector<uint8_t>& stored, void* buffer, size_t n, uint8_t mode);
