/*
 * Runs the style chart window, where the user browses bars of styles, manages their folders and
 * loads a style onto the design. Chart holds what the disk offers, and StyleBarIndex picks the bar
 * shown, -1 for none. Changes on disk are followed by rescan and then changeStyleData, which bring
 * the combo box, thumbnails and buttons back in step. Three radio buttons choose whether Insert
 * and Delete mean a bar, a column or a style, and the pressed mode button decides what the next
 * grid click does. Loading passes through LoadToMainImage, which floats the style over the design.
 */
#include "weave/Style_F.h"

#include "colour/Palette.h"
#include "colour_controls/CommonDialogs.h"
#include "files/SarvikFileDetail.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"
#include "foundation/ProgramFont.h"
#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/IniFile.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

// Pixels, tied to the offsets in paint: a 90 wide cell holds an 80 wide name with 5 on each side,
// and the name ends at 110 + 20 = 130 of the 135 high row. Change them together.
constexpr int FirstColumnWidth = 30;
constexpr int ColumnWidth = 90;
constexpr int HeaderHeight = 24;
constexpr int RowHeight = 135;

// Texts of the "Style" section beyond the control captions.
enum : int {
    // Each value is an index handed to strings_, so it must agree with the numbering in the
    // language files.
    TextBarQuestion = 15,
    TextColumnQuestion = 16,
    TextStyleQuestion = 17,
    TextNameRefused = 18,
    TextTrashFailed = 19,
    TextInputCaption = 20,
    TextInputLabel = 21,
    TextShippedKept = 23,
    TextOlderLayout = 24,
};

// Draws the headers and the style cells from the chart.
class StyleGridDelegate : public QStyledItemDelegate {
public:
    // Holds a reference to the form and reads the chart afresh at each paint. The cells therefore
    // carry no items, and a viewport update is enough to show another bar.
    StyleGridDelegate(TStyleForm& form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const int row = index.row(), column = index.column();
        const TStyleBar* bar = form_.Chart.Bar(form_.StyleBarIndex);
        if (row == 0 || column == 0)
            painter->fillRect(r, option.palette.button());
        else
            painter->fillRect(r, Qt::white);
        // The grid stays blank without a bar, and so does its top-left corner, which belongs to
        // neither header.
        if (form_.StyleBarIndex < 0 || form_.Chart.Bars().empty() || (row == 0 && column == 0))
            return;
        if (column == 0) {
            painter->drawText(r, Qt::AlignCenter, QString::number(row));
            return;
        }
        if (row == 0) {
            if (bar && column <= int(bar->Columns.size()))
                painter->drawText(r, Qt::AlignCenter, bar->Columns[size_t(column - 1)].Name);
            return;
        }
        // Row 0 and column 0 are headers, so the chart's own indexes are one less: grid cell (1,
        // 1) is style 0 of column 0.
        const TFileInfor* style = form_.Chart.StyleAt(form_.StyleBarIndex, column - 1, row - 1);
        if (!style)
            return;
        if (style->Thumbnail && !style->Thumbnail->isNull()) {
            // The conversion gives the inversion a picture of its own, so the thumbnail kept in
            // the chart is not flipped back and forth with each repaint.
            QImage shown = style->Thumbnail->convertToFormat(QImage::Format_RGB32);
            if (!IsVectorStyle(style->Name))
                shown.invertPixels();
            painter->drawImage(r.topLeft() + QPoint(5, 5), shown);
        }
        // Painted after the thumbnail with alpha 60 of 255, so the selected style still shows
        // through the blue.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(r, QColor(0, 120, 215, 60));
        // A long name is cut at the cell's text box. Clipping is switched off again because the
        // same painter goes on to other cells.
        painter->setClipRect(QRect(r.left() + 5, r.top() + 110, 80, 20));
        painter->drawText(QRect(r.left() + 5, r.top() + 110, 80, 20), Qt::AlignLeft | Qt::AlignVCenter, style->Name);
        painter->setClipping(false);
    }

private:
    TStyleForm& form_;
};

// A toggle button stays pressed after a click and so serves as a mode; the others act once. The
// parent owns the button.
QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption, const QRect& at, bool toggle)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setGeometry(at);
    b->setCheckable(toggle);
    return b;
}

} // namespace

TStyleForm::TStyleForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("StyleForm"));
    // Texts come first, since buildControls takes its captions from them.
    strings_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Style"));
    common_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
    messages_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Message"));
    setWindowTitle(strings_.GetString(0));
    setFixedSize(746, 581);
    buildControls();
    // The chart reopens in vector mode when the hook asks for it. The two buttons are set by hand
    // because setChecked sends no clicked signal, so rzbitbtnBitmapClick does not run here.
    if (VectorHook && VectorHook->StyleChartVector) {
        VectorMode = true;
        rzbitbtnBitmap->setChecked(false);
        rzbitbtnVector->setChecked(true);
    }
    buildGrid();
    for (QWidget* w : { static_cast<QWidget*>(this), static_cast<QWidget*>(rztbExit), static_cast<QWidget*>(StringGrid) })
        ApplyProgramFont(w);
    connectControls();
    announceChart();
}

