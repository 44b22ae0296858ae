/*
 * Drives the application's own widgets, menus and keys as a user would and records what each
 * control changes. The walk works through a list of surfaces (windows, popups, the keys): for each
 * control it puts the state back, takes a Snapshot, runs a chain of steps, takes a second one and
 * names the outcome from their Diff. Windows and popups that a step opens are appended to the same
 * list, so the walk reaches them later. Popups may run their own event loop, so the rest of a
 * chain waits in continuation_ and is started by the event filter when a menu shows. StartPass
 * comes first, then AddWindow and AddPopup, then Walk; LearnNoise must run before the walk for its
 * keys to be left out.
 */
#include "ReachabilityWalk.h"

#include "LayoutChecks.h"

#include "colour/Palette.h"
#include "colour_controls/DIB256Palette.h"
#include "foundation/StatusBar.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQLayer.h"
#include "imaging/WorkArea.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "tools/MainMenu.h"
#include "vector/VecData.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string_view>
#include <tuple>

namespace lumora::test {

namespace {

// Folds the hash of the bytes into the seed, so calls can be chained over several pieces and their
// order counts. std::hash promises equal results only within one run of the program, so these
// values are for comparing snapshots of one run, not for storing.
size_t hashBytes(const void* data, size_t size, size_t seed = 0)
{
    const size_t h = std::hash<std::string_view>()(std::string_view(static_cast<const char*>(data), size));
    return seed ^ (h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Describes a bitmap as size, depth and pixel hash, so a resize shows even if the hash happened to
// match. A missing or empty bitmap and one whose lines can't be read get fixed words, which differ
// from any real description.
QString hashOfBitmap(TUnionBitmap* image)
{
    if (!image || image->Width <= 0 || image->Height <= 0)
        return QStringLiteral("none");
    // Bits rounded up to whole bytes, so the hash covers the pixels and not what may follow them
    // in the row. A row of 10 pixels at 1 bit gives (10 + 7) / 8 = 2 bytes; 3 pixels at 24 bits
    // give 79 / 8 = 9.
    const size_t rowBytes = (size_t(image->Width) * size_t(image->BitsPerPixel) + 7) / 8;
    size_t h = 0;
    if (!image->BeginLineAccess())
        return QStringLiteral("unreadable");
    // Each row's hash is the seed of the next, so two rows that change places give a different
    // result.
    for (int32_t y = 0; y < image->Height; ++y)
        h = hashBytes(image->ReadLine(y), rowBytes, h);
    image->EndLineAccess();
    return QStringLiteral("%1x%2x%3:%4").arg(image->Width).arg(image->Height).arg(image->BitsPerPixel).arg(h, 0, 16);
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Removes each '&', a doubled one too: "&Open" becomes "Open". Keys and labels made from menu
// texts go through here, so a moved mnemonic does not make a new key.
QString withoutMnemonic(QString text)
{
    text.remove(u'&');
    return text;
}

// A widget's name among its siblings: its object name (a document window by
// its file), else its class; a number when siblings share it.
QString walkBaseName(const QWidget* widget)
{
    if (const auto* sub = qobject_cast<const QMdiSubWindow*>(widget))
        if (const auto* document = qobject_cast<const TMainImageForm*>(sub->widget()))
            return QStringLiteral("doc(%1)").arg(document->FileName);
    if (qobject_cast<const TMainImageForm*>(widget))
        return QStringLiteral("design");  // its object name counts the windows made
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}

// Gives the widget's base name, with a number only when siblings share it: a single QLabel is
// "QLabel", two are "QLabel[0]" and "QLabel[1]". addWidgetsUnder must number in the same way,
// because selfKeys builds its keys from these segments and looks for them among the snapshot's
// keys.
QString walkSegment(const QWidget* widget)
{
    const QString base = walkBaseName(widget);
    const QObject* parent = widget->parent();
    if (!parent)
        return base;
    int index = 0;
    int same = 0;
    for (const QObject* sibling : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(sibling);
        // Child windows are passed over here as in addWidgetsUnder and FindWidget; counting them
        // in one place alone would shift the numbers.
        if (!w || w->isWindow() || walkBaseName(w) != base)
            continue;
        // The count so far is the number of equal siblings before this one, which is its index.
        if (w == widget)
            index = same;
        ++same;
    }
    return same > 1 ? QStringLiteral("%1[%2]").arg(base).arg(index) : base;
}

// A control of the program's own that paints its state (a colour grid, a
// swatch, a picture); the canvas view is compared by its design instead.
bool ownPainted(const QWidget* w)
{
    const char* name = w->metaObject()->className();
    // Goes by the class name: a 'T' followed by a capital letter, or a name starting with "VQ".
    // "TStatusBar" passes, "QLabel" does not.
    const bool own = (name[0] == 'T' && name[1] >= 'A' && name[1] <= 'Z') || (name[0] == 'V' && name[1] == 'Q');
    // The rulers draw the pointer's place, which the frame's timer moves.
    if (!own || qobject_cast<const VQLayerImage*>(w) || qobject_cast<const VQRuler2D*>(w) || w->width() <= 0
        || w->height() <= 0)
        return false;
    // Windows and panels that only hold other controls show no state
    // themselves; a scroll bar of the control's own is part of it.
    for (const QObject* child : w->children())
        if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()
            && !qobject_cast<const QAbstractSlider*>(child))
            return false;
    return true;
}

// A scroll bar of a folder view: its range follows the folders on the disk,
// which other programs (and tests running beside this one) change at any
// time, so it tells nothing about the control just clicked.
bool scrollsTheDisk(const QAbstractSlider* s)
{
    // Qt puts the scroll bars of a scroll area into a container widget, so the view is the bar's
    // grandparent, not its parent.
    const QWidget* container = s->parentWidget();
    const auto* view = qobject_cast<const QAbstractItemView*>(container ? container->parentWidget() : nullptr);
    return view && qobject_cast<const QFileSystemModel*>(view->model());
}

// The control's state as the walk compares it; empty for a widget that
// shows no state of its own.
QString widgetValue(const QWidget* w)
{
    // The prefix makes enabling or disabling a control a change of value by itself. The branches
    // below go from the known Qt kinds to the painted ones, so a control of the program's own that
    // derives from a Qt button is compared as a button and not by its picture.
    QString value = w->isEnabled() ? QString() : QStringLiteral("disabled ");
    // Put together in one string: the picture is taken twice a control.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        const QString text = b->text();
        const QString tip = b->toolTip();
        value.reserve(value.size() + text.size() + tip.size() + 40);
        // walkControl strips the pattern "ck=[01] " to tell a mere change of check mark from other
        // changes; the spelling and the space after the digit have to stay as that expression
        // expects them.
        value += b->isChecked() ? u"ck=1 " : u"ck=0 ";
        value += text;
        value += u" icon=";
        // The cache key changes when the button is given another icon, so a swapped icon shows
        // without drawing it.
        value += QString::number(b->icon().cacheKey());
        value += u" tip=";
        value += tip;
        return value;
    }
    const auto withText = [&value](const QString& text) { return value.isEmpty() ? text : value + text; };
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return withText(l->text());
    if (const auto* e = qobject_cast<const QLineEdit*>(w))
        return withText(e->text());
    if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return withText(s->text());
    if (const auto* c = qobject_cast<const QComboBox*>(w))
        return value + QStringLiteral("%1 %2").arg(c->currentIndex()).arg(c->currentText());
    if (const auto* s = qobject_cast<const QAbstractSlider*>(w)) {
        // A fixed text, so that the value stays the same however the range moves.
        if (scrollsTheDisk(s))
            return value + QStringLiteral("scrolls the disk");
        return value + QStringLiteral("%1 [%2..%3]").arg(s->value()).arg(s->minimum()).arg(s->maximum());
    }
    if (const auto* t = qobject_cast<const QTabBar*>(w))
        return value + QStringLiteral("%1/%2").arg(t->currentIndex()).arg(t->count());
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return value + QStringLiteral("ck=%1 %2").arg(g->isChecked()).arg(g->title());
    if (const auto* v = qobject_cast<const QAbstractItemView*>(w)) {
        const QModelIndex current = v->currentIndex();
        // A folder view's rows come and go as the disk changes and as its
        // model fills; the folder it stands on is its state.
        if (const auto* folders = qobject_cast<const QFileSystemModel*>(v->model()))
            return value + QStringLiteral("at %1").arg(folders->filePath(current));
        // Counts the rows at the top level of the model. A view without a current item gives row
        // and column -1.
        return value + QStringLiteral("rows=%1 at=%2,%3").arg(v->model() ? v->model()->rowCount() : 0)
                           .arg(current.row()).arg(current.column());
    }
    if (ownPainted(w)) {
        // What the program's own controls draw is their state. One image
        // for all while the size allows.
        static QImage picture;
        // The image is made anew only when the size differs, which saves an allocation for
        // neighbours of equal size.
        if (picture.size() != w->size())
            picture = QImage(w->size(), QImage::Format_ARGB32_Premultiplied);
        // The image still holds the control drawn before; without clearing it, places this control
        // leaves unpainted would bring old pixels into the hash.
        picture.fill(Qt::transparent);
        // The flags leave out DrawChildren, so a scroll bar inside the control is not part of this
        // picture and is compared as a widget of its own. render is not const, hence the cast.
        const_cast<QWidget*>(w)->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return value + QStringLiteral("drawn %1")
                           .arg(hashBytes(picture.constBits(), size_t(picture.sizeInBytes())), 0, 16);
    }
    // A container with an object name counts as "shown", so its appearing is noticed. An unnamed
    // one gives an empty value and stays out of the snapshot.
    if (!w->objectName().isEmpty())
        return value.isEmpty() ? QStringLiteral("shown") : value;
    return QString();
}

// The widgets of a window from the top down, each named by its parent's path
// and its own segment as WidgetPath names it: one look at each widget's
// siblings instead of one per widget.
void addWidgetsUnder(QWidget* top, QWidget* parent, const QString& parentKey, WorldState& world)
{
    struct Child {
        QWidget* widget;
        QString base;
        int same;  // siblings of that name, itself too
        int index;
    };
    std::vector<Child> children;
    for (QObject* object : parent->children()) {
        if (!object->isWidgetType())
            continue;
        auto* w = static_cast<QWidget*>(object);
        if (w->isWindow())
            continue;  // its widgets belong to that window
        // The 1 and 0 are placeholders; the numbering below overwrites them for every child.
        children.push_back({ w, walkBaseName(w), 1, 0 });
    }
    // Siblings of one name, in their order, get numbers.
    std::vector<size_t> byName(children.size());
    // byName holds positions in children, so sorting it groups equal names while children itself
    // keeps the sibling order.
    for (size_t i = 0; i < byName.size(); ++i)
        byName[i] = i;
    // The sort has to be stable: equal names must stay in sibling order, or their numbers would
    // differ from those walkSegment gives.
    std::stable_sort(byName.begin(), byName.end(),
        [&](size_t a, size_t b) { return children[a].base < children[b].base; });
    // Each round takes one run of equal names, from up to but not including to. With siblings A,
    // B, A the sorted positions are 0, 2, 1: the first run gives A[0] and A[1], the second holds B
    // alone, which gets no number.
    for (size_t from = 0, to = 0; from < byName.size(); from = to) {
        while (to < byName.size() && children[byName[to]].base == children[byName[from]].base)
            ++to;
        for (size_t i = from; i < to; ++i) {
            children[byName[i]].same = int(to - from);
            children[byName[i]].index = int(i - from);
        }
    }
    for (const Child& child : children) {
        QWidget* w = child.widget;
        QString key = parentKey + child.base;
        if (child.same > 1)
            key += u'[' + QString::number(child.index) + u']';
        // Asks whether the widget would show if top did, so a hidden panel hides its contents too.
        // Hidden widgets with an object name are kept as "hidden"; hidden ones without a name are
        // absent, and their appearing shows as a new key.
        const bool visible = w->isVisibleTo(top);
        if (visible || !w->objectName().isEmpty()) {
            QString value = visible ? widgetValue(w) : QStringLiteral("hidden");
            if (!value.isEmpty())
                world.emplace(key, std::move(value));
        }
        // Goes down even when the widget itself had no value to note, since controls inside a
        // plain container have theirs.
        if (!w->children().isEmpty())
            addWidgetsUnder(top, w, key + u'/', world);
    }
}

// The "w:" prefix and the slash after the window's key are the form selfKeys writes and classify
// looks for; the three must change together.
void addWidgets(QWidget* top, const QString& windowKey, WorldState& world)
{
    addWidgetsUnder(top, top, QStringLiteral("w:%1/").arg(windowKey), world);
}

// The keys carry the file name, so renaming a document makes Diff report its old keys as gone and
// the new ones as added.
void addDocument(TMainImageForm& d, WorldState& world)
{
    const QString key = QStringLiteral("doc:%1:").arg(d.FileName);
    VQLayerImage* view = d.iMainImage;
    // -1 stands for no undo list or no view, so that state differs from an empty history, which
    // gives 0.
    world[key + QStringLiteral("state")] = QStringLiteral("mod=%1 undo=%2/%3 zoom=%4/%5 at=%6,%7 layer=%8")
        .arg(d.Modified)
        .arg(d.Undo ? d.Undo->UndoCount() : -1)
        .arg(d.Undo ? d.Undo->Count() : -1)
        .arg(view ? view->ZoomIn : 0)
        .arg(view ? view->ZoomOut : 0)
        .arg(view ? view->PositionX : 0)
        .arg(view ? view->PositionY : 0)
        .arg(view ? view->CurrentIndex : -1);
    world[key + QStringLiteral("view")] = QStringLiteral("grid=%1 protect=%2 cross=%3 mirror=%4,%5,%6,%7,%8 guides=%9")
        .arg(d.GridState)
        .arg(d.Protect)
        .arg(d.CrossLineMode)
        .arg(d.MirrorAxisMode)
        .arg(d.MirrorAxisX)
        .arg(d.MirrorAxisY)
        .arg(d.MirrorAxisOn)
        .arg(d.MirrorAxisLock)
        .arg(QStringLiteral("%1,%2,%3,%4").arg(d.GuideXCount).arg(d.GuideYCount).arg(d.IndexColor)
                .arg(d.Visible1 && d.Visible1->isChecked()));
    world[key + QStringLiteral("modes")] = QStringLiteral("repeat=%1 unit=%2 mask=%3,%4 vector=%5 canvas=%6")
        .arg(int(d.IsRepeat))
        .arg(d.UnitType)
        .arg(d.MaskArea)
        .arg(d.PenMaskValue)
        .arg(d.VectorMode)
        .arg(rectText(QRect(0, 0, d.CanvasSize.Width, d.CanvasSize.Height)));
    // The key exists only while there is a work area, so making or dropping one shows as a key
    // that comes or goes.
    if (d.WorkArea)
        world[key + QStringLiteral("workarea")] = QStringLiteral("mask=%1 %2 history=%3/%4")
            .arg(bool(d.WorkArea->Mask))
            .arg(rectText(d.WorkArea->Bounds))
            .arg(d.WorkArea->HistoryIndex)
            .arg(d.WorkArea->History.size());
    // Each object is noted by its bounds in list order: a move, a resize, an added or removed
    // object shows here.
    QStringList objects;
    for (const auto& object : d.VectorObjects())
        objects << QStringLiteral("%1,%2-%3,%4")
                       .arg(object->Bounds.left)
                       .arg(object->Bounds.top)
                       .arg(object->Bounds.right)
                       .arg(object->Bounds.bottom);
    world[key + QStringLiteral("vectors")] = objects.join(u' ');
    if (d.Palette) {
        // Zeroed first, so entries the palette does not fill hash the same each time.
        uint32_t quads[256] {};
        d.Palette->GetRGBQuads(quads, 256);
        world[key + QStringLiteral("palette")] =
            QStringLiteral("%1 use=%2").arg(hashBytes(quads, sizeof quads), 0, 16).arg(d.Palette->GetUseColor());
    }
    // Layers hang on the view; without one there are none to note.
    if (!view)
        return;
    // Layers are keyed by position, so swapping two different layers shows as a change of both.
    // Picture and mask are hashed apart.
    for (size_t i = 0; i < view->Layers.size(); ++i) {
        VQLayer& layer = *view->Layers[i];
        world[key + QStringLiteral("layer%1").arg(i)] = QStringLiteral("%1 vis=%2 %3 mask %4")
            .arg(layer.Name)
            .arg(layer.Visible)
            .arg(hashOfBitmap(layer.Image.get()), hashOfBitmap(layer.Mask.get()));
    }
}

void addFrame(TMainForm& frame, WorldState& world)
{
    if (frame.StatusBar) {
        world[QStringLiteral("frame:statusbar")] = frame.StatusBar->isVisible() ? "shown" : "hidden";
        for (size_t i = 0; i < frame.StatusBar->Panels.size(); ++i)
            world[QStringLiteral("frame:status%1").arg(i)] = frame.StatusBar->Panels[i].Text;
    }
    // Listed in creation order, so bringing another window to the front does not change this text;
    // that shows under "frame:active" instead.
    QStringList documents;
    for (QMdiSubWindow* sub : frame.ClientArea->subWindowList(QMdiArea::CreationOrder)) {
        const QString name = sub->widget() ? walkBaseName(sub) : QStringLiteral("empty");
        documents << name;
        world[QStringLiteral("frame:%1").arg(name)] = QStringLiteral("%1 %2%3")
            .arg(rectText(sub->geometry()))
            .arg(sub->isMinimized() ? "min" : sub->isMaximized() ? "max" : "normal")
            .arg(sub->isVisible() ? "" : " hidden");
    }
    world[QStringLiteral("frame:documents")] = documents.join(u' ');
    world[QStringLiteral("frame:active")] = MainImageForm ? MainImageForm->FileName : QStringLiteral("none");
}

void addMenus(QWidget* owner, WorldState& world)
{
    // The search goes through all levels, so it also finds the menus that belong to windows and
    // panels inside the owner.
    for (QMenu* menu : owner->findChildren<QMenu*>()) {
        const QString prefix = QStringLiteral("action:%1/").arg(ReachabilityWalker::MenuKey(menu));
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            // Each document window has its own copy of its menus: all of them count.
            QString& value = world[prefix + ReachabilityWalker::ActionKey(action)];
            const QString text = action->text();
            value.reserve(value.size() + text.size() + 20);
            // The pieces join to "en=1 ck=0 vis=1 Text;". As with the buttons, "ck=" plus a digit
            // and a space must stay as they are for the check mark expression in walkControl. When
            // two menus share a key, their texts follow each other, so a change in either one
            // shows.
            value += action->isEnabled() ? u"en=1 ck=" : u"en=0 ck=";
            value += action->isChecked() ? u"1 vis=" : u"0 vis=";
            value += action->isVisible() ? u"1 " : u"0 ";
            value += text;
            value += u';';
        }
    }
}

// Menus of Qt's own: a dialog's, a sub window's system menu, the menu
// bar's overflow.
bool inDialogOrSystemMenu(const QMenu* menu)
{
    if (const auto* bar = qobject_cast<const QMenuBar*>(menu->parent()); bar && !bar->actions().contains(menu->menuAction()))
        return true;
    // The whole line of parents is searched, so a menu deep inside a dialog or a sub window is
    // left out as well.
    for (const QObject* o = menu->parent(); o; o = o->parent())
        if (qobject_cast<const QDialog*>(o) || qobject_cast<const QMdiSubWindow*>(o)
            || o->objectName().startsWith(QLatin1String("qt_")))
            return true;
    return false;
}

// A submenu whose item is hidden (a feature left out): no user opens it.
bool behindHiddenItem(const QMenu* menu)
{
    // Climbs from submenu to parent menu and stops at the first parent that is no menu. One hidden
    // item on the way is enough to hide what lies below it.
    for (const QMenu* m = menu; m; m = qobject_cast<const QMenu*>(m->parentWidget()))
        if (!m->menuAction()->isVisible())
            return true;
    return false;
}

// True for radio buttons and for checkable buttons in an exclusive group. Clicking the chosen one
// again leaves it chosen, so these are queued last while checked and judged with their whole
// group.
bool exclusiveChoice(const QAbstractButton* button)
{
    return button->isCheckable()
        && (button->autoExclusive() || (button->group() && button->group()->exclusive()));
}

// Null also when the open popup is not a menu, such as the list of a combo box.
QMenu* activePopupMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The first action with the key wins. The key comes from ActionKey, so a step found by its text is
// lost when that text changes.
QAction* findAction(const QList<QAction*>& actions, const QString& key)
{
    for (QAction* action : actions)
        if (!action->isSeparator() && ReachabilityWalker::ActionKey(action) == key)
            return action;
    return nullptr;
}

// How long runChain waits for a chain to finish after its first step returns; a chain still open
// then counts as not found.
constexpr int ChainTimeoutMs = 3000;

// A widget path without the unnamed containers on the way.
QString shortPath(const QString& path)
{
    // For labels alone: the step's target keeps the full path, which FindWidget needs.
    // "QWidget/QFrame[1]/panel/QPushButton[2]" becomes "panel/QPushButton[2]"; the last part stays
    // even when it is a Qt class name.
    QStringList parts = path.split(u'/');
    const QString last = parts.takeLast();
    parts.removeIf([](const QString& part) { return part.startsWith(u'Q') && part.size() > 1 && part[1].isUpper(); });
    parts << last;
    return parts.join(u'/');
}

} // namespace

const char* OutcomeName(WalkOutcome outcome)
{
    switch (outcome) {
    case WalkOutcome::Disabled: return "disabled";
    case WalkOutcome::FrameClosed: return "frame closed";
    case WalkOutcome::Dialog: return "dialog";
    case WalkOutcome::Message: return "message";
    case WalkOutcome::Window: return "window";
    case WalkOutcome::Popup: return "popup";
    case WalkOutcome::Design: return "design";
    case WalkOutcome::Tool: return "tool";
    case WalkOutcome::File: return "file";
    case WalkOutcome::Clipboard: return "clipboard";
    case WalkOutcome::Controls: return "controls";
    case WalkOutcome::CurrentChoice: return "current choice";
    case WalkOutcome::Option: return "option";
    case WalkOutcome::NoOp: return "SILENT NO-OP";
    case WalkOutcome::Unreachable: return "UNREACHABLE";
    }
    // Reached only by a value that is none of the cases above.
    return "?";
}

// A filter on the application sees the events of its widgets before they do, so the walker learns
// of a window or menu no matter which code opened it. The application object must exist before the
// walker is made and must outlive it.
ReachabilityWalker::ReachabilityWalker(QString scratchRoot) : scratchRoot_(std::move(scratchRoot))
{
    qApp->installEventFilter(this);
}

ReachabilityWalker::~ReachabilityWalker()
{
    qApp->removeEventFilter(this);
}

// ---- names -------------------------------------------------------------------------

QString ReachabilityWalker::WindowKey(const QWidget* window)
{
    if (!window->objectName().isEmpty())
        return window->objectName();
    return QString::fromLatin1(window->metaObject()->className());
}

// Joins the segments from just below the window down to the widget. The window itself gives an
// empty path, and FindWidget turns an empty path back into the window.
QString ReachabilityWalker::WidgetPath(const QWidget* widget, const QWidget* window)
{
    QStringList segments;
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
        segments.prepend(walkSegment(w));
    return segments.join(u'/');
}

// Object name first, then the name of the submenu it opens, then its text. A named action keeps
// its key when its text changes with the state.
QString ReachabilityWalker::ActionKey(const QAction* action)
{
    if (!action->objectName().isEmpty())
        return action->objectName();
    if (action->menu() && !action->menu()->objectName().isEmpty())
        return action->menu()->objectName();
    return withoutMnemonic(action->text());
}

// Builds a path through the parent menus up to the window: a menu titled "&File" on the bar of
// MainForm is "MainForm:File", and its submenu "Recent" is "MainForm:File/Recent". UnreachedMenus
// relies on a submenu's key starting with its parent's key and a slash.
QString ReachabilityWalker::MenuKey(const QMenu* menu)
{
    QString own = menu->objectName();
    if (own.isEmpty())
        own = withoutMnemonic(menu->title());
    const QWidget* parent = menu->parentWidget();
    if (own.isEmpty()) {
        // Without name and title, the menu's place among the menus directly under the same parent
        // serves as its name, "menu0" for the first. It holds as long as no menu before it comes
        // or goes.
        int index = 0;
        if (parent)
            for (const QMenu* sibling : parent->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
                if (sibling == menu)
                    break;
                ++index;
            }
        own = QStringLiteral("menu%1").arg(index);
    }
    if (const auto* parentMenu = qobject_cast<const QMenu*>(parent))
        return MenuKey(parentMenu) + u'/' + own;
    if (!parent)
        return own;
    return WindowKey(parent->window()) + u':' + own;
}

// A visible window is preferred; otherwise a hidden one with the key is returned, so callers that
// need it on screen must check isVisible themselves. Windows are looked up by key each time
// because the program may make a window again between two steps.
QWidget* ReachabilityWalker::FindWindow(const QString& key)
{
    QWidget* hidden = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(top) || WindowKey(top) != key)
            continue;
        if (top->isVisible())
            return top;
        hidden = top;
    }
    return hidden;
}

