#include "weave/StyleChart.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "files/SarvikFileDetail.h"
#include "files/SarvikTag.h"
#include "foundation/CanvasSize.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// The thumbnail in the chart's colours: the tag's white ground (index 0)
// and colour 1 white, the lines (colour 2 and up) black.
void recolourThumbnail(QImage& thumbnail)
{
    if (thumbnail.format() != QImage::Format_Indexed8)
        return;
    QList<QRgb> table(256, qRgb(0, 0, 0));
    table[0] = qRgb(255, 255, 255);
    table[1] = qRgb(255, 255, 255);
    thumbnail.setColorTable(table);
}

bool maskCovers(const uint8_t* row, int32_t x, bool eightBit)
{
    return eightBit ? row[x] != 0 : (row[x >> 3] & (0x80 >> (x & 7))) != 0;
}

} // namespace

// ---- the tree -----------------------------------------------------------------------------

void TStyleChart::Scan(const QString& root)
{
    root_ = root;
    bars_.clear();
    search_.SetMask(QStringLiteral("*.vaz"));
    search_.Extensions = { QStringLiteral(".vaz"), QStringLiteral(".vst") };
    search_.SetDirectory(root);
    search_.SetCollectFiles(true);
    search_.SetSubFolders(true);
    search_.Execute(nullptr);
    const TDirectoryInfor& top = search_.GetRoot();
    if (!top.Folders)
        return;
    for (const auto& barNode : *top.Folders) {
        TStyleBar bar;
        bar.Name = barNode->Name;
        for (size_t i = 0; barNode->Folders && i < barNode->Folders->size(); ++i) {
            const TDirectoryInfor& columnNode = *(*barNode->Folders)[i];
            TStyleColumn column;
            column.Name = columnNode.Name;
            if (columnNode.Files)
                for (const auto& file : *columnNode.Files)
                    column.Styles.push_back(file.get());
            bar.Columns.push_back(std::move(column));
        }
        bars_.push_back(std::move(bar));
    }
}

int TStyleChart::FindBar(const QString& name) const
{
    for (size_t i = 0; i < bars_.size(); ++i)
        if (bars_[i].Name == name)
            return int(i);
    return -1;
}

const TStyleBar* TStyleChart::Bar(int index) const
{
    return index >= 0 && index < int(bars_.size()) ? &bars_[size_t(index)] : nullptr;
}

TFileInfor* TStyleChart::StyleAt(int bar, int column, int row) const
{
    const TStyleBar* b = Bar(bar);
    if (!b || column < 0 || column >= int(b->Columns.size()))
        return nullptr;
    const TStyleColumn& c = b->Columns[size_t(column)];
    return row >= 0 && row < int(c.Styles.size()) ? c.Styles[size_t(row)] : nullptr;
}

QString TStyleChart::underRoot(const QStringList& parts) const
{
    if (root_.isEmpty())
        return {};
    QString path = QDir::cleanPath(root_);
    for (const QString& part : parts) {
        if (!IsStyleName(part))
            return {};
        path += u'/' + part;
    }
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(QDir::cleanPath(root_) + u'/') ? clean : QString();
}

QString TStyleChart::BarPath(const QString& bar) const { return underRoot({ bar }); }

QString TStyleChart::ColumnPath(const QString& bar, const QString& column) const
{
    return underRoot({ bar, column });
}

QString TStyleChart::StylePath(const TFileInfor& style) const
{
    QStringList parts = style.Folder.split(u'/', Qt::SkipEmptyParts);
    parts.append(style.Name);
    return underRoot(parts);
}

