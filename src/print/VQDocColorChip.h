/*
 * Declares the element that paints a coloured box inside its own border and saves its colour,
 * margin and name.
 */
#pragma once

#include "print/VQDocElement.h"

#include <QByteArray>

// A colour swatch with a name, inset by a margin.
class VQDocColorChip : public VQDocElement {
public:
    VQDocColorChip(VQDocObject* owner, int32_t margin, uint32_t color, const QByteArray& name, const TDocRect& rect);

    void PaintPage(QPainter& dc) override;
    void PaintDesign(QPainter& dc, const ViewStatus& view, bool selected) override;
    void PaintContent(VQDocObject* context, QPainter& dc, int language, bool selected, bool printing,
        const ViewStatus& view) override;
    bool LoadFromFile(TFstReader& file, uint32_t version) override;
    bool SaveToFile(TFstWriter& file) override;

    uint32_t ChipColor = 0xFFFFFF;
    QByteArray ChipName;
    // Taken off all four sides in page units; 0 lets the swatch reach the element's edges.
    int32_t Margin = 0;
};
