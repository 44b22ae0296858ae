// One colour of the system: palette entry, book colour, library colour or
// chosen colour, with its kind, origin, texts and keyed extra data, and its
// two serial forms (the file record in record modes 0, 1 and 2, and the
// tagged buffer of the private clipboard).
//
// The name flags follow the texts: 0x1000 says a colour name is present,
// 0x2000 a file name. Writers of the current record trust the flags, so code
// that sets a text also sets its flag.
#pragma once

#include "colour/AdditionalColorData.h"
#include "colour/ColorConversions.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class QIODevice;

// Colour kinds (flags bits 0-3).
enum TColorKind : uint16_t {
    ColorKindPlain = 0,  // also printer-book colours (with Page and Number)
    ColorKindPantone1000Old = 1,  // read as ColorKindStandard
    ColorKindPantoneDezudezOld = 2,  // read as ColorKindDezudez
    ColorKindStandard = 3,
    ColorKindDezudez = 4,
    ColorKindPantone = 5,
    ColorKindDtp = 6,
};

constexpr uint16_t ColorKindMask = 0x000F;
constexpr uint16_t ColorFlagColorName = 0x1000;
constexpr uint16_t ColorFlagFileName = 0x2000;
constexpr uint16_t ColorFlagUser = 0x4000;
constexpr uint16_t ColorFlagProtect = 0x8000;

// Value of ColorValues entries that are absent.
constexpr double NoColorValue = 999.0;

// Record modes of ColorRecord, chosen by the version of the enclosing file.
enum TColorRecordMode : int { ColorRecordMode0 = 0, ColorRecordMode1 = 1, ColorRecordMode2 = 2 };

// Additional-data key that holds the DTP-book text of mode-1 records.
constexpr uint16_t AdditionalKeyDtpText = 101;

// Old standard-book codes; a code at position i becomes page i + 20.
extern const std::array<uint16_t, 148> LegacyStandardCodes;

class TColorData {
public:
    TColorData();
    TColorData(const TColorData& other);
    TColorData& operator=(const TColorData& other);
    virtual ~TColorData();

    void Assign(const TColorData& source);
    void AssignUserColor(const TColorData& source);
    void AssignPantoneColor(const TColorData& source);
    bool IsSame(const TColorData& other) const;

    // Setters: drop texts and additional items, clear the reserved and extra
    // fields, set the colour bytes and ColorValues (red, green, blue, 999).
    // The kind goes in through SetType, which keeps the protect bit.
    void SetRGB(uint8_t red, uint8_t green, uint8_t blue);
    void SetPrinterColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantone1000(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantoneDezudez(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetVQStandardColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetVQDezudezColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    void SetPantoneColor(uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
    // A null text pointer leaves that text absent.
    void SetUserColor(uint16_t unused, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue,
        const QString* fileName, const QString* colorName, const QString* unused2 = nullptr,
        const QString* unused3 = nullptr);

    // From the 8-byte legacy palette record: kind, red, green, blue (6 bits
    // each), u16 page, number, spare.
    void SetLegacyRecord(const uint8_t record[8]);
    void SetLegacyFlags(uint16_t value);

    uint16_t GetType() const { return Flags & 0x7FFF; }
    void SetType(uint16_t type) { Flags = uint16_t((Flags & ColorFlagProtect) | (type & 0x7FFF)); }
    uint16_t GetKind() const { return Flags & ColorKindMask; }
    bool GetProtect() const { return (Flags & ColorFlagProtect) != 0; }
    void SetProtect(bool protect);
    uint16_t GetFlags() const { return Flags; }

    // Texts; the flags are left to the caller.
    void SetFileName(const QString& text) { FileName = text; }
    void SetColorName(const QString& text) { ColorName = text; }
    void ClearNames();
    bool HasFileName() const { return FileName.has_value(); }
    bool HasColorName() const { return ColorName.has_value(); }
    QString GetFileName() const { return FileName.value_or(QString()); }
    QString GetColorName() const { return ColorName.value_or(QString()); }

    uint8_t GetRed() const { return Red; }
    uint8_t GetGreen() const { return Green; }
    uint8_t GetBlue() const { return Blue; }
    // red | green << 8 | blue << 16
    uint32_t GetColorRef() const { return PackRGB(Red, Green, Blue); }
    // The four colour bytes as one value, blue in the low byte.
    uint32_t GetRGBQuad() const;
    void SetRGBQuad(uint32_t value);

    // ColorRecord. Each returns false when the record could not be read or
    // written whole; a record cut short keeps the fixed fields it had.
    bool ReadRecord(QIODevice& file, int mode);
    bool WriteRecord(QIODevice& file, int mode) const;
    // Moves past n records, consuming exactly what ReadRecord would; only the
    // flags of each record are kept (after the legacy kind conversion).
    bool SkipRecords(QIODevice& file, int mode, int n);

    // ColorBuffer, the tagged form of the private clipboard.
    qsizetype GetBufferSize() const;
    // Appends GetBufferSize() bytes to destination.
    void WriteToBuffer(QByteArray& destination) const;
    // Reads one colour from source (size bytes) into this object, adding to
    // its texts and items; returns the bytes consumed, or 0 when the buffer
    // is cut short or lies about its sizes (then nothing changes).
    qsizetype ReadFromBuffer(const char* source, qsizetype size);
    qsizetype ReadFromBuffer(const QByteArray& source) { return ReadFromBuffer(source.constData(), source.size()); }

    uint8_t Reserved1 = 0;
    uint16_t Flags = 0;
    uint16_t Page = 0;
    uint8_t Number = 0;
    uint8_t Reserved2 = 0;
    int16_t Extra1 = 0;
    int16_t Extra2 = 0;
    int16_t Extra3 = 0;
    uint8_t Blue = 0;
    uint8_t Green = 0;
    uint8_t Red = 0;
    uint8_t Fourth = 0;
    std::array<double, 4> ColorValues { NoColorValue, NoColorValue, NoColorValue, NoColorValue };
    std::optional<QString> FileName;
    std::optional<QString> ColorName;
    TAdditionalColorData AdditionalData;

    // Kind 1 -> 3 with the page looked up in LegacyStandardCodes; kind 2 -> 4
    // with the page raised by 1000. Runs after every record read.
    void ConvertLegacyKind();

private:
    void ResetForSetter(uint16_t type, uint16_t page, uint8_t number, uint8_t red, uint8_t green, uint8_t blue);
};
