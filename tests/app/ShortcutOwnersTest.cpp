// One owner per key: every action of the running program that holds a key
// is walked in the states where the most of them can act (a step to undo
// and one to redo, the Edit menu shown once, the vector tool open), and no
// two that can act in the same window share a key. Ctrl+Y then redoes also
// with the menu bar focused, as Alt leaves it; two owners made Qt refuse
// the key as ambiguous.
#include "VectorCanvasInput.h"

#include <QMenuBar>
#include <map>
#include <set>

namespace {

using namespace lumora::test;

QStringList warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

// The windows an action can act in through the widgets that hold it; an
// item of a menu acts where the menu's own entry is.
void collectWindows(const QAction* action, std::set<const QWidget*>& windows, int depth = 0)
{
    for (const QObject* object : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(object)) {
            if (depth < 8)
                collectWindows(menu->menuAction(), windows, depth + 1);
        } else if (const auto* widget = qobject_cast<const QWidget*>(object)) {
            windows.insert(widget->window());
        }
    }
}

bool shareWindow(const QAction* a, const QAction* b)
{
    if (a->shortcutContext() == Qt::ApplicationShortcut || b->shortcutContext() == Qt::ApplicationShortcut)
        return true;
    std::set<const QWidget*> first, second;
    collectWindows(a, first);
    collectWindows(b, second);
    for (const QWidget* window : first)
        if (second.count(window))
            return true;
    return false;
}

// "key: a / b" for each pair of enabled actions that share a key where both
// can act.
QStringList clashes()
{
    std::set<QAction*> actions;
    for (QWidget* widget : QApplication::allWidgets()) {
        for (QAction* action : widget->actions())
            actions.insert(action);
        for (QAction* action : widget->findChildren<QAction*>())
            actions.insert(action);
    }
    std::map<QString, std::vector<QAction*>> byKey;
    for (QAction* action : actions)
        if (action->isEnabled())
            for (const QKeySequence& key : action->shortcuts())
                byKey[key.toString()].push_back(action);
    QStringList out;
    for (const auto& [key, owners] : byKey)
        for (size_t i = 0; i < owners.size(); ++i)
            for (size_t j = i + 1; j < owners.size(); ++j)
                if (shareWindow(owners[i], owners[j]))
                    out << QStringLiteral("%1: %2 / %3").arg(key, owners[i]->objectName(), owners[j]->objectName());
    return out;
}

class ShortcutOwners : public VectorCanvasTest {};

TEST_F(ShortcutOwners, NoTwoActionsThatCanActTogetherShareAKeyAndCtrlYRedoes)
{
    startFrame();
    newSmallDesign(24);
    ASSERT_NE(MainImageForm, nullptr);
    TUnionBitmap& image = *MainImageForm->iMainImage->CurrentBitmap;
    const std::vector<uint8_t> blank = imagePixels(image);
    penStroke(*MainImageForm, { { 20, 20 }, { 120, 60 } });
    penStroke(*MainImageForm, { { 30, 90 }, { 140, 120 } });
    const std::vector<uint8_t> drawn = imagePixels(image);
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    // The Edit menu shown once more: its items follow the history.
    ASSERT_TRUE(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    EXPECT_TRUE(clashes().isEmpty()) << clashes().join('\n').toStdString();

    // The menu bar focused as Alt leaves it; the key still has one owner.
    activateFrame(*MainForm);
    MainForm->menuBar()->setFocus(Qt::MenuBarFocusReason);
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(imagePixels(image) == drawn) << "Ctrl+Y redid the stroke";
    EXPECT_TRUE(warnings.filter(QStringLiteral("Ambiguous")).isEmpty()) << warnings.join('\n').toStdString();

    // Back on the canvas, with the vector tool open and a step each way.
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(imagePixels(image) == blank);
    press(MainMenuForm->Button(TToolTag::sbVector));
    ASSERT_NE(VectorForm, nullptr);
    press(VectorForm->sbRect);
    drag({ 20, 20 }, { 60, 60 });
    drag({ 100, 20 }, { 140, 60 });
    ASSERT_TRUE(clickMenuItem(*MainForm, MainForm->EditItem, MainForm->EUndoItem));
    ASSERT_TRUE(enabledInMenu(*MainForm, MainForm->EditItem, MainForm->ERedoItem));
    EXPECT_TRUE(clashes().isEmpty()) << clashes().join('\n').toStdString();
    EXPECT_EQ(objects().size(), 1u);
    activateFrame(*MainForm);
    QTest::keyClick(MainImageForm->iMainImage, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(objects().size(), 2u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

} // namespace