TMessageCode TStyleChart::MakeThumbnails(int bar)
{
    const TStyleBar* b = Bar(bar);
    if (!b)
        return 0;
    for (const TStyleColumn& column : b->Columns)
        for (TFileInfor* style : column.Styles) {
            const QString path = StylePath(*style);
            QFile file(path);
            if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
                return ErrOpenFile;
            uint32_t head = 0;
            const TMessageCode code
                = LoadFromSarvikTag(file, *style, GetFileTypeFromExt(StyleExtension(style->Name).toLower()), &head);
            if (code) {
                style->Thumbnail.reset();
                continue;
            }
            DesignFileHeader probe;
            probe.Magic0 = uint8_t(head);
            probe.Magic1 = uint8_t(head >> 8);
            probe.Version = uint16_t(head >> 16);
            if (probe.IsContainer() && !IsVectorStyle(style->Name))
                recolourThumbnail(*style->Thumbnail);
        }
    return 0;
}

void TStyleChart::FreeThumbnails(int bar)
{
    if (const TStyleBar* b = Bar(bar))
        for (const TStyleColumn& column : b->Columns)
            for (TFileInfor* style : column.Styles)
                style->Thumbnail.reset();
}

// ---- names and colours ---------------------------------------------------------------------

QString StyleExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

bool IsVectorStyle(const QString& name)
{
    const QString ext = StyleExtension(name);
    return ext == QLatin1String(".vst") || ext == QLatin1String(".tvst");
}

bool IsStyleName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(u'.'))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString StyleFileName(const QString& typed, bool vector)
{
    if (StyleExtension(typed) == QLatin1String(".ttex"))
        return typed;
    return typed + (vector ? QStringLiteral(".vst") : QStringLiteral(".vaz"));
}

int StyleColorFor(const TPalette& palette)
{
    // Entries up to the use colour are in use: the last of them serves only
    // when it is black already, so that no colour of the design changes.
    // Entry 1 is the ground and never takes lines.
    const int use = std::max<int>(palette.GetUseColor(), 1);
    if (use >= 2 && palette.GetColorRef(use) == 0)
        return use;
    return use + 1;
}

void ReserveStyleColor(TPalette& palette, int index)
{
    if (index < 0 || index >= 252)
        return;
    if (index > palette.GetUseColor() || palette.GetColorRef(index) != 0)
        palette.GetColorData(index).SetRGB(0, 0, 0);
    if (index > palette.GetUseColor())
        palette.SetUseColor(uint16_t(index));
}

bool SelectionHasStyleColors(TUnionBitmap& image, TSarvikBitmap& selection, bool eightBitSelection, int32_t left,
    int32_t top, TUnionBitmap* layerMask)
{
    if (image.BitsPerPixel != 8)
        return true;
    if (!selection.BeginLineAccess())
        return false;
    bool ok = image.BeginLineAccess();
    const bool masked = ok && layerMask && layerMask->BitsPerPixel == 8;
    if (masked && !layerMask->BeginLineAccess())
        ok = false;
    const int32_t right = std::min(left + selection.Width, image.Width);
    const int32_t bottom = std::min(top + selection.Height, image.Height);
    for (int32_t y = std::max(top, 0); ok && y < bottom; ++y) {
        const uint8_t* inside = selection.GetRow(y - top);
        const uint8_t* pixels = image.ReadLine(y);
        const uint8_t* guard = masked ? layerMask->ReadLine(y) : nullptr;
        if (!inside || !pixels || (masked && !guard)) {
            ok = false;
            break;
        }
        for (int32_t x = std::max(left, 0); x < right; ++x)
            if (maskCovers(inside, x - left, eightBitSelection) && (!guard || guard[x] == 0) && pixels[x] != 1
                && pixels[x] != 2) {
                ok = false;
                break;
            }
    }
    if (masked)
        layerMask->EndLineAccess();
    image.EndLineAccess();
    selection.EndLineAccess();
    return ok;
}

// ---- files -----------------------------------------------------------------------------------

