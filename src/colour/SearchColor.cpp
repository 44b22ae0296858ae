/*
 * Holds the target colour and the best distance seen so far; Compare updates that state, so one
 * object serves one search.
 */
#include "colour/SearchColor.h"

#include <algorithm>
#include <cstdlib>

TSearchColor::TSearchColor(uint8_t red, uint8_t green, uint8_t blue) : Red(red), Green(green), Blue(blue) {}

int TSearchColor::Compare(uint8_t red, uint8_t green, uint8_t blue)
{
    const int d1 = std::abs(int(red) - Red);
    const int d2 = std::abs(int(green) - Green);
    const int d3 = std::abs(int(blue) - Blue);
    const int sum = d1 + d2 + d3;
    const int largest = std::max({ d1, d2, d3 });
    if (sum == 0)
        return 2;
    if (sum == BestSum) {
        // A sum of 30 as 10+10+10 replaces an earlier 20+5+5.
        if (d1 < BestMax && d2 < BestMax && d3 < BestMax) {
            BestMax = uint16_t(largest);
            return 1;
        }
        return 0;
    }
    if (sum < BestSum) {
        // Sums reach at most 765, so the first candidate beats the initial 768.
        BestSum = uint16_t(sum);
        BestMax = uint16_t(largest);
        return 1;
    }
    return 0;
}
