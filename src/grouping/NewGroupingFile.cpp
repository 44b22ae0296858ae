// Saving the workspace's state to a grouping file and taking it up again.
// A file is read whole into new objects before anything of the workspace
// is let go, and saved through a temporary file renamed over the target.
#include "grouping/NewGrouping_F.h"

#include "files/AtomicFile.h"
#include "files/FileAccess.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "foundation/WaitCursor.h"
#include "grouping/GroupingFile.h"
#include "grouping/NewGrouingUndo.h"
#include "grouping/Swatch.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainForm.h"
#include "views/VQLayerImage.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>

namespace {

const QString FileSource = QStringLiteral("NewGrouping_F");
constexpr TMessageCode AskReplaceFile = 0x80000004u;
constexpr int MsgReplaceFile = 49;
// Items of the "NewGroupingFile" texts.
constexpr int TxtLoadQuestion = 0, TxtFileFilter = 1, TxtSaveCaption = 2, TxtOpenCaption = 3, TxtListsTooLong = 4;

QString fileText(int item)
{
    static TStringTable texts = [] {
        TStringTable t;
        t.LoadStrings(BinFolder, LanguageName, QStringLiteral("NewGroupingFile"));
        return t;
    }();
    return texts.GetString(item);
}

// The file's own message, with its name.
void reportFileError(TMessageCode code, const QString& path, const char* function, int line)
{
    WriteErrorLog(code, FileSource, QLatin1String(function), line);
    ShowMessageCode(code, mbOK, QDir::toNativeSeparators(path));
}

} // namespace

int TNewGroupingForm::ExecModal(QDialog& dialog)
{
    return MainForm && MainForm->ExecModal ? MainForm->ExecModal(dialog) : dialog.exec();
}

void TNewGroupingForm::SaveGroupingFile()
{
    if (!imageBitmap)
        return;
    LeaveFunctionMode();
    // A file its reader would refuse is not written: the user is told why
    // before choosing a name.
    if (!GroupingListsFit(lastGroupingColors, imageColors)) {
        TMessageRequest refusal;
        refusal.Kind = mtWarning;
        refusal.Caption = QStringLiteral("Information");
        refusal.Text = fileText(TxtListsTooLong).arg(MaxGroupingColors).arg(GroupingFileMaxImageColors);
        refusal.Buttons = mbOK;
        RunMessageDialog(refusal);
        return;
    }
    QFileDialog dialog(this, fileText(TxtSaveCaption), QString(), fileText(TxtFileFilter));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = GroupingFileName(dialog.selectedFiles().first());
    if (QFile::exists(path) && ShowMessageCode(AskReplaceFile, mbOKCancel, MessageStrings.GetString(MsgReplaceFile)) != mrOk)
        return;
    TAtomicFile file(path);
    if (!file.Open()) {
        reportFileError(ErrCreateFile, path, "TNewGroupingForm::SaveGroupingFile", __LINE__);
        return;
    }
    TWaitCursor wait;
    if (!WriteGroupingData(file.Device()) || !file.Commit()) {
        file.Cancel();
        reportFileError(ErrWriteFile, path, "TNewGroupingForm::SaveGroupingFile", __LINE__);
    }
}

bool TNewGroupingForm::WriteGroupingData(QIODevice& file)
{
    // With the colour preview on, the real image is the backup, not the view.
    TUnionBitmap& working = colorPreviewOn ? *previewBackupBitmap : *imageBitmap;
    return WriteGroupingFile(file, *originalBitmap, working, *halftoneSourceBitmap, lastGroupingColors, imageColors);
}

