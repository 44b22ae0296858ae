/*
 * Edits a short list of palette colours with step counts between them and turns it into an RGB
 * table. Colour edits move only Count and Colors; the gaps belong to segment positions, and their
 * sum decides both the table length and whether the grade fits the palette.
 */
#include "spread/SpreadGrade.h"

#include "colour/Palette.h"

#include <algorithm>

int SpreadGrade::GapSum() const
{
    int sum = 0;
    // The second bound keeps the index inside Gaps even if Count is above MaxColors.
    for (int i = 0; i + 1 < Count && i < MaxColors - 1; ++i)
        sum += Gaps[size_t(i)];
    return sum;
}

int SpreadGrade::StepCount() const
{
    return 1 + GapSum();
}

bool SpreadGrade::Fits(bool fullColour, int useColor) const
{
    return fullColour || useColor + GapSum() < LastEntry + 1;
}

bool SpreadGrade::TableFits(bool fullColour, int useColor) const
{
    return fullColour || useColor + 1 + StepCount() < LastEntry + 1;
}

int SpreadGrade::Pick(int position, uint8_t index)
{
    // An existing position is overwritten, a later one appends: with two colours, picks from
    // position 1 return 2, then 3. A full grade stores nothing and returns 0.
    if (position < Count) {
        Colors[size_t(std::max(position, 0))] = index;
        return std::max(position, 0) + 1;
    }
    if (Count < MaxColors) {
        Colors[size_t(Count)] = index;
        ++Count;
        return Count;
    }
    return 0;
}

void SpreadGrade::DeleteSlot(int slot)
{
    if (Count <= 2)
        return;
    // GradeSlotAt can return Count itself, which is held to the last colour here.
    slot = std::clamp(slot, 0, Count - 1);
    for (int i = slot + 1; i < Count; ++i)
        Colors[size_t(i - 1)] = Colors[size_t(i)];
    --Count;
}

void SpreadGrade::DeleteAll()
{
    Count = 2;
    Colors[0] = Colors[1] = 1;
}

std::vector<uint32_t> BuildGradeTable(const SpreadGrade& grade, const std::array<uint32_t, SpreadGrade::MaxColors>& rgb)
{
    std::vector<uint32_t> table;
    table.reserve(size_t(grade.StepCount()));
    const int n = std::clamp(grade.Count, 2, SpreadGrade::MaxColors);
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int i = 0; i + 1 < n; ++i) {
        const uint32_t c0 = rgb[size_t(i)], c1 = rgb[size_t(i + 1)];
        const int g = std::max<int>(grade.Gaps[size_t(i)], 1);
        for (int k = 0; k < g; ++k) {
            uint32_t out = 0;
            for (int shift : {0, 8, 16}) {
                const int a = channel(c0, shift), b = channel(c1, shift);
                // Signed arithmetic lets a channel fall as well as rise. From 0 to 255 over g = 4
                // it gives 0, 63, 127, 191; the 255 comes from the next segment or the final push,
                // so no joint appears twice.
                out |= uint32_t(uint8_t(a + k * (b - a) / g)) << shift;
            }
            table.push_back(out);
        }
    }
    table.push_back(rgb[size_t(n - 1)] & 0xFFFFFFu);
    return table;
}

std::vector<uint32_t> BuildGradeTable(const SpreadGrade& grade, const TPalette& palette)
{
    std::array<uint32_t, SpreadGrade::MaxColors> rgb {};
    for (int i = 0; i < SpreadGrade::MaxColors; ++i)
        rgb[size_t(i)] = palette.GetColorRef(grade.Colors[size_t(i)]) & 0xFFFFFFu;
    return BuildGradeTable(grade, rgb);
}

int GradeSlotAt(int x, int width, int count)
{
    if (x <= 0 || count <= 0)
        return 0;
    const int block = width / count;
    return block > 0 ? x / block : 0;
}

GapEditResult GapFromEdit(int shown)
{
    GapEditResult r;
    r.Shown = std::clamp(shown, 1, 255);
    r.Gap = uint8_t(r.Shown <= 1 ? 1 : r.Shown - 1);
    return r;
}
