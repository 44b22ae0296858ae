// Where a tool window without a kept place opens: clear of the windows
// already on screen, down its column first, then in the next column toward
// the middle of the screen.
#include "viewer/ToolWindowPlaces.h"

#include "platform/IniFile.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const QRect Screen(0, 0, 1280, 1000);
constexpr int Gap = 8;

struct FreePlaceCase {
    const char* what;
    QRect want;
    QList<QRect> taken;
    QRect expected;
};

class FreePlaceTest : public ::testing::TestWithParam<FreePlaceCase> {};

TEST_P(FreePlaceTest, OpensClearOfTheOthers)
{
    const FreePlaceCase& c = GetParam();
    const QRect place = TToolWindowPlaces::FreePlace(c.want, c.taken, Screen, Gap);
    EXPECT_EQ(place, c.expected) << c.what;
    if (place != c.want)
        for (const QRect& t : c.taken)
            EXPECT_FALSE(place.intersects(t)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, FreePlaceTest,
    ::testing::Values(
        FreePlaceCase { "nothing in the way", QRect(1060, 60, 212, 110), {}, QRect(1060, 60, 212, 110) },
        FreePlaceCase { "touching is not in the way", QRect(1060, 246, 212, 110), { QRect(1060, 60, 212, 186) },
            QRect(1060, 246, 212, 110) },
        // The overview's real frame is 25 rows taller than the place the
        // pen window was worked out from.
        FreePlaceCase { "below the window it meets", QRect(1061, 228, 212, 110), { QRect(1061, 60, 212, 186) },
            QRect(1061, 254, 212, 110) },
        FreePlaceCase { "below each window down the column", QRect(1061, 228, 212, 148),
            { QRect(1061, 60, 212, 186), QRect(1061, 254, 212, 110) }, QRect(1061, 372, 212, 148) },
        FreePlaceCase { "the next column left at the screen's right", QRect(1060, 60, 212, 500),
            { QRect(1060, 60, 212, 600) }, QRect(840, 60, 212, 500) },
        FreePlaceCase { "the next column right at the screen's left", QRect(8, 60, 200, 500),
            { QRect(8, 60, 206, 600) }, QRect(222, 60, 200, 500) },
        FreePlaceCase { "where it stands when no place is free", QRect(0, 60, 1280, 500), { QRect(0, 60, 1280, 900) },
            QRect(0, 60, 1280, 500) }));

// Where a tool window that comes on screen over the design or another tool
// window goes: the nearest place clear of them all, none when there is none.
struct NearestCase {
    const char* what;
    QRect want;
    QList<QRect> taken;
    QRect expected;
};

class NearestFreePlaceTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestFreePlaceTest, MovesAsLittleAsItCan)
{
    const NearestCase& c = GetParam();
    EXPECT_EQ(TToolWindowPlaces::NearestFreePlace(c.want, c.taken, Screen, Gap), c.expected) << c.what;
}

// A palette at the left, a design beside it, tool windows at the right.
const QRect Palette(8, 60, 204, 102);
const QRect Design(224, 20, 832, 652);
const QRect Column(1068, 60, 212, 400);

INSTANTIATE_TEST_SUITE_P(Cases, NearestFreePlaceTest,
    ::testing::Values(
        NearestCase { "clear where it stands", QRect(8, 170, 200, 300), { Palette, Design }, QRect(8, 170, 200, 300) },
        NearestCase { "below the design rather than over it", QRect(8, 170, 380, 300), { Palette, Design },
            QRect(8, 680, 380, 300) },
        NearestCase { "off the palette it was put on", QRect(4, 30, 200, 100), { Palette, Design, Column },
            QRect(4, 170, 200, 100) },
        NearestCase { "a step aside in its column when it is too tall for below", QRect(8, 170, 210, 600),
            { Palette, Design }, QRect(6, 170, 210, 600) },
        NearestCase { "below the column at the right", QRect(1068, 100, 212, 300), { Design, Column },
            QRect(1068, 468, 212, 300) },
        NearestCase { "none when the screen has no such place", QRect(8, 170, 700, 700), { Palette, Design, Column },
            QRect() }));

struct DocumentAreaCase {
    const char* what;
    QList<QRect> tools;
    QRect expected;
};

class DocumentAreaTest : public ::testing::TestWithParam<DocumentAreaCase> {};

// The workspace below the menu bar, above the status bar.
const QRect Workspace(0, 40, 1280, 900);

