// The item library's modes and popup: placing, merging, saving, deleting and
// renaming items, and the piece as the size bar and "Grayscale" make it.
#include "viewer/LibraryForm.h"

#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "imaging/SampledRows.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr TMessageCode ErrLibraryPaletteFull = 0xC0000001u;
constexpr TMessageCode ErrLibraryRead = 0x40000104u;
constexpr TMessageCode ErrLibraryRename = 0xC0000013u;
// Index into the "Library" string table; the text takes the longest permitted keyword length as
// its %1.
constexpr int KeywordTooLongText = 37;

// Shows a text already looked up in the string table, where ShowMessageCode takes a code. OK is
// the one button, so the answer is dropped.
void libraryMessage(const QString& text, TMsgDlgType kind = mtInformation)
{
    TMessageRequest request;
    request.Kind = kind;
    request.Text = text;
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// The keywords typed in the Save dialog: split at commas, trimmed, empty
// ones left out.
QStringList keywordsOf(const QString& typed)
{
    QStringList words;
    // SkipEmptyParts drops only parts of no length, so blank ones are tested again after trimming:
    // "rose, ,leaf," gives "rose" and "leaf".
    for (const QString& word : typed.split(u',', Qt::SkipEmptyParts))
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    return words;
}

bool libraryQuestion(const QString& text)
{
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Text = text;
    request.Buttons = mbYes | mbNo;
    // Any answer but Yes counts as No, so a caller acts only on a clear consent.
    return RunMessageDialog(request) == mrYes;
}

} // namespace

bool TLibraryForm::PieceFitsOnePicture(const QSize& size, int bitsPerPixel)
{
    // The picture, the pasted piece made from it and its mask stand in
    // memory together.
    constexpr int64_t MaxPieceBytes = int64_t(128) << 20;
    // The first factor is widened so that the product is worked out in 64 bits. Row padding is not
    // counted. 8000 x 6000 pixels make 144,000,000 bytes at 24 bits, over the limit of
    // 134,217,728, but only 48,000,000 at 8 bits, which passes.
    const int64_t bytes = int64_t(size.width()) * size.height() * (bitsPerPixel == 8 ? 1 : 3);
    return bytes <= MaxPieceBytes;
}

