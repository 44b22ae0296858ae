// The safety copy of a file taken before it is overwritten.
//
// Backups lie in the "Backup" folder of the per-user settings folder (the
// install folder is read-only to the program), one per file name: "<name>.bak",
// where name is the file's own name without any folder. A later backup of a
// file of the same name from another folder replaces it, so a backup is put
// back only over the very file it was taken from, in this run.
#pragma once

#include <QString>

// UserFolder + "/Backup"; empty while the per-user folder is unknown.
QString BackupFolder();
// The backup file of a file: BackupFolder()/<file name>.bak.
QString BackupFilePath(const QString& folder, const QString& name);

// Copies folder/name (name alone is the path when folder is the text "0")
// into the backup folder, making the folder when needed. True when the copy
// was made.
bool BackupFile(const QString& folder, const QString& name);
// Copies the backup back over the file. False, changing nothing, when there
// is no backup or the backup there was taken from another file.
bool RestoreBackupFile(const QString& folder, const QString& name);
