// Every command that can be bound to a key combination, as a named action
// (category and caption; only the pair identifies a command), with the
// shortcut sets (".hkf") and the per-language display texts (".hdw").
//
// Invariant: of the actions that carry one combination, only the first in
// list order holds it as its Qt shortcut, so a key press runs exactly that
// one; the bindings are recomputed whenever a shortcut changes.
#pragma once

#include "foundation/StringTable.h"
#include "tools/ShortcutKeys.h"

#include <QAction>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TLumActionManager;

class TLumAction : public QAction {
    Q_OBJECT
public:
    TLumAction(TLumActionManager* manager, const QString& category, const QString& caption, QObject* owner);

    TShortCut ShortCut() const { return shortCut_; }
    // Changes go straight into the set in force; a file sees them on save.
    void SetShortCut(TShortCut value);

    const QString Category;
    const QString Caption;
    QString Hint;  // the command's display text

    // A command the program cannot run yet keeps its key but takes no press.
    bool IsAvailable() const { return available_; }
    void SetAvailable(bool available);

private:
    TLumActionManager* manager_;
    TShortCut shortCut_ = 0;
    bool available_ = true;
};

// A combination the shortcut editor refuses (only ShortCut is used), or a
// fixed key description of the display file (Category "DisplayOnly", Hint
// the description, Caption the key text).
struct TShortcutEntry {
    QString Category;
    QString Caption;
    QString Hint;
    TShortCut ShortCut = 0;
};

class TLumActionManager {
public:
    static constexpr int ActionCount = 140;
    static constexpr int CategoryCount = 17;

    // owner: the main window; the actions join its key handling. Without one
    // (a test of the command set alone) no key reaches them.
    explicit TLumActionManager(QWidget* owner);
    ~TLumActionManager();
    TLumActionManager(const TLumActionManager&) = delete;
    TLumActionManager& operator=(const TLumActionManager&) = delete;

    void BuildActions();
    TLumAction* AddAction(const QString& category, const QString& caption);
    void ClearActions();

    // Loads the shortcuts and display texts; shows the "HotKey" error text
    // and returns false, changing nothing, when a file is missing or cannot
    // be read.
    bool LoadShortcutFiles(const QString& keyFile, const QString& displayFile);
    // Writes every action's shortcut into the key file, keeping its other
    // sections; false when the file cannot be written.
    bool SaveShortcutFile(const QString& keyFile);

    // At start-up: the set last chosen ("status.ini" [HotKey] File) or else
    // the shipped "Dezudez" set, with the display texts of the configured
    // language (English when that language has none); then the set is
    // enabled. False, silently, when no set is found.
    bool LoadStartupSet();
    // The key file of a set: the user's own folder first, then the shipped one.
    static QString KeyFilePath(const QString& setName);
    // The display file of a language, falling back to English.
    static QString DisplayFilePath(const QString& language);
    // UserDezudezFolder + "/HotKey" and BinDezudezFolder + "/HotKey".
    static QString UserShortcutFolder();
    static QString ShippedShortcutFolder();

    void SetEnabled(bool flag);
    void SetActive(bool flag);
    bool IsEnabled() const { return Enabled != 0; }
    bool IsActive() const { return Active != 0; }
    // While a field has the keyboard only the window keys of "System" (close,
    // next window, exit) stay live: no field types them.
    void SetFieldFocused(bool focused);
    // Whether an action takes key presses now: the set is active (or only a
    // field holds it off and the action is a window key) and the command
    // available.
    bool TakesKeys(const TLumAction& action) const
    {
        const bool windowKey = FieldFocused != 0 && Enabled == 1 && action.Category == QLatin1String("System");
        return (Active != 0 || windowKey) && action.IsAvailable();
    }

    void GetCategoryActions(const QString& category, std::vector<TLumAction*>* list) const;
    TLumAction* FindAction(const QString& category, const QString& caption, bool onlyWithShortcut) const;
    TLumAction* FindByShortcut(int value) const;
    bool IsExcludedShortcut(int value) const;
    // Display text, then " (" + key text + ")" when the command has a key.
    QString ShortcutHint(const QString& category, const QString& caption) const;

    void ActionExecute(TLumAction* action);
    // Gives the shortcut of each combination to its first action only, then
    // tells OnShortcutsChanged.
    void RebindShortcuts();
    std::function<void()> OnShortcutsChanged;

    const std::vector<TLumAction*>& Actions() const { return ActionList; }

    // The tool palette's command dispatch; none while the palette does not
    // exist (a fired action then does nothing).
    std::function<void(TLumAction&)> ExecuteShortcutAction;

    TStringTable Strings;  // section "HotKey"
    std::vector<TLumAction*> ActionList;
    uint8_t Enabled = 0;
    uint8_t Active = 0;
    uint8_t FieldFocused = 0;
    std::vector<std::unique_ptr<TShortcutEntry>> ExcludedShortcuts;
    std::vector<std::unique_ptr<TShortcutEntry>> DisplayOnlyEntries;
    QString KeyFileName;
    QString DisplayFileName;

private:
    void applyState();

    QWidget* owner_;
    QPointer<QWidget> ownerAlive_;  // the main window frees the actions when it goes first
    std::unique_ptr<QObject> holder_;  // owns the actions when there is no main window
    bool rebinding_ = false;
};

// The program's one manager, made by the main window; none before.
extern TLumActionManager* LumActionManager;
