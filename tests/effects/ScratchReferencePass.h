// The stroke pass as first written: every pixel of every scratch goes
// through its own bounds and mask test, and the segment ends come from the
// rotation at every source pixel. Slow, but a plain reading of the rules;
// the tests hold the fast pass to it byte for byte.
#pragma once

#include "effects/ScratchPass.h"
#include "foundation/Transfer.h"

#include <algorithm>

namespace scratch_reference {

// The writers of one depth: Bytes per pixel, and whether a mask limits them.
template <int Bytes, bool Masked, bool MaskBits>
class RefScratchWriter {
public:
    // Keeps a reference to the planes, not a copy, so they must outlive the writer.
    explicit RefScratchWriter(const TScratchPlanes& p) : p_(p) {}

    // Reads the source plane, not the work plane, so a stroke cannot pick up colour laid down by
    // another. There is no bounds test: the pixel must lie inside the rectangle.
    const uint8_t* Colour(int32_t x, int32_t y) const
    {
        return p_.Source + size_t(y - p_.Top) * size_t(p_.Stride) + size_t(x - p_.Left) * Bytes;
    }

    void Plot(int32_t x, int32_t y, const uint8_t* colour) const
    {
        // The bounds come first because selected() would otherwise read outside the mask.
        if (y < p_.Top || y >= p_.Bottom || x < p_.Left || x >= p_.Right || !selected(x, y))
            return;
        put(row(y) + size_t(x - p_.Left) * Bytes, colour);
    }

    void HLine(int32_t y, int32_t x1, int32_t x2, const uint8_t* colour) const
    {
        if (y < p_.Top || y >= p_.Bottom)
            return;
        // Both ends are inclusive while Right is exclusive, hence the - 1. A span wholly outside
        // ends up with x1 > x2 and paints nothing.
        x1 = std::max(x1, p_.Left);
        x2 = std::min(x2, p_.Right - 1);
        uint8_t* out = row(y);
        for (int32_t x = x1; x <= x2; ++x)
            if (selected(x, y))
                put(out + size_t(x - p_.Left) * Bytes, colour);
    }

    void VLine(int32_t x, int32_t y1, int32_t y2, const uint8_t* colour) const
    {
        if (x < p_.Left || x >= p_.Right)
            return;
        y1 = std::max(y1, p_.Top);
        y2 = std::min(y2, p_.Bottom - 1);
        for (int32_t y = y1; y <= y2; ++y)
            if (selected(x, y))
                put(row(y) + size_t(x - p_.Left) * Bytes, colour);
    }

    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* colour) const
    {
        // The ends are not clipped beforehand, since moving them could change the slope and so the
        // pixels chosen; Plot drops the ones outside.
        ScratchLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) { Plot(x, y, colour); });
    }

private:
    uint8_t* row(int32_t y) const { return p_.Work + size_t(y - p_.Top) * size_t(p_.Stride); }

    bool selected(int32_t x, int32_t y) const
    {
        // Without a mask the pointer is not touched, so it may be null.
        if constexpr (!Masked)
            return true;
        const uint8_t* m = p_.Mask + size_t(y - p_.Top) * size_t(p_.MaskStride);
        const int32_t j = x - p_.Left;
        // The highest bit is the leftmost pixel: a mask byte of 0x60 selects columns 1 and 2 of
        // its eight.
        if constexpr (MaskBits)
            return (m[j >> 3] & (0x80 >> (j & 7))) != 0;
        else
            return m[j] != 0;
    }

    static void put(uint8_t* at, const uint8_t* colour)
    {
        at[0] = colour[0];
        if constexpr (Bytes == 3) {
            at[1] = colour[1];
            at[2] = colour[2];
        }
    }

    const TScratchPlanes& p_;
};

// The pass state: reaches, the band decision and the rotated offsets.
class RefScratchState {
public:
    RefScratchState(const TScratchSettings& s, const TScratchRandom& random) : s_(s), random_(random)
    {
        const long double theta = (long double)s.Angle * 3.141592653589793L / 180;
        // Must precede drawReaches(), which turns the reaches by this rotation.
        rotation_.rotation(theta);
        drawReaches();
        Active = true;
    }

    // At every N-th pixel of a line: a new decision, and new reaches when on.
    void Decide()
    {
        const int32_t r = random_();
        // With a Density of 5, a draw of 7 switches the band off and 13 (13 % 10 = 3) switches it
        // on. An off band keeps the old reaches, and Ahead still sets the step to the next line.
        Active = r % 10 < s_.Density;
        if (Active)
            drawReaches();
    }

