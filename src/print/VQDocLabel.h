/*
 * Declares a text element that carries a single string and draws it alike on the page and in the
 * design view, the target rectangle being the only difference.
 */
#pragma once

#include "print/VQDocText.h"

#include <QByteArray>

// A fixed caption of the printed form.
class VQDocLabel : public VQDocText {
public:
    VQDocLabel(VQDocObject* owner, uint8_t align, const QByteArray& text, const TDocRect& rect);

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    QByteArray LabelText;

private:
    void drawLabel(QPainter& dc, const TDocRect& r) const;
};
