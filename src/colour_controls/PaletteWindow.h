// What the colour-library windows use of the palette window: its palette grid,
// the library search and print-location edits, the chosen library kind and
// book entry, and the colour undo list. The palette window (src/palette)
// derives from this and sets PaletteWindow while it exists, so the libraries
// below it reach it without including it.
#pragma once

#include "colour/ColorData.h"

#include <QWidget>
#include <utility>
#include <vector>

class QLineEdit;
class QToolButton;
class TDIB256Palette;

// The libraries the palette window can show.
enum TLibraryKind : int {
    LibraryNone = 0,
    LibraryPrinter = 1,
    LibraryStandard = 2,
    LibraryDezudez = 3,
    LibraryUser = 4,
    LibraryDtp = 5,
    LibraryPantone = 6,
};

class TPaletteWindowBase : public QWidget {
    Q_OBJECT
public:
    explicit TPaletteWindowBase(QWidget* parent = nullptr);
    ~TPaletteWindowBase() override;

    // Stores palette entry index (the chosen entry for 0 or less) in the
    // colour undo list and enables the Undo button. The palette window adds
    // the canvas history step.
    void PushColorUndo(int index = 0);
    // The same for entries first to last before a command writes them all:
    // the palette window records one canvas history step for the lot.
    virtual void PushColorUndoRange(int first, int last);

    // The grid over the active document's palette; owned by the window.
    TDIB256Palette* DIB256Palette = nullptr;
    // Print location: the library to print, or the base path of saved page images.
    QLineEdit* rzedLocatePrint = nullptr;
    // The library search edit; the DTP window sets its edit mask.
    QLineEdit* rzedLibrarySearch = nullptr;
    QToolButton* sbColorUndo = nullptr;
    // Filter index of the save dialog: the image format of saved pages.
    int SaveDialogFilterIndex = 1;
    int LibraryKind = LibraryNone;
    // The selected book entry (page index, entry index within that page).
    int SelectedBookPage = -1;
    int SelectedBookEntry = -1;
    // Entry index and the colour it held, oldest first.
    std::vector<std::pair<int, TColorData>> ColorUndoList;
};

// The palette window, none before it exists.
extern TPaletteWindowBase* PaletteWindow;
