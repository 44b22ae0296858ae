// Objects copied, cut and pasted between designs as a user does it in the
// vector tool: Ctrl+C and Ctrl+V with a click to place, Ctrl+X, Esc on a
// floating paste, the popup's items, and the Move button, each checked on the
// designs' objects and the view.
#include "FrameInput.h"
#include "VectorCanvasInput.h"

#include "files/DesignDocument.h"
#include "tools/MainMenu.h"
#include "vector/LogFont.h"
#include "vector/VecClipboard.h"
#include "vector/WordList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

namespace {

using namespace lumora::test;

class VectorClipboardEndToEnd : public VectorCanvasTest {
protected:
    // A new design with a rectangle and an ellipse drawn in it, both
    // selected in object editing.
    void designWithTwoObjects()
    {
        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(2);
        if (!VectorForm || !VectorForm->isVisible())
            press(MainMenuForm->Button(TToolTag::sbVector));
        ASSERT_NE(VectorForm, nullptr);
        press(VectorForm->sbRect);
        drag({ 20, 20 }, { 60, 50 });
        press(VectorForm->sbEllipse);
        drag({ 70, 30 }, { 90, 60 });
        ASSERT_EQ(objects().size(), 2u);
        press(VectorForm->sbObjectEdit);
        drag({ 10, 10 }, { 100, 70 });
        ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));
    }
    // A new design with the text "Ab" typed at (30, 40), the text tool left.
    void designWithText()
    {
        startFrame();
        newSmallDesign(24);
        pickColour(2);
        press(MainMenuForm->Button(TToolTag::sbVector));
        press(VectorForm->ToolButtons.at(7));
        click({ 30, 40 });
        QTest::keyClicks(canvas(), QStringLiteral("Ab"));
        key(Qt::Key_Escape);
        ASSERT_EQ(objects().size(), 1u);
    }
    static QColor shown(const QPoint& p) { return canvas()->grab().toImage().pixelColor(at(p)); }
    static bool clipboardHoldsObjects()
    {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(VectorClipboardMime());
    }
};

TEST_F(VectorClipboardEndToEnd, CopyPasteBetweenDesignsCutAndEscape)
{
    startFrame();
    designWithTwoObjects();
    TMainImageForm* first = MainImageForm;
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier text"));
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(clipboardHoldsObjects());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("earlier text")) << "the objects join the text";
    EXPECT_EQ(objects().size(), 2u);

    // A second design: Ctrl+V floats the objects with the pointer, a click
    // puts them down centred there.
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, first);
    ASSERT_TRUE(objects().empty());
    // A new design closes the tool; the user opens it again.
    press(MainMenuForm->Button(TToolTag::sbVector));
    const QColor paper = shown({ 115, 100 });
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_TRUE(MainImageForm->VectorState.FloatingActive);
    click({ 150, 120 });
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    ASSERT_EQ(objects().size(), 2u);
    // Both objects with their 2 px pens grown by twice the pen make a frame
    // of 78 x 48; the rectangle's corner lies 4 px inside it.
    EXPECT_EQ(objects()[0]->Points.front(), QPointF(150 - 39 + 4, 120 - 24 + 4));
    EXPECT_EQ(objects()[0]->Points.front() + QPointF(40, 30), objects()[0]->Points[6]);
    EXPECT_EQ(objects()[1]->Kind, VecBezier);
    EXPECT_NE(shown({ 115, 100 }), paper);

    // One Ctrl+Z takes the whole paste back.
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(objects().empty());

    // Esc discards a floating paste and leaves nothing to redo.
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    key(Qt::Key_Escape);
    EXPECT_TRUE(objects().empty());
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_FALSE(VectorForm->btRedo->isEnabled());

    // Ctrl+X takes placed objects away; the popup's Paste brings them back.
    key(Qt::Key_V, Qt::ControlModifier);
    click({ 150, 120 });
    drag({ 100, 80 }, { 200, 170 });
    ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(objects().empty());
    popupItem({ 120, 100 }, VectorForm->VectorPopupMenu->PopupPaste);
    ASSERT_EQ(objects().size(), 2u);
    click({ 60, 45 });
    EXPECT_EQ(objects()[0]->Points.front(), QPointF(60 - 39 + 4, 45 - 24 + 4));
    EXPECT_EQ(first->VectorObjects().size(), 2u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Ctrl+V floats the copy where the user looks before the pointer moves:
// centred on the pointer over the canvas, else in the canvas's shown part,
// never left at the design's top-left corner under the tool window.
TEST_F(VectorClipboardEndToEnd, PasteFloatsAtThePointerOrInView)
{
    startFrame();
    designWithTwoObjects();
    key(Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(clipboardHoldsObjects());
    QTest::mouseMove(canvas(), at({ 150, 120 }));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 4u);
    ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
    // The frame of 78 x 48 centred on the pointer; the rectangle's corner
    // lies 4 px inside it.
    EXPECT_EQ(objects()[2]->Points.front(), QPointF(150 - 39 + 4, 120 - 24 + 4));
    key(Qt::Key_Escape);
    ASSERT_EQ(objects().size(), 2u);

    // The pointer over the tool window: the copy shows inside the canvas,
    // away from the originals at the corner.
    QTest::mouseMove(VectorForm, QPoint(4, 4));
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 4u);
    const QPointF corner = objects()[2]->Points.front();
    EXPECT_GT(corner.x(), 60) << "not on the originals at the top-left";
    const TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    EXPECT_LE(corner.x() + 40, image.Width);
    EXPECT_LE(corner.y() + 30, image.Height);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorClipboardEndToEnd, MoveFloatsTheSelectionAndEscPutsItBack)
{
    startFrame();
    designWithTwoObjects();
    press(VectorForm->ToolButtons.at(MoveCopyTag));
    drag({ 10, 10 }, { 100, 70 });
    ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));
    ASSERT_TRUE(VectorForm->btCut->isEnabled());
    press(VectorForm->btCut);
    EXPECT_TRUE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects().size(), 2u);
    key(Qt::Key_Escape);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(objects()[0]->Points.front(), QPointF(20, 20));
    EXPECT_FALSE(VectorForm->btRedo->isEnabled());

    press(VectorForm->btCut);
    click({ 150, 100 });
    ASSERT_EQ(objects().size(), 2u);
    // The selection's points span 20..90 by 20..60: centred on the click.
    EXPECT_EQ(objects()[0]->Points.front(), QPointF(150 - 35, 100 - 20));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(objects()[0]->Points.front(), QPointF(20, 20));

    // Ctrl+X while the selection floats: it goes onto the clipboard and out
    // of the drawing, and one Ctrl+Z brings it back where it was.
    QGuiApplication::clipboard()->clear();
    press(VectorForm->btCut);
    ASSERT_TRUE(MainImageForm->VectorState.FloatingActive);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(clipboardHoldsObjects());
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_TRUE(objects().empty());
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(objects()[0]->Points.front(), QPointF(20, 20));
}

