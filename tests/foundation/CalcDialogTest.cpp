// The calculator's sequences on an attached edit, its keys and buttons, and
// the general dialog's panels, texts and focus.
#include "FoundationFixture.h"
#include "PrintQt.h"
#include "foundation/Calc_F.h"
#include "foundation/Configuration.h"
#include "foundation/Dialog_F.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// "k:" prefix: keys typed on the form; otherwise buttons clicked by caption,
// separated by blanks.
void run(TCalcForm& calc, const QString& script)
{
    // Keys go to the form and not to the attached edit, so these scripts exercise the form's own
    // key handling.
    if (script.startsWith("k:")) {
        for (QChar c : script.mid(2))
            QTest::keyClick(&calc, c.toLatin1());
        return;
    }
    for (const QString& caption : script.split(u' ', Qt::SkipEmptyParts)) {
        QPushButton* button = calc.Button(caption);
        // A caption without a button ends only this helper; the calling test still runs its
        // expectations afterwards.
        ASSERT_TRUE(button) << caption.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

struct CalcCase {
    const char* what;
    const char* start;  // text of the edit
    const char* script;
    const char* shown;  // text of the edit afterwards
    bool closed;
};

// The rows that close the form are the ones ending in an equals. Operators work as they come, so 2
// + 3 * 4 is 5 * 4 = 20, and an equals straight after an operator takes the entry as both
// operands. Ten digits fit: 9999999999 * 10 has eleven and appears with an exponent.
const CalcCase calcCases[] = {
    {"first digit replaces the edit's number", "12", "3 + 4 =", "7", true},
    {"division by zero gives 0", "0", "5 / 0 =", "0", true},
    {"sign change of a decimal", "0", "1 . 5 +/-", "-1.5", false},
    {"sign change back", "0", "1 . 5 +/- +/-", "1.5", false},
    {"eleventh digit is ignored", "0", "1 2 3 4 5 6 7 8 9 0 1", "1234567890", false},
    {"left to right", "0", "2 + 3 * 4 =", "20", true},
    {"operator keeps the entry shown", "0", "9 -", "9", false},
    {"leading zeros drop", "0", "0 0 7", "7", false},
    {"back space", "0", "1 2 3 <-", "12", false},
    {"back space on one digit", "0", "5 <- <-", "0", false},
    {"clear", "0", "4 + 4 C", "0", false},
    {"equals without operator closes", "3", "=", "3", true},
    {"equals twice the entry", "0", "2 + =", "4", true},
    {"ten-digit result", "0", "9 9 9 9 9 9 9 9 9 9 * 1 0 =", "9.999999999E10", true},
    {"keys", "0", "k:6*7=", "42", true},
    {"keys with point", "0", "k:2.5-1=", "1.5", true},
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter,
// so a failing case shows its description instead of raw bytes.
void PrintTo(const CalcCase& c, std::ostream* out) { *out << c.what; }

class CalcSequences : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalcSequences, EditShowsTheEntry)
{
    const CalcCase& c = GetParam();
    // The edit is declared before the calculator and so destroyed after it. That order matters,
    // because the form still selects the edit's text when it is freed.
    QLineEdit edit;
    edit.setText(c.start);
    TCalcForm calc;
    calc.Attach(&edit);
    // Without this call the form would be invisible from the start and the check for closing would
    // pass without an equals.
    calc.show();
    run(calc, c.script);
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(!calc.isVisible(), c.closed);
}

INSTANTIATE_TEST_SUITE_P(Table, CalcSequences, ::testing::ValuesIn(calcCases));

TEST(Calc, TextThatIsNoNumberResetsAndLeavesTheEdit)
{
    QLineEdit edit;
    edit.setText("abc");
    TCalcForm calc;
    // Operator and accumulator get values other than their reset ones first, so the expectations
    // below prove that Attach resets them.
    calc.PendingOperator = TCalcForm::opAdd;
    calc.Accumulator = "5";
    calc.Attach(&edit);
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_EQ(calc.Entry, "0");
    EXPECT_EQ(calc.Accumulator, "0");
    EXPECT_EQ(calc.PendingOperator, TCalcForm::opNone);
    EXPECT_TRUE(calc.NewCalculation);
}

TEST(Calc, FormSitsBelowTheEditAndSelectsItsTextWhenFreed)
{
    QWidget window;
    auto* edit = new QLineEdit(&window);
    edit->setGeometry(30, 40, 80, 20);
    window.show();
    // The window must be on screen before its global coordinates are compared with the form's
    // position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setText("25");
    {
        TCalcForm calc(&window);
        calc.Attach(edit);
        const QPoint editBottomLeft = edit->mapToGlobal(QPoint(0, edit->height()));
        // The gap is one more edit height: the edit ends at y = 60 in the window, so the form
        // starts at 80, level with the edit's left side.
        EXPECT_EQ(calc.pos(), QPoint(editBottomLeft.x(), editBottomLeft.y() + edit->height()));
        EXPECT_EQ(calc.size(), QSize(89, 111));
        EXPECT_EQ(calc.windowTitle(), "Calculator");
        EXPECT_EQ(calc.Button("=")->width(), 45);
        EXPECT_TRUE(calc.Button("=")->isDefault());
        EXPECT_EQ(edit->selectedText(), "");
    }
    // Checked after the inner block, whose end destroys the form; inside it the selection was
    // still empty.
    EXPECT_EQ(edit->selectedText(), "25");
}

// The first part starts each key from the entry 1 with a fresh form; the second sends operators in
// a row to one form.
TEST(Calc, KeyMap)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* entry;
    } keys[] = {
        {Qt::Key_5, Qt::KeypadModifier, "15"},
        {Qt::Key_Period, Qt::KeypadModifier, "1."},
        {Qt::Key_Delete, Qt::NoModifier, "1."},
        {Qt::Key_Backspace, Qt::NoModifier, "0"},
        {Qt::Key_C, Qt::NoModifier, "0"},
    };
    for (const auto& k : keys) {
        QLineEdit edit;
        edit.setText("1");
        TCalcForm calc;
        calc.Attach(&edit);
        // Attach leaves the form ready for a new number, and a digit would replace the 1. Clearing
        // the flag makes it append, so 5 gives 15. Delete enters the point just as the period
        // does.
        calc.NewEntry = false;
        QTest::keyClick(&calc, k.key, k.modifiers);
        EXPECT_EQ(calc.Entry, k.entry) << QKeySequence(k.key).toString().toStdString();
    }
    QLineEdit edit;
    edit.setText("6");
    TCalcForm calc;
    calc.Attach(&edit);
    calc.show();
    QTest::keyClick(&calc, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(calc.PendingOperator, TCalcForm::opMultiply);
    // An operator right after another only replaces the pending one. Had 6 * + been worked out
    // with the entry as second operand, the edit would not still read 6 at the end.
    QTest::keyClick(&calc, Qt::Key_Plus, Qt::ShiftModifier);
    EXPECT_EQ(calc.PendingOperator, TCalcForm::opAdd);
    QTest::keyClick(&calc, Qt::Key_Slash);
    EXPECT_EQ(calc.PendingOperator, TCalcForm::opDivide);
    // Escape closes the form without calculating, although a division is pending.
    QTest::keyClick(&calc, Qt::Key_Escape);
    EXPECT_FALSE(calc.isVisible());
    EXPECT_EQ(edit.text(), "6");
}

// Gives each test a language file with made-up texts, so a text found in the dialog can be traced
// to its numbered entry.
struct DialogTest : FoundationFixture {
    void SetUp() override
    {
        FoundationFixture::SetUp();
        // The file has to be there before the strings are loaded, and the base fixture set up
        // before that, as it supplies the resources folder. Entries 6 to 8 of the dialog's section
        // are left out.
        writeText(resources() + "/Bin/English.duv",
            "[Common]\nLength=10\n7=Fine\n8=Never mind\n"
            "[Dialog_F]\nLength=11\n0=Kind\n1=Level\n2=Lossless\n3=Some\n4=Much\n5=Layer name\n9=From\n10=To\n");
        InitProgramPaths();
        LoadConfiguration();
        // CommonStrings outlives the single test, so it is filled here and emptied in TearDown.
        // Its entries 7 and 8 become the texts of the dialog's two buttons.
        CommonStrings.LoadStrings(BinFolder, LanguageName, "Common");
    }
    void TearDown() override
    {
        CommonStrings.Clear();
        FoundationFixture::TearDown();
    }
};

TEST_F(DialogTest, TextsComeFromTheLanguageFile)
{
    TDialogForm dialog;
    // The title, the arrow label and the name Noname are not in the language file; they are the
    // dialog's own texts.
    EXPECT_EQ(dialog.windowTitle(), "Form");
    EXPECT_EQ(dialog.size(), QSize(264, 107));
    EXPECT_EQ(dialog.Button1->text(), "Fine");
    EXPECT_EQ(dialog.Button2->text(), "Never mind");
    EXPECT_EQ(dialog.Label8->text(), "Kind");
    EXPECT_EQ(dialog.lbQFactor->text(), "Level");
    // An ASSERT, since the item texts read next depend on there being three. Entries 2 to 4 fill
    // the list in order, which puts Much at index 2.
    ASSERT_EQ(dialog.cbComKind->count(), 3);
    EXPECT_EQ(dialog.cbComKind->itemText(2), "Much");
    EXPECT_EQ(dialog.cbComKind->currentText(), "Lossless");
    EXPECT_EQ(dialog.Label3->text(), "Layer name");
    EXPECT_EQ(dialog.Label4->text(), "From");
    EXPECT_EQ(dialog.Label5->text(), "To");
    EXPECT_EQ(dialog.Label6->text(), "<==>");
    EXPECT_EQ(dialog.EditCopy->text(), "Noname");
    for (QSpinBox* spin : {dialog.spSrc, dialog.spDst}) {
        EXPECT_EQ(spin->minimum(), 2);
        EXPECT_EQ(spin->maximum(), 100);
        EXPECT_EQ(spin->value(), 2);
    }
    EXPECT_EQ(dialog.spQFactor->minimum(), 3);
    EXPECT_EQ(dialog.spQFactor->maximum(), 255);
}

TEST_F(DialogTest, LosslessDisablesTheLevel)
{
    TDialogForm dialog;
    dialog.PanelJPEG->raise();
    // The level is already disabled before any change of the list, as Lossless at index 0 is
    // selected from the start. Going to index 1 and back checks both directions.
    EXPECT_FALSE(dialog.spQFactor->isEnabled());
    EXPECT_FALSE(dialog.lbQFactor->isEnabled());
    dialog.cbComKind->setCurrentIndex(1);
    EXPECT_TRUE(dialog.spQFactor->isEnabled());
    EXPECT_TRUE(dialog.lbQFactor->isEnabled());
    dialog.cbComKind->setCurrentIndex(0);
    EXPECT_FALSE(dialog.spQFactor->isEnabled());
}

// Each mode has a dialog of its own, because the focus is looked at after that dialog's first
// show.
TEST_F(DialogTest, EachModeFocusesItsControl)
{
    {
        TDialogForm dialog;
        dialog.PanelExchange->raise();
        dialog.SetExchangeRange(5, QString(), TDialogForm::dmExchange);
        EXPECT_EQ(dialog.spDst->maximum(), 5);
        dialog.show();
        // A widget reports focus only while its window is active, so the wait must come before the
        // focus checks.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_TRUE(dialog.spSrc->hasFocus());
        // A spin box keeps its text in an inner line edit, which is where the selection has to be
        // read; 2 is the lowest value.
        EXPECT_EQ(dialog.spSrc->findChild<QLineEdit*>()->selectedText(), "2");
    }
    {
        TDialogForm dialog;
        dialog.PanelCopy->raise();
        dialog.SetExchangeRange(5, "Layer 3", TDialogForm::dmCopyName);
        EXPECT_EQ(dialog.TntEditCopy->text(), "Layer 3");
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_TRUE(dialog.EditCopy->hasFocus());
        EXPECT_EQ(dialog.EditCopy->selectedText(), "Layer 3");
        // A click on the edit selects everything again, also the second time.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(dialog.EditCopy, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            EXPECT_EQ(dialog.EditCopy->selectedText(), "Layer 3") << i;
        }
    }
    {
        TDialogForm dialog;
        dialog.ShowNameInput("Style", "Style name");
        EXPECT_EQ(dialog.Mode, TDialogForm::dmNameInput);
        EXPECT_EQ(dialog.windowTitle(), "Style");
        EXPECT_EQ(dialog.InputLabel->text(), "Style name");
        // childAt gives the topmost child at the point, so its parent tells which of the
        // overlapping panels lies in front.
        EXPECT_EQ(dialog.childAt(100, 30)->parentWidget(), dialog.InputPanel);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_TRUE(dialog.InputEdit->hasFocus());
    }
}

TEST_F(DialogTest, TheNameTypedInTheCopyPanelIsTheNameReadBack)
{
    TDialogForm dialog;
    dialog.PanelCopy->raise();
    dialog.SetExchangeRange(5, "Layer 3", TDialogForm::dmCopyName);
    // The search also covers nested children, so a second edit hidden behind the visible one would
    // be counted.
    EXPECT_EQ(dialog.PanelCopy->findChildren<QLineEdit*>().size(), 1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Whatever edit lies where the user types is the one callers read.
    auto* typedInto = qobject_cast<QLineEdit*>(dialog.PanelCopy->childAt(QPoint(120, 34)));
    ASSERT_NE(typedInto, nullptr);
    // The click selects the whole name, so the typed text replaces Layer 3 and is not inserted
    // into it.
    QTest::mouseClick(typedInto, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::keyClicks(typedInto, "Rose");
    // Both members are read because either may be used for the name; they must agree after typing
    // as well as after SetExchangeRange.
    EXPECT_EQ(dialog.EditCopy->text(), "Rose");
    EXPECT_EQ(dialog.TntEditCopy->text(), "Rose");
}

} // namespace
