/*
 * Builds and drives the window in which fabrics are loaded, given to grid groups and passed to the
 * simulation. Edits go into the TData3D that data() fetches from the tool, and the show methods
 * fill the controls from it again. While they do, loading_ keeps change handlers from writing
 * back. Pictures from the folder list and one-colour fabrics both end in storeFabric, which
 * refreshes whatever depends on the fabric list. FormShow has to match the controls to the data
 * before editing, and sbSimulationClick checks sizes and groups before it starts a run.
 */
#include "mapping3d/Fabric3D_F.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "files/SaveCommands.h"
#include "foundation/Configuration.h"
#include "foundation/EditConventions.h"
#include "foundation/ErrorLog.h"
#include "foundation/ProgramFont.h"
#include "foundation/WaitCursor.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "mapping3d/FabricSource.h"
#include "mapping3d/Mapping3DGlyphs.h"
#include "mapping3d/Menu3D_F.h"
#include "mapping3d/PatternListing.h"
#include "mapping3d/SimulationRun.h"
#include "platform/kit/KitColor.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

namespace {

const QString FabricLogSource = QStringLiteral("Fabric3D_F");
constexpr int TagW = 80;
constexpr int TagH = 100;
constexpr int MessageNoSuchFabric = 17;

// Texts of section "Fabric3D".
enum : int {
    // Two entries start a run of numbers: group captions are read as FtGroup1 + k, and the three
    // size modes as FtSizeRatio + 0 to 2, which is 27 to 29. The numbers that follow them must
    // stay free for that.
    FtSelected = 0,
    FtGroup = 1,
    FtGroup1 = 2,
    FtFabric = 10,
    FtRatio = 11,
    FtShadow = 12,
    FtAdd = 13,
    FtReplace = 14,
    FtSimulation = 15,
    FtStandard = 16,
    FtSelect = 17,
    FtNameColumn = 18,
    FtSizeColumn = 19,
    FtDateColumn = 20,
    FtLarge = 21,
    FtSmall = 22,
    FtReport = 23,
    FtEffect = 24,
    FtOneColor = 25,
    FtSizeRatio = 27,
    FtPoint = 30,
    FtDelete = 31,
    FtPattern = 32,
    FtModelSize = 33,
    FtNoModelSize = 34,
    FtBadModelSize = 35,
    FtBadFabricSize = 36,
    FtGroupCount = 37,
    FtNone = 38,
    FtCaption = 39,
};

// Each pair holds the text shown and the file pattern used for listing. The position counts too:
// the type icons are made in this order and picked by the filter's index.
const char* const FilterList[][2] = { { "Lumora Dezudez 256 Colors File (*.vaz)", "*.vaz" },
    { "Lumora Dezudez Full Colors File (*.tfc)", "*.tfc" }, { "Microsoft Windows Bitmap (*.bmp)", "*.bmp" },
    { "Macintosh PICT (*.pct)", "*.pct" }, { "PC Paintbrush File Format (*.pcx)", "*.pcx" },
    { "PNG (*.png)", "*.png" }, { "PSD (*.psd)", "*.psd" }, { "SUN Raster (*.ras)", "*.ras" },
    { "Targa Image File (*.tga)", "*.tga" }, { "TIFF uncomp (*.tif)", "*.tif" },
    { "Drawing Interchange File Format (*.dxf)", "*.dxf" }, { "JPEG (*.jpg)", "*.jpg" },
    { "Lumora Knit File (*.knt)", "*.knt" }, { "Lumora Weave File (*.wea)", "*.wea" } };

// The fabric's pixels are kept in HLS, so a BGR copy is made for the thumbnail and the fabric
// itself stays unchanged. A fabric without pixels gets the thumbnail made from a null picture.
QImage fabricThumbnail(const TFabricData& fabric)
{
    const VQBitmap* b = fabric.Bitmap.get();
    if (!b || !b->Bits)
        return PatternThumbnail(nullptr, 0, 0, 0);
    // Rows keep the bitmap's own byte length, so offsets are the same in source and copy. Only
    // Width pixels of a row are converted, and padding bytes stay zero.
    std::vector<uint8_t> rows(size_t(b->BytesPerLine) * size_t(b->Height));
    for (int32_t y = 0; y < b->Height; ++y)
        kit::ConvertColorSpace(b->Bits + size_t(y) * size_t(b->BytesPerLine), rows.data() + size_t(y) * b->BytesPerLine,
            b->Width, kit::ColorSpaceHls, kit::ColorSpaceBgr);
    return PatternThumbnail(rows.data(), b->BytesPerLine, b->Width, b->Height);
}

} // namespace

// The main window is the parent if it exists, otherwise the tool. As a Qt tool window it stays
// above that parent and is destroyed with it.
TFabric3DForm::TFabric3DForm(TMenu3DForm* tool) : QWidget(MainForm ? static_cast<QWidget*>(MainForm) : tool, Qt::Tool),
                                                   tool_(tool)
{
    setObjectName(QStringLiteral("Fabric3DForm"));
    // The texts have to be loaded before the pages are built, because the captions are read from
    // this table there.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("Fabric3D"));
    setWindowTitle(StringTable.GetString(FtCaption));
    ApplyProgramFont(this);
    auto* layout = new QVBoxLayout(this);
    auto* selectedCaption = new QLabel(StringTable.GetString(FtSelected), this);
    lvSelect = new QListWidget(this);
    lvSelect->setObjectName(QStringLiteral("lvSelect"));
    lvSelect->setViewMode(QListView::IconMode);
    lvSelect->setIconSize(QSize(TagW / 2, TagH / 2));
    lvSelect->setFixedHeight(TagH);
    connect(lvSelect, &QListWidget::itemClicked, this, [this] { lvSelectClick(); });
    connect(lvSelect, &QListWidget::itemDoubleClicked, this, [this] { lvSelectDblClick(); });
    // A list's mouse presses arrive at its viewport, not at the list widget. Without the filter
    // there, eventFilter would not see the right click on a fabric.
    lvSelect->viewport()->installEventFilter(this);
    layout->addWidget(selectedCaption);
    layout->addWidget(lvSelect);
    RzPageControl = new QTabWidget(this);
    RzPageControl->setObjectName(QStringLiteral("RzPageControl"));
    // The pages are made without a parent; addTab below hands them to the tab widget.
    auto* group = new QWidget;
    auto* pattern = new QWidget;
    buildGroupPage(group);
    buildPatternPage(pattern);
    RzPageControl->addTab(group, StringTable.GetString(FtGroup));
    RzPageControl->addTab(pattern, StringTable.GetString(FtPattern));
    connect(RzPageControl, &QTabWidget::currentChanged, this, [this] { RefreshPatternList(false); });
    layout->addWidget(RzPageControl);
    // The pictures lie where the designer last worked in the file manager.
    const QString start = SaveDialogStartFolder();
    // This has to come after both pages are built: it fills the folder and file lists and then
    // updates buttons on both pages. SetFolder ignores a folder that does not exist, hence the
    // fallback to the home folder.
    SetFolder(QDir(start).exists() ? start : QDir::homePath());
}

