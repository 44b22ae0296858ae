// Every button of the tool palette, every view button of the document window,
// every tool button of the vector tool window, the Draw tool's function
// and line-type buttons, the colour list buttons of Spread Fill, Fill, Stipple,
// Color Separate and the Image Vectorizer, the palette window's buttons, the
// After Processing file list's buttons, the order-sheet editor's
// tool bar and the print preview's all / part toggle show a picture of its
// own, no letters, and its caption as tool tip.
#include "FreshAccount.h"
#include "FrameInput.h"

#include "draw/Draw_F.h"
#include "effects/Stipple_F.h"
#include "fill/Fill_F.h"
#include "palette/APMenu_F.h"
#include "palette/PaletteForm.h"
#include "palette/ColorChange_F.h"
#include "palette/Separate_F.h"
#include "pens/PenManager.h"
#include "print/LumWork_F.h"
#include "print/TPrint_F.h"
#include "spread/SpreadFill.h"
#include "tools/MainMenu.h"
#include "vectorizer/ImageVectorizerForm.h"
#include "vectortool/VectorForm.h"
#include "viewer/MainImage.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;
using ButtonFacesTest = FreshAccountTest;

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
// A tool bar's button keeps its action's text, drawn only while there is
// no icon or the style asks for it.
void expectOwnPictures(const std::vector<QToolButton*>& buttons)
{
    std::vector<QImage> faces;
    for (QToolButton* button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_TRUE(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
            << "shows the letters " << button->text().toStdString();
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

// Each picture label shows a drawn picture of its own, no letters, and names
// it in its tool tip.
void expectOwnLabelPictures(const std::vector<QLabel*>& labels)
{
    std::vector<QImage> faces;
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_TRUE(label->text().isEmpty()) << "shows the letters " << label->text().toStdString();
        EXPECT_FALSE(label->toolTip().trimmed().isEmpty());
        const QPixmap picture = label->pixmap();
        ASSERT_FALSE(picture.isNull()) << "no picture";
        const QImage face = picture.toImage().scaled(16, 16).convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                drawn += qAlpha(face.pixel(x, y)) > 128;
        EXPECT_GE(drawn, 12) << "a picture, not a blank face";
        for (size_t i = 0; i < faces.size(); ++i)
            EXPECT_NE(face, faces[i]) << "the same picture as " << labels[i]->objectName().toStdString();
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

TEST_F(ButtonFacesTest, SpreadFillSelectorButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSpreadFill), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(SpreadFillForm, nullptr);
    ASSERT_TRUE(SpreadFillForm->isVisible());
    const TSpreadFillForm& spread = *SpreadFillForm;
    expectOwnPictures({ spread.rzmtbtLinear, spread.rzmtbtCirculate, spread.rzmtbtSingleLinear,
        spread.rzmtbtSingleCirculate, spread.sbAutoRep, spread.SpeedButtonNew, spread.SpeedButtonAll,
        spread.SpeedButtonOne, spread.SpeedButtonDelete, spread.SpeedButtonBefore });
}

TEST_F(ButtonFacesTest, FillStippleAndSeparateColourListButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainMenuForm, nullptr);

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbFill), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(FillForm, nullptr);
    ASSERT_TRUE(FillForm->isVisible());
    const TFillForm& fill = *FillForm;
    expectOwnPictures({ fill.sbNew, fill.sbAll, fill.sbBlock, fill.sbDelete, fill.sbBefore });

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbStipple), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(StippleForm, nullptr);
    ASSERT_TRUE(StippleForm->isVisible());
    const TStippleForm& stipple = *StippleForm;
    expectOwnPictures({ stipple.sbNew, stipple.sbAll, stipple.sbOne, stipple.sbDelete, stipple.sbBefore });

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbSeparate), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(SeparateForm, nullptr);
    ASSERT_TRUE(SeparateForm->isVisible());
    const TSeparateForm& separate = *SeparateForm;
    expectOwnPictures({ separate.sbNew, separate.sbAll, separate.sbBlock, separate.sbDelete, separate.sbBefore,
        separate.sbRestore, separate.sbPrint });
}

TEST_F(ButtonFacesTest, ImageVectorizerColourButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, frame->FileItem, frame->ImageVectorizer));
    QCoreApplication::processEvents();
    ASSERT_NE(ImageVectorizerForm, nullptr);
    TImageVectorizerForm& form = *ImageVectorizerForm;
    QTest::mouseClick(form.SurfaceRadioBtn, Qt::LeftButton, {}, QPoint(4, form.SurfaceRadioBtn->height() / 2));
    ASSERT_TRUE(form.PanelProtect->isVisible());
    expectOwnPictures({ form.SpeedButtonProtectNew, form.SpeedButtonProtectAll, form.SpeedButtonOne,
        form.SpeedButtonDelete, form.SpeedButtonProtectBefore });
}

