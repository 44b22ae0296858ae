/*
 * Turns an 8-bit design into a grey pattern, or shades a 24-bit image with a pattern picked from a
 * list, in one window whose panel follows the canvas depth. InitForm rebuilds the table window and
 * refills the list from the INI file, and CloseTool writes both list and settings back before
 * clearing them. List entries arrive through AddFile, from the table window, the library or the
 * settings, and the scroll bar's value is the index of the entry that Run uses. Both Run and
 * Rearrange record an undo step before touching pixels and withdraw it on failure; runCanvas_,
 * runStep_ and Applied let later Runs recognise their own step.
 */
#include "palette/APMenu_F.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "files/AptFile.h"
#include "files/FileType.h"
#include "files/LibraryData.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "files/SearchFile.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/StatusProgress.h"
#include "foundation/WaitCursor.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/DocumentHost.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/APTable_F.h"
#include "palette/AfterProcessing.h"
#include "palette/PaletteArrange.h"
#include "palette/PaletteCanvas.h"
#include "palette/PaletteForm.h"
#include "palette/PaletteGlyphs.h"
#include "palette/ShadePattern.h"
#include "platform/IniFile.h"
#include "viewer/LibraryForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

// Set at the end of the constructor and cleared by the destructor, so it is null whenever no form
// exists.
TAPMenuForm* APMenuForm = nullptr;

namespace {

// Items of the "APMenu" section.
constexpr int APTxtRearrange = 0, APTxtRepro = 1, APTxtConcen = 2, APTxtDeleteAll = 3;
// Items of the "Common" section.
constexpr int APCmnDelete = 22, APCmnRun = 26, APCmnFile = 36;
// Item of the "Message" section: the design has too many colours to rearrange.
constexpr int APMsgTooManyColours = 69;
constexpr int APKeyEnter = 13;
// The panel heights double as window heights: InitForm resizes the form to the one panel it shows.
constexpr int APFormWidth = 204, APPanel1Height = 31, APPanel2Height = 166;

// Names both the section of the string table and the section of the INI file that holds the slider
// values and the file count.
const QString APSection = QStringLiteral("APMenu");

// Returns the widget it was given, with its own type, so creation, naming and placing fit in one
// assignment.
template <class T> T* apNamed(T* widget, const char* name, QRect geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

QToolButton* apButton(QWidget* parent, const char* name, TPaletteGlyph face, QRect geometry)
{
    auto* b = apNamed(new QToolButton(parent), name, geometry);
    b->setIcon(PaletteGlyph(face));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

// An 80 x 100 thumbnail of a library item, in grey.
bool libraryThumbnail(const QString& path, QImage& out)
{
    // The result can be null, and an item without allocated pixels or with a zero size is refused
    // as well. The caller's image is assigned only at the very end, so a failure leaves it
    // untouched.
    std::unique_ptr<TSarvikBitmap> item = TLibraryForm::LoadItemThumbnail(path);
    if (!item || !item->KitHandle.allocated || item->Width <= 0 || item->Height <= 0)
        return false;
    QImage grey(TagWidth, TagHeight, QImage::Format_RGB888);
    const bool eight = item->BitsPerPixel == 8;
    RGBQUAD colours[256] {};
    if (eight)
        item->GetPalette(0, 256, colours);
    for (int y = 0; y < TagHeight; ++y) {
        // Nearest-neighbour sampling: the target row is scaled to a source row by integer
        // division. As y stays below TagHeight, the result stays below the item's height; with a
        // height of 250 and 100 target rows, row 99 reads source row 247.
        const uint8_t* row = item->KitHandle.row(y * item->Height / TagHeight);
        uint8_t* out8 = grey.scanLine(y);
        for (int x = 0; x < TagWidth; ++x) {
            const int sx = x * item->Width / TagWidth;
            int sum = 0;
            if (eight) {
                const RGBQUAD& c = colours[row[sx]];
                sum = c.red + c.green + c.blue;
            } else {
                // Every depth other than 8 bits is read as three bytes per pixel. Only the sum is
                // used, so the order of the channels does not matter.
                sum = row[3 * sx] + row[3 * sx + 1] + row[3 * sx + 2];
            }
            // Grey is the plain mean of the three channels, written to all three bytes: 200, 100
            // and 0 give 100. The sum is at most 765, so the mean fits a byte.
            std::fill_n(out8 + 3 * x, 3, uint8_t(sum / 3));
        }
    }
    out = grey;
    return true;
}

} // namespace

QString TAPMenuForm::SettingsFile()
{
    return UserDezudezFile(QStringLiteral("APMenu.ini"));
}

// setTexts needs both the loaded strings and the finished controls, so it comes after LoadStrings
// and buildControls.
TAPMenuForm::TAPMenuForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("APMenuForm"));
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("APMenuForm"));
    Strings.LoadStrings(BinFolder, LanguageName, APSection);
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    resize(APFormWidth, APPanel2Height);
    APMenuForm = this;
}

