/*
 * Shows the motif files of one folder as a list of pictures and lets the user paste one into the
 * open design, store the design as a new motif, delete one or change the folder. ScanFolder walks
 * the folder for one operation at a time; InitData rebuilds the list from it and InitLargeData
 * adds each file. The numbers in the file names steer the list, since InitData looks only for
 * numbers below the file count. New files therefore take the lowest free number, and a deletion
 * renumbers the rest. Whatever changes the folder must call InitData afterwards, because the items
 * hold full paths.
 */
#include "viewer/MotiveLibForm.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "files/SarvikClipboard.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/ErrorLog.h"
#include "foundation/FileGlyphs.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "viewer/LibraryForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// The first form made while this is null; the destructor clears it only if it still points to the
// form being destroyed.
TMotiveLibForm* MotiveLibForm = nullptr;

namespace {

constexpr TMessageCode ErrMotiveRead = 0x40000104u;
// The one failure of the tag reader after which InitLargeData still lists the file, with the
// crossed picture.
constexpr TMessageCode ErrMotiveTooNew = 0xC0000017u;

bool isMotiveName(const QString& name)
{
    return name.startsWith(QLatin1String("motive"));
}

// Whether a motif file's name carries the number: "motive12.vaz" carries 12,
// not 1.
bool carriesNumber(const QString& name, int number)
{
    return name.contains(QStringLiteral("motive%1.").arg(number));
}

// The lowest number no motif file of the folder carries. It is below the
// number of files plus one, so the list, which looks for the numbers up to
// the file count, shows the file made under it.
int freeNumber(const QStringList& names)
{
    // With motive0, motive1 and motive3 in the folder this gives 2, filling the gap. An empty
    // folder gives 0.
    int number = 0;
    auto taken = [&names](int n) {
        return std::any_of(
            names.begin(), names.end(), [n](const QString& name) { return carriesNumber(name, n); });
    };
    while (taken(number))
        ++number;
    return number;
}

// The stand-in picture of a file that cannot be shown: white with a cross.
QImage unabledPicture()
{
    // The same size as a real thumbnail, so the icons of the list line up.
    QImage picture(TagWidth, TagHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::red, 3));
    painter.drawLine(10, 10, TagWidth - 10, TagHeight - 10);
    painter.drawLine(TagWidth - 10, 10, 10, TagHeight - 10);
    return picture;
}

QToolButton* motiveButton(QWidget* parent, const char* name, const QString& caption, TFileGlyph glyph)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(caption);
    PutGlyphOnButton(button, FileGlyph(glyph));
    return button;
}

} // namespace

TMotiveLibForm::TMotiveLibForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("MotiveLibForm"));
    // The strings must be loaded before the first call of text(), which is the window title just
    // below.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("MotiveLib"));
    setWindowTitle(text(0));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    sbLoad = motiveButton(this, "sbLoad", text(2), TFileGlyph::Shelf);
    sbLoad->setCheckable(true);
    sbNew = motiveButton(this, "sbNew", text(3), TFileGlyph::Open);
    sbGetMotive = motiveButton(this, "sbGetMotive", text(4), TFileGlyph::TakeIn);
    sbSave = motiveButton(this, "sbSave", text(5), TFileGlyph::Save);
    sbSave->hide();
    for (QToolButton* button : { sbLoad, sbNew, sbGetMotive, sbSave })
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    MotiveListView = new QListWidget(this);
    MotiveListView->setObjectName(QStringLiteral("MotiveListView"));
    MotiveListView->setViewMode(QListView::IconMode);
    MotiveListView->setIconSize(QSize(TagWidth, TagHeight));
    MotiveListView->setResizeMode(QListView::Adjust);
    MotiveListView->setMovement(QListView::Static);
    MotiveListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MotiveListView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(MotiveListView, 1);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* group = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button1 = new QPushButton(text(6), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    group->addWidget(Label1, 1);
    group->addWidget(Button1);
    layout->addWidget(GroupBox1);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    DeleteItem = PopupMenu->addAction(text(7));
    DeleteItem->setObjectName(QStringLiteral("DeleteItem"));

    connect(sbLoad, &QToolButton::clicked, this, [this] { LoadClick(); });
    connect(sbNew, &QToolButton::clicked, this, &TMotiveLibForm::NewClick);
    connect(sbGetMotive, &QToolButton::clicked, this, &TMotiveLibForm::GetMotiveClick);
    connect(Button1, &QPushButton::clicked, this, &TMotiveLibForm::ReadClick);
    connect(MotiveListView, &QListWidget::itemDoubleClicked, this, [this] { ReadClick(); });
    connect(DeleteItem, &QAction::triggered, this, &TMotiveLibForm::DeleteClick);
    // Read needs a chosen motif.
    connect(MotiveListView, &QListWidget::currentItemChanged, this,
        [this](QListWidgetItem* current) { Button1->setEnabled(current != nullptr); });
    connect(MotiveListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = MotiveListView->itemAt(at);
        if (!item)
            return;
        // DeleteClick works on the current item, so the item under the pointer is made current
        // before the menu opens.
        MotiveListView->setCurrentItem(item);
        PopupMenu->popup(MotiveListView->viewport()->mapToGlobal(at));
    });
    QFont f = font();
    ApplyProgramFont(f);
    setFont(f);
    resize(420, 520);
    // Only the folder is set here. The list stays empty until InitData runs.
    MotiveFolder = DefaultMotiveFolder();
    if (!MotiveLibForm)
        MotiveLibForm = this;
}

