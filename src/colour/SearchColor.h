// Nearest-colour search over a stream of candidates: the smallest sum of
// component differences wins, a tie goes to the candidate whose largest
// single difference is smaller.
#pragma once

#include <cstdint>

class TSearchColor {
public:
    TSearchColor(uint8_t red, uint8_t green, uint8_t blue);

    // 2: exact match (stop); 1: best so far (keep this candidate); 0: worse.
    int Compare(uint8_t red, uint8_t green, uint8_t blue);

    uint8_t Red, Green, Blue;
    uint16_t BestSum = 768;
    uint16_t BestMax = 256;
};
