// Number boxes under real mouse clicks and typed keys: a click selects the
// whole text so a typed number replaces it; typed values are held to the
// box's range.
#include "foundation/EditConventions.h"
#include "foundation/Tnumedit.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct EditConventions : ::testing::Test {
    void SetUp() override
    {
        rules = InstallEditConventions(*qApp);
        window = std::make_unique<QWidget>();
        new QVBoxLayout(window.get());
    }
    void TearDown() override
    {
        // The controls go first, while the rules object they were used with still exists.
        window.reset();
        delete rules;
    }
    template <class T>
    T* add(T* control)
    {
        // Adding the control to the layout makes it a child of the window, which then owns it.
        // Tests therefore never delete what they add.
        window->layout()->addWidget(control);
        return control;
    }
    void show()
    {
        window->show();
        window->activateWindow();
        // Focus and typed keys need an active window, so the test waits for it. A failed assertion
        // here leaves only this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    static QLineEdit* editOf(QWidget* control)
    {
        // TNumEdit is a line edit itself, while spin boxes and editable combo boxes hold one as a
        // child. Mouse events have to go to that inner edit.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit;
        return control->findChild<QLineEdit*>();
    }
    // A click in the middle of the control's text.
    static void clickText(QWidget* control)
    {
        QLineEdit* edit = editOf(control);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    }

    QObject* rules = nullptr;
    std::unique_ptr<QWidget> window;
};

TEST_F(EditConventions, AClickSelectsTheWholeTextOfEveryNumberBoxAndATypedDigitReplacesIt)
{
    auto* spin = add(new QSpinBox);
    spin->setRange(0, 999);
    spin->setValue(123);
    auto* real = add(new QDoubleSpinBox);
    real->setRange(0, 999);
    real->setValue(45.5);
    auto* num = add(new TNumEdit);
    num->SetValue(678);
    auto* validated = add(new QLineEdit("321"));
    validated->setValidator(new QIntValidator(0, 999, validated));
    auto* combo = add(new QComboBox);
    combo->setEditable(true);
    combo->setEditText("12");
    // An editable combo box has to be marked for this. The spin boxes, TNumEdit and the edit with
    // a validator get the behaviour from the installed rules alone.
    SelectTextOnClick(combo);
    auto* name = add(new QLineEdit("design"));
    show();

    struct Case {
        QWidget* control;
        QString shownAfterTyping;
    };
    const Case cases[] = {
        {spin, "7"}, {real, "7"}, {num, "7"}, {validated, "7"}, {combo, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        clickText(c.control);
        QLineEdit* edit = editOf(c.control);
        // A spin box takes the focus on behalf of its inner edit, so either of the two may report
        // it.
        EXPECT_TRUE(edit->hasFocus() || c.control->hasFocus());
        EXPECT_EQ(edit->selectedText(), edit->text());
        // A second click in the selected text selects it again.
        clickText(c.control);
        EXPECT_EQ(edit->selectedText(), edit->text());
        // The key goes to whichever widget has the focus. If the selection were lost, the digit
        // would join the old number instead of replacing it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        EXPECT_EQ(edit->text(), c.shownAfterTyping);
    }
    // A double click selects the whole number, not the part before the point.
    real->setValue(2.5);
    QTest::mouseDClick(editOf(real), Qt::LeftButton, Qt::NoModifier, QPoint(4, editOf(real)->height() / 2));
    QTest::mouseRelease(editOf(real), Qt::LeftButton, Qt::NoModifier, QPoint(4, editOf(real)->height() / 2));
    EXPECT_EQ(editOf(real)->selectedText(), editOf(real)->text());

    // A plain text edit keeps the caret where the click put it.
    clickText(name);
    EXPECT_TRUE(name->selectedText().isEmpty());
}

TEST_F(EditConventions, ABoxMarkedForDoubleClicksSelectsOnlyOnADoubleClick)
{
    auto* num = add(new TNumEdit);
    num->SetValue(45);
    SelectTextOnDoubleClick(num);
    auto* spin = add(new QSpinBox);
    spin->setRange(0, 999);
    spin->setValue(123);
    SelectTextOnDoubleClick(spin);
    show();
    for (QWidget* control : { static_cast<QWidget*>(num), static_cast<QWidget*>(spin) }) {
        SCOPED_TRACE(control->metaObject()->className());
        QLineEdit* edit = editOf(control);
        // The first click brings the focus and the second lands in a box that already has it.
        // Neither may select anything.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
        clickText(control);
        EXPECT_TRUE(edit->hasFocus() || control->hasFocus());
        EXPECT_TRUE(edit->selectedText().isEmpty());
        QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
        QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
        EXPECT_EQ(edit->selectedText(), edit->text());
    }
}

TEST_F(EditConventions, ADragInANumberBoxStillSelectsPartOfTheText)
{
    auto* spin = add(new QSpinBox);
    spin->setRange(0, 999999);
    spin->setValue(123456);
    show();
    QLineEdit* edit = editOf(spin);
    const int y = edit->height() / 2;
    // Press, move and release at different points make a drag. What it selected must survive the
    // release, neither cleared nor widened to the whole text.
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, y));
    QTest::mouseMove(edit, QPoint(edit->width() / 3, y));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() / 3, y));
    EXPECT_FALSE(edit->selectedText().isEmpty());
    EXPECT_NE(edit->selectedText(), edit->text());
}

