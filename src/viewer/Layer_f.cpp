/*
 * Shows the layers of the current document in a two-column grid, thumbnail and name, above a strip
 * of eight command buttons. UpdateLayerList resizes the grid and sets which commands are enabled;
 * painting then goes through the delegate to LayerGridDrawCell, which reads the layers afresh,
 * renews the current layer's preview when it is stale and hooks the view's partial repaints. Mouse
 * events reach the form through an event filter on the viewport, where press, move and release
 * share the drag flags and the drag row. Document windows call in through a global hook that the
 * constructor installs and the destructor withdraws.
 */
#include "viewer/Layer_f.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "imaging/VQLayer.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "viewer/ToolGlyphs.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <algorithm>

// Set by the constructor and cleared by the destructor only when it still points at that form, so
// a form created later keeps its own registration.
TLayerForm* LayerForm = nullptr;

namespace {

constexpr int HeaderHeight = 24;
constexpr int RowHeight = 40;
// The thumbnail inside gets 36 pixels, since two pixels on each side are left for the visibility
// frame and its margin.
constexpr int ThumbnailColumn = 40;
constexpr int PanelHeight = 23;
// FormResize gives each of the eight buttons 182 / 8 = 22 pixels, so the strip runs from 3 to 179.
constexpr int LayerFormWidth = 182;
// Visible layer rows before the grid scrolls.
constexpr int FittedRows = 6;
// Window metrics of the fitting rule: a small caption, a menu bar, the
// border between rows; the caption is the window manager's, not ours.
constexpr int SmallCaptionHeight = 17;
constexpr int MenuHeight = 19;
// Added once per layer row, so each row counts as 41 pixels in FitHeightFor.
constexpr int BorderHeight = 1;

constexpr QRgb Blue = qRgb(0, 0, 255);
constexpr QRgb Red = qRgb(255, 0, 0);

// Paints every cell through the form, as the grid's draw-cell event does.
class LayerGridDelegate : public QStyledItemDelegate {
public:
    // The form is both parent and paint target, so the delegate lives no longer than the form it
    // refers to.
    explicit LayerGridDelegate(TLayerForm& form) : QStyledItemDelegate(&form), form_(form) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The background is cleared here because LayerGridDrawCell may return without drawing
        // anything, for example when no document is open. The model has no header row, so model
        // row 0 is passed on as grid row 1.
        painter->fillRect(option.rect, option.palette.base());
        form_.LayerGridDrawCell(*painter, index.column(), index.row() + 1, option.rect);
    }

private:
    TLayerForm& form_;
};

// Centres by measured text size: a 60-pixel text in a 140-pixel cell starts 40 pixels from the
// left. A text wider than the cell gets a negative offset and overhangs both sides about equally.
void drawCentred(QPainter& painter, const QRect& cell, const QString& text, const QColor& colour)
{
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(painter.font());
    const int x = cell.left() + (cell.width() - metrics.horizontalAdvance(text)) / 2;
    const int y = cell.top() + (cell.height() - metrics.height()) / 2;
    painter.setPen(colour);
    // drawText takes the baseline, not the top of the text, hence the added ascent.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

// The document windows' calls, passed on to the window.
class LayerWindowLink : public TLayerWindowHook {
public:
    // Holds a plain reference, so the link must not outlive the form; the form owns it through
    // link_.
    explicit LayerWindowLink(TLayerForm& form) : form_(form) {}
    void UpdateLayerList() override { form_.UpdateLayerList(); }
    void Hide() override { form_.hide(); }
    void Disable() override { form_.setEnabled(false); }
    void Enable() override { form_.setEnabled(true); }

private:
    TLayerForm& form_;
};

} // namespace

// Override cursors form a stack in Qt, so each push here needs the one pop in the destructor.
// Tying both to an object's life keeps them paired on early returns too.
TLayerForm::WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

TLayerForm::WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

// ---- rules --------------------------------------------------------------------------------