TMotiveLibForm::~TMotiveLibForm()
{
    if (MotiveLibForm == this)
        MotiveLibForm = nullptr;
}

QString TMotiveLibForm::text(int index) const
{
    return StringTable.GetString(index);
}

QString TMotiveLibForm::DefaultMotiveFolder()
{
    // mkpath also succeeds when the folder is already there, so this can be called at any time.
    const QString folder = UserDezudezFolder + QStringLiteral("/Motive");
    QDir().mkpath(folder);
    return folder;
}

int TMotiveLibForm::ScanFolder(const QString& folder, int operation, QStringList* list)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    int count = 0;
    // The entries are collected before the loop starts, so removing or copying files inside it
    // does not disturb the walk. Subfolders are not entered.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
        QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // rmdir removes only an empty directory, so a subfolder with anything in it survives
            // the clearing.
            if (operation == ScanClear)
                dir.rmdir(entry.fileName());
            continue;
        }
        // Only motif files are ever touched, whatever the operation.
        if (!isMotiveName(entry.fileName()))
            continue;
        switch (operation) {
        case ScanAdd:
            InitLargeData(entry.absoluteFilePath());
            break;
        case ScanCount:
            ++count;
            break;
        case ScanCopy: {
            // Copies are numbered on from the listed count: with ItemCounter at 5 the first file
            // becomes motive5 and the second motive6, each with its own suffix.
            const QString target = MotiveFolder + QStringLiteral("/motive%1.%2")
                                                      .arg(ItemCounter + count)
                                                      .arg(entry.suffix());
            // When source and target are the same file, removing the target would destroy the
            // source, so the copy is skipped but still counted. A target that does not exist has
            // an empty canonical path and so differs.
            if (QFileInfo(target).canonicalFilePath() != entry.canonicalFilePath()) {
                // QFile::copy does not overwrite, so an existing target has to go first.
                QFile::remove(target);
                QFile::copy(entry.absoluteFilePath(), target);
            }
            ++count;
            break;
        }
        case ScanNames:
            if (list)
                list->append(entry.fileName());
            break;
        case ScanDelete:
        case ScanClear:
            QFile::remove(entry.absoluteFilePath());
            break;
        default:
            break;
        }
    }
    // Only counting and copying have a result; the other operations, and a folder that does not
    // exist, give 0.
    return operation == ScanCount || operation == ScanCopy ? count : 0;
}

void TMotiveLibForm::InitData()
{
    // InitLargeData numbers its items from this counter, so it goes back to 0 together with the
    // clearing of the list.
    ItemCounter = 0;
    MotiveListView->clear();
    MotiveListView->setUpdatesEnabled(false);
    QStringList names;
    ScanFolder(MotiveFolder, ScanNames, &names);
    // Searching number by number puts motive10 after motive2, where the folder's name order would
    // put it before. The first name carrying a number is taken and the search goes on to the next
    // number.
    for (int i = 0; i < names.size(); ++i) {
        for (const QString& name : names)
            if (carriesNumber(name, i)) {
                InitLargeData(MotiveFolder + u'/' + name);
                break;
            }
    }
    if (MotiveListView->count() != ItemCounter)
        ItemCounter = MotiveListView->count();
    MotiveListView->setUpdatesEnabled(true);
    // Set directly as well, so the button is right even if refilling the list emitted no
    // currentItemChanged.
    Button1->setEnabled(MotiveListView->currentItem() != nullptr);
    Label1->setText(text(1) + u' ' + QString::number(ItemCounter));
}

