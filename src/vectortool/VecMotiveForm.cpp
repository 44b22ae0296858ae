/*
 * Holds the list of vector motifs and keeps the grid, the buttons and the library files in step
 * with it. The grid asks for pictures through a callback into Motives, so a handler that changes
 * the list repaints the grid and sets the buttons, and adjusts the row count where needed. Such
 * handlers also raise listChanged_, while a failed read of the default library raises
 * defaultLoadFailed_; the two flags decide what SaveDefaultLibrary may write. LoadDefaultLibrary
 * therefore has to run before SaveDefaultLibrary. Canvas work goes through tool_, which names the
 * active canvas and places or chooses a motif.
 */
#include "vectortool/VecMotiveForm.h"

#include "colour_controls/CommonDialogs.h"
#include "files/AtomicFile.h"
#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "vector/VecObjectEditor.h"
#include "vectortool/MotiveGrid.h"
#include "vectortool/MotiveLibraryFile.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace {

// Strings of the "VecMotive" section.
constexpr int MotiveCaptionString = 0;
constexpr int FolderNotCreated = 7;
constexpr int CarrierInSelection = 8;
constexpr int TextInSelection = 9;
constexpr int SavedBesideUnread = 10;

// Style-flag bits (TVecObjectEditor::GetSelectionStyleFlags).
constexpr int MotifRichTextBit = 1 + VecPathText;
constexpr int MotifOnPathBit = 7;
constexpr int MotifPatternBit = 62;

// A cell of the motif grid holding a small motif, at the lower right.
void motifCell(QPainter& p)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5.5, 5.5, 9, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(glyph_colour::Blue);
    p.drawPolygon(QPolygonF({ { 10, 7.5 }, { 13, 12.5 }, { 7, 12.5 } }));
}

// The selection taken in as a motif: a cell with a plus.
QIcon insertGlyph()
{
    return DrawnGlyph([](QPainter& p) {
        motifCell(p);
        p.setPen(GlyphPen(2.0, glyph_colour::Green));
        p.drawLine(QPointF(4, 1.5), QPointF(4, 7.5));
        p.drawLine(QPointF(1, 4.5), QPointF(7, 4.5));
    });
}

// A motif deleted: a cell crossed out.
QIcon deleteGlyph()
{
    return DrawnGlyph([](QPainter& p) {
        motifCell(p);
        p.setPen(GlyphPen(2.0, glyph_colour::Red));
        p.drawLine(QPointF(1.5, 1.5), QPointF(8.5, 8.5));
        p.drawLine(QPointF(8.5, 1.5), QPointF(1.5, 8.5));
    });
}

QImage motivePicture(const TVecMotive& motive)
{
    const kit::KitBitmap& k = motive.Thumbnail.KitHandle;
    if (!k.allocated || k.pixels.empty())
        return QImage();
    // QImage only wraps the given pixels, so copy() is needed: without it the picture would point
    // into the motif and dangle once that is deleted.
    return QImage(k.pixels.data(), k.width, k.height, k.bytesPerLine, QImage::Format_BGR888).copy();
}

} // namespace

TVecMotiveForm::TVecMotiveForm(TVectorForm& tool, QWidget* parent) : QWidget(parent, Qt::Tool), tool_(tool)
{
    setObjectName(QStringLiteral("VecMotiveForm"));
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecMotive"));
    buildControls();
}

TVecMotiveForm::~TVecMotiveForm() = default;

