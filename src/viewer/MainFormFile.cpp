// The frame's File commands of the main road: new canvas, open, close and exit,
// and the frame commands of the shortcut set.
#include "viewer/MainForm.h"

#include "files/DesignDocument.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SaveCommands.h"
#include "filemanager/FileManagerForm.h"
#include "foundation/ErrorLog.h"
#include "foundation/ScreenCatchUp.h"
#include "viewer/FrameTools.h"
#include "viewer/MainFormDetail.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "viewer/NewCanvas.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMdiArea>
#include <algorithm>
#include <iterator>
#include <vector>

namespace {


constexpr int KeyZoomIn = 65;  // "A"
constexpr int KeyZoomOut = 83;  // "S"

// What Save As writes: the program's own format for the design, then the
// vector files and the pictures the imaging kit writes.
struct SaveAsFormat {
    uint8_t type;
    const char* extension;
    const char* filter;
};
constexpr SaveAsFormat SaveAsFormats[] = {
    { ftVaz, ".vaz", "Lumora Dezudez 256 Colors File (*.vaz)" },
    { ftTfc, ".tfc", "Lumora Dezudez Full Colors File (*.tfc)" },
    { ftT3d, ".t3d", "Lumora Dezudez 3D File (*.t3d)" },
};
constexpr SaveAsFormat PictureFormats[] = {
    { ftVst, ".vst", "Lumora Vector File (*.vst)" },
    { ftSvg, ".svg", "Scalable Vector Graphics (*.svg)" },
    { ftBmp, ".bmp", "Microsoft Windows Bitmap (*.bmp)" },
    { ftJpg, ".jpg", "JPEG (*.jpg)" },
    { ftPct, ".pct", "Macintosh PICT (*.pct)" },
    { ftPcx, ".pcx", "PC Paintbrush File Format (*.pcx)" },
    { ftPng, ".png", "PNG (*.png)" },
    { ftPsd, ".psd", "PSD (*.psd)" },
    { ftRas, ".ras", "SUN Raster (*.ras)" },
    { ftTga, ".tga", "Targa Image File (*.tga)" },
    { ftTif, ".tif", "TIFF uncomp (*.tif)" },
    { ftEps, ".eps", "Encapsulated PostScript File (*.eps)" },
};

// What names a design's window, kept over an export.
struct TDesignName {
    QString Dir;
    QString Name;
    uint8_t Type = 0;
    bool Modified = false;
    bool SavedUnderName = false;
};

// Whether a file of the type keeps everything of the design: the drawing
// files hold no raster image, a picture holds one layer's pixels only, and
// only a .t3d keeps the grids and copies of the 3D mapping tool.
bool holdsWholeDesign(const TMainImageForm& window, uint8_t type)
{
    if (WritesObjectsOnly(type))
        return false;
    if (type != ftT3d && Hooks::Mapping3D().Holds3DData(&window))
        return false;
    const bool ownType = std::any_of(std::begin(SaveAsFormats), std::end(SaveAsFormats),
        [type](const SaveAsFormat& format) { return format.type == type; });
    return ownType || window.iMainImage->LayerCount() <= 1;
}

// The program's own format for a design's depth; a 3D design, or one
// holding 3D mapping data, is one while its writer is there.
const SaveAsFormat& saveAsFormatOf(const TMainImageForm& window)
{
    if ((window.FileType == ftT3d || Hooks::Mapping3D().Holds3DData(&window)) && CanWriteType(ftT3d))
        return SaveAsFormats[2];
    return SaveAsFormats[window.iMainImage->CurrentBitmap->BitsPerPixel == 8 ? 0 : 1];
}

// The formats Save As offers for the design, its own first: only those a
// writer takes at the design's depth. A 3D design is offered as a design of
// its depth too, a file without its 3D mapping data.
std::vector<SaveAsFormat> saveAsFormatsFor(const TMainImageForm& window)
{
    const int depth = window.iMainImage->CurrentBitmap->BitsPerPixel;
    std::vector<SaveAsFormat> formats { saveAsFormatOf(window) };
    if (formats.front().type == ftT3d)
        formats.push_back(SaveAsFormats[depth == 8 ? 0 : 1]);
    for (const SaveAsFormat& format : PictureFormats)
        if (CanWriteTypeAtDepth(format.type, depth))
            formats.push_back(format);
    return formats;
}

// The offered format a typed name's extension names, or none.
const SaveAsFormat* formatOfTypedName(const std::vector<SaveAsFormat>& formats, const QString& name)
{
    const QString extension = FileExtension(name);
    for (const SaveAsFormat& format : formats)
        if (extension.compare(QLatin1String(format.extension), Qt::CaseInsensitive) == 0)
            return &format;
    return nullptr;
}

constexpr int ItemTypedExtensionKept = 184;

} // namespace