TFabric3DForm::~TFabric3DForm() = default;

// Lays out one row per group below a caption row. Columns 0 to 5 hold a group's own controls and
// column 6 its fabric size, and the common controls and the tie panel follow underneath.
void TFabric3DForm::buildGroupPage(QWidget* page)
{
    auto* grid = new QGridLayout(page);
    grid->setSpacing(2);
    grid->addWidget(new QLabel(StringTable.GetString(FtFabric), page), 0, 1);
    grid->addWidget(new QLabel(StringTable.GetString(FtRatio), page), 0, 2, 1, 2);
    grid->addWidget(new QLabel(StringTable.GetString(FtShadow), page), 0, 4);
    for (int k = 0; k < SlotCount; ++k) {
        const QString n = QString::number(k + 1);
        lbGroup[size_t(k)] = new QLabel(page);
        lbGroup[size_t(k)]->setObjectName(QStringLiteral("lbGroup") + n);
        cbFabric[size_t(k)] = new QComboBox(page);
        cbFabric[size_t(k)]->setObjectName(QStringLiteral("cbFabric") + n);
        // With "None" at index 0 the list index is the slot's FabricNo: A is 1 and stands for
        // Fabrics[0].
        cbFabric[size_t(k)]->addItem(StringTable.GetString(FtNone));
        for (char letter = 'A'; letter <= 'H'; ++letter)
            cbFabric[size_t(k)]->addItem(QString(QChar(letter)));
        // The slot number is captured by value, since the loop variable is gone when the signal
        // comes.
        connect(cbFabric[size_t(k)], &QComboBox::activated, this, [this, k] { ComboBoxChange(k); });
        auto edit = [&](const QString& name) {
            auto* e = new QLineEdit(page);
            e->setObjectName(name + n);
            e->setMaximumWidth(44);
            SelectTextOnClick(e);
            return e;
        };
        eRatioX[size_t(k)] = edit(QStringLiteral("eRatioX"));
        eRatioY[size_t(k)] = edit(QStringLiteral("eRatioY"));
        eSmRatio[size_t(k)] = edit(QStringLiteral("eSmRatio"));
        QLineEdit* rx = eRatioX[size_t(k)];
        QLineEdit* ry = eRatioY[size_t(k)];
        QLineEdit* sm = eSmRatio[size_t(k)];
        applyAsTyped(rx, [this, rx, k](bool finished) { RatioChange(rx, k, true, finished); });
        applyAsTyped(ry, [this, ry, k](bool finished) { RatioChange(ry, k, false, finished); });
        applyAsTyped(sm, [this, sm, k](bool finished) { ShadowChange(sm, k, finished); });
        seAve[size_t(k)] = new QSpinBox(page);
        seAve[size_t(k)]->setObjectName(QStringLiteral("seAve") + n);
        seAve[size_t(k)]->setRange(3, 11);
        seAve[size_t(k)]->setEnabled(false);
        // This signal also comes when ShowGroupValues sets a box, and AverageChange then returns
        // because loading_ is set.
        connect(seAve[size_t(k)], &QSpinBox::valueChanged, this, [this, k] { AverageChange(k); });
        int column = 0;
        for (QWidget* w : std::initializer_list<QWidget*> { lbGroup[size_t(k)], cbFabric[size_t(k)], rx, ry, sm,
                 seAve[size_t(k)] })
            grid->addWidget(w, k + 1, column++);
    }
    // Row 0 holds the captions and the groups take rows 1 to SlotCount, so this is the first free
    // row.
    int row = SlotCount + 1;
    cbEffect = new QCheckBox(StringTable.GetString(FtEffect), page);
    cbEffect->setObjectName(QStringLiteral("cbEffect"));
    connect(cbEffect, &QCheckBox::clicked, this, [this] { cbEffectClick(); });
    cbSize = new QComboBox(page);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    // The order of the items is the meaning of SizeMode: 0 ratio, 1 each size, 2 model size.
    for (int i = 0; i < 3; ++i)
        cbSize->addItem(StringTable.GetString(FtSizeRatio + i));
    connect(cbSize, &QComboBox::activated, this, [this] { cbSizeChange(); });
    grid->addWidget(cbEffect, row, 0, 1, 2);
    grid->addWidget(cbSize, row, 2, 1, 3);
    ++row;
    ImageEdit = new QLineEdit(page);
    ImageEdit->setObjectName(QStringLiteral("ImageEdit"));
    SelectTextOnClick(ImageEdit);
    lbModelSize = new QLabel(StringTable.GetString(FtModelSize), page);
    lbModelSize->setObjectName(QStringLiteral("lbModelSize"));
    grid->addWidget(lbModelSize, row, 0);
    grid->addWidget(ImageEdit, row, 1);
    applyAsTyped(ImageEdit, [this](bool finished) { ImageEditChange(ImageEdit, finished); });
    lbFabric = new QLabel(StringTable.GetString(FtFabric), page);
    lbFabric->setObjectName(QStringLiteral("lbFabric"));
    grid->addWidget(lbFabric, 0, 6);
    for (int k = 0; k < SlotCount; ++k) {
        QLineEdit* e = PatternEdit[size_t(k)] = new QLineEdit(page);
        e->setObjectName(k == 0 ? QStringLiteral("PatternEdit") : QStringLiteral("PatternEdit%1").arg(k + 1));
        e->setMaximumWidth(56);
        SelectTextOnClick(e);
        applyAsTyped(e, [this, e, k](bool finished) { PatternEditChange(e, k, finished); });
        grid->addWidget(e, k + 1, 6);
    }
    ++row;
    cbPoint = new QCheckBox(StringTable.GetString(FtPoint), page);
    cbPoint->setObjectName(QStringLiteral("cbPoint"));
    connect(cbPoint, &QCheckBox::clicked, this, [this] { cbPointClick(); });
    sbStandard = new QToolButton(page);
    sbStandard->setObjectName(QStringLiteral("sbStandard"));
    sbStandard->setText(StringTable.GetString(FtStandard));
    sbStandard->setCheckable(true);
    sbStandard->setChecked(true);
    sbSelect = new QToolButton(page);
    sbSelect->setObjectName(QStringLiteral("sbSelect"));
    sbSelect->setText(StringTable.GetString(FtSelect));
    sbSelect->setEnabled(false);  // until the canvas holds copies
    // A button group is exclusive by default, so checking one button releases the other.
    // CopiesCleared relies on this when it checks only the standard button.
    auto* modes = new QButtonGroup(page);
    sbSelect->setCheckable(true);
    modes->addButton(sbStandard);
    modes->addButton(sbSelect);
    for (QToolButton* b : { sbStandard, sbSelect }) {
        b->setToolTip(b->text());
        SetMapping3DGlyph(b);
    }
    sbSimulation = new QToolButton(page);
    sbSimulation->setObjectName(QStringLiteral("sbSimulation"));
    // Taking the focus finishes the value being typed before the run reads it.
    sbSimulation->setFocusPolicy(Qt::StrongFocus);
    sbSimulation->setText(StringTable.GetString(FtSimulation));
    connect(sbSimulation, &QToolButton::clicked, this, [this] { sbSimulationClick(); });
    lbGroupCount = new QLabel(page);
    lbGroupCount->setObjectName(QStringLiteral("lbGroupCount"));
    grid->addWidget(cbPoint, row, 0, 1, 2);
    grid->addWidget(sbStandard, row, 2);
    grid->addWidget(sbSelect, row, 3);
    grid->addWidget(sbSimulation, row, 4, 1, 2);
    grid->addWidget(lbGroupCount, row + 1, 0, 1, 4);
    grid->addWidget(buildTiePanel(page), row + 2, 0, 1, 7);
}

