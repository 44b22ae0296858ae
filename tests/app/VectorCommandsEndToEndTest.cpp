// The vector tool's commands by name as a user reaches them: keys given to
// commands of category "Vector" in the shortcut editor, then pressed on the
// canvas; the hints that show the keys; "QualitySpeed" switching the
// canvas's vector drawing and keeping it in "status.ini".
#include "FrameInput.h"
#include "HotKeyEditorInput.h"
#include "VectorCanvasInput.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ShortcutKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace {

using namespace lumora::test;

// Drives the vector tool through its named commands, mostly by real key presses and mouse clicks.
// The fixture's helper assigns keys in the shortcut editor, and the tests then press those keys on
// the canvas and compare the active tool, the selection, the button hints, the menu items and the
// stored drawing mode. Other tests call SelectToolByName directly, replace the text panel's
// callbacks with recording fakes, or check a combo box in a window of their own. Keys have to be
// assigned before a test presses them, and events have to be processed before deferred work can be
// checked.
class VectorCommandsEndToEnd : public VectorCanvasTest {
protected:
    // Keys for commands of the editor's "Vector" page, by caption.
    void giveVectorKeys(const std::vector<std::pair<QString, QKeyCombination>>& keys)
    {
        // The ASSERT inside the lambda leaves only the lambda, and one inside this helper leaves
        // only the helper. The calling test would carry on after either, so callers follow up with
        // ASSERT_FALSE(HasFailure()).
        const bool ran = runHotKeyEditor(*MainForm, QStringLiteral("VectorKeys"), [&](THotKeyForm& form) {
            clickEditorTab(form.rztabctrlMenu, 1);
            // The page is picked by position, as the last tab. The check below stops the run
            // before any key is given if another category sits there.
            clickEditorTab(form.rztabctrlMainMenu, form.rztabctrlMainMenu->count() - 1);
            ASSERT_EQ(form.CurrentCategory, "Vector");
            // A caption that matches no row is passed over silently. The tests notice it later,
            // when the action has no shortcut or the key does nothing.
            for (const auto& [caption, combination] : keys)
                for (int row = 0; row < int(form.RowActions.size()); ++row)
                    if (form.RowActions[size_t(row)]->Caption == caption)
                        giveEditorKey(form, row, combination.key(), combination.keyboardModifiers());
            QTest::mouseClick(form.spdbtnSaveHotKey, Qt::LeftButton);
        });
        answerDialogs(*MainForm);
        ASSERT_TRUE(ran);
    }
    static int storedVectorMode()
    {
        // A new TIniFile is opened for each call, so no reader is shared between checks. A missing
        // entry gives -1, which cannot pass for a mode of 0 or 1.
        const platform::TIniFile status(UserDezudezFile(QStringLiteral("status.ini")));
        return status.ReadInteger(QStringLiteral("VectorForm"), QStringLiteral("VectorMode"), -1);
    }
};

