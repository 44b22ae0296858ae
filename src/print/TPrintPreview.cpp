// The print dialog's preview: one page at paper scale, where the picture can
// be placed by the nine buttons or dragged, or the sheets of a print that
// needs several pages, one at a time or all at once.
#include "print/TPrint_F.h"

#include "foundation/MessageCode.h"
#include "imaging/UnionBitmap.h"
#include "print/PreviewImage.h"
#include "print/PrintImages.h"
#include "print/PrintPreview.h"
#include "viewer/MainImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

constexpr int tpFailPattern = 33;

// Shows the wait cursor for the length of a scope. The destructor takes it off again, so early
// returns cannot leave it behind. Qt stacks override cursors, so nested scopes work as long as
// pushes and pops stay paired.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// Narrows to 32 bits and lifts 0 or less to 1. Results serve as divisors and image sizes, where a
// zero would divide by zero or give a null image.
int32_t atLeastOne(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, 1, INT32_MAX));
}

} // namespace

// The enabled state counts too: ComboBoxHeaderChange disables the box for headers above 1 without
// clearing its check mark, and such a mark must not act.
bool TTPrintForm::fitted() const
{
    return cbFitSize->isChecked() && cbFitSize->isEnabled();
}

// Turns the preview on or off to match the check box. Turning it on does not draw here:
// UpdatePageCount ends in refreshPreview, which picks the single-page or the sheet view.
void TTPrintForm::ViewClick()
{
    if (!View->isChecked() || HeaderKind > 1) {
        ViewImage->Clear();
        PreviewPanel->setVisible(false);
        Allparts->setEnabled(false);
        adjustSize();
        return;
    }
    WaitCursor wait;
    {
        // Without the blocker, going back to page 1 would run UpDown1Change and draw the sheets
        // once more than needed.
        const QSignalBlocker block(UpDown1);
        UpDown1->setValue(1);
    }
    // Must come before UpdatePageCount, because refreshPreview does nothing while the panel is
    // hidden.
    PreviewPanel->setVisible(true);
    ViewImage->move(0, 0);
    UpdatePageCount();
    adjustSize();
}

void TTPrintForm::refreshPreview()
{
    // While refreshing_ is set, a nested call returns here and UpDown1Change does not draw, so
    // changes made to the controls during a refresh cannot start another one.
    if (refreshing_ || !View || !View->isChecked() || PreviewPanel->isHidden() || HeaderKind > 1)
        return;
    refreshing_ = true;
    const int pages = pageCount();
    Allparts->setEnabled(pages > 1);
    if (pages > 1) {
        ShowPagesPreview();
    } else {
        UpDown1->setEnabled(!fitted());
        cbCurrentPage->setEnabled(!fitted());
        RPageNUM->setEnabled(true);
        RPageNUM->setText(fitted() ? QStringLiteral("1") : QStringLiteral("%1/%2").arg(UpDown1->value()).arg(pages));
        ShowSinglePagePreview();
    }
    refreshing_ = false;
}

// Builds the picture unit on first use and keeps it. unit_ is set before Make runs, so after a
// failure later calls do not build again; they only look at whether Image is there.
bool TTPrintForm::previewUnit()
{
    if (unit_)
        return unit_->Image != nullptr;
    unit_ = std::make_unique<TPreviewUnit>();
    return window_ && unit_->Make(*window_);
}

void TTPrintForm::previewFailed()
{
    ViewImage->Clear();
    TMessageRequest request;
    request.PlainBox = true;
    request.Text = StringTable.GetString(tpFailPattern);
    RunMessageDialog(request);
    // setChecked does not emit clicked, the only signal of this box that is connected, so
    // ViewClick is called by hand to hide the panel.
    View->setChecked(false);
    ViewClick();
}

