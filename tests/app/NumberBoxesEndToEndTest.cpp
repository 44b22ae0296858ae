// The number boxes of the program's windows under real clicks and keys: a
// click in a box selects its whole text so a typed number replaces it, and a
// spin box holds a typed number to its range (above the maximum at once,
// below the minimum on Enter). Each window is opened as a user opens it, by
// its tool button or its menu item, and each box reached as a user reaches
// it (a page tab, a check box, a choice, a selection on the canvas).
#include "VectorCanvasInput.h"

#include "foundation/Tnumedit.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "viewer/MainForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace {

using namespace lumora::test;

// The visible control of that name in any window of the program.
QWidget* shownControl(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// The control of that name, its page tab clicked first when it sits on a
// page not shown.
QWidget* reachControl(const QString& name)
{
    if (QWidget* shown = shownControl(name))
        return shown;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() != name || !w->window()->isVisible())
            continue;
        for (QWidget* up = w; up && up != w->window(); up = up->parentWidget()) {
            auto* tabs = qobject_cast<QTabWidget*>(up->parentWidget() ? up->parentWidget()->parentWidget() : nullptr);
            const int page = tabs ? tabs->indexOf(up) : -1;
            if (page >= 0 && tabs->isVisible()) {
                QTabBar* bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(page).center());
                QCoreApplication::processEvents();
                break;
            }
        }
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

void clickShown(const QString& name)
{
    QWidget* w = shownControl(name);
    ASSERT_NE(w, nullptr) << name.toStdString() << " not shown";
    ASSERT_TRUE(w->isEnabled()) << name.toStdString();
    const QPoint at = qobject_cast<QCheckBox*>(w) ? QPoint(6, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
}

void chooseShown(const QString& name, int index)
{
    auto* box = qobject_cast<QComboBox*>(shownControl(name));
    ASSERT_NE(box, nullptr) << name.toStdString() << " not shown";
    ASSERT_TRUE(box->isEnabled()) << name.toStdString();
    box->setFocus();
    for (int guard = box->count(); guard > 0 && box->currentIndex() != index; --guard)
        QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    QCoreApplication::processEvents();
    ASSERT_EQ(box->currentIndex(), index) << name.toStdString();
}

QLineEdit* textOf(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit;
    return box->findChild<QLineEdit*>();
}

// A click in the edit's text (after one at its left end, so the box's own
// focus-in selection does not count) selects it whole.
void clickSelects(QLineEdit* edit)
{
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    EXPECT_FALSE(edit->text().isEmpty());
    EXPECT_EQ(edit->selectedText(), edit->text());
}

// Typed over the whole text after a click: above the maximum shows the
// maximum at once, inside stays, below the minimum shows the minimum on
// Enter; the arrow keys stop at the limits.
template <typename Spin> void checkRange(Spin* spin, QLineEdit* edit)
{
    using Value = decltype(spin->value());
    const Value low = spin->minimum(), high = spin->maximum();
    clickSelects(edit);
    QTest::keyClicks(spin, QString::number(qint64(high) + 1));
    EXPECT_EQ(spin->value(), high) << "above the maximum";
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), high) << "Up at the maximum";
    if (low < high) {
        clickSelects(edit);
        QTest::keyClicks(spin, QString::number(qint64(high)));
        QTest::keyClick(spin, Qt::Key_Return);
        // (A window may round a length through its unit.)
        EXPECT_NEAR(spin->value(), high, std::is_integral_v<Value> ? 0 : 0.011) << "inside";
        QTest::keyClick(spin, Qt::Key_Down);
        EXPECT_LT(spin->value(), high) << "Down inside";
    }
    if (low >= 1) {
        clickSelects(edit);
        QTest::keyClicks(spin, QString::number(qint64(low) - 1));
        QTest::keyClick(spin, Qt::Key_Return);
        EXPECT_EQ(spin->value(), low) << "below the minimum";
        QTest::keyClick(spin, Qt::Key_Down);
        EXPECT_EQ(spin->value(), low) << "Down at the minimum";
    }
    QCoreApplication::processEvents();
}

