/*
 * Builds the fixed table of commands as QActions, gives them keys from a set file and passes a
 * triggered command on to ExecuteShortcutAction. A load first checks both files, then stores a
 * value in each action, and RebindShortcuts turns these values into Qt key sequences. Whether an
 * action reacts is decided apart from its key: Enabled, Active and FieldFocused are kept here, and
 * a change of Active or FieldFocused runs applyState over the list. The order of ActionList
 * matters, because the first action holding a key wins it.
 */
#include "tools/LumActionManager.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "platform/IniFile.h"
#include "tools/HotKeySets.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QHash>
#include <QWidget>

TLumActionManager* LumActionManager = nullptr;

namespace {

// Category and caption together identify a command: "Undo" stands under Normal, WorkArea and
// Vector. They are also the section and key names in the files, so renaming one here loses the key
// and hint stored for it.
struct CategoryCommands {
    const char* category;
    std::initializer_list<const char*> captions;
};

// The command set in list order: the editor's lists and the key file follow it.
const CategoryCommands CommandSet[] = {
    { "Main",
        { "New256", "NewFull", "Save", "Open", "EnlargeCanvas", "Print", "Cut", "Copy", "Paste", "WorkareaLoad",
            "WorkareaSave", "MotifLoad", "MotifSave" } },
    { "Normal", { "ZoomIn", "ZoomOut", "Exit", "Undo", "Redo" } },
    { "MainMenu",
        { "WorkArea", "MoveCopy", "ColorChange", "Clear", "ColorGrouping", "ManualRepeat", "AutoRepeat",
            "BitmapReflection", "Draw", "Proportion", "Fill", "Stripe", "Text", "Vector" } },
    { "WorkArea",
        { "Square", "Rectangle", "Circle", "Ellipse", "Irregular", "SurfaceByMultiColors", "SurfaceBySingleColor",
            "Magic", "Surface", "Outline", "Whole", "Release", "Invert", "Undo" } },
    { "MoveCopy",
        { "CopyNormal", "CopyTBMirror", "CopyLRMirror", "CopyRotateMirror", "CopyRotate180", "CopyRotate",
            "CopyBend", "MoveNormal", "MoveTBMirror", "MoveLRMirror", "MoveRotateMirror", "MoveRotate180",
            "MoveRotate", "MoveBend" } },
    { "ColorChange",
        { "SwapByWorkArea", "FromSingleToSingleByWorkArea", "FromMultiToSingleByWorkArea", "FromSingleToSingleByPen",
            "FromMultiToSingleByPen", "HLS", "CMY" } },
    { "Clear", { "Whole", "WorkAreaIn", "WorkAreaOut", "ByPen" } },
    { "ColorGrouping", { "AutoBy256", "FilterBy256", "ColorChooseBy256", "RearrangeBy256", "FullColor" } },
    { "ManualRepeat", { "Normal", "VertDiv", "HorzDiv", "NormalFitIn", "VertFitIn", "HorzFitIn" } },
    { "AutoRepeat", { "Normal", "HorzDiv", "VertDiv", "Exit" } },
    { "Draw", { "Line", "Curve", "Square", "Rectangle", "Circle", "Ellipse", "Outline" } },
    { "Proportion", { "Rectangle", "Pull", "PerspectiveByAxisX", "PerspectiveByAxisY" } },
    { "Fill", { "FromSingleToSingle", "FromSingle", "FromMulti" } },
    { "Vector",
        { "Line", "Curve", "Square", "Rectangle", "Circle", "Ellipse", "Text", "EditObject", "SelectAll",
            "SelectDirect", "Convert", "AddPoint", "DeletePoint", "Knife", "BringToFront", "SendToBack", "Group",
            "Ungroup", "Lock", "Unlock", "JoinPoint", "ArrangePointHorz", "ArrangePointVert", "ArrangePointBoth",
            "Undo", "Redo", "QualitySpeed", "ImageSpray", "Cutting" } },
    { "Etc", { "ControlT", "DefaultSize1", "DefaultSize2" } },
    { "Dezudez",
        { "LeftBracketPenSizeDecrement", "RightBracketPenSizeIncrement", "CtrlPlusZoomIn", "CtrlMinusZoomOut" } },
    { "System", { "CtrlF4Close", "CtrlF6Next", "CtrlTabNext", "AltF4Exit" } },
};

const QString HotKeySection = QStringLiteral("HotKey");
const QString ExcludedSection = QStringLiteral("ExcludedShortCuts");
const QString DisplayOnlySection = QStringLiteral("DisplayOnly");
const QString CountKey = QStringLiteral("Count");

void showHotKeyError(const TStringTable& strings, int item)
{
    TMessageRequest request;
    request.Kind = mtError;
    request.Caption = QStringLiteral("Error");
    request.Text = strings.GetString(item);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// A shortcut value from a file; anything outside 16 bits is no shortcut.
TShortCut shortcutValue(int value)
{
    // Without the range test a value such as 65537 would be cut down to 1 and bind some unrelated
    // key.
    return value > 0 && value <= 0xFFFF ? TShortCut(value) : TShortCut(0);
}

// The number of entries a section may give: its "Count", but never more
// than the keys it holds besides "Count" (each entry has at least one key).
int cappedCount(const platform::TIniFile& file, const QString& section)
{
    // Bounds the loops of the loader: "Count=1000000" beside the keys "0" and "1" gives 2. For
    // sections with two keys per entry the bound is looser, three entries allowing up to 6, and
    // entries beyond those present read as defaults.
    const int count = file.ReadInteger(section, CountKey, 0);
    if (count <= 0)
        return 0;
    int keys = 0;
    for (const QString& key : file.ReadSection(section))
        if (key.compare(CountKey, Qt::CaseInsensitive) != 0)
            ++keys;
    return std::min(count, keys);
}

// The largest shortcut or display file read: the shipped ones are a few kilobytes.
constexpr qint64 MaxShortcutFileSize = 1024 * 1024;

// A shortcut or display file as the program writes it: UTF-8 text of
// sections and key=value lines.
// A cut-off, binary or oversized file is refused as a whole, so it never
// leaves a half-loaded set behind.
bool wellFormedShortcutFile(const QString& path)
{
    QFile file(path);
    if (file.size() > MaxShortcutFileSize || !file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte more than allowed, so a file that grew after the size test is still
    // noticed.
    QByteArray bytes = file.read(MaxShortcutFileSize + 1);
    if (bytes.size() > MaxShortcutFileSize || bytes.contains('\0'))
        return false;
    // The UTF-8 byte order mark goes first, so that it can't hide the "[" of a section on the
    // first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless decoding counts a multi-byte character cut off at the end of the file as an error
    // instead of waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    bool sections = false;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                return false;
            sections = true;
            continue;
        }
        // "New256=" passes with an empty value, but "=5", a line without "=" and an entry ahead of
        // the first section all refuse the file.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0 || !sections)
            return false;
    }
    // An empty file, or one with nothing but remarks, has no section and is refused as well.
    return sections;
}

} // namespace

