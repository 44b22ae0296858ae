#include "combo/NewColorWayForm.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "combo/CloseQuestion.h"
#include "combo/PoolPick.h"
#include "combo/ColorWayFile.h"
#include "combo/WayTileLayout.h"
#include "imaging/UnionBitmap.h"
#include "palette/PaletteForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cstring>

TNewColorWayForm::TNewColorWayForm(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Tool)
{
    setObjectName(QStringLiteral("NewColorWayForm"));
    setWindowTitle(tr("Multi Color Way"));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    View = new TColorWayView(this);
    Chips = new TChipBox(this);
    left->addWidget(View, 1);
    left->addWidget(Chips);
    Strip = new TWayStrip(this);
    columns->addLayout(left, 1);
    columns->addWidget(Strip);
    resize(720, 520);
}

TNewColorWayForm::~TNewColorWayForm()
{
    if (PaletteForm && MainImageForm)
        PaletteForm->SetPalette(MainImageForm->Palette.get());
}

bool TNewColorWayForm::InitColorWay()
{
    if (!MainImageForm || !MainImageForm->iMainImage || !MainImageForm->iMainImage->CurrentBitmap)
        return false;
    TUnionBitmap& design = *MainImageForm->iMainImage->CurrentBitmap;
    if (design.BitsPerPixel != 8)
        return false;
    Book.BasePalette.Assign(*MainImageForm->Palette);
    Book.WorkPalette.Assign(Book.BasePalette);
    TChoiceColor used;
    if (!MainImageForm->CollectUsedColors(used))
        return false;
    RebuildColors(Book.WorkColors, used, Book.WorkPalette);
    RebuildColors(Book.BaseColors, used, Book.BasePalette);
    QImage image(design.Width, design.Height, QImage::Format_Indexed8);
    if (image.isNull() || !design.BeginLineAccess())
        return false;
    for (int y = 0; y < design.Height; ++y)
        std::memcpy(image.scanLine(y), design.ReadLine(y), size_t(design.Width));
    design.EndLineAccess();
    WorkImage = image;
    TargetMarks.assign(size_t(Book.WorkColors.Count), false);
    TargetCount = 0;
    FileName = MainImageForm->FileName;
    Initialised = true;
    showWorkPalette();
    ApplyWorkPalette();
    return true;
}

void TNewColorWayForm::showWorkPalette()
{
    if (PaletteForm)
        PaletteForm->SetPalette(&Book.WorkPalette);
    if (Selector) {
        Selector->SetPalette(&Book.WorkPalette);
        Selector->update();
    }
}

void TNewColorWayForm::ApplyWorkPalette()
{
    WorkImage.setColorTable(PaletteColourTable(Book.WorkPalette));
    View->update();
    Chips->update();
}

void TNewColorWayForm::MarkChip(int index, bool highlight, bool add)
{
    const int k = Book.WorkColors.Numbers[size_t(index & 0xFF)];
    if (k == 255 || k >= int(TargetMarks.size()))
        return;
    if (highlight)
        HighlightedChip = k;
    else if (TargetMarks[size_t(k)] != add) {
        TargetMarks[size_t(k)] = add;
        TargetCount += add ? 1 : -1;
    }
    Chips->update();
}

void TNewColorWayForm::MarkAllChips(bool on)
{
    TargetMarks.assign(TargetMarks.size(), on);
    TargetCount = on ? int(TargetMarks.size()) : 0;
    HighlightedChip = -1;
    Chips->update();
}

void TNewColorWayForm::MarkPoolChips()
{
    HighlightedChip = -1;
    TargetCount = 0;
    for (size_t k = 0; k < TargetMarks.size(); ++k) {
        TargetMarks[k] = Selector && Selector->GetNumber(Book.WorkColors.Codes[k]) != 255;
        TargetCount += TargetMarks[k] ? 1 : 0;
    }
    Chips->update();
}

void TNewColorWayForm::PickRect(const QRect& bitmapRect)
{
    const QRect r = bitmapRect.intersected(WorkImage.rect());
    if (!Selector || r.isEmpty())
        return;
    PickPoolColours(*Selector, WorkImage, r, InsertColor && InsertColor(), 255);
    MarkPoolChips();
    Selector->update();
}

bool TNewColorWayForm::FormCloseQuery() { return !WaysUnsaved() || AskCloseQuestion(QStringLiteral("NewColorWay")); }

bool TNewColorWayForm::WaysUnsaved() const { return waysFingerprint() != savedWays_; }

QByteArray TNewColorWayForm::waysFingerprint() const
{
    QByteArray print;
    std::vector<uint32_t> quads(256);
    for (const auto& way : Book.Ways) {
        way->palette.GetRGBQuads(quads.data(), 256);
        print.append(reinterpret_cast<const char*>(quads.data()), qsizetype(quads.size() * sizeof(uint32_t)));
    }
    return print;
}

void TNewColorWayForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (FormCloseQuery() && OnClosed)
        OnClosed();
}

