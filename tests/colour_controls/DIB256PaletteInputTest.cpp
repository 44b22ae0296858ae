// Mouse and keyboard of the palette grid, and the order of its events.
#include "DIB256PaletteTestSupport.h"
#include "PickerTestSupport.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

using DIB256PaletteInput = grid_test::GridFixture;
using picker_test::move;
using picker_test::press;
using picker_test::release;

namespace {

// Only the double-click event itself is sent, without the press and release that come before it in
// real use, so the log shows what this one event causes.
void doubleClick(QWidget& w, QPoint at)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(at), QPointF(w.mapToGlobal(at)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &event);
}

// Returns the accepted flag of the press. Qt offers a key that a widget ignores to its parent and
// the flag then reflects the parent's answer, so true alone doesn't prove that the grid kept the
// key.
bool sendKey(QWidget& w, int key, const QString& text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&w, &up);
    return down.isAccepted();
}

// A parent that records the keys that reach it.
class Recorder : public QWidget {
public:
    QList<int> keys;

protected:
    // Only presses are recorded, and the event is left accepted, so it travels no further up.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// Puts the grid into a parent for the scope, and takes it out again before
// the parent goes.
class Adopt {
public:
    // A QWidget deletes its children when it is destroyed, but the grid belongs to the fixture.
    // Declare an Adopt after the parent widget, so that it is destroyed first and the grid is
    // released in time.
    Adopt(QWidget& child, QWidget& parent) : child_(child) { child_.setParent(&parent); }
    ~Adopt() { child_.setParent(nullptr); }

private:
    QWidget& child_;
};

} // namespace

TEST_F(DIB256PaletteInput, LeftPressChoosesBeforeTheMouseDownEvent)
{
    int choiceSeenByHandler = -1;
    // The handler notes the choice at the moment it is called. Reading it only after the press
    // could not show whether the choice came before the event.
    QObject::connect(&grid, &TDIB256Palette::OnMouseDown, &grid,
        [&](TDIB256Palette* sender, QMouseEvent*) { choiceSeenByHandler = sender->GetChoiceIndex(); });

    // With cells 10 wide and 16 high, x 17 is column 1 and y 10 is row 0, so the press hits index
    // 2 + 1 = 3.
    press(grid, QPoint(17, 10));
    EXPECT_EQ(grid.GetChoiceIndex(), 3);
    EXPECT_EQ(choiceSeenByHandler, 3);
    release(grid, QPoint(17, 10));
    EXPECT_EQ(log, QStringList({ "choice", "down", "up", "click" }));
}

TEST_F(DIB256PaletteInput, OtherButtonsOnlyReport)
{
    int button = 0;
    QObject::connect(&grid, &TDIB256Palette::OnMouseDown, &grid,
        [&](TDIB256Palette*, QMouseEvent* event) { button = event->button(); });
    press(grid, QPoint(27, 10), Qt::RightButton);
    EXPECT_EQ(grid.GetChoiceIndex(), 1);
    EXPECT_EQ(button, Qt::RightButton);
    // The point does lie on another cell, index 4, so the unchanged choice of 1 comes from the
    // button and not from the position.
    EXPECT_EQ(grid.MouseCoord(27, 10), 4);
    EXPECT_EQ(log, QStringList({ "down" }));
}

TEST_F(DIB256PaletteInput, ClickingAnEmptyCellTakesItIntoTheCount)
{
    // Index 40 (cell 38: row 4, column 6).
    press(grid, QPoint(65, 70));
    // The hit is row 70 / 16 = 4 and column 65 / 10 = 6, so the index is 2 + 4 * 8 + 6 = 40. The
    // count grows to 41 and takes in the unused entries below 40 as well.
    EXPECT_EQ(grid.GetChoiceIndex(), 40);
    EXPECT_EQ(palette.GetColorCount(), 41);
    EXPECT_EQ(palette.GetUseColor(), 40);
}

TEST_F(DIB256PaletteInput, ClickBeyondTheLastIndexChooses251)
{
    grid.SetPosition(26);
    // Drops anything logged by the scrolling, so the comparison below covers the press alone.
    log.clear();
    press(grid, QPoint(75, 90));
    // The top index is 2 + 26 * 8 = 210, and the cell at row 5, column 7 would be 210 + 47 = 257,
    // which is cut to 251.
    EXPECT_EQ(grid.GetChoiceIndex(), 251);
    EXPECT_EQ(palette.GetColorCount(), 252);
    EXPECT_EQ(grid.GetTopIndex(), 210);
    EXPECT_EQ(log, QStringList({ "choice", "down" }));
}

TEST_F(DIB256PaletteInput, ReleaseOutsideIsNoClick)
{
    press(grid, QPoint(17, 10));
    // The y of 150 is below the grid, so the release is still reported as "up" but no click
    // follows.
    release(grid, QPoint(17, 150));
    EXPECT_EQ(log, QStringList({ "choice", "down", "up" }));
}

