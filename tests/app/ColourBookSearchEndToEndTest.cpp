// The reference colour books ship without their files: a search typed into
// the palette window's library page of a book whose file was not supplied
// says the book is empty, not that the code was not found.
#include "DesignFrame.h"

#include "colour/ColorBooks.h"
#include "colour/StandardColor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class ColourBookSearchEndToEndTest : public DesignFrameTest {};

TEST_F(ColourBookSearchEndToEndTest, ASearchOfABookWithoutItsFileSaysTheBookIsEmpty)
{
    startFrame();
    newSmallDesign(8);
    ASSERT_TRUE(!StandardColorBook || StandardColorBook->GetPageCount() == 0) << "the test account has no book files";
    TPaletteForm& palette = *PaletteForm;
    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    palette.rzcomboboxLibrary->setFocus();
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Home);
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Down);
    QTest::keyClick(palette.rzcomboboxLibrary, Qt::Key_Down);
    ASSERT_EQ(palette.rzcomboboxLibrary->currentText(), "VQ Standard");
    palette.rzedLibrarySearch->setFocus();
    QTest::keyClicks(palette.rzedLibrarySearch, "12");
    EXPECT_EQ(palette.LabelLibrarySearch->text(), "This color book is empty: its file is missing from the color folder or cannot be read");
    EXPECT_FALSE(palette.rzbtLibrarySearchOK->isEnabled());
}

} // namespace
