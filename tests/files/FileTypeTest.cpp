// File type codes, names by type, and the backups taken before a save.
#include "files/Backup.h"
#include "files/DesignLoad.h"
#include "files/DesignSave.h"
#include "files/FileType.h"

#include "DesignTestSupport.h"

#include <gtest/gtest.h>

namespace {

using designtest::readAll;
using designtest::writeAll;

TEST(FileType, CodesFromExtensionsIgnoreCaseAndTakeNoAliases)
{
    // The match is on the whole string, dot included: "vaz" without its dot, ".vaz " with a
    // trailing space and the longer spellings ".jpeg" and ".tiff" all give 0, the code for no
    // known type. The numbers are written out rather than taken from the ft constants, so
    // renumbering a type fails here. They jump from 20 to 27.
    const std::pair<const char*, int> cases[] = {
        { ".vaz", 1 }, { ".VAZ", 1 }, { ".Tfc", 2 }, { ".t3d", 3 }, { ".wea", 4 }, { ".wav", 5 }, { ".knt", 6 },
        { ".vst", 7 }, { ".bmp", 8 }, { ".jpg", 9 }, { ".pct", 10 }, { ".pcx", 11 }, { ".png", 12 },
        { ".psd", 13 }, { ".ras", 14 }, { ".tga", 15 }, { ".tif", 16 }, { ".eps", 17 }, { ".dxf", 18 },
        { ".svg", 19 }, { ".pil", 20 }, { ".*", 27 }, { ".cmb", 28 }, { ".jqd", 29 }, { ".stp", 30 },
        { ".mcw", 31 }, { ".mtl", 32 }, { ".wal", 33 }, { ".apt", 34 },
        { "", 0 }, { ".jpeg", 0 }, { ".tiff", 0 }, { "vaz", 0 }, { ".vaz ", 0 },
    };
    for (const auto& [extension, code] : cases)
        EXPECT_EQ(GetFileTypeFromExt(extension), code) << extension;
}

TEST(FileType, TypeToExtensionAppendsUnlessTheNameEndsWithIt)
{
    EXPECT_EQ(TypeToExtension("rose", ftVaz), "rose.vaz");
    // The ending is compared without regard to case, and the spelling as typed is kept.
    EXPECT_EQ(TypeToExtension("rose.VAZ", ftVaz), "rose.VAZ");
    // ftVaz and ftVaz240 share one extension, so a name alone can't tell the two types apart.
    EXPECT_EQ(TypeToExtension("rose", ftVaz240), "rose.vaz");
    EXPECT_EQ(TypeToExtension("rose", ftTfc240), "rose.tfc");
    // Another type's extension stays and the new one goes after it. NameForType differs here: it
    // turns "d2.bmp" into "d2.vaz" for ftVaz.
    EXPECT_EQ(TypeToExtension("rose.vaz", ftJpg), "rose.vaz.jpg");
    EXPECT_EQ(TypeToExtension("rose", ftVazOlder), "rose");  // no extension of its own
    EXPECT_EQ(TypeToExtension("rose", ftByExtension), "rose");
    EXPECT_EQ(TypeToExtension("rose", ftPil), "rose.pil");
}

TEST(FileType, NameForTypeReplacesADesignOrPictureExtensionOfAnotherType)
{
    // Only the last extension is looked at, and it is swapped only when it belongs to a design or
    // picture type. So "d2.vaz.old" keeps its inner ".vaz" and gains another at the end.
    const struct {
        const char* typed;
        uint8_t type;
        const char* name;
    } cases[] = {
        { "d2.vaz", ftTfc, "d2.tfc" },
        { "d2.VAZ", ftTfc, "d2.tfc" },
        { "d2.tfc", ftPng, "d2.png" },
        { "d2.bmp", ftVaz, "d2.vaz" },
        { "d2.TFC", ftTfc, "d2.TFC" },  // already the type's
        { "d2", ftTfc, "d2.tfc" },
        { "d2.final", ftTfc, "d2.final.tfc" },  // no type's extension: kept
        { "d2.apt", ftVaz, "d2.apt.vaz" },  // a tool file's extension is no design's
        { "d2.vaz.old", ftVaz, "d2.vaz.old.vaz" },
        { "d2.vaz", ftByExtension, "d2.vaz" },  // no extension to give
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameForType(QString::fromLatin1(c.typed), c.type), QString::fromLatin1(c.name)) << c.typed;
}

TEST(FileType, ExtensionIsTheTextFromTheLastDotOfTheName)
{
    EXPECT_EQ(FileExtension("a.b.vaz"), ".vaz");
    EXPECT_EQ(FileExtension("rose"), "");
    // A dot in a folder's name doesn't count: the search stays within the part after the last
    // slash.
    EXPECT_EQ(FileExtension("/x.y/rose"), "");
}

TEST(FileType, ConvertedAndJpegNamesReplaceOnlyTheLastExtension)
{
    EXPECT_EQ(ConvertedName("photo.bmp", 8), "photo.vaz");
    // Depths 8 and 16 both become .vaz; 24 becomes .tfc.
    EXPECT_EQ(ConvertedName("photo.bmp", 16), "photo.vaz");
    EXPECT_EQ(ConvertedName("photo.bmp", 24), "photo.tfc");
    EXPECT_EQ(ConvertedName("photo", 8), "photo.vaz");
    EXPECT_EQ(ConvertedName("a.b.png", 24), "a.b.tfc");
    // The copy beside a design: never cut at an earlier ".vaz" in the name.
    EXPECT_EQ(JpegCopyPath("/d", "a.vaz"), "/d/a.jpg");
    EXPECT_EQ(JpegCopyPath("/d", "a.vaz.old.vaz"), "/d/a.vaz.old.jpg");
    // The folder ends in ".vaz" too and must come through unchanged.
    EXPECT_EQ(JpegCopyPath("/d.vaz", "rose.tfc"), "/d.vaz/rose.jpg");
    EXPECT_EQ(JpegCopyPath("/d", "rose"), "/d/rose.jpg");
}

// Folders points UserFolder into a scratch folder before the test body runs, and googletest builds
// a new fixture for each test, so the backups land there and not in the user's own folder.
class BackupTest : public ::testing::Test, public designtest::Folders {};

TEST_F(BackupTest, TakesACopyNamedAfterTheFileInTheBackupFolder)
{
    ASSERT_TRUE(writeAll(path("rose.vaz"), "old design"));
    ASSERT_TRUE(BackupFile(designs(), "rose.vaz"));
    // ".bak" is added after the full name, so rose.vaz and rose.tfc would get separate backups.
    EXPECT_EQ(readAll(UserFolder + "/Backup/rose.vaz.bak"), "old design");
    EXPECT_EQ(BackupFilePath(designs(), "rose.vaz"), UserFolder + "/Backup/rose.vaz.bak");
}

TEST_F(BackupTest, RestoresOnlyOverTheFileItWasTakenFrom)
{
    QDir().mkpath(path("a"));
    QDir().mkpath(path("b"));
    ASSERT_TRUE(writeAll(path("a/rose.vaz"), "from a"));
    ASSERT_TRUE(writeAll(path("b/rose.vaz"), "from b"));
    ASSERT_TRUE(BackupFile(path("a"), "rose.vaz"));
    // The backup's name holds no trace of the source folder, so this second copy replaces the one
    // taken from a.
    ASSERT_TRUE(BackupFile(path("b"), "rose.vaz"));
    EXPECT_EQ(readAll(UserFolder + "/Backup/rose.vaz.bak"), "from b");

    // Both files change after the backups, so a restore that did nothing can be told from one that
    // worked.
    ASSERT_TRUE(writeAll(path("a/rose.vaz"), "new a"));
    ASSERT_TRUE(writeAll(path("b/rose.vaz"), "new b"));
    // The backup is b's now: a must not get b's content.
    EXPECT_FALSE(RestoreBackupFile(path("a"), "rose.vaz"));
    EXPECT_EQ(readAll(path("a/rose.vaz")), "new a");
    EXPECT_TRUE(RestoreBackupFile(path("b"), "rose.vaz"));
    EXPECT_EQ(readAll(path("b/rose.vaz")), "from b");
    // Restoring copies the backup and leaves it in place, so it can be used again.
    EXPECT_TRUE(QFile::exists(UserFolder + "/Backup/rose.vaz.bak"));
}

TEST_F(BackupTest, WithoutABackupNothingIsRestored)
{
    ASSERT_TRUE(writeAll(path("tulip.vaz"), "keep"));
    EXPECT_FALSE(RestoreBackupFile(designs(), "tulip.vaz"));
    EXPECT_EQ(readAll(path("tulip.vaz")), "keep");
    // With no source file the call reports failure and leaves no empty .bak behind.
    EXPECT_FALSE(BackupFile(designs(), "missing.vaz"));
    EXPECT_FALSE(QFile::exists(UserFolder + "/Backup/missing.vaz.bak"));
}

TEST_F(BackupTest, FolderZeroTakesTheNameAsThePathAndTheBackupItsBaseName)
{
    ASSERT_TRUE(writeAll(path("lily.tfc"), "lily"));
    ASSERT_TRUE(BackupFile("0", path("lily.tfc")));
    EXPECT_EQ(readAll(UserFolder + "/Backup/lily.tfc.bak"), "lily");
    ASSERT_TRUE(writeAll(path("lily.tfc"), "changed"));
    // The restore is given the same "0" and full path as the backup, which is how it is matched to
    // the file it came from.
    EXPECT_TRUE(RestoreBackupFile("0", path("lily.tfc")));
    EXPECT_EQ(readAll(path("lily.tfc")), "lily");
}

} // namespace
