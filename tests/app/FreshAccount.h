// The start of the whole program on an account that never ran it: an empty
// home and temporary folder in a scratch directory, no XDG variables, and
// every message the program shows collected instead of shown. The frame a
// test started is closed and freed afterwards; the environment comes back.
#pragma once

#include "app/Program.h"

#include "foundation/MessageCode.h"
#include "support/TestSupport.h"
#include "viewer/FrameTools.h"
#include "viewer/MainForm.h"
#include "viewer/NewCanvas.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace lumora::test {

class FreshAccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : Names)
            saved_.push_back({ name, qgetenv(name), qEnvironmentVariableIsSet(name) });
        home = scratch.file("home");
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(scratch.file("tmp")));
        setenv("HOME", QFile::encodeName(home).constData(), 1);
        setenv("TMPDIR", QFile::encodeName(scratch.file("tmp")).constData(), 1);
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
            unsetenv(name);
        // The clipboard outlives a test in its process: what an earlier test
        // copied would otherwise decide what Paste does here.
        QGuiApplication::clipboard()->clear();
        previous_ = SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            MessageCaptions << request.Caption;
            return mrOk;
        });
    }
    void TearDown() override
    {
        if (MainForm)
            closeFrame(MainForm);
        delete MainForm;
        FrameTools = TFrameTools {};
        SetMessageDialogHandler(previous_);
        for (const Saved& s : saved_) {
            if (s.set)
                setenv(s.name, s.value.constData(), 1);
            else
                unsetenv(s.name);
        }
    }

    // Closes the frame as the user does and lets it go; a report offer
    // (error logs of the run) is declined.
    static void closeFrame(TMainForm* frame)
    {
        frame->ExecModal = [](QDialog&) { return int(QDialog::Rejected); };
        frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // File > New through its dialog, confirmed as it opens; other dialogs
    // the frame runs meanwhile are cancelled.
    static void newDesign(TMainForm& frame, int bitsPerPixel)
    {
        const std::function<int(QDialog&)> previous = frame.ExecModal;
        frame.ExecModal = [](QDialog& dialog) {
            auto* newCanvas = qobject_cast<TNewCanvasForm*>(&dialog);
            if (!newCanvas)
                return int(QDialog::Rejected);
            newCanvas->BtnOK->click();
            return dialog.result();
        };
        if (bitsPerPixel == 8)
            frame.FNewCanvas256ItemClick();
        else
            frame.FNewCanvasFullItemClick();
        frame.ExecModal = previous;
        QCoreApplication::processEvents();
    }

    ScratchDir scratch;
    QString home;
    QStringList Messages;
    QStringList MessageCaptions;

private:
    static constexpr const char* Names[] = { "HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" };
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    std::vector<Saved> saved_;
    TMessageDialogHandler previous_;
};

} // namespace lumora::test
