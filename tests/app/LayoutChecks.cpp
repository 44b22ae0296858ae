/*
 * Inspects windows of the running program and returns their layout faults as lines of text, so an
 * empty list means that nothing was found. LayoutFaults walks the widget tree below one window and
 * hands each visible widget to small checks that append to one shared list. It then compares
 * sibling controls with each other. PlaceFaults judges where a window stands on screen. It works
 * from a list that TakenPlaces gathers from the global MainForm, and asks RoomFor whether a clear
 * spot exists. Nothing is kept between calls, so gather the taken places anew once windows have
 * moved.
 */
#include "LayoutChecks.h"

#include "ReachabilityWalk.h"

#include "viewer/MainForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <set>
#include <vector>

namespace lumora::test {
namespace {

QString plain(QString text)
{
    // Drops an ampersand that no other ampersand follows, which is the mnemonic mark. "&File"
    // becomes "File". In "A && B" the first mark is kept and the second removed, leaving the "A &
    // B" that Qt draws.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// The widest line of a caption in a widget's font.
int textWidth(const QWidget* w, const QString& text)
{
    int widest = 0;
    for (const QString& line : plain(text).split(u'\n'))
        widest = std::max(widest, w->fontMetrics().horizontalAdvance(line));
    return widest;
}

// Decides which widgets the edge and overlap checks look at. LayoutFaults also uses the opposite
// answer: besides the window itself, only widgets that are not controls are searched for
// overlapping children.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QGroupBox*>(w) || qobject_cast<const QSlider*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

// Parts of Qt's own composite widgets, laid out by Qt.
bool insideQtComposite(const QWidget* w, const QWidget* window)
{
    // The walk starts at the parent, so a spin box is itself still checked while the line edit
    // inside it is skipped. It stops before `window`, so a window that is itself one of these
    // classes does not hide its own children.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)
            || qobject_cast<const QAbstractItemView*>(p) || p->inherits("QTabBar") || p->inherits("QMdiSubWindow")
            || p->inherits("QDialogButtonBox") || p->inherits("QCalendarWidget") || p->inherits("QFileDialog"))
            return true;
    return false;
}

} // namespace

QStringList TabCaptionFaults(const QTabBar& bar, const QString& key)
{
    QStringList faults;
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.isTabVisible(i) || bar.tabText(i).isEmpty())
            continue;
        // QTabBar::initStyleOption is protected, so the option is filled by hand with what the
        // style needs to lay out this tab. A property left out here would make the computed room
        // differ from the drawn one.
        QStyleOptionTab option;
        option.initFrom(&bar);
        option.rect = bar.tabRect(i);
        option.text = bar.tabText(i);
        option.shape = bar.shape();
        option.icon = bar.tabIcon(i);
        option.iconSize = bar.iconSize();
        // Buttons set on either side of the tab take width from its text. A side without a button
        // keeps the option's default size.
        for (auto [side, size] : { std::pair { QTabBar::LeftSide, &option.leftButtonSize },
                 std::pair { QTabBar::RightSide, &option.rightButtonSize } })
            if (const QWidget* button = bar.tabButton(i, side))
                *size = button->size();
        // The style itself says where the text goes, so its own margins, the icon and the buttons
        // are already taken off. A caption exactly as wide as this room passes.
        const int room = bar.style()->subElementRect(QStyle::SE_TabBarTabText, &option, &bar).width();
        const int need = bar.fontMetrics().horizontalAdvance(bar.tabText(i));
        if (need > room)
            faults << QStringLiteral("%1: cut: tab %2 (needs %3 of %4)").arg(key, bar.tabText(i)).arg(need).arg(room);
    }
    return faults;
}

