// The program's folders in a scratch directory, with the shipped resources
// (LUMORA_HOME) as the install folder, and message dialogs answered OK and
// recorded instead of shown.
#pragma once

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace lumora::test {

class ToolsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        InitProgramPaths();
        LoadConfiguration();
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            messages << request.Text;
            return mrOk;
        });
    }
    void TearDown() override { SetMessageDialogHandler(previous_); }

    static void writeText(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(path.left(path.lastIndexOf(u'/')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    ScratchDir scratch;
    QStringList messages;

private:
    TMessageDialogHandler previous_;
};

} // namespace lumora::test
