// The editor's sheet files (start template, New, Open, Save, the save
// question) and the pictures loaded into image fields.
//
// A question answered Yes goes on only when the sheet was saved: a cancelled
// or failed save keeps the sheet open and modified.
#include "print/LumWork_F.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/StringTable.h"
#include "imaging/SarvikBitmap.h"
#include "platform/kit/KitFile.h"
#include "platform/RegistryIniFile.h"
#include "print/DocFile.h"
#include "print/LumWorkPrint_F.h"
#include "print/VQDocImage.h"
#include "print/VQDocSheafImage.h"
#include "print/VQDocSheet.h"
#include "print/VQDocument.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <array>

namespace {

constexpr int ItemSaveChanges = 137;
constexpr TMessageCode ErrDeviceContext = 0x40000011u;
const QString SheetFilter = QStringLiteral("Order Sheet File (*.fst)");

platform::TRegistryIniFile registry() { return platform::TRegistryIniFile(RegistryRoot + u'\\'); }

} // namespace

QString TLumWork::ReadDirectory(const QString& name)
{
    QString fallback;
    if (name == QLatin1String("LumWorkStart"))
        fallback = BinFolder + QStringLiteral("/OrderSheet.fst");
    else if (name == QLatin1String("Bin"))
        fallback = BinFolder;
    else
        fallback = UserFolder;
    return registry().ReadString(QStringLiteral("Directory"), name, fallback);
}

void TLumWork::WriteDirectory(const QString& name, const QString& value)
{
    platform::TRegistryIniFile settings = registry();
    settings.WriteString(QStringLiteral("Directory"), name, value);
}

void TLumWork::setStatusPath(const QString& path) { StatusPanels[3]->setText(path); }

// Runs the dialog through ExecModal, so a replaced ExecModal can answer it. An empty result means
// nothing was chosen, and callers take it as a cancel.
QString TLumWork::runFileDialog(QFileDialog& dialog, const QString& folder, const QString& name)
{
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.selectFile(name);
    if (ExecModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

int TLumWork::askToSave(TMsgDlgButtons buttons)
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Buttons = buttons;
    const QString name = OpenFileName.isEmpty() ? QStringLiteral("Noname.fst") : QFileInfo(OpenFileName).fileName();
    request.Text = MessageStrings.GetString(ItemSaveChanges) + u' ' + name;
    return RunMessageDialog(request);
}

// Leaves a fresh, empty sheet ready for loadSheet. Report works on a bare pointer, so the
// selection and the sheet are taken from it before sheet_ is destroyed; the other order would
// leave it pointing at freed memory.
void TLumWork::replaceSheet()
{
    Editing = false;
    if (sheet_)
        EndEditing();
    Report->ResetSelectElement();
    Report->SetSheet(nullptr);
    sheet_.reset();
    sheet_ = std::make_unique<VQDocSheet>();
    Mode = 0;
}

bool TLumWork::loadSheet(const QString& path)
{
    const bool loaded = readSheet(path);
    rbPrint->setEnabled(sheet_ != nullptr);
    return loaded;
}

// Needs a sheet in sheet_, which replaceSheet has just made. Report gets it after the file is read
// and before ShowSheet, because ShowSheet refreshes the view. A failure shows one message and
// leaves both sheet_ and Report without a sheet.
bool TLumWork::readSheet(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        showMessage(QStringLiteral("Cannot find the file"));
        sheet_.reset();
        Report->SetSheet(nullptr);
        return false;
    }
    if (!sheet_->LoadFromFile(path)) {
        showMessage(QStringLiteral("Failed to open files"));
        sheet_.reset();
        return false;
    }
    Report->SetSheet(sheet_.get());
    if (!ShowSheet()) {
        showMessage(QStringLiteral("Failed to open files"));
        Report->SetSheet(nullptr);
        sheet_.reset();
        return false;
    }
    return true;
}

void TLumWork::OpenStartTemplate()
{
    replaceSheet();
    const QString path = ReadDirectory(QStringLiteral("LumWorkStart"));
    if (!loadSheet(path))
        return;
    setStatusPath(path);
    UpdateScrollBars();
    Timer1->start();
}

// The common first half of New and Open. The timer is stopped first and restarted on the paths
// that give up; on success it stays stopped until the caller has loaded the new sheet. The file is
// picked before the save question, so cancelling the dialog asks nothing.
QString TLumWork::chooseReplacement(const QString& folder)
{
    Timer1->stop();
    OpenDialog1->setNameFilter(SheetFilter);
    const QString path = runFileDialog(*OpenDialog1, folder, QString());
    if (path.isEmpty()) {
        Timer1->start();
        return {};
    }
    if (Modified && sheet_ && askToSave(mbYes | mbNo) == mrYes) {
        if (!SaveWithPrompt(OpenFileName)) {
            Timer1->start();
            return {};
        }
        Modified = false;
    }
    return path;
}

