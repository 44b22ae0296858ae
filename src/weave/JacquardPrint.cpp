// The jacquard tool's print button: the design printed as a repeat (tiles
// across and down at a zoom) or as a jacquard sheet (the design at its real
// size over a table of its colour chips and used weaves, drawn at 160 pixels
// per inch and scaled to the design's resolution).
#include "weave/Jacquard.h"

#include "colour/ChoiceColor.h"
#include "colour/Palette.h"
#include "foundation/ErrorLog.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "print/CommonPrint.h"
#include "print/PrintImages.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "weave/JacPrt_F.h"
#include "weave/TextureForm.h"
#include "weave/WeavePicture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QSpinBox>
#include <algorithm>
#include <cstring>

namespace {

const QString PrintSource = QStringLiteral("Dezudez/Jacquard");
constexpr int TableDpi = 160;
constexpr int64_t MaxRepeatSide = 20000;
constexpr int ChipPitch = 100, ChipRow = 70, ChipLeft = 44, ChipWidth = 90, ChipTop = 30, ChipHeight = 50;
constexpr int KindRowExtra = 20;

bool fail(const char* function)
{
    WriteErrorLog(ErrNoMemory, PrintSource, QString::fromLatin1(function), __LINE__);
    ShowMessageCode(ErrNoMemory, mbOK);
    return false;
}

// The selection's bounding rectangle, or the whole image.
TileRect printRegion(const TMainImageForm& window, const TUnionBitmap& image)
{
    if (window.WorkArea && window.WorkArea->Mask) {
        const QRect b = window.WorkArea->Bounds;
        return TileRect { b.left(), b.top(), b.right() + 1, b.bottom() + 1 };
    }
    return TileRect { 0, 0, image.Width, image.Height };
}

bool maskSelected(const VQWorkArea& area, const uint8_t* maskRow, int mx)
{
    if (!maskRow || mx < 0 || mx >= area.Mask->KitHandle.width)
        return false;
    return area.MaskDepth == 8 ? maskRow[mx] != 0 : (maskRow[mx >> 3] & (0x80 >> (mx & 7))) != 0;
}

// The region of the 8-bit design into the B,G,R rows of page at (0, 0),
// white outside the selection.
bool copyRegion(TMainImageForm& window, TUnionBitmap& image, const TileRect& region, TUnionBitmap& page)
{
    uint32_t quads[256] {};
    window.Palette->GetRGBQuads(quads, 256);
    const VQWorkArea* area = window.WorkArea && window.WorkArea->Mask ? window.WorkArea.get() : nullptr;
    if (!image.BeginLineAccess())
        return false;
    if (!page.BeginLineAccess()) {
        image.EndLineAccess();
        return false;
    }
    for (int y = 0; y < region.height(); ++y) {
        const uint8_t* source = image.ReadLine(region.top + y) + region.left;
        uint8_t* target = page.ReadLine(y);
        const uint8_t* maskRow = area ? area->Mask->KitHandle.row(y) : nullptr;
        for (int x = 0; x < region.width(); ++x) {
            if (area && !maskSelected(*area, maskRow, x))
                continue;
            const uint32_t q = quads[source[x]];
            target[3 * x] = uint8_t(q);
            target[3 * x + 1] = uint8_t(q >> 8);
            target[3 * x + 2] = uint8_t(q >> 16);
        }
        page.WriteLine(y);
    }
    page.EndLineAccess();
    image.EndLineAccess();
    return true;
}

// table (any RGB format) stretched to width x height at (0, top) of page.
bool stretchTable(const QImage& table, int width, int height, int top, TUnionBitmap& page)
{
    if (width <= 0 || height <= 0)
        return true;
    const QImage scaled = table.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_BGR888);
    if (scaled.isNull() || !page.BeginLineAccess())
        return false;
    for (int y = 0; y < height; ++y) {
        std::memcpy(page.ReadLine(top + y), scaled.constScanLine(y), size_t(width) * 3);
        page.WriteLine(top + y);
    }
    page.EndLineAccess();
    return true;
}

