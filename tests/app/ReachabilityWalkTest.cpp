// The reachability walk: the whole program started on a fresh account with a
// 256-colour design of two layers and a full-colour design open, then every
// menu item, popup item, button of every window that opens and key of the
// shipped shortcut set driven as a user does. Each must be disabled or change
// something the user can see; a silent no-op fails with the control's name.
// The log lists every control walked and what it did.
#include "DesignFrame.h"
#include "ReachabilityWalk.h"

#include "colour_controls/ColorSelector.h"
#include "foundation/Dialog_F.h"
#include "imaging/Undo.h"
#include "imaging/WorkArea.h"
#include "palette/ColorChange_F.h"
#include "draw/Draw_F.h"
#include "pens/PenManager.h"
#include "text/Text_F.h"
#include "effects/Stipple_F.h"
#include "grouping/Grouping_F.h"
#include "spread/SpreadFill.h"
#include "repeat/ImageAssemble.h"
#include "selection/CtrlTFunc.h"
#include "selection/MoveCopyForm.h"
#include "foundation/Tnumedit.h"
#include "selection/ReproForm.h"
#include "selection/WindowForm.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ToolForm.h"
#include "vectortool/VectorForm.h"
#include "viewer/Layer_f.h"
#include "viewer/LibraryForm.h"
#include "vectortool/VectorForm.h"
#include "weave/Stripe_F.h"
#include "colour_controls/ColorSelector.h"
#include "combo/ComboMenu.h"
#include "combo/HuePanel.h"
#include "foundation/Configuration.h"
#include "foundation/StringTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QSaveFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

namespace {

// The offscreen platform's notes on what it cannot do, kept out of the log.
QtMessageHandler previousMessageHandler = nullptr;
void quietPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousMessageHandler)
        previousMessageHandler(type, context, text);
}

using lumora::test::ReachabilityWalker;
using lumora::test::WalkOutcome;
using lumora::test::WalkRecord;
using lumora::test::WalkStep;

// Controls that do nothing today because their mending is under way
// elsewhere (a fault being fixed, the selection tool being rebuilt), by the
// name the walk gives them, with what they wait for. Empty it as the fixes
// come in: an entry whose control works now fails the walk until it is
// taken out.
const std::map<QString, QString>& knownGaps()
{
    static const std::map<QString, QString> gaps = {
        // Modes whose effect the walk cannot see: it shows on the next pen
        // stroke, or the item picks the mode already chosen.
        { "ClearForm:rzbtByPen", "the walk: its effect shows on the next pen stroke" },
        { "FillForm:FillPopupMenu > S to S", "the walk: the mode is already chosen on full colour" },
        { "FillForm:sbAutoRep", "the walk: its effect shows on the next fill click" },
        { "StripeForm:rzgrbxAmendment/spbtnAdd", "the walk: the armed insert shows on the next grid click" },
        { "StripeForm:rzbbtnSpreadView", "the walk: the stripe preview's picture is not part of its world" },
        // Reached since a bitmap reflection gives the pen kinds and the View
        // libraries back; each waits for a look at what it should show here.
        { "PenManagerForm:PopupMenu1 > Delete", "the walk: the colour bar's items act on a Multi colour entry, none listed" },
        { "PenManagerForm:PopupMenu1 > Delet All", "the walk: the colour bar's items act on a Multi colour entry, none listed" },
        { "PenManagerForm:PopupMenu1 > Reset", "the walk: the colour bar's items act on a Multi colour entry, none listed" },
        { "PenAndNaviTabForm:PopupMenu1 > Delete", "the walk: the colour bar's items act on a Multi colour entry, none listed" },
        { "PenAndNaviTabForm:PopupMenu1 > Delet All", "the walk: the colour bar's items act on a Multi colour entry, none listed" },
        { "PenAndNaviTabForm:PopupMenu1 > Reset", "the walk: the colour bar's items act on a Multi colour entry, none listed" },
        // Opening the motif list brings the motif page up; the walk takes the
        // Motifs button as the page's revealer, and its second press only
        // hides the list again (Motive shows the page).
        { "VectorForm:EditPanel/SprayPanel/pnMotive/sbMotiveList",
            "the walk: its revealer, the Motifs button, toggles the motif list" },
        { "KasuriSubForm:rzbtOK", "to be examined: the Kasuri settings show no change the walk can see" },
        { "KasuriSubForm:rzbtCancel", "to be examined: the Kasuri settings show no change the walk can see" },
        { "KasuriSubForm:gbCrayon/rzbtApplyPen", "to be examined: the Kasuri settings show no change the walk can see" },
        { "PenAndNaviTabForm:RzPageControl/qt_tabwidget_stackedwidget/TabSheet1/PenManagerForm/KasuriForm/rzbtOK", "to be examined: the Kasuri settings show no change the walk can see" },
        { "PenAndNaviTabForm:RzPageControl/qt_tabwidget_stackedwidget/TabSheet1/PenManagerForm/KasuriForm/rzbtCancel", "to be examined: the Kasuri settings show no change the walk can see" },
        { "MotiveLibForm:MotiveListView (right click)", "to be examined: the empty library's list shows no popup" },
        { "WindowLibForm:WindowListView (right click)", "to be examined: the empty library's list shows no popup" },
        { "WindowForm:pnOutline/pnSurfaceMulti/sbSurfaceMultiBefore", "the walk: the saved list equals the one shown" },
        { "WindowForm:pnOutline/pnSurfaceMulti/sbSurfaceMultiAll", "the walk: the cleared masked layer holds no colour" },
        { "StippleForm:sbBefore", "the walk: the saved list equals the one shown" },
        { "StippleForm:sbAll", "the walk: the design's colours are already listed" },
        { "GroupingForm:pl3/rzmtUserAll", "the walk: the design's colours are already listed" },
        { "GroupingForm:pl2/rzmtFilterAll", "the walk: the design's colours are already listed" },
        { "GroupingForm:GroupingPopupMenu > Type", "to be examined: the item follows rzbtType, disabled on a layered design, yet the walk finds it enabled" },
        { "ColorChangeForm:pnHLS256/pnHLS256Source/sbHLSAll", "the walk: the design's colours are already listed" },
        { "SpreadFillForm:rzpn256/SpeedButtonBefore", "the walk: the saved list equals the one shown" },
        { "SpreadFillForm:rzpn256/SpeedButtonAll", "the walk: the design's colours are already listed" },
        // Only the current canvas tab shows its close button: a click on
        // another tab shows that tab's, which the walk does not try.
        { "MainForm:rztabctrlCanvas/CloseButton", "the walk: the close button shows on the current tab only" },
        { "MainForm:rztabctrlCanvas/CloseButton[1]", "the walk: the close button shows on the current tab only" },
        { "MainForm:ClientArea/doc(walk8.vaz)/design/PanelVert/sbSnapGrid",
            "to be examined: hidden once another design's tab is current" },
        // Merged this stop, their effect not yet shown to the walk or built.
        { "PaletteForm:PanelLibrary/SearchPanel/sbDisplayLibrary", "palette library panel: to be examined" },
        { "APTableForm:RzToolbar1/rztbSaveAs", "the walk: the mode shows on the next Enter in the name box" },
        { "APTableForm:RzToolbar1/rztbSave", "the walk: the mode shows on the next double click on a table" },
        { "APTableForm:RzToolbar1/rztbDelete", "the walk: the mode shows on the next double click on a table" },
        { "APTableForm:RzToolbar1/rztbRename", "the walk: the mode shows on the next Enter or double click" },
    };
    return gaps;
}

