#include "combo/CloseQuestion.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

bool AskCloseQuestion(const QString& section)
{
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, section);
    TMessageRequest request;
    request.Kind = mtConfirmation;
    request.Caption = QStringLiteral("Information");
    request.Text = texts.GetString(1);
    request.Buttons = mbOKCancel;
    return RunMessageDialog(request) == mrOk;
}
