#include "viewer/ToolWindowPlaces.h"

#include "platform/IniFile.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

const QString Section = QStringLiteral("ToolWindows");
// The windows whose places in Section the rule chose; a name is missing for
// a place the user gave, and from files written before the mark was kept.
const QString PlacedByRuleSection = QStringLiteral("ToolWindowsPlacedByRule");
constexpr int Gap = 8;
constexpr const char* PlacesItselfProperty = "lumoraPlacesItself";
constexpr const char* PlacedAgainWhenItGrowsProperty = "lumoraPlacedAgainWhenItGrows";
// How long after it comes on screen a window moved by the window manager is
// put back, and how many times at most.
constexpr int SettleMs = 1500;
constexpr int SettleTries = 10;
constexpr int SettleLookMs = 100;
// How long at most a window whose frame has not come is looked at.
constexpr int SettleLateMs = 6000;

QRect outerPlace(const QWidget& window)
{
    return window.frameGeometry();
}

// Whether windows get frames from a window manager: not on the platforms
// that draw no windows.
bool windowManagerFrames()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool frameKnown(const QWidget& window)
{
    return TToolWindowPlaces::FrameKnown(window.frameGeometry(), window.geometry());
}

QMargins frameOf(const QWidget& window)
{
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom());
}

} // namespace

bool TToolWindowPlaces::FrameKnown(const QRect& outer, const QRect& inside)
{
    return outer != inside && outer.contains(inside) && outer.topLeft() != inside.topLeft();
}

TToolWindowPlaces::TToolWindowPlaces(QMainWindow& frame, QString fileName)
    : QObject(&frame), frame_(frame), fileName_(std::move(fileName))
{
    if (!fileName_.isEmpty()) {
        const platform::TIniFile file(fileName_);
        for (const QString& name : file.ReadSection(Section)) {
            const QStringList parts = file.ReadString(Section, name, QString()).split(u',');
            if (parts.size() != 4)
                continue;
            int v[4];
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i)
                v[i] = parts[i].trimmed().toInt(&ok);
            if (ok && v[2] > 0 && v[3] > 0 && v[2] <= 100000 && v[3] <= 100000)
                places_.insert(name, QRect(v[0], v[1], v[2], v[3]));
        }
        for (const QString& name : file.ReadSection(PlacedByRuleSection))
            if (places_.contains(name) && file.ReadBool(PlacedByRuleSection, name, false))
                placedByRule_.insert(name);
    }
    qApp->installEventFilter(this);
}

TToolWindowPlaces::~TToolWindowPlaces()
{
    qApp->removeEventFilter(this);
}

