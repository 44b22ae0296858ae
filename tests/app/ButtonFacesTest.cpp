// Every button of the tool palette, every view button of the document window,
// every tool button of the vector tool window, the Draw tool's function
// and line-type buttons, the colour list buttons of Spread Fill, Fill, Stipple,
// Color Separate, the Image Vectorizer and the selection window, the Move/Copy
// bend kinds, the palette window's buttons, the
// After Processing file list's buttons, the order-sheet editor's
// tool bar, the print preview's all / part toggle, the item and motif
// libraries' buttons and the grouping workspace's function, list and lasso
// buttons show a picture of its own, no letters, and its caption as tool
// tip; the After Processing table's function buttons show theirs with the
// caption under it.
#include "FreshAccount.h"
#include "FrameInput.h"

#include "draw/Draw_F.h"
#include "effects/Stipple_F.h"
#include "fill/Fill_F.h"
#include "foundation/Configuration.h"
#include "foundation/DrawnGlyph.h"
#include "grouping/NewGrouping_F.h"
#include "palette/APMenu_F.h"
#include "palette/APTable_F.h"
#include "palette/PaletteForm.h"
#include "palette/ColorChange_F.h"
#include "palette/Separate_F.h"
#include "pens/PenManager.h"
#include "print/LumWork_F.h"
#include "print/TPrint_F.h"
#include "selection/MoveCopyForm.h"
#include "selection/WindowForm.h"
#include "spread/SpreadFill.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectorizer/ImageVectorizerForm.h"
#include "vectortool/VectorForm.h"
#include "viewer/LibraryForm.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "viewer/MotiveLibForm.h"
#include "weave/Jacquard.h"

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
    // The digits are drawn on a second image of the face's own size, so the same x and y name the
    // same spot in both. ARGB32 on both sides lets the loop below read alpha in the same way.
    const QImage face = icon.pixmap(QSize(20, 20)).toImage().convertToFormat(QImage::Format_ARGB32);
    QImage written(face.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled, so without this stray memory could
    // count as digit ink.
    written.fill(Qt::transparent);
    QPainter p(&written);
    QFont font = p.font();
    font.setPixelSize(8);
    p.setFont(font);
    p.setPen(Qt::black);
    // The 16 by 16 box starts at 2, 2 and so sits centred in a 20 by 20 face.
    p.drawText(QRect(2, 2, 16, 16), Qt::AlignCenter, QString::number(number));
    p.end();
    // The face draws the digits, and little else inside the tile's frame.
    int ink = 0, covered = 0, besides = 0;
    for (int y = 0; y < written.height(); ++y)
        for (int x = 0; x < written.width(); ++x) {
            // Pixels with alpha of 128 or less, such as the faint edges of smoothed strokes, count
            // as empty in both images.
            const bool digit = qAlpha(written.pixel(x, y)) > 128, drawn = qAlpha(face.pixel(x, y)) > 128;
            ink += digit;
            covered += digit && drawn;
            // Extra ink is counted only for x and y from 4 to 15, which leaves the tile's frame
            // out of the sum.
            besides += !digit && drawn && x > 3 && x < 16 && y > 3 && y < 16;
        }
    // With 20 pixels of digit ink, the face must cover at least 18 of them and may have at most 10
    // others inside the frame. The test for ink above 0 stops a face with an empty middle from
    // passing as a number when no digit got drawn.
    return ink > 0 && covered * 10 >= ink * 9 && besides * 2 <= ink;
}