void TFabric3DForm::buildPatternPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    rzShellCombo = new QLineEdit(page);
    rzShellCombo->setObjectName(QStringLiteral("rzShellCombo"));
    // Only the Return key opens the typed folder. If it does not exist, SetFolder leaves the
    // current folder and the file list alone.
    connect(rzShellCombo, &QLineEdit::returnPressed, this, [this] { SetFolder(rzShellCombo->text()); });
    DirListBox = new QListWidget(page);
    DirListBox->setObjectName(QStringLiteral("DirListBox"));
    DirListBox->setMaximumHeight(90);
    // Items are names relative to the current folder. In /a/b the item ".." gives /a/b/.., which
    // SetFolder then stores as /a.
    connect(DirListBox, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { SetFolder(QDir(CurrentFolder).absoluteFilePath(item->text())); });
    FilterComboBox = new QComboBox(page);
    FilterComboBox->setObjectName(QStringLiteral("FilterComboBox"));
    for (const auto& entry : FilterList)
        FilterComboBox->addItem(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
    connect(FilterComboBox, &QComboBox::activated, this, [this] { RefreshPatternList(true); });
    lvView = new QListWidget(page);
    lvView->setObjectName(QStringLiteral("lvView"));
    lvView->setViewMode(QListView::IconMode);
    lvView->setIconSize(QSize(TagW, TagH));
    lvView->setResizeMode(QListView::Adjust);
    connect(lvView, &QListWidget::itemDoubleClicked, this, [this] { lvViewDblClick(); });
    lvReport = new QTreeWidget(page);
    lvReport->setObjectName(QStringLiteral("lvReport"));
    lvReport->setRootIsDecorated(false);
    lvReport->setIconSize(QSize(16, 16));
    lvReport->setHeaderLabels({ StringTable.GetString(FtNameColumn), StringTable.GetString(FtSizeColumn),
        StringTable.GetString(FtDateColumn) });
    for (const auto& [column, width] : { std::pair { 0, 100 }, std::pair { 1, 50 }, std::pair { 2, 120 } })
        lvReport->setColumnWidth(column, width);
    lvReport->hide();
    // One current file for both styles: the add and replace paths read lvView's.
    connect(lvReport, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // The same row number fits both lists because RefreshPatternList adds each file to both in
        // one step. When the report has no current item, the choice in lvView is cleared as well.
        lvView->setCurrentRow(item ? lvReport->indexOfTopLevelItem(item) : -1);
    });
    connect(lvReport, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The row is set first because lvViewDblClick takes the file from lvView, not from the
        // report.
        lvView->setCurrentRow(lvReport->indexOfTopLevelItem(item));
        lvViewDblClick();
    });
    // One icon per filter entry, in the same order. The list must be filled before the first
    // SetFolder, since each listed file takes its report icon from here.
    for (int entry = 0; entry < int(std::size(FilterList)); ++entry)
        STagList.push_back(PatternTypeIcon(entry));
    auto* buttons = new QHBoxLayout;
    // The button pointer is passed by reference, so that the new button ends up in the class
    // member.
    auto make = [&](QToolButton*& b, const char* name, int hint, bool checkable) {
        b = new QToolButton(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(StringTable.GetString(hint));
        b->setToolTip(StringTable.GetString(hint));
        b->setCheckable(checkable);
        SetMapping3DGlyph(b);
        buttons->addWidget(b);
    };
    make(sbLarge, "sbLarge", FtLarge, true);
    make(sbSmall, "sbSmall", FtSmall, true);
    make(sbReport, "sbReport", FtReport, true);
    make(sbAdd, "sbAdd", FtAdd, true);
    make(sbReplace, "sbReplace", FtReplace, true);
    make(sbDelete, "sbDelete", FtDelete, true);
    // It belongs to neither button group, so it can be on together with add or replace, which is
    // the combination MakeOneColorPattern asks for.
    make(sbOneColorPattern, "sbOneColorPattern", FtOneColor, true);
    // Two groups: the view style and the add / replace / delete mode are
    // chosen apart (buttons of one parent made auto-exclusive would be one).
    auto* styles = new QButtonGroup(page);
    auto* modes = new QButtonGroup(page);
    int tag = 0;
    for (QToolButton* b : { sbLarge, sbSmall, sbReport }) {
        styles->addButton(b);
        // The capture takes the value before the increment, so the three buttons get 0, 1 and 2,
        // the positions sbReportClick uses.
        connect(b, &QToolButton::clicked, this, [this, tag = tag++] { sbReportClick(tag); });
    }
    for (QToolButton* b : { sbAdd, sbReplace, sbDelete })
        modes->addButton(b);
    sbLarge->setChecked(true);
    sbAdd->setChecked(true);
    // A one-colour fabric can only be added or replaced, so entering delete mode switches that
    // choice off.
    connect(sbDelete, &QToolButton::clicked, this, [this] { sbOneColorPattern->setChecked(false); });
    ProgressBar = new QProgressBar(page);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    layout->addWidget(rzShellCombo);
    layout->addWidget(DirListBox);
    layout->addWidget(FilterComboBox);
    layout->addWidget(lvView);
    layout->addWidget(lvReport);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar);
}

