// The fields of an order-sheet file: strings, fonts, text parts and
// pictures, read with the limits that keep a hostile file from asking for
// huge allocations. Both sides fail sticky (see platform/BinaryStream.h):
// a record is read or written in one go and checked once.
#pragma once

#include "foundation/MessageCode.h"
#include "print/DocTypes.h"
#include "platform/BinaryStream.h"

#include <QByteArray>
#include <cstdint>
#include <memory>

class TSarvikBitmap;

constexpr uint32_t FstVersion = 7;
// Limits of a readable file.
constexpr int64_t FstMaxString = 1 << 20;
// Shown when a change would make a field's text longer than the reader takes.
constexpr TMessageCode FstTextLengthRefused = 0x4000010Du;
constexpr int32_t FstMaxPictureSide = 20000;
// Shown when a picture chosen for a field is larger than the reader takes.
constexpr TMessageCode FstPictureSizeRefused = 0x4000010Cu;
constexpr int64_t FstMaxChartCells = 10000;
// A sheet is at most an A0 page (either way up) at the sheet's 160 units
// per inch: its page image then stays near 160 MB.
constexpr int32_t FstMaxSheetSide = 7500;
constexpr int64_t FstMaxSheetPixels = int64_t(5300) * 7500;
// Points and rectangle edges lie within this distance of the sheet's
// corner, so that widths, offsets and centres of them fit an int.
constexpr int32_t FstMaxCoordinate = 1 << 20;

// Whether the reader takes a string of these bytes back.
inline bool FstStringFits(const QByteArray& text) { return text.size() <= FstMaxString; }
// Whether the reader takes a picture of these sides back (sides below 1 are
// no picture at all).
inline bool FstPictureFits(int64_t width, int64_t height)
{
    return width <= FstMaxPictureSide && height <= FstMaxPictureSide;
}

class TFstReader {
public:
    TFstReader(const char* data, int64_t size) : in_(data, size) {}
    bool ok() const { return in_.ok(); }
    void fail() { in_.fail(); }
    int64_t remaining() const { return in_.remaining(); }

    uint8_t u8() { return in_.u8(); }
    uint16_t u16() { return in_.u16(); }
    uint32_t u32() { return in_.u32(); }
    int32_t i32() { return in_.i32(); }
    // Both fail the read on a coordinate beyond FstMaxCoordinate.
    TDocPoint point();
    TDocRect rect();
    bool skip(int64_t n) { return in_.skip(n); }
    // n <= 0 leaves text as it was; otherwise the bytes up to the first zero.
    void string(QByteArray& text);
    void font(TDocFont& font);
    // A picture field: none (bpp 0) leaves picture empty.
    void picture(std::unique_ptr<TSarvikBitmap>& picture);

private:
    int32_t coordinate();

    platform::BinaryReader in_;
};

class TFstWriter {
public:
    explicit TFstWriter(QIODevice& device) : out_(device) {}
    bool ok() const { return out_.ok() && !failed_; }

    void u8(uint8_t v) { out_.u8(v); }
    void u16(uint16_t v) { out_.u16(v); }
    void u32(uint32_t v) { out_.u32(v); }
    void i32(int32_t v) { out_.i32(v); }
    void point(const TDocPoint& p);
    void rect(const TDocRect& r);
    // A string the reader would refuse fails the write.
    void string(const QByteArray& text);
    void font(const TDocFont& font);
    // A picture the reader would refuse fails the write.
    void picture(TSarvikBitmap* picture);

private:
    platform::BinaryWriter out_;
    bool failed_ = false;
};
