/*
 * Turns message codes into texts and modal dialogs. ShowMessageCode takes the kind from the code's
 * top bits, looks the text up through the code table and fills in a request. RunMessageDialog
 * gives the request a title if it has none, then passes it to the installed handler or, when there
 * is none, to a QMessageBox. Either way the caller gets back one of the mr results. The handler
 * slot is the only state kept here that changes.
 */
#include "foundation/MessageCode.h"

#include "foundation/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// The pairs are not sorted by code, so the lookup has to be linear. Keep the array size equal to
// the number of pairs: one pair too many does not compile, while one too few leaves a {0, 0} pair
// at the end that would map code 0 to item 0.
constexpr std::array<std::pair<TMessageCode, int>, 81> CodeItems { {
    { 0x40000010u, 21 }, { 0x40000011u, 22 }, { 0x40000012u, 23 }, { 0x40000020u, 24 },
    { 0x40000100u, 34 }, { 0x40000101u, 25 }, { 0x40000102u, 40 }, { 0x40000103u, 26 },
    { 0x40000104u, 29 }, { 0x40000105u, 30 }, { 0x40000106u, 104 }, { 0x40000107u, 105 }, { 0x40000108u, 106 },
    { 0x4000010Au, 112 }, { 0x40000180u, 50 }, { 0x40000181u, 51 },
    { 0x40000200u, 31 }, { 0x40000300u, 32 }, { 0x40000400u, 35 }, { 0x40000401u, 36 },
    { 0x40000402u, 37 }, { 0x40000500u, 53 }, { 0x40000600u, 52 }, { 0x40000601u, 61 },
    { 0x40000602u, 95 },
    { 0x80000001u, 27 }, { 0x80000002u, 41 }, { 0x80000003u, 42 }, { 0x80000004u, 4 },
    { 0x80000005u, 43 }, { 0x80000006u, 44 }, { 0x80000007u, 46 }, { 0x80000008u, 47 },
    { 0x80000009u, 49 }, { 0x80000010u, 54 }, { 0x80000011u, 55 }, { 0x80000012u, 57 },
    { 0x80000013u, 59 }, { 0x80000014u, 62 }, { 0x80000015u, 63 }, { 0x80000016u, 64 },
    { 0x80000017u, 66 }, { 0x80000018u, 82 }, { 0x80000019u, 97 }, { 0x80000020u, 98 },
    { 0xC0000001u, 28 }, { 0xC0000002u, 9 }, { 0xC0000003u, 65 }, { 0xC0000010u, 33 },
    { 0xC0000011u, 45 }, { 0xC0000012u, 56 }, { 0xC0000013u, 60 }, { 0xC0000014u, 71 },
    { 0xC0000015u, 86 }, { 0xC0000016u, 90 }, { 0xC0000017u, 101 },
    { 0x80000030u, 130 },
    { 0x4000010Bu, 131 }, { 0x80000031u, 132 }, { 0x80000032u, 134 }, { 0x80000033u, 135 },
    { 0x4000010Cu, 136 }, { 0xC0000018u, 138 }, { 0xC0000019u, 140 }, { 0x4000010Du, 141 },
    { 0xC000001Au, 142 }, { 0xC000001Bu, 143 },
    { 0xC000001Cu, 144 }, { 0xC000001Du, 145 },
    { 0x40000700u, 146 }, { 0x40000701u, 147 }, { 0x40000702u, 148 }, { 0x80000034u, 149 },
    { 0x80000035u, 150 }, { 0xC000001Eu, 151 }, { 0x80000036u, 152 },
    { 0x80000037u, 153 }, { 0x80000038u, 154 }, { 0x80000039u, 155 },
    { 0x4000010Eu, 156 }, { 0x4000010Fu, 157 },
} };

// A local static is made on first use, so the slot exists even when a handler is set during static
// initialization.
TMessageDialogHandler& handlerSlot()
{
    static TMessageDialogHandler handler;
    return handler;
}

QString captionOf(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    default:
        return QString();
    }
}

