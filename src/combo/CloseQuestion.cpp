#include "combo/CloseQuestion.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

bool AskCloseQuestion(const QString& section)
{
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, section);
    TMessageRequest request;
    // Shown as the other tools' close questions are: an information box.
    request.Kind = mtInformation;
    request.Caption = QStringLiteral("Information");
    request.Text = texts.GetString(1);
    request.Buttons = mbOKCancel;
    return RunMessageDialog(request) == mrOk;
}