// Each button's picture is drawn, differs from the others' and comes with a
// tool tip.
// A tool bar's button keeps its action's text, drawn only while there is
// no icon or the style asks for it.
// With captionsUnder the caption stays, written under the picture.
void expectOwnPictures(const std::vector<QToolButton*>& buttons, bool captionsUnder = false)
{
    // Entry i belongs to buttons[i]: a pass of the loop either adds one face or leaves the
    // function. The message about equal pictures relies on this to name the right button.
    std::vector<QImage> faces;
    for (QToolButton* button : buttons) {
        // The object name goes into the message of a failure below, which would otherwise not say
        // which button of the list it concerns.
        SCOPED_TRACE(button->objectName().toStdString());
        if (captionsUnder) {
            EXPECT_FALSE(button->text().isEmpty());
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        } else {
            EXPECT_TRUE(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
                << "shows the letters " << button->text().toStdString();
        }
        // A tool tip made of blanks alone counts as missing.
        EXPECT_FALSE(button->toolTip().trimmed().isEmpty());
        // This leaves the helper, not the calling test: the rest of the list goes unchecked, while
        // the test carries on after the call with the failure recorded.
        ASSERT_FALSE(button->icon().isNull()) << "no picture";
        // One size and one pixel format for all faces make the comparison below a matter of
        // content alone, as images that differ in format or size count as different.
        const QImage face = button->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        int drawn = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                drawn += qAlpha(face.pixel(x, y)) > 128;
        // A full 16 by 16 face has 256 pixels, so 12 well covered ones are a low bar that still
        // rejects an empty or nearly empty icon.
        EXPECT_GE(drawn, 12) << "a picture, not a blank face";
        // Each face is compared with the earlier ones only, which covers every pair once: the
        // third button is held against the first and the second. Pictures from separate calls are
        // never compared, so callers decide by their grouping which buttons must differ.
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
        // A QLabel holds either text or a pixmap, so a label still showing letters gives a null
        // pixmap here and ends the check.
        const QPixmap picture = label->pixmap();
        ASSERT_FALSE(picture.isNull()) << "no picture";
        // Labels may carry pictures of different sizes. Scaling them to 16 by 16, without keeping
        // the aspect ratio, gives the threshold of 12 pixels the same meaning for each and keeps a
        // mere difference in size from passing as a different picture.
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
    // The clicks and visibility checks that follow need a window that is really on screen, so the
    // test stops here if it does not appear in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainImageForm, nullptr);
    ASSERT_NE(MainMenuForm, nullptr);

    std::vector<QToolButton*> palette;
    // The loop takes the tags to run without gaps from 0 to ToolButtonCount - 1 and each to have a
    // button, since expectOwnPictures uses the pointers without a null check. A tag added within
    // that range is covered with no change here.
    for (int tag = 0; tag < ToolButtonCount; ++tag)
        palette.push_back(MainMenuForm->Button(TToolTag(tag)));
    expectOwnPictures(palette);

    const TMainImageForm& canvas = *MainImageForm;
    // This is a call of its own, so a view button may look like a palette button but not like
    // another view button.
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
    // A disabled button swallows the click, so this check tells a tool that was not available
    // apart from a window that failed to open.
    ASSERT_TRUE(open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);
    // Events still queued after the click are handled here, before the window's pointer and
    // visibility are looked at.
    QCoreApplication::processEvents();
    ASSERT_NE(VectorForm, nullptr);
    ASSERT_TRUE(VectorForm->isVisible());

    std::vector<QToolButton*> tools;
    for (const auto& [tag, button] : VectorForm->ToolButtons) {
        EXPECT_TRUE(button->isVisible()) << tag;
        tools.push_back(button);
    }
    // The loop above passes on an empty map, so a minimum count is needed to show that there were
    // buttons to check.
    ASSERT_GE(tools.size(), 20u);
    expectOwnPictures(tools);
    // Comparing the pictures with one another would not catch this case: a face reading 1 and a
    // face reading 2 differ, and both have ink. Each button is therefore also held against its own
    // tag written as a number.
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
    // The line type button goes into the same call as the five function buttons, so its picture
    // must differ from theirs too.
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
    // Fill, Stipple and Color Separate get one call each, because their lists have buttons of the
    // same kind that may share a picture. Only within one window must the pictures differ.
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
    // The click goes near the left edge at half height, where the round indicator is. A radio
    // button reacts only on its indicator and label, so the default click in the middle of a wide
    // widget could miss both.
    QTest::mouseClick(form.SurfaceRadioBtn, Qt::LeftButton, {}, QPoint(4, form.SurfaceRadioBtn->height() / 2));
    // The panel being visible shows that the radio button took the click, before the buttons on it
    // are judged.
    ASSERT_TRUE(form.PanelProtect->isVisible());
    expectOwnPictures({ form.SpeedButtonProtectNew, form.SpeedButtonProtectAll, form.SpeedButtonOne,
        form.SpeedButtonDelete, form.SpeedButtonProtectBefore });
}

// The selection window's colour list buttons and the Move/Copy bend kinds:
// a picture, no letters, and the button's hint as tool tip.
TEST_F(ButtonFacesTest, SelectionColourListAndBendKindButtonsShowPicturesWithTheirHints)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainMenuForm, nullptr);
    struct Face {
        QToolButton* button;
        QString hint;
    };
    auto expectFaces = [](const std::vector<Face>& faces) {
        std::vector<QToolButton*> buttons;
        for (const Face& f : faces) {
            SCOPED_TRACE(f.button->objectName().toStdString());
            // Without this, a missing string and a missing tool tip would both be empty and
            // compare as equal.
            EXPECT_FALSE(f.hint.isEmpty());
            EXPECT_EQ(f.button->toolTip(), f.hint);
            // This is stricter than expectOwnPictures, which also accepts another style as long as
            // the button has no text.
            EXPECT_EQ(f.button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            buttons.push_back(f.button);
        }
        expectOwnPictures(buttons);
    };

    QToolButton* sbWindow = MainMenuForm->Button(TToolTag::sbWindow);
    QTest::mouseClick(sbWindow, Qt::LeftButton);
    ASSERT_NE(WindowForm, nullptr);
    const TWindowForm& selection = *WindowForm;
    // The expected hints are read from the string table by number, so a reworded table entry needs
    // no change here, whereas renumbered entries do.
    expectFaces({ { selection.sbSurfaceMultiNew, CommonStrings.GetString(11) },
        { selection.sbSurfaceMultiAll, CommonStrings.GetString(12) },
        { selection.sbSurfaceMultiOne, CommonStrings.GetString(14) },
        { selection.sbSurfaceMultiDelete, CommonStrings.GetString(16) },
        { selection.sbSurfaceMultiBefore, CommonStrings.GetString(57) } });
    // The second click on the same palette button closes the window, and the check below expects
    // the global pointer to be null again. The reference selection must not be used from here on.
    QTest::mouseClick(sbWindow, Qt::LeftButton);
    ASSERT_EQ(WindowForm, nullptr);

    activateFrame(*frame);
    // The key goes straight to the canvas widget, and the Move/Copy button's state is checked only
    // after the queued events have run.
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QToolButton* sbMoveCopy = MainMenuForm->Button(TToolTag::sbMoveCopy);
    ASSERT_TRUE(sbMoveCopy->isEnabled());
    QTest::mouseClick(sbMoveCopy, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(MoveCopyForm, nullptr);
    expectFaces({ { MoveCopyForm->rzmtbtBendFan, QStringLiteral("Fan Shaped") },
        { MoveCopyForm->rzmtbtBendTube, QStringLiteral("Tube Shaped") } });
}

// The buttons that open a file manager show the one folder picture the
// program shares.
TEST_F(ButtonFacesTest, FileButtonsShowTheSharedFolderPicture)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainMenuForm, nullptr);
    // The reference is rendered at the same 16 by 16 size and through the same steps as the faces,
    // so equality here means equal pixel for pixel.
    const QImage folder = DrawnGlyph(GlyphFolder).pixmap(QSize(16, 16)).toImage();
    auto face = [](const QToolButton* b) { return b->icon().pixmap(QSize(16, 16)).toImage(); };
    EXPECT_EQ(face(MainMenuForm->Button(TToolTag::sbFile)), folder) << "the tool palette's File button";

    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbJacquard), Qt::LeftButton);
    QCoreApplication::processEvents();
    TToolForm* tool = ToolFormOf(tiJacquard);
    // A missing tool and a form of another class both end up as a null pointer, so the one check
    // below covers the two cases.
    auto* jacquard = tool ? qobject_cast<TJacquardForm*>(tool->Form()) : nullptr;
    ASSERT_NE(jacquard, nullptr);
    EXPECT_EQ(face(jacquard->sbFile), folder) << "the Jacquard window's File button";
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

    // The protect list is looked at only after this click, and its visible first button confirms
    // that the click had its effect. The library buttons further down follow the same order.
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
    // The two colour lists are checked apart, so New, All and the like may look the same in both,
    // while the Next and Prev buttons must differ from the HLS list's own.
    expectOwnPictures({ change.sbHLSNew, change.sbHLSAll, change.sbHLSOne, change.sbHLSDelete, change.sbHLSBefore,
        change.sbHLSCMYNext, change.sbHLSCMYPrev });

    ASSERT_NE(PenManagerForm, nullptr);
    QTest::mouseClick(PenManagerForm->sbAirBrush, Qt::LeftButton);
    ASSERT_TRUE(PenManagerForm->AirBrushPanel->isVisible());
    std::vector<QLabel*> modes;
    for (const char* name : { "imgSingle", "imgMulti", "imgPattern" }) {
        // The labels are searched by object name below the air brush panel, so renaming one breaks
        // the test at run time, not at compile time. The null check must come before the label is
        // used.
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
            // Buttons that a tool bar makes for its actions have no object name. Borrowing the
            // action's name lets the failure messages of expectOwnPictures tell them apart.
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
    // The frame hands its modal dialogs to this function, which decides how they run. It writes to
    // locals of this test by reference, so it may be called only while the test body is running.
    frame->ExecModal = [&](QDialog& dialog) {
        auto* form = qobject_cast<TTPrintForm*>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        // exec() blocks until the dialog closes, so the checks are queued first and run once the
        // dialog's own event loop starts.
        QTimer::singleShot(0, form, [&, form] {
            seen = true;
            QToolButton* toggle = form->Allparts;
            expectOwnPictures({ toggle });
            const QIcon icon = toggle->icon();
            // Both states are taken from the icon itself, so the toggle need not be clicked. When
            // an icon has no picture for one state, QIcon falls back on the other's, which makes
            // the two images equal and fails the comparison at the end.
            one = icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
            all = icon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On).toImage();
            // Cancel ends exec() and lets the menu click return. It is reached even when a check
            // fails, because an assertion in expectOwnPictures leaves only that helper.
            QTest::mouseClick(form->CancelBtn, Qt::LeftButton);
        });
        return dialog.exec();
    };
    ASSERT_TRUE(clickMenuItem(*frame, frameMenu(*frame, "FileItem"), frameItem(*frame, "FPrintingItem")));
    ASSERT_TRUE(seen) << "File > Printing opened no print dialog";
    EXPECT_NE(one, all) << "the same picture for all pages and one page";
}

