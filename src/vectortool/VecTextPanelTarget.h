// What the tool window's deferred text-panel changes need of the text font
// panel and the text engine. A choice in one of the panel's combos is not
// applied while its list is open: the combo's close-up posts the change to
// the window (message 1880, one parameter per combo), and the window applies
// it once the list has closed, to the glyph selection of the edited text
// when there is one, else to the caret style of the next glyphs typed.
//
// The text panel fills these in when it builds its controls; a setter left
// empty makes its change do nothing.
#pragma once

#include "foundation/LogFont.h"

#include <QEvent>
#include <functional>

class QComboBox;

// The parameter of a deferred change: which combo closed.
enum TTextPanelChange : int {
    tpcFontName = 0,
    tpcFontSize = 1,
    tpcFontStyle = 2,
    tpcWidthGap = 3,
    tpcHeightGap = 4,
};

// Message 1880 of the tool window, carrying the change's parameter.
class TTextPanelChangeEvent : public QEvent {
public:
    static constexpr QEvent::Type EventType = QEvent::Type(QEvent::User + 856);
    explicit TTextPanelChangeEvent(int change) : QEvent(EventType), Change(change) {}
    const int Change;
};

struct TTextPanelTarget {
    // The text being edited has glyphs selected.
    std::function<bool()> HasTextSelection;
    // The font the panel's face, size and style make now.
    std::function<LOGFONTW()> PanelFont;
    // Changes of the selected glyphs.
    std::function<void(const LOGFONTW&)> SetTextFontName;
    std::function<void(const LOGFONTW&)> SetTextFontSize;
    std::function<void(const LOGFONTW&)> SetTextFontStyle;
    std::function<void(int percent)> SetTextCharGap;
    std::function<void(int percent)> SetTextLineGap;
    // The style of the next glyphs typed at the caret.
    std::function<void(const LOGFONTW&)> UpdateCaretStyle;
    std::function<void(int percent)> UpdateCaretLineGap;
    // The percentage the width (tpcWidthGap) or height (tpcHeightGap) gap
    // combo's item stands for: the gap table's entry, or the custom value
    // for "Other" and the separator.
    std::function<int(int change)> GapPercent;
    // The keyboard goes back to the canvas.
    std::function<void()> FocusCanvas;
};

// Leaving the combo runs enter, so that a value typed into it is taken as if
// Enter had been pressed there (the combo's own key handler with Enter and
// no shift keys).
void ConnectComboExit(QComboBox* combo, std::function<void()> enter);
