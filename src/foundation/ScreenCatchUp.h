// The screen brought up to date before long work on the main thread.
//
// Such work keeps the event loop waiting, so the screen shows until it ends
// what it showed when it started. Under X11 a window that closes leaves its
// picture on the windows beneath it until they are exposed and paint
// themselves again, and a dialog's frame leaves only once the window manager
// takes it away, a moment after the dialog closed: work started at once
// would keep the closed dialog or menu painted over the design throughout.
#pragma once

class QApplication;
class QWidget;

// Notes where the application's windows close, and which of those places
// have been painted again since; the program's application object installs
// it at start.
void WatchClosingWindows(QApplication& application);

// Before long work: closes the popup menus still open, waits a moment (half a
// second at most) until the places where windows closed just before have
// been exposed to the windows beneath and painted, with input and timers
// left waiting, then paints those windows again, and `window` in any case
// when given.
void CatchUpScreen(QWidget* window = nullptr);
