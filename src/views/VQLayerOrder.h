// The arrangement of a view's layers (their order, names and visibility,
// and which one is current) kept by the history entry of a command that
// adds, moves, shows, hides or renames layers. Undo and redo both exchange
// it with the arrangement in use; the layers themselves are moved, never
// copied, so their tile undo stays with them. A layer the arrangement in use
// does not show (one added by the command, while undone) is held here.
#pragma once

#include "imaging/HistoryData.h"
#include "imaging/VQLayer.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class VQLayerImage;

class VQLayerOrder : public TLayerSetSwap {
public:
    // The view's arrangement as it is now; none for a view without layers.
    static std::unique_ptr<VQLayerOrder> Record(VQLayerImage& view);

    void Swap() override;
    bool Holds(const TUnionBitmap* bitmap) const override;
    bool NeedsLayer(uint32_t layerKey) const override;

    // Runs after each exchange, for what the owner keeps of the layers.
    std::function<void()> AfterSwap;

private:
    struct Place {
        VQLayer* Layer = nullptr; // read only once found among live layers
        uint64_t Serial = 0;
        QString Name;
        uint8_t Visible = 1;
    };
    explicit VQLayerOrder(VQLayerImage& view)
        : view_(view)
    {
    }
    static std::vector<Place> placesOf(const VQLayerImage& view);
    // Whether the place's layer is alive in the view or here.
    bool live(const Place& place) const;

    VQLayerImage& view_;
    std::vector<Place> places_;
    int index_ = 0;
    std::vector<std::unique_ptr<VQLayer>> spare_;
};