void TToolWindowPlaces::Save()
{
    if (fileName_.isEmpty() || places_.isEmpty())
        return;
    platform::TIniFile file(fileName_);
    for (auto it = places_.constBegin(); it != places_.constEnd(); ++it) {
        const QRect& r = it.value();
        file.WriteString(Section, it.key(), QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    }
    file.EraseSection(PlacedByRuleSection);
    for (const QString& name : placedByRule_)
        file.WriteBool(PlacedByRuleSection, name, true);
    file.UpdateFile();
}

QSize TToolWindowPlaces::NaturalSize(const QWidget& window)
{
    if (window.layout())
        return window.sizeHint().expandedTo(window.minimumSizeHint());
    const QRect children = window.childrenRect();
    return children.isValid() ? QSize(children.right() + 1, children.bottom() + 1) : QSize();
}

void TToolWindowPlaces::SetPalette(QWidget* palette)
{
    palette_ = palette;
}

QRect TToolWindowPlaces::ChoosePlace(const QRect& kept, const QRect& start, const QList<QRect>& tools,
    const QList<QRect>& documents, const QRect& tabs, const QRect& palette, const QRect& screen, const QRect& area,
    int gap, bool keptByRule)
{
    QRect from = start;
    if (!kept.isNull()) {
        from = QRect(kept.topLeft(), start.size());
        const auto meets = [&](const QRect& t) { return t.intersects(from); };
        // The user's place is kept over the design; one the rule chose only
        // while it stays clear of the work.
        if (screen.contains(from) && std::none_of(tools.begin(), tools.end(), meets)
            && (!keptByRule
                || (std::none_of(documents.begin(), documents.end(), meets) && (tabs.isNull() || !meets(tabs)))))
            return from;
    }
    from.moveLeft(std::clamp(from.left(), area.left(), std::max(area.left(), area.right() + 1 - from.width())));
    from.moveTop(std::clamp(from.top(), area.top(), std::max(area.top(), area.bottom() + 1 - from.height())));
    const QList<QRect> paletteOnly = palette.isNull() ? QList<QRect>() : QList<QRect> { palette };
    const QList<QRect> tabsOnly = tabs.isNull() ? QList<QRect>() : QList<QRect> { tabs };
    for (const QList<QRect>& taken : { tools + documents + tabsOnly, tools + documents })
        if (const QRect place = NearestFreePlace(from, taken, area, gap); !place.isNull())
            return place;
    // No room beside the design: over as little of it as can be.
    if (const QRect place = LeastCoveringPlace(from, tools + tabsOnly, documents, area, gap); !place.isNull())
        return place;
    for (const QList<QRect>& taken : { tools, paletteOnly })
        if (const QRect place = NearestFreePlace(from, taken, area, gap); !place.isNull())
            return place;
    if (const QRect place = NearestFreePlace(from, paletteOnly, area, 0); !place.isNull())
        return place;
    return from;
}

namespace {

QRect FitInto(QRect place, const QRect& area)
{
    place.setWidth(std::min(place.width(), area.width()));
    place.setHeight(std::min(place.height(), area.height()));
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
    return place;
}

} // namespace

QRect TToolWindowPlaces::Fit(QRect place, const QRect& screenArea, int menuBottom, int menuLeft, int menuRight)
{
    // Whether the menu bar is in the way is decided where the window will stand on screen.
    QRect area = screenArea;
    const QRect onScreen = FitInto(place, area);
    if (onScreen.right() >= menuLeft && onScreen.left() <= menuRight && menuBottom >= area.top())
        area.setTop(std::min(menuBottom + 1, area.bottom()));
    return FitInto(place, area);
}

QRect TToolWindowPlaces::FreePlace(const QRect& want, const QList<QRect>& taken, const QRect& area, int gap)
{
    const int toMiddle = want.center().x() > area.center().x() ? -1 : 1;
    QRect place = want;
    // Each step goes down a column or one column further toward the middle.
    for (int step = 0; step < 4 * (taken.size() + 1); ++step) {
        const auto met = std::find_if(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(place); });
        if (met == taken.end())
            return place;
        place.moveTop(met->bottom() + 1 + gap);
        if (place.bottom() <= area.bottom())
            continue;
        place.moveTop(want.top());
        place.moveLeft(toMiddle < 0 ? met->left() - gap - place.width() : met->right() + 1 + gap);
        if (place.left() < area.left() || place.right() > area.right())
            break;
    }
    return want;
}

QRect TToolWindowPlaces::NearestFreePlace(const QRect& want, const QList<QRect>& taken, const QRect& area, int gap)
{
    const auto clear = [&](const QRect& place) {
        return area.contains(place) && std::none_of(taken.begin(), taken.end(), [&](const QRect& t) {
            return t.adjusted(-gap, -gap, gap, gap).intersects(place);
        });
    };
    if (clear(want))
        return want;
    // The nearest free place, when there is one, lies with each of its
    // edges on an edge of the area or `gap` off an edge of a taken place,
    // or in the column or row `want` stands in.
    QList<int> xs { want.left(), area.left(), area.right() + 1 - want.width() };
    QList<int> ys { want.top(), area.top(), area.bottom() + 1 - want.height() };
    for (const QRect& t : taken) {
        xs << t.right() + 1 + gap << t.left() - gap - want.width();
        ys << t.bottom() + 1 + gap << t.top() - gap - want.height();
    }
    QRect best;
    qint64 bestDistance = 0;
    for (const int x : xs)
        for (const int y : ys) {
            const QRect place(QPoint(x, y), want.size());
            const qint64 dx = x - want.left();
            const qint64 dy = y - want.top();
            const qint64 distance = dx * dx + dy * dy;
            if ((best.isNull() || distance < bestDistance) && clear(place)) {
                best = place;
                bestDistance = distance;
            }
        }
    return best;
}

