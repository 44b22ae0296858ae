// The library window's walks over folders of libraries: a colour by name, the
// nearest colour, and the relinking of a palette's user colours. No walk
// changes the process's current folder or follows a symbolic link, and none
// goes deeper than MaxDepth folders.
#include "colour_controls/UserColor_F.h"

#include "colour/Palette.h"
#include "colour_controls/PaletteWindow.h"
#include "colour_controls/FolderTree.h"
#include "foundation/Configuration.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cstdlib>
#include <functional>

namespace {

constexpr int MaxDepth = 32;

// Entries of a folder in a fixed order: hidden and system entries skipped,
// symbolic links never taken for folders.
QFileInfoList folderEntries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

bool isLibrary(const QFileInfo& info)
{
    return info.isFile() && info.fileName().endsWith(QLatin1String(".ucl"));
}

bool isWalkedFolder(const QFileInfo& info)
{
    return info.isDir() && !info.isSymLink();
}

} // namespace

// ---- a colour by name ----

// Both walks read the libraries without a word and leave the window's list
// alone until the match is known, so entries not yet saved are not read over
// by every library of the folder.
namespace {

TColorEntryList readQuietly(const QString& path)
{
    TColorEntryList entries;
    UserColorLibraryFile::Read(path, entries);
    return entries;
}

} // namespace

bool TUserColorLibForm::FindInFolder(
    const QString& folder, const QString& lowerName, bool subFolders, int depth, TColorData& record)
{
    for (const QFileInfo& info : folderEntries(folder)) {
        if (isWalkedFolder(info) && subFolders) {
            if (depth < MaxDepth && FindInFolder(info.absoluteFilePath(), lowerName, subFolders, depth + 1, record))
                return true;
            continue;
        }
        if (!isLibrary(info))
            continue;
        const QString path = PathNameReturn(folder, info.fileName());
        const TColorEntryList held = readQuietly(path);
        for (size_t i = 0; i < held.size(); ++i) {
            if (held[i]->GetColorName().toLower() == lowerName) {
                ShowFound(path, int(i) + 1, *held[i], record);
                return true;
            }
        }
    }
    return false;
}

bool TUserColorLibForm::FindColor(const QString& colorName, const QString& folder, bool subFolders, TColorData& record)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    return FindInFolder(folder, colorName.toLower(), subFolders, 0, record);
}

void TUserColorLibForm::ShowFound(const QString& library, int n, const TColorData& entry, TColorData& record)
{
    SetLocatePrint(library);
    CopyEntry(entry, record);
    FoundShown = !Modified;
    if (!FoundShown)
        return;
    ShowLibrary(library);
    if (Entry(n))
        ShowEntry(n);
}

// ---- the nearest colour ----

void TUserColorLibForm::CheckNearest(uint32_t rgb, const QString& library, const TColorEntryList& held)
{
    const int red = int((rgb >> 16) & 0xFF);
    const int green = int((rgb >> 8) & 0xFF);
    const int blue = int(rgb & 0xFF);
    for (size_t i = 0; i < held.size(); ++i) {
        const TColorData& e = *held[i];
        const int sum = std::abs(e.GetBlue() - blue) + std::abs(e.GetGreen() - green) + std::abs(e.GetRed() - red);
        const double mean = sum * (1.0 / 3.0);
        if (mean < NearestMean) {
            NearestMean = mean;
            NearestIndex = int(i);
            NearestLibrary = library;
            NearestEntry = e;
        }
    }
}

void TUserColorLibForm::ScanFolderForNearest(const QString& folder, uint32_t rgb, bool subFolders, int depth)
{
    for (const QFileInfo& info : folderEntries(folder)) {
        if (isWalkedFolder(info)) {
            if (subFolders && depth < MaxDepth)
                ScanFolderForNearest(info.absoluteFilePath(), rgb, subFolders, depth + 1);
            continue;
        }
        if (!isLibrary(info))
            continue;
        const QString path = PathNameReturn(folder, info.fileName());
        CheckNearest(rgb, path, readQuietly(path));
    }
}

bool TUserColorLibForm::LocateColor(uint32_t rgb, const QString& folder, bool subFolders, TColorData& record)
{
    NearestMean = 256.0;
    NearestLibrary = folder;
    NearestIndex = -1;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    ScanFolderForNearest(folder, rgb, subFolders, 0);
    if (NearestIndex < 0)
        return false;
    ShowFound(NearestLibrary, NearestIndex + 1, NearestEntry, record);
    return true;
}

// ---- relinking a palette ----

// The library a user colour names: the library file the entry was saved to
// when it is still there, else one of the same file name in the colour
// folders. "" when the library is gone.
QString ResolveUserColorLibrary(const QString& storedName)
{
    QString stored = storedName;
    stored.replace(u'\\', u'/');
    const QFileInfo saved(stored);
    if (saved.isAbsolute() && saved.isFile() && saved.suffix().compare(QLatin1String("ucl"), Qt::CaseInsensitive) == 0)
        return saved.absoluteFilePath();
    const QString fileName = stored.section(u'/', -1);
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return QString();
    QStringList roots;
    for (const QString& folder : { ColorFolder, UserColorLibraryFile::UserColorFolder() }) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && !roots.contains(root))
            roots << root;
    }
    for (const QString& root : roots) {
        if (QFileInfo(root + u'/' + fileName).isFile())
            return root + u'/' + fileName;
        QDirIterator walk(root, { fileName }, QDir::Files | QDir::CaseSensitive, QDirIterator::Subdirectories);
        if (walk.hasNext())
            return walk.next();
    }
    return QString();
}

namespace {

// A user colour among the relinked entries stays one while its library holds
// its name (lower case); the others become plain colours.
void relinkEntries(
    TPalette& palette, const std::function<bool(const QString& library, const QString& name)>& holds)
{
    constexpr int RelinkedEntries = 252;
    for (int i = 0; i < RelinkedEntries; ++i) {
        TColorData& entry = palette.GetColorData(i);
        if (!(entry.GetFlags() & ColorFlagUser))
            continue;
        const QString library = ResolveUserColorLibrary(entry.GetFileName());
        if (!library.isEmpty() && holds(library, entry.GetColorName().toLower()))
            continue;
        entry.SetRGB(entry.GetRed(), entry.GetGreen(), entry.GetBlue());
    }
}

} // namespace

void RelinkPaletteUserColors(TPalette& palette)
{
    // The libraries are read quietly, each once: the library window keeps the
    // list the user is working on, saved or not.
    QHash<QString, QSet<QString>> names;
    relinkEntries(palette, [&names](const QString& library, const QString& name) {
        if (!names.contains(library)) {
            TColorEntryList entries;
            QSet<QString>& held = names[library];
            if (UserColorLibraryFile::Read(library, entries) == 0)
                for (const auto& held_entry : entries)
                    held.insert(held_entry->GetColorName().toLower());
        }
        return names.value(library).contains(name);
    });
}
