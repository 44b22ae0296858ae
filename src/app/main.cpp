// The program's entry: one instance per user. A second start hands its one
// argument (a design path) to the running program and ends; the first shows
// the splash while it settles folders and configuration and builds the frame.
#include "foundation/LumoraApplication.h"
#include "foundation/Splash.h"
#include "platform/CopyData.h"
#include "platform/SingleInstance.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <memory>

namespace {

int secondStart(const platform::SingleInstance& instance, const QStringList& arguments)
{
    // Only a start with exactly one argument sends anything.
    if (arguments.size() == 1)
        platform::SingleInstance::SendPath(instance.SocketPath(), arguments.first());
    return 0;
}

void startFrame(platform::SingleInstance& instance, QStringList& handedOver)
{
    splash = new Tsplash();
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    auto* frame = new TMainForm();
    frame->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& path : handedOver)
        frame->WMCopyData(platform::CopyDataOpenFile, path);
    handedOver.clear();
    if (splash)
        splash->close();
    frame->show();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    platform::SingleInstance instance;
    const platform::SingleInstance::Role role = instance.Acquire();
    if (role == platform::SingleInstance::Role::Second) {
        // No window and no display needed: only the hand-off runs.
        QCoreApplication core(argc, argv);
        return secondStart(instance, arguments);
    }

    LumoraApplication app(argc, argv);
    InstallDocumentHosts();

    // Paths that arrive before the frame exists wait for it, as does the
    // design named on this start's own command line.
    QStringList handedOver;
    if (arguments.size() == 1) {
        const QString path = QFileInfo(arguments.first()).absoluteFilePath();
        if (platform::SingleInstance::AcceptsPath(path))
            handedOver << path;
    }
    if (role == platform::SingleInstance::Role::First && instance.Listen()) {
        QObject::connect(&instance, &platform::SingleInstance::PathReceived, [&handedOver](const QString& path) {
            if (MainForm)
                MainForm->WMCopyData(platform::CopyDataOpenFile, path);
            else
                handedOver << path;
        });
    }
    try {
        startFrame(instance, handedOver);
    } catch (...) {
        if (splash)
            splash->close();
        LumoraApplication::ShowException(std::current_exception());
        return 0;
    }
    app.exec();
    return 0;
}