// Follows a path of WidgetPath down from the window, one child per segment. Numbers are worked out
// afresh at each call, so a path holds while the siblings of the same name stay the same. Null
// when a segment has no match.
QWidget* ReachabilityWalker::FindWidget(QWidget* window, const QString& path)
{
    QWidget* current = window;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        QWidget* next = nullptr;
        for (QObject* child : current->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (w && !w->isWindow() && walkSegment(w) == part) {
                next = w;
                break;
            }
        }
        if (!next)
            return nullptr;
        current = next;
    }
    return current;
}

// Closes from the active popup outwards, as closing one may uncover its parent menu. The limit of
// 16 ends the loop when a popup does not go away.
void ReachabilityWalker::CloseAllPopups()
{
    for (int guard = 0; guard < 16; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        popup->close();
    }
}

// ---- the world ------------------------------------------------------------------------

WorldState ReachabilityWalker::Snapshot() const
{
    // Everything is noted as key and text. The prefix of each key decides in classify what kind of
    // outcome a change is, so a new kind of key needs a line in that table too.
    WorldState world;
    std::map<QString, int> seen;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || qobject_cast<QMenu*>(top))
            continue;
        QString key = WindowKey(top);
        // n is the count before this window: the first of a key keeps it plain, the second gets
        // "#1", the third "#2".
        if (const int n = seen[key]++)
            key += QStringLiteral("#%1").arg(n);
        world[QStringLiteral("window:%1").arg(key)] = QStringLiteral("%1 %2%3")
            .arg(rectText(top->geometry()), top->windowTitle(), top->isMinimized() ? " min" : "");
        addWidgets(top, key, world);
        // The main form's menus are added further down, whether it is visible or not. addMenus
        // appends to what is there, so calling it here as well would list them twice.
        if (top != MainForm)
            addMenus(top, world);
    }
    if (!MainForm) {
        world[QStringLiteral("frame:closed")] = QStringLiteral("yes");
    } else {
        addFrame(*MainForm, world);
        addMenus(MainForm, world);
        for (QMdiSubWindow* sub : MainForm->ClientArea->subWindowList())
            if (auto* document = qobject_cast<TMainImageForm*>(sub->widget()))
                addDocument(*document, world);
    }
    if (MainMenuForm) {
        QString flags;
        for (uint8_t f : MainMenuForm->ToolOpenedFlags)
            flags += QString::number(f);
        world[QStringLiteral("tool:active")] = QStringLiteral("%1 flags=%2").arg(MainMenuForm->ActiveToolId).arg(flags);
    }
    if (PaletteForm && PaletteForm->DIB256Palette)
        world[QStringLiteral("tool:palette choice")] = QStringLiteral("%1 cursor=%2")
            .arg(PaletteForm->DIB256Palette->GetChoiceIndex())
            .arg(PaletteForm->DIB256Palette->GetCursorIndex());
    if (PenManagerForm)
        world[QStringLiteral("tool:pen size")] = QString::number(PenManagerForm->GetPenSize());
    // Lets the test add keys of its own before the files are looked at; does nothing when not set.
    if (CanvasState)
        CanvasState(world);

    // Files are keyed by their path below the scratch folder and compared by size and time of
    // change, so a file saved again with equal contents still counts as written.
    QDirIterator files(scratchRoot_, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        world[QStringLiteral("file:%1").arg(info.filePath().mid(scratchRoot_.size()))] =
            QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }

    world[QStringLiteral("messages")] = QString::number(MessageCount ? MessageCount() : 0);
    // A count, not a state: a dialog that was opened and closed between two snapshots still leaves
    // a higher number. The event filter adds to dialogLog_, and nothing here takes from it.
    world[QStringLiteral("dialogs")] =
        QString::number((DialogCount ? DialogCount() : 0) + int(dialogLog_.size()));
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData()) {
        size_t h = 0;
        // Format names go into the hash along with their data, so equal bytes under another format
        // differ. A QString holds two bytes per unit, hence the size times 2.
        for (const QString& format : data->formats()) {
            const QByteArray bytes = data->data(format);
            h = hashBytes(bytes.constData(), size_t(bytes.size()), hashBytes(format.utf16(), size_t(format.size()) * 2, h));
        }
        world[QStringLiteral("clipboard")] = QStringLiteral("%1 %2").arg(data->formats().join(u',')).arg(h, 0, 16);
    }
    return world;
}

