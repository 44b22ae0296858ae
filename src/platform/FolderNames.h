// The names in a folder read straight from the directory, for listings that
// need no file-information object per entry.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The names of the regular files in folder, links followed to what they
// point at (a broken link is no file), hidden names (a leading ".") left
// out, in the order the system gives them; empty when the folder cannot be
// read.
QStringList regularFileNames(const QString& folder);

} // namespace platform
