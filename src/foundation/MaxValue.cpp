/*
 * Keeps a table of distinct values with their counts, where FMax is the number of entries in use
 * and FData may be longer.
 */
#include "foundation/MaxValue.h"

void TMaxValue::SetSize(int32_t n)
{
    FData.assign(size_t(n > 0 ? n : 0), TMaxValueData {});
    FMax = 0;
}

void TMaxValue::Append(int32_t value, int32_t count)
{
    for (int32_t i = 0; i < FMax; ++i) {
        if (FData[size_t(i)].Value == value) {
            FData[size_t(i)].Count += count;
            return;
        }
    }
    if (size_t(FMax) == FData.size())
        FData.push_back(TMaxValueData {});
    FData[size_t(FMax)] = TMaxValueData { value, count };
    ++FMax;
}

int32_t TMaxValue::Maximum()
{
    int32_t best = 0;
    for (int32_t i = 1; i < FMax; ++i) {
        if (FData[size_t(i)].Count > FData[size_t(best)].Count)
            best = i;
    }
    const int32_t result = FMax > 0 ? FData[size_t(best)].Value : 0;
    // Old entries stay in FData but count as unused, and Append overwrites them; a second call in
    // a row returns 0.
    FMax = 0;
    return result;
}
