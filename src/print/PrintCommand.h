// The frame's File > Printing and File > Printer Setup on the active design.
#pragma once

#include <cstdint>
#include <functional>

class QDialog;
class QWidget;
class TMainImageForm;
class TTPrintForm;

struct TPrintCommandContext {
    QWidget* Owner = nullptr;
    // Runs the modal dialogs; tests answer them here.
    std::function<int(QDialog&)> ExecModal;
    // Called with the print dialog before it opens (tests fill it in).
    std::function<void(TTPrintForm&)> Prepare;
};

// Asks with the print dialog, builds the page image by its header kind and
// prints it. Failures are logged and shown; a printer that will not start
// shows the printer warning.
void PrintingCommand(TMainImageForm* window, const TPrintCommandContext& context);
// The system's print set-up when a printer is ready, else the printer warning.
void PrinterSetupCommand(const TPrintCommandContext& context);
// The warning the printer commands show when no printer can be used.
void ShowPrinterWarning();

// The resolution that shrinks a zoomed page image to one page of pageW x
// pageH design pixels; never larger than the page needs, never grown.
double FitResolution(double dpi, int32_t zoom, int32_t width, int32_t height, int64_t pageW, int64_t pageH);
