/*
 * Saves an area of an 8-bit image as a table file, reads such a table back as a pattern, and
 * settles where tables live and how they are named. SaveAptFile first has MakeAptTag build the
 * thumbnail in memory, then streams palette, header, image and thumbnail through a TAtomicFile, so
 * an early return leaves the target alone. LoadAptPattern takes the opposite way and checks the
 * header before it hands the file to the container reader. PrepareTreatmentFolder has to succeed
 * before AptPathInFolder can accept a name, because a missing folder has no canonical path.
 */
#include "files/AptFile.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "foundation/CombinePath.h"
#include "foundation/Configuration.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t AptWhite = 0xFFFFFF;

// Nearest-neighbour copies of the area's top-left srcW x srcH part onto the
// tag at (destX, destY), destW x destH pixels.
class AptTagPainter {
public:
    AptTagPainter(TSarvikBitmap& tag, TUnionBitmap& image, int32_t left, int32_t top)
        : tag_(tag), image_(image), left_(left), top_(top), bytes_(image.BitsPerPixel / 8)
    {
    }
    bool copy(int32_t destX, int32_t destY, int32_t destW, int32_t destH, int32_t srcW, int32_t srcH)
    {
        // Clipping shortens the destination but not the source, so a clipped copy would be
        // squeezed, not cut. MakeAptTag therefore passes a proportionally smaller source for its
        // last strip.
        destW = std::min(destW, TagWidth - destX);
        destH = std::min(destH, TagHeight - destY);
        // An empty strip counts as success: when the source share of the last strip truncates to
        // 0, that part of the tag stays white.
        if (destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0)
            return true;
        for (int32_t dy = 0; dy < destH; ++dy) {
            // The product is formed in 64 bits so that a large source side cannot overflow. With
            // srcH 200 and destH 100, dy 99 reads row 198 of the area; the result stays below
            // srcH.
            const int32_t sy = top_ + int32_t(int64_t(dy) * srcH / destH);
            const uint8_t* row = image_.ReadLineSpan(sy, left_, srcW);
            if (!row)
                return false;
            uint8_t* out = tag_.KitHandle.row(destY + dy) + size_t(destX) * size_t(bytes_);
            for (int32_t dx = 0; dx < destW; ++dx) {
                // The row is indexed by the image's own column, so left_ is added here although it
                // was also passed to ReadLineSpan.
                const int32_t sx = left_ + int32_t(int64_t(dx) * srcW / destW);
                std::copy_n(row + size_t(sx) * size_t(bytes_), bytes_, out + size_t(dx) * size_t(bytes_));
            }
        }
        return true;
    }

private:
    TSarvikBitmap& tag_;
    TUnionBitmap& image_;
    int32_t left_, top_, bytes_;
};

int32_t atLeastOne(long double v)
{
    // The floor of 1 keeps MakeAptTag from dividing by zero. A 1 x 1000 area has a scale of 0.1,
    // so its copy width truncates to 0 and becomes 1, which gives 80 copies across.
    return std::max<int32_t>(1, int32_t(std::trunc(v)));
}

bool hasControlCharacter(const QString& name)
{
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

QString WithAptExtension(const QString& name)
{
    // The bare name ".apt" becomes ".apt.apt", and "a.APT" becomes "a.APT.apt".
    if (name.size() > 4 && name.endsWith(QLatin1String(".apt"), Qt::CaseSensitive))
        return name;
    return name + QStringLiteral(".apt");
}

bool AptPathInFolder(const QString& folder, const QString& name, QString& path)
{
    path.clear();
    // Two dots are refused anywhere in the name, so "a..b" fails too.
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name.contains(QLatin1String("..")) || hasControlCharacter(name))
        return false;
    const QString stem = name.endsWith(QLatin1String(".apt")) ? name.left(name.size() - 4) : name;
    if (stem.trimmed().isEmpty())
        return false;
    const QString candidate = QDir(folder).filePath(name);
    // Only the parent is made canonical, so the table itself need not exist yet. Links in the
    // folder's path resolve alike on both sides of the comparison.
    const QString parent = QFileInfo(candidate).absoluteDir().canonicalPath();
    if (parent.isEmpty() || parent != QDir(folder).canonicalPath())
        return false;
    path = candidate;
    return true;
}

bool PrepareTreatmentFolder()
{
    if (TreatmentFolder.isEmpty())
        return false;
    // An existing folder ends the work here, so a shipped table the user has deleted does not come
    // back.
    if (QFileInfo(TreatmentFolder).isDir())
        return true;
    if (!QDir().mkpath(TreatmentFolder))
        return false;
    const QDir shipped(CombinePath(InstallFolder, QStringLiteral("Treatment")));
    // QFile::copy does not overwrite. Its result is ignored: a table that cannot be copied still
    // leaves a usable folder.
    for (const QString& name : shipped.entryList({ QStringLiteral("*.apt") }, QDir::Files))
        QFile::copy(shipped.filePath(name), QDir(TreatmentFolder).filePath(name));
    return true;
}

