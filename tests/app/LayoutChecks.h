// What a user sees of a window's layout, checked on the running program:
// every visible button shows an icon or text; no caption of a label,
// button, check box, radio button, group box or column header is cut short
// by its width; no control reaches past its parent's edge (outside scroll
// areas); no two visible sibling controls overlap; a top-level window
// has a title of its own; a tool window lies inside the screen's available
// area and off the frame's menu bar, and does not stay on top of everything;
// captions and tool tips spell "color" as the language file does.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QTabBar;
class QWidget;

namespace lumora::test {

// One line per fault: "<window key>: <check>: <control path> (<detail>)".
// `frame` is the program's main window (its menu bar), none when closed.
QStringList LayoutFaults(QWidget* window, const QString& windowKey, const QWidget* frame);

// "<key>: cut: tab <caption>" for each tab whose caption is wider than the
// room the tab leaves for it (beside its close button and icon).
QStringList TabCaptionFaults(const QTabBar& bar, const QString& key);

// A place on screen a window that opens must keep clear of: the frame's
// menu bar, the tool palette, a tool window open from the start, the part of
// a document window the workspace shows.
struct TakenPlace {
    QString name;
    QRect place;  // screen coordinates, outer
};

// The places of the running frame a window must keep clear of, less those
// of `window` itself: its menu bar, its tool windows open from the start
// (tool palette, overview, pen and palette windows) and its document
// windows as the workspace shows them.
std::vector<TakenPlace> TakenPlaces(const QWidget* window);

// "<window key>: over <place>" for each place a window that is not modal meets:
// the menu bar always, the others while a place of its size inside the
// screen's available area meets none of them;
// "<window key>: title cut" when its frame is too narrow for its title and
// the window manager's buttons.
QStringList PlaceFaults(QWidget* window, const QString& windowKey, const std::vector<TakenPlace>& taken);

// Whether a rectangle of `size` fits inside `area` clear of every place.
bool RoomFor(QSize size, const std::vector<TakenPlace>& taken, const QRect& area);

} // namespace lumora::test
