/*
 * Lists the names of regular files directly in a folder, in the order readdir gives them; a folder
 * that cannot be opened yields an empty list.
 */
#include "platform/FolderNames.h"

#include <QFile>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {

QStringList regularFileNames(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        bool regular = entry->d_type == DT_REG;
        // The entry type does not settle these cases. Flag 0 makes fstatat follow links, so a link
        // to a regular file counts and a dangling one does not.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (regular)
            names << QFile::decodeName(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

} // namespace platform
