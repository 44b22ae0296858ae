// A second process for the single-instance tests.
//   start <folder> [args...]  the second-start road: prints "first", "second
//                             sent accepted|refused" or "second nothing"
//   raw <folder> <hex>        sends raw bytes, prints the reply byte (or -1)
//   hold <folder>             takes the lock, prints "held" and waits to be killed
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString mode = args[1];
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
