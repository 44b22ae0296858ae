/*
 * Shows the texture library in a tool window: group buttons choose what the three list boxes hold,
 * a list row chooses an item, and the grid draws that item's weaves, one per cell. CurrentGroup,
 * CurrentKind and CurrentItem hold the selection; handlers change them first, then refill or lay
 * out the grid, and CurrentTextureItem turns them into the item to paint. LoadLibrary has to run
 * before there is anything to show. The owner learns of group, item, zoom, pick and close events
 * through the On... callbacks, which get the form itself and can read its state.
 */
#include "weave/TextureForm.h"

#include "colour/Palette.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "platform/IniFile.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "weave/WeavePicture.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Positions in the loaded string table. buildControls asks for txPlain + kind, so Plain, Twill and
// Satin must stay consecutive and in the order of the kinds.
enum TextureText {
    txCaption = 0,
    txFound = 1,
    txDerive = 2,
    txSpecial = 3,
    txPlain = 4,
    txTwill = 5,
    txSatin = 6,
    txSpeciality = 7
};
// The zoom is the size of one weave point in pixels as far as the grid lines go; Zoom() brings
// whatever is typed into this range.
constexpr int MinZoom = 1, MaxZoom = 9;
const QString PlacementSection = QStringLiteral("TextureTable");

// The grid's cells are painted by the form.
class CellPainter : public QStyledItemDelegate {
public:
    CellPainter(TTextureForm& form)
        : QStyledItemDelegate(&form)
        , form_(form)
    {
    }
    // The base class is not called, so its selection highlight does not appear. Clipping is needed
    // because the bitmap and the caption can be wider than the cell, and save and restore keep the
    // pen and clip from leaking into the next cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setClipRect(option.rect);
        form_.TextureGridDrawCell(*painter, option.rect, index.column(), index.row());
        painter->restore();
    }

private:
    TTextureForm& form_;
};

// The text also becomes the tool tip, which is why the zoom buttons can swap their text for "+"
// and "-" afterwards and still explain themselves.
QToolButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    return b;
}

// One byte per pixel, where 0 is white and 1 is black. Sizes below 1 are raised to 1, since a
// QImage without width or height has no pixel buffer.
QImage whiteBlackBitmap(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Indexed8);
    image.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
    image.fill(0);
    return image;
}

} // namespace

TTextureForm::TTextureForm(QWidget* owner)
    : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("TextureForm"));
    // The strings must be loaded before buildControls, which reads its captions from them.
    strings_.LoadStrings(BinFolder, LanguageName, QStringLiteral("Texture"));
    setWindowTitle(strings_.GetString(txCaption));
    buildControls();
    resize(325, 586);
}

// Without a library readPlacement has never run, and writing here would replace the stored
// placement with the size set in the constructor.
TTextureForm::~TTextureForm()
{
    if (TextureLibrary)
        writePlacement();
}