std::vector<int> TNewColorWayForm::Targets() const
{
    std::vector<int> targets;
    for (size_t k = 0; k < TargetMarks.size(); ++k)
        if (TargetMarks[k])
            targets.push_back(Book.WorkColors.Codes[k]);
    return targets;
}

void TNewColorWayForm::PopupSelectClick()
{
    if (!Initialised || !Book.AddWay(WorkImage))
        return;
    SelectedTiles.push_back(false);
    Strip->updateGeometry();
    Strip->update();
}

void TNewColorWayForm::LoadWay(int i)
{
    if (i < 0 || i >= int(Book.Ways.size()))
        return;
    Book.LoadWay(i);
    showWorkPalette();
    ApplyWorkPalette();
}

void TNewColorWayForm::PopupReFreshClick()
{
    Book.Refresh();
    showWorkPalette();
    ApplyWorkPalette();
}

bool TNewColorWayForm::StartAutoColorWays(int poolCount) { return Run.Start(TargetCount, poolCount); }

void TNewColorWayForm::NextAutoColorWay(uint8_t direction)
{
    std::vector<const TColorData*> pool;
    for (int i = 0; Selector && i < Selector->GetCount(); ++i)
        pool.push_back(Selector->GetColorMap(i));
    if (Run.Next(Targets(), pool, Book.WorkPalette, direction) == TColorWayRun::srBackToStart)
        Book.Refresh();
    ApplyWorkPalette();
}

TMessageCode TNewColorWayForm::SaveToFile(const QString& path, uint8_t storage)
{
    QImage preview(80, 100, QImage::Format_RGB888);
    preview.fill(Qt::white);
    {
        QPainter p(&preview);
        if (WorkImage.width() > 0)
            p.drawImage(QRect(0, 0, 60, WorkImage.height() * 60 / WorkImage.width()), WorkImage);
        for (size_t k = 0; k < Book.Ways.size(); ++k) {
            const QImage& picture = Book.Ways[k]->imagePicture;
            const int d = picture.height() * 20 / picture.width();
            if (int(k) * d > 100)
                break;
            p.drawImage(QRect(60, int(k) * d, 20, d), picture);
        }
    }
    CanvasSizeInfo size = MainImageForm ? MainImageForm->CanvasSize : CanvasSizeInfo {};
    const TMessageCode code = SaveColorWayFile(path, size, storage, Book, WorkImage, preview);
    if (code == 0) {
        FileName = path;
        savedWays_ = waysFingerprint();
    }
    return code;
}

TMessageCode TNewColorWayForm::ReadColorWays(const QString& path)
{
    QImage image;
    if (TMessageCode code = ReadColorWayFile(path, Book, image))
        return code;
    WorkImage = image;
    TargetMarks.assign(size_t(Book.WorkColors.Count), false);
    TargetCount = 0;
    SelectedTiles.assign(Book.Ways.size(), false);
    SelectedWay = -1;
    FileName = path;
    savedWays_ = waysFingerprint();
    Initialised = true;
    showWorkPalette();
    ApplyWorkPalette();
    Strip->updateGeometry();
    Strip->update();
    return 0;
}

// ---- view ---------------------------------------------------------------------

TColorWayView::TColorWayView(TNewColorWayForm* editor) : QWidget(editor), editor_(editor)
{
    setMinimumSize(200, 150);
}

QRect TColorWayView::ImageRect() const
{
    const QSize size = editor_->WorkImage.size();
    if (size.isEmpty())
        return QRect();
    return QRect(QPoint(0, 0), size.scaled(this->size(), Qt::KeepAspectRatio));
}

QPoint TColorWayView::BitmapPoint(const QPoint& at) const
{
    const QRect r = ImageRect();
    if (!r.contains(at))
        return QPoint(-1, -1);
    return QPoint(at.x() * editor_->WorkImage.width() / r.width(), at.y() * editor_->WorkImage.height() / r.height());
}

void TColorWayView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!editor_->WorkImage.isNull())
        p.drawImage(ImageRect(), editor_->WorkImage);
    if (banding_) {
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(bandFrom_, bandTo_).normalized());
    }
}

void TColorWayView::mousePressEvent(QMouseEvent* event)
{
    const QPoint b = BitmapPoint(event->position().toPoint());
    if (b.x() < 0 || b.y() < 0 || b.x() >= editor_->WorkImage.width() || b.y() >= editor_->WorkImage.height())
        return;
    const int index = editor_->WorkImage.pixelIndex(b);
    if (event->button() == Qt::LeftButton) {
        if (index < 252) {
            if (PaletteForm)
                PaletteForm->DIB256Palette->SetChoiceIndex(uint8_t(index));
            editor_->MarkChip(index, true, false);
        }
    } else if (event->button() == Qt::MiddleButton && editor_->Selector && !(editor_->RunActive && editor_->RunActive())) {
        editor_->Selector->SetPalette(&editor_->Book.WorkPalette);
        if (!(editor_->BlockColors && editor_->BlockColors())) {
            banding_ = true;
            bandFrom_ = bandTo_ = event->position().toPoint();
            update();
            return;
        }
        const bool remove = editor_->InsertColor && editor_->InsertColor();
        if (remove)
            editor_->Selector->DeleteColor(index);
        else if (editor_->Selector->GetNumber(index) == 255)
            editor_->Selector->AddColor(index);
        editor_->MarkChip(index, false, !remove);
        editor_->Selector->update();
    }
}