// Known gaps the walk may also see act: the tables window's mode buttons
// are one group, and a press shows as a change only when another of the
// group was still down from an earlier step, which depends on how the
// window was left (a slow machine can leave one down).
const std::set<QString>& gapsThatMayAct()
{
    static const std::set<QString> gaps = { QStringLiteral("APTableForm:RzToolbar1/rztbSaveAs"),
        QStringLiteral("APTableForm:RzToolbar1/rztbSave"), QStringLiteral("APTableForm:RzToolbar1/rztbDelete"),
        QStringLiteral("APTableForm:RzToolbar1/rztbRename") };
    return gaps;
}

// Menus and tool windows of the frame no control opens yet.
// Layout faults still open, by the start of their line, with the reason.
const std::map<QString, QString>& knownLayoutFaults()
{
    static const std::map<QString, QString> faults {
        { "LayerForm: overlap: Panel/sbCopy and Panel/imgCopy",
            QStringLiteral("the drop picture of a dragged layer shares the Copy button's place") },
        { "LayerForm: overlap: Panel/sbDelete and Panel/imgDelete",
            QStringLiteral("the drop picture of a dragged layer shares the Delete button's place") },
    };
    return faults;
}

const std::map<QString, QString>& knownUnreached()
{
    static const std::map<QString, QString> gaps = {
        { "DTPColorLibraryForm", "palette library panel: the book window opens for the book kind only" },
        { "QComboBoxPrivateContainer", "a combo box's list: to be examined" },
        { "VectorForm:pumnPenShape", "the edit panel's line-end menu: its button needs a selected object, which the walk does not draw" },
        { "VectorForm:GradientPopupMenu0", "the gradient page's direction menus: the page needs one selected object, which the walk does not draw (VectorFillEndToEnd opens them)" },
        { "VectorForm:GradientPopupMenu1", "the gradient page's direction menus: as GradientPopupMenu0" },
        { "VectorForm:GradientPopupMenu2", "the gradient page's direction menus: as GradientPopupMenu0" },
        // The libraries' windows open since a bitmap reflection gives View >
        // Work Area and View > Motif back; their popups wait for a look.
        { "MotiveLibForm:PopupMenu", "the motif library's popup: to be examined" },
        { "WindowLibForm:WindowlinIndex", "the work-area library's popup: to be examined" },
        { "StyleForm:Popup", "the walk: the style chart's popup opens on a style, its chart has none (the chart's end-to-end test loads by it)" },
    };
    return gaps;
}

// The walk runs in parts beside each other (the shards of the binary), each
// from its own fresh frame on a fresh account: a pass (the design active)
// and a share of its controls. Each part drives every control of its pass, as a control starts
// from what those before it did, but judges only its share, by a hash of
// the control's name: the picture of the world before and after a control
// is what it saves. A share more costs a pass's driving again (a third of
// a part's time under the sanitizers), so one share a pass while the tests
// fill both cores; more once a part is the longest test.
struct WalkPart {
    std::string name;
    bool fullColour;
    uint32_t share;
};

constexpr uint32_t WalkShares = 1;

uint32_t shareOf(const QString& control)
{
    uint32_t h = 2166136261u;  // FNV-1a
    for (const QChar c : control)
        h = (h ^ c.unicode()) * 16777619u;
    return h % WalkShares;
}

const std::vector<WalkPart>& walkParts()
{
    static const std::vector<WalkPart> parts = [] {
        std::vector<WalkPart> list;
        for (const bool full : { false, true })
            for (uint32_t share = 0; share < WalkShares; ++share)
                list.push_back({ (full ? "FullColour" : "Colours256")
                        + (WalkShares > 1 ? "Share" + std::to_string(share + 1) : std::string()),
                    full, share });
        return list;
    }();
    return parts;
}

// What a part adds to the whole: controls as "pass|name", the scratch
// folder in a name made the same for every part.
struct WalkTotals {
    lumora::test::WalkReach reach;
    std::set<QString> walked;  // driven, judged here or not
    std::set<QString> judged;
    std::set<QString> gapsWalked;  // known gaps, by name
    std::set<QString> gapsSilent;
    std::set<QString> layoutFaultsSeen;  // known layout faults, by their entry

    std::set<QString> WalkTotals::*sets(const QString& kind) const
    {
        for (const auto& [name, set] : kinds())
            if (kind == QLatin1String(name))
                return set;
        return nullptr;
    }
    static const std::vector<std::pair<const char*, std::set<QString> WalkTotals::*>>& kinds()
    {
        static const std::vector<std::pair<const char*, std::set<QString> WalkTotals::*>> list = {
            { "walked", &WalkTotals::walked },
            { "judged", &WalkTotals::judged },
            { "gap-walked", &WalkTotals::gapsWalked },
            { "gap-silent", &WalkTotals::gapsSilent },
            { "layout-seen", &WalkTotals::layoutFaultsSeen },
        };
        return list;
    }
    void Add(const WalkTotals& other)
    {
        reach.Add(other.reach);
        for (const auto& [name, set] : kinds())
            (this->*set).insert((other.*set).begin(), (other.*set).end());
    }
    QStringList Lines() const
    {
        QStringList lines = reach.Lines();
        for (const auto& [name, set] : kinds())
            for (const QString& key : this->*set)
                lines << QLatin1String(name) + u'\t' + key;
        return lines;
    }
    void AddLine(const QString& line)
    {
        const qsizetype tab = line.indexOf(u'\t');
        if (std::set<QString> WalkTotals::*set = tab > 0 ? sets(line.left(tab)) : nullptr)
            (this->*set).insert(line.mid(tab + 1));
        else
            reach.AddLine(line);
    }
};

