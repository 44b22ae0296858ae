/*
 * Wraps one content widget in a scroll area that does not resize it, so Fit has to set its size
 * whenever the swatches change.
 */
#include "grouping/SwatchBox.h"

#include "grouping/SwatchLayout.h"

#include <QScrollBar>

TSwatchBox::TSwatchBox(QWidget* parent, const QString& name, const QRect& geometry) : QScrollArea(parent)
{
    setObjectName(name);
    setGeometry(geometry);
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    content_->setObjectName(name + QStringLiteral("Content"));
    content_->resize(geometry.size());
    setWidget(content_);
}

void TSwatchBox::Fit(int swatchCount, int contentHeight)
{
    // The bar is settled first because it takes width from the viewport, which the next line
    // reads.
    ShowScrollBar(swatchCount > SwatchesWithoutScrollBar);
    content_->resize(viewport()->width(), std::max(viewport()->height(), contentHeight + 4));
}

void TSwatchBox::ShowScrollBar(bool shown)
{
    setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
