// The colours of a palette stream read alone must be what the full read
// gives, and a stream the full read refuses must be refused too: on every
// prefix of streams with names, additional data and damaged bytes, over
// memory (where plain records are taken in place) and over a device.
#include "colour/ColorRecordStream.h"
#include "colour/Palette.h"
#include "platform/BinaryStream.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <random>

namespace {

TColorData randomEntry(std::mt19937& rng)
{
    auto next = [&](int n) { return int(rng() % unsigned(n)); };
    TColorData c;
    c.SetRGB(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)));
    c.Flags = uint16_t(next(7) | (next(2) ? ColorFlagUser : 0) | (next(2) ? ColorFlagProtect : 0));
    if (next(3) == 0) {
        c.ColorName = QString(next(12), QChar(u'a' + next(26)));
        c.Flags |= ColorFlagColorName;
    }
    if (next(3) == 0) {
        c.FileName = QString(next(12), QChar(u'k' + next(10)));
        c.Flags |= ColorFlagFileName;
    }
    if (next(3) == 0) {
        const uint16_t type = uint16_t(1 + next(6));
        const uint32_t count = uint32_t(next(5));
        const QByteArray data(int(count) * TAdditionalColorData::ElementSize(type), char(next(256)));
        c.AdditionalData.Add(uint16_t(100 + next(4)), type, count, data.constData());
    }
    return c;
}

QByteArray stream(const TPalette& palette, int mode)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(palette.WriteToStream(out, mode));
    return bytes;
}

// Every prefix up to 600 bytes (where the damaged records are put), then
// every 37th, and the last 60.
std::vector<qsizetype> prefixes(qsizetype size)
{
    std::vector<qsizetype> lengths;
    for (qsizetype n = 0; n <= size; ++n)
        if (n <= 600 || n % 37 == 0 || n >= size - 60)
            lengths.push_back(n);
    return lengths;
}

void expectSameAsFullRead(const QByteArray& bytes, int mode, const char* what)
{
    for (const qsizetype length : prefixes(bytes.size())) {
        const QByteArray prefix = bytes.left(length);
        for (const bool overDevice : { false, true }) {
            QBuffer fullDevice, aloneDevice;
            fullDevice.setData(prefix);
            aloneDevice.setData(prefix);
            fullDevice.open(QIODevice::ReadOnly);
            aloneDevice.open(QIODevice::ReadOnly);
            platform::BinaryReader fullIn = overDevice ? platform::BinaryReader(fullDevice)
                                                       : platform::BinaryReader(prefix.constData(), length);
            platform::BinaryReader aloneIn = overDevice ? platform::BinaryReader(aloneDevice)
                                                        : platform::BinaryReader(prefix.constData(), length);
            TPalette palette;
            std::array<uint32_t, 256> colours {};
            const bool full = ReadPaletteStream(palette, fullIn, mode);
            const bool alone = ReadPaletteStreamColours(colours, aloneIn, mode);
            ASSERT_EQ(alone, full) << what << " mode " << mode << " length " << length << " device " << overDevice;
            if (!full)
                continue;
            ASSERT_EQ(aloneIn.pos(), fullIn.pos()) << what << " mode " << mode << " length " << length;
            std::array<uint32_t, 256> expected {};
            palette.GetRGBQuads(expected.data(), 256);
            ASSERT_EQ(colours, expected) << what << " mode " << mode << " length " << length;
        }
    }
}

TEST(PaletteColours, AgreeWithTheFullReadOnEveryPrefix)
{
    std::mt19937 rng(2024);
    TPalette plain;
    for (int i = 0; i < 256; ++i)
        plain.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(3 * i));
    TPalette mixed = plain;
    for (int i = 0; i < 256; ++i)
        if (i < 12 || rng() % 4 == 0)
            mixed.GetColorData(i).Assign(randomEntry(rng));
    for (int mode : { 1, 2 }) {
        expectSameAsFullRead(stream(plain, mode), mode, "plain");
        expectSameAsFullRead(stream(mixed, mode), mode, "names and blocks");
    }

    // Mode 0: fixed ten-byte records.
    QByteArray mode0;
    for (int i = 0; i < 256; ++i) {
        const char record[10] = { char(i), 0, 3, 0, 5, char(0xEE), char(i), char(2 * i), char(~i), char(i & 1) };
        mode0.append(record, 10);
    }
    expectSameAsFullRead(mode0, 0, "mode 0");

    // Plain records followed by what looks like a block: an old marker 50
    // with an empty block, a marker 255 whose count runs past the end, a
    // name flag whose length runs past the end.
    const QByteArray good = stream(plain, 2);
    const qsizetype record1 = 8 + 53;
    QByteArray oldBlock = good;
    oldBlock.insert(record1, QByteArray::fromHex("32" "00000000"));
    expectSameAsFullRead(oldBlock, 2, "old block marker");
    QByteArray longBlock = good;
    longBlock.insert(record1, QByteArray::fromHex("ff" "ffffff7f"));
    expectSameAsFullRead(longBlock, 2, "block past the end");
    QByteArray longName = good;
    longName[8 + 6] = char(longName[8 + 6] | 0x10);  // colour-name flag of entry 0, no text after it
    expectSameAsFullRead(longName, 2, "name past the end");

    // Bytes of no meaning.
    for (int round = 0; round < 6; ++round) {
        QByteArray noise(int(2000 + rng() % 16000), '\0');
        for (char& b : noise)
            b = char(rng() % 4 ? 0 : rng());
        for (int mode : { 0, 1, 2 })
            expectSameAsFullRead(noise, mode, "noise");
    }
}

} // namespace
