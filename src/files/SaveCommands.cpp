#include "files/SaveCommands.h"

#include "files/AutoSave.h"
#include "files/Backup.h"
#include "files/DesignDocument.h"
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "foundation/Dialog_F.h"
#include "files/FileType.h"
#include "foundation/AutoSaveForm.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ScreenCatchUp.h"
#include "foundation/StatusProgress.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSpinBox>
#include <memory>

namespace {

constexpr int ItemSaveWithWorkArea = 88;
constexpr int ItemVectorsInOldLayout = 102;
constexpr int ItemNoColourEps = 70;

struct TypeDefault {
    QString extension;
    QString filter;  // "description|pattern"; empty keeps the dialog's filter
};

TypeDefault defaultFor(uint8_t type)
{
    const QString vaz = QStringLiteral("Lumora Dezudez 256 Colors File (*.vaz)|*.vaz");
    switch (type) {
    case ftVaz:
        return { QStringLiteral(".vaz"), vaz };
    case ftTfc:
        return { QStringLiteral(".tfc"), QStringLiteral("Lumora Dezudez Full Colors File (*.tfc)|*.tfc") };
    case ftT3d:
        return { QStringLiteral(".t3d"), QStringLiteral("Lumora Dezudez 3D File (*.t3d)|*.t3d") };
    default:
        if (type >= ftBmp && type <= ftSvg)
            return { FileTypeExtension(type), QString() };
        return { QStringLiteral(".vaz"), vaz };
    }
}

// A filter of the form "description|pattern" as the dialog takes it.
void setFilter(QFileDialog& dialog, const QString& filter)
{
    if (filter.isEmpty())
        return;
    const QString description = filter.section(u'|', 0, 0);
    const QString pattern = filter.section(u'|', 1, 1);
    dialog.setNameFilter(description.contains(pattern) ? description : description + " (" + pattern + ")");
}

// Runs the Save dialog from the configured folder, or from folder with name
// proposed; empty on Cancel.
QString chooseFile(TSaveContext& context, const QString& folder = QString(), const QString& name = QString())
{
    if (!context.SaveDialog)
        return QString();
    QFileDialog& dialog = *context.SaveDialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(folder.isEmpty() ? SaveDialogStartFolder() : folder);
    if (!name.isEmpty())
        dialog.selectFile(name);
    const int result = context.ExecModal ? context.ExecModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    // The dialog leaves the screen before the write starts.
    CatchUpScreen();
    return dialog.selectedFiles().first();
}

} // namespace

bool AskSaveWithWorkArea()
{
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Caption = QStringLiteral("Save");
    request.Text = MessageStrings.GetString(ItemSaveWithWorkArea);
    request.Buttons = mbOKCancel;
    return RunMessageDialog(request) == mrOk;
}

namespace {

// A picture opened from a kind no writer here takes becomes a design of its
// depth under the name the user gives, proposed beside the picture. The
// picture itself is neither written nor backed up.
void savePictureAsDesign(TDesignDocument& document, TSaveContext& context)
{
    const TUnionBitmap* image = document.Image();
    const int depth = image ? image->BitsPerPixel : 24;
    const bool as3D = SavesAs3DDesign(document.Holds3DData, document.FileType);
    const uint8_t type = as3D ? uint8_t(ftT3d) : DesignTypeForDepth(depth);
    const TypeDefault defaults = defaultFor(type);
    if (context.SaveDialog)
        setFilter(*context.SaveDialog, defaults.filter);
    QString path = chooseFile(context, document.FileDir,
        as3D ? NameForType(document.FileName, ftT3d) : ConvertedName(document.FileName, uint16_t(depth)));
    if (path.isEmpty())
        return;
    if (FileExtension(path).toLower() != defaults.extension)
        path += defaults.extension;
    const QFileInfo chosen(path);
    ShowSaveResult(SaveWholeDesign(document, chosen.absolutePath(), chosen.fileName(), context.StorageMode, type));
}

} // namespace

QString DefaultDesignName(int32_t canvasNo, const QString& extension)
{
    return QStringLiteral("Noname%1%2").arg(canvasNo + 1).arg(extension);
}

QString SaveDialogStartFolder()
{
    const platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    return ini.ReadString(QStringLiteral("FileManager"), QStringLiteral("DirectoryName"), QDir::homePath());
}

void ShowSaveResult(TMessageCode code)
{
    if (code == 0 || code == SaveCancelled)
        return;
    if (code == SaveRefusedEps) {
        TMessageRequest request;
        request.Kind = mtCustom;
        request.Text = MessageStrings.GetString(ItemNoColourEps);
        RunMessageDialog(request);
        return;
    }
    if (code == SaveRefusedVectors) {
        TMessageRequest request;
        request.Kind = mtError;
        request.Caption = QStringLiteral("Error");
        request.Text = MessageStrings.GetString(ItemVectorsInOldLayout);
        RunMessageDialog(request);
        return;
    }
    ShowMessageCode(code, mbOK);
}

bool SavesAs3DDesign(bool holds3DData, uint8_t type)
{
    return holds3DData && type != ftT3d && type != ftT3dOlder && CanWriteType(ftT3d);
}

