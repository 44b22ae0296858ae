/*
 * Asks the user for files, a line of text, and consent before something is replaced, dropped or
 * trashed. RunFileDialog and InputQuery first look for an installed handler and open the Qt dialog
 * only when none is set. The consent questions fill a TMessageRequest and reduce the answer of
 * RunMessageDialog to a bool or a small set of results. The two handlers are the only state kept
 * here, shared by all callers.
 */
#include "colour_controls/CommonDialogs.h"

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <utility>

namespace {

TFileDialogHandler& fileHandler()
{
    // Built at the first call and handed out by reference, so the setter and RunFileDialog work on
    // the same object.
    static TFileDialogHandler handler;
    return handler;
}

TInputQueryHandler& inputHandler()
{
    static TInputQueryHandler handler;
    return handler;
}

} // namespace

TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler)
{
    // The previous handler goes back to the caller, who can install it again later; an empty one
    // brings the Qt dialog back.
    return std::exchange(fileHandler(), std::move(handler));
}

QString RunFileDialog(const TFileDialogRequest& request, QWidget* parent)
{
    if (fileHandler())
        return fileHandler()(request);
    // The caller asks before it replaces a file, so the dialog does not.
    if (request.Save)
        return QFileDialog::getSaveFileName(parent, request.Caption, request.Folder, request.Filter, nullptr,
            QFileDialog::DontConfirmOverwrite);
    return QFileDialog::getOpenFileName(parent, request.Caption, request.Folder, request.Filter);
}

TInputQueryHandler SetInputQueryHandler(TInputQueryHandler handler)
{
    return std::exchange(inputHandler(), std::move(handler));
}

bool InputQuery(const TInputQueryRequest& request, QString& value, QWidget* parent)
{
    if (inputHandler())
        return inputHandler()(request, value);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, request.Caption, request.Prompt, QLineEdit::Normal,
        request.Value, &ok);
    // A cancelled box leaves the caller's value as it was.
    if (ok)
        value = text;
    return ok;
}

bool IsPlainFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both separators are refused on every platform; the control test refuses up to 0x1F, so a
    // space (0x20) passes.
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            return false;
    return true;
}

bool MayReplaceFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = MessageStrings.GetString(87);
    request.Buttons = mbOKCancel;
    return RunMessageDialog(request) == mrOk;
}

bool MayReplaceFiles(const QStringList& paths)
{
    QStringList existing;
    for (const QString& path : paths)
        if (QFileInfo::exists(path))
            existing << path;
    // None existing gives true without a question, and exactly one gets the single-file question;
    // only two or more reach the count below.
    if (existing.size() < 2)
        return existing.isEmpty() || MayReplaceFile(existing.front());
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = MessageStrings.GetString(133).arg(existing.size());
    request.Buttons = mbOKCancel;
    return RunMessageDialog(request) == mrOk;
}

int AskToSaveChanges(const QString& question)
{
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = question;
    request.Buttons = mbYes | mbNo | mbCancel;
    const int answer = RunMessageDialog(request);
    return answer == mrYes || answer == mrNo ? answer : mrCancel;
}

TrashResult AskAndTrash(const QString& path, const QString& question)
{
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Caption = QStringLiteral("Confirm");
    request.Text = question.arg(QFileInfo(path).fileName());
    request.Buttons = mbOKCancel;
    // Failed can only follow an agreed question; a refusal returns Kept with the file untouched.
    if (RunMessageDialog(request) != mrOk)
        return TrashResult::Kept;
    return QFile::moveToTrash(path) ? TrashResult::Trashed : TrashResult::Failed;
}