TEST_F(EditConventions, TypedValuesAreHeldToTheRange)
{
    auto* spin = add(new QSpinBox);
    spin->setRange(1, 15);
    spin->setValue(5);
    auto* real = add(new QDoubleSpinBox);
    real->setRange(0.5, 10.0);
    real->setDecimals(2);
    real->setValue(2.0);
    auto* other = add(new QLineEdit);
    show();

    struct Case {
        QAbstractSpinBox* box;
        const char* typed;
        bool enter;  // else the focus moves on
        const char* shown;
    };
    // A value above the range is caught while typing: 2 is accepted, then 20 becomes 15. A value
    // below it has to wait, because more digits could still bring it into range. The real box
    // shows two decimals, so 12 held to 10.0 reads "10.00".
    const Case cases[] = {
        {spin, "20", false, "15"},  // above: the maximum at once
        {spin, "9", true, "9"},
        {spin, "0", true, "1"},  // below: the minimum on Enter
        {spin, "0", false, "1"},  // and on leaving the box
        {real, "12", true, "10.00"},
        {real, "0.1", false, "0.50"},
        {real, "7.25", true, "7.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.enter ? " Enter" : " Tab"));
        // The click selects the old value, so the typed text replaces it. Without it the digits
        // would be inserted into the result of the case before.
        clickText(c.box);
        QTest::keyClicks(c.box, c.typed);
        if (c.enter)
            QTest::keyClick(c.box, Qt::Key_Return);
        else
            other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(editOf(c.box)->text(), QString::fromLatin1(c.shown));
    }
    // The arrows step within the range.
    spin->setValue(15);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 15);
}

TEST_F(EditConventions, ANumericEditChecksItsRangeWhenAnotherWindowOfTheProgramTakesTheFocus)
{
    auto* num = add(new TNumEdit);
    // TNumEdit checks its range only at the end of an edit here: the typed 2 stays although the
    // minimum is 5.
    num->SetCheckRange(true);
    num->SetMin(5);
    num->SetMax(15);
    num->SetValue(8);
    show();
    clickText(num);
    QTest::keyClick(num, Qt::Key_2);
    ASSERT_EQ(num->text(), "2");
    // A separate top-level window takes the focus by being activated, without Tab or Enter in the
    // box. Both the text and the value must then have moved up to 5.
    QWidget canvas;
    canvas.show();
    canvas.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));
    EXPECT_EQ(num->text(), "5");
    EXPECT_EQ(num->GetValue(), 5.0);
}

} // namespace
