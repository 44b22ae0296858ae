/*
 * Checks how a message code becomes an item of the text table, then a text, then a dialog with its
 * kind, buttons and result. The fixture loads the English table from the folder LUMORA_HOME names,
 * so that variable must be set before the run. It also replaces the dialog handler with one that
 * records each request and returns a chosen answer. A dialog test sets the answer, calls
 * ShowMessageCode and compares the recorded request and the returned value. Table and handler are
 * shared by the whole program, so both are reset after each test.
 */
#include "FoundationFixture.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Loads the shipped English messages and answers every dialog through the seam.
struct MessageCodes : ::testing::Test {
    void SetUp() override
    {
        const char* home = std::getenv("LUMORA_HOME");
        ASSERT_NE(home, nullptr);
        MessageStrings.LoadStrings(QString::fromLocal8Bit(home) + "/resources/Bin", "English", "Message");
        // The highest item checked below is 101, so the table must hold at least 102 entries.
        ASSERT_GT(MessageStrings.Count(), 101);
        // The answer is read when a dialog is asked for, so a test can change it between calls.
        previous = SetMessageDialogHandler([this](const TMessageRequest& r) {
            shown.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageDialogHandler(previous);
        MessageStrings.Clear();
    }
    TMessageDialogHandler previous;
    std::vector<TMessageRequest> shown;
    int answer = mrOk;
};

// Expected texts come from the loaded table, so a change of wording in the shipped file does not
// break the dialog tests.
QString item(int i) { return MessageStrings.GetString(i); }

} // namespace

TEST_F(MessageCodes, EveryTableCodeHasAShippedText)
{
    const TMessageCode codes[] = { 0x40000010, 0x40000011, 0x40000012, 0x40000020, 0x40000100, 0x40000101, 0x40000102,
        0x40000103, 0x40000104, 0x40000105, 0x40000180, 0x40000181, 0x40000200, 0x40000300, 0x40000400, 0x40000401,
        0x40000402, 0x40000500, 0x40000600, 0x40000601, 0x40000602, 0x80000001, 0x80000002, 0x80000003, 0x80000004,
        0x80000005, 0x80000006, 0x80000007, 0x80000008, 0x80000009, 0x80000010, 0x80000011, 0x80000012, 0x80000013,
        0x80000014, 0x80000015, 0x80000016, 0x80000017, 0x80000018, 0x80000019, 0x80000020, 0xC0000001, 0xC0000002,
        0xC0000003, 0xC0000010, 0xC0000011, 0xC0000012, 0xC0000013, 0xC0000014, 0xC0000015, 0xC0000016, 0xC0000017,
        0xC0000018, 0xC0000019, 0x80000033, 0x4000010D };
    for (TMessageCode code : codes) {
        // A negative item means the code is not in the table.
        EXPECT_GE(MessageItemOf(code), 0) << std::hex << code;
        EXPECT_FALSE(GetMessageText(code).isEmpty()) << std::hex << code;
    }
    // The item cannot be worked out from the code's digits: 0x80000004 gives 4, but 0x40000104
    // gives 29.
    EXPECT_EQ(MessageItemOf(0x40000104), 29);
    EXPECT_EQ(MessageItemOf(0x80000004), 4);
    EXPECT_EQ(MessageItemOf(0xC0000017), 101);
    // A code without an item gets this fixed text instead of an empty one, whether its kind is
    // known or not.
    EXPECT_EQ(GetMessageText(0x40000013), "Undefined Error");
    EXPECT_EQ(GetMessageText(0x12345678), "Undefined Error");
}

// Each code the program shows says in its own words what is wrong; a text
// that only repeats the code number is a placeholder.
TEST_F(MessageCodes, ShownCodesHaveTheirOwnTexts)
{
    // Codes of the table that no command of the program shows.
    const TMessageCode notShown[] = { 0x40000020, 0x40000180, 0x40000181, 0x40000300, 0x40000500, 0x40000600,
        0x40000602, 0x80000003, 0x80000005, 0x80000008, 0x80000010, 0x80000012, 0x80000013, 0x80000016, 0x80000019,
        0x80000020, 0xC0000011, 0xC0000014, 0xC0000016 };
    int codes = 0;
    // Tries each low part below 0x1000 under each of the three kinds, so a code newly added in
    // that range is checked without being listed here.
    for (TMessageCode kind : { MessageKindError, MessageKindWarning, MessageKindInformation })
        for (TMessageCode low = 0; low < 0x1000; ++low) {
            const TMessageCode code = kind | low;
            if (MessageItemOf(code) < 0 || std::find(std::begin(notShown), std::end(notShown), code) != std::end(notShown))
                continue;
            ++codes;
            const QString text = GetMessageText(code);
            // A placeholder for 0x40000104 would contain 40000104; letter case is ignored because
            // the digits may be written C or c.
            EXPECT_FALSE(text.contains(QString::number(code, 16), Qt::CaseInsensitive)) << std::hex << code << ": " << text.toStdString();
            EXPECT_FALSE(text.startsWith("Please check your input")) << std::hex << code;
        }
    // Without this the test would pass if the loop skipped every code.
    EXPECT_GT(codes, 30);
}

TEST_F(MessageCodes, DialogKindButtonsAndTextByCode)
{
    // The code, buttons, extra text and answer go in; the fields from kind onwards are what must
    // come out.
    struct Case {
        const char* name;
        TMessageCode code;
        TMsgDlgButtons buttons;
        QString extra;
        int answer;
        TMsgDlgType kind;
        bool plainBox;
        TMsgDlgButtons shownButtons;
        QString text;
        QString caption;
        int result;
    };
    // Information without extra text becomes a plain box with OK alone, even when mbOKCancel was
    // asked for. Extra text turns it back into a dialog with the requested buttons, and the text
    // follows the message on a new line.
    const Case cases[] = {
        { "error", 0x40000104, mbOK, {}, mrOk, mtError, false, mbOK, item(29), "Error", mrOk },
        { "warning with extra, OK", 0x80000004, mbOKCancel, "name.fcr", mrOk, mtWarning, false, mbOKCancel,
            item(4) + "\nname.fcr", "Warning", mrOk },
        { "warning with extra, Cancel", 0x80000004, mbOKCancel, "name.fcr", mrCancel, mtWarning, false, mbOKCancel,
            item(4) + "\nname.fcr", "Warning", mrCancel },
        { "question without extra", 0x80000011, mbOKCancel, {}, mrCancel, mtWarning, false, mbOKCancel, item(55),
            "Warning", mrCancel },
        { "information is a plain OK box", 0xC0000001, mbOKCancel, {}, mrOk, mtInformation, true, mbOK, item(28),
            "Information", mrOk },
        { "information with extra is a dialog", 0xC0000001, mbOKCancel, "more", mrCancel, mtInformation, false,
            mbOKCancel, item(28) + "\nmore", "Information", mrCancel },
        { "undefined error", 0x40000013, mbOK, {}, mrOk, mtError, false, mbOK, "Undefined Error", "Error", mrOk },
        { "undefined information", 0xC00000FF, mbOK, {}, mrOk, mtInformation, true, mbOK, "Undefined Error",
            "Information", mrOk },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the size of 1 checked below counts only this case's dialog.
        shown.clear();
        answer = c.answer;
        EXPECT_EQ(ShowMessageCode(c.code, c.buttons, c.extra), c.result);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Kind, c.kind);
        EXPECT_EQ(shown[0].PlainBox, c.plainBox);
        EXPECT_EQ(shown[0].Buttons, c.shownButtons);
        EXPECT_EQ(shown[0].Text, c.text);
        EXPECT_EQ(shown[0].Caption, c.caption);
    }
}

TEST_F(MessageCodes, CodeOfNoKindShowsNothing)
{
    EXPECT_EQ(ShowMessageCode(0, mbOK), mrNone);
    // The low part 0x104 is a known error number, but without the kind bits it opens no dialog,
    // and extra text does not change that.
    EXPECT_EQ(ShowMessageCode(0x00000104, mbOK, "x"), mrNone);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MessageCodes, RuntimeErrorTextComesFromErrno)
{
    // Set directly before the call, since library calls in between could change errno. The
    // expected text is asked from strerror because its wording depends on the system.
    errno = ENOENT;
    EXPECT_EQ(ShowMessageCode(0x40000001, mbOK), mrOk);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(shown[0].Kind, mtError);
}

TEST_F(MessageCodes, TextsAreEmptyBeforeTheTableIsLoaded)
{
    MessageStrings.Clear();
    EXPECT_EQ(GetMessageText(0x40000104), "");
    // A listed code has nothing to show once the table is cleared, but "Undefined Error" does not
    // come from the table and is still returned.
    EXPECT_EQ(GetMessageText(0x40000013), "Undefined Error");
}
