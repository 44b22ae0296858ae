/*
 * Starts an external player on one movie file and shows the user a message when that does not
 * happen. The folder comes from the registry, and folder, program and movie are each checked
 * before a process is made.
 */
#include "foundation/ScreencamMovie.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "platform/RegistryIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// The movie is a file of the movie folder, links followed.
bool movieInFolder(const QString& folder, const QString& path)
{
    // Both canonical paths have links resolved, and each is empty when its target does not exist.
    const QString root = QDir(folder).canonicalPath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // The added slash keeps a sibling such as "/m/cam2/a.scm" from passing as part of "/m/cam".
    return !root.isEmpty() && QFileInfo(file).isFile() && file.startsWith(root + u'/');
}

} // namespace

bool PlayScreencamMovie(const QString& movie)
{
    const platform::TRegistryIniFile registry(RegistryRoot);
    const QString folder = registry.ReadString(QStringLiteral("Directory"), QStringLiteral("screencam"), QString());
    const QFileInfo program(folder + QStringLiteral("/scplayer.exe"));
    const QString path = folder + u'/' + movie;
    // The && chain stops at the first failed check, so startDetached must stay last.
    const bool started = !movie.isEmpty() && !folder.isEmpty() && QDir::isAbsolutePath(folder) && program.isFile()
        && program.isExecutable() && movieInFolder(folder, path)
        && QProcess::startDetached(program.absoluteFilePath(), { path }, folder);
    if (!started) {
        TMessageRequest request;
        request.Kind = mtInformation;
        request.PlainBox = true;
        request.Caption = QStringLiteral("Information");
        request.Text = QStringLiteral("can't play screencam movie.");
        RunMessageDialog(request);
    }
    return started;
}