QRect TToolWindowPlaces::LeastCoveringPlace(
    const QRect& want, const QList<QRect>& taken, const QList<QRect>& cover, const QRect& area, int gap)
{
    const auto clear = [&](const QRect& place) {
        return area.contains(place) && std::none_of(taken.begin(), taken.end(), [&](const QRect& t) {
            return t.adjusted(-gap, -gap, gap, gap).intersects(place);
        });
    };
    const auto covered = [&](const QRect& place) {
        qint64 sum = 0;
        for (const QRect& c : cover) {
            const QRect both = c & place;
            sum += qint64(both.width()) * both.height();
        }
        return sum;
    };
    // The best place lies with each edge on an edge of the area, `gap` off
    // an edge of a taken place, on an edge of what it covers, or in the
    // column or row `want` stands in.
    QList<int> xs { want.left(), area.left(), area.right() + 1 - want.width() };
    QList<int> ys { want.top(), area.top(), area.bottom() + 1 - want.height() };
    for (const QRect& t : taken) {
        xs << t.right() + 1 + gap << t.left() - gap - want.width();
        ys << t.bottom() + 1 + gap << t.top() - gap - want.height();
    }
    for (const QRect& c : cover) {
        xs << c.right() + 1 << c.left() - want.width();
        ys << c.bottom() + 1 << c.top() - want.height();
    }
    QRect best;
    qint64 bestCovered = 0;
    qint64 bestDistance = 0;
    for (const int x : xs)
        for (const int y : ys) {
            const QRect place(QPoint(x, y), want.size());
            if (!clear(place))
                continue;
            const qint64 dx = x - want.left();
            const qint64 dy = y - want.top();
            const qint64 distance = dx * dx + dy * dy;
            const qint64 over = covered(place);
            if (best.isNull() || over < bestCovered || (over == bestCovered && distance < bestDistance)) {
                best = place;
                bestCovered = over;
                bestDistance = distance;
            }
        }
    return best;
}

QRect TToolWindowPlaces::DocumentArea(const QRect& area, const QList<QRect>& tools, int gap)
{
    int left = area.left();
    int right = area.right();
    for (const QRect& tool : tools) {
        if (!tool.intersects(area))
            continue;
        if (tool.center().x() < area.center().x())
            left = std::max(left, tool.right() + 1 + gap);
        else
            right = std::min(right, tool.left() - 1 - gap);
    }
    if (right + 1 - left < area.width() / 3)
        return area;
    return QRect(QPoint(left, area.top()), QPoint(right, area.bottom()));
}

QRect TToolWindowPlaces::DocumentArea(const QRect& area) const
{
    QList<QRect> tools;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && watches(window))
            tools << outerEstimate(*window);
    return DocumentArea(area, tools, Gap);
}

void TToolWindowPlaces::PlacesItself(QWidget& window) { window.setProperty(PlacesItselfProperty, true); }

void TToolWindowPlaces::PlacedAgainWhenItGrows(QWidget& window)
{
    window.setProperty(PlacedAgainWhenItGrowsProperty, true);
}

bool TToolWindowPlaces::watches(const QWidget* window) const
{
    if (!window || !window->isWindow() || window->objectName().isEmpty()
        || window->property(PlacesItselfProperty).toBool())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Tool && type != Qt::Dialog && type != Qt::Window)
        return false;
    for (const QWidget* p = window->parentWidget(); p; p = p->parentWidget())
        if (p == &frame_)
            return true;
    return false;
}

bool TToolWindowPlaces::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize
        && type != QEvent::WindowStateChange)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!watches(window))
        return false;
    if (type == QEvent::WindowStateChange) {
        if (window->windowType() == Qt::Tool)
            unmaximize(*window);
        return false;
    }
    if (type == QEvent::Resize && window->isVisible()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // The window grown by the program; a size the window manager gives
        // (the user's drag, a maximize) comes as a spontaneous event.
        const QSize grown = resize->size() - resize->oldSize();
        if (!event->spontaneous() && resize->oldSize().isValid() && (grown.width() > 0 || grown.height() > 0))
            grew(*window, resize->oldSize());
    }
    if (type == QEvent::Show) {
        comingOnScreen_ = true;
        comeOnScreen(*window);
        comingOnScreen_ = false;
    } else if (window->isVisible() || type == QEvent::Hide) {
        if (window->isVisible() && frameKnown(*window))
            frameArrived(*window);
        if (type == QEvent::Hide || frameKnown(*window))
            asked_.remove(window->objectName());
        if (window->isVisible() && movedFromItsPlace(*window)) {
            Settling& settling = settling_[window->objectName()];
            ++settling.tries;
            moveOuter(*window, settling.outer);
        }
        remember(*window);
        if (type == QEvent::Hide) {
            settling_.remove(window->objectName());
            restoredSizes_.remove(window->objectName());
        }
    }
    return false;
}

// A tool window is laid out for its size and stands where the user put it:
// one the window manager maximizes (Qt asks for no maximize button, but
// some window managers offer one all the same) is given its own size and
// place back.
void TToolWindowPlaces::unmaximize(QWidget& window)
{
    const Qt::WindowStates whole = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!(window.windowState() & whole))
        return;
    QTimer::singleShot(0, &window, [whole, shown = QPointer<QWidget>(&window)] {
        if (shown && (shown->windowState() & whole))
            shown->setWindowState(shown->windowState() & ~whole);
    });
}

