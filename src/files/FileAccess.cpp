/*
 * Opens the path for reading, as a reader would, and turns the outcome into a message code, so
 * permissions along the whole path are tested by the system itself.
 */
#include "files/FileAccess.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TMessageCode FileReadCode(const QString& path)
{
    if (path.isEmpty())
        return ErrFileMissing;
    // Non-blocking, so that a FIFO in the way does not hang the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return ErrFileMissing;
        case EACCES:
        case EPERM:
            return ErrFileNoPermission;
        default:
            return ErrOpenFile;
        }
    }
    struct stat st {};
    // A folder also opens read-only without error, so the kind is checked on the open descriptor,
    // which stays on the same file even if the path changes meanwhile.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? NoError : ErrOpenFile;
}
