#include "pens/PenManager.h"

#include "colour/Palette.h"
#include "viewer/MainImage.h"

TPenManagerForm* PenManagerForm = nullptr;

TPenManagerForm::TPenManagerForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PenManagerForm"));
    PenColours = this;
}

TPenManagerForm::~TPenManagerForm()
{
    if (PenManagerForm == this)
        PenManagerForm = nullptr;
    if (PenColours == this)
        PenColours = nullptr;
}

uint8_t TPenManagerForm::placeColor(TPalette& palette, uint8_t index, uint32_t color, uint16_t& useColor)
{
    if (palette.GetColorRef(index) == color)
        return index;
    for (int i = 0; i <= int(useColor) && i < TPalette::EntryCount; ++i) {
        if (palette.GetColorRef(i) == color)
            return uint8_t(i);
    }
    if (useColor + 1 >= TPalette::EntryCount)
        return index;  // no free entry left: keep the index
    ++useColor;
    palette.SetRGB(useColor, uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16));
    palette.SetUseColor(useColor);
    return uint8_t(useColor);
}

void TPenManagerForm::RestoreFirstSecondColors(uint8_t first, uint8_t second, uint16_t useColor)
{
    FirstColorIndex = first;
    SecondColorIndex = second;
    if (!MainImageForm || !MainImageForm->Palette)
        return;
    TPalette& palette = *MainImageForm->Palette;
    FirstColorIndex = placeColor(palette, first, FirstShapeColor, useColor);
    SecondColorIndex = placeColor(palette, second, SecondShapeColor, useColor);
}
