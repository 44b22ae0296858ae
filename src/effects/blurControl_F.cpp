/*
 * Shows an image twice and lets a track bar blur or sharpen the second copy in steps. SetImage
 * fills both bitmaps first; afterwards each change of the bar applies one pass per step moved
 * since LastPosition. Closing leaves the outcome in Result, which is 1 only after OK with the bar
 * moved.
 */
#include "effects/blurControl_F.h"

#include "effects/SelectionTrackBar.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "foundation/StringTable.h"
#include "foundation/WaitCursor.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/kit/KitEffects.h"
#include "views/VQStretchImage.h"

#include <QFrame>
#include <QPushButton>
#include <QSlider>

TblurControlForm* blurControlForm = nullptr;

namespace {

template <class T> T* blurNamed(T* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

} // namespace

TblurControlForm::TblurControlForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("blurControlForm"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Blur & Outline Control"));
    // SetImage works on the dialog this points to, so the newest one receives the image.
    blurControlForm = this;
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("BlurForm"));
    ApplyProgramFont(this);
    // The width is 274: two panels of 125 with 8 pixels to the left, between and to the right of
    // them.
    setFixedSize(2 * PanelWidth + 24, PanelHeight + 92);
    Panel1 = blurNamed(new QFrame(this), "Panel1", 8, 8, PanelWidth, PanelHeight);
    Panel2 = blurNamed(new QFrame(this), "Panel2", 16 + PanelWidth, 8, PanelWidth, PanelHeight);
    for (QFrame* p : { Panel1, Panel2 })
        p->setFrameShape(QFrame::Panel);
    originImage = blurNamed(new VQStretchImage(Panel1), "originImage", 6, 2, PanelWidth - 10, PanelHeight - 10);
    afterImage = blurNamed(new VQStretchImage(Panel2), "afterImage", 6, 2, PanelWidth - 10, PanelHeight - 10);
    auto* trackBar = new TSelectionTrackBar(this);
    controlTrackBar = blurNamed(trackBar, "controlTrackBar", 8, PanelHeight + 16, 2 * PanelWidth + 8, 26);
    controlTrackBar->setRange(0, 13);
    controlTrackBar->setPageStep(1);
    // Equals the initial LastPosition and is set before the signal is connected, so opening the
    // dialog runs no pass. A different start value here alone would make the first move count the
    // wrong number of steps.
    controlTrackBar->setValue(5);
    trackBar->SetSelectionMark(5);
    controlTrackBar->setTickPosition(QSlider::TicksBelow);
    controlTrackBar->setTickInterval(1);
    const int buttonsTop = PanelHeight + 52;
    AutoBitBtn = blurNamed(new QPushButton(this), "AutoBitBtn", 8, buttonsTop, 75, 28);
    OKBitBtn = blurNamed(new QPushButton(this), "OKBitBtn", 98, buttonsTop, 75, 28);
    cancleBtn = blurNamed(new QPushButton(this), "cancleBtn", 188, buttonsTop, 75, 28);
    // A text the table lacks falls back to the built-in one, so no button stays blank.
    const auto text = [&texts](int item, const char* fallback) {
        const QString value = texts.GetString(item);
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    AutoBitBtn->setText(text(0, "Auto"));
    OKBitBtn->setText(text(1, "O K"));
    cancleBtn->setText(text(2, "Cancle"));
    // Push buttons in a QDialog are auto-default, and Enter on the track bar would otherwise press
    // one of them.
    for (QPushButton* b : { AutoBitBtn, OKBitBtn, cancleBtn })
        b->setAutoDefault(false);
    connect(controlTrackBar, &QSlider::valueChanged, this, &TblurControlForm::controlTrackBarChange);
    connect(AutoBitBtn, &QPushButton::clicked, this, &TblurControlForm::AutoBitBtnClick);
    connect(OKBitBtn, &QPushButton::clicked, this, &TblurControlForm::OKBitBtnClick);
    connect(cancleBtn, &QPushButton::clicked, this, &TblurControlForm::cancleBtnClick);
    if (owner)
        move(owner->geometry().center() - rect().center());
}

TblurControlForm::~TblurControlForm()
{
    if (blurControlForm == this)
        blurControlForm = nullptr;
}

void TblurControlForm::SetImage(TUnionBitmap& image)
{
    TblurControlForm* form = blurControlForm ? blurControlForm : this;
    // Two separate copies are made, since the passes change the after bitmap in place.
    for (VQStretchImage* preview : { form->originImage, form->afterImage }) {
        preview->SetBitmap(nullptr);
        TSarvikBitmap& bitmap = *preview->Bitmap;
        // Only images of up to 8 bits per pixel hand over a palette; deeper ones pass null.
        bitmap.Create(image.Width, image.Height, image.BitsPerPixel <= 8 ? image.Palette.get() : nullptr,
            image.BitsPerPixel);
        image.CopyToSarvik(bitmap, 0, 0, 0, 0, image.Width, image.Height, gdi::SRCCOPY);
        preview->Invalidate();
    }
    form->FitImages(image);
}

// Scales by whole numbers only, within 115 x 163. An image of 300 x 200 is divided by 3 to 100 x
// 66; one of 40 x 50 is doubled to 80 x 100, as three times 40 would exceed 115.
QSize TblurControlForm::FittedSize(int32_t w, int32_t h)
{
    const int32_t W = PanelWidth - 10, H = PanelHeight - 10;
    // An image of size 0 x 0 would fit at every factor, so the enlarging loop below would find no
    // end.
    if (w <= 0 || h <= 0)
        return QSize(0, 0);
    int32_t n = 1;
    if (w > W || h > H) {
        while (w / n > W || h / n > H)
            ++n;
        return QSize(w / n, h / n);
    }
    while (int64_t(w) * (n + 1) <= W && int64_t(h) * (n + 1) <= H)
        ++n;
    return QSize(w * n, h * n);
}

void TblurControlForm::FitImages(TUnionBitmap& image)
{
    const QSize size = FittedSize(image.Width, image.Height);
    // A flipped image rests against the lower edge: with a height of 66 its top is 105 instead of
    // 2.
    const int top = image.Flipped ? PanelHeight - size.height() - 2 : 2;
    for (VQStretchImage* preview : { originImage, afterImage })
        preview->setGeometry(6, top, size.width(), size.height());
}

void TblurControlForm::controlTrackBarChange()
{
    // Stays set even when the bar returns to its start, because the passes made on the way remain
    // in the bitmap.
    Changed = true;
    const int32_t position = controlTrackBar->value();
    const int32_t d = position - LastPosition;
    if (d == 0)
        return;
    TSarvikBitmap& after = *afterImage->Bitmap;
    // Moving from 5 to 8 runs three blur passes; going back to 6 then runs two sharpen passes on
    // that result.
    for (int32_t i = 0; i < (d > 0 ? d : -d); ++i)
        ApplySharpen(after, d > 0 ? BlurAmount : SharpenAmount);
    LastPosition = position;
}

void TblurControlForm::ApplySharpen(TSarvikBitmap& bitmap, int amount)
{
    TWaitCursor wait;
    kit::Sharpen(bitmap.KitHandle, amount);
    afterImage->Invalidate();
    afterImage->update();
}

// Works through the bar's change signal: from 5 it blurs twice, from 9 it sharpens twice, and at 7
// no signal comes and nothing happens.
void TblurControlForm::AutoBitBtnClick() { controlTrackBar->setValue(7); }

void TblurControlForm::OKBitBtnClick()
{
    // OK without a move still accepts the dialog but reports 0, so Result has to be read as well
    // as the dialog's return code.
    Result = Changed ? 1 : 0;
    accept();
}

void TblurControlForm::cancleBtnClick()
{
    Result = 0;
    reject();
}