TLayerForm::TCommandStates TLayerForm::CommandStates(bool document, int layers, int currentIndex)
{
    // Without a document the defaults are returned, and these leave Insert and Rename true.
    // UpdateLayerList therefore disables the buttons itself in that case instead of using these
    // states.
    TCommandStates states;
    if (!document)
        return states;
    // A design holds at most MaxLayers layers.
    states.New = layers < VQLayerImage::MaxLayers;
    // Copy and Insert also add a layer, so they share the limit that applies to New.
    states.Copy = states.New;
    states.Insert = states.New;
    if (layers >= 2) {
        // The base layer stays in place, so an exchange needs two others: with 2 layers it is off,
        // with 3 it is on. Delete is likewise refused while the base, index 0, is current.
        states.Exchange = layers > 2;
        states.Delete = currentIndex != 0;
        states.Merge = true;
        states.Flatten = true;
    }
    return states;
}

// Rows are one more than layer indexes, which explains the offsets in the exchanges. The repeat
// layer's row is worked out from the old order: it follows the dragged layer, or shifts by one if
// it lies between the two rows. With from equal to to, the plan has no exchanges and the repeat
// row is unchanged.
TLayerForm::TDragPlan TLayerForm::DragPlan(int from, int to, int repeatLayer)
{
    TDragPlan plan;
    plan.RepeatLayer = repeatLayer;
    int s = from;
    // Moving to a lower row, for example from 4 to 2 with the repeat layer at 3: the repeat row
    // becomes 4, and the exchanges are (3, 2) then (2, 1), which carry layer 3 to index 1. The
    // test on s - 2 drops a pair that would involve layer 0.
    if (s > to) {
        if (repeatLayer == s)
            plan.RepeatLayer = to;
        else if (to <= repeatLayer && repeatLayer < s)
            plan.RepeatLayer = repeatLayer + 1;
        for (; s > to; --s)
            if (s - 2 > 0)
                plan.Exchanges.emplace_back(s - 1, s - 2);
    } else if (s < to) {
        // The mirror case, for example from 2 to 4 with the repeat layer at 3: the repeat row
        // becomes 2, and the exchanges are (2, 1) then (3, 2), which carry layer 1 to index 3. The
        // pairs must run in this order, as each starts where the last one left the layer.
        if (repeatLayer == s)
            plan.RepeatLayer = to;
        else if (s < repeatLayer && repeatLayer <= to)
            plan.RepeatLayer = repeatLayer - 1;
        for (; s < to; ++s)
            if (s - 1 > 0)
                plan.Exchanges.emplace_back(s, s - 1);
    }
    return plan;
}

int TLayerForm::FitHeightFor(int rows)
{
    // rows includes the header, so one is taken off and the rest is held between 0 and 5. For 3
    // rows the result is 17 + 19 + 2 * 41 + 38 = 156; from 6 rows on it stays at 279.
    const int k = std::max(std::min(rows - 1, FittedRows - 1), 0);
    return SmallCaptionHeight + MenuHeight + k * (BorderHeight + RowHeight) + 38;
}

// ---- construction ---------------------------------------------------------------------------

TLayerForm::TLayerForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("LayerForm"));
    // The controls must exist before LoadTexts, which writes to the buttons, menu items and header
    // without checking the pointers.
    buildControls();
    LoadTexts();
    ApplyFont();
    // QWidget::resize sets the size without the window frame, so the caption share is taken off
    // again: 74 - 17 = 57 for an empty list.
    resize(LayerFormWidth, FitHeightFor(1) - SmallCaptionHeight);
    LayerForm = this;
    link_ = std::make_unique<LayerWindowLink>(*this);
    // The global hook is a borrowed pointer; ownership stays with link_.
    LayerWindowHook = link_.get();
}

TLayerForm::~TLayerForm()
{
    // The hook is withdrawn before link_ is destroyed with the other members, or document windows
    // would call through a dangling pointer. The comparison spares a hook that another form has
    // installed since.
    if (LayerWindowHook == link_.get())
        LayerWindowHook = nullptr;
    // The view's callback captures this form, so it has to be removed while the view may live on.
    // rectPaintView_ is a QPointer and reads as null once the view is gone.
    if (rectPaintView_)
        rectPaintView_->OnLayerGridRectPaint = nullptr;
    if (LayerForm == this)
        LayerForm = nullptr;
}

