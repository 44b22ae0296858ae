// One item file (".ttd") of the texture library: an item name and its
// weaves in file order.
#pragma once

#include "foundation/MessageCode.h"
#include "weave/VazBitData.h"

#include <QString>
#include <memory>
#include <vector>

class TTextureItem {
public:
    QString FileName; // full path of the item file
    QString Name;
    std::vector<std::unique_ptr<TVazBitData>> Weaves;

    // Name as a decimal number (the repeat size of a foundation item), or -1.
    int GetSize() const;
    // Reads the file at path (FileName becomes path): 0, or 0x40000101 when it
    // cannot be opened, 0x40000104 for a short or impossible record. Bytes
    // after the counted weaves are not read. Nothing is kept on failure.
    TMessageCode LoadFromFile(const QString& path);
    // Replaces FileName whole: 0, or 0x40000100 / 0x40000105 with the old
    // file left as it was.
    TMessageCode SaveToFile() const;
};