TAPMenuForm::~TAPMenuForm()
{
    // The hook bound in InitForm captures this form, so it must be gone before the form is.
    if (LibraryForm)
        LibraryForm->UnbindItemHook();
    // The table window is a child of the main window, so Qt does not delete it along with this
    // form, and its OnTableChosen callback captures this. If it has already been destroyed, the
    // QPointer is null and the delete does nothing.
    delete TableForm.data();
    // The global is cleared only while it still names this form; a form created later keeps its
    // own registration.
    if (APMenuForm == this)
        APMenuForm = nullptr;
}

// Panel1 and Panel2 sit at the same origin and overlap; InitForm decides which one is visible.
void TAPMenuForm::buildControls()
{
    Panel1 = apNamed(new QFrame(this), "Panel1", QRect(0, 0, APFormWidth, APPanel1Height));
    rzbitbtnRearrange = apNamed(new QPushButton(QStringLiteral("Rearrange"), Panel1), "rzbitbtnRearrange",
        QRect(4, 4, 96, 23));
    rzbitbtnFile = apNamed(new QPushButton(QStringLiteral("File"), Panel1), "rzbitbtnFile", QRect(104, 4, 96, 23));

    Panel2 = apNamed(new QFrame(this), "Panel2", QRect(0, 0, APFormWidth, APPanel2Height));
    lblfilename = apNamed(new QLabel(Panel2), "lblfilename", QRect(4, 4, 100, 16));
    lblfilename->setAlignment(Qt::AlignCenter);
    lblfilename->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    fileimg = apNamed(new QLabel(Panel2), "fileimg", QRect(14, 22, 80, 100));
    ScrollBar1 = apNamed(new QScrollBar(Qt::Vertical, Panel2), "ScrollBar1", QRect(96, 22, 14, 100));
    ScrollBar1->setRange(0, 0);
    sbDeleteAll = apButton(Panel2, "sbDeleteAll", TPaletteGlyph::ClearList, QRect(114, 4, 26, 22));
    sbDelete = apButton(Panel2, "sbDelete", TPaletteGlyph::DeleteEntry, QRect(142, 4, 26, 22));
    sbFile = apButton(Panel2, "sbFile", TPaletteGlyph::File, QRect(170, 4, 26, 22));
    lbRepro = apNamed(new QLabel(QStringLiteral("Reproportion"), Panel2), "lbRepro", QRect(114, 30, 88, 14));
    ReproScroll = apNamed(new QSlider(Qt::Horizontal, Panel2), "ReproScroll", QRect(114, 46, 88, 18));
    // Slider and spin box of a pair must keep the same range. Each copies its value to the other,
    // and a narrower range on one side would clamp the value and send it back changed.
    ReproScroll->setRange(0, 300);
    txtRepro = apNamed(new QSpinBox(Panel2), "txtRepro", QRect(114, 66, 88, 20));
    txtRepro->setRange(0, 300);
    lbConcen = apNamed(new QLabel(QStringLiteral("Concentration"), Panel2), "lbConcen", QRect(114, 88, 88, 14));
    DensityScroll = apNamed(new QSlider(Qt::Horizontal, Panel2), "DensityScroll", QRect(114, 104, 88, 18));
    DensityScroll->setRange(0, 100);
    txtDensity = apNamed(new QSpinBox(Panel2), "txtDensity", QRect(114, 124, 88, 20));
    txtDensity->setRange(0, 100);
    rzbitbtnRun = apNamed(new QPushButton(QStringLiteral("Run"), Panel2), "rzbitbtnRun", QRect(4, 138, 100, 24));
    // The starting values are set before the signals are connected, so no handler runs while the
    // form is being built.
    ReproScroll->setValue(100);
    txtRepro->setValue(100);
    DensityScroll->setValue(50);
    txtDensity->setValue(50);

    connect(rzbitbtnRearrange, &QPushButton::clicked, this, &TAPMenuForm::rzbitbtnRearrangeClick);
    connect(rzbitbtnFile, &QPushButton::clicked, this, &TAPMenuForm::rzbitbtnFileClick);
    connect(sbFile, &QToolButton::clicked, this, &TAPMenuForm::sbFileClick);
    connect(sbDeleteAll, &QToolButton::clicked, this, &TAPMenuForm::sbDeleteAllClick);
    connect(sbDelete, &QToolButton::clicked, this, &TAPMenuForm::sbDeleteClick);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TAPMenuForm::ScrollBar1Change);
    connect(ReproScroll, &QSlider::valueChanged, this, &TAPMenuForm::ReproScrollChange);
    connect(DensityScroll, &QSlider::valueChanged, this, &TAPMenuForm::DensityScrollChange);
    connect(txtRepro, &QSpinBox::valueChanged, this, &TAPMenuForm::txtReproChange);
    connect(txtDensity, &QSpinBox::valueChanged, this, &TAPMenuForm::txtDensityChange);
    connect(rzbitbtnRun, &QPushButton::clicked, this, &TAPMenuForm::rzbitbtnRunClick);
    txtRepro->installEventFilter(this);
    txtDensity->installEventFilter(this);
}

