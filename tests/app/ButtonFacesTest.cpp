// Every button of the tool palette and every view button of the document
// window shows a picture of its own, no letters, and its caption as tool tip.
#include "FreshAccount.h"

#include "tools/MainMenu.h"
#include "viewer/MainImage.h"

#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using ButtonFacesTest = lumora::test::FreshAccountTest;

// Each button's picture is drawn, differs from the others' and comes with a
// tool tip.
void expectOwnPictures(const std::vector<QToolButton*>& buttons)
{
    std::vector<QImage> faces;
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().trimmed().isEmpty());
        ASSERT_FALSE(button->icon().isNull());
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

} // namespace