namespace {

// Runs three independent checks on one widget: tab captions, the widget's own caption, and the
// column headers of an item view. A widget of none of these kinds adds nothing.
void captionFaults(QWidget* w, const QString& path, const QString& key, QStringList& faults)
{
    if (auto* bar = qobject_cast<QTabBar*>(w))
        faults << TabCaptionFaults(*bar, key + QStringLiteral(": ") + path);
    // Appends a fault only when the need is greater than the room, so an exact fit passes. The
    // extra dots for margins are added by each caller.
    auto cut = [&](const QString& what, int need, int have) {
        if (need > have)
            faults << QStringLiteral("%1: cut: %2 (%3 needs %4 of %5)").arg(key, path, what).arg(need).arg(have);
    };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // Wrapped labels can break their lines to fit, and a label with a picture shows no text.
        // Rich text is left out because plain font metrics would measure its markup as if it were
        // drawn.
        if (!label->wordWrap() && label->pixmap().isNull() && label->textFormat() != Qt::RichText
            && !Qt::mightBeRichText(label->text()) && !label->text().isEmpty())
            cut(plain(label->text()), textWidth(label, label->text()), label->contentsRect().width());
    } else if (auto* box = qobject_cast<QCheckBox*>(w); box && !box->text().isEmpty()) {
        // The size hint counts the indicator and its spacing as well as the text. One dot of
        // shortfall is tolerated: a hint of 80 passes at width 79 (80 against 80), but at width 78
        // it is reported as "needs 80 of 79".
        cut(plain(box->text()), box->sizeHint().width(), box->width() + 1);
    } else if (auto* radio = qobject_cast<QRadioButton*>(w); radio && !radio->text().isEmpty()) {
        cut(plain(radio->text()), radio->sizeHint().width(), radio->width() + 1);
    } else if (auto* push = qobject_cast<QPushButton*>(w); push && !push->text().isEmpty()) {
        // Measures text and icon plus 4 dots instead of using the size hint, so a button narrower
        // than its preferred size still passes while its caption fits. A text of 50 dots with a 16
        // dot icon needs 70.
        cut(plain(push->text()), textWidth(push, push->text()) + (push->icon().isNull() ? 0 : push->iconSize().width()) + 4,
            push->width());
    } else if (auto* tool = qobject_cast<QToolButton*>(w); tool && !tool->text().isEmpty()
               && (tool->toolButtonStyle() == Qt::ToolButtonTextOnly || tool->icon().isNull())) {
        // Reached only for a text-only style or a button without an icon. In the default icon-only
        // style, a button with an icon does not draw its text, so that text must not count as cut.
        cut(plain(tool->text()), textWidth(tool, tool->text()) + 2, tool->width());
    } else if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
        cut(plain(group->title()), textWidth(group, group->title()) + 12, group->width());
    }
    // Stands outside the chain above because item views have no caption of their own. Only table
    // and tree views supply a header; for other views it stays null and nothing is checked.
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view))
            header = table->horizontalHeader();
        else if (auto* tree = qobject_cast<QTreeView*>(view))
            header = tree->header();
        if (header && header->isVisible() && header->model())
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section) || header->sectionSize(section) <= 0)
                    continue;
                // Sections are addressed by logical index here and in the hidden and size queries,
                // so text and width belong to the same column even after columns have been moved.
                const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
                if (!text.isEmpty())
                    cut(QStringLiteral("column ") + text, header->fontMetrics().horizontalAdvance(text) + 6,
                        header->sectionSize(section));
            }
    }
}

// The program's texts spell "color" as its language file does.
void spellingFaults(const QWidget* w, const QString& path, const QString& key, QStringList& faults)
{
    QString caption;
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        caption = button->text();
    else if (auto* label = qobject_cast<const QLabel*>(w))
        caption = label->text();
    else if (auto* group = qobject_cast<const QGroupBox*>(w))
        caption = group->title();
    // The tool tip is examined for every widget, also when it has no caption. The match is a
    // substring without regard to case, so "Colours" is found too.
    for (const QString& text : { caption, w->toolTip() })
        if (text.contains(QLatin1String("colour"), Qt::CaseInsensitive))
            faults << QStringLiteral("%1: spelling: %2 (%3)").arg(key, path, text);
}