TEST_F(DIB256PaletteInput, MovingTracksTheCursorIndex)
{
    move(grid, QPoint(27, 10), Qt::NoButton);
    EXPECT_EQ(grid.GetCursorIndex(), 4);
    // This point is in the same cell as the one before. The cursor event is still expected, since
    // it comes with each move and not only when the index changes.
    move(grid, QPoint(28, 11), Qt::NoButton);
    EXPECT_EQ(grid.GetCursorIndex(), 4);
    EXPECT_EQ(grid.GetCursorColor(), palette.GetColorRef(4));
    move(grid, QPoint(500, 500), Qt::NoButton);
    // A point far outside gives the nearest shown cell: row 5, column 7, index 2 + 47 = 49.
    EXPECT_EQ(grid.GetCursorIndex(), 49);
    EXPECT_EQ(grid.GetChoiceIndex(), 1);
    EXPECT_EQ(log, QStringList({ "cursor", "move", "cursor", "move", "cursor", "move" }));
}

TEST_F(DIB256PaletteInput, DoubleClickReportsThenChooses)
{
    doubleClick(grid, QPoint(17, 10));
    EXPECT_EQ(grid.GetChoiceIndex(), 3);
    // After its own event the double click runs the same steps as a left press. No release was
    // sent, so neither "up" nor "click" appears.
    EXPECT_EQ(log, QStringList({ "dblclick", "choice", "down" }));
}

TEST_F(DIB256PaletteInput, PressTakesTheFocusOnlyWithTabStop)
{
    Recorder window;
    Adopt adopt(grid, window);
    window.show();
    window.setFocus();

    // The window's focus child, which gets the focus whenever the window is
    // active.
    press(grid, QPoint(17, 10));
    // Asking the window for its focus child works even when the window is not active, whereas
    // hasFocus would depend on the window manager.
    EXPECT_NE(window.focusWidget(), &grid);

    // StrongFocus accepts focus by Tab as well as by click; the same kind of press now moves the
    // focus to the grid.
    grid.setFocusPolicy(Qt::StrongFocus);
    press(grid, QPoint(27, 10));
    EXPECT_EQ(window.focusWidget(), &grid);
}

TEST_F(DIB256PaletteInput, KeepsArrowsAndCharactersPassesTheRest)
{
    Recorder parent;
    Adopt adopt(grid, parent);
    QList<int> down;
    QStringList typed;
    int up = 0;
    QObject::connect(&grid, &TDIB256Palette::OnKeyDown, &grid,
        [&](TDIB256Palette*, QKeyEvent* event) { down << event->key(); });
    QObject::connect(&grid, &TDIB256Palette::OnKeyPress, &grid,
        [&](TDIB256Palette*, QKeyEvent* event) { typed << event->text(); });
    QObject::connect(&grid, &TDIB256Palette::OnKeyUp, &grid, [&](TDIB256Palette*, QKeyEvent*) { ++up; });

    EXPECT_TRUE(sendKey(grid, Qt::Key_Left));
    EXPECT_TRUE(sendKey(grid, Qt::Key_Down));
    EXPECT_TRUE(sendKey(grid, Qt::Key_A, "a"));
    sendKey(grid, Qt::Key_Escape);
    // The text is a control character, so Return must not show up among the typed characters
    // although it carries text.
    sendKey(grid, Qt::Key_Return, "\r");

    EXPECT_EQ(down, QList<int>({ Qt::Key_Left, Qt::Key_Down, Qt::Key_A, Qt::Key_Escape, Qt::Key_Return }));
    EXPECT_EQ(typed, QStringList({ "a" }));
    // One release is reported for each of the five keys, including the two whose press went on to
    // the parent.
    EXPECT_EQ(up, 5);
    // This is the real check of which keys were kept: the arrows and the letter are absent here.
    EXPECT_EQ(parent.keys, QList<int>({ Qt::Key_Escape, Qt::Key_Return }));
    // Keys choose nothing by themselves.
    EXPECT_EQ(grid.GetChoiceIndex(), 1);
}

// An ignored wheel event goes on to the parent (Qt forwards only real,
// spontaneous events, so the test reads the accepted flag).
TEST_F(DIB256PaletteInput, WheelIsLeftToTheHandler)
{
    // Sends one wheel step downwards and returns whether it was accepted. A fresh event is built
    // each time, so no flag carries over from an earlier turn.
    auto turn = [&] {
        QWheelEvent event(QPointF(20, 20), QPointF(grid.mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(0, -120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&grid, &event);
        return event.isAccepted();
    };
    int seen = 0;
    bool accept = false;
    QObject::connect(&grid, &TDIB256Palette::OnMouseWheel, &grid, [&](TDIB256Palette* sender, QWheelEvent* event) {
        ++seen;
        if (accept) {
            // SetPosition moves by rows relative to the current place, so 1 scrolls one row down
            // and -1 one row up.
            sender->SetPosition(event->angleDelta().y() < 0 ? 1 : -1);
            event->accept();
        }
    });

    EXPECT_FALSE(turn());
    EXPECT_EQ(seen, 1);
    // The handler ran but did not accept, and the grid did not scroll by itself.
    EXPECT_EQ(grid.GetTopIndex(), 2);

    accept = true;
    EXPECT_TRUE(turn());
    EXPECT_EQ(seen, 2);
    // One row of eight columns further down: 2 + 8 = 10.
    EXPECT_EQ(grid.GetTopIndex(), 10);
}
