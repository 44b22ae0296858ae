// The tool palette's grid of chosen buttons: status.ini [MenuSelect] switches
// a custom layout on (Number above 0) and lists the Tags to show, in order,
// in Order (decimal Tags separated by spaces). Eight buttons fill a row, rows
// are 24 pixels apart; the buttons left out are hidden at the positions after
// the listed ones. A piece of Order that is not a Tag of a button (not a
// number, or outside 0..31) is skipped: it takes no place and no row.
#pragma once

#include <QString>
#include <array>
#include <vector>

struct TButtonPlacement {
    int Position = -1;  // -1: never placed (the design place stays)
    int Left = 0;
    int Top = 0;
    bool Visible = true;
};

struct TMenuLayout {
    bool Custom = false;  // false: every button keeps its design place
    std::vector<int> MenuOrder;  // the listed Tags, as read
    std::array<TButtonPlacement, 32> Placements {};  // by Tag; a Tag placed twice keeps its later place
    int PaletteHeight = 0;  // for a custom layout

    // Places the button of a Tag at a grid position; other Tags are ignored.
    void PlaceToolButton(int tag, int position, bool visible);
};

// The layout of Number and Order as [MenuSelect] holds them.
TMenuLayout MenuLayoutOf(int number, const QString& order);
// Reads [MenuSelect] of the status.ini at statusIni; a missing file or
// section gives the design layout.
TMenuLayout LoadMenuSelection(const QString& statusIni);

// The buttons whose hints take the shortcut set's text, with their caption
// in category "MainMenu".
struct TShortcutHintPair {
    int Tag;
    const char* Caption;
};
extern const std::array<TShortcutHintPair, 13> ToolButtonShortcutHints;
