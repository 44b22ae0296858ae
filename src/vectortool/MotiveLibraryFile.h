// Motif library files on disk: read whole (a file too large for any library
// is refused), written through a temporary file that replaces the old one
// only when written whole; the user's default library and its shipped seed.
#pragma once

#include "foundation/MessageCode.h"
#include "vector/VecMotive.h"

#include <QString>
#include <QtGlobal>

// The largest library file the reader takes: far above any library a user
// keeps (a motif is a few kilobytes).
constexpr qint64 MaxLibraryBytes = qint64(512) * 1024 * 1024;

// NoError; ErrFileMissing, ErrOpenFile, or ErrReadFile when the file is bad
// (the motifs read before the fault are appended).
TMessageCode LoadMotiveLibraryFile(const QString& path, TVecMotiveList& motives, int32_t layerKey);
// NoError; ErrLibraryTooLarge for a file past MaxLibraryBytes, or
// ErrWriteFile; the old file is then left as it was.
TMessageCode SaveMotiveLibraryFile(const QString& path, const TVecMotiveList& motives);
// Test seam: the size the writer holds a library to in place of
// MaxLibraryBytes; a negative size restores it.
void SetMotiveLibraryWriteCap(qint64 bytes);

// name with ".vml" appended unless its extension is ".vml" in any case.
QString WithLibraryExtension(const QString& name);
// A library name in the folder of path that no file has yet: its stem
// followed by " (2)", " (3)" and so on.
QString FreeLibraryNameBeside(const QString& path);

// "Motive" in the user's settings folder, and the default library there.
QString MotiveFolder();
QString DefaultMotiveLibrary();
// The read-only copy shipped with the program that seeds the user's.
QString ShippedMotiveLibrary();
