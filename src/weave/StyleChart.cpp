/*
 * Merges the user's and the shipped style folders into one sorted tree of bars, columns and
 * styles, and makes, writes, loads and searches those styles. Scan comes first: the columns hold
 * plain pointers to entries owned by the two searches, so a new scan ends the life of every
 * TFileInfor taken earlier. Paths are built from names that pass IsStyleName, under the root the
 * style came from. MakeThumbnails and FreeThumbnails fill and empty the images of one bar at a
 * time. Saving and loading styles use the design container format, and a loaded style becomes a
 * mask of lines and ground.
 */
#include "weave/StyleChart.h"

#include "colour/Palette.h"
#include "colour_controls/UserColor_F.h"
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
#include "imaging/WorkArea.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

// The thumbnail in the chart's colours: the tag's white ground (index 0)
// and colour 1 white, the lines (colour 2 and up) black.
void recolourThumbnail(QImage& thumbnail)
{
    // Images of 24 bits have no colour table and stay as they are.
    if (thumbnail.format() != QImage::Format_Indexed8)
        return;
    // Only the table is replaced, not the pixels: a pixel of index 0 or 1 now shows white, one of
    // index 2 or 7 black.
    QList<QRgb> table(256, qRgb(0, 0, 0));
    table[0] = qRgb(255, 255, 255);
    table[1] = qRgb(255, 255, 255);
    thumbnail.setColorTable(table);
}

// The chart paints thumbnails as images: the bitmap the style reader
// filled, with its colours.
QImage thumbnailImage(const TSarvikBitmap& bitmap)
{
    const kit::KitBitmap& k = bitmap.KitHandle;
    const bool eight = k.bitsPerPixel == 8;
    // Any other depth or an empty size gives a null image, which MakeThumbnails treats as an
    // unreadable style.
    if (k.width <= 0 || k.height <= 0 || (!eight && k.bitsPerPixel != 24))
        return {};
    QImage image(k.width, k.height, eight ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (image.isNull())
        return {};
    if (eight) {
        QList<QRgb> table(256);
        for (size_t i = 0; i < 256; ++i)
            table[qsizetype(i)] = qRgb(k.palette[i].red, k.palette[i].green, k.palette[i].blue);
        image.setColorTable(table);
    }
    const int rowBytes = eight ? k.width : 3 * k.width;
    // Rows are copied one at a time because QImage pads its lines to four bytes: a 24-bit row 81
    // pixels wide has 243 bytes of pixels in a line of 244.
    for (int32_t y = 0; y < k.height; ++y)
        std::memcpy(image.scanLine(y), k.row(y), size_t(rowBytes));
    return image;
}

} // namespace

// ---- the tree -----------------------------------------------------------------------------

namespace {

// The entry named name of a list in name order, made in its place when
// missing.
template <typename T>
T& entryNamed(std::vector<T>& list, const QString& name)
{
    // The binary search needs the list in name order, and inserting at the found place keeps it
    // so. An insertion can move the other entries, so a returned reference holds only until the
    // next call on the same list.
    auto at = std::lower_bound(
        list.begin(), list.end(), name, [](const T& entry, const QString& key) { return entry.Name < key; });
    if (at == list.end() || at->Name != name) {
        T made;
        made.Name = name;
        at = list.insert(at, std::move(made));
    }
    return *at;
}

// A path of plain names under root; empty when a part is not one or the
// result would leave root.
QString underRoot(const QString& root, const QStringList& parts)
{
    if (root.isEmpty())
        return {};
    QString path = QDir::cleanPath(root);
    for (const QString& part : parts) {
        if (!IsStyleName(part))
            return {};
        path += u'/' + part;
    }
    // The separator is part of the comparison, so with root "/s" the path "/s/Bar" passes, but
    // "/s2" or the root itself doesn't.
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(QDir::cleanPath(root) + u'/') ? clean : QString();
}

} // namespace