void TColorWayView::mouseMoveEvent(QMouseEvent* event)
{
    if (banding_) {
        bandTo_ = event->position().toPoint();
        update();
    }
}

void TColorWayView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!banding_ || event->button() != Qt::MiddleButton)
        return;
    banding_ = false;
    update();
    const QRect shown = ImageRect();
    const QPoint to = event->position().toPoint();
    const QPoint a = BitmapPoint(bandFrom_);
    const QSize size = editor_->WorkImage.size();
    const QPoint b(std::max(to.x(), 0) * size.width() / shown.width(), std::max(to.y(), 0) * size.height() / shown.height());
    editor_->PickRect(PoolBand(a, b));
}

void TColorWayView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        editor_->PopupSelectClick();
}

// ---- chips --------------------------------------------------------------------

TChipBox::TChipBox(TNewColorWayForm* editor) : QWidget(editor), editor_(editor) { setMinimumHeight(115); }

int TChipBox::Columns() const { return std::max(width() / 36, 1); }

QRect TChipBox::ChipRect(int k, int columns) { return QRect((k % columns) * 36 + 8, (k / columns) * 55 + 8, 31, 31); }

void TChipBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const TColorWayBook& book = editor_->Book;
    for (int k = 0; k < book.WorkColors.Count; ++k) {
        const QRect frame = ChipRect(k, Columns());
        const bool target = k < int(editor_->TargetMarks.size()) && editor_->TargetMarks[size_t(k)];
        p.setPen(target ? Qt::black : Qt::white);
        p.setBrush(k == editor_->HighlightedChip ? palette().color(QPalette::Highlight) : QColor(Qt::white));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        p.fillRect(frame.adjusted(3, 3, -3, -3), PaletteColour(book.WorkPalette, book.WorkColors.Codes[size_t(k)]));
        p.setPen(Qt::black);
        p.drawText(frame.left() + 2, frame.bottom() + 14, QString::number(k + 1));
    }
}

void TChipBox::mousePressEvent(QMouseEvent* event)
{
    const TColorWayBook& book = editor_->Book;
    for (int k = 0; k < book.WorkColors.Count; ++k) {
        if (!ChipRect(k, Columns()).contains(event->position().toPoint()))
            continue;
        const int index = book.WorkColors.Codes[size_t(k)];
        if (event->button() == Qt::LeftButton) {
            editor_->MarkChip(index, true, false);
            if (PaletteForm)
                PaletteForm->DIB256Palette->SetChoiceIndex(uint8_t(index));
        } else if (event->button() == Qt::MiddleButton && !(editor_->RunActive && editor_->RunActive())) {
            editor_->MarkChip(index, false, !editor_->TargetMarks[size_t(k)]);
        }
        return;
    }
}

// ---- strip --------------------------------------------------------------------

TWayStrip::TWayStrip(TNewColorWayForm* editor) : QWidget(editor), editor_(editor)
{
    setFixedWidth(waytile::MinStripWidth);
}

QRect TWayStrip::TileRect(int t) const
{
    const int height = std::max(editor_->Book.ImageTileHeight, 1);
    const int pitch = 25 + 22 + height;
    return QRect(12, t * pitch + 2 + 25 + 3 + 5, waytile::PictureWidth, height);
}

int TWayStrip::TileAt(const QPoint& at) const
{
    for (int t = 0; t < int(editor_->Book.Ways.size()); ++t)
        if (TileRect(t).contains(at))
            return t;
    return -1;
}

void TWayStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int t = 0; t < int(editor_->Book.Ways.size()); ++t) {
        const QRect tile = TileRect(t);
        const bool selected = t < int(editor_->SelectedTiles.size()) && editor_->SelectedTiles[size_t(t)];
        p.setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
        p.setBrush(selected ? QColor(0xA6, 0xCA, 0xF0) : QColor(Qt::white));
        p.drawRect(tile.adjusted(-5, -5, 4, 4));
        p.drawImage(tile.topLeft(), editor_->Book.Ways[size_t(t)]->imagePicture);
        // The way's number, drawn as text.
        p.setPen(Qt::black);
        p.drawText(QRect(tile.left() - 5, tile.top() - 33, 25, 25), Qt::AlignCenter, QString::number(t + 1));
    }
}

void TWayStrip::mousePressEvent(QMouseEvent* event)
{
    const int t = TileAt(event->position().toPoint());
    if (t < 0)
        return;
    editor_->SelectedWay = t;
    if (event->button() == Qt::LeftButton && t < int(editor_->SelectedTiles.size()))
        editor_->SelectedTiles[size_t(t)] = !editor_->SelectedTiles[size_t(t)];
    update();
}

void TWayStrip::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int t = TileAt(event->position().toPoint());
    if (t >= 0 && event->button() == Qt::LeftButton)
        editor_->LoadWay(t);
}
