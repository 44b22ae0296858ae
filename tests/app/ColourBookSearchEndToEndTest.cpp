// The reference colour books ship without their files: a search typed into
// the palette window's library page of a book whose file was not supplied
// says the book is empty, not that the code was not found, and the message
// shows whole.
#include "DesignFrame.h"

#include "colour/ColorBooks.h"
#include "colour/StandardColor.h"
#include "palette/KShape.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

struct EmptyBook {
    const char* name;
    int row;  // in the palette window's book list
    const char* shown;
    const char* typed;
};

void PrintTo(const EmptyBook& book, std::ostream* out) { *out << book.name; }

class ColourBookSearchEndToEndTest : public DesignFrameTest, public ::testing::WithParamInterface<EmptyBook> {};

TEST_P(ColourBookSearchEndToEndTest, ASearchOfABookWithoutItsFileSaysTheBookIsEmpty)
{
    const EmptyBook& book = GetParam();
    startFrame();
    newSmallDesign(8);
    ASSERT_TRUE(!StandardColorBook || StandardColorBook->GetPageCount() == 0) << "the test account has no book files";
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Home);
    for (int i = 0; i < book.row; ++i)
        QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Down);
    ASSERT_EQ(palette.rzcomboboxLibrary->currentText(), QString::fromUtf8(book.shown));
    palette.rzedLibrarySearch->setFocus();
    QTest::keyClicks(palette.rzedLibrarySearch, book.typed);
    EXPECT_EQ(palette.LabelLibrarySearch->text(), "This color book is empty: its file is missing from the color folder or cannot be read");
    EXPECT_FALSE(palette.rzbtLibrarySearchOK->isEnabled());

    // The message shows whole inside its page, clear of the swatch and the
    // button.
    QLabel* message = palette.LabelLibrarySearch;
    const QRect place = message->geometry();
    const int width = message->contentsRect().width();
    const int needed = message->wordWrap() ? message->heightForWidth(width)
                                           : message->fontMetrics().height();
    EXPECT_LE(needed, message->contentsRect().height()) << "lines of the message below its edge";
    if (!message->wordWrap())
        EXPECT_LE(message->fontMetrics().horizontalAdvance(message->text()), width) << "the message is cut";
    EXPECT_FALSE(place.intersects(palette.ShapeLibrarySearch->geometry())) << "over the swatch";
    EXPECT_FALSE(place.intersects(palette.rzbtLibrarySearchOK->geometry())) << "over the button";
    for (QWidget* control : { static_cast<QWidget*>(message), static_cast<QWidget*>(palette.rzbtLibrarySearchOK) })
        EXPECT_TRUE(palette.TabSheetLibrarySearch->rect().contains(control->geometry())) << control->objectName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Books, ColourBookSearchEndToEndTest,
    ::testing::Values(EmptyBook { "Pantone", 0, "PANTONE\u00AE Color", "100" },
        EmptyBook { "Standard", 2, "VQ Standard", "12" }, EmptyBook { "Dezudez", 3, "VQ Dezudez", "12" }),
    [](const ::testing::TestParamInfo<EmptyBook>& info) { return std::string(info.param.name); });

} // namespace