// The result is null without a tool and may be null with one, so callers test it before use.
TData3D* TFabric3DForm::data() const { return tool_ ? tool_->Data() : nullptr; }

void TFabric3DForm::markModified()
{
    if (TMainImageForm* c = tool_ ? tool_->Canvas() : nullptr)
        c->SetModified(true);
}

// Links an edit to its handler in two stages: apply(false) on each change the user types,
// apply(true) on Return or when the focus leaves. Text set by code does not raise textEdited, so
// filling an edit does not count as typing.
void TFabric3DForm::applyAsTyped(QLineEdit* edit, const std::function<void(bool finished)>& apply)
{
    connect(edit, &QLineEdit::textEdited, this, [apply] { apply(false); });
    connect(edit, &QLineEdit::editingFinished, this, [apply] { apply(true); });
    connect(edit, &QLineEdit::returnPressed, this, [] { TMenu3DForm::KeysToCanvas(); });
}

// Writes the log entry before the message box opens, so the entry exists while the user is still
// reading. The line number is the caller's.
void TFabric3DForm::reportFailure(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, FabricLogSource, QString::fromLatin1(method), line);
    ShowMessageCode(code, mbOK);
}

// ---- group page -----------------------------------------------------------------------

int32_t TFabric3DForm::RatioOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Accepts 1 to 1000 percent. "250" gives 250, while "0", "1200", letters and an empty text all
    // give 100.
    return ok && v > 0 && v <= 1000 ? v : 100;
}

int32_t TFabric3DForm::ShadowOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // Accepts 1 to 160 percent and gives 80 for the rest: "160" stays 160, "161" becomes 80.
    return ok && v > 0 && v <= 160 ? v : 80;
}

// Fills the group rows from the slots, or from a default TFabricSlot when there is no data. It
// leaves loading_ false whatever it was before, so a caller that still needs it set has to set it
// again.
void TFabric3DForm::ShowGroupValues()
{
    TData3D* d = data();
    loading_ = true;
    for (int k = 0; k < SlotCount; ++k) {
        lbGroup[size_t(k)]->setText(StringTable.GetString(FtGroup1 + k));
        const TFabricSlot slot = d ? d->Slots[size_t(k)] : TFabricSlot();
        // The shadow is stored as a fraction and shown in percent. Rounding matters: 0.29 * 100
        // comes out just below 29 and would be cut to 28.
        eSmRatio[size_t(k)]->setText(QString::number(int(std::lround(slot.SmoothRatio * 100))));
        eRatioX[size_t(k)]->setText(QString::number(slot.RatioX));
        eRatioY[size_t(k)]->setText(QString::number(slot.RatioY));
        // Clamping keeps a stored number outside the list from selecting no entry at all.
        cbFabric[size_t(k)]->setCurrentIndex(std::clamp(slot.FabricNo, 0, MaxFabrics));
        // The top bit is removed before the value is fitted to the spin box, so a stored 0 is
        // shown as 3.
        seAve[size_t(k)]->setValue(std::clamp(int(slot.Average & 0x7F), 3, 11));
    }
    loading_ = false;
}