TEST_F(ButtonFacesTest, PaletteWindowButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(PaletteForm, nullptr);
    TPaletteForm& palette = *PaletteForm;
    expectOwnPictures({ palette.sbCMYHLS, palette.sbLibrary, palette.sbFile, palette.sbChart, palette.sbProtect,
        palette.sbRearrange, palette.sbUndo });

    QTest::mouseClick(palette.sbProtect, Qt::LeftButton);
    ASSERT_TRUE(palette.SpeedButtonProtectNew->isVisible());
    expectOwnPictures({ palette.SpeedButtonProtectNew, palette.SpeedButtonProtectAll, palette.SpeedButtonProtectOne,
        palette.SpeedButtonProtectDelete, palette.SpeedButtonProtectBefore });

    QTest::mouseClick(palette.sbLibrary, Qt::LeftButton);
    ASSERT_TRUE(palette.sbColorGuide->isVisible());
    expectOwnPictures({ palette.sbColorGuide, palette.sbDisplayLibrary });
}

TEST_F(ButtonFacesTest, ColourChangeAndAirbrushModesShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbColorChange), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(ColorChangeForm, nullptr);
    const TColorChangeForm& change = *ColorChangeForm;
    expectOwnLabelPictures(
        { change.ImageWindow, change.ImagePen, change.ImageHLSCMY, change.imgSwap, change.imgToRight });
    expectOwnPictures({ change.sbMultiNew, change.sbMultiAll, change.sbMultiOne, change.sbMultiDelete,
        change.spMultiBefore });
    expectOwnPictures({ change.sbHLSNew, change.sbHLSAll, change.sbHLSOne, change.sbHLSDelete, change.sbHLSBefore,
        change.sbHLSCMYNext, change.sbHLSCMYPrev });

    ASSERT_NE(PenManagerForm, nullptr);
    QTest::mouseClick(PenManagerForm->sbAirBrush, Qt::LeftButton);
    ASSERT_TRUE(PenManagerForm->AirBrushPanel->isVisible());
    std::vector<QLabel*> modes;
    for (const char* name : { "imgSingle", "imgMulti", "imgPattern" }) {
        auto* label = PenManagerForm->AirBrushPanel->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_TRUE(label->isVisible()) << name;
        modes.push_back(label);
    }
    expectOwnLabelPictures(modes);
}

TEST_F(ButtonFacesTest, AfterProcessingFileListButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 24);
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(APMenuForm, nullptr);
    ASSERT_TRUE(APMenuForm->sbDeleteAll->isVisible());
    expectOwnPictures({ APMenuForm->sbDeleteAll, APMenuForm->sbDelete, APMenuForm->sbFile });
}

TEST_F(ButtonFacesTest, OrderSheetToolBarShowsPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "ViewItem"), frameItem(*frame, "VLumWork")));
    ASSERT_NE(LumWork, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(LumWork));
    std::vector<QToolButton*> tools;
    for (QAction* action : LumWork->ToolBar1->actions())
        if (auto* button = qobject_cast<QToolButton*>(LumWork->ToolBar1->widgetForAction(action))) {
            if (button->objectName().isEmpty())
                button->setObjectName(action->objectName());
            tools.push_back(button);
        }
    EXPECT_EQ(tools.size(), 13u) << "New, Open, Save, Print, Preview, Cut, Copy, Paste, Arrow, Line, Image, Text, Font";
    expectOwnPictures(tools);
    LumWork->Modified = false;
    LumWork->close();
}

TEST_F(ButtonFacesTest, PrintPreviewAllPartToggleShowsAPictureForEachState)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    QImage one, all;
    bool seen = false;
    frame->ExecModal = [&](QDialog& dialog) {
        auto* form = qobject_cast<TTPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        QTimer::singleShot(0, form, [&, form] {
            seen = true;
            QToolButton* toggle = form->Allparts;
            expectOwnPictures({ toggle });
            const QIcon icon = toggle->icon();
            one = icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
            all = icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).toImage();
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FPrintingItem")));
    ASSERT_TRUE(seen) << "File > Printing opened no print dialog";
    EXPECT_NE(one, all) << "the same picture for all pages and one page";
}

} // namespace