// Goes through both maps side by side and needs both in ascending key order. Noted are keys found
// on one side only and keys whose texts differ: {a=1, b=2} against {b=3, c=1} gives a, b, c. The
// result is in key order too.
QStringList ReachabilityWalker::Diff(const WorldState& before, const WorldState& after)
{
    QStringList changed;
    auto a = before.begin();
    auto b = after.begin();
    while (a != before.end() || b != after.end()) {
        if (b == after.end() || (a != before.end() && a->first < b->first)) {
            changed << a->first;
            ++a;
        } else if (a == before.end() || b->first < a->first) {
            changed << b->first;
            ++b;
        } else {
            if (a->second != b->second)
                changed << a->first;
            ++a;
            ++b;
        }
    }
    return changed;
}

// Takes two snapshots with nothing driven in between; keys that differ change by themselves, and
// walkControl leaves them out. It matches whole keys, and a change that happens less often than
// the wait is not learned. Keys are added to those learned before.
void ReachabilityWalker::LearnNoise()
{
    settle();
    const WorldState first = Snapshot();
    QTest::qWait(1100);
    settle();
    for (const QString& key : Diff(first, Snapshot())) {
        std::cout << "[walk] changes by itself, left out: " << key.toStdString() << std::endl;
        noise_.insert(key);
    }
}

