/*
 * Decodes LZW data stored in length-prefixed sub-blocks into a buffer of fixed capacity.
 * ByteSource reads the file in chunks, and Decoder strips the block counts, assembles codes of 9
 * to 12 bits, grows its string table and writes each code's string. After the end code it reads on
 * to the zero count that closes the data. Because of the chunks the file may end up positioned
 * beyond the last byte used, so the input count, not the file position, tells where the data
 * ended.
 */
#include "imaging/Lzw.h"

#include <QIODevice>
#include <algorithm>
#include <limits>
#include <memory>

namespace Lzw {

namespace {

constexpr int TableSize = 4096;
constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int FirstFreeCode = 258;
constexpr int MinWidth = 9;
constexpr int MaxWidth = 12;
// Both markers are negative, so neither can be mistaken for a code from 0 to 4095.
constexpr int16_t RootPrefix = -1;
constexpr int16_t Undefined = -2;
constexpr size_t ChunkSize = 4096;

// Bytes of the file in chunks of 4096, never more than a limit in all; counts
// every byte handed out.
class ByteSource {
public:
    ByteSource(QIODevice& file, size_t limit) : file_(file), limit_(limit) {}

    bool Next(uint8_t& b)
    {
        // Both positions start at 0, so the first call fetches a chunk.
        if (pos_ == len_ && !Refill())
            return false;
        b = chunk_[pos_++];
        ++taken_;
        return true;
    }
    size_t Taken() const { return taken_; }

private:
    bool Refill()
    {
        // The limit holds for bytes fetched as well as handed out: a limit of 5000 gives reads of
        // at most 4096 and then 904. fetched_ never exceeds limit_, so the subtraction can't wrap.
        const size_t want = std::min(ChunkSize, limit_ - fetched_);
        if (want == 0)
            return false;
        const qint64 got = file_.read(reinterpret_cast<char*>(chunk_), qint64(want));
        if (got <= 0)
            return false;
        fetched_ += size_t(got);
        pos_ = 0;
        len_ = size_t(got);
        return true;
    }

    QIODevice& file_;
    size_t limit_;
    size_t fetched_ = 0;
    size_t taken_ = 0;
    size_t pos_ = 0;
    size_t len_ = 0;
    uint8_t chunk_[ChunkSize];
};

class Decoder {
public:
    Decoder(QIODevice& file, uint8_t* out, size_t capacity, size_t maxInput)
        : source_(file, maxInput), out_(out), capacity_(capacity)
    {
    }

    DecodeResult Run()
    {
        DecodeResult result;
        // The skip runs only once the end code was found. The two counts are filled in on failure
        // too, so a caller learns how far a broken stream got.
        result.complete = DecodeCodes() && SkipToTerminator();
        result.inputBytes = source_.Taken();
        result.outputBytes = written_;
        return result;
    }

private:
    // Data bytes of the sub-blocks; false at the end of the input or at a
    // zero count (the end of the data) before the end code.
    bool NextDataByte(uint8_t& b)
    {
        if (blockLeft_ == 0) {
            uint8_t count = 0;
            if (!source_.Next(count) || count == 0)
                return false;
            blockLeft_ = count;
        }
        --blockLeft_;
        return source_.Next(b);
    }

    bool ReadCode(int& code)
    {
        while (bitCount_ < width_) {
            uint8_t b = 0;
            if (!NextDataByte(b))
                return false;
            // Codes are packed from the low bit up. Bytes 0x00, 0x03 make 0x0300, whose low nine
            // bits are 256, the clear code; seven bits stay for the next code. At most 11 bits are
            // waiting when a byte is added, so bits_ never holds more than 19.
            bits_ |= uint32_t(b) << bitCount_;
            bitCount_ += 8;
        }
        code = int(bits_ & ((1u << width_) - 1));
        bits_ >>= width_;
        bitCount_ -= width_;
        return true;
    }

    void Clear()
    {
        for (int i = 0; i < 256; ++i) {
            prefix_[i] = RootPrefix;
            suffix_[i] = uint8_t(i);
            first_[i] = uint8_t(i);
            length_[i] = 1;
        }
        // This also covers 256 and 257, which never get a string; DecodeCodes handles both before
        // any table lookup.
        std::fill(prefix_ + 256, prefix_ + TableSize, Undefined);
        nextFree_ = FirstFreeCode;
        threshold_ = 1 << MinWidth;
        width_ = MinWidth;
        // With no previous code, the first code after a clear is written without defining an
        // entry.
        previous_ = -1;
        cleared_ = true;
    }