TEST_P(DocumentAreaTest, LeavesDocumentsTheSpaceBesideTheToolWindows)
{
    const DocumentAreaCase& c = GetParam();
    EXPECT_EQ(TToolWindowPlaces::DocumentArea(Workspace, c.tools, Gap), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DocumentAreaTest,
    ::testing::Values(DocumentAreaCase { "no tool windows", {}, Workspace },
        DocumentAreaCase { "palette at the left, a column at the right",
            { QRect(8, 60, 206, 123), QRect(1061, 60, 212, 186), QRect(1061, 254, 212, 110) },
            QRect(QPoint(222, 40), QPoint(1052, 939)) },
        DocumentAreaCase { "a window below the palette reaching further right",
            { QRect(8, 60, 206, 123), QRect(0, 195, 250, 110) }, QRect(QPoint(258, 40), QPoint(1279, 939)) },
        DocumentAreaCase { "windows outside the workspace do not count", { QRect(1300, 60, 200, 100) }, Workspace },
        DocumentAreaCase { "too little left between them", { QRect(0, 60, 600, 100), QRect(700, 60, 500, 100) },
            Workspace }));

// Where a tool window opens each time it comes on screen: back where it was
// left when that is on screen and meets no tool window, else the nearest
// place clear of the tool windows, the design and its tab bar, else of the
// tool windows and the design, else of the tool windows, else of the tool
// palette alone; never over the palette while it fits beside it.
// Frames as Qt reports them while openbox takes a window in (its frame:
// 1 pixel at the sides, a 20 pixel title bar, 5 at the bottom).
TEST(ToolWindowFrame, KnownOnlyOnceTheWindowManagerLaidItOut)
{
    const QRect inside(7, 215, 204, 199);
    const struct {
        const char* what;
        QRect outer;
        bool known;
    } cases[] = {
        { "laid out", inside.marginsAdded(QMargins(1, 20, 1, 5)), true },
        { "no frame yet", inside, false },
        { "a 1x1 rectangle at the screen's corner", QRect(0, 0, 1, 1), false },
        { "full size, the inside at its corner", QRect(inside.topLeft(), inside.size() + QSize(2, 25)), false },
        { "the inside shrunk at its corner", QRect(inside.topLeft(), inside.size() + QSize(0, 3)), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TToolWindowPlaces::FrameKnown(c.outer, inside), c.known) << c.what;
}

struct ChooseCase {
    const char* what;
    QRect kept;
    QRect start;
    QList<QRect> tools;  // the palette first
    QList<QRect> documents;
    QRect tabs;  // the documents' tab bar
    QRect expected;
    bool keptByRule = false;  // the kept place is one the rule chose
};

class ChoosePlaceTest : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChoosePlaceTest, KeepsItsPlaceOrTheNearestClearOne)
{
    const ChooseCase& c = GetParam();
    const QRect area(0, 38, 1366, 700);
    EXPECT_EQ(
        TToolWindowPlaces::ChoosePlace(
            c.kept, c.start, c.tools, c.documents, c.tabs, c.tools.value(0), area, area, Gap, c.keptByRule),
        c.expected)
        << c.what;
}

const QRect PaletteFrame(8, 60, 206, 127);
const QRect DesignWindow(222, 40, 830, 650);

INSTANTIATE_TEST_SUITE_P(Cases, ChoosePlaceTest,
    ::testing::Values(
        ChooseCase { "back where it was left, over the design", QRect(300, 100, 383, 379), QRect(8, 195, 383, 379),
            { PaletteFrame }, { DesignWindow }, {}, QRect(300, 100, 383, 379) },
        ChooseCase { "a kept place over the palette is not kept", QRect(0, 38, 383, 379), QRect(8, 195, 383, 379),
            { PaletteFrame }, {}, {}, QRect(0, 195, 383, 379) },
        ChooseCase { "a kept place off the screen is not kept", QRect(1200, 600, 383, 379), QRect(8, 195, 383, 379),
            { PaletteFrame }, {}, {}, QRect(983, 359, 383, 379) },
        ChooseCase { "a kept place over another tool window is not kept", QRect(1100, 60, 200, 100),
            QRect(8, 195, 200, 100), { PaletteFrame, QRect(1100, 60, 212, 186) }, {}, {}, QRect(1100, 254, 200, 100) },
        ChooseCase { "without a kept place, clear of the design", {}, QRect(8, 195, 300, 379), { PaletteFrame },
            { DesignWindow }, {}, QRect(1060, 195, 300, 379) },
        ChooseCase { "over the design where no place is clear of it", {}, QRect(8, 195, 383, 500), { PaletteFrame },
            { QRect(0, 38, 1366, 700) }, {}, QRect(8, 195, 383, 500) },
        ChooseCase { "over other tool windows before the palette", {}, QRect(8, 195, 1000, 600),
            { PaletteFrame, QRect(222, 38, 1144, 700) }, {}, {}, QRect(222, 138, 1000, 600) },
        ChooseCase { "beside the palette when it fits nowhere else", {}, QRect(0, 38, 1100, 690), { PaletteFrame }, {},
            {}, QRect(222, 38, 1100, 690) },
        ChooseCase { "clear of the document tab bar", {}, QRect(8, 600, 200, 100), { PaletteFrame }, { DesignWindow },
            QRect(0, 700, 1366, 32), QRect(8, 592, 200, 100) },
        ChooseCase { "over the tab bar rather than the design", {}, QRect(1060, 50, 300, 680), { PaletteFrame },
            { DesignWindow }, QRect(0, 706, 1366, 32), QRect(1060, 50, 300, 680) },
        ChooseCase { "over as little of the design as it must", {}, QRect(8, 195, 398, 382),
            { PaletteFrame, QRect(1147, 60, 212, 460) }, { DesignWindow }, QRect(0, 706, 1366, 32),
            QRect(0, 316, 398, 382) },
        ChooseCase { "clear of the tab bar when only the design can give way", {}, QRect(8, 400, 398, 382),
            { PaletteFrame, QRect(1147, 60, 212, 460) }, { DesignWindow }, QRect(0, 706, 1366, 32),
            QRect(0, 316, 398, 382) },
        // A place the rule chose is no choice of the user's: kept only while
        // it stays clear of the work, else the nearest clear place.
        ChooseCase { "the rule's place clear of the work is kept", QRect(1060, 100, 300, 300), QRect(8, 195, 300, 300),
            { PaletteFrame }, { DesignWindow }, QRect(0, 706, 1366, 32), QRect(1060, 100, 300, 300), true },
        ChooseCase { "the rule's place over the design is not kept", QRect(900, 100, 300, 300), QRect(8, 195, 300, 300),
            { PaletteFrame }, { DesignWindow }, QRect(0, 706, 1366, 32), QRect(1060, 100, 300, 300), true },
        ChooseCase { "the rule's place over the tab bar is not kept", QRect(1060, 420, 300, 300),
            QRect(8, 195, 300, 300), { PaletteFrame }, { DesignWindow }, QRect(0, 706, 1366, 32),
            QRect(1060, 398, 300, 300), true },
        ChooseCase { "the user's place over the tab bar is kept", QRect(1060, 420, 300, 300), QRect(8, 195, 300, 300),
            { PaletteFrame }, { DesignWindow }, QRect(0, 706, 1366, 32), QRect(1060, 420, 300, 300) }));

// A frame with a menu bar over the whole screen, shown.
void ShowFrame(QMainWindow& frame)
{
    frame.menuBar()->addMenu(QStringLiteral("File"));
    frame.setGeometry(QApplication::primaryScreen()->availableGeometry());
    frame.show();
}

// A tool window that grows once it is on screen (a page with more controls)
// moves up to stay on screen, clear of the tool palette.
TEST(ToolWindowGrowth, StaysOnScreenAndOffThePalette)
{
    QMainWindow frame;
    ShowFrame(frame);
    TToolWindowPlaces places(frame, QString());
    QWidget palette(&frame, Qt::Tool);
    palette.setObjectName(QStringLiteral("Palette"));
    palette.setGeometry(0, 40, 200, 120);
    places.SetPalette(&palette);
    palette.show();
    QWidget tool(&frame, Qt::Tool);
    tool.setObjectName(QStringLiteral("Tool"));
    auto* page = new QWidget(&tool);
    page->setMinimumSize(200, 100);
    (new QVBoxLayout(&tool))->addWidget(page);
    tool.show();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    tool.move(tool.x(), screen.bottom() - tool.frameGeometry().height() - 10);
    QApplication::processEvents();

    tool.resize(tool.width(), screen.height() / 2);
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(tool.frameGeometry())) << "at y " << tool.y() << ", " << tool.height() << " high";
    EXPECT_FALSE(tool.frameGeometry().intersects(palette.frameGeometry()));
}

