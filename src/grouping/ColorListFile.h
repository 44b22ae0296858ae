// The last-used colour lists of the grouping workspace, kept between
// openings in small text files: the count on the first line, then one
// colour per line as its blue, green and red bytes in decimal.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

// A list file holds at most this many colours; a larger count is cut.
constexpr int MaxColorListFileCount = 256;

// Writes the list (atomically) when it is not empty or restoredCount > 0;
// otherwise leaves the file alone. False when writing failed.
bool SaveColorList(const std::vector<uint32_t>& colours, const QString& path, int restoredCount);

// Appends the file's colours to the list, at most `most` of them (a list
// with less room than a file passes its own). A missing file leaves the
// list; a count that is not a number or below 0 reads nothing; entries
// missing or unreadable at the end repeat the last colour read (0 when none).
void LoadColorList(std::vector<uint32_t>& colours, const QString& path, int most = MaxColorListFileCount);