TStyleForm::~TStyleForm()
{
    // CloseTool unhooks as well; this covers a form destroyed without it.
    unhookCanvas();
}

void TStyleForm::buildControls()
{
    rbStyleBar = new QRadioButton(strings_.GetString(12), this);
    rbHorz = new QRadioButton(strings_.GetString(2), this);
    rbStyle = new QRadioButton(strings_.GetString(3), this);
    const std::pair<QRadioButton*, const char*> levels[] = { { rbStyleBar, "rbStyleBar" }, { rbHorz, "rbHorz" },
        { rbStyle, "rbStyle" } };
    // Places the three buttons side by side, 62 pixels apart: left edges at 4, 66 and 128.
    for (int i = 0; i < 3; ++i) {
        levels[i].first->setObjectName(QString::fromLatin1(levels[i].second));
        levels[i].first->setGeometry(4 + i * 62, 6, 60, 24);
    }
    rbStyle->setChecked(true);

    // The last argument makes the first four buttons modes that stay pressed. releaseModeButtons
    // keeps them exclusive, as no button group does it.
    rztbInsert = toolButton(this, "rztbInsert", strings_.GetString(4), QRect(194, 4, 64, 28), true);
    rztbOverwrite = toolButton(this, "rztbOverwrite", strings_.GetString(5), QRect(260, 4, 70, 28), true);
    rztbDelete = toolButton(this, "rztbDelete", common_.GetString(22), QRect(332, 4, 60, 28), true);
    rztbDeleteStyle = toolButton(this, "rztbDeleteStyle", strings_.GetString(7), QRect(394, 4, 84, 28), true);
    rztbFixStyle = toolButton(this, "rztbFixStyle", strings_.GetString(6), QRect(480, 4, 50, 28), false);
    rztbExit = toolButton(this, "rztbExit", common_.GetString(24), QRect(690, 4, 52, 28), false);
    // Both wait for a loaded style.
    rztbDeleteStyle->setEnabled(false);
    rztbFixStyle->setEnabled(false);

    rzbitbtnBitmap = new QPushButton(strings_.GetString(1), this);
    rzbitbtnBitmap->setObjectName(QStringLiteral("rzbitbtnBitmap"));
    rzbitbtnBitmap->setGeometry(4, 36, 70, 26);
    rzbitbtnBitmap->setCheckable(true);
    rzbitbtnBitmap->setChecked(true);
    rzbitbtnVector = new QPushButton(strings_.GetString(9), this);
    rzbitbtnVector->setObjectName(QStringLiteral("rzbitbtnVector"));
    rzbitbtnVector->setGeometry(76, 36, 70, 26);
    rzbitbtnVector->setCheckable(true);

    auto* styleLabel = new QLabel(QStringLiteral("Style:"), this);
    styleLabel->setObjectName(QStringLiteral("RzLabel4"));
    styleLabel->setGeometry(154, 36, 40, 26);
    sbPrevious = toolButton(this, "sbPrevious", QStringLiteral("<"), QRect(196, 36, 26, 26), false);
    ComboBox = new QComboBox(this);
    ComboBox->setObjectName(QStringLiteral("ComboBox"));
    ComboBox->setGeometry(224, 36, 160, 26);
    sbNext = toolButton(this, "sbNext", QStringLiteral(">"), QRect(386, 36, 26, 26), false);

    edSearch = new QLineEdit(this);
    edSearch->setObjectName(QStringLiteral("edSearch"));
    edSearch->setGeometry(430, 36, 140, 26);
    sbSearch = toolButton(this, "sbSearch", QStringLiteral("Find"), QRect(572, 36, 44, 26), false);
    sbSearch->setToolTip(strings_.GetString(10));
    AllSearch = new QCheckBox(strings_.GetString(11), this);
    AllSearch->setObjectName(QStringLiteral("AllSearch"));
    AllSearch->setGeometry(622, 36, 120, 26);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 581 - 22, 746, 22);

    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    QAction* left = Popup->addAction(strings_.GetString(13));
    left->setObjectName(QStringLiteral("MirrorLeft"));
    QAction* right = Popup->addAction(strings_.GetString(14));
    right->setObjectName(QStringLiteral("MirrorRight"));
    // The menu also opens away from a style, where LoadFileName may still hold an earlier choice.
    // popupOnStyle_ keeps the two entries from loading that one.
    connect(left, &QAction::triggered, this, [this] {
        if (popupOnStyle_)
            LoadToMainImage(false);
    });
    connect(right, &QAction::triggered, this, [this] {
        if (popupOnStyle_)
            LoadToMainImage(true);
    });
}

