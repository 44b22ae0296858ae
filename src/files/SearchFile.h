// The folder scanner: walks a folder tree and builds a tree of its folders
// and of the matching files in them, for the style window's lists and the
// file browsers' entries.
//
// The walk works on absolute paths only and never changes the process's
// current folder. A folder that cannot be read is skipped with everything
// below it; a folder reached twice (through a link) is walked once.
#pragma once

#include "imaging/SarvikBitmap.h"

#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QObject;

// One file entry.
struct TFileInfor {
    QString Name;  // the bare name (the scanner) or a full path (other users)
    QString Folder;  // relative to the scan's start folder, "/"-joined; empty for the start folder
    int Depth = 0;  // nesting level of the containing folder; 0 = start folder
    std::unique_ptr<QImage> Thumbnail;  // 80 x 100, filled by LoadFromSarvikTag
    std::unique_ptr<TSarvikBitmap> Bitmap;  // 80 x 100, filled by LoadFromSarvikStyleTag
};

// One folder node. Its lists exist only once something was found for them.
struct TDirectoryInfor {
    QString Name;  // the folder's own name; empty for the start folder
    QString Path;  // relative path of the folder that holds it; empty at the top two levels
    int Depth = 0;
    std::unique_ptr<std::vector<std::unique_ptr<TFileInfor>>> Files;
    std::unique_ptr<std::vector<std::unique_ptr<TDirectoryInfor>>> Folders;

    // Deletes every entry and sub-node, leaving both lists absent.
    void Clear();
};

class TSearchFile {
public:
    // (sender, what was found, the new entry or none when entries are not
    // collected, depth)
    using TFindFileEvent = std::function<void(QObject*, const QFileInfo&, TFileInfor*, int)>;
    using TFindFolderEvent = std::function<void(QObject*, const QFileInfo&, TDirectoryInfor*, int)>;

    TSearchFile();
    ~TSearchFile();

    void SetMask(const QString& mask);
    void SetDirectory(const QString& directory);
    void SetCollectFiles(bool collect);
    void SetSubFolders(bool subFolders);

    // Clears the last tree and scans the start folder.
    void Execute(QObject* sender);
    // The tree of the last scan; valid until the next Execute.
    TDirectoryInfor& GetRoot() { return root_; }

    TFindFileEvent OnFindFile;
    TFindFolderEvent OnFindFolder;
    // Further extensions (with the dot), matched without regard to case.
    QStringList Extensions;

    QString Mask() const { return mask_; }
    QString Directory() const { return directory_; }

private:
    void ScanFolder(QObject* sender, const QString& folder, int depth, TDirectoryInfor& node);
    bool matches(const QString& name) const;

    TDirectoryInfor root_;
    QString mask_ = QStringLiteral("*.*");
    QString directory_;
    bool collectFiles_ = false;
    bool subFolders_ = false;
    QSet<QString> visited_;  // canonical folders of the running scan
};
