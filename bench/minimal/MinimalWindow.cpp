// The reference of the start-up benchmark: a minimal Qt Widgets program that
// shows one main window, prints "shown" once it is exposed and ends.
// With --text the window carries a menu and a status line: the first text
// shown makes Qt load the system's font configuration, which a window
// without any text never does.
// The window takes the screen's available area before it is shown maximized,
// as the program's frame does: without a window manager (a bare X server)
// a request to maximize changes nothing, and a window of its default size
// would be compared with a frame that fills the screen.
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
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
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size());
    window.showMaximized();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("shown\n");
    std::fflush(stdout);
    _exit(0);
}
