#include "repeat/ARLineItr.h"

#include "imaging/UnionBitmap.h"
#include "repeat/RepeatGeometry.h"

#include <algorithm>
#include <cstring>

namespace {

enum class Px { Byte, Triple, Bit };

template <Px P>
inline uint32_t pixelAt(const uint8_t* line, int32_t x)
{
    if constexpr (P == Px::Byte)
        return line[x];
    else if constexpr (P == Px::Triple)
        return uint32_t(line[3 * x]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x + 2]) << 16;
    else
        return (line[x >> 3] >> (7 - (x & 7))) & 1u;
}

template <Px P>
inline void putPixel(uint8_t* line, int32_t x, uint32_t v)
{
    if constexpr (P == Px::Byte) {
        line[x] = uint8_t(v);
    } else if constexpr (P == Px::Triple) {
        line[3 * x] = uint8_t(v);
        line[3 * x + 1] = uint8_t(v >> 8);
        line[3 * x + 2] = uint8_t(v >> 16);
    } else {
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        line[x >> 3] = v ? uint8_t(line[x >> 3] | bit) : uint8_t(line[x >> 3] & ~bit);
    }
}

// P: the pixels worked on; HasMask with M: the layer mask that travels.
template <Px P, bool HasMask, Px M = Px::Byte>
class LineItrOf : public ARLineItr {
public:
    LineItrOf(TUnionBitmap& target, TUnionBitmap* mask) : target_(target), mask_(mask) {}

    void ReadSpan(int32_t y, int32_t x, int n, int32_t count) override
    {
        current_[n] = target_.ReadLineSpanTo(y, x, n, count);
        before_[n] = target_.ReadUndoLineSpanTo(y, x, n, count);
        if constexpr (HasMask)
            masks_[n] = mask_->ReadLineSpanTo(y, x, n, count);
    }

    void WriteSpan(int32_t y, int32_t x, int n, int32_t count) override
    {
        if (!current_[n])
            return;
        target_.WriteChangedSpanFrom(y, x, n, count);
        if constexpr (HasMask)
            if (masks_[n])
                mask_->WriteChangedSpanFrom(y, x, n, count);
    }

    void SetCopyPosition(int32_t x, int n, int k) override
    {
        slot_[k] = n;
        column_[k] = x;
    }

    void Advance() override
    {
        for (int32_t& x : column_)
            ++x;
    }

    void MergePixel() override
    {
        if (!ready())
            return;
        mergeFirstChanged();
    }

    // A stroke changes a few pixels of a long run: the run is taken in
    // pieces, and a piece in which no copy changed is passed over at once
    // (merging it pixel by pixel would change nothing).
    void MergeRun(int32_t count) override
    {
        if (!ready() || count <= 0)
            return;
        for (int32_t done = 0; done < count;) {
            const int32_t piece = std::min(count - done, MergePiece);
            done += piece;
            if (!runChanged(piece)) {
                skip(piece);
                continue;
            }
            for (int32_t i = 0; i < piece; ++i) {
                mergeFirstChanged();
                Advance();
            }
        }
    }

    void MergeChosen() override
    {
        if (ready())
            mergeChosenHere();
    }

    void MergeChosenRun(int32_t count) override
    {
        if (!ready() || count <= 0)
            return;
        for (int32_t done = 0; done < count;) {
            const int32_t piece = std::min(count - done, MergePiece);
            done += piece;
            if (!runsDiffer(piece)) {
                skip(piece);
                continue;
            }
            for (int32_t i = 0; i < piece; ++i) {
                mergeChosenHere();
                Advance();
            }
        }
    }

private:
    static constexpr int32_t MergePiece = 32;

    void skip(int32_t count)
    {
        for (int32_t& x : column_)
            x += count;
    }
    // MergeChosen once ready() holds.
    void mergeChosenHere()
    {
        const uint32_t c0 = current(0), c1 = current(1), c2 = current(2), c3 = current(3);
        if (c0 == c1 && c1 == c2 && c2 == c3)
            return;
        const int winner = ChooseChangedCopy(c0, c1, c2, c3, before(0));
        if (winner >= 1)
            give(winner - 1);
    }

