/*
 * Builds the palette panel, with the colour grid, two text fields and the undo button in one
 * column, and collects the colour undo entries. The widgets have the form as their Qt parent,
 * which deletes them with it. PushColorUndo reaches the palette through the grid and does nothing
 * while the grid has none.
 */
#include "colour/PaletteForm.h"

#include "colour/DIB256Palette.h"
#include "colour/Palette.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TPaletteForm* PaletteForm = nullptr;

TPaletteForm::TPaletteForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaletteForm"));
    DIB256Palette = new TDIB256Palette(this);
    DIB256Palette->setObjectName(QStringLiteral("DIB256Palette"));
    rzedLocatePrint = new QLineEdit(this);
    rzedLocatePrint->setObjectName(QStringLiteral("rzedLocatePrint"));
    rzedLibrarySearch = new QLineEdit(this);
    rzedLibrarySearch->setObjectName(QStringLiteral("rzedLibrarySearch"));
    sbColorUndo = new QToolButton(this);
    sbColorUndo->setObjectName(QStringLiteral("sbColorUndo"));
    // Disabled until PushColorUndo adds an entry.
    sbColorUndo->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DIB256Palette);
    layout->addWidget(rzedLibrarySearch);
    layout->addWidget(rzedLocatePrint);
    layout->addWidget(sbColorUndo);
}

TPaletteForm::~TPaletteForm()
{
    // The global may point to another form by now, so it is cleared only when it still names this
    // one.
    if (PaletteForm == this)
        PaletteForm = nullptr;
}

void TPaletteForm::PushColorUndo(int index)
{
    TPalette* palette = DIB256Palette->GetPalette();
    if (!palette)
        return;
    // A negative index stands for the entry chosen in the grid.
    if (index < 0)
        index = DIB256Palette->GetChoiceIndex();
    ColorUndoList.emplace_back(index, palette->GetColorData(index));
    sbColorUndo->setEnabled(true);
}