void TFabric3DForm::FormShow()
{
    TData3D* d = data();
    if (!d)
        return;
    loading_ = true;
    cbSize->setCurrentIndex(std::clamp(d->SizeMode, 0, 2));
    // The flag in slot 0 speaks for all groups; the other slots are not asked.
    cbEffect->setChecked(!(d->Slots[0].Average & AverageEffectOff));
    for (QSpinBox* s : seAve)
        s->setEnabled(cbEffect->isChecked());
    seAveTie->setEnabled(cbEffect->isChecked());
    loading_ = false;
    // Setting the combo box by code does not raise activated, so the handler is called by hand to
    // show the edits that belong to this mode.
    cbSizeChange();
    // Fitting points need grids and are not placed on copies. The page
    // opens with the fitting-point mode off.
    cbPoint->setEnabled(d->GridCount >= 1 && d->CopyCount == 0);
    HideFittingPoint();
    showFittingFlag();
    // The fabric list is rebuilt before updateButtons runs at the end, though the buttons depend
    // on the data and the file names, not on this list.
    rebuildSelectList();
    int groups = 0;
    for (int k = 0; k < SlotCount; ++k) {
        const bool exists = d->SlotGrids[size_t(k)].Count > 0;
        groups += exists;
        // A palette colour, not a style sheet: a style sheet would set the
        // label in the application's font instead of the window's.
        QPalette colours = lbGroup[size_t(k)]->palette();
        // Blue marks a group that has at least one grid, grey an empty one; the count of blue ones
        // goes into the label below.
        colours.setColor(QPalette::WindowText, exists ? QColor(Qt::blue) : QColor(Qt::gray));
        lbGroup[size_t(k)]->setPalette(colours);
    }
    lbGroupCount->setText(StringTable.GetString(FtGroupCount).arg(groups));
    ShowGroupValues();
    updateButtons();
}

void TFabric3DForm::updateButtons()
{
    TData3D* d = data();
    const int fabrics = d ? int(d->Fabrics.size()) : 0;
    // Replace, delete and simulation need at least one grid and one fabric. Adding needs free room
    // and a file in the current folder list instead.
    const bool usable = d && d->GridCount >= 1 && fabrics > 0;
    sbReplace->setEnabled(usable);
    sbDelete->setEnabled(usable);
    sbSimulation->setEnabled(usable);
    sbAdd->setEnabled(fabrics < MaxFabrics && !FileNames.isEmpty());
    // The handlers ask whether a mode is checked, not whether its button is enabled. When replace
    // and delete become unusable, the mode therefore has to go back to add.
    if (!sbReplace->isEnabled() && !sbAdd->isChecked())
        sbAdd->setChecked(true);
}

// Clearing the list also drops its current row, so a method that needs the chosen fabric has to
// read the row before it calls this.
void TFabric3DForm::rebuildSelectList()
{
    lvSelect->clear();
    if (TData3D* d = data())
        for (const TFabricData& fabric : d->Fabrics)
            lvSelect->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(fabricThumbnail(fabric))), QString()));
    UpdateFabricCaptions();
}

void TFabric3DForm::UpdateFabricCaptions()
{
    TData3D* d = data();
    // The letter comes from the position, so index 1 reads like "B : 640 x 480" in pixels. The
    // loop ends at the shorter of the two lists, in case they differ for a moment.
    for (int n = 0; n < lvSelect->count() && d && n < int(d->Fabrics.size()); ++n)
        lvSelect->item(n)->setText(QStringLiteral("%1 : %2 x %3")
                                       .arg(QChar('A' + n))
                                       .arg(SizeText(d->Fabrics[size_t(n)].Width))
                                       .arg(SizeText(d->Fabrics[size_t(n)].Height)));
    // The size edits use the same unit as the captions, so they are renewed together.
    showSizeEdits();
}

// The model and fabric size edits show the stored pixels in the canvas unit.
void TFabric3DForm::showSizeEdits(const QLineEdit* typing)
{
    TData3D* d = data();
    if (!d)
        return;
    const bool was = loading_;
    loading_ = true;
    // The edit being typed in is left out, since setting its text would replace the unfinished
    // input and move the cursor.
    if (ImageEdit != typing)
        ImageEdit->setText(SizeText(d->ModelSize));
    for (int k = 0; k < SlotCount; ++k)
        if (PatternEdit[size_t(k)] != typing)
            PatternEdit[size_t(k)]->setText(SizeText(d->PatternSizes[size_t(k)]));
    loading_ = was;
}

// Slot -1 is the tie row. In tie mode the fabric goes to every checked group
// with the tie row's ratios and shadow.
void TFabric3DForm::ComboBoxChange(int slot)
{
    TData3D* d = data();
    if (!d || loading_)
        return;
    QComboBox* list = slot < 0 ? cbFabricTie : cbFabric[size_t(slot)];
    // Index 0 means no fabric, and index n stands for Fabrics[n - 1].
    const int n = list->currentIndex();
    // The list offers letters that may have no fabric yet. With two fabrics, C is index 3, which
    // is greater than 2 and is refused.
    if (n > int(d->Fabrics.size())) {
        // It asks nothing (OK alone): an information, not a "Confirm" box.
        TMessageRequest request;
        request.Kind = mtInformation;
        request.Text = MessageStrings.GetString(MessageNoSuchFabric);
        request.Buttons = mbOK;
        RunMessageDialog(request);
        list->setCurrentIndex(0);
        markModified();
        return;
    }
    // Outside tie mode each group takes its ratios and shadow from its own row, so what stands in
    // the edits is stored with the fabric.
    for (int s : EditedSlots(slot)) {
        if (TieMode())
            setSlotFabric(s, n, eRatioXTie, eRatioYTie, eSmRatioTie);
        else
            setSlotFabric(s, n, eRatioX[size_t(s)], eRatioY[size_t(s)], eSmRatio[size_t(s)]);
    }
    if (!TieMode())
        ShowGroupValues();
    // The fitting-point view may be showing the fabric that was just exchanged, so it is told
    // after the slots are final.
    groupFabricsChanged();
    markModified();
}

void TFabric3DForm::setSlotFabric(int slot, int n, QLineEdit* ratioX, QLineEdit* ratioY, QLineEdit* shadow)
{
    TData3D* d = data();
    // The fabric number is stored first. If that is refused, or the choice is "None", the slot's
    // ratios and shadow stay as they were.
    if (!d->SetSlotFabric(slot, n) || n == 0)
        return;
    TFabricSlot& s = d->Slots[size_t(slot)];
    // In the two size modes the ratio edits are hidden, so their text is not used: both ratios
    // become 100 and the shadow is kept.
    if (d->SizeMode != 0) {
        s.RatioX = s.RatioY = 100;
    } else {
        s.RatioX = RatioOf(ratioX->text());
        s.RatioY = RatioOf(ratioY->text());
        s.SmoothRatio = ShadowOf(shadow->text()) / 100.0;
    }
}

