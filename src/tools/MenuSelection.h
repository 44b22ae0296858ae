// The choice and order of the tool palette's buttons as the preferences edit
// it: the palette list (tools shown, in order) and the pool (tools left out,
// in the order they were put there). Tool ids 0..31 are the palette's button
// Tags. Every id is in exactly one of the two lists.
#pragma once

#include <QString>
#include <vector>

constexpr int MenuToolCount = 32;
// The palette's order when the user asks for the default.
extern const char* const DefaultMenuOrder;

struct TMenuSelection {
    std::vector<int> Palette;
    std::vector<int> Pool;

    // The ids of an "Order" text: decimal numbers between blanks. A token that
    // is no number, an id outside 0..31 and a repeated id are skipped.
    static std::vector<int> ParseOrder(const QString& order);

    // The palette holds the ids of order; the pool every other id, ascending.
    void Load(const QString& order);
    // Every tool on the palette in the default order; the pool empty.
    void RestoreDefault();
    // A click on a tool of one list moves it to the end of the other.
    void MoveToPool(int id);
    void MoveToPalette(int id);
    // A tool of the palette dragged to another place in it: it stands at
    // index afterwards (the last place for an index past the end).
    void MoveInPalette(int id, int index);
    // "Order" as stored: each id followed by one blank.
    QString OrderText() const;
};
