// How many times each byte value occurs in rows of 8-bit pixels.
//
// Designs hold long runs of one index, which a plain table of counters
// handles badly: every byte of a run adds to the same counter, one add
// waiting on the last. So a row is counted by its changes of value: where
// the byte at i differs from the one at i - 1, the run that ends there adds
// i to its value and the run that starts there takes i away, so each run
// adds its length once (the two sums are kept apart, so that a run's end and
// the next one's start do not wait on one counter). Rows are taken a piece at
// a time; a piece with many changes (noise) sends the bytes after it, for a
// while, to eight tables counted byte by byte.
#pragma once

#include <array>
#include <cstdint>

class TIndexHistogram {
public:
    void AddRow(const uint8_t* pixels, int32_t count);
    // The counts of all rows added so far.
    std::array<int64_t, 256> Totals() const;

private:
    // Returns how many changes of value the piece holds; rowLeft: the bytes
    // of the row from pixels on, which may be read ahead.
    int32_t addByChanges(const uint8_t* pixels, int32_t count, int32_t rowLeft);
    void addByBytes(const uint8_t* pixels, int32_t count);
    void flushByteTables();

    std::array<int64_t, 256> endSums_ {};  // by the value of the run that ends
    std::array<int64_t, 256> startSums_ {};  // by the value of the run that starts
    // The changes of a row are listed by pieces of this many bytes.
    static constexpr int32_t PieceBytes = 4096;
    std::array<uint32_t, PieceBytes + 64> positions_ {};
    std::array<int64_t, 256> byBytes_ {};
    std::array<uint32_t, 8 * 256> tables_ {};
    int64_t tableBytes_ = 0;  // counted into tables_ since they were emptied
    int64_t bytewiseLeft_ = 0;  // bytes still to count byte by byte
};
