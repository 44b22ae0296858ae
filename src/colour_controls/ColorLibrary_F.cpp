/*
 * Shows one of four colour collections in a single tool window: the current palette as a table,
 * the computed printer pages as a grid, or a standard or Dezudez book as columns of chips.
 * SetLibraryKind tears down the old view and builds the new one, and LaidOut and Active hold back
 * layout and repainting until that is done. Grid cells hold no items; a delegate sends each paint
 * request back to the form, which reads the live data. Choosing a colour writes it to the selected
 * entry of the palette window, after an undo step, then refreshes the document and calls ChipHook.
 */
#include "colour_controls/ColorLibrary_F.h"

#include "colour/ColorBooks.h"
#include "colour/ColorConversions.h"
#include "colour_controls/DIB256Palette.h"
#include "colour/DezudezColor.h"
#include "colour/Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "colour/PrinterColor.h"
#include "colour/StandardColor.h"
#include "colour_controls/VQShape.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "foundation/Tnumedit.h"
#include "imaging/UnionBitmap.h"
#include "imaging/DocumentHost.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

TColorLibraryForm* ColorLibraryForm = nullptr;

namespace {

// Item numbers in the loaded text list. The palette headers use FirstColumnHeader + column, so
// items 8 to 15 are taken by the eight columns.
enum LibraryText {
    CaptionText = 0,
    FirstPageText = 1,
    CenterPageText = 2,
    EndPageText = 3,
    BeforePageText = 4,
    PaletteCaption = 5,
    PrinterCaption = 6,
    NextPageText = 7,
    FirstColumnHeader = 8,
};

constexpr int PaletteRows = 252;
constexpr int PaletteColumns = 8;
// Seven widths for eight columns; the last column falls back to the header's default width.
constexpr int PaletteColumnWidths[] = { 40, 60, 140, 315, 88, 88, 80 };
constexpr int ButtonPanelHeight = 32;
constexpr int StandardFirstPage = 1;
constexpr int DezudezFirstPage = 1001;

// Red is the lowest byte: 0x336699 gives red 0x99, green 0x66, blue 0x33.
QColor colorOf(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// The grid hands every cell to the form's drawing handler.
class TCellDrawer : public QStyledItemDelegate {
public:
    // A view does not own its delegate, so the form is made its parent and deletes it. The form
    // also outlives each use of form_ that way.
    explicit TCellDrawer(TColorLibraryForm* form) : QStyledItemDelegate(form), form_(form) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        painter->save();
        painter->setClipRect(option.rect);
        form_->StringGridDrawCell(*painter, index.column(), index.row(), option.rect);
        // Drawn after the cell so that the frame lies on top. The rectangle is drawn in by one
        // pixel to keep the 2-pixel pen inside the clip.
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.highlight().color(), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

private:
    TColorLibraryForm* form_;
};

// The palette to display: the palette window's own if it has one, otherwise the active document's,
// otherwise null. The second source can be shown but not edited here, because edits go through
// paletteGrid.
TPalette* shownPalette()
{
    if (PaletteWindow && PaletteWindow->DIB256Palette->GetPalette())
        return PaletteWindow->DIB256Palette->GetPalette();
    return ActiveDocument() ? ActiveDocument()->DocumentPalette() : nullptr;
}

// The target for edits and for the current choice. A non-null result also guarantees that
// PaletteWindow exists, which callers rely on when they use it without a check of their own.
TDIB256Palette* paletteGrid()
{
    return PaletteWindow && PaletteWindow->DIB256Palette->GetPalette() ? PaletteWindow->DIB256Palette : nullptr;
}

} // namespace

TColorLibraryForm::TColorLibraryForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ColorLibraryForm"));
    texts_.LoadStrings(BinFolder, LanguageName, QStringLiteral("ColorLibrary"));
    BuildControls();
    FormCreate();
}

TColorLibraryForm::~TColorLibraryForm()
{
    FormDestroy();
    // Clears the global only if it points to this form, so that another instance stays registered.
    if (ColorLibraryForm == this)
        ColorLibraryForm = nullptr;
}