// When ctest runs the binary's shards beside each other, the parts run in
// different processes: each leaves what it reached in a folder of the run
// (ctest is their parent), and the one that finishes last adds them up. In a
// process that runs the binary by itself, they add up in memory. The totals
// come back to the part that completes them.
std::optional<WalkTotals> addUpParts(int index, const WalkTotals& mine)
{
    const int count = int(walkParts().size());
    static std::map<int, WalkTotals> inProcess;
    std::map<int, WalkTotals> parts;
    std::optional<QLockFile> lock;
    QString folder;
    if (!qEnvironmentVariableIsSet("GTEST_TOTAL_SHARDS")) {
        inProcess[index] = mine;
        parts = inProcess;
    } else {
        folder = QStringLiteral("%1/walk-parts-%2").arg(QCoreApplication::applicationDirPath()).arg(getppid());
        if (!QDir().mkpath(folder)) {
            ADD_FAILURE() << "cannot make " << folder.toStdString();
            return std::nullopt;
        }
        lock.emplace(folder + QStringLiteral("/lock"));
        lock->setStaleLockTime(0);
        if (!lock->lock()) {
            ADD_FAILURE() << "cannot lock " << folder.toStdString();
            return std::nullopt;
        }
        QSaveFile file(QStringLiteral("%1/part%2").arg(folder).arg(index));
        if (!file.open(QIODevice::WriteOnly) || file.write(mine.Lines().join(u'\n').toUtf8()) < 0 || !file.commit()) {
            ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
            return std::nullopt;
        }
        for (int i = 0; i < count; ++i) {
            QFile part(QStringLiteral("%1/part%2").arg(folder).arg(i));
            if (!part.open(QIODevice::ReadOnly))
                continue;
            WalkTotals& totals = parts[i];
            for (const QString& line : QString::fromUtf8(part.readAll()).split(u'\n', Qt::SkipEmptyParts))
                totals.AddLine(line);
        }
    }
    if (int(parts.size()) < count) {
        std::cout << "[walk] " << parts.size() << " of " << count << " parts done; the last adds them up" << std::endl;
        return std::nullopt;
    }
    WalkTotals totals;
    for (const auto& [i, part] : parts)
        totals.Add(part);
    inProcess.clear();
    if (lock) {
        lock->unlock();
        QDir(folder).removeRecursively();
    }
    return totals;
}

// The palette grouping tool's User Choose or Filter list, prepared by `step`.
void groupingSelector(bool user, const std::function<void(TColorSelector&)>& step)
{
    if (GroupingForm)
        step(*(user ? GroupingForm->ColorSelectorUser : GroupingForm->ColorSelectorFilter));
}

// A list of one colour saved in the tool's settings, the shown one emptied.
std::function<void(TColorSelector&)> savedOtherList(const QString& section)
{
    return [section](TColorSelector& selector) {
        selector.Initial();
        selector.AddColor(9);
        selector.SaveToFile(TGroupingForm::SettingsFile(), section);
        selector.Initial();
    };
}

class ReachabilityWalkTest : public lumora::test::DesignFrameTest, public ::testing::WithParamInterface<int> {
protected:
    static constexpr const char* Design8 = "walk8.vaz";
    static constexpr const char* Design24 = "walk24.tfc";
    // The colour combo and jacquard tools take a 256-colour design of one
    // layer: their windows are walked on this third design, open only for them.
    static constexpr const char* Design8One = "walk8one.vaz";

    static bool comboWindow(const QString& key)
    {
        return key == QLatin1String("ComboMenu") || key == QLatin1String("NewColorWayForm")
            || key == QLatin1String("ComboForms") || key == QLatin1String("JacquardForm")
            || key == QLatin1String("TextureForm");
    }

    // The one-layer design opened (when missing) and made active.
    void activateOneLayerDesign()
    {
        if (!MainForm || (MainMenuForm && MainMenuForm->ActiveToolId != tiNone))
            return;
        if (!document(QLatin1String(Design8One))) {
            ++reopened;
            MainForm->WMCopyData(0, designs + "/" + QLatin1String(Design8One));
        }
        if (TMainImageForm* one = document(QLatin1String(Design8One)); one && MainImageForm != one)
            MainForm->ClientArea->setActiveSubWindow(subWindowOf(one));
        QCoreApplication::processEvents();
    }

    void SetUp() override
    {
        DesignFrameTest::SetUp();
        designs = scratch.file("designs");
        ASSERT_TRUE(QDir().mkpath(designs));
        setQuestionAnswers();
        previousSave_ = SetSaveDialogHandler([this](TSaveDialogRequest&) {
            ++dialogsRun;
            return false;
        });
    }
    void TearDown() override
    {
        // The frame closes without saving what the walk changed.
        SetMessageDialogHandler([](const TMessageRequest&) { return mrNo; });
        SetSaveDialogHandler(previousSave_);
        DesignFrameTest::TearDown();
    }

