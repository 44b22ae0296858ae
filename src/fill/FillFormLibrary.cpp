// The Fill tool's pattern from the item library. While the tool is open it is
// the library window's item hook: the item double-clicked there is read and
// becomes the pattern. On an 8-bit canvas the item's colours are joined to
// the canvas palette when the pattern is first made, and the item's pixels,
// now canvas indices, are kept as the library pattern; on a full-colour
// canvas the item goes to the head of the capture list, which the tool later
// removes as its own.
#include "fill/Fill_F.h"

#include "colour/Palette.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "pens/ColourSpread.h"
#include "viewer/CaptureData.h"
#include "viewer/LibraryForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QToolButton>

namespace {

// The canvas palette and the item's colours together stay below this.
constexpr int LibraryUseLimit = 251;
// Items of the "Fill" section.
constexpr int TxtItemDepth = 31;
// The library window's own text for a vector item.
constexpr int LibraryTxtVectorItem = 29;

void fillLibraryMessage(const QString& text)
{
    TMessageRequest request;
    request.Kind = mtInformation;
    request.Text = text;
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// The library's grey option: every pixel of a full-colour item its grey,
// (r + g + b) / 3 in each channel; of an 8-bit item entries 2..254 their
// grey, 0 black, 1 and 255 white.
bool greyLibraryItem(LibraryData::LibraryBitmapData& item)
{
    TUnionBitmap& image = *item.Image;
    if (image.BitsPerPixel == 8) {
        TPalette& palette = *item.Palette;
        for (int k = 2; k <= 254; ++k) {
            const uint32_t ref = palette.GetColorRef(k);
            const auto g = uint8_t(((ref & 0xFF) + ((ref >> 8) & 0xFF) + ((ref >> 16) & 0xFF)) / 3);
            palette.SetRGB(k, g, g, g);
        }
        palette.SetRGB(0, 0, 0, 0);
        palette.SetRGB(1, 255, 255, 255);
        palette.SetRGB(255, 255, 255, 255);
        return true;
    }
    if (!image.BeginLineAccess())
        return false;
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* p = image.ReadLine(y);
        if (!p) {
            image.EndLineAccess();
            return false;
        }
        for (int32_t x = 0; x < image.Width; ++x, p += 3) {
            const auto g = uint8_t((p[0] + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = g;
        }
        image.WriteLine(y);
    }
    image.EndLineAccess();
    return true;
}

// A full-colour copy of an 8-bit item through its palette.
std::unique_ptr<TUnionBitmap> fullColourOf(LibraryData::LibraryBitmapData& item)
{
    TUnionBitmap& image = *item.Image;
    auto copy = std::make_unique<TUnionBitmap>();
    if (!copy->Create(image.Width, image.Height, nullptr, 24))
        return nullptr;
    std::array<uint32_t, 256> refs {};
    for (int k = 0; k < 256; ++k)
        refs[size_t(k)] = item.Palette->GetColorRef(k);
    if (!image.BeginLineAccess())
        return nullptr;
    if (!copy->BeginLineAccess()) {
        image.EndLineAccess();
        return nullptr;
    }
    bool ok = true;
    for (int32_t y = 0; ok && y < image.Height; ++y) {
        const uint8_t* from = image.ReadLine(y);
        uint8_t* to = copy->ReadLine(y);
        ok = from && to;
        for (int32_t x = 0; ok && x < image.Width; ++x, to += 3) {
            const uint32_t ref = refs[from[x]];
            to[0] = uint8_t(ref >> 16);
            to[1] = uint8_t(ref >> 8);
            to[2] = uint8_t(ref);
        }
        if (ok)
            copy->WriteLine(y);
    }
    copy->EndLineAccess();
    image.EndLineAccess();
    if (!ok)
        return nullptr;
    return copy;
}

} // namespace

void TFillForm::bindLibrary()
{
    // The library window is made here when it was not asked for yet, so an
    // item double-clicked in it later reaches this tool.
    if (!LibraryForm && MainForm)
        new TLibraryForm(MainForm);
    if (LibraryForm)
        LibraryForm->BindItemHook([this] { LoadLibraryItem(); });
}

void TFillForm::unbindLibrary()
{
    if (LibraryForm)
        LibraryForm->UnbindItemHook();
}

void TFillForm::freeLibrary()
{
    LibraryItem.reset();
    LibraryPattern.clear();
    LibraryWidth = LibraryHeight = 0;
}

void TFillForm::takeLibraryRect(int32_t width, int32_t height)
{
    PatternRect = TileRect {0, 0, width, height};
    PatternWidth = width;
    PatternHeight = height;
    WorkRect = SavedShape = ExpandedRect = PatternRect;
}

void TFillForm::LoadLibraryItem()
{
    TMainImageForm* c = canvas();
    if (!initialised_ || !LibraryForm || !c || !c->Palette || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return;
    freeLibrary();
    std::unique_ptr<LibraryData::LibData> read = TLibraryForm::LoadItemData(LibraryForm->ChosenPath);
    if (!read) {
        ShowMessageCode(ErrReadFile, mbOK);
        return;
    }
    auto* bitmap = dynamic_cast<LibraryData::LibraryBitmapData*>(read.get());
    if (!bitmap || !bitmap->Image || !bitmap->Palette) {
        fillLibraryMessage(LibraryForm->StringTable.GetString(LibraryTxtVectorItem));
        return;
    }
    // The pattern is made from the whole item at once.
    if (!TLibraryForm::PieceFitsOnePicture(
            QSize(bitmap->Image->Width, bitmap->Image->Height), bitmap->Image->BitsPerPixel)) {
        ShowMessageCode(ErrPieceTooLargeToPlace, mbOK);
        return;
    }
    const bool itemEight = bitmap->Image->BitsPerPixel == 8;
    if (eightBit() && !itemEight) {
        fillLibraryMessage(Strings.GetString(TxtItemDepth));
        return;
    }
    if (eightBit() && c->Palette->GetUseColor() + bitmap->Palette->GetUseColor() >= LibraryUseLimit) {
        ShowMessageCode(InfoNoPaletteRoom, mbOK);
        return;
    }
    if (LibraryForm->Grayscale() && !greyLibraryItem(*bitmap)) {
        ShowMessageCode(ErrReadFile, mbOK);
        return;
    }
    read.release();
    LibraryItem.reset(bitmap);
    takeLibraryRect(bitmap->Image->Width, bitmap->Image->Height);
    if (MultiPage) {
        rzbitbtnMultiPattern->setEnabled(true);
        rzbitbtnMultiPattern->setChecked(true);
        rzbitbtnMultiPatternClick();
    } else {
        rzbitbtnSinglePattern->setEnabled(true);
        rzcbRotate->setEnabled(true);
        rzbitbtnSinglePattern->setChecked(true);
        rzbitbtnSinglePatternClick();
    }
}

bool TFillForm::RunPatternForLib(bool rotate)
{
    TMainImageForm* c = canvas();
    if (!c || !c->Palette)
        return false;
    if (LibraryItem && !libraryPixels())
        return false;
    return RunPattern(rotate);
}

// The held item made into the pattern's source: its pixels in canvas
// indices (8 bits) or a captured piece at the head of the list (full
// colour). The item is let go either way.
bool TFillForm::libraryPixels()
{
    TMainImageForm* c = canvas();
    std::unique_ptr<LibraryData::LibraryBitmapData> item = std::move(LibraryItem);
    TUnionBitmap& image = *item->Image;
    if (!eightBit()) {
        std::unique_ptr<TUnionBitmap> full;
        if (image.BitsPerPixel == 8)
            full = fullColourOf(*item);
        std::unique_ptr<TCaptureData> piece = full || image.BitsPerPixel != 8
            ? TMainImageForm::CaptureBitmap(full ? *full : image)
            : nullptr;
        if (!piece) {
            WriteErrorLog(ErrNoMemory, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::RunPatternForLib"), __LINE__);
            ShowMessageCode(ErrNoMemory, mbOK);
            return false;
        }
        ownCaptures_.push_back(piece.get());
        CaptureList.insert(CaptureList.begin(), std::move(piece));
        PatternIndex = 0;
        return true;
    }
    std::vector<uint8_t> pixels;
    if (image.BitsPerPixel != 8 || !ReadPatternPixels(image, 0, 0, image.Width, image.Height, pixels)) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Fill_F"), QStringLiteral("TFillForm::RunPatternForLib"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    TPalette merged;
    merged.Assign(*c->Palette);
    if (const TMessageCode code = MergeLibraryPiece(merged, *item->Palette, item->Palette->GetUseColor(), pixels)) {
        ShowMessageCode(code, mbOK);
        return false;
    }
    // The item's colours join the design's palette as a step of their own:
    // the fills made with them are steps above it.
    if (item->Palette->GetUseColor() > 0)
        c->TakePalette(merged);
    LibraryPattern = std::move(pixels);
    LibraryWidth = image.Width;
    LibraryHeight = image.Height;
    RefreshImageAndPalette();
    return true;
}
