// The pen window, the Draw tool and the Text tool as a user meets them in the
// whole program: the pictures beside their boxes and on their buttons, the
// captions of the pen window's boxes, the pen window's colour list taking
// palette picks under "Insert Color" and "Block Colors", the scratch pen
// without settings nothing reads, and the Text tool's first text and font
// list.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "draw/Draw_F.h"
#include "palette/PaletteForm.h"
#include "pens/PenManager.h"
#include "text/Text_F.h"
#include "tools/MainMenu.h"
#include "viewer/MainImage.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lumora::test;

// Counts the pixels whose alpha is above 128, whatever their colour, so a fully opaque background
// counts as ink too. A null image has no rows and gives 0.
int inkOf(const QImage& picture)
{
    const QImage face = picture.convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            drawn += qAlpha(face.pixel(x, y)) > 128;
    return drawn;
}

// A picture, not letters, with the caption as tool tip.
void expectPicture(const QLabel* label)
{
    // Names the label in each failure reported below, since several labels go through this helper.
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_TRUE(label->text().isEmpty()) << "shows the letters " << label->text().toStdString();
    EXPECT_FALSE(label->toolTip().trimmed().isEmpty());
    const QPixmap picture = label->pixmap();
    // A failed ASSERT leaves only this helper; the calling test runs on. It also keeps a null
    // pixmap from being measured as ink.
    ASSERT_FALSE(picture.isNull()) << "no picture";
    EXPECT_GE(inkOf(picture.toImage()), 12) << "a picture, not a blank";
}

// Each button shows a picture of its own and its caption as tool tip.
void expectButtonPictures(const std::vector<QToolButton*>& buttons)
{
    // faces[i] belongs to buttons[i]: each pass either appends its face or leaves the function at
    // the ASSERT, so the two never get out of step.
    std::vector<QImage> faces;
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        // A button may hold a text as long as its style draws the icon alone.
        EXPECT_TRUE(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            << "shows the letters " << button->text().toStdString();
        EXPECT_FALSE(button->toolTip().trimmed().isEmpty());
        ASSERT_FALSE(button->icon().isNull()) << "no picture";
        const QImage face = button->icon().pixmap(QSize(16, 16)).toImage();
        EXPECT_GE(inkOf(face), 12) << "a picture, not a blank face";
        // Compares with the earlier faces only, which still meets each pair once.
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_NE(face, faces[i]) << "the same picture as " << buttons[i]->objectName().toStdString();
        faces.push_back(face);
    }
}

// The box shows its whole caption and covers none of its neighbours.
void expectCaptionFits(const QCheckBox* box)
{
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_FALSE(box->text().trimmed().isEmpty()) << "a bare box";
    // sizeHint is the width the box needs for its indicator and whole caption; a narrower box
    // would cut it.
    EXPECT_LE(box->sizeHint().width(), box->width()) << "the caption is cut";
    for (const QObject* other : box->parentWidget()->children()) {
        const auto* w = qobject_cast<const QWidget*>(other);
        // isHidden asks about the widget's own state, so a sibling merely waiting for its parent
        // to be shown still counts as a neighbour.
        if (w && w != box && !w->isHidden())
            EXPECT_FALSE(w->geometry().intersects(box->geometry())) << "covers " << w->objectName().toStdString();
    }
}

