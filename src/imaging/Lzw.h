// Decoder of the LZW bodies of old 8-bit designs: GIF image data with the
// minimum code size fixed at 8 and no code-size byte in front (data
// sub-blocks, codes packed LSB first, 9 to 12 bits, clear 256, end 257).
//
// The decoder trusts nothing in the stream: it never writes past the output
// capacity nor outside its 4096-entry table, and stops at the first damage
// (no leading clear code, a code that is not yet defined, a table that would
// overflow without a clear, input that ends before the end code, or output
// that does not fit). Each call keeps its own state.
#pragma once

#include <cstddef>
#include <cstdint>

class QIODevice;

namespace Lzw {

struct DecodeResult {
    size_t inputBytes = 0;  // bytes taken from the file, count bytes included
    size_t outputBytes = 0; // bytes written to out
    bool complete = false;  // the end code and the closing zero count were read
};

// Decodes one code stream from the current position, taking at most
// maxInput bytes of input. The file position afterwards is undefined (input
// is read ahead in chunks): the stream ends at start + inputBytes.
DecodeResult Decode(QIODevice& file, uint8_t* out, size_t capacity, size_t maxInput);

// Decodes one stream into out (room for capacity bytes); returns the number
// of input bytes the stream occupied, the terminating zero count included.
size_t LZWdecoder(QIODevice& file, uint8_t* out, size_t capacity);

// The same, reading at most count bytes of input; returns the number of
// bytes written to out.
size_t LZWdecoder_1(QIODevice& file, uint8_t* out, size_t capacity, size_t count);

} // namespace Lzw
