// The numeric edit driven by real key events: which typed characters stay,
// what the value becomes, range clamping on Enter and on leaving the field.
#include "PrintQt.h"
#include "foundation/Tnumedit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The defaults match a newly built edit: whole numbers, no range check, blank allowed. The named
// setups below fill the members by position, so moving a member changes their meaning.
struct Setup {
    bool integerOnly = true;
    int decimals = 0;
    bool checkRange = false;
    double min = 0, max = 0;
    bool allowBlank = true;
    double blankValue = 0;
};

// Types a script into the edit: plain characters are typed as they are;
// "{H}" Home, "{E}" End, "{R}" Enter, "{B}" Backspace, "{D}" Delete,
// "{A}" select all, "{V}" Ctrl+V.
void typeScript(QWidget* edit, const QString& script)
{
    for (qsizetype i = 0; i < script.size(); ++i) {
        // A token needs all three characters; a brace without its partner two places on is typed
        // as an ordinary key.
        if (script[i] == u'{' && i + 2 < script.size() && script[i + 2] == u'}') {
            switch (script[i + 1].toLatin1()) {
            case 'H': QTest::keyClick(edit, Qt::Key_Home); break;
            case 'E': QTest::keyClick(edit, Qt::Key_End); break;
            case 'R': QTest::keyClick(edit, Qt::Key_Return); break;
            case 'B': QTest::keyClick(edit, Qt::Key_Backspace); break;
            case 'D': QTest::keyClick(edit, Qt::Key_Delete); break;
            // Selecting is a direct call, so no key event is sent for it; the cast requires the
            // widget to be a QLineEdit.
            case 'A': static_cast<QLineEdit*>(edit)->selectAll(); break;
            case 'V': QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); break;
            default: ADD_FAILURE() << "unknown key in script"; break;
            }
            i += 2;
            continue;
        }
        QTest::keyClick(edit, script[i].toLatin1());
    }
}

// Checking is switched on before the limits arrive, so the new Min briefly stands beside the old
// Max. A setter that refused a Min above Max could break the range cases.
void configure(TNumEdit& edit, const Setup& s)
{
    edit.SetIntegerOnly(s.integerOnly);
    edit.SetDecimals(s.decimals);
    edit.SetCheckRange(s.checkRange);
    edit.SetMin(s.min);
    edit.SetMax(s.max);
    edit.SetAllowBlank(s.allowBlank);
    edit.SetBlankValue(s.blankValue);
}

struct KeyCase {
    const char* what;
    Setup setup;
    const char* start;  // text set before typing (null: empty field)
    const char* script;
    const char* text;
    double value;
    int caret;  // -1: not checked
};

const Setup Integer{};
const Setup Decimal2{false, 2};
// Zero decimals in a non-integer field sets no limit on typing: 3.14159 stays whole. SetValue
// takes the same zero as rounding to a whole number, 2.5 to 2.
const Setup DecimalFree{false, 0};
const Setup Range10to500{true, 0, true, 10, 500};
// This setup and the next differ in AllowBlank alone. Emptying the field gives the value 3 in
// both, but the text stays empty here and becomes "3" there.
const Setup Blank3{true, 0, false, 0, 0, true, 3};
const Setup NoBlank3{true, 0, false, 0, 0, false, 3};

