// What a user sees of a window's layout, checked on the running program:
// every visible button shows an icon or text; no caption of a label,
// button, check box, radio button, group box or column header is cut short
// by its width; no control reaches past its parent's edge (outside scroll
// areas); no two visible sibling controls overlap; a top-level window
// has a title of its own; a tool window lies inside the screen's available
// area and off the frame's menu bar, and does not stay on top of everything;
// captions and tool tips spell "color" as the language file does.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace lumora::test {

// One line per fault: "<window key>: <check>: <control path> (<detail>)".
// `frame` is the program's main window (its menu bar), none when closed.
QStringList LayoutFaults(QWidget* window, const QString& windowKey, const QWidget* frame);

} // namespace lumora::test
