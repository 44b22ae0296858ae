// The user colour library window beside the palette window: entries added
// and not saved yet are asked about before reading another library, New or
// the program's end would drop them (Yes saves, No drops, Cancel stays).
#include "ColourLibraryFrame.h"

#include <QPointer>
#include <QToolButton>

namespace {

using namespace lumora::test;

class UserColourLibraryTest : public ColourLibraryFrameTest {};

enum class Dropper { ReadAnother, NewFile, ProgramEnd };

// One way of dropping the entries with one answer to the question; name becomes the test's suffix,
// so it must be unique and fit a gtest name.
struct TDropCase {
    Dropper by;
    int answer;
    const char* name;
};

class UserLibraryDropTest : public ColourLibraryFrameTest, public ::testing::WithParamInterface<TDropCase> {};

TEST_P(UserLibraryDropTest, EntriesNotSavedAreAskedAbout)
{
    const TDropCase c = GetParam();
    const QString first = ownFolder + QStringLiteral("/first.ucl");
    // An ASSERT inside a helper only leaves the helper; this wrapper makes its failure end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(writeLibrary(first, { QStringLiteral("Sand") }));
    ASSERT_NO_FATAL_FAILURE(writeLibrary(ownFolder + QStringLiteral("/second.ucl"), { QStringLiteral("Moss") }));
    TUserColorLibForm& form = showUserLibrary();
    // Reading first.ucl ties the window to a file, which is why Yes can later save without asking
    // for a name.
    ASSERT_NO_FATAL_FAILURE(doubleClickFile(*form.FileListView, QStringLiteral("first.ucl")));
    ASSERT_EQ(namesIn(form), QStringList { "Sand" });
    ASSERT_NO_FATAL_FAILURE(addEntry(form, QStringLiteral("Rust")));
    // The extra parentheses keep the comma in the list from splitting the macro's arguments; lists
    // of one name do without.
    ASSERT_EQ(namesIn(form), (QStringList { "Sand", "Rust" }));
    ASSERT_TRUE(Questions.isEmpty());

    // Set before the action, because the question comes up while the click is still being handled.
    Answers = { c.answer };
    // Turns null if the frame is deleted, so it can still be tested after the program's end.
    const QPointer<TMainForm> frame = MainForm;
    switch (c.by) {
    case Dropper::ReadAnother:
        doubleClickFile(*form.FileListView, QStringLiteral("second.ucl"));
        break;
    case Dropper::NewFile:
        QTest::mouseClick(form.rztbNewFile, Qt::LeftButton);
        break;
    case Dropper::ProgramEnd:
        ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->FileItem, MainForm->FExitItem));
        break;
    }
    // Fatal, since front() on the next line needs a question to be there.
    ASSERT_EQ(Questions.size(), 1) << "asked once, before anything is dropped";
    EXPECT_TRUE(Questions.front().contains(QStringLiteral("first.ucl"))) << Questions.front().toStdString();
    EXPECT_TRUE(FileRequests.empty()) << "the library's own file takes the entries";

    // Read back from the file, not the window: only Yes may add Rust to it, while No and Cancel
    // leave Sand alone.
    const QStringList onDisk = namesIn(first);
    if (c.answer == mrYes)
        EXPECT_EQ(onDisk, (QStringList { "Sand", "Rust" }));
    else
        EXPECT_EQ(onDisk, QStringList { "Sand" });
    // The checks after this block hold only when the drop went ahead, so Cancel ends here.
    if (c.answer == mrCancel) {
        EXPECT_EQ(namesIn(form), (QStringList { "Sand", "Rust" })) << "the entries stay";
        EXPECT_TRUE(frame && frame->isVisible()) << "the program goes on";
        return;
    }
    switch (c.by) {
    case Dropper::ReadAnother:
        // Just Moss: the library read replaces the entries and is not added to them.
        EXPECT_EQ(namesIn(form), QStringList { "Moss" });
        break;
    case Dropper::NewFile:
        EXPECT_EQ(form.EntryCount(), 0);
        break;
    case Dropper::ProgramEnd:
        // Either a deleted or a hidden frame counts as ended.
        EXPECT_TRUE(!frame || !frame->isVisible()) << "the program ends";
        break;
    }
}

// Three ways of dropping times three answers gives nine cases.
INSTANTIATE_TEST_SUITE_P(ByEveryRoad, UserLibraryDropTest,
    ::testing::Values(TDropCase { Dropper::ReadAnother, mrYes, "ReadYes" },
        TDropCase { Dropper::ReadAnother, mrNo, "ReadNo" }, TDropCase { Dropper::ReadAnother, mrCancel, "ReadCancel" },
        TDropCase { Dropper::NewFile, mrYes, "NewYes" }, TDropCase { Dropper::NewFile, mrNo, "NewNo" },
        TDropCase { Dropper::NewFile, mrCancel, "NewCancel" }, TDropCase { Dropper::ProgramEnd, mrYes, "EndYes" },
        TDropCase { Dropper::ProgramEnd, mrNo, "EndNo" }, TDropCase { Dropper::ProgramEnd, mrCancel, "EndCancel" }),
    [](const ::testing::TestParamInfo<TDropCase>& info) { return std::string(info.param.name); });

// A library begun with New has no file yet: Yes asks for a name first, and
// giving none keeps the entries where they are.
TEST_F(UserColourLibraryTest, ANewLibraryIsSavedUnderTheNameGiven)
{
    ASSERT_NO_FATAL_FAILURE(writeLibrary(ownFolder + QStringLiteral("/second.ucl"), { QStringLiteral("Moss") }));
    TUserColorLibForm& form = showUserLibrary();
    ASSERT_NO_FATAL_FAILURE(addEntry(form, QStringLiteral("Rust")));
    ASSERT_EQ(form.EntryCount(), 1);

    // No FileAnswers are set for this round, so the request for a name goes unanswered, and Yes
    // then has to act like Cancel.
    Answers = { mrYes };
    doubleClickFile(*form.FileListView, QStringLiteral("second.ucl"));
    ASSERT_EQ(FileRequests.size(), 1u);
    EXPECT_TRUE(FileRequests[0].Save);
    EXPECT_EQ(namesIn(form), QStringList { "Rust" }) << "no name given: nothing is dropped";

    Answers = { mrYes };
    // Given without an extension: "/fresh" must end up on disk as fresh.ucl.
    FileAnswers = { ownFolder + QStringLiteral("/fresh") };
    doubleClickFile(*form.FileListView, QStringLiteral("second.ucl"));
    EXPECT_EQ(namesIn(ownFolder + QStringLiteral("/fresh.ucl")), QStringList { "Rust" });
    // Moss appears only now, once Rust has been saved; the same double click was held back in the
    // first round.
    EXPECT_EQ(namesIn(form), QStringList { "Moss" });
}

} // namespace