void TVecMotiveForm::buildControls()
{
    setWindowTitle(Strings.GetString(MotiveCaptionString));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 2, 2, 2);
    auto* buttons = new QHBoxLayout;
    // Each entry gives the member to fill, the object name, the picture and a string number that
    // serves as both text and tooltip; askLibrary later takes the tooltips of save and load as
    // dialog titles.
    const std::tuple<QToolButton**, const char*, QIcon, int> specs[] = {
        { &sbInsert, "sbInsert", insertGlyph(), 1 }, { &sbDelete, "sbDelete", deleteGlyph(), 2 },
        { &sbSave, "sbSave", DrawnGlyph(GlyphDisk), 3 }, { &sbLoad, "sbLoad", DrawnGlyph(GlyphOpenFolder), 4 } };
    for (const auto& [button, name, picture, hint] : specs) {
        *button = new QToolButton(this);
        (*button)->setObjectName(QLatin1String(name));
        (*button)->setText(Strings.GetString(hint));
        (*button)->setToolTip(Strings.GetString(hint));
        PutGlyphOnButton(*button, picture);
        buttons->addWidget(*button);
    }
    buttons->addStretch(1);
    rows->addLayout(buttons);
    DrawGrid = new MotiveGrid(this);
    DrawGrid->Picture = [this](int i) { return i < int(Motives.size()) ? motivePicture(*Motives[size_t(i)]) : QImage(); };
    DrawGrid->OnClick = [this] { DrawGridClick(); };
    DrawGrid->OnDblClick = [this] { DrawGridDblClick(); };
    DrawGrid->OnRightClick = [this](const QPoint& at) { DrawGridRightClick(at); };
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(DrawGrid);
    scroll->setMinimumWidth(DrawGrid->width() + 24);
    scroll->setMinimumHeight(MotiveGrid::CellSize * 4);
    rows->addWidget(scroll, 1);
    StatusBar = new QLabel(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    rows->addWidget(StatusBar);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    delete1 = PopupMenu->addAction(Strings.GetString(2));
    delete1->setObjectName(QStringLiteral("delete1"));
    Deleteall1 = PopupMenu->addAction(Strings.GetString(5));
    Deleteall1->setObjectName(QStringLiteral("Deleteall1"));
    PopupMenu->addSeparator();
    Tocanvas1 = PopupMenu->addAction(Strings.GetString(6));
    Tocanvas1->setObjectName(QStringLiteral("Tocanvas1"));

    connect(sbInsert, &QToolButton::clicked, this, &TVecMotiveForm::sbInsertClick);
    connect(sbDelete, &QToolButton::clicked, this, &TVecMotiveForm::sbDeleteClick);
    connect(sbSave, &QToolButton::clicked, this, &TVecMotiveForm::sbSaveClick);
    connect(sbLoad, &QToolButton::clicked, this, &TVecMotiveForm::sbLoadClick);
    connect(delete1, &QAction::triggered, this, &TVecMotiveForm::sbDeleteClick);
    connect(Deleteall1, &QAction::triggered, this, &TVecMotiveForm::Deleteall1Click);
    connect(Tocanvas1, &QAction::triggered, this, &TVecMotiveForm::Tocanvas1Click);
    // Comes last because it touches the buttons and the Deleteall1 action, which are null until
    // made above.
    updateButtons();
}

void TVecMotiveForm::updateButtons()
{
    const bool any = !Motives.empty();
    sbDelete->setEnabled(any);
    sbSave->setEnabled(any);
    Deleteall1->setEnabled(any);
    TMainImageForm* canvas = tool_.ActiveCanvas();
    sbInsert->setEnabled(canvas && canvas->VectorState.HasSelection);
}

void TVecMotiveForm::warn(int string)
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Buttons = mbOK;
    request.Caption = QStringLiteral("Warning");
    request.Text = Strings.GetString(string);
    RunMessageDialog(request);
}

void TVecMotiveForm::LoadDefaultLibrary()
{
    Folder = MotiveFolder();
    // The shipped motifs seed a folder made now only: a user who emptied
    // the list has a folder without a library.
    const bool firstUse = !Folder.isEmpty() && !QFileInfo(Folder).isDir();
    // mkpath makes the folder, so firstUse had to be read before it: afterwards isDir would hold
    // for a new folder too and the shipped motifs would not be copied.
    if (Folder.isEmpty() || !QDir().mkpath(Folder)) {
        warn(FolderNotCreated);
        return;
    }
    const QString path = DefaultMotiveLibrary();
    if (firstUse && QFileInfo::exists(ShippedMotiveLibrary()))
        CopyFileAtomic(ShippedMotiveLibrary(), path);
    // No library is a normal state, left by a save of an empty list, so it is not reported and
    // does not set defaultLoadFailed_.
    if (!QFileInfo::exists(path))
        return;
    const TMessageCode code = LoadMotiveLibraryFile(path, Motives, 0);
    fitRows();
    if (code == NoError)
        return;
    defaultLoadFailed_ = true;
    WriteErrorLog(code, QStringLiteral("VecMotiveList_F"), QStringLiteral("LoadDefaultLibrary"), __LINE__);
    ShowMessageCode(code, mbOK, path);
}

void TVecMotiveForm::SaveDefaultLibrary()
{
    const QString path = DefaultMotiveLibrary();
    if (path.isEmpty())
        return;
    // This test has to precede the one for an empty list, which would otherwise delete the library
    // that could not be read.
    if (defaultLoadFailed_) {
        saveBesideUnreadDefault(path);
        return;
    }
    // An empty list is kept as no library at all.
    if (Motives.empty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            WriteErrorLog(
                ErrWriteFile, QStringLiteral("VecMotiveList_F"), QStringLiteral("SaveDefaultLibrary"), __LINE__);
        return;
    }
    // The window closes after this: a save that fails is told now, or the
    // session's motifs are gone without a word.
    if (!QDir().mkpath(MotiveFolder())) {
        ShowMessageCode(ErrCreateFile, mbOK, MotiveFolder());
        return;
    }
    if (const TMessageCode code = SaveMotiveLibraryFile(path, Motives)) {
        WriteErrorLog(code, QStringLiteral("VecMotiveList_F"), QStringLiteral("SaveDefaultLibrary"), __LINE__);
        ShowMessageCode(code, mbOK, path);
    }
}

