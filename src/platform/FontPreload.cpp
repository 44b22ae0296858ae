#include "platform/FontPreload.h"

#include <fontconfig/fontconfig.h>
#include <mutex>
#include <thread>

namespace platform {

namespace {

// Joined at the latest when the program ends, so that no thread is left
// inside the font library while it is torn down.
struct TFontLoader {
    std::once_flag started;
    std::thread worker;
    std::mutex joining;
    ~TFontLoader() { join(); }
    void join()
    {
        const std::lock_guard<std::mutex> lock(joining);
        if (worker.joinable())
            worker.join();
    }
};

TFontLoader& loader()
{
    static TFontLoader instance;
    return instance;
}

} // namespace

void StartFontConfigurationLoad()
{
    TFontLoader& l = loader();
    std::call_once(l.started, [&l] {
        try {
            // The library publishes its configuration atomically: a later
            // call from the GUI thread finds it loaded.
            l.worker = std::thread([] { FcInit(); });
        } catch (const std::system_error&) {
            // No thread to spare: the first text loads it as before.
        }
    });
}

void AwaitFontConfigurationLoad() { loader().join(); }

} // namespace platform
