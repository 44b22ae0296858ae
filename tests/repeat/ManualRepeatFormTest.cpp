// The manual repeat window on a real document window: its keys and
// commands, the drop limits and fractions, the counter across a repeated
// key, a failed step, reopening with the saved match state, and a damaged
// "Repeat.ini".
#include "RepeatCanvas.h"

#include "platform/IniFile.h"
#include "repeat/ManualRepeat.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Stands in for a step that cannot get its scratch bitmap, so that the form meets the same failure
// a lack of memory would give it.
class FailingMatchStep : public TMatchStep {
protected:
    bool CreateScratch(TUnionBitmap&, int32_t, int32_t, const TUnionBitmap&) override { return false; }
};

// Each test calls make() before open(), because the form takes its limits and saved state from the
// unit selected when it opens. The reference open() returns is good only until close().
class ManualRepeatFormTest : public ::testing::Test {
protected:
    // The form goes first, while the document window it works on still exists.
    void TearDown() override
    {
        close();
        canvas.reset();
    }
    // The unit is selected here, ahead of open(), since InitForm() works from the selection it
    // finds.
    repeattest::Canvas& make(int32_t width, int32_t height, const QRect& unit)
    {
        canvas = std::make_unique<repeattest::Canvas>(8, width, height);
        canvas->Select(unit);
        return *canvas;
    }
    TManualRepeatForm& open()
    {
        form = std::make_unique<TManualRepeatForm>();
        form->show();
        form->InitForm(false);
        QApplication::processEvents();
        return *form;
    }
    // CloseTool() runs before the form is destroyed, so the tool can still reach its own widgets.
    // With no form open this does nothing, so TearDown() may follow a test that has already closed
    // it.
    void close()
    {
        if (form)
            form->CloseTool();
        form.reset();
    }
    // Typing replaces the whole old text because it is selected first; without that the digits
    // would join the value already there. Return then enters it.
    void typeDrop(const QString& text)
    {
        QLineEdit* edit = form->ComboBoxWH->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The two drop modes each have two candidate buttons, and the one the form currently shows is
    // the one a user could press. isVisibleTo() asks this relative to the form, so the answer does
    // not depend on the window itself being on screen.
    QToolButton* forwardCell()
    {
        switch (form->Mode) {
        case mrMatchVer: return form->RepeatCell8->isVisibleTo(form.get()) ? form->RepeatCell8 : form->RepeatCell6;
        case mrMatchHor: return form->RepeatCell7->isVisibleTo(form.get()) ? form->RepeatCell7 : form->RepeatCell4;
        default: return form->RepeatCell2;
        }
    }

    std::unique_ptr<repeattest::Canvas> canvas;
    std::unique_ptr<TManualRepeatForm> form;
};

TEST_F(ManualRepeatFormTest, KeysAndCommandsPressTheirButtons)
{
    make(60, 40, QRect(10, 10, 8, 6));
    TManualRepeatForm& f = open();
    EXPECT_TRUE(f.rzbtNormal->isChecked());
    EXPECT_FALSE(canvas->Form->IsRepeat);
    // Both arrays are in the order of the mode values 0 to 5, so one index serves for the button,
    // the command and the expected Mode.
    QToolButton* const buttons[6] = { f.rzbtNormal, f.rzbtHDVer, f.rzbtHDHor, f.rzbtMatchNormal, f.rzbtMatchVer,
        f.rzbtMatchHor };
    const char* commands[6] = { "Normal", "VertDiv", "HorzDiv", "NormalFitIn", "VertFitIn", "HorzFitIn" };
    // Normal is already down after opening, so it comes last; that way each key has to change the
    // mode. Index 1 sends key '2'.
    for (int i : { 1, 2, 3, 4, 5, 0 }) {
        f.MainImageKeyDown('1' + i);
        EXPECT_TRUE(buttons[i]->isChecked()) << "key " << i + 1;
        EXPECT_EQ(int(f.Mode), i) << "key " << i + 1;
        // The first three modes are previews and show the sub view; the three match modes, from
        // index 3 on, hide it.
        EXPECT_EQ(canvas->View->SubVisible, i < 3) << "key " << i + 1;
    }
    // The order differs from the key loop, never names the mode already down, and ends on index 1,
    // which the check after "Exit" relies on.
    for (int i : { 4, 2, 3, 0, 5, 1 }) {
        f.ExecuteCommand(QString::fromLatin1(commands[i]));
        EXPECT_TRUE(buttons[i]->isChecked()) << commands[i];
        EXPECT_EQ(int(f.Mode), i) << commands[i];
    }
    f.ExecuteCommand(QStringLiteral("Exit"));
    EXPECT_EQ(int(f.Mode), 1) << "other names do nothing";
    // Closed here and not left to TearDown(), so that the flags can be read while the canvas still
    // exists.
    close();
    EXPECT_FALSE(canvas->Form->IsRepeat);
    EXPECT_FALSE(canvas->View->SubEnabled);
}

TEST_F(ManualRepeatFormTest, DropsStayInsideTheUnitAndFractionsRoundDown)
{
    make(60, 120, QRect(10, 5, 7, 100));
    TManualRepeatForm& f = open();
    // A drop ends one short of the side, since a drop of the whole side would wrap round to no
    // drop: 7 wide gives 6, 100 high gives 99.
    EXPECT_EQ(f.spEditW->maximum(), 6);
    EXPECT_EQ(f.spEditH->maximum(), 99);
    f.MainImageKeyDown('3');
    ASSERT_TRUE(f.rzbtHDHor->isChecked());
    const struct {
        int item;
        int32_t drop;
    } fractions[] = { { 0, 0 }, { 1, 1 }, { 2, 3 }, { 3, 5 }, { 4, 6 } };
    // The expected drops are quarters of the width 7 rounded down: 1.75 gives 1, 3.5 gives 3 and
    // 5.25 gives 5. The last item would be 7 and is held at the limit 6.
    for (const auto& fr : fractions) {
        f.ComboBoxWH->setCurrentIndex(fr.item);
        // Setting the index from code does not emit the activated signal that a user's pick does,
        // so the handler is called directly.
        f.ComboBoxWH_Change(fr.item);
        EXPECT_EQ(f.DropX, fr.drop) << "item " << fr.item;
        EXPECT_EQ(f.spEditW->value(), fr.drop) << "item " << fr.item;
    }
    // In this mode the box sets DropY, so the limit is now 99 from the height of 100.
    f.MainImageKeyDown('2');
    typeDrop(QStringLiteral("500"));
    EXPECT_EQ(f.DropY, 99);
    EXPECT_EQ(f.ComboBoxWH->currentText(), QStringLiteral("99"));
    typeDrop(QStringLiteral("x1"));
    EXPECT_EQ(f.ComboBoxWH->currentText(), QStringLiteral("0"));
    EXPECT_EQ(f.DropY, 99) << "text that is no number changes no drop";
}

TEST_F(ManualRepeatFormTest, KeyOfTheModeDownKeepsTheCounterAndAFailedStepChangesNothing)
{
    repeattest::Canvas& c = make(40, 30, QRect(5, 5, 7, 5));
    TManualRepeatForm& f = open();
    const repeattest::Plane original = repeattest::readPlane(c.Image());
    f.MainImageKeyDown('4');
    QTest::mouseClick(forwardCell(), Qt::LeftButton);
    EXPECT_EQ(f.MatchCount, 1);
    EXPECT_EQ(f.stNormal->text(), QStringLiteral("1"));
    const repeattest::Plane stepped = repeattest::readPlane(c.Image());
    // Planes are indexed row first. For 7 x 5 the halves are 3 and 2, so the corner moves by 7 - 3
    // = 4 across and 5 - 2 = 3 down.
    EXPECT_EQ(stepped[5 + 3][5 + 4], original[5][5]) << "(0, 0) went to (4, 3)";
    f.MainImageKeyDown('4');
    EXPECT_EQ(f.MatchCount, 1);

    // Counted after the good step, so the failed one must leave exactly that step on the list.
    const int32_t steps = c.Form->Undo->Count();
    f.Stepper = std::make_unique<FailingMatchStep>();
    // Has to exist before the click, to collect the message the failed step shows.
    repeattest::Messages shown;
    QTest::mouseClick(forwardCell(), Qt::LeftButton);
    EXPECT_EQ(repeattest::readPlane(c.Image()), stepped);
    EXPECT_EQ(f.MatchCount, 1);
    EXPECT_EQ(c.Form->Undo->Count(), steps) << "the failed step's undo step is dropped";
    EXPECT_EQ(shown.Shown.size(), 1u);

    // A backward step takes the forward one back, pixels and counter.
    f.Stepper = std::make_unique<TMatchStep>();
    QTest::mouseClick(f.RepeatCell1, Qt::LeftButton);
    EXPECT_EQ(repeattest::readPlane(c.Image()), original);
    EXPECT_EQ(f.MatchCount, 0);
}

TEST_F(ManualRepeatFormTest, ReopeningRestoresTheMatchOfTheSameUnitOnly)
{
    repeattest::Canvas& c = make(50, 40, QRect(10, 8, 9, 12));
    TManualRepeatForm& f = open();
    f.MainImageKeyDown('5');
    // Differs from the default drop of 6, half of the height 12, so finding 4 after reopening
    // proves that it was restored.
    f.spEditH->setValue(4);
    QTest::mouseClick(forwardCell(), Qt::LeftButton);
    QTest::mouseClick(forwardCell(), Qt::LeftButton);
    EXPECT_EQ(f.stVertical->text(), QStringLiteral("2"));
    close();

    TManualRepeatForm& again = open();
    EXPECT_TRUE(again.rzbtMatchVer->isChecked());
    EXPECT_EQ(again.MatchCount, 2);
    EXPECT_EQ(again.stVertical->text(), QStringLiteral("2"));
    EXPECT_EQ(again.DropY, 4);
    EXPECT_EQ(again.spEditH->value(), 4);
    close();

    // Same size, moved by one pixel: the position of the unit counts in the comparison too.
    c.Select(QRect(11, 8, 9, 12));
    TManualRepeatForm& other = open();
    EXPECT_TRUE(other.rzbtNormal->isChecked());
    EXPECT_EQ(other.MatchCount, 0);
}

TEST_F(ManualRepeatFormTest, DamagedSettingsGiveDefaultsOrClampedValuesAndChangeNoPixel)
{
    repeattest::Canvas& c = make(50, 40, QRect(10, 8, 9, 12));
    const repeattest::Plane original = repeattest::readPlane(c.Image());
    // The key and work area written here are those of the open canvas and its unit, so the form
    // accepts the file as its own and only the match values are at fault. Those are written as
    // strings to allow text that is no number.
    const auto write = [&c](const char* type, const char* count, const char* width, const char* height) {
        platform::TIniFile ini(TManualRepeatForm::SettingsFile());
        ini.WriteInteger(QStringLiteral("Key"), QStringLiteral("Index"), c.Form->CanvasNo);
        ini.WriteInteger(QStringLiteral("WorkArea"), QStringLiteral("Left"), 10);
        ini.WriteInteger(QStringLiteral("WorkArea"), QStringLiteral("Top"), 8);
        ini.WriteInteger(QStringLiteral("WorkArea"), QStringLiteral("Width"), 9);
        ini.WriteInteger(QStringLiteral("WorkArea"), QStringLiteral("Height"), 12);
        ini.WriteString(QStringLiteral("Match"), QStringLiteral("Type"), QString::fromLatin1(type));
        ini.WriteString(QStringLiteral("Match"), QStringLiteral("Count"), QString::fromLatin1(count));
        ini.WriteString(QStringLiteral("Match"), QStringLiteral("Width"), QString::fromLatin1(width));
        ini.WriteString(QStringLiteral("Match"), QStringLiteral("Height"), QString::fromLatin1(height));
        ASSERT_TRUE(ini.UpdateFile());
    };
    const struct {
        const char *type, *count, *width, *height;
        uint8_t mode;
        // The default drops are half of the 9 x 12 unit rounded down, 4 and 6. Only the drop along
        // the mode's own direction is read from the file: type "3" takes 5000 as 8 and -4 as 0 but
        // leaves DropY at 6, and type "2" takes 30 as 11 but leaves DropX at 4. A count too large
        // for 32 bits, or no number, gives 0; -2000000000 fits and is limited to -1000000.
        int32_t matchCount, dropX, dropY;
    } rows[] = {
        // A kind the tool does not know opens NORMAL; the counter waits for
        // the next match button, which starts it at 0.
        { "abc", "2", "1", "1", mrNormal, 2, 4, 6 },
        { "7", "2", "1", "1", mrNormal, 2, 4, 6 },
        { "3", "99999999999", "5000", "1", mrMatchHor, 0, 8, 6 },
        { "3", "-2000000000", "-4", "1", mrMatchHor, -1000000, 0, 6 },
        { "2", "x", "1", "30", mrMatchVer, 0, 4, 11 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << " " << r.count << " " << r.width << " " << r.height);
        write(r.type, r.count, r.width, r.height);
        TManualRepeatForm& f = open();
        EXPECT_EQ(int(f.Mode), int(r.mode));
        EXPECT_EQ(f.MatchCount, r.matchCount);
        EXPECT_EQ(f.DropX, r.dropX);
        EXPECT_EQ(f.DropY, r.dropY);
        // Closing in each round makes the next row's file meet a new form, and lets the pixel
        // check cover closing as well as opening.
        close();
        EXPECT_EQ(repeattest::readPlane(c.Image()), original);
    }
}

} // namespace
