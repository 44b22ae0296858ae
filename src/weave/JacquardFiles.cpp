// The jacquard tool's file button: jacquard files read and written through
// the file manager. A read replaces the weave list and, as one history step,
// gives the design the file's palette, clears it (made the file's size when
// the picture is larger or of another resolution) and lays the file's
// picture into it at the top left, so the design shows the file at once.
#include "weave/Jacquard.h"

#include "colour/Palette.h"
#include "filemanager/FileManagerForm.h"
#include "files/SarvikTag.h"
#include "foundation/ErrorLog.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "weave/JacquardFile.h"
#include "weave/TextureForm.h"

#include <QComboBox>
#include <QDir>
#include <QScrollBar>
#include <cstring>

namespace {

const QString FileSource = QStringLiteral("Dezudez/Jacquard");

void markPainted(uint8_t* mask, bool eightBit, int32_t width)
{
    if (eightBit) {
        std::memset(mask, 0, size_t(width));
        return;
    }
    for (int32_t x = 0; x < width; ++x)
        mask[x >> 3] = uint8_t(mask[x >> 3] & ~(0x80 >> (x & 7)));
}

// The picture copied into image from its top-left corner, row by row through
// line access (so the open history step keeps what was there); the layer
// mask, when there is one, marks the covered pixels painted.
bool layPicture(TUnionBitmap& picture, TUnionBitmap& image, TUnionBitmap* layerMask)
{
    const int32_t width = std::min(picture.Width, image.Width);
    const int32_t height = std::min(picture.Height, image.Height);
    const bool pictureOpen = picture.BeginLineAccess();
    const bool imageOpen = pictureOpen && image.BeginLineAccess();
    const bool maskOpen = imageOpen && layerMask && layerMask->BeginLineAccess();
    bool ok = imageOpen && (!layerMask || maskOpen);
    for (int32_t y = 0; ok && y < height; ++y) {
        const uint8_t* from = picture.ReadLine(y);
        uint8_t* to = image.ReadLineSpan(y, 0, width);
        uint8_t* mask = layerMask ? layerMask->ReadLineSpan(y, 0, width) : nullptr;
        ok = from && to && (!layerMask || mask);
        if (!ok)
            break;
        std::memcpy(to, from, size_t(width));
        image.WriteLineSpan(y, 0, width);
        if (layerMask) {
            markPainted(mask, layerMask->BitsPerPixel == 8, width);
            layerMask->WriteLineSpan(y, 0, width);
        }
    }
    if (maskOpen)
        layerMask->EndLineAccess();
    if (imageOpen)
        image.EndLineAccess();
    if (pictureOpen)
        picture.EndLineAccess();
    return ok;
}

} // namespace

QString TJacquardForm::JQDOnCheckName(const QString& name)
{
    return JqdFileName(name);
}

void TJacquardForm::sbFileClick()
{
    // The texture table goes out of the way and stays hidden after the
    // file manager closes; the texture button shows it again.
    if (TextureForm)
        TextureForm->hide();
    IndicatorOn = false;
    TFileManagerForm form(this);
    form.FileKind = fkJacquard;
    form.SetFilterList(QStringLiteral("Lumora Jacquard File (*.jqd)|*.jqd"));
    form.OnRead = [this](bool, const TFMReadParameter& parameter) { return JQDOnRead(parameter); };
    form.OnCheckName = [](const QString& name, uint8_t) { return JQDOnCheckName(name); };
    if (!WeaveList.empty())
        form.OnSave = [this](const QString& folder, const QString& name, uint8_t, uint8_t storage) {
            return JQDOnSave(folder, name, storage);
        };
    // The file manager offers Save only while the list holds a used entry.
    form.JacquardWindowExists = !SaveEnabled();
    ExecModal(form);
    {
        const QSignalBlocker block(rzcbOption);
        rzcbOption->setCurrentIndex(0);
    }
}

