// The reachability walk's engine: it finds the controls of the running
// program (buttons of every visible window, menu bar titles, popup items,
// context menus, ruler presses, shortcut keys), drives each by an input
// event, and tells from a before/after picture of the program's world
// whether the control did something a user can see.
//
// The world is a flat map from keys to text: visible windows and their
// geometry, the state of every visible control, the open designs (pixels,
// layers, history, view), the active tool, menu item states, files under the
// scratch folder, messages and dialogs shown, popups opened, the clipboard.
// A control that changes nothing in it is a silent no-op.
//
// Popups run their own event loops (a menu of a tool button, a modal
// dialog): the steps after one that opens a popup continue from inside it,
// and a popup or dialog nobody waits for is recorded and closed.
//
// LUMORA_WALK_ONLY=<part of a name> walks only the controls whose name holds
// it; LUMORA_WALK_DEBUG=1 prints every changed key of each control.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QWidget;

namespace lumora::test {

using WorldState = std::map<QString, QString>;

// One input gesture of a user.
struct WalkStep {
    enum class Kind {
        Click,  // left click on a widget of a window
        MenuArrow,  // left click on the arrow of a tool button with a menu
        ContextMenu,  // the context-menu request of a widget (right click)
        RightPress,  // a right mouse press on a widget
        MenuTitle,  // a click on a title of a window's menu bar
        SubMenu,  // keyboard to an item with a submenu of the open popup, then Right
        MenuItem,  // keyboard to an item of the open popup, then Return
        Key,  // a key combination pressed on the active design's canvas
    };
    Kind kind = Kind::Click;
    QString window;  // key of the top-level window (mouse steps)
    QString target;  // widget path, or the item's key in its menu
    QKeySequence key;
    QString label;  // how the walk names the control
    // For a key: whether its command is available now (a key whose command
    // is not counts as a disabled control).
    std::function<bool()> enabled;
};

// What a walked control did, the most telling first.
enum class WalkOutcome {
    Disabled,
    FrameClosed,
    Dialog,
    Message,
    Window,
    Popup,
    Design,
    Tool,
    File,
    Clipboard,
    Controls,
    Option,  // a check box or choice whose only sign is its own state
    CurrentChoice,  // a checked choice chosen again
    NoOp,
    Unreachable,  // its window or menu could not be opened again
};
const char* OutcomeName(WalkOutcome outcome);

struct WalkRecord {
    QString pass;
    QString control;
    WalkOutcome outcome = WalkOutcome::NoOp;
    QStringList changed;  // world keys that changed
};

// A window or popup whose controls the walk drives, and how it opens from
// its parent (none for the windows that are open from the start).
struct WalkSurface {
    QString name;
    bool popup = false;
    QString windowKey;  // windows
    int parent = -1;
    WalkStep opener;
    bool hasOpener = false;
    // Other ways it opened, tried when the first no longer does.
    std::vector<std::pair<int, WalkStep>> otherOpeners;
};

// What a walk reached: the menus and tool windows a user could open and
// those that showed. The walks of the passes, run apart, add theirs up.
struct WalkReach {
    std::set<QString> menus;
    std::set<QString> menusShown;
    std::set<QString> menusDisabled;  // submenus whose item was disabled when the walk came to it
    std::set<QString> windows;  // the frame's tool windows
    std::set<QString> windowsShown;

    void Add(const WalkReach& other);
    QStringList UnreachedMenus() const;
    QStringList UnreachedWindows() const;
    // One "kind<TAB>key" line each.
    QStringList Lines() const;
    void AddLine(const QString& line);
};

class ReachabilityWalker : public QObject {
public:
    explicit ReachabilityWalker(QString scratchRoot);
    ~ReachabilityWalker() override;

    // ---- what the test provides ----
    // Brings the world back to two open designs in a live frame, no popup;
    // `keepWindow` names the window the next control lives in (a tool
    // window stays open for it).
    std::function<void(const QString& keepWindow)> Restore;
    // Controls that need the world prepared first (a step to redo, a tool
    // to close), by a part of the control's name; run after Restore, before
    // the picture.
    std::map<QString, std::function<void()>> Prepare;
    // Controls of other windows that belong to a window's walk (the canvas
    // popup of a tool window), by window key.
    std::function<std::vector<WalkStep>(const QString& windowKey)> ExtraControls;
    // What a tool without a window of its own shows on the canvas (its
    // frame), as world keys; added to every picture.
    std::function<void(WorldState&)> CanvasState;
    // Messages and dialogs the test's seams saw, counted.
    std::function<int()> MessageCount;
    std::function<int()> DialogCount;