void TAPMenuForm::setTexts()
{
    // Replaces a caption only when the table has a text for it; otherwise the English caption
    // given in buildControls stays. The tool tips below are set without that check and can end up
    // empty.
    auto own = [this](int i, QWidget* w, auto set) {
        if (!Strings.GetString(i).isEmpty())
            set(w, Strings.GetString(i));
    };
    own(APTxtRearrange, rzbitbtnRearrange, [](QWidget* w, const QString& t) { static_cast<QPushButton*>(w)->setText(t); });
    own(APTxtRepro, lbRepro, [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); });
    own(APTxtConcen, lbConcen, [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); });
    sbDeleteAll->setToolTip(Strings.GetString(APTxtDeleteAll));
    sbDelete->setToolTip(CommonStrings.GetString(APCmnDelete));
    sbFile->setToolTip(CommonStrings.GetString(APCmnFile));
    if (!CommonStrings.GetString(APCmnFile).isEmpty())
        rzbitbtnFile->setText(CommonStrings.GetString(APCmnFile));
    if (!CommonStrings.GetString(APCmnRun).isEmpty())
        rzbitbtnRun->setText(CommonStrings.GetString(APCmnRun));
}

bool TAPMenuForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == txtRepro || watched == txtDensity) && event->type() == QEvent::MouseButtonRelease) {
        auto* spin = static_cast<QSpinBox*>(watched);
        // The selection waits for the event loop, so it comes after the spin box's own handling of
        // the release, which could otherwise undo it. With the spin box as context, the call is
        // dropped if the box is destroyed first.
        QTimer::singleShot(0, spin, [spin] { spin->selectAll(); });
    }
    // The event is passed on in every case; the filter consumes nothing itself.
    return QWidget::eventFilter(watched, event);
}

void TAPMenuForm::closeEvent(QCloseEvent* event)
{
    // The window never closes itself: the event is refused and the request handed to whoever
    // opened the tool. The request runs from the event loop, after this handler has returned, and
    // through a copy of the callback, so replacing OnCloseRequest meanwhile does not affect it.
    event->ignore();
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}

