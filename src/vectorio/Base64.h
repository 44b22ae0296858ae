// Base64 of RFC 4648: the standard alphabet, "=" padding, one text without
// line breaks.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// The text of size bytes: 4 characters for every started 3 bytes.
QByteArray Base64Encode(const uint8_t* data, size_t size);
inline QByteArray Base64Encode(const QByteArray& bytes)
{
    return Base64Encode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// The bytes of text, read four characters at a time; a character outside
// the alphabet counts as 0 and "=" ends nothing early: every group of four
// gives three bytes, so "YQ==" gives 3 (the first is 'a', two zeros after).
// An unpadded last group gives the whole bytes its characters carry.
QByteArray Base64Decode(const QByteArray& text);