TEST_F(ButtonFacesTest, ItemAndMotifLibraryButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 24);
    ASSERT_TRUE(clickMenuItem(*frame, frame->ViewItem, frame->VLibraryItem));
    ASSERT_NE(LibraryForm, nullptr);
    ASSERT_TRUE(LibraryForm->isVisible());
    const TLibraryForm& library = *LibraryForm;
    expectOwnPictures({ library.rztbRead, library.rztbSave, library.rztbMerge, library.rztbDelete,
        library.rztbRename, library.rztbNewFolder, library.rztbViewOption, library.rztbSearch,
        library.rztbProportion, library.sbSameSize });

    ASSERT_TRUE(openMenu(*frame, frame->ViewItem));
    ASSERT_TRUE(clickItem(frame->ViewItem, frame->Motive1->menuAction()));
    // A submenu may open with a delay, so the test waits up to 2000 ms for it before clicking an
    // entry inside.
    ASSERT_TRUE(QTest::qWaitFor([frame] { return frame->Motive1->isVisible(); }, 2000));
    ASSERT_TRUE(clickItem(frame->Motive1, frame->MotiveLoad));
    closeMenus();
    QCoreApplication::processEvents();
    ASSERT_NE(MotiveLibForm, nullptr);
    ASSERT_TRUE(MotiveLibForm->isVisible());
    expectOwnPictures({ MotiveLibForm->sbLoad, MotiveLibForm->sbNew, MotiveLibForm->sbGetMotive });
}