void TLayerForm::buildControls()
{
    // The table starts with no rows and holds no items; the delegate draws the cells directly from
    // the document. Grid row 0 is the table's header, not a model row.
    LayerGrid = new QTableWidget(0, 2, this);
    LayerGrid->setObjectName(QStringLiteral("LayerGrid"));
    LayerGrid->verticalHeader()->hide();
    LayerGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    LayerGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LayerGrid->horizontalHeader()->setFixedHeight(HeaderHeight);
    LayerGrid->horizontalHeader()->setSectionsClickable(false);
    LayerGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    LayerGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LayerGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LayerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection and focus marks are switched off, as the red frame drawn by
    // LayerGridDrawCell shows the current layer.
    LayerGrid->setSelectionMode(QAbstractItemView::NoSelection);
    LayerGrid->setFocusPolicy(Qt::NoFocus);
    LayerGrid->setShowGrid(true);
    // setItemDelegate does not take ownership; the delegate is freed as a child of the form.
    LayerGrid->setItemDelegate(new LayerGridDelegate(*this));
    LayerGrid->viewport()->setCursor(Qt::PointingHandCursor);
    // A scroll area's mouse events go to its viewport, so the filter is installed there and not on
    // the table.
    LayerGrid->viewport()->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, which is what LayerGridMouseMove
    // relies on to mean a drag.
    LayerGrid->viewport()->setMouseTracking(false);
    LayerGrid->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    const std::pair<QToolButton**, const char*> buttons[] = {{&sbNew, "sbNew"}, {&sbInsert, "sbInsert"},
        {&sbCopy, "sbCopy"}, {&sbExchange, "sbExchange"}, {&sbRename, "sbRename"}, {&sbDelete, "sbDelete"},
        {&sbMerge, "sbMerge"}, {&sbFlatten, "sbFlatten"}};
    // Paired with buttons by index, so both arrays must keep the same order and length; a new
    // button needs an entry in each.
    const TToolGlyph glyphs[] = {TToolGlyph::LayerNew, TToolGlyph::LayerInsert, TToolGlyph::LayerCopy,
        TToolGlyph::LayerExchange, TToolGlyph::LayerRename, TToolGlyph::LayerDelete, TToolGlyph::LayerMerge,
        TToolGlyph::LayerFlatten};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        auto* button = new QToolButton(Panel);
        button->setObjectName(QString::fromLatin1(buttons[i].second));
        button->setAutoRaise(true);
        button->setIcon(MakeToolGlyph(glyphs[i]));
        button->resize(20, 20);
        *buttons[i].first = button;
    }
    connect(sbNew, &QToolButton::clicked, this, [this] { sbNewClick(); });
    connect(sbInsert, &QToolButton::clicked, this, [this] { sbInsertClick(); });
    connect(sbCopy, &QToolButton::clicked, this, [this] { sbCopyClick(); });
    connect(sbExchange, &QToolButton::clicked, this, [this] { sbExchangeClick(); });
    connect(sbRename, &QToolButton::clicked, this, [this] { sbRenameClick(); });
    connect(sbDelete, &QToolButton::clicked, this, [this] { sbDeleteClick(); });
    connect(sbMerge, &QToolButton::clicked, this, [this] { sbMergeClick(); });
    connect(sbFlatten, &QToolButton::clicked, this, [this] { sbFlattenClick(); });
    // The drop targets: small transparent pictures over Copy and Delete.
    imgCopy = new QLabel(Panel);
    imgCopy->setObjectName(QStringLiteral("imgCopy"));
    imgDelete = new QLabel(Panel);
    imgDelete->setObjectName(QStringLiteral("imgDelete"));
    for (QLabel* image : {imgCopy, imgDelete}) {
        image->resize(8, 8);
        image->setAttribute(Qt::WA_TranslucentBackground);
        // A label has no click signal, so eventFilter turns a left release on it into the matching
        // command.
        image->installEventFilter(this);
    }

    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    const std::pair<QAction**, const char*> items[] = {{&New1, "New1"}, {&Insert1, "Insert1"}, {&Copy1, "Copy1"},
        {&Exchange1, "Exchange1"}, {&Rename1, "Rename1"}, {&Delete1, "Delete1"}};
    for (const auto& [item, name] : items) {
        *item = Popup->addAction(QString());
        (*item)->setObjectName(QString::fromLatin1(name));
    }
    N1 = Popup->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Merge1 = Popup->addAction(QString());
    Merge1->setObjectName(QStringLiteral("Merge1"));
    Flatten1 = Popup->addAction(QString());
    Flatten1->setObjectName(QStringLiteral("Flatten1"));
    connect(New1, &QAction::triggered, this, [this] { sbNewClick(); });
    connect(Insert1, &QAction::triggered, this, [this] { sbInsertClick(); });
    connect(Rename1, &QAction::triggered, this, [this] { sbRenameClick(); });
    connect(Copy1, &QAction::triggered, this, [this] { sbCopyClick(); });
    connect(Exchange1, &QAction::triggered, this, [this] { sbExchangeClick(); });
    connect(Delete1, &QAction::triggered, this, [this] { sbDeleteClick(); });
    connect(Merge1, &QAction::triggered, this, [this] { sbMergeClick(); });
    connect(Flatten1, &QAction::triggered, this, [this] { sbFlattenClick(); });
    // For scroll areas Qt reports this position in viewport coordinates, so it is mapped from the
    // viewport and not from the table.
    connect(LayerGrid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { Popup->popup(LayerGrid->viewport()->mapToGlobal(at)); });
}

