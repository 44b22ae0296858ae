// A frame test on a screen of a given size: the offscreen screen of the
// test binary is smaller, so the test runs itself again in a child process
// whose offscreen screen has that size.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

namespace lumora::test {

// Runs this test binary's `filter` in a child whose offscreen screen is
// `screen`, with `childVariable` set; its screen file goes into `folder`
// and its output comes back on failure.
inline void RunOnScreen(QSize screen, const QString& folder, const QString& filter, const char* childVariable)
{
    const QString config = folder + QStringLiteral("/screen.json");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{ \"screens\": [ { \"name\": \"wide\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2,"
                              " \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }")
                   .arg(screen.width())
                   .arg(screen.height())
                   .toUtf8());
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    environment.insert(QLatin1String(childVariable), QStringLiteral("1"));
    // The child runs the whole test, not a shard of it.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=") + filter });
    ASSERT_TRUE(child.waitForStarted());
    const bool finished = child.waitForFinished(600000);
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace lumora::test
