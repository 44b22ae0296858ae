// The folders the program works in, all derived from the environment on each
// call so that a test can point every one of them at a scratch directory.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The private per-user temporary folder: "lumora-<uid>" under $TMPDIR (default
// /tmp), mode 0700, created on first use. A folder of that name that another
// user owns or that is a symbolic link is refused: the result is then empty
// and nothing may be written there.
QString tempFolder();
// Where tempFolder() lives, without creating or checking it (for messages).
QString tempFolderPath();

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
QString configFolder();
// $XDG_DATA_HOME (~/.local/share) and $XDG_CACHE_HOME (~/.cache), by the same rule.
QString dataFolder();
QString cacheFolder();

// Makes the configuration, data and cache folders with every missing parent,
// each folder made here with mode 0700; folders that exist are left as they
// are. A new account has none of them. False when one cannot be made, with
// the first such folder in failedFolder.
bool EnsureUserFolders(QString* failedFolder = nullptr);

// $LUMORA_HOME, or the first folder of installFolderCandidates that holds the
// shipped resources/; the executable's folder when none does.
QString installFolder();
// Where the program looks for resources/ without $LUMORA_HOME: beside the
// executable, one level up from it (a build folder in the source tree),
// <prefix>/share/lumora of an installed program, and the source tree the
// build came from.
QStringList installFolderCandidates();
// Whether installFolder() holds resources/.
bool installFolderFound();

} // namespace platform
