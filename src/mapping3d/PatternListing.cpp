/*
 * Lists the files of a folder together with the thumbnail, size and time shown for them.
 * ListPatternFiles scans the folder and hands the names one by one to ReadPatternFile, which asks
 * for a stored thumbnail first and turns to decoding when the answer is ErrNotAPicture. Decoding
 * runs through PictureRows, which brings the image to 24-bit rows, and then PatternThumbnail,
 * which samples them. A file that fails on the way is dropped and the scan goes on.
 */
#include "mapping3d/PatternListing.h"

#include "filemanager/FolderListing.h"
#include "imaging/UnionBitmap.h"
#include "mapping3d/FabricSource.h"
#include "platform/kit/KitBitmap.h"
#include "platform/kit/KitColor.h"

#include <QDir>
#include <algorithm>

QImage PatternThumbnail(const uint8_t* rows, int32_t stride, int32_t width, int32_t height)
{
    QImage tag(PatternTagWidth, PatternTagHeight, QImage::Format_RGB888);
    tag.fill(Qt::white);
    if (!rows || width < 1 || height < 1)
        return tag;
    // The smaller ratio keeps the proportions: 160 x 100 gives s = 0.5 and covers 80 x 50 of the
    // tag. A picture smaller than the tag is enlarged.
    const double s = std::min(double(PatternTagWidth) / width, double(PatternTagHeight) / height);
    const int tw = std::max(1, int(width * s)), th = std::max(1, int(height * s));
    for (int y = 0; y < th; ++y) {
        // Nearest-pixel sampling; the min keeps the index inside the picture should y / s round up
        // to height.
        const uint8_t* row = rows + size_t(std::min(height - 1, int(y / s))) * size_t(stride);
        uchar* out = tag.scanLine(y);
        for (int x = 0; x < tw; ++x) {
            const uint8_t* p = row + size_t(std::min(width - 1, int(x / s))) * 3;
            // The source is B,G,R but Format_RGB888 stores red first, hence the swap.
            out[x * 3] = p[2], out[x * 3 + 1] = p[1], out[x * 3 + 2] = p[0];
        }
    }
    return tag;
}

bool PictureRows(TUnionBitmap& image, std::vector<uint8_t>& rows, int32_t& stride)
{
    if (image.BitsPerPixel != 24 && !image.ChangeColorResolution(24, kit::ColorResByteOrderBgr, 0, nullptr))
        return false;
    stride = kit::bytesPerLineFor(image.Width, 24);
    try {
        rows.resize(size_t(stride) * size_t(image.Height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return image.GetRect(rows.data(), stride, 0, 0, image.Width, image.Height);
}

bool ReadPatternFile(const QString& folder, const QString& name, TPatternFile& out)
{
    const QString path = QDir(folder).filePath(name);
    filemanager::FileFacts facts;
    if (!filemanager::StatFile(path, facts) || !facts.IsFile)
        return false;
    const TMessageCode stored = LoadFabricDesignTag(path, out.Tag);
    if (stored == ErrNotAPicture) {
        TUnionBitmap picture;
        picture.PageFileOnDemand = true;
        std::vector<uint8_t> rows;
        int32_t stride = 0;
        // A file the kit cannot read (a DXF drawing among them) is not listed.
        if (LoadFabricPicture(path, picture) || !PictureRows(picture, rows, stride))
            return false;
        out.Tag = PatternThumbnail(rows.data(), stride, picture.Width, picture.Height);
    } else if (stored != NoError) {
        return false;
    }
    // On failure out.Tag may already be overwritten, so callers use out only after true.
    out.Name = name;
    out.Size = facts.Size;
    out.ModifiedSeconds = facts.ModifiedSeconds;
    return true;
}

std::vector<TPatternFile> ListPatternFiles(
    const QString& folder, const QString& mask, const std::function<void(int)>& progress)
{
    const QStringList names = filemanager::ScanFolder(folder, mask);
    std::vector<TPatternFile> files;
    files.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        // i stays below the count, so 100 is never reported here: four files give 0, 25, 50 and
        // 75.
        if (progress)
            progress(int(i * 100 / names.size()));
        TPatternFile file;
        if (ReadPatternFile(folder, names[i], file))
            files.push_back(std::move(file));
    }
    return files;
}

QString PatternSizeText(int64_t bytes)
{
    return QString::number(double(bytes) / 1024.0, 'g', 15) + QLatin1String("KB");
}

QString PatternDateText(int64_t modifiedSeconds)
{
    return modifiedSeconds < 0 ? QString() : filemanager::DateText(modifiedSeconds);
}
