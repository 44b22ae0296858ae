// Why a file cannot be read, found before any reader tries it, so that the
// user is told the cause rather than a reader's guess.
#pragma once

#include "foundation/MessageCode.h"

#include <QString>

// 0 when path is a regular file the user may open for reading;
// ErrFileMissing when nothing is there; ErrFileNoPermission when the user
// may not read it (or may not search a folder on the way); ErrOpenFile for
// a folder, a device or any other failure.
TMessageCode FileReadCode(const QString& path);
