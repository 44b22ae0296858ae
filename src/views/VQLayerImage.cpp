#include "views/VQLayerImage.h"

#include "platform/kit/KitRegion.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t TransparentIndexMask = 0x010000FF;  // palette index 255
constexpr uint32_t TransparentBitMask = 0xFFFFFF;

bool isReady(const TUnionBitmap* bitmap)
{
    return bitmap && !bitmap->Tiles[0].empty();
}

uint32_t paletteBackground(const std::array<RGBQUAD, 256>& palette)
{
    const RGBQUAD& c = palette[1];
    return 0x02000000u + c.red + (uint32_t(c.green) << 8) + (uint32_t(c.blue) << 16);
}

bool isCovering(const uint8_t* maskRow, int32_t x, int maskBpp)
{
    if (!maskRow)
        return true;
    if (maskBpp == 1)
        return (maskRow[x >> 3] & (0x80 >> (x & 7))) == 0;
    return maskRow[x] == 0;
}

void freeOwned(TUnionBitmap* bitmap)
{
    std::unique_ptr<TUnionBitmap> owned(bitmap);
}

} // namespace

VQLayerImage::VQLayerImage(QWidget* parent) : VQImage(parent)
{
    auto layer = std::make_unique<VQLayer>(QStringLiteral("Background"), MakeLayerTempName(), false);
    layer->Image->LayerKey = LayerCounter++;
    Layers.push_back(std::move(layer));
    SetIndex(0);
    ChangeBitmap(*Layers[0]);
}

VQLayerImage::~VQLayerImage()
{
    freeComposites();
    while (!Layers.empty())
        Layers.pop_back();
}

bool VQLayerImage::Create(int32_t width, int32_t height, int32_t bpp, uint32_t backgroundColor,
    const RGBQUAD* palette)
{
    if (!CurrentBitmap)
        return false;
    const bool eight = bpp == 8;
    if (!CurrentBitmap->Create(width, height, eight ? palette : nullptr, uint16_t(eight ? 8 : bpp)))
        return false;
    CurrentBitmap->SetBackgroundColor(backgroundColor);
    if (CurrentMask) {
        if (!CurrentMask->Create(width, height, eight ? palette : nullptr, eight ? 8 : 1))
            return false;
        CurrentMask->SetBackgroundColor(eight ? TransparentIndexMask : TransparentBitMask);
    }
    if (eight && palette) {
        std::copy(palette, palette + 256, RGBPalette.begin());
        applyPaletteToLayers();
    }
    BackgroundColor = backgroundColor;
    return MakeBeforeBitmap();
}

bool VQLayerImage::AddLayer(const QString& name, int32_t width, int32_t height, int32_t bpp,
    uint32_t backgroundColor, const RGBQUAD* palette)
{
    if (Layers.size() >= 99)
        return false;
    auto layer = std::make_unique<VQLayer>(name, MakeLayerTempName(), !Layers.empty());
    bool made;
    if (bpp == 8 && palette) {
        std::copy(palette, palette + 256, RGBPalette.begin());
        made = layer->Image->Create(width, height, palette, 8);
        layer->Image->SetBackgroundColor(backgroundColor);
        if (made && layer->Mask) {
            made = layer->Mask->Create(width, height, palette, 8);
            layer->Mask->SetBackgroundColor(TransparentIndexMask);
        }
    } else {
        made = layer->Image->Create(width, height, nullptr, 24);
        layer->Image->SetBackgroundColor(0xFFFFFF);
        if (made && layer->Mask) {
            made = layer->Mask->Create(width, height, nullptr, 1);
            layer->Mask->SetBackgroundColor(TransparentBitMask);
        }
    }
    if (!made)
        return false;
    layer->Image->LayerKey = LayerCounter++;
    Layers.push_back(std::move(layer));
    SetIndex(LayerCount() - 1);
    ChangeBitmap(*Layers.back());
    if (BackReasons)
        InitBackGround();
    return true;
}

