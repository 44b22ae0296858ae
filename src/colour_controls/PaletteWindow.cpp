/*
 * Builds the child widgets that other windows reach through the global PaletteWindow pointer, and
 * saves palette entries in a colour undo list before they are changed.
 */
#include "colour_controls/PaletteWindow.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"

#include <QLineEdit>
#include <QToolButton>

TPaletteWindowBase* PaletteWindow = nullptr;

TPaletteWindowBase::TPaletteWindowBase(QWidget* parent)
    : QWidget(parent)
{
    DIB256Palette = new TDIB256Palette(this);
    DIB256Palette->setObjectName(QStringLiteral("DIB256Palette"));
    rzedLocatePrint = new QLineEdit(this);
    rzedLocatePrint->setObjectName(QStringLiteral("rzedLocatePrint"));
    rzedLibrarySearch = new QLineEdit(this);
    rzedLibrarySearch->setObjectName(QStringLiteral("rzedLibrarySearch"));
    sbColorUndo = new QToolButton(this);
    sbColorUndo->setObjectName(QStringLiteral("sbColorUndo"));
    sbColorUndo->setEnabled(false);
    PaletteWindow = this;
}

TPaletteWindowBase::~TPaletteWindowBase()
{
    // Clears the pointer just when it still refers to this window, so destroying an older window
    // does not hide a newer one.
    if (PaletteWindow == this)
        PaletteWindow = nullptr;
}

void TPaletteWindowBase::PushColorUndo(int index)
{
    // Index 0 stands for the chosen entry here, so saving entry 0 by number takes
    // PushColorUndoRange(). That call is virtual, which lets a derived window see single entries
    // too.
    const int entry = index > 0 ? index : DIB256Palette->GetChoiceIndex();
    PushColorUndoRange(entry, entry);
}

void TPaletteWindowBase::PushColorUndoRange(int first, int last)
{
    TPalette* palette = DIB256Palette->GetPalette();
    if (!palette || last < first)
        return;
    for (int entry = first; entry <= last; ++entry)
        ColorUndoList.emplace_back(entry, palette->GetColorData(entry));
    sbColorUndo->setEnabled(true);
}