TMessageCode SaveStyleFile(const QString& path, const TPalette& palette, const CanvasSizeInfo& size,
    TUnionBitmap& image, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.Width);
    bottom = std::min(bottom, image.Height);
    if (image.BitsPerPixel != 8 || left >= right || top >= bottom)
        return ErrWriteFile;
    TPalette stored;
    stored.Assign(palette);
    stored.GetColorData(1).SetRGB(255, 255, 255);
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.CanvasSize = size;
    SetCanvasSize(header.CanvasSize, pkCustom, right - left, bottom - top);
    header.BitsPerPixel = 8;
    header.Storage = StorageModeZlib;
    TSarvikBitmap tag;
    if (MakeSarvikTag(tag, image, 1, left, top, right, bottom) != 0)
        return ErrNoMemory;
    TAtomicFile file(path);
    if (!file.Open())
        return ErrCreateFile;
    const TileRect region { left, top, right, bottom };
    const char none = 0;
    if (!SaveToSarvikFile(file.Device(), stored, header, &region, &image, tag) || file.Device().write(&none, 1) != 1
        || !file.Commit())
        return ErrWriteFile;
    return 0;
}

TMessageCode LoadStyleMask(const QString& path, int32_t maxWidth, int32_t maxHeight, bool mirror, TUnionBitmap& mask)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    TPalette palette;
    DesignFileHeader header;
    TUnionBitmap style;
    if (const TMessageCode code = LoadFromSarvikFile(file, palette, header, &style, ftVaz, true))
        return code;
    if (header.HasMagic() && header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    if (style.BitsPerPixel != 8 || style.Width <= 0 || style.Height <= 0)
        return ErrReadFile;
    if (style.Width > maxWidth || style.Height > maxHeight)
        return InfoStyleTooLarge;
    const std::array<RGBQUAD, 256> grey {};
    if (!mask.Create(style.Width, style.Height, grey.data(), 8))
        return ErrNoMemory;
    if (!style.BeginLineAccess())
        return ErrNoMemory;
    if (!mask.BeginLineAccess()) {
        style.EndLineAccess();
        return ErrNoMemory;
    }
    const int32_t w = style.Width;
    for (int32_t y = 0; y < style.Height; ++y) {
        const uint8_t* in = style.ReadLine(y);
        uint8_t* out = mask.ReadLine(y);
        for (int32_t x = 0; x < w; ++x)
            out[mirror ? w - 1 - x : x] = in[x] <= 1 ? 255 : 0;
        mask.WriteLine(y);
    }
    mask.EndLineAccess();
    style.EndLineAccess();
    return 0;
}

// ---- search ------------------------------------------------------------------------------------

bool TStyleSearch::Matches(const QString& name) const
{
    const QString lower = name.toLower();
    if (All)
        return lower.contains(Text.toLower());
    QString exact = Text.toLower();
    if (!exact.endsWith(QLatin1String(".vaz")))
        exact += QLatin1String(".vaz");
    return lower == exact;
}

bool TStyleSearch::Start(const TStyleBar& bar, const QString& text, bool all, int& column, int& row)
{
    Text = text;
    All = all;
    Count = 0;
    Number = 0;
    Column = 0;
    Row = 0;
    for (const TStyleColumn& c : bar.Columns)
        for (const TFileInfor* style : c.Styles)
            if (Matches(style->Name)) {
                ++Count;
                Number = 1;
            }
    if (Count == 0)
        return false;
    return Next(bar, column, row) && (Number = 1, true);
}

bool TStyleSearch::Next(const TStyleBar& bar, int& column, int& row)
{
    for (int c = Column; c < int(bar.Columns.size()); ++c) {
        const std::vector<TFileInfor*>& styles = bar.Columns[size_t(c)].Styles;
        for (int r = c == Column ? Row : 0; r < int(styles.size()); ++r) {
            if (!Matches(styles[size_t(r)]->Name))
                continue;
            column = c;
            row = r;
            ++Number;
            // The next step starts after this match: in the same column for
            // the substring search, in the next column for the plain one
            // (a name is there once per column).
            Column = c;
            Row = r + 1;
            if (!All) {
                Column = c + 1;
                Row = 0;
            }
            return true;
        }
    }
    Column = int(bar.Columns.size());
    Row = 0;
    return false;
}
