// The reference of the start-up benchmark: a minimal Qt Widgets program that
// shows one main window, prints "shown" once it is exposed and ends.
// With --text the window carries a menu and a status line: the first text
// shown makes Qt load the system's font configuration, which a window
// without any text never does.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    if (text) {
        window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
        window.statusBar()->showMessage(QStringLiteral("Ready"));
    }
    window.showMaximized();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    _exit(0);
}