// Whether `w` lies in the contents of a scroll area, which may be larger
// than the area shows.
bool scrolled(const QWidget* w, const QWidget* window)
{
    // Starts at the parent, so a scroll area is not excused by being one; only what lies inside it
    // is.
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// A control reaching past its parent's edge is cut there, whatever its own
// width holds.
void edgeFaults(const QWidget* w, const QString& path, const QString& key, QStringList& faults)
{
    const QWidget* parent = w->parentWidget();
    // A widget's geometry is in its parent's coordinates and the parent's rect starts at 0,0, so
    // the two compare directly. In a parent 100 wide, a control at x 60 with width 50 ends at 110
    // and is reported.
    if (!isControl(w) || !parent || parent->rect().contains(w->geometry()))
        return;
    const QRect r = w->geometry();
    faults << QStringLiteral("%1: past its parent's edge: %2 (%3, %4, %5 x %6 in %7 x %8)")
                  .arg(key, path)
                  .arg(r.x())
                  .arg(r.y())
                  .arg(r.width())
                  .arg(r.height())
                  .arg(parent->width())
                  .arg(parent->height());
}

void placeFaults(QWidget* window, const QString& key, const QWidget* frame, QStringList& faults)
{
    // Main windows, dialogs and other window types leave here. The stay-on-top, screen and menu
    // bar checks below apply to tool windows only.
    if (window->windowType() != Qt::Tool)
        return;
    // Above its frame through the window manager; a stay-on-top window would
    // also cover the program's modal dialogs and message boxes.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !qobject_cast<const QDialog*>(window))
        faults << QStringLiteral("%1: stays above dialogs").arg(key);
    const QScreen* screen = window->screen();
    // The outer frame is used, title bar included, so a window whose title bar alone leaves the
    // screen or covers the menu bar is also reported.
    const QRect place = window->frameGeometry();
    if (screen && !screen->availableGeometry().contains(place))
        faults << QStringLiteral("%1: off screen: (%2, %3, %4 x %5)")
                      .arg(key)
                      .arg(place.x())
                      .arg(place.y())
                      .arg(place.width())
                      .arg(place.height());
    // A null `frame`, or one that is not a QMainWindow, casts to null and skips the menu bar
    // check.
    const auto* main = qobject_cast<const QMainWindow*>(frame);
    if (main && main->menuBar() && main->menuBar()->isVisible()) {
        // The bar's own position is relative to its parent, so it is mapped to screen coordinates
        // before being compared with the window's frame.
        const QRect bar(main->menuBar()->mapToGlobal(QPoint(0, 0)), main->menuBar()->size());
        if (bar.intersects(place))
            faults << QStringLiteral("%1: over the menu bar").arg(key);
    }
}

// Room a window manager takes in a title bar besides the title: the
// window's icon and its minimize, maximize and close buttons with their
// margins, as openbox's default theme draws them (measured: a title of a
// tool palette's width fits 90 dots of it, not 94); its title font is a
// bold sans of 8 points.
constexpr int TitleBarButtons = 116;

int titleWidth(const QWidget* window)
{
    // The title is drawn by the window manager, not by Qt, so the window's own font would give the
    // wrong width. This font must match the one assumed for TitleBarButtons.
    QFont font(QStringLiteral("Sans"), 8, QFont::Bold);
    return QFontMetrics(font).horizontalAdvance(window->windowTitle());
}

} // namespace

std::vector<TakenPlace> TakenPlaces(const QWidget* window)
{
    std::vector<TakenPlace> taken;
    // Without a visible main window the list is empty, and PlaceFaults then has no overlap to
    // report.
    if (!MainForm || !MainForm->isVisible())
        return taken;
    // Accepts a visible widget that is neither `window` nor one of its ancestors, so a window
    // never counts as being in its own way.
    auto outside = [window](const QWidget* w) { return w && w->isVisible() && w != window && !w->isAncestorOf(window); };
    if (QMenuBar* bar = MainForm->menuBar(); bar && bar->isVisible())
        taken.push_back({ QStringLiteral("the menu bar"), QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()) });
    const std::pair<const char*, QWidget*> tools[] = {
        { "the tool palette", MainForm->ToolWindows.MainMenu },
        { "the overview", MainForm->ToolWindows.FullView },
        { "the pen window", MainForm->ToolWindows.PenManager },
        { "the palette window", MainForm->ToolWindows.Palette },
    };
    // A tool that is not a top-level window is left out, since its geometry would be relative to
    // its parent and not to the screen.
    for (const auto& [name, tool] : tools)
        if (outside(tool) && tool->isWindow())
            taken.push_back({ QLatin1String(name), tool->frameGeometry() });
    if (QMdiArea* area = MainForm->ClientArea) {
        const QRect shown(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
        for (QMdiSubWindow* sub : area->subWindowList())
            if (outside(sub) && !sub->isMinimized()) {
                // Clips the document window to the visible workspace. With the workspace spanning
                // x 200 to 999, a document at 900 that is 300 wide takes only 900 to 999. One
                // scrolled wholly out of view gives an empty rectangle and is dropped.
                const QRect place = QRect(sub->mapToGlobal(QPoint(0, 0)), sub->size()) & shown;
                if (!place.isEmpty())
                    taken.push_back({ QStringLiteral("the design %1").arg(sub->windowTitle()), place });
            }
    }
    return taken;
}

bool RoomFor(QSize size, const std::vector<TakenPlace>& taken, const QRect& area)
{
    // A free place, when there is one, has its left edge at the area's or
    // just right of a taken place (or its right edge at such a line), and
    // the same for its top.
    std::set<int> xs { area.left(), area.right() + 1 - size.width() };
    // QRect::bottom() is top + height - 1, hence the + 1. In an area of rows 0 to 999, a height of
    // 300 gives the candidates 0 and 700.
    std::set<int> ys { area.top(), area.bottom() + 1 - size.height() };
    // Each place adds the positions directly beside, above and below it. Some of these fall
    // outside the area and are rejected by the containment test below.
    for (const TakenPlace& t : taken) {
        xs.insert({ t.place.right() + 1, t.place.left() - size.width() });
        ys.insert({ t.place.bottom() + 1, t.place.top() - size.height() });
    }
    // Tries every pairing of the candidate edges and stops at the first clear one. A size larger
    // than the area fits at no candidate, so the answer is then false.
    for (const int x : xs)
        for (const int y : ys) {
            const QRect place(QPoint(x, y), size);
            if (area.contains(place)
                && std::none_of(taken.begin(), taken.end(), [&](const TakenPlace& t) { return t.place.intersects(place); }))
                return true;
        }
    return false;
}

