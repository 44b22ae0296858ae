// Every way a file reaches a new document window: the file history and the
// command line (OpenFile), the file manager's read callback, dropped files
// and a second start; and the menu refresh after the set of documents changed.
#include "viewer/MainForm.h"

#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileAccess.h"
#include "files/FileType.h"
#include "foundation/ErrorLog.h"
#include "platform/kit/KitFile.h"
#include "viewer/FrameTools.h"
#include "viewer/MainFormDetail.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "viewer/NewCanvas.h"
#include "viewer/WindowLibForm.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace {


} // namespace

// ---- names and depths --------------------------------------------------------

QString TMainForm::TypeToExtension(const QString& name, uint8_t fileType) const
{
    return ::TypeToExtension(name, fileType);
}

uint16_t TMainForm::BitsPerPixelOfFile(const QString& path, uint8_t fileType)
{
    switch (fileType) {
    case 1:
    case 4:
    case 5:
    case 6:
        return 8;
    case 2:
    case 3:
    case 7:
    case 18:
    case ftSvg:
        return 24;
    case ftPil:
    case ftVaz240:
    case ftTfc240:
        // The kit reads no design file: its own header tells the depth.
        return DesignFileDepth(path);
    default: {
        kit::FileInfo info;
        if (kit::GetFileInfo(path, info) != kit::Success)
            return 0;
        return uint16_t(std::clamp(info.bitsPerPixel, 0, 64));
    }
    }
}

// ---- the shared steps --------------------------------------------------------

void TMainForm::CloseActiveTool(bool flag) { Hooks::ToolPalette().CloseActiveTool(flag); }

void TMainForm::DeactivateActiveDocument()
{
    if (MainImageForm && MainImageForm->iMainImage)
        MainImageForm->iMainImage->Deactivate();
}

void TMainForm::ReactivateActiveDocument()
{
    if (MainImageForm && MainImageForm->iMainImage)
        MainImageForm->iMainImage->Activate();
}

TMainImageForm* TMainForm::CreateDocumentWindow()
{
    activeBeforeNew_ = ClientArea ? ClientArea->activeSubWindow() : nullptr;
    TMainImageForm* window = nullptr;
    try {
        window = new TMainImageForm(nullptr);
    } catch (const std::exception&) {
        return nullptr;
    }
    if (!window->FormCreate()) {
        delete window;
        return nullptr;
    }
    AddDocumentWindow(window);
    return window;
}

void TMainForm::ReleaseDocumentWindow(TMainImageForm* window)
{
    if (!window)
        return;
    QWidget* frameOfWindow = window->parentWidget();
    delete window;
    if (qobject_cast<QMdiSubWindow*>(frameOfWindow))
        delete frameOfWindow;
    // The design the user was on stays the one edits go to.
    QMdiSubWindow* previous = activeBeforeNew_;
    activeBeforeNew_ = nullptr;
    if (!previous || !ClientArea || !ClientArea->subWindowList().contains(previous))
        return;
    ClientArea->setActiveSubWindow(previous);
    if (auto* design = qobject_cast<TMainImageForm*>(previous->widget()); design && MainImageForm != design) {
        activatedDocument_ = design;
        design->FormActivate();
        SelectCanvasTab(design);
    }
}

// ---- OpenFile ----------------------------------------------------------------

bool TMainForm::ActivateOpenDesign(const QString& dir, const QString& name, uint16_t bitsPerPixel)
{
    // A 3D design carries its mapping data: a second window of the file
    // would ask to remake the 3D image and each would save over the other.
    if (!name.endsWith(QLatin1String(".t3d"), Qt::CaseInsensitive))
        return false;
    return activateShownDesign(QDir(dir).filePath(name), bitsPerPixel, false) != nullptr;
}

TMainImageForm* TMainForm::activateShownDesign(const QString& path, int bitsPerPixel, bool askingOnly)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty() || !ClientArea)
        return nullptr;
    for (QMdiSubWindow* sub : ClientArea->subWindowList()) {
        auto* design = qobject_cast<TMainImageForm*>(sub->widget());
        if (!design || design->FileDir.isEmpty() || (askingOnly && !design->InCloseQuery)
            || QFileInfo(QDir(design->FileDir).filePath(design->FileName)).canonicalFilePath() != wanted)
            continue;
        const TUnionBitmap* image = design->iMainImage ? design->iMainImage->CurrentBitmap : nullptr;
        if (!image || (bitsPerPixel != 0 && (image->BitsPerPixel == 8) != (bitsPerPixel == 8)))
            continue;
        if (sub->isMinimized())
            sub->showNormal();
        ClientArea->setActiveSubWindow(sub);
        return design;
    }
    return nullptr;
}