// ---- tool protocol ----------------------------------------------------------------

void TAPMenuForm::InitForm()
{
    fileimg->clear();
    // Any depth other than 8 bits gets the list panel, but Run itself still insists on 24 bits.
    if (CanvasBitsPerPixel() == 8) {
        Panel2->hide();
        Panel1->show();
        Panel1->raise();
        resize(APFormWidth, APPanel1Height);
    } else {
        Panel1->hide();
        Panel2->move(0, 0);
        Panel2->show();
        Panel2->raise();
        resize(APFormWidth, APPanel2Height);
    }
    // A fresh table window is made each time the tool opens; deleting through the QPointer is
    // harmless when there is none yet.
    delete TableForm.data();
    TableForm = new TAPTableForm(MainForm);
    TableForm->OnTableChosen = [this](const QString& path) { AddFile(path); };
    TableForm->InitTable();
    TableForm->hide();
    // The list is emptied before clearShown, which enables the buttons according to Files, and
    // before LoadSettings, which appends to it.
    Files.clear();
    clearShown();
    LoadSettings();
    // The library window is made here when it was not asked for yet, so an
    // item double-clicked in it later reaches this tool.
    if (!LibraryForm && MainForm)
        new TLibraryForm(MainForm);
    if (LibraryForm)
        LibraryForm->BindItemHook([this] { LibraryItemChosen(); });
}

void TAPMenuForm::CloseTool()
{
    // Must come first: it stores the paths in Files, which are cleared below.
    SaveSettings();
    if (TableForm) {
        TableForm->FreeOnClose = true;
        delete TableForm.data();
    }
    Pattern.reset();
    Files.clear();
    RefreshImageAndPalette();
    hide();
}

void TAPMenuForm::MainImageKeyDown(int key)
{
    // Enter acts as Run on a 24-bit canvas only; other keys and depths are ignored.
    if (key == APKeyEnter && CanvasBitsPerPixel() == 24)
        rzbitbtnRunClick();
}

void TAPMenuForm::LibraryItemChosen()
{
    if (LibraryForm)
        AddFile(LibraryForm->ChosenPath);
}

// ---- the list -----------------------------------------------------------------------

bool TAPMenuForm::AddFile(const QString& path)
{
    ListEntry entry { path, QImage() };
    // A table brings its thumbnail in its own tag, and any other file is read as a library item.
    // Each failure returns before the list or the scroll bar changes, so every entry in Files has
    // had its thumbnail read.
    if (GetFileTypeFromExt(FileExtension(path)) == ftApt) {
        QFile file(path);
        TFileInfor info;
        if (!file.open(QIODevice::ReadOnly) || LoadFromSarvikTag(file, info, ftApt) != NoError || !info.Thumbnail)
            return false;
        entry.Thumbnail = *info.Thumbnail;
    } else if (!LibraryForm || !libraryThumbnail(path, entry.Thumbnail)) {
        return false;
    }
    Files.push_back(std::move(entry));
    const int max = int(Files.size()) - 1;
    // Signals are held back so that changing range and value does not show entries on the way. The
    // explicit call below then shows the new entry, which is also needed for the first one: range
    // and value stay 0, so the scroll bar would report no change.
    const QSignalBlocker block(ScrollBar1);
    ScrollBar1->setRange(0, max);
    ScrollBar1->setValue(max);
    ScrollBar1Change();
    return true;
}

void TAPMenuForm::showEntry(int index)
{
    // An index outside the list leaves the name and picture as they are.
    if (index < 0 || index >= int(Files.size()))
        return;
    lblfilename->setText(QFileInfo(Files[size_t(index)].Path).fileName());
    fileimg->setPixmap(QPixmap::fromImage(Files[size_t(index)].Thumbnail));
}

void TAPMenuForm::clearShown()
{
    lblfilename->clear();
    fileimg->clear();
    enableListButtons();
}

