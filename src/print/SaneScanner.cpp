/*
 * Finds scanners and reads single frames through SANE, whose functions are looked up at run time.
 * Each command makes its own session, which starts SANE, may hold one open device, and shuts both
 * down when it goes out of scope. A scan sets the options, starts the device, checks the frame's
 * layout, gathers its bytes up to a limit and hands them to DecodeScanFrame. The library itself
 * stays loaded between commands.
 */
#include "print/SaneScanner.h"

#include "platform/SharedLibrary.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <sane/sane.h>
#include <sane/saneopts.h>

namespace {

// SANE and what it pulls in (USB, udev, XML) are opened by the first scanner
// command, not with the program: a start that never scans never loads them.
#define LUMORA_SANE_FUNCTIONS(X)                                                                                       \
    X(sane_init)                                                                                                       \
    X(sane_exit)                                                                                                       \
    X(sane_get_devices)                                                                                                \
    X(sane_open)                                                                                                       \
    X(sane_close)                                                                                                      \
    X(sane_get_option_descriptor)                                                                                      \
    X(sane_control_option)                                                                                             \
    X(sane_get_parameters)                                                                                             \
    X(sane_start)                                                                                                      \
    X(sane_read)                                                                                                       \
    X(sane_cancel)                                                                                                     \
    X(sane_strstatus)

// One pointer for each function in the list above. decltype takes the signature from SANE's header
// without calling for the function itself, so the program need not link against the library.
struct SaneFunctions {
#define LUMORA_SANE_POINTER(f) decltype(&::f) f = nullptr;
    LUMORA_SANE_FUNCTIONS(LUMORA_SANE_POINTER)
#undef LUMORA_SANE_POINTER
};

// Null when the library or one of its functions is missing.
const SaneFunctions* loadSane()
{
    // Both statics are set up on the first call and keep their result, so a failed load is not
    // tried again while the program runs.
    static const platform::TSharedLibrary library(LUMORA_SANE_LIBRARY);
    static const SaneFunctions* const functions = []() -> const SaneFunctions* {
        static SaneFunctions found;
        bool ok = library.IsLoaded();
// Once one lookup has failed, the && skips the rest, and the table is handed out only when it is
// complete.
#define LUMORA_SANE_RESOLVE(f) ok = ok && library.Resolve(found.f, #f);
        LUMORA_SANE_FUNCTIONS(LUMORA_SANE_RESOLVE)
#undef LUMORA_SANE_RESOLVE
        return ok ? &found : nullptr;
    }();
    return functions;
}
#undef LUMORA_SANE_FUNCTIONS

// Opens SANE for one command and closes it on every way out; without the
// library it reports that SANE cannot start.
class SaneSession {
public:
    // Without the library sane_ is null and sane_init is not reached. Code must therefore see ok()
    // true before it calls functions().
    SaneSession() : sane_(loadSane()) { ok_ = sane_ && sane_->sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~SaneSession()
    {
        // The device has to be closed before sane_exit, which ends the use of all handles.
        if (handle_)
            sane_->sane_close(handle_);
        if (ok_)
            sane_->sane_exit();
    }
    SaneSession(const SaneSession&) = delete;
    SaneSession& operator=(const SaneSession&) = delete;
    bool ok() const { return ok_; }
    SANE_Status open(const QString& name)
    {
        // The converted name is a temporary that lives until the end of this statement, long
        // enough for the call.
        return ok_ ? sane_->sane_open(name.toLocal8Bit().constData(), &handle_) : SANE_STATUS_INVAL;
    }
    SANE_Handle handle() const { return handle_; }
    const SaneFunctions& functions() const { return *sane_; }

private:
    const SaneFunctions* sane_;
    bool ok_ = false;
    SANE_Handle handle_ = nullptr;
};

// Sets an option by name when the device has it and it can be set; a
// device without the option keeps its own value.
void setOption(const SaneFunctions& sane, SANE_Handle handle, const char* name, double number, const char* text = nullptr)
{
    // Option 0 holds the number of options, so the search starts at 1. A null descriptor marks the
    // end of the list.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = sane.sane_get_option_descriptor(handle, i);
        if (!d)
            return;
        if (!d->name || std::strcmp(d->name, name) != 0)
            continue;
        // An option can exist and still be switched off by the device's other settings; it is then
        // left alone.
        if (!SANE_OPTION_IS_SETTABLE(d->cap) || !SANE_OPTION_IS_ACTIVE(d->cap))
            return;
        if (d->type == SANE_TYPE_STRING && text) {
            QByteArray value(text);
            // SANE expects a string buffer of the size the option states. "Gray" needs 5 bytes
            // with its terminator, but an option of size 32 gets a buffer of 32.
            value.resize(std::max<qsizetype>(d->size, value.size() + 1));
            sane.sane_control_option(handle, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
        } else if (d->type == SANE_TYPE_INT) {
            // Whole-number options lose the fraction: 80.7 is sent as 80.
            SANE_Int value = SANE_Int(number);
            sane.sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &value, nullptr);
        } else if (d->type == SANE_TYPE_FIXED) {
            // SANE's fixed-point numbers have 16 fraction bits, so 80.5 is sent as 80.5 x 65536 =
            // 5275648.
            SANE_Fixed value = SANE_FIX(number);
            sane.sane_control_option(handle, i, SANE_ACTION_SET_VALUE, &value, nullptr);
        }
        return;
    }
}

} // namespace