void TLayerForm::LoadTexts()
{
    // The table has to be loaded before the lookups below. Each command takes one text for both
    // its button's tooltip and its menu item, so the two stay alike.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("Layer_F"));
    auto text = [this](int i) { return StringTable.GetString(i); };
    auto common = [](int i) { return CommonStrings.GetString(i); };
    setWindowTitle(text(4));
    sbNew->setToolTip(text(6));
    New1->setText(text(6));
    sbInsert->setToolTip(text(5));
    Insert1->setText(text(5));
    sbExchange->setToolTip(text(0));
    Exchange1->setText(text(0));
    sbFlatten->setToolTip(text(1));
    Flatten1->setText(text(1));
    sbCopy->setToolTip(common(63));
    Copy1->setText(common(63));
    sbDelete->setToolTip(common(22));
    Delete1->setText(common(22));
    sbMerge->setToolTip(common(25));
    Merge1->setText(common(25));
    sbRename->setToolTip(common(23));
    Rename1->setText(common(23));
    LayerGrid->setHorizontalHeaderLabels({text(2), text(3)});
}

void TLayerForm::ApplyFont()
{
    QFont f = font();
    ApplyProgramFont(f);
    setFont(f);
}

// ---- layout ------------------------------------------------------------------------------------

void TLayerForm::FormResize()
{
    // The panel keeps its fixed height at the bottom and the grid takes the rest.
    Panel->setGeometry(0, height() - PanelHeight, width(), PanelHeight);
    LayerGrid->setGeometry(0, 0, width(), height() - PanelHeight);
    const int w = Panel->width() / 8;
    int left = 3;
    for (QToolButton* button : {sbNew, sbInsert, sbCopy, sbExchange, sbRename, sbDelete, sbMerge, sbFlatten}) {
        button->setGeometry(left, 1, w, 20);
        left += w;
    }
    // Each drop target covers the top right corner of its button, 8 pixels wide; with w = 22 Copy
    // starts at 47 and its target at 61. They are raised so that the buttons do not cover them.
    imgCopy->move(sbCopy->x() + w - 8, 0);
    imgDelete->move(sbDelete->x() + w - 8, 0);
    imgCopy->raise();
    imgDelete->raise();
    LayerGrid->setColumnWidth(0, ThumbnailColumn);
    // Leaves 6 pixels beyond the 40 of the thumbnail column; the lower bound of 0 keeps a very
    // narrow window from giving a negative width.
    LayerGrid->setColumnWidth(1, std::max(LayerGrid->width() - 46, 0));
}

void TLayerForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TLayerForm::FitHeight()
{
    // Reads rowCount_, so SetRowCount has to come first. A changed size leads to resizeEvent, and
    // so to a new layout by FormResize.
    resize(width(), FitHeightFor(rowCount_) - SmallCaptionHeight);
    if (MainImageForm && MainImageForm->iMainImage)
        LayerGrid->setCurrentCell(std::max(MainImageForm->iMainImage->CurrentIndex, 0), 1);
}