// Starts a new sheet from a chosen template. The choice is stored as LumWorkStart, so
// OpenStartTemplate loads it next time. OpenFileName is cleared so that saving does not propose
// the template's own name.
void TLumWork::tbNewClick()
{
    const QString path = chooseReplacement(ReadDirectory(QStringLiteral("Bin")));
    if (path.isEmpty())
        return;
    replaceSheet();
    if (QFileInfo(path).isFile())
        WriteDirectory(QStringLiteral("LumWorkStart"), path);
    if (!loadSheet(path))
        return;
    setStatusPath(path);
    UpdateScrollBars();
    tbArrow->setChecked(false);
    OpenFileName.clear();
    FileName = QStringLiteral("Noname.fst");
    Timer1->start();
}

void TLumWork::tbOpenClick()
{
    const QString path = chooseReplacement(ReadDirectory(QStringLiteral("LumWork")));
    if (path.isEmpty())
        return;
    if (sheet_)
        sheet_->FreePage();
    replaceSheet();
    if (!loadSheet(path))
        return;
    WriteDirectory(QStringLiteral("LumWork"), QFileInfo(path).absolutePath());
    Modified = false;
    setStatusPath(path);
    UpdateScrollBars();
    tbArrow->setChecked(false);
    OpenFileName = path;
    FileName = path;
    Timer1->start();
}

// The shared body of both saves. An empty result covers three cases that the callers treat alike:
// no sheet, a cancelled dialog and a failed write, the last after a message.
QString TLumWork::writeSheet(const QString& proposed)
{
    if (!sheet_)
        return {};
    SaveDialog->setNameFilter(SheetFilter);
    const QString path = runFileDialog(*SaveDialog, ReadDirectory(QStringLiteral("LumWork")), proposed);
    if (path.isEmpty())
        return {};
    if (!sheet_->SaveToFile(path)) {
        showMessage(QStringLiteral("Failed to save files"));
        return {};
    }
    WriteDirectory(QStringLiteral("LumWork"), QFileInfo(path).absolutePath());
    return path;
}

// Asks for a file name even when the sheet already has one. After false, Modified and the file
// names stand as they were.
bool TLumWork::tbSaveClick()
{
    const QString path = writeSheet(OpenFileName.isEmpty() ? QString() : QFileInfo(OpenFileName).fileName());
    if (path.isEmpty())
        return false;
    Modified = false;
    // The file holds the text being typed: Cancel would now change the sheet.
    modifiedBeforeEdit_ = true;
    FileName = path;
    OpenFileName = path;
    setStatusPath(path);
    return true;
}

// Used when the sheet is about to be replaced, so it writes the file but leaves Modified, FileName
// and OpenFileName alone, unlike tbSaveClick.
bool TLumWork::SaveWithPrompt(const QString& name)
{
    return !writeSheet(name.isEmpty() ? QStringLiteral("Noname.fst") : QFileInfo(name).fileName()).isEmpty();
}

// True lets the window close. An unmodified or absent sheet closes without a question; Yes closes
// only if tbSaveClick wrote the file, and an answer other than Yes or No keeps the window open.
bool TLumWork::FormCloseQuery()
{
    if (!Modified || !sheet_)
        return true;
    switch (askToSave(mbYes | mbNo | mbCancel)) {
    case mrYes: return tbSaveClick();
    case mrNo: return true;
    default: return false;
    }
}

// ---- pictures ----------------------------------------------------------------------------

bool TLumWork::LoadPicture(const QString& path, TSarvikBitmap* target)
{
    const QFileInfo info(path);
    const uint8_t type = GetFileTypeFromExt(FileExtension(info.fileName()).toLower());
    if (type == ftUnknown || type > ftPil) {
        showMessage(info.fileName() + QStringLiteral(" is not supported"));
        return false;
    }
    // These two types ask for an 8-bit target. The slash is added below because InitFormFile
    // simply joins folder and name.
    const int bits = type == ftVaz || type == ftKnt ? 8 : 24;
    const TMessageCode code = InitFormFile(info.absolutePath() + u'/', info.fileName(), target, bits, type);
    if (code != NoError) {
        ShowMessageCode(code, mbOK);
        return false;
    }
    return true;
}