QPushButton* TColorLibraryForm::AddPageButton(const char* name, int textItem, void (TColorLibraryForm::*handler)())
{
    auto* button = new QPushButton(texts_.GetString(textItem), ButtonPanel);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

void TColorLibraryForm::BuildControls()
{
    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    StringGrid = new QTableWidget(PaletteRows, 9, Panel);
    StringGrid->setObjectName(QStringLiteral("StringGrid"));
    StringGrid->setItemDelegate(new TCellDrawer(this));
    StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid->verticalHeader()->hide();
    auto* panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(StringGrid);
    connect(StringGrid, &QTableWidget::cellDoubleClicked, this, &TColorLibraryForm::StringGridDblClick);

    PanelPantone = new QFrame(this);
    PanelPantone->setObjectName(QStringLiteral("PanelPantone"));
    PanelPantone->setFrameShape(QFrame::Panel);
    PanelPantone->setFrameShadow(QFrame::Sunken);
    ScrollBarPantone = new QScrollBar(Qt::Horizontal, PanelPantone);
    ScrollBarPantone->setObjectName(QStringLiteral("ScrollBarPantone"));
    ScrollBarPantone->setRange(0, 0);
    connect(ScrollBarPantone, &QScrollBar::valueChanged, this, &TColorLibraryForm::ScrollBarPantoneChange);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonFirstPage = AddPageButton("ButtonFirstPage", FirstPageText, &TColorLibraryForm::ButtonFirstPageClick);
    ButtonCenterPage = AddPageButton("ButtonCenterPage", CenterPageText, &TColorLibraryForm::ButtonCenterPageClick);
    ButtonEndPage = AddPageButton("ButtonEndPage", EndPageText, &TColorLibraryForm::ButtonEndPageClick);
    EditPage = new TNumEdit(ButtonPanel);
    EditPage->setObjectName(QStringLiteral("EditPage"));
    connect(EditPage, &TNumEdit::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers) { EditPageKeyDown(key); });
    // The form filters this field to see mouse releases, and the two panels below to see their
    // resizes; eventFilter handles all three.
    EditPage->installEventFilter(this);
    ButtonBeforePage = AddPageButton("ButtonBeforePage", BeforePageText, &TColorLibraryForm::ButtonBeforePageClick);
    ButtonNextPage = AddPageButton("ButtonNextPage", NextPageText, &TColorLibraryForm::ButtonNextPageClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel, 1);
    layout->addWidget(PanelPantone, 1);
    layout->addWidget(ButtonPanel);
    PanelPantone->installEventFilter(this);
    ButtonPanel->installEventFilter(this);
}

// Starts with all views hidden and disabled and the button strip at zero height. InitForm turns on
// just the parts its kind needs.
void TColorLibraryForm::FormCreate()
{
    setWindowTitle(texts_.GetString(CaptionText));
    resize(795, 626);
    Panel->hide();
    Panel->setEnabled(false);
    PanelPantone->hide();
    PanelPantone->setEnabled(false);
    ButtonPanel->hide();
    ButtonPanel->setFixedHeight(0);
    ApplyFont();
}

void TColorLibraryForm::FormDestroy()
{
    FreePageColumns();
}

void TColorLibraryForm::ApplyFont()
{
    ApplyProgramFont(this);
    QFont font = StringGrid->font();
    ApplyProgramFont(font);
    // The grid and the chip panel take the program font but keep 8 points, whatever size the
    // program font has.
    font.setPointSize(8);
    StringGrid->setFont(font);
    PanelPantone->setFont(font);
}

bool TColorLibraryForm::eventFilter(QObject* watched, QEvent* event)
{
    // The layout gives these panels their size at its own time, possibly after the form's
    // resizeEvent, so their contents are placed again when the panels themselves change.
    if (event->type() == QEvent::Resize && (watched == PanelPantone || watched == ButtonPanel))
        ArrangeControls();
    // Acting on the release lets the field handle the press first, before the whole text is
    // selected. The event is still passed on.
    if (watched == EditPage && event->type() == QEvent::MouseButtonRelease)
        EditPageClick();
    return QWidget::eventFilter(watched, event);
}

void TColorLibraryForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TColorLibraryForm::FormResize()
{
    ArrangeControls();
    RefreshPage();
}

// ---- building and tearing down the view ----

void TColorLibraryForm::SetLibraryKind(int kind, TUnionBitmap* image)
{
    // Must come before the new kind is stored, because ExitForm uses LibraryKind to decide which
    // view to take down.
    ExitForm();
    LibraryKind = kind;
    InitForm(image);
}