void TMainForm::OpenFile(const QString& dir, const QString& name, uint8_t fileType, uint16_t bitsPerPixel)
{
    // A 3D design shown already is not opened a second time.
    if (ActivateOpenDesign(dir, name, bitsPerPixel))
        return;
    CloseActiveTool(true);
    TWaitCursor wait;
    TMainImageForm* window = CreateDocumentWindow();
    if (!window) {
        WriteErrorLog(ErrCreateWindow, FrameLogSource, QStringLiteral("TMainForm::OpenFile"), __LINE__);
        ShowMessageCode(ErrCreateWindow, mbOK);
        return;
    }
    const TMessageCode result = TMessageCode(window->OpenFile(dir, name, fileType, bitsPerPixel));
    if (result == NoError)
        return;
    ReleaseDocumentWindow(window);
    ShowMessageCode(result, mbOK, name);
}

// ---- file manager's read callback --------------------------------------------

TMessageCode TMainForm::FMOnRead(bool convert, const TFMReadParameter& parameter)
{
    // A 3D design shown already is not read a second time.
    if (ActivateOpenDesign(parameter.Directory, parameter.FileName, parameter.BitsPerPixel))
        return NoError;
    TWaitCursor wait;
    CloseActiveTool(true);
    DeactivateActiveDocument();
    uint8_t type = parameter.FileType;
    if (type == ftVaz240)
        type = ftVaz;
    else if (type == ftTfc240)
        type = ftTfc;

    CanvasSizeInfo size;
    if (type == ftDxf) {
        TNewCanvasForm dialog;
        if (ExecModal(dialog) != QDialog::Accepted) {
            ReactivateActiveDocument();
            return NoError;
        }
        size = dialog.CanvasSize;
    }
    TMainImageForm* window = CreateDocumentWindow();
    if (!window) {
        ReactivateActiveDocument();
        WriteErrorLog(ErrCreateWindow, FrameLogSource, QStringLiteral("TMainForm::FMOnRead"), __LINE__);
        return ErrCreateWindow;
    }
    if (type == ftDxf)
        window->CanvasSize = size;
    // The tab names the design while it is read, and the frame is painted
    // again where the file manager and its menu stood; keys typed meanwhile
    // wait until the design is open.
    UpdateCanvasTab(window, parameter.FileName, false);
    repaint();
    const TMessageCode result = TMessageCode(
        window->LoadByType(parameter.Directory, parameter.FileName, type, parameter.BitsPerPixel, convert));
    if (result != NoError) {
        ReleaseDocumentWindow(window);
        return result;
    }
    Hooks::PaletteWindow().SetPalette(window->Palette.get());
    return NoError;
}

// ---- dropped files -----------------------------------------------------------

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    WMDropFiles(paths);
}

void TMainForm::WMDropFiles(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (!file.isFile())
            continue;  // only files, and only ones that are there
        const QString dir = file.absolutePath();
        const QString name = file.fileName();
        const uint8_t type = GetFileTypeFromExt(FileExtension(name));
        const uint16_t bitsPerPixel = BitsPerPixelOfFile(file.absoluteFilePath(), type);
        if (bitsPerPixel == 0)
            continue;  // nothing the loaders or the imaging kit can read
        TWaitCursor wait;
        CloseActiveTool(true);
        DeactivateActiveDocument();
        CanvasSizeInfo size;
        if (type == ftDxf) {
            TNewCanvasForm dialog;
            if (ExecModal(dialog) != QDialog::Accepted) {
                ReactivateActiveDocument();
                continue;
            }
            size = dialog.CanvasSize;
        }
        TMainImageForm* window = CreateDocumentWindow();
        if (!window) {
            ReactivateActiveDocument();
            continue;
        }
        if (type == ftDxf)
            window->CanvasSize = size;
        // A picture of another kind keeps its own name: Save then asks for a
        // design name instead of writing one beside it unasked.
        const bool convert = SavesInPlace(type);
        const TMessageCode result = TMessageCode(window->LoadByType(dir, name, type, bitsPerPixel, convert));
        if (result != NoError)
            ReleaseDocumentWindow(window);
    }
}

// ---- second start and command line -----------------------------------------