// ---- surfaces -------------------------------------------------------------------------

void ReachabilityWalker::StartPass(const QString& pass)
{
    // Forgets the surfaces, the controls walked and the ways to reveal them, so the next pass
    // walks everything again. Records, reach, learned noise and the layout checks carry on across
    // passes.
    Pass = pass;
    surfaces_.clear();
    walked_.clear();
    revealers_.clear();
}

// A window added here has no opener, so ensureWindow cannot open it: it must be visible already or
// be shown by Restore. If it is visible it counts as shown at once, since its Show event may have
// passed before the filter was there.
void ReachabilityWalker::AddWindow(const QString& windowKey)
{
    WalkSurface surface;
    surface.name = QStringLiteral("window:%1").arg(windowKey);
    surface.windowKey = windowKey;
    surfaces_.push_back(surface);
    if (QWidget* window = FindWindow(windowKey); window && window->isVisible())
        reach_.windowsShown.insert(windowKey);
}

// Needs the window to be added first; otherwise it returns false and adds nothing. The name has to
// be the one discover would build, so that the popup is recognised when a step opens it.
bool ReachabilityWalker::AddPopup(const QString& menuKey, const QString& windowKey, const WalkStep& opener)
{
    WalkSurface surface;
    surface.name = QStringLiteral("popup:%1").arg(menuKey);
    surface.popup = true;
    surface.parent = surfaceIndex(QStringLiteral("window:%1").arg(windowKey));
    surface.opener = opener;
    surface.hasOpener = true;
    if (surface.parent < 0)
        return false;
    surfaces_.push_back(surface);
    return true;
}

// -1 when unknown. An index stays valid for the whole pass because surfaces are only appended
// until StartPass clears them.
int ReachabilityWalker::surfaceIndex(const QString& name) const
{
    for (size_t i = 0; i < surfaces_.size(); ++i)
        if (surfaces_[i].name == name)
            return int(i);
    return -1;
}

std::set<QString> ReachabilityWalker::visibleWindows() const
{
    std::set<QString> keys;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !qobject_cast<QMenu*>(top))
            keys.insert(WindowKey(top));
    return keys;
}

// Lists what can be driven in the window now: menu titles, buttons, context menus and ruler
// presses, then the choices already checked, then the test's own extras. Controls hidden at the
// moment are left out; walkSurface asks again after each control. Also notes the window's menus as
// ones the walk should reach.
std::vector<WalkStep> ReachabilityWalker::windowControls(QWidget* window, const QString& windowKey)
{
    std::vector<WalkStep> steps;
    std::vector<WalkStep> chosenLast;
    auto add = [&](WalkStep::Kind kind, QWidget* w, const QString& suffix, bool last = false) {
        WalkStep step;
        step.kind = kind;
        step.window = windowKey;
        // An empty target means the window itself, which perform and controlShown understand.
        step.target = w == window ? QString() : WidgetPath(w, window);
        step.label = windowKey + u':' + (step.target.isEmpty() ? QStringLiteral("(window)") : shortPath(step.target)) + suffix;
        (last ? chosenLast : steps).push_back(step);
    };
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuWidget()) {
        auto* bar = qobject_cast<QMenuBar*>(main->menuWidget());
        for (QAction* title : bar ? bar->actions() : QList<QAction*>()) {
            if (!title->isVisible() || title->isSeparator())
                continue;
            WalkStep step;
            step.kind = WalkStep::Kind::MenuTitle;
            step.window = windowKey;
            step.target = ActionKey(title);
            step.label = windowKey + QStringLiteral(":menu ") + withoutMnemonic(title->text());
            steps.push_back(step);
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // findChildren also returns the buttons of dialogs and tool windows parented to this one;
        // they belong to their own surface.
        if (!button->isVisibleTo(window) || button->window() != window)
            continue;
        // A checked choice goes to the end. With A checked out of A, B, C the order is B, C, A, so
        // by its turn another one may be checked and the click has something to change.
        add(WalkStep::Kind::Click, button, QString(), exclusiveChoice(button) && button->isChecked());
        auto* tool = qobject_cast<QToolButton*>(button);
        // Such a button has two areas that do different things, its face and the arrow beside it,
        // so it gets two steps.
        if (tool && tool->menu() && tool->popupMode() == QToolButton::MenuButtonPopup)
            add(WalkStep::Kind::MenuArrow, button, QStringLiteral(" (arrow)"));
    }
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren does not return the window itself, which may have a context menu of its own.
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if ((w != window && !w->isVisibleTo(window)) || w->window() != window)
            continue;
        const Qt::ContextMenuPolicy policy = w->contextMenuPolicy();
        if (policy == Qt::CustomContextMenu || (policy == Qt::ActionsContextMenu && !w->actions().isEmpty()))
            add(WalkStep::Kind::ContextMenu, w, QStringLiteral(" (right click)"));
        if (qobject_cast<VQRuler2D*>(w))
            add(WalkStep::Kind::RightPress, w, QStringLiteral(" (right press)"));
    }
    steps.insert(steps.end(), chosenLast.begin(), chosenLast.end());
    if (ExtraControls)
        for (const WalkStep& extra : ExtraControls(windowKey))
            steps.push_back(extra);
    for (QMenu* menu : window->findChildren<QMenu*>())
        if (!inDialogOrSystemMenu(menu) && !menu->actions().isEmpty() && !behindHiddenItem(menu))
            reach_.menus.insert(MenuKey(menu));
    return steps;
}

// Reads the items of an open menu. Disabled items are kept, so that they are reported as disabled
// rather than missing. The step's window stays empty: perform looks for the item in whatever menu
// is active.
std::vector<WalkStep> ReachabilityWalker::popupControls(QMenu* menu) const
{
    std::vector<WalkStep> steps;
    std::vector<WalkStep> chosenLast;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        WalkStep step;
        step.kind = action->menu() ? WalkStep::Kind::SubMenu : WalkStep::Kind::MenuItem;
        step.target = ActionKey(action);
        step.label = withoutMnemonic(action->text());
        // An item without text is shown by its key.
        if (step.label.isEmpty())
            step.label = step.target;
        const bool chosen = action->isCheckable() && action->isChecked()
            && (action->actionGroup() && action->actionGroup()->isExclusive());
        (chosen ? chosenLast : steps).push_back(step);
    }
    steps.insert(steps.end(), chosenLast.begin(), chosenLast.end());
    return steps;
}