void TToolWindowPlaces::comeOnScreen(QWidget& window)
{
    const QString name = window.objectName();
    QRect kept;
    // Taken before the window is moved or resized here: remembering it
    // anywhere but where the rule put it takes the mark away.
    const bool keptByRule = placedByRule_.contains(name);
    if (window.windowType() != Qt::Tool) {
        // A dialog or floating window opens where it puts itself (from its
        // own settings or beside the window that opened it) while that place
        // is on screen and clear of the tool windows.
        kept = outerEstimate(window);
    } else if (!restored_.contains(name)) {
        restored_.insert(name);
        order_.insert(name, ++shown_);
        // Resizing the window remembers where it stands now.
        if (places_.contains(name)) {
            kept = places_.value(name);
            restoreSize(window, kept.size());
            moveOuter(window, kept.topLeft());
        } else {
            openNaturalSize(window);
            placedHere_.insert(name);
            placeApart(window);
            if (!frameKnown(window))
                unframed_.insert(name);
        }
    } else {
        // Every later showing opens at the size the window was left at: a
        // window Qt sizes anew when it shows it (one never resized, or one
        // whose window the close box destroyed) would otherwise take what
        // its contents ask for at that moment.
        kept = places_.value(name);
        if (kept.isNull())
            openNaturalSize(window);
        else
            restoreSize(window, kept.size(), true);
    }
    fit(window);
    settling_.insert(name, Settling { kept, keptByRule && !kept.isNull(), QPoint(), false, 0, ++settleSerial_ });
    settle(window);
    remember(window);
    logShowing(window);
    watchSettling(window, settleSerial_, 0);
}

// Looks at a window just come on screen every SettleLookMs: a window
// manager may draw a frame round it without moving it, which Qt tells by
// no event, so a frame that puts it off its place is seen here. The last
// look comes SettleMs after it came on screen, later while its frame is
// still not known.
void TToolWindowPlaces::watchSettling(QWidget& window, int serial, int looks)
{
    QTimer::singleShot(SettleLookMs, this, [this, serial, looks, name = window.objectName(), shown = QPointer<QWidget>(&window)] {
        const auto it = settling_.find(name);
        if (it == settling_.end() || it->serial != serial)
            return;
        if (!shown || !shown->isVisible()) {
            settling_.erase(it);
            return;
        }
        const bool last = (looks + 1) * SettleLookMs >= SettleMs;
        if (!last || (!frameKnown(*shown) && windowManagerFrames() && (looks + 1) * SettleLookMs < SettleLateMs)) {
            if (frameKnown(*shown))
                frameArrived(*shown);
            if (movedFromItsPlace(*shown)) {
                Settling& settling = settling_[name];
                ++settling.tries;
                moveOuter(*shown, settling.outer);
            }
            watchSettling(*shown, serial, looks + 1);
            return;
        }
        settled(*shown);
        settling_.remove(name);
    });
}

// Whether the window manager put a window just come on screen elsewhere
// than its place.
bool TToolWindowPlaces::movedFromItsPlace(const QWidget& window) const
{
    return windowManagerFrames() && placedBySettling(window) && settling_.value(window.objectName()).tries < SettleTries
        && (frameKnown(window) || !frameGuess_.isNull())
        && outerEstimate(window).topLeft() != settling_.value(window.objectName()).outer;
}

// Whether a window just come on screen has its place (the windows that
// come up with the frame get theirs when their frames arrive).
bool TToolWindowPlaces::placedBySettling(const QWidget& window) const
{
    const auto it = settling_.constFind(window.objectName());
    return it != settling_.constEnd() && it->placed;
}

// The last look at a window come on screen: put back where it belongs if
// the window manager moved it since, then its place is kept.
void TToolWindowPlaces::settled(QWidget& window)
{
    const QString name = window.objectName();
    // Put back, a window keeps the place it came on screen at: the rule's
    // when the rule placed it, else the one it was left at or came up with
    // the frame at.
    const bool ruled = ruled_.contains(name);
    if (windowManagerFrames() && outerEstimate(window).topLeft() != settling_.value(name).outer) {
        fit(window);
        settle(window);
    }
    settling_.remove(name);
    if (ruled)
        ruled_.insert(name, outerEstimate(window).topLeft());
    else
        ruled_.remove(name);
    remember(window);
}

