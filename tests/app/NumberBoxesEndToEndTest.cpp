// The number boxes of the program's windows under real clicks and keys: a
// click in a box selects its whole text so a typed number replaces it, and a
// number typed past the box's maximum shows the maximum. Each window is
// opened as a user opens it, by its tool button or its menu item.
#include "DesignFrame.h"
#include "FrameInput.h"

#include "foundation/Tnumedit.h"
#include "tools/MainMenu.h"
#include "tools/ToolButtonStates.h"
#include "viewer/MainForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace lumora::test;

// The visible control of that name in any window of the program.
QWidget* shownControl(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

QLineEdit* textOf(QWidget* box)
{
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        return edit;
    return box->findChild<QLineEdit*>();
}

// A click in the box's text selects it whole; a spin box given a number
// past its maximum shows the maximum.
void checkBox(const QString& name)
{
    SCOPED_TRACE(name.toStdString());
    QWidget* box = shownControl(name);
    ASSERT_NE(box, nullptr) << "not shown";
    ASSERT_TRUE(box->isEnabled());
    QLineEdit* edit = textOf(box);
    ASSERT_NE(edit, nullptr);
    if (edit->text().isEmpty()) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_1);
    }
    // Click away first, so the box's own focus-in selection does not count.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(2, edit->height() / 2));
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
    EXPECT_FALSE(edit->text().isEmpty());
    EXPECT_EQ(edit->selectedText(), edit->text());
    if (auto* spin = qobject_cast<QSpinBox*>(box)) {
        QTest::keyClicks(spin, QString::number(qint64(spin->maximum()) + 1));
        EXPECT_EQ(spin->value(), spin->maximum());
        QTest::keyClick(spin, Qt::Key_Return);
    } else if (auto* spin = qobject_cast<QDoubleSpinBox*>(box)) {
        QTest::keyClicks(spin, QString::number(qint64(spin->maximum()) + 1));
        EXPECT_EQ(spin->value(), spin->maximum());
        QTest::keyClick(spin, Qt::Key_Return);
    }
    QCoreApplication::processEvents();
}

struct ToolBoxes {
    TToolTag tool;
    QStringList boxes;
};

class NumberBoxesEndToEndTest : public DesignFrameTest {};

TEST_F(NumberBoxesEndToEndTest, ToolWindowBoxesSelectOnClickAndHoldTheirMaximum)
{
    startFrame();
    newSmallDesign(8);
    const ToolBoxes table[] = {
        { TToolTag::sbFill, { "spDeg", "spExp", "spRange" } },
        { TToolTag::sbSpreadFill, { "spEditWlength", "spEditWheight", "seGap" } },
        { TToolTag::sbText, { "seHeight", "seInterval" } },
        { TToolTag::sbRepro, { "nedXSize", "nedYSize" } },
        { TToolTag::sbStripe, { "nedOverlap", "nedThick" } },
        { TToolTag::sb3D, { "eGIMWidth", "eGIMHeight" } },
    };
    for (const ToolBoxes& row : table) {
        SCOPED_TRACE(int(row.tool));
        QToolButton* button = MainMenuForm->Button(row.tool);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        for (const QString& name : row.boxes)
            checkBox(name);
    }
}

TEST_F(NumberBoxesEndToEndTest, DialogBoxesSelectOnClickAndHoldTheirMaximum)
{
    startFrame();
    newSmallDesign(8);
    struct DialogBoxes {
        const char* item;
        QStringList boxes;
    };
    const DialogBoxes table[] = {
        { "FEnvironmentItem", { "seDPI", "spEditUndo" } },
        { "FNewCanvas256Item", { "seDPI" } },
    };
    for (const DialogBoxes& row : table) {
        SCOPED_TRACE(row.item);
        bool checked = false;
        MainForm->ExecModal = [&](QDialog& dialog) {
            QTimer::singleShot(0, &dialog, [&] {
                for (const QString& name : row.boxes)
                    checkBox(name);
                checked = true;
                dialog.reject();
            });
            return dialog.exec();
        };
        QAction* item = frameItem(*MainForm, row.item);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(clickMenuItem(*MainForm, frameMenu(*MainForm, "FileItem"), item));
        EXPECT_TRUE(checked);
    }
}

} // namespace