// ---- actions ----------------------------------------------------------------

TLumAction::TLumAction(TLumActionManager* manager, const QString& category, const QString& caption, QObject* owner)
    : QAction(caption, owner), Category(category), Caption(caption), manager_(manager)
{
    setObjectName(category + u'.' + caption);
    // The key works whichever window of the program is active, not just the one that holds the
    // action.
    setShortcutContext(Qt::ApplicationShortcut);
}

// Remembers the action's own flag, but with a manager TakesKeys has the last word, the same test
// that applyState and ActionExecute use. The flag must be stored before that call.
void TLumAction::SetAvailable(bool available)
{
    available_ = available;
    setEnabled(manager_ ? manager_->TakesKeys(*this) : available);
}

// One change rebinds the whole list, since a key given up here may now go to a later action that
// holds the same value. While a set is being loaded, RebindShortcuts returns at once and runs a
// single time at the end.
void TLumAction::SetShortCut(TShortCut value)
{
    if (shortCut_ == value)
        return;
    shortCut_ = value;
    if (manager_)
        manager_->RebindShortcuts();
}

// ---- manager ----------------------------------------------------------------

TLumActionManager::TLumActionManager(QWidget* owner) : owner_(owner), ownerAlive_(owner)
{
    Strings.LoadStrings(BinFolder, LanguageName, HotKeySection);
    // Without a main window the actions still need a parent; the holder takes that part.
    if (!owner_)
        holder_ = std::make_unique<QObject>();
    BuildActions();
}