class PenDrawTextFacesEndToEndTest : public FreshAccountTest {
protected:
    // Sets frame and pen for the other helpers, so it comes first in each test. Its ASSERTs return
    // from here only, which is why the tests ask HasFatalFailure before they touch either pointer.
    void start()
    {
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, 8);
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_NE(PenManagerForm, nullptr);
        pen = PenManagerForm;
    }
    void expandPen()
    {
        // Clicks only when the window is still folded, so a window that is already expanded stays
        // so.
        if (!pen->Expanded)
            QTest::mouseClick(pen->sbBtnUp, Qt::LeftButton);
        ASSERT_TRUE(pen->Expanded);
    }
    void pick(int index)
    {
        TDIB256Palette& grid = *PaletteForm->DIB256Palette;
        // The grid counts its cells from the first index it shows: with a top index of 0, index 9
        // is cell 9; with 16, index 20 would be cell 4. An index above the visible part gives a
        // negative cell and stops here.
        const int cell = index - grid.GetTopIndex();
        ASSERT_GE(cell, 0);
        QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, grid.ColorRect(cell).center());
        // Proves that the click landed on the wanted cell before a test draws conclusions from the
        // pick.
        ASSERT_EQ(grid.GetChoiceIndex(), index);
        QApplication::processEvents();
    }
    void press(QAbstractButton* button)
    {
        // A hidden or disabled button could not be clicked by a user, so it fails here by name and
        // not later as a missing effect.
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void openTool(TToolTag tag)
    {
        QToolButton* button = MainMenuForm->Button(tag);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // An index belongs to the pen's list when its number in the selector is below 255. The result
    // rises by index, not by order of picking: 9 and then 3 gives { 3, 9 }.
    std::vector<int> chosen() const
    {
        std::vector<int> indices;
        for (int p = 0; p < 256; ++p)
            if (pen->Selector->GetNumber(p) < 255)
                indices.push_back(p);
        return indices;
    }

    TMainForm* frame = nullptr;
    TPenManagerForm* pen = nullptr;
};

TEST_F(PenDrawTextFacesEndToEndTest, PenWindowShowsPicturesBesideItsBoxesAndTheBoxesTheirCaptions)
{
    start();
    if (HasFatalFailure())
        return;
    expandPen();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(pen->imgPressure->isVisible());
    ASSERT_TRUE(pen->imgSpread->isVisible());
    expectPicture(pen->imgPressure);
    expectPicture(pen->imgSpread);
    // Each picture passes expectPicture by itself even if both labels show the same one, so they
    // are compared here.
    EXPECT_NE(pen->imgPressure->pixmap().toImage(), pen->imgSpread->pixmap().toImage());
    expectCaptionFits(pen->rzcbPressure);
    expectCaptionFits(pen->rzckColorSpread);
}

TEST_F(PenDrawTextFacesEndToEndTest, InsertAndBlockColorsAddPalettePicksToThePensColourList)
{
    start();
    if (HasFatalFailure())
        return;
    expandPen();
    if (HasFatalFailure())
        return;
    press(pen->sbNormal);
    // Empties the list, so that the exact lists expected below hold nothing but this test's picks.
    press(pen->sbNew);
    ASSERT_TRUE(chosen().empty());

    pick(5);
    EXPECT_TRUE(chosen().empty()) << "a pick with both buttons up only chooses the pen colour";

    press(pen->sbDelete);
    ASSERT_TRUE(pen->sbDelete->isChecked());
    pick(9);
    EXPECT_EQ(chosen(), std::vector<int>({ 9 })) << "Insert Color adds the picked colour";
    pick(3);
    EXPECT_EQ(chosen(), std::vector<int>({ 3, 9 }));

    // Insert Color stays down from above. The last pick was 3, so picking 7 adds 4 to 7, while 9
    // stays from before. Picking 12 then runs on from 7 and meets 9 again, which is still listed
    // once.
    press(pen->sbBlock);
    ASSERT_TRUE(pen->sbBlock->isChecked());
    pick(7);
    EXPECT_EQ(chosen(), std::vector<int>({ 3, 4, 5, 6, 7, 9 })) << "Block Colors adds the run from the last pick";
    pick(12);
    EXPECT_EQ(chosen(), std::vector<int>({ 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }));

    press(pen->sbDelete);
    ASSERT_FALSE(pen->sbDelete->isChecked());
    pick(20);
    // The ten are 3 to 12; 20 is not among them, though the palette's own choice does move there.
    EXPECT_EQ(chosen().size(), 10u) << "with Insert Color up a pick adds nothing";
    EXPECT_EQ(PaletteForm->DIB256Palette->GetChoiceIndex(), 20);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(PenDrawTextFacesEndToEndTest, ScratchPenOffersNoSettingsThatNothingPaintsWith)
{
    start();
    if (HasFatalFailure())
        return;
    expandPen();
    if (HasFatalFailure())
        return;
    press(pen->sbNormal);
    // Measured with the normal pen as the height the scratch pen must match below.
    const int normalHeight = pen->height();
    QTest::mouseClick(pen->sbScratch, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(pen->PenKind, TPenManagerForm::pkScratchItem);
    // With the panel itself visible, the two controls below can only be invisible because they are
    // hidden themselves, not because their parent is.
    ASSERT_TRUE(pen->EtcPanel->isVisible());
    EXPECT_FALSE(pen->seBristles->isVisible());
    EXPECT_FALSE(pen->numedEScale->isVisible());
    EXPECT_EQ(pen->height(), normalHeight) << "no empty strip where the settings were";
}

TEST_F(PenDrawTextFacesEndToEndTest, DrawToolCurveInputModesAndFillShowPictures)
{
    start();
    if (HasFatalFailure())
        return;
    openTool(TToolTag::sbDraw);
    ASSERT_NE(DrawForm, nullptr);
    ASSERT_TRUE(DrawForm->isVisible());
    // The input mode buttons are looked at only once the curve is chosen.
    press(DrawForm->sbCurve);
    ASSERT_TRUE(DrawForm->sbInputMode1->isVisible());
    expectButtonPictures({ DrawForm->sbInputMode1, DrawForm->sbInputMode2 });
    expectPicture(DrawForm->imgFill);
    press(DrawForm->sbInputMode2);
    // The two modes exclude each other: pressing the second must release the first.
    EXPECT_TRUE(DrawForm->sbInputMode2->isChecked());
    EXPECT_FALSE(DrawForm->sbInputMode1->isChecked());
}

TEST_F(PenDrawTextFacesEndToEndTest, TextToolStartsWithTextOffersTextFontsAndShowsTunnelPictures)
{
    start();
    if (HasFatalFailure())
        return;
    openTool(TToolTag::sbText);
    ASSERT_NE(TextForm, nullptr);
    ASSERT_TRUE(TextForm->isVisible());
    EXPECT_EQ(TextForm->Edit->text(), QStringLiteral("Lumora"));
    expectButtonPictures({ TextForm->spRun, TextForm->spReArrange });

    QFontComboBox* box = TextForm->FontNameBox;
    // An empty list would let the loop below pass without checking a font.
    ASSERT_GT(box->count(), 0);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_FALSE(QFontDatabase::writingSystems(box->itemText(i)).contains(QFontDatabase::Symbol))
            << box->itemText(i).toStdString() << " is a symbol font";
    int symbolFonts = 0;
    for (const QString& family : QFontDatabase::families())
        symbolFonts += QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol);
    // Without a symbol font installed the loop above proves nothing about leaving them out, so the
    // test reports a skip. Failures recorded before this point still count.
    if (symbolFonts == 0)
        GTEST_SKIP() << "no symbol font on this system to leave out";
    // Compares two yes-or-no answers, so it also holds where DejaVu Sans is not installed: then
    // both sides are false.
    EXPECT_EQ(box->findText(QStringLiteral("DejaVu Sans")) >= 0, QFontDatabase::families().contains("DejaVu Sans"))
        << "text fonts stay";
}

} // namespace
