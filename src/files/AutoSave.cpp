/*
 * Writes the whole document to a file and, only if that worked, makes this file the document's
 * own. AutoSaveToFile picks the writer by type: write3D builds its header here and goes through a
 * TAtomicFile, while the other types go to WriteWholeDesign. A nonzero code from either leaves the
 * document's name, type and modified flag as they were.
 */
#include "files/AutoSave.h"

#include "files/AtomicFile.h"
#include "foundation/CombinePath.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/DesignSave.h"
#include "files/FileType.h"
#include "foundation/ErrorLog.h"
#include "imaging/UnionBitmap.h"

#include <exception>

namespace {

TMessageCode autoSaveLogged(TMessageCode code, int line)
{
    WriteErrorLog(code, QStringLiteral("AutoSave"), QStringLiteral("TMainImageForm::AutoSaveToFile"), line);
    return code;
}

TMessageCode write3D(TDesignDocument& document, const QString& path, uint8_t storage)
{
    const TUnionBitmap* image = document.Image();
    if (!DesignFileRoutes || !image)
        return autoSaveLogged(ErrWriteFile, __LINE__);
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.CanvasSize = document.CanvasSize;
    // Only the header's copy takes the image's size; the document's own record is not changed.
    header.CanvasSize.Width = image->Width;
    header.CanvasSize.Height = image->Height;
    header.BitsPerPixel = 24;
    header.Storage = storage;
    TAtomicFile file(path);
    if (!file.Open())
        return autoSaveLogged(ErrCreateFile, __LINE__);
    // The writer's code is passed on without a log entry from here, and leaving without Commit
    // discards the temporary file.
    if (const TMessageCode code = DesignFileRoutes->Save3DData(document, file.Device(), header))
        return code;
    return file.Commit() ? 0 : autoSaveLogged(ErrWriteFile, __LINE__);
}

} // namespace

TMessageCode AutoSaveToFile(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint8_t type)
{
    if (document.RepeatActive)
        return 0;
    const QString path = CombinePath(folder, name);
    TMessageCode code;
    // An exception from a writer becomes an ordinary error code, so the caller has one kind of
    // failure to handle.
    try {
        code = type == ftT3d ? write3D(document, path, storage) : WriteWholeDesign(document, path, storage);
    } catch (const std::exception&) {
        code = autoSaveLogged(ErrWriteFile, __LINE__);
    }
    if (code)
        return code;
    document.FileDir = folder;
    document.FileName = name;
    // What a later File > Save writes must be what this file now holds.
    document.FileType = type;
    document.Modified = false;
    return 0;
}
