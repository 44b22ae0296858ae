// The folder scanner on a temporary tree: matching by mask and extension
// list, hidden files and dot folders, relative folder texts and depths.
#include "files/SearchFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Each test gets its own scratch tree, built by SetUp and scanned through the public TSearchFile
// interface. The helpers turn the resulting tree of nodes into names that can be compared and walk
// it one level at a time.
class SearchFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The upper-case b.VAZ separates the extension list from the mask, and d.txt and notes.txt
        // match neither. The two dot entries carry a matching extension, so they would appear if
        // hidden entries were not left out.
        for (const char* name : { "a.vaz", "b.VAZ", "c.vst", "d.txt", ".hidden.vaz", "A/x.vaz", "A/B/y.vst",
                 "A/B/notes.txt", ".dot/z.vaz", "Empty/" })
            touch(name);
    }

    void touch(const QString& name)
    {
        const QString path = root() + "/" + name;
        // A trailing slash makes a folder and no file; for a file the part before the last slash
        // is created first, so "A/B/y.vst" makes A/B.
        QDir().mkpath(name.endsWith('/') ? path : path.left(path.lastIndexOf('/')));
        if (!name.endsWith('/')) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }

    QString root() const { return scratch.file("styles"); }

    // A node without a file list gives an empty result here, so tests that care about the
    // difference check Files itself.
    static QStringList names(const TDirectoryInfor& node)
    {
        QStringList list;
        if (node.Files)
            for (const auto& f : *node.Files)
                list << f->Name;
        return list;
    }

    // Looks only at direct children. The result points into the scanned tree, so it must not be
    // used after that search has run again.
    static const TDirectoryInfor* folder(const TDirectoryInfor& node, const QString& name)
    {
        if (node.Folders)
            for (const auto& f : *node.Folders)
                if (f->Name == name)
                    return f.get();
        return nullptr;
    }

    void styleScan(TSearchFile& search)
    {
        search.SetMask("*.vaz");
        // A file is taken when the mask or the list matches. The list ignores case, which is how
        // b.VAZ gets in although the mask alone would refuse it.
        search.Extensions << ".vaz" << ".vst";
        search.SetDirectory(root());
        search.SetCollectFiles(true);
        search.SetSubFolders(true);
        search.Execute(nullptr);
    }

    lumora::test::ScratchDir scratch;
};

TEST_F(SearchFileTest, CollectsMatchingFilesWithTheirFoldersAndDepths)
{
    const QString before = QDir::currentPath();
    TSearchFile search;
    styleScan(search);
    // The scan must not leave the process in another working directory.
    EXPECT_EQ(QDir::currentPath(), before);

    const TDirectoryInfor& top = search.GetRoot();
    EXPECT_EQ(names(top), QStringList({ "a.vaz", "b.VAZ", "c.vst" }));
    ASSERT_TRUE(top.Folders);
    QStringList folders;
    for (const auto& f : *top.Folders)
        folders << f->Name;
    EXPECT_EQ(folders, QStringList({ "A", "Empty" }));

    const TDirectoryInfor* a = folder(top, "A");
    ASSERT_TRUE(a);
    // Path names the parent relative to the root, so it is empty for A and "A" for B. A file's
    // Folder includes the folder it lies in, and its Depth is one more than that folder's: A has
    // 0, A/x.vaz has 1.
    EXPECT_EQ(a->Path, "");
    EXPECT_EQ(a->Depth, 0);
    ASSERT_TRUE(a->Files);
    EXPECT_EQ((*a->Files)[0]->Folder, "A");
    EXPECT_EQ((*a->Files)[0]->Depth, 1);
    const TDirectoryInfor* b = folder(*a, "B");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Path, "A");
    ASSERT_TRUE(b->Files);
    ASSERT_EQ(b->Files->size(), 1u);
    EXPECT_EQ((*b->Files)[0]->Name, "y.vst");
    EXPECT_EQ((*b->Files)[0]->Folder, "A/B");
    EXPECT_EQ((*b->Files)[0]->Depth, 2);

    const TDirectoryInfor* empty = folder(top, "Empty");
    ASSERT_TRUE(empty);
    // An empty folder is still listed, but its lists are null rather than empty, so callers have
    // to test them before use.
    EXPECT_FALSE(empty->Files);
    EXPECT_FALSE(empty->Folders);
}