    int32_t Back = 0;
    int32_t Ahead = 0;
    bool Active = true;
    // The segment ends relative to the source pixel, before truncation.
    long double BackX = 0, BackY = 0, AheadX = 0, AheadY = 0;

private:
    void drawReaches()
    {
        // Reaches run from 0 to Length - 1. A Length of 0 takes no draw, which also avoids
        // dividing by zero. Back is drawn before Ahead; swapping them would give other strokes for
        // the same random sequence.
        Back = s_.Length == 0 ? 0 : random_() % s_.Length;
        Ahead = s_.Length == 0 ? 0 : random_() % s_.Length;
        rotation_.convert2(-Back, 0, BackX, BackY);
        rotation_.convert2(Ahead, 0, AheadX, AheadY);
    }

    const TScratchSettings& s_;
    const TScratchRandom& random_;
    TTransfer rotation_;
};

template <class Writer>
void refRunPass(const TScratchPlanes& p, const TScratchSettings& s, const TScratchRandom& random,
    const TScratchProgress& progress)
{
    const Writer w(p);
    RefScratchState st(s, random);
    const TScratchSweep sweep = ScratchSweepOf(s.Angle);
    const bool rows = sweep == TScratchSweep::Vertical || sweep == TScratchSweep::SlantedRows;
    const int32_t outerFirst = rows ? p.Top : p.Left, outerEnd = rows ? p.Bottom : p.Right;
    const int32_t innerFirst = rows ? p.Left : p.Top, innerEnd = rows ? p.Right : p.Bottom;
    // A Width of 0 counts as 1, which gives a decision at every pixel of a line but the first.
    const int32_t band = std::max<int32_t>(s.Width, 1);
    // The step uses the Ahead in force when the line ends: from column 0 with Ahead 2, the next is
    // 0 + 1 + 2 = 3.
    for (int32_t outer = outerFirst; outer < outerEnd; outer += 1 + st.Ahead) {
        if (progress)
            progress(outer - outerFirst, outerEnd - outerFirst);
        // Restarts on each line, while Active and the reaches carry over from the line before.
        int32_t counter = 0;
        for (int32_t inner = innerFirst; inner < innerEnd; ++inner) {
            if (counter == band) {
                st.Decide();
                counter = 0;
            }
            if (st.Active) {
                const int32_t x = rows ? inner : outer, y = rows ? outer : inner;
                const uint8_t* colour = w.Colour(x, y);
                switch (sweep) {
                case TScratchSweep::Horizontal:
                    w.HLine(y, x - st.Back, x + st.Ahead, colour);
                    break;
                case TScratchSweep::Vertical:
                    w.VLine(x, y - st.Back, y + st.Ahead, colour);
                    break;
                default:
                    // The sum is truncated, not the offset: x = 3 with BackX = -1.41 gives 1.59
                    // and so 1, whereas truncating the offset first would give 2.
                    w.Line(int32_t(x + st.BackX), int32_t(y + st.BackY), int32_t(x + st.AheadX),
                        int32_t(y + st.AheadY), colour);
                    break;
                }
            }
            ++counter;
        }
    }
}

template <int Bytes>
void refRunDepth(const TScratchPlanes& p, const TScratchSettings& s, const TScratchRandom& random,
    const TScratchProgress& progress)
{
    // The mask kind is settled here once, as a template argument; MaskBits has no effect without a
    // mask.
    if (!p.Mask)
        refRunPass<RefScratchWriter<Bytes, false, false>>(p, s, random, progress);
    else if (p.MaskBits)
        refRunPass<RefScratchWriter<Bytes, true, true>>(p, s, random, progress);
    else
        refRunPass<RefScratchWriter<Bytes, true, false>>(p, s, random, progress);
}

inline void ReferenceScratchPass(const TScratchPlanes& planes, const TScratchSettings& settings,
    const TScratchRandom& random, const TScratchProgress& progress = {})
{
    // An empty rectangle or a missing plane returns before a random number is drawn or progress is
    // reported.
    if (!planes.Source || !planes.Work || !random || planes.Left >= planes.Right || planes.Top >= planes.Bottom)
        return;
    // Depths other than 8 are handled as three bytes per pixel.
    if (planes.BitsPerPixel == 8)
        refRunDepth<1>(planes, settings, random, progress);
    else
        refRunDepth<3>(planes, settings, random, progress);
}

} // namespace scratch_reference