void TTextureForm::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(32);
    auto* top = new QHBoxLayout(Panel2);
    top->setContentsMargins(2, 2, 2, 2);
    sbFound = button(Panel2, "sbFound", strings_.GetString(txFound));
    sbDerive = button(Panel2, "sbDerive", strings_.GetString(txDerive));
    sbSpecial = button(Panel2, "sbSpecial", strings_.GetString(txSpecial));
    for (QToolButton* b : { sbFound, sbDerive, sbSpecial }) {
        b->setCheckable(true);
        b->setAutoExclusive(true);
        top->addWidget(b, 1);
    }
    // Matches group 0, which LoadLibrary selects.
    sbFound->setChecked(true);
    sbZoomIn = button(Panel2, "sbZoomIn", QStringLiteral("Zoom In"));
    sbZoomIn->setText(QStringLiteral("+"));
    ZoEdit = new QLineEdit(QStringLiteral("3"), Panel2);
    ZoEdit->setObjectName(QStringLiteral("ZoEdit"));
    ZoEdit->setAlignment(Qt::AlignCenter);
    ZoEdit->setFixedWidth(24);
    sbZoomout = button(Panel2, "sbZoomout", QStringLiteral("Zoom Out"));
    sbZoomout->setText(QStringLiteral("-"));
    top->addWidget(sbZoomIn);
    top->addWidget(ZoEdit);
    top->addWidget(sbZoomout);
    layout->addWidget(Panel2);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* lists = new QVBoxLayout(Panel1);
    lists->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, const char*> names[] = { { "PlainText", "PlainListBox" },
        { "TwillText", "TwillListBox" }, { "SatinText", "SatinListBox" } };
    QLabel* labels[3];
    QListWidget* boxes[3];
    for (int kind = 0; kind < 3; ++kind) {
        labels[kind] = new QLabel(strings_.GetString(txPlain + kind), Panel1);
        labels[kind]->setObjectName(QString::fromLatin1(names[kind].first));
        boxes[kind] = new QListWidget(Panel1);
        boxes[kind]->setObjectName(QString::fromLatin1(names[kind].second));
        lists->addWidget(labels[kind]);
        lists->addWidget(boxes[kind], 1);
        // itemClicked comes from the mouse only, so the setCurrentRow in fillLists does not run
        // ListBoxClick.
        connect(boxes[kind], &QListWidget::itemClicked, this, [this, kind] { ListBoxClick(kind); });
    }
    PlainText = labels[0], TwillText = labels[1], SatinText = labels[2];
    PlainListBox = boxes[0], TwillListBox = boxes[1], SatinListBox = boxes[2];
    TextureGrid = new QTableWidget(Splitter1);
    TextureGrid->setObjectName(QStringLiteral("TextureGrid"));
    TextureGrid->horizontalHeader()->hide();
    TextureGrid->verticalHeader()->hide();
    TextureGrid->horizontalHeader()->setDefaultSectionSize(DefaultColWidth);
    TextureGrid->verticalHeader()->setDefaultSectionSize(DefaultRowHeight);
    TextureGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TextureGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TextureGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar that is always there keeps the viewport width the same whatever the number of
    // rows, so adding rows in LayoutGrid does not change how many columns fit.
    TextureGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view does not take ownership of a delegate; the form does, as its parent.
    TextureGrid->setItemDelegate(new CellPainter(*this));
    TextureGrid->setColumnCount(1);
    TextureGrid->setRowCount(1);
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(TextureGrid);
    Splitter1->setSizes({ 160, 165 });
    layout->addWidget(Splitter1, 1);

    connect(sbFound, &QToolButton::clicked, this, [this] { sbFoundClick(); });
    connect(sbDerive, &QToolButton::clicked, this, [this] { sbDeriveClick(); });
    connect(sbSpecial, &QToolButton::clicked, this, [this] { sbSpecialClick(); });
    connect(sbZoomIn, &QToolButton::clicked, this, [this] { sbZoomInClick(); });
    connect(sbZoomout, &QToolButton::clicked, this, [this] { sbZoomoutClick(); });
    connect(ZoEdit, &QLineEdit::editingFinished, this, [this] {
        // Writes the clamped value back into the box: "12" becomes 9, and text that is no number
        // reads as 0 and becomes 1.
        setZoom(Zoom());
        if (OnZoomChange)
            OnZoomChange(*this);
    });
    connect(TextureGrid, &QTableWidget::cellDoubleClicked, this, [this] { TextureGridDblClick(); });
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
}

// Replaces the library and resets the selection to the first item of the first group. The failure
// handler is set before Load so that messages from the conversion are shown too. Selection and
// lists come before LayoutGrid, which counts the weaves of the current item.
bool TTextureForm::LoadLibrary()
{
    TextureLibrary = std::make_unique<TTexture>();
    TextureLibrary->OnFailure = [](TMessageCode code) { ShowMessageCode(code, mbOK); };
    TextureLibrary->Load(TextureFolder);
    // One bitmap serves all cells; it is 20 pixels lower than a row to leave room for the caption.
    CellBitmap = whiteBlackBitmap(DefaultColWidth, DefaultRowHeight - 20);
    readPlacement();
    CurrentGroup = CurrentKind = 0;
    CurrentItem = 0;
    fillLists();
    LayoutGrid();
    // Makes the next double click choose a palette entry again.
    FirstPick = true;
    return true;
}