void TColorLibraryForm::InitForm(TUnionBitmap* image)
{
    // A hidden window is not built. LibraryKind keeps the chosen kind, but Active stays false
    // after SetLibraryKind, so InitForm has to run again once the window is visible.
    if (!isVisible())
        return;
    switch (LibraryKind) {
    case KindPalette:
        InitPaletteList(image);
        break;
    case KindPrinter:
        InitPrinterPages();
        break;
    case KindStandard:
    case KindDezudez:
        InitBookPages();
        break;
    default:
        return;
    }
    // Both flags must be set before the two calls below, since ArrangeControls returns without
    // LaidOut and RefreshPage returns without Active. Resizes during the build are ignored for the
    // same reason.
    LaidOut = true;
    Active = true;
    ArrangeControls();
    RefreshPage();
    show();
}

void TColorLibraryForm::InitPaletteList(TUnionBitmap* image)
{
    Panel->setEnabled(true);
    Panel->show();
    StringGrid->setColumnCount(PaletteColumns);
    StringGrid->setRowCount(PaletteRows);
    StringGrid->horizontalHeader()->show();
    StringGrid->verticalHeader()->setDefaultSectionSize(24);
    for (int c = 0; c < PaletteColumns; ++c) {
        StringGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(texts_.GetString(FirstColumnHeader + c)));
        if (c < int(std::size(PaletteColumnWidths)))
            StringGrid->setColumnWidth(c, PaletteColumnWidths[c]);
        else
            StringGrid->setColumnWidth(c, StringGrid->horizontalHeader()->defaultSectionSize());
    }
    StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Starts on the entry chosen in the palette window; without that window the grid keeps its own
    // current cell.
    if (TDIB256Palette* grid = paletteGrid())
        StringGrid->setCurrentCell(grid->GetChoiceIndex(), 0);
    CountShares(image);
    // Needs the column widths set above.
    showEveryColumn();
    setWindowTitle(texts_.GetString(PaletteCaption));
    ButtonPanel->hide();
    ButtonPanel->setFixedHeight(0);
}

// The window widens, as far as the screen allows, until the last column
// shows whole; on a screen too narrow for that the name column gives up
// the rest.
void TColorLibraryForm::showEveryColumn()
{
    constexpr int NameColumn = 3, NarrowestName = 120;
    // Room for the frame and the vertical scroll bar, which take width from the columns.
    const int chrome = 2 * StringGrid->frameWidth() + StringGrid->verticalScrollBar()->sizeHint().width();
    int needed = chrome;
    for (int c = 0; c < StringGrid->columnCount(); ++c)
        needed += StringGrid->columnWidth(c);
    int room = needed;
    if (const QScreen* shown = screen()) {
        // The window's own frame takes room on the screen as well.
        const int frame = std::max(frameGeometry().width() - width(), 8);
        room = std::min(needed, shown->availableGeometry().width() - frame);
    }
    // The window is only ever widened here, so a user's wider size survives.
    if (width() < room)
        resize(room, height());
    // If 1000 pixels are needed and the window stays at 900, the name column shrinks from 315 to
    // 215. It stops at 120, and beyond that the grid has to scroll.
    const int overflow = needed - width();
    if (overflow > 0)
        StringGrid->setColumnWidth(
            NameColumn, std::max(NarrowestName, StringGrid->columnWidth(NameColumn) - overflow));
}

// Updates the share column for a changed image without rebuilding the view. Outside the visible
// palette view it returns before walking the pixels.
void TColorLibraryForm::RecountShares(TUnionBitmap* image)
{
    if (!Active || LibraryKind != KindPalette || !isVisible())
        return;
    CountShares(image);
    StringGrid->viewport()->update();
}

// Turns the pixels of an 8-bit image into a percentage per palette index. Shares is cleared first,
// so no image, another bit depth or a failed line access leaves 0.00 in each row and not the
// values of the previous image.
void TColorLibraryForm::CountShares(TUnionBitmap* image)
{
    Shares.fill(0.0);
    if (!image || image->BitsPerPixel != 8)
        return;
    if (!image->BeginLineAccess()) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("ColorLibrary_F"), QStringLiteral("TColorLibraryForm::InitForm"),
            743);
        ShowMessageCode(ErrNoMemory, mbOK);
        return;
    }
    // An 8-bit pixel is at most 255, so it can index the 256 counters directly.
    std::array<uint64_t, 256> counts {};
    uint64_t total = 0;
    for (int32_t y = 0; y < image->Height; ++y) {
        const uint8_t* line = image->ReadLine(y);
        // A line that cannot be read is left out of the total too, so the percentages refer to the
        // pixels really counted.
        if (!line)
            continue;
        for (int32_t x = 0; x < image->Width; ++x)
            ++counts[line[x]];
        total += uint64_t(image->Width);
    }
    image->EndLineAccess();
    // Avoids dividing by zero for an empty image or one with no readable line.
    if (total == 0)
        return;
    // 50 pixels out of 200 give 25.0.
    for (size_t i = 0; i < counts.size(); ++i)
        Shares[i] = double(counts[i]) * 100.0 / double(total);
}