void TLayerForm::SetRowCount(int rows)
{
    // The count includes the header and never falls below 1: three layers give rowCount_ 4 and
    // three table rows.
    rowCount_ = std::max(rows, 1);
    LayerGrid->setRowCount(rowCount_ - 1);
}

void TLayerForm::repaintGrid()
{
    LayerGrid->viewport()->update();
}

void TLayerForm::FormClose()
{
    hide();
    if (OnClose)
        OnClose(this);
}

void TLayerForm::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps Qt from closing the window itself. The form is only hidden, so the
    // hook and LayerForm stay valid and it can be shown again.
    event->ignore();
    FormClose();
}

// ---- the list ------------------------------------------------------------------------------------

void TLayerForm::UpdateLayerList()
{
    LayerGrid->setColumnWidth(0, ThumbnailColumn);
    LayerGrid->setColumnWidth(1, std::max(LayerGrid->width() - 46, 0));
    const bool document = MainImageForm && MainImageForm->iMainImage;
    const int layers = document ? MainImageForm->iMainImage->LayerCount() : 0;
    // The current index is passed as -1 without a document. Rename is missing from the updates
    // below because its state does not depend on the layers here.
    const TCommandStates states
        = CommandStates(document, layers, document ? MainImageForm->iMainImage->CurrentIndex : -1);
    if (!document) {
        // The rows that remain draw empty.
        for (QToolButton* b : {sbNew, sbInsert, sbCopy, sbDelete, sbExchange, sbMerge, sbFlatten})
            b->setEnabled(false);
        for (QAction* a : {New1, Insert1, Copy1, Exchange1, Delete1, Merge1, Flatten1})
            a->setEnabled(false);
        return;
    }
    SetRowCount(layers + 1);
    FitHeight();
    sbNew->setEnabled(states.New);
    New1->setEnabled(states.New);
    sbInsert->setEnabled(states.Insert);
    Insert1->setEnabled(states.Insert);
    sbCopy->setEnabled(states.Copy);
    Copy1->setEnabled(states.Copy);
    sbExchange->setEnabled(states.Exchange);
    Exchange1->setEnabled(states.Exchange);
    sbDelete->setEnabled(states.Delete);
    Delete1->setEnabled(states.Delete);
    sbMerge->setEnabled(states.Merge);
    Merge1->setEnabled(states.Merge);
    sbFlatten->setEnabled(states.Flatten);
    Flatten1->setEnabled(states.Flatten);
    repaintGrid();
}

void TLayerForm::MouseToCell(int x, int y, int& column, int& row) const
{
    // The viewport begins below the header, so a negative y means the header. rowAt gives -1 under
    // the last row, which is passed on unchanged; other rows are raised by one.
    column = LayerGrid->columnAt(x);
    const int modelRow = LayerGrid->rowAt(y);
    row = y < 0 ? 0 : modelRow < 0 ? -1 : modelRow + 1;
}

QRect TLayerForm::CellRect(int column, int row) const
{
    // An empty rectangle stands for the header and for rows outside the list, and callers test for
    // it. Otherwise the result is in viewport pixels and follows scrolling.
    if (row < 1 || row >= rowCount_)
        return QRect();
    return LayerGrid->visualRect(LayerGrid->model()->index(row - 1, column));
}

// ---- drawing ----------------------------------------------------------------------------------------