    // The two designs of the walk, made once by mouse and saved: a
    // 256-colour one with two layers and a full-colour one, each with a
    // stroke in its history.
    void makeDesigns()
    {
        newSmallDesign(8);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(9);
        stroke({ 20, 20 }, { 200, 150 });
        saveAs(designs + "/" + Design8One);
        ASSERT_EQ(MainImageForm->FileName, Design8One);
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<TDialogForm*>(QApplication::activeModalWidget()))
                dialog->accept();
        });
        LayerForm->sbNewClick();
        ASSERT_EQ(MainImageForm->iMainImage->LayerCount(), 2);
        pickColour(12);
        stroke({ 30, 150 }, { 210, 30 });
        saveAs(designs + "/" + Design8, MainForm->FSaveAsItem);
        ASSERT_EQ(MainImageForm->FileName, Design8);

        newSmallDesign(24);
        ASSERT_NE(MainImageForm, nullptr);
        pickColour(9);
        stroke({ 10, 90 }, { 230, 90 });
        saveAs(designs + "/" + Design24);
        ASSERT_EQ(MainImageForm->FileName, Design24);
        ASSERT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }

    // Back to the walk's world: a live frame with exactly the two designs and
    // its tool windows, the pass's design active with a step to undo, no
    // tool unless its window is the next control's.
    void restore(const QString& keepWindow)
    {
        ReachabilityWalker::CloseAllPopups();
        if (!MainForm) {
            ++restarts;
            startFrame();
        }
        if (!MainForm)
            return;
        answerDialogs(*MainForm);
        bool toolKept = false;
        if (MainMenuForm && MainMenuForm->ActiveToolId != tiNone) {
            TToolForm* tool = ToolFormOf(MainMenuForm->ActiveToolId);
            QWidget* form = tool ? tool->Form() : nullptr;
            toolKept = form && ReachabilityWalker::WindowKey(form) == keepWindow;
            if (!toolKept)
                MainMenuForm->CloseActiveTool(true);
        }
        // Designs the walk made, and second windows of the walk's own (a
        // design opened again), go without a question; the walk's own come back.
        std::set<QString> kept;
        const bool combo = comboWindow(keepWindow);
        for (QMdiSubWindow* sub : MainForm->ClientArea->subWindowList(QMdiArea::CreationOrder)) {
            auto* d = qobject_cast<TMainImageForm*>(sub->widget());
            const bool own = d
                && (d->FileName == QLatin1String(Design8) || d->FileName == QLatin1String(Design24)
                    || (combo && d->FileName == QLatin1String(Design8One)));
            // Objects the vector tool's controls drew leave with their design,
            // which comes back from its file.
            const bool drawnOn = d && !toolKept && !d->VectorObjects().empty();
            if (d && (!own || drawnOn || !kept.insert(d->FileName).second)) {
                d->SetModified(false);
                MainForm->ClientArea->setActiveSubWindow(sub);
                MainForm->FCloseItemClick();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        for (const char* name : { Design8, Design24 })
            if (!document(QLatin1String(name))) {
                ++reopened;
                MainForm->WMCopyData(0, designs + "/" + QLatin1String(name));
            }
        // The pen window and the overview come out of their tab host.
        QWidget* host = MainForm->ToolWindows.PenAndNaviTab;
        if (host && ReachabilityWalker::WindowKey(host) != keepWindow) {
            host->show();
            MainForm->VPenandFullviewItem->trigger();
        }
        for (QWidget* window : { MainForm->ToolWindows.MainMenu.data(), MainForm->ToolWindows.FullView.data(),
                 MainForm->ToolWindows.PenManager.data(), MainForm->ToolWindows.Palette.data() })
            if (window && !window->isVisible())
                window->show();
        for (QMdiSubWindow* sub : MainForm->ClientArea->subWindowList())
            if (sub->isMinimized())
                sub->showNormal();
        // The order sheet takes every key while it shows: put away, as a
        // user minimises it to go back to the designs.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("LumWork") && window->isVisible()
                && ReachabilityWalker::WindowKey(window) != keepWindow)
                window->showMinimized();
        if (!MainForm->VCanvasTabItem->isChecked())
            MainForm->VCanvasTabItem->trigger();
        if (combo && !toolKept)
            activateOneLayerDesign();
        else if (TMainImageForm* active = document(passDesign); active && MainImageForm != active && !toolKept)
            MainForm->ClientArea->setActiveSubWindow(subWindowOf(active));
        QCoreApplication::processEvents();
        // The move/copy window lifts a work area the walk makes for it; the
        // controls of other windows start without it, as they always have.
        if (keepWindow == QLatin1String("MoveCopyForm") || keepWindow == QLatin1String("ReproForm"))
            areaForMoveCopy = selectWholeByKey() || areaForMoveCopy;
        else if (areaForMoveCopy)
            areaForMoveCopy = !releaseByKey();
        if (!toolKept && MainImageForm && MainImageForm->Undo && MainImageForm->Undo->UndoCount() == 0)
            strokeOnCanvas();
    }

    // A rectangle dragged out with the vector tool, back on its Undo/Redo
    // panel after.
    static void vectorObjectToUndo()
    {
        if (!VectorForm || !MainImageForm || VectorForm->btUndo->isEnabled())
            return;
        QTest::mouseClick(VectorForm->sbRect, Qt::LeftButton);
        VQLayerImage* view = MainImageForm->iMainImage;
        const QPoint from(view->BitmapToCanvasX(30), view->BitmapToCanvasY(30));
        const QPoint to(view->BitmapToCanvasX(90), view->BitmapToCanvasY(70));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
        QTest::mouseClick(VectorForm->sbUndoRedo, Qt::LeftButton);
    }

    // A pen stroke by mouse across the active design.
    void strokeOnCanvas()
    {
        if (!MainImageForm || (MainMenuForm && MainMenuForm->ActiveToolId != tiNone))
            return;
        ++strokes;
        const int at = 20 + (strokes * 13) % (DesignHeight - 40);
        stroke({ 15, at }, { DesignWidth - 15, DesignHeight - at });
    }

    // A fresh frame with the two designs opened from their files, `active`
    // the active one.
    void openWorld(const char* active)
    {
        if (MainForm) {
            SetMessageDialogHandler([](const TMessageRequest&) { return mrNo; });
            closeFrame(MainForm);
            setQuestionAnswers();
        }
        passDesign = QLatin1String(active);
        startFrame();
        ASSERT_NE(MainForm, nullptr);
        restore(QString());
        ASSERT_NE(document(QLatin1String(Design8)), nullptr);
        ASSERT_NE(document(QLatin1String(Design24)), nullptr);
        ASSERT_EQ(MainImageForm, document(passDesign));
    }

    // Questions are cancelled, where they can be; messages are counted.
    void setQuestionAnswers()
    {
        SetMessageDialogHandler([this](const TMessageRequest& request) {
            Messages << request.Text;
            // The grouping workspace's close question is answered OK, so
            // that the walk can close it like any other tool.
            if (ToolFormOf(tiNewGrouping) && request.Buttons == mbOKCancel)
                return mrOk;
            // So is the colour combo's, asked when its forms close.
            if (ToolFormOf(tiCombo) && request.Buttons == mbOKCancel && comboCloseQuestion(request.Text))
                return mrOk;
            if (request.Buttons & mbCancel)
                return mrCancel;
            if (request.Buttons & mbNo)
                return mrNo;
            return mrOk;
        });
    }

    static bool comboCloseQuestion(const QString& text)
    {
        for (const char* section : { "ComboForm", "NewColorWay" }) {
            TStringTable texts;
            texts.LoadStrings(BinFolder, LanguageName, QLatin1String(section));
            if (text == texts.GetString(1))
                return true;
        }
        return false;
    }

    // A key on the active design as the frame takes it.
    static void keyOnDesign(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        if (QApplication::activeWindow() != MainForm) {
            MainForm->activateWindow();
            (void)QTest::qWaitForWindowActive(MainForm, 500);
        }
        QTest::keyClick(MainImageForm->iMainImage, key, modifiers);
        QCoreApplication::processEvents();
    }
    static bool hasWorkArea() { return MainImageForm && MainImageForm->WorkArea && MainImageForm->WorkArea->Mask; }
    // Ctrl+A where nothing is selected; true when it made the work area.
    static bool selectWholeByKey()
    {
        if (!MainForm || !MainImageForm || !MainImageForm->WorkArea || hasWorkArea())
            return false;
        keyOnDesign(Qt::Key_A, Qt::ControlModifier);
        return hasWorkArea();
    }
    // The reproportion window while it is open.
    static void reproForm(const std::function<void(TReproForm&)>& step)
    {
        if (auto* form = dynamic_cast<TReproForm*>(ToolFormOf(tiRepro)))
            step(*form);
    }
    // The free transform started as a user starts it: the whole design
    // selected, Ctrl+T.
    void startFreeTransform()
    {
        if (!MainMenuForm || MainMenuForm->ActiveToolId != tiNone)
            return;
        areaForMoveCopy = selectWholeByKey() || areaForMoveCopy;
        keyOnDesign(Qt::Key_T, Qt::ControlModifier);
    }
    static TCtrlTFunc* freeTransform()
    {
        if (!MainMenuForm || MainMenuForm->ActiveToolId != tiFreeTransform)
            return nullptr;
        return dynamic_cast<TCtrlTFunc*>(ToolFormOf(tiFreeTransform));
    }
    // The free transform's pivot dragged by mouse off the frame's centre.
    static void dragPivotAside()
    {
        TCtrlTFunc* transform = freeTransform();
        if (!transform || !transform->Frame.IsPivotCentred())
            return;
        VQLayerImage* view = MainImageForm->iMainImage;
        const TFramePoint pivot = transform->Frame.P[fhPivot];
        const QPoint from(view->BitmapToCanvasX(int(pivot.x)), view->BitmapToCanvasY(int(pivot.y)));
        const QPoint to(view->BitmapToCanvasX(int(pivot.x) + 20), view->BitmapToCanvasY(int(pivot.y) + 10));
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Ctrl+D; true when no work area is left.
    static bool releaseByKey()
    {
        if (MainForm && hasWorkArea())
            keyOnDesign(Qt::Key_D, Qt::ControlModifier);
        return !hasWorkArea();
    }

    // Every key combination of the shortcut set in force. A key's command is
    // available while its action is; a key that picks a tool, while the
    // tool's button is enabled.
    static std::vector<WalkStep> shortcutKeys()
    {
        static const std::map<QString, const char*> toolButtons = {
            { "WorkArea", "sbWindow" }, { "MoveCopy", "sbMoveCopy" }, { "ColorChange", "sbColorChange" },
            { "Clear", "sbClear" }, { "ColorGrouping", "sbGrouping" }, { "ManualRepeat", "sbManualRepeat" },
            { "AutoRepeat", "sbAutoRepeat" }, { "BitmapReflection", "sbReflection" }, { "Draw", "sbDraw" },
            { "Proportion", "sbRepro" }, { "Fill", "sbFill" }, { "Stripe", "sbStripe" }, { "Text", "sbText" },
            { "Vector", "sbVector" },
        };
        std::vector<WalkStep> keys;
        for (TLumAction* action : LumActionManager->Actions()) {
            if (action->shortcut().isEmpty())
                continue;
            WalkStep step;
            step.kind = WalkStep::Kind::Key;
            step.key = action->shortcut();
            step.label = QStringLiteral("key %1 (%2/%3)")
                             .arg(action->shortcut().toString(), action->Category, action->Caption);
            const QString category = action->Category;
            const QString caption = action->Caption;
            const auto tool = toolButtons.find(caption);
            const QString button =
                category == QLatin1String("MainMenu") && tool != toolButtons.end() ? QLatin1String(tool->second) : QString();
            step.enabled = [category, caption, button] {
                // A key's state is settled as it is pressed.
                if (MainMenuForm)
                    MainMenuForm->UpdateShortcutStates();
                TLumAction* now = LumActionManager ? LumActionManager->FindAction(category, caption, true) : nullptr;
                if (!now || !now->isEnabled())
                    return false;
                if (button.isEmpty())
                    return true;
                auto* b = MainMenuForm ? MainMenuForm->findChild<QToolButton*>(button) : nullptr;
                return b && b->isEnabled();
            };
            keys.push_back(step);
        }
        return keys;
    }

    QString designs;
    QString passDesign;
    int strokes = 0;
    int restarts = 0;
    int reopened = 0;
    bool areaForMoveCopy = false;  // the walk selected the whole design for the move/copy tool

private:
    TSaveDialogHandler previousSave_;
};

TEST_P(ReachabilityWalkTest, EveryControlIsDisabledOrDoesSomethingVisible)
{
    const WalkPart& part = walkParts()[size_t(GetParam())];
    QElapsedTimer clock;
    clock.start();
    startFrame();
    makeDesigns();
    ASSERT_FALSE(HasFailure());

    ReachabilityWalker walker(scratch.path());
    walker.MessageCount = [this] { return int(Messages.size()); };
    walker.DialogCount = [this] { return dialogsRun; };
    walker.Restore = [this](const QString& keep) { restore(keep); };
    // A tool's own menu is the canvas popup while the tool is open.
    walker.ExtraControls = [](const QString& windowKey) {
        std::vector<WalkStep> steps;
        if (!MainMenuForm || !MainImageForm || MainMenuForm->ActiveToolId == tiNone)
            return steps;
        TToolForm* tool = ToolFormOf(MainMenuForm->ActiveToolId);
        if (!tool || !tool->Form() || ReachabilityWalker::WindowKey(tool->Form()) != windowKey)
            return steps;
        WalkStep step;
        step.kind = WalkStep::Kind::ContextMenu;
        step.window = QStringLiteral("MainForm");
        step.target = ReachabilityWalker::WidgetPath(MainImageForm->Panel, MainForm);
        step.label = windowKey + QStringLiteral(":canvas (right click)");
        steps.push_back(step);
        // The vector tool opens its popup on the right mouse press itself.
        if (MainMenuForm->ActiveToolId == tiVector) {
            step.kind = WalkStep::Kind::RightPress;
            step.target = ReachabilityWalker::WidgetPath(MainImageForm->iMainImage, MainForm);
            step.label = windowKey + QStringLiteral(":canvas (right press)");
            steps.push_back(step);
        }
        return steps;
    };
    // The vector tool's popup belongs to Object Edit.
    const auto objectEdit = [] {
        if (VectorForm && VectorForm->ToolMode != 2 && VectorForm->sbObjectEdit->isEnabled())
            QTest::mouseClick(VectorForm->sbObjectEdit, Qt::LeftButton);
    };
    // The free transform's frame, drawn over the canvas.
    walker.CanvasState = [](lumora::test::WorldState& world) {
        const TCtrlTFunc* transform = freeTransform();
        if (!transform)
            return;
        QStringList points;
        for (const TFramePoint& p : transform->Frame.P)
            points << QStringLiteral("%1,%2").arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2);
        world[QStringLiteral("tool:free transform frame")] = points.join(u' ');
    };
    // What some controls need to show their work, by a part of their name:
    // a tool to close, a step to redo.
    walker.Prepare = {
        // The free transform has no window: its menu is the canvas popup
        // while it runs. Moving the central point back wants it moved away.
        { "CtrlTPopupMenu", [this] { startFreeTransform(); } },
        { "CtrlTPopupMenu > Move the central point", [] { dragPivotAside(); } },
        { "(Etc/ControlT)", [this] { areaForMoveCopy = selectWholeByKey() || areaForMoveCopy; } },
        { "(Normal/Exit)", [] {
             if (!MainMenuForm || MainMenuForm->ActiveToolId != tiNone)
                 return;
             for (TToolTag tag : { TToolTag::sbDraw, TToolTag::sbColorChange, TToolTag::sbClear, TToolTag::sbFill })
                 if (QToolButton* button = MainMenuForm->Button(tag); button->isEnabled()) {
                     QTest::mouseClick(button, Qt::LeftButton);
                     return;
                 }

         } },
        // The vector tool's Undo takes back an object drawn with it, its
        // Redo one taken back.
        { "VectorForm:UndoRedoPanel/btUndo", [] { vectorObjectToUndo(); } },
        { "VectorForm:UndoRedoPanel/btRedo", [] {
             vectorObjectToUndo();
             if (VectorForm && VectorForm->btUndo->isEnabled())
                 QTest::mouseClick(VectorForm->btUndo, Qt::LeftButton);
         } },
        // The drawing panel shows with a drawing tool.
        { "VectorForm:DrawPanel/", [] {
             if (VectorForm && VectorForm->ToolMode != 1)
                 QTest::mouseClick(VectorForm->sbLine, Qt::LeftButton);
         } },
        // The line-type button serves the line and curve tools only.
        { "VectorForm:DrawPanel/rzbtnLType", [] {
             if (VectorForm && !VectorForm->rzbtnLType->isEnabled())
                 QTest::mouseClick(VectorForm->sbLine, Qt::LeftButton);
         } },
        { "VectorForm:canvas (right press)", objectEdit },
        { "VectorForm:VectorPopupMenu", objectEdit },
        { "PaletteForm:pnCMYHLS/rzbtTo", [this] { pickColour(200); } },
        { "MainMenuForm:sbCombo", [this] { activateOneLayerDesign(); } },
        { "MainMenuForm:sbJacquard", [this] { activateOneLayerDesign(); } },
        // The stripe tool's buttons act on stripes: one warp stripe, laid
        // by a click in the colour column.
        { "StripeForm:", [] {
             TToolForm* tool = ToolFormOf(tiStripe);
             auto* form = tool ? qobject_cast<TStripeForm*>(tool->Form()) : nullptr;
             if (!form || !form->Design.Lists[StripeWarp].empty())
                 return;
             QTableWidget* grid = form->rzgrdWarp;
             const QRect cell = grid->visualRect(grid->model()->index(1, 1));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
         } },
        // Run floats one repeat: a whole run's history step, taken back by
        // the undo window's pen later in the walk, reads back unchanged
        // (the image history's fault noted at the stripe end-to-end test).
        { "StripeForm:rzbbtnRun", [] {
             TToolForm* tool = ToolFormOf(tiStripe);
             if (auto* form = tool ? qobject_cast<TStripeForm*>(tool->Form()) : nullptr)
                 QTest::mouseClick(form->rzbbtnOneRepeat, Qt::LeftButton);
         } },
        // A pool colour for the combo tool's buttons that empty the pool.
        { "ComboMenu:sbChange", [] { pickColour(9); } },
        { "SelectorPanel/sbComboNew", [] {
             pickColour(9);
             // The palette window reports no pick of the entry it already
             // shows as chosen.
             TToolForm* tool = ToolFormOf(tiCombo);
             if (auto* menu = tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr; menu && menu->Selector->GetCount() == 0)
                 QTest::mouseClick(menu->sbComboAll, Qt::LeftButton);
         } },
        // The hue panel opens with the hue sub-mode's Run on a pool.
        { "ComboMenu:HuePanel/", [] {
             TToolForm* tool = ToolFormOf(tiCombo);
             auto* menu = tool ? qobject_cast<TComboMenu*>(tool->Form()) : nullptr;
             if (!menu || !menu->sbHue->isVisible() || menu->HuePanel->isVisible())
                 return;
             if (menu->rzbitbtnExit->isEnabled())
                 QTest::mouseClick(menu->rzbitbtnExit, Qt::LeftButton);
             QTest::mouseClick(menu->sbHue, Qt::LeftButton);
             if (menu->Selector->GetCount() == 0)
                 QTest::mouseClick(menu->sbComboAll, Qt::LeftButton);
             QTest::mouseClick(menu->rzbitbtnRun, Qt::LeftButton);
         } },
        { "rztbRead", [] {
             if (LibraryForm)
                 LibraryForm->rztbMerge->click();
         } },
        // Clearing a colour selection wants one; loading the saved one wants
        // another selection shown.
        { "PenManagerForm:EtcPanel/ColorPanel/sbNew", [] {
             if (PenManagerForm)
                 PenManagerForm->Selector->AddColor(9);
         } },
        { "PenAndNaviTabForm:RzPageControl/qt_tabwidget_stackedwidget/TabSheet1/PenManagerForm/EtcPanel/ColorPanel/sbNew",
            [] {
                if (PenManagerForm)
                    PenManagerForm->Selector->AddColor(9);
            } },
        { "PenManagerForm:EtcPanel/ColorPanel/sbBefore", [] {
             if (!PenManagerForm)
                 return;
             PenManagerForm->Selector->AddColor(9);
             PenManagerForm->Selector->SaveToFile(PenManagerForm->PenIniFile(), QStringLiteral("Color"));
             PenManagerForm->Selector->Initial();
         } },
        { "PaletteForm:PanelProtect/SpeedButtonProtectNew", [] {
             if (PaletteForm)
                 PaletteForm->ColorSelectorProtect->AddColor(9);
         } },
        // The exit button folds an open panel away.
        { "PaletteForm:SpeedButtonExit", [] {
             if (PaletteForm && PaletteForm->OpenPanel == TPaletteForm::OpenNone)
                 QTest::mouseClick(PaletteForm->sbCMYHLS, Qt::LeftButton);
         } },
        // Guides to take away, a colour list to empty.
        { "PopupIndex > Index Reset", [] {
             for (QMdiSubWindow* sub : MainForm->ClientArea->subWindowList())
                 if (auto* d = qobject_cast<TMainImageForm*>(sub->widget()); d && d->GuideXCount == 0) {
                     d->GuideX[0] = 10;
                     d->GuideXCount = 1;
                 }
         } },
        // The move/copy tool lifts the selection.
        { "sbMoveCopy", [this] { areaForMoveCopy = selectWholeByKey() || areaForMoveCopy; } },
        // The reproportion tool works on the selection; RECT, the X axis
        // and the starting size are what it opens with.
        { "sbRepro", [this] { areaForMoveCopy = selectWholeByKey() || areaForMoveCopy; } },
        { "ReproForm:rzbtRect", [] { reproForm([](TReproForm& f) { f.FunctionClick(f.rzbtPull); }); } },
        { "ReproPopupMenu > Rectangle", [] { reproForm([](TReproForm& f) { f.FunctionClick(f.rzbtPull); }); } },
        { "ReproForm:rzplRect/rzmtInit", [] { keyOnDesign(Qt::Key_Left, Qt::NoModifier); } },
        { "ReproForm:rzplPersp/rzmtXaxis", [] { reproForm([](TReproForm& f) { f.PopupYClick(1); }); } },
        { "PopupXaxis > Up", [] { reproForm([](TReproForm& f) { f.PopupXClick(1); }); } },
        { "PopupXaxis > Down", [] { reproForm([](TReproForm& f) { f.PopupXClick(0); }); } },
        { "PopupYaxis > Left", [] { reproForm([](TReproForm& f) { f.PopupYClick(1); }); } },
        { "PopupYaxis > Right", [] { reproForm([](TReproForm& f) { f.PopupYClick(0); }); } },
        // The link sets the typed sizes back to the starting size.
        { "ReproForm:rzplRect/rzmtLink", [] {
             reproForm([](TReproForm& f) {
                 f.rzmtLink->setChecked(false);
                 f.rzcbEnable->setChecked(true);
                 f.rzcbEnableClick();
                 f.nedXSize->SetValue(50);
             });
         } },
        // A fixed angle closes the angle entry until a rotation type is picked again.
        { "MoveCopyForm:rzpnRotateBand/RotatePanel/", [] {
             if (MoveCopyForm && !MoveCopyForm->btnRotateRun->isEnabled())
                 QTest::mouseClick(MoveCopyForm->rzmtbtRotate, Qt::LeftButton);
         } },
        // Copy > Normal is the type and function the window opens with.
        { "MoveCopyPopupMenu/Copy1 > Normal", [] {
             if (MoveCopyForm)
                 QTest::mouseClick(MoveCopyForm->rzmtbtTBMirror, Qt::LeftButton);
         } },
        // The manual repeat takes the selection as its unit.
        { "sbManualRepeat", [] {
             if (MainImageForm && MainImageForm->WorkArea && !MainImageForm->WorkArea->Mask)
                 QTest::keyClick(MainImageForm, Qt::Key_A, Qt::ControlModifier);
         } },
        // The image assembly's work-area buttons open the points and the
        // grid to a selection.
        { "rzbtIASetWorkArea", [] {
             if (MainImageForm && MainImageForm->WorkArea && !MainImageForm->WorkArea->Mask)
                 QTest::keyClick(MainImageForm, Qt::Key_A, Qt::ControlModifier);
         } },
        { "rzbtIAWorkArea", [] {
             if (!ImageAssembleForm || ImageAssembleForm->AssembleMode != TImageAssembleForm::amWorkArea
                 || !MainImageForm || !MainImageForm->WorkArea || MainImageForm->WorkArea->Mask)
                 return;
             VQLayerImage* view = MainImageForm->iMainImage;
             const QPoint from(view->BitmapToCanvasX(20), view->BitmapToCanvasY(20));
             const QPoint to(view->BitmapToCanvasX(60), view->BitmapToCanvasY(50));
             QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
             QTest::mouseMove(view, to);
             QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
         } },
        // Inverting wants a work area.
        { "(WorkArea/Invert)", [] {
             if (MainImageForm && MainImageForm->WorkArea && !MainImageForm->WorkArea->Mask)
                 QTest::keyClick(MainImageForm, Qt::Key_A, Qt::ControlModifier);
         } },
        { "WindowForm:pnOutline/pnSurfaceMulti/sbSurfaceMultiNew", [] {
             if (WindowForm)
                 WindowForm->csSurfaceMulti->AddColor(9);
         } },
        // The colour change tool's HLS page: a colour to clear, a saved
        // list other than the one shown; its kind menu sits on the page of
        // the adjustment, after Next.
        { "ColorChangeForm:pnHLS256/pnHLS256Source/sbHLSNew", [] {
             if (ColorChangeForm)
                 ColorChangeForm->csHLS->AddColor(9);
         } },
        { "popup:ColorChangeForm:popupmenuHLSCMY", [] {
             if (!ColorChangeForm)
                 return;
             ColorChangeForm->HLSClick();
             if (!ColorChangeForm->FullColour && ColorChangeForm->Step256 == 1) {
                 ColorChangeForm->ChoiceColorChanged(9);
                 ColorChangeForm->NextClick();
             }
         } },
        { "ColorChangeForm:pnHLS256/pnHLS256Source/sbHLSBefore", [] {
             if (!ColorChangeForm)
                 return;
             TColorSelector& selector = *ColorChangeForm->csHLS;
             selector.Initial();
             selector.AddColor(9);
             selector.SaveToFile(TColorChangeForm::SettingsFile(), QStringLiteral("ColorSelector(HLS)"));
             selector.Initial();
         } },
        // The palette grouping tool's colour lists: a colour to clear, an
        // empty list to fill, a saved list other than the one shown.
        { "pl3/rzmtUserNew", [] { groupingSelector(true, [](TColorSelector& s) { s.AddColor(9); }); } },
        { "pl2/rzmtFilterNew", [] { groupingSelector(false, [](TColorSelector& s) { s.AddColor(9); }); } },
        { "pl3/rzmtUserAll", [] { groupingSelector(true, [](TColorSelector& s) { s.Initial(); }); } },
        { "pl2/rzmtFilterAll", [] { groupingSelector(false, [](TColorSelector& s) { s.Initial(); }); } },
        { "pl3/rzmtUserBefore", [] { groupingSelector(true, savedOtherList(TGroupingForm::UserSection)); } },
        { "pl2/rzmtFilterBefore", [] { groupingSelector(false, savedOtherList(TGroupingForm::FilterSection)); } },
        { "StippleForm:sbNew", [] {
             if (StippleForm)
                 StippleForm->stColorSelector->AddColor(9);
         } },
        { "SpreadFillForm:rzpn256/SpeedButtonNew", [] {
             if (SpreadFillForm)
                 SpreadFillForm->ColorSelector->AddColor(9);
         } },
        // The line type shows for lines, the last centre for circles.
        { "DrawForm:pumnLType", [] {
             if (DrawForm && !DrawForm->rzbtnLType->isVisible())
                 QTest::mouseClick(DrawForm->sbLine, Qt::LeftButton);
         } },
        { "DrawForm:rzpnlOption/rzcbFill", [] {
             if (DrawForm && !DrawForm->rzcbFill->isVisible())
                 QTest::mouseClick(DrawForm->sbLine, Qt::LeftButton);
         } },
        { "DrawForm:rzpnlButton/rzbtFirst", [] {
             if (DrawForm && !DrawForm->rzbtFirst->isVisible())
                 QTest::mouseClick(DrawForm->sbLine, Qt::LeftButton);
         } },
        // The region undo of the stack (the choice at start) brings back the
        // last region; a swap needs a region shown.
        { "WindowForm:pnUndo/rzbitbtnRunUndo", [] {
             if (WindowForm && WindowForm->rbStack->isEnabled() && !WindowForm->rbStack->isChecked())
                 QTest::mouseClick(WindowForm->rbStack, Qt::LeftButton, Qt::NoModifier, QPoint(8, WindowForm->rbStack->height() / 2));
         } },
        // The rectangle, picked again, is picked from another shape.
        { "WindowPopupMenu/ShapePopup > Rectangular", [] {
             if (WindowForm)
                 WindowForm->miShapeSquare->trigger();
         } },
        { "DrawForm:rzpnlButton/rzbtnLastCenter", [] {
             if (DrawForm && !DrawForm->rzbtnLastCenter->isVisible())
                 DrawForm->mnitmCircle->trigger();
         } },
        // O.K confirms text: a base line dragged on the canvas and two
        // characters typed.
        { "TextForm:pnOk/ButtonOK", [] {
             if (!TextForm || !MainImageForm || TextForm->ButtonOK->isEnabled())
                 return;
             VQLayerImage* view = MainImageForm->iMainImage;
             const QPoint from(view->BitmapToCanvasX(20), view->BitmapToCanvasY(60));
             const QPoint to(view->BitmapToCanvasX(120), view->BitmapToCanvasY(60));
             QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
             QTest::mouseMove(view, to);
             QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
             QTest::keyClicks(TextForm->Edit, QStringLiteral("ab"));
         } },
        { "Redo", [this] {
             strokeOnCanvas();
             if (MainImageForm)
                 MainImageForm->UndoStep();
         } },
    };
    previousMessageHandler = qInstallMessageHandler(quietPlatformNotes);
    openWorld(part.fullColour ? Design24 : Design8);
    ASSERT_FALSE(HasFailure());
    walker.LearnNoise();
    walker.StartPass(QLatin1String(part.fullColour ? "full colour" : "256 colours"));
    // Names of recent files hold the part's own scratch folder.
    const auto sameName = [root = scratch.path()](QString control) {
        return control.replace(root, QLatin1String("<scratch>"));
    };
    walker.Judges = [&](const QString& control) { return shareOf(sameName(control)) == part.share; };
    for (const char* window : { "MainForm", "MainMenuForm", "FullViewForm", "PenManagerForm", "PaletteForm" })
        walker.AddWindow(QLatin1String(window));
    WalkStep canvasRightClick;
    canvasRightClick.kind = WalkStep::Kind::ContextMenu;
    canvasRightClick.window = QStringLiteral("MainForm");
    canvasRightClick.target = ReachabilityWalker::WidgetPath(MainImageForm->Panel, MainForm);
    canvasRightClick.label = QStringLiteral("free transform:canvas (right click)");
    ASSERT_TRUE(walker.AddPopup(QStringLiteral("MainMenuForm:CtrlTPopupMenu"), QStringLiteral("MainForm"), canvasRightClick));
    walker.Walk(shortcutKeys());
    qInstallMessageHandler(previousMessageHandler);

    // A known gap holds for the passes it shows in; it is stale once no pass
    // finds the control silent (the parts add up below).
    std::map<std::string, int> counts;
    WalkTotals mine;
    mine.reach = walker.Reach();
    for (const QString& control : walker.AllWalked())
        mine.walked.insert(sameName(control));
    for (const WalkRecord& record : walker.Records()) {
        mine.judged.insert(sameName(record.pass + u'|' + record.control));
        const bool silent = record.outcome == WalkOutcome::NoOp || record.outcome == WalkOutcome::Unreachable;
        const bool gap = knownGaps().count(record.control) > 0;
        ++counts[gap && silent ? "known gap" : lumora::test::OutcomeName(record.outcome)];
        if (gap) {
            mine.gapsWalked.insert(record.control);
            if (silent)
                mine.gapsSilent.insert(record.control);
            continue;
        }
        EXPECT_FALSE(silent) << "[" << record.pass.toStdString() << "] " << record.control.toStdString() << ": "
                             << lumora::test::OutcomeName(record.outcome) << " "
                             << record.changed.join(", ").toStdString();
    }
    // What the windows showed of their layout, less the faults known.
    for (const QString& fault : walker.LayoutFaults()) {
        const auto known = std::find_if(knownLayoutFaults().begin(), knownLayoutFaults().end(),
            [&fault](const auto& entry) { return fault.startsWith(entry.first); });
        EXPECT_TRUE(known != knownLayoutFaults().end()) << "[" << part.name << "] " << fault.toStdString();
        if (known != knownLayoutFaults().end())
            mine.layoutFaultsSeen.insert(known->first);
    }
    std::cout << "[walk] " << part.name << ": " << walker.Records().size() << " controls in " << clock.elapsed()
              << " ms (" << restarts << " frame restarts, " << reopened << " designs reopened):";
    for (const auto& [outcome, n] : counts)
        std::cout << " " << outcome << " " << n << ";";
    std::cout << std::endl;

    // With every part done, what they reached together.
    const std::optional<WalkTotals> totals = addUpParts(GetParam(), mine);
    if (!totals)
        return;
    // The parts drive the same controls; each is judged by one of them.
    for (const QString& control : totals->walked)
        if (!totals->judged.count(control))
            ADD_FAILURE() << control.toStdString() << " was walked by a part that does not judge it and judged by none";
    std::cout << "[walk] all parts: " << totals->judged.size() << " controls judged" << std::endl;
    for (const auto& [control, reason] : knownGaps()) {
        if (!totals->gapsWalked.count(control))
            ADD_FAILURE() << control.toStdString() << " was not walked: take it off the known-gap list";
        else if (!totals->gapsSilent.count(control) && !gapsThatMayAct().count(control))
            ADD_FAILURE() << control.toStdString() << " works now: take it off the known-gap list";
    }
    for (const auto& [fault, reason] : knownLayoutFaults())
        if (!totals->layoutFaultsSeen.count(fault))
            ADD_FAILURE() << fault.toStdString() << " is not seen any more: take it off the known layout faults";
    std::map<QString, QString> unreachedGaps = knownUnreached();
    for (const QStringList& list : { totals->reach.UnreachedMenus(), totals->reach.UnreachedWindows() })
        for (const QString& key : list) {
            std::cout << "[walk] never opened: " << key.toStdString() << std::endl;
            if (unreachedGaps.erase(key) == 0)
                ADD_FAILURE() << key.toStdString() << " exists but no control opens it";
        }
    for (const auto& [key, reason] : unreachedGaps)
        ADD_FAILURE() << key.toStdString() << " opens now: take it off the known-unreached list";
}

INSTANTIATE_TEST_SUITE_P(Parts, ReachabilityWalkTest, ::testing::Range(0, int(walkParts().size())),
    [](const ::testing::TestParamInfo<int>& info) { return walkParts()[size_t(info.param)].name; });

} // namespace