// The box of that name: shown, its text selected by a click, a typed digit
// replacing it; a spin box held to its range.
void checkBox(const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    QWidget* box = reachControl(name);
    ASSERT_NE(box, nullptr) << "not shown";
    ASSERT_TRUE(box->isEnabled());
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    if (edit->text().isEmpty()) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_1);
    }
    if (auto* spin = qobject_cast<QSpinBox*>(box))
        return checkRange(spin, edit);
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(box))
        return checkRange(spin, edit);
    clickSelects(edit);
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), QStringLiteral("7")) << "a typed digit replaces the text";
    QCoreApplication::processEvents();
}

// A box whose single click only puts the caret: the text stays unselected,
// a double click selects it whole and a typed digit replaces it.
void checkDoubleClickBox(const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    QWidget* box = reachControl(name);
    ASSERT_NE(box, nullptr) << "not shown";
    ASSERT_TRUE(box->isEnabled());
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    ASSERT_FALSE(edit->text().isEmpty());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    EXPECT_TRUE(edit->hasFocus()) << "a click focuses the box";
    EXPECT_TRUE(edit->selectedText().isEmpty()) << "a single click selects nothing";
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
    EXPECT_EQ(edit->selectedText(), edit->text()) << "a double click selects the whole number";
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    QCoreApplication::processEvents();
}

// The edits of the fabric window's eight group rows: name1 .. name8 of each name.
QStringList fabricRowEdits(std::initializer_list<const char*> names)
{
    QStringList edits;
    for (const char* name : names)
        for (int row = 1; row <= 8; ++row)
            edits << QLatin1String(name) + QString::number(row);
    return edits;
}

struct Row {
    const char* window;
    std::function<void()> reach;  // steps from the frame to the boxes
    QStringList boxes;
    QStringList doubleClickBoxes = {};
};

