// The lines of a rich or path text (kind 5) and the path object it follows.
// Characters are addressed by one index over all lines, line 0 first.
//
// The path is normally another member of the same object list (not owned).
// A copy of a text that stands outside any list (an undo snapshot, a
// clipboard or work copy) owns a copy of its path instead: OwnedPath holds it
// and Path points at it, until a list takes it over with TakeOwnedPath.
#pragma once

#include "vector/LineTextBox.h"

#include <memory>
#include <vector>

class TVecData;

class TWordList {
public:
    TWordList();
    ~TWordList();
    TWordList(const TWordList&) = delete;
    TWordList& operator=(const TWordList&) = delete;

    void AddLine(std::unique_ptr<TLineTextBox> line);
    // At index, held to 0 .. LineCount().
    void InsertLine(int index, std::unique_ptr<TLineTextBox> line);
    // Destroys the line GetLine gives for the index.
    void DeleteLine(int index);
    // Frees the glyph at a global index; an index no line holds is ignored.
    void DeleteChar(int index);
    GlyphRecord* GetChar(int index) const;
    int CharCount() const;
    int LineCount() const;
    int GetColumn(int index) const;
    // The line; the last one for an index at or past the count (or below 0);
    // null when there is no line.
    TLineTextBox* GetLine(int index) const;

    // Gives up an owned path to the caller (the list it goes into).
    std::unique_ptr<TVecData> TakeOwnedPath();

    std::vector<std::unique_ptr<TLineTextBox>> Lines;
    TVecData* Path = nullptr;
    std::unique_ptr<TVecData> OwnedPath;

private:
    // The line holding a global index and the index's column there; line -1
    // when no line holds it.
    std::pair<int, int> locate(int index) const;
};