TMessageCode TJacquardForm::JQDOnRead(const TFMReadParameter& parameter)
{
    TMainImageForm* window = MainImageForm;
    TUnionBitmap* image = window && window->iMainImage ? window->iMainImage->CurrentBitmap : nullptr;
    if (!image || !window->Palette || !window->Undo || image->BitsPerPixel != 8)
        return ErrReadFile;
    TPalette palette;
    TJqdContent content;
    const TMessageCode code = LoadJqdFile(QDir(parameter.Directory).filePath(parameter.FileName), palette, content);
    if (code != NoError) {
        if (code == ErrOpenFile)
            WriteErrorLog(code, FileSource, QStringLiteral("TJacquardForm::Load_File"), __LINE__);
        return code;
    }
    window->ClearWorkArea(true);
    if (MainForm)
        MainForm->UpdateMenuItems();
    TUnionBitmap& picture = *content.Image;
    const uint16_t dpi = content.Header.CanvasSize.DPI;
    // A design made the file's size keeps its layers, size and palette as
    // they were in that one step; otherwise the step is opened here. The
    // palette changes after the step, so that its undo gives the design's
    // own palette back with its pixels.
    bool stepped = false;
    if (picture.Width > image->Width || picture.Height > image->Height
        || (dpi && dpi != window->CanvasSize.DPI)) {
        stepped = window->EnlargeCanvas(picture.Width, picture.Height, dpi, true);
        image = window->iMainImage->CurrentBitmap;
    }
    if (!stepped && !window->SaveUndo(hkAll, TileRect { 0, 0, image->Width, image->Height }))
        return ErrNoMemory;
    window->Palette->Assign(palette);
    window->ApplyPaletteToLayers();
    image->FillRect(window->BackgroundColorFor(8), 0, 0, image->Width, image->Height);
    TUnionBitmap* mask = window->iMainImage->CurrentMask;
    if (mask)
        mask->FillRect(255, 0, 0, mask->Width, mask->Height);
    if (!layPicture(picture, *image, mask)) {
        window->Undo->CancelNewest();
        RefreshImageAndPalette();
        WriteErrorLog(ErrNoMemory, FileSource, QStringLiteral("TJacquardForm::JQDOnRead"), __LINE__);
        return ErrNoMemory;
    }

    ClearWeaveList();
    for (tagTexureData entry : content.Entries) {
        int item = 0, weave = 0;
        if (FindWeave(entry, &item, &weave)) {
            entry.ItemIndex = uint8_t(std::min(item, 255));
            entry.WeaveIndex = uint8_t(std::min(weave, 255));
        }
        entry.CellSize = std::max<uint8_t>(entry.CellSize, 1);
        WeaveList.push_back(entry);
    }
    if (!WeaveList.empty())
        showPosition(int(WeaveList.size()) - 1);
    LockOptionBox(false);
    window->iMainImage->Invalidate();
    RefreshImageAndPalette();
    if (MainForm)
        MainForm->UpdateMenuItems();
    return NoError;
}

TMessageCode TJacquardForm::JQDOnSave(const QString& folder, const QString& name, uint8_t storage)
{
    TMainImageForm* window = MainImageForm;
    TUnionBitmap* image = window && window->iMainImage ? window->iMainImage->CurrentBitmap : nullptr;
    if (!image || !window->Palette)
        return ErrWriteFile;
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.CanvasSize = window->CanvasSize;
    header.BitsPerPixel = 8;
    header.Storage = storage;
    TileRect region { 0, 0, image->Width, image->Height };
    const bool selection = window->WorkArea && window->WorkArea->Mask;
    if (selection) {
        const QRect bounds = window->WorkArea->Bounds;
        region = TileRect { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
    }
    TSarvikBitmap preview;
    if (MakeSarvikTag(preview, *image, region.left, region.top, region.right, region.bottom) != NoError) {
        WriteErrorLog(ErrNoMemory, FileSource, QStringLiteral("TJacquardForm::JQDOnSave"), __LINE__);
        return ErrNoMemory;
    }
    const TMessageCode code = SaveJqdFile(QDir(folder).filePath(name), *window->Palette, header,
        selection ? &region : nullptr, *image, preview, WeaveList);
    if (code == ErrCreateFile)
        WriteErrorLog(code, FileSource, QStringLiteral("TJacquardForm::JQDOnSave"), __LINE__);
    return code;
}