void TColorLibraryForm::InitPrinterPages()
{
    Panel->setEnabled(true);
    Panel->show();
    StringGrid->horizontalHeader()->hide();
    StringGrid->horizontalHeader()->setDefaultSectionSize(70);
    StringGrid->verticalHeader()->setDefaultSectionSize(60);
    StringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // PrinterPage survives a change of view, so the last page comes back. ExitForm has set
    // ShownPrinterPage to -1, which is what lets SetPrinterPage lay out the same page number
    // again.
    SetPrinterPage(PrinterPage);
    setWindowTitle(texts_.GetString(PrinterCaption));
    ButtonPanel->setEnabled(true);
    ButtonPanel->show();
    ButtonPanel->setFixedHeight(ButtonPanelHeight);
}

void TColorLibraryForm::InitBookPages()
{
    PanelPantone->setEnabled(true);
    PanelPantone->show();
    MakePageColumns();
    // Changing the range or value would otherwise call ScrollBarPantoneChange while the view is
    // still being built. InitForm does the first refresh, and the page field is filled below.
    ScrollBarPantone->blockSignals(true);
    // The scroll value is the page index of the leftmost column, so the highest value puts the
    // last page in the last column. A book with fewer pages than columns gets the range 0..0.
    ScrollBarPantone->setRange(0, std::max(0, BookPageCount() - PageColumns));
    ScrollBarPantone->setValue(0);
    ScrollBarPantone->blockSignals(false);
    setWindowTitle(LibraryKind == KindStandard ? QStringLiteral("VQ Standard Color") : QStringLiteral("VQ Dezudez Color"));
    ButtonPanel->setEnabled(true);
    ButtonPanel->show();
    ButtonPanel->setFixedHeight(ButtonPanelHeight);
    ShowEditPage(LibraryKind == KindStandard ? StandardFirstPage : DezudezFirstPage);
}

void TColorLibraryForm::MakePageColumns()
{
    // Drops earlier columns first, so a repeated build does not leave a second set of widgets on
    // the panel.
    FreePageColumns();
    for (int c = 0; c < PageColumns; ++c) {
        auto column = MakeColorChipColumn(PanelPantone, ChipsPerPage, [this](VQShape* chip) {
            chip->OnClick = [this](VQShape* shape) { ChipClick(shape); };
        });
        column->Caption->setObjectName(QStringLiteral("PageCaption%1").arg(c));
        column->Panel->setObjectName(QStringLiteral("PagePanel%1").arg(c));
        // PanelPantone is already visible, and Qt keeps children added to a visible parent hidden
        // until they are shown. The chips stay hidden until ShowBookPage has an entry for them.
        column->Caption->show();
        column->Panel->show();
        columns_.push_back(std::move(column));
    }
}

// The column structs hold plain pointers, so the widgets are deleted by hand before the list is
// cleared. A deleted widget leaves its parent's child list, so the parent does not delete it
// again.
void TColorLibraryForm::FreePageColumns()
{
    for (auto& column : columns_) {
        delete column->Caption;
        delete column->Panel;  // with its chips and labels
    }
    columns_.clear();
}

void TColorLibraryForm::ExitForm()
{
    // Nothing was built, so there is nothing to take down; this makes the first SetLibraryKind and
    // repeated calls harmless.
    if (!Active)
        return;
    switch (LibraryKind) {
    case KindPalette:
        Panel->hide();
        Panel->setEnabled(false);
        break;
    case KindPrinter:
        ButtonPanel->hide();
        ButtonPanel->setEnabled(false);
        Panel->hide();
        Panel->setEnabled(false);
        // Forgets the page on show so that the next SetPrinterPage does not return early.
        ShownPrinterPage = -1;
        break;
    default:
        ButtonPanel->hide();
        ButtonPanel->setEnabled(false);
        PanelPantone->hide();
        PanelPantone->setEnabled(false);
        FreePageColumns();
        break;
    }
    // Stops layout and refresh until another view is built; in the book views the columns they
    // would use are already gone.
    LaidOut = false;
    Active = false;
}

// ---- layout ----

