/*
 * Works out how many loaded colours still fit, then copies them and raises the count where needed.
 */
#include "colour/PaletteMerge.h"

#include "colour/Palette.h"

#include <algorithm>

namespace {

constexpr int LastMergeIndex = 251;

} // namespace

int MergePalette(TPalette& design, const TPalette& loaded)
{
    const int use = design.GetUseColor();
    const int count = loaded.GetColorCount();
    // n - 1 entries are copied; they end at use + n - 1, never beyond 251.
    int n = use + count < 256 ? count - 1 : 252 - use;
    // Needed when use + count is 254 or 255: use 10 and count 245 give 244, held to 242, so the
    // copies end at 251.
    n = std::min(n, LastMergeIndex + 1 - use);
    if (n <= 1)
        return 0;
    for (int i = 1; i < n; ++i)
        design.GetColorData(use + i).Assign(loaded.GetColorData(i + 1));
    if (design.GetColorCount() < use + n)
        design.SetColorCount(uint16_t(use + n));
    return n - 1;
}