// A text whose face is not installed, copied and pasted from the popup: the
// paste asks as opening a design does, and Yes gives only the pasted glyphs
// the substitute face.
TEST_F(VectorClipboardEndToEnd, PastedTextWithAFaceNotInstalledIsAskedAbout)
{
    designWithText();
    ASSERT_FALSE(HasFatalFailure());
    TVecData& text = *objects()[0];
    // As a design made where the face was installed brings it.
    for (int i = 0; i < text.Words->CharCount(); ++i)
        SetFaceName(text.Words->GetChar(i)->GlyphFont, QStringLiteral("Lumora No Such Face"));
    press(VectorForm->sbObjectEdit);
    const QPoint middle((text.Bounds.left + text.Bounds.right) / 2, (text.Bounds.top + text.Bounds.bottom) / 2);
    click(middle);
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    popupItem(middle, VectorForm->VectorPopupMenu->PopupCopy);
    ASSERT_TRUE(clipboardHoldsObjects());

    QStringList asked;
    struct Answering {
        TMessageDialogHandler previous;
        ~Answering() { SetMessageDialogHandler(previous); }
    } answering { SetMessageDialogHandler([&](const TMessageRequest& request) {
        asked << request.Caption;
        return int(mrYes);
    }) };
    popupItem({ 150, 120 }, VectorForm->VectorPopupMenu->PopupPaste);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(asked, QStringList { QStringLiteral("Information") });
    const TVecData& pasted = *objects()[1];
    ASSERT_EQ(pasted.Kind, VecPathText);
    EXPECT_TRUE(pasted.Words->GetChar(0)->UseDefaultFace);
    EXPECT_FALSE(text.Words->GetChar(0)->UseDefaultFace) << "the text already there is left alone";
    EXPECT_TRUE(MainImageForm->DesignRecord().VectorStore.FontsSubstituted);
}

// A text cannot be pasted into a mirror edit: the paste says so and leaves
// nothing floating behind.
TEST_F(VectorClipboardEndToEnd, APasteRefusedInAMirrorEditLeavesNothingFloating)
{
    designWithText();
    ASSERT_FALSE(HasFatalFailure());
    const TileRect box = objects()[0]->Bounds;
    const QPoint middle((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    press(VectorForm->sbObjectEdit);
    click(middle);
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    popupItem(middle, VectorForm->VectorPopupMenu->PopupCopy);
    ASSERT_TRUE(clipboardHoldsObjects());

    press(VectorForm->sbRect);
    drag({ 100, 20 }, { 160, 80 });
    ASSERT_EQ(objects().size(), 2u);
    press(VectorForm->sbObjectEdit);
    click({ 100, 50 });
    ASSERT_EQ(selected(), (std::vector<int> { 1 }));
    QTest::mouseClick(MainImageForm->sbVertical, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_TRUE(VectorForm->MirrorEditing());
    const size_t held = objects().size();

    Messages.clear();
    popupItem({ 130, 120 }, VectorForm->VectorPopupMenu->PopupPaste);
    EXPECT_EQ(Messages, QStringList { VectorForm->EngineStrings.GetString(6) }) << "the refusal is said";
    EXPECT_EQ(objects().size(), held);
    EXPECT_FALSE(MainImageForm->VectorState.FloatingActive);
    EXPECT_EQ(VectorForm->FloatingCopyMode, 0);
}

} // namespace