// Collects the openers from the popup up to the first surface that is no popup, whose index goes
// to root. With surface 0 a window, 3 a menu opened from it and 5 a submenu opened from 3, index 5
// gives the opener of 3, then that of 5, and root 0.
std::vector<WalkStep> ReachabilityWalker::popupChain(int index, int* root) const
{
    std::vector<WalkStep> steps;
    int at = index;
    while (at >= 0 && surfaces_[size_t(at)].popup) {
        steps.insert(steps.begin(), surfaces_[size_t(at)].opener);
        at = surfaces_[size_t(at)].parent;
    }
    *root = at;
    return steps;
}

// Opens the window again the way it was first found, after making sure of the window it was opened
// from. True when it is visible at the end.
bool ReachabilityWalker::ensureWindow(int index, int depth)
{
    const WalkSurface surface = surfaces_[size_t(index)];
    if (surface.windowKey.isEmpty())
        return true;  // the keys: no window of their own
    QWidget* window = FindWindow(surface.windowKey);
    if (window && window->isVisible())
        return true;
    // Without an opener there is no way to show it. The depth ends the recursion if windows were
    // found opening each other.
    if (!surface.hasOpener || depth > 8)
        return false;
    const int parent = surface.parent;
    std::vector<WalkStep> chain;
    int root = parent;
    // The opener may be a menu item; then the menus leading to it come first in the chain, and the
    // window to ensure is the one at their root.
    if (surfaces_[size_t(parent)].popup)
        chain = popupChain(parent, &root);
    if (!ensureWindow(root, depth + 1))
        return false;
    chain.push_back(surface.opener);
    // Only the first step works on a control in a window, so it is the only one another control
    // may have hidden.
    revealIfHidden(chain.front());
    runChain(chain);
    settle();
    CloseAllPopups();
    window = FindWindow(surface.windowKey);
    return window && window->isVisible();
}

// ---- driving --------------------------------------------------------------------------

void ReachabilityWalker::settle()
{
    // Handling one event may post others, hence several rounds. Deferred deletes are sent by hand
    // because processEvents does not deliver them; otherwise closed windows could still turn up in
    // the next snapshot.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Carries out one step by real input events. Done says only that the input was delivered; what
// came of it is left to the snapshots.
ReachabilityWalker::StepResult ReachabilityWalker::perform(const WalkStep& step)
{
    using K = WalkStep::Kind;
    switch (step.kind) {
    case K::Click:
    case K::MenuArrow:
    case K::ContextMenu:
    case K::RightPress: {
        QWidget* window = FindWindow(step.window);
        if (!window || !window->isVisible())
            return StepResult::NotFound;
        QWidget* w = step.target.isEmpty() ? window : FindWidget(window, step.target);
        if (!w || !w->isVisible())
            return StepResult::NotFound;
        if (!w->isEnabled())
            return StepResult::Disabled;
        const QPoint centre = w->rect().center();
        if (step.kind == K::Click) {
            // A check box or choice takes the click on its box.
            const bool box = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
            // A check box 200 wide is clicked at x = 8; one only 10 wide has its centre at 4 and
            // is clicked there, so the point stays inside.
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, box ? QPoint(std::min(8, centre.x()), centre.y()) : centre);
        } else if (step.kind == K::MenuArrow) {
            // Half the arrow's width in from the right edge: a button 60 wide with an arrow of 16
            // is clicked at x = 52. At least 2, so the point lies inside the button when the style
            // reports no arrow width.
            const int arrow = w->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, w);
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() - std::max(2, arrow / 2), centre.y()));
        } else if (step.kind == K::ContextMenu) {
            // A scroll area takes a mouse's menu request on its viewport.
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            QWidget* receiver = area ? area->viewport() : w;
            const QPoint at = receiver->rect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, receiver->mapToGlobal(at));
            // sendEvent returns after the handler, so if that runs a menu in its own event loop,
            // the call stays here until the menu closes and the rest of the chain runs inside it.
            QCoreApplication::sendEvent(receiver, &event);
        } else {
            // A ruler: the horizontal band, clear of the corner.
            const QPoint at(std::max(40, w->width() / 2), 8);
            // Half the width, but not less than 40: a ruler 60 wide is pressed at x = 40, one 400
            // wide at x = 200.
            QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, at);
            QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, at);
        }
        return StepResult::Done;
    }
    case K::MenuTitle: {
        auto* main = qobject_cast<QMainWindow*>(FindWindow(step.window));
        auto* bar = main ? qobject_cast<QMenuBar*>(main->menuWidget()) : nullptr;
        QAction* title = bar ? findAction(bar->actions(), step.target) : nullptr;
        if (!title)
            return StepResult::NotFound;
        if (!title->isEnabled())
            return StepResult::Disabled;
        // Noted before the click, because a menu may rebuild its items as it opens. walkControl
        // does not count changes in these menus as an effect.
        if (title->menu())
            chainMenus_.insert(MenuKey(title->menu()));
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(title).center());
        return StepResult::Done;
    }
    case K::SubMenu:
    case K::MenuItem: {
        // The step before has to have left the right menu open; the item is looked for in the
        // active one alone.
        QMenu* menu = activePopupMenu();
        QAction* action = menu ? findAction(menu->actions(), step.target) : nullptr;
        if (menu)
            chainMenus_.insert(MenuKey(menu));
        if (!action)
            return StepResult::NotFound;
        if (!action->isEnabled()) {
            // Remembered so that UnreachedMenus does not complain about a submenu no user could
            // open now.
            if (action->menu())
                reach_.menusDisabled.insert(MenuKey(action->menu()));
            return StepResult::Disabled;
        }
        // Down through the items, as a user at the keyboard does.
        const int limit = int(menu->actions().size()) * 2 + 2;
        // The limit is more than two rounds through the menu: 5 items allow 12 presses. If the
        // item still isn't active, it can't be reached by the keyboard and counts as not found.
        for (int i = 0; i < limit && menu->activeAction() != action; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        if (menu->activeAction() != action)
            return StepResult::NotFound;
        if (step.kind == K::MenuItem) {
            // Read before the key press, which may toggle the mark. walkControl uses both to tell
            // a choice made again, or a setting switched, from an item that does nothing.
            actedWasChecked_ = action->isCheckable() && action->isChecked();
            actedIsOption_ = action->isCheckable();
            // Its own check mark, and those of its exclusive group, show the choice.
            const QString menuKey = MenuKey(menu);
            actedKeys_.insert(QStringLiteral("action:%1/%2").arg(menuKey, ActionKey(action)));
            // Choosing one item of an exclusive group clears the mark of another, perhaps in a
            // different menu, so the keys of all members are taken along.
            if (QActionGroup* group = action->actionGroup(); group && group->isExclusive())
                for (QAction* member : group->actions())
                    if (QMenu* owner = qobject_cast<QMenu*>(member->parent()))
                        actedKeys_.insert(QStringLiteral("action:%1/%2").arg(MenuKey(owner), ActionKey(member)));
        }
        QTest::keyClick(menu, step.kind == K::SubMenu ? Qt::Key_Right : Qt::Key_Return);
        return StepResult::Done;
    }
    case K::Key: {
        if (!MainForm)
            return StepResult::NotFound;
        // Shortcuts work in the active window, so the main form is brought forward first. The key
        // is sent even when it does not become active in time.
        if (QApplication::activeWindow() != MainForm) {
            MainForm->activateWindow();
            (void)QTest::qWaitForWindowActive(MainForm, 500);
        }
        QWidget* target = MainImageForm ? static_cast<QWidget*>(MainImageForm->iMainImage) : MainForm;
        // Sends the first combination of the sequence; a sequence of several keys is not played to
        // its end.
        const QKeyCombination combination = step.key[0];
        QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
        return StepResult::Done;
    }
    }
    return StepResult::NotFound;
}

// Runs the steps one after the other and returns when the last is done. The chain is kept in
// members because its later steps run from the event filter's timers, not from this call.
ReachabilityWalker::StepResult ReachabilityWalker::runChain(const std::vector<WalkStep>& chain)
{
    chain_ = chain;
    chainDone_ = false;
    chainResult_ = StepResult::Done;
    continuation_ = nullptr;
    // May return with steps still to come, when a popup shows in place, or with the whole chain
    // done, when the popup ran its own event loop. The clock starts after it, so time spent inside
    // such a loop does not count towards the limit.
    runFrom(0);
    QElapsedTimer clock;
    clock.start();
    while (!chainDone_ && clock.elapsed() < ChainTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!chainDone_) {
        // Cleared before the popups are closed; a menu that shows late would otherwise carry on
        // with a chain given up.
        continuation_ = nullptr;
        chainResult_ = StepResult::NotFound;
        chainDone_ = true;
        CloseAllPopups();
    }
    return chainResult_;
}

