// The undo window, the environment preferences and the overview's grid
// dialog as a user reaches them in the whole program on a fresh account: the
// palette's Undo button with its UNDO, REDO, PEN and RUN, pen strokes on the
// canvas that paint history back, Enter on the canvas, File > Environment
// with O.K and with Cancel, and the overview's grid button.
#include "FrameInput.h"
#include "FreshAccount.h"
#include "LayoutChecks.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "platform/IniFile.h"
#include "tools/EnvironmentForm.h"
#include "tools/GridControls.h"
#include "tools/GridForm.h"
#include "tools/MainMenu.h"
#include "tools/MenuSelection.h"
#include "tools/ToolButtonLayout.h"
#include "tools/UndoForm.h"
#include "viewer/FullView.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

using namespace lumora::test;

// A radio button or check box takes a click on its indicator or its text only.
void clickRadio(QAbstractButton* button)
{
    // Six pixels in from the left edge and halfway down lands on the indicator. The middle of the
    // widget, where a plain mouseClick goes, can lie past the end of a short text, and such a
    // click changes nothing.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Shared by the tests below: start() opens the frame with one design, whenShown() arms the work
// for a modal dialog, and statusKey() then reads back what reached the settings file.
class UndoAndPreferencesTest : public FreshAccountTest {
protected:
    void start(int bits)
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, bits);
        ASSERT_NE(MainImageForm, nullptr);
        canvas = MainImageForm;
        // The tests draw through a point and read the pixel with the same numbers, such as 40, 30,
        // so they count on view and bitmap having one scale.
        canvas->SetZoom(1, 1);
        QApplication::processEvents();
    }
    // Looked up again on each call, so it follows CurrentBitmap if an undo step or a tool puts
    // another bitmap there.
    TUnionBitmap& image() { return *canvas->iMainImage->CurrentBitmap; }
    // Returns the bytes of one pixel, one byte at 8 bits and three at 24, so the same comparisons
    // serve both depths. The point must lie inside the image, as nothing here checks it.
    std::vector<uint8_t> pixel(int x, int y)
    {
        const std::vector<uint8_t> all = imagePixels(image());
        const size_t size = image().BitsPerPixel / 8;
        // Rows are taken as packed, with no padding between them. In a 24 bit image 100 pixels
        // wide, the point 40, 30 starts at (30 * 100 + 40) * 3 = byte 9120 and ends before 9123.
        const size_t at = (size_t(y) * size_t(image().Width) + size_t(x)) * size;
        return std::vector<uint8_t>(all.begin() + long(at), all.begin() + long(at + size));
    }
    // The key goes straight to the canvas widget with sendEvent, so it arrives whichever window
    // has the focus. The release follows the press as it does for a real key, and processEvents
    // then runs what the two have posted.
    void enter()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(canvas->iMainImage, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(canvas->iMainImage, &release);
        QApplication::processEvents();
    }
    QString statusKey(const char* section, const char* key) const
    {
        return platform::TIniFile(UserDezudezFile(QStringLiteral("status.ini")))
            .ReadString(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }
    // Runs work on the modal dialog of type T once the next step has opened
    // it (the menu opens first, so it is looked for until it shows).
    template <class T> void whenShown(std::function<void(T&)> work)
    {
        // Call this before the step that opens the dialog: a modal dialog keeps its caller
        // waiting, and only the timer, firing in the dialog's own event loop, can then act on it.
        // Variables the work captures by reference must live until it has run.
        auto* poll = new QTimer(QCoreApplication::instance());
        poll->setInterval(10);
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, tries, work] {
            // The cast gives null both when no modal window is open and when one of another type
            // is, so the search goes on in both cases. At 10 ms a try, the 500th miss, after about
            // five seconds, falls through to the ASSERT below.
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog && ++*tries < 500)
                return;
            // Stopped before the work runs, because the work may process events itself and the
            // next tick would start it a second time. The timer is inside its own signal here,
            // hence deleteLater and not delete.
            poll->stop();
            poll->deleteLater();
            ASSERT_NE(dialog, nullptr);
            work(*dialog);
        });
        poll->start();
    }

    TMainForm* frame = nullptr;
    // The design opened by start(). It stays on that one when a test opens another, while
    // MainImageForm moves on to the newer design.
    TMainImageForm* canvas = nullptr;
};

