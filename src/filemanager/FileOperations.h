// Copying, moving, trashing and renaming the files of the file manager,
// without a window: the question before an overwrite is the caller's.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace filemanager {

// Asked before an existing destination is replaced; true replaces it.
using OverwriteQuestion = std::function<bool(const QString& destination)>;

// Copies (or moves) source into folder under name. A destination that exists
// is replaced only after ask says yes; a moved destination that is replaced
// is first backed up. A move deletes the source only after its copy arrived
// (a read-only source too). Copying a file onto itself does nothing.
void PasteFile(const QString& source, const QString& folder, const QString& name, bool move,
    const OverwriteQuestion& ask);

// Moves each path to the desktop trash; the paths that could not be.
QStringList MoveToTrash(const QStringList& paths);

// Renames folder/oldName to folder/newName. 0xC0000013 for an empty name,
// 0x80000033 for one that would leave the folder ("/", "." or ".."; a ".."
// inside a name is kept), 0x80000004 when the rename failed (the name is
// taken, the file is gone).
TMessageCode RenameFile(const QString& folder, const QString& oldName, const QString& newName);

constexpr TMessageCode NameMissing = 0xC0000013u;
constexpr TMessageCode RenameFailed = 0x80000004u;
// The new name would take the file out of its folder ("/", ".", "..").
constexpr TMessageCode NameLeavesFolder = 0x80000033u;

} // namespace filemanager
