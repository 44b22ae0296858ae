// Counts occurrences of values and gives the most frequent one.
#pragma once

#include <cstdint>
#include <vector>

struct TMaxValueData {
    int32_t Value = 0;
    int32_t Count = 0;
};

class TMaxValue {
public:
    // A new zeroed table for n distinct values; it grows when more come.
    void SetSize(int32_t n);
    void Append(int32_t value, int32_t count);
    // The value with the largest count (the earliest on ties), 0 for an empty
    // table; the table is emptied for the next round.
    int32_t Maximum();
    int32_t Used() const { return FMax; }

private:
    std::vector<TMaxValueData> FData;
    int32_t FMax = 0;
};