// An out-of-range value is stored as the default; the edit shows that once
// it is finished, not while the designer is still typing.
void TFabric3DForm::RatioChange(QLineEdit* edit, int slot, bool x, bool finished)
{
    TData3D* d = data();
    if (!d || loading_)
        return;
    const int32_t v = RatioOf(edit->text());
    if (finished)
        edit->setText(QString::number(v));
    // The design is marked as modified only if at least one slot really gets another value.
    // Leaving an edit without a change thus has no effect on it.
    bool changed = false;
    for (int s : EditedSlots(slot)) {
        // The reference selects the X or Y ratio, so one method serves both columns.
        int32_t& ratio = x ? d->Slots[size_t(s)].RatioX : d->Slots[size_t(s)].RatioY;
        changed = changed || ratio != v;
        ratio = v;
    }
    if (changed)
        markModified();
}

void TFabric3DForm::ShadowChange(QLineEdit* edit, int slot, bool finished)
{
    TData3D* d = data();
    if (!d || loading_)
        return;
    // The percent value is stored as a fraction: 80 becomes 0.8. Text that ShadowOf does not
    // accept is stored as 80 percent, and the edit shows this only when finished is true.
    const int32_t v = ShadowOf(edit->text());
    if (finished)
        edit->setText(QString::number(v));
    bool changed = false;
    for (int s : EditedSlots(slot)) {
        double& shadow = d->Slots[size_t(s)].SmoothRatio;
        changed = changed || shadow != v * 0.01;
        shadow = v * 0.01;
    }
    if (changed)
        markModified();
}

void TFabric3DForm::AverageChange(int slot)
{
    TData3D* d = data();
    // While the effect is off, slot 0 holds the off flag in Average. Storing a plain number there
    // would turn the effect on again, so changes are ignored until cbEffectClick clears the flag.
    if (!d || loading_ || (d->Slots[0].Average & AverageEffectOff))
        return;
    const int v = (slot < 0 ? seAveTie : seAve[size_t(slot)])->value();
    bool changed = false;
    for (int s : EditedSlots(slot)) {
        changed = changed || d->Slots[size_t(s)].Average != v;
        d->Slots[size_t(s)].Average = uint8_t(v);
    }
    if (changed)
        markModified();
}

// Switching off touches slot 0 only and leaves the other slots' values alone. Switching on copies
// the spin boxes into all slots, and this also removes the flag from slot 0.
void TFabric3DForm::cbEffectClick()
{
    TData3D* d = data();
    if (!d)
        return;
    const bool on = cbEffect->isChecked();
    for (QSpinBox* s : seAve)
        s->setEnabled(on);
    seAveTie->setEnabled(on);
    markModified();
    if (!on) {
        // The flag is stored together with a 3, the lowest value of the spin boxes. The box of the
        // first group keeps its number until ShowGroupValues fills it again.
        d->Slots[0].Average = AverageEffectOff | 3;
        return;
    }
    for (int k = 0; k < SlotCount; ++k)
        d->Slots[size_t(k)].Average = uint8_t(seAve[size_t(k)]->value());
}

// "Ratio" shows the ratio columns; "Each Size" the model size and the eight
// fabric sizes; "Model Size" the model size alone.
void TFabric3DForm::cbSizeChange()
{
    // The list index is used directly as the SizeMode that is stored below.
    const int mode = cbSize->currentIndex();
    for (int k = 0; k < SlotCount; ++k) {
        eRatioX[size_t(k)]->setVisible(mode == 0);
        eRatioY[size_t(k)]->setVisible(mode == 0);
        PatternEdit[size_t(k)]->setVisible(mode == 1);
    }
    lbFabric->setVisible(mode == 1);
    lbModelSize->setVisible(mode != 0);
    ImageEdit->setVisible(mode != 0);
    showSizeEdits();
    TData3D* d = data();
    // FormShow also comes through here, usually with the mode already equal, so opening the window
    // does not mark the design as modified for that reason.
    if (d && d->SizeMode != mode) {
        d->SizeMode = mode;
        if (!loading_)
            markModified();
    }
    // The tie row has its own ratio and size panels, which must follow the mode. In tie mode this
    // also puts its edits back to their defaults.
    ArrangeTiePanel();
}

void TFabric3DForm::ImageEditChange(QLineEdit* edit, bool finished)
{
    TData3D* d = data();
    if (!d || loading_)
        return;
    // There is one model size for the whole design, so the tie row and the normal edit write the
    // same value and no slots are involved.
    const int32_t v = SizePixels(edit->text());
    if (d->ModelSize != v) {
        d->ModelSize = v;
        markModified();
    }
    // Until the edit is finished its text is left as typed. Then it is rewritten in full form:
    // with inches at 150 dpi, "2" is stored as 300 pixels and shown as "2.00".
    if (finished) {
        const bool was = loading_;
        loading_ = true;
        edit->setText(SizeText(v));
        loading_ = was;
        if (!TieMode())
            showSizeEdits();
    }
}

