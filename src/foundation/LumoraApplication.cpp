#include "foundation/LumoraApplication.h"

#include "foundation/Exception.h"
#include "foundation/MessageCode.h"
#include "platform/FontPreload.h"

namespace {

// The font configuration starts loading before the application object is
// made, so that it overlaps with everything up to the first text shown.
int& withFontsLoading(int& argc)
{
    platform::StartFontConfigurationLoad();
    return argc;
}

} // namespace

LumoraApplication::LumoraApplication(int& argc, char** argv) : QApplication(withFontsLoading(argc), argv) {}

bool LumoraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

void LumoraApplication::ShowException(std::exception_ptr error)
{
    TMessageRequest request;
    request.Kind = mtError;
    request.Caption = ApplicationTitle;
    request.Buttons = mbOK;
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        request.Text = e.Message();
    } catch (const std::exception& e) {
        request.Text = QString::fromUtf8(e.what());
    } catch (...) {
        request.Text = QStringLiteral("Unknown exception");
    }
    RunMessageDialog(request);
}