// The parameter is the design's bits per pixel, handed to start().
class UndoWindowEndToEndTest : public UndoAndPreferencesTest, public ::testing::WithParamInterface<int> {};

TEST_P(UndoWindowEndToEndTest, UndoRedoAndPenPaintHistoryBack)
{
    start(GetParam());
    // Taken from the untouched design, so the test need not know what colour a new design has.
    const std::vector<uint8_t> blank = pixel(40, 30);
    penStroke(*canvas, { QPoint(10, 30), QPoint(40, 30), QPoint(70, 30) });
    const std::vector<uint8_t> painted = pixel(40, 30);
    ASSERT_NE(painted, blank);
    // The whole image is kept, not just the sampled pixel, because redo has to bring back each
    // pixel of the stroke.
    const std::vector<uint8_t> strokeDone = imagePixels(image());

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbUndo), Qt::LeftButton);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiUndo);
    TUndoForm* form = UndoForm;
    ASSERT_TRUE(form && form->isVisible());
    // Edit2 stands at 1 when the window opens, and a single press of UndoBtn then takes back the
    // whole stroke.
    EXPECT_EQ(form->Edit2->text(), QStringLiteral("1"));
    QTest::mouseClick(form->UndoBtn, Qt::LeftButton);
    EXPECT_EQ(pixel(40, 30), blank);
    QTest::mouseClick(form->RedoBtn, Qt::LeftButton);
    EXPECT_EQ(imagePixels(image()), strokeDone);

    // PEN: the stroke's pixels under a short pen stroke go back to the blank.
    ASSERT_TRUE(form->UndoPen->isEnabled());
    clickRadio(form->UndoPen);
    EXPECT_EQ(form->PenMode, 1);
    // The first stroke runs from x 10 to 70 and this one covers only 40 to 42. The points checked
    // at 12 and 68 lie on the first stroke but 28 and 26 pixels from this one, so they must keep
    // their paint.
    penStroke(*canvas, { QPoint(40, 30), QPoint(42, 30) });
    EXPECT_EQ(pixel(40, 30), blank);
    EXPECT_EQ(pixel(12, 30), painted) << "away from the pen the stroke stays";
    EXPECT_EQ(pixel(68, 30), painted);

    // WHOLE again, and Enter on the canvas undoes the pen's own step.
    clickRadio(form->UndoAll);
    EXPECT_EQ(form->PenMode, 0);
    enter();
    // Coming back to the finished stroke, and not to the blank, shows that painting history back
    // is recorded as a step of its own on top of the first stroke.
    EXPECT_EQ(imagePixels(image()), strokeDone);

    // A second click on the same palette button closes the tool. UndoForm is null afterwards, so
    // the local form is not used past this point.
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbUndo), Qt::LeftButton);
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(UndoForm, nullptr);
    EXPECT_EQ(canvas->Undo->PenStart, -1);
}

// One run with a single byte per pixel and one with three.
INSTANTIATE_TEST_SUITE_P(Depths, UndoWindowEndToEndTest, ::testing::Values(8, 24));

TEST_F(UndoAndPreferencesTest, EnvironmentWritesOnOkAndTheFrameReadsItAgain)
{
    start(8);
    QStringList saved;
    // ShowSaved is static and outlives the test, while the lambda holds a reference to the local
    // list. It is set back to nullptr once the dialog has closed, so that no later dialog writes
    // into a list that is gone.
    TEnvironmentForm::ShowSaved = [&saved](QWidget*, const QString& text) { saved << text; };
    QMenu* file = frameMenu(*frame, "FileItem");
    QAction* item = frameItem(*frame, "FEnvironmentItem");
    ASSERT_TRUE(file && item);
    QStringList gaps;
    whenShown<TEnvironmentForm>([&gaps](TEnvironmentForm& form) {
        // The resolution comes first because the unit changes below convert with it.
        form.seDPI->setValue(160);
        clickRadio(form.Grid->rgUnitItems->button(1));
        form.Grid->rceGapX->setText(QStringLiteral("0.5"));
        // Each click converts the gap shown. From 0.5 inch, unit 2 gives 0.5 * 2.54 = 1.27
        // centimetres, unit 1 gives 0.5 again, and unit 0 gives 0.5 * 160 = 80 pixels. The loop
        // ends on unit 0, which is why the file later holds 80.
        for (int unit : { 2, 1, 0 }) {
            clickRadio(form.Grid->rgUnitItems->button(unit));
            gaps << form.Grid->rceGapX->text();
        }
        clickRadio(form.RadioGroup1Items->button(1));  // inches
        clickRadio(form.CheckBox1);
        form.spMinute->setValue(7);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
    });
    // The dialog opens, is worked and closes within this call, so the lines after it see the
    // stored settings and the frame as it read them again.
    ASSERT_TRUE(clickMenuItem(*frame, file, item));
    TEnvironmentForm::ShowSaved = nullptr;
    EXPECT_EQ(gaps, QStringList({ "1.27", "0.5", "80" }));
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(statusKey("Grid", "GapX"), QStringLiteral("80"));
    EXPECT_EQ(statusKey("AutoSave", "Min"), QStringLiteral("7"));
    EXPECT_TRUE(frame->AutoSave);
    // The dialog takes minutes and the timer milliseconds: 7 minutes are 420000.
    EXPECT_EQ(frame->AutosaveTimer->interval(), 7 * 60000);
    EXPECT_EQ(canvas->UnitType, 1) << "the design shows inches";
}

