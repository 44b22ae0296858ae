// The program's start as main() runs it, shared with the start-up benchmark.
#pragma once

#include <QString>
#include <QStringList>

class TMainForm;

// Settles folders and configuration behind the splash, wires the tool
// windows, makes the frame and shows it. commandLineFile is opened at the
// frame's first activation. None when start-up failed (the user was told).
TMainForm* StartFrame(const QString& commandLineFile);

namespace platform {
class SingleInstance;
}

// Paths a second start hands over: opened by the frame once it runs, kept in
// waiting until then.
void AcceptSecondStarts(platform::SingleInstance& instance, QStringList& waiting);
void OpenWaitingFiles(TMainForm& frame, QStringList& waiting);

// main(): one instance per user. A second start with exactly one argument
// hands it to the running program and ends.
int RunProgram(int argc, char** argv);