class NumberBoxesEndToEndTest : public VectorCanvasTest {
protected:
    static void tool(TToolTag tag) { press(MainMenuForm->Button(tag)); }
    void walk(const std::vector<Row>& table)
    {
        for (const Row& row : table) {
            SCOPED_TRACE(row.window);
            row.reach();
            for (const QString& name : row.boxes)
                checkBox(name);
            for (const QString& name : row.doubleClickBoxes)
                checkDoubleClickBox(name);
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(NumberBoxesEndToEndTest, ToolWindowBoxesOfAnIndexedDesign)
{
    startFrame();
    newSmallDesign(8);
    walk({
        { "Text",
            [] {
                tool(TToolTag::sbText);
                chooseShown("rzcbSizeType", 1);
                chooseShown("ComboBoxShape", 3);
            },
            { "seHeight", "seInterval", "seTCnt" } },
        { "Stripe", [] { tool(TToolTag::sbStripe); }, { "nedThick", "rzcbobxAngle" } },
        { "Stripe mixed",
            [] {
                // A stripe each way (a colour, then a click in its list)
                // lets the crossing be chosen.
                for (const char* list : { "rzgrdWarp", "rzgrdWeft" }) {
                    pickColour(9);
                    auto* grid = qobject_cast<QTableWidget*>(shownControl(QLatin1String(list)));
                    ASSERT_NE(grid, nullptr) << list;
                    const QRect cell = grid->visualRect(grid->model()->index(1, 1));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
                }
                chooseShown("rzcbobxMethod", 1);
            },
            { "nedOverlap" } },
        { "Fill",
            [] {
                tool(TToolTag::sbWindow);
                drag({ 20, 30 }, { 59, 49 });
                tool(TToolTag::sbFill);
                clickShown("rzcbAir");
                clickShown("rzbitbtnSinglePattern");
                clickShown("rzcbRotate");
                chooseShown("cbRepeatType", 1);
            },
            { "spDeg", "spExp", "spRange", "spDensity", "spNozzle" } },
        { "Reproportion RECT",
            [] {
                tool(TToolTag::sbRepro);
                clickShown("rzcbEnable");
            },
            { "nedXSize", "nedYSize" } },
        { "Reproportion perspective", [] { clickShown("rzbtPersp"); }, {}, { "edAngle", "edRatio" } },
    });
}

TEST_F(NumberBoxesEndToEndTest, ToolWindowBoxesOfAFullColourDesign)
{
    TVectorForm& form = openVectorTool();
    ASSERT_FALSE(HasFailure());
    walk({
        { "Vector dash", [&] { pickItem(form.PenStyleComboBox, 4); },
            { "eSetD_0", "eSetD_1", "eSetD_2", "eSetD_3", "eSetD_4", "eSetD_5" } },
        { "Vector repeat",
            [&] {
                pickItem(form.PenStyleComboBox, 0);
                press(form.sbRect);
                drag({ 10, 10 }, { 50, 50 });
                press(form.sbObjectEdit);
                click({ 10, 30 });
                press(form.rzbtnVectorRepeat);
                chooseShown("rzcbobxRepeatMode", 1);
                clickShown("rzchbxUseCnt");
            },
            { "edGapX", "edGapY", "rzcbobxHDLength", "rzspedCntX", "rzspedCntY" } },
        { "Vector spray",
            [&] {
                press(form.sbObjectEdit);
                click({ 10, 30 });
                press(form.ToolButtons.at(SprayTag));
                press(form.sbSprayImage);
            },
            { "CountEdit" } },
        { "Vector spray by length", [] { clickShown("rzcbUseCount"); }, { "CmEdit" } },
        { "Vector spray outline", [&] { press(form.sbSprayOutline); }, { "edCount", "edMargin" } },
        { "Spread Fill",
            [] {
                tool(TToolTag::sbSpreadFill);
                clickShown("rzmtbtSingleLinear");
            },
            { "spEditWlength", "spEditWheight" } },
        { "3D grid",
            [] {
                tool(TToolTag::sb3D);
                clickShown("sbMGrid");
            },
            { "eGIMWidth", "eGIMHeight" } },
        { "3D fabric rows", [] { clickShown("sbMFabric"); }, fabricRowEdits({ "eRatioX", "eRatioY", "eSmRatio" }) },
        { "3D fabric tie row", [] { clickShown("sbTie"); }, { "eRatioXTie", "eRatioYTie", "eSmRatioTie" } },
        { "3D fabric sizes, tied", [] { chooseShown("cbSize", 1); }, { "ImageEditTie", "PatternEditTie" } },
        { "3D fabric sizes",
            [] {
                clickShown("sbTie");
                chooseShown("cbSize", 1);
            },
            QStringList { "ImageEdit", "PatternEdit" } + fabricRowEdits({ "PatternEdit" }).mid(1) },
    });
}

TEST_F(NumberBoxesEndToEndTest, ZigzagDialogEditsSelectOnClick)
{
    TVectorForm& form = openVectorTool();
    ASSERT_FALSE(HasFailure());
    press(form.sbRect);
    drag({ 40, 40 }, { 120, 120 });
    press(form.sbObjectEdit);
    click({ 40, 80 });
    bool checked = false;
    MainForm->ExecModal = [&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            for (const char* name : { "edZigZagSize", "edZigZagSegment" })
                checkBox(QLatin1String(name));
            checked = true;
            dialog.reject();
        });
        return dialog.exec();
    };
    form.EditPenStyleBox->setFocus();
    QTest::keyClick(form.EditPenStyleBox, Qt::Key_End);
    QCoreApplication::processEvents();
    EXPECT_TRUE(checked);
}

TEST_F(NumberBoxesEndToEndTest, DialogBoxesSelectOnClickAndHoldTheirRange)
{
    startFrame();
    newSmallDesign(8);
    struct DialogBoxes {
        const char* item;
        QStringList boxes;
    };
    const DialogBoxes table[] = {
        { "FEnvironmentItem", { "seDPI", "seSectionNumber", "spEditUndo", "spMinute" } },
        { "FNewCanvas256Item", { "seDPI" } },
    };
    for (const DialogBoxes& row : table) {
        SCOPED_TRACE(row.item);
        bool checked = false;
        // The dialog runs its own loop: the boxes are walked from a timer
        // once it is the modal window.
        auto* poll = new QTimer(MainForm);
        int tries = 0;
        QObject::connect(poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog && ++tries < 300)
                return;
            poll->stop();
            if (!dialog)
                return;
            for (const QString& name : row.boxes)
                checkBox(name);
            checked = true;
            dialog->reject();
        });
        poll->start(10);
        MainForm->ExecModal = [](QDialog& dialog) { return dialog.exec(); };
        QAction* item = frameItem(*MainForm, row.item);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), item));
        answerDialogs(*MainForm);
        delete poll;
        EXPECT_TRUE(checked);
    }
}

} // namespace