TLumActionManager::~TLumActionManager()
{
    ClearActions();
    KeyFileName.clear();
    DisplayFileName.clear();
    Strings.Clear();
    // The global pointer is reset only if it still points here, so another manager that took its
    // place stays reachable.
    if (LumActionManager == this)
        LumActionManager = nullptr;
}

void TLumActionManager::BuildActions()
{
    // Clearing first keeps a second call from doubling the commands; it also drops the excluded
    // and display-only entries, which come back only with the next load.
    ClearActions();
    for (const CategoryCommands& group : CommandSet)
        for (const char* caption : group.captions)
            AddAction(QString::fromLatin1(group.category), QString::fromLatin1(caption));
}

TLumAction* TLumActionManager::AddAction(const QString& category, const QString& caption)
{
    QObject* owner = owner_ ? static_cast<QObject*>(owner_) : holder_.get();
    auto* action = new TLumAction(this, category, caption, owner);
    // Qt watches for an action's shortcut only once the action is attached to a widget.
    if (owner_)
        owner_->addAction(action);
    // The action is also the context object of the connection, so the connection ends when the
    // action is deleted.
    QObject::connect(action, &QAction::triggered, action, [this, action] { ActionExecute(action); });
    action->setEnabled(TakesKeys(*action));
    ActionList.push_back(action);
    return action;
}

void TLumActionManager::ClearActions()
{
    // A main window that went first took its actions with it: none of them
    // may be touched any more.
    if (owner_ && !ownerAlive_)
        ActionList.clear();
    // Runs while the list is still filled, so that the actions can be disabled. Active stays 0
    // afterwards, and Enabled keeps its value; new actions need SetActive or SetEnabled to switch
    // the set on again.
    SetActive(false);
    std::vector<TLumAction*> actions;
    // The list is emptied before the first delete, so code that runs during the deletions finds no
    // dangling pointers in it.
    actions.swap(ActionList);
    for (TLumAction* action : actions)
        delete action;
    ExcludedShortcuts.clear();
    DisplayOnlyEntries.clear();
}

// Gives each key to the first action in list order that holds it, because Qt treats a shortcut
// shared by two enabled actions as ambiguous and triggers neither. If "Save" and "Open" of Main
// hold the same value, "Save" gets the key and "Open" an empty sequence, though its ShortCut()
// stays as it was.
void TLumActionManager::RebindShortcuts()
{
    if (rebinding_)
        return;
    rebinding_ = true;
    QHash<TShortCut, bool> taken;
    for (TLumAction* action : ActionList) {
        const TShortCut value = action->ShortCut();
        const bool first = value != 0 && !taken.contains(value);
        if (first)
            taken.insert(value, true);
        action->setShortcut(first ? KeySequenceOf(value) : QKeySequence());
    }
    // Reset before the callback, so a shortcut changed from inside OnShortcutsChanged is bound as
    // well.
    rebinding_ = false;
    if (OnShortcutsChanged)
        OnShortcutsChanged();
}

// ---- files -------------------------------------------------------------------

