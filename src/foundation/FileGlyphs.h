// The pictures of the file commands that the library windows, the table
// windows and the order-sheet editor share (read, save, delete, a new
// folder, ...), drawn in code on a 16 x 16 grid.
#pragma once

#include <QIcon>

enum class TFileGlyph {
    Open,  // read a file: an open folder
    Save,  // a disk
    SaveAs,  // a disk being written
    Merge,  // a sheet joining another
    Delete,  // a bin
    Rename,  // a name being written
    NewFolder,  // a folder with a plus
    ViewOptions,  // an eye
    Search,  // a magnifier
    SizeOptions,  // a frame with a stretching arrow
    SameSize,  // two equal frames joined
    Exit,  // a door left by an arrow
    Shelf,  // pieces kept side by side: the library shown or put away
    TakeIn,  // a design going into the folder
};

QIcon FileGlyph(TFileGlyph glyph);