void TMainForm::WMCopyData(uint32_t, const QString& path)
{
    if (path.isEmpty())
        return;
    // A second start with a design that is asking about its changes brings
    // that window up: a second copy would be a stale one. The file opens
    // once the design has closed, saved or not.
    if (const TMainImageForm* asking = activateShownDesign(path, 0, true)) {
        const bool waiting = std::any_of(opensAfterClose_.begin(), opensAfterClose_.end(),
            [asking](const auto& entry) { return entry.first == asking; });
        if (waiting)
            return;
        const QMetaObject::Connection opened = connect(asking, &QObject::destroyed, this, [this, asking, path] {
            std::erase_if(opensAfterClose_, [asking](const auto& entry) { return entry.first == asking; });
            QTimer::singleShot(0, this, [this, path] { OpenPath(path); });
        });
        opensAfterClose_.emplace_back(asking, opened);
        return;
    }
    OpenPath(path);
}

void TMainForm::CloseQuestionGivenUp(const TMainImageForm* design)
{
    std::erase_if(opensAfterClose_, [design](const auto& entry) {
        if (entry.first != design)
            return false;
        disconnect(entry.second);
        return true;
    });
}

void TMainForm::OpenPath(const QString& path)
{
    const QFileInfo file(path);
    // The cause first: a file the user may not read is neither damaged nor foreign.
    if (const TMessageCode code = FileReadCode(path)) {
        ShowMessageCode(code, mbOK, file.fileName());
        return;
    }
    // Any kind the loaders take; a picture without a type code of its own
    // (GIF, ".jpeg" ...) goes to the imaging kit, which knows it by content.
    const uint8_t type = GetFileTypeFromExt(FileExtension(file.fileName()));
    const uint16_t bitsPerPixel = BitsPerPixelOfFile(file.absoluteFilePath(), type);
    if (bitsPerPixel == 0) {
        ShowMessageCode(ErrNotAPicture, mbOK, file.fileName());
        return;
    }
    // A drawing opens as the file manager opens it: a DXF asks for its
    // canvas first, and the drawing keeps its own name and kind.
    if (type == ftDxf || type == ftSvg || type == ftVst) {
        TFMReadParameter parameter;
        parameter.Directory = file.absolutePath();
        parameter.FileName = file.fileName();
        parameter.FileType = type;
        parameter.BitsPerPixel = bitsPerPixel;
        if (const TMessageCode code = FMOnRead(false, parameter))
            ShowMessageCode(code, mbOK, file.fileName());
        return;
    }
    OpenFile(file.absolutePath(), file.fileName(), type, bitsPerPixel);
}

// ---- first activation --------------------------------------------------------

void TMainForm::FormActivate()
{
    if (StartupState != 1)
        return;
    StartupState = 2;  // before opening: a dialog of the open activates the frame again
    if (!CommandLineFile.isEmpty())
        OpenPath(CommandLineFile);
}

// ---- menu state --------------------------------------------------------------

void TMainForm::UpdateMenuItems(QObject*)
{
    if (StartupState == 0)
        return;
    const int count = MDIChildCount();
    if (MainImageForm)
        RefreshImageAndPalette();
    else
        Hooks::PaletteWindow().SetPalette(nullptr);
    const bool any = count > 0;
    UpdateFileItems();
    UpdateEditItems();
    UpdateCaptureItems();
    UpdateImageItems();
    if (WindowLibForm)
        WindowLibForm->UpdateButtons();
    for (QTimer* timer : { Timer50ms, Timer200ms, Timer1000ms }) {
        if (any && !timer->isActive())
            timer->start();
        else if (!any)
            timer->stop();
    }
    for (QWidget* window : { ToolWindows.PenManager.data(), ToolWindows.FullView.data(), ToolWindows.Palette.data() })
        if (window)
            window->setEnabled(any);
    // The layers wait while a mirror run lasts on the active design.
    if (ToolWindows.Layer)
        ToolWindows.Layer->setEnabled(any && !(MainImageForm && MainImageForm->Reflection));
    if (!any && FrameTools.ClosePalettePanels)
        FrameTools.ClosePalettePanels();
    if (!any)
        ClearDocumentStatus();
    if (MainImageForm)
        MainImageForm->ReportWorkFileError();
}

void TMainForm::DocumentWindowDestroyed()
{
    UpdateMenuItems();
    MainImageForm = qobject_cast<TMainImageForm*>(ActiveMDIChild());
}