// Empties the list first, so after a failure it holds nothing old. True with an empty list means
// that SANE works but found no scanner.
bool ListScanners(std::vector<TScannerDevice>& devices)
{
    devices.clear();
    SaneSession session;
    if (!session.ok())
        return false;
    const SANE_Device** list = nullptr;
    // SANE_TRUE asks for devices attached to this machine only, which leaves out scanners shared
    // over the network.
    if (session.functions().sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
        return false;
    // The array ends with a null pointer. SANE owns its strings, so they are copied into QStrings
    // while the session is still open.
    for (int i = 0; list[i]; ++i)
        devices.push_back({ QString::fromLocal8Bit(list[i]->name),
            QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(list[i]->vendor), QString::fromLocal8Bit(list[i]->model)) });
    return true;
}

// Once sane_start has succeeded, each way out calls sane_cancel before the session closes the
// device.
TScanStatus ScanFrame(const TScanRequest& request, kit::KitBitmap& out, QString* reported)
{
    SaneSession session;
    const auto deviceError = [&session, reported](SANE_Status status) {
        // If SANE did not start there may be no function table to ask for the words, so the text
        // is left empty.
        if (reported)
            *reported = session.ok() ? QString::fromLocal8Bit(session.functions().sane_strstatus(status)) : QString();
        return TScanStatus::DeviceError;
    };
    if (const SANE_Status opened = session.open(request.Device); opened != SANE_STATUS_GOOD)
        return deviceError(opened);
    SANE_Handle handle = session.handle();
    const SaneFunctions& sane = session.functions();
    setOption(sane, handle, SANE_NAME_SCAN_MODE, 0, request.Color ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY);
    setOption(sane, handle, SANE_NAME_SCAN_RESOLUTION, request.Resolution);
    if (request.WidthMm > 0 && request.HeightMm > 0) {
        // With the top-left corner at 0, the bottom-right corner is simply the width and height.
        setOption(sane, handle, SANE_NAME_SCAN_TL_X, 0);
        setOption(sane, handle, SANE_NAME_SCAN_TL_Y, 0);
        setOption(sane, handle, SANE_NAME_SCAN_BR_X, request.WidthMm);
        setOption(sane, handle, SANE_NAME_SCAN_BR_Y, request.HeightMm);
    }
    if (const SANE_Status started = sane.sane_start(handle); started != SANE_STATUS_GOOD)
        return deviceError(started);
    SANE_Parameters p {};
    // Asked after sane_start, since only then are the values exact and not an estimate from the
    // options.
    if (const SANE_Status got = sane.sane_get_parameters(handle, &p); got != SANE_STATUS_GOOD) {
        sane.sane_cancel(handle);
        return deviceError(got);
    }
    // A frame that is not the last means that more follow, as when a scanner sends red, green and
    // blue separately. Only a whole picture in one frame is read.
    if ((p.format != SANE_FRAME_RGB && p.format != SANE_FRAME_GRAY) || !p.last_frame) {
        sane.sane_cancel(handle);
        return TScanStatus::Unsupported;
    }
    TScanFrameFormat format;
    format.Color = p.format == SANE_FRAME_RGB;
    format.Depth = p.depth;
    format.PixelsPerLine = p.pixels_per_line;
    format.BytesPerLine = p.bytes_per_line;
    format.Lines = p.lines;
    // Never more than the largest frame could hold.
    const int64_t limit = int64_t(std::max(p.bytes_per_line, 0)) * MaxScanSide;
    QByteArray bytes;
    SANE_Byte buffer[64 * 1024];
    // Reads until SANE reports the end and not for a set number of lines, because a device may
    // give its line count as unknown. One read may return fewer bytes than the buffer holds.
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane.sane_read(handle, buffer, SANE_Int(sizeof buffer), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD) {
            sane.sane_cancel(handle);
            return deviceError(status);
        }
        // Tested before the append, so the collected bytes never exceed the limit even if a device
        // goes on sending.
        if (bytes.size() + length > limit) {
            sane.sane_cancel(handle);
            return TScanStatus::CutShort;
        }
        bytes.append(reinterpret_cast<const char*>(buffer), length);
    }
    // SANE wants the cancel after a complete frame too; it ends the scan and does not discard the
    // bytes already read.
    sane.sane_cancel(handle);
    switch (DecodeScanFrame(format, bytes, out)) {
    case TScanFrameResult::Ok:
        return TScanStatus::Ok;
    case TScanFrameResult::Unsupported:
        return TScanStatus::Unsupported;
    default:
        return TScanStatus::CutShort;
    }
}
