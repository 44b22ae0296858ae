// The shortcut editor: the user picks a shortcut set, sees the commands of
// one category at a time with their keys, gives the selected command a new
// key by pressing it, and saves or deletes sets. It is the only place that
// loads a set into the shortcut action manager; changes go straight into
// the set in force and reach a file only through the save button.
#pragma once

#include "foundation/StringTable.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QKeyEvent;
class QLabel;
class QTabBar;
class QTableWidget;
class QToolButton;
class TLumAction;

class THotKeyForm : public QDialog {
    Q_OBJECT
public:
    explicit THotKeyForm(QWidget* owner);
    ~THotKeyForm() override;

    void ShowFirstPage();
    void FillCommandList(const QString& category, bool displayOnly);
    void FillSetList();
    // A key pressed anywhere in the dialog: the selected command's new key.
    void FormShortCut(const QKeyEvent& event);
    void combobxHotKeyFileListChange();
    void spdbtnSaveHotKeyClick();
    void spdbtnDeleteHotKeyClick();
    void rztabctrlMenuChange();
    void rztabctrlTopMenuChange();
    void rztabctrlMainMenuChange();

    // Runs the save-name query modally; the main window passes its own.
    std::function<int(QDialog&)> ExecModal;

    QLabel* lbSelectHotKey = nullptr;
    QComboBox* combobxHotKeyFileList = nullptr;
    QToolButton* spdbtnSaveHotKey = nullptr;
    QToolButton* spdbtnDeleteHotKey = nullptr;
    QTabBar* rztabctrlMenu = nullptr;
    QTabBar* rztabctrlTopMenu = nullptr;
    QTabBar* rztabctrlMainMenu = nullptr;
    QTableWidget* vallstedHotKeyList = nullptr;

    // The actions the grid rows show, row by row (none on the display-only page).
    std::vector<TLumAction*> RowActions;
    // The category the grid shows; empty on the display-only page.
    QString CurrentCategory;

    TStringTable Strings;  // section "HotKeyForm"
    TStringTable MenuStrings;  // section "HotKeyMenu"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void selectSet(const QString& name);
    QString selectedSet() const;
    void addRow(const QString& command, const QString& key);
    int message(int kind, int textIndex, int buttons, const QString& argument = QString());
    void recordSet(const QString& name);

    QString loadedSet_;  // the set in force, to go back to when another fails to load
};

// The dialog while it is open; none otherwise.
extern THotKeyForm* HotKeyForm;

// Edit > HotKey: the set is switched off while the editor is open.
void RunHotKeyEditor(QWidget* owner, const std::function<int(QDialog&)>& execModal);