void TStyleForm::buildGrid()
{
    StringGrid = new QTableWidget(GridRows, GridColumns, this);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    // Fills the space between the controls and the status bar: 581 - 66 - 22 = 493 pixels, ending
    // at 559 where the status bar starts.
    StringGrid->setGeometry(0, 66, 746, 581 - 66 - 22);
    StringGrid->horizontalHeader()->hide();
    StringGrid->verticalHeader()->hide();
    StringGrid->setColumnWidth(0, FirstColumnWidth);
    for (int c = 1; c < GridColumns; ++c)
        StringGrid->setColumnWidth(c, ColumnWidth);
    StringGrid->setRowHeight(0, HeaderHeight);
    for (int r = 1; r < GridRows; ++r)
        StringGrid->setRowHeight(r, RowHeight);
    StringGrid->setItemDelegate(new StyleGridDelegate(*this, StringGrid));
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse events of an item view arrive at its viewport but keys at the view itself, so
    // eventFilter is needed on both.
    StringGrid->viewport()->installEventFilter(this);
    StringGrid->installEventFilter(this);
}

void TStyleForm::connectControls()
{
    // clicked comes only from the user, not from setChecked, so ChooseLevel can check a radio
    // button without calling itself again.
    connect(rbStyleBar, &QRadioButton::clicked, this, [this] { ChooseLevel(LevelBar); });
    connect(rbHorz, &QRadioButton::clicked, this, [this] { ChooseLevel(LevelColumn); });
    connect(rbStyle, &QRadioButton::clicked, this, [this] { ChooseLevel(LevelStyle); });
    connect(rztbInsert, &QToolButton::clicked, this, [this] { rztbInsertClick(); });
    connect(rztbOverwrite, &QToolButton::clicked, this, [this] { rztbOverwriteClick(); });
    connect(rztbDelete, &QToolButton::clicked, this, [this] { rztbDeleteClick(); });
    connect(rztbDeleteStyle, &QToolButton::clicked, this, [this] { releaseModeButtons(rztbDeleteStyle); });
    connect(rztbFixStyle, &QToolButton::clicked, this, [this] { rztbFixStyleClick(); });
    // The form does not close itself here; it asks through OnCloseRequest, as closeEvent does, and
    // CloseTool then does the cleaning up.
    connect(rztbExit, &QToolButton::clicked, this, [this] {
        if (OnCloseRequest)
            OnCloseRequest();
    });
    connect(rzbitbtnBitmap, &QPushButton::clicked, this, [this] { rzbitbtnBitmapClick(false); });
    connect(rzbitbtnVector, &QPushButton::clicked, this, [this] { rzbitbtnBitmapClick(true); });
    connect(sbPrevious, &QToolButton::clicked, this, [this] {
        if (StyleBarIndex > 0)
            ChangeStyleBar(StyleBarIndex - 1);
    });
    connect(sbNext, &QToolButton::clicked, this, [this] {
        if (StyleBarIndex + 1 < int(Chart.Bars().size()))
            ChangeStyleBar(StyleBarIndex + 1);
    });
    // activated is sent for a user's choice only, so the setCurrentIndex in changeStyleData does
    // not lead back into ChangeStyleBar.
    connect(ComboBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            ChangeStyleBar(index);
    });
    connect(sbSearch, &QToolButton::clicked, this, [this] { sbSearchClick(); });
    connect(edSearch, &QLineEdit::returnPressed, this, [this] { sbSearchClick(); });
}

// ---- tool protocol ---------------------------------------------------------------------------

void TStyleForm::InitForm()
{
    // Opening can be refused for want of a design or of a palette entry. The caller learns it from
    // OpenRefused, and the window is then not shown by this call.
    OpenRefused = false;
    TMainImageForm* design = MainImageForm;
    if (!design || !design->Palette || !design->iMainImage || !design->iMainImage->CurrentBitmap) {
        OpenRefused = true;
        return;
    }
    StyleBarIndex = 0;
    // The order matters: the scan supplies the number of bars, readStyleIni clamps the stored bar
    // to it, and changeStyleData makes the thumbnails of the bar so chosen.
    rescan();
    readStyleIni();
    changeStyleData();
    if (design->iMainImage->CurrentBitmap->BitsPerPixel == 8) {
        // The entry is only chosen here; the step of the first loaded style
        // makes it black, so opening the chart changes nothing.
        StyleColorIndex = StyleColorFor(*design->Palette);
        // An index from 252 up counts as no entry to be had, and the chart does not open. Designs
        // that are not 8 bit skip the test, as their lines are drawn black without an index.
        if (StyleColorIndex >= 252) {
            ShowMessageCode(InfoStyleColourFull, mbOK);
            OpenRefused = true;
            return;
        }
    }
    StyleImageList.Clear();
    hookCanvas();
    ChooseLevel(Level());
    // Set only once opening has succeeded, so that CloseTool after a refusal leaves the stored
    // position and bar alone.
    initialised_ = true;
    show();
    raise();
}