TUnionBitmap* VQLayerImage::GetLayerBitmap(int index, TUnionBitmap** mask)
{
    if (index < 0 || index >= LayerCount()) {
        if (mask)
            *mask = nullptr;
        return nullptr;
    }
    VQLayer& layer = *Layers[size_t(index)];
    if (mask)
        *mask = layer.Mask.get();
    return layer.Image.get();
}

void VQLayerImage::SetIndex(int index)
{
    if (index == CurrentIndex || index < 0 || index >= LayerCount())
        return;
    CopyRGN(*Layers[size_t(index)]);
    CurrentIndex = index;
    ChangeBitmap(*Layers[size_t(index)]);
    MakeBeforeBitmap();
}

void VQLayerImage::ChangeBitmap(VQLayer& layer)
{
    CurrentBitmap = layer.Image.get();
    CurrentMask = layer.Mask.get();
    CurrentVisible = layer.Visible != 0;
    Bitmap = CurrentBitmap;
}

void VQLayerImage::setCurrentBitmap(TUnionBitmap* bitmap)
{
    CurrentBitmap = bitmap;
    Bitmap = bitmap;
}

void VQLayerImage::CopyRGN(VQLayer& layer)
{
    if (!CurrentBitmap || !CurrentBitmap->RegionBitmap || !layer.Image->RegionBitmap)
        return;
    kit::KitBitmap* from = CurrentBitmap->RegionBitmap->GetHandle();
    kit::KitBitmap* to = layer.Image->RegionBitmap->GetHandle();
    if (!from || !to || from == to)
        return;
    if (kit::HasRegion(*to))
        kit::FreeRegion(*to);
    QRegion region;
    if (kit::GetRegionHandle(*from, region) == kit::Success)
        kit::SetRegionHandle(*to, region, kit::RegionSet);
}

void VQLayerImage::applyPaletteToLayers()
{
    for (auto& layer : Layers) {
        if (isReady(layer->Image.get()))
            layer->Image->SetPalette(0, 256, RGBPalette.data());
        if (isReady(layer->Mask.get()))
            layer->Mask->SetPalette(0, 256, RGBPalette.data());
    }
}

void VQLayerImage::RearrangeColors(const uint32_t* colors)
{
    for (size_t i = 0; i < 256; ++i) {
        RGBPalette[i].blue = uint8_t(colors[i]);
        RGBPalette[i].green = uint8_t(colors[i] >> 8);
        RGBPalette[i].red = uint8_t(colors[i] >> 16);
        RGBPalette[i].reserved = 0;
    }
    if (!CurrentBitmap || CurrentBitmap->BitsPerPixel != 8)
        return;
    applyPaletteToLayers();
    for (TUnionBitmap* composite : {BeforeBitmap, AfterBitmap, AfterMask, BackBitmap.get(), SavedMask.get()})
        if (isReady(composite) && composite->BitsPerPixel == 8)
            composite->SetPalette(0, 256, RGBPalette.data());
}

// Copies `image` over `target` where `mask` covers (everywhere without a
// mask); all three have the same size and the image's depth.
bool VQLayerImage::mergeInto(TUnionBitmap& target, TUnionBitmap& image, TUnionBitmap* mask)
{
    if (!target.BeginLineAccess())
        return false;
    if (!image.BeginLineAccess()) {
        target.EndLineAccess();
        return false;
    }
    if (mask && !mask->BeginLineAccess()) {
        image.EndLineAccess();
        target.EndLineAccess();
        return false;
    }
    const int bytes = image.BitsPerPixel / 8;
    const int32_t width = std::min(target.Width, image.Width);
    const int32_t height = std::min(target.Height, image.Height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* out = target.ReadLine(y);
        const uint8_t* in = image.ReadLine(y);
        const uint8_t* m = mask ? mask->ReadLine(y) : nullptr;
        if (!out || !in)
            break;
        if (!m) {
            std::memcpy(out, in, size_t(width) * size_t(bytes));
        } else {
            for (int32_t x = 0; x < width; ++x)
                if (isCovering(m, x, mask->BitsPerPixel))
                    std::memcpy(out + size_t(x) * bytes, in + size_t(x) * bytes, size_t(bytes));
        }
        target.WriteLine(y);
    }
    if (mask)
        mask->EndLineAccess();
    image.EndLineAccess();
    target.EndLineAccess();
    return true;
}