TEST_F(ButtonFacesTest, AfterProcessingTableButtonsShowPicturesWithTheirCaptionsUnder)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 8);
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAfter), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(APMenuForm, nullptr);
    QTest::mouseClick(APMenuForm->sbFile, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(APTableForm, nullptr);
    ASSERT_TRUE(APTableForm->isVisible());
    ASSERT_TRUE(APTableForm->RzToolbar1->isVisible()) << "an 8-bit design has the function buttons";
    const TAPTableForm& table = *APTableForm;
    // The last argument turns the caption rule round: each button must have text, in the style
    // that puts it under the icon.
    expectOwnPictures(
        { table.rztbSaveAs, table.rztbSave, table.rztbDelete, table.rztbRename, table.rztbExit }, true);
}

TEST_F(ButtonFacesTest, GroupingWorkspaceFunctionListAndLassoButtonsShowPictures)
{
    TMainForm* frame = StartFrame(QString());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    newDesign(*frame, 24);
    ASSERT_NE(MainMenuForm, nullptr);
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbGrouping), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(NewGroupingForm, nullptr);
    const TNewGroupingForm& workspace = *NewGroupingForm;
    expectOwnPictures({ workspace.blurButton, workspace.fileteringButton, workspace.colorChangeBtn,
        workspace.workAreaBitBtn, workspace.sbInitGrouping, workspace.sbInitHalftone, workspace.UndoBtn,
        workspace.RedoBtn });
    const auto named = [&workspace](const char* name) {
        auto* button = workspace.findChild<QToolButton*>(QLatin1String(name));
        // The lambda returns a value, so a fatal assertion cannot be used in it. A missing button
        // is recorded as a failure and handed back as null, which each caller has to deal with.
        EXPECT_NE(button, nullptr) << name;
        return button;
    };
    // The names must match the widgets' object names letter for letter, including spellings such
    // as irregularClearlBtn. Each row is one colour list with five buttons.
    const char* const lists[][5] = {
        { "filterColorAllBtn", "filterColorClearBtn", "filterColorInsertBtn", "filterColorBlockBtn",
            "filterColorLastBtn" },
        { "penAllBtn", "penClearBtn", "penInsertBtn", "penBlockBtn", "penLastBtn" },
        { "irregularAllBtn", "irregularClearlBtn", "irregularInsertBtn", "irregularBlockBtn",
            "irregularLastBtn" },
    };
    for (const auto& list : lists) {
        std::vector<QToolButton*> buttons;
        for (const char* name : list)
            buttons.push_back(named(name));
        // A null entry would be dereferenced in expectOwnPictures, so the test stops here if a
        // button of the list was not found.
        ASSERT_EQ(std::count(buttons.begin(), buttons.end(), nullptr), 0);
        expectOwnPictures(buttons);
    }
    // Each button is checked alone, so these four may share pictures with one another. A missing
    // one is skipped after named has recorded the failure.
    for (const char* name : { "groupingLastBtn", "gbClearlBtn", "nooseBtn", "nooseBtn1" })
        if (QToolButton* button = named(name))
            expectOwnPictures({ button });
    // The tool is closed only after the last use of workspace, which refers to its window.
    MainMenuForm->CloseActiveTool(true);
}

} // namespace
