// The layer section of the design file: layer count, current index, then one
// record per layer, bottom first (name, visible and mask flags, size, depth,
// image body and, for every layer but the bottom one, the mask body).
//
// Invariant: a section is read only as far as its counts and sizes fit the
// bytes left, and every layer it yields has the size and depth of the first
// one, so the composites can be built from it.
#include "views/VQLayerImage.h"

#include "imaging/CompressedBlock.h"
#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"
#include "platform/gdi/DeviceContext.h"

#include <QIODevice>
#include <new>
#include <vector>

namespace {

constexpr uint16_t VersionUtf16Names = 302;
constexpr uint16_t VersionTiledBodies = 300;
constexpr uint32_t MaxLayers = 99;
constexpr uint32_t MaxNameUnits = 4096;
constexpr uint32_t TransparentIndexMask = 0x010000FF;
constexpr uint32_t TransparentBitMask = 0xFFFFFF;
constexpr uint32_t PaletteIndexOne = 0x01000001;

bool writeName(platform::BinaryWriter& out, const QString& name, uint16_t version)
{
    if (version >= VersionUtf16Names) {
        out.u32(uint32_t(name.size()));
        out.utf16(name);
    } else {
        const QByteArray bytes = platform::encodeAnsi(name);
        out.u32(uint32_t(bytes.size()));
        out.bytes(bytes);
    }
    return out.ok();
}

bool readName(platform::BinaryReader& in, QString& name, uint16_t version)
{
    const uint32_t length = in.u32();
    if (!in.ok() || length > MaxNameUnits)
        return false;
    if (version >= VersionUtf16Names) {
        if (qint64(length) * 2 > in.remaining())
            return false;
        name = in.utf16(length);
    } else {
        const QByteArray bytes = in.bytes(length);
        name = platform::decodeAnsi(bytes);
    }
    return in.ok();
}

bool writeBody(QIODevice& file, TUnionBitmap& bitmap, const TileRect* rect, uint16_t version)
{
    const bool whole = version < VersionTiledBodies;
    if (rect)
        return bitmap.SaveRectToStream(file, StorageModeZlib, *rect, whole);
    return bitmap.SaveToStream(file, StorageModeZlib, whole);
}

// The whole-bitmap body of versions below 300: every padded row in one block.
bool readWholeBody(QIODevice& file, TUnionBitmap& bitmap)
{
    const uint64_t n = uint64_t(bitmap.GetBytesPerLine()) * uint64_t(bitmap.Height);
    const qint64 left = file.size() - file.pos();
    if (left < 4 || n > uint64_t(left - 4) * 1032 + 64)
        return false;
    std::vector<uint8_t> block;
    try {
        block.assign(size_t(n), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadCompressedBlock(file, block.data(), n, StorageModeZlib))
        return false;
    bitmap.PutRows(block.data(), bitmap.GetBytesPerLine(), false);
    return true;
}

bool readBody(QIODevice& file, TUnionBitmap& bitmap, uint16_t version)
{
    if (version >= VersionTiledBodies)
        return bitmap.LoadFromStream(file, StorageModeZlib);
    return readWholeBody(file, bitmap);
}

} // namespace

bool VQLayerImage::SaveToLayerFile(QIODevice& file, uint16_t version)
{
    platform::BinaryWriter out(file);
    out.u32(uint32_t(LayerCount()));
    out.u32(uint32_t(CurrentIndex));
    if (!out.ok())
        return false;
    for (int i = 0; i < LayerCount(); ++i) {
        VQLayer& layer = *Layers[size_t(i)];
        if (!writeName(out, layer.Name, version))
            return false;
        out.u8(layer.Visible);
        out.u8(layer.HasMask);
        out.i32(layer.Image->Width);
        out.i32(layer.Image->Height);
        out.u8(uint8_t(layer.Image->BitsPerPixel));
        if (!out.ok() || !writeBody(file, *layer.Image, nullptr, version)
            || (layer.Mask && !writeBody(file, *layer.Mask, nullptr, version)))
            return false;
        if (i != CurrentIndex)
            layer.PageOut();
    }
    return true;
}

bool VQLayerImage::SaveToLayerFile(QIODevice& file, const TileRect& rect, uint16_t version)
{
    platform::BinaryWriter out(file);
    out.u32(uint32_t(LayerCount()));
    out.u32(uint32_t(CurrentIndex));
    if (!out.ok())
        return false;
    for (int i = 0; i < LayerCount(); ++i) {
        VQLayer& layer = *Layers[size_t(i)];
        if (!writeName(out, layer.Name, version))
            return false;
        out.u8(layer.Visible);
        out.u8(layer.HasMask);
        out.i32(rect.width());
        out.i32(rect.height());
        out.u8(uint8_t(layer.Image->BitsPerPixel));
        if (!out.ok() || !writeBody(file, *layer.Image, &rect, version)
            || (layer.Mask && !writeBody(file, *layer.Mask, &rect, version)))
            return false;
        if (i != CurrentIndex)
            layer.PageOut();
    }
    return true;
}

bool VQLayerImage::LoadFromLayerFile(QIODevice& file, uint16_t version, const RGBQUAD* palette)
{
    DeleteBefore();
    DeleteAfter();
    BackBitmap.reset();
    Layers.clear();
    CurrentBitmap = nullptr;
    CurrentMask = nullptr;
    Bitmap = nullptr;
    CurrentIndex = -1;
    if (palette)
        std::copy(palette, palette + 256, RGBPalette.begin());

    platform::BinaryReader in(file);
    const uint32_t count = in.u32();
    const uint32_t current = in.u32();
    bool ok = in.ok() && count >= 1 && count <= MaxLayers && current < count;
    int32_t width = 0, height = 0, depth = 0;
    for (uint32_t i = 0; ok && i < count; ++i) {
        auto layer = std::make_unique<VQLayer>(QString(), MakeLayerTempName(), i > 0);
        ok = readName(in, layer->Name, version);
        layer->Visible = in.u8();
        layer->HasMask = in.u8();
        const int32_t w = in.i32();
        const int32_t h = in.i32();
        const uint8_t bpp = in.u8();
        if (i == 0) {
            width = w;
            height = h;
            depth = bpp;
        }
        ok = ok && in.ok() && (bpp == 8 || bpp == 24) && w == width && h == height && bpp == depth
            && TUnionBitmap::SizeFits(w, h, bpp);
        if (!ok)
            break;
        const bool eight = bpp == 8;
        ok = layer->Image->Create(w, h, eight ? RGBPalette.data() : nullptr, bpp);
        layer->Image->SetBackgroundColor(eight ? PaletteIndexOne : BackgroundColor);
        if (ok && layer->Mask) {
            ok = layer->Mask->Create(w, h, eight ? RGBPalette.data() : nullptr, eight ? 8 : 1);
            layer->Mask->SetBackgroundColor(eight ? TransparentIndexMask : TransparentBitMask);
        }
        ok = ok && readBody(file, *layer->Image, version) && (!layer->Mask || readBody(file, *layer->Mask, version));
        if (!ok)
            break;
        layer->Image->LayerKey = LayerCounter++;
        Layers.push_back(std::move(layer));
        if (i == current) {
            CurrentIndex = int(i);
            ChangeBitmap(*Layers.back());
        } else {
            Layers.back()->PageOut();
        }
    }
    if (Layers.empty()) {
        auto layer = std::make_unique<VQLayer>(QStringLiteral("Background"), MakeLayerTempName(), false);
        layer->Image->LayerKey = LayerCounter++;
        Layers.push_back(std::move(layer));
    }
    if (CurrentIndex < 0) {
        CurrentIndex = LayerCount() - 1;
        ChangeBitmap(*Layers.back());
    }
    MakeBeforeBitmap();
    return ok;
}

TUnionBitmap* VQLayerImage::Composition()
{
    if (Layers.empty() || Layers[0]->Image->Tiles[0].empty())
        return nullptr;
    const TUnionBitmap& first = *Layers[0]->Image;
    const bool eight = first.BitsPerPixel == 8;
    auto composed = std::make_unique<TUnionBitmap>();
    if (!composed->Create(first.Width, first.Height, eight ? RGBPalette.data() : nullptr, first.BitsPerPixel))
        return nullptr;
    composed->SetBackgroundColor(eight ? PaletteIndexOne : BackgroundColor);
    for (size_t i = 0; i < Layers.size(); ++i) {
        VQLayer& layer = *Layers[i];
        if (layer.Visible && !mergeInto(*composed, *layer.Image, i == 0 ? nullptr : layer.Mask.get()))
            return nullptr;
    }
    return composed.release();
}
