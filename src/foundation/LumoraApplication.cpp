/*
 * Sets up the Qt application and stands between Qt's event delivery and the code that handles
 * events. An exception leaving a handler is caught in notify and passed to ReportException, which
 * gives it to the installed reporter or, without one, to a message box. The reporter is a single
 * slot shared by the whole program.
 */
#include "foundation/LumoraApplication.h"

#include "foundation/EditConventions.h"
#include "foundation/Exception.h"
#include "foundation/MessageCode.h"
#include "foundation/ScreenCatchUp.h"
#include "platform/FontPreload.h"

namespace {

// The font configuration starts loading before the application object is
// made, so that it overlaps with everything up to the first text shown.
int& withFontsLoading(int& argc)
{
    platform::StartFontConfigurationLoad();
    return argc;
}

LumoraApplication::TExceptionReporter exceptionReporter;

} // namespace

// The argument is evaluated before the base constructor runs, which is what puts the font loading
// ahead of QApplication; the calls in the body need the finished base object.
LumoraApplication::LumoraApplication(int& argc, char** argv) : QApplication(withFontsLoading(argc), argv)
{
    InstallEditConventions(*this);
    WatchClosingWindows(*this);
}

bool LumoraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(receiver, std::current_exception());
        return false;
    }
}

LumoraApplication::TExceptionReporter LumoraApplication::SetExceptionReporter(TExceptionReporter reporter)
{
    // After the swap the parameter holds the previous reporter, so the caller can put it back
    // later.
    std::swap(reporter, exceptionReporter);
    return reporter;
}

void LumoraApplication::ReportException(QObject* sender, std::exception_ptr error)
{
    if (exceptionReporter)
        exceptionReporter(sender, error);
    else
        ShowException(error);
}

void LumoraApplication::ShowException(std::exception_ptr error)
{
    TMessageRequest request;
    request.Kind = mtError;
    request.Caption = ApplicationTitle;
    request.Buttons = mbOK;
    request.Text = ExceptionText(error);
    RunMessageDialog(request);
}

// Rethrows the exception to find its type, so error must not be null.
QString LumoraApplication::ExceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}