// Slot -1 is the tie row. Groups whose size was still 0 when the typing
// began take the typed size with the edited ones.
void TFabric3DForm::PatternEditChange(QLineEdit* edit, int slot, bool finished)
{
    TData3D* d = data();
    if (!d || loading_)
        return;
    const int32_t v = SizePixels(edit->text());
    const std::vector<int> edited = EditedSlots(slot);
    // The groups that follow are noted once, at the first change in an edit, because after it
    // their size is no longer 0. Typing "12" in pixels first stores 1 in them, and the second key
    // must still reach them to store 12. A group that already had 50 keeps it.
    if (sizeTyped_ != edit) {
        sizeTyped_ = edit;
        sizeFollowers_.clear();
        for (int s = 0; s < SlotCount; ++s)
            if (d->PatternSizes[size_t(s)] == 0 && std::find(edited.begin(), edited.end(), s) == edited.end())
                sizeFollowers_.push_back(s);
    }
    bool changed = false;
    auto set = [&](int s) {
        changed = changed || d->PatternSizes[size_t(s)] != v;
        d->PatternSizes[size_t(s)] = v;
    };
    for (int s : edited)
        set(s);
    for (int s : sizeFollowers_)
        set(s);
    // Forgetting the edit here makes the next typing collect its followers anew, even in the same
    // edit.
    if (finished) {
        sizeTyped_ = nullptr;
        sizeFollowers_.clear();
    }
    if (changed)
        markModified();
    // The other rows show the size they have just taken over, while the edit still in use is
    // skipped. In tie mode the rows are refreshed when the mode ends.
    if (!TieMode())
        showSizeEdits(finished ? nullptr : edit);
}

void TFabric3DForm::sbSimulationClick()
{
    TData3D* d = data();
    if (!d || !tool_)
        return;
    // The select mode works on a copy picked on the canvas, and a CopyIndex below 1 means that
    // none has been picked.
    if (sbSelect->isChecked() && tool_->CopyIndex < 1) {
        ShowPlainInformation(QStringLiteral("Click middle button to SelectPattern"));
        return;
    }
    // Only the view and the overlay go away. ShowFittingPoints keeps its value, and the run below
    // reads it to decide whether the placed points are used.
    HideFittingPoint();
    if (d->SizeMode == 1 || d->SizeMode == 2) {
        // The first missing size gives the message and -1 means that none is missing. Mode 1 also
        // needs a size in every slot, including groups without a grid; mode 2 needs only the two
        // model values.
        int message = -1;
        if (d->ImageSize < 1)
            message = FtNoModelSize;
        else if (d->ModelSize < 1)
            message = FtBadModelSize;
        else if (d->SizeMode == 1 && std::any_of(d->PatternSizes.begin(), d->PatternSizes.end(), [](int32_t v) {
                     return v < 1;
                 }))
            message = FtBadFabricSize;
        if (message >= 0) {
            ProgressBar->setValue(0);
            tool_->sbMCopy->setEnabled(true);
            ShowPlainInformation(StringTable.GetString(message));
            return;
        }
    }
    // Without a fabric on a group that holds a grid a run would map nothing.
    if (!tool_->SlotsTakePart()) {
        WriteErrorLog(ErrNothingToSimulate, FabricLogSource, QStringLiteral("TFabric3DForm::sbSimulationClick"),
            __LINE__);
        ShowMessageCode(ErrNothingToSimulate, mbOK);
        return;
    }
    // The mask is made only after the checks have passed, so a refused run leaves the canvas
    // without a new one.
    ensureCanvasMask();
    // It is true only after a run over copies with fitting points. A plain run gets the setting as
    // an argument and leaves this false.
    CopyFittingUsed = false;
    if (sbStandard->isChecked()) {
        // The standard mode takes the plain run while there are no copies, and the copy run with 0
        // once there are. The select mode passes -1 to the same copy run.
        if (d->CopyCount < 1) {
            tool_->t_3d_simulation(d->ShowFittingPoints != 0);
        } else {
            tool_->t_3d_copy_simulation(0);
            CopyFittingUsed = d->ShowFittingPoints != 0;
        }
    } else if (sbSelect->isChecked()) {
        tool_->t_3d_copy_simulation(-1);
        CopyFittingUsed = d->ShowFittingPoints != 0;
    }
    ProgressBar->setValue(0);
    tool_->sbMCopy->setEnabled(true);
}

// Replacing takes two steps: a click on a fabric here arms it, then a picture or colour is chosen.
// A click in another mode disarms it.
void TFabric3DForm::lvSelectClick() { ReplaceArmed = sbReplace->isChecked(); }

void TFabric3DForm::lvSelectDblClick()
{
    TData3D* d = data();
    const int n = lvSelect->currentRow();
    // In replace mode a double click only arms the fabric, just as a single click does. Deleting
    // needs the delete mode and a row that has a fabric.
    if (sbReplace->isChecked()) {
        ReplaceArmed = true;
        return;
    }
    if (!d || !sbDelete->isChecked() || n < 0 || n >= int(d->Fabrics.size()))
        return;
    d->DeleteFabric(n);
    ReplaceArmed = false;
    // The captions are made from positions, so after B is deleted the former C is listed as B. The
    // group lists are therefore filled again as well.
    rebuildSelectList();
    ShowGroupValues();
    groupFabricsChanged();
    updateButtons();
    markModified();
}

// ---- pattern page -------------------------------------------------------------------

void TFabric3DForm::SetFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    // The absolute form has any ".." resolved and does not depend on the program's working folder,
    // so later joins with file names stay valid.
    CurrentFolder = dir.absolutePath();
    rzShellCombo->setText(CurrentFolder);
    DirListBox->clear();
    // The listing below leaves out "." and "..", so the way up is added by hand as the first item.
    DirListBox->addItem(QStringLiteral(".."));
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        DirListBox->addItem(sub);
    RefreshPatternList(true);
}

// Reads the folder again only when force is true. A change of page passes false, which keeps the
// list, the chosen file and an armed replacement.
void TFabric3DForm::RefreshPatternList(bool force)
{
    if (!force)
        return;
    TWaitCursor wait;
    // After a change of folder or filter the fabric to be replaced has to be clicked again.
    ReplaceArmed = false;
    // The two views, the thumbnails and the names share one index per file, so they are emptied
    // and filled together.
    lvView->clear();
    lvReport->clear();
    LTagList.clear();
    FileNames.clear();
    const std::vector<TPatternFile> files = ListPatternFiles(
        CurrentFolder, FilterComboBox->currentData().toString(), [this](int percent) { ProgressBar->setValue(percent); });
    for (const TPatternFile& file : files) {
        FileNames << file.Name;
        // The thumbnail must be in the list before itemIcon is asked for this index, or the large
        // view would get an empty icon.
        LTagList.push_back(QIcon(QPixmap::fromImage(file.Tag)));
        const int index = int(LTagList.size()) - 1;
        lvView->addItem(new QListWidgetItem(itemIcon(index), file.Name));
        auto* row = new QTreeWidgetItem(
            QStringList { file.Name, PatternSizeText(file.Size), PatternDateText(file.ModifiedSeconds) });
        row->setIcon(0, STagList[size_t(FilterComboBox->currentIndex())]);
        lvReport->addTopLevelItem(row);
    }
    ProgressBar->setValue(0);
    // Whether adding is possible depends on FileNames, so the buttons are renewed after each
    // listing.
    updateButtons();
}