// Does one step per call and leaves the rest in continuation_. Each way through the loop body
// returns; the line after the loop is for an empty chain, which counts as done.
void ReachabilityWalker::runFrom(size_t index)
{
    for (; index < chain_.size(); ++index) {
        const bool last = index + 1 == chain_.size();
        // In a normal run the last step is the act itself and needs no popup to follow. While
        // enumerating, the last step opens the menu whose items are wanted, so it waits for its
        // popup like the others.
        if (last && !enumerate_) {
            chainResult_ = perform(chain_[index]);
            if (chainResult_ != StepResult::Done)
                CloseAllPopups();
            chainDone_ = true;
            return;
        }
        // The step opens the popup the next one works in: the rest runs once
        // it shows, inside its event loop when it has one.
        continuation_ = [this, index, last] {
            if (!last) {
                runFrom(index + 1);
                return;
            }
            // The items are read while the menu is open, since it may fill them only as it shows;
            // closing comes after.
            if (QMenu* menu = activePopupMenu())
                enumerated_ = popupControls(menu);
            CloseAllPopups();
            chainDone_ = true;
        };
        const StepResult result = perform(chain_[index]);
        if (result != StepResult::Done) {
            continuation_ = nullptr;
            chainResult_ = result;
            CloseAllPopups();
            chainDone_ = true;
            return;
        }
        // Empty here means the popup ran its own loop and the rest has already been done inside
        // perform. Still set means that the popup has shown without blocking, or that none came.
        if (continuation_) {
            // A popup that shows in place runs the rest from the queue.
            QCoreApplication::processEvents();
            // No popup is up, so nothing will call the continuation: the step did not open what
            // the next one needs. If one is up, runChain goes on pumping events until the timer
            // fires.
            if (continuation_ && !QApplication::activePopupWidget()) {
                continuation_ = nullptr;
                chainResult_ = StepResult::NotFound;
                chainDone_ = true;
            }
        }
        return;
    }
    chainDone_ = true;
}

// Watches Show events of top-level windows and returns false on all ways, so the widgets get their
// events as usual. Menus carry a chain on or are noted and closed, modal dialogs are noted and
// rejected, other windows count as reached.
bool ReachabilityWalker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!widget->isWindow())
        return false;
    if (auto* menu = qobject_cast<QMenu*>(widget)) {
        const QString key = MenuKey(menu);
        reach_.menusShown.insert(key);
        // Menus opened on the way to a control are not logged. The log thus holds what a chain's
        // last step opened, which discover and walkControl read from popupsBefore on.
        if (!continuation_)
            popupLog_.push_back(key);
        // Waits for the event loop, because the menu is not on screen yet during its Show event.
        // For a menu run by exec the timer fires inside the menu's own loop, which is what lets
        // the chain go on. The pointer turns null if the menu is deleted first.
        QTimer::singleShot(0, this, [this, menu = QPointer<QMenu>(menu)] {
            if (continuation_) {
                // Taken out before it is called: the call runs the next step, which stores a
                // continuation of its own that must not be wiped afterwards.
                auto next = std::exchange(continuation_, nullptr);
                next();
            } else if (menu && menu->isVisible()) {
                menu->close();  // nobody waits for it: noted and closed
            }
        });
        return false;
    }
    if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isModal()) {
        dialogLog_.push_back(WindowKey(dialog));
        // Rejecting from a timer lets the dialog's own loop start and then end, so the step that
        // opened it can return. With the dialog as context the timer dies with it.
        QTimer::singleShot(0, dialog, [dialog = QPointer<QDialog>(dialog)] {
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        return false;
    }
    reach_.windowsShown.insert(WindowKey(widget));
    return false;
}

// ---- the walk -------------------------------------------------------------------------

std::set<QString> ReachabilityWalker::selfKeys(const WalkStep& step) const
{
    // The keys under which a click shows on the control itself. They are gathered before the
    // click, which may remove the button. For radio buttons A and B, clicking B changes the marks
    // of both, so both keys are in the set and neither counts as an effect by its mark alone.
    std::set<QString> keys;
    if (step.kind != WalkStep::Kind::Click)
        return keys;
    QWidget* window = FindWindow(step.window);
    auto* button = window ? qobject_cast<QAbstractButton*>(FindWidget(window, step.target)) : nullptr;
    if (!button)
        return keys;
    keys.insert(QStringLiteral("w:%1/%2").arg(step.window, step.target));
    if (!exclusiveChoice(button))
        return keys;
    // The choices of its group show the choice as well.
    QList<QAbstractButton*> group;
    // A button group knows its members. Without one, Qt makes auto-exclusive buttons under the
    // same parent exclude each other, so the direct siblings are gathered.
    if (button->group())
        group = button->group()->buttons();
    else if (button->parentWidget())
        for (QAbstractButton* sibling : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (sibling->autoExclusive() && sibling->isCheckable())
                group << sibling;
    for (QAbstractButton* member : group)
        keys.insert(QStringLiteral("w:%1/%2").arg(step.window, WidgetPath(member, window)));
    return keys;
}

bool ReachabilityWalker::controlIsCheckedChoice(const WalkStep& step) const
{
    if (step.kind != WalkStep::Kind::Click)
        return false;
    // Holds for any checkable button that is down, in a group or not. It has to be asked before
    // the click.
    QWidget* window = FindWindow(step.window);
    auto* button = window ? qobject_cast<QAbstractButton*>(FindWidget(window, step.target)) : nullptr;
    return button && button->isCheckable() && button->isChecked();
}

// A check box, a choice of a group: a setting whose sign may be only its own
// state. A tool button that stays down and does nothing else is not one.
bool ReachabilityWalker::controlIsOption(const WalkStep& step) const
{
    if (step.kind != WalkStep::Kind::Click)
        return false;
    QWidget* window = FindWindow(step.window);
    auto* button = window ? qobject_cast<QAbstractButton*>(FindWidget(window, step.target)) : nullptr;
    return button && (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button) || exclusiveChoice(button));
}

bool ReachabilityWalker::controlShown(const WalkStep& step) const
{
    // Keys need no widget, and a missing menu title is found out by perform.
    if (step.kind == WalkStep::Kind::Key || step.kind == WalkStep::Kind::MenuTitle)
        return true;
    QWidget* window = FindWindow(step.window);
    if (!window || !window->isVisible())
        return false;
    QWidget* w = step.target.isEmpty() ? window : FindWidget(window, step.target);
    if (!w || !w->isVisible())
        return false;
    // A widget offers its menu while it asks for one (a canvas from the
    // first tool closed on it).
    return step.kind != WalkStep::Kind::ContextMenu || w->contextMenuPolicy() == Qt::CustomContextMenu
        || w->contextMenuPolicy() == Qt::ActionsContextMenu;
}

WalkOutcome ReachabilityWalker::classify(const QStringList& changed) const
{
    // The order is the rank: the first prefix that matches any key wins, whatever else changed.
    // Changes in "action:", "doc:" and "window:" keys together give Window. "frame:closed" has to
    // stand before "frame:", which would match it too.
    static const std::pair<const char*, WalkOutcome> order[] = {
        { "frame:closed", WalkOutcome::FrameClosed },
        { "dialogs", WalkOutcome::Dialog },
        { "messages", WalkOutcome::Message },
        { "window:", WalkOutcome::Window },
        { "popup-shown:", WalkOutcome::Popup },
        { "doc:", WalkOutcome::Design },
        { "frame:", WalkOutcome::Design },
        { "tool:", WalkOutcome::Tool },
        { "file:", WalkOutcome::File },
        { "clipboard", WalkOutcome::Clipboard },
        { "w:", WalkOutcome::Controls },
        { "action:", WalkOutcome::Controls },
    };
    for (const auto& [prefix, outcome] : order)
        for (const QString& key : changed)
            if (key.startsWith(QLatin1String(prefix)))
                return outcome;
    return WalkOutcome::NoOp;
}

// Appends windows and popups that the step brought up, with the step as their way back. Appending
// is enough to have them walked, since Walk goes on to the end of the list. It must run while the
// new windows are still open.
void ReachabilityWalker::discover(int surface, const WalkStep& step, const std::set<QString>& windowsBefore,
    size_t popupsBefore)
{
    for (const QString& key : visibleWindows()) {
        if (windowsBefore.count(key) || surfaceIndex(QStringLiteral("window:%1").arg(key)) >= 0)
            continue;
        WalkSurface found;
        found.name = QStringLiteral("window:%1").arg(key);
        found.windowKey = key;
        found.parent = surface;
        found.opener = step;
        found.hasOpener = true;
        surfaces_.push_back(found);
    }
    for (size_t i = popupsBefore; i < popupLog_.size(); ++i) {
        const QString name = QStringLiteral("popup:%1").arg(popupLog_[i]);
        if (const int known = surfaceIndex(name); known >= 0) {
            // Another way into a known popup is kept for openPopup to fall back on. A popup that
            // opened itself again is not: as its own parent it would send popupChain round for
            // ever.
            if (known != surface)
                surfaces_[size_t(known)].otherOpeners.emplace_back(surface, step);
            continue;
        }
        WalkSurface found;
        found.name = name;
        found.popup = true;
        found.parent = surface;
        found.opener = step;
        found.hasOpener = true;
        surfaces_.push_back(found);
    }
}

// Brings the document window that holds the control to the front before the first snapshot, so
// that the change of active window is not taken for the control's effect. Does nothing for
// controls outside a sub window.
void ReachabilityWalker::activateDesignOf(const WalkStep& step)
{
    if (step.kind != WalkStep::Kind::Click || step.window != QLatin1String("MainForm") || !MainForm)
        return;
    QWidget* w = FindWidget(MainForm, step.target);
    for (QWidget* p = w; p; p = p->parentWidget()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(p);
        if (!sub)
            continue;
        if (MainForm->ClientArea->activeSubWindow() != sub) {
            // A click into a design window makes it the active one first.
            QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, QPoint(sub->width() / 2, 2));
            settle();
            // The click on the frame may not have activated it; then it is set directly.
            if (MainForm->ClientArea->activeSubWindow() != sub)
                MainForm->ClientArea->setActiveSubWindow(sub);
            settle();
        }
        return;
    }
}