// A label under a chip, broken into pieces that fit the box when too wide.
void drawChipLabel(QPainter& painter, const QString& label, const QRect& box)
{
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(label);
    if (width < box.width()) {
        const int x = std::max(box.left(), box.left() + (box.width() - width) / 2);
        painter.setClipRect(box);
        painter.drawText(QPoint(x, box.top() + 2 + metrics.ascent()), label);
        painter.setClipping(false);
        return;
    }
    QRect piece = box;
    QString rest = label;
    while (!rest.isEmpty()) {
        int n = 1;
        while (n < rest.size() && metrics.horizontalAdvance(rest.left(n + 1)) <= box.width())
            ++n;
        painter.setClipRect(piece);
        painter.drawText(QPoint(piece.left(), piece.top() + 2 + metrics.ascent()), rest.left(n));
        rest.remove(0, n);
        piece.translate(0, 20);
    }
    painter.setClipping(false);
}

bool printOnPrinter(TUnionBitmap& page, const QString& title, int copies, int method, double dpi)
{
    TCanvasPrintJob job;
    job.Title = title;
    job.Copies = copies;
    job.Method = method;
    job.Resolution = dpi;
    return PrintCanvas(Printer(), page, job) == TPrintResult::Printed;
}

} // namespace

void TJacquardForm::sbPrintClick()
{
    if (TextureForm)
        TextureForm->hide();
    TJacPrtForm dialog(this);
    dialog.ExecModal = ExecModal;
    if (ExecModal(dialog) == QDialog::Accepted && MainImageForm) {
        TUnionBitmap page;
        double dpi = MainImageForm->CanvasSize.DPI;
        bool built = false;
        if (!dialog.SheetChosen()) {
            built = BuildRepeatSheet(page, dialog.RepeatXEdit->value(), dialog.RepeatYEdit->value());
            dpi = double(int(dpi) * 100 / dialog.Zoom());
        } else {
            built = ComboYesMethod(page);
        }
        if (built) {
            const QString title = QStringLiteral("Jacquard - ") + MainImageForm->FileName;
            const auto print = PrintPage ? PrintPage : printOnPrinter;
            if (!print(page, title, dialog.PageEdit->value(), dialog.cbMethod->currentIndex(), dpi))
                ShowMessageCode(ErrWriteFile, mbOK);
        }
    }
    const QSignalBlocker block(rzcbOption);
    rzcbOption->setCurrentIndex(0);
}

