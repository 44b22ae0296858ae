/*
 * Shows the program's commands by category with their shortcut keys, lets a key press assign a new
 * one, and manages the named sets of shortcuts. The tabs decide which category FillCommandList()
 * puts in the table, and RowActions links each row to the action behind it. An event filter on the
 * dialog and its controls passes key presses to FormShortCut(), which changes the live actions in
 * LumActionManager at once. Saving writes those to a set file; choosing another set loads its file
 * over them and records its name in status.ini.
 */
#include "tools/HotKeyForm.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ProgramFont.h"
#include "platform/IniFile.h"
#include "tools/HotKeySets.h"
#include "tools/LumActionManager.h"
#include "tools/ShortcutKeys.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <iterator>

// The form registers itself here when constructed and takes itself out when destroyed.
THotKeyForm* HotKeyForm = nullptr;

namespace {

// Texts of section "HotKeyForm".
enum : int {
    // The numbers are positions in the string section, so they must stay in step with the language
    // files.
    htCaption = 0, htSetLabel = 1, htReserved = 2, htMoveQuestion = 3, htSetMissing = 4, htSaveCaption = 5,
    htSavePrompt = 6, htProtectedSave = 7, htOverwrite = 8, htProtectedDelete = 9, htDeleteQuestion = 10,
    htFileMissing = 11, htBadName = 12, htShippedDelete = 13, htSaveFailed = 14,
};

// The categories of the side tabs of page 1, by tab index.
constexpr const char* MainMenuCategories[] = { "MainMenu", "WorkArea", "MoveCopy", "ColorChange", "Clear",
    "ColorGrouping", "ManualRepeat", "AutoRepeat", "Draw", "Proportion", "Fill", "Vector" };
// Both tables are read by tab index. Their order must match the tab texts set in setTexts(), and
// their lengths, 12 and 2, the tab counts in buildControls().
constexpr const char* TopMenuCategories[] = { "Main", "Normal" };

// Together 378 pixels, which fits the table at its full width of 384.
constexpr int CommandColumnWidth = 214;
constexpr int KeyColumnWidth = 164;

QTabBar* makeTabBar(QWidget* parent, const char* name, int count, QTabBar::Shape shape)
{
    auto* bar = new QTabBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setShape(shape);
    // The tabs must not take the focus on a click, so that it stays where it was while pages are
    // changed. They are created blank and named in setTexts().
    bar->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < count; ++i)
        bar->addTab(QString());
    return bar;
}

// A value of 0 means no shortcut and gives an empty cell.
QString keyText(TShortCut value)
{
    return value ? ShortcutToText(value) : QString();
}

} // namespace

THotKeyForm::THotKeyForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("HotKeyForm"));
    HotKeyForm = this;
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("HotKeyForm"));
    MenuStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("HotKeyMenu"));
    if (CommonStrings.Count() == 0)
        CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
    // The default way of running a sub-dialog; RunHotKeyEditor() can replace it once the form
    // exists.
    ExecModal = [](QDialog& dialog) { return dialog.exec(); };
    ApplyProgramFont(this);
    // The controls must exist before setTexts() names them, and the string tables must be loaded
    // before that.
    buildControls();
    setTexts();

    // FormCreate
    ShowFirstPage();
    FillSetList();
    // Set files are listed by name, so the path in force is cut to its base name to find its
    // entry.
    if (LumActionManager && !LumActionManager->KeyFileName.isEmpty())
        selectSet(QFileInfo(LumActionManager->KeyFileName).completeBaseName());
    // The set in force keeps the keys given to it since it was loaded, saved
    // or not; only another set is read from its file.
    const QString inForce = LumActionManager ? LumActionManager->KeyFileName : QString();
    // Loading the file here would throw away unsaved changes. Setting loadedSet_ is still needed,
    // as a failed switch goes back to that name.
    if (!inForce.isEmpty() && !selectedSet().isEmpty() && TLumActionManager::KeyFilePath(selectedSet()) == inForce)
        loadedSet_ = selectedSet();
    else
        combobxHotKeyFileListChange();
}