// Drives one control and records the outcome. Before means it was done already or is filtered out,
// Hidden that it isn't on screen and may be tried again, Now that its turn was used. Restore, the
// window, the preparation and the active design all come before the first snapshot, so their
// changes are not blamed on the control.
ReachabilityWalker::Walked ReachabilityWalker::walkControl(int surface, const WalkStep& step,
    const std::vector<WalkStep>& chain)
{
    const WalkSurface here = surfaces_[size_t(surface)];
    // mid(6) cuts off "popup:", so an item Open in the surface "popup:MainForm:File" is called
    // "MainForm:File > Open".
    const QString name = here.popup ? here.name.mid(6) + QStringLiteral(" > ") + step.label : step.label;
    if (walked_.count(name))
        return Walked::Before;
    static const QString only = qEnvironmentVariable("LUMORA_WALK_ONLY");
    if (!only.isEmpty() && !name.contains(only))
        return Walked::Before;

    int root = surface;
    if (here.popup)
        popupChain(surface, &root);
    const QString keep = surfaces_[size_t(root)].windowKey;
    if (Restore)
        Restore(keep);
    WalkRecord record;
    record.control = name;
    if (!ensureWindow(root)) {
        // Marked as walked, so a window that does not open is reported once for this control.
        walked_.insert(name);
        record.outcome = WalkOutcome::Unreachable;
        record.changed << QStringLiteral("its window %1 does not open").arg(keep);
        report(record);
        return Walked::Now;
    }
    auto prepare = [&] {
        for (const auto& [part, prepareStep] : Prepare)
            if (name.contains(part)) {
                prepareStep();
                settle();
            }
    };
    bool prepared = false;
    if (!here.popup && !controlShown(step)) {
        // Another control hid it: the one that showed it shows it again, or
        // the test's preparation does.
        revealIfHidden(step);
        if (!controlShown(step)) {
            prepare();
            prepared = true;
        }
        // Returned before the name is marked as walked, which is what lets walkSurface try the
        // control again at the end.
        if (!controlShown(step))
            return Walked::Hidden;
    }
    walked_.insert(name);
    if (!prepared)
        prepare();
    activateDesignOf(step);
    if (step.enabled && !step.enabled()) {
        record.outcome = WalkOutcome::Disabled;
        report(record);
        return Walked::Now;
    }
    // Controls that are not judged are still driven, so that the windows and popups behind them
    // are found, but no snapshots are taken and nothing is recorded.
    const bool judged = !Judges || Judges(name);
    bool wasChosen = controlIsCheckedChoice(step);
    bool option = controlIsOption(step);
    std::set<QString> self = selfKeys(step);
    const WorldState before = judged ? Snapshot() : WorldState();
    const std::set<QString> windowsBefore = visibleWindows();
    const size_t popupsBefore = popupLog_.size();
    // perform fills these during the chain; what the last control left must be gone first.
    actedKeys_.clear();
    chainMenus_.clear();
    actedWasChecked_ = false;
    actedIsOption_ = false;

    const StepResult result = runChain(chain);
    settle();
    discover(surface, chain.back(), windowsBefore, popupsBefore);
    CloseAllPopups();
    settle();
    if (!judged)
        return Walked::Now;
    WorldState after = Snapshot();
    // Snapshot leaves menus out, and these are closed by now. Putting them into the second state
    // alone makes Diff report them as new.
    for (size_t i = popupsBefore; i < popupLog_.size(); ++i)
        after[QStringLiteral("popup-shown:%1").arg(popupLog_[i])] = QStringLiteral("shown");
    self.insert(actedKeys_.begin(), actedKeys_.end());
    wasChosen = wasChosen || actedWasChecked_;
    option = option || actedIsOption_;

    if (result == StepResult::Disabled) {
        record.outcome = WalkOutcome::Disabled;
    } else if (result == StepResult::NotFound) {
        record.outcome = WalkOutcome::Unreachable;
        record.changed << QStringLiteral("not found when its menu or window was open");
    } else {
        QStringList changed = Diff(before, after);
        changed.removeIf([&](const QString& key) { return noise_.count(key) > 0; });
        // changed is what the record shows; effects loses the control's own marks and the menus
        // passed through, and decides the outcome. The gap between the two tells a setting from a
        // control that does nothing.
        QStringList effects = changed;
        // The menus the walk opened on the way rebuild their items as they show.
        static const QRegularExpression checkMark(QStringLiteral("ck=[01] "));
        effects.removeIf([&](const QString& key) {
            if (self.count(key)) {
                // Its check mark is its own; a changed face or hint is not.
                const auto a = before.find(key);
                const auto b = after.find(key);
                // "ck=0 Grid icon=5 tip=" against "ck=1 Grid icon=5 tip=" is equal without the
                // mark and is dropped; a text that became "Grid on" stays as an effect. A key
                // present on one side only is dropped as well.
                return a == before.end() || b == after.end()
                    || QString(a->second).remove(checkMark) == QString(b->second).remove(checkMark);
            }
            for (const QString& menu : chainMenus_)
                if (key.startsWith(QStringLiteral("action:%1/").arg(menu)))
                    return true;
            return false;
        });
        record.changed = changed;
        if (step.kind == WalkStep::Kind::ContextMenu || step.kind == WalkStep::Kind::RightPress) {
            // A right click is there for its menu.
            effects.removeIf([](const QString& key) {
                return !key.startsWith(QLatin1String("popup-shown:")) && !key.startsWith(QLatin1String("window:"))
                    && key != QLatin1String("dialogs") && key != QLatin1String("messages");
            });
        }
        // With no effect left: a checked radio button clicked again changes nothing and is the
        // current choice; a check box that only toggles itself is an option; a tool button that
        // only stays down is a silent no-op, as is a plain button that changes nothing.
        if (!effects.isEmpty())
            record.outcome = classify(effects);
        else if (wasChosen && (option || changed.isEmpty()))
            record.outcome = WalkOutcome::CurrentChoice;
        else if (!changed.isEmpty() && option)
            record.outcome = WalkOutcome::Option;
        else
            record.outcome = WalkOutcome::NoOp;
    }
    report(record);
    return Walked::Now;
}

void ReachabilityWalker::report(WalkRecord record)
{
    // Noted for every control that comes here, before those not judged are turned away.
    walkedAll_.insert(Pass + u'|' + record.control);
    if (Judges && !Judges(record.control))
        return;
    record.pass = Pass;
    if (qEnvironmentVariableIsSet("LUMORA_WALK_DEBUG"))
        for (const QString& key : record.changed)
            std::cout << "[walk]   changed " << key.toStdString() << std::endl;
    std::cout << "[walk] " << Pass.toStdString() << " | " << OutcomeName(record.outcome) << ": "
              << record.control.toStdString();
    // Prints up to three keys: with four changes the line shows three and ", ...". The record
    // keeps them all.
    if (!record.changed.isEmpty())
        std::cout << "  (" << record.changed.mid(0, 3).join(QStringLiteral(", ")).toStdString()
                  << (record.changed.size() > 3 ? ", ..." : "") << ")";
    std::cout << std::endl;
    records_.push_back(record);
}

// Works again the control that once made this one appear, first revealing that one if it is hidden
// too, up to four deep. It returns nothing, so callers check controlShown afterwards. Does nothing
// when the control is shown or no revealer is known.
void ReachabilityWalker::revealIfHidden(const WalkStep& step, int depth)
{
    if (depth > 3 || controlShown(step))
        return;
    const auto revealer = revealers_.find(step.label);
    if (qEnvironmentVariableIsSet("LUMORA_WALK_DEBUG"))
        std::cout << "[walk]   reveal " << step.label.toStdString() << " by "
                  << (revealer == revealers_.end() ? "none" : revealer->second.label.toStdString()) << std::endl;
    if (revealer == revealers_.end())
        return;
    const WalkStep show = revealer->second;
    revealIfHidden(show, depth + 1);
    runChain({ show });
    settle();
    CloseAllPopups();
}

