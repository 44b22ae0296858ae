/*
 * Turns bytes into padded Base64 text and back, moving three bytes and four characters at a time
 * through one 24-bit value; the encoder indexes Alphabet, the decoder uses its inverse, built at
 * compile time.
 */
#include "vectorio/Base64.h"

#include <array>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Bytes outside Alphabet, "=" among them, keep the 0 that the empty initialiser gave them, so they
// decode like 'A'.
constexpr std::array<uint8_t, 256> decodeTable()
{
    std::array<uint8_t, 256> table {};
    for (int i = 0; i < 64; ++i)
        table[uint8_t(Alphabet[i])] = uint8_t(i);
    return table;
}

} // namespace

QByteArray Base64Encode(const uint8_t* data, size_t size)
{
    QByteArray text;
    // Adding 2 before the division rounds up: 4 bytes give 6 / 3 = 2 groups, 8 characters.
    text.reserve(qsizetype((size + 2) / 3 * 4));
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        text.append(Alphabet[v >> 18 & 63]).append(Alphabet[v >> 12 & 63]);
        text.append(Alphabet[v >> 6 & 63]).append(Alphabet[v & 63]);
    }
    const size_t rest = size - i;
    if (rest == 0)
        return text;
    // Missing bytes count as zero bits: the single byte 'a' (0x61) gives v = 0x610000, the indices
    // 24 and 16, and so "YQ==".
    const uint32_t v = uint32_t(data[i]) << 16 | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0);
    text.append(Alphabet[v >> 18 & 63]).append(Alphabet[v >> 12 & 63]);
    text.append(rest == 2 ? Alphabet[v >> 6 & 63] : '=').append('=');
    return text;
}

QByteArray Base64Decode(const QByteArray& text)
{
    static constexpr std::array<uint8_t, 256> table = decodeTable();
    const qsizetype groups = text.size() / 4;
    QByteArray bytes(groups * 3, Qt::Uninitialized);
    const auto* in = reinterpret_cast<const uint8_t*>(text.constData());
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    for (qsizetype g = 0; g < groups; ++g, in += 4, out += 3) {
        const uint32_t v = uint32_t(table[in[0]]) << 18 | uint32_t(table[in[1]]) << 12
            | uint32_t(table[in[2]]) << 6 | table[in[3]];
        out[0] = uint8_t(v >> 16);
        out[1] = uint8_t(v >> 8);
        out[2] = uint8_t(v);
    }
    // Unpadded text: the last group gives the whole bytes its characters carry.
    const qsizetype rest = text.size() % 4;
    // One leftover character carries six bits, less than a byte, and adds nothing; two give one
    // byte, three give two.
    if (rest >= 2) {
        uint32_t v = uint32_t(table[in[0]]) << 18 | uint32_t(table[in[1]]) << 12;
        if (rest == 3)
            v |= uint32_t(table[in[2]]) << 6;
        bytes.append(char(v >> 16));
        if (rest == 3)
            bytes.append(char(v >> 8));
    }
    return bytes;
}
