// This process's own folder for its paging, undo and layer files, inside the
// private per-user temporary folder: "run-<pid>" (or "run-<pid>-<n>"), held
// by an exclusive lock on the file "run-<pid>.lock" beside it for as long as
// the process lives. The folder and everything in it go when the process exits normally;
// the folders of processes that died without that are removed by the next
// process that makes its own, and by RemoveDeadProcessFolders.
#pragma once

#include <QString>

namespace platform {

// Made on first use (and again after TMPDIR changes); empty when the private
// temporary folder cannot be had. Making it first removes the folders that
// processes now gone left behind.
QString processTempFolder();

// Removes every "run-*" folder under tempFolder() whose lock no living
// process holds, with its lock file; the folders of running processes stay.
// Returns how many were removed.
int RemoveDeadProcessFolders();

} // namespace platform
