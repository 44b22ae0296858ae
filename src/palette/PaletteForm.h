// The palette window, as far as it is built so far: the palette grid of the
// active document and what the colour-library windows use of it (see
// TPaletteWindowBase). Its tools and pages come with the palette window itself.
#pragma once

#include "colour/controls/PaletteWindow.h"

class TPaletteForm : public TPaletteWindowBase {
    Q_OBJECT
public:
    explicit TPaletteForm(QWidget* parent = nullptr);
    ~TPaletteForm() override;

    // The chosen colour changed: the colour gauges follow it.
    void ChoiceColorChanged(int index);
};

// The palette window, none before it exists.
extern TPaletteForm* PaletteForm;