int showQtDialog(const TMessageRequest& request)
{
    // Each row ties a request bit to Qt's button and to the modal result; the table is read once
    // to build the box and once to translate the click.
    static const std::pair<TMsgDlgButtons, std::pair<QMessageBox::StandardButton, int>> Buttons[] = {
        { mbYes, { QMessageBox::Yes, mrYes } }, { mbNo, { QMessageBox::No, mrNo } },
        { mbOK, { QMessageBox::Ok, mrOk } }, { mbCancel, { QMessageBox::Cancel, mrCancel } },
        { mbAbort, { QMessageBox::Abort, mrAbort } }, { mbRetry, { QMessageBox::Retry, mrRetry } },
        { mbIgnore, { QMessageBox::Ignore, mrIgnore } },
    };
    // Owned by the modal window that is up (a progress window stays on top
    // of the others), so the box shows above it rather than hidden behind.
    QMessageBox box(QApplication::activeModalWidget());
    box.setWindowTitle(request.Caption);
    box.setText(request.Text);
    box.setIcon(request.Kind == mtError ? QMessageBox::Critical
            : request.Kind == mtWarning ? QMessageBox::Warning
            : request.Kind == mtConfirmation ? QMessageBox::Question
                                             : QMessageBox::Information);
    const TMsgDlgButtons asked = request.PlainBox ? mbOK : request.Buttons;
    QMessageBox::StandardButtons set;
    for (const auto& b : Buttons) {
        if (asked & b.first)
            set |= b.second.first;
    }
    // A request without a known button still gets OK, so the box can be closed. The loop below
    // searches the whole table rather than the buttons asked for, so that click still gives mrOk.
    box.setStandardButtons(set ? set : QMessageBox::Ok);
    const int clicked = box.exec();
    for (const auto& b : Buttons) {
        if (clicked == b.second.first)
            return b.second.second;
    }
    // Reached when exec returns something that is not in the table: a plain box counts as
    // acknowledged, a dialog with choices as cancelled.
    return request.PlainBox ? mrOk : mrCancel;
}

} // namespace

TMessageDialogHandler SetMessageDialogHandler(TMessageDialogHandler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

int RunMessageDialog(const TMessageRequest& request)
{
    // A box always carries a title of its own, never just the program's name.
    TMessageRequest titled = request;
    // captionOf has no title for mtCustom, so such a request borrows the information title. This
    // happens before the handler is chosen, so a replaced handler sees the final caption too.
    if (titled.Caption.isEmpty())
        titled.Caption = captionOf(titled.Kind == mtCustom ? mtInformation : titled.Kind);
    if (handlerSlot())
        return handlerSlot()(titled);
    return showQtDialog(titled);
}

int MessageItemOf(TMessageCode code)
{
    const auto it = std::find_if(CodeItems.begin(), CodeItems.end(), [code](const auto& e) { return e.first == code; });
    return it == CodeItems.end() ? -1 : it->second;
}

QString GetMessageText(TMessageCode code)
{
    // This code has no row in the table. Its text depends on errno at this moment, so the caller
    // must ask before another library call can change it.
    if (code == ErrRuntimeCall)
        return QString::fromLocal8Bit(std::strerror(errno));
    const int item = MessageItemOf(code);
    return item < 0 ? QStringLiteral("Undefined Error") : MessageStrings.GetString(item);
}

void ShowFileNotWritten(const QString& path)
{
    ShowMessageCode(ErrWriteFile, mbOK, QDir::toNativeSeparators(path));
}

int ShowMessageCode(TMessageCode code, TMsgDlgButtons buttons, const QString& extraText)
{
    // For example, 0x40000105 masks to 0x40000000, an error, and its text is item 30. A code with
    // both top bits clear, such as NoError, shows nothing.
    const TMessageCode kind = code & MessageKindMask;
    if (kind == 0)
        return mrNone;
    const QString text = GetMessageText(code);
    TMessageRequest request;
    request.Kind = kind == MessageKindError ? mtError : kind == MessageKindWarning ? mtWarning : mtInformation;
    request.Buttons = buttons;
    request.Text = text;
    if (!extraText.isEmpty()) {
        request.Text = text + u'\n' + extraText;
    } else if (request.Kind == mtInformation) {
        // Information with nothing to add offers no choice, so the buttons the caller asked for
        // are replaced by OK. Errors, warnings and messages with extra text keep theirs.
        request.PlainBox = true;
        request.Buttons = mbOK;
    }
    request.Caption = captionOf(request.Kind);
    return RunMessageDialog(request);
}