// The list's buttons and Run act on entries: without one they are off.
void TAPMenuForm::enableListButtons()
{
    for (QWidget* w : { static_cast<QWidget*>(sbDelete), static_cast<QWidget*>(sbDeleteAll),
             static_cast<QWidget*>(rzbitbtnRun) })
        w->setEnabled(!Files.empty());
}

void TAPMenuForm::ScrollBar1Change()
{
    // With an empty list the value 0 names no entry, and clearShown has already dealt with the
    // display and buttons.
    if (Files.empty())
        return;
    showEntry(ScrollBar1->value());
    enableListButtons();
}

void TAPMenuForm::sbDeleteClick()
{
    if (Files.empty())
        return;
    const int at = std::clamp(ScrollBar1->value(), 0, int(Files.size()) - 1);
    Files.erase(Files.begin() + at);
    const QSignalBlocker block(ScrollBar1);
    // Still the maximum from before the erase, that is, the old entry count minus one.
    const int max = ScrollBar1->maximum();
    if (max > 0) {
        // The entry that moves up takes the deleted one's place, unless the last one was deleted.
        // Of three entries (maximum 2), deleting index 2 selects 1, while deleting index 0 keeps
        // 0, now the former second entry; both leave the range 0 to 1.
        const int position = at == max ? at - 1 : at;
        ScrollBar1->setRange(0, max - 1);
        ScrollBar1->setValue(position);
    } else {
        ScrollBar1->setRange(0, 0);
        ScrollBar1->setValue(0);
    }
    // Shown explicitly because signals are blocked, and because the index can stay the same while
    // the entry behind it changes.
    if (Files.empty())
        clearShown();
    else
        showEntry(ScrollBar1->value());
    enableListButtons();
}

void TAPMenuForm::sbDeleteAllClick()
{
    Files.clear();
    const QSignalBlocker block(ScrollBar1);
    ScrollBar1->setRange(0, 0);
    ScrollBar1->setValue(0);
    clearShown();
}

void TAPMenuForm::rzbitbtnFileClick()
{
    if (!TableForm)
        return;
    // The table is initialised again each time it is shown, not only when the tool opens.
    TableForm->InitTable();
    TableForm->show();
    TableForm->raise();
    TableForm->activateWindow();
}

void TAPMenuForm::sbFileClick()
{
    rzbitbtnFileClick();
}

void TAPMenuForm::ReproScrollChange()
{
    // The four change handlers mirror slider and spin box both ways. This ends by itself because
    // Qt emits valueChanged only when the value really changes: the second setValue finds the
    // value already equal.
    txtRepro->setValue(ReproScroll->value());
}

void TAPMenuForm::DensityScrollChange()
{
    txtDensity->setValue(DensityScroll->value());
}

void TAPMenuForm::txtReproChange()
{
    ReproScroll->setValue(txtRepro->value());
}

void TAPMenuForm::txtDensityChange()
{
    DensityScroll->setValue(txtDensity->value());
}

// ---- settings -----------------------------------------------------------------------

void TAPMenuForm::LoadSettings()
{
    platform::TIniFile ini(SettingsFile());
    ReproScroll->setValue(ini.ReadInteger(APSection, QStringLiteral("ReproScrollValue"), 100));
    DensityScroll->setValue(ini.ReadInteger(APSection, QStringLiteral("DensityScrollValue"), 50));
    // The controls are already linked, so the spin box values, read last, win over the slider
    // values. A stored slider value of 80 with a spin box value of 120 leaves both at 120.
    txtRepro->setValue(ini.ReadInteger(APSection, QStringLiteral("txtReproValue"), 100));
    txtDensity->setValue(ini.ReadInteger(APSection, QStringLiteral("txtDensityValue"), 50));
    const int count = ini.ReadInteger(APSection, QStringLiteral("FileCount"), 0);
    // Each path sits in a section named by its index, from "0" up. A path AddFile refuses is
    // skipped, so the list can be shorter than the stored count; the number read is capped at
    // 10000.
    for (int i = 0; i < count && i < 10000; ++i)
        AddFile(ini.ReadString(QString::number(i), QStringLiteral("Path"), QStringLiteral("C:\\")));
}