QStringList PlaceFaults(QWidget* window, const QString& windowKey, const std::vector<TakenPlace>& taken)
{
    QStringList faults;
    if (!window || !window->isVisible() || !window->isWindow())
        return faults;
    const QRect place = window->frameGeometry();
    // Comes before the modal test, so modal dialogs are checked for cut titles too. A title of 90
    // dots needs 90 + 116 = 206 and is reported in a frame 200 wide.
    if (titleWidth(window) + TitleBarButtons > place.width())
        faults << QStringLiteral("%1: title cut: \"%2\" needs %3 of %4")
                      .arg(windowKey, window->windowTitle())
                      .arg(titleWidth(window) + TitleBarButtons)
                      .arg(place.width());
    // A modal dialog stands over the frame while the user answers it; the
    // menu bar stays clear of every other window, room or not.
    const QScreen* screen = window->screen();
    if (window->isModal() || !screen)
        return faults;
    // Decided once for the whole window, with the menu bar among the obstacles. `taken` should
    // come from TakenPlaces for this same window, or the window could be found to cover itself.
    const bool room = RoomFor(place.size(), taken, screen->availableGeometry());
    // With no room anywhere, overlaps are excused except over the menu bar. That exception is
    // recognised by name, so the text must stay identical to the one TakenPlaces stores.
    for (const TakenPlace& t : taken)
        if (t.place.intersects(place) && (room || t.name == QLatin1String("the menu bar")))
            faults << QStringLiteral("%1: over %2 (%3,%4 %5x%6 meets %7,%8 %9x%10)")
                          .arg(windowKey, t.name)
                          .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                          .arg(t.place.x()).arg(t.place.y()).arg(t.place.width()).arg(t.place.height());
    return faults;
}

QStringList LayoutFaults(QWidget* window, const QString& windowKey, const QWidget* frame)
{
    QStringList faults;
    if (!window || !window->isVisible())
        return faults;
    // A title made only of spaces counts as missing. Embedded widgets need no title.
    if (window->isWindow() && window->windowTitle().trimmed().isEmpty())
        faults << QStringLiteral("%1: no title").arg(windowKey);
    placeFaults(window, windowKey, frame, faults);
    // The search is recursive and also returns children that belong to other top-level windows,
    // which is why both loops below compare w->window() with `window`.
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        // A tool window hosted by this one is checked as a window of its own.
        if (w->window() != window || !w->isVisibleTo(window) || insideQtComposite(w, window) || w->width() <= 0)
            continue;
        const QString path = ReachabilityWalker::WidgetPath(w, window);
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            auto* tool = qobject_cast<QToolButton*>(w);
            // A tool button may show just an arrow, which is neither text nor icon. Check boxes
            // and radio buttons are exempt below because their indicator is visible without a
            // caption.
            const bool shows = !button->text().isEmpty() || !button->icon().isNull()
                || (tool && tool->arrowType() != Qt::NoArrow);
            if (!shows && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w))
                faults << QStringLiteral("%1: blank button: %2").arg(windowKey, path);
        }
        captionFaults(w, path, windowKey, faults);
        spellingFaults(w, path, windowKey, faults);
        if (!scrolled(w, window))
            edgeFaults(w, path, windowKey, faults);
    }
    // Siblings: visible controls of one parent that share pixels.
    QList<QWidget*> parents { window };
    // Collects the containers whose children are compared. The insides of Qt's composites are left
    // out because Qt may stack their parts on purpose.
    for (QWidget* w : all)
        if (w->window() == window && w->isVisibleTo(window) && !insideQtComposite(w, window) && !isControl(w))
            parents << w;
    for (QWidget* parent : parents) {
        std::vector<QWidget*> controls;
        // Only direct children are taken, so all the geometries share one coordinate system and
        // can be intersected without mapping.
        for (QObject* child : parent->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow() && w->isVisibleTo(window) && isControl(w))
                controls.push_back(w);
        // Starting j after i reports each pair once and never compares a control with itself.
        // Controls that merely touch pass: one covering x 0 to 49 does not intersect a neighbour
        // starting at 50.
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (controls[i]->geometry().intersects(controls[j]->geometry()))
                    faults << QStringLiteral("%1: overlap: %2 and %3")
                                  .arg(windowKey, ReachabilityWalker::WidgetPath(controls[i], window),
                                      ReachabilityWalker::WidgetPath(controls[j], window));
    }
    return faults;
}

} // namespace lumora::test
