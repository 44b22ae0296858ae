/*
 * Keeps one arrangement of a view's layers and trades it for the one in use, so the same call
 * serves undo and redo. Record notes the layers' addresses, serials, names and visibility plus the
 * current index. Swap checks that each noted layer is still alive, notes the arrangement in use,
 * then hands the old order to the view together with spare_, which holds the layers out of use.
 * The view must outlive the object, which keeps a reference to it.
 */
#include "views/VQLayerOrder.h"

#include "views/VQLayerImage.h"

#include <algorithm>

std::vector<VQLayerOrder::Place> VQLayerOrder::placesOf(const VQLayerImage& view)
{
    std::vector<Place> places;
    places.reserve(view.Layers.size());
    for (const auto& layer : view.Layers)
        places.push_back(Place { layer.get(), layer->Serial, layer->Name, layer->Visible });
    return places;
}

std::unique_ptr<VQLayerOrder> VQLayerOrder::Record(VQLayerImage& view)
{
    if (view.Layers.empty())
        return nullptr;
    std::unique_ptr<VQLayerOrder> order(new VQLayerOrder(view));
    order->places_ = placesOf(view);
    order->index_ = view.CurrentIndex;
    return order;
}

void VQLayerOrder::Swap()
{
    // A layer deleted outside the history cannot come back: the
    // arrangement stays as it is.
    if (!std::all_of(places_.begin(), places_.end(), [this](const Place& place) { return live(place); }))
        return;
    // Taken before the names and visibility are written back below, which would overwrite the
    // values the next Swap has to restore.
    std::vector<Place> inUse = placesOf(view_);
    const int index = view_.CurrentIndex;
    std::vector<VQLayer*> order;
    order.reserve(places_.size());
    for (const Place& place : places_)
        order.push_back(place.Layer);
    const std::vector<Place> back = std::move(places_);
    places_ = std::move(inUse);
    // Names and visibility first: the composites are made once, in order.
    for (const Place& place : back) {
        place.Layer->Name = place.Name;
        place.Layer->Visible = place.Visible;
    }
    if (!view_.ArrangeLayers(order, index_, spare_))
        return;
    index_ = index;
    if (AfterSwap)
        AfterSwap();
}

bool VQLayerOrder::Holds(const TUnionBitmap* bitmap) const
{
    return bitmap && std::any_of(spare_.begin(), spare_.end(), [bitmap](const auto& layer) {
        return layer->Image.get() == bitmap || layer->Mask.get() == bitmap;
    });
}

// The address alone is not enough, since a new layer may be allocated where a deleted one stood;
// the serial must match too.
bool VQLayerOrder::live(const Place& place) const
{
    const auto same
        = [&place](const auto& layer) { return layer.get() == place.Layer && layer->Serial == place.Serial; };
    return std::any_of(view_.Layers.begin(), view_.Layers.end(), same)
        || std::any_of(spare_.begin(), spare_.end(), same);
}

bool VQLayerOrder::NeedsLayer(uint32_t layerKey) const
{
    // A layer about to be deleted is one of the view's.
    return std::any_of(places_.begin(), places_.end(), [&](const Place& place) {
        return std::any_of(view_.Layers.begin(), view_.Layers.end(), [&](const auto& layer) {
            return layer.get() == place.Layer && layer->Serial == place.Serial
                && uint32_t(layer->Image->LayerKey) == layerKey;
        });
    });
}
