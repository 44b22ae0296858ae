#include "viewer/DocumentErrorLog.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

namespace {

constexpr int CaptionLimit = 129;

// Collects the lines of one block, each with its indent.
class TLines {
public:
    void line(const QString& text) { lines_ << text; }
    void line(int indent, const QString& text) { line(QString(indent, ' ') + text); }
    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
};

QString n(int32_t value)
{
    return QString::number(value);
}

QString n(uint32_t value)
{
    return QString::number(value);
}

// A document window with its view and image, or none.
const TUnionBitmap* documentImage(const TMainImageForm* form)
{
    return form && form->iMainImage ? form->iMainImage->CurrentBitmap : nullptr;
}

QString rangeText(const VQWorkArea& workArea)
{
    const QRect& r = workArea.Bounds;
    const int32_t right = r.isValid() ? r.left() + r.width() : r.left();
    const int32_t bottom = r.isValid() ? r.top() + r.height() : r.top();
    return n(int32_t(r.left())) + QStringLiteral(", ") + n(int32_t(r.top())) + QStringLiteral(", ") + n(right)
        + QStringLiteral(", ") + n(bottom);
}

void documentWindow(TLines& log, int index, const TMainImageForm& form)
{
    const TUnionBitmap* image = documentImage(&form);
    const QString tag = QStringLiteral("[%1] ").arg(index);
    log.line(6, QStringLiteral("Canvas [%1]:").arg(index));
    log.line(12, tag + QStringLiteral("Name   : ") + form.windowTitle().left(CaptionLimit));
    log.line(12, tag + QStringLiteral("LayerCount   : ") + n(int32_t(form.iMainImage->LayerCount())));
    log.line(12, tag + QStringLiteral("BitsPerPixel : ") + n(int32_t(image->BitsPerPixel)));
    log.line(12, tag + QStringLiteral("Width, Height: %1, %2").arg(form.CanvasSize.Width).arg(form.CanvasSize.Height));
    log.line(12, tag + QStringLiteral("DPI: ") + n(uint32_t(form.CanvasSize.DPI)));
    if (image->BitsPerPixel == 8 && form.Palette)
        log.line(12, tag + QStringLiteral("UseColorCount: ") + n(int32_t(form.Palette->GetUseColor())));
    if (form.Undo)
        log.line(12, tag + QStringLiteral("UndoCount    : ") + n(form.Undo->UndoCount() + 1));
    if (form.WorkArea)
        log.line(12, tag + QStringLiteral("WorkArea Range (LTRB) : ") + rangeText(*form.WorkArea));
    if (form.iMainImage->SubBitmap) {
        const TUnionBitmap& sub = *form.iMainImage->SubBitmap;
        log.line(12, tag + QStringLiteral("SubBitmap Width, Height: %1, %2").arg(sub.Width).arg(sub.Height));
    }
}

} // namespace

bool TDocumentErrorLog::ActiveDocumentFile(QString& fileName) const
{
    if (!MainImageForm)
        return false;
    fileName = MainImageForm->FileName;
    return true;
}

QStringList TDocumentErrorLog::ActiveDocumentLines() const
{
    TLines log;
    const TMainImageForm* form = MainImageForm;
    if (!form)
        return log.lines();
    if (const TUnionBitmap* image = documentImage(form)) {
        log.line(QStringLiteral("MainImage:"));
        log.line(12, QStringLiteral("LayerCount   : ") + n(int32_t(form->iMainImage->LayerCount())));
        log.line(12, QStringLiteral("BitsPerPixel : ") + n(int32_t(image->BitsPerPixel)));
        log.line(12, QStringLiteral("Width, Height: %1, %2").arg(image->Width).arg(image->Height));
        log.line(12, QStringLiteral("DPI: ") + n(image->Resolution));
        if (image->BitsPerPixel == 8 && form->Palette)
            log.line(12, QStringLiteral("UseColorCount: ") + n(int32_t(form->Palette->GetUseColor())));
    }
    if (form->Undo) {
        log.line(QStringLiteral("Undo     :"));
        log.line(12, QStringLiteral("UndoCount    : ") + n(form->Undo->UndoCount() + 1));
    }
    if (form->WorkArea) {
        log.line(QStringLiteral("WorkArea :"));
        log.line(12, QStringLiteral("Range (LTRB) : ") + rangeText(*form->WorkArea));
    }
    if (form->iMainImage && form->iMainImage->SubBitmap) {
        const TUnionBitmap& sub = *form->iMainImage->SubBitmap;
        log.line(QStringLiteral("SubBitmap:"));
        log.line(12, QStringLiteral("Width, Height: %1, %2").arg(sub.Width).arg(sub.Height));
    }
    return log.lines();
}

QStringList TDocumentErrorLog::OpenDocumentLines() const
{
    TLines log;
    if (!MainForm)
        return log.lines();
    for (int i = 0; i < MainForm->MDIChildCount(); ++i) {
        const auto* form = qobject_cast<const TMainImageForm*>(MainForm->MDIChildren(i));
        if (documentImage(form))
            documentWindow(log, i, *form);
    }
    return log.lines();
}
