// The system font configuration takes several milliseconds to load, and the
// first text a window shows waits for it. Loading it on a worker thread as
// soon as the program starts lets that time overlap with the rest of the
// start-up; the first window with text waits for the load to end first, so
// that the configuration is loaded once and not twice side by side.
#pragma once

namespace platform {

// Starts the load on a worker thread; later calls do nothing.
void StartFontConfigurationLoad();
// Waits until the load started above has ended; returns at once when none
// was started. Call it before the first text is laid out.
void AwaitFontConfigurationLoad();

} // namespace platform