TEST_F(SearchFileTest, MaskAloneComparesCaseAndDefaultMaskMatchesNothing)
{
    TSearchFile byMask;
    byMask.SetMask("*.vaz");
    byMask.SetDirectory(root());
    byMask.SetCollectFiles(true);
    byMask.Execute(nullptr);
    EXPECT_EQ(names(byMask.GetRoot()), QStringList({ "a.vaz" }));
    EXPECT_FALSE(byMask.GetRoot().Folders);  // no sub-folders asked for: no list

    TSearchFile plain;
    plain.SetDirectory(root());
    plain.SetCollectFiles(true);
    plain.SetSubFolders(true);
    plain.Execute(nullptr);
    EXPECT_FALSE(plain.GetRoot().Files);
    // The mask decides about files only; folders are walked even when no file can match.
    ASSERT_TRUE(plain.GetRoot().Folders);
    EXPECT_TRUE(folder(plain.GetRoot(), "A"));
}

TEST_F(SearchFileTest, NotificationsCarryEntriesOnlyWhileCollecting)
{
    for (bool collect : { true, false }) {
        TSearchFile search;
        QStringList found;
        int withEntry = 0;
        // The entry is null when nothing is collected, so a handler may rely only on the file info
        // and the depth.
        search.OnFindFile = [&](QObject*, const QFileInfo& info, TFileInfor* entry, int depth) {
            found << QString("%1@%2").arg(info.fileName()).arg(depth);
            withEntry += entry ? 1 : 0;
        };
        search.OnFindFolder = [&](QObject*, const QFileInfo& info, TDirectoryInfor* entry, int) {
            found << info.fileName() + "/";
            withEntry += entry ? 1 : 0;
        };
        search.SetMask("*.vaz");
        search.Extensions << ".vst";
        search.SetDirectory(root());
        search.SetCollectFiles(collect);
        search.SetSubFolders(true);
        search.Execute(nullptr);
        // A folder's files come before its sub-folders, depth first.
        EXPECT_EQ(found, QStringList({ "a.vaz@0", "c.vst@0", "A/", "x.vaz@1", "B/", "y.vst@2", "Empty/" }))
            << collect;
        // Four files and three folders make seven notifications, each with an entry while
        // collecting. b.VAZ is missing because the mask compares case and the list holds only
        // ".vst".
        EXPECT_EQ(withEntry, collect ? 7 : 0);
    }
}

TEST_F(SearchFileTest, LinksBackUpTheTreeAreWalkedOnce)
{
    // The link leads from A/B back to the root, which would send an unguarded walk round in a
    // circle.
    ASSERT_EQ(symlink(root().toLocal8Bit().constData(), (root() + "/A/B/up").toLocal8Bit().constData()), 0);
    TSearchFile search;
    styleScan(search);
    const TDirectoryInfor* b = folder(*folder(search.GetRoot(), "A"), "B");
    ASSERT_TRUE(b);
    const TDirectoryInfor* up = folder(*b, "up");
    ASSERT_TRUE(up);
    // The link is listed as a folder but not entered; otherwise it would show the files of the
    // root again.
    EXPECT_FALSE(up->Files);
}

TEST_F(SearchFileTest, UnreadableFoldersAreSkipped)
{
    // Permissions do not stop root, so the folder could not be made unreadable.
    if (geteuid() == 0)
        GTEST_SKIP() << "every folder is readable to root";
    touch("Locked/secret.vaz");
    QFile::setPermissions(root() + "/Locked", QFileDevice::Permissions());
    TSearchFile search;
    styleScan(search);
    // The rights come back before the first assertion, so the scratch folder can be removed even
    // when a check fails.
    QFile::setPermissions(root() + "/Locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const TDirectoryInfor* locked = folder(search.GetRoot(), "Locked");
    ASSERT_TRUE(locked);
    EXPECT_FALSE(locked->Files);
    EXPECT_TRUE(folder(search.GetRoot(), "A"));
}

TEST_F(SearchFileTest, ANewScanReplacesTheTree)
{
    TSearchFile search;
    styleScan(search);
    QFile::remove(root() + "/a.vaz");
    // The settings survive the first run. The second starts from an empty tree, so the removed
    // file is gone and the others are not listed twice.
    search.Execute(nullptr);
    EXPECT_EQ(names(search.GetRoot()), QStringList({ "b.VAZ", "c.vst" }));
}

} // namespace
