/*
 * Runs a small keypad calculator that writes straight into a line edit of another window. Buttons
 * and keys end in the same click methods, which change the text in Entry and pass it through
 * UpdateDisplay to the edit. An operator moves the running result to Accumulator and waits in
 * PendingOperator for the next number; equals applies it, shows the result and closes the window.
 * Attach has to supply the edit first, since without one nothing is displayed.
 */
#include "foundation/Calc_F.h"

#include "foundation/FloatText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TCalcForm* CalcForm = nullptr;

namespace {

// One less than ButtonSize, so neighbouring buttons share a border line. The window size follows
// from it: 3 * 22 + 23 = 89 wide and 4 * 22 + 23 = 111 high.
constexpr int Grid = 22;
constexpr int ButtonSize = 23;
constexpr int ResultDigits = 10;

struct Key {
    const char* caption;
    const char* name;
    int row, column, width;
};

// The captions are also what the click handler dispatches on, so a new caption needs its own
// branch there; an unknown one would fall through to division.
const Key keys[] = {
    {"7", "Button7", 0, 0, 1}, {"8", "Button8", 0, 1, 1}, {"9", "Button9", 0, 2, 1},
    {"/", "ButtonDivide", 0, 3, 1},
    {"4", "Button4", 1, 0, 1}, {"5", "Button5", 1, 1, 1}, {"6", "Button6", 1, 2, 1},
    {"*", "ButtonMultiply", 1, 3, 1},
    {"1", "Button1", 2, 0, 1}, {"2", "Button2", 2, 1, 1}, {"3", "Button3", 2, 2, 1},
    {"-", "ButtonSubtract", 2, 3, 1},
    {"0", "Button0", 3, 0, 1}, {".", "ButtonPoint", 3, 1, 1}, {"+/-", "ButtonSign", 3, 2, 1},
    {"+", "ButtonAdd", 3, 3, 1},
    {"C", "ButtonClear", 4, 0, 1}, {"<-", "ButtonBack", 4, 1, 1}, {"=", "ButtonEquals", 4, 2, 2},
};

// Division by zero gives 0 instead of infinity, so the result can still be shown as a number. With
// no operator the left operand passes through.
double apply(double a, TCalcForm::TOperator op, double b)
{
    switch (op) {
    case TCalcForm::opAdd:
        return a + b;
    case TCalcForm::opSubtract:
        return a - b;
    case TCalcForm::opMultiply:
        return a * b;
    case TCalcForm::opDivide:
        return b == 0 ? 0 : a / b;
    default:
        return a;
    }
}

} // namespace

TCalcForm::TCalcForm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CalcForm"));
    setWindowTitle(QStringLiteral("Calculator"));
    setFixedSize(89, 111);
    setFocusPolicy(Qt::StrongFocus);
    for (const Key& k : keys) {
        auto* button = new QPushButton(QString::fromLatin1(k.caption), this);
        button->setObjectName(QString::fromLatin1(k.name));
        // Buttons take no focus, so key presses keep reaching the form after a mouse click.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(k.column * Grid, k.row * Grid, ButtonSize + (k.width - 1) * Grid, ButtonSize);
        const QString caption = button->text();
        connect(button, &QPushButton::clicked, this, [this, caption] {
            if (caption.size() == 1 && caption[0].isDigit())
                DigitClick(caption[0].digitValue());
            else if (caption == u".")
                PointClick();
            else if (caption == u"+/-")
                SignClick();
            else if (caption == u"C")
                ClearClick();
            else if (caption == u"<-")
                BackClick();
            else if (caption == u"=")
                EqualsClick();
            else
                OperatorClick(caption == u"+"   ? opAdd
                        : caption == u"-" ? opSubtract
                        : caption == u"*" ? opMultiply
                                          : opDivide);
        });
        if (caption == u"=")
            button->setDefault(true);
    }
}

// Leaves the edit's text selected, so that typing there replaces the result. The global is cleared
// only if it still points here, which keeps a newer calculator's pointer intact.
TCalcForm::~TCalcForm()
{
    if (TargetEdit)
        TargetEdit->selectAll();
    TargetEdit = nullptr;
    if (CalcForm == this)
        CalcForm = nullptr;
}

QPushButton* TCalcForm::Button(const QString& caption) const
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text() == caption)
            return button;
    }
    return nullptr;
}

// Takes the edit's present text as the first number, and UpdateDisplay resets the state if that
// text does not parse. A null edit closes the calculator.
void TCalcForm::Attach(QLineEdit* edit)
{
    TargetEdit = edit;
    if (!edit) {
        close();
        return;
    }
    Entry = edit->text();
    PlaceAgainstEdit();
    UpdateDisplay();
}

void TCalcForm::PlaceAgainstEdit()
{
    if (!TargetEdit)
        return;
    const QPoint below = TargetEdit->mapToGlobal(QPoint(0, TargetEdit->height()));
    // Adds the edit's height a second time, leaving a gap that high: an edit 20 high with its top
    // at y = 100 puts the window at y = 140.
    move(below.x(), below.y() + TargetEdit->height());
}

