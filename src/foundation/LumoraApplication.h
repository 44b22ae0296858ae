// The application object. An exception that escapes an event handler is
// caught here and shown as a message; the program keeps running.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The application title; also the frame's caption.
inline const QString ApplicationTitle = QStringLiteral("Lumora Design CAD System - Dezudez (Professional)");

class LumoraApplication : public QApplication {
    Q_OBJECT
public:
    LumoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message of a caught exception (an error box with OK, captioned
    // with the application title).
    static void ShowException(std::exception_ptr error);
    // The text that box shows.
    static QString ExceptionText(std::exception_ptr error);

    // What is done with an exception that escaped an event handler, by the
    // object that received the event; without a reporter its message shows.
    using TExceptionReporter = std::function<void(QObject* sender, std::exception_ptr error)>;
    static TExceptionReporter SetExceptionReporter(TExceptionReporter reporter);
    static void ReportException(QObject* sender, std::exception_ptr error);
};