void TTPrintForm::ShowSinglePagePreview()
{
    if (!window_)
        return;
    const TPrinterMetrics m = PrinterMetrics(Printer());
    const int32_t zoom = EditZoom->value() > 0 ? EditZoom->value() : 100;
    // Page size in design pixels. A page of 4800 dots at 600 dpi is 8 inches; a design of 100 DPI
    // at 50 % zoom prints at 200 pixels an inch, so pageW = 4800 * 200 / 600 = 1600.
    const double resolution = window_->CanvasSize.DPI * 100.0 / zoom;
    const int64_t pageW = m.DpiX > 0 ? atLeastOne(int64_t(std::trunc(m.HorzRes * resolution / m.DpiX))) : 1;
    const int64_t pageH = m.DpiY > 0 ? atLeastOne(int64_t(std::trunc(m.VertRes * resolution / m.DpiY))) : 1;
    // The long side is 305 panel pixels and the short one 214. A square page matches neither test
    // and keeps the size set before.
    if (pageH < pageW)
        PaperSize = QSize(305, 214);
    else if (pageW < pageH)
        PaperSize = QSize(214, 305);
    Panel->setFixedSize(PaperSize);
    Panel->move((PreviewPanel->width() - PaperSize.width()) / 2, (PreviewPanel->height() - PaperSize.height()) / 2);
    ViewImage->Clear();
    // previewUnit has to succeed first, since both builders dereference unit_.
    const bool built = previewUnit() && (HeaderKind == 1 ? chipPreview(pageW, pageH) : repeatPreview(pageW, pageH));
    if (!built) {
        previewFailed();
        return;
    }
    // FittedSize was set by the builder just above, so this frame is right only after it has run.
    if (fitted())
        ViewImage->AddFrame(QRect(QPoint(), FittedSize));
    else if (AllPages)
        ViewImage->AddFrame(QRect(0, 0, PaperSize.width(), PaperSize.height()));
    else
        ViewImage->AddFrame(ViewImage->rect());
    if (!fitted() && !AllPages)
        placeByButton();
}

// Draws the repeated unit at paper scale. Fitted shrinks the whole print onto the paper, AllPages
// fills the paper, and otherwise the picture is as large as the print but cut at the paper's edge.
bool TTPrintForm::repeatPreview(int64_t pageW, int64_t pageH)
{
    TPreviewRepeat repeat;
    repeat.Kind = ComboBoxRepeat->currentIndex();
    repeat.Drop = EditRepeat->value();
    repeat.Across = SpinEditRepeatX->value();
    repeat.Down = SpinEditRepeatY->value();
    // A unit smaller than one panel pixel still shows as one.
    const int64_t puw = atLeastOne(PaperSize.width() * int64_t(unit_->width()) / pageW);
    const int64_t puh = atLeastOne(PaperSize.height() * int64_t(unit_->height()) / pageH);
    const int64_t fullW = puw * repeat.Across, fullH = puh * repeat.Down;
    double cellW = double(puw), cellH = double(puh);
    QSize size;
    if (fitted()) {
        // The factor is in thousandths, the smaller of the two directions. A print of 428 x 305 on
        // paper of 214 x 305 gives min(500, 1000) = 500, so 214 x 152. A factor of 1000 or more
        // leaves the size alone: fitting shrinks but does not enlarge.
        const int64_t f = std::min(PaperSize.width() * 1000 / fullW, PaperSize.height() * 1000 / fullH);
        size = f < 1000 ? QSize(atLeastOne(fullW * f / 1000), atLeastOne(fullH * f / 1000))
                        : QSize(int(fullW), int(fullH));
        // The cell size stays fractional so that all repeats together fill the fitted size without
        // a rounding gap at the end.
        cellW = double(size.width()) / repeat.Across;
        cellH = double(size.height()) / repeat.Down;
        FittedSize = size;
    } else if (AllPages) {
        size = PaperSize;
    } else {
        size = QSize(int(std::min<int64_t>(fullW, PaperSize.width())), int(std::min<int64_t>(fullH, PaperSize.height())));
    }
    const QImage picture = RepeatPreviewImage(*unit_, repeat, cellW, cellH, size);
    if (picture.isNull())
        return false;
    ViewImage->resize(size);
    ViewImage->SetPicture(picture);
    return true;
}

