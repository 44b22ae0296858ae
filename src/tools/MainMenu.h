// The tool palette: one button per tool, a popup menu with the same tools and
// their sub-modes, and the rule that exactly one tool is active at a time.
// The palette opens a tool by making its form, places it below itself and
// forwards to it the few canvas and palette events a tool needs; mouse
// strokes on the canvas never pass through here (a tool installs its own
// canvas callbacks while it is open).
//
// Invariant: while ActiveToolId is n and tool n has a form, ToolForms[n] is
// that form and it is shown (the hidden grouping form of the full-colour
// workspace, and the undo window opened for a shortcut, excepted); closing
// frees the form and clears ToolForms[n] in the same step. At most one tool
// button is down: the button of the active tool.
//
// The class spans a few units by concern:
//   MainMenu.cpp          construction, buttons, popup menu, texts, layout
//   MainMenuClose.cpp     closing the active tool and the event forwarders
//   MainMenuOpen.cpp      the open routines, placement and sub-mode items
//   MainMenuButtons.cpp   button states for the active canvas
//   MainMenuShortcut.cpp  tools chosen by shortcut
//   MainMenuCanvas.cpp    what the palette reads of and does to the canvas
#pragma once

#include "foundation/StringTable.h"
#include "tools/ToolButtonLayout.h"
#include "tools/ToolButtonStates.h"
#include "tools/ToolForm.h"
#include "tools/ToolPlacement.h"

#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolButton;
class TLumAction;
class TMainImageForm;
struct TShortcutContext;

// The tool families of the popup's sub-mode items: an item opens its tool
// first only while the family's flag is clear (no tool of the family was
// opened since the last close).
enum TToolFamily : int {
    tfWindow, tfMoveCopy, tfColorChange, tfClear, tfGrouping, tfRepeat, tfDraw, tfRepro, tfFill, tfStipple,
    tfPatternRepeat, tfSmooth, tfUndo, tf3DMapping, tfText, tfAfter,
};
constexpr int ToolFamilyCount = 16;

class TMainMenuForm : public QWidget {
    Q_OBJECT
public:
    // owner: the main window, which also becomes the parent of every tool form.
    explicit TMainMenuForm(QWidget* owner = nullptr);
    ~TMainMenuForm() override;

    // ---- the tool protocol (MainMenuClose.cpp) ----
    // Closes the active tool; false when it refused (it stays active with
    // its window and button). The steps after it run either way for forced
    // and not forced; only the callers differ.
    bool CloseActiveTool(bool forced);
    // Asks for CloseActiveTool(true) once the caller's own handler has
    // returned: how a tool window ends itself.
    void PostCloseActiveTool();
    // True when no tool is active.
    bool PaintActiveTool(TMainImageForm* canvas);
    void ActiveToolKeyDown(TMainImageForm* canvas, int key, Qt::KeyboardModifiers shift);
    void MaskChanged();
    // The work area was set whole, released or inverted from the palette
    // (its keys or its canvas menu): the open tool follows.
    void WorkAreaChanged();
    // The palette window's choice: to the active tool, or to the pen window
    // when none (with the Draw tool to both); the pen colour always follows.
    void ChoiceColorChanged(int index);
    // The palette window's foreground/background colour changed; index is
    // its current foreground index.
    void PaletteColorChanged(int index);
    // The colour under the palette window's cursor changed.
    void PaletteCursorChanged(int cursorIndex);
    // The active canvas's measuring unit changed.
    void UnitChanged();
    void ActiveToolMouseWheel(Qt::KeyboardModifiers shift, int delta);
    void VectorEditCut();
    void VectorEditCopy();
    void VectorEditPaste();
    void VectorColorChanged();
    // Vector text or object editing: the shortcut set is suspended meanwhile,
    // so typed characters reach the text.
    void SetVectorEditMode(bool on);
    void TextCursorTimer();
    void UpdateFabricView();
    void ArrangeComboForms();
    // The free transform's state byte while it is active, else ActiveToolId.
    int GetFreeTransformState() const;
    // The free transform draws its frame over a vector paint of the active
    // canvas.
    void PaintFreeTransform(TMainImageForm* canvas, gdi::DeviceContext* dc, int px, int py, int vw, int vh);
    // The file manager or the print window closed.
    void SubFormClosed() {}