// The caret shows that a refused key leaves no trace: x typed after 12 leaves it at 2. Below the
// minimum the text stays, since 7 may be the start of 70, and the value alone goes to 10 until
// Enter. Above the maximum more digits cannot help: 60 is accepted, the next 0 makes 600, and text
// and value become 500 at once.
const KeyCase keyCases[] = {
    // Integers.
    {"a leading zero in an empty field is not a number", Integer, nullptr, "0", "0", 0, 0},
    {"digits after a first digit", Integer, nullptr, "50", "50", 50, -1},
    {"zero in front of a number is undone", Integer, "12", "{H}0", "12", 12, 0},
    {"minus in front of a number", Integer, "12", "{H}-", "-12", -12, -1},
    {"a second minus is undone", Integer, "12", "{H}-{H}-", "-12", -12, 0},
    {"zero right after the minus is undone", Integer, "-12", "{H}{E}{H}", "-12", -12, -1},
    {"letters are undone", Integer, "12", "{E}x", "12", 12, 2},
    {"a decimal point is undone in an integer field", Integer, "12", "{E}.", "12", 12, 2},
    {"backspace removes a digit", Integer, "123", "{E}{B}", "12", 12, -1},
    {"delete removes a digit", Integer, "123", "{H}{D}", "23", 23, -1},
    {"Enter rewrites the text of the value", Integer, "007", "{R}", "7", 7, 1},
    {"a lone minus in an empty integer field reverts", Integer, nullptr, "-", "0", 0, -1},
    // Decimals.
    {"two decimals are taken", Decimal2, nullptr, "1.23", "1.23", 1.23, -1},
    {"a third decimal is undone", Decimal2, nullptr, "1.234", "1.23", 1.23, 4},
    {"a second point is undone", Decimal2, nullptr, "1.2.", "1.2", 1.2, 3},
    {"a point in an empty field begins a number", Decimal2, nullptr, ".", ".", 0, 1},
    {"point then digit", Decimal2, nullptr, ".5", ".5", 0.5, -1},
    {"two zeros cannot start a number", Decimal2, nullptr, "00", "0", 0, 1},
    {"zero point zero five", Decimal2, nullptr, "0.05", "0.05", 0.05, -1},
    {"minus then digits", Decimal2, nullptr, "-2.5", "-2.5", -2.5, -1},
    {"minus zero point five", Decimal2, nullptr, "-0.5", "-0.5", -0.5, -1},
    {"no decimal limit", DecimalFree, nullptr, "3.14159", "3.14159", 3.14159, -1},
    // Range.
    {"below the minimum: value clamps, text stays", Range10to500, nullptr, "7", "7", 10, -1},
    {"Enter below the minimum rewrites the text", Range10to500, nullptr, "7{R}", "10", 10, 2},
    {"above the maximum clamps at once", Range10to500, nullptr, "600", "500", 500, -1},
    {"inside the range", Range10to500, nullptr, "250{R}", "250", 250, -1},
    {"no range with Min = Max = 0", Integer, "99999", "{H}-{R}", "-99999", -99999, -1},
    // Blank.
    {"emptied with blank allowed", Blank3, "5", "{A}{B}", "", 3, -1},
    {"emptied without blank", NoBlank3, "5", "{A}{B}", "3", 3, 1},
    {"selection replaced by a digit", Integer, "45", "{A}7", "7", 7, -1},
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class NumEditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumEditKeys, TypedTextAndValue)
{
    const KeyCase& c = GetParam();
    TNumEdit edit;
    configure(edit, c.setup);
    if (c.start)
        edit.setText(QString::fromLatin1(c.start));
    // Scripts start at the end of the text, so a plain digit appends and {H} is needed to type in
    // front.
    edit.setCursorPosition(int(edit.text().size()));
    typeScript(&edit, QString::fromLatin1(c.script));
    EXPECT_EQ(edit.text(), QString::fromLatin1(c.text)) << c.what;
    EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.what;
    if (c.caret >= 0) {
        EXPECT_EQ(edit.cursorPosition(), c.caret) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NumEditKeys, ::testing::ValuesIn(keyCases));

TEST(NumEdit, DefaultsAreThoseOfANewField)
{
    TNumEdit edit;
    // MaxLen is the control's own limit and maxLength that of QLineEdit. They agree here but part
    // when the limit is 0, as LengthLimitIsFifteenAtMost shows.
    EXPECT_EQ(edit.MaxLen(), 15);
    EXPECT_EQ(edit.maxLength(), 15);
    EXPECT_FALSE(edit.CheckRange());
    EXPECT_TRUE(edit.IntegerOnly());
    EXPECT_TRUE(edit.AllowBlank());
    EXPECT_EQ(edit.Decimals(), 0);
    EXPECT_EQ(edit.Alignment(), TNumEdit::taRightJustify);
    EXPECT_TRUE(edit.alignment() & Qt::AlignRight);
    EXPECT_EQ(edit.RangeOverAction(), TNumEdit::keepOldValue);
    EXPECT_EQ(edit.GetValue(), 0);
}

// The first six inputs are exact in binary and therefore true ties. At two decimals 0.125 scales
// to 12.5 and goes to the even 12, while 0.375 scales to 37.5 and goes to 38. In the last case
// nothing is left after rounding, and the text is a plain 0.
TEST(NumEdit, SetValueRoundsHalfToEvenAtTheDecimals)
{
    struct Case {
        int decimals;
        double in;
        double value;
        const char* text;
    } cases[] = {
        {0, 2.5, 2, "2"},
        {0, 3.5, 4, "4"},
        {0, -2.5, -2, "-2"},
        {2, 0.125, 0.12, "0.12"},
        {2, 0.375, 0.38, "0.38"},
        {1, 1234567.25, 1234567.2, "1234567.2"},
        {3, 0.00001, 0, "0"},
    };
    for (const Case& c : cases) {
        TNumEdit edit;
        edit.SetIntegerOnly(false);
        edit.SetDecimals(c.decimals);
        edit.SetValue(c.in);
        EXPECT_DOUBLE_EQ(edit.GetValue(), c.value) << c.in;
        EXPECT_EQ(edit.text(), c.text) << c.in;
    }
    TNumEdit edit;
    edit.SetValue(41);
    // NaN and infinity must be ignored: text and value both remain those of 41.
    edit.SetValue(std::numeric_limits<double>::quiet_NaN());
    edit.SetValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(edit.text(), "41");
    EXPECT_EQ(edit.GetValue(), 41);
}

TEST(NumEdit, IntValueTruncatesTowardZero)
{
    TNumEdit edit;
    edit.SetIntegerOnly(false);
    // Two decimals keep 7.75 intact; with none, SetValue would already round it to 8. The negative
    // input tells truncation from rounding down, which would give -8.
    edit.SetDecimals(2);
    edit.SetValue(-7.75);
    EXPECT_EQ(edit.GetIntValue(), -7);
    edit.SetValue(7.75);
    EXPECT_EQ(edit.GetIntValue(), 7);
}

// The text carries at most 15 significant digits: the 16-digit 1234567890123456 is rounded to end
// in 346 and gets an exponent, while 15 digits print in full. Negative zero loses its sign.
TEST(NumEdit, ValueTextIsTheGeneralFormat)
{
    EXPECT_EQ(TNumEdit::ValueText(0.1), "0.1");
    EXPECT_EQ(TNumEdit::ValueText(1e20), "1E20");
    EXPECT_EQ(TNumEdit::ValueText(-1.5e-7), "-1.5E-7");
    EXPECT_EQ(TNumEdit::ValueText(0.00001), "0.00001");
    EXPECT_EQ(TNumEdit::ValueText(123456789012345.0), "123456789012345");
    EXPECT_EQ(TNumEdit::ValueText(1234567890123456.0), "1.23456789012346E15");
    EXPECT_EQ(TNumEdit::ValueText(-0.0), "0");
}

// Ctrl+V is refused for digits as well as letters: 99 could be typed, yet the text stays 12. The
// test replaces the clipboard's contents.
TEST(NumEdit, KeyboardPasteIsUndone)
{
    QApplication::clipboard()->setText("abc");
    TNumEdit edit;
    edit.setText("12");
    edit.setCursorPosition(2);
    typeScript(&edit, "{V}");
    EXPECT_EQ(edit.text(), "12");
    QApplication::clipboard()->setText("99");
    typeScript(&edit, "{V}");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(edit.GetValue(), 12);
}

TEST(NumEdit, LengthLimitIsFifteenAtMost)
{
    TNumEdit edit;
    edit.SetMaxLength(20);
    EXPECT_EQ(edit.MaxLen(), 15);
    EXPECT_EQ(edit.maxLength(), 15);
    edit.SetIntegerOnly(false);
    typeScript(&edit, "1234567890123456789");
    EXPECT_EQ(edit.text(), "123456789012345");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 123456789012345.0);
    edit.SetMaxLength(4);
    EXPECT_EQ(edit.maxLength(), 4);
    // Zero lifts the limit instead of forbidding input, so QLineEdit's own maximum ends up above
    // 15.
    edit.SetMaxLength(0);
    EXPECT_EQ(edit.MaxLen(), 0);
    EXPECT_GT(edit.maxLength(), 15);
}

