#include "mapping3d/SimulationRun.h"

#include "imaging/UnionBitmap.h"
#include "platform/kit/KitColor.h"

#include <new>

TMessageCode TSimulationRun::Simulate(bool fit)
{
    const int32_t w = base_.Width, h = base_.Height;
    Stride = kit::bytesPerLineFor(w, 24);
    std::vector<uint8_t> source, maskBits;
    try {
        source.resize(size_t(Stride) * size_t(h));
        if (!base_.GetRect(source.data(), Stride, 0, 0, w, h))
            return ErrNoMemory;
        const bool masked = mask_ && mask_->BitsPerPixel == 1 && mask_->Width == w && mask_->Height == h;
        const int32_t maskStride = kit::bytesPerLineFor(w, 1);
        if (masked) {
            maskBits.resize(size_t(maskStride) * size_t(h));
            if (!mask_->GetRect(maskBits.data(), maskStride, 0, 0, w, h))
                return ErrNoMemory;
        }
        Target = source;
        TSimulationContext context;
        context.Source = { source.data(), w, h, Stride };
        context.Target = { Target.data(), w, h, Stride };
        context.Mask = { masked ? maskBits.data() : nullptr, maskStride };
        context.SeeThroughMode = SeeThroughMode;
        const uint8_t bgr[3] = { uint8_t(Background >> 16), uint8_t(Background >> 8), uint8_t(Background) };
        kit::ConvertColorSpace(bgr, context.Background.data(), 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
        TFabricSimulation simulation(data_);
        if (!simulation.Run(context, Grids ? *Grids : data_.Grids, fit)) {
            ScaleMessage = simulation.ScaleMessage;
            return simulation.NothingToSimulate ? ErrNothingToSimulate : ErrNoMemory;
        }
        for (int32_t y = 0; y < h; ++y)
            kit::ConvertColorSpace(context.Target.Row(y), context.Target.Row(y), w, kit::ColorSpaceHls,
                kit::ColorSpaceBgr);
        if (SeeThroughMode == stOverlap) {
            for (int32_t y = 0; y < h; ++y)
                kit::ConvertColorSpace(context.Source.Row(y), context.Source.Row(y), w, kit::ColorSpaceHls,
                    kit::ColorSpaceBgr);
            TFabricSimulation::ApplyOverlap(
                context.Source, context.Target, context.Mask, { bgr[0], bgr[1], bgr[2] }, OverlapValue);
        }
    } catch (const std::bad_alloc&) {
        return ErrNoMemory;
    }
    return NoError;
}

bool TSimulationRun::PutInto(TUnionBitmap& image)
{
    return !Target.empty() && image.Width == base_.Width && image.Height == base_.Height
        && image.PutRect(Target.data(), Stride, 0, 0, image.Width, image.Height);
}