void TStyleChart::Scan(const QString& root, const QString& shippedRoot)
{
    root_ = root;
    // When both roots are the same folder the shipped one is dropped, otherwise the second pass
    // would mark the user's own folders as shipped.
    shippedRoot_ = QDir::cleanPath(shippedRoot) == QDir::cleanPath(root) ? QString() : shippedRoot;
    // Both lists point into the search trees, so they are emptied before the searches run again
    // and replace those entries.
    bars_.clear();
    shippedStyles_.clear();
    // The user's tree has to go in first: addTree keeps the style that is already in a column,
    // which is how the user's file hides a shipped one of the same name.
    addTree(search_, root_, false);
    if (shippedRoot_.isEmpty())
        shippedSearch_.GetRoot().Clear();
    else
        addTree(shippedSearch_, shippedRoot_, true);
    // Sorted by address, as the binary search in IsShipped requires.
    std::sort(shippedStyles_.begin(), shippedStyles_.end());
}

void TStyleChart::addTree(TSearchFile& search, const QString& root, bool shipped)
{
    search.SetMask(QStringLiteral("*.vaz"));
    search.Extensions = { QStringLiteral(".vaz"), QStringLiteral(".vst") };
    search.SetDirectory(root);
    search.SetCollectFiles(true);
    search.SetSubFolders(true);
    search.Execute(nullptr);
    const TDirectoryInfor& top = search.GetRoot();
    if (!top.Folders)
        return;
    // The first folder level gives the bars and the second the columns. Files lying directly in
    // the root or in a bar are passed over, as are folders below a column.
    for (const auto& barNode : *top.Folders) {
        TStyleBar& bar = entryNamed(bars_, barNode->Name);
        // The mark is added and never taken away, so a folder present in both trees counts as
        // shipped even if it also holds styles of the user's.
        bar.Shipped = bar.Shipped || shipped;
        for (size_t i = 0; barNode->Folders && i < barNode->Folders->size(); ++i) {
            const TDirectoryInfor& columnNode = *(*barNode->Folders)[i];
            TStyleColumn& column = entryNamed(bar.Columns, columnNode.Name);
            column.Shipped = column.Shipped || shipped;
            if (!columnNode.Files)
                continue;
            for (const auto& file : *columnNode.Files) {
                auto at = std::lower_bound(column.Styles.begin(), column.Styles.end(), file->Name,
                    [](const TFileInfor* style, const QString& key) { return style->Name < key; });
                if (at != column.Styles.end() && (*at)->Name == file->Name)
                    continue;  // the user's own of this name
                // Only the pointer is stored; the search tree keeps ownership. Inserting at the
                // lower bound keeps the column in name order, which the next lookup depends on.
                column.Styles.insert(at, file.get());
                // Only shipped styles that made it into a column are listed; hidden ones are
                // skipped above.
                if (shipped)
                    shippedStyles_.push_back(file.get());
            }
        }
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
    // Out-of-range indexes give null, so the -1 of FindBar can be passed straight in.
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

QString TStyleChart::BarPath(const QString& bar) const { return underRoot(root_, { bar }); }

QString TStyleChart::ColumnPath(const QString& bar, const QString& column) const
{
    return underRoot(root_, { bar, column });
}

QString TStyleChart::StylePath(const TFileInfor& style) const
{
    // The style's folder is split so that underRoot checks each part by itself as a plain name,
    // then the file name.
    QStringList parts = style.Folder.split(u'/', Qt::SkipEmptyParts);
    parts.append(style.Name);
    return underRoot(IsShipped(style) ? shippedRoot_ : root_, parts);
}

bool TStyleChart::IsShipped(const TFileInfor& style) const
{
    // The test goes by address, not by name: it holds for entries of the current scan, while a
    // copy of a shipped entry would count as the user's.
    return std::binary_search(shippedStyles_.begin(), shippedStyles_.end(), &style);
}

TMessageCode TStyleChart::MakeThumbnails(int bar, const std::function<void(const QString&)>& olderNote,
    const std::function<void(const QString&)>& unreadNote)
{
    const TStyleBar* b = Bar(bar);
    if (!b)
        return 0;
    for (const TStyleColumn& column : b->Columns)
        for (TFileInfor* style : column.Styles) {
            const QString path = StylePath(*style);
            QFile file(path);
            // The empty path is tested first, so a name refused by underRoot is never opened. The
            // old thumbnail is dropped too, so that the chart doesn't go on showing an image of a
            // file it can't read.
            if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
                style->Thumbnail.reset();
                if (unreadNote)
                    unreadNote(style->Name);
                continue;
            }
            uint32_t head = 0;
            // The reader fills style->Bitmap and the file's first four bytes in head. The
            // extension is lowered for the file type only; IsVectorStyle further down compares it
            // as written.
            const bool failed = LoadFromSarvikStyleTag(
                file, *style, GetFileTypeFromExt(StyleExtension(style->Name).toLower()), &head);
            style->Thumbnail.reset();
            if (!failed && style->Bitmap)
                style->Thumbnail = std::make_unique<QImage>(thumbnailImage(*style->Bitmap));
            // thumbnailImage copies the pixels, so the reader's bitmap can go at once and only the
            // QImage is kept.
            style->Bitmap.reset();
            if (failed || style->Thumbnail->isNull()) {
                style->Thumbnail.reset();
                if (unreadNote)
                    unreadNote(style->Name);
                continue;
            }
            if (olderNote && IsVersionedOldHead(head))
                olderNote(style->Name);
            DesignFileHeader probe;
            // The head is taken apart from its low byte up: 0x0003BBAA would give Magic0 0xAA,
            // Magic1 0xBB and Version 3. Only container files that aren't vector styles are
            // recoloured; the rest keep the colours they were read with.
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
    // The entries stay in the chart and only their images go, so MakeThumbnails can fill them
    // again without a new scan.
    if (const TStyleBar* b = Bar(bar))
        for (const TStyleColumn& column : b->Columns)
            for (TFileInfor* style : column.Styles)
                style->Thumbnail.reset();
}

// ---- names and colours ---------------------------------------------------------------------

QString StyleExtension(const QString& name)
{
    // Only the last dot counts: "a.b.vaz" gives ".vaz", "rose" gives an empty string.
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
    // Refusing a leading dot also refuses names without a stem, such as ".vaz".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.startsWith(u'.'))
        return false;
    // Both kinds of slash are refused on every platform, so a name can't turn into two path parts.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString StyleFileName(const QString& typed, bool vector)
{
    if (StyleExtension(typed) == QLatin1String(".ttex"))
        return typed;
    // The ending is added without looking for one already there: "rose" becomes "rose.vaz", and
    // "rose.vaz" becomes "rose.vaz.vaz".
    return typed + (vector ? QStringLiteral(".vst") : QStringLiteral(".vaz"));
}

int StyleColorFor(const TPalette& palette)
{
    // Entries up to the use colour are in use: the last of them serves only
    // when it is black already, so that no colour of the design changes.
    // Entry 1 is the ground and never takes lines.
    const int use = std::max<int>(palette.GetUseColor(), 1);
    // With use colour 7 the answer is 7 if entry 7 is black, else 8. A use colour of 0 or 1 gives
    // 2, so the ground entry isn't chosen. The result isn't capped here; ReserveStyleColor ignores
    // 252 and above.
    if (use >= 2 && palette.GetColorRef(use) == 0)
        return use;
    return use + 1;
}

void ReserveStyleColor(TPalette& palette, int index)
{
    if (index < 0 || index >= 252)
        return;
    // An entry past the use colour is blackened whatever it holds, since it isn't in use yet; one
    // in use is written only if it isn't black. The use colour then rises to take it in: index 8
    // with use colour 7 makes it 8.
    if (index > palette.GetUseColor() || palette.GetColorRef(index) != 0)
        palette.GetColorData(index).SetRGB(0, 0, 0);
    if (index > palette.GetUseColor())
        palette.SetUseColor(uint16_t(index));
}

bool SelectionHasStyleColors(TUnionBitmap& image, const VQWorkArea& area, TUnionBitmap* layerMask)
{
    // Images of other depths pass as well, since they have no colour numbers to check.
    if (image.BitsPerPixel != 8 || !area.Mask)
        return true;
    TSarvikBitmap& selection = *area.Mask;
    const int32_t left = area.Bounds.left(), top = area.Bounds.top();
    if (!selection.BeginLineAccess())
        return false;
    bool ok = image.BeginLineAccess();
    const bool masked = ok && layerMask && layerMask->BitsPerPixel == 8;
    if (masked && !layerMask->BeginLineAccess())
        ok = false;
    // The selection may reach past the image, so the loops run over the overlap only. With left -3
    // and a selection 10 wide, x runs from 0 to 6 and reads the selection from its column 3 on.
    const int32_t right = std::min(left + selection.Width, image.Width);
    const int32_t bottom = std::min(top + selection.Height, image.Height);
    for (int32_t y = std::max(top, 0); ok && y < bottom; ++y) {
        const uint8_t* inside = selection.GetRow(y - top);
        const uint8_t* pixels = image.ReadLine(y);
        const uint8_t* guard = masked ? layerMask->ReadLine(y) : nullptr;
        // A line that can't be read counts as a failed check, so the answer is true only when the
        // whole overlap has been looked at.
        if (!inside || !pixels || (masked && !guard)) {
            ok = false;
            break;
        }
        for (int32_t x = std::max(left, 0); x < right; ++x)
            if (area.SelectsAt(inside, x - left) && (!guard || guard[x] == 0) && pixels[x] != 1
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
    // The area is clipped to the image before it is tested: -5 to 250 on an image 200 wide becomes
    // 0 to 200. An area wholly outside ends up empty and is refused before any file is made.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image.Width);
    bottom = std::min(bottom, image.Height);
    if (image.BitsPerPixel != 8 || left >= right || top >= bottom)
        return ErrWriteFile;
    // Colour 1 is made white in a copy, so the design's own palette doesn't change.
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
    // The thumbnail is made before the file is opened, so running out of memory here leaves the
    // disk untouched.
    if (MakeSarvikTag(tag, image, 1, left, top, right, bottom) != 0)
        return ErrNoMemory;
    TAtomicFile file(path);
    if (!file.Open())
        return ErrCreateFile;
    const TileRect region { left, top, right, bottom };
    const char none = 0;
    // The order matters: Commit is reached only when the style and the closing byte have both been
    // written, so a failed write leaves an existing file of that name in place.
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
    RelinkPaletteUserColors(palette);
    // The version is looked at after the load, so a newer file that can't be read at all returns
    // the loader's code instead.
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
    // The style's line access is already open here and has to be closed before leaving.
    if (!mask.BeginLineAccess()) {
        style.EndLineAccess();
        return ErrNoMemory;
    }
    const int32_t w = style.Width;
    for (int32_t y = 0; y < style.Height; ++y) {
        const uint8_t* in = style.ReadLine(y);
        uint8_t* out = mask.ReadLine(y);
        // Indexes 0 and 1 are ground and become 255, 2 and up are lines and become 0. Mirrored, a
        // row 4 wide puts pixel 0 at 3 and pixel 3 at 0.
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
    // "Rose" and "rose.VAZ" both become "rose.vaz". The text compared always ends in ".vaz", so
    // names ending in ".vst" turn up in the substring search only.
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
    // All matches are counted up front, so Count is the total while Number tells which of them is
    // current.
    for (const TStyleColumn& c : bar.Columns)
        for (const TFileInfor* style : c.Styles)
            if (Matches(style->Name)) {
                ++Count;
                Number = 1;
            }
    if (Count == 0)
        return false;
    // Next raises Number for every match it finds, which would make the first one 2, so it is set
    // back to 1 here.
    return Next(bar, column, row) && (Number = 1, true);
}

bool TStyleSearch::Next(const TStyleBar& bar, int& column, int& row)
{
    // Column and Row hold the place to go on from, and Row applies only to the first column
    // visited; later ones start at 0. They are plain indexes, so each call needs the same bar,
    // unchanged since Start.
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
            // After a match in column 2, row 3, the substring search goes on at column 2, row 4,
            // the plain one at column 3, row 0.
            if (!All) {
                Column = c + 1;
                Row = 0;
            }
            return true;
        }
    }
    // The position is parked past the last column, so further calls also return false until Start
    // is called again. column, row and Number keep their last values.
    Column = int(bar.Columns.size());
    Row = 0;
    return false;
}