    // ---- opening tools (MainMenuOpen.cpp) ----
    // Each closes the tool when it is the active one, else closes the active
    // tool and opens its own.
    void OpenWindowTool();
    void OpenMoveCopyTool();
    void OpenColorChangeTool();
    void OpenClearTool();
    void OpenGroupingTool();
    void OpenAutoRepeatTool(int flag = 0);
    void OpenManualRepeatTool(int flag = 0);
    void OpenDrawTool();
    void OpenReproportionTool();
    void OpenFillTool();
    void OpenSpreadFillTool();
    void OpenStippleTool();
    void OpenStyleTool();
    void OpenStripeTool();
    void OpenSeparateTool();
    void OpenStitchTool();
    void OpenTextTool();
    void OpenComboTool();
    void OpenSmoothTool();
    void OpenScratchTool();
    void OpenJacquardTool();
    void OpenUndoWindow(bool visible);
    void OpenPatternRepeatTool();
    void Open3DMappingTool();
    void OpenShadowTool();
    void OpenAfterProcessingTool();
    void OpenVectorTool(int mode);
    void OpenImageAssembleTool();
    void OpenReflectionTool();
    // Shows the vectorizer's window again, or opens it as the active tool.
    void OpenImageVectorizerTool();
    // Opens a tool by id through its routine (the grouping tool for 5 and 6).
    void OpenToolById(int id);
    // The tool help movie of a button Tag (a right click with Shift).
    void ToolMovieHelp(int tag);
    static QString ToolMovieFile(int tag);

    // ---- button states (MainMenuButtons.cpp) ----
    // Buttons a window keeps off while it is open: every refresh of the
    // states leaves them off.
    std::vector<TToolTag> HeldOffButtons;
    void UpdateToolButtons();
    void UpdateToolButtonsForLayer();
    void EnableBaseToolButtons();
    void DisableToolButtons();
    void EnableImageToolButtons(bool enabled);
    void EnableReflectionToolButtons();
    // Mask bits: 1 visible, 2 enabled, 4 down/checked.
    void SaveControlStates(uint8_t mask);
    void RestoreControlStates(uint8_t mask);
    // The user's choice and order of buttons from "status.ini" [MenuSelect].
    void LoadMenuSelection();
    void PlaceToolButton(int tag, int position, bool visible);
    void UpdateShortcutHints();

    // ---- shortcuts (MainMenuShortcut.cpp) ----
    // The shortcut set's handler: picks tools by name and hands the tools
    // their commands; the frame's own commands go to FrameShortcut.
    void ExecuteShortcutAction(const TLumAction& action);
    void SelectToolByName(const QString& name);
    // The zoom, pen-size, undo and redo keys; false for any other command.
    bool ExecuteCanvasShortcut(const QString& category, const QString& caption);
    bool ExecuteWorkAreaShortcut(const QString& caption);
    // The open tool holds a piece lifted from the work area: Whole, Release
    // and Invert leave the work area alone while it does.
    bool ActiveToolHoldsWorkArea() const;
    // Switches each key of the shortcut set on exactly while its command can
    // act; run before every key press and after the tools or the canvas change.
    void UpdateShortcutStates();

    // ---- popup menu and free transform (MainMenuPopup.cpp) ----
    // Rebuilds the items that follow the canvas each time the popup opens.
    void PopupMenu1Popup();
    void InvertWorkArea();
    void EnterTransformRegionState();
    // Ctrl+T: the free transform of the work area, while no tool is active.
    void StartFreeTransform();
    // The popup items Undo > Undo and Undo > Redo.
    void Undo1Click();
    void Redo1Click();
    // Every item of CtrlTPopupMenu: the free transform's mode by the item's Tag.
    void FreeClick(QAction* item);
    // Whether the free transform is part of this build (its engine registered).
    static bool FreeTransformBuilt();

    // ---- controls ----
    QToolButton* Button(TToolTag tag) const { return buttons_[size_t(tag)]; }
    QAction* Item(TToolItem item) const { return items_[size_t(item)]; }
    // The button of a tool id; none for the tools without one.
    QToolButton* ToolButton(int id) const;
    QMenu* PopupMenu1 = nullptr;
    QAction* Window1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* Draw1 = nullptr;
    QAction* File1 = nullptr;
    QAction* BitmapReflection1 = nullptr;
    QAction* subOff = nullptr;  // Window > Off: only with a work area
    QMenu* ManualRepeatMenu = nullptr;  // Repeat > Manual Repeat
    QMenu* AutoRepeatMenu = nullptr;  // Repeat > Auto Repeat
    QAction* RepeatClose = nullptr;  // Repeat > Close, disabled at start
    QMenu* UndoMenu = nullptr;  // Undo > Undo, Redo
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QMenu* ZoomMenu = nullptr;  // the 17 zoom items
    QMenu* CtrlTPopupMenu = nullptr;
    // Items the popup adds while it is open; gone at its next opening.
    bool DynamicWorkAreaItems = false;
    bool StyleDeleteAllowed = true;