void TVecMotiveForm::saveBesideUnreadDefault(const QString& unread)
{
    // With no change since the read, or no motif left to keep, no file is written and no message
    // appears.
    if (!listChanged_ || Motives.empty())
        return;
    if (!QDir().mkpath(QFileInfo(unread).path())) {
        ShowMessageCode(ErrCreateFile, mbOK, QFileInfo(unread).path());
        return;
    }
    const QString beside = FreeLibraryNameBeside(unread);
    if (const TMessageCode code = SaveMotiveLibraryFile(beside, Motives)) {
        WriteErrorLog(code, QStringLiteral("VecMotiveList_F"), QStringLiteral("SaveDefaultLibrary"), __LINE__);
        ShowMessageCode(code, mbOK, beside);
        return;
    }
    TMessageRequest request;
    request.Kind = mtInformation;
    request.Buttons = mbOK;
    request.Caption = QStringLiteral("Information");
    // Both paths go into one arg call, which fills the two places in a single pass; with chained
    // calls a "%2" inside the first path would be taken for a place.
    request.Text = Strings.GetString(SavedBesideUnread)
                       .arg(QDir::toNativeSeparators(unread), QDir::toNativeSeparators(beside));
    RunMessageDialog(request);
}

// A negative index passes the range test and empties the list from its end. Grid, buttons and
// listChanged_ are left to the caller.
void TVecMotiveForm::DeleteMotive(int index)
{
    if (index >= int(Motives.size()))
        return;
    if (index >= 0)
        Motives.erase(Motives.begin() + index);
    else
        while (!Motives.empty())
            Motives.pop_back();
}

// Gives null for a cell past the last motif. The pointer is owned by Motives and must not be kept
// across a deletion.
TVecMotive* TVecMotiveForm::CurrentMotive() const
{
    const int index = DrawGrid->Current();
    return index < int(Motives.size()) ? Motives[size_t(index)].get() : nullptr;
}

// Only adds rows; sbDeleteClick takes them away. With 4 columns and 5 rows, for example, 21 motifs
// exceed the 20 cells and the grid gets a sixth row.
void TVecMotiveForm::fitRows()
{
    int rows = DrawGrid->RowCount();
    while (MotiveGrid::ColCount * rows < int(Motives.size()))
        ++rows;
    DrawGrid->SetRowCount(rows);
    updateButtons();
}

// Gathers the selected objects of the current layer into one motif. A single object that cannot be
// part of a motif refuses the whole set: the loop stops, the unfinished motif is dropped on return
// and the list stays as it was.
void TVecMotiveForm::sbInsertClick()
{
    TMainImageForm* canvas = tool_.ActiveCanvas();
    if (!canvas)
        return;
    TVecList& list = canvas->VectorObjects();
    const int32_t layerKey = TVecDraw::LayerKeyOf(*canvas);
    auto motive = std::make_unique<TVecMotive>(0);
    int refused = 0;
    for (const auto& object : list) {
        if (!object->Selected || !object->IsOnLayer(layerKey))
            continue;
        if (object->MotifPath) {
            refused = CarrierInSelection;
            break;
        }
        if (object->Kind == VecPathText || object->PathOwner) {
            refused = TextInSelection;
            break;
        }
        motive->AddObject(*object);
        object->Selected = 0;
    }
    if (!refused && !motive->Objects.empty()) {
        // Rendered once all objects are in and before the motif enters the list, as motivePicture
        // only reads the thumbnail and makes none itself.
        motive->RenderThumbnail();
        Motives.push_back(std::move(motive));
        listChanged_ = true;
        fitRows();
        DrawGrid->update();
    }
    // Called whether or not the set was refused, since Selected may have been cleared on canvas
    // objects; the warning waits until the tool has been told.
    tool_.MotiveObjectsChanged();
    if (refused)
        warn(refused);
    updateButtons();
}