// A tool window low in the column beside the design, below another tool
// window, grows past the screen's bottom and finds no place clear of both:
// it comes back on screen over the other tool window, not over the design.
// A size it only passes through on the way (two panels shown for a moment)
// moves it not at all.
TEST(ToolWindowGrowth, OffTheScreenItComesBackBesideTheDesignNotOverIt)
{
    QMainWindow frame;
    auto* workspace = new QMdiArea(&frame);
    frame.setCentralWidget(workspace);
    ShowFrame(frame);
    QMdiSubWindow* design = workspace->addSubWindow(new QWidget);
    design->setGeometry(0, 0, 540, workspace->viewport()->height());
    design->show();
    TToolWindowPlaces places(frame, QString());
    QWidget other(&frame, Qt::Tool);
    other.setObjectName(QStringLiteral("Other"));
    other.setGeometry(560, 60, 230, 300);
    other.show();
    QWidget tool(&frame, Qt::Tool);
    tool.setObjectName(QStringLiteral("Tool"));
    tool.setGeometry(560, 420, 230, 300);
    tool.show();
    QApplication::processEvents();
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    tool.move(560, screen.bottom() - tool.frameGeometry().height() - 20);
    other.move(560, 60);
    QApplication::processEvents();
    const QRect designPlace(design->mapToGlobal(QPoint()), design->size());
    ASSERT_FALSE(tool.frameGeometry().intersects(designPlace));
    ASSERT_FALSE(tool.frameGeometry().intersects(other.frameGeometry()));
    const QPoint placed = tool.pos();

    tool.resize(tool.width(), 500);
    tool.resize(tool.width(), 300);
    QApplication::processEvents();
    EXPECT_EQ(tool.pos(), placed) << "passing through a taller size";

    tool.resize(tool.width(), 500);
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(tool.frameGeometry())) << "at y " << tool.y() << ", " << tool.height() << " high";
    EXPECT_FALSE(tool.frameGeometry().intersects(designPlace)) << "at " << tool.x() << ", " << tool.y();
}