    // ---- state ----
    int8_t ActiveToolId = tiNone;
    int32_t SavedClientWidth = ClientWidth;
    uint8_t VectorEditMode = 0;
    std::array<uint8_t, ToolFamilyCount> ToolOpenedFlags {};
    TStringTable StringTable;  // section "MainMenu"
    QPoint PopupPosition;
    TMenuLayout MenuLayout;
    TSavedControlStates SavedStates;

    // Called when the palette window closes; the main window refreshes its menus.
    std::function<void(QObject* sender)> OnClose;
    // The main window's File > File Manager, Printing and Scanning, for the
    // buttons and popup items File, Printer and Scanner.
    std::function<void()> FileManagerClick;
    std::function<void()> PrintingClick;
    std::function<void()> ScanningClick;
    // The main window's commands of the shortcut set.
    std::function<void(const QString& category, const QString& caption)> FrameShortcut;
    // Clears inside the canvas's work area (the clear tool's command), for Delete.
    std::function<void(TMainImageForm* canvas)> ClearWindowIn;
    // Whether the open selection tool draws by outline with an area that may
    // not move yet: Move/Copy and Pattern Repeat wait meanwhile.
    std::function<bool()> OutlineHoldsMove;
    // The overview's own keys (it arms its zoom on "Z"), offered every key first.
    std::function<void(int key, Qt::KeyboardModifiers shift)> OverviewZoomKey;

    static constexpr int ClientWidth = 204;
    static constexpr int ClientHeight = 102;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The shortcut set's Undo, Redo or Save key while a text is typed on the
    // canvas (the set is off then): runs that command; false for any other.
    bool textEditFrameKey(int key, Qt::KeyboardModifiers shift);
    friend class TMainMenuTest;

    // MainMenu.cpp
    void buildButtons();
    void buildPopupMenu();
    void setTexts();
    QString text(char section, int index) const;
    void toolButtonClick(int tag);
    void buildPopupExtras();
    void buildCtrlTPopupMenu();
    void zoomClick(int zoomIn, int zoomOut);
    void undoWindowStep(bool back);
    void showNotInThisVersion(int textIndex);
    TShortcutContext shortcutContext() const;

    // MainMenuOpen.cpp
    bool openTool(int id, int flag = 0, bool visible = true);
    TToolForm* makeToolForm(int id);
    void parentToMainWindow(QWidget* form);
    void placeForm(QWidget* form, const TToolPlacement& rule);
    void finishOpen(int id, TToolForm* tool);
    void setToolPopupCaptions(int id, QMenu* menu);
    void subModeClick(int id, const QString& path, int tag);

    // MainMenuClose.cpp
    bool closeTool(int id, bool forced);
    void freeTool(int id);
    void track(int id, TToolForm* tool);

    // buttons: the active tool's button down, every other one up
    void syncButtons();
    TToolButtonStates readStates() const;
    void writeStates(const TToolButtonStates& states);
    // Printer and Scanner, buttons and popup items, stay disabled while the
    // main window has no printing or scanning to run.
    void disableMissingCommands();

    // MainMenuCanvas.cpp: the active canvas as the palette uses it
    TCanvasToolState canvasState() const;
    int canvasDepth() const;
    bool canvasHasWorkArea() const;
    bool canvasRepeatsOnCurrentLayer() const;
    void canvasBeforeClose();
    void canvasUpdatePenOptions();
    void canvasAfterClose();
    void canvasKey192(int key);
    void canvasExitBackGround();
    void canvasDropFreeTransform();
    void canvasLeaveTransformRegion();
    void canvasClearRepeatFlag();
    void canvasDrawRepeat();
    int canvasUnit() const;
    void setMainMenusEnabled(bool enabled);
    void focusMainWindow();
    void bindCanvasPopup(QMenu* menu);
    void setMainItemEnabled(const char* name, bool enabled);
    bool mainItemEnabled(const char* name) const;
    int screenRows() const;
    int mainClientHeight() const;
    QRect paletteRectInMain() const;
    void moveInMain(QWidget* form, const QRect& rect);

    std::array<QToolButton*, ToolButtonCount> buttons_ {};
    std::array<QAction*, ToolItemCount> items_ {};
};

// The tool palette, made by the main window; none before and after.
extern TMainMenuForm* MainMenuForm;

// The menu the canvas panel of a document window shows on a right click:
// the active tool's own, or the palette's PopupMenu1; none before a tool
// closed on it.
QMenu* CanvasPopupMenu(const TMainImageForm* canvas);

class TLumActionManager;
// Hands every fired action of the shortcut set to the tool palette, while
// the palette exists.
void ConnectShortcutActions(TLumActionManager& manager);