void TColorLibraryForm::ArrangeControls()
{
    // The palette view has neither page buttons nor chips, and its grid is sized by the layout.
    if (!LaidOut || LibraryKind == KindPalette)
        return;
    // Six equal controls; the 10 spare pixels cover the two gaps of 4 around the page field. At a
    // width of 795 each gets 785 / 6 = 130 and the last one ends at 788.
    const int w = (ButtonPanel->width() - 10) / 6;
    int x = 0;
    for (QWidget* control : std::initializer_list<QWidget*> { ButtonFirstPage, ButtonCenterPage, ButtonEndPage,
             EditPage, ButtonBeforePage, ButtonNextPage }) {
        if (control == EditPage || control == ButtonBeforePage)
            x += 4;
        control->setGeometry(x, 4, w, ButtonPanelHeight - 8);
        x += w;
    }
    if (LibraryKind != KindStandard && LibraryKind != KindDezudez)
        return;
    const int sbHeight = ScrollBarPantone->sizeHint().height();
    ScrollBarPantone->setGeometry(4, PanelPantone->height() - sbHeight - 4, PanelPantone->width() - 8, sbHeight);
    // The 96 pixels are six gaps of 16 around five columns. A panel 795 wide gives columns of 139,
    // starting at 16, 171, 326, 481 and 636.
    const int cw = (PanelPantone->width() - 96) / 5;
    // 36 pixels above the column panel for the caption, and 16 below it down to the scroll bar's
    // own height, of which 4 lie under the bar.
    const int ch = PanelPantone->height() - sbHeight - 52;
    // Seven chips, each with 28 pixels for its label and gaps, plus 8 at the top make 7 * 28 + 8 =
    // 204 fixed pixels. The rest is shared out as chip height.
    const int chh = (ch - 204) / 7;
    for (int c = 0; c < int(columns_.size()); ++c) {
        TPageColumn& column = *columns_[size_t(c)];
        const int x0 = 16 + c * (cw + 16);
        column.Caption->setGeometry(x0, 16, cw, 12);
        column.Panel->setGeometry(x0, 36, cw, ch);
        int y = 8;
        for (TChipRecord& chip : column.Chips) {
            chip.Chip->setGeometry(8, y, cw - 16, chh);
            chip.Label->setGeometry(8, y + chh + 8, cw - 16, 12);
            y += chh + 28;
        }
    }
}

// ---- pages ----

int TColorLibraryForm::BookPageCount() const
{
    if (LibraryKind == KindStandard)
        return StandardColorBook ? StandardColorBook->GetPageCount() : 0;
    if (LibraryKind == KindDezudez)
        return DezudezColorBook ? DezudezColorBook->GetPageCount() : 0;
    return 0;
}

void TColorLibraryForm::RefreshPage()
{
    if (!isVisible() || !Active)
        return;
    if (LibraryKind == KindPalette || LibraryKind == KindPrinter)
        StringGrid->viewport()->update();
    else if (LibraryKind == KindStandard)
        ShowStandardPages();
    else if (LibraryKind == KindDezudez)
        ShowDezudezPages();
}

namespace {

// One body for both books, whose page and entry types differ. It returns false, with the outputs
// untouched, for a book that is not loaded or an index out of range, so callers can ask for
// entries past the end of a page.
template <class Book>
bool bookEntryOf(const Book* book, int pageIndex, int entryIndex, uint16_t& pageNumber, uint8_t& entryNumber,
    uint32_t& colorRef, QString& name)
{
    if (!book || pageIndex < 0 || pageIndex >= book->GetPageCount())
        return false;
    const auto& page = book->GetPage(pageIndex);
    if (entryIndex < 0 || entryIndex >= page.GetEntryCount())
        return false;
    const auto& entry = page.Entries[size_t(entryIndex)];
    pageNumber = page.Number;
    entryNumber = uint8_t(entry.Number);
    colorRef = PackRGB(entry.Red, entry.Green, entry.Blue);
    name = book->GetEntryName(entry);
    return true;
}

// Each kind other than KindStandard goes to the Dezudez book, so callers must first make sure that
// a book view is showing.
bool bookEntry(int kind, int pageIndex, int entryIndex, uint16_t& pageNumber, uint8_t& entryNumber,
    uint32_t& colorRef, QString& name)
{
    if (kind == TColorLibraryForm::KindStandard)
        return bookEntryOf(StandardColorBook, pageIndex, entryIndex, pageNumber, entryNumber, colorRef, name);
    return bookEntryOf(DezudezColorBook, pageIndex, entryIndex, pageNumber, entryNumber, colorRef, name);
}

// Turns a page's position in the book into the number printed on it; the two are not the same
// thing. False when there is no such page.
bool bookPageNumber(int kind, int pageIndex, uint16_t& number)
{
    const int count = kind == TColorLibraryForm::KindStandard
        ? (StandardColorBook ? StandardColorBook->GetPageCount() : 0)
        : (DezudezColorBook ? DezudezColorBook->GetPageCount() : 0);
    if (pageIndex < 0 || pageIndex >= count)
        return false;
    number = kind == TColorLibraryForm::KindStandard ? StandardColorBook->GetPage(pageIndex).Number
                                                      : DezudezColorBook->GetPage(pageIndex).Number;
    return true;
}

} // namespace

