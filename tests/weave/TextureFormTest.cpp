// The weave texture table window on a library of its own: list texts by
// group, the grid's layout and cell pictures, zoom limits, picks and the
// window's placement in "Main.ini".
#include "weave/TextureForm.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "WeaveBytes.h"

namespace {

using namespace weavetest;

// Writes a library item: the name, the number of weaves as a 32-bit value, then one record for
// each weave, named 1, 2 and so on. All weaves carry the same two marks on a diagonal, so width
// and height must be at least 2.
void writeItem(const QString& path, const QString& name, int weaves, int width = 3, int height = 2)
{
    QDir().mkpath(QFileInfo(path).path());
    QByteArray data = utf16Name(name) + le32(weaves);
    QByteArray cells(width * height, '\0');
    cells[0] = 1; // row 0, column 0
    cells[width + 1] = 1; // row 1, column 1
    for (int i = 0; i < weaves; ++i)
        data += weaveRecord(QString::number(i + 1), width, height, cells);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The library and user folders are globals. The fixture points them at a temporary folder and puts
// them back afterwards, so tests neither see nor change real settings.
class TextureFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTexture = TextureFolder;
        savedUser = UserDezudezFolder;
        TextureFolder = dir.filePath(QStringLiteral("Texture"));
        UserDezudezFolder = dir.filePath(QStringLiteral("user"));
        // The window writes its placement into this folder, so it must exist beforehand.
        QDir().mkpath(UserDezudezFolder);
        // The folders decide group and list: Found is the group shown first, and Plain, Satin and
        // Twill are its lists. Found gets no Twill here, and the Special items lie directly in
        // their group folder.
        writeItem(TextureFolder + QStringLiteral("/Found/Plain/a.ttd"), QStringLiteral("4"), 30);
        writeItem(TextureFolder + QStringLiteral("/Found/Satin/b.ttd"), QStringLiteral("8"), 1);
        writeItem(TextureFolder + QStringLiteral("/Deriv/Twill/c.ttd"), QStringLiteral("herring"), 2);
        writeItem(TextureFolder + QStringLiteral("/Special/d.ttd"), QStringLiteral("spot"), 1);
        writeItem(TextureFolder + QStringLiteral("/Special/e.ttd"), QStringLiteral("zigzag"), 1);
    }
    void TearDown() override
    {
        // The window must go first: its destruction writes Main.ini to the user folder, which
        // would be the real one once the globals are restored.
        form.reset();
        TextureFolder = savedTexture;
        UserDezudezFolder = savedUser;
    }
    TTextureForm& open()
    {
        // make_unique builds the new window before the assignment destroys the old one. A test
        // that wants the old window's saved placement to be read has to reset form before calling
        // this.
        form = std::make_unique<TTextureForm>(nullptr);
        EXPECT_TRUE(form->LoadLibrary());
        form->show();
        return *form;
    }
    static QStringList lines(const QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    void doubleClickCell(int row, int column)
    {
        // visualRect is in viewport coordinates, so the events go to the viewport and not to the
        // table itself. The row and column must exist in the grid, or the rectangle is empty.
        const QRect cell = form->TextureGrid->visualRect(form->TextureGrid->model()->index(row, column));
        QTest::mouseClick(form->TextureGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(form->TextureGrid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    QTemporaryDir dir;
    QString savedTexture, savedUser;
    std::unique_ptr<TTextureForm> form;
};

TEST_F(TextureFormTest, GroupsFillTheKindListsWithTheirTexts)
{
    TTextureForm& f = open();
    // An item whose name is a number is listed as a size, so 4 becomes 4 x 4 with two leading
    // spaces. Other names, such as herring, appear unchanged.
    EXPECT_EQ(lines(f.PlainListBox), QStringList { QStringLiteral("  4 x 4") });
    EXPECT_EQ(lines(f.SatinListBox), QStringList { QStringLiteral("  8 x 8") });
    EXPECT_TRUE(lines(f.TwillListBox).isEmpty());
    EXPECT_EQ(f.PlainListBox->currentRow(), 0);

    QTest::mouseClick(f.sbDerive, Qt::LeftButton);
    EXPECT_EQ(f.CurrentGroup, 1);
    EXPECT_EQ(lines(f.TwillListBox), QStringList { QStringLiteral("herring") });
    EXPECT_EQ(f.CurrentTextureItem(), nullptr) << "derivation has no plain item";

    QTest::mouseClick(f.sbSpecial, Qt::LeftButton);
    // The special group has no kinds, so both its items share the plain list and the labels of the
    // other two are disabled.
    EXPECT_EQ(lines(f.PlainListBox), (QStringList { QStringLiteral("spot"), QStringLiteral("zigzag") }));
    EXPECT_FALSE(f.TwillText->isEnabled());
    EXPECT_FALSE(f.SatinText->isEnabled());
    const QRect second = f.PlainListBox->visualItemRect(f.PlainListBox->item(1));
    QTest::mouseClick(f.PlainListBox->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    ASSERT_NE(f.CurrentTextureItem(), nullptr);
    EXPECT_EQ(f.CurrentTextureItem()->Name, QStringLiteral("zigzag"));
}

TEST_F(TextureFormTest, TheGridHoldsEveryWeaveOfTheItem)
{
    TTextureForm& f = open();
    f.resize(500, 620);
    // The 40 pixels beyond two columns leave room for the frame and scroll bar without making
    // space for a third column.
    f.Splitter1->setSizes({ 160, 2 * TTextureForm::DefaultColWidth + 40 });
    // Lets the pending resize take effect, because LayoutGrid counts columns from the current
    // viewport width.
    QApplication::processEvents();
    f.LayoutGrid();
    ASSERT_EQ(f.TextureGrid->columnCount(), 2) << f.TextureGrid->viewport()->width();
    EXPECT_GE(f.TextureGrid->rowCount(), 15) << "30 weaves in two columns";
}

// The splitter dragged so that the grid's visible width holds whole
// columns with a few pixels to spare: every whole column shows.
TEST_F(TextureFormTest, TheGridShowsEveryColumnItsWidthHolds)
{
    TTextureForm& f = open();
    f.resize(760, 620);
    QApplication::processEvents();
    QSplitterHandle* handle = f.Splitter1->handle(1);
    ASSERT_NE(handle, nullptr);
    const int cell = TTextureForm::DefaultColWidth;
    // The last case is one pixel short of a third column: 2 * cell + cell - 1 must still give two.
    // A spare of 0 checks that an exact fit loses no column.
    const struct {
        int columns;
        int spare;
    } cases[] = { { 2, 0 }, { 2, 10 }, { 3, 21 }, { 3, 1 }, { 2, cell - 1 } };
    for (const auto& c : cases) {
        const int wanted = c.columns * cell + c.spare;
        SCOPED_TRACE(wanted);
        // The grid lies to the right of the handle, so moving it right makes the grid narrower. A
        // viewport of 300 and a wanted 250 give a drag of 50 to the right.
        const int shift = f.TextureGrid->viewport()->width() - wanted;
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(handle, from + QPoint(shift, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(shift, 0));
        QApplication::processEvents();
        // The column checks mean something only at the wanted width, so the test stops if the drag
        // did not reach it.
        ASSERT_EQ(f.TextureGrid->viewport()->width(), wanted);
        EXPECT_EQ(f.TextureGrid->columnCount(), c.columns);
        EXPECT_LE(f.TextureGrid->columnCount() * cell, wanted) << "no column is cut";
    }
}

TEST_F(TextureFormTest, CellsShowTheWeaveRepeatedFromTheBottomLeft)
{
    TTextureForm& f = open();
    ASSERT_EQ(f.Zoom(), 3);
    // A new QImage has undefined pixels, so the checks for light pixels also need the cell to
    // paint its ground.
    QImage cell(TTextureForm::DefaultColWidth, TTextureForm::DefaultRowHeight, QImage::Format_RGB32);
    QPainter painter(&cell);
    f.TextureGridDrawCell(painter, cell.rect(), 0, 0);
    // Ends painting before the pixels are read.
    painter.end();
    // The lowest 20 pixel rows of a cell are not part of the weave, so its bottom row of pixels
    // lies just above them.
    const int bottom = TTextureForm::DefaultRowHeight - 20 - 1;
    auto black = [&](int x, int y) { return qGray(cell.pixel(x, y)) < 128; };
    // Row 0 (bottom) marks column 0; row 1 marks column 1; three pixels a cell.
    for (int x : { 0, 2, 9, 11 })
        EXPECT_TRUE(black(x, bottom)) << x;
    // At zoom 3, columns 1 and 2 cover x 3..5 and 6..8. The weave is three columns wide, so column
    // 0 returns at x 9, where the loop above expects black again.
    for (int x : { 3, 5, 6, 8 })
        EXPECT_FALSE(black(x, bottom)) << x;
    EXPECT_TRUE(black(3, bottom - 3));
    EXPECT_FALSE(black(0, bottom - 3));
    // Two rows of three pixels make the weave 6 high, so 6 pixels up its row 0 starts over.
    EXPECT_TRUE(black(0, bottom - 6)) << "the weave repeats upward";
}

TEST_F(TextureFormTest, ZoomStaysWithinOneToNine)
{
    TTextureForm& f = open();
    int zoomChanges = 0;
    f.OnZoomChange = [&](TTextureForm&) { ++zoomChanges; };
    // Zoom starts at 3, so six of the eight clicks reach 9. The other two change nothing and must
    // not report a change either.
    for (int i = 0; i < 8; ++i)
        QTest::mouseClick(f.sbZoomIn, Qt::LeftButton);
    EXPECT_EQ(f.ZoEdit->text(), QStringLiteral("9"));
    EXPECT_EQ(zoomChanges, 6);
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(f.sbZoomout, Qt::LeftButton);
    EXPECT_EQ(f.ZoEdit->text(), QStringLiteral("1"));
    // Zoom() reads the typed text each time, so zero, negative numbers, words and an empty field
    // all have to come out as 1, and 40 below is held at 9.
    for (const char* typed : { "0", "-4", "abc", "" }) {
        f.ZoEdit->setText(QString::fromLatin1(typed));
        EXPECT_EQ(f.Zoom(), 1) << typed;
    }
    f.ZoEdit->setText(QStringLiteral("40"));
    EXPECT_EQ(f.Zoom(), 9);
}

TEST_F(TextureFormTest, ADoubleClickPicksAWeaveAndAnEmptyCellPicksNothing)
{
    TTextureForm& f = open();
    int picks = 0;
    f.OnPick = [&](TTextureForm& table) {
        ++picks;
        // Cells are numbered row by row: row * columns + column. The first cell of row 1 therefore
        // has the column count as its index, for example 2 in a grid of two columns.
        EXPECT_EQ(table.CurrentCellIndex(), table.TextureGrid->columnCount() + 0);
    };
    doubleClickCell(1, 0);
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(f.FirstPick);

    QTest::mouseClick(f.sbSpecial, Qt::LeftButton);
    // The pick above cleared the flag. It is set again so that a click that picks nothing can be
    // seen to leave it alone.
    f.FirstPick = true;
    // The item spot has one weave, at index 0, so column 1 of the first row is an empty cell. The
    // grid needs at least two columns for this.
    doubleClickCell(0, 1);
    EXPECT_EQ(picks, 1) << "a cell past the item's one weave";
    EXPECT_TRUE(f.FirstPick);
    QTest::mouseClick(f.sbDerive, Qt::LeftButton);
    doubleClickCell(0, 0);
    EXPECT_EQ(picks, 1) << "no plain item in the derivation group";
}

TEST_F(TextureFormTest, PlacementDefaultsAndIsKeptInMainIni)
{
    TTextureForm& f = open();
    // No Main.ini exists yet in the temporary user folder, so these are the built-in defaults.
    EXPECT_EQ(f.pos(), QPoint(10, 50));
    EXPECT_EQ(f.size(), QSize(333, 620));
    f.move(-30, 70);
    f.resize(400, 600);
    // Destroying the window saves the placement. The reference f is dead from here on.
    form.reset();
    const platform::TIniFile ini(UserDezudezFile(QStringLiteral("Main.ini")));
    // A left edge of -30 is stored as 10, so the window does not come back partly off the screen.
    // The top edge of 70 is kept as it was.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TextureTable"), QStringLiteral("FormLeft"), 0), 10);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TextureTable"), QStringLiteral("FormTop"), 0), 70);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TextureTable"), QStringLiteral("FormWidth"), 0), 400);
    TTextureForm& again = open();
    EXPECT_EQ(again.pos(), QPoint(10, 70));
}

TEST_F(TextureFormTest, ClosingHidesUntilTheToolClosesForGood)
{
    TTextureForm& f = open();
    // Closing only hides the window here: the object lives on and can be shown again. With
    // ClosingForGood set, close() is accepted and returns true.
    f.close();
    EXPECT_FALSE(f.isVisible());
    f.show();
    f.ClosingForGood = true;
    EXPECT_TRUE(f.close());
}

} // namespace
