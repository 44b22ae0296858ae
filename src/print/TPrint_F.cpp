/*
 * Builds the print dialog and keeps its controls, page count and preview in step. The constructor
 * leaves the header list empty; FillHeaderList fills it and sets HeaderKind, which decides what is
 * enabled. Nearly every change of a setting ends in UpdatePageCount, which works out PagesAcross
 * and PagesDown from printer, zoom, repeats and legend, adjusts the page and placement controls,
 * and then calls refreshPreview. Handlers that set another control block its signals where a loop
 * would follow. On closing, done may refuse; otherwise it stores the settings.
 */
#include "print/TPrint_F.h"

#include "colour_controls/CommonDialogs.h"
#include "colour_controls/CommonPrint_F.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "print/PreviewImage.h"
#include "print/PrintGlyphs.h"
#include "print/PrintImages.h"
#include "print/PrintPreview.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Key for the PDF path: the field is created with it and done stores the path under it, so both
// must use the same text.
const QString DesignPdfTask = QStringLiteral("Printing");

// Items of the "TPrint" texts.
enum TPrintText {
    // The values are the item numbers given to StringTable.GetString, so they have to match the
    // order of the texts.
    tpCaption = 0, tpImage = 1, tpImageColorChip = 2, tpOnlyUsedColor = 3, tpMosaic = 4, tpMethod = 5,
    tpPrinter = 6, tpNotAvailable = 7, tpSetup = 8, tpCopies = 9, tpRepeat = 10, tpDrop = 11, tpAcross = 12,
    tpDown = 13, tpZoom = 14, tpFit = 15, tpGrid = 16, tpPreview = 17, tpRGB = 18, tpImageState = 19,
    tpChipState = 20, tpChipZoom = 21, tpMosaicCells = 22, tpPosition = 23, tpCurrentPage = 24, tpAllParts = 25,
    tpPage = 26, tpPdfFile = 27, tpChoose = 28, tpNoPreview = 29, tpOK = 30, tpCancel = 31,
};
// Items of "Common".
constexpr int CommonNormal = 43;
constexpr int CommonHalfDropHorizontal = 74;
constexpr int CommonHalfDropVertical = 73;

// Sets the object name and hands the same pointer back, so a control can be created, named and
// stored in one statement.
template <class T> T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QSpinBox* spin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = named(new QSpinBox(parent), name);
    // The range comes first: a new QSpinBox ends at 99, so a start value of 100 set earlier would
    // be cut to 99.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

QString statusIni() { return UserDezudezFile(QStringLiteral("status.ini")); }

} // namespace