// Fills column c with the page at pageIndex. Columns are reused while scrolling, so whatever the
// previous page showed has to be replaced or hidden, including chips beyond the new page's last
// entry and a whole column past the end of the book.
void TColorLibraryForm::ShowBookPage(int c, int pageIndex)
{
    TPageColumn& column = *columns_[size_t(c)];
    uint16_t number = 0;
    const bool hasPage = bookPageNumber(LibraryKind, pageIndex, number);
    column.Caption->setText(hasPage ? QString::asprintf("< %d >", number) : QString());
    const bool selectedPage = PaletteWindow && PaletteWindow->SelectedBookPage == pageIndex;
    for (int k = 0; k < ChipsPerPage; ++k) {
        TChipRecord& chip = column.Chips[size_t(k)];
        uint16_t pageNumber = 0;
        uint8_t entryNumber = 0;
        uint32_t color = 0;
        QString name;
        if (!hasPage || !bookEntry(LibraryKind, pageIndex, k, pageNumber, entryNumber, color, name)) {
            chip.Chip->hide();
            chip.Label->clear();
            continue;
        }
        const bool selected = selectedPage && PaletteWindow->SelectedBookEntry == k;
        chip.Chip->SetBrushColor(color);
        // The outline normally has the chip's own colour and so disappears; the selected chip gets
        // a contrasting one.
        chip.Chip->SetPenColor(selected ? GetContrastColor(color) : color);
        chip.Chip->show();
        chip.Chip->setToolTip(name);
        chip.Label->setText(name);
        chip.Label->setToolTip(name);
        chip.Label->setStyleSheet(selected ? QStringLiteral("color: red") : QString());
    }
}

void TColorLibraryForm::ShowStandardPages()
{
    if (!isVisible() || columns_.empty())
        return;
    const int p = ScrollBarPantone->value();
    for (int c = 0; c < int(columns_.size()); ++c)
        ShowBookPage(c, p + c);
}

void TColorLibraryForm::ShowDezudezPages()
{
    // The same drawing serves both books, because ShowBookPage picks the book by LibraryKind.
    ShowStandardPages();
}

void TColorLibraryForm::ChipClick(VQShape* shape)
{
    if (LibraryKind != KindStandard && LibraryKind != KindDezudez)
        return;
    for (int c = 0; c < int(columns_.size()); ++c) {
        for (int k = 0; k < ChipsPerPage; ++k) {
            // The chip is found by its pointer; its place in the columns gives the page offset c
            // and the entry index k.
            if (columns_[size_t(c)]->Chips[size_t(k)].Chip != shape)
                continue;
            const int pageIndex = ScrollBarPantone->value() + c;
            uint16_t pageNumber = 0;
            uint8_t entryNumber = 0;
            uint32_t color = 0;
            QString name;
            TDIB256Palette* grid = paletteGrid();
            // Checked before the undo step is pushed, so a click that changes nothing leaves no
            // undo step behind.
            if (!grid || !bookEntry(LibraryKind, pageIndex, k, pageNumber, entryNumber, color, name))
                return;
            // Has to come before the colour is set, so that the undo step holds the old one.
            PaletteWindow->PushColorUndo();
            uint8_t red, green, blue;
            UnpackRGB(color, red, green, blue);
            const auto index = uint8_t(grid->GetChoiceIndex());
            if (LibraryKind == KindStandard)
                grid->SetVQStandardColor(index, pageNumber, entryNumber, red, green, blue);
            else
                grid->SetVQDezudezColor(index, pageNumber, entryNumber, red, green, blue);
            // Stored before RefreshPage, which reads both values to mark the selected chip.
            PaletteWindow->SelectedBookPage = pageIndex;
            PaletteWindow->SelectedBookEntry = k;
            RefreshActiveDocument(false);
            RefreshPage();
            if (ChipHook)
                ChipHook();
            return;
        }
    }
}

