/*
 * Keeps a list of selection shapes and moves them between the list and the active design. NewClick
 * reads the region from the design's carrier, EntryOf moves it to the origin, and addItem stores
 * it with a picture; ReadClick sends the chosen shape through the kit and gives the result to the
 * work area. Entries and the rows of WindowListView run in parallel, so whatever adds or removes
 * one must do the same to the other. The active design is looked up anew through MainImageForm at
 * each action, and it may be null.
 */
#include "viewer/WindowLibForm.h"

#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "foundation/ProgramFont.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QAction>
#include <QCloseEvent>
#include <QShowEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

TWindowLibForm* WindowLibForm = nullptr;

namespace {

constexpr int PictureSide = 64;
constexpr int MaxSide = 900;
constexpr double CmPerInch = 2.54;

// These values are the indexes text() asks the string table for, so their order has to stay that
// of the "WindowLib" section.
enum WindowLibText {
    TextCaption = 0,
    TextLoad,
    TextSave,
    TextNew,
    TextGetMotif,
    TextCount,
    TextRead,
    TextExit,
    TextDelete,
    TextNotInVersion,
};

QToolButton* windowLibButton(QWidget* parent, const char* name, const QString& hint, const QIcon& picture)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(hint);
    button->setToolTip(hint);
    PutGlyphOnButton(button, picture);
    return button;
}

