// The pen window, as far as the image history needs it: the pen's first and
// second colour and the two-colour mode, offered to the image model as its
// pen colours (PenColours) while the window exists. The pen kinds, footprints
// and the window's controls come with the pens.
#pragma once

#include "imaging/DocumentHost.h"

#include <QWidget>
#include <cstdint>

class TPalette;

class TPenManagerForm : public QWidget, public IPenColours {
    Q_OBJECT
public:
    explicit TPenManagerForm(QWidget* parent = nullptr);
    ~TPenManagerForm() override;

    // Sets the pen's two colour indices after an undo or redo restored the
    // palette. A colour the pen shows that no longer sits at its index is
    // looked for among entries 0 to useColor; one still missing is added
    // after the use colour, which grows to it. Works on the active document's
    // palette.
    void RestoreFirstSecondColors(uint8_t first, uint8_t second, uint16_t useColor);

    uint8_t FirstColorIndex = 0;
    uint8_t SecondColorIndex = 0;
    uint8_t TwoColorMode = 0;  // the pen paints between the first and second colour
    // Colours the first and second colour shapes show, 0x00BBGGRR.
    uint32_t FirstShapeColor = 0;
    uint32_t SecondShapeColor = 0;

    // IPenColours
    bool PaintsTwoColours() const override { return TwoColorMode != 0; }
    uint8_t FirstPenColour() const override { return FirstColorIndex; }
    uint8_t SecondPenColour() const override { return SecondColorIndex; }
    void RestorePenColours(uint8_t first, uint8_t second, uint16_t useColor) override
    {
        RestoreFirstSecondColors(first, second, useColor);
    }

private:
    uint8_t placeColor(TPalette& palette, uint8_t index, uint32_t color, uint16_t& useColor);
};

// The pen window, none before it exists.
extern TPenManagerForm* PenManagerForm;