bool TLumActionManager::LoadShortcutFiles(const QString& keyFile, const QString& displayFile)
{
    // All tests come before the first change, so a load that fails leaves the set in force as it
    // was. Text 0 reports a missing file, text 1 one that can't be read or is malformed.
    if (!QFileInfo(keyFile).isFile() || !QFileInfo(displayFile).isFile()) {
        showHotKeyError(Strings, 0);
        return false;
    }
    if (!wellFormedShortcutFile(keyFile) || !wellFormedShortcutFile(displayFile)) {
        showHotKeyError(Strings, 1);
        return false;
    }
    const platform::TIniFile keys(keyFile);
    const platform::TIniFile display(displayFile);
    if (!keys.Loaded() || !display.Loaded()) {
        showHotKeyError(Strings, 1);
        return false;
    }
    KeyFileName = keyFile;
    DisplayFileName = displayFile;

    rebinding_ = true;  // one rebinding after all actions changed
    for (TLumAction* action : ActionList) {
        // A command the file doesn't name gets 0, so no key of the previous set survives the load.
        action->SetShortCut(shortcutValue(keys.ReadInteger(action->Category, action->Caption, 0)));
        action->Hint = display.ReadString(action->Category, action->Caption, QString());
    }
    rebinding_ = false;
    RebindShortcuts();

    ExcludedShortcuts.clear();
    const int excluded = cappedCount(keys, ExcludedSection);
    for (int i = 0; i < excluded; ++i) {
        auto entry = std::make_unique<TShortcutEntry>();
        // Entries are numbered from 0: a count of 3 reads the keys "0", "1" and "2". A missing or
        // out-of-range value is stored as 0, which IsExcludedShortcut never matches.
        entry->ShortCut = shortcutValue(keys.ReadInteger(ExcludedSection, QString::number(i), 0));
        ExcludedShortcuts.push_back(std::move(entry));
    }

    DisplayOnlyEntries.clear();
    const int fixed = cappedCount(display, DisplayOnlySection);
    for (int j = 0; j < fixed; ++j) {
        auto entry = std::make_unique<TShortcutEntry>();
        entry->Category = DisplayOnlySection;
        // Each entry is a pair of keys: entry 0 takes its hint from "0T" and its caption from
        // "0V".
        entry->Hint = display.ReadString(DisplayOnlySection, QString::number(j) + u'T', QString());
        entry->Caption = display.ReadString(DisplayOnlySection, QString::number(j) + u'V', QString());
        DisplayOnlyEntries.push_back(std::move(entry));
    }
    return true;
}

// Writes the value of every action, 0 for those without a key. It is the stored value and not the
// bound sequence, so a duplicate that RebindShortcuts left without a key is saved too. The result
// tells whether the file was written.
bool TLumActionManager::SaveShortcutFile(const QString& keyFile)
{
    platform::TIniFile file(keyFile);
    KeyFileName = keyFile;
    for (const TLumAction* action : ActionList)
        file.WriteString(action->Category, action->Caption, QString::number(unsigned(action->ShortCut())));
    return file.UpdateFile();
}

QString TLumActionManager::UserShortcutFolder()
{
    return UserDezudezFile(QStringLiteral("HotKey"));
}

QString TLumActionManager::ShippedShortcutFolder()
{
    return BinDezudezFolder + QStringLiteral("/HotKey");
}

QString TLumActionManager::KeyFilePath(const QString& setName)
{
    const QString name = setName + QStringLiteral(".hkf");
    const QString folder = UserShortcutFolder();
    const QString own = folder + u'/' + name;
    // With no user folder, "own" would be a path at the root of the file system, hence the first
    // test. The shipped path is returned without a look at the disk, so callers must check that
    // the file exists.
    return !folder.isEmpty() && QFileInfo(own).isFile() ? own : ShippedShortcutFolder() + u'/' + name;
}

QString TLumActionManager::DisplayFilePath(const QString& language)
{
    const QString own = ShippedShortcutFolder() + u'/' + language + QStringLiteral(".hdw");
    return QFileInfo(own).isFile() ? own : ShippedShortcutFolder() + QStringLiteral("/English.hdw");
}