// Opens a popup surface through one of the ways it opened before; the
// steps from its window are left in opener.
ReachabilityWalker::StepResult ReachabilityWalker::openPopup(int index, std::vector<WalkStep>* opener, int* root)
{
    // Each opener gets two tries, an even and an odd attempt; then the next of otherOpeners takes
    // its place. With two other openers that makes at most six tries. The chain is built anew each
    // time, because a new opener may start from another window.
    for (int attempt = 0;; ++attempt) {
        *opener = popupChain(index, root);
        // The second try starts from the window as it first opens (a tool's
        // window made again).
        if (Restore)
            Restore(attempt % 2 == 0 ? surfaces_[size_t(*root)].windowKey : QString());
        if (ensureWindow(*root)) {
            for (const auto& [part, prepare] : Prepare)
                if (surfaces_[size_t(index)].name.contains(part)) {
                    prepare();
                    settle();
                }
            if (!opener->empty())
                revealIfHidden(opener->front());
            if (qEnvironmentVariableIsSet("LUMORA_WALK_DEBUG"))
                std::cout << "[walk]   opening " << surfaces_[size_t(index)].name.toStdString() << " by "
                          << opener->front().label.toStdString() << " shown " << controlShown(opener->front())
                          << std::endl;
            // Set for this one chain only, so that its last step opens the menu and reads its
            // items instead of acting.
            enumerate_ = true;
            enumerated_.clear();
            const StepResult result = runChain(*opener);
            enumerate_ = false;
            settle();
            // A menu that opened without any item to walk counts as a failed try.
            if (result == StepResult::Done && !enumerated_.empty())
                return result;
            // A disabled item on the way ends the search at once; further openers are not tried.
            if (result == StepResult::Disabled)
                return result;
        }
        if (attempt % 2 == 0)
            continue;
        WalkSurface& surface = surfaces_[size_t(index)];
        if (surface.otherOpeners.empty())
            return StepResult::NotFound;
        // Parent and opener belong together: the step works only from the surface it was found on.
        std::tie(surface.parent, surface.opener) = surface.otherOpeners.front();
        surface.otherOpeners.erase(surface.otherOpeners.begin());
    }
}

// Walks one window or popup. A popup is opened once to list its items and then again for each of
// them; a window's controls are queued and the queue grows as they show others.
void ReachabilityWalker::walkSurface(int index)
{
    if (surfaces_[size_t(index)].popup) {
        int root = -1;
        std::vector<WalkStep> opener;
        const StepResult opened = openPopup(index, &opener, &root);
        if (opened != StepResult::Done) {
            // Its item is disabled now (this pass's design), or nothing opens it any more.
            WalkRecord record;
            record.control = surfaces_[size_t(index)].name;
            record.outcome = opened == StepResult::Disabled ? WalkOutcome::Disabled : WalkOutcome::Unreachable;
            if (opened != StepResult::Disabled)
                record.changed << QStringLiteral("no way to open it works again");
            report(record);
            return;
        }
        const std::vector<WalkStep> controls = enumerated_;
        for (const WalkStep& step : controls) {
            // Every item starts from the window again, as acting on the one before closed the
            // menu: the opener File followed by the step Open makes the chain File, Open.
            std::vector<WalkStep> chain = opener;
            chain.push_back(step);
            walkControl(index, step, chain);
        }
        return;
    }
    // A window: its controls, and those each one shows, until none is new.
    const QString key = surfaces_[size_t(index)].windowKey;
    // The keys have no window; Walk drives them itself.
    if (key.isEmpty())
        return;
    std::vector<WalkStep> queue;
    std::set<QString> queued;
    // Queues the controls visible now that are new by label. The revealer is the control just
    // worked, or null at the start; emplace keeps the first one known for a label.
    auto enqueueVisible = [&](const WalkStep* revealer) {
        QWidget* window = FindWindow(key);
        if (!window || !window->isVisible())
            return;
        for (const WalkStep& step : windowControls(window, key)) {
            if (!queued.insert(step.label).second)
                continue;
            queue.push_back(step);
            if (revealer)
                revealers_.emplace(step.label, *revealer);
        }
    };
    if (Restore)
        Restore(key);
    if (!ensureWindow(index))
        return;
    // Checked once per window key, across passes too, since StartPass does not clear the set.
    if (layoutChecked_.insert(key).second)
        for (const QString& fault : lumora::test::LayoutFaults(FindWindow(key), key, MainForm))
            layoutFaults_.insert(fault);
    enqueueVisible(nullptr);
    std::vector<WalkStep> hidden;
    // Counts by index because the queue grows inside the loop.
    for (size_t i = 0; i < queue.size(); ++i) {
        // A copy, not a reference: enqueueVisible appends to the queue, which may move its
        // elements while it still uses this step as the revealer.
        const WalkStep step = queue[i];
        std::set<QString> shownBefore;
        // Taken before the click, so that what is shown only afterwards can be put down to this
        // control.
        for (const WalkStep& other : queue)
            if (controlShown(other))
                shownBefore.insert(other.label);
        const Walked walked = walkControl(index, step, { step });
        if (walked == Walked::Hidden) {
            hidden.push_back(step);
            continue;
        }
        if (walked != Walked::Now)
            continue;
        // What this control showed, it can show again.
        for (const WalkStep& other : queue)
            if (other.label != step.label && !shownBefore.count(other.label) && controlShown(other))
                revealers_.emplace(other.label, step);
        enqueueVisible(&step);
    }
    // Walk again what was hidden when its turn came; what no control shows
    // again is reported.
    for (const WalkStep& step : hidden)
        if (walkControl(index, step, { step }) == Walked::Hidden) {
            // walkControl makes no record when it returns Hidden, so the final failure is recorded
            // here.
            WalkRecord record;
            record.control = step.label;
            record.outcome = WalkOutcome::Unreachable;
            record.changed << QStringLiteral("shown once, then hidden by a control, and no control shows it again");
            report(record);
        }
}

void ReachabilityWalker::Walk(const std::vector<WalkStep>& keys)
{
    // The size is read again in each round: surfaces that discover appends during the walk get
    // their turn in this same loop.
    for (size_t i = 0; i < surfaces_.size(); ++i)
        walkSurface(int(i));
    // Added after the loop and with an empty window key, which ensureWindow takes as ready at
    // once. It serves as the parent of whatever the keys open; those surfaces land behind it and
    // are walked last.
    WalkSurface keySurface;
    keySurface.name = QStringLiteral("keys");
    surfaces_.push_back(keySurface);
    const size_t keyIndex = surfaces_.size() - 1;
    for (const WalkStep& key : keys)
        walkControl(int(keyIndex), key, { key });
    // Windows and popups the keys opened.
    for (size_t i = keyIndex + 1; i < surfaces_.size(); ++i)
        walkSurface(int(i));
}

// Returns a copy with the menus and windows that hang on the main form now added to those noted on
// the way, so menus no step came near are counted as well. Once the main form is closed only the
// noted ones remain.
WalkReach ReachabilityWalker::Reach() const
{
    WalkReach reach = reach_;
    if (!MainForm)
        return reach;
    for (QMenu* menu : MainForm->findChildren<QMenu*>())
        if (!inDialogOrSystemMenu(menu) && !menu->actions().isEmpty() && !behindHiddenItem(menu))
            reach.menus.insert(MenuKey(menu));
    for (QWidget* w : MainForm->findChildren<QWidget*>())
        if (w->isWindow() && !qobject_cast<QDialog*>(w) && !qobject_cast<QMenu*>(w))
            reach.windows.insert(WindowKey(w));
    return reach;
}

// ---- what the walk reached ----------------------------------------------------------

namespace {

// Pairs each set with the word that marks it in a line. Add, Lines and AddLine all go through this
// table, so a set added here is merged, written and read without further change. Lines and AddLine
// depend on the same words.
const std::pair<const char*, std::set<QString> WalkReach::*> reachSets[] = {
    { "menu", &WalkReach::menus },
    { "menu-shown", &WalkReach::menusShown },
    { "menu-disabled", &WalkReach::menusDisabled },
    { "window", &WalkReach::windows },
    { "window-shown", &WalkReach::windowsShown },
};

} // namespace

void WalkReach::Add(const WalkReach& other)
{
    for (const auto& [kind, set] : reachSets)
        (this->*set).insert((other.*set).begin(), (other.*set).end());
}

// Menus that exist but never showed, without those behind a disabled item. A disabled
// "MainForm:Edit/Arrange" also excuses "MainForm:Edit/Arrange/Front"; the slash in the comparison
// keeps it from excusing "MainForm:Edit/Arranged".
QStringList WalkReach::UnreachedMenus() const
{
    QStringList unreached;
    for (const QString& key : menus) {
        if (menusShown.count(key))
            continue;
        // A submenu whose item was disabled when the walk came to it.
        const bool disabled = std::any_of(menusDisabled.begin(), menusDisabled.end(), [&](const QString& menu) {
            return key == menu || key.startsWith(menu + u'/');
        });
        if (!disabled)
            unreached << key;
    }
    return unreached;
}

QStringList WalkReach::UnreachedWindows() const
{
    QStringList unreached;
    for (const QString& key : windows)
        if (!windowsShown.count(key))
            unreached << key;
    return unreached;
}

// One line per entry, the kind and the key with a tab between, such as "menu", tab,
// "MainForm:File". AddLine reads them back, so the reach of several runs can be put together as
// text.
QStringList WalkReach::Lines() const
{
    QStringList lines;
    for (const auto& [kind, set] : reachSets)
        for (const QString& key : this->*set)
            lines << QLatin1String(kind) + u'\t' + key;
    return lines;
}

void WalkReach::AddLine(const QString& line)
{
    // The first tab ends the kind; the key may hold others. A line without a tab or with an
    // unknown kind adds nothing. The kind must match in full, so "menu-shown" is not taken for
    // "menu".
    const qsizetype tab = line.indexOf(u'\t');
    for (const auto& [kind, set] : reachSets)
        if (tab > 0 && QStringView(line).left(tab) == QLatin1String(kind))
            (this->*set).insert(line.mid(tab + 1));
}

} // namespace lumora::test