void SaveAsDialog(TDesignDocument& document, TSaveContext& context)
{
    if (!SavesInPlace(document.FileType)) {
        savePictureAsDesign(document, context);
        return;
    }
    // The grids and copies go into a .t3d of the design's name; the design
    // takes that name and type once the file is written.
    const bool as3D = SavesAs3DDesign(document.Holds3DData, document.FileType);
    const uint8_t type = as3D ? uint8_t(ftT3d) : document.FileType;
    const TypeDefault defaults = defaultFor(type);
    if (context.SaveDialog)
        setFilter(*context.SaveDialog, defaults.filter);
    if (!as3D && document.FileType >= ftBmp && document.FileType <= ftSvg) {
        // A design of a raster type still named as a design takes the
        // type's extension in place of its last one.
        const QString extension = FileExtension(document.FileName);
        const QString lower = extension.toLower();
        if (lower == QLatin1String(".tfc") || lower == QLatin1String(".vaz"))
            document.FileName = TypeToExtension(document.FileName.chopped(extension.size()), document.FileType);
    }
    const QString name = as3D ? NameForType(document.FileName, ftT3d) : document.FileName;
    TMessageCode code;
    if (name == DefaultDesignName(document.CanvasNo, defaults.extension)) {
        QString path = chooseFile(context, QString(), name);
        if (path.isEmpty())
            return;
        if (FileExtension(path) != defaults.extension)
            path += defaults.extension;
        const QFileInfo chosen(path);
        code = SaveWholeDesign(document, chosen.absolutePath(), chosen.fileName(), context.StorageMode, type);
    } else {
        BackupFile(document.FileDir, name);
        code = SaveWholeDesign(document, document.FileDir, name, context.StorageMode, type);
    }
    ShowSaveResult(code);
}

TJpegChoice JpegChoiceFor(int kind, int level)
{
    constexpr int LosslessQuality = 2;
    switch (kind) {
    case 1:
        return { kit::Jpeg422, level };
    case 2:
        return { kit::Jpeg411, level };
    default:
        return { kit::Jpeg, LosslessQuality };
    }
}

bool AskJpegChoice(QWidget* owner, TJpegChoice& choice)
{
    TDialogForm dialog(owner);
    dialog.setWindowTitle(QStringLiteral("JPEG Option"));
    dialog.ShowJpegPanel();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = JpegChoiceFor(dialog.cbComKind->currentIndex(), dialog.spQFactor->value());
    return true;
}

TMessageCode WriteJpegFile(TUnionBitmap& image, const QString& path, int32_t dpi, const TJpegChoice& choice,
    TStatusProgress* progress)
{
    bool written;
    if (image.BitsPerPixel == 8) {
        // The colours are made at once; writing takes most of the time.
        TProgressParts run(progress, 10);
        run.Next(1);
        TUnionBitmap colour;
        written = colour.Create(image.Width, image.Height, nullptr, 24);
        if (written) {
            image.CopyTilesConverted(colour);
            run.Next(9);
            written = colour.SaveToFileWithQuality(path, choice.Format, dpi, choice.Quality, progress);
        }
    } else {
        written = image.SaveToFileWithQuality(path, choice.Format, dpi, choice.Quality, progress);
    }
    if (written)
        return 0;
    WriteErrorLog(ErrWriteFile, QStringLiteral("SaveCommands"), QStringLiteral("TMainImageForm::SaveToJPEG"),
        __LINE__);
    return ErrWriteFile;
}

TMessageCode SaveToJPEG(TUnionBitmap& image, const QString& path, int32_t dpi, QWidget* owner)
{
    TJpegChoice choice;
    if (!AskJpegChoice(owner, choice))
        return SaveCancelled;
    return WriteJpegFile(image, path, dpi, choice, StatusProgress);
}

void AutoSave(TDesignDocument& document, TSaveContext& context)
{
    const TUnionBitmap* image = document.Image();
    if (!image)
        return;
    uint8_t type = ftTfc;
    if (image->BitsPerPixel == 8)
        type = ftVaz;
    else if (context.Tool3DActive || document.FileType == ftT3d
        || SavesAs3DDesign(document.Holds3DData, document.FileType))
        type = ftT3d;  // grids and copies live only in a .t3d
    const TypeDefault defaults = defaultFor(type);
    if (context.SaveDialog)
        setFilter(*context.SaveDialog, defaults.filter);
    QString folder = document.FileDir, name = document.FileName;
    // A 3D design is written under its name with ".t3d", as File > Save
    // writes it, never as a .t3d body inside a file of another type.
    if (type == ftT3d && FileExtension(name).toLower() != defaults.extension)
        name = NameForType(name, ftT3d);
    // A picture or a drawing is never written over with a design: it is
    // named first, as File > Save names it.
    const bool naming
        = (document.NamingPending && !document.SavedUnderName) || !SavesInPlace(document.FileType);
    if (naming) {
        // The design's own name is proposed, not one the shared dialog
        // kept from another design's save, in the design's own folder when
        // it has one (a design reopened from its file is written back
        // there, not into the folder the file manager showed last).
        const QString start = !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
        QString path = chooseFile(context, start, NameForType(name, type));
        if (path.isEmpty())
            return;
        if (FileExtension(path).toLower() != defaults.extension)
            path += defaults.extension;
        const QFileInfo chosen(path);
        folder = chosen.absolutePath();
        name = chosen.fileName();
    }
    auto notice = std::make_unique<TAutoSaveForm>(context.Owner);
    notice->show();
    QGuiApplication::processEvents();
    const TMessageCode code = AutoSaveToFile(document, folder, name, context.StorageMode, type);
    notice.reset();
    // The name chosen holds only once a file was written under it.
    if (code == 0 && naming && !document.RepeatActive)
        document.NamingPending = false;
    ShowSaveResult(code);
}