QImage TLibraryForm::PictureOf(TUnionBitmap& image, const TPalette& palette, const QSize& size)
{
    const bool eight = image.BitsPerPixel == 8;
    // Only 8 and 24 bits have a matching picture format below; an empty target size is turned down
    // before anything is allocated.
    if ((!eight && image.BitsPerPixel != 24) || image.Width <= 0 || image.Height <= 0 || size.isEmpty())
        return QImage();
    // Both formats have the byte layout of the rows the sampler delivers, so each row is read
    // straight into the picture without a conversion.
    QImage picture(size, eight ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (picture.isNull())
        return QImage();
    TSampledRows rows(image, size.width(), size.height());
    // One unreadable row gives up the whole picture, so a caller never gets one that is partly
    // filled.
    for (int y = 0; y < size.height(); ++y)
        if (!rows.Read(y, picture.scanLine(y)))
            return QImage();
    // The palette keeps red in the low byte, while qRgb takes red first: 0x00102030 becomes red
    // 0x30, green 0x20, blue 0x10. All 256 entries are set, so every index a pixel can hold has a
    // colour.
    if (eight) {
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = palette.GetColorRef(i);
            colours << qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
        picture.setColorTable(colours);
    }
    return picture;
}

namespace {

// Grey of every pixel (full colour) or of every colour (8 bits).
void greyPicture(QImage& picture)
{
    // With 8 bits only the colour table turns grey; the pixels keep their indices, so the cost
    // does not depend on the picture's size.
    if (picture.format() == QImage::Format_Indexed8) {
        QList<QRgb> colours = picture.colorTable();
        for (QRgb& c : colours) {
            // A plain mean, rounded down, with no weighting of the channels: pure red (255, 0, 0)
            // becomes 85.
            const int g = (qRed(c) + qGreen(c) + qBlue(c)) / 3;
            c = qRgb(g, g, g);
        }
        picture.setColorTable(colours);
        return;
    }
    for (int y = 0; y < picture.height(); ++y) {
        // The row's start is fetched anew for each row because QImage pads rows to four bytes;
        // running p on from the row before would drift. The step of 3 relies on the picture being
        // BGR888, the only other format PictureOf makes.
        uchar* p = picture.scanLine(y);
        for (int x = 0; x < picture.width(); ++x, p += 3) {
            const uchar g = uchar((p[0] + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = g;
        }
    }
}

} // namespace

// Runs a dialog through the frame's ExecModal where there is one, which also closes popups the
// dialog left open. Without a frame the dialog runs by itself, so the window works alone too.
int TLibraryForm::runModal(QDialog& dialog)
{
    if (MainForm && MainForm->ExecModal)
        return MainForm->ExecModal(dialog);
    return dialog.exec();
}

// Needs the grid and the string table to be there already: the captions are looked up here and the
// grid's signal is connected below.
void TLibraryForm::buildPopup()
{
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    Open256Color = PopupMenu->addAction(text(21));
    Open256Color->setObjectName(QStringLiteral("Open256Color"));
    OpenFullColor = PopupMenu->addAction(text(22));
    OpenFullColor->setObjectName(QStringLiteral("OpenFullColor"));
    FileInfoItem = PopupMenu->addAction(text(23));
    FileInfoItem->setObjectName(QStringLiteral("FileInfoItem"));
    // The path is read when the action is triggered, not when the menu is built. A depth other
    // than 0 makes ReadItem open a new design even while another is active.
    connect(Open256Color, &QAction::triggered, this, [this] { ReadItem(ChosenPath, 8); });
    connect(OpenFullColor, &QAction::triggered, this, [this] { ReadItem(ChosenPath, 24); });
    connect(FileInfoItem, &QAction::triggered, this, [this] { ShowFileInfo(ChosenPath); });
    // The menu opens anywhere on the grid; its items act on the item under
    // the pointer and are disabled where there is none.
    connect(MotiveDrawGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QTableWidgetItem* cell = MotiveDrawGrid->itemAt(at);
        const QString path = cell ? cell->data(Qt::UserRole).toString() : QString();
        // A click on an empty cell keeps the earlier choice, which tools may still read; the
        // disabled actions keep the menu from acting on it.
        if (!path.isEmpty())
            ChosenPath = path;
        for (QAction* item : { Open256Color, OpenFullColor, FileInfoItem })
            item->setEnabled(!path.isEmpty());
        // The position is in the viewport's coordinates, as itemAt expects too, so it is mapped
        // from the viewport and not from the grid's frame.
        PopupMenu->popup(MotiveDrawGrid->viewport()->mapToGlobal(at));
    });
}

// The two sides are worked out independently. A side whose box is blank, not a number or not above
// zero keeps the piece's own length, so nothing here keeps the proportions.
QSize TLibraryForm::ScaledSize(int32_t width, int32_t height, int dpi) const
{
    const QSize own(width, height);
    if (!rztbProportion->isChecked())
        return own;
    bool okW = false;
    bool okH = false;
    const double w = QLocale::c().toDouble(rzedWidth->text(), &okW);
    const double h = QLocale::c().toDouble(rzedHeight->text(), &okH);
    // The unit list's order decides: percent, pixels, inches, then centimetres. Fractions are cut
    // off: 50 percent of 201 gives 100, 2 inches at 300 dpi give 600, and 5 cm at 300 dpi give
    // 590.
    auto dots = [this, dpi](double value, int32_t ownSize) -> int32_t {
        switch (rzcbUnit->currentIndex()) {
        case 0:
            return int32_t(ownSize * value / 100.0);
        case 1:
            return int32_t(value);
        case 2:
            return int32_t(value * dpi);
        default:
            return int32_t(value * dpi / 2.54);
        }
    };
    const int32_t tw = okW && w > 0 ? dots(w, width) : width;
    const int32_t th = okH && h > 0 ? dots(h, height) : height;
    // A side never falls to 0: 1 percent of 50 pixels is cut to 0 and raised to 1. PictureOf would
    // return a null picture for an empty size.
    return QSize(std::max(1, tw), std::max(1, th));
}

// ReadItem checks this size and PieceOf makes the piece from it, so the two must go on sharing it.
// The active design's resolution goes before the item's own, so inches and centimetres are
// measured on that design. The item's Image must be set.
QSize TLibraryForm::pieceSize(const LibraryData::LibraryBitmapData& item) const
{
    const int dpi = MainImageForm ? MainImageForm->CanvasSize.DPI : item.Record->DPI;
    return ScaledSize(item.Image->Width, item.Image->Height, dpi);
}

QImage TLibraryForm::PieceOf(LibraryData::LibData& item) const
{
    // Anything but a complete raster item ends here with a null picture, which ReadItem answers
    // with a message.
    auto* bitmap = dynamic_cast<LibraryData::LibraryBitmapData*>(&item);
    if (!bitmap || !bitmap->Image || !bitmap->Palette)
        return QImage();
    QImage picture = PictureOf(*bitmap->Image, *bitmap->Palette, pieceSize(*bitmap));
    if (picture.isNull())
        return picture;
    // Greying comes after scaling and works on the new picture, so the loaded item keeps its
    // colours.
    if (Grayscale())
        greyPicture(picture);
    return picture;
}

void TLibraryForm::MotiveDrawGridDblClick(int row, int column)
{
    const QString path = pathAt(row, column);
    if (path.isEmpty())
        return;
    // Set before the mode acts, because the hook takes no argument and finds the item through
    // ChosenPath.
    ChosenPath = path;
    switch (Mode) {
    case ModeRead:
        // While a hook is bound it replaces reading altogether. Depth 0 asks ReadItem for the
        // active design, or for a new one of the item's depth when none is open.
        if (ItemHook)
            ItemHook();
        else
            ReadItem(path, 0);
        break;
    case ModeMerge:
        MergeItem(path);
        break;
    case ModeDelete:
        DeleteItem(path);
        break;
    case ModeRename:
        RenameItem(path);
        break;
    default:
        break;
    }
}

TMainImageForm* TLibraryForm::designFor(const QImage& piece, int dpi, int newDesignBits, bool& made)
{
    made = false;
    // The active design serves only when no depth was asked for; a given depth always leads to a
    // new design.
    if (MainImageForm && newDesignBits == 0)
        return MainImageForm;
    if (!MainForm)
        return nullptr;
    const int bits = newDesignBits ? newDesignBits : (piece.format() == QImage::Format_Indexed8 ? 8 : 24);
    // Set before the design is created, so it can be true beside a null result; the caller has to
    // test the pointer first.
    made = true;
    return MainForm->NewDesignOfSize(piece.width(), piece.height(), dpi, bits);
}

// True means the item was handed to the frame and ReadItem has nothing left to do; false sends
// ReadItem on to load the item and place it as a picture.
bool TLibraryForm::openAsDesign(const QString& path, int newDesignBits)
{
    if (!MainForm || Grayscale())
        return false;
    // Only the item's description is read here, which is enough to tell a raster item and its
    // size.
    const std::unique_ptr<LibraryData::FileInfo> info = LoadItemInfo(path);
    const auto* raster = dynamic_cast<const LibraryData::BitmapInfo*>(info.get());
    if (!raster)
        return false;
    // The size bar in centimetres or inches needs the item's resolution,
    // which only the whole item tells: such pieces are placed as pictures.
    const QSize own(raster->Width, raster->Height);
    // Unit indices above 1 are inches and centimetres. For percent and pixels the resolution is
    // not used, so 0 can stand in for it: 100 percent yields the item's own size and goes on, 50
    // percent does not.
    if (rztbProportion->isChecked() && (rzcbUnit->currentIndex() > 1 || ScaledSize(own.width(), own.height(), 0) != own))
        return false;
    MainForm->OpenLibraryItem(path, newDesignBits ? newDesignBits : raster->BitsPerPixel);
    return true;
}

void TLibraryForm::ReadItem(const QString& path, int newDesignBits)
{
    if (path.isEmpty())
        return;
    // A new design for the item at its own size reads the item into its
    // tiles as a design file is read, with no picture of the whole item.
    if ((newDesignBits != 0 || !MainImageForm) && openAsDesign(path, newDesignBits))
        return;
    std::unique_ptr<LibraryData::LibData> item = LoadItemData(path);
    if (!item) {
        ShowMessageCode(ErrLibraryRead, mbOK);
        return;
    }
    // A piece is refused before it is made when it is larger than the
    // design's layer or, when a design is made for it, than the item's own
    // picture: the size bar cannot blow a small item up to a huge design.
    auto* raster = dynamic_cast<LibraryData::LibraryBitmapData*>(item.get());
    if (raster && raster->Image) {
        const QSize size = pieceSize(*raster);
        const bool newDesign = newDesignBits != 0 || !MainImageForm;
        // The limit is the item's own bitmap for a new design, else the active design's current
        // layer. Without a layer this test is skipped and only the limit on one picture applies.
        const TUnionBitmap* bound = newDesign ? raster->Image.get()
            : MainImageForm->iMainImage       ? MainImageForm->iMainImage->CurrentBitmap
                                              : nullptr;
        // One side too long is enough: a piece of 900 x 100 is refused on a layer of 800 x 600.
        if (bound && (size.width() > bound->Width || size.height() > bound->Height)) {
            ShowMessageCode(ErrPieceTooLarge, mbOK);
            return;
        }
        if (!PieceFitsOnePicture(size, raster->Image->BitsPerPixel)) {
            ShowMessageCode(ErrPieceTooLargeToPlace, mbOK);
            return;
        }
    }
    const QImage piece = PieceOf(*item);
    if (piece.isNull()) {
        // Vector objects are placed by the vector engine, not in this build.
        libraryMessage(text(29));
        return;
    }
    // A piece that is not null proves the type, since PieceOf returns null for everything but a
    // LibraryBitmapData; the cast needs no test.
    auto* bitmap = static_cast<LibraryData::LibraryBitmapData*>(item.get());
    bool made = false;
    TMainImageForm* design = designFor(piece, bitmap->Record->DPI, newDesignBits, made);
    if (!design)
        return;
    // A code other than 0 is an error; it is shown and the steps for a newly made design are left
    // out.
    if (const TMessageCode code = design->PastePicture(piece)) {
        ShowMessageCode(code, mbOK);
        return;
    }
    // A design made for the piece takes it at once, and the paste ends there.
    if (made) {
        design->PlacePendingPaste();
        Hooks::ToolPalette().CloseActiveTool(true);
    }
}

// Does not change the mode, unlike deleting and renaming, so several items can be merged one after
// another.
void TLibraryForm::MergeItem(const QString& path)
{
    if (!MainImageForm || !MainImageForm->Palette)
        return;
    std::unique_ptr<LibraryData::LibData> item = LoadItemData(path);
    // The cast of a null pointer gives null, so an item that cannot be loaded and one that is not
    // a raster item both end in the same message.
    auto* bitmap = dynamic_cast<LibraryData::LibraryBitmapData*>(item.get());
    if (!bitmap) {
        ShowMessageCode(ErrLibraryRead, mbOK);
        return;
    }
    // Merging joins two palettes, so both the item and the design's current layer must have 8
    // bits.
    if (bitmap->Record->BitsPerPixel != 8 || MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel != 8) {
        libraryMessage(text(36));
        return;
    }
    // The colours are merged into a copy. When that fails the function returns before TakePalette,
    // and the design keeps its palette unchanged.
    TPalette merged;
    merged.Assign(*MainImageForm->Palette);
    if (const TMessageCode code =
            LibraryData::MergeItemColors(merged, *bitmap->Palette, bitmap->Palette->GetUseColor())) {
        ShowMessageCode(code == ErrLibraryPaletteFull ? ErrLibraryPaletteFull : code, mbOK);
        return;
    }
    MainImageForm->TakePalette(merged);
    MainImageForm->RefreshViews(true);
}

void TLibraryForm::rztbSaveClick()
{
    // Save is the mode only while the dialog runs; each way out of this function sets Read again.
    SetMode(ModeSave);
    if (!MainImageForm) {
        SetMode(ModeRead);
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("LibrarySaveDialog"));
    dialog.setWindowTitle(text(34));
    auto* form = new QFormLayout(&dialog);
    auto* name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("edName"));
    auto* keywords = new QLineEdit(&dialog);
    keywords->setObjectName(QStringLiteral("edKeywords"));
    form->addRow(text(24), name);
    form->addRow(text(25), keywords);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    // A keyword longer than the item's file holds keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [this, &dialog, keywords] {
        const QStringList words = keywordsOf(keywords->text());
        // An empty list passes, so keywords are optional.
        if (std::all_of(words.begin(), words.end(), LibraryData::KeywordFits))
            dialog.accept();
        else
            libraryMessage(text(KeywordTooLongText).arg(LibraryData::MaxKeywordUnits));
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const bool accepted = runModal(dialog) == QDialog::Accepted;
    SetMode(ModeRead);
    // The edit boxes belong to the dialog, which lives to the end of this function, so their text
    // can still be read after it has closed.
    QString file = name->text().trimmed();
    if (!accepted || file.isEmpty())
        return;
    // A slash would lead out of the shown folder, and a leading dot would make a hidden file.
    if (file.contains(u'/') || file.startsWith(u'.')) {
        ShowMessageCode(ErrLibraryRename, mbOK);
        return;
    }
    // "rose" becomes "rose.tlf", while "Rose.TLF" stays as typed.
    if (!file.endsWith(QLatin1String(".tlf"), Qt::CaseInsensitive))
        file += QStringLiteral(".tlf");
    const QStringList words = keywordsOf(keywords->text());
    const bool vector = false;
    const TMessageCode code =
        LibraryData::SaveCanvasItem(MainImageForm->DesignRecord(), folder_ + u'/' + file, words, vector);
    // Called whether or not the item was written, and before a message can hold things up.
    MainImageForm->DesignWritten();
    if (code != 0)
        ShowMessageCode(code, mbOK);
    RefreshItems();
}

namespace {

// A name that stays in its folder: not empty, no "/", no "..", not hidden.
bool libraryNameStaysInFolder(const QString& name)
{
    // The two dots are looked for anywhere, so "a..b" is refused as well as "..".
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QLatin1String("..")) && !name.startsWith(u'.');
}

} // namespace

