#include "palette/PaletteForm.h"

#include "colour/controls/DIB256Palette.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TPaletteForm* PaletteForm = nullptr;

TPaletteForm::TPaletteForm(QWidget* parent)
    : TPaletteWindowBase(parent)
{
    setObjectName(QStringLiteral("PaletteForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DIB256Palette);
    layout->addWidget(rzedLibrarySearch);
    layout->addWidget(rzedLocatePrint);
    layout->addWidget(sbColorUndo);
}

TPaletteForm::~TPaletteForm()
{
    if (PaletteForm == this)
        PaletteForm = nullptr;
}

void TPaletteForm::ChoiceColorChanged(int)
{
    // The window's colour gauges come with the rest of the palette window.
}
