/*
 * Declares a text element that keeps caption and body text apart, with an optional font that
 * applies to the body alone.
 */
#pragma once

#include "print/VQDocText.h"

#include <QByteArray>
#include <memory>

// A caption with a multi-line text below it; the text may have its own font.
class VQDocMemo : public VQDocText {
public:
    VQDocMemo(VQDocObject* owner, uint8_t align, const QByteArray& caption, const TDocRect& rect);

    TDocFont* GetFont() override;
    void SetMemoFont(const TDocFont& font);
    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    // Stays at -1 when a file older than version 5 is loaded into a new element.
    int32_t FillOrder = -1;
    // Has an effect only while TextFont is set as well.
    uint8_t OwnTextFont = 0;
    QByteArray Caption;
    QByteArray MemoText;
    // Distance from the top edge to the first line of the body text.
    int32_t CaptionHeight = 0;
    std::unique_ptr<TDocFont> TextFont;

private:
    void drawCaption(QPainter& dc, const TDocRect& r) const;
};
