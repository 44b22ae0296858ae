// The jacquard tool's file button: jacquard files read and written through
// the file manager. A read replaces the weave list, clears the design (made
// the file's size when the picture is larger or of another resolution) and,
// once the file manager has closed, floats the file's picture over the
// design as a pending paste for the designer to place.
#include "weave/Jacquard.h"

#include "colour/Palette.h"
#include "filemanager/FileManagerForm.h"
#include "files/SarvikTag.h"
#include "foundation/ErrorLog.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "weave/JacquardFile.h"
#include "weave/TextureForm.h"

#include <QComboBox>
#include <QDir>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <cstring>

namespace {

const QString FileSource = QStringLiteral("Dezudez/Jacquard");

} // namespace

QString TJacquardForm::JQDOnCheckName(const QString& name)
{
    return JqdFileName(name);
}

void TJacquardForm::sbFileClick()
{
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
    floatPendingPicture();
}

TMessageCode TJacquardForm::JQDOnRead(const TFMReadParameter& parameter)
{
    TMainImageForm* window = MainImageForm;
    TUnionBitmap* image = window && window->iMainImage ? window->iMainImage->CurrentBitmap : nullptr;
    if (!image || !window->Palette || image->BitsPerPixel != 8)
        return ErrReadFile;
    TJqdContent content;
    const TMessageCode code
        = LoadJqdFile(QDir(parameter.Directory).filePath(parameter.FileName), *window->Palette, content);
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
    if (picture.Width > image->Width || picture.Height > image->Height
        || (dpi && dpi != window->CanvasSize.DPI)) {
        if (dpi)
            window->CanvasSize.DPI = dpi;
        window->EnlargeCanvas(picture.Width, picture.Height);
        image = window->iMainImage->CurrentBitmap;
    }
    window->SaveUndo(hkAll, TileRect { 0, 0, image->Width, image->Height });
    window->ApplyPaletteToLayers();
    image->FillRect(window->BackgroundColorFor(8), 0, 0, image->Width, image->Height);
    if (TUnionBitmap* mask = window->iMainImage->CurrentMask)
        mask->FillRect(255, 0, 0, mask->Width, mask->Height);
    PendingPicture = std::move(content.Image);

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
    RefreshImageAndPalette();
    return NoError;
}

void TJacquardForm::floatPendingPicture()
{
    if (!PendingPicture)
        return;
    auto picture = std::make_shared<std::unique_ptr<TUnionBitmap>>(std::move(PendingPicture));
    // Floating the picture closes this tool, so it runs once this click is
    // over.
    QPointer<TMainImageForm> window = MainImageForm;
    QTimer::singleShot(0, window, [window, picture] {
        if (!window)
            return;
        if (const TMessageCode code = window->PastePiece(std::move(*picture)))
            ShowMessageCode(code, mbOK);
    });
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
