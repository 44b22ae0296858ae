// The windows and program-wide objects of the folders above the viewer that
// the frame makes at start-up and later talks to: the shortcut set, the tool
// palette, the overview, the pen window, the pen and overview tab host, the
// palette window and the layer window. The viewer may not include their
// headers; the program's wiring (src/app) fills FrameTools before the frame
// is made.
//
// A factory left empty means the window is not part of this build: start-up
// goes on without it. A factory that is set and returns none has failed, and
// start-up ends as for any object that cannot be created. Every other member
// may be empty; the frame then skips the call.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TMainForm;
struct FilterParams;

// What the frame needs of the shortcut action manager.
class IFrameShortcuts {
public:
    virtual ~IFrameShortcuts() = default;
    // The actions run only while the set is enabled and active.
    virtual void SetActive(bool active) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // While a field has the keyboard the set is off, but for the window keys
    // (close, next window, exit), which no field types.
    virtual void SetFieldFocused(bool) {}
};

struct TFrameTools {
    using WindowFactory = std::function<QWidget*(TMainForm& frame)>;

    // Made in this order by the frame's create handler. The windows are owned
    // by the frame; they report closing through the frame's own watch.
    std::function<std::unique_ptr<IFrameShortcuts>(TMainForm& frame)> ActionManager;
    WindowFactory MainMenuForm;  // tool palette
    WindowFactory FullViewForm;  // overview
    WindowFactory PenManagerForm;
    // Made only when "status.ini" [MenuView] PenAndFullView is set; receives
    // the pen window and the overview (either may be none).
    std::function<QWidget*(TMainForm& frame, QWidget* pen, QWidget* overview)> PenAndNaviTabForm;
    WindowFactory PaletteForm;
    WindowFactory LayerForm;

    // Calls into the tool palette, the palette window and the pen window
    // beyond what the document windows' hooks (MainImageHooks.h) offer.
    std::function<void()> TextCursorTimer;
    std::function<void()> ResetChoiceColor;
    std::function<void()> ClosePalettePanels;
    std::function<void()> ClearColourSpread;  // pen window: spread off, nothing pending
    std::function<void()> ArrangeComboForms;  // tool palette: the screens changed
    // The File menu's printing and scanning commands (their items are
    // disabled in a build without them).
    std::function<void(TMainForm& frame)> Printing;
    std::function<void(TMainForm& frame)> PrinterSetup;
    std::function<void(TMainForm& frame)> Scanning;
    std::function<void(TMainForm& frame)> ScannerSetup;
    // View > LumWork: makes the order-sheet editor or brings it back (the
    // item is disabled in a build without it). The close question asks the
    // editor to save a modified sheet; false keeps the frame open.
    std::function<void(TMainForm& frame)> LumWork;
    std::function<bool(TMainForm& frame)> LumWorkCloseQuery;
    // Whether the order-sheet editor is shown and not minimised: the
    // shortcut keys are then its own, not the canvas's behind it.
    std::function<bool()> LumWorkShown;
    // A new program font reaches the colour library, colour chart and user
    // colour windows that are open.
    std::function<void()> ApplyFontToColourWindows;
    // Shows the environment preferences modally over the frame.
    std::function<void(QWidget* parent)> EnvironmentForm;
    // File > Image Vectorizer: opens the vectorizer's tool window on the
    // active design (the item is disabled in a build without it).
    std::function<void(TMainForm& frame)> ImageVectorizer;
    // Edit > HotKey: the shortcut editor, run modally; none hides the item.
    std::function<void(TMainForm& frame)> HotKeyEditor;
    // The image filter dialog: shows the kind's parameters of record
    // modally; true (OK) when the user accepted them into record. None
    // disables the Image menu's filters.
    std::function<bool(TMainForm& frame, int kind, FilterParams& record)> FilterDialog;
};

// Filled by the program's wiring; empty (no tool window at all) in a build of
// the viewer alone.
extern TFrameTools FrameTools;