// Draws the design with the colour legend beneath it on one white sheet. The two scales are
// separate because callers put the zoom into the design's scale only. ok stays false on every
// early return, and the caller must test it before using the image.
QImage TTPrintForm::chipSheetImage(QSizeF designScale, QSizeF legendScale, bool& ok)
{
    ok = false;
    const TPrinterMetrics m = PrinterMetrics(Printer());
    TUnionBitmap legend;
    int32_t legendSize[2] = { 0, 0 };
    if (MakePrintColorChips(*window_, &legend, true, legendSize, NumEdColorZoom->value(), m) != 0)
        return {};
    const int32_t dw = atLeastOne(int64_t(std::trunc(unit_->width() * designScale.width())));
    const int32_t dh = atLeastOne(int64_t(std::trunc(unit_->height() * designScale.height())));
    const int32_t lw = atLeastOne(int64_t(std::trunc(legendSize[0] * legendScale.width())));
    int32_t lh = atLeastOne(int64_t(std::trunc(legendSize[1] * legendScale.height())));
    // One page shows design and legend together on the paper.
    if (pageCount() == 1 && dh + lh > PaperSize.height())
        lh = std::max(1, PaperSize.height() - 1 - dh);
    QImage sheet(std::max(dw, lw), dh + lh, QImage::Format_RGB32);
    if (sheet.isNull())
        return {};
    sheet.fill(Qt::white);
    const QImage design = AveragedPreviewImage(*unit_, dw, dh);
    QImage chips;
    if (legend.Resize(lw, lh, true))
        chips = PreviewImageOf(legend);
    if (design.isNull() || chips.isNull())
        return {};
    QPainter painter(&sheet);
    painter.drawImage(0, 0, design);
    painter.drawImage(0, dh, chips);
    ok = true;
    return sheet;
}

bool TTPrintForm::chipPreview(int64_t pageW, int64_t pageH)
{
    const double z = EditZoom->value() > 0 ? EditZoom->value() / 100.0 : 1.0;
    // Design and legend in paper pixels: (paper - 1) per page of design pixels.
    const double perDesignX = double(PaperSize.width() - 1) / double(pageW);
    const double perDesignY = double(PaperSize.height() - 1) / double(pageH);
    bool ok = false;
    const QImage sheet = chipSheetImage(QSizeF(z * perDesignX, z * perDesignY), QSizeF(perDesignX, perDesignY), ok);
    if (!ok)
        return false;
    QImage picture = sheet;
    if (fitted()) {
        // Thousandths again, as in repeatPreview. Both scaled sides are held to at least one
        // pixel, since a very long sheet could round its short side down to 0.
        const int64_t f = std::min(PaperSize.width() * 1000LL / sheet.width(), PaperSize.height() * 1000LL / sheet.height());
        if (f < 1000)
            picture = sheet.scaled(atLeastOne(sheet.width() * f / 1000), atLeastOne(sheet.height() * f / 1000),
                Qt::IgnoreAspectRatio, Qt::FastTransformation);
        FittedSize = picture.size();
    } else if (AllPages) {
        picture = sheet.copy(0, 0, PaperSize.width(), PaperSize.height());
    }
    ViewImage->resize(picture.size());
    ViewImage->SetPicture(picture);
    return true;
}