// ---- new canvas --------------------------------------------------------------

void TMainForm::FNewCanvas256ItemClick() { NewCanvas(8); }

void TMainForm::FNewCanvasFullItemClick() { NewCanvas(24); }

// Before a new design or the file manager, as before Save and Close: the
// vector objects are applied and the active tool closed; false when either
// refused (the user answered No), and nothing opens then.
bool TMainForm::settleToolsFirst()
{
    if (Hooks::VectorEngine().ToolWindowExists() && !Hooks::VectorEngine().ApplyVectorsToImage())
        return false;
    return Hooks::ToolPalette().CloseActiveTool(true);
}

void TMainForm::NewCanvas(int bitsPerPixel)
{
    if (FrameTools.ClearColourSpread)
        FrameTools.ClearColourSpread();
    if (!settleToolsFirst())
        return;
    TNewCanvasForm dialog(this);
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    TWaitCursor wait;
    if (MainImageForm && MainImageForm->IsRepeat && MainImageForm->CurrentLayerNo == MainImageForm->RepeatLayerNo)
        MainImageForm->CloseAutoRepView();
    TMainImageForm* window = CreateDocumentWindow();
    if (!window) {
        WriteErrorLog(ErrCreateWindow, FrameLogSource, QStringLiteral("TMainForm::NewCanvas"), __LINE__);
        ShowMessageCode(ErrCreateWindow, mbOK);
        return;
    }
    if (MainImageForm)
        MainImageForm->EnableTools(true);
    CanvasSizeInfo size = dialog.CanvasSize;
    const TMessageCode result = TMessageCode(window->InitForm(size, bitsPerPixel));
    if (result == NoError) {
        if (FrameTools.ResetChoiceColor)
            FrameTools.ResetChoiceColor();
        return;
    }
    ReleaseDocumentWindow(window);
    ShowMessageCode(result, mbOK);
}

TMainImageForm* TMainForm::NewDesignOfSize(int32_t width, int32_t height, int dpi, int bitsPerPixel)
{
    CloseActiveTool(true);
    TWaitCursor wait;
    TMainImageForm* window = CreateDocumentWindow();
    if (!window) {
        WriteErrorLog(ErrCreateWindow, FrameLogSource, QStringLiteral("TMainForm::NewDesignOfSize"), __LINE__);
        ShowMessageCode(ErrCreateWindow, mbOK);
        return nullptr;
    }
    CanvasSizeInfo size;
    size.DPI = uint16_t(CanvasDPIAllowed(dpi) ? dpi : 0);
    SetCanvasSize(size, pkCustom, width, height);
    const TMessageCode result = TMessageCode(window->InitForm(size, bitsPerPixel));
    if (result == NoError) {
        if (FrameTools.ResetChoiceColor)
            FrameTools.ResetChoiceColor();
        return window;
    }
    ReleaseDocumentWindow(window);
    ShowMessageCode(result, mbOK);
    return nullptr;
}

TMainImageForm* TMainForm::OpenLibraryItem(const QString& path, int bitsPerPixel)
{
    CloseActiveTool(true);
    TWaitCursor wait;
    TMainImageForm* window = CreateDocumentWindow();
    if (!window) {
        WriteErrorLog(ErrCreateWindow, FrameLogSource, QStringLiteral("TMainForm::OpenLibraryItem"), __LINE__);
        ShowMessageCode(ErrCreateWindow, mbOK);
        return nullptr;
    }
    const TMessageCode result = window->LoadLibraryItem(path, uint16_t(bitsPerPixel));
    if (result != NoError) {
        ReleaseDocumentWindow(window);
        ShowMessageCode(result, mbOK);
        return nullptr;
    }
    // The design holds the item's colours: unlike a blank design's, its use
    // colour is the highest of them, as the load found it.
    Hooks::PaletteWindow().SetPalette(window->Palette.get());
    return window;
}

TMainImageForm* TMainForm::NewResultCanvas(CanvasSizeInfo& size, int bitsPerPixel, TMessageCode& code)
{
    TMainImageForm* window = CreateDocumentWindow();
    if (!window) {
        WriteErrorLog(ErrCreateWindow, FrameLogSource, QStringLiteral("TMainForm::NewResultCanvas"), __LINE__);
        code = ErrCreateWindow;
        return nullptr;
    }
    code = TMessageCode(window->InitForm(size, bitsPerPixel));
    if (code == NoError)
        return window;
    ReleaseDocumentWindow(window);
    return nullptr;
}

