// The reference of the start-up benchmark: a minimal Qt Widgets program that
// shows one main window, prints "shown" once it is exposed and ends.
#include <QApplication>
#include <QMainWindow>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.showMaximized();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    _exit(0);
}