// The outer places of the tool windows on screen besides `window`; a
// dialog may stand over the tool window that opened it.
QList<QRect> TToolWindowPlaces::otherToolWindows(const QWidget& window) const
{
    const auto opener = [&window](const QWidget* other) {
        if (window.windowType() == Qt::Tool)
            return false;
        for (const QWidget* p = window.parentWidget(); p; p = p->parentWidget())
            if (p == other)
                return true;
        return false;
    };
    QList<QRect> places;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && watches(other) && !opener(other))
            places << outerEstimate(*other);
    return places;
}

// The document windows as the workspace shows them, on screen.
QList<QRect> TToolWindowPlaces::shownDocuments() const
{
    QList<QRect> places;
    const auto* area = frame_.findChild<QMdiArea*>();
    if (!area || !frame_.isVisible())
        return places;
    const QRect shown(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
    for (const QMdiSubWindow* sub : area->subWindowList())
        if (sub->isVisible() && !sub->isMinimized())
            if (const QRect place = QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size()) & shown; !place.isEmpty())
                places << place;
    return places;
}

// The tab bar beside the workspace, on screen; null when none shows.
QRect TToolWindowPlaces::documentTabs() const
{
    const auto* area = frame_.findChild<QMdiArea*>();
    if (!area || !area->parentWidget() || !frame_.isVisible())
        return QRect();
    for (const QTabBar* tabs : area->parentWidget()->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        if (tabs->isVisible())
            return QRect(tabs->mapToGlobal(QPoint(0, 0)), tabs->size());
    return QRect();
}

// Puts a window that comes on screen at its place: where it was left when
// that place is clear, else the nearest place clear of the work.
void TToolWindowPlaces::settle(QWidget& window)
{
    Settling& settling = settling_[window.objectName()];
    // Before any frame is known (the windows that come up with the frame)
    // the places are guesses that would push windows onto each other; the
    // frames' arrival places those windows apart. A window with a kept
    // place stays there.
    if (frameGuess_.isNull() && !frameKnown(window) && windowManagerFrames()) {
        if (!settling.kept.isNull()) {
            // A place kept on a larger screen is brought onto this one,
            // clear of the tool palette and the windows placed before.
            QRect place = settling.kept;
            const QRect area = workArea(place.height());
            if (!area.contains(place)) {
                place = ChoosePlace(settling.kept, settling.kept, otherToolWindows(window), {}, QRect(),
                    paletteOuter(window), screenArea(), area, Gap);
                moveOuter(window, place.topLeft());
            }
            settling.outer = place.topLeft();
            settling.placed = true;
        }
        return;
    }
    const QRect tabs = documentTabs();
    if (settling.kept.isNull())
        fitAboveTabs(window, tabs);
    const QRect outer = outerEstimate(window);
    const QRect place = ChoosePlace(settling.kept, outer, otherToolWindows(window), shownDocuments(), tabs,
        paletteOuter(window), screenArea(), workArea(outer.height()), Gap, settling.keptByRule);
    settling.outer = place.topLeft();
    settling.placed = true;
    // A window back at the place the rule gave it stays the rule's; so does
    // one that may grow onto the work wherever it comes on screen: only a
    // move by the user while it is shown makes it grow where it stands.
    if (settling.kept.isNull() || place.topLeft() != settling.kept.topLeft() || settling.keptByRule
        || window.property(PlacedAgainWhenItGrowsProperty).toBool())
        ruled_.insert(window.objectName(), place.topLeft());
    else if (const auto ruled = ruled_.constFind(window.objectName());
             ruled != ruled_.constEnd() && *ruled != place.topLeft())
        ruled_.remove(window.objectName());
    if (place.topLeft() != outer.topLeft() || !frameKnown(window))
        moveOuter(window, place.topLeft());
}

// A laid-out window first shown taller than the room between the menu bar
// and a tab bar below the workspace is made as short as that room, as far
// as its layout lets it, so that it can stand clear of the tabs.
void TToolWindowPlaces::fitAboveTabs(QWidget& window, const QRect& tabs)
{
    const QRect area = screenArea();
    if (!window.layout() || tabs.isNull() || tabs.top() <= area.center().y())
        return;
    const QRect outer = outerEstimate(window);
    const int room = tabs.top() - Gap - area.top();
    if (outer.height() <= room)
        return;
    const int inside = std::max(room - (outer.height() - window.height()), window.minimumSizeHint().height());
    if (inside < window.height())
        window.resize(window.width(), inside);
}

// Where a tool window `height` pixels high may stand: the screen's area
// below the menu bar, above the frame's status bar when it fits there.
QRect TToolWindowPlaces::workArea(int height) const
{
    QRect area = screenArea();
    if (const auto* bar = frame_.findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        bar && bar->isVisible() && frame_.isVisible()) {
        const int barTop = bar->mapToGlobal(QPoint(0, 0)).y();
        if (barTop > area.top() + height && barTop <= area.bottom())
            area.setBottom(barTop - 1);
    }
    return area;
}

// A window that grows is looked at once the growing is over: a window
// changing panels may pass through a larger size on its way to its new one,
// which must not move it.
void TToolWindowPlaces::grew(QWidget& window, QSize oldSize)
{
    const QString name = window.objectName();
    if (comingOnScreen_ || growing_.contains(name))
        return;
    growing_.insert(name, oldSize);
    const QRect outer = outerEstimate(window);
    const QRect before(outer.topLeft(), oldSize + outer.size() - window.size());
    QTimer::singleShot(0, this, [this, name, before, grown = QPointer<QWidget>(&window)] {
        const QSize was = growing_.take(name);
        if (!grown || !grown->isVisible())
            return;
        const QSize now = grown->size();
        if (now.width() > was.width() || now.height() > was.height()) {
            keepOnScreen(*grown);
            placeAgainIfGrownOver(*grown, before);
        }
    });
}

// A window that declared it may grow onto the work, placed by the rule
// beside the work as it opened, that grew onto the tab bar, a document
// window or another tool window it stood clear of is placed again by the
// rule at its new size. One the user put where it stands, or one that came
// up with the frame, stays where it grew, as does every window that grows
// in place.
void TToolWindowPlaces::placeAgainIfGrownOver(QWidget& window, const QRect& before)
{
    const QString name = window.objectName();
    const auto ruled = ruled_.constFind(name);
    // While it settles under a window manager, a window away from the
    // rule's place was put there by the window manager, not by the user.
    const bool settling = windowManagerFrames() && settling_.contains(name);
    const bool movedByUser = ruled != ruled_.constEnd() && *ruled != before.topLeft() && !settling;
    if (!window.property(PlacedAgainWhenItGrowsProperty).toBool() || comingOnScreen_ || ruled == ruled_.constEnd()
        || movedByUser || !frameKnown(window))
        return;
    const QRect now = outerEstimate(window);
    const QRect tabs = documentTabs();
    const QList<QRect> tools = otherToolWindows(window);
    const QList<QRect> documents = shownDocuments();
    const auto newlyMeets = [&](const QList<QRect>& places) {
        return std::any_of(places.begin(), places.end(),
            [&](const QRect& p) { return p.intersects(now) && !p.intersects(before); });
    };
    QRect place = now;
    if (newlyMeets(tools) || newlyMeets(documents) || (!tabs.isNull() && newlyMeets({ tabs }))) {
        // Grown, it cannot be made shorter to stand above the tab bar as it
        // could when it opened: it keeps clear of the tabs first, then of as
        // much of the design as it can.
        const QRect area = workArea(now.height());
        const QList<QRect> tabsOnly = tabs.isNull() ? QList<QRect>() : QList<QRect> { tabs };
        place = LeastCoveringPlace(now, tools + tabsOnly, documents, area, Gap);
        if (place.isNull())
            place = ChoosePlace(QRect(), now, tools, documents, tabs, paletteOuter(window), screenArea(), area, Gap);
    }
    if (place.topLeft() != now.topLeft())
        moveOuter(window, place.topLeft());
    ruled_.insert(name, place.topLeft());
    // Grown while still settling: the new place is the one to hold against
    // the window manager, not the one it opened at.
    if (const auto settling = settling_.find(name); settling != settling_.end())
        settling->outer = place.topLeft();
}

// A window that grew keeps its corner where it still fits on screen, else
// moves up or left as far as it must to fit (and shrinks where it is larger
// than the screen); it moves no other window.
void TToolWindowPlaces::keepOnScreen(QWidget& window)
{
    if (comingOnScreen_ || (frameGuess_.isNull() && !frameKnown(window) && windowManagerFrames())
        || (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    fit(window);
}

// A laid-out window restored from a kept outer size gets the inside that
// makes it, no smaller than its layout allows (or, with `natural`, than its
// natural size); the frame is the one it has or, until that is known, the
// one guessed, corrected when it arrives.
void TToolWindowPlaces::restoreSize(QWidget& window, QSize outer, bool natural)
{
    if (!window.layout())
        return;
    const bool known = frameKnown(window);
    const QSize least = natural ? NaturalSize(window) : window.minimumSizeHint();
    window.resize(outer.shrunkBy(known ? frameOf(window) : frameGuess_).expandedTo(least));
    if (!known && windowManagerFrames())
        restoredSizes_.insert(window.objectName(), Restored { outer, natural });
}

QRect TToolWindowPlaces::paletteOuter(const QWidget& window) const
{
    if (!palette_ || palette_ == &window || !palette_->isVisible() || !palette_->isWindow())
        return QRect();
    return outerEstimate(*palette_);
}

// With LUMORA_TOOL_WINDOW_LOG set, tells a test which window came on screen
// and the size its contents ask for.
void TToolWindowPlaces::logShowing(const QWidget& window) const
{
    static const QString logName = qEnvironmentVariable("LUMORA_TOOL_WINDOW_LOG");
    if (logName.isEmpty())
        return;
    QFile log(logName);
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    const QSize natural = NaturalSize(window);
    const int menuBottom = frame_.menuBar() ? frame_.menuBar()->geometry().bottom() + 1 : 0;
    QRect tabs = documentTabs();
    if (!tabs.isNull())
        tabs.moveTopLeft(frame_.mapFromGlobal(tabs.topLeft()));
    QRect design;
    for (const QRect& document : shownDocuments())
        design |= document;
    if (!design.isNull())
        design.moveTopLeft(frame_.mapFromGlobal(design.topLeft()));
    log.write(QStringLiteral("shown 0x%1 %2 %3 %4 frame 0x%5 %6 tabs %7 %8 %9 %10 design %11 %12 %13 %14\n")
                  .arg(window.internalWinId(), 0, 16)
                  .arg(window.objectName())
                  .arg(natural.width())
                  .arg(natural.height())
                  .arg(frame_.internalWinId(), 0, 16)
                  .arg(menuBottom)
                  .arg(tabs.x())
                  .arg(tabs.y())
                  .arg(tabs.width())
                  .arg(tabs.height())
                  .arg(design.x())
                  .arg(design.y())
                  .arg(design.width())
                  .arg(design.height())
                  .toUtf8());
}

// A laid-out window opens no smaller than its layout asks.
void TToolWindowPlaces::openNaturalSize(QWidget& window) const
{
    if (!window.layout())
        return;
    const QSize natural = window.size().expandedTo(NaturalSize(window));
    if (natural != window.size())
        window.resize(natural);
}

// A window first placed before its frame was known is placed again with
// it, and so are the windows that came on screen after it and have their
// frames (moved without one, a mapped window would lose its frame's place).
void TToolWindowPlaces::frameArrived(QWidget& window)
{
    learnFrame(window);
    if (const auto restored = restoredSizes_.constFind(window.objectName()); restored != restoredSizes_.constEnd()) {
        const Restored size = *restored;
        restoredSizes_.erase(restored);
        restoreSize(window, size.outer, size.natural);
    }
    if (!unframed_.remove(window.objectName()) || placedBySettling(window))
        return;
    const int from = order_.value(window.objectName());
    QList<QWidget*> later;
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other->isVisible() && watches(other) && placedLater(*other, from)
            && !unframed_.contains(other->objectName()) && !placedBySettling(*other))
            later << other;
    std::sort(later.begin(), later.end(),
        [this](const QWidget* a, const QWidget* b) { return order_.value(a->objectName()) < order_.value(b->objectName()); });
    for (QWidget* w : later) {
        placeApart(*w);
        fit(*w);
    }
}

// Whether `window` came on screen at or after the `from`th window and was
// placed by this run, not from a place kept by an earlier one.
bool TToolWindowPlaces::placedLater(const QWidget& window, int from) const
{
    const QString name = window.objectName();
    return order_.value(name) >= from && placedHere_.contains(name);
}

// Moves a window clear of the tool windows that came on screen before it.
void TToolWindowPlaces::placeApart(QWidget& window)
{
    learnFrame(frame_);
    const int mine = order_.value(window.objectName());
    QList<QRect> taken;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && watches(other) && order_.value(other->objectName()) < mine) {
            learnFrame(*other);
            taken << outerEstimate(*other);
        }
    const QRect outer = outerEstimate(window);
    const QRect place = FreePlace(outer, taken, screenArea(), Gap);
    if (place.topLeft() != outer.topLeft() || !frameKnown(window))
        moveOuter(window, place.topLeft());
}

// Moves the window's frame to `outerTopLeft`. Qt puts the inside of a
// created window whose frame it does not know yet at the point asked for,
// so such a window is moved inside the frame it is taken to have; the
// window manager then keeps the inside where it is and draws the frame
// around it. Before any frame is known the corner itself is asked for,
// and the window manager puts the frame there. A window just come on
// screen takes the new corner as its place.
void TToolWindowPlaces::moveOuter(QWidget& window, QPoint outerTopLeft)
{
    if (const auto it = settling_.find(window.objectName()); it != settling_.end() && it->placed)
        it->outer = outerTopLeft;
    if (frameKnown(window)) {
        window.move(outerTopLeft);
        return;
    }
    if (frameGuess_.isNull() && window.windowHandle()) {
        window.move(outerTopLeft);
        window.windowHandle()->setFramePosition(outerTopLeft);
        return;
    }
    const QPoint inside = outerTopLeft + QPoint(frameGuess_.left(), frameGuess_.top());
    window.move(inside);
    asked_.insert(window.objectName(), Asked { outerTopLeft, inside });
}

void TToolWindowPlaces::learnFrame(const QWidget& window)
{
    if (!frameKnown(window))
        return;
    const QMargins m = frameOf(window);
    frameGuess_ = QMargins(std::max(frameGuess_.left(), m.left()), std::max(frameGuess_.top(), m.top()),
        std::max(frameGuess_.right(), m.right()), std::max(frameGuess_.bottom(), m.bottom()));
}

// The outer rectangle of a window. A frame not known yet is taken to be as
// large as the largest seen, around the inside; until the window manager
// tells its frame, a window this class moved stands where it was asked to.
QRect TToolWindowPlaces::outerEstimate(const QWidget& window) const
{
    if (frameKnown(window))
        return outerPlace(window);
    const QSize outerSize = window.size().grownBy(frameGuess_);
    const auto asked = asked_.constFind(window.objectName());
    if (asked != asked_.constEnd() && window.geometry().topLeft() == asked->inside)
        return QRect(asked->outer, outerSize);
    return QRect(window.geometry().topLeft() - QPoint(frameGuess_.left(), frameGuess_.top()), outerSize);
}

// The screen's available area below the frame's menu bar.
QRect TToolWindowPlaces::screenArea() const
{
    const QScreen* screen = frame_.screen() ? frame_.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect();
    QRect area = screen->availableGeometry();
    if (frame_.isVisible() && frame_.menuBar() && frame_.menuBar()->isVisible()) {
        const QMenuBar& bar = *frame_.menuBar();
        area.setTop(std::max(area.top(), bar.mapToGlobal(QPoint(0, bar.height())).y()));
    }
    return area;
}

void TToolWindowPlaces::fit(QWidget& window)
{
    if (!frame_.screen() && !QGuiApplication::primaryScreen())
        return;
    const QRect place = outerEstimate(window);
    const QRect onScreen = fitted(place);
    if (onScreen.size() != place.size())
        window.resize(window.size() + onScreen.size() - place.size());
    if (onScreen.topLeft() != place.topLeft())
        moveOuter(window, onScreen.topLeft());
}

// `place` moved inside the screen's available area and off the frame's
// menu bar, shrunk where it cannot fit.
QRect TToolWindowPlaces::fitted(const QRect& place) const
{
    const QScreen* screen = frame_.screen() ? frame_.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return place;
    int menuBottom = screen->availableGeometry().top() - 1;
    int menuLeft = 0;
    int menuRight = -1;
    if (frame_.isVisible() && frame_.menuBar() && frame_.menuBar()->isVisible()) {
        const QMenuBar& bar = *frame_.menuBar();
        const QPoint at = bar.mapToGlobal(QPoint(0, 0));
        menuBottom = at.y() + bar.height() - 1;
        menuLeft = at.x();
        menuRight = at.x() + bar.width() - 1;
    }
    return Fit(place, screen->availableGeometry(), menuBottom, menuLeft, menuRight);
}

void TToolWindowPlaces::remember(const QWidget& window)
{
    if (window.windowType() != Qt::Tool)
        return;
    QRect place = outerEstimate(window);
    // While the window manager may still move it, the place is the one it
    // was given.
    if (windowManagerFrames() && placedBySettling(window))
        place.moveTopLeft(settling_.value(window.objectName()).outer);
    places_.insert(window.objectName(), place);
    // Standing where the rule put it, the place is the rule's; moved by the
    // user, it is the user's.
    if (const auto ruled = ruled_.constFind(window.objectName()); ruled != ruled_.constEnd() && *ruled == place.topLeft())
        placedByRule_.insert(window.objectName());
    else
        placedByRule_.remove(window.objectName());
}
