// Runs the current test again in a child process that cannot load one shared
// library: a file of the library's name that holds no library comes first in
// the search path. For the features that open their library on first use:
// the child must start at all (nothing needs the library at start) and the
// feature must fail with its message, never crash.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace lumora::test {

inline const char* const WithoutLibraryVariable = "LUMORA_TEST_WITHOUT_LIBRARY";

// True in the child run, where the library cannot be loaded.
inline bool InChildWithoutLibrary() { return std::getenv(WithoutLibraryVariable) != nullptr; }

// Runs the current test in the child and checks that it ran and passed.
inline void RunCurrentTestWithoutLibrary(const char* libraryFileName)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile fake(folder.filePath(QString::fromLatin1(libraryFileName)));
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("not a shared library");
    fake.close();

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                               .arg(QString::fromLatin1(test->test_suite_name()), QString::fromLatin1(test->name()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString searchPath = environment.value(QStringLiteral("LD_LIBRARY_PATH"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"),
        searchPath.isEmpty() ? folder.path() : folder.path() + u':' + searchPath);
    environment.insert(QString::fromLatin1(WithoutLibraryVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { filter });
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test.")) && !output.contains(QStringLiteral("SKIPPED")))
        << output.toStdString();
}

} // namespace lumora::test
