// Commands of the vector tool reached as the window system delivers input:
// a right click on a selected object opens the tool's own menu, whose Group
// and Lock act; a text typed along a path after the tool window's Path Text
// button lands on the path (keys go to the text, not to tool shortcuts) and
// Ctrl+Z takes the typing back; a path text left empty gives the path back.
#include "VectorCanvasInput.h"

#include "vector/RichTextLayout.h"
#include "vector/WordList.h"

#include <QWindow>

namespace {

using namespace lumora::test;

class VectorCommandsInReach : public VectorCanvasTest {
protected:
    // Keys typed as a user types them: to the focus widget of the active
    // window.
    static void typeAsUser(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = QApplication::activeWindow();
            ASSERT_NE(target, nullptr);
            QTest::keyClick(target, c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    static void keyAsUser(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, modifiers);
        QCoreApplication::processEvents();
    }
    // A click on a button of a tool window, which the window manager
    // activates with the click: the tool window holds the keyboard after
    // it, whatever the click's command asked for.
    static void pressInToolWindow(QAbstractButton* button)
    {
        QWidget* window = button->window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        press(button);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QCoreApplication::processEvents();
    }
    // A curve from (30, 120) to (200, 120) drawn and then selected with the
    // tool; `width` gets its line width.
    void drawAndSelectPath(TVectorForm& form, double& width)
    {
        press(form.sbCurve);
        click({ 30, 120 });
        click({ 200, 120 });
        key(Qt::Key_Return);
        ASSERT_EQ(objects().size(), 1u);
        width = objects()[0]->LineWidth;
        press(form.sbObjectEdit);
        click({ 100, 120 });
        ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    }
    static QString glyphsOf(const TVecData& text)
    {
        QString out;
        for (int i = 0; i < text.Words->CharCount(); ++i)
            out += GlyphText(*text.Words->GetChar(i));
        return out;
    }
};

TEST_F(VectorCommandsInReach, ARightClickOnASelectionOpensTheVectorMenuAndItsItemsAct)
{
    TVectorForm& form = openVectorTool();
    press(form.sbRect);
    drag({ 20, 20 }, { 60, 60 });
    drag({ 100, 20 }, { 140, 60 });
    ASSERT_EQ(objects().size(), 2u);
    press(form.sbObjectEdit);
    drag({ 10, 10 }, { 150, 70 });
    ASSERT_EQ(selected(), (std::vector<int> { 0, 1 }));

    TVectorPopupMenu& menu = *form.VectorPopupMenu;
    clickThroughWindow(Qt::RightButton, { 40, 20 });
    ASSERT_EQ(QApplication::activePopupWidget(), &menu) << "the vector tool's menu, not the palette's";
    clickItem(menu, menu.PopupGroup);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_NE(objects()[0]->GroupCode, 0);
    EXPECT_EQ(objects()[0]->GroupCode, objects()[1]->GroupCode);

    clickThroughWindow(Qt::RightButton, { 40, 20 });
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    clickItem(menu, menu.PopupLock);
    EXPECT_EQ(objects()[0]->Locked, 1);
    EXPECT_EQ(objects()[1]->Locked, 1);

    // Nothing selected: the menu offers Unlock, which frees both.
    click({ 200, 150 });
    clickThroughWindow(Qt::RightButton, { 200, 150 });
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);
    ASSERT_TRUE(menu.PopupLock->isEnabled());
    clickItem(menu, menu.PopupLock);
    EXPECT_EQ(objects()[0]->Locked, 0);
    EXPECT_EQ(objects()[1]->Locked, 0);

    // With the tool closed the canvas shows the palette's menu again.
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_EQ(VectorForm, nullptr);
    clickThroughWindow(Qt::RightButton, { 200, 150 });
    EXPECT_EQ(QApplication::activePopupWidget(), MainMenuForm->PopupMenu1);
    closeMenus();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorCommandsInReach, TextTypedAlongAPathGoesToThePathAndCtrlZTakesItBack)
{
    TVectorForm& form = openVectorTool();
    double width = 0;
    drawAndSelectPath(form, width);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GT(width, 0);

    pressInToolWindow(form.sbCurveTextEdit);
    ASSERT_TRUE(MainImageForm->IsTextEditActive());
    typeAsUser(QStringLiteral("waves of silk"));
    EXPECT_EQ(MainMenuForm->ActiveToolId, tiVector) << "no letter ran a tool shortcut";
    ASSERT_NE(VectorForm, nullptr);
    const TVecData* text = nullptr;
    for (const auto& o : objects())
        if (o->Kind == VecPathText)
            text = o.get();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->Words->Path, nullptr);
    EXPECT_EQ(glyphsOf(*text), QStringLiteral("waves of silk"));
    for (int i = 0; i < text->Words->CharCount(); ++i)
        EXPECT_NEAR(text->Words->GetChar(i)->PathY, 120, 1) << i;

    keyAsUser(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 1u) << "the typing and the text went back in one step";
    EXPECT_EQ(objects()[0]->Kind, VecBezier);
    EXPECT_EQ(objects()[0]->LineWidth, width) << "the path is drawn again";
    keyAsUser(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(objects().size(), 2u);
    EXPECT_EQ(glyphsOf(*objects()[1]), QStringLiteral("waves of silk"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorCommandsInReach, APathTextLeftEmptyGivesThePathBackAsItWas)
{
    TVectorForm& form = openVectorTool();
    double width = 0;
    drawAndSelectPath(form, width);
    ASSERT_FALSE(HasFatalFailure());

    pressInToolWindow(form.sbCurveTextEdit);
    ASSERT_TRUE(MainImageForm->IsTextEditActive());
    keyAsUser(Qt::Key_Escape);
    EXPECT_FALSE(MainImageForm->IsTextEditActive());
    ASSERT_EQ(objects().size(), 1u);
    EXPECT_EQ(objects()[0]->Kind, VecBezier);
    EXPECT_EQ(objects()[0]->PathOwner, nullptr);
    EXPECT_EQ(objects()[0]->LineWidth, width) << "the path is drawn as before";
    // Nothing of the empty text is left to undo: the next step back takes
    // the path itself.
    keyAsUser(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(objects().empty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