// ---- open --------------------------------------------------------------------

void TMainForm::FManagerItemClick()
{
    if (!settleToolsFirst())
        return;
    std::unique_ptr<TFileManagerForm> form;
    try {
        form = std::make_unique<TFileManagerForm>(this);
    } catch (const std::exception&) {
        WriteErrorLog(ErrCreateWindow, FrameLogSource, QStringLiteral("TMainForm::FManagerItemClick"), __LINE__);
        ShowMessageCode(ErrCreateWindow, mbOK);
        return;
    }
    const int depth = MainImageForm && MainImageForm->iMainImage && MainImageForm->iMainImage->CurrentBitmap
        ? MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel
        : 8;
    form->FileKind = depth > 8 ? depth : fkMain256;
    form->SetFilterList(QLatin1String(MainFileManagerFilter));
    form->OnRead = [this](bool convert, const TFMReadParameter& parameter) { return FMOnRead(convert, parameter); };
    form->OnCheckName = [this](const QString& name, uint8_t type) { return TypeToExtension(name, type); };
    form->OnAfterRead = [](bool) { Hooks::ToolPalette().EnableBaseToolButtons(); };
    form->CanvasOpen = MDIChildCount() > 0;
    form->CompressCheckBox->setChecked(SaveMode == 2);
    ExecModal(*form);
}

// ---- save --------------------------------------------------------------------

// Before Save and Save As: the vector tool ends a mirror edit (false: the
// user kept it going) and puts floating objects down, so that the file
// holds what the window shows.
static bool settleVectorsForSave(TMainImageForm* window)
{
    if (!Hooks::VectorEngine().ToolWindowExists())
        return true;
    return Hooks::VectorEngine().ApplyVectorsToImage() && Hooks::VectorEngine().SettleForSave(window, false);
}

void TMainForm::FSaveItemClick()
{
    TMainImageForm* window = MainImageForm;
    if (!settleVectorsForSave(window) || !window)
        return;
    // The menu leaves the screen before a long write.
    CatchUpScreen();
    TSaveContext context;
    context.SaveDialog = GetSaveDialog();
    context.StorageMode = SaveMode;
    context.Owner = this;
    context.ExecModal = ExecModal;
    window->WithDesignAfterRepeat([&] { ::SaveAsDialog(window->DesignRecord(), context); });
    window->TakeDesignRecord();
}