namespace {

// The sheet's reader takes no larger picture, so none goes into a field.
bool fitsField(int32_t width, int32_t height) { return FstPictureFits(width, height); }

// A picture file, its size read from its header before it is decoded.
TMessageCode readPicture(const QString& path, TSarvikBitmap& bitmap)
{
    kit::FileInfo info;
    // A width of 0 or an unreadable header does not refuse the picture here: the decode goes
    // ahead, and InitFormFile checks the size again afterwards.
    if (kit::GetFileInfo(path, info) == kit::Success && info.width > 0 && !fitsField(info.width, info.height))
        return FstPictureSizeRefused;
    return bitmap.LoadFromFile(path) == kit::Success ? NoError : ErrReadFile;
}

TMessageCode readDesign(const QString& path, uint8_t type, bool topDown, TSarvikBitmap& bitmap)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrNoMemory;
    TPalette palette;
    DesignFileHeader header;
    // The size first: a design larger than a field takes is never read whole.
    TMessageCode code = LoadFromSarvikFile(file, palette, header, static_cast<TSarvikBitmap*>(nullptr), type, topDown);
    if (code != NoError)
        return code;
    if (!fitsField(header.CanvasSize.Width, header.CanvasSize.Height))
        return FstPictureSizeRefused;
    if (!file.seek(0))
        return ErrReadFile;
    code = LoadFromSarvikFile(file, palette, header, &bitmap, type, topDown);
    if (code == NoError && bitmap.BitsPerPixel == 8) {
        std::array<uint32_t, 256> colours {};
        palette.GetRGBQuads(colours.data(), 256);
        std::array<RGBQUAD, 256> quads {};
        // Each colour is split low byte first: 0x112233 becomes { 0x33, 0x22, 0x11, 0 }. Only
        // 8-bit pictures get here, since their pixels are indexes into this table.
        for (size_t i = 0; i < 256; ++i)
            quads[i] = { uint8_t(colours[i]), uint8_t(colours[i] >> 8), uint8_t(colours[i] >> 16), 0 };
        bitmap.SetPalette(0, 256, quads.data());
    }
    return code;
}

} // namespace

// Decodes into a local bitmap and converts it into target at the end, so a file that cannot be
// read or is too large leaves target unchanged. Without a target, the picture of the selected
// image element is used.
TMessageCode TLumWork::InitFormFile(const QString& folder, const QString& name, TSarvikBitmap* target, int bits,
    uint8_t type)
{
    if (!target) {
        VQDocElement* element = Report->GetSelectElement(true);
        if (element && element->Kind == dkImage)
            target = static_cast<VQDocImage*>(element)->Picture.get();
        else if (element && element->Kind == dkSheafImage)
            target = static_cast<VQDocSheafImage*>(element)->Picture.get();
    }
    if (!target)
        return ErrNoMemory;
    TSarvikBitmap loaded;
    const QString path = folder + name;
    TMessageCode code = NoError;
    switch (type) {
    case ftVaz:
    case ftTfc:
    case ftT3d:
        code = readDesign(path, type, true, loaded);
        break;
    case ftWea:
    case ftWav:
    case ftKnt:
    case ftPil:
        code = readDesign(path, type, false, loaded);
        break;
    default:
        code = readPicture(path, loaded);
        break;
    }
    // Checks the decoded size once more, because the earlier checks rest on the header and
    // readPicture lets an unread size through.
    if (code == NoError && !fitsField(loaded.Width, loaded.Height))
        code = FstPictureSizeRefused;
    if (code == NoError) {
        // 8 bits are kept only if both sides agree: an 8-bit design asked for with 8 stays 8,
        // while an 8-bit BMP asked for with 24 becomes 24, as does a 24-bit picture asked for with
        // 8.
        const uint16_t depth = bits == 8 && loaded.BitsPerPixel == 8 ? 8 : 24;
        target->SetBitsPerPixel(depth);
        if (!loaded.CopyConvertedTo(*target))
            code = ErrDeviceContext;
    }
    if (code == ErrNoMemory || code == ErrDeviceContext)
        WriteErrorLog(code, QStringLiteral("Dezudez/LumWork_F"), QStringLiteral("TLumWork::InitFormFile"), __LINE__);
    return code;
}

void TLumWork::rbPrintClick()
{
    if (!sheet_)
        return;
    TLumWorkPrintForm form(this);
    form.ExecModal = ExecModal;
    form.Prepare();
    if (ExecModal(form) != QDialog::Accepted)
        return;
    // True when the page picture has to be made for this print. It is then freed after a
    // successful print, while a page that was there before stays for the editor.
    const bool rendered = sheet_->PageImage.isNull();
    if (rendered && !sheet_->RenderPage()) {
        showMessage(QStringLiteral("Cannot print the sheet"));
        return;
    }
    if (!PrintSheet(*sheet_, form.Copies(), form.Centred(), form.Language(), form.FirstPage(), form.LastPage())) {
        // PrintedPageCount tells a range that starts past the end from other failures: first page
        // 5 on a sheet of 2 pages gives "The sheet takes only 2 pages".
        if (sheet_->PrintedPageCount > 0 && form.FirstPage() > sheet_->PrintedPageCount)
            showMessage(sheet_->PrintedPageCount == 1
                    ? QStringLiteral("The sheet takes only 1 page")
                    : QStringLiteral("The sheet takes only %1 pages").arg(sheet_->PrintedPageCount));
        else
            showMessage(QStringLiteral("Cannot print the sheet"));
        return;
    }
    if (rendered)
        sheet_->FreePage();
}
