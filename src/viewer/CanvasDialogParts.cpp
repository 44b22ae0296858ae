/*
 * Builds controls that several canvas dialogs share and leaves their signals for the caller to
 * connect. Parents given here own the widgets, but the button row's layout has no parent until the
 * caller adds it to one.
 */
#include "viewer/CanvasDialogParts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

QButtonGroup* BuildUnitButtons(QGroupBox* box)
{
    // Constructing the layout on box also installs it, so box must not have a layout yet.
    auto* units = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    const char* unitNames[] = { "Cm", "Inch", "Dot" };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QLatin1String(unitNames[i]), box);
        button->setObjectName(QStringLiteral("rgUnitItem%1").arg(i));
        // The ids run in the reverse order of the unit codes TypedSizePixels takes, so one cannot
        // stand for the other.
        group->addButton(button, i);
        units->addWidget(button);
    }
    group->button(0)->setChecked(true);
    return group;
}

QHBoxLayout* BuildOkCancelRow(QWidget* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}