bool VQLayerImage::CreateBefore()
{
    if (BeforeBorrowed) {
        BeforeBitmap = nullptr;
        BeforeBorrowed = false;
    }
    if (!BeforeBitmap) {
        auto made = std::make_unique<TUnionBitmap>();
        const bool eight = CurrentBitmap->BitsPerPixel == 8;
        if (!made->Create(CurrentBitmap->Width, CurrentBitmap->Height, eight ? RGBPalette.data() : nullptr,
                eight ? 8 : 24))
            return false;
        BeforeBitmap = made.release();
    }
    const bool eight = BeforeBitmap->BitsPerPixel == 8;
    BeforeBitmap->FillRect(eight ? paletteBackground(RGBPalette) : BackgroundColor, 0, 0, BeforeBitmap->Width,
        BeforeBitmap->Height);
    return true;
}

bool VQLayerImage::CreateAfter()
{
    if (AfterBorrowed) {
        AfterBitmap = nullptr;
        AfterMask = nullptr;
        AfterBorrowed = false;
    }
    const bool eight = CurrentBitmap->BitsPerPixel == 8;
    if (!AfterBitmap) {
        auto image = std::make_unique<TUnionBitmap>();
        auto mask = std::make_unique<TUnionBitmap>();
        const int32_t w = CurrentBitmap->Width;
        const int32_t h = CurrentBitmap->Height;
        if (!image->Create(w, h, eight ? RGBPalette.data() : nullptr, eight ? 8 : 24)
            || !mask->Create(w, h, eight ? RGBPalette.data() : nullptr, eight ? 8 : 1))
            return false;
        AfterBitmap = image.release();
        AfterMask = mask.release();
    }
    AfterBitmap->FillRect(eight ? paletteBackground(RGBPalette) : BackgroundColor, 0, 0, AfterBitmap->Width,
        AfterBitmap->Height);
    AfterMask->FillRect(eight ? TransparentIndexMask : TransparentBitMask, 0, 0, AfterMask->Width, AfterMask->Height);
    return true;
}

void VQLayerImage::DeleteBefore()
{
    if (!BeforeBorrowed)
        freeOwned(BeforeBitmap);
    BeforeBitmap = nullptr;
    BeforeBorrowed = false;
}

void VQLayerImage::DeleteAfter()
{
    if (!AfterBorrowed) {
        freeOwned(AfterBitmap);
        freeOwned(AfterMask);
    }
    AfterBitmap = nullptr;
    AfterMask = nullptr;
    AfterBorrowed = false;
}

void VQLayerImage::freeComposites()
{
    DeleteBefore();
    DeleteAfter();
}

// Ands `mask` into `target`: a pixel stays covering where either covers.
static void andMaskInto(TUnionBitmap& target, TUnionBitmap& mask)
{
    if (!target.BeginLineAccess())
        return;
    if (!mask.BeginLineAccess()) {
        target.EndLineAccess();
        return;
    }
    const int32_t bytes = std::min(target.GetBytesPerLine(), mask.GetBytesPerLine());
    for (int32_t y = 0; y < std::min(target.Height, mask.Height); ++y) {
        uint8_t* out = target.ReadLine(y);
        const uint8_t* in = mask.ReadLine(y);
        if (!out || !in)
            break;
        for (int32_t i = 0; i < bytes; ++i)
            out[i] &= in[i];
        target.WriteLine(y);
    }
    mask.EndLineAccess();
    target.EndLineAccess();
}

