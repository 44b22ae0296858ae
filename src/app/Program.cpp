/*
 * Starts the program, from the check for an earlier instance to the event loop. RunProgram settles
 * its role first: a second start passes its file on and ends, while other starts make the
 * application and the frame. Paths from later starts can arrive before the frame is ready, so they
 * collect in a waiting list that is emptied once StartFrame has succeeded.
 */
#include "app/Program.h"

#include "app/Wiring.h"
#include "foundation/LumoraApplication.h"
#include "foundation/MessageCode.h"
#include "foundation/Splash.h"
#include "platform/CopyData.h"
#include "platform/SingleInstance.h"
#include "platform/UserFolders.h"
#include "viewer/MainForm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <utility>

namespace {

// Without its resources the program has no texts to show: it says where it
// looked, in words of its own since no language file could be read.
void reportMissingResources()
{
    const QString home = qEnvironmentVariable("LUMORA_HOME");
    // When LUMORA_HOME is set, only that folder is named in the message; otherwise the list of
    // candidate folders is.
    const QStringList looked = home.isEmpty() ? platform::installFolderCandidates() : QStringList { home };
    TMessageRequest request;
    request.Kind = mtError;
    request.Caption = QStringLiteral("Lumora");
    request.Text = QStringLiteral("Lumora cannot find the folder \"resources\" with its texts and settings. "
                                  "It looked in:\n%1\nSet LUMORA_HOME to the folder that holds \"resources\".")
                       .arg(looked.join(u'\n'));
    RunMessageDialog(request);
}

void closeSplash()
{
    if (splash)
        splash->close();
}

} // namespace

// Returns null on failure, after the splash has been closed. A frame that is returned deletes
// itself when closed, so the caller must not delete it.
TMainForm* StartFrame(const QString& commandLineFile)
{
    if (!platform::installFolderFound()) {
        reportMissingResources();
        return nullptr;
    }
    try {
        splash = new Tsplash();
        splash->show();
        // The event loop is not running yet, so the splash is painted at once instead of waiting
        // for a paint event.
        splash->repaint();
        // The hooks and tool factories must be in place before the frame is made.
        WireProgram();
        auto* frame = new TMainForm();
        if (frame->StartupFailed()) {
            delete frame;
            closeSplash();
            return nullptr;
        }
        frame->setAttribute(Qt::WA_DeleteOnClose);
        // A relative name is resolved against the current folder now, as the file is opened later,
        // when that folder could be another.
        if (!commandLineFile.isEmpty())
            frame->CommandLineFile = QFileInfo(commandLineFile).absoluteFilePath();
        closeSplash();
        frame->showMaximized();
        return frame;
    } catch (...) {
        closeSplash();
        LumoraApplication::ShowException(std::current_exception());
        return nullptr;
    }
}

void AcceptSecondStarts(platform::SingleInstance& instance, QStringList& waiting)
{
    // A missing file takes the open road too: the frame says it cannot find it.
    const auto hand = [&waiting](const QString& path) {
        // While StartupState is 0 the frame cannot take files, so the path waits. The list is held
        // by reference and must live as long as paths can arrive.
        if (MainForm && MainForm->StartupState != 0)
            MainForm->WMCopyData(platform::CopyDataOpenFile, path);
        else
            waiting << path;
    };
    QObject::connect(&instance, &platform::SingleInstance::PathReceived, &instance, hand);
    QObject::connect(&instance, &platform::SingleInstance::MissingPathReceived, &instance, hand);
}

void OpenWaitingFiles(TMainForm& frame, QStringList& waiting)
{
    // The list is emptied before the first file is opened, so no path is handled twice and the
    // loop runs over a copy that new arrivals cannot change.
    const QStringList paths = std::exchange(waiting, {});
    for (const QString& path : paths)
        frame.WMCopyData(platform::CopyDataOpenFile, path);
}

int RunProgram(int argc, char** argv)
{
    QStringList raw;
    // Read straight from argv because the role is decided before any application object exists.
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    platform::SingleInstance instance;
    const platform::SingleInstance::Role role = instance.Acquire();
    if (role == platform::SingleInstance::Role::Second) {
        // No window and no display needed: only the hand-off runs.
        QCoreApplication core(argc, argv);
        // With no argument, or with two or more, nothing is sent and the second start just ends.
        if (raw.size() == 1)
            platform::SingleInstance::SendPath(instance.SocketPath(), raw.first());
        return 0;
    }

    LumoraApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);

    QStringList waiting;
    // If listening fails the program still runs, but receives no paths from later starts.
    if (role == platform::SingleInstance::Role::First && instance.Listen())
        AcceptSecondStarts(instance, waiting);
    TMainForm* frame = StartFrame(arguments.isEmpty() ? QString() : arguments.first());
    if (!frame)
        return 0;
    OpenWaitingFiles(*frame, waiting);
    return app.exec();
}
