// Motif library files on disk: the ".vml" extension rule, a save that fails
// half way leaves the old library, a damaged library reads what it can, a
// library larger than the reader takes is never written.
#include "files/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "vector/VecData.h"
#include "vectortool/MotiveLibraryFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TVecMotiveList twoMotives()
{
    TVecMotiveList motives;
    for (int i = 0; i < 2; ++i) {
        TVecData line(0);
        line.Count = 1;
        line.ResizePoints(4);
        line.Points = { { 0, 0 }, { 10, 0 }, { 20, 0 }, { 30.0 + i, 5 } };
        line.LineWidth = 1;
        line.UpdateBounds();
        motives.push_back(std::make_unique<TVecMotive>(0));
        motives.back()->AddObject(line);
    }
    return motives;
}

TEST(MotiveLibraryFile, AppendsTheExtensionUnlessPresentInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = { { "lib", "lib.vml" }, { "lib.VML", "lib.VML" },
        { "lib.Vml", "lib.Vml" }, { "lib.txt", "lib.txt.vml" }, { "a.vml.bak", "a.vml.bak.vml" },
        { "dir.vml/lib", "dir.vml/lib.vml" } };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(WithLibraryExtension(QString::fromLatin1(name)), QString::fromLatin1(expected)) << name;
}

TEST(MotiveLibraryFile, FailedSaveKeepsTheOldLibraryAndDamageIsReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.vml"));
    TVecMotiveList motives = twoMotives();
    ASSERT_EQ(SaveMotiveLibraryFile(path, motives), NoError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();

    SetAtomicWriteBudget(good.size() / 2);
    motives.pop_back();
    EXPECT_EQ(SaveMotiveLibraryFile(path, motives), ErrWriteFile);
    SetAtomicWriteBudget(-1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), good);
    file.close();

    TVecMotiveList read;
    EXPECT_EQ(LoadMotiveLibraryFile(path, read, 0), NoError);
    EXPECT_EQ(read.size(), 2u);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(good.left(good.size() - 3));
    file.close();
    read.clear();
    EXPECT_EQ(LoadMotiveLibraryFile(path, read, 0), ErrReadFile);
    EXPECT_EQ(read.size(), 1u);
    EXPECT_EQ(LoadMotiveLibraryFile(dir.filePath(QStringLiteral("none.vml")), read, 0), ErrFileMissing);
}

// The whole-file bound of the reader, with the writer's cap set to the size
// of a library of two motifs: at the bound the library is written and comes
// back whole; one byte short of it the save is refused and the old file stays.
TEST(MotiveLibraryFile, ALibraryAtTheReadersSizeComesBackWholeAndOnePastIsNeverWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bound.vml"));
    const TVecMotiveList motives = twoMotives();
    ASSERT_EQ(SaveMotiveLibraryFile(path, motives), NoError);
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 8);
    struct Row {
        const char* what;
        qint64 cap;
        TMessageCode saved;
    };
    const Row rows[] = {
        { "at the bound", size, NoError },
        { "one past", size - 1, ErrLibraryTooLarge },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            old.write("old library");
        }
        SetMotiveLibraryWriteCap(row.cap);
        const TMessageCode saved = SaveMotiveLibraryFile(path, motives);
        SetMotiveLibraryWriteCap(-1);
        EXPECT_EQ(saved, row.saved);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("bound.vml") });
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        if (row.saved != NoError) {
            EXPECT_EQ(bytes, QByteArray("old library"));
            continue;
        }
        EXPECT_EQ(bytes.size(), size);
        TVecMotiveList read;
        ASSERT_EQ(LoadMotiveLibraryFile(path, read, 0), NoError);
        ASSERT_EQ(read.size(), motives.size());
        for (size_t m = 0; m < read.size(); ++m) {
            EXPECT_EQ(read[m]->MotifBox, motives[m]->MotifBox);
            ASSERT_EQ(read[m]->Objects.size(), 1u);
            EXPECT_EQ(read[m]->Objects[0]->Points, motives[m]->Objects[0]->Points);
        }
    }
}

} // namespace
