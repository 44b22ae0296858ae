// Where the frame's tool windows stand, and the dialogs and floating
// windows the frame and its tools open (named windows the frame owns; the
// windows that place themselves excepted): one rule places them all. A
// tool window that comes on screen lies inside the screen's available area
// and below the frame's menu bar. A dialog or floating window opens where
// it puts itself while that place is on screen and meets no tool window,
// else where a tool window without a kept place would; its place is its own
// to keep.
// The places are kept per user in Windows.ini: the position of every tool window
// and the size of those laid out by Qt layouts (the others size themselves),
// and which of them the rule chose (the window not moved by the user since);
// a place without that mark is the user's.
// A window first shown without a kept place starts clear of the tool
// windows shown before it. A window manager adds its frame only after a window is
// mapped, so until then a window's frame is taken to be as large as the
// largest frame seen; a window first placed on such a guess is placed again
// once, when its real frame is known.
//
// A tool window comes on screen at its natural size the first time, later
// at the size it was left at, no smaller than its natural size (after a
// restart no smaller than its layout allows); at the place it was left at
// its last showing when that place is on screen and meets no other tool
// window (a place the rule chose only when it is also clear of the document
// windows and their tab bar); else at the nearest place clear of the other tool windows, the
// document windows the workspace shows and their tab bar, else of those
// but the tab bar, else of the tool windows alone, else of the tool
// palette alone.
// A window manager may move a window when it maps it or adds its frame:
// for a while after it comes on screen, a window found elsewhere than its
// place is put back. A tool window that grows keeps its top left corner
// while it fits on screen; else it moves up or left just as far as it must
// to stay on it. A window whose growing is more than a change of panel (it
// declares so: the Image Vectorizer showing its surface settings) and that
// the rule placed beside the work as it opened (not one that came up with
// the frame or that the user moved) is placed again by the rule at its new
// size when it grew onto the tab bar, a document window or another tool
// window.
// No other window moves for it. A window is looked at once
// its growing is over, so a size it only passes through moves nothing.
// Tool windows are not maximized: one the window manager maximizes is
// given its own size and place back at once.
//
// With LUMORA_TOOL_WINDOW_LOG naming a file, each showing appends a line
// "shown <window id> <name> <natural width> <natural height> frame <frame's
// window id> <menu bar bottom in the frame> tabs <x> <y> <width> <height>
// design <x> <y> <width> <height>" (the document tab bar and the part of the
// workspace the document windows show, in the frame, all 0 when none
// shows), for tests that read the frames from the window system.
#pragma once

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QPoint>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

class QMainWindow;
class QWidget;

class TToolWindowPlaces : public QObject {
public:
    // Watches the tool windows of `frame`; the places go to `fileName`.
    TToolWindowPlaces(QMainWindow& frame, QString fileName);
    ~TToolWindowPlaces() override;

    // Writes the places seen so far.
    void Save();

    // The size a window's contents ask for: its layout's, else as far as
    // its children reach.
    static QSize NaturalSize(const QWidget& window);

    // Whether `outer`, Qt's frame of a window whose inside is `inside`, is
    // the window manager's frame. While a window manager takes a window in,
    // Qt may report one not around the window (a 1x1 rectangle at the
    // screen's corner), or one the window manager has not laid out yet: the
    // frame's full size with the inside still at its top left corner, all
    // the border at the right and bottom; moving a window by such a frame
    // puts the real one a title bar higher.
    static bool FrameKnown(const QRect& outer, const QRect& inside);

    // The tool palette: no tool window opens over it.
    void SetPalette(QWidget* palette);

    // A window that places itself each time it opens (the colour-way
    // editors fill the part of the frame the tool windows leave free): no
    // place is kept for it, it pushes no tool window aside when it grows and
    // the others do not keep clear of it.
    static void PlacesItself(QWidget& window);

    // A window that may grow onto the work after the rule placed it (one
    // that grows in place is every other window's lot): when it does, it is
    // placed again by the rule at its new size.
    static void PlacedAgainWhenItGrows(QWidget& window);

    // `place` (outer rectangle) moved inside `screenArea` and below the
    // bottom row `menuBottom` of a menu bar over columns `menuLeft`..`menuRight`; shrunk
    // where it cannot fit.
    static QRect Fit(QRect place, const QRect& screenArea, int menuBottom, int menuLeft, int menuRight);

    // The first place for `want` inside `area` that meets none of `taken`,
    // keeping `gap` pixels from them: down its column from where it stands,
    // then in the next columns toward the middle of `area`, each from the
    // top of `want`. `want` itself when no such place is free.
    static QRect FreePlace(const QRect& want, const QList<QRect>& taken, const QRect& area, int gap);

    // The place for `want` inside `area` nearest to it that meets none of
    // `taken` and keeps `gap` pixels from them (`want` itself when it is
    // clear); an empty rectangle when there is none.
    static QRect NearestFreePlace(const QRect& want, const QList<QRect>& taken, const QRect& area, int gap);