// A tool window that may grow onto the work, placed beside the design by
// the rule, that grows onto another tool window is placed again clear of it
// and of the design; one the user moved keeps its corner, as does one that
// grows in place (a pen window showing more of its settings). Shown again
// at the place the user left it at, it is placed again when it grows.
TEST(ToolWindowGrowth, PlacedByTheRuleItIsPlacedAgainClearOfTheOthers)
{
    struct Case {
        const char* name;
        bool declared;
        bool moved;
        bool shownAgain;
    };
    for (const Case c : { Case { "where the rule put it", true, false, false },
             Case { "moved by the user", true, true, false },
             Case { "shown again where the user left it", true, true, true },
             Case { "one that grows in place", false, false, false } }) {
        SCOPED_TRACE(c.name);
        const bool moved = c.moved;
        const bool keepsCorner = (c.moved && !c.shownAgain) || !c.declared;
        QMainWindow frame;
        auto* workspace = new QMdiArea(&frame);
        frame.setCentralWidget(workspace);
        ShowFrame(frame);
        QMdiSubWindow* design = workspace->addSubWindow(new QWidget);
        design->setGeometry(0, 0, 400, workspace->viewport()->height());
        design->show();
        TToolWindowPlaces places(frame, QString());
        QWidget other(&frame, Qt::Tool);
        other.setObjectName(QStringLiteral("Other"));
        other.setGeometry(420, 330, 170, 200);
        other.show();
        QWidget tool(&frame, Qt::Tool);
        tool.setObjectName(QStringLiteral("Tool"));
        if (c.declared)
            TToolWindowPlaces::PlacedAgainWhenItGrows(tool);
        tool.setGeometry(420, 60, 170, 200);
        tool.show();
        QApplication::processEvents();
        if (moved)
            tool.move(tool.pos() + QPoint(0, 2));
        QApplication::processEvents();
        if (c.shownAgain) {
            tool.hide();
            QApplication::processEvents();
            tool.show();
            QApplication::processEvents();
        }
        const QRect designPlace(design->mapToGlobal(QPoint()), design->size());
        ASSERT_FALSE(tool.frameGeometry().intersects(designPlace));
        ASSERT_FALSE(tool.frameGeometry().intersects(other.frameGeometry()));
        const QPoint before = tool.pos();

        tool.resize(tool.width(), 300);
        QApplication::processEvents();
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        EXPECT_TRUE(screen.contains(tool.frameGeometry())) << "at " << tool.x() << ", " << tool.y();
        if (keepsCorner) {
            EXPECT_EQ(tool.pos(), before);
        } else {
            EXPECT_FALSE(tool.frameGeometry().intersects(other.frameGeometry())) << "at " << tool.x() << ", " << tool.y();
            EXPECT_FALSE(tool.frameGeometry().intersects(designPlace)) << "at " << tool.x() << ", " << tool.y();
        }
    }
}

