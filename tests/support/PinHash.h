// FNV-1a, for tests that pin a result by the hash of its bytes, recorded
// once on code known to be right.
#pragma once

#include <cstdint>
#include <cstring>

namespace lumora::test {

constexpr uint64_t FnvOffset = 0xCBF29CE484222325ull;

inline uint64_t Fnv1a(uint64_t hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

// Mixes values one after another; a number goes in as its eight bytes,
// lowest first, a double as its bit pattern.
struct PinHash {
    uint64_t value;
    explicit PinHash(uint64_t start = FnvOffset) : value(start) {}
    void mix(uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            value = (value ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001B3ull;
    }
    void mix(double v)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        mix(bits);
    }
    // Mixes bytes eight at a time (each word as one step), the few left
    // over one by one: quicker for images hashed many times over.
    void mixWords(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + i, 8);
            value = (value ^ word) * 0x100000001B3ull;
        }
        value = Fnv1a(value, bytes + i, size - i);
    }
};

}  // namespace lumora::test