void TAPMenuForm::SaveSettings()
{
    platform::TIniFile ini(SettingsFile());
    ini.WriteInteger(APSection, QStringLiteral("ReproScrollValue"), ReproScroll->value());
    ini.WriteInteger(APSection, QStringLiteral("DensityScrollValue"), DensityScroll->value());
    ini.WriteInteger(APSection, QStringLiteral("txtReproValue"), txtRepro->value());
    ini.WriteInteger(APSection, QStringLiteral("txtDensityValue"), txtDensity->value());
    // Loading reads only this many numbered sections, so higher ones left from a longer list are
    // ignored.
    ini.WriteInteger(APSection, QStringLiteral("FileCount"), int(Files.size()));
    for (size_t i = 0; i < Files.size(); ++i)
        ini.WriteString(QString::number(i), QStringLiteral("Path"), Files[i].Path);
    ini.UpdateFile();
}

// ---- run ----------------------------------------------------------------------------

bool TAPMenuForm::ownStepIsNewest() const
{
    // The stored canvas pointer is only compared until it proves equal to the active canvas, so it
    // is not followed after another canvas becomes active. A runStep_ of 0 means no step is held.
    TMainImageForm* canvas = ActiveCanvas();
    if (!canvas || canvas != runCanvas_ || !canvas->Undo || runStep_ == 0)
        return false;
    const TUndo& history = *canvas->Undo;
    // The history must stand at its last entry, and that entry must carry the serial kept by Run.
    // Position alone would not do, since another step could occupy the same index.
    return !history.Entries.empty() && history.Current == history.Count() - 1
        && history.Entries.back()->Serial == runStep_;
}

void TAPMenuForm::dropOwnStep()
{
    // Nothing is undone if another step has become newer. When the undo reports failure, the entry
    // is dropped from the history instead.
    if (ownStepIsNewest() && !runCanvas_->Undo->Undo(true))
        runCanvas_->Undo->DropNewest();
    // The marks are cleared either way, so the next Run records a new step.
    runStep_ = 0;
    runCanvas_ = nullptr;
    Applied = 0;
}

// Common exit for a failed Run. The line number comes from the caller, so the log points to the
// failing step and not to this method.
void TAPMenuForm::failRun(TMessageCode code, bool recorded, bool logged, int line)
{
    Pattern.reset();
    // Only a step recorded by the failing call is withdrawn. When a repeated Run fails, the step
    // of the earlier Run stays in the history.
    if (recorded)
        dropOwnStep();
    if (logged)
        WriteErrorLog(code, QStringLiteral("APMenu_F"), QStringLiteral("TAPMenuForm::rzbitbtnRunClick"), line);
    RefreshImageViews();
    ShowMessageCode(code, mbOK);
}