void TVecMotiveForm::sbDeleteClick()
{
    if (!CurrentMotive())
        return;
    DeleteMotive(DrawGrid->Current());
    listChanged_ = true;
    const int cols = MotiveGrid::ColCount;
    // Drops the last row once the others can hold the list. With 4 columns and 6 rows, for
    // example, 20 motifs are fewer than 4 * 5 + 1 = 21 and fit in 5 rows; MinRowCount is the
    // floor.
    if (int(Motives.size()) < cols * (DrawGrid->RowCount() - 1) + 1 && DrawGrid->RowCount() > MotiveGrid::MinRowCount)
        DrawGrid->SetRowCount(DrawGrid->RowCount() - 1);
    DrawGrid->update();
    DrawGridClick();
    updateButtons();
}

void TVecMotiveForm::Deleteall1Click()
{
    // Worked out before the deletion, since the list is empty afterwards; clearing an already
    // empty list does not count as a change.
    listChanged_ = listChanged_ || !Motives.empty();
    DeleteMotive(-1);
    DrawGrid->update();
    DrawGridClick();
    updateButtons();
}

void TVecMotiveForm::DrawGridClick()
{
    const TVecMotive* motive = CurrentMotive();
    // The 64-bit cast comes before the subtraction, so far apart edges do not overflow; edges 10
    // and 110 give 100, without an added pixel. An empty cell clears the text.
    StatusBar->setText(motive ? QStringLiteral("Size: %1px x %2px")
                                    .arg(int64_t(motive->MotifBox.right) - motive->MotifBox.left)
                                    .arg(int64_t(motive->MotifBox.bottom) - motive->MotifBox.top)
                              : QString());
}

// Without a canvas, or with MirrorOn unset, the motif passes, so a caller that needs a canvas must
// test for one itself. Any one of the three styles is enough to refuse.
bool TVecMotiveForm::refusedInMirror(const TVecMotive& motive) const
{
    const TMainImageForm* canvas = tool_.ActiveCanvas();
    if (!canvas || !canvas->VectorState.MirrorOn)
        return false;
    const TStyleFlags flags = TVecObjectEditor::GetSelectionStyleFlags(motive.Objects, false);
    return HasStyle(flags, MotifRichTextBit) || HasStyle(flags, MotifOnPathBit) || HasStyle(flags, MotifPatternBit);
}

void TVecMotiveForm::DrawGridDblClick()
{
    const TVecMotive* motive = CurrentMotive();
    if (!motive || refusedInMirror(*motive))
        return;
    tool_.ChooseMotive(*motive);
}

void TVecMotiveForm::DrawGridRightClick(const QPoint& globalPos)
{
    const TVecMotive* motive = CurrentMotive();
    DrawGridClick();
    delete1->setEnabled(motive != nullptr);
    Tocanvas1->setEnabled(motive && !refusedInMirror(*motive) && tool_.ActiveCanvas());
    Deleteall1->setEnabled(!Motives.empty());
    // popup returns at once, so the entries must be set before it; Tocanvas1Click repeats the
    // mirror test because the state may have changed by the time it is clicked.
    PopupMenu->popup(globalPos);
}

void TVecMotiveForm::Tocanvas1Click()
{
    const TVecMotive* motive = CurrentMotive();
    if (motive && !refusedInMirror(*motive))
        tool_.PlaceMotive(*motive);
}

QString TVecMotiveForm::askLibrary(bool save)
{
    QFileDialog dialog(this, save ? sbSave->toolTip() : sbLoad->toolTip(), Folder);
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setNameFilter(QStringLiteral("Vector Motive Library File (*.vml)"));
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // MainForm can supply its own way to run a modal dialog; without one the dialog runs by
    // itself. Cancelling and an empty choice both end in an empty string, on which the callers
    // stop.
    const int result = MainForm && MainForm->ExecModal ? MainForm->ExecModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return WithLibraryExtension(dialog.selectedFiles().first());
}

void TVecMotiveForm::sbSaveClick()
{
    if (Motives.empty())
        return;
    // The dialog leaves the question to us: the name may take the library
    // extension only after the dialog closed.
    const QString path = askLibrary(true);
    if (path.isEmpty() || !MayReplaceFile(path))
        return;
    // A save here does not clear listChanged_, which tells only of changes since the default
    // library was read.
    if (const TMessageCode code = SaveMotiveLibraryFile(path, Motives))
        ShowMessageCode(code, mbOK, path);
}

void TVecMotiveForm::sbLoadClick()
{
    const QString path = askLibrary(false);
    if (path.isEmpty())
        return;
    const size_t before = Motives.size();
    const TMessageCode code = LoadMotiveLibraryFile(path, Motives, 0);
    // Judged by the size of the list and not by the code, so motifs that a failed load may have
    // left in the list count as a change too.
    listChanged_ = listChanged_ || Motives.size() != before;
    fitRows();
    DrawGrid->update();
    if (code != NoError)
        ShowMessageCode(code, mbOK, path);
}