void TTextureForm::readPlacement()
{
    const platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    QRect placed(ini.ReadInteger(PlacementSection, QStringLiteral("FormLeft"), 10),
        ini.ReadInteger(PlacementSection, QStringLiteral("FormTop"), 50),
        ini.ReadInteger(PlacementSection, QStringLiteral("FormWidth"), 333),
        ini.ReadInteger(PlacementSection, QStringLiteral("FormHeight"), 620));
    // A stored height greater than that of the main window discards the whole stored placement,
    // position included, for a fixed one.
    if (MainImageForm && MainImageForm->height() < placed.height())
        placed = QRect(2, 2, 520, 650);
    move(placed.topLeft());
    resize(std::max(placed.width(), 100), std::max(placed.height(), 100));
}

void TTextureForm::writePlacement()
{
    platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    // A window left beyond the left or top edge is stored at 10, so x = -40 comes back as 10.
    ini.WriteInteger(PlacementSection, QStringLiteral("FormLeft"), x() < 0 ? 10 : x());
    ini.WriteInteger(PlacementSection, QStringLiteral("FormTop"), y() < 0 ? 10 : y());
    ini.WriteInteger(PlacementSection, QStringLiteral("FormWidth"), width());
    ini.WriteInteger(PlacementSection, QStringLiteral("FormHeight"), height());
    ini.UpdateFile();
}

// Any kind other than 1 or 2 gives the Plain box, which also serves the speciality group.
QListWidget* TTextureForm::listOf(int kind) const
{
    return kind == 1 ? TwillListBox : kind == 2 ? SatinListBox : PlainListBox;
}

// Row n of a box must stay item n of its library list, because ListBoxClick uses the row as the
// item index; sorting or leaving out rows here would select the wrong item.
void TTextureForm::fillLists()
{
    for (int kind = 0; kind < 3; ++kind)
        listOf(kind)->clear();
    if (!TextureLibrary)
        return;
    // Items ignores the kind for the speciality group, so running over three kinds would show the
    // same list three times.
    for (int kind = 0; kind < (CurrentGroup == TTexture::grSpeciality ? 1 : 3); ++kind) {
        for (const auto& item : TextureLibrary->Items(CurrentGroup, kind)) {
            const int size = item->GetSize();
            listOf(kind)->addItem(CurrentGroup == TTexture::grFoundation
                    ? QString::asprintf("  %d x %d", size, size)
                    : item->Name);
        }
    }
    if (PlainListBox->count() > 0)
        PlainListBox->setCurrentRow(0);
}

// The selection is set before fillLists and LayoutGrid, which both read it, and OnGroupChange
// comes last so that the owner sees the finished state. For the speciality group the Plain label
// changes its text and the other two boxes stay empty.
void TTextureForm::SelectGroup(int group)
{
    CurrentGroup = uint8_t(group);
    CurrentKind = 0;
    CurrentItem = 0;
    const bool special = group == TTexture::grSpeciality;
    PlainText->setText(strings_.GetString(special ? txSpeciality : txPlain));
    TwillText->setEnabled(!special);
    SatinText->setEnabled(!special);
    fillLists();
    LayoutGrid();
    TextureGrid->viewport()->update();
    if (OnGroupChange)
        OnGroupChange(*this);
}

void TTextureForm::ListBoxClick(int kind)
{
    CurrentKind = uint8_t(kind);
    // The three boxes act as one list, so a choice in one takes the highlight off the others.
    for (int other = 0; other < 3; ++other)
        if (other != kind)
            listOf(other)->clearSelection();
    const int line = listOf(kind)->currentRow();
    if (!TextureLibrary || !TTexture::ValidList(CurrentGroup, kind) || line < 0
        || line >= int(TextureLibrary->Items(CurrentGroup, kind).size()))
        return;
    CurrentItem = int16_t(line);
    LayoutGrid();
    // Puts the current cell on the first weave, so that CurrentCellIndex does not keep a position
    // from the item shown before.
    TextureGrid->setCurrentCell(0, 0);
    TextureGrid->viewport()->update();
    if (OnItemSelect)
        OnItemSelect(*this);
}