THotKeyForm::~THotKeyForm()
{
    // If another form has registered itself since, its pointer must stay.
    if (HotKeyForm == this)
        HotKeyForm = nullptr;
}

void THotKeyForm::buildControls()
{
    resize(440, 400);
    lbSelectHotKey = new QLabel(this);
    lbSelectHotKey->setObjectName(QStringLiteral("lbSelectHotKey"));
    lbSelectHotKey->setGeometry(8, 12, 40, 20);
    combobxHotKeyFileList = new QComboBox(this);
    combobxHotKeyFileList->setObjectName(QStringLiteral("combobxHotKeyFileList"));
    combobxHotKeyFileList->setEditable(false);
    combobxHotKeyFileList->setGeometry(52, 8, 260, 24);
    spdbtnSaveHotKey = new QToolButton(this);
    spdbtnSaveHotKey->setObjectName(QStringLiteral("spdbtnSaveHotKey"));
    spdbtnSaveHotKey->setAutoRaise(true);
    spdbtnSaveHotKey->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    spdbtnSaveHotKey->setGeometry(318, 8, 24, 24);
    spdbtnDeleteHotKey = new QToolButton(this);
    spdbtnDeleteHotKey->setObjectName(QStringLiteral("spdbtnDeleteHotKey"));
    spdbtnDeleteHotKey->setAutoRaise(true);
    spdbtnDeleteHotKey->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    spdbtnDeleteHotKey->setGeometry(346, 8, 24, 24);

    rztabctrlMenu = makeTabBar(this, "rztabctrlMenu", 3, QTabBar::RoundedNorth);
    rztabctrlMenu->setGeometry(8, 40, 424, 26);
    rztabctrlTopMenu = makeTabBar(this, "rztabctrlTopMenu", 2, QTabBar::RoundedEast);
    rztabctrlTopMenu->setGeometry(392, 68, 40, 320);
    rztabctrlMainMenu = makeTabBar(this, "rztabctrlMainMenu", 12, QTabBar::RoundedEast);
    rztabctrlMainMenu->setGeometry(356, 68, 76, 320);
    rztabctrlMainMenu->hide();

    // The single starting row is the blank one that stays at the bottom; addRow() relies on it
    // being there.
    vallstedHotKeyList = new QTableWidget(1, 2, this);
    vallstedHotKeyList->setObjectName(QStringLiteral("vallstedHotKeyList"));
    vallstedHotKeyList->setSelectionBehavior(QAbstractItemView::SelectRows);
    vallstedHotKeyList->setSelectionMode(QAbstractItemView::SingleSelection);
    vallstedHotKeyList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vallstedHotKeyList->verticalHeader()->hide();
    vallstedHotKeyList->setColumnWidth(0, CommandColumnWidth);
    vallstedHotKeyList->setColumnWidth(1, KeyColumnWidth);
    vallstedHotKeyList->setGeometry(8, 68, 384, 320);

    // activated is emitted for the user's choice only. FillSetList() and selectSet() can therefore
    // change the current entry without loading a file.
    connect(combobxHotKeyFileList, &QComboBox::activated, this, [this] { combobxHotKeyFileListChange(); });
    connect(spdbtnSaveHotKey, &QToolButton::clicked, this, &THotKeyForm::spdbtnSaveHotKeyClick);
    connect(spdbtnDeleteHotKey, &QToolButton::clicked, this, &THotKeyForm::spdbtnDeleteHotKeyClick);
    // Pages follow the current tab however it changes: a click, the wheel,
    // or the scroll arrows of the side tabs, which are too many to show at once.
    connect(rztabctrlMenu, &QTabBar::currentChanged, this, [this] { rztabctrlMenuChange(); });
    connect(rztabctrlTopMenu, &QTabBar::currentChanged, this, [this] { rztabctrlTopMenuChange(); });
    connect(rztabctrlMainMenu, &QTabBar::currentChanged, this, [this] { rztabctrlMainMenuChange(); });
    // Every key that reaches the dialog, whatever control has the focus.
    installEventFilter(this);
    // Has to come after all controls are created, since findChildren() finds only those that exist
    // now. It also reaches the inner widgets of the table and the combo box.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void THotKeyForm::setTexts()
{
    setWindowTitle(Strings.GetString(htCaption));
    lbSelectHotKey->setText(Strings.GetString(htSetLabel));
    spdbtnSaveHotKey->setToolTip(CommonStrings.GetString(21));
    spdbtnDeleteHotKey->setToolTip(CommonStrings.GetString(22));
    // The menu strings run on through the three tab bars: 0 to 2 for the pages, 3 and 4 for the
    // top menu tabs, 5 to 16 for the main menu tabs.
    for (int i = 0; i < 3; ++i)
        rztabctrlMenu->setTabText(i, MenuStrings.GetString(i));
    for (int i = 0; i < 2; ++i)
        rztabctrlTopMenu->setTabText(i, MenuStrings.GetString(3 + i));
    for (int i = 0; i < 12; ++i)
        rztabctrlMainMenu->setTabText(i, MenuStrings.GetString(5 + i));
    vallstedHotKeyList->setHorizontalHeaderLabels({ QStringLiteral("Command"), QStringLiteral("Hot Key") });
}

// ---- pages -----------------------------------------------------------------------

void THotKeyForm::ShowFirstPage()
{
    // Coming from another page, this emits currentChanged, and rztabctrlMenuChange() calls this
    // method again. The index is 0 by then, so the inner call emits nothing more from this tab bar
    // and the nesting ends. A second filling does no harm, as each one starts from an empty table.
    rztabctrlMenu->setCurrentIndex(0);
    rztabctrlTopMenu->show();
    rztabctrlTopMenu->raise();
    rztabctrlMainMenu->hide();
    rztabctrlTopMenu->setCurrentIndex(0);
    // Filled explicitly, because setting an index that is already 0 emits no signal.
    FillCommandList(QStringLiteral("Main"), false);
    vallstedHotKeyList->raise();
}

void THotKeyForm::rztabctrlMenuChange()
{
    switch (rztabctrlMenu->currentIndex()) {
    case 0:
        ShowFirstPage();
        // The table starts at x = 8. A width of 384 ends at 392, where the top menu tabs begin; on
        // page 1 a width of 348 ends at 356, where the wider main menu tabs begin.
        vallstedHotKeyList->resize(384, vallstedHotKeyList->height());
        break;
    case 1:
        rztabctrlTopMenu->hide();
        rztabctrlMainMenu->show();
        rztabctrlMainMenu->raise();
        rztabctrlMainMenu->setCurrentIndex(0);
        // Same category as tab 0 in MainMenuCategories. The call is needed when that tab was
        // current already and setCurrentIndex() stayed silent.
        FillCommandList(QStringLiteral("MainMenu"), false);
        vallstedHotKeyList->resize(348, vallstedHotKeyList->height());
        break;
    default:
        rztabctrlTopMenu->hide();
        rztabctrlMainMenu->hide();
        // The last page only displays entries: it has no side tabs and no category, and its keys
        // cannot be changed.
        FillCommandList(QString(), true);
        vallstedHotKeyList->resize(384, vallstedHotKeyList->height());
        break;
    }
    vallstedHotKeyList->raise();
}

void THotKeyForm::rztabctrlTopMenuChange()
{
    const int index = rztabctrlTopMenu->currentIndex();
    // A tab bar reports -1 when it has no current tab, so the index is checked before it is used
    // on the table.
    if (index >= 0 && index < int(std::size(TopMenuCategories)))
        FillCommandList(QString::fromLatin1(TopMenuCategories[index]), false);
}

void THotKeyForm::rztabctrlMainMenuChange()
{
    const int index = rztabctrlMainMenu->currentIndex();
    if (index >= 0 && index < int(std::size(MainMenuCategories)))
        FillCommandList(QString::fromLatin1(MainMenuCategories[index]), false);
}

void THotKeyForm::addRow(const QString& command, const QString& key)
{
    // Inserting at the blank row's index pushes that row down: with one row the new entry becomes
    // row 0 and the blank one row 1.
    const int row = vallstedHotKeyList->rowCount() - 1;  // above the blank row
    vallstedHotKeyList->insertRow(row);
    vallstedHotKeyList->setItem(row, 0, new QTableWidgetItem(command));
    vallstedHotKeyList->setItem(row, 1, new QTableWidgetItem(key));
}

void THotKeyForm::FillCommandList(const QString& category, bool displayOnly)
{
    // Rebuilds the table from nothing. Row i must show RowActions[i], since FormShortCut() finds
    // the action to change by row number; the blank last row has no counterpart.
    RowActions.clear();
    vallstedHotKeyList->setRowCount(1);
    vallstedHotKeyList->setItem(0, 0, new QTableWidgetItem());
    vallstedHotKeyList->setItem(0, 1, new QTableWidgetItem());
    // Remembered so that the same page can be filled again after a key has moved from one action
    // to another.
    CurrentCategory = displayOnly ? QString() : category;
    if (LumActionManager) {
        if (!displayOnly) {
            LumActionManager->GetCategoryActions(category, &RowActions);
            for (const TLumAction* action : RowActions)
                addRow(action->Hint, keyText(action->ShortCut()));
        } else {
            // These entries bring their key as ready text in Caption and have no action behind
            // them, so RowActions stays empty.
            for (const auto& entry : LumActionManager->DisplayOnlyEntries)
                if (entry->Category == QLatin1String("DisplayOnly"))
                    addRow(entry->Hint, entry->Caption);
        }
    }
    // FormShortCut() reads this mark and ignores keys while it is 1.
    vallstedHotKeyList->setProperty("Tag", displayOnly ? 1 : 0);
}

// ---- key capture -------------------------------------------------------------------

bool THotKeyForm::eventFilter(QObject* watched, QEvent* event)
{
    // A key goes first to the focused control; it is taken there once.
    if (event->type() == QEvent::KeyPress) {
        // A key press that a control does not accept goes on to its parent, where the filter would
        // see it again. Testing for the focused widget, or the dialog if there is none, makes one
        // press count once.
        const QWidget* focus = focusWidget();
        if (watched == (focus ? static_cast<const QObject*>(focus) : this))
            FormShortCut(*static_cast<QKeyEvent*>(event));
    }
    // The event is not consumed here, so the arrow keys still move through the table.
    return QDialog::eventFilter(watched, event);
}

// Esc is a key to assign here, never the end of the dialog.
void THotKeyForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void THotKeyForm::FormShortCut(const QKeyEvent& event)
{
    // Turns a key press into a shortcut value and gives it to the action of the current row. The
    // value is the virtual key code plus one flag for each modifier held down, and the text is
    // built along with it.
    if (vallstedHotKeyList->property("Tag").toInt() != 0 || !LumActionManager)
        return;
    const int code = VirtualKeyOfQtKey(event.key());
    // Keys without a virtual key code in the range 1 to 255 are ignored.
    if (code <= 0 || code > 0xFF)
        return;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    int value = code;
    QString text;
    // The order of these tests fixes the order in the text: Ctrl, Shift and A held together read
    // "Shift + Ctrl + A".
    if (modifiers & Qt::AltModifier) {
        value += scAlt;
        text += QStringLiteral("Alt + ");
    }
    if (modifiers & Qt::ShiftModifier) {
        value += scShift;
        text += QStringLiteral("Shift + ");
    }
    if (modifiers & Qt::ControlModifier) {
        value += scCtrl;
        text += QStringLiteral("Ctrl + ");
    }
    // Reserved keys are turned down before the row is looked at, so the message comes even when no
    // command is selected.
    if (LumActionManager->IsExcludedShortcut(value)) {
        message(mtConfirmation, htReserved, mbOK);
        return;
    }
    const int row = vallstedHotKeyList->currentRow();
    // With 5 actions, rows 0 to 4 can be edited; row 5 is the blank one and has no action.
    if (row < 0 || row >= int(RowActions.size()))
        return;
    TLumAction* edited = RowActions[size_t(row)];
    TLumAction* other = LumActionManager->FindByShortcut(value);
    // Pressing the key the command already has changes nothing and asks nothing.
    if (other == edited)
        return;
    const bool letter = code >= 'A' && code <= 'Z';
    if (other) {
        // The question names the command that holds the key now, and any answer but Yes leaves
        // both commands as they were.
        if (message(mtConfirmation, htMoveQuestion, mbYes | mbNo, other->Hint) != mrYes)
            return;
        // The present holder gives the key up first, so that two actions do not hold it at the
        // same time.
        other->SetShortCut(0);
        if (letter)
            edited->SetShortCut(TShortCut(value));
        // The other command may be on the same page, so all rows are refreshed. That empties the
        // table and loses the current row, which is then set again so the user can go on with the
        // same command.
        FillCommandList(CurrentCategory, false);
        vallstedHotKeyList->setCurrentCell(row, 0);
        return;
    }
    QTableWidgetItem* cell = vallstedHotKeyList->item(row, 1);
    // On a free key, letters are assigned with their modifiers, Esc is assigned as a key of its
    // own and Delete removes the shortcut. Other keys, such as digits, change nothing.
    if (letter) {
        edited->SetShortCut(TShortCut(value));
        cell->setText(text + QChar(code));
    } else if (code == VK_ESCAPE) {
        edited->SetShortCut(VK_ESCAPE);
        cell->setText(QStringLiteral("ESC"));
    } else if (code == VK_DELETE) {
        edited->SetShortCut(0);
        cell->setText(QString());
    }
}

// ---- sets -----------------------------------------------------------------------------

void THotKeyForm::FillSetList()
{
    combobxHotKeyFileList->clear();
    combobxHotKeyFileList->addItems(ShortcutSetNames());
    // A combo box that was empty selects the first entry added to it. That would name a set nobody
    // chose, so the choice is cleared and left to the caller.
    combobxHotKeyFileList->setCurrentIndex(-1);
}

void THotKeyForm::selectSet(const QString& name)
{
    // The name is compared without regard to case. If it is not found, the index is -1 and the
    // list shows no set.
    combobxHotKeyFileList->setCurrentIndex(combobxHotKeyFileList->findText(name, Qt::MatchFixedString));
}

QString THotKeyForm::selectedSet() const
{
    return combobxHotKeyFileList->currentIndex() >= 0 ? combobxHotKeyFileList->currentText() : QString();
}

// Loads the set chosen in the list and makes it the one in force.
void THotKeyForm::combobxHotKeyFileListChange()
{
    const QString name = selectedSet();
    const QString keyFile = IsValidShortcutSetName(name) ? TLumActionManager::KeyFilePath(name) : QString();
    const QString displayFile = TLumActionManager::DisplayFilePath(LanguageName);
    // Both files are needed: the keys of the set and the display-only entries for the current
    // language. They are checked before loading, so a missing one is reported and the current keys
    // stay.
    if (keyFile.isEmpty() || !QFileInfo(keyFile).isFile() || !QFileInfo(displayFile).isFile()) {
        message(mtError, htSetMissing, mbOK);
        selectSet(loadedSet_);
        return;
    }
    if (!LumActionManager || !LumActionManager->LoadShortcutFiles(keyFile, displayFile)) {
        // The set in force stays, and the list shows it again.
        selectSet(loadedSet_);
        return;
    }
    // Only a set that really loaded gets here, so loadedSet_ is always a name the list can go back
    // to.
    loadedSet_ = name;
    // The table still shows the keys of the previous set and has to be filled again.
    ShowFirstPage();
    recordSet(name);
}

void THotKeyForm::recordSet(const QString& name)
{
    // Puts the name under [HotKey] File in status.ini, next to the settings other dialogs keep in
    // that file.
    platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
    status.WriteString(QStringLiteral("HotKey"), QStringLiteral("File"), name);
    status.UpdateFile();
}

void THotKeyForm::spdbtnSaveHotKeyClick()
{
    if (!LumActionManager)
        return;
    QInputDialog query(this);
    query.setObjectName(QStringLiteral("HotKeySaveQuery"));
    query.setWindowTitle(Strings.GetString(htSaveCaption));
    query.setLabelText(Strings.GetString(htSavePrompt));
    // The current set's name is offered first, so saving under the same name needs only a
    // confirmation.
    query.setTextValue(selectedSet());
    if (ExecModal(query) != QDialog::Accepted)
        return;
    const QString name = query.textValue().trimmed();
    // The checks run on the trimmed name: a protected set is refused with a message, an empty name
    // ends quietly, and a name not valid for a set is refused before any path is made from it.
    if (IsProtectedShortcutSet(name)) {
        message(mtWarning, htProtectedSave, mbOK);
        return;
    }
    if (name.isEmpty())
        return;
    if (!IsValidShortcutSetName(name)) {
        message(mtWarning, htBadName, mbOK);
        return;
    }
    const QString path = UserShortcutSetPath(name);
    // The folder for the user's sets may not exist yet at the first save, so it is created along
    // the way.
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        message(mtError, htSaveFailed, mbOK);
        return;
    }
    // A name can be in the list without a file at the user's path, and the other way round, so
    // either one is enough to ask before overwriting.
    const bool listed = combobxHotKeyFileList->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
    if ((listed || QFileInfo::exists(path)) && message(mtWarning, htOverwrite, mbYes | mbNo) != mrYes)
        return;
    if (!LumActionManager->SaveShortcutFile(path)) {
        message(mtError, htSaveFailed, mbOK);
        return;
    }
    // The list is read again so that a new name appears, and then the file just written is loaded
    // like any chosen set. This makes it the set in force and records its name.
    FillSetList();
    selectSet(name);
    combobxHotKeyFileListChange();
}

