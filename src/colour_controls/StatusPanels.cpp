/*
 * Builds a status bar from one label per width and gives access to their texts by position; an
 * index outside the panels reads as an empty string and writes nothing.
 */
#include "colour_controls/StatusPanels.h"

#include <QLabel>

TStatusPanels::TStatusPanels(QWidget* parent, const std::vector<int>& widths, const std::vector<bool>& centred)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    for (size_t i = 0; i < widths.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // centred may be shorter than widths; panels past its end keep the default alignment.
        if (i < centred.size() && centred[i])
            panel->setAlignment(Qt::AlignCenter);
        // Only the last panel stretches, taking the width the others leave.
        addWidget(panel, i + 1 == widths.size() ? 1 : 0);
        panels_.push_back(panel);
    }
}

QString TStatusPanels::PanelText(int index) const
{
    return index >= 0 && index < PanelCount() ? panels_[size_t(index)]->text() : QString();
}

void TStatusPanels::SetPanelText(int index, const QString& text)
{
    if (index >= 0 && index < PanelCount())
        panels_[size_t(index)]->setText(text);
}