// Null when no library is loaded or the selection lies outside its list, as with an empty group;
// callers test for it. The library owns the item, so the pointer must not be kept across
// LoadLibrary.
const TTextureItem* TTextureForm::CurrentTextureItem() const
{
    if (!TextureLibrary || !TTexture::ValidList(CurrentGroup, CurrentKind))
        return nullptr;
    const TTextureItemList& list = TextureLibrary->Items(CurrentGroup, CurrentKind);
    return CurrentItem >= 0 && CurrentItem < int(list.size()) ? list[size_t(CurrentItem)].get() : nullptr;
}

// Counts cells row by row, as TextureGridDrawCell does: with 3 columns, row 2 and column 1 give 7.
// The result can lie past the last weave, and it means another weave once LayoutGrid changes the
// number of columns.
int TTextureForm::CurrentCellIndex() const
{
    const int row = TextureGrid->currentRow(), column = TextureGrid->currentColumn();
    return row < 0 || column < 0 ? -1 : row * TextureGrid->columnCount() + column;
}

int TTextureForm::Zoom() const
{
    return std::clamp(ZoEdit->text().trimmed().toInt(), MinZoom, MaxZoom);
}

// The edit box is the only place the zoom is kept. Setting its text from code does not raise
// editingFinished, so the handler in buildControls is not entered again.
void TTextureForm::setZoom(int zoom)
{
    ZoEdit->setText(QString::asprintf("%i", zoom));
    TextureGrid->viewport()->update();
}

void TTextureForm::LayoutGrid()
{
    // The viewport is what the cells get, the scroll bar and frame already
    // taken off; the grid lines are drawn inside the cells.
    const int width = TextureGrid->viewport()->width(), height = TextureGrid->viewport()->height();
    const int columns = std::max(1, width / DefaultColWidth);
    int rows = std::max(1, height / DefaultRowHeight);
    const TTextureItem* item = CurrentTextureItem();
    const int weaves = item ? int(item->Weaves.size()) : 0;
    // Rows are added until each weave has a cell: 9 weaves in a grid of 2 by 3 need 5 rows, since
    // 2 * 4 is still 8. Cells left over are painted white.
    while (columns * rows < weaves)
        ++rows;
    TextureGrid->setColumnCount(columns);
    TextureGrid->setRowCount(rows);
}

void TTextureForm::Splitter1Moved()
{
    // widenForGrid lays the grid out only when it really widens the window, so LayoutGrid follows
    // here for the other case.
    widenForGrid(SplitterCellWidth);
    LayoutGrid();
}

void TTextureForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutGrid();
    widenForGrid(DefaultColWidth);
}

// Widens the window, not just the pane, when the grid is narrower than least, so that the list
// side keeps its width.
void TTextureForm::widenForGrid(int least)
{
    // Before the window shows, its layout has not given the grid a width.
    const int missing = least - TextureGrid->width();
    if (missing <= 0 || widening_ || !isVisible())
        return;
    // The resize below can come back here through resizeEvent; the flag ends that inner call.
    widening_ = true;
    // Taken before the resize, because the splitter shares new width between both panes. Giving
    // all of it to the grid turns 200 and 100 with 65 missing into 200 and 165.
    QList<int> sizes = Splitter1->sizes();
    resize(width() + missing, height());
    if (sizes.size() == 2) {
        sizes[1] += missing;
        Splitter1->setSizes(sizes);
    }
    widening_ = false;
    LayoutGrid();
}

void TTextureForm::sbZoomInClick()
{
    // Works on the typed number, not the clamped one: 9 or more stays as it is without a callback,
    // while -5 goes to 1.
    const int zoom = ZoEdit->text().trimmed().toInt();
    if (zoom > MaxZoom - 1)
        return;
    setZoom(std::max(zoom + 1, MinZoom));
    if (OnZoomChange)
        OnZoomChange(*this);
}