void TMainForm::FSaveAsItemClick()
{
    TMainImageForm* window = MainImageForm;
    if (!settleVectorsForSave(window))
        return;
    if (!window || !window->iMainImage || !window->iMainImage->CurrentBitmap)
        return;
    const std::vector<SaveAsFormat> formats = saveAsFormatsFor(*window);
    QStringList filters;
    for (const SaveAsFormat& format : formats)
        filters << QLatin1String(format.filter);
    QFileDialog* dialog = GetSaveDialog();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    dialog->setDirectory(window->FileDir.isEmpty() || window->Created ? SaveDialogStartFolder() : window->FileDir);
    dialog->selectFile(QFileInfo(window->FileName).completeBaseName() + QLatin1String(formats.front().extension));
    if (ExecModal(*dialog) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QFileInfo chosen(dialog->selectedFiles().first());
    // A typed extension of an offered type chooses that type, as its filter
    // would; any other keeps the filter's type, and the user is told.
    const SaveAsFormat* typed = formatOfTypedName(formats, chosen.fileName());
    const qsizetype chosenFilter = filters.indexOf(dialog->selectedNameFilter());
    const SaveAsFormat& format = typed ? *typed : formats[size_t(chosenFilter < 0 ? 0 : chosenFilter)];
    const bool extensionKept = !typed && !FileExtension(chosen.fileName()).isEmpty();
    const QString name = NameForType(chosen.fileName(), format.type);
    TDesignDocument& document = window->DesignRecord();
    // Only the work area goes into the file: an export, asked first as Save
    // asks; the design keeps its name and stays modified.
    const bool areaOnly = SavesWorkAreaOnly(document, format.type);
    if (areaOnly && !AskSaveWithWorkArea()) {
        window->DesignWritten();
        return;
    }
    // A file that cannot hold the whole design is an export as well: the
    // window keeps its design's name and modified mark.
    const bool exported = areaOnly || !holdsWholeDesign(*window, format.type);
    const TDesignName kept { document.FileDir, document.FileName, document.FileType, document.Modified,
        document.SavedUnderName };
    // The design is painted again where the dialog stood before a long write
    // starts; keys typed meanwhile wait until it is done.
    CatchUpScreen(this);
    TMessageCode code = NoError;
    window->WithDesignAfterRepeat(
        [&] { code = SaveToFile(document, chosen.absolutePath(), name, SaveMode, format.type); });
    if (code == NoError && !exported)
        document.NamingPending = false;
    if (code == NoError && exported && !areaOnly) {
        document.FileDir = kept.Dir;
        document.FileName = kept.Name;
        document.FileType = kept.Type;
        document.Modified = kept.Modified;
        document.SavedUnderName = kept.SavedUnderName;
    }
    window->TakeDesignRecord();
    ShowSaveResult(code);
    if (code == NoError && extensionKept) {
        TMessageRequest notice;
        notice.Kind = mtInformation;
        notice.Text = StringTable.GetString(ItemTypedExtensionKept)
                          .arg(FileExtension(chosen.fileName()), name, QLatin1String(format.filter));
        RunMessageDialog(notice);
    }
}

// ---- close and exit ----------------------------------------------------------

void TMainForm::FCloseItemClick() { ClientArea->closeActiveSubWindow(); }

void TMainForm::FExitItemClick() { close(); }

// ---- shortcut set ------------------------------------------------------------

bool TMainForm::ExecuteShortcut(const QString& category, const QString& caption)
{
    const bool document = MDIChildCount() > 0;
    if (category == QLatin1String("Normal") || category == QLatin1String("Etc"))
        return ExecuteViewShortcut(caption);
    if (category == QLatin1String("Dezudez") && caption == QLatin1String("CtrlPlusZoomIn"))
        return ExecuteViewShortcut(QStringLiteral("ZoomIn"));
    if (category == QLatin1String("Dezudez") && caption == QLatin1String("CtrlMinusZoomOut"))
        return ExecuteViewShortcut(QStringLiteral("ZoomOut"));
    if (category == QLatin1String("Main")) {
        if (caption == QLatin1String("New256")) {
            FNewCanvas256ItemClick();
            return true;
        }
        if (caption == QLatin1String("NewFull")) {
            FNewCanvasFullItemClick();
            return true;
        }
        if (caption == QLatin1String("Save") && document) {
            FSaveItemClick();
            return true;
        }
        if (caption == QLatin1String("Print") && document) {
            FPrintingItemClick();
            return true;
        }
        if (caption == QLatin1String("Open")) {
            FManagerItemClick();
            return true;
        }
        if (caption == QLatin1String("Cut") && document) {
            ECutItemClick();
            return true;
        }
        if (caption == QLatin1String("Copy") && document) {
            ECopyItemClick();
            return true;
        }
        if (caption == QLatin1String("Paste") && document) {
            EPasteItemClick();
            return true;
        }
        if (caption == QLatin1String("WorkareaLoad") && WorkArea1->menuAction()->isEnabled()) {
            ReOpen1->trigger();
            return true;
        }
        if (caption == QLatin1String("MotifLoad") && Motive1->menuAction()->isEnabled()) {
            MotiveLoad->trigger();
            return true;
        }
        if (caption == QLatin1String("EnlargeCanvas") && document && MainImageForm && !MainImageForm->VectorMode) {
            FEnlargeCanvasItemClick();
            return true;
        }
        return false;
    }
    if (category == QLatin1String("System")) {
        if (caption == QLatin1String("CtrlF4Close") && document) {
            FCloseItemClick();
            return true;
        }
        if ((caption == QLatin1String("CtrlTabNext") || caption == QLatin1String("CtrlF6Next")) && document) {
            ClientArea->activateNextSubWindow();
            return true;
        }
        if (caption == QLatin1String("AltF4Exit")) {
            FExitItemClick();
            return true;
        }
    }
    return false;
}

bool TMainForm::ExecuteViewShortcut(const QString& caption)
{
    if (caption == QLatin1String("Undo")) {
        EUndoItemClick();
        return true;
    }
    if (caption == QLatin1String("Redo")) {
        ERedoItemClick();
        return true;
    }
    TMainImageForm* window = MainImageForm;
    if (!window)
        return false;
    if (caption == QLatin1String("ZoomIn") || caption == QLatin1String("ZoomOut")) {
        window->ZoomByKey(caption == QLatin1String("ZoomIn") ? KeyZoomIn : KeyZoomOut);
        return true;
    }
    if (caption == QLatin1String("DefaultSize1") || caption == QLatin1String("DefaultSize2")) {
        window->FitToMainWindow();
        window->FullFittingImage();
        return true;
    }
    return false;
}