void TAPMenuForm::rzbitbtnRunClick()
{
    if (Files.empty())
        return;
    TMainImageForm* canvas = ActiveCanvas();
    TUnionBitmap* image = CanvasImage();
    if (!canvas || !image || image->BitsPerPixel != 24 || !canvas->Undo)
        return;
    TWaitCursor wait;
    const VQWorkArea* workArea = canvas->WorkArea.get();
    bool recorded = false;
    // A repeated Run whose step is still the newest reuses it: running at density 50 and then 80
    // leaves one step in the history, not two.
    if (!Applied || !ownStepIsNewest()) {
        TileRect rect { 0, 0, image->Width, image->Height };
        // With a mask, only its bounding box is recorded, otherwise the whole image. Right and
        // bottom are start plus size: a left of 10 and a width of 30 give 10 to 40.
        if (workArea && workArea->Mask)
            rect = TileRect { workArea->Bounds.left(), workArea->Bounds.top(),
                workArea->Bounds.left() + workArea->Bounds.width(), workArea->Bounds.top() + workArea->Bounds.height() };
        if (!canvas->SaveUndo(hkImage, rect) || canvas->Undo->Entries.empty()) {
            failRun(ErrNoMemory, false, true, __LINE__);
            return;
        }
        // Canvas and serial are kept together, as ownStepIsNewest needs both to recognise the
        // step.
        runCanvas_ = canvas;
        runStep_ = canvas->Undo->Entries.back()->Serial;
        Applied = 1;
        recorded = true;
    }
    const int at = std::clamp(ScrollBar1->value(), 0, int(Files.size()) - 1);
    // Starts at the default level and goes into both the loading and the shading call, so the two
    // work with the same variable.
    int neutral = AptNeutralLevel;
    const TileRect area = ShadeArea(*image, workArea);
    Pattern = std::make_unique<TSarvikBitmap>();
    if (const TMessageCode code = LoadShadePattern(Files[size_t(at)].Path, ReproScroll->value(), area.width(),
            area.height(), *Pattern, neutral)) {
        // Of the loading errors, only lack of memory is written to the log; the others are just
        // shown to the user.
        failRun(code, recorded, code == ErrNoMemory, __LINE__);
        return;
    }
    // Whatever code the shading returns, a failure is reported and logged as lack of memory.
    if (ShadeWithPattern(*image, workArea, *Pattern, DensityScroll->value(), neutral, StatusProgress) != NoError) {
        failRun(ErrNoMemory, recorded, true, __LINE__);
        return;
    }
    RefreshImageAndPalette();
}

// ---- rearrange ----------------------------------------------------------------------

void TAPMenuForm::rzbitbtnRearrangeClick()
{
    TMainImageForm* canvas = ActiveCanvas();
    TUnionBitmap* image = CanvasImage();
    TPalette* palette = CanvasPalette();
    if (!canvas || !image || !palette || image->BitsPerPixel != 8)
        return;
    // Checked before anything is recorded or changed, so a refusal leaves the image, palette and
    // history alone.
    if (palette->GetUseColor() > RearrangeLastEntry) {
        TMessageRequest request;
        request.PlainBox = true;
        request.Text = MessageStrings.GetString(APMsgTooManyColours);
        RunMessageDialog(request);
        return;
    }
    TWaitCursor wait;
    // The step is recorded before the use colour widens to the grey levels,
    // so that undo gives back the palette's own count of used entries.
    const ILayeredImage* layers = canvas->DocumentLayers();
    // A document with more than one layer is recorded under a history kind of its own.
    const THistoryKind kind = layers && layers->LayerCount() > 1 ? hkRearrange : hkAll;
    if (!canvas->Undo || !canvas->SaveUndo(kind, TileRect { 0, 0, image->Width, image->Height })) {
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    // Used by both failures below. If the undo fails, the entry is at least taken out of the
    // history; the views are refreshed in either case.
    const auto withdrawStep = [canvas] {
        if (!canvas->Undo->Undo(true))
            canvas->Undo->DropNewest();
        RefreshImageAndPalette();
    };
    palette->SetUseColor(RearrangeLastEntry);
    // A false result withdraws the step without a message, unlike the memory failure below.
    if (!PaletteArrangeByUsage(false)) {
        withdrawStep();
        return;
    }
    // The map is built from the palette as just arranged and must be taken before
    // RearrangeGreyPalette changes it. It has one entry for each value an 8-bit pixel can hold.
    const std::array<uint8_t, 256> map = RearrangeMap(*palette);
    if (RearrangePixels(*image, canvas->WorkArea.get(), map) != NoError) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("APMenu_F"), QStringLiteral("TAPMenuForm::OldConvertGrayScale"),
            __LINE__);
        withdrawStep();
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    // The palette turns grey only after the pixels have been remapped, so pixel values and palette
    // entries change as a pair. The layers and views are updated after that, from the final
    // palette.
    RearrangeGreyPalette(*palette);
    CanvasApplyPaletteToLayers();
    RefreshImageAndPalette();
    if (PaletteForm)
        PaletteForm->SetPalette(palette);
}