// The large view shows each file's own thumbnail, the other styles the icon of the chosen file
// type. An index outside its list gives an empty icon.
QIcon TFabric3DForm::itemIcon(int index) const
{
    if (sbLarge->isChecked())
        return index >= 0 && index < int(LTagList.size()) ? LTagList[size_t(index)] : QIcon();
    const int entry = FilterComboBox->currentIndex();
    return entry >= 0 && entry < int(STagList.size()) ? STagList[size_t(entry)] : QIcon();
}

void TFabric3DForm::sbReportClick(int tag)
{
    QToolButton* const styles[] = { sbLarge, sbSmall, sbReport };
    if (tag < 0 || tag > 2)
        return;
    // Checking the button by code does not raise clicked, so this does not call itself again.
    styles[tag]->setChecked(true);
    showViewStyle();
    updateButtons();
}

// Two widgets share the three styles: lvView serves large and small, and lvReport replaces it for
// the report. The hidden lvView keeps its current row, because adding and replacing read the file
// from there.
void TFabric3DForm::showViewStyle()
{
    const bool large = sbLarge->isChecked(), report = sbReport->isChecked();
    lvView->setViewMode(large ? QListView::IconMode : QListView::ListMode);
    lvView->setIconSize(large ? QSize(TagW, TagH) : QSize(16, 16));
    for (int i = 0; i < lvView->count(); ++i)
        lvView->item(i)->setIcon(itemIcon(i));
    lvView->setVisible(!report);
    lvReport->setVisible(report);
    // Carries the choice over to the report. In the other direction the report's
    // currentItemChanged handler keeps lvView up to date.
    if (report && lvView->currentRow() >= 0)
        lvReport->setCurrentItem(lvReport->topLevelItem(lvView->currentRow()));
}

// Takes over the fabric and puts it in the place of the chosen one or at the end. False means that
// there is no data, no valid row to replace or no room; the list is then unchanged. Its two
// callers check mode and room beforehand, since what is not an armed replacement is stored as an
// addition.
bool TFabric3DForm::storeFabric(TFabricData fabric)
{
    TData3D* d = data();
    if (!d)
        return false;
    // The row is read now because rebuildSelectList below clears the list and with it the choice.
    const int focused = lvSelect->currentRow();
    if (sbReplace->isChecked() && ReplaceArmed) {
        if (focused < 0 || focused >= int(d->Fabrics.size()))
            return false;
        d->Fabrics[size_t(focused)] = std::move(fabric);
        // The fabric at this position is a different one now, so the slots are resolved again
        // before the rows and the pattern view show them.
        for (int s = 0; s < SlotCount; ++s)
            d->ResolveSlot(s);
    } else {
        if (int(d->Fabrics.size()) >= MaxFabrics)
            return false;
        d->Fabrics.push_back(std::move(fabric));
    }
    rebuildSelectList();
    ShowGroupValues();
    groupFabricsChanged();
    updateButtons();
    markModified();
    return true;
}

void TFabric3DForm::lvViewDblClick()
{
    TData3D* d = data();
    QListWidgetItem* item = lvView->currentItem();
    const bool room = d && int(d->Fabrics.size()) < MaxFabrics;
    // The mode and the room are checked before the file is opened, so a double click that could
    // not store anything does not load a picture.
    if (!item || !((sbAdd->isChecked() && room) || (sbReplace->isChecked() && ReplaceArmed)))
        return;
    TWaitCursor wait;
    const char* method = "TFabric3DForm::lvViewDblClick";
    TUnionBitmap picture;
    picture.PageFileOnDemand = true;
    const TMessageCode code = LoadFabricPicture(QDir(CurrentFolder).filePath(item->text()), picture);
    // A code other than zero is a failure. It is reported and the fabric list stays as it was.
    if (code) {
        reportFailure(code, method, __LINE__);
        return;
    }
    ProgressBar->setValue(30);
    TFabricData fabric;
    if (const TMessageCode made = MakeFabricFromImage(picture, fabric)) {
        reportFailure(made, method, __LINE__);
        return;
    }
    ProgressBar->setValue(60);
    // A design file's palette was read into a palette of its own, so the
    // canvas palette, with the designer's edits, stays as it is.
    if (!storeFabric(std::move(fabric)))
        reportFailure(ErrNoMemory, method, __LINE__);
    else
        ProgressBar->setValue(100);
    ProgressBar->setValue(0);
}

// Does nothing unless the one-colour button is on, and then follows the same add or replace rule
// as a double click on a file.
void TFabric3DForm::MakeOneColorPattern(uint32_t colour)
{
    TData3D* d = data();
    if (!d || !sbOneColorPattern->isChecked())
        return;
    const bool room = int(d->Fabrics.size()) < MaxFabrics;
    if (!((sbAdd->isChecked() && room) || (sbReplace->isChecked() && ReplaceArmed)))
        return;
    TWaitCursor wait;
    TFabricData fabric;
    // The fabric is moved into storeFabric only if it could be made; otherwise the second call is
    // skipped and the failure is reported.
    if (!MakeOneColorFabric(colour, fabric) || !storeFabric(std::move(fabric)))
        reportFailure(ErrNoMemory, "TFabric3DForm::MakeOneColorPattern", __LINE__);
}
