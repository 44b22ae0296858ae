// The entry records and the page of the four file colour books. The spare
// colour byte is kept as read and never used.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

// Entry of the Pantone 1000 and standard books. In the Pantone 1000 book bit 15
// of Code marks a name whose byte length is the low 15 bits.
struct TNumberedBookEntry {
    uint16_t Number = 0;
    uint16_t Code = 0;
    uint8_t Spare = 0;
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    QByteArray Name; // 8-bit text in the legacy code page, without terminator
};

// Entry of the Pantone dezudez and dezudez books, shown as prefix-number.
struct TDezudezBookEntry {
    uint16_t Number = 0;
    uint16_t Prefix = 0;
    uint16_t CodeNumber = 0;
    uint8_t Spare = 0;
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
};

template <class Entry> struct TColorBookPage {
    uint16_t Number = 0;
    std::vector<Entry> Entries;

    int GetEntryCount() const { return int(Entries.size()); }
};