// Draws one sheet or all of them into a single picture, each with its frame. It depends on
// PagesAcross and PagesDown, so UpdatePageCount has to have run for the current settings.
void TTPrintForm::ShowPagesPreview()
{
    if (!View->isChecked() || !window_)
        return;
    ViewImage->Clear();
    if (!previewUnit()) {
        previewFailed();
        return;
    }
    const TSheetGeometry sheet = SheetGeometry(Printer(), window_->CanvasSize.DPI);
    // Held to at least 1 because both are divisors below, in the scale and in the page's row and
    // column.
    const int32_t across = std::max(1, PagesAcross), down = std::max(1, PagesDown);
    const QSize client = Panel->size();
    // Room for one sheet after the gaps: a panel 214 wide with 2 sheets across gives (214 - 9) / 2
    // - 3 = 99 pixels.
    const double scale = AllPages
        ? SheetScale(sheet, (client.width() - 9) / across - 3, (client.height() - 9) / down - 3)
        : SheetScale(sheet, client.width() - 12, client.height() - 12);
    // Written as a negation so that a NaN scale is caught along with zero and negative ones.
    if (!(scale > 0)) {
        previewFailed();
        return;
    }
    // Each sheet takes a gap of 3 with it, plus a closing gap and one more pixel: two sheets of 99
    // across need (99 + 3) * 2 + 3 + 1 = 208.
    const QSize size = AllPages
        ? QSize(int((sheet.PhysicalW * scale + 3) * across + 3 + 1), int((sheet.PhysicalH * scale + 3) * down + 3 + 1))
        : QSize(int(sheet.PhysicalW * scale + 7), int(sheet.PhysicalH * scale + 7));
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(palette().color(QPalette::Button));
    const double z = EditZoom->value() > 0 ? EditZoom->value() / 100.0 : 1.0;
    QImage chips;
    if (HeaderKind == 1) {
        bool ok = false;
        chips = chipSheetImage(QSizeF(z * scale, z * scale), QSizeF(scale, scale), ok);
        if (!ok) {
            previewFailed();
            return;
        }
    }
    TPreviewRepeat repeat;
    repeat.Kind = ComboBoxRepeat->currentIndex();
    repeat.Drop = EditRepeat->value();
    // The legend sheet holds the design once, so the repeat boxes are ignored for it, as
    // UpdatePageCount does when it counts pages.
    repeat.Across = HeaderKind == 1 ? 1 : SpinEditRepeatX->value();
    repeat.Down = HeaderKind == 1 ? 1 : SpinEditRepeatY->value();
    const int32_t cellW = atLeastOne(int64_t(std::trunc(unit_->width() * z * scale)));
    const int32_t cellH = atLeastOne(int64_t(std::trunc(unit_->height() * z * scale)));
    const QSize printSize = HeaderKind == 1 ? chips.size() : QSize(cellW * repeat.Across, cellH * repeat.Down);
    QPainter painter(&picture);
    // The number box counts from 1, the loop from 0.
    const int first = AllPages ? 0 : UpDown1->value() - 1;
    const int last = AllPages ? across * down - 1 : first;
    for (int page = first; page <= last; ++page) {
        // Pages run along a row before going down: with 3 across, page index 4 is column 1 of row
        // 1.
        const int32_t c = page % across, r = page / across;
        const TSheetCell cell = SheetCell(sheet, scale, AllPages ? c : 0, AllPages ? r : 0);
        // Steps by the printable size, not the physical one, because margins carry no part of the
        // print.
        const QPoint from(int(c * sheet.PrintableW * scale), int(r * sheet.PrintableH * scale));
        // What remains of the print from this page's corner, at most one printable area. If
        // rounding leaves nothing, the size is zero or negative and the sheet stays blank but
        // still gets its frame.
        const QSize part = cell.Printable.size().boundedTo(QSize(printSize.width() - from.x(), printSize.height() - from.y()));
        if (!part.isEmpty()) {
            const QImage piece = HeaderKind == 1 ? chips.copy(QRect(from, part))
                                                 : RepeatPreviewImage(*unit_, repeat, cellW, cellH, part, from);
            painter.drawImage(cell.Printable.topLeft(), piece);
        }
        ViewImage->AddFrame(cell.Frame);
    }
    painter.end();
    ViewImage->resize(size);
    ViewImage->move((client.width() - size.width()) / 2, (client.height() - size.height()) / 2);
    ViewImage->SetPicture(picture);
    const bool all = AllPages || fitted();
    cbCurrentPage->setEnabled(!all);
    UpDown1->setEnabled(!all);
    RPageNUM->setEnabled(!all);
    RPageNUM->setText(all ? QStringLiteral("All") : QStringLiteral("%1/%2").arg(UpDown1->value()).arg(across * down));
}

void TTPrintForm::placeByButton()
{
    // A dragged picture keeps its centre when its size changes; movePicture then pulls it back
    // inside the panel.
    if (PositionDragged) {
        movePicture(ViewImage->geometry().center());
        return;
    }
    const int fx = Panel->width() - ViewImage->width(), fy = Panel->height() - ViewImage->height();
    for (int i = 0; i < 9; ++i)
        if (radios(i)->isChecked()) {
            // Buttons are numbered along the rows: i = 5 is column 2, row 1, so the picture sits
            // at the right edge, halfway down.
            const int column = i % 3, row = i / 3;
            ViewImage->move(column == 0 ? 0 : column == 1 ? fx / 2 : fx, row == 0 ? 0 : row == 1 ? fy / 2 : fy);
            return;
        }
    ViewImage->move(0, 0);
}

