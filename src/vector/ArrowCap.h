// Arrow-head settings of one object, and their packed 26-byte record:
// fill byte, both-ends byte, then width scale, width and height as doubles.
#pragma once

#include <cstdint>

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

class TArrowCap {
public:
    TArrowCap() { SetDefaults(); }

    void SetDefaults();
    static constexpr int RecordSize() { return 26; }
    void Pack(uint8_t* destination) const;
    int Unpack(const uint8_t* source);
    bool WriteToFile(platform::BinaryWriter& out) const;
    bool ReadFromFile(platform::BinaryReader& in);

    friend bool operator==(const TArrowCap&, const TArrowCap&) = default;

    uint8_t Fill = 1;
    uint8_t Both = 0;
    double WidthScale = 2.0;
    double Width = 1.0;
    double Height = 1.0;
};