void TLayerForm::LayerGridDrawCell(QPainter& painter, int column, int row, const QRect& cell)
{
    if (!MainImageForm || !MainImageForm->iMainImage)
        return;
    VQLayerImage& view = *MainImageForm->iMainImage;
    // Drawing is also where the form attaches itself to a view. When another document has become
    // active, the old view's callback is removed first, so that only one view reports its repaints
    // here.
    if (rectPaintView_ && rectPaintView_ != &view)
        rectPaintView_->OnLayerGridRectPaint = nullptr;
    rectPaintView_ = &view;
    view.OnLayerGridRectPaint = [this](HDC dc, int px, int py, int vw, int vh) {
        LayerGridRectPaint(dc, px, py, vw, vh);
    };
    if (cell.width() <= 0 || cell.height() <= 0)
        return;
    if (row == 0) {
        drawCentred(painter, cell, StringTable.GetString(column == 0 ? 2 : 3), Qt::black);
        return;
    }
    if (row > view.LayerCount())
        return;
    VQLayer& layer = *view.Layers[size_t(row - 1)];
    // Computed from the width because QRect::right() and bottom() lie one pixel inside these
    // edges.
    const int left = cell.left(), top = cell.top(), right = cell.left() + cell.width(),
              bottom = cell.top() + cell.height();
    painter.setBrush(Qt::NoBrush);
    if (column == 1) {
        if (row - 1 == view.CurrentIndex) {
            // The pen is 2 pixels wide and centred on its path, so the path is inset by 1 to keep
            // the frame within the cell.
            painter.setPen(QPen(QColor(Red), 2));
            painter.drawRect(QRectF(left + 1, top + 1, right - left - 2, bottom - top - 2));
        }
        drawCentred(painter, cell, layer.Name, QColor(Blue));
        return;
    }
    // (a) The current layer's whole preview, made anew.
    refreshCurrentPreview(view);
    // (b) A new background colour reaches the other layers' previews.
    const uint32_t background = MainImageForm->BackgroundColorFor(24);
    // The first draw only records the colour. Later changes renew the palettes of the other 8-bit
    // previews; the current layer is left out because refreshCurrentPreview has just handled it.
    if (backgroundSeen_ && background != seenBackground_) {
        for (int i = 0; i < view.LayerCount(); ++i)
            if (i != view.CurrentIndex && view.Layers[size_t(i)]->Preview->BitsPerPixel == 8)
                view.Layers[size_t(i)]->Preview->SetPalette(0, 256, view.RGBPalette.data());
    }
    seenBackground_ = background;
    backgroundSeen_ = true;
    // (c) The visibility mark.
    if (layer.Visible) {
        painter.setPen(QPen(QColor(Blue), 1));
        // A one-pixel outline reaches one pixel further than the rectangle's width, hence the 3:
        // in a 40-pixel cell it runs from pixel 1 to 38, just around the thumbnail at 2 to 37.
        painter.drawRect(QRect(left + 1, top + 1, right - left - 3, bottom - top - 3));
    }
    // (d) The preview, stretched whatever its proportions.
    TSarvikBitmap& preview = *layer.Preview;
    const QSize area(right - left - 4, bottom - top - 4);
    // A layer without a usable preview keeps its frame and an empty inside; a cell of 4 pixels or
    // less has no room for a picture.
    if (preview.Width <= 0 || preview.Height <= 0 || !preview.KitHandle.allocated || area.isEmpty())
        return;
    QImage thumbnail(area, QImage::Format_RGB32);
    gdi::DeviceContext target(thumbnail);
    gdi::DeviceContext source(preview.KitHandle);
    // This mode drops surplus rows and columns when shrinking instead of blending them.
    target.setStretchMode(gdi::COLORONCOLOR);
    gdi::StretchBlt(target, 0, 0, area.width(), area.height(), source, 0, 0, preview.Width, preview.Height,
        gdi::SRCCOPY);
    painter.drawImage(QPoint(left + 2, top + 2), thumbnail);
}

void TLayerForm::refreshCurrentPreview(VQLayerImage& view)
{
    if (view.CurrentIndex < 0 || view.CurrentIndex >= view.LayerCount())
        return;
    VQLayer& layer = *view.Layers[size_t(view.CurrentIndex)];
    // previewOf_ is only compared, not followed. The preview is remade when another layer is
    // current, when it has no bitmap, or when a tile carries an edit serial above the one noted at
    // the last remake.
    bool stale = previewOf_ != &layer || !layer.Preview->KitHandle.allocated;
    for (const TileState& state : layer.Image->TileStates[0])
        stale = stale || state.Edit > previewSerial_;
    if (!stale) {
        // The same pixels: only the colours may have changed.
        if (layer.Preview->BitsPerPixel == 8)
            layer.Preview->SetPalette(0, 256, view.RGBPalette.data());
        return;
    }
    // The serial is taken before the thumbnail is made, so edits numbered after it still count as
    // newer at the next check.
    previewSerial_ = ObserveEditSerials();
    previewOf_ = &layer;
    layer.MakeThumbnail(view.RGBPalette.data(), true);
}