void TCalcForm::Reset()
{
    Accumulator = QStringLiteral("0");
    Entry = QStringLiteral("0");
    NewCalculation = true;
    PendingOperator = opNone;
}

// Text that is not a number resets the calculation and leaves the edit unchanged.
void TCalcForm::UpdateDisplay()
{
    if (!TargetEdit)
        return;
    double x = 0;
    if (!TryTextToFloat(Entry, x)) {
        Reset();
        return;
    }
    // Whole numbers are rewritten, which drops leading zeros: "0" then 7 makes "07" and shows "7",
    // and a negated zero becomes "0". Text with a point stays as typed, or the zero of "1.0" would
    // vanish on the way to "1.05".
    if (!Entry.contains(u'.'))
        Entry = x == 0 ? QStringLiteral("0") : FloatToStrGeneral(x, ResultDigits);
    TargetEdit->setText(Entry);
    TargetEdit->update();
}

void TCalcForm::DigitClick(int digit)
{
    if (NewEntry) {
        Entry.clear();
        NewEntry = false;
    }
    // The first digit after an operator starts the second operand, which tells OperatorClick and
    // EqualsClick that there are two numbers to combine.
    if (PendingOperator != opNone)
        NewCalculation = false;
    // The limit counts a sign and a point too; digits beyond it are ignored.
    if (Entry.size() < MaxEntryLength)
        Entry += QChar(u'0' + digit);
    UpdateDisplay();
}

void TCalcForm::PointClick()
{
    if (!Entry.contains(u'.'))
        Entry += u'.';
    UpdateDisplay();
}

void TCalcForm::SignClick()
{
    double x = 0;
    if (!TryTextToFloat(Entry, x)) {
        Reset();
        return;
    }
    // Works on the text so that typed decimals survive; a negative number is expected to have its
    // minus as the first character.
    if (x < 0)
        Entry.remove(0, 1);
    else
        Entry.prepend(u'-');
    UpdateDisplay();
}

void TCalcForm::ClearClick()
{
    Reset();
    UpdateDisplay();
}

void TCalcForm::BackClick()
{
    if (Entry.size() > 1)
        Entry.chop(1);
    else
        Entry = QStringLiteral("0");
    UpdateDisplay();
}

// Evaluates strictly left to right, without precedence. After a reset, 2 + 3 * 4 stores 2 at the
// plus, 2 + 3 = 5 at the times, and equals gives 20. While NewCalculation holds, the entry itself
// becomes the running result.
void TCalcForm::OperatorClick(TOperator op)
{
    double a = 0, b = 0;
    if (!TryTextToFloat(Accumulator, a) || !TryTextToFloat(Entry, b)) {
        Reset();
        return;
    }
    a = NewCalculation ? b : apply(a, PendingOperator, b);
    PendingOperator = op;
    Accumulator = FloatToStrGeneral(a, ResultDigits);
    NewEntry = true;
    // The entry and the edit keep showing the last number typed.
}

void TCalcForm::EqualsClick()
{
    double a = 0, b = 0;
    if (!TryTextToFloat(Accumulator, a) || !TryTextToFloat(Entry, b)) {
        Reset();
        return;
    }
    // With nothing pending the edit already shows the number, so equals just closes.
    if (PendingOperator == opNone) {
        close();
        return;
    }
    // No second number was typed, so the entry serves as both operands: 5 + = gives 10.
    if (NewCalculation)
        a = b;
    Entry = FloatToStrGeneral(apply(a, PendingOperator, b), ResultDigits);
    Accumulator = QStringLiteral("0");
    NewCalculation = true;
    PendingOperator = opNone;
    UpdateDisplay();
    close();
}

// The base class is not called, so Enter and Escape act as set out in FormKeyDown and not as
// QDialog's defaults.
void TCalcForm::keyPressEvent(QKeyEvent* event) { FormKeyDown(event); }

void TCalcForm::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Covers layouts where the asterisk is Shift+8 and the key is reported as the digit.
        if (key == Qt::Key_8 && shift)
            OperatorClick(opMultiply);
        else
            DigitClick(key - Qt::Key_0);
        return;
    }
    switch (key) {
    case Qt::Key_Backspace:
        BackClick();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Equal:
        EqualsClick();
        break;
    case Qt::Key_Escape:
        close();
        break;
    // The keypad's decimal key reports Delete while Num Lock is off, so it types a point as well.
    case Qt::Key_Delete:
    case Qt::Key_Period:
        PointClick();
        break;
    case Qt::Key_Comma:
        // Only the keypad comma, the decimal key on some layouts, counts as a point; the main one
        // does nothing.
        if (event->modifiers() & Qt::KeypadModifier)
            PointClick();
        break;
    case Qt::Key_C:
        ClearClick();
        break;
    case Qt::Key_Plus:
        OperatorClick(opAdd);
        break;
    case Qt::Key_Minus:
        OperatorClick(opSubtract);
        break;
    case Qt::Key_Asterisk:
        OperatorClick(opMultiply);
        break;
    case Qt::Key_Slash:
        OperatorClick(opDivide);
        break;
    default:
        // Lets keys the calculator does not use travel on to the parent widget.
        event->ignore();
        break;
    }
}