void THotKeyForm::spdbtnDeleteHotKeyClick()
{
    const QString name = selectedSet();
    const QString path = IsValidShortcutSetName(name) ? TLumActionManager::KeyFilePath(name) : QString();
    // The checks come before the question, so the user is asked only about a set that may be
    // deleted.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        message(mtError, htFileMissing, mbOK);
        return;
    }
    if (IsProtectedShortcutSet(name)) {
        message(mtWarning, htProtectedDelete, mbOK);
        return;
    }
    if (IsShippedOnlyShortcutSet(name)) {
        message(mtWarning, htShippedDelete, mbOK);
        return;
    }
    if (message(mtWarning, htDeleteQuestion, mbYes | mbNo) != mrYes)
        return;
    // The file removed is the one at the user's path, which is not necessarily the path checked at
    // the top. If removal fails, the list and the set in force stay as they are.
    if (!QFile::remove(UserShortcutSetPath(name))) {
        message(mtError, htFileMissing, mbOK);
        return;
    }
    FillSetList();
    // The deleted set can no longer be the one in force, so a fixed set is selected and loaded in
    // its place.
    selectSet(QStringLiteral("Dezudez"));
    combobxHotKeyFileListChange();
}

// Shows a text of the form's string section in a message box titled like the window, and returns
// the button pressed. If an argument is given, it replaces each "%s" in the text.
int THotKeyForm::message(int kind, int textIndex, int buttons, const QString& argument)
{
    TMessageRequest request;
    request.Kind = TMsgDlgType(kind);
    request.Caption = windowTitle();
    QString text = Strings.GetString(textIndex);
    if (!argument.isNull())
        text.replace(QStringLiteral("%s"), argument);
    request.Text = text;
    request.Buttons = TMsgDlgButtons(buttons);
    return RunMessageDialog(request);
}

void RunHotKeyEditor(QWidget* owner, const std::function<int(QDialog&)>& execModal)
{
    // The actions are switched off while the editor runs, so that a key pressed to be assigned
    // does not also carry out its present command.
    if (LumActionManager)
        LumActionManager->SetEnabled(false);
    {
        // The inner block destroys the form before the actions are switched on again.
        THotKeyForm form(owner);
        if (execModal)
            form.ExecModal = execModal;
        form.ExecModal(form);
    }
    if (LumActionManager)
        LumActionManager->SetEnabled(true);
}
