#include "selection/WindowForm.h"

#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QVBoxLayout>

TWindowForm* WindowForm = nullptr;

TWindowForm::TWindowForm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WindowForm"));
    auto* layout = new QVBoxLayout(this);
    rbAddition = new QRadioButton(this);
    rbAddition->setObjectName(QStringLiteral("rbAddition"));
    // Its partner choices join with the rest of the tool window; until then
    // it must be able to go off on its own.
    rbAddition->setAutoExclusive(false);
    layout->addWidget(rbAddition);
}

TWindowForm::~TWindowForm()
{
    if (WindowForm == this)
        WindowForm = nullptr;
}

SelectionMode SelectionToolMode()
{
    const bool adds = MainForm && MainForm->SelectionToolRunning && WindowForm && WindowForm->rbAddition
        && WindowForm->rbAddition->isChecked();
    return adds ? SelectionMode::Add : SelectionMode::Replace;
}

SelectionMode RegionFileMode(const TMainImageForm* document)
{
    const bool adds = document && document->SelectionAddMode && SelectionToolMode() == SelectionMode::Add;
    return adds ? SelectionMode::Add : SelectionMode::Replace;
}