// Repaints just the changed part of the current preview, then asks for the matching part of the
// cell. The given device context is not used; the drawing goes to the preview's own.
void TLayerForm::LayerGridRectPaint(HDC, int px, int py, int vw, int vh)
{
    if (!MainImageForm || !MainImageForm->iMainImage)
        return;
    VQLayerImage& view = *MainImageForm->iMainImage;
    if (view.CurrentIndex < 0 || view.CurrentIndex >= view.LayerCount())
        return;
    VQLayer& layer = *view.Layers[size_t(view.CurrentIndex)];
    TUnionBitmap& image = *layer.Image;
    const int designWidth = std::max(image.Width, 1), designHeight = std::max(image.Height, 1);
    int pw = layer.Preview->Width, ph = layer.Preview->Height;
    // Scales design pixels to preview pixels, in 64 bits so that the product cannot overflow. With
    // a design 4000 wide and a preview 80 wide, px = 1000 and vw = 500 give qx = 20 and qw = 10.
    const int qx = int(int64_t(px) * pw / designWidth), qy = int(int64_t(py) * ph / designHeight);
    const int qw = int(int64_t(vw) * pw / designWidth), qh = int(int64_t(vh) * ph / designHeight);
    // Raised to at least 1 only after the scaling, for the divisions further down.
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    const QRect cell = CellRect(0, view.CurrentIndex + 1);
    if (vw == 0 || vh == 0 || !layer.Preview->KitHandle.allocated)
        return;
    HDC dc = layer.Preview->GetDC();
    if (!dc)
        return;
    image.StretchPaint(dc, qx, qy, qw, qh, px, py, vw, vh, gdi::SRCCOPY);
    // Released before the test of the cell, so the context is given back even when the row is not
    // in the grid.
    layer.Preview->ReleaseDC(dc);
    if (cell.isEmpty())
        return;
    const int cw = cell.width() - 4, ch = cell.height() - 4;
    // Preview pixels become cell pixels with the same 2-pixel inset as in LayerGridDrawCell. With
    // pw = 80 and a 40-pixel cell, qx = 20 and qw = 10 give an offset of 36 * 20 / 80 + 2 = 11 and
    // a width of 4. A change too small to fill a pixel still updates one.
    const QRect destination(cell.left() + cw * qx / pw + 2, cell.top() + ch * qy / ph + 2,
        std::max(cw * qw / pw, 1), std::max(ch * qh / ph, 1));
    LayerGrid->viewport()->update(destination);
}

// ---- mouse and dragging ----------------------------------------------------------------------------

bool TLayerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LayerGrid->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            if (mouse->button() == Qt::RightButton)
                return false;  // the popup menu
            // Returning true keeps the press from the table, which would otherwise change its
            // current cell by its own rules.
            LayerGridMouseDown(mouse->button(), mouse->modifiers(), p.x(), p.y());
            return true;
        }
        case QEvent::MouseMove: {
            const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
            LayerGridMouseMove(p.x(), p.y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            LayerGridMouseUp(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonDblClick:
            // Swallowed so that the second press of a double click does not toggle visibility or
            // start a drag again.
            return true;
        default:
            break;
        }
    } else if ((watched == imgCopy || watched == imgDelete) && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == imgCopy)
                sbCopyClick();
            else
                sbDeleteClick();
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TLayerForm::LayerGridMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // Cleared before any early return, so a press that is refused cannot continue an earlier drag.
    dragPending_ = false;
    dragging_ = false;
    if (!workingView() || button != Qt::LeftButton)
        return;
    VQLayerImage& view = *workingView();
    int column = 0, row = 0;
    MouseToCell(x, y, column, row);
    if (row < 1 || row > view.LayerCount())
        return;
    // With Ctrl held, a click on a name does nothing: it neither selects the row nor starts a
    // drag.
    if (shift & Qt::ControlModifier) {
        if (column == 0)
            selectContent(row);
        return;
    }
    // A single layer cannot be hidden or dragged, and it is the current one already.
    if (view.LayerCount() < 2)
        return;
    if (column == 0) {
        toggleVisible(row);
    } else if (column == 1) {
        selectRow(row);
        // The bottom layer's row never starts a drag.
        if (row > 1) {
            dragRow_ = row;
            dragPending_ = true;
        }
    }
}