QString TMotiveLibForm::MotiveCaption(int32_t width, int32_t height, bool eight, int colours, bool canvas, int unit,
    int dpi)
{
    QString w;
    QString h;
    // The size needs the unit and resolution of an open design. Without one, both numbers stay
    // empty and only the X and the tail remain.
    if (canvas) {
        if (unit == 0 || dpi <= 0) {
            w = QString::number(width);
            h = QString::number(height);
        } else {
            // Unit 2 gives centimetres, any other non-zero unit inches. A motif 600 by 300 at 300
            // DPI reads 2.00X1.00 in inches and 5.08X2.54 in centimetres.
            const double factor = unit == 2 ? 2.54 / dpi : 1.0 / dpi;
            w = QString::asprintf("%.2f", width * factor);
            h = QString::asprintf("%.2f", height * factor);
        }
    }
    // Eight-bit motifs show their number of colours, such as (255); all others show (F).
    const QString tail = eight ? QStringLiteral(" (%1)").arg(colours) : QStringLiteral(" (F)");
    return w + QStringLiteral("X") + h + tail;
}

void TMotiveLibForm::InitLargeData(const QString& path)
{
    const uint8_t type = GetFileTypeFromExt(FileExtension(QFileInfo(path).fileName()));
    if (type != 1 && type != 2)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    TFileInfor entry;
    // The picture comes from the file's tag, so the full image is not decoded for the list. Apart
    // from the too new case, a file that fails here or has no thumbnail is left out without a
    // message.
    const TMessageCode code = LoadFromSarvikTag(file, entry, type);
    QImage picture;
    if (code == ErrMotiveTooNew)
        picture = unabledPicture();
    else if (code != 0 || !entry.Thumbnail)
        return;
    else
        picture = *entry.Thumbnail;
    // Giving the list as parent inserts the item at once. If the header cannot be read further
    // down, the item therefore stays, with its picture but without a caption.
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), QString(), MotiveListView);
    // The full path is what chosenPath hands to reading and deleting.
    item->setData(Qt::UserRole, path);
    item->setData(Qt::UserRole + 1, ItemCounter);
    ++ItemCounter;
    DesignFileHeader header;
    platform::BinaryReader in(file);
    // Reading the tag moved the file position, so the header is read from the start again.
    if (!file.seek(0) || !header.Read(file)) {
        WriteErrorLog(ErrMotiveRead, QStringLiteral("MotiveLib_F"), QStringLiteral("TMotiveLibForm::InitLargeData"),
            __LINE__);
        return;
    }
    // Read from where the header ended; the caption shows this value less one, so 256 appears as
    // 255.
    const uint16_t colours = in.u16();
    if (!in.ok()) {
        WriteErrorLog(ErrMotiveRead, QStringLiteral("MotiveLib_F"), QStringLiteral("TMotiveLibForm::InitLargeData"),
            __LINE__);
        return;
    }
    const bool canvas = MainImageForm != nullptr;
    item->setText(MotiveCaption(CanvasSizeWidth(header.CanvasSize), CanvasSizeHeight(header.CanvasSize),
        header.BitsPerPixel == 8, int(colours) - 1, canvas, canvas ? MainImageForm->UnitType : 0,
        canvas ? MainImageForm->CanvasSize.DPI : 0));
}

void TMotiveLibForm::LoadClick()
{
    if (MainForm)
        MainForm->MotiveLoad->trigger();
}

void TMotiveLibForm::closeEvent(QCloseEvent* event)
{
    // The window is never really closed, so the form and its list survive. If the frame's action
    // is checked, it is triggered so that its check mark changes too; otherwise the form just
    // hides.
    event->ignore();
    if (MainForm && MainForm->MotiveLoad->isChecked())
        MainForm->MotiveLoad->trigger();
    else
        hide();
}