    // ---- the walk ----
    // A new pass over the program (with another design active): the
    // surfaces are found again; records and menus seen add up.
    void StartPass(const QString& pass);
    QString Pass;
    // Registers a window open from the start.
    void AddWindow(const QString& windowKey);
    // Registers a popup that opens from a window's control only in a state
    // the test's preparation makes (the canvas popup of a tool a key
    // starts): its items are walked like those of a popup found. False
    // when the window is not one of the walk's.
    bool AddPopup(const QString& menuKey, const QString& windowKey, const WalkStep& opener);
    // Walks every surface known and found, then the keys.
    void Walk(const std::vector<WalkStep>& keys);
    const std::vector<WalkRecord>& Records() const { return records_; }
    // The layout faults of each window the walk opened, as it first showed.
    const std::set<QString>& LayoutFaults() const { return layoutFaults_; }
    // Every control walked, judged here or not, as "pass|name".
    const std::set<QString>& AllWalked() const { return walkedAll_; }
    const std::vector<WalkSurface>& Surfaces() const { return surfaces_; }
    // The controls this walk judges, by name; nothing = all. The others are
    // still driven, without a picture of the world, as the controls after
    // them start from what they did: runs with different choices walk the
    // same way and share the judging.
    std::function<bool(const QString& control)> Judges;
    // The menus and windows so far; with the frame open, its own count too.
    WalkReach Reach() const;

    // ---- the world ----
    WorldState Snapshot() const;
    static QStringList Diff(const WorldState& before, const WorldState& after);
    // Keys that change by themselves (timers), left out of every comparison.
    void LearnNoise();

    // ---- names ----
    static QString WindowKey(const QWidget* window);
    static QString WidgetPath(const QWidget* widget, const QWidget* window);
    static QString ActionKey(const QAction* action);
    static QString MenuKey(const QMenu* menu);
    static QWidget* FindWindow(const QString& key);
    static QWidget* FindWidget(QWidget* window, const QString& path);

    // Closes every popup open, the innermost first.
    static void CloseAllPopups();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class StepResult { Done, Disabled, NotFound };

    void walkSurface(int index);
    std::vector<WalkStep> windowControls(QWidget* window, const QString& windowKey);
    std::vector<WalkStep> popupControls(QMenu* menu) const;
    bool ensureWindow(int index, int depth = 0);
    std::vector<WalkStep> popupChain(int index, int* root) const;
    enum class Walked { Now, Before, Hidden };
    Walked walkControl(int surface, const WalkStep& step, const std::vector<WalkStep>& chain);
    void report(WalkRecord record);
    void activateDesignOf(const WalkStep& step);
    bool controlShown(const WalkStep& step) const;
    StepResult runChain(const std::vector<WalkStep>& chain);
    void runFrom(size_t index);
    StepResult perform(const WalkStep& step);
    void settle();
    void discover(int surface, const WalkStep& step, const std::set<QString>& windowsBefore, size_t popupsBefore);
    int surfaceIndex(const QString& name) const;
    bool controlIsCheckedChoice(const WalkStep& step) const;
    bool controlIsOption(const WalkStep& step) const;
    StepResult openPopup(int index, std::vector<WalkStep>* opener, int* root);
    void revealIfHidden(const WalkStep& step, int depth = 0);
    std::set<QString> selfKeys(const WalkStep& step) const;
    WalkOutcome classify(const QStringList& changed) const;
    std::set<QString> visibleWindows() const;

    QString scratchRoot_;
    std::vector<WalkSurface> surfaces_;
    std::vector<WalkRecord> records_;
    std::set<QString> walkedAll_;
    std::set<QString> noise_;
    std::set<QString> walked_;
    std::set<QString> layoutChecked_;
    std::set<QString> layoutFaults_;

    // popups and dialogs seen
    std::vector<QString> popupLog_;
    std::vector<QString> dialogLog_;
    WalkReach reach_;
    std::map<QString, WalkStep> revealers_;  // a control shown by another one, by name

    // the chain in progress
    std::vector<WalkStep> chain_;
    std::function<void()> continuation_;
    bool chainDone_ = true;
    StepResult chainResult_ = StepResult::Done;
    std::vector<WalkStep> enumerated_;
    std::set<QString> actedKeys_;
    std::set<QString> chainMenus_;
    bool actedWasChecked_ = false;
    bool actedIsOption_ = false;
    bool enumerate_ = false;
};

} // namespace lumora::test
