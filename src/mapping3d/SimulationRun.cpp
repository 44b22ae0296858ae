/*
 * Runs the fabric mapping over a whole image: a 24-bit copy of the base image in one buffer takes
 * the mapped pixels, while the passes read the base image itself through line access. Colours stay
 * in hue-lightness-saturation until the mapping is done; then the buffer is turned to B,G,R in
 * place and, in overlap mode, blended with the photograph. PutInto has something to write only
 * after Simulate has filled the buffer.
 */
#include "mapping3d/SimulationRun.h"

#include "imaging/UnionBitmap.h"
#include "platform/kit/KitColor.h"

#include <new>

namespace {

// The photograph and its mask read a row span at a time through the union
// bitmaps' line access: no copy of either is made.
class TUnionRows : public TSourceRows {
public:
    TUnionRows(TUnionBitmap& photo, TUnionBitmap* mask) : photo_(photo), mask_(mask) {}
    ~TUnionRows() override
    {
        if (photoOpen_)
            photo_.EndLineAccess();
        if (maskOpen_)
            mask_->EndLineAccess();
    }
    TUnionRows(const TUnionRows&) = delete;
    TUnionRows& operator=(const TUnionRows&) = delete;

    // Opens both bitmaps and notes each result separately, so that the destructor ends just the
    // accesses that were really begun, even when one of the two failed.
    bool Begin()
    {
        photoOpen_ = photo_.BeginLineAccess();
        maskOpen_ = mask_ && mask_->BeginLineAccess();
        return photoOpen_ && (!mask_ || maskOpen_);
    }
    const uint8_t* Row(int32_t y, int32_t left, int32_t right) override
    {
        // Both ends of the span are included, hence the + 1: left 10 and right 14 ask for 5
        // pixels.
        return photo_.ReadLineSpan(y, left, right - left + 1);
    }
    const uint8_t* MaskRow(int32_t y, int32_t left, int32_t right) override
    {
        return mask_ ? mask_->ReadLineSpan(y, left, right - left + 1) : nullptr;
    }

private:
    TUnionBitmap& photo_;
    TUnionBitmap* mask_;
    bool photoOpen_ = false;
    bool maskOpen_ = false;
};

} // namespace

TMessageCode TSimulationRun::Simulate(bool fit)
{
    const int32_t w = base_.Width, h = base_.Height;
    Stride = kit::bytesPerLineFor(w, 24);
    try {
        // The target starts as the photograph; the passes read the
        // photograph itself, so a cell that overlaps another still sees it.
        Target.assign(size_t(Stride) * size_t(h), 0);
        if (!base_.GetRect(Target.data(), Stride, 0, 0, w, h))
            return ErrNoMemory;
        // A mask that is not 1-bit or differs in size from the base image is ignored, and then no
        // pixel is protected.
        const bool masked = mask_ && mask_->BitsPerPixel == 1 && mask_->Width == w && mask_->Height == h;
        TUnionRows rows(base_, masked ? mask_ : nullptr);
        if (!rows.Begin())
            return ErrNoMemory;
        TSimulationContext context;
        context.Rows = &rows;
        context.Target = { Target.data(), w, h, Stride };
        context.SeeThroughMode = SeeThroughMode;
        // Red lies in the low byte, so blue comes from the shift by 16: 0x0000FF, pure red, gives
        // 0, 0, 255.
        const uint8_t bgr[3] = { uint8_t(Background >> 16), uint8_t(Background >> 8), uint8_t(Background) };
        // The passes compare against pixels that are still hue-lightness-saturation, so the
        // background goes to them converted; the plain bgr is kept for the blend below, which
        // works in RGB.
        kit::ConvertColorSpace(bgr, context.Background.data(), 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
        TFabricSimulation simulation(data_);
        simulation.Progress = Progress;
        if (!simulation.Run(context, Grids ? *Grids : data_.Grids, fit)) {
            ScaleMessage = simulation.ScaleMessage;
            return simulation.NothingToSimulate ? ErrNothingToSimulate : ErrNoMemory;
        }
        for (int32_t y = 0; y < h; ++y)
            kit::ConvertColorSpace(context.Target.Row(y), context.Target.Row(y), w, kit::ColorSpaceHls,
                kit::ColorSpaceBgr);
        // This has to follow the conversion of the target, since the blend expects both sides in
        // RGB. The photograph's row is converted into a buffer of its own.
        if (SeeThroughMode == stOverlap) {
            std::vector<uint8_t> photo(size_t(w) * 3);
            for (int32_t y = 0; y < h; ++y) {
                const uint8_t* row = rows.Row(y, 0, w - 1);
                if (!row)
                    return ErrNoMemory;
                kit::ConvertColorSpace(row, photo.data(), w, kit::ColorSpaceHls, kit::ColorSpaceBgr);
                TFabricSimulation::ApplyOverlapRow(photo.data(), context.Target.Row(y), rows.MaskRow(y, 0, w - 1), w,
                    { bgr[0], bgr[1], bgr[2] }, OverlapValue);
            }
        }
    } catch (const std::bad_alloc&) {
        return ErrNoMemory;
    }
    return NoError;
}

bool TSimulationRun::PutInto(TUnionBitmap& image)
{
    // Fails without writing when nothing was simulated or when the image's size differs from the
    // base image's, as the rows fit that size alone.
    return !Target.empty() && image.Width == base_.Width && image.Height == base_.Height
        && image.PutRect(Target.data(), Stride, 0, 0, image.Width, image.Height);
}