// ---- printer pages ----

void TColorLibraryForm::SetPrinterPage(int page)
{
    // A page already on show is not laid out again, and a page out of range changes nothing.
    if (page == ShownPrinterPage || page < 0 || page >= TPrinterColor::PageCount)
        return;
    // The grid is turned on its side: the book's rows run across and its columns run down, with
    // one header line each way. Page 0 needs 37 by 16 cells, the grey page 37 by 8, a tint page 13
    // by 16.
    const int columns = TPrinterColor::RowsOf(page) + 1;
    const int rows = TPrinterColor::ColumnsOf(page) + 1;
    StringGrid->setColumnCount(columns);
    StringGrid->setRowCount(rows);
    StringGrid->setColumnWidth(0, 40);
    for (int c = 1; c < columns; ++c)
        StringGrid->setColumnWidth(c, 70);
    StringGrid->setRowHeight(0, 24);
    for (int r = 1; r < rows; ++r)
        StringGrid->setRowHeight(r, 60);
    PrinterPage = page;
    ShownPrinterPage = page;
    StringGrid->viewport()->update();
    // The field counts from 1, the pages from 0.
    ShowEditPage(page + 1);
}

void TColorLibraryForm::ShowEditPage(int value)
{
    EditPage->setText(QString::number(value));
}

// ---- the grid ----

void TColorLibraryForm::StringGridDrawCell(QPainter& painter, int column, int row, const QRect& rect)
{
    if (LibraryKind == KindPalette)
        DrawPaletteCell(painter, column, row, rect);
    else if (LibraryKind == KindPrinter)
        DrawPrinterCell(painter, column, row, rect);
}

void TColorLibraryForm::DrawPaletteCell(QPainter& painter, int column, int row, const QRect& rect)
{
    const TPalette* shown = shownPalette();
    if (!shown)
        return;
    // Column 1 is the colour swatch; the other columns are text, right-aligned except for the
    // name.
    if (column == 1) {
        painter.fillRect(rect.adjusted(4, 3, -4, -3), colorOf(shown->GetColorData(row).GetColorRef()));
        return;
    }
    painter.setPen(palette().text().color());
    painter.drawText(rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | (column == 3 ? Qt::AlignLeft : Qt::AlignRight),
        PaletteCellText(column, row));
}

QString TColorLibraryForm::PaletteCellText(int column, int row) const
{
    const TPalette* shown = shownPalette();
    if (!shown || row < 0 || row >= PaletteRows)
        return QString();
    const TColorData& entry = shown->GetColorData(row);
    switch (column) {
    case 0:
        // Numbered as the palette window numbers its entries.
        return row > 0 ? QString::number(row - 1) : QString();
    case 2:
        return QString::asprintf("%d, %d, %d", entry.GetRed(), entry.GetGreen(), entry.GetBlue());
    case 3:
        return ColorDisplayName(entry);
    case 4:
        // Page 0 means that the colour has no book position, so both the page and the number cell
        // stay blank. The number cell tests Page as well, not its own value.
        return entry.Page ? QString::number(entry.Page) : QString();
    case 5:
        return entry.Page ? QString::number(entry.Number) : QString();
    case 6:
        // The row is below 252 here, so the mask does not change it.
        return QString::asprintf("%.2f", Shares[size_t(row & 0xFF)]);
    case 7:
        return entry.GetProtect() ? QStringLiteral("P") : QString();
    default:
        return QString();
    }
}

void TColorLibraryForm::DrawPrinterCell(QPainter& painter, int column, int row, const QRect& rect)
{
    const int page = ShownPrinterPage;
    if (page < 0)
        return;
    // Headers are drawn as cells: the corner has the page number, and the edges count rows and
    // columns from 1.
    if (column == 0 || row == 0) {
        painter.fillRect(rect, palette().button());
        painter.setPen(palette().buttonText().color());
        const QString text = column == 0 && row == 0 ? QString::number(page + 1)
            : column == 0                            ? QString::number(row)
                                                     : QString::number(column);
        painter.drawText(rect, Qt::AlignCenter, text);
        return;
    }
    if (!PrinterColorBook)
        return;
    // The book object holds a single position shared by its users, so it is set for each cell just
    // before the colour is read. Grid cell (3, 2), column first, is book row 2, column 1.
    PrinterColorBook->SetPosition(uint16_t(page), uint16_t(column - 1), uint16_t(row - 1));
    painter.fillRect(rect.adjusted(2, 2, -2, -2),
        colorOf(HLSToColorRef(PrinterColorBook->Hue, PrinterColorBook->Lightness, PrinterColorBook->Saturation)));
}