void TLibraryForm::rztbNewFolderClick()
{
    const QString base = text(30);
    QString name = base;
    // Counts up from 2 until a name is free: with the base name and "(2)" taken, the folder gets
    // "(3)".
    for (int n = 2; QFileInfo::exists(folder_ + u'/' + name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n);
    if (!QDir(folder_).mkdir(name)) {
        ShowMessageCode(ErrCreateFile, mbOK);
        return;
    }
    // The folder is there; the user names it (Cancel keeps the name given).
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("LibraryFolderDialog"));
    dialog.setWindowTitle(text(6));
    auto* form = new QFormLayout(&dialog);
    auto* edit = new QLineEdit(name, &dialog);
    edit->setObjectName(QStringLiteral("edName"));
    edit->selectAll();
    form->addRow(text(26), edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const bool accepted = runModal(dialog) == QDialog::Accepted;
    const QString wanted = edit->text().trimmed();
    // An unchanged name is left out, as the test for an existing name would find the new folder
    // itself and report an error.
    if (accepted && wanted != name) {
        if (libraryNameStaysInFolder(wanted) && !QFileInfo::exists(folder_ + u'/' + wanted)
            && QDir(folder_).rename(name, wanted))
            name = wanted;
        else
            ShowMessageCode(ErrLibraryRename, mbOK);
    }
    // The variable holds the name the folder really has: the typed one after a successful rename,
    // else the one it was made with.
    SetCurrentFolder(folder_ + u'/' + name);
}

void TLibraryForm::DeleteItem(const QString& path)
{
    // The trash is tried only after a Yes. A file that cannot be moved there is removed for good.
    if (libraryQuestion(text(28).arg(QFileInfo(path).fileName())) && !QFile::moveToTrash(path))
        QFile::remove(path);
    // Back to Read after either answer, so the next double-click does not ask to delete another
    // item.
    SetMode(ModeRead);
    RefreshItems();
}

void TLibraryForm::RenameItem(const QString& path)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("LibraryRenameDialog"));
    dialog.setWindowTitle(text(5));
    auto* form = new QFormLayout(&dialog);
    // Only the last suffix is cut off, so "rose.v2.tlf" is offered as "rose.v2"; the ending is
    // added again below.
    auto* name = new QLineEdit(QFileInfo(path).completeBaseName(), &dialog);
    name->setObjectName(QStringLiteral("edName"));
    form->addRow(text(26), name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    const bool accepted = runModal(dialog) == QDialog::Accepted;
    // Set before the answer is looked at, so Cancel and a refused name end the Rename mode too.
    SetMode(ModeRead);
    if (!accepted)
        return;
    QString file = name->text().trimmed();
    // A rename stays in the item's folder.
    if (!libraryNameStaysInFolder(file)) {
        ShowMessageCode(ErrLibraryRename, mbOK);
        return;
    }
    if (!file.endsWith(QLatin1String(".tlf"), Qt::CaseInsensitive))
        file += QStringLiteral(".tlf");
    const QString target = QFileInfo(path).absolutePath() + u'/' + file;
    // The same name does nothing and gives no message. A name already taken is refused, so no
    // other item is overwritten.
    if (target != path && (QFileInfo::exists(target) || !QFile::rename(path, target)))
        ShowMessageCode(ErrLibraryRename, mbOK);
    RefreshItems();
}

void TLibraryForm::ShowFileInfo(const QString& path)
{
    const std::unique_ptr<LibraryData::FileInfo> info = LoadItemInfo(path);
    if (!info) {
        ShowMessageCode(ErrLibraryRead, mbOK);
        return;
    }
    const int unit = MainImageForm ? MainImageForm->UnitType : 0;
    // Without an open design the size text uses the library's default resolution and unit 0.
    int dpi = LibraryData::DefaultItemDPI;
    if (MainImageForm)
        dpi = MainImageForm->CanvasSize.DPI;
    const QString keywords = info->Keywords ? info->Keywords->Texts.join(QStringLiteral(", ")) : QString();
    // All four values go into one arg call, which fills the places in a single pass; with chained
    // calls a "%2" inside a file name would itself be replaced.
    libraryMessage(text(31).arg(QFileInfo(path).fileName(),
        info->Kind == LibraryData::ItemKindBitmap ? text(32) : text(33), info->GetSizeText(unit, dpi), keywords));
}