// Choosing a button ends a dragged placement, even while the preview is off. The flag must be
// cleared before placeByButton, which would otherwise keep the dragged place.
void TTPrintForm::PRPositionClick()
{
    PositionDragged = false;
    if (!View->isChecked())
        return;
    if (pageCount() > 1)
        ShowPagesPreview();
    else if (!fitted() && !AllPages)
        placeByButton();
}

void TTPrintForm::uncheckPlacement()
{
    for (int i = 0; i < 9; ++i) {
        QRadioButton* r = radios(i);
        // Qt does not let the checked button of an exclusive group be unchecked on its own, so
        // exclusiveness is lifted for the moment of the change.
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}

// Centres the picture on a point of the panel, as far as its edges allow. On a panel 214 wide, a
// picture of 100 centred at x = 200 would start at 150 and is held at 114. The inner max keeps the
// upper bound from falling below 0, which std::clamp does not allow.
void TTPrintForm::movePicture(QPoint centre)
{
    const int w = ViewImage->width(), h = ViewImage->height();
    const int left = std::clamp(int(std::trunc(centre.x() - w * 0.5)), 0, std::max(0, Panel->width() - w));
    const int top = std::clamp(int(std::trunc(centre.y() - h * 0.5)), 0, std::max(0, Panel->height() - h));
    ViewImage->move(left, top);
}

bool TTPrintForm::eventFilter(QObject* watched, QEvent* event)
{
    // The page keys turn the page wherever the focus is: the number boxes
    // would take them as steps of ten.
    if (event->type() == QEvent::KeyPress && watched != this && isAncestorOf(qobject_cast<QWidget*>(watched))
        && turnPageByKey(*static_cast<QKeyEvent*>(event)))
        return true;
    if (watched != Panel && watched != ViewImage)
        return QDialog::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    QPoint at = mouse->position().toPoint();
    // Positions on the picture are relative to it; movePicture wants panel coordinates.
    if (watched == ViewImage)
        at += ViewImage->pos();
    if (type == QEvent::MouseButtonPress) {
        // Only a single unfitted page can be dragged. Otherwise the press is passed on and
        // dragging_ stays false, so the moves that follow are ignored as well.
        if (mouse->button() != Qt::LeftButton || !View->isChecked() || pageCount() > 1 || fitted()
            || !headerTakesDrag())
            return false;
        Panel->setFocus(Qt::MouseFocusReason);
        // With no button checked and the flag set, Placement reports a dragged place. Unchecking
        // emits no clicked signal, so PRPositionClick does not clear the flag again.
        uncheckPlacement();
        PositionDragged = true;
        dragging_ = true;
        movePicture(at);
        return true;
    }
    if (!dragging_)
        return false;
    // The release moves the picture a last time before the drag ends, so it rests where the button
    // came up.
    movePicture(at);
    if (type == QEvent::MouseButtonRelease)
        dragging_ = false;
    return true;
}

void TTPrintForm::AllpartsClick()
{
    // A single page has nothing more to show, so the click is undone. AllPages holds the state,
    // and the button is made to follow it.
    if (pageCount() == 1 && !AllPages) {
        const QSignalBlocker block(Allparts);
        Allparts->setChecked(false);
        return;
    }
    WaitCursor wait;
    AllPages = !AllPages;
    {
        const QSignalBlocker block(Allparts);
        Allparts->setChecked(AllPages);
    }
    if (pageCount() > 1) {
        ShowPagesPreview();
        return;
    }
    // A single page gets this far only when AllPages was on, so it has just been switched off and
    // the page controls come back.
    cbCurrentPage->setEnabled(!AllPages);
    UpDown1->setEnabled(!AllPages);
    ViewImage->move(0, 0);
    ShowSinglePagePreview();
}

// Runs for a typed page, for the page keys, and when UpdatePageCount lowers the maximum below the
// current page. The label is renewed in each case, the sheets only outside a refresh.
void TTPrintForm::UpDown1Change()
{
    RPageNUM->setText(QStringLiteral("%1/%2").arg(UpDown1->value()).arg(UpDown1->maximum()));
    if (View->isChecked() && pageCount() > 1 && !refreshing_) {
        WaitCursor wait;
        ShowPagesPreview();
    }
}
