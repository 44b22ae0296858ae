// The file dialogs and the one-line input box of the colour windows. Each
// goes through one replaceable handler, like the message dialogs, so tests
// can answer them without a window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct TFileDialogRequest {
    bool Save = false;  // a save dialog (else an open dialog)
    QString Caption;
    QString Folder;
    QString Filter;  // "Text (*.txt)" form
};
// Returns the chosen path, or an empty text when the user cancelled.
using TFileDialogHandler = std::function<QString(const TFileDialogRequest&)>;
TFileDialogHandler SetFileDialogHandler(TFileDialogHandler handler);
QString RunFileDialog(const TFileDialogRequest& request, QWidget* parent = nullptr);

struct TInputQueryRequest {
    QString Caption;
    QString Prompt;
    QString Value;
};
// True with the typed text in value when the user confirmed.
using TInputQueryHandler = std::function<bool(const TInputQueryRequest&, QString& value)>;
TInputQueryHandler SetInputQueryHandler(TInputQueryHandler handler);
bool InputQuery(const TInputQueryRequest& request, QString& value, QWidget* parent = nullptr);

// A name that stays inside its folder: not empty, no path separator, not
// "." or "..", no control character.
bool IsPlainFileName(const QString& name);

// True when no file is at path, or the user agrees to replace it (the
// "Message" text 87).
bool MayReplaceFile(const QString& path);
// The same for all the files one command writes, asked once: when several
// of them exist, the question says how many ("Message" text 133).
bool MayReplaceFiles(const QStringList& paths);

// Changes that a command would drop: asks whether to save them first, with
// Yes, No and Cancel; returns mrYes, mrNo or mrCancel (a closed box is
// Cancel).
int AskToSaveChanges(const QString& question);

// Asks (question's "%1" is the file's name) and moves the file to the trash.
enum class TrashResult { Trashed, Kept, Failed };
TrashResult AskAndTrash(const QString& path, const QString& question);