// The control rewrites 7 to 10 while it handles Return, so the change comes first and OnKeyDown
// already sees the new text. Emitting the signal before that work would log "enter 7".
TEST(NumEdit, EventsFireAfterTheControlsOwnHandling)
{
    TNumEdit edit;
    edit.SetCheckRange(true);
    edit.SetMin(10);
    edit.SetMax(500);
    std::vector<QString> seen;
    QObject::connect(&edit, &TNumEdit::OnChange, [&] { seen.push_back("change " + edit.text()); });
    QObject::connect(&edit, &TNumEdit::OnKeyDown, [&](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return)
            seen.push_back("enter " + edit.text());
    });
    QObject::connect(&edit, &TNumEdit::OnKeyPress, [&](QChar key) { seen.push_back(QString("press ") + key); });
    typeScript(&edit, "7{R}");
    const std::vector<QString> expected{"press 7", "change 7", "change 10", "enter 10", QString("press ") + QChar(13)};
    EXPECT_EQ(seen, expected);
}

TEST(NumEdit, LeavingTheFieldClampsToTheRange)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TNumEdit(&form);
    auto* other = new QLineEdit(&form);
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->SetCheckRange(true);
    edit->SetMin(10);
    edit->SetMax(500);
    form.show();
    // Keyboard focus needs an active window; without one the edit would get no focus-out and the
    // clamping on exit would not run.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QSignalSpy exits(edit, &TNumEdit::OnExit);
    typeScript(edit, "7");
    EXPECT_EQ(edit->text(), "7");
    other->setFocus();
    EXPECT_EQ(edit->text(), "10");
    EXPECT_EQ(edit->GetValue(), 10);
    EXPECT_EQ(exits.count(), 1);

    // Without a usable range leaving changes nothing.
    edit->setFocus();
    edit->SetCheckRange(false);
    // Selecting first lets 7 replace the clamped 10 instead of joining its digits.
    edit->selectAll();
    typeScript(edit, "7");
    other->setFocus();
    EXPECT_EQ(edit->text(), "7");
    EXPECT_EQ(edit->GetValue(), 7);
}

} // namespace