// Loads the set recorded in status.ini, or "Dezudez" if that one can't be used, and switches the
// shortcuts on only after a successful load. A recorded "../x" fails the name test, leaves keyFile
// empty and so ends at "Dezudez".
bool TLumActionManager::LoadStartupSet()
{
    const platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
    const QString chosen = status.ReadString(HotKeySection, QStringLiteral("File"), QString());
    // The recorded name is only a name: never a path out of the set folders.
    QString keyFile = IsValidShortcutSetName(chosen) ? KeyFilePath(chosen) : QString();
    // Testing the form here lets a damaged chosen set fall back quietly; LoadShortcutFiles would
    // show an error and give up.
    if (!QFileInfo(keyFile).isFile() || !wellFormedShortcutFile(keyFile))
        keyFile = KeyFilePath(QStringLiteral("Dezudez"));
    const QString displayFile = DisplayFilePath(LanguageName);
    // Missing files end the start without a message, where LoadShortcutFiles would open a dialog.
    if (!QFileInfo(keyFile).isFile() || !QFileInfo(displayFile).isFile())
        return false;
    if (!LoadShortcutFiles(keyFile, displayFile))
        return false;
    SetEnabled(true);
    return true;
}

// ---- state -------------------------------------------------------------------

void TLumActionManager::SetEnabled(bool flag)
{
    // Must be set before SetActive, which reads it.
    Enabled = flag ? 1 : 0;
    SetActive(flag);
}

// Active can be 1 only while Enabled is 1: with Enabled at 0, SetActive(true) still works out 0.
// Suspending and resuming thus can't switch on a set that was never enabled.
void TLumActionManager::SetActive(bool flag)
{
    const uint8_t active = (Enabled == 1 && flag) ? 1 : 0;
    if (active == Active)
        return;
    Active = active;
    applyState();
}

// Kept apart from Active, so that leaving an input field doesn't undo a suspension made through
// SetActive.
void TLumActionManager::SetFieldFocused(bool focused)
{
    const uint8_t value = focused ? 1 : 0;
    if (value == FieldFocused)
        return;
    FieldFocused = value;
    applyState();
}

// Suspended actions take no keys: Qt offers a key only to enabled actions.
void TLumActionManager::applyState()
{
    for (TLumAction* action : ActionList)
        action->setEnabled(TakesKeys(*action));
}

// ---- look-ups ------------------------------------------------------------------

void TLumActionManager::GetCategoryActions(const QString& category, std::vector<TLumAction*>* list) const
{
    if (!list)
        return;
    // Old contents go even if nothing matches. The pointers still belong to the manager and are
    // valid only until ClearActions.
    list->clear();
    for (TLumAction* action : ActionList)
        if (action->Category == category)
            list->push_back(action);
}

// Both names must match exactly, including case. With onlyWithShortcut set, a command without a
// key counts as not found.
TLumAction* TLumActionManager::FindAction(const QString& category, const QString& caption, bool onlyWithShortcut) const
{
    if (category.isEmpty() || caption.isEmpty())
        return nullptr;
    for (TLumAction* action : ActionList) {
        if (action->Category == category && action->Caption == caption && (!onlyWithShortcut || action->ShortCut() > 0))
            return action;
    }
    return nullptr;
}

TLumAction* TLumActionManager::FindByShortcut(int value) const
{
    // 0 means "no key"; searching for it would return the first command without one.
    if (value <= 0)
        return nullptr;
    // Among duplicates this finds the first in list order, the same action to which
    // RebindShortcuts gives the key.
    for (TLumAction* action : ActionList)
        if (action->ShortCut() == value)
            return action;
    return nullptr;
}

bool TLumActionManager::IsExcludedShortcut(int value) const
{
    if (value <= 0)
        return false;
    return std::any_of(ExcludedShortcuts.begin(), ExcludedShortcuts.end(),
        [value](const auto& entry) { return entry->ShortCut == value; });
}

// The hint followed by the key's text in brackets, or the bare hint when there is no key. An
// unknown command gives an empty string.
QString TLumActionManager::ShortcutHint(const QString& category, const QString& caption) const
{
    const TLumAction* action = FindAction(category, caption, false);
    if (!action)
        return QString();
    if (action->ShortCut() == 0)
        return action->Hint;
    return action->Hint + QStringLiteral(" (") + ShortcutToText(action->ShortCut()) + u')';
}

void TLumActionManager::ActionExecute(TLumAction* action)
{
    // TakesKeys is asked again at the moment of triggering, and nothing happens while no
    // ExecuteShortcutAction is set.
    if (action && TakesKeys(*action) && ExecuteShortcutAction)
        ExecuteShortcutAction(*action);
}
