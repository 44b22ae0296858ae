// The palette of a 256-colour design: 256 colour entries with the highest
// index in use (UseColor) and the number of entries counted as the palette
// (ColorCount). Entries are created with the palette and never replaced:
// every operation copies into them, so references to an entry stay valid.
#pragma once

#include "colour/ColorData.h"

#include <QString>
#include <array>
#include <cstdint>

class QIODevice;

class TPalette {
public:
    static constexpr int EntryCount = 256;
    static constexpr int LegacyRecordSize = 8;
    static constexpr int LegacyRecordCount = 225;
    static constexpr uint16_t FileVersion = 112;

    TPalette();
    virtual ~TPalette();

    TColorData& GetColorData(int index) { return Entries[size_t(index & 0xFF)]; }
    const TColorData& GetColorData(int index) const { return Entries[size_t(index & 0xFF)]; }
    uint32_t GetColorRef(int index) const { return GetColorData(index).GetColorRef(); }
    void SetColorData(int index, const TColorData& color) { GetColorData(index).Assign(color); }
    void AssignColor(int index, const TColorData& color) { GetColorData(index).Assign(color); }
    void Assign(const TPalette& other);

    uint16_t GetUseColor() const { return UseColor; }
    // Stores value; the count grows to value + 1 when it is not above it.
    void SetUseColor(uint16_t value);
    uint16_t GetColorCount() const { return ColorCount; }
    void SetColorCount(uint16_t value) { ColorCount = value; }

    // The 32-bit colours (blue in the low byte) of entries 0 to n - 1.
    void GetRGBQuads(uint32_t* destination, int n) const;

    void SetRGB(int index, uint8_t red, uint8_t green, uint8_t blue);
    void SetPrinterColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantone1000(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantoneDezudez(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetVQStandardColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetVQDezudezColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantoneColor(int index, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetUserColor(int index, uint16_t unused, uint16_t page, uint8_t number, uint8_t red, uint8_t green,
        uint8_t blue, const QString* fileName, const QString* colorName, const QString* unused2 = nullptr,
        const QString* unused3 = nullptr);
    void SetUserColor(int index, const TColorData& color);
    void SetPantoneColor2(int index, const TColorData& color);

    void GetHLS(int index, double& hue, double& lightness, double& saturation) const;
    void SetHLS(int index, double hue, double lightness, double saturation);

    // Entry 0 black; entry i (1-255) from legacy 8-byte record i - 1 when
    // i <= count, else the grey (i, i, i). records holds count x 8 bytes.
    void SetOldEntries(const uint8_t* records, int count);
    // Appends gradations after UseColor: indices holds n + 1 palette
    // indices, steps n step counts. Nothing happens when the result would not
    // fit below index 256.
    void AddGradation(int n, const uint8_t* indices, const uint8_t* steps);

    // The ".fcr" palette file. LoadFromFile is false only when the file
    // cannot be opened; a short or damaged file is read as far as it goes.
    bool LoadFromFile(const QString& path);
    // Writes the current version atomically. Throws std::runtime_error
    // ("Cannot open file" + path) when the file cannot be created; returns
    // false when writing or replacing the old file fails (the old file stays).
    bool SaveToFile(const QString& path) const;

    // The palette stream inside design and tool files; mode is the record
    // mode the enclosing file's version gives.
    bool ReadFromStream(QIODevice& file, int mode);
    bool WriteToStream(QIODevice& file, int mode) const;

    std::array<TColorData, EntryCount> Entries;
    uint16_t UseColor = 1;
    uint16_t ColorCount = 2;
};