void TStyleForm::CloseTool()
{
    // Written before anything is dropped, and only for a chart that really opened. The cleaning
    // below runs in either case, since a refused opening may already have made thumbnails.
    if (initialised_)
        writeStyleIni();
    Chart.FreeThumbnails(StyleBarIndex);
    dropVectors();
    dropLoadedStyles();
    unhookCanvas();
    releaseModeButtons(nullptr);
    hide();
    initialised_ = false;
}

void TStyleForm::closeEvent(QCloseEvent* event)
{
    // The window stays until the owner of the tool agrees; letting Qt close it here would skip
    // CloseTool.
    event->ignore();
    if (OnCloseRequest)
        OnCloseRequest();
}

void TStyleForm::readStyleIni()
{
    const platform::TIniFile ini(UserDezudezFile(QStringLiteral("Style.ini")));
    const int bars = int(Chart.Bars().size());
    // No bars is handled apart because std::clamp needs its upper bound not below the lower, and
    // here it would be -1. A stored 7 with three bars becomes 2.
    StyleBarIndex = bars == 0 ? -1 : std::clamp(ini.ReadInteger(QStringLiteral("Image"), QStringLiteral("Order"), 0), 0, bars - 1);
    // A stored position left of or above the screen origin is pulled back to 0, so the title bar
    // can be reached.
    move(std::max(0, ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Left"), 4)),
        std::max(0, ini.ReadInteger(QStringLiteral("Form"), QStringLiteral("Top"), 30)));
}

void TStyleForm::writeStyleIni()
{
    platform::TIniFile ini(UserDezudezFile(QStringLiteral("Style.ini")));
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Left"), x());
    ini.WriteInteger(QStringLiteral("Form"), QStringLiteral("Top"), y());
    // The -1 of an empty chart is stored as 0, the first bar.
    ini.WriteInteger(QStringLiteral("Image"), QStringLiteral("Order"), std::max(StyleBarIndex, 0));
}

// ---- the catalogue ---------------------------------------------------------------------------

void TStyleForm::rescan(const QString& barToSelect)
{
    // Must come before the scan, while StyleBarIndex still refers to the bar whose thumbnails were
    // made.
    Chart.FreeThumbnails(StyleBarIndex);
    Chart.Scan(styleRoot(), shippedStyleRoot());
    // With no bars the combo box is left as it is; DeleteFolder empties it after the last bar
    // goes.
    if (!Chart.Bars().empty()) {
        ComboBox->clear();
        for (const TStyleBar& bar : Chart.Bars())
            ComboBox->addItem(bar.Name);
    }
    // A given name is looked up again, because its position may have moved in the new scan.
    // Otherwise the index is kept and only pulled back to the end: index 2 with two bars left
    // becomes 1, and with none left -1.
    if (!barToSelect.isEmpty())
        StyleBarIndex = Chart.FindBar(barToSelect);
    else if (StyleBarIndex >= int(Chart.Bars().size()))
        StyleBarIndex = int(Chart.Bars().size()) - 1;
}

void TStyleForm::changeStyleData()
{
    // Without a bar only the buttons and the grid are refreshed, which leaves the grid blank.
    if (Chart.Bar(StyleBarIndex)) {
        ComboBox->setCurrentIndex(StyleBarIndex);
        const auto olderNote = [this](const QString& name) {
            showPlainMessage(strings_.GetString(TextOlderLayout).arg(name));
        };
        QStringList unread;
        // Names are gathered during the run and shown afterwards, while olderNote shows its
        // message at once for each name it gets.
        const auto unreadNote = [&unread](const QString& name) { unread << name; };
        if (const TMessageCode code = Chart.MakeThumbnails(StyleBarIndex, olderNote, unreadNote))
            ShowMessageCode(code, mbOK);
        // One message for the bar, naming every style that shows blank.
        if (!unread.isEmpty())
            ShowMessageCode(WarnStylesUnread, mbOK, unread.join(u'\n'));
    }
    updateButtons();
    StringGrid->viewport()->update();
}

void TStyleForm::ChangeStyleBar(int index)
{
    if (Level() == LevelBar && rztbOverwrite->isChecked())
        rztbOverwrite->setChecked(false);
    if (!Chart.Bar(index) || index == StyleBarIndex)
        return;
    // Only the shown bar keeps thumbnails. They are freed under the old index before it changes,
    // and changeStyleData makes the new ones.
    Chart.FreeThumbnails(StyleBarIndex);
    StyleBarIndex = index;
    changeStyleData();
}

// ---- levels and modes ------------------------------------------------------------------------

int TStyleForm::Level() const
{
    return rbStyleBar->isChecked() ? LevelBar : rbHorz->isChecked() ? LevelColumn : LevelStyle;
}

void TStyleForm::ChooseLevel(int level)
{
    (level == LevelBar ? rbStyleBar : level == LevelColumn ? rbHorz : rbStyle)->setChecked(true);
    // A mode pressed for one level would act on something else at the next, so a change of level
    // releases them all.
    releaseModeButtons(nullptr);
    updateButtons();
}

void TStyleForm::releaseModeButtons(QToolButton* except)
{
    // A checked button passed as the exception stays pressed; nullptr releases all four.
    for (QToolButton* b : { rztbInsert, rztbOverwrite, rztbDelete, rztbDeleteStyle })
        if (b != except && b->isChecked())
            b->setChecked(false);
}

bool TStyleForm::hasSelection() const
{
    // Answers for the whole chain of pointers, so code that runs after a true result may follow
    // them without testing again.
    TMainImageForm* design = MainImageForm;
    return design && design->WorkArea && design->WorkArea->Mask && design->iMainImage
        && design->iMainImage->CurrentBitmap;
}

void TStyleForm::updateButtons()
{
    // Insert and Overwrite of a style need a selection on a palette design;
    // Delete, Previous and Next wait for something to act on.
    updateImageButtons();
    const TStyleBar* bar = Chart.Bar(StyleBarIndex);
    bool anyStyle = false;
    // A bar may have columns and still no style, so every column is looked at before Delete is
    // offered at style level.
    for (size_t c = 0; bar && c < bar->Columns.size(); ++c)
        anyStyle = anyStyle || !bar->Columns[c].Styles.empty();
    const int level = Level();
    rztbDelete->setEnabled(level == LevelBar ? bar != nullptr
            : level == LevelColumn               ? bar && !bar->Columns.empty()
                                                 : anyStyle);
    // A disabled button cannot be released by the user, so a pressed Delete is released with it
    // and cannot catch a later grid click.
    if (!rztbDelete->isEnabled())
        rztbDelete->setChecked(false);
    sbPrevious->setEnabled(StyleBarIndex > 0);
    sbNext->setEnabled(StyleBarIndex >= 0 && StyleBarIndex + 1 < int(Chart.Bars().size()));
    if (level != LevelStyle) {
        // A new bar needs nothing to exist, while a new column needs a bar to go into. Overwrite
        // has a meaning for styles only.
        rztbInsert->setEnabled(level == LevelBar || bar);
        rztbOverwrite->setEnabled(false);
        return;
    }
    // Vector styles hold objects, not colours: any design gives them.
    const bool allowed = hasSelection() && (VectorMode || MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel == 8);
    rztbInsert->setEnabled(allowed);
    rztbOverwrite->setEnabled(allowed);
}

bool TStyleForm::checkSelectionColors()
{
    TMainImageForm* design = MainImageForm;
    // Follows WorkArea and iMainImage untested, so hasSelection must have been true before the
    // call.
    VQWorkArea& area = *design->WorkArea;
    if (SelectionHasStyleColors(*design->iMainImage->CurrentBitmap, area, design->iMainImage->CurrentMask))
        return true;
    showPlainMessage(strings_.GetString(8));
    return false;
}

void TStyleForm::rztbInsertClick()
{
    releaseModeButtons(rztbInsert);
    // At style level the button stays pressed and the next grid click inserts. For a bar or column
    // the name is asked at once and the button released.
    if (Level() == LevelStyle || !rztbInsert->isChecked())
        return;
    const QString name = askName();
    rztbInsert->setChecked(false);
    if (name.isEmpty())
        return;
    const QString path = Level() == LevelBar
        ? Chart.BarPath(name)
        : (Chart.Bar(StyleBarIndex) ? Chart.ColumnPath(Chart.Bar(StyleBarIndex)->Name, name) : QString());
    // mkpath makes missing parent folders too and succeeds for a folder that is already there, so
    // typing an existing name simply selects it again.
    if (path.isEmpty() || !QDir().mkpath(path)) {
        showPlainMessage(strings_.GetString(TextNameRefused).arg(name));
        return;
    }
    rescan(Level() == LevelBar ? name : Chart.Bar(StyleBarIndex)->Name);
    changeStyleData();
    StringGrid->setFocus();
}

void TStyleForm::rztbDeleteClick()
{
    releaseModeButtons(rztbDelete);
    // Columns and styles need a grid click to say which one, so there the button stays pressed for
    // StringGridClick.
    if (Level() != LevelBar)
        return;
    rztbDelete->setChecked(false);
    const TStyleBar* bar = Chart.Bar(StyleBarIndex);
    if (!bar || refuseShipped(bar->Shipped, bar->Name))
        return;
    DeleteFolder(Chart.BarPath(bar->Name), strings_.GetString(TextBarQuestion));
}

bool TStyleForm::refuseShipped(bool shipped, const QString& name)
{
    // The install folder is only read: what came with the program stays.
    if (shipped)
        showPlainMessage(strings_.GetString(TextShippedKept).arg(name));
    return shipped;
}

void TStyleForm::rztbOverwriteClick() { releaseModeButtons(rztbOverwrite); }

void TStyleForm::DeleteFolder(const QString& path, const QString& question)
{
    // Serves bars, columns and single style files alike; an empty path means there is nothing to
    // delete.
    if (path.isEmpty())
        return;
    const TrashResult result = AskAndTrash(path, question);
    // The user declined, so the disk is unchanged and no rescan is needed.
    if (result == TrashResult::Kept)
        return;
    if (result == TrashResult::Failed) {
        showPlainMessage(strings_.GetString(TextTrashFailed).arg(QFileInfo(path).fileName()));
        return;
    }
    rescan();
    // rescan does not touch the combo box when no bar is left, so the name of the deleted one is
    // removed here.
    if (Chart.Bars().empty())
        ComboBox->clear();
    changeStyleData();
}

// ---- grid input ------------------------------------------------------------------------------

bool TStyleForm::eventFilter(QObject* watched, QEvent* event)
{
    // Presses and double clicks on the cells are consumed here, so the grid's own selection by
    // mouse does not run. That is why the current cell is set by hand before StringGridClick.
    if (watched == StringGrid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex at = StringGrid->indexAt(mouse->position().toPoint());
            if (!at.isValid())
                return true;
            if (mouse->button() == Qt::RightButton) {
                // Headers give an index of -1, for which no style is expected. The menu still
                // opens, but LoadFileName changes only when a style was hit.
                const TFileInfor* style = Chart.StyleAt(StyleBarIndex, at.column() - 1, at.row() - 1);
                popupOnStyle_ = style != nullptr;
                if (style)
                    LoadFileName = Chart.StylePath(*style);
                Popup->popup(mouse->globalPosition().toPoint());
                return true;
            }
            if (mouse->button() == Qt::LeftButton) {
                StringGrid->setCurrentCell(at.row(), at.column());
                StringGridClick(at.row(), at.column());
            }
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QModelIndex at = StringGrid->indexAt(mouse->position().toPoint());
            if (at.isValid() && mouse->button() == Qt::LeftButton)
                StringGridDblClick(at.row(), at.column());
            return true;
        }
    }
    if (watched == StringGrid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
        FindNext();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TStyleForm::StringGridClick(int row, int column)
{
    const TStyleBar* bar = Chart.Bar(StyleBarIndex);
    if (!bar || column < 1)
        return;
    const int level = Level();
    // Each mode is released before its work starts, so it serves one click and is not left pressed
    // when a dialog is cancelled or a write fails.
    if (level == LevelColumn && rztbDelete->isChecked()) {
        rztbDelete->setChecked(false);
        // At column level any row will do, the header included. The grid can have more columns
        // than the bar, so the number is checked.
        if (column <= int(bar->Columns.size())) {
            const TStyleColumn& folder = bar->Columns[size_t(column - 1)];
            if (!refuseShipped(folder.Shipped, folder.Name))
                DeleteFolder(Chart.ColumnPath(bar->Name, folder.Name), strings_.GetString(TextColumnQuestion));
        }
    } else if (level == LevelStyle && rztbInsert->isChecked()) {
        rztbInsert->setChecked(false);
        if (row >= 1)
            insertStyle(column - 1);
    } else if (level == LevelStyle && rztbDelete->isChecked()) {
        rztbDelete->setChecked(false);
        const TFileInfor* style = Chart.StyleAt(StyleBarIndex, column - 1, row - 1);
        if (style && !refuseShipped(Chart.IsShipped(*style), style->Name))
            DeleteFolder(Chart.StylePath(*style), strings_.GetString(TextStyleQuestion));
    } else if (rztbOverwrite->isChecked()) {
        rztbOverwrite->setChecked(false);
        if (row >= 1)
            overwriteStyle(column - 1, row - 1);
    }
}

QString TStyleForm::askName()
{
    TDialogForm dialog(this);
    dialog.ShowNameInput(strings_.GetString(TextInputCaption), strings_.GetString(TextInputLabel));
    // ExecModal, when set, runs the dialog in place of exec and must return the same kind of
    // result.
    const int result = ExecModal ? ExecModal(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return {};
    const QString name = dialog.InputEdit->text();
    // A cancelled, empty or refused entry comes back as an empty string, and callers stop on that.
    // Only the refused one gets a message.
    if (!name.isEmpty() && !IsStyleName(name)) {
        showPlainMessage(strings_.GetString(TextNameRefused).arg(name));
        return {};
    }
    return name;
}

TMessageCode TStyleForm::writeStyle(const QString& path)
{
    TMainImageForm* design = MainImageForm;
    const QRect b = design->WorkArea->Bounds;
    // The right and bottom edges are passed exclusive. QRect::right() would be one less: left 10
    // and width 5 give 15 here, but right() is 14.
    return SaveStyleFile(path, *design->Palette, design->CanvasSize, *design->iMainImage->CurrentBitmap, b.left(),
        b.top(), b.left() + b.width(), b.top() + b.height());
}

void TStyleForm::insertStyle(int column)
{
    const TStyleBar* bar = Chart.Bar(StyleBarIndex);
    // Colours matter only for bitmap styles, so vector mode skips that check. Clicks on grid
    // columns beyond those of the bar are dropped.
    if (!hasSelection() || (!VectorMode && !checkSelectionColors()) || !bar || column >= int(bar->Columns.size()))
        return;
    const QString barName = bar->Name;
    const TStyleColumn& target = bar->Columns[size_t(column)];
    const QString folder = Chart.ColumnPath(barName, target.Name);
    const QString typed = askName();
    if (typed.isEmpty() || folder.isEmpty())
        return;
    const QString name = StyleFileName(typed, VectorMode);
    bool exists = false;
    for (const TFileInfor* style : target.Styles)
        exists = exists || style->Name == name;
    // An existing name is overwritten only after OK. On Cancel nothing is written, but the chart
    // is read again.
    if (exists && ShowMessageCode(0x80000004u, mbOKCancel, messages_.GetString(49)) != mrOk) {
        rescan(barName);
        changeStyleData();
        return;
    }
    // The column may so far be only one that came with the program.
    if (!QDir().mkpath(folder)) {
        ShowMessageCode(ErrCreateFile, mbOK);
        return;
    }
    if (VectorMode) {
        if (const TMessageCode code = writeVectorStyle(folder, name)) {
            ShowMessageCode(code, mbOK);
            return;
        }
    } else if (const TMessageCode code = writeStyle(folder + u'/' + name)) {
        ShowMessageCode(code, mbOK);
        // A failed write over an existing style may have changed that file, so the chart is still
        // read again. For a new name there was nothing shown to refresh.
        if (!exists)
            return;
    }
    rescan(barName);
    changeStyleData();
}

void TStyleForm::overwriteStyle(int column, int row)
{
    // In both charts: a vector style overwrites the style the chart shows.
    if (!hasSelection() || !checkSelectionColors())
        return;
    const TFileInfor* style = Chart.StyleAt(StyleBarIndex, column, row);
    if (!style)
        return;
    const TStyleBar& bar = *Chart.Bar(StyleBarIndex);
    const QString barName = bar.Name;
    const TStyleColumn& styles = bar.Columns[size_t(column)];
    // The new style is the user's, in the user's column, also in place of
    // one that came with the program.
    const QString folder = Chart.ColumnPath(barName, styles.Name);
    const QString old = Chart.StylePath(*style);
    QString name = style->Name;
    // A style overwritten in the other kind keeps its stem.
    const QString otherKind = VectorMode ? QStringLiteral(".vaz") : QStringLiteral(".vst");
    // Vector styles end in .vst and bitmap styles in .vaz. In vector mode, A.vaz is thus written
    // as A.vst; both endings are four characters long.
    if (StyleExtension(name) == otherKind)
        name = name.left(name.size() - 4) + (VectorMode ? QStringLiteral(".vst") : QStringLiteral(".vaz"));
    const QString path = folder + u'/' + name;
    const bool renamed = name != style->Name;
    const bool taken = std::any_of(
        styles.Styles.begin(), styles.Styles.end(), [&name](const TFileInfor* other) { return other->Name == name; });
    const bool shipped = Chart.IsShipped(*style);
    if (folder.isEmpty())
        return;
    // Asks only when the new ending would hit another style. Writing over the chosen one, or to a
    // free name, goes ahead: A.vst to A.vaz asks only if the column already has A.vaz.
    if (!renamed || !taken || ShowMessageCode(0x80000004u, mbOKCancel, messages_.GetString(49)) == mrOk) {
        if (!QDir().mkpath(folder)) {
            ShowMessageCode(ErrCreateFile, mbOK);
            return;
        }
        if (const TMessageCode code = VectorMode ? writeVectorStyle(folder, name) : writeStyle(path)) {
            ShowMessageCode(code, mbOK);
            if (VectorMode)
                return;
        } else if (renamed && !shipped) {
            // The old file goes only after the new one is written, and only if it is the user's
            // own. Without a change of name it is the file just written and must stay.
            QFile::remove(old);
        }
    }
    rescan(barName);
    changeStyleData();
}

// ---- loading ---------------------------------------------------------------------------------

void TStyleForm::StringGridDblClick(int row, int column)
{
    // With one of these modes pressed, a double click is meant for the mode and must not load the
    // style as well.
    if (rztbDelete->isChecked() || rztbOverwrite->isChecked() || rztbDeleteStyle->isChecked())
        return;
    if (const TFileInfor* style = Chart.StyleAt(StyleBarIndex, column - 1, row - 1)) {
        LoadFileName = Chart.StylePath(*style);
        LoadToMainImage(false);
    }
}

void TStyleForm::LoadToMainImage(bool mirror)
{
    TMainImageForm* design = MainImageForm;
    if (LoadFileName.isEmpty() || !design || !design->iMainImage || !design->iMainImage->CurrentBitmap
        || !design->Palette)
        return;
    // The vector chart takes only the objects a bitmap style carries.
    if (IsVectorStyle(LoadFileName) || VectorMode) {
        loadVectorStyle(mirror);
        return;
    }
    // Objects still floating from an earlier load are placed first, as the new style may bring its
    // own.
    if (vectorFloating_)
        placeVectors();
    TUnionBitmap& image = *design->iMainImage->CurrentBitmap;
    auto lines = std::make_unique<TUnionBitmap>();
    // The mask is read into a bitmap of its own and handed on only on success, so a file that
    // cannot be read adds no style to the list.
    if (const TMessageCode code = LoadStyleMask(LoadFileName, image.Width, image.Height, mirror, *lines)) {
        ShowMessageCode(code, mbOK);
        return;
    }
    floatLoadedStyle(std::move(lines));
    // floatLoadedStyle may end without a floating style, and then there is nothing for the objects
    // to travel with.
    if (!StyleImageList.CurrentFloats())
        return;
    // The vector objects the style's design carries float with it, centred
    // on it; a style whose objects cannot be read is not loaded.
    if (const TMessageCode code = floatStyleObjects(mirror)) {
        // Takes the mask off again, so a style never stays loaded without its objects.
        DeleteImage(StyleImageList.ImageIndex);
        ShowMessageCode(code, mbOK);
        return;
    }
    if (vectorFloating_) {
        vectorsRide_ = true;
        // The target is the centre of the style: at (100, 50) and 40 by 20 in size, the objects go
        // to (120, 60).
        moveVectorsTo(StyleImageList.Current()->Rect().topLeft() + StyleImageList.Current()->HotSpot());
        updateImageButtons();
    }
}

// ---- search ----------------------------------------------------------------------------------

void TStyleForm::selectCell(int column, int row)
{
    // Takes chart indexes and adds one for each header. The grid wants the row first, the reverse
    // of this method's order. The focus moves along so that F3 reaches the grid's event filter.
    StringGrid->setCurrentCell(row + 1, column + 1);
    StringGrid->setFocus();
}

void TStyleForm::showSearchStatus()
{
    StatusBar1->showMessage(QStringLiteral("%1/%2").arg(Search.Number).arg(Search.Count));
}

void TStyleForm::sbSearchClick()
{
    const TStyleBar* bar = Chart.Bar(StyleBarIndex);
    int column = 0, row = 0;
    // Start begins a new search and sets column and row for the first hit; FindNext carries on
    // from the state kept in Search.
    const bool found = bar && Search.Start(*bar, edSearch->text(), AllSearch->isChecked(), column, row);
    showSearchStatus();
    if (!found) {
        showPlainMessage(messages_.GetString(73));
        return;
    }
    selectCell(column, row);
}

void TStyleForm::FindNext()
{
    const TStyleBar* bar = Chart.Bar(StyleBarIndex);
    int column = 0, row = 0;
    // Without a bar or a further hit the selection stays where it was and a message is shown. The
    // status line is refreshed in both cases.
    if (bar && Search.Next(*bar, column, row))
        selectCell(column, row);
    else
        showPlainMessage(messages_.GetString(74));
    showSearchStatus();
}

void TStyleForm::showPlainMessage(const QString& text)
{
    TMessageRequest request;
    request.PlainBox = true;
    request.Text = text;
    RunMessageDialog(request);
}
