// A second process for the single-instance tests.
//   start <folder> [args...]  the second-start road: prints "first", "second
//                             sent accepted|refused" or "second nothing"
//   raw <folder> <hex>        sends raw bytes, prints the reply byte (or -1)
//   hold <folder>             takes the lock, prints "held" and waits to be killed
// and for the per-process temporary folders (under $TMPDIR; <folder> unused):
//   temp-hold <folder>        makes its folder with a file in it, prints the
//                             folder and waits to be killed
//   temp-exit <folder>        makes its folder, prints it and exits normally
#include "platform/ProcessTempFolder.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
    if (mode.startsWith(QLatin1String("temp-"))) {
        const QString folder = platform::processTempFolder();
        QFile page(folder + QStringLiteral("/TU00001.tub"));
        if (folder.isEmpty() || !page.open(QIODevice::WriteOnly) || page.write("page") != 4)
            return 4;
        page.close();
        std::printf("%s\n", qPrintable(folder));
        std::fflush(stdout);
        while (mode == QLatin1String("temp-hold"))
            QThread::sleep(1);
        return 0;
    }
    platform::SingleInstance instance(args[2]);
    if (mode == QLatin1String("raw")) {
        const int reply = platform::SingleInstance::SendRaw(instance.SocketPath(), QByteArray::fromHex(args.value(3).toLatin1()));
        std::printf("%d\n", reply);
        return 0;
    }
    const platform::SingleInstance::Role role = instance.Acquire();
    if (mode == QLatin1String("hold")) {
        std::printf(role == platform::SingleInstance::Role::First ? "held\n" : "busy\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    if (role != platform::SingleInstance::Role::Second) {
        std::printf("first\n");
        return 3;
    }
    const QStringList rest = args.mid(3);
    if (rest.size() != 1) {
        std::printf("second nothing\n");
        return 0;
    }
    const bool accepted = platform::SingleInstance::SendPath(instance.SocketPath(), rest.first());
    std::printf(accepted ? "second sent accepted\n" : "second sent refused\n");
    return 0;
}
