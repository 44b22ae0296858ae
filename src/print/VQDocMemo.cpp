/*
 * Shows a caption and, below it, a text of several lines that may have its own font. PaintPage and
 * PaintDesign draw the caption, while PaintContent draws the text, starting CaptionHeight below
 * the top edge. That height is measured in PaintDesign or read from the file, so the place of the
 * text depends on one of them having run before.
 */
#include "print/VQDocMemo.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

VQDocMemo::VQDocMemo(VQDocObject* owner, uint8_t align, const QByteArray& caption, const TDocRect& rect)
    : VQDocText(owner, dkMemo, rect, align), Caption(caption)
{
}

// Both the flag and the font object must be there; otherwise the caller gets the font that the
// caption uses.
TDocFont* VQDocMemo::GetFont() { return OwnTextFont && TextFont ? TextFont.get() : Font; }

void VQDocMemo::SetMemoFont(const TDocFont& font)
{
    if (!TextFont)
        TextFont = std::make_unique<TDocFont>();
    *TextFont = font;
    // Charset becomes 1 whatever the given font carries, whereas a font read by LoadFromFile keeps
    // its stored one.
    TextFont->Charset = 1;
    OwnTextFont = 1;
}

void VQDocMemo::drawCaption(QPainter& dc, const TDocRect& r) const
{
    DrawText(dc, DrawFont(), Caption, Align, r);
    DrawOwnBorder(dc, r);
}

void VQDocMemo::PaintPage(QPainter& dc) { drawCaption(dc, PageRect()); }

void VQDocMemo::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (!PaintDesignFrame(dc, view, selected))
        return;
    const TDocRect r = ViewRect(view);
    drawCaption(dc, r);
    DrawText(dc, DrawFont(), "Memo", 4, r);
    // A side effect of painting: PaintContent and SaveToFile use the height measured here.
    if (!Caption.isEmpty())
        CaptionHeight = LineHeight(DrawFont());
}

void VQDocMemo::PaintContent(VQDocObject*, QPainter& dc, int, bool, bool, const ViewStatus& view)
{
    if (MemoText.isEmpty())
        return;
    const TDocFont& font = OwnTextFont && TextFont ? *TextFont : DrawFont();
    const QFont qfont = font.ToQFont();
    const QFontMetrics metrics(qfont);
    const int h = metrics.height();
    const TDocRect r = ViewRect(view);
    const QStringList lines = DocLines(SheetText(MemoText));
    dc.save();
    dc.setFont(qfont);
    dc.setPen(DocColor(font.Color));
    // Lines that run past the rectangle are cut off, and a clip already set on the painter stays
    // in force.
    dc.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()), Qt::IntersectClip);
    // drawText takes the baseline, hence the ascent. With Top 100, CaptionHeight 20, line height
    // 16 and ascent 12, the third line has k 2 and its baseline at 164.
    for (qsizetype k = 0; k < lines.size(); ++k)
        dc.drawText(r.Left + 2, r.Top + CaptionHeight + int(k) * h + metrics.ascent(), lines[k]);
    dc.restore();
}

bool VQDocMemo::LoadFromFile(TFstReader& file, uint32_t version)
{
    ReadTextPart(file);
    file.string(Caption);
    file.string(MemoText);
    CaptionHeight = file.i32();
    // Older files end before the fill order and the font, so those members keep the values they
    // had.
    if (version >= 5) {
        FillOrder = file.i32();
        if (file.u8() != 0) {
            TDocFont font;
            file.font(font);
            if (!TextFont)
                TextFont = std::make_unique<TDocFont>();
            *TextFont = font;
            OwnTextFont = 1;
        }
    }
    return file.ok();
}

bool VQDocMemo::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.string(Caption);
    file.string(MemoText);
    file.i32(CaptionHeight);
    file.i32(FillOrder);
    // The byte written next tells the reader whether a font follows, so it must agree with the
    // condition below.
    const bool own = OwnTextFont && TextFont;
    file.u8(own ? 1 : 0);
    if (own)
        file.font(*TextFont);
    return file.ok();
}