TMessageCode MakeAptTag(TSarvikBitmap& tag, TUnionBitmap& image, int32_t left, int32_t top, int32_t right,
    int32_t bottom)
{
    const bool eight = image.BitsPerPixel == 8;
    RGBQUAD colours[256] {};
    if (eight)
        image.GetPalette(0, 256, colours);
    if (!tag.Create(TagWidth, TagHeight, eight ? colours : nullptr, eight ? 8 : 24))
        return ErrNoMemory;
    tag.FillRect(AptWhite, 0, 0, TagWidth, TagHeight);
    const int32_t w = right - left, h = bottom - top;
    // An empty area is no error; its tag is plain white. The return also guards the divisions by w
    // and h below.
    if (w <= 0 || h <= 0)
        return NoError;
    if (!image.BeginLineAccess())
        return ErrNoMemory;
    AptTagPainter paint(tag, image, left, top);
    // The scales are reals; the products are formed in extended precision.
    const double sx = double(TagWidth) / w, sy = double(TagHeight) / h;
    bool ok = true;
    // The smaller scale is the one at which the whole area fits. Equal scales take the other
    // branch, where a single copy fills the tag.
    if (sx > sy) {
        // Tall area: full height, repeated across.
        const int32_t r = atLeastOne((long double)h * sy), c = atLeastOne((long double)w * sy);
        for (int32_t i = 0; i < TagWidth / c && ok; ++i)
            ok = paint.copy(c * i, 0, c, r, w, h);
        // The last strip takes the same fraction of source and destination, which keeps its scale.
        // A 64 x 100 area has c = 64 and 16 columns left, so q is 0.25 and 16 source columns fill
        // them.
        const long double q = (long double)(TagWidth % c) / c;
        if (ok && TagWidth % c != 0)
            ok = paint.copy(c * (TagWidth / c), 0, int32_t(std::trunc(c * q)), r, int32_t(std::trunc(w * q)), h);
    } else {
        // Wide area: full width, repeated down.
        const int32_t u = atLeastOne((long double)h * sx), cw = atLeastOne((long double)w * sx);
        for (int32_t j = 0; j < TagHeight / u && ok; ++j)
            ok = paint.copy(0, u * j, cw, u, w, h);
        // A 160 x 80 area has u = 40: two copies end at row 80, q is 0.5, and the upper 40 source
        // rows fill the last 20.
        const long double q = (long double)(TagHeight % u) / u;
        if (ok && TagHeight % u != 0)
            ok = paint.copy(0, u * (TagHeight / u), cw, int32_t(std::trunc(u * q)), w, int32_t(std::trunc(h * q)));
    }
    // A failed copy only clears ok and stops the loops, so each path after BeginLineAccess comes
    // through here.
    image.EndLineAccess();
    return ok ? NoError : ErrNoMemory;
}

TMessageCode SaveAptFile(const QString& path, const AptSource& source)
{
    if (!source.Image || !source.Palette || source.Image->BitsPerPixel != 8)
        return ErrWriteFile;
    const TileRect& area = source.Area;
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.CanvasSize = source.CanvasSize;
    // The record keeps the canvas's other values but takes the size of the saved area, since the
    // table holds just that part.
    SetCanvasSize(header.CanvasSize, pkCustom, area.width(), area.height());
    header.BitsPerPixel = 8;
    header.Storage = StorageModeZlib;

    TSarvikBitmap tag;
    if (const TMessageCode code = MakeAptTag(tag, *source.Image, area.left, area.top, area.right, area.bottom))
        return code;
    TAtomicFile file(path);
    if (!file.Open())
        return ErrCreateFile;
    // Commit runs only after a complete write. Otherwise the destructor of file discards the
    // temporary file.
    if (!SaveToSarvikFile(file.Device(), *source.Palette, header, source.Masked ? &area : nullptr, source.Image, tag)
        || !file.Commit())
        return ErrWriteFile;
    return NoError;
}

TMessageCode LoadAptPattern(const QString& path, TUnionBitmap& pattern)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    // The head first: only an 8-bit container is a table, and anything else
    // is refused before its body is laid out.
    DesignFileHeader header;
    // Reading the header moves the file position, and the container reader starts from the
    // beginning, hence the seek back to 0.
    if (!header.Read(file) || !header.IsContainer() || header.BitsPerPixel != 8 || !file.seek(0))
        return ErrReadFile;
    TPalette palette;
    return LoadFromSarvikFile(file, palette, header, &pattern, ftApt, false);
}