// A laid-out tool window Qt never resized comes back at the size it was
// left at, even when its contents ask for less at the next showing or its
// window was destroyed in between (a close box under a window manager).
TEST(ToolWindowReopening, ComesBackAtTheSizeItWasLeftAt)
{
    // `destroyed`: closed as a window manager's close box closes it.
    for (const bool destroyed : { false, true }) {
        QMainWindow frame;
        ShowFrame(frame);
        TToolWindowPlaces places(frame, QString());
        QWidget tool(&frame, Qt::Tool);
        tool.setObjectName(QStringLiteral("Tool"));
        auto* caption = new QLabel(QStringLiteral("A caption as long as the window is wide at first"), &tool);
        (new QVBoxLayout(&tool))->addWidget(caption);
        tool.show();
        QApplication::processEvents();
        const QSize first = tool.size();
        ASSERT_GE(first.width(), caption->sizeHint().width());

        if (destroyed)
            tool.windowHandle()->close();
        else
            tool.hide();
        ASSERT_FALSE(tool.isVisible());
        caption->setText(QStringLiteral("Short"));
        tool.show();
        QApplication::processEvents();
        const char* const showing = destroyed ? "after its window was destroyed" : "shown again";
        EXPECT_EQ(tool.width(), first.width()) << showing;
        EXPECT_EQ(tool.height(), first.height()) << showing;
    }
}

// A place the rule chose comes back only while it is clear of the work: the
// next run, with the design grown under it, places the window again beside
// the design. A place the user gave by moving the window, and one kept by a
// file written before the rule's places were told apart, stays where it was.
TEST(ToolWindowKeptPlaces, ThePlaceTheRuleChoseIsPlacedAgainWhenTheWorkCoversIt)
{
    struct Case {
        const char* what;
        bool movedByUser;
        bool olderFile;  // the mark taken out of the file
        bool placedAgain;
    };
    for (const Case c : { Case { "placed by the rule", false, false, true },
             Case { "moved by the user", true, false, false },
             Case { "kept by an older file", false, true, false } }) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString fileName = dir.filePath(QStringLiteral("Windows.ini"));
        // One run: the design `designWidth` wide at the left, the tool window
        // shown and, with `moveTo`, moved by the user; the places saved.
        const auto run = [&](int designWidth, const QPoint* moveTo, QRect* designPlace) {
            QMainWindow frame;
            auto* workspace = new QMdiArea(&frame);
            frame.setCentralWidget(workspace);
            ShowFrame(frame);
            QMdiSubWindow* design = workspace->addSubWindow(new QWidget);
            design->setGeometry(0, 0, designWidth, workspace->viewport()->height());
            design->show();
            TToolWindowPlaces places(frame, fileName);
            QWidget tool(&frame, Qt::Tool);
            tool.setObjectName(QStringLiteral("Tool"));
            tool.setGeometry(420, 60, 170, 200);
            tool.show();
            QApplication::processEvents();
            if (moveTo) {
                tool.move(*moveTo);
                QApplication::processEvents();
            }
            if (designPlace)
                *designPlace = QRect(design->mapToGlobal(QPoint()), design->size());
            const QRect place = tool.frameGeometry();
            tool.hide();
            places.Save();
            return place;
        };
        const QPoint userPlace(430, 70);
        const QRect first = run(400, c.movedByUser ? &userPlace : nullptr, nullptr);
        if (c.movedByUser)
            ASSERT_EQ(first.topLeft(), userPlace);
        {
            platform::TIniFile file(fileName);
            EXPECT_EQ(file.ReadBool(QStringLiteral("ToolWindowsPlacedByRule"), QStringLiteral("Tool"), false),
                !c.movedByUser);
            if (c.olderFile) {
                file.EraseSection(QStringLiteral("ToolWindowsPlacedByRule"));
                ASSERT_TRUE(file.UpdateFile());
            }
        }
        QRect design;
        const QRect second = run(600, nullptr, &design);
        ASSERT_TRUE(first.intersects(design)) << "the design grew under the place";
        if (c.placedAgain) {
            EXPECT_FALSE(second.intersects(design)) << second.x() << ", " << second.y();
            EXPECT_TRUE(QApplication::primaryScreen()->availableGeometry().contains(second));
        } else {
            EXPECT_EQ(second.topLeft(), first.topLeft());
        }
    }
}

} // namespace