// O.K when the settings file cannot be written: the write failure is shown
// with the file's name, never the saved message, and the window stays open
// for Cancel.
TEST_F(UndoAndPreferencesTest, EnvironmentOkSaysWhenTheSettingsCannotBeWritten)
{
    start(8);
    // A folder where the settings file goes: no file can replace it.
    const QString status = UserDezudezFile(QStringLiteral("status.ini"));
    // mkpath cannot make a folder where a file of that name exists, so the file goes first. Its
    // result is not looked at, since there may be no file yet; the ASSERT on mkpath is what
    // counts.
    QFile::remove(status);
    ASSERT_TRUE(QDir().mkpath(status));
    QStringList saved;
    TEnvironmentForm::ShowSaved = [&saved](QWidget*, const QString& text) { saved << text; };
    bool stayedOpen = false;
    whenShown<TEnvironmentForm>([&stayedOpen](TEnvironmentForm& form) {
        form.spMinute->setValue(7);
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
        // Has to be noted here, between O.K and Cancel, since the dialog is closed by the time
        // clickMenuItem returns. Cancel then ends the modal loop, which the refused O.K left
        // running.
        stayedOpen = form.isVisible();
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
    TEnvironmentForm::ShowSaved = nullptr;
    EXPECT_TRUE(saved.isEmpty()) << saved.join('\n').toStdString();
    ASSERT_EQ(Messages.size(), 1);
    // Only the start is compared with the message text, as the name of the file is part of the
    // same message.
    EXPECT_TRUE(Messages[0].startsWith(GetMessageText(ErrWriteFile))) << Messages[0].toStdString();
    EXPECT_TRUE(Messages[0].contains(QLatin1String("status.ini"))) << Messages[0].toStdString();
    EXPECT_TRUE(stayedOpen);
    // The minutes typed in must not reach the running timer when they could not be stored.
    EXPECT_NE(frame->AutosaveTimer->interval(), 7 * 60000);
}

// The undo depth set in File > Environment reaches the designs already
// open; closing them afterwards keeps what the user set.
TEST_F(UndoAndPreferencesTest, EnvironmentUndoDepthReachesOpenDesignsAndSurvivesTheirClose)
{
    start(8);
    TMainImageForm* first = canvas;
    // A second design of another depth, so the new setting has to reach more than the active
    // window.
    newDesign(*frame, 24);
    TMainImageForm* second = MainImageForm;
    ASSERT_NE(first, second);
    // The depth on a fresh account. Without this check a depth of 7 from the start would let the
    // test pass for nothing.
    ASSERT_EQ(first->Undo->GetDepth(), 100);
    TEnvironmentForm::ShowSaved = [](QWidget*, const QString&) {};
    whenShown<TEnvironmentForm>([](TEnvironmentForm& form) {
        // Selects the number already in the field so that the 7 replaces it; typed without this it
        // would join the digits there.
        QTest::keyClick(form.spEditUndo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.spEditUndo, QStringLiteral("7"));
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
    });
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
    TEnvironmentForm::ShowSaved = nullptr;
    ASSERT_EQ(statusKey("Window", "MaxUndo"), QStringLiteral("7"));
    EXPECT_EQ(first->Undo->GetDepth(), 7);
    EXPECT_EQ(second->Undo->GetDepth(), 7);

    // The variable open counts the designs before each close, so 1 and then 0 are left. The stored
    // depth is checked after each close, because a design writing its own value back as it goes
    // would show only then.
    for (int open = 2; open > 0; --open) {
        ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FCloseItem")));
        // Delivers pending deleteLater calls now, so a window the close left to them is gone
        // before the children are counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(frame->MDIChildCount(), open - 1);
        EXPECT_EQ(statusKey("Window", "MaxUndo"), QStringLiteral("7")) << open;
    }
}

TEST_F(UndoAndPreferencesTest, EnvironmentClosedWithCancelStillReadsTheFileAgain)
{
    start(8);
    {
        // Written behind the running frame, which still has autosave off when this block ends. The
        // values found later can therefore only come from reading the file again after the dialog.
        platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
        status.WriteInteger(QStringLiteral("AutoSave"), QStringLiteral("Check"), 1);
        status.WriteInteger(QStringLiteral("AutoSave"), QStringLiteral("Min"), 9);
        status.WriteInteger(QStringLiteral("VectorForm"), QStringLiteral("VectorMode"), 1);
        ASSERT_TRUE(status.UpdateFile());
    }
    ASSERT_FALSE(frame->AutoSave);
    whenShown<TEnvironmentForm>([](TEnvironmentForm& form) {
        // Had this click been kept, Check would have gone from 1 to 0; the last line of the test
        // finds it still 1.
        clickRadio(form.CheckBox1);  // discarded
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
    EXPECT_TRUE(frame->AutoSave);
    EXPECT_EQ(frame->AutosaveTimer->interval(), 9 * 60000);
    EXPECT_EQ(frame->VectorMode, 1);
    EXPECT_EQ(statusKey("AutoSave", "Check"), QStringLiteral("1"));
}

// Autosave minutes outside what the dialog offers (here 90) read as the
// dialog's 5, in the dialog and in the frame after it: one rule (the start
// reads them by the same).
TEST_F(UndoAndPreferencesTest, AutosaveMinutesAreReadByOneRule)
{
    start(8);
    // No minutes the dialog could show, so a run in which the work never reached the dialog fails
    // the comparison.
    int shown = -1;
    // Stores the minutes, opens the dialog to see what it makes of them, and leaves by Cancel so
    // that the dialog writes nothing over them. The frame then reads the same file.
    auto environment = [&](int minutes) {
        platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
        status.WriteInteger(QStringLiteral("AutoSave"), QStringLiteral("Check"), 1);
        status.WriteInteger(QStringLiteral("AutoSave"), QStringLiteral("Min"), minutes);
        ASSERT_TRUE(status.UpdateFile());
        whenShown<TEnvironmentForm>([&shown](TEnvironmentForm& form) {
            shown = form.spMinute->value();
            QTest::mouseClick(form.btnCancel, Qt::LeftButton);
        });
        ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
    };
    environment(9);
    EXPECT_EQ(shown, 9);
    EXPECT_EQ(frame->AutosaveTimer->interval(), 9 * 60000);
    // Run after 9 on purpose of the comparison: the 5 expected now differs from the value of the
    // run before, so it cannot be a leftover.
    environment(90);
    EXPECT_EQ(shown, 5) << "in the dialog";
    EXPECT_EQ(frame->AutosaveTimer->interval(), 5 * 60000) << "in the frame";
}

// Every tool clicked out of the palette into the pool of Menu Select: each
// pool button shows its tool's whole name ("Pattern Repeat", "After
// Processing"), and the page keeps the layout checks.
TEST_F(UndoAndPreferencesTest, MenuSelectPoolShowsEveryToolNameWhole)
{
    start(8);
    QStringList faults;
    QStringList names;
    whenShown<TEnvironmentForm>([&](TEnvironmentForm& form) {
        form.PageControl->setCurrentWidget(form.tsMenuSelect);
        QApplication::processEvents();
        // The buttons are looked up afresh each round, since a click takes one off the list. The
        // bound ends the loop even if a click removes nothing.
        for (int round = 0; round < MenuToolCount; ++round) {
            const QList<QToolButton*> left = form.MainMenuGroup->findChildren<QToolButton*>(
                QRegularExpression(QStringLiteral("^MainMenuGroupItems")), Qt::FindDirectChildrenOnly);
            if (left.isEmpty())
                break;
            QTest::mouseClick(left.front(), Qt::LeftButton);
            // The clicked button may still be a child waiting for deletion. Flushing it here keeps
            // the next lookup from returning it again.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        for (QToolButton* button : form.bgMainMenu->findChildren<QToolButton*>(
                 QRegularExpression(QStringLiteral("^bgMainMenuItems")), Qt::FindDirectChildrenOnly)) {
            names << button->text();
            // Six pixels are kept for the button's edges: a name 80 pixels wide needs a button of
            // at least 86, and one of 85 is listed as a fault.
            if (button->fontMetrics().horizontalAdvance(button->text()) + 6 > button->width())
                faults << QStringLiteral("%1 in %2 px").arg(button->text()).arg(button->width());
        }
        faults << LayoutFaults(&form, QStringLiteral("Environment"), frame);
        // Every page, as its tab shows it.
        QTabBar* tabs = form.PageControl->tabBar();
        for (int page = 0; page < tabs->count(); ++page) {
            // A click on the tab itself brings the page up as a user would, so the checks see each
            // page laid out and visible.
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(page).center());
            faults << LayoutFaults(&form, QStringLiteral("Environment ") + tabs->tabText(page), frame);
        }
        QTest::mouseClick(form.btnCancel, Qt::LeftButton);
    });
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
    EXPECT_TRUE(names.contains(QStringLiteral("Pattern Repeat"))) << names.join(QLatin1String(", ")).toStdString();
    // Guards the fault list: with few or no buttons found in the pool it would be empty and prove
    // nothing.
    EXPECT_GE(names.size(), 20);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A palette button of Menu Select dragged onto the fourth place moves its
// tool there (a click would have put it in the pool); O.K stores the order.
TEST_F(UndoAndPreferencesTest, MenuSelectPaletteButtonsAreReorderedByDragging)
{
    start(8);
    std::vector<int> before, after;
    int poolBefore = -1, poolAfter = -1;
    whenShown<TEnvironmentForm>([&](TEnvironmentForm& form) {
        form.PageControl->setCurrentWidget(form.tsMenuSelect);
        QApplication::processEvents();
        QTest::mouseClick(form.rzbitbtnGoBackDefault, Qt::LeftButton);  // every tool on the palette list
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        before = form.Menu.Palette;
        poolBefore = int(form.Menu.Pool.size());
        // The fourth entry is read below and the expected order inserts at index 3, so a shorter
        // list would be read out of bounds.
        ASSERT_GE(before.size(), 5u);
        auto* first = form.MainMenuGroup->findChild<QToolButton*>(
            QStringLiteral("MainMenuGroupItems%1").arg(before[0]), Qt::FindDirectChildrenOnly);
        auto* fourth = form.MainMenuGroup->findChild<QToolButton*>(
            QStringLiteral("MainMenuGroupItems%1").arg(before[3]), Qt::FindDirectChildrenOnly);
        ASSERT_TRUE(first && fourth);
        const QPoint start = first->rect().center();
        // All the mouse events go to the button that was pressed, as it holds the mouse during a
        // drag. The centre of the fourth button is therefore turned from the group's coordinates
        // into those of the first.
        const QPoint target = first->mapFrom(form.MainMenuGroup, fourth->geometry().center());
        QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, start);
        // A short move comes before the jump to the target, so the drag is seen to begin near the
        // point of the press.
        QTest::mouseMove(first, start + QPoint(4, 0));
        QTest::mouseMove(first, target);
        QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, target);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        after = form.Menu.Palette;
        poolAfter = int(form.Menu.Pool.size());
        QTest::mouseClick(form.btnOK, Qt::LeftButton);
    });
    QString saved;
    // Setting this after whenShown is early enough: the work waits for the event loop, which the
    // menu click below starts.
    TEnvironmentForm::ShowSaved = [&saved](QWidget*, const QString& text) { saved = text; };
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
    TEnvironmentForm::ShowSaved = nullptr;
    // The palette reads the order at start only: the message says so.
    EXPECT_TRUE(saved.contains(QLatin1String("next start"))) << saved.toStdString();
    ASSERT_GE(before.size(), 5u);
    // Built by hand from the old order: a b c d e loses its first entry and becomes b c d e, and
    // inserting at index 3 gives b c d a e, with the dragged tool in fourth place.
    std::vector<int> expected = before;
    expected.erase(expected.begin());
    expected.insert(expected.begin() + 3, before[0]);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(poolAfter, poolBefore) << "a drag is no click into the pool";
    QStringList order;
    for (int id : expected)
        order << QString::number(id);
    // The file keeps the order as tool numbers separated by spaces.
    EXPECT_EQ(statusKey("MenuSelect", "Order").trimmed(), order.join(u' '));
}

// On a fresh account (no [MenuSelect] yet) the palette shows every button;
// Menu Select lists them all, in the palette's order, so one tool clicked
// away and O.K leave the other 31 on the palette. A list emptied by clicks
// stores no layout that empties the palette.
TEST_F(UndoAndPreferencesTest, MenuSelectOnAFreshAccountListsThePalettesButtons)
{
    start(8);
    // The palette's buttons as it shows them, row by row.
    std::vector<std::pair<QPoint, int>> shown;
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        if (QToolButton* button = MainMenuForm->Button(TToolTag(tag)); button->isVisibleTo(MainMenuForm))
            shown.push_back({ QPoint(button->y(), button->x()), tag });
    // The points were stored with y first, so x() holds the row and y() the column. A button at x
    // 90, y 0 is kept as 0, 90 and sorts before one at x 0, y 30, kept as 30, 0.
    std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        return std::pair(a.first.x(), a.first.y()) < std::pair(b.first.x(), b.first.y());
    });
    std::vector<int> paletteOrder;
    for (const auto& [at, tag] : shown)
        paletteOrder.push_back(tag);
    ASSERT_EQ(paletteOrder.size(), size_t(ToolButtonCount));

    const int drawId = int(TToolTag::sbDraw);
    // The order of the two passes matters: the second starts from the layout the first one stored,
    // with the draw tool gone, and so finds one button fewer on the list.
    for (const bool emptyAll : { false, true }) {
        std::vector<int> listed;
        whenShown<TEnvironmentForm>([&](TEnvironmentForm& form) {
            form.PageControl->setCurrentWidget(form.tsMenuSelect);
            QApplication::processEvents();
            for (int id : form.Menu.Palette)
                if (form.MainMenuGroup->findChild<QToolButton*>(
                        QStringLiteral("MainMenuGroupItems%1").arg(id), Qt::FindDirectChildrenOnly))
                    listed.push_back(id);
            // Either choice yields a separate vector, so the loop is not disturbed while the
            // clicks change the dialog's own list.
            for (int id : emptyAll ? listed : std::vector<int> { drawId }) {
                auto* button = form.MainMenuGroup->findChild<QToolButton*>(
                    QStringLiteral("MainMenuGroupItems%1").arg(id), Qt::FindDirectChildrenOnly);
                // EXPECT and not ASSERT, so a missing button is reported and the work still goes
                // on to O.K, which closes the dialog.
                EXPECT_NE(button, nullptr) << "tool " << id << " is not on the list";
                if (button)
                    QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        });
        TEnvironmentForm::ShowSaved = [](QWidget*, const QString&) {};
        ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
        TEnvironmentForm::ShowSaved = nullptr;

        const TMenuLayout stored = LoadMenuSelection(UserDezudezFile(QStringLiteral("status.ini")));
        int visible = 0;
        // Without a custom layout all the buttons count as shown, whatever the placements hold;
        // with one, the placement of each tag decides.
        for (int tag = 0; tag < ToolButtonCount; ++tag)
            visible += !stored.Custom || stored.Placements[size_t(tag)].Visible ? 1 : 0;
        if (!emptyAll) {
            EXPECT_EQ(listed, paletteOrder) << "the list shows the palette as it is";
            std::vector<int> rest = paletteOrder;
            rest.erase(std::find(rest.begin(), rest.end(), drawId));
            EXPECT_EQ(stored.MenuOrder, rest);
            EXPECT_EQ(visible, ToolButtonCount - 1);
        } else {
            EXPECT_EQ(listed.size(), size_t(ToolButtonCount - 1));
            EXPECT_EQ(visible, ToolButtonCount) << "an emptied list leaves the palette whole";
        }
    }
}

