/*
 * Walks a folder tree depth first and reports matching files and subfolders through the two
 * events. When collecting is on, it also hangs them on a tree of nodes below root_. Execute
 * empties that tree and the set of visited folders, then ScanFolder calls itself for each
 * subfolder. The setters only store values, so they must be called before Execute to affect a
 * scan.
 */
#include "files/SearchFile.h"

#include "files/FileType.h"

#include <QDir>

namespace {

// The start folder has neither name nor path and gives an empty string. A folder A directly below
// it gives "A", and B inside A has Path "A" and gives "A/B".
QString relativeFolder(const TDirectoryInfor& node)
{
    return node.Path.isEmpty() ? node.Name : node.Path + u'/' + node.Name;
}

} // namespace

void TDirectoryInfor::Clear()
{
    if (Folders)
        for (auto& folder : *Folders)
            folder->Clear();
    Files.reset();
    Folders.reset();
}

TSearchFile::TSearchFile() = default;

TSearchFile::~TSearchFile()
{
    root_.Clear();
}

void TSearchFile::SetMask(const QString& mask)
{
    if (mask != mask_)
        mask_ = mask;
}

void TSearchFile::SetDirectory(const QString& directory)
{
    if (directory != directory_)
        directory_ = directory;
}

void TSearchFile::SetCollectFiles(bool collect)
{
    collectFiles_ = collect;
}

void TSearchFile::SetSubFolders(bool subFolders)
{
    subFolders_ = subFolders;
}

void TSearchFile::Execute(QObject* sender)
{
    root_.Clear();
    visited_.clear();
    ScanFolder(sender, QDir(directory_).absolutePath(), 0, root_);
    visited_.clear();
}

// The mask counts only from its last dot, so "*.vaz" asks for ".vaz". That comparison is
// case-sensitive, while the Extensions list ignores case.
bool TSearchFile::matches(const QString& name) const
{
    const QString extension = FileExtension(name);
    const qsizetype dot = mask_.lastIndexOf(u'.');
    const QString maskExtension = dot >= 0 ? mask_.mid(dot) : QString();
    return extension == maskExtension || Extensions.contains(extension, Qt::CaseInsensitive);
}

void TSearchFile::ScanFolder(QObject* sender, const QString& folder, int depth, TDirectoryInfor& node)
{
    const QFileInfo self(folder);
    const QString canonical = self.canonicalFilePath();
    if (!self.isDir() || !self.isReadable() || canonical.isEmpty() || visited_.contains(canonical))
        return;
    // Marked before descending, so a link leading back to a parent folder ends the recursion
    // there.
    visited_.insert(canonical);
    const QDir dir(folder);
    // Hidden files (dot names on this system) and system entries are left out.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& found : files) {
        if (!matches(found.fileName()))
            continue;
        if (!collectFiles_) {
            if (OnFindFile)
                OnFindFile(sender, found, nullptr, depth);
            continue;
        }
        auto entry = std::make_unique<TFileInfor>();
        entry->Name = found.fileName();
        entry->Folder = relativeFolder(node);
        entry->Depth = depth;
        if (!node.Files)
            node.Files = std::make_unique<std::vector<std::unique_ptr<TFileInfor>>>();
        node.Files->push_back(std::move(entry));
        // The entry is already in the tree when the event runs, and the pointer stays valid as the
        // list grows because each entry is allocated on its own.
        if (OnFindFile)
            OnFindFile(sender, found, node.Files->back().get(), depth);
    }
    if (!subFolders_)
        return;
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& found : folders) {
        if (found.fileName().startsWith(u'.'))
            continue;
        TDirectoryInfor* child = nullptr;
        TDirectoryInfor scratch;  // the node of a walk that collects nothing
        if (collectFiles_) {
            auto made = std::make_unique<TDirectoryInfor>();
            made->Name = found.fileName();
            made->Path = relativeFolder(node);
            made->Depth = depth;
            if (!node.Folders)
                node.Folders = std::make_unique<std::vector<std::unique_ptr<TDirectoryInfor>>>();
            node.Folders->push_back(std::move(made));
            child = node.Folders->back().get();
        } else {
            scratch.Name = found.fileName();
            scratch.Path = relativeFolder(node);
            scratch.Depth = depth;
        }
        // Reported before its contents are scanned. A folder that ScanFolder then refuses, as
        // unreadable or already visited, still keeps its node, without lists.
        if (OnFindFolder)
            OnFindFolder(sender, found, child, depth);
        ScanFolder(sender, found.absoluteFilePath(), depth + 1, child ? *child : scratch);
    }
}