bool TJacquardForm::BuildRepeatSheet(TUnionBitmap& page, int across, int down)
{
    TUnionBitmap* image = MainImageForm && MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    if (!image)
        return fail("TJacquardForm::sbPrintClick");
    const TileRect region = printRegion(*MainImageForm, *image);
    if (int64_t(region.width()) * across > MaxRepeatSide || int64_t(region.height()) * down > MaxRepeatSide) {
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    if (!MakeRepeatPrintImage(*MainImageForm, page, 0, 0, across, down))
        return fail("TJacquardForm::sbPrintClick");
    return true;
}

bool TJacquardForm::ComboYesMethod(TUnionBitmap& page)
{
    TUnionBitmap* image = MainImageForm && MainImageForm->iMainImage ? MainImageForm->iMainImage->CurrentBitmap : nullptr;
    if (!image || image->BitsPerPixel != 8 || !MainImageForm->Palette)
        return fail("TJacquardForm::ComboYesMethod");
    const TileRect region = printRegion(*MainImageForm, *image);
    const TPrinterMetrics printer = PrinterMetrics(Printer());
    if (printer.DpiX <= 0 || printer.DpiY <= 0)
        return fail("TJacquardForm::ComboYesMethod");
    QImage table;
    if (!DrawUsedColor(table, printer.HorzRes * TableDpi / printer.DpiX, printer.VertRes * TableDpi / printer.DpiY))
        return false;
    const int dpi = MainImageForm->CanvasSize.DPI;
    const int w = region.width(), h = region.height();
    const int tableW = int(int64_t(dpi) * table.width() / TableDpi);
    const int tableH = int(int64_t(dpi) * table.height() / TableDpi);
    if (!page.Create(std::max(w, tableW), h + tableH, nullptr, 24))
        return fail("TJacquardForm::ComboYesMethod");
    page.FillRect(0xFFFFFF, 0, 0, page.Width, page.Height);
    if (!copyRegion(*MainImageForm, *image, region, page) || !stretchTable(table, tableW, tableH, h, page))
        return fail("TJacquardForm::ComboYesMethod");
    return true;
}

bool TJacquardForm::DrawUsedColor(QImage& table, int pageWidth, int pageHeight)
{
    TChoiceColor colours;
    const bool selection = MainImageForm->WorkArea && MainImageForm->WorkArea->Mask;
    if (!(selection ? MainImageForm->CollectMaskedColors(colours) : MainImageForm->CollectUsedColors(colours)))
        return fail("TJacquardForm::DrawUsedColor");
    table = QImage(std::max(pageWidth, 1), std::max(pageHeight, 1), QImage::Format_RGB32);
    if (table.isNull())
        return fail("TJacquardForm::DrawUsedColor");
    table.setDotsPerMeterX(int(TableDpi / 0.0254 + 0.5));
    table.setDotsPerMeterY(int(TableDpi / 0.0254 + 0.5));
    table.fill(Qt::white);
    const int perRow = std::max(1, (table.width() - 34) / ChipPitch);
    const int firstRow = selection ? 0 : 1;
    int extra = selection ? 0 : 20;
    int added = 0;
    QPainter painter(&table);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(Qt::black);
    bool rowHasKind = false;
    for (int i = 0; i < colours.GetCount(); ++i) {
        const TColorData* colour = colours.GetItem(i);
        if (!colour)
            continue;
        const int c = i % perRow, r = i / perRow + firstRow;
        const int x = ChipPitch * c + ChipLeft, y = ChipRow * r + extra;
        painter.fillRect(QRect(x, y + ChipTop, ChipWidth, ChipHeight),
            QColor(colour->GetRed(), colour->GetGreen(), colour->GetBlue()));
        drawChipLabel(painter, ChipLabel(*colour, 0), QRect(x, y + ChipTop + ChipHeight, ChipWidth, 20));
        rowHasKind = rowHasKind || colour->GetKind() == ColorKindDtp;
        if (c == perRow - 1 || i == colours.GetCount() - 1) {
            if (rowHasKind)
                extra += KindRowExtra, added += KindRowExtra;
            rowHasKind = false;
        }
    }
    painter.end();
    const int rows = colours.GetCount() / perRow + 1;
    const int top = rows * ChipRow + 60 + added + (selection ? 0 : 90);
    const int height = DrawWeaveList(table, top);
    QImage cut(table.width(), top + height + 10, QImage::Format_RGB32);
    cut.fill(Qt::white);
    QPainter copy(&cut);
    copy.drawImage(0, 0, table);
    copy.end();
    table = cut;
    return true;
}

int TJacquardForm::DrawWeaveList(QImage& table, int top)
{
    const int a = (table.width() - 60) / 7;
    const int side = a - 15;
    int drawn = 0;
    QPainter painter(&table);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    for (const tagTexureData& entry : WeaveList) {
        if (!entry.Used)
            continue;
        const int row = drawn / 7, column = drawn % 7;
        ++drawn;
        if (side <= 0)
            continue;
        const QRect box(a * column + 37, top + (a + 30) * row, side, side);
        const TTextureItem* item = nullptr;
        const TVazBitData* weave = FindWeave(entry, nullptr, nullptr, &item);
        const int cell = std::max<int>(entry.CellSize, 1);
        if (weave && !weave->IsEmpty()) {
            QImage picture(side, side, QImage::Format_Indexed8);
            picture.setColorTable({ qRgb(255, 255, 255), qRgb(0, 0, 0) });
            PaintWeave(picture.bits(), int(picture.bytesPerLine()), side, side, *weave, cell, 0);
            painter.drawImage(box.topLeft(), picture);
            painter.setPen(Qt::red);
            for (int x = 0; x < side; x += cell * weave->Width)
                painter.drawLine(box.left() + x, box.top(), box.left() + x, box.bottom());
            for (int y = 0; y < side; y += cell * weave->Height)
                painter.drawLine(box.left(), box.bottom() - y, box.right(), box.bottom() - y);
        }
        painter.setPen(Qt::black);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        const QString itemText = entry.Group == TTexture::grFoundation && item
            ? QString::asprintf("< %d x %d >", item->GetSize(), item->GetSize())
            : QStringLiteral("< %1 >").arg(entry.ItemName);
        const QRect under(box.left() - 10, box.bottom() + 5, box.width() + 20, 20);
        painter.setPen(Qt::blue);
        painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, itemText);
        painter.setPen(Qt::black);
        painter.drawText(under.translated(0, 20), Qt::AlignHCenter | Qt::AlignTop,
            QString::asprintf("< %d: %d x %d >", entry.WeaveIndex + 1, weave ? weave->Width : 0,
                weave ? weave->Height : 0));
    }
    return (drawn / 7 + 1) * (a + 30);
}