// O.K speaks of the next start only when the Menu Select list was changed:
// Autosave unticked alone, on a fresh account and on one whose palette
// layout is stored, gives the saved message without it.
TEST_F(UndoAndPreferencesTest, EnvironmentOkMentionsMenuSelectOnlyWhenTheListChanged)
{
    start(8);
    // The cases run in this order on one account, each starting from what the last one stored. The
    // second stores a palette layout, and the two after it show that a stored layout alone does
    // not bring the mention back.
    const struct {
        const char* what;
        bool dropATool;
        bool toggleAutosave;
        bool mentionsMenu;
    } cases[] = {
        { "autosave unticked on a fresh account", false, true, false },
        { "a tool taken off the list", true, false, true },
        { "autosave ticked again with the layout stored", false, true, false },
        { "nothing touched", false, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        whenShown<TEnvironmentForm>([&c](TEnvironmentForm& form) {
            if (c.toggleAutosave)
                clickRadio(form.CheckBox1);
            if (c.dropATool) {
                form.PageControl->setCurrentWidget(form.tsMenuSelect);
                QApplication::processEvents();
                auto* button = form.MainMenuGroup->findChild<QToolButton*>(
                    QStringLiteral("MainMenuGroupItems%1").arg(int(TToolTag::sbDraw)), Qt::FindDirectChildrenOnly);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QTest::mouseClick(form.btnOK, Qt::LeftButton);
        });
        // A fresh list for each case, so the size of 1 below counts only that case's message.
        QStringList saved;
        TEnvironmentForm::ShowSaved = [&saved](QWidget*, const QString& text) { saved << text; };
        ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FEnvironmentItem")));
        TEnvironmentForm::ShowSaved = nullptr;
        ASSERT_EQ(saved.size(), 1);
        EXPECT_TRUE(saved[0].startsWith(QLatin1String("The settings were saved"))) << saved[0].toStdString();
        EXPECT_EQ(saved[0].contains(QLatin1String("Menu Select")), c.mentionsMenu) << saved[0].toStdString();
    }
}

TEST_F(UndoAndPreferencesTest, OverviewGridButtonSetsTheGridAndKeepsPresetsOnCancel)
{
    start(8);
    ASSERT_NE(FullViewForm, nullptr);
    ASSERT_TRUE(FullViewForm->sbGrid->isEnabled());
    whenShown<TGridForm>([](TGridForm& form) {
        EXPECT_EQ(form.Dpi, 160);
        clickRadio(form.Grid->rgUnitItems->button(1));
        form.Grid->rceGapX->setText(QStringLiteral("0"));
        // A gap of zero disables O.K. The valid gap has to be set before the click further down,
        // as a disabled button takes none.
        EXPECT_FALSE(form.OKBtn->isEnabled());
        form.Grid->rceGapX->setText(QStringLiteral("0.25"));
        form.Grid->rceGapY->setText(QStringLiteral("0.5"));
        form.Grid->seSectionNumber->setValue(4);
        QTest::mouseClick(form.OKBtn, Qt::LeftButton);
    });
    QTest::mouseClick(FullViewForm->sbGrid, Qt::LeftButton);
    EXPECT_EQ(FullViewForm->GridUnit, 1);
    // The overview keeps the gap in the unit chosen: 0.25 stays 0.25 and is not turned into 0.25 *
    // 160 = 40 pixels.
    EXPECT_DOUBLE_EQ(FullViewForm->GapX, 0.25);
    EXPECT_DOUBLE_EQ(FullViewForm->GapY, 0.5);
    EXPECT_EQ(FullViewForm->LinesPerSection, 4);

    whenShown<TGridForm>([](TGridForm& form) {
        QTest::mouseClick(form.Grid->sbCatalogAdd, Qt::LeftButton);
        QTest::mouseClick(form.CancelBtn, Qt::LeftButton);
    });
    QTest::mouseClick(FullViewForm->sbGrid, Qt::LeftButton);
    EXPECT_EQ(FullViewForm->GapX, 0.25) << "Cancel keeps the grid";
    // The catalogue entry is in the settings file although the dialog was cancelled; Cancel drops
    // the grid values only.
    EXPECT_EQ(statusKey("Grid", "Catalog-Count"), QStringLiteral("1"));
}

} // namespace