    bool Define(int prefix, uint8_t suffix, uint8_t first)
    {
        if (nextFree_ >= TableSize)
            return false;
        prefix_[nextFree_] = int16_t(prefix);
        suffix_[nextFree_] = suffix;
        first_[nextFree_] = first;
        length_[nextFree_] = uint16_t(length_[prefix] + 1);
        ++nextFree_;
        // The width grows as soon as the last code of the present width is taken: defining 511
        // makes nextFree_ 512, and the next code is read with 10 bits. At 12 bits it stays.
        if (nextFree_ == threshold_ && width_ < MaxWidth) {
            ++width_;
            threshold_ <<= 1;
        }
        return true;
    }

    // Writes the string of code back to front straight into the output.
    bool Emit(int code)
    {
        const size_t length = length_[code];
        // Compared by subtraction, which can't overflow because written_ never exceeds capacity_.
        // A string that doesn't fit is not written even in part.
        if (length > capacity_ - written_)
            return false;
        // The prefix chain yields the last byte first, so the stored length is needed to find
        // where the string ends.
        uint8_t* p = out_ + written_ + length;
        for (int c = code; c != RootPrefix; c = prefix_[c])
            *--p = suffix_[c];
        written_ += length;
        return true;
    }

    bool DecodeData(int code)
    {
        // A code not yet in the table is valid only if it is the next one to be defined: the
        // previous string plus its own first byte. After a clear, 65 and then 258 define 258 as
        // 65, 65 and write those two bytes. With 65 and then 66, entry 258 becomes 65, 66 instead.
        if (prefix_[code] == Undefined) {
            if (code != nextFree_ || previous_ < 0)
                return false;
            const uint8_t first = first_[previous_];
            if (!Define(previous_, first, first))
                return false;
        } else if (previous_ >= 0 && !Define(previous_, first_[code], first_[previous_])) {
            return false;
        }
        previous_ = code;
        return Emit(code);
    }

    // True when the end code was reached.
    bool DecodeCodes()
    {
        int code = 0;
        // Data codes are refused until a clear code has come, because the table arrays hold no
        // defined contents before Clear fills them.
        while (ReadCode(code)) {
            if (code == ClearCode)
                Clear();
            else if (code == EndCode)
                return true;
            else if (!cleared_ || !DecodeData(code))
                return false;
        }
        return false;
    }

    // Skips the rest of the current sub-block and every following one up to
    // and including the zero count.
    bool SkipToTerminator()
    {
        uint8_t b = 0;
        // Uses up what NextDataByte left of the current block, so that the next byte read is a
        // count.
        for (; blockLeft_ > 0; --blockLeft_) {
            if (!source_.Next(b))
                return false;
        }
        for (;;) {
            uint8_t count = 0;
            if (!source_.Next(count))
                return false;
            if (count == 0)
                return true;
            for (; count > 0; --count) {
                if (!source_.Next(b))
                    return false;
            }
        }
    }

    ByteSource source_;
    uint8_t* out_;
    size_t capacity_;
    size_t written_ = 0;

    int16_t prefix_[TableSize];
    uint8_t suffix_[TableSize];
    uint8_t first_[TableSize];
    uint16_t length_[TableSize];
    int nextFree_ = FirstFreeCode;
    int threshold_ = 1 << MinWidth;
    int width_ = MinWidth;
    int previous_ = -1;
    bool cleared_ = false;

    uint32_t bits_ = 0;
    int bitCount_ = 0;
    size_t blockLeft_ = 0;
};

} // namespace

DecodeResult Decode(QIODevice& file, uint8_t* out, size_t capacity, size_t maxInput)
{
    // About 24 KiB of tables: on the heap, not the caller's stack.
    auto decoder = std::make_unique<Decoder>(file, out, capacity, maxInput);
    return decoder->Run();
}

size_t LZWdecoder(QIODevice& file, uint8_t* out, size_t capacity)
{
    // Returns the bytes consumed whether or not decoding finished; the complete flag is dropped
    // here.
    return Decode(file, out, capacity, std::numeric_limits<size_t>::max()).inputBytes;
}

size_t LZWdecoder_1(QIODevice& file, uint8_t* out, size_t capacity, size_t count)
{
    // count limits the input bytes, while the result counts output bytes, which may be fewer than
    // capacity.
    return Decode(file, out, capacity, count).outputBytes;
}

} // namespace Lzw