// The signal passes row before column, the other way round from the drawing handlers.
void TColorLibraryForm::StringGridDblClick(int row, int column)
{
    TDIB256Palette* grid = paletteGrid();
    if (!grid)
        return;
    // In the palette view a double click only moves the choice in the palette window; no colour
    // changes, so no undo step is needed.
    if (LibraryKind == KindPalette) {
        if (row >= 0 && row < PaletteRows)
            grid->SetChoiceIndex(uint8_t(row));
        return;
    }
    // Row 0 and column 0 are headers and have no colour.
    if (LibraryKind != KindPrinter || !PrinterColorBook || row < 1 || column < 1 || ShownPrinterPage < 0)
        return;
    // Hue, lightness, saturation, index and row below are all read from this one position.
    PrinterColorBook->SetPosition(uint16_t(ShownPrinterPage), uint16_t(column - 1), uint16_t(row - 1));
    uint8_t red, green, blue;
    HLSToRGB(PrinterColorBook->Hue, PrinterColorBook->Lightness, PrinterColorBook->Saturation, red, green, blue);
    PaletteWindow->PushColorUndo();
    grid->SetPrinterColor(uint8_t(grid->GetChoiceIndex()), PrinterColorBook->GetIndex(), PrinterColorBook->GetRow(),
        red, green, blue);
    RefreshActiveDocument(false);
    if (ChipHook)
        ChipHook();
}

// ---- navigation ----

void TColorLibraryForm::ScrollBarPantoneChange()
{
    uint16_t number = 0;
    // False when the book is missing or empty, and the field then keeps its text.
    if (bookPageNumber(LibraryKind, ScrollBarPantone->value(), number))
        ShowEditPage(number);
    RefreshPage();
}

// The target is a 0-based page index in each view. Clamping makes the previous button on the first
// page ask for page 0 again, which SetPrinterPage ignores.
void TColorLibraryForm::MoveToPage(int target)
{
    if (LibraryKind == KindPrinter)
        SetPrinterPage(std::clamp(target, 0, TPrinterColor::PageCount - 1));
    else if (LibraryKind == KindStandard || LibraryKind == KindDezudez)
        ScrollBarPantone->setValue(target);  // the scroll bar keeps its bounds
}

void TColorLibraryForm::ButtonFirstPageClick()
{
    MoveToPage(LibraryKind == KindPrinter ? 0 : ScrollBarPantone->minimum());
}

void TColorLibraryForm::ButtonCenterPageClick()
{
    // For the printer pages this is (73 - 1) / 2 = 36, the grey page, shown as 37. For a book it
    // is the middle of the scroll range, which is the page of the leftmost column.
    MoveToPage(LibraryKind == KindPrinter ? (TPrinterColor::PageCount - 1) / 2
                                          : (ScrollBarPantone->minimum() + ScrollBarPantone->maximum()) / 2);
}

void TColorLibraryForm::ButtonEndPageClick()
{
    MoveToPage(LibraryKind == KindPrinter ? TPrinterColor::PageCount - 1 : ScrollBarPantone->maximum());
}

void TColorLibraryForm::ButtonBeforePageClick()
{
    MoveToPage((LibraryKind == KindPrinter ? PrinterPage : ScrollBarPantone->value()) - 1);
}

void TColorLibraryForm::ButtonNextPageClick()
{
    MoveToPage((LibraryKind == KindPrinter ? PrinterPage : ScrollBarPantone->value()) + 1);
}

void TColorLibraryForm::EditPageKeyDown(int key)
{
    // Only the two enter keys act, so a half-typed number does not move the view.
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    bool ok = false;
    const int value = EditPage->text().toInt(&ok);
    if (!ok)
        return;
    if (LibraryKind == KindPrinter) {
        // The printer field is a plain 1-based position, while a book field holds a printed page
        // number that has to be looked up to get its index.
        MoveToPage(value - 1);
    } else if (LibraryKind == KindStandard && StandardColorBook) {
        MoveToPage(StandardColorBook->PageIndexOf(uint16_t(value)));
    } else if (LibraryKind == KindDezudez && DezudezColorBook) {
        MoveToPage(DezudezColorBook->PageIndexOf(uint16_t(value)));
    }
}

void TColorLibraryForm::EditPageClick()
{
    EditPage->setFocus();
    // Selects the old number so that typing replaces it.
    EditPage->selectAll();
}
