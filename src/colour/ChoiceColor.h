// An ordered selection of up to 256 palette colours: a copy of each chosen
// entry plus the maps position -> palette index (Codes) and palette index ->
// position (Numbers, 255 when not chosen). For every position i < Count,
// Numbers[Codes[i]] == i, so a palette index is chosen at most once.
#pragma once

#include "colour/ColorData.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

class QIODevice;
class TPalette;

class TChoiceColor {
public:
    static constexpr int MaxCount = 256;

    TChoiceColor();
    virtual ~TChoiceColor();

    void Clear();
    bool Add(const TPalette& palette, int p);
    bool Delete(int p);

    // The choice stream: u32 count, count records (mode 2), count codes,
    // 256 numbers. Reading refuses a count above 256 or more records than
    // the stream holds; the selection is then left empty.
    bool ReadFromStream(QIODevice& file, int mode);
    bool WriteToStream(QIODevice& file) const;

    // The ini form of the tools; saving an empty selection writes nothing.
    bool LoadFromIni(const QString& iniPath, const QString& section);
    bool SaveToIni(const QString& iniPath, const QString& section) const;

    int GetCount() const { return Count; }
    TColorData* GetItem(int i) const { return i >= 0 && i < MaxCount ? Items[size_t(i)].get() : nullptr; }

    int32_t Count = 0;
    std::array<std::unique_ptr<TColorData>, MaxCount> Items;
    std::array<uint8_t, MaxCount> Codes {};
    std::array<uint8_t, MaxCount> Numbers {};
};