QString TMotiveLibForm::chosenPath() const
{
    const QListWidgetItem* item = MotiveListView->currentItem();
    // An empty path means that nothing is chosen, and both callers test for it.
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void TMotiveLibForm::NewClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("MotiveFolderDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(MotiveFolder);
    // The frame's own way of running a modal dialog is used when it has one, otherwise the plain
    // exec.
    const int result = MainForm && MainForm->ExecModal ? MainForm->ExecModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().first();
    if (!QFileInfo(folder).isDir())
        return;
    MotiveFolder = folder;
    InitData();
}

void TMotiveLibForm::GetMotiveClick()
{
    TMainImageForm* design = MainImageForm;
    if (!design || !design->iMainImage || !design->iMainImage->CurrentBitmap)
        return;
    const int bits = design->iMainImage->CurrentBitmap->BitsPerPixel;
    // The colour depth of the design decides the type, and the type the suffix: 1 is saved as vaz,
    // anything else as tfc.
    const uint8_t type = DesignTypeForDepth(bits);
    // A number of its own: the listed count misses files whose numbers have
    // gaps below them, and one of those would be written over.
    QStringList names;
    ScanFolder(MotiveFolder, ScanNames, &names);
    const QString name = QStringLiteral("motive%1.%2").arg(freeNumber(names)).arg(type == 1 ? "vaz" : "tfc");
    // The design keeps its own name: the record is filled afresh and not
    // taken back.
    const TMessageCode code = SaveToTEXTFC(design->DesignRecord(), MotiveFolder, name, 2, DesignVersionCurrent);
    // Called whatever the result of the save was; the code is looked at only afterwards.
    design->DesignWritten();
    // Codes that IsNotSaved recognises are passed over without a message.
    if (code != 0 && !IsNotSaved(code))
        ShowMessageCode(code, mbOK);
    InitData();
}

void TMotiveLibForm::ReadClick()
{
    const QString path = chosenPath();
    if (path.isEmpty() || !MainImageForm)
        return;
    const uint8_t type = GetFileTypeFromExt(FileExtension(QFileInfo(path).fileName()));
    QFile file(path);
    TPalette palette;
    DesignFileHeader header;
    TUnionBitmap image;
    if (!file.open(QIODevice::ReadOnly)) {
        ShowMessageCode(ErrMotiveRead, mbOK);
        return;
    }
    // Any code but 0 ends the reading; on success the palette, header and image are filled for the
    // steps below.
    if (const TMessageCode code = LoadFromSarvikFile(file, palette, header, &image, type, false)) {
        ShowMessageCode(code, mbOK);
        return;
    }
    // A motif larger than the layer is refused before its picture is made.
    const TUnionBitmap* layer = MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    // A motif exactly as large as the layer is accepted. Without a layer bitmap this test is
    // skipped.
    if (layer && (image.Width > layer->Width || image.Height > layer->Height)) {
        ShowMessageCode(ErrPieceTooLarge, mbOK);
        return;
    }
    if (!TLibraryForm::PieceFitsOnePicture(QSize(image.Width, image.Height), image.BitsPerPixel)) {
        ShowMessageCode(ErrPieceTooLargeToPlace, mbOK);
        return;
    }
    QImage piece = TLibraryForm::PictureOf(image, palette, QSize(image.Width, image.Height));
    // A null picture is reported as lack of memory and never reaches PastePicture.
    if (piece.isNull()) {
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    if (const TMessageCode code = MainImageForm->PastePicture(piece))
        ShowMessageCode(code, mbOK);
}

void TMotiveLibForm::renumber()
{
    QStringList names;
    ScanFolder(MotiveFolder, ScanNames, &names);
    // Listed order first (motive0, motive1, ...), then any others.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // Skips the six letters of "motive" and reads up to the first dot: motive12.vaz gives 12.
        // Text that is not a number gives 0, and equal numbers are ordered by the whole name.
        const int na = a.mid(6).section(u'.', 0, 0).toInt();
        const int nb = b.mid(6).section(u'.', 0, 0).toInt();
        return na != nb ? na < nb : a < b;
    });
    QDir dir(MotiveFolder);
    // Through temporary names, so no file is renamed over another.
    QStringList temporary;
    for (int i = 0; i < names.size(); ++i) {
        // The temporary name still begins with "motive", so a file left under it would be found by
        // the next ScanFolder. The suffix is kept because the file type is read from it.
        const QString name = QStringLiteral("motive-renumber-%1.%2").arg(i).arg(QFileInfo(names.at(i)).suffix());
        dir.rename(names.at(i), name);
        temporary << name;
    }
    // The second pass gives the final numbers without gaps: motive0, motive2 and motive3 become
    // motive0, motive1 and motive2.
    for (int i = 0; i < temporary.size(); ++i)
        dir.rename(temporary.at(i), QStringLiteral("motive%1.%2").arg(i).arg(QFileInfo(temporary.at(i)).suffix()));
}

void TMotiveLibForm::DeleteClick()
{
    const QString path = chosenPath();
    // Like ScanFolder, this touches only files whose names begin with "motive".
    if (path.isEmpty() || !isMotiveName(QFileInfo(path).fileName()))
        return;
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Text = text(8).arg(QFileInfo(path).fileName());
    request.Buttons = mbYes | mbNo;
    // Any answer but yes, including closing the question, leaves the folder as it was.
    if (RunMessageDialog(request) != mrYes)
        return;
    QFile::remove(path);
    // The order matters: renumbering closes the gap the removed file left, and the list is rebuilt
    // last because the renaming made the paths in its items stale.
    renumber();
    InitData();
}