void TTextureForm::sbZoomoutClick()
{
    const int zoom = ZoEdit->text().trimmed().toInt();
    if (zoom < MinZoom + 1)
        return;
    // The upper limit matters for typed values not yet corrected: 20 becomes 9, not 19.
    setZoom(std::min(zoom - 1, MaxZoom));
    if (OnZoomChange)
        OnZoomChange(*this);
}

// Paints one cell: the weave into the shared bitmap, the lines over it, then the caption below.
// Cells past the last weave, and empty weaves, stay white.
void TTextureForm::TextureGridDrawCell(QPainter& painter, const QRect& rect, int column, int row)
{
    painter.fillRect(rect, Qt::white);
    const TTextureItem* item = CurrentTextureItem();
    const int index = column + row * TextureGrid->columnCount();
    if (!item || index >= int(item->Weaves.size()))
        return;
    const TVazBitData& weave = *item->Weaves[size_t(index)];
    if (weave.IsEmpty())
        return;
    const int z = Zoom();
    // PaintWeave gets the raw pixels, so it needs the bytes per line, which QImage pads and which
    // can exceed the width.
    PaintWeave(CellBitmap.bits(), int(CellBitmap.bytesPerLine()), CellBitmap.width(), CellBitmap.height(),
        weave, z, 0);
    painter.drawImage(rect.topLeft(), CellBitmap);
    const int left = rect.left(), bottom = rect.top() + CellBitmap.height() - 1;
    const int right = left + CellBitmap.width(), top = rect.top();
    // Horizontal lines are counted from the bottom edge upwards, so a part step is left at the
    // top.
    auto lines = [&](int step, const QColor& colour) {
        painter.setPen(colour);
        for (int x = left; x < right; x += step)
            painter.drawLine(x, top, x, bottom);
        for (int y = bottom; y >= top; y -= step)
            painter.drawLine(left, y, right - 1, y);
    };
    if (z >= 7)
        lines(z, Qt::blue);
    if (z >= 4) {
        painter.setPen(Qt::red);
        for (int x = left; x < right; x += z * weave.Width)
            painter.drawLine(x, top, x, bottom);
        for (int y = bottom; y >= top; y -= z * weave.Height)
            painter.drawLine(left, y, right - 1, y);
    }
    painter.setPen(Qt::black);
    const QRect band(rect.left(), rect.bottom() - 18, rect.width(), 16);
    const QString caption
        = QString::asprintf("<< %s >> %d x %d", qPrintable(weave.Name), weave.Width, weave.Height);
    // A caption that is too wide starts at the left, so the clip cuts its end; centred, it would
    // lose the start of the name as well.
    const bool wide = painter.fontMetrics().horizontalAdvance(caption) > band.width();
    painter.drawText(band, (wide ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, caption);
}

void TTextureForm::TextureGridDblClick()
{
    const TTextureItem* item = CurrentTextureItem();
    const int index = CurrentCellIndex();
    if (!item || index < 0 || index >= int(item->Weaves.size()))
        return;
    // The callback runs before the palette is read, so GetUseColor reflects whatever the owner did
    // with the pick.
    if (OnPick)
        OnPick(*this);
    if (FirstPick) {
        TPalette* palette = MainImageForm ? MainImageForm->Palette.get() : nullptr;
        // Only the first pick after LoadLibrary sets this index; later picks keep it. Without a
        // palette it is 0, and an index past the last entry is not passed to the palette window.
        PickColorIndex = palette ? palette->GetUseColor() + 1 : 0;
        if (palette && PickColorIndex < TPalette::EntryCount)
            Hooks::PaletteWindow().SetChoiceIndex(PickColorIndex);
        FirstPick = false;
    }
}

void TTextureForm::closeEvent(QCloseEvent* event)
{
    // Called for each close, hidden or final, and before ClosingForGood is read.
    if (OnCloseWindow)
        OnCloseWindow(*this);
    if (ClosingForGood) {
        event->accept();
        return;
    }
    // An ordinary close only hides the window, which keeps the library and the selection for the
    // next time it is shown.
    event->ignore();
    hide();
}
