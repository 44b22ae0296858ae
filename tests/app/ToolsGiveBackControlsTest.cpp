// Tools that switch controls off while they run give every one back when
// they end: the tool palette's buttons and popup items, the frame's menu
// items the palette rules reach (View > Work Area and View > Motif among
// them) and the pen window's kind buttons with the Kasuri drop-down. Each
// tool runs by mouse and keys on a design of each depth; the whole set of
// enabled states afterwards is the set before it.
#include "FrameInput.h"
#include "FreshAccount.h"

#include "foundation/Dialog_F.h"
#include "imaging/WorkArea.h"
#include "pens/PenManager.h"
#include "repeat/AutoRepeat.h"
#include "selection/Reflection.h"
#include "selection/ReflectionForm.h"
#include "selection/WindowForm.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "viewer/Layer_f.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <map>
#include <string>

namespace {

using namespace lumora::test;

using ControlStates = std::map<std::string, bool>;

class ToolsGiveBackControlsTest : public FreshAccountTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        FreshAccountTest::SetUp();
        frame = StartFrame(QString());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
        newDesign(*frame, GetParam());
        ASSERT_NE(MainImageForm, nullptr);
        ASSERT_NE(MainMenuForm, nullptr);
        ASSERT_NE(PenManagerForm, nullptr);
        canvas = MainImageForm;
    }

    // Every control a tool may switch off, by a name that says where it is.
    ControlStates states() const
    {
        ControlStates s;
        for (int tag = 0; tag < ToolButtonCount; ++tag) {
            const QToolButton* b = MainMenuForm->Button(TToolTag(tag));
            s["palette button " + b->objectName().toStdString()] = b->isEnabled();
        }
        for (int item = 0; item < ToolItemCount; ++item) {
            const QAction* a = MainMenuForm->Item(TToolItem(item));
            s["palette item " + a->objectName().toStdString()] = a->isEnabled();
        }
        for (const char* name : { "FScanningItem", "FResizeCanvasItem", "FEnlargeCanvasItem" })
            s[std::string("frame item ") + name] = frameItem(*frame, name)->isEnabled();
        QMenu* view = frameMenu(*frame, "ViewItem");
        for (const char* name : { "WorkArea1", "Motive1" })
            s[std::string("View > ") + name] = enabledInMenu(*frame, view, frameMenu(*frame, name)->menuAction());
        const TPenManagerForm& pens = *PenManagerForm;
        for (const QToolButton* b :
            { pens.sbNormal, pens.sbAirBrush, pens.sbCrayon, pens.sbWater, pens.sbScratch, pens.sbMask })
            s["pen " + b->objectName().toStdString()] = b->isEnabled();
        s["pen Kasuri drop-down"] = pens.sbScratch->isEnabled() && pens.subKasuriItem->isEnabled();
        return s;
    }

    static std::string differences(const ControlStates& before, const ControlStates& after)
    {
        std::string out;
        for (const auto& [name, on] : before)
            if (after.at(name) != on)
                out += name + (on ? " was on, is off\n" : " was off, is on\n");
        return out;
    }

    static void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        const QPoint at = qobject_cast<QRadioButton*>(button) ? QPoint(7, button->height() / 2)
                                                              : QPoint(button->width() / 2, button->height() / 2);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }

    // The whole design as the work area, by the selection window's Full
    // button; the window closes again by its palette button.
    void selectWhole()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiWindow);
        ASSERT_NE(WindowForm, nullptr);
        QTest::mouseClick(WindowForm->rzmtbtFull, Qt::LeftButton);
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbWindow), Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
        ASSERT_TRUE(canvas->WorkArea && canvas->WorkArea->Mask);
    }

    // The palette's Reflection button and the window it opens.
    TReflectionForm* openReflection()
    {
        QTest::mouseClick(MainMenuForm->Button(TToolTag::sbReflection), Qt::LeftButton);
        QCoreApplication::processEvents();
        TToolForm* tool = ToolFormOf(tiReflection);
        auto* dialog = tool ? qobject_cast<TReflectionForm*>(tool->Form()) : nullptr;
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // A run in a mode, then the window again and the ending button.
    void reflect(QRadioButton* TReflectionForm::*mode, QPushButton* TReflectionForm::*end)
    {
        TReflectionForm* dialog = openReflection();
        ASSERT_NE(dialog, nullptr);
        click(dialog->*mode);
        click(dialog->rzRun);
        ASSERT_NE(canvas->Reflection, nullptr);
        dialog = openReflection();
        ASSERT_NE(dialog, nullptr);
        click(dialog->*end);
        ASSERT_EQ(canvas->Reflection, nullptr);
        ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    }

    TMainForm* frame = nullptr;
    TMainImageForm* canvas = nullptr;
};

