// The layers of a view set aside whole, with the view mask when asked, for
// the history entry of a command that re-makes every layer (a merge, a
// flatten, a new canvas size). The view goes on with copies (same names,
// keys, visibility and pixels), so the command changes only the copies and
// one undo gives every layer back as it was.
#pragma once

#include "imaging/HistoryData.h"
#include "imaging/VQLayer.h"

#include <functional>
#include <memory>
#include <vector>

class VQLayerImage;

class VQLayerSet : public TLayerSetSwap {
public:
    // Sets the view's layers aside and puts copies in their place; none when
    // a copy cannot be made (the view is then as it was) or a layer holds
    // auto-repeat work copies.
    static std::unique_ptr<VQLayerSet> SetAside(VQLayerImage& view, bool withViewMask);

    void Swap() override;
    bool Holds(const TUnionBitmap* bitmap) const override;

    // Runs after each exchange, for what the owner keeps of the layers
    // (the canvas size, the layer window).
    std::function<void()> AfterSwap;

private:
    explicit VQLayerSet(VQLayerImage& view) : view_(view) {}

    VQLayerImage& view_;
    std::vector<std::unique_ptr<VQLayer>> layers_;
    int index_ = 0;
    bool withViewMask_ = false;
    std::unique_ptr<TUnionBitmap> viewMask_;
};