TEST_F(VectorCommandsEndToEnd, KeysRunCommandsByNameAndShowInHints)
{
    // The vector tool is deliberately not opened here: the EditObject key pressed below has to
    // open it, which the null check on VectorForm confirms.
    startFrame();
    newSmallDesign(24);
    giveVectorKeys({ { QStringLiteral("Knife"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_K },
        { QStringLiteral("EditObject"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_E },
        { QStringLiteral("SelectAll"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_A },
        { QStringLiteral("QualitySpeed"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_Q } });
    ASSERT_FALSE(HasFailure());
    const TLumAction* knife = LumActionManager->FindAction(QStringLiteral("Vector"), QStringLiteral("Knife"), false);
    ASSERT_NE(knife, nullptr);
    ASSERT_NE(knife->ShortCut(), 0);

    activateFrame(*MainForm);

    // The key opens the vector tool in object editing.
    key(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_NE(VectorForm, nullptr);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiVector);
    EXPECT_EQ(VectorForm->VectorToolType, 31);

    // Two drawn objects, then the select-all key: both selected, object
    // editing on again.
    press(VectorForm->sbRect);
    drag({ 20, 20 }, { 60, 50 });
    drag({ 70, 30 }, { 90, 60 });
    key(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(VectorForm->VectorToolType, 31);
    EXPECT_EQ(selected(), (std::vector<int> { 0, 1 }));

    // The Knife's key chooses it; its button's hint shows the key.
    QToolButton* knifeButton = VectorForm->ToolButtons.at(55);
    key(Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(VectorForm->VectorToolType, 55);
    EXPECT_TRUE(knifeButton->isChecked());
    EXPECT_TRUE(knifeButton->toolTip().endsWith(u')')) << knifeButton->toolTip().toStdString();
    key(Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(VectorForm->VectorToolType, 31);

    // QualitySpeed twice: fast drawing, then back to smooth, the setting
    // kept each time.
    const int before = MainForm->VectorMode;
    key(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    // 1 - before flips a mode of 0 or 1. Starting from 1, the first press gives 0 and the second
    // gives 1 again, and the file has to agree after each press.
    EXPECT_EQ(MainForm->VectorMode, 1 - before);
    EXPECT_EQ(storedVectorMode(), 1 - before);
    key(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(MainForm->VectorMode, before);
    EXPECT_EQ(storedVectorMode(), before);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The shape items of the rectangle and ellipse buttons' menus show their
// keys, and keys given in the shortcut editor while the tool is open show
// at once in its hints and items.
TEST_F(VectorCommandsEndToEnd, ShapeItemsShowTheirKeysAndFollowTheEditor)
{
    TVectorForm& form = openVectorTool();
    ASSERT_FALSE(HasFailure());
    // The items of a button's menu, shown by a click on its arrow; a click
    // on the item named, or Esc.
    const auto shapeMenu = [](QToolButton* button, const QString& choose = QString()) {
        QStringList shown;
        // The menu runs its own event loop inside the mouse click below, so the click does not
        // return while the menu is open. The timer is therefore set first and fires within that
        // loop, where it can read the items.
        QTimer::singleShot(0, button, [&shown, choose] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QAction* chosen = nullptr;
            for (QAction* item : menu->actions()) {
                shown << item->text();
                if (item->objectName() == choose)
                    chosen = item;
            }
            // Both branches close the menu. If it stayed open, the mouse click that opened it
            // would not return and the test would hang.
            if (chosen)
                clickItem(*menu, chosen);
            else
                QTest::keyClick(menu, Qt::Key_Escape);
        });
        // The click has to land on the arrow part at the right edge, since the rest of the button
        // chooses the tool. With a 12 px arrow it falls 6 px from the edge; the minimum of 2 keeps
        // it inside the button when the style reports a very narrow arrow.
        const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
            QPoint(button->width() - std::max(2, arrow / 2), button->height() / 2));
        // Lets the timer run even if no menu opened, so it is not left pending with a reference to
        // the local list.
        QCoreApplication::processEvents();
        return shown;
    };
    // Builds the suffix expected at the end of hints and items, a space and the key in
    // parentheses, or an empty string when the action is absent or has no key.
    const auto keyOf = [](const char* caption) {
        const TLumAction* action = LumActionManager->FindAction(QStringLiteral("Vector"), QLatin1String(caption), false);
        return action && action->ShortCut() ? QStringLiteral(" (") + ShortcutToText(action->ShortCut()) + u')' : QString();
    };
    const QStringList before = shapeMenu(form.sbRect);
    ASSERT_EQ(before.size(), 2);
    EXPECT_FALSE(before[0].endsWith(u')'));

    giveVectorKeys({ { QStringLiteral("Square"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_S },
        { QStringLiteral("Rectangle"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_R },
        { QStringLiteral("Circle"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_C },
        { QStringLiteral("Ellipse"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_I },
        { QStringLiteral("Line"), Qt::ControlModifier | Qt::AltModifier | Qt::Key_L } });
    ASSERT_FALSE(HasFailure());
    // Compares addresses: the reference taken at the start is used to the end of the test, so the
    // editor must not have replaced the form.
    ASSERT_EQ(VectorForm, &form) << "the editor leaves the tool open";
    // Text ends with an empty string trivially, so a missing key would let the endsWith checks
    // below pass. This loop rules that out first.
    for (const char* caption : { "Square", "Rectangle", "Circle", "Ellipse", "Line" })
        ASSERT_FALSE(keyOf(caption).isEmpty()) << caption;
    EXPECT_TRUE(form.sbLine->toolTip().endsWith(keyOf("Line"))) << form.sbLine->toolTip().toStdString();

    // The captions stand in menu order. The item chosen is the second one, found by object name,
    // and type is the tool it should activate.
    const struct {
        QToolButton* button;
        const char* first;
        const char* second;
        const char* choose;
        int type;
    } menus[] = {
        { form.sbRect, "Rectangle", "Square", "mnitmSquare", vtSquare },
        { form.sbEllipse, "Ellipse", "Circle", "mnitmCircle", vtCircle },
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.second);
        const QStringList items = shapeMenu(m.button, QLatin1String(m.choose));
        ASSERT_EQ(items.size(), 2);
        EXPECT_TRUE(items[0].endsWith(keyOf(m.first))) << items[0].toStdString();
        EXPECT_TRUE(items[1].endsWith(keyOf(m.second))) << items[1].toStdString();
        // The item chosen: its tool, and the button's hint with its key.
        EXPECT_EQ(form.VectorToolType, m.type);
        // The hint takes over the whole item text, key included, not just the caption.
        EXPECT_EQ(m.button->toolTip(), items[1]);
    }
    // The Rectangle key: the button's hint goes back to the rectangle's.
    key(Qt::Key_R, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(form.VectorToolType, vtRectangle);
    EXPECT_TRUE(form.sbRect->toolTip().endsWith(keyOf("Rectangle"))) << form.sbRect->toolTip().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(VectorCommandsEndToEnd, CaptionsCompareExactlyAndAnActiveToolStays)
{
    startFrame();
    newSmallDesign(24);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    // A rectangle, selected, so that the point tools are on.
    press(form.sbRect);
    drag({ 70, 30 }, { 90, 60 });
    EXPECT_TRUE(form.SelectToolByName(QStringLiteral("SelectAll")));
    ASSERT_EQ(selected(), (std::vector<int> { 0 }));
    // A line under way survives "Line" while the line tool is active.
    press(form.sbLine);
    click({ 20, 20 });
    click({ 60, 20 });
    // Two clicks without Return leave the line unfinished, which shows as a nonzero DrawState.
    // Choosing the tool that is already active must report success without ending that drawing.
    ASSERT_NE(MainImageForm->VectorState.DrawState, 0);
    EXPECT_TRUE(form.SelectToolByName(QStringLiteral("Line")));
    EXPECT_NE(MainImageForm->VectorState.DrawState, 0);
    key(Qt::Key_Return);
    // The rows run in order and each starts from the tool the previous one left. The two misspelt
    // captions therefore expect vtLine, still active from above, and SelectAll has to come before
    // the point tools.
    const struct {
        const char* caption;
        bool known;
        int type;
    } cases[] = {
        { "line", false, vtLine },
        { "ELLIPSE", false, vtLine },
        { "Ellipse", true, vtEllipse },
        { "Ellipse", true, vtEllipse },
        { "Square", true, vtSquare },
        { "SelectAll", true, 31 },  // the point tools want a selection
        { "SelectDirect", true, 51 },
        { "Convert", true, 52 },
        { "AddPoint", true, 53 },
        { "DeletePoint", true, 54 },
        { "Curve", true, vtCurve },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(form.SelectToolByName(QLatin1String(c.caption)), c.known);
        EXPECT_EQ(form.VectorToolType, c.type);
    }
}

} // namespace

namespace {

using namespace lumora::test;

// The text panel's side is a fake: what the deferred changes call.
TEST_F(VectorCommandsEndToEnd, TextPanelChangesApplyAfterTheListClosed)
{
    startFrame();
    newSmallDesign(24);
    press(MainMenuForm->Button(TToolTag::sbVector));
    TVectorForm& form = *VectorForm;
    bool selection = false;
    QStringList calls;
    LOGFONTW panelFont;
    // This height is the 24 in the expected strings; the fakes record no other field of the font.
    panelFont.lfHeight = 24;
    TTextPanelTarget& panel = form.TextPanel;
    panel.HasTextSelection = [&] { return selection; };
    panel.PanelFont = [&] { return panelFont; };
    // Makes a fake that logs its name and the font height, as in "size 24". The name is captured
    // by value because the parameter is gone by the time the fake is called.
    const auto font = [&calls](const char* name) {
        return [&calls, name](const LOGFONTW& f) { calls << QStringLiteral("%1 %2").arg(name).arg(f.lfHeight); };
    };
    const auto percent = [&calls](const char* name) {
        return [&calls, name](int p) { calls << QStringLiteral("%1 %2").arg(name).arg(p); };
    };
    panel.SetTextFontName = font("name");
    panel.SetTextFontSize = font("size");
    panel.SetTextFontStyle = font("style");
    panel.UpdateCaretStyle = font("caret");
    panel.SetTextCharGap = percent("chargap");
    panel.SetTextLineGap = percent("linegap");
    panel.UpdateCaretLineGap = percent("caretgap");
    // Different values for the two gaps show which one was asked for: 85 for the width gap, 120
    // otherwise.
    panel.GapPercent = [](int which) { return which == tpcWidthGap ? 85 : 120; };
    panel.FocusCanvas = [&calls] { calls << QStringLiteral("focus"); };

    // With a selection a change goes to the text's setter; without one, font changes and the line
    // gap go to the caret, while the character gap has nothing to call. Change 9 reaches no
    // setter. Focus returns to the canvas last in every row.
    const struct {
        bool selection;
        int change;
        const char* expected;
    } cases[] = {
        { true, tpcFontName, "name 24,focus" },
        { false, tpcFontName, "caret 24,focus" },
        { true, tpcFontSize, "size 24,focus" },
        { false, tpcFontSize, "caret 24,focus" },
        { true, tpcFontStyle, "style 24,focus" },
        { true, tpcWidthGap, "chargap 85,focus" },
        { false, tpcWidthGap, "focus" },
        { true, tpcHeightGap, "linegap 120,focus" },
        { false, tpcHeightGap, "caretgap 120,focus" },
        { true, 9, "focus" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        selection = c.selection;
        calls.clear();
        form.PostTextPanelChange(c.change);
        EXPECT_TRUE(calls.isEmpty());  // not while the combo's list closes
        QCoreApplication::processEvents();
        // Comparing the joined log checks the order as well as the calls, so an extra or repeated
        // call fails too.
        EXPECT_EQ(calls.join(','), QLatin1String(c.expected));
    }
}

TEST_F(VectorCommandsEndToEnd, LeavingAComboTakesItsTypedValue)
{
    startFrame();
    QWidget window;
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    auto* other = new QLineEdit(&window);
    // Moved down so that the field does not cover the combo, as both would otherwise sit at the
    // window's top left corner.
    other->move(0, 40);
    QString taken;
    ConnectComboExit(combo, [&] { taken = combo->currentText(); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("14"));
    // Typing alone must not hand over the value; the click on the other field moves the focus
    // away, and that triggers the callback.
    EXPECT_TRUE(taken.isEmpty());
    QTest::mouseClick(other, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(taken, QStringLiteral("14"));
}

} // namespace
