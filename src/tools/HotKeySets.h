// The shortcut sets on disk: the sets the program ships stay read-only among
// its resources; the user's own go to the per-user "HotKey" folder, where a
// set of the same name takes the place of the shipped one. The set list is
// the union of both folders.
//
// A set name becomes part of a file path: only names that stay one plain
// file name inside the folder are taken.
#pragma once

#include <QString>
#include <QStringList>

// Set names of both folders (the user's first), each once.
QStringList ShortcutSetNames();
// No "/", "\", NUL or "..", no leading ".", not empty.
bool IsValidShortcutSetName(const QString& name);
// The program's own set, whatever the spelling of the name and wherever the
// name's file would lie: it is neither saved over nor deleted.
bool IsProtectedShortcutSet(const QString& name);
// Where a set is saved: the user's folder.
QString UserShortcutSetPath(const QString& name);
// The set exists only among the shipped ones (the user has no own copy).
bool IsShippedOnlyShortcutSet(const QString& name);
