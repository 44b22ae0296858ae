// The palette window, as far as the colour model needs it so far: the
// palette grid of the active document. Its tools, libraries and colour undo
// come with the palette window itself.
#pragma once

#include <QWidget>

class TDIB256Palette;

class TPaletteForm : public QWidget {
    Q_OBJECT
public:
    explicit TPaletteForm(QWidget* parent = nullptr);
    ~TPaletteForm() override;

    // The chosen colour changed: the colour gauges follow it.
    void ChoiceColorChanged(int index);

    // The grid over the active document's palette; owned by the window.
    TDIB256Palette* DIB256Palette = nullptr;
};

// The palette window, none before it exists.
extern TPaletteForm* PaletteForm;