// A dashed selection frame, the picture every button starts from.
void selectionFrame(QPainter& p, const QRectF& r)
{
    // Qt measures dash lengths in pen widths: at width 1.2 the dashes are 2.4 long and the gaps
    // 1.8.
    QPen dashed = GlyphPen(1.2, glyph_colour::Ink);
    dashed.setDashPattern({ 2.0, 1.5 });
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// Load: a stored selection coming out of the list onto the design.
QIcon loadPicture()
{
    return DrawnGlyph([](QPainter& p) {
        selectionFrame(p, QRectF(1.5, 7.5, 8, 7));
        p.setPen(GlyphPen(1.6, glyph_colour::Blue));
        p.drawLine(QPointF(13, 1.5), QPointF(13, 8.5));
        GlyphArrowHead(p, QPointF(13, 9.5), 0, 1);
    });
}

// Save: the design's selection going into the list.
QIcon savePicture()
{
    return DrawnGlyph([](QPainter& p) {
        selectionFrame(p, QRectF(1.5, 1.5, 8, 7));
        p.setPen(GlyphPen(1.6, glyph_colour::Blue));
        p.drawLine(QPointF(13, 6.5), QPointF(13, 13.5));
        GlyphArrowHead(p, QPointF(13, 14.5), 0, 1);
    });
}

// New: a selection frame with a plus.
QIcon newPicture()
{
    return DrawnGlyph([](QPainter& p) {
        selectionFrame(p, QRectF(1.5, 3.5, 9, 9));
        p.setPen(GlyphPen(1.8, glyph_colour::Green));
        p.drawLine(QPointF(12.5, 2), QPointF(12.5, 9));
        p.drawLine(QPointF(9, 5.5), QPointF(16, 5.5));
    });
}

// Get a motif: a small motif shape taken into a selection frame.
QIcon motifPicture()
{
    return DrawnGlyph([](QPainter& p) {
        selectionFrame(p, QRectF(1.5, 1.5, 13, 13));
        p.setPen(GlyphPen(1.0, glyph_colour::Ink));
        p.setBrush(glyph_colour::Red);
        QPainterPath flower;
        for (const QPointF& petal : { QPointF(8, 5), QPointF(11, 8), QPointF(8, 11), QPointF(5, 8) })
            flower.addEllipse(petal, 2.2, 2.2);
        // Neighbouring petals overlap slightly (centres about 4.24 apart, radii 2.2 each). Merging
        // them gives one outline; otherwise the path's odd-even fill would leave the overlaps
        // unpainted and draw lines through them.
        p.drawPath(flower.simplified());
        p.setBrush(glyph_colour::Yellow);
        p.drawEllipse(QPointF(8, 8), 1.4, 1.4);
    });
}

// The shape in black on white, scaled to fit the picture.
QIcon shapePicture(const TWorkAreaEntry& entry)
{
    QImage picture(PictureSide, PictureSide, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The longer side fills the picture: a 128 x 32 shape gets scale 0.5 and covers 64 x 16 at the
    // top left. The 1 keeps an empty entry from dividing by zero.
    const int side = std::max({entry.Width, entry.Height, 1});
    const double scale = double(PictureSide) / side;
    QPainter painter(&picture);
    for (const QRect& r : entry.Region) {
        // Each part is drawn at least one pixel wide and high, so thin strips of a large shape
        // stay visible: 3 dots at scale 0.1 would be 0.3 of a pixel.
        const QRectF scaled(r.x() * scale, r.y() * scale, std::max(r.width() * scale, 1.0),
            std::max(r.height() * scale, 1.0));
        painter.fillRect(scaled, Qt::black);
    }
    // The painter has to let go of the image before a pixmap is made from it.
    painter.end();
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace

TWindowLibForm::TWindowLibForm(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("WindowLibForm"));
    // Must come before the first text() call, as every caption below is read from this table.
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("WindowLib"));
    setWindowTitle(text(TextCaption));
    setMaximumSize(MaxSide, MaxSide);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = windowLibButton(this, "SpeedButton1", text(TextLoad), loadPicture());
    SpeedButton2 = windowLibButton(this, "SpeedButton2", text(TextSave), savePicture());
    // Hidden explicitly, so showing the window later does not bring the button up with the other
    // children.
    SpeedButton2->hide();
    SpeedButton3 = windowLibButton(this, "SpeedButton3", text(TextNew), newPicture());
    SpeedButton4 = windowLibButton(this, "SpeedButton4", text(TextGetMotif), motifPicture());
    // UpdateButtons never touches this button, so it stays disabled; its tool tip gives the
    // reason.
    SpeedButton4->setEnabled(false);
    SpeedButton4->setToolTip(text(TextGetMotif) + QStringLiteral(": ") + text(TextNotInVersion));
    for (QToolButton* button : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    WindowListView = new QListWidget(this);
    WindowListView->setObjectName(QStringLiteral("WindowListView"));
    WindowListView->setViewMode(QListView::IconMode);
    WindowListView->setIconSize(QSize(PictureSide, PictureSide));
    WindowListView->setResizeMode(QListView::Adjust);
    // Icon mode by default lets the user drag items about; static items stay laid out in row
    // order, the order of Entries.
    WindowListView->setMovement(QListView::Static);
    WindowListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Makes the list emit customContextMenuRequested, on which the popup below depends.
    WindowListView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(WindowListView, 1);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* group = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Read = new QPushButton(text(TextRead), GroupBox1);
    Read->setObjectName(QStringLiteral("Read"));
    Read->setToolTip(text(TextRead));
    group->addWidget(Label1, 1);
    group->addWidget(Read);
    layout->addWidget(GroupBox1);
    Exit = new QPushButton(text(TextExit), this);
    Exit->setObjectName(QStringLiteral("Exit"));
    layout->addWidget(Exit, 0, Qt::AlignRight);
    WindowlinIndex = new QMenu(this);
    WindowlinIndex->setObjectName(QStringLiteral("WindowlinIndex"));
    delete1 = WindowlinIndex->addAction(text(TextDelete));
    delete1->setObjectName(QStringLiteral("delete1"));

    connect(SpeedButton1, &QToolButton::clicked, this, &TWindowLibForm::ReadClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TWindowLibForm::NewClick);
    connect(Read, &QPushButton::clicked, this, &TWindowLibForm::ReadClick);
    // The clicked item is not passed on: ReadClick works on the current row, which the double
    // click has already set.
    connect(WindowListView, &QListWidget::itemDoubleClicked, this, [this] { ReadClick(); });
    connect(delete1, &QAction::triggered, this, &TWindowLibForm::DeleteClick);
    connect(Exit, &QPushButton::clicked, this, [this] { CloseWindow(this); });
    // Read and Load need a chosen work area.
    connect(WindowListView, &QListWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    // The position is in the viewport's coordinates, as itemAt expects, and is mapped to the
    // screen through the viewport too. A click beside the items opens no menu.
    connect(WindowListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = WindowListView->itemAt(at);
        if (!item)
            return;
        // DeleteClick drops the current row, so the item under the pointer has to become current
        // before the menu opens.
        WindowListView->setCurrentItem(item);
        WindowlinIndex->popup(WindowListView->viewport()->mapToGlobal(at));
    });
    ApplyProgramFont(this);
    resize(420, 420);
    // Also runs UpdateButtons, so it has to follow the creation of the label and the buttons.
    updateCount();
    // The first window made becomes the global one; a further one leaves it alone, and the
    // destructor clears the pointer only for the window it names.
    if (!WindowLibForm)
        WindowLibForm = this;
}

TWindowLibForm::~TWindowLibForm()
{
    if (WindowLibForm == this)
        WindowLibForm = nullptr;
}

QString TWindowLibForm::text(int index) const
{
    return StringTable.GetString(index);
}

// For 300 x 150 dots at 150 DPI this gives "300X150" in dots, "2.00X1.00" in inches and
// "5.08X2.54" in centimetres. Any unit other than 0 and 2 is taken as inches.
QString TWindowLibForm::SizeCaption(int32_t width, int32_t height, int unit, int dpi)
{
    if (unit == 0 || dpi <= 0)
        return QString::asprintf("%iX%i", width, height);
    const double factor = unit == 2 ? CmPerInch / dpi : 1.0 / dpi;
    return QString::asprintf("%.2fX%.2f", width * factor, height * factor);
}

// On false, out is left as it was. A region whose bounds start at (100, 40) and measure 30 x 20 is
// moved by (-100, -40) and stored with width 30 and height 20.
bool TWindowLibForm::EntryOf(const QRegion& region, TWorkAreaEntry& out)
{
    const QRect bounds = region.boundingRect();
    if (region.isEmpty() || bounds.isEmpty())
        return false;
    out.Region = region.translated(-bounds.topLeft());
    out.Width = bounds.width();
    out.Height = bounds.height();
    return true;
}

// New items have no caption until this runs, and it has to run again for captions to follow a
// changed unit or DPI. Without a design the sizes are in dots.
void TWindowLibForm::InitList()
{
    const TMainImageForm* design = MainImageForm;
    const int unit = design ? design->UnitType : 0;
    const int dpi = design ? design->CanvasSize.DPI : 0;
    for (int i = 0; i < WindowListView->count() && size_t(i) < Entries.size(); ++i)
        WindowListView->item(i)->setText(SizeCaption(Entries[size_t(i)].Width, Entries[size_t(i)].Height, unit, dpi));
}

void TWindowLibForm::updateCount()
{
    Label1->setText(text(TextCount) + u' ' + QString::number(Entries.size()));
    UpdateButtons();
}

// Runs when the current item changes, after each change of the count, and when the window is shown
// or its activation changes, because nothing here is told when the design's work area changes.
void TWindowLibForm::UpdateButtons()
{
    const TMainImageForm* design = MainImageForm;
    const bool chosen = design && WindowListView->currentItem() != nullptr;
    Read->setEnabled(chosen);
    SpeedButton1->setEnabled(chosen);
    SpeedButton3->setEnabled(design && design->WorkArea && design->WorkArea->Mask);
}

void TWindowLibForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    UpdateButtons();
}

void TWindowLibForm::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Sent on gaining and on losing activation, so the buttons are brought up to date when the
    // user comes back from working on a design.
    if (event->type() == QEvent::ActivationChange)
        UpdateButtons();
}

