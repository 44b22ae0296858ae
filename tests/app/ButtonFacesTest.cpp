// Every button of the tool palette, every view button of the document window,
// every tool button of the vector tool window and the Draw tool's function
// and line-type buttons show a picture of its own,
// no letters, and its caption as tool tip.
#include "FreshAccount.h"

#include "draw/Draw_F.h"
#include "tools/MainMenu.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"

#include <QPainter>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using ButtonFacesTest = lumora::test::FreshAccountTest;

// Whether the face is the button's number written in a small font in its
// middle, as a tool without a picture of its own was shown.
bool showsNumber(const QIcon& icon, int number)
{
    const QImage face = icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage written(face.size(), QImage::Format_ARGB32);
    written.fill(Qt::transparent);
    QPainter p(&written);
    QFont font = p.font();
    font.setPixelSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(2, 2, 16, 16), Qt::AlignCenter, QString::number(number));
    p.end();
    // The face draws the digits, and little else inside the tile's frame.
    int ink = 0, covered = 0, besides = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x) {
            const bool digit = qAlpha(written.pixel(x, y)) > 128, drawn = qAlpha(face.pixel(x, y)) > 128;
            ink += digit;
            covered += digit && drawn;
            besides += !digit && drawn && x > 3 && x < 16 && y > 3 && y < 16;
        }
    return ink > 0 && covered * 10 >= ink * 9 && besides * 2 <= ink;
}

// Each button's picture is drawn, differs from the others' and comes with a
// tool tip.
void expectOwnPictures(const std::vector<QToolButton*>& buttons)
{
    std::vector<QImage> faces;
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().trimmed().isEmpty());
        ASSERT_FALSE(button->icon().isNull()) << "no picture";
        const QImage face = button->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                drawn += qAlpha(face.pixel(x, y)) > 128;
        EXPECT_GE(drawn, 12) << "a picture, not a blank face";
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_NE(face, faces[i]) << "the same picture as " << buttons[i]->objectName().toStdString();
        faces.push_back(face);
    }
}

TEST_F(ButtonFacesTest, ToolPaletteAndViewButtonsShowTheirOwnPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_NE(MainMenuForm, nullptr);

    std::vector<QToolButton*> palette;
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        palette.push_back(MainMenuForm->Button(TToolTag(tag)));
    expectOwnPictures(palette);

    const TMainImageForm& canvas = *MainImageForm;
    expectOwnPictures({ canvas.sbSnapGrid, canvas.sbGrid, canvas.sbZoomIn, canvas.sbZoomOut, canvas.sbRuler,
        canvas.sbProtect, canvas.sbMaskArea, canvas.sbMaskShow, canvas.sbAutoRepView, canvas.sbCrossLine,
        canvas.sbVertical, canvas.sbHorizontal, canvas.sbLock });
}

TEST_F(ButtonFacesTest, VectorToolButtonsShowTheirOwnPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 24);
    ASSERT_NE(MainMenuForm, nullptr);
    QToolButton* open = MainMenuForm->Button(TToolTag::sbVector);
    ASSERT_TRUE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(VectorForm, nullptr);
    ASSERT_TRUE(VectorForm->isVisible());

    std::vector<QToolButton*> tools;
    for (const auto& [tag, button] : VectorForm->ToolButtons) {
        EXPECT_TRUE(button->isVisible()) << tag;
        tools.push_back(button);
    }
    ASSERT_GE(tools.size(), 20u);
    expectOwnPictures(tools);
    for (const auto& [tag, button] : VectorForm->ToolButtons)
        EXPECT_FALSE(showsNumber(button->icon(), tag)) << tag << ": a number, not a picture";
}

TEST_F(ButtonFacesTest, DrawToolFunctionAndLineTypeButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbDraw), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(DrawForm, nullptr);
    ASSERT_TRUE(DrawForm->isVisible());
    expectOwnPictures(
        { DrawForm->sbLine, DrawForm->sbCurve, DrawForm->sbRect, DrawForm->sbEllip, DrawForm->sbOut, DrawForm->rzbtnLType });
}

} // namespace
