// Widgets stacked top to bottom in a layout without margins: the panes of
// the colour file windows.
#pragma once

#include <QBoxLayout>
#include <QWidget>
#include <initializer_list>

struct TPaneItem {
    QWidget* widget;
    int stretch = 0;
};

// Lays the items out in `pane`, top to bottom, with the given margin all round.
inline QVBoxLayout* StackInPane(QWidget* pane, std::initializer_list<TPaneItem> items, int margin = 0)
{
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(margin, margin, margin, margin);
    for (const TPaneItem& item : items)
        layout->addWidget(item.widget, item.stretch);
    return layout;
}

// A new pane on parent holding the items.
inline QWidget* PaneOf(QWidget* parent, std::initializer_list<TPaneItem> items)
{
    auto* pane = new QWidget(parent);
    StackInPane(pane, items);
    return pane;
}
