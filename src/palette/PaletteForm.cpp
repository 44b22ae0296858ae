#include "palette/PaletteForm.h"

#include "colour/controls/DIB256Palette.h"

#include <QVBoxLayout>

TPaletteForm* PaletteForm = nullptr;

TPaletteForm::TPaletteForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PaletteForm"));
    DIB256Palette = new TDIB256Palette(this);
    DIB256Palette->setObjectName(QStringLiteral("DIB256Palette"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DIB256Palette);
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
