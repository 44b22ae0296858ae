// A frame started the way the program starts it, on folders of its own: the
// user folders point into a scratch directory, the colour books are read from
// an empty folder of it, and every message dialog is answered and recorded.
#pragma once

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline std::ostream& operator<<(std::ostream& out, const QString& text) { return out << text.toStdString(); }

namespace frametest {

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch.redirectUserFolders();
        ASSERT_NE(std::getenv("LUMORA_HOME"), nullptr);  // the shipped resources
        InitProgramPaths();
        LoadConfiguration();
        ColorFolder = scratch.file("color");
        QDir().mkpath(ColorFolder);
        FrameTools = TFrameTools {};
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            return Answer;
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(previous_);
        FrameTools = TFrameTools {};
        MessageStrings.Clear();
        CommonStrings.Clear();
    }

    QString statusFile() const { return UserDezudezFolder + "/status.ini"; }
    void writeStatus(const QString& section, const QString& key, const QString& value) const
    {
        platform::TIniFile status(statusFile());
        status.WriteString(section, key, value);
        ASSERT_TRUE(status.UpdateFile());
    }

    lumora::test::ScratchDir scratch;
    QStringList Messages;
    int Answer = mrOk;

private:
    TMessageDialogHandler previous_;
};

// The palette window as the document windows and the frame reach it.
class FakePaletteHook : public TPaletteWindowHook {
public:
    explicit FakePaletteHook(std::function<void(TPalette*)> onSet) : onSet_(std::move(onSet)), previous_(PaletteWindowHook)
    {
        PaletteWindowHook = this;
    }
    ~FakePaletteHook() override { PaletteWindowHook = previous_; }
    void SetPalette(TPalette* palette) override { onSet_(palette); }

private:
    std::function<void(TPalette*)> onSet_;
    TPaletteWindowHook* previous_;
};

inline void touch(const QString& path, const QByteArray& bytes = QByteArray())
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace frametest