bool VQLayerImage::MakeBeforeBitmap()
{
    if (CurrentBitmap && CurrentBitmap->BitsPerPixel == 8)
        applyPaletteToLayers();
    const int n = LayerCount();
    const int c = CurrentIndex;
    if (n < 2 || !isReady(CurrentBitmap)) {
        freeComposites();
        return true;
    }
    if (c == 1) {
        DeleteBefore();
        if (Layers[0]->Visible) {
            BeforeBitmap = Layers[0]->Image.get();
            BeforeBorrowed = true;
        }
    } else if (c == 0) {
        DeleteBefore();
    } else {
        if (!CreateBefore()) {
            freeComposites();
            return false;
        }
        for (int i = 0; i < c; ++i)
            if (Layers[size_t(i)]->Visible)
                mergeInto(*BeforeBitmap, *Layers[size_t(i)]->Image, i == 0 ? nullptr : Layers[size_t(i)]->Mask.get());
    }
    if (n == c + 2) {
        DeleteAfter();
        if (Layers.back()->Visible) {
            AfterBitmap = Layers.back()->Image.get();
            AfterMask = Layers.back()->Mask.get();
            AfterBorrowed = true;
        }
    } else if (c < n - 2) {
        if (!CreateAfter()) {
            freeComposites();
            return false;
        }
        for (int i = c + 1; i < n; ++i) {
            VQLayer& layer = *Layers[size_t(i)];
            if (!layer.Visible)
                continue;
            mergeInto(*AfterBitmap, *layer.Image, layer.Mask.get());
            if (layer.Mask)
                andMaskInto(*AfterMask, *layer.Mask);
        }
    } else {
        DeleteAfter();
    }
    return true;
}

bool VQLayerImage::MakeBackGround()
{
    if (!BackBitmap || !isReady(CurrentBitmap))
        return false;
    const bool eight = CurrentBitmap->BitsPerPixel == 8;
    auto made = std::make_unique<TUnionBitmap>();
    if (!made->Create(CurrentBitmap->Width, CurrentBitmap->Height, eight ? CurrentBitmap->Palette.get() : nullptr,
            eight ? 8 : 24)) {
        BackBitmap.reset();
        return false;
    }
    BackBitmap = std::move(made);
    if (BeforeBitmap) {
        mergeInto(*BackBitmap, *BeforeBitmap, nullptr);
        if (CurrentVisible)
            mergeInto(*BackBitmap, *CurrentBitmap, CurrentMask);
    } else {
        mergeInto(*BackBitmap, *CurrentBitmap, nullptr);
    }
    return true;
}

bool VQLayerImage::InitBackGround(uint8_t reason)
{
    if (LayerCount() < 2 || CurrentIndex < 1) {
        BackReasons |= reason;
        return true;
    }
    if (!BackBitmap)
        BackBitmap = std::make_unique<TUnionBitmap>();
    if (!MakeBackGround()) {
        BackBitmap.reset();
        return false;
    }
    BackReasons |= reason;
    return true;
}

bool VQLayerImage::InitBackGround()
{
    if (LayerCount() < 2 || CurrentIndex <= 0) {
        BackBitmap.reset();
        return true;
    }
    if (!BackBitmap)
        BackBitmap = std::make_unique<TUnionBitmap>();
    if (!MakeBackGround()) {
        BackBitmap.reset();
        return false;
    }
    return true;
}

void VQLayerImage::ExitBackGround(uint8_t reason)
{
    if (!BackReasons)
        return;
    BackReasons &= uint8_t(~reason);
    if (!BackReasons)
        BackBitmap.reset();
}

void VQLayerImage::ReplaceAutoBitmap(int index)
{
    for (auto& layer : Layers) {
        if (!layer->AutoImage)
            continue;
        std::swap(layer->Image, layer->AutoImage);
        if (layer->AutoMask)
            std::swap(layer->Mask, layer->AutoMask);
        if (layer->AutoImage->Palette && isReady(layer->Image.get()))
            layer->Image->SetPalette(0, 256, layer->AutoImage->Palette.get());
    }
    if (index >= 0 && index < LayerCount())
        ChangeBitmap(*Layers[size_t(index)]);
    freeComposites();
    Bitmap = CurrentBitmap;
    if (Mask && SavedMask) {
        TUnionBitmap* old = ReplaceMask(SavedMask.release());
        SavedMask.reset(old);
    }
}

void VQLayerImage::EndAutoRepeat()
{
    for (auto& layer : Layers) {
        layer->AutoImage.reset();
        layer->AutoMask.reset();
    }
    SavedMask.reset();
    MakeBeforeBitmap();
    if (isReady(CurrentBitmap))
        CurrentBitmap->MarkAllChanged();
}