// The item appends itself to the list as it is made, so its row equals the index of the entry just
// pushed. Making it current also runs UpdateButtons through the list's signal.
void TWindowLibForm::addItem(const TWorkAreaEntry& entry)
{
    Entries.push_back(entry);
    auto* item = new QListWidgetItem(shapePicture(entry), QString(), WindowListView);
    WindowListView->setCurrentItem(item);
}

void TWindowLibForm::NewClick()
{
    TMainImageForm* design = MainImageForm;
    if (!design || !design->WorkArea)
        return;
    kit::KitBitmap* carrier = design->WorkArea->ExistingCarrier();
    QRegion region;
    // Nothing is stored when the design has no carrier yet or its region cannot be read; an empty
    // region is turned away by EntryOf below.
    if (!carrier || kit::GetRegionHandle(*carrier, region) != kit::Success)
        return;
    TWorkAreaEntry entry;
    if (!EntryOf(region, entry))
        return;
    addItem(entry);
    InitList();
    updateCount();
}

void TWindowLibForm::ReadClick()
{
    TMainImageForm* design = MainImageForm;
    const int row = WindowListView->currentRow();
    // Repeats the conditions of the buttons, since a double click gets here without passing an
    // enabled button.
    if (!design || !design->WorkArea || !design->iMainImage || row < 0 || size_t(row) >= Entries.size())
        return;
    VQLayerImage& view = *design->iMainImage;
    VQWorkArea& area = *design->WorkArea;
    // Comes before anything is changed, so that the undo step holds the old work area.
    design->SaveUndo(hkRegion, TileRect {});
    if (view.CurrentBitmap && !view.CurrentBitmap->RegionBitmap)
        view.CurrentBitmap->CreateRegionBitmap(-1, -1);
    area.AppendRegion();
    // Redraws right away when something was cleared, as the method may still return before the
    // last Invalidate.
    if (!area.ClearAndInvalidate(nullptr).isEmpty())
        view.Invalidate();
    kit::KitBitmap* carrier = area.Carrier();
    if (!carrier)
        return;
    // The kit clips the shape to the design.
    QRegion region;
    // The region is read back after it is set because the kit may have cut it: a 500 x 300 shape
    // on a 400 x 400 design comes back as 400 x 300. The stored entry keeps its full shape.
    if (kit::SetRegionHandle(*carrier, Entries[size_t(row)].Region, kit::RegionSet) != kit::Success
        || kit::GetRegionHandle(*carrier, region) != kit::Success || region.isEmpty()) {
        kit::FreeRegion(*carrier);
        return;
    }
    // The work area receives the clipped region, not the stored one; the outline and the redraw
    // follow so that they show the new shape.
    area.SetRegionHandle(region);
    view.OutlineBitmapRgn(false);
    view.Invalidate();
    design->UpdatePenManager();
    if (MainForm)
        MainForm->UpdateMenuItems();
}

void TWindowLibForm::DeleteClick()
{
    const int row = WindowListView->currentRow();
    if (row < 0 || size_t(row) >= Entries.size())
        return;
    // Both removals use the row read at the start, since taking the item changes the current row.
    // With row 1 of three deleted, the former row 2 becomes row 1 in both lists.
    Entries.erase(Entries.begin() + row);
    // takeItem gives up ownership of the item, so it has to be deleted here.
    delete WindowListView->takeItem(row);
    updateCount();
}

void TWindowLibForm::CloseWindow(QObject* sender)
{
    if (MainForm && MainForm->ReOpen1)
        MainForm->ReOpen1->setChecked(false);
    // The window is only hidden, so its entries are there at the next showing. OnClosed comes last
    // and finds the window already hidden; it is tested first because calling an empty
    // std::function throws.
    hide();
    if (OnClosed)
        OnClosed(sender);
}

// Ignoring the event keeps Qt from closing the window itself, and CloseWindow hides it instead; a
// call to close() therefore returns false.
void TWindowLibForm::closeEvent(QCloseEvent* event)
{
    // The title bar's close button closes as Exit does.
    event->ignore();
    CloseWindow(this);
}