void TNewGroupingForm::LoadGroupingFile()
{
    LeaveFunctionMode();
    QFileDialog dialog(this, fileText(TxtOpenCaption), QString(), fileText(TxtFileFilter));
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // Asked before the open, which would wait for ever on a pipe.
    TMessageCode refused = FileReadCode(path);
    QFile file(path);
    if (refused == NoError && !file.open(QIODevice::ReadOnly))
        refused = ErrOpenFile;
    if (refused != NoError) {
        reportFileError(refused, path, "TNewGroupingForm::LoadGroupingFile", __LINE__);
        return;
    }
    TMessageRequest question;
    question.Kind = mtInformation;
    question.Caption = QStringLiteral("Information");
    question.Text = fileText(TxtLoadQuestion);
    question.Buttons = mbYes | mbNo;
    if (RunMessageDialog(question) != mrYes)
        return;
    TWaitCursor wait;
    ReadGroupingData(file);
}

// False, with the workspace as it was and the reason shown, when the file
// is not a whole grouping file or its images cannot be made.
bool TNewGroupingForm::ReadGroupingData(QIODevice& file)
{
    TGroupingFileData data;
    TMessageCode code = ReadGroupingFile(file, data);
    auto backup = std::make_unique<TUnionBitmap>();
    if (code == NoError && !backup->Create(data.Image->Width, data.Image->Height, nullptr, 24))
        code = ErrNoMemory;
    if (code != NoError) {
        // A file that is not a whole grouping file is a file that could not be read.
        if (code == ErrGroupingFile)
            code = ErrReadFile;
        const auto* named = qobject_cast<const QFile*>(&file);
        reportFileError(code, named ? named->fileName() : QString(), "TNewGroupingForm::ReadGroupingData", __LINE__);
        return false;
    }

    // Tear down.
    lastGroupingColors.clear();
    ClearColorList(imageColors, imageColorShapes);
    DeleteWidgets(groupingColorLabels);
    ClearPolygon();
    Image->setCurrentBitmap(nullptr);
    FreeBitmaps();
    workArea->Clear(true);
    ResetWorkState();

    // Take up the file's state.
    originalBitmap = std::move(data.Original);
    imageBitmap = std::move(data.Image);
    halftoneSourceBitmap = std::move(data.HalftoneSource);
    previewBackupBitmap = std::move(backup);
    lastGroupingColors = data.GroupingColors;
    for (uint32_t c : data.ImageColors)
        AddImageColor(c);
    const bool grouped = !imageColors.empty();
    ColorInImagePanel->setVisible(grouped);
    for (QToolButton* b : { fileteringButton, colorChangeBtn, sbInitHalftone })
        b->setEnabled(grouped);
    for (QToolButton* b : { workAreaBitBtn, blurButton, sbInitGrouping })
        b->setEnabled(true);
    // The view shows the loaded working image: the Image choice goes with it,
    // with no function mode to give back.
    RadioImage->setChecked(true);
    savedFunctionMode = fmNone;
    functionButtonsEnabled_.clear();
    Image->setCurrentBitmap(imageBitmap.get());
    undo = std::make_unique<NewGrouingUndo>(halftoneSourceBitmap.get(), imageBitmap.get(), workArea.get(),
        previewBackupBitmap.get());
    UpdateScrollRanges();
    Image->Invalidate();
    ++openCount;
    ready = true;
    panning = false;
    ShowSizeStatus(imageBitmap->Width, imageBitmap->Height);
    return true;
}

void TNewGroupingForm::ResetWorkState()
{
    pointerOutside = true;
    sourceColor = targetColor = 0;
    colorPreviewOn = groupingDone = halftoneSourceReady = targetPicked = pickStarted = overlaySuppressed = false;
    ready = undoWasEnabled = redoWasEnabled = false;
    openCount = 0;
    pickRect = QRect(QPoint(-1, -1), QPoint(-1, -1));
    restoredFilterCount = restoredPenCount = restoredIrregularCount = restoredGroupingCount = 0;
    orthoNextSegment = 0;
    pointDeleted = 0;
    polygonRubberState = -1;
    selectionDrawState = 0;
    hideShapeSize();
    UndoBtn->setEnabled(false);
    RedoBtn->setEnabled(false);
    sbHorz->setValue(0);
    sbVert->setValue(0);
}