TTPrintForm::TTPrintForm(QWidget* owner, TMainImageForm* window) : QDialog(owner), window_(window)
{
    setObjectName(QStringLiteral("TPrintForm"));
    // The texts must be loaded before buildControls, which reads them for its labels.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("TPrint"));
    // Both branches of ButtonSetupClick run their dialog through this function, so replacing it
    // changes how either one is run.
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
    buildControls();
    ApplyProgramFont(this);
    setWindowTitle(StringTable.GetString(tpCaption));
    setPrinterLabel();
    for (int i = 1; i <= 3; ++i)
        cbMethod->addItem(StringTable.GetString(tpMethod) + QStringLiteral(" - ") + QString::number(i));
    // The order matters: the index is used as the repeat kind, here and in the preview. 0 has no
    // drop, 1 drops by half the width, 2 by half the height.
    ComboBoxRepeat->addItem(CommonStrings.GetString(CommonNormal));
    ComboBoxRepeat->addItem(CommonStrings.GetString(CommonHalfDropHorizontal));
    ComboBoxRepeat->addItem(CommonStrings.GetString(CommonHalfDropVertical));
    const platform::TIniFile status(statusIni());
    // A stored number outside the three methods is pulled into range, so 7 selects the last one.
    // The items must already be in the list.
    cbMethod->setCurrentIndex(std::clamp(status.ReadInteger(QStringLiteral("Printer"), QStringLiteral("Method"), 0), 0, 2));
    ComboBoxRepeat->setCurrentIndex(0);
    RepeatPanel->setVisible(true);
    RepeatPanel->setEnabled(true);
    cbFitSize->setEnabled(true);
    MosaicPanel->setVisible(false);
    MosaicPanel->setEnabled(false);
    if (window_)
        window_->PrintFlag = false;
    DropLabel->setEnabled(false);
    EditRepeat->setEnabled(false);

    // The activated and clicked signals come from the user only. Code that sets these boxes itself
    // has to call the handler too, as FillHeaderList and previewOff do.
    connect(ComboBoxHeader, &QComboBox::activated, this, [this] { ComboBoxHeaderChange(); });
    connect(GridCheck, &QCheckBox::clicked, this, [this] { GridCheckClick(); });
    connect(ComboBoxRepeat, &QComboBox::activated, this, [this] { ComboBoxRepeatCloseUp(); });
    connect(CheckRGB, &QCheckBox::clicked, this, [this](bool on) {
        if (window_)
            window_->PrintFlag = on;
    });
    connect(ButtonSetup, &QPushButton::clicked, this, [this] { ButtonSetupClick(); });
    connect(PdfFileEdit, &QLineEdit::textChanged, this, [this] { setPrinterLabel(); });
    for (QSpinBox* s : { SpinEditRepeatX, SpinEditRepeatY, EditZoom, EditRepeat })
        connect(s, &QSpinBox::valueChanged, this, [this] { UpdatePageCount(); });
    connect(cbFitSize, &QCheckBox::clicked, this, [this] { UpdatePageCount(); });
    // The test against the track bar stops a change that it already shows from being counted a
    // second time.
    connect(NumEdColorZoom, &QSpinBox::valueChanged, this, [this](int value) {
        if (value >= 10 && value != tbColorZoom->value())
            ColorZoomChange();
    });
    // The track bar counts once it comes to rest: at the release of a drag,
    // or at once for a key or a click beside the handle.
    connect(tbColorZoom, &QSlider::valueChanged, this, [this] {
        if (!tbColorZoom->isSliderDown())
            tbColorZoomRelease();
    });
    // During a drag the values are passed over by the handler above, so the release is what brings
    // the final one in.
    connect(tbColorZoom, &QSlider::sliderReleased, this, [this] { tbColorZoomRelease(); });
    for (int i = 0; i < 9; ++i)
        connect(radios(i), &QRadioButton::clicked, this, [this] { PRPositionClick(); });
    connect(View, &QCheckBox::clicked, this, [this] { ViewClick(); });
    connect(Allparts, &QToolButton::clicked, this, [this] { AllpartsClick(); });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this] { UpDown1Change(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TTPrintForm::~TTPrintForm() = default;

// Creates the controls and lays them out; Qt's parent links own them. It runs before the
// connections are made, so the start values set here call no handlers. Several members are used
// without a null test later, so they must all be created here.
void TTPrintForm::buildControls()
{
    auto* main = new QHBoxLayout(this);
    auto* settings = new QVBoxLayout;
    main->addLayout(settings);
    auto t = [this](int item) { return StringTable.GetString(item); };

    auto* top = new QGridLayout;
    settings->addLayout(top);
    ComboBoxHeader = named(new QComboBox(this), "ComboBoxHeader");
    top->addWidget(ComboBoxHeader, 0, 0, 1, 2);
    OkLabel = named(new QLabel(this), "OkLabel");
    top->addWidget(OkLabel, 1, 0, 1, 2);
    top->addWidget(new QLabel(t(tpCopies), this), 2, 0);
    SpinEditPage = spin(this, "SpinEditPage", 1, 100, 1);
    top->addWidget(SpinEditPage, 2, 1);
    cbMethod = named(new QComboBox(this), "cbMethod");
    top->addWidget(cbMethod, 3, 0, 1, 2);
    lbPrinter = named(new QLabel(this), "lbPrinter");
    top->addWidget(lbPrinter, 4, 0);
    ButtonSetup = named(new QPushButton(t(tpSetup), this), "ButtonSetup");
    top->addWidget(ButtonSetup, 4, 1);
    PdfFileEdit = NewPdfFileEdit(this, DesignPdfTask);
    top->addWidget(PdfFileEdit, 5, 0, 1, 2);
    CheckRGB = named(new QCheckBox(t(tpRGB), this), "CheckRGB");
    // Off until ComboBoxHeaderChange meets a header with a colour legend or colour list, kinds 1
    // and 2.
    CheckRGB->setEnabled(false);
    top->addWidget(CheckRGB, 6, 0, 1, 2);

    RepeatPanel = named(new QGroupBox(t(tpRepeat), this), "RepeatPanel");
    auto* repeat = new QGridLayout(RepeatPanel);
    ComboBoxRepeat = named(new QComboBox(RepeatPanel), "ComboBoxRepeat");
    repeat->addWidget(ComboBoxRepeat, 0, 0, 1, 2);
    DropLabel = named(new QLabel(t(tpDrop), RepeatPanel), "DropLabel");
    repeat->addWidget(DropLabel, 1, 0);
    EditRepeat = spin(RepeatPanel, "EditRepeat", 0, 1000000, 0);
    repeat->addWidget(EditRepeat, 1, 1);
    repeat->addWidget(new QLabel(t(tpAcross), RepeatPanel), 2, 0);
    SpinEditRepeatX = spin(RepeatPanel, "SpinEditRepeatX", 1, 9999, 1);
    repeat->addWidget(SpinEditRepeatX, 2, 1);
    repeat->addWidget(new QLabel(t(tpDown), RepeatPanel), 3, 0);
    SpinEditRepeatY = spin(RepeatPanel, "SpinEditRepeatY", 1, 9999, 1);
    repeat->addWidget(SpinEditRepeatY, 3, 1);
    repeat->addWidget(new QLabel(t(tpZoom), RepeatPanel), 4, 0);
    EditZoom = spin(RepeatPanel, "EditZoom", 10, 500, 100);
    repeat->addWidget(EditZoom, 4, 1);
    settings->addWidget(RepeatPanel);

    cbFitSize = named(new QCheckBox(t(tpFit), this), "cbFitSize");
    GridCheck = named(new QCheckBox(t(tpGrid), this), "GridCheck");
    View = named(new QCheckBox(t(tpPreview), this), "View");
    settings->addWidget(cbFitSize);
    settings->addWidget(GridCheck);
    settings->addWidget(View);

    PanelColorZoom = named(new QWidget(this), "PanelColorZoom");
    auto* chip = new QHBoxLayout(PanelColorZoom);
    chip->addWidget(new QLabel(t(tpChipZoom), PanelColorZoom));
    NumEdColorZoom = spin(PanelColorZoom, "NumEdColorZoom", 10, 200, 100);
    tbColorZoom = named(new QSlider(Qt::Horizontal, PanelColorZoom), "tbColorZoom");
    // The same range as the number box, so either can copy the other's value without its being
    // cut.
    tbColorZoom->setRange(10, 200);
    tbColorZoom->setValue(100);
    chip->addWidget(NumEdColorZoom);
    chip->addWidget(tbColorZoom);
    PanelColorZoom->setVisible(false);
    settings->addWidget(PanelColorZoom);

    MosaicPanel = named(new QGroupBox(t(tpMosaicCells), this), "MosaicPanel");
    auto* mosaic = new QGridLayout(MosaicPanel);
    MosaicXEdit = spin(MosaicPanel, "MosaicXEdit", 1, 99999, 1);
    MosaicYEdit = spin(MosaicPanel, "MosaicYEdit", 1, 99999, 1);
    MosaicYEdit->setProperty("Tag", 1);
    MaxLabel = named(new QLabel(MosaicPanel), "MaxLabel");
    mosaic->addWidget(MosaicXEdit, 0, 0);
    mosaic->addWidget(MosaicYEdit, 0, 1);
    mosaic->addWidget(MaxLabel, 1, 0, 1, 2);
    settings->addWidget(MosaicPanel);

    auto* position = named(new QGroupBox(t(tpPosition), this), "PositionPanel");
    auto* grid = new QGridLayout(position);
    const char* names[9] = { "LT", "MT", "RT", "LM", "MM", "RM", "LB", "MB", "RB" };
    QRadioButton** radioSlots[9] = { &LT, &MT, &RT, &LM, &MM, &RM, &LB, &MB, &RB };
    // Fills the members row by row, i / 3 being the row and i % 3 the column. The order must stay
    // that of radios(), on which placeByButton and Placement base their arithmetic.
    for (int i = 0; i < 9; ++i) {
        *radioSlots[i] = named(new QRadioButton(position), names[i]);
        grid->addWidget(*radioSlots[i], i / 3, i % 3);
    }
    LT->setChecked(true);
    settings->addWidget(position);

    auto* pages = new QHBoxLayout;
    pages->addWidget(new QLabel(t(tpPage), this));
    UpDown1 = spin(this, "UpDown1", 1, 1, 1);
    RPageNUM = named(new QLabel(QStringLiteral("1/1"), this), "RPageNUM");
    Allparts = named(new QToolButton(this), "Allparts");
    Allparts->setIcon(AllPartsGlyph());
    Allparts->setToolTip(t(tpAllParts));
    Allparts->setCheckable(true);
    Allparts->setEnabled(false);
    pages->addWidget(UpDown1);
    pages->addWidget(RPageNUM);
    pages->addWidget(Allparts);
    settings->addLayout(pages);
    cbCurrentPage = named(new QCheckBox(t(tpCurrentPage), this), "cbCurrentPage");
    settings->addWidget(cbCurrentPage);

    auto* buttons = new QHBoxLayout;
    OKBtn = named(new QPushButton(t(tpOK), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(t(tpCancel), this), "CancelBtn");
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    settings->addLayout(buttons);

    // The preview: the paper panel centred in its own, shown while "View" is checked.
    PreviewPanel = named(new QWidget(this), "PreviewPanel");
    // Holds the paper in either orientation with its long side of 305: one pixel is left on each
    // side of that, and (307 - 214) / 2 = 46 beside the short one.
    PreviewPanel->setFixedSize(307, 307);
    Panel = named(new QWidget(PreviewPanel), "Panel");
    Panel->setAutoFillBackground(true);
    Panel->setFixedSize(PaperSize);
    Panel->setFocusPolicy(Qt::ClickFocus);
    ViewImage = named(new TPreviewImage(Panel), "ViewImage");
    Panel->installEventFilter(this);
    ViewImage->installEventFilter(this);
    PreviewPanel->setVisible(false);
    main->addWidget(PreviewPanel);
    // Lets the page keys work from whichever control has the focus. This has to stay last, since a
    // control created afterwards would not be found and would keep those keys to itself.
    for (QWidget* child : findChildren<QWidget*>())
        if (child != Panel && child != ViewImage)
            child->installEventFilter(this);
}

// Maps 0..8 to the placement buttons, row by row from the top left. The index is not checked, so
// callers must stay within that range.
QRadioButton* TTPrintForm::radios(int i) const
{
    QRadioButton* const all[9] = { LT, MT, RT, LM, MM, RM, LB, MB, RB };
    return all[i];
}

// Shows the printer's name and allows OK only when the target is ready. It is run again whenever
// the PDF path's text changes, so the button follows the typing.
void TTPrintForm::setPrinterLabel()
{
    bool ready = false;
    const QString name = PrinterLabelName(PdfFileEdit ? PdfFileEdit->text().trimmed() : QString(), ready);
    lbPrinter->setText(StringTable.GetString(tpPrinter) + QStringLiteral(" : ") + name);
    OKBtn->setEnabled(ready);
}

// Offers four kinds for an 8-bit image and two for others, because the legend and the colour list
// need a palette. Must be called again if the image's depth changes, since the kind is derived
// from the number of items.
void TTPrintForm::FillHeaderList()
{
    ComboBoxHeader->clear();
    const bool indexed = window_ && window_->iMainImage && window_->iMainImage->CurrentBitmap
        && window_->iMainImage->CurrentBitmap->BitsPerPixel == 8;
    ComboBoxHeader->addItem(StringTable.GetString(tpImage));
    if (indexed) {
        ComboBoxHeader->addItem(StringTable.GetString(tpImageColorChip));
        ComboBoxHeader->addItem(StringTable.GetString(tpOnlyUsedColor));
    }
    ComboBoxHeader->addItem(StringTable.GetString(tpMosaic));
    ComboBoxHeader->setCurrentIndex(0);
    HeaderKind = 0;
    // setCurrentIndex emits no activated signal, so the handler is called directly.
    ComboBoxHeaderChange();
}

// The drop value needs more than the others: it stays disabled while the repeat kind is 0, even
// when the rest is enabled.
void TTPrintForm::setRepeatControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*> { EditZoom, ComboBoxRepeat, SpinEditRepeatX, SpinEditRepeatY })
        w->setEnabled(enabled);
    const bool drop = enabled && ComboBoxRepeat->currentIndex() > 0;
    DropLabel->setEnabled(drop);
    EditRepeat->setEnabled(drop);
}

// Turns the chosen item into HeaderKind and sets up the controls for it. The kind must be stored
// first, as the enabling below, GridCheckClick and the final page count all read it.
void TTPrintForm::ComboBoxHeaderChange()
{
    const bool indexed = ComboBoxHeader->count() == 4;
    const int index = ComboBoxHeader->currentIndex();
    // With four items the index is the kind. With two, index 1 is the mosaic and becomes 3, so a
    // kind means the same for both lists. No selection, index -1, counts as kind 0.
    HeaderKind = uint8_t(indexed ? std::max(index, 0) : (index == 1 ? 3 : 0));
    PanelColorZoom->setVisible(false);
    const bool mosaic = HeaderKind == 3;
    RepeatPanel->setVisible(!mosaic);
    MosaicPanel->setVisible(mosaic);
    MosaicPanel->setEnabled(mosaic);
    cbFitSize->setEnabled(HeaderKind <= 1);
    GridCheck->setEnabled(HeaderKind <= 1);
    // Only the image and the image with its legend have a preview; a new
    // header starts with it off.
    View->setEnabled(HeaderKind <= 1);
    previewOff();
    CheckRGB->setEnabled(HeaderKind == 1 || HeaderKind == 2);
    OkLabel->setVisible(!mosaic);
    if (HeaderKind == 0) {
        OkLabel->setText(StringTable.GetString(tpImageState));
        OkLabel->setStyleSheet(QStringLiteral("color: blue"));
        // Decides about the repeat controls by the grid box, so choosing the plain image does not
        // enable them while the grid is on.
        GridCheckClick();
    } else if (HeaderKind <= 2) {
        OkLabel->setText(StringTable.GetString(tpChipState));
        OkLabel->setStyleSheet(QStringLiteral("color: red"));
        setRepeatControlsEnabled(false);
        PanelColorZoom->setVisible(HeaderKind == 1);
    }
    // A place dragged on the image's preview is not carried to a page whose
    // picture cannot be dragged: it goes back to the placement buttons.
    if (!headerTakesDrag())
        PositionDragged = false;
    if (mosaic && window_ && window_->iMainImage && window_->iMainImage->CurrentBitmap) {
        const TUnionBitmap* image = window_->iMainImage->CurrentBitmap;
        const bool selection = window_->WorkArea && window_->WorkArea->Mask;
        // Allows one cell for each ten whole pixels of the selection or image: a width of 995
        // gives 99 cells, and one of 7 still gives 1.
        MaxMosaicX = std::max(1, (selection ? window_->WorkArea->Bounds.width() : image->Width) / 10);
        MaxMosaicY = std::max(1, (selection ? window_->WorkArea->Bounds.height() : image->Height) / 10);
        // Lowering the maximum also cuts a larger number already in the box.
        MosaicXEdit->setMaximum(MaxMosaicX);
        MosaicYEdit->setMaximum(MaxMosaicY);
        MaxLabel->setText(QStringLiteral("%1  X  %2").arg(MaxMosaicX).arg(MaxMosaicY));
    }
    UpdatePageCount();
}

// Takes the legend zoom from the number box, recounts the pages and brings the track bar along.
// The bar is set last, so it also shows the fallback value.
void TTPrintForm::ColorZoomChange()
{
    if (!UpdatePageCount()) {
        // A legend that cannot be measured at this zoom is counted at 100 %.
        const QSignalBlocker block(NumEdColorZoom);
        NumEdColorZoom->setValue(100);
        UpdatePageCount();
    }
    // Unblocked, the bar would report the new value and come back here through tbColorZoomRelease.
    const QSignalBlocker block(tbColorZoom);
    tbColorZoom->setValue(NumEdColorZoom->value());
}

void TTPrintForm::tbColorZoomRelease()
{
    {
        // The number box is the one that is read for the legend, so the bar's value goes there
        // first. Its signal is blocked because ColorZoomChange is called just below.
        const QSignalBlocker block(NumEdColorZoom);
        NumEdColorZoom->setValue(tbColorZoom->value());
    }
    ColorZoomChange();
}

void TTPrintForm::GridCheckClick()
{
    setRepeatControlsEnabled(!(GridCheck->isChecked() || HeaderKind == 1));
}

// Proposes the usual drop for the chosen kind: half the width or half the height of the selection,
// or of the image without one. A width of 801 gives 400.
void TTPrintForm::ComboBoxRepeatCloseUp()
{
    if (ComboBoxRepeat->currentText().isEmpty() || !window_ || !window_->iMainImage || !window_->iMainImage->CurrentBitmap)
        return;
    const TUnionBitmap* image = window_->iMainImage->CurrentBitmap;
    const bool selection = window_->WorkArea && window_->WorkArea->Mask;
    const int kind = ComboBoxRepeat->currentIndex();
    DropLabel->setEnabled(kind > 0);
    EditRepeat->setEnabled(kind > 0);
    if (kind == 0)
        EditRepeat->setValue(0);
    else if (kind == 1)
        EditRepeat->setValue((selection ? window_->WorkArea->Bounds.width() : image->Width) / 2);
    else
        EditRepeat->setValue((selection ? window_->WorkArea->Bounds.height() : image->Height) / 2);
    // Needed even though the drop box recounts when its value changes: if the new drop equals the
    // old one, no signal comes, yet the kind has changed.
    UpdatePageCount();
}

// Disabling keeps the check mark, but Placement skips disabled buttons and so reports no
// placement.
void TTPrintForm::setPlacementEnabled(bool enabled)
{
    for (int i = 0; i < 9; ++i)
        radios(i)->setEnabled(enabled);
}

// Works out how many pages the print takes and brings the page controls, placement and preview
// into line. Returns false without an image or when the legend cannot be measured; in the second
// case the count is still made, from the design alone.
bool TTPrintForm::UpdatePageCount()
{
    if (!window_ || !window_->iMainImage || !window_->iMainImage->CurrentBitmap)
        return false;
    const TPrinterMetrics m = PrinterMetrics(Printer());
    double resolution = window_->CanvasSize.DPI;
    if (EditZoom->value() > 0)
        resolution = resolution * 100 / EditZoom->value();
    const int64_t pageW = m.DpiX > 0 ? std::max<int64_t>(1, int64_t(std::trunc(m.HorzRes * resolution / m.DpiX))) : 1;
    const int64_t pageH = m.DpiY > 0 ? std::max<int64_t>(1, int64_t(std::trunc(m.VertRes * resolution / m.DpiY))) : 1;
    const int across = HeaderKind == 1 ? 1 : SpinEditRepeatX->value();
    const int down = HeaderKind == 1 ? 1 : SpinEditRepeatY->value();
    const TUnionBitmap* image = window_->iMainImage->CurrentBitmap;
    const bool selection = window_->WorkArea && window_->WorkArea->Mask;
    const int64_t totalW = int64_t(across) * (selection ? window_->WorkArea->Bounds.width() : image->Width);
    const int64_t totalH = int64_t(down) * (selection ? window_->WorkArea->Bounds.height() : image->Height);
    bool ok = true;
    if (cbFitSize->isChecked() && cbFitSize->isEnabled()) {
        PagesAcross = PagesDown = 1;
    } else {
        int32_t legend[2] = { 0, 0 };
        // No bitmap is passed, as only the legend's size is wanted; chipSheetImage passes one when
        // it needs the picture.
        if (HeaderKind == 1 && MakePrintColorChips(*window_, nullptr, true, legend, NumEdColorZoom->value(), m) != 0) {
            legend[0] = legend[1] = 0;
            ok = false;
        }
        // Rounds up: with pageW = 1600, a width of 1600 gives 1 page and 1601 gives 2. The legend
        // lies under the design, so the wider of the two counts across and their heights add up.
        PagesAcross = int32_t((std::max<int64_t>(totalW, legend[0]) - 1) / pageW + 1);
        PagesDown = int32_t((totalH + legend[1] - 1) / pageH + 1);
    }
    const int pages = std::max(1, PagesAcross * PagesDown);
    // If the current page lies beyond the new maximum, Qt lowers it and UpDown1Change runs at
    // once. The page counts must therefore be set before this line.
    UpDown1->setMaximum(pages);
    // A single page has no overview of parts, so the mode is dropped and its button released
    // without a signal.
    if (pages == 1) {
        AllPages = false;
        const QSignalBlocker block(Allparts);
        Allparts->setChecked(false);
    }
    RPageNUM->setText(QStringLiteral("%1/%2").arg(UpDown1->value()).arg(pages));
    if ((cbFitSize->isChecked() && cbFitSize->isEnabled()) || pages > 1) {
        // A dragged place belongs to one unfitted page only.
        setPlacementEnabled(false);
        PositionDragged = false;
    } else {
        setPlacementEnabled(true);
        // Unless the picture was dragged, each recount of a single unfitted page goes back to the
        // top-left button.
        if (!PositionDragged) {
            const QSignalBlocker block(LT);
            LT->setChecked(true);
        }
    }
    // Comes last because the preview reads the page counts, AllPages and the placement settled
    // above.
    refreshPreview();
    return ok;
}

// Gives 1..9 for the buttons in the order of radios(), so MM at index 4 is 5; 10 stands for a
// dragged place. It gives 0 when placement does not apply, as with a fitted print or several
// pages, where the buttons are disabled and the drag flag is cleared.
int32_t TTPrintForm::Placement() const
{
    for (int i = 0; i < 9; ++i)
        if (radios(i)->isChecked() && radios(i)->isEnabled())
            return i + 1;
    return PositionDragged ? 10 : 0;
}

// Does what a click on the checked box would do. When the preview is already off it returns at
// once, so callers need not test.
void TTPrintForm::previewOff()
{
    if (!View->isChecked())
        return;
    View->setChecked(false);
    ViewClick();
}

void TTPrintForm::ButtonSetupClick()
{
    // The preview is drawn from the printer's metrics, which the setup may change, so it is closed
    // first.
    previewOff();
    if (!PrinterIsFile()) {
        QPrintDialog dialog(&Printer(), this);
        ShowAsPrinterSetup(dialog);
        ExecModal(dialog);
        setPrinterLabel();
        return;
    }
    // An empty path leaves the field as it was. A new one updates the label and OK button through
    // the field's textChanged signal.
    if (const QString path = ChoosePdfFile(this, ExecModal); !path.isEmpty())
        PdfFileEdit->setText(path);
}

// Page Up goes to the next higher number, Page Down to the lower. At either end the box holds its
// value, so Page Up on page 3 of 3 stays there, but the key still counts as used. False leaves the
// key to the focused control.
bool TTPrintForm::turnPageByKey(const QKeyEvent& event)
{
    if (UpDown1->maximum() <= 1 || !UpDown1->isEnabled()
        || (event.key() != Qt::Key_PageUp && event.key() != Qt::Key_PageDown))
        return false;
    UpDown1->setValue(UpDown1->value() + (event.key() == Qt::Key_PageUp ? 1 : -1));
    return true;
}

void TTPrintForm::keyPressEvent(QKeyEvent* event)
{
    if (!turnPageByKey(*event))
        QDialog::keyPressEvent(event);
}

// Both OK and Cancel end here. For an accepted PDF print the question about replacing the file
// comes first: a refusal returns without calling QDialog::done, so the dialog stays open and
// nothing is stored.
void TTPrintForm::done(int result)
{
    if (result == QDialog::Accepted && PrinterIsFile()) {
        if (!MayReplaceFile(PdfFileEdit->text().trimmed()))
            return;
        SetTaskPdfFile(DesignPdfTask, PdfFileEdit->text().trimmed());
    }
    FormClose();
    QDialog::done(result);
}

// Stores the window's place and the print method in two separate files. It runs after Cancel as
// well, so a changed method is kept then too; the constructor reads it back.
void TTPrintForm::FormClose()
{
    platform::TIniFile form(UserDezudezFile(QStringLiteral("DezudezPrint.ini")));
    form.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), x());
    form.WriteInteger(QStringLiteral("Form"), QStringLiteral("Top"), y());
    form.UpdateFile();
    platform::TIniFile status(statusIni());
    status.WriteInteger(QStringLiteral("Printer"), QStringLiteral("Method"), cbMethod->currentIndex());
    status.UpdateFile();
}
