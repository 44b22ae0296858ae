// Points every folder the foundation derives (settings, temporary, install)
// into a scratch folder for one test.
#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>

// A derived fixture with its own SetUp must call this one first, so that the code under test finds
// the scratch folders.
struct FoundationFixture : ::testing::Test {
    void SetUp() override
    {
        scratch.redirectUserFolders();
        const char* home = std::getenv("LUMORA_HOME");
        // Keeps an unset variable apart from one set to an empty text, so that TearDown can remove
        // it or put it back exactly.
        hadHome = home != nullptr;
        oldHome = home ? QByteArray(home) : QByteArray();
        setenv("LUMORA_HOME", home_().toLocal8Bit().constData(), 1);
        QDir().mkpath(home_() + "/resources/Bin");
    }
    void TearDown() override
    {
        if (hadHome)
            setenv("LUMORA_HOME", oldHome.constData(), 1);
        else
            unsetenv("LUMORA_HOME");
    }
    QString home_() const { return scratch.path() + "/home"; }
    QString resources() const { return home_() + "/resources"; }
    QString userFolder() const { return scratch.path() + "/config/Haldmere/LumoraViewer11.0"; }

    // Creates the folders above the file as needed, so the path must contain a slash. A failed
    // open ends only this helper, not the calling test.
    static void writeText(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    lumora::test::ScratchDir scratch;
    bool hadHome = false;
    QByteArray oldHome;
};
