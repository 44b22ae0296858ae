// The layer section of the design file: u32 layer count, u32 current index,
// then one record per layer, bottom first (records: VQLayerFile.cpp). The
// file version the caller passes decides the record form: 302 and above
// store names in UTF-16, 300 and above tiled image bodies.
//
// Reading builds the new layers apart from the view and puts them in only
// when the whole section was good: a bad or truncated section leaves the
// view as it was, with nothing pointing into a half-read layer. A layer
// that is not current keeps its full-size tiles as their checked stored
// blocks (each inflated when first needed) and pages out what its thumbnail
// brought in, so the read holds the current layer's pixels only; the
// composites are left to the first paint.
#include "views/VQLayerImage.h"

#include "views/LayerCompose.h"

#include "foundation/StatusProgress.h"
#include "platform/BinaryStream.h"

#include <QIODevice>

namespace {

// A layer's share of the section: the pixels of its bodies, the mask's
// counted like the image's.
double bodyPixels(const VQLayer& layer, const QRect* rect, bool bottom)
{
    const double pixels = rect ? double(rect->width()) * rect->height()
                               : double(layer.Image ? layer.Image->Width : 0) * (layer.Image ? layer.Image->Height : 0);
    return bottom ? pixels : 2 * pixels;
}

double sectionPixels(const std::vector<std::unique_ptr<VQLayer>>& layers, const QRect* rect)
{
    double total = 0;
    for (size_t i = 0; i < layers.size(); ++i)
        total += bodyPixels(*layers[i], rect, i == 0);
    return total;
}

} // namespace

bool VQLayerImage::SaveToLayerFile(QIODevice& file, int32_t version, TStatusProgress* progress)
{
    platform::BinaryWriter writer(file);
    writer.u32(uint32_t(LayerCount()));
    writer.u32(uint32_t(CurrentIndex));
    if (!writer.ok())
        return false;
    TProgressParts parts(progress, sectionPixels(Layers, nullptr));
    for (int i = 0; i < LayerCount(); ++i) {
        parts.Next(bodyPixels(*Layers[size_t(i)], nullptr, i == 0));
        if (!Layers[size_t(i)]->WriteToLayerFile(file, i == CurrentIndex, version, i == 0, progress))
            return false;
    }
    return true;
}

bool VQLayerImage::SaveToLayerFile(QIODevice& file, const QRect& rect, int32_t version, TStatusProgress* progress)
{
    if (!CurrentBitmap || rect.isEmpty() || rect.x() < 0 || rect.y() < 0
        || rect.x() + rect.width() > CurrentBitmap->Width || rect.y() + rect.height() > CurrentBitmap->Height)
        return false;
    platform::BinaryWriter writer(file);
    writer.u32(uint32_t(LayerCount()));
    writer.u32(uint32_t(CurrentIndex));
    if (!writer.ok())
        return false;
    TProgressParts parts(progress, sectionPixels(Layers, &rect));
    for (int i = 0; i < LayerCount(); ++i) {
        parts.Next(bodyPixels(*Layers[size_t(i)], &rect, i == 0));
        if (!Layers[size_t(i)]->WriteRectToLayerFile(file, i == CurrentIndex, version, rect, i == 0, progress))
            return false;
    }
    return true;
}

bool VQLayerImage::SkipLayerFile(QIODevice& file, int32_t version)
{
    platform::BinaryReader reader(file);
    const uint32_t count = reader.u32();
    const uint32_t current = reader.u32();
    if (!reader.ok() || count < 1 || count > uint32_t(MaxLayers) || current >= count)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!VQLayer::SkipLayerRecord(file, version, i > 0))
            return false;
    return true;
}

bool VQLayerImage::LoadFromLayerFile(QIODevice& file, int32_t version, const RGBQUAD* palette)
{
    LayerFileError = ErrReadFile;
    platform::BinaryReader reader(file);
    const uint32_t count = reader.u32();
    const uint32_t current = reader.u32();
    if (!reader.ok() || count < 1 || count > uint32_t(MaxLayers) || current >= count)
        return false;

    // The design the container gave: every layer must have its size and depth.
    TLayerDesign design;
    design.BitsPerPixel = palette ? 8 : 24;
    if (CurrentBitmap && !CurrentBitmap->Tiles[0].empty()) {
        design.Width = CurrentBitmap->Width;
        design.Height = CurrentBitmap->Height;
    }
    std::vector<std::unique_ptr<VQLayer>> read;
    for (uint32_t i = 0; i < count; ++i) {
        auto layer = std::make_unique<VQLayer>(i > 0);
        TMessageCode error = ErrReadFile;
        design.PagedOut = i != current;
        if (!layer->ReadFromLayerFile(file, version, palette, design, error)) {
            LayerFileError = error;
            return false;
        }
        design.Width = layer->Image->Width;
        design.Height = layer->Image->Height;
        layer->MakeThumbnail(palette, true);
        if (i != current)
            layer->PageOut();
        read.push_back(std::move(layer));
    }

    dropCurrent();
    BackBitmap.reset();
    if (palette)
        std::copy(palette, palette + 256, RGBPalette.begin());
    Layers.swap(read);
    while (!read.empty())
        read.pop_back();
    for (auto& layer : Layers)
        layer->Image->LayerKey = LayerCounter++;
    CurrentIndex = int(current);
    ChangeBitmap(*Layers[current]);
    if (palette)
        applyPaletteToLayers();
    if (BackReasons) {
        rebuild();
    } else {
        freeComposites();
        compositesPending_ = true;
    }
    FullViewDirty = true;
    ScreenDirty = true;
    LayerFileError = 0;
    return true;
}
