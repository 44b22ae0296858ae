// Copy, move, trash and rename of listed files: overwrites only after the
// question, a move never loses its source when the copy failed, renames stay
// in their folder.
#include "filemanager/FileOperations.h"

#include "files/Backup.h"
#include "foundation/Configuration.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using lumora::test::readFile;
using lumora::test::ScratchDir;
using lumora::test::writeFile;

// Runs paste, trash and rename on real files in a scratch folder and checks what is left on disk.
// The constructor redirects the user folders and creates the from and to folders; gtest builds a
// new fixture for each test, so tests share no files and the count of questions starts at zero.
// The callback made by answer() counts how often the overwrite question is put, which tells a
// silent overwrite from a confirmed one.
struct FileOps : ::testing::Test {
    FileOps()
    {
        scratch.redirectUserFolders();
        UserFolder = scratch.file("user");
        QDir().mkpath(UserFolder);
        QDir().mkpath(from());
        QDir().mkpath(to());
    }
    QString from() const { return scratch.file("from"); }
    QString to() const { return scratch.file("to"); }
    QString in(const QString& folder, const QString& name) const { return folder + "/" + name; }
    // The callable captures this, so it must not outlive the fixture. The count grows over
    // successive pastes until a test resets it.
    filemanager::OverwriteQuestion answer(bool yes)
    {
        return [this, yes](const QString&) {
            ++asked;
            return yes;
        };
    }
    ScratchDir scratch;
    int asked = 0;
};

TEST_F(FileOps, CopyAndMoveAskBeforeReplacing)
{
    struct Case {
        bool move;
        bool destinationExists;
        bool yes;
        int asked;
        const char* destination;  // content afterwards
        bool sourceStays;
    };
    const Case cases[] = {
        { false, false, false, 0, "new", true },
        { false, true, false, 1, "old", true },
        { false, true, true, 1, "new", true },
        { true, false, false, 0, "new", false },
        { true, true, false, 1, "old", true },  // a refused move leaves the source
        { true, true, true, 1, "new", false },
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the count and the destination are reset here, and the
        // source is written again because an earlier move may have taken it.
        asked = 0;
        QFile::remove(in(to(), "a.vaz"));
        writeFile(in(from(), "a.vaz"), "new");
        if (c.destinationExists)
            writeFile(in(to(), "a.vaz"), "old");
        filemanager::PasteFile(in(from(), "a.vaz"), to(), "a.vaz", c.move, answer(c.yes));
        EXPECT_EQ(asked, c.asked) << c.move << c.destinationExists << c.yes;
        EXPECT_EQ(readFile(in(to(), "a.vaz")), QByteArray(c.destination)) << c.move << c.destinationExists << c.yes;
        EXPECT_EQ(QFileInfo::exists(in(from(), "a.vaz")), c.sourceStays) << c.move << c.destinationExists << c.yes;
    }
    // the replaced file of a move was backed up first
    EXPECT_EQ(readFile(BackupFilePath(to(), "a.vaz")), QByteArray("old"));
}

TEST_F(FileOps, ReadOnlySourceMovesAndCutOntoItselfStays)
{
    writeFile(in(from(), "ro.vaz"), "kept");
    // With the owner's read bit alone the source cannot be opened for writing, yet the move must
    // still deliver the content and remove the source.
    QFile::setPermissions(in(from(), "ro.vaz"), QFileDevice::ReadOwner);
    filemanager::PasteFile(in(from(), "ro.vaz"), to(), "ro.vaz", true, answer(true));
    EXPECT_EQ(readFile(in(to(), "ro.vaz")), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(in(from(), "ro.vaz")));

    writeFile(in(from(), "self.vaz"), "self");
    // Source and destination are the same path, so the question comes up once; the paste above met
    // no existing file and added nothing to the count. Even after a yes the file must survive.
    filemanager::PasteFile(in(from(), "self.vaz"), from(), "self.vaz", true, answer(true));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(readFile(in(from(), "self.vaz")), QByteArray("self"));
}

TEST_F(FileOps, TrashReachesTheDataFolderTrash)
{
    writeFile(in(from(), "gone.vaz"), "x");
    EXPECT_TRUE(filemanager::MoveToTrash({ in(from(), "gone.vaz") }).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(in(from(), "gone.vaz")));
    EXPECT_TRUE(QFileInfo::exists(scratch.path() + "/data/Trash/files/gone.vaz"));
    // The returned list is empty on success and has one entry for a file that does not exist.
    EXPECT_EQ(filemanager::MoveToTrash({ in(from(), "never.vaz") }).size(), 1);
}

TEST_F(FileOps, RenameStaysInItsFolder)
{
    struct Case {
        const char* name;
        TMessageCode code;
    };
    writeFile(in(from(), "taken.vaz"), "t");
    // Two dots inside a name, as in v1..2.vaz, are allowed; as a whole path part they are refused.
    const Case cases[] = { { "", filemanager::NameMissing }, { "../up.vaz", filemanager::NameLeavesFolder },
        { "sub/in.vaz", filemanager::NameLeavesFolder }, { "..", filemanager::NameLeavesFolder },
        { ".", filemanager::NameLeavesFolder }, { "taken.vaz", filemanager::RenameFailed },
        { "v1..2.vaz", NoError }, { "fresh.vaz", NoError } };
    for (const Case& c : cases) {
        // A successful rename takes a.vaz away, so each case writes it again.
        writeFile(in(from(), "a.vaz"), "a");
        EXPECT_EQ(filemanager::RenameFile(from(), "a.vaz", c.name), c.code) << c.name;
    }
    EXPECT_EQ(readFile(in(from(), "taken.vaz")), QByteArray("t"));
    EXPECT_EQ(readFile(in(from(), "fresh.vaz")), QByteArray("a"));
    // This is where ../up.vaz would land when resolved against the from folder.
    EXPECT_FALSE(QFileInfo::exists(scratch.path() + "/up.vaz"));
}

} // namespace
