/*
 * Stores a text as lines of glyphs and translates one running character index into a line and a
 * column. The character lookups go through locate, which counts glyphs line by line, so their cost
 * grows with the number of lines.
 */
#include "vector/WordList.h"

#include "vector/VecData.h"

#include <algorithm>

TWordList::TWordList() = default;

// Defined here, where TVecData is complete, because destroying OwnedPath needs the full type.
TWordList::~TWordList() = default;

void TWordList::AddLine(std::unique_ptr<TLineTextBox> line)
{
    Lines.push_back(std::move(line));
}

void TWordList::InsertLine(int index, std::unique_ptr<TLineTextBox> line)
{
    index = std::clamp(index, 0, LineCount());
    Lines.insert(Lines.begin() + index, std::move(line));
}

void TWordList::DeleteLine(int index)
{
    if (Lines.empty())
        return;
    TLineTextBox* line = GetLine(index);
    // Found by pointer because GetLine may give another line than index names: with 3 lines, index
    // 7 deletes the last.
    Lines.erase(std::find_if(Lines.begin(), Lines.end(), [&](const auto& l) { return l.get() == line; }));
}

std::pair<int, int> TWordList::locate(int index) const
{
    if (index < 0)
        return { -1, 0 };
    int before = 0;
    for (size_t i = 0; i < Lines.size(); ++i) {
        const int count = int(Lines[i]->Glyphs.size());
        if (index < before + count)
            return { int(i), index - before };
        before += count;
    }
    return { -1, 0 };
}

void TWordList::DeleteChar(int index)
{
    const auto [line, column] = locate(index);
    if (line < 0)
        return;
    auto& glyphs = Lines[size_t(line)]->Glyphs;
    // The line stays even when its last glyph goes.
    glyphs.erase(glyphs.begin() + column);
}

GlyphRecord* TWordList::GetChar(int index) const
{
    const auto [line, column] = locate(index);
    return line < 0 ? nullptr : Lines[size_t(line)]->Glyphs[size_t(column)].get();
}

int TWordList::CharCount() const
{
    int count = 0;
    for (const auto& line : Lines)
        count += int(line->Glyphs.size());
    return count;
}

int TWordList::LineCount() const
{
    return int(Lines.size());
}

int TWordList::GetColumn(int index) const
{
    if (Lines.empty())
        return 0;
    const auto [line, column] = locate(index);
    if (line >= 0)
        return column;
    // Past the end: counted in the last line.
    return index - (CharCount() - int(Lines.back()->Glyphs.size()));
}

TLineTextBox* TWordList::GetLine(int index) const
{
    if (Lines.empty())
        return nullptr;
    if (index < 0 || index >= LineCount())
        return Lines.back().get();
    return Lines[size_t(index)].get();
}

std::unique_ptr<TVecData> TWordList::TakeOwnedPath()
{
    // Path keeps pointing at the object, so the link holds while the new owner keeps it alive. The
    // empty OwnedPath then marks the path as a list member.
    return std::move(OwnedPath);
}
