/*
 * Checks that one program instance per folder holds the lock and that later starts hand their
 * design path to it. The fixture is the first instance and records its signals in lists and
 * counters; the second start is a helper process whose printed reply tells how the hand-off ended.
 * Both sides have to run at once, so the helper is awaited in an event loop. The lock tests at the
 * end do without the fixture and cover a killed holder and an absent folder.
 */
#include "platform/CopyData.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::SingleInstance;

namespace {

// A running first instance in this process; the second start is a real
// process (the helper) that talks to it while this process runs its loop.
struct HandOff : ::testing::Test {
    // Acquire comes before Listen: only the holder of the lock serves the socket.
    void SetUp() override
    {
        ASSERT_EQ(first.Acquire(), SingleInstance::Role::First);
        ASSERT_TRUE(first.Listen());
        QObject::connect(&first, &SingleInstance::PathReceived, [this](const QString& p) { received << p; });
        QObject::connect(&first, &SingleInstance::RecordRefused, [this] { ++refused; });
        QObject::connect(&first, &SingleInstance::MissingPathReceived, [this](const QString& p) { missing << p; });
        design = scratch.file("design.vaz");
        QFile f(design);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QV");
    }

    // Runs the helper to its end while serving connections; its output.
    QString runHelper(const QStringList& args, const QString& workingDir = QString())
    {
        QProcess helper;
        if (!workingDir.isEmpty())
            helper.setWorkingDirectory(workingDir);
        // The first instance answers from this thread's event loop. A blocking waitForFinished
        // would leave the helper without a reply until it timed out.
        QEventLoop loop;
        // Connected before the start, so that a helper that ends quickly cannot finish unnoticed
        // and leave the loop to the timer.
        QObject::connect(&helper, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        helper.start(QStringLiteral(LUMORA_INSTANCE_HELPER), args);
        loop.exec();
        // -99 marks a helper still running after 20 seconds, so it is not mistaken for a real exit
        // code.
        exitCode = helper.state() == QProcess::NotRunning ? helper.exitCode() : -99;
        return QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed();
    }

    lumora::test::ScratchDir scratch;
    // Must stay below scratch: members are built in order of declaration, and this one needs the
    // folder's path. It is also destroyed first, while the folder object still exists.
    SingleInstance first { scratch.path() };
    QStringList received;
    QStringList missing;
    int refused = 0;
    int exitCode = -1;
    QString design;
};

} // namespace

TEST_F(HandOff, SecondStartWithOneDesignPathDeliversIt)
{
    EXPECT_EQ(runHelper({ "start", scratch.path(), design }), "second sent accepted");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(received, QStringList({ design }));
}

TEST_F(HandOff, RelativePathArrivesAbsolute)
{
    // Only the helper runs in the scratch folder, so the name has to be resolved against the
    // sender's working directory.
    EXPECT_EQ(runHelper({ "start", scratch.path(), "design.vaz" }, scratch.path()), "second sent accepted");
    EXPECT_EQ(received, QStringList({ design }));
}

TEST_F(HandOff, SecondStartWithoutOneArgumentSendsNothing)
{
    // No path and two paths: a hand-off takes exactly one, and anything else ends with exit code 0
    // and no record sent.
    const QStringList extra[] = { {}, { design, design } };
    for (const QStringList& rest : extra) {
        EXPECT_EQ(runHelper(QStringList({ "start", scratch.path() }) + rest), "second nothing");
        EXPECT_EQ(exitCode, 0);
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(refused, 0);
}

// A path of nothing there is refused but reported, for the running program
// to tell the user; a folder or no path is refused alone.
TEST_F(HandOff, PathsThatAreNotExistingRegularFilesAreRefused)
{
    const QString paths[] = { scratch.file("missing.vaz"), scratch.path(), QString() };
    for (const QString& path : paths) {
        EXPECT_EQ(runHelper({ "start", scratch.path(), path }), "second sent refused") << path.toStdString();
        EXPECT_EQ(exitCode, 0);
    }
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(missing, QStringList({ scratch.file("missing.vaz") }));
    // All three senders hear "refused", but the missing file is signalled by MissingPathReceived
    // instead of RecordRefused, which leaves the folder and the empty path to count.
    EXPECT_EQ(refused, 2);
}

TEST_F(HandOff, MalformedRecordsFromAnotherProcessAreRefused)
{
    const QByteArray good = platform::EncodeCopyData(platform::CopyDataOpenFile, design).toHex();
    QByteArray wrongId = good;
    // This is hex text, so index 1 is the second digit of the first byte: "01" becomes "02",
    // identifier 2.
    wrongId[1] = '2';
    const QByteArray records[] = {
        wrongId,
        "01000000" "ffffff7f",  // claims 2 GB
        "01000000" "06000000" "610062006300",  // no terminator
        good + "00",  // trailing byte
    };
    for (const QByteArray& hex : records)
        EXPECT_EQ(runHelper({ "raw", scratch.path(), QString::fromLatin1(hex) }), "0") << hex.constData();
    EXPECT_EQ(refused, 4);
    // A well-formed record is still accepted after four bad ones, so a refusal must not stop the
    // listener.
    EXPECT_EQ(runHelper({ "raw", scratch.path(), QString::fromLatin1(good) }), "1");
    EXPECT_EQ(received, QStringList({ design }));
}

TEST_F(HandOff, SocketIsUserOnlyAndPeersAreCheckedByUser)
{
    struct stat st {};
    ASSERT_EQ(lstat(QFile::encodeName(first.SocketPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask 077 covers the group and other bits; none of them may be set on the socket.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(SingleInstance::AcceptsPeer(geteuid()));
    EXPECT_FALSE(SingleInstance::AcceptsPeer(geteuid() + 1));
}

TEST(SingleInstanceLock, LockOfAKilledInstanceIsTakenOver)
{
    lumora::test::ScratchDir scratch;
    QProcess holder;
    holder.start(QStringLiteral(LUMORA_INSTANCE_HELPER), { "hold", scratch.path() });
    // Waits until the helper reports the lock as held; otherwise the check below could win it
    // first.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");
    {
        SingleInstance second(scratch.path());
        EXPECT_EQ(second.Acquire(), SingleInstance::Role::Second);
    }
    // kill() gives the helper no chance to clean up, so the takeover works only if the lock ends
    // with its process. The wait is needed because kill() returns before the process is gone.
    holder.kill();
    holder.waitForFinished();
    SingleInstance after(scratch.path());
    EXPECT_EQ(after.Acquire(), SingleInstance::Role::First);
    EXPECT_TRUE(after.Listen());
}

TEST(SingleInstanceLock, NoFolderMeansNoInstanceLock)
{
    lumora::test::ScratchDir scratch;
    // The folder is not created on demand: Acquire reports Unavailable rather than First or
    // Second, and without the lock Listen fails too.
    SingleInstance instance(scratch.file("not/there"));
    EXPECT_EQ(instance.Acquire(), SingleInstance::Role::Unavailable);
    EXPECT_FALSE(instance.Listen());
}