void TLayerForm::LayerGridMouseMove(int, int)
{
    // Moves count only after a press on a draggable name, and the cursor is changed just once per
    // drag.
    if (!dragPending_ || dragging_)
        return;
    // No threshold: the first movement starts the drag.
    dragging_ = true;
    LayerGrid->viewport()->setCursor(Qt::DragMoveCursor);
}

void TLayerForm::LayerGridMouseUp(const QPoint& at)
{
    // The flag is copied and the drag ended before any command runs, so every path leaves the form
    // ready for the next press. dragRow_ is kept, as LayerGridDragDrop still needs it.
    const bool dropped = dragging_;
    dragPending_ = false;
    dragging_ = false;
    LayerGrid->viewport()->setCursor(Qt::PointingHandCursor);
    if (!dropped)
        return;
    // The viewport holds the mouse from press to release, so it receives the release wherever the
    // pointer is. The target is therefore found from the global position.
    auto over = [&at](const QWidget* target) {
        return target->isVisible() && target->rect().contains(target->mapFromGlobal(at));
    };
    if (over(imgCopy)) {
        if (CopyLayerDragOver(imgCopy, LayerGrid))
            CopyLayerDragDrop();
    } else if (over(imgDelete)) {
        if (DeleteLayerDragOver(imgDelete, LayerGrid))
            DeleteLayerDragDrop();
    } else if (over(LayerGrid->viewport())) {
        if (LayerGridDragOver(LayerGrid, LayerGrid)) {
            const QPoint p = LayerGrid->viewport()->mapFromGlobal(at);
            LayerGridDragDrop(p.x(), p.y());
        }
    }
}

// This test and the two below accept a drop only when it comes from the grid and lands on the
// expected control.
bool TLayerForm::LayerGridDragOver(QObject* sender, QObject* source) const
{
    return sender == LayerGrid && source == LayerGrid;
}

bool TLayerForm::CopyLayerDragOver(QObject* sender, QObject* source) const
{
    return sender == imgCopy && source == LayerGrid;
}

bool TLayerForm::DeleteLayerDragOver(QObject* sender, QObject* source) const
{
    return sender == imgDelete && source == LayerGrid;
}

// No row is passed: the press that began the drag has already called selectRow for it, so the
// command runs as a click on the button would.
void TLayerForm::CopyLayerDragDrop()
{
    if (workingView())
        sbCopyClick();
}

void TLayerForm::DeleteLayerDragDrop()
{
    if (workingView())
        sbDeleteClick();
}

void TLayerForm::LayerGridDragDrop(int x, int y)
{
    VQLayerImage* view = workingView();
    if (!view)
        return;
    int column = 0, target = 0;
    MouseToCell(x, y, column, target);
    // The row noted at the press is checked again below against the present layer count.
    const int from = dragRow_;
    // Nothing moves onto or from the bottom layer's row; a drop on the
    // header or below the last row moves nothing either.
    if (target < 2 || from < 2 || target > view->LayerCount() || from > view->LayerCount())
        return;
    TMainImageForm& document = *MainImageForm;
    // Must be computed while RepeatLayerNo still refers to the order before the move.
    const TDragPlan plan = DragPlan(from, target, document.RepeatLayerNo);
    // A move is one step; a drop where the layer was moves nothing.
    if (!plan.Exchanges.empty())
        document.SaveLayerOrderUndo();
    // The dragged layer stays the current one and takes its new row, even when the drop leaves the
    // order as it was.
    document.CurrentLayerNo = target;
    document.RepeatLayerNo = plan.RepeatLayer;
    if (!plan.Exchanges.empty()) {
        // The block ends the wait cursor before the views are refreshed.
        const WaitCursor wait;
        for (const auto& [a, b] : plan.Exchanges)
            view->ExchangeLayer(a, b);
    }
    RefreshImageViews();
}
