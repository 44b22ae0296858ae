/*
 * Loads and saves motif libraries as whole files and builds the paths they are kept under. Loading
 * takes all bytes into memory and hands them to ReadMotiveLibrary; saving writes through a
 * TAtomicFile and commits only once the written size is within the cap.
 */
#include "vectortool/MotiveLibraryFile.h"

#include "files/AtomicFile.h"
#include "foundation/Configuration.h"
#include "platform/BinaryStream.h"

#include <QFile>
#include <QFileInfo>

namespace {

qint64 writeCap = MaxLibraryBytes;

} // namespace

void SetMotiveLibraryWriteCap(qint64 bytes)
{
    writeCap = bytes < 0 ? MaxLibraryBytes : bytes;
}

TMessageCode LoadMotiveLibraryFile(const QString& path, TVecMotiveList& motives, int32_t layerKey)
{
    QFile file(path);
    if (!file.exists())
        return ErrFileMissing;
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    // Tested before readAll, so a file that is too large is never brought into memory.
    if (file.size() > MaxLibraryBytes)
        return ErrReadFile;
    const QByteArray bytes = file.readAll();
    // readAll returns no error of its own; a failed read shows only as a length other than the
    // file's size.
    if (bytes.size() != file.size())
        return ErrReadFile;
    return ReadMotiveLibrary(bytes, motives, layerKey);
}

TMessageCode SaveMotiveLibraryFile(const QString& path, const TVecMotiveList& motives)
{
    TAtomicFile file(path);
    if (!file.Open())
        return ErrWriteFile;
    platform::BinaryWriter out(file.Device());
    if (!WriteMotiveLibrary(out, motives))
        return ErrWriteFile;
    // The reader refuses the whole of a larger file.
    if (file.Device().pos() > writeCap) {
        file.Cancel();
        return ErrLibraryTooLarge;
    }
    if (!file.Commit())
        return ErrWriteFile;
    return NoError;
}

QString WithLibraryExtension(const QString& name)
{
    if (QFileInfo(name).suffix().toLower() == QLatin1String("vml"))
        return name;
    return name + QStringLiteral(".vml");
}

QString FreeLibraryNameBeside(const QString& path)
{
    const QFileInfo taken(path);
    const QString stem = taken.path() + u'/' + taken.completeBaseName();
    QString name;
    // The empty name forces the first pass: flowers.vml gives "flowers (2).vml", then "flowers
    // (3).vml" if that exists.
    for (int n = 2; name.isEmpty() || QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral(" (%1).vml").arg(n);
    return name;
}

QString MotiveFolder()
{
    // Without a user folder the path stays empty instead of becoming "/Motive" at the root.
    return UserFolder.isEmpty() ? QString() : UserFolder + QStringLiteral("/Motive");
}

QString DefaultMotiveLibrary()
{
    const QString folder = MotiveFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/default.vml");
}

QString ShippedMotiveLibrary()
{
    return InstallFolder + QStringLiteral("/Motive/default.vml");
}