    // Whether the four copies' next count pixels differ anywhere; equal
    // copies are passed over at once.
    bool runsDiffer(int32_t count) const
    {
        if constexpr (P == Px::Bit) {
            return true;
        } else {
            const size_t size = P == Px::Byte ? 1 : 3;
            const uint8_t* first = current_[slot_[0]] + size_t(column_[0]) * size;
            for (int k = 1; k < 4; ++k)
                if (std::memcmp(first, current_[slot_[k]] + size_t(column_[k]) * size, size_t(count) * size) != 0)
                    return true;
            return false;
        }
    }
    bool ready() const
    {
        for (int k = 0; k < 4; ++k)
            if (!current_[slot_[k]] || !before_[slot_[k]] || (HasMask && !masks_[slot_[k]]))
                return false;
        return true;
    }
    // Whether any copy of the next count pixels differs from its
    // before-state; a whole unchanged run is passed over at once.
    bool runChanged(int32_t count) const
    {
        if constexpr (P == Px::Bit) {
            return true;
        } else {
            const size_t size = P == Px::Byte ? 1 : 3;
            for (int k = 0; k < 4; ++k) {
                const size_t at = size_t(column_[k]) * size;
                if (std::memcmp(current_[slot_[k]] + at, before_[slot_[k]] + at, size_t(count) * size) != 0)
                    return true;
            }
            return false;
        }
    }
    uint32_t current(int k) const { return pixelAt<P>(current_[slot_[k]], column_[k]); }
    uint32_t before(int k) const { return pixelAt<P>(before_[slot_[k]], column_[k]); }

    void mergeFirstChanged()
    {
        for (int k = 0; k < 4; ++k)
            if (current(k) != before(k)) {
                give(k);
                return;
            }
    }

    void give(int k)
    {
        const uint32_t value = current(k);
        uint32_t maskValue = 0;
        if constexpr (HasMask)
            maskValue = pixelAt<M>(masks_[slot_[k]], column_[k]);
        for (int o = 0; o < 4; ++o) {
            if (o == k)
                continue;
            putPixel<P>(current_[slot_[o]], column_[o], value);
            if constexpr (HasMask)
                putPixel<M>(masks_[slot_[o]], column_[o], maskValue);
        }
    }

    TUnionBitmap& target_;
    TUnionBitmap* mask_;
    uint8_t* current_[4] {};
    const uint8_t* before_[4] {};
    uint8_t* masks_[4] {};
    int slot_[4] {};
    int32_t column_[4] {};
};

} // namespace

class ARLineItr_8 : public LineItrOf<Px::Byte, false> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_24 : public LineItrOf<Px::Triple, false> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_8_Layer : public LineItrOf<Px::Byte, true, Px::Byte> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_24_Layer : public LineItrOf<Px::Triple, true, Px::Bit> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_8_Mask : public LineItrOf<Px::Byte, false> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_24_Mask : public LineItrOf<Px::Bit, false> {
    using LineItrOf::LineItrOf;
};

std::unique_ptr<ARLineItr> MakeLineIterator(TUnionBitmap& target, TUnionBitmap* layerMask, bool mask)
{
    if (mask) {
        if (target.BitsPerPixel == 8)
            return std::make_unique<ARLineItr_8_Mask>(target, nullptr);
        return std::make_unique<ARLineItr_24_Mask>(target, nullptr);
    }
    if (target.BitsPerPixel == 8)
        return layerMask ? std::unique_ptr<ARLineItr>(std::make_unique<ARLineItr_8_Layer>(target, layerMask))
                         : std::make_unique<ARLineItr_8>(target, nullptr);
    return layerMask ? std::unique_ptr<ARLineItr>(std::make_unique<ARLineItr_24_Layer>(target, layerMask))
                     : std::make_unique<ARLineItr_24>(target, nullptr);
}