    // The place for `want` inside `area` that meets none of `taken`
    // (keeping `gap` pixels from them) and covers the least of `cover`,
    // the nearest to `want` of those that cover as little; an empty
    // rectangle when no place is clear of `taken`.
    static QRect LeastCoveringPlace(
        const QRect& want, const QList<QRect>& taken, const QList<QRect>& cover, const QRect& area, int gap);

    // Where a window of `start`'s size opens: at `kept` (a null rectangle:
    // none) when it lies in `screen` and meets none of `tools` (with
    // `keptByRule`, a place the rule chose, none of `documents` and `tabs`
    // either); else at the
    // place inside `area` (a part of `screen`) nearest to `kept` (or
    // `start`) clear of `tools`, `documents` and their tab bar `tabs` (null:
    // none), else of `tools` and `documents`; else clear of `tools` and
    // `tabs` over as little of `documents` as can be; else clear of
    // `tools`, else of `palette`, keeping `gap` pixels from them; else
    // inside `area` where it stands.
    static QRect ChoosePlace(const QRect& kept, const QRect& start, const QList<QRect>& tools,
        const QList<QRect>& documents, const QRect& tabs, const QRect& palette, const QRect& screen,
        const QRect& area, int gap, bool keptByRule = false);

    // The part of `area` left to document windows: between the tool windows
    // standing at its left and those standing at its right, `gap` pixels
    // from them. The whole of `area` when that part would be narrower than
    // a third of it.
    static QRect DocumentArea(const QRect& area, const QList<QRect>& tools, int gap);

    // The part of `area` (screen coordinates) beside the tool windows on
    // screen.
    QRect DocumentArea(const QRect& area) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool watches(const QWidget* window) const;
    void comeOnScreen(QWidget& window);
    void unmaximize(QWidget& window);
    void fit(QWidget& window);
    void moveOuter(QWidget& window, QPoint outerTopLeft);
    void remember(const QWidget& window);
    void openNaturalSize(QWidget& window) const;
    void frameArrived(QWidget& window);
    bool placedLater(const QWidget& window, int from) const;
    void placeApart(QWidget& window);
    void settle(QWidget& window);
    void fitAboveTabs(QWidget& window, const QRect& tabs);
    void watchSettling(QWidget& window, int serial, int looks);
    void settled(QWidget& window);
    bool movedFromItsPlace(const QWidget& window) const;
    bool placedBySettling(const QWidget& window) const;
    QRect paletteOuter(const QWidget& window) const;
    QRect workArea(int height) const;
    void grew(QWidget& window, QSize oldSize);
    void keepOnScreen(QWidget& window);
    void placeAgainIfGrownOver(QWidget& window, const QRect& before);
    QRect fitted(const QRect& place) const;
    void restoreSize(QWidget& window, QSize outer, bool natural = false);
    void logShowing(const QWidget& window) const;
    QList<QRect> otherToolWindows(const QWidget& window) const;
    QList<QRect> shownDocuments() const;
    QRect documentTabs() const;
    void learnFrame(const QWidget& window);
    QRect outerEstimate(const QWidget& window) const;
    QRect screenArea() const;

    QMainWindow& frame_;
    QString fileName_;
    QHash<QString, QRect> places_;  // by window name: outer rectangle
    QSet<QString> placedByRule_;  // the names whose places the rule chose
    QSet<QString> restored_;
    // This run's first placing of windows without a kept place: the order
    // they came on screen and which were placed before their frames were
    // known.
    QHash<QString, int> order_;
    int shown_ = 0;
    QSet<QString> placedHere_;
    // Where windows were moved before their frames were known: the frame's
    // corner asked for and where the inside went.
    struct Asked {
        QPoint outer;
        QPoint inside;
    };
    QHash<QString, Asked> asked_;
    QSet<QString> unframed_;
    QMargins frameGuess_;
    QPointer<QWidget> palette_;
    // The windows just come on screen: where each was put, and how many
    // more times it is put back there.
    struct Settling {
        QRect kept;  // the place it was left at, null for none
        bool keptByRule = false;  // that place the rule chose
        QPoint outer;
        bool placed = false;
        int tries = 0;
        int serial = 0;
    };
    QHash<QString, Settling> settling_;
    int settleSerial_ = 0;
    bool comingOnScreen_ = false;
    // The outer sizes of windows restored before their frames were known,
    // and whether they keep their natural sizes.
    struct Restored {
        QSize outer;
        bool natural = false;
    };
    QHash<QString, Restored> restoredSizes_;
    // The windows that grew in this turn of the event loop: how large each
    // was before.
    QHash<QString, QSize> growing_;
    // Where the rule put each window on screen, while it stands there.
    QHash<QString, QPoint> ruled_;
};