TEST_P(ToolsGiveBackControlsTest, ReflectionAppliedOrCancelled)
{
    selectWhole();
    const ControlStates before = states();
    ASSERT_TRUE(before.at("pen sbAirBrush"));
    ASSERT_TRUE(before.at("View > WorkArea1"));

    reflect(&TReflectionForm::rzrbHorT, &TReflectionForm::rzApply);
    EXPECT_EQ(differences(before, states()), "") << "after Apply";
    reflect(&TReflectionForm::rzrbVerL, &TReflectionForm::rzCancel);
    EXPECT_EQ(differences(before, states()), "") << "after Cancel";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_P(ToolsGiveBackControlsTest, AutoRepeatStartedAndStopped)
{
    selectWhole();
    const ControlStates before = states();
    QTest::mouseClick(MainMenuForm->Button(TToolTag::sbAutoRepeat), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiAutoRepeat);
    ASSERT_TRUE(canvas->IsRepeat);
    ASSERT_NE(AutoRepeatForm, nullptr);
    click(AutoRepeatForm->rzbtStop);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(canvas->IsRepeat);
    ASSERT_EQ(MainMenuForm->ActiveToolId, tiNone);
    EXPECT_EQ(differences(before, states()), "");
}

TEST_P(ToolsGiveBackControlsTest, ALayerAddedAndDeleted)
{
    const ControlStates before = states();
    ASSERT_NE(LayerForm, nullptr);
    LayerForm->show();
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    QTest::mouseClick(LayerForm->sbNew, Qt::LeftButton);
    ASSERT_EQ(canvas->iMainImage->LayerCount(), 2);
    QTest::mouseClick(LayerForm->sbDelete, Qt::LeftButton);
    ASSERT_EQ(canvas->iMainImage->LayerCount(), 1);
    EXPECT_EQ(differences(before, states()), "");
}

// The window opened during a run shows the mode that runs, whatever it
// shows when it opens fresh.
TEST_P(ToolsGiveBackControlsTest, ReflectionWindowDuringARunShowsTheRunningMode)
{
    QRadioButton* TReflectionForm::*const modes[]
        = { &TReflectionForm::rzrbHorT, &TReflectionForm::rzrbHorB, &TReflectionForm::rzrbVerL,
              &TReflectionForm::rzrbVerR };
    for (QRadioButton* TReflectionForm::*mode : modes) {
        TReflectionForm* dialog = openReflection();
        ASSERT_NE(dialog, nullptr);
        const std::string name = (dialog->*mode)->objectName().toStdString();
        click(dialog->*mode);
        click(dialog->rzRun);
        ASSERT_NE(canvas->Reflection, nullptr) << name;
        dialog = openReflection();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE((dialog->*mode)->isChecked()) << name;
        EXPECT_TRUE(dialog->rzrbMode->isChecked()) << name;
        click(dialog->rzCancel);
        ASSERT_EQ(canvas->Reflection, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ToolsGiveBackControlsTest, ::testing::Values(8, 24));

} // namespace
