// The tool palette's protocol: one active tool, the closing table with the
// tools that refuse, the windows a tool posts its own end to, and the
// forwarding of colour, palette, cursor, unit, wheel, key, paint and mask
// events to the active tool.
#include "MainMenuFixture.h"

#include "colour_controls/DIB256Palette.h"
#include "palette/PaletteForm.h"
#include "platform/RegistryIniFile.h"
#include "foundation/Configuration.h"
#include "pens/PenManager.h"
#include "pens/Shape.h"
#include "tools/ToolPlaceholder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using lumora::test::MainMenuFixture;
using lumora::test::OpenableTools;
using lumora::test::RecordingTool;

// Fixture for the palette's central rule that one tool at a time is active. Tests open tools by
// id, fire an event at the palette and compare the shared log of the recording forms, in which
// each entry begins with the id of the receiving tool.
class ToolPalette : public MainMenuFixture {
protected:
    // Opens a tool on a canvas of the depth it needs: the full-colour
    // grouping workspace (6) on 24 bits, every other tool on 8 bits.
    void open(int id)
    {
        // The previous tool is closed before the canvas may be replaced, so no tool is left
        // working on a canvas that is being destroyed.
        palette->CloseActiveTool(true);
        const int depth = id == tiNewGrouping ? 24 : 8;
        // A canvas of the right depth is reused, so flags a test sets on it carry over to later
        // tools unless the test clears them.
        if (!canvas || canvas->iMainImage->CurrentBitmap->BitsPerPixel != depth)
            makeCanvas(depth);
        palette->OpenToolById(id);
        ASSERT_EQ(palette->ActiveToolId, id);
    }

    // What reaches the tools when `event` runs with tool `id` active.
    QStringList fire(int id, const std::function<void()>& event)
    {
        open(id);
        // Cleared after opening, so InitForm and the closing of an earlier tool do not count as
        // results of the event.
        log.clear();
        event();
        return log;
    }

    static std::vector<int> allTools()
    {
        // Takes a copy, because the shared list is constant and lacks the grouping workspace,
        // which opens on 24-bit canvases. The result is 29 ids plus that one, 30 in all.
        std::vector<int> ids = OpenableTools();
        ids.push_back(tiNewGrouping);
        return ids;
    }

    // For every tool: the call `event` makes on it, by the table of
    // receivers; the tools not in the table get nothing.
    void expectTable(const std::function<void()>& event, const std::map<int, QString>& receivers)
    {
        for (int id : allTools()) {
            SCOPED_TRACE(id);
            const QStringList calls = fire(id, event);
            const auto it = receivers.find(id);
            if (it != receivers.end())
                EXPECT_EQ(calls, QStringList { QStringLiteral("%1:%2").arg(id).arg(it->second) });
            else
                EXPECT_TRUE(calls.isEmpty()) << calls.join(' ').toStdString();
        }
    }
    // Shorthand for events that make the same call on each receiver: it fills a table with that
    // call and hands it to the other overload.
    void expectTable(const std::function<void()>& event, const std::set<int>& receivers, const QString& call)
    {
        std::map<int, QString> table;
        for (int id : receivers)
            table[id] = call;
        expectTable(event, table);
    }

    void addMainMenus()
    {
        for (const char* name :
            { "FileItem", "EditItem", "CaptureItem", "ImageItem", "ViewItem", "WindowItem", "HelpItem" })
            main->menuBar()->addMenu(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    }
    // Returns the object names sorted, so that the result can be compared with a fixed list
    // whatever order the menus are found in.
    QStringList disabledMainMenus() const
    {
        QStringList off;
        for (QMenu* menu : main->menuBar()->findChildren<QMenu*>())
            if (!menu->menuAction()->isEnabled())
                off << menu->objectName();
        off.sort();
        return off;
    }
};

// ---- one active tool -------------------------------------------------------------------

TEST_F(ToolPalette, EveryToolOpensAloneWithItsWindowShownAndItsButtonDown)
{
    registerTools();
    makeCanvas(8);
    // These start after their window is shown; the others before.
    const std::set<int> startAfterShow = { tiText, tiJacquard, tiUndo, tiVector };
    // Remembers the tool of the previous round, because each one is left open for the next to
    // replace.
    int previous = tiNone;
    for (int id : OpenableTools()) {
        SCOPED_TRACE(id);
        log.clear();
        palette->OpenToolById(id);
        ASSERT_EQ(palette->ActiveToolId, id);
        EXPECT_EQ(openForms(), std::vector<int> { id });
        // Counted by the forms' constructors and destructors, so it also catches a window that is
        // no longer registered but was never deleted.
        EXPECT_EQ(alive, 1) << "the previous tool's window is freed";
        ASSERT_TRUE(tool(id));
        EXPECT_TRUE(tool(id)->isVisible());
        EXPECT_EQ(downButtons(), QStringList { palette->ToolButton(id)->objectName() });
        // The recording form adds " shown" when it is already visible during InitForm, and that
        // suffix reveals the order of starting and showing.
        EXPECT_TRUE(log.contains(QStringLiteral("%1:InitForm(0)%2").arg(id).arg(startAfterShow.count(id) ? " shown" : "")))
            << log.join(' ').toStdString();
        // Clear, smooth and the reflection window have no closing call to look for. The others are
        // closed unforced on a switch, except the vector tool, which receives true even then.
        if (previous != tiNone && previous != tiClear && previous != tiSmooth && previous != tiReflection) {
            EXPECT_EQ(log.first(), QStringLiteral("%1:CloseTool(%2)").arg(previous).arg(previous == tiVector ? "true" : "false"))
                << "the previous tool closes before the next one starts";
        }
        previous = id;
    }
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_TRUE(openForms().empty());
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(downButtons().isEmpty());
}

// Uses real mouse clicks, so the checked state that Qt toggles on a click must end up agreeing
// with the tool that is active.
TEST_F(ToolPalette, ClickingTheActiveToolsButtonClosesItAnotherButtonSwitchesTools)
{
    registerTools();
    makeCanvas(8);
    QToolButton* draw = palette->Button(TToolTag::sbDraw);
    QToolButton* fill = palette->Button(TToolTag::sbFill);

    QTest::mouseClick(draw, Qt::LeftButton);
    EXPECT_EQ(palette->ActiveToolId, tiDraw);
    EXPECT_EQ(downButtons(), QStringList { "sbDraw" });

    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_EQ(palette->ActiveToolId, tiFill);
    EXPECT_EQ(openForms(), std::vector<int> { tiFill });
    EXPECT_EQ(downButtons(), QStringList { "sbFill" });

    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_TRUE(openForms().empty());
    EXPECT_TRUE(downButtons().isEmpty());
    EXPECT_EQ(alive, 0);
}

// ---- closing -------------------------------------------------------------------------------

TEST_F(ToolPalette, ClosingRunsEachToolsOwnClosingStepWithItsFlag)
{
    registerTools();
    // No closing hook: clear, smooth, the reflection window.
    const std::set<int> withoutHook = { tiClear, tiSmooth, tiReflection };
    // Each tool is closed with both flags, because some pass the caller's flag on and others
    // receive a fixed value.
    for (const bool forced : { true, false }) {
        for (int id : allTools()) {
            SCOPED_TRACE(testing::Message() << id << (forced ? " forced" : ""));
            open(id);
            log.clear();
            ASSERT_TRUE(palette->CloseActiveTool(forced));
            QStringList expected;
            // The workspace comes in two forms. Form 6 is asked first and with true in both
            // rounds; the hidden form 5 then gets the caller's flag.
            if (id == tiNewGrouping)
                expected = { "6:CloseTool(true)", QStringLiteral("5:CloseTool(%1)").arg(forced ? "true" : "false") };
            else if (id == tiCombo)
                expected = { "19:CloseTool(false)" };
            else if (id == tiVector)
                expected = { "31:CloseTool(true)" };
            else if (!withoutHook.count(id))
                expected = { QStringLiteral("%1:CloseTool(%2)").arg(id).arg(forced ? "true" : "false") };
            EXPECT_EQ(log, expected);
            EXPECT_EQ(palette->ActiveToolId, tiNone);
            EXPECT_TRUE(openForms().empty());
            EXPECT_EQ(alive, 0);
        }
    }
}

// A refusal must hold even against a forced close, and must leave the form, its button and the
// active id as they were. It also blocks opening another tool and closing the palette.
TEST_F(ToolPalette, ARefusingToolStaysActiveAndNothingElseOpens)
{
    // Only the combo, the vector tool and the grouping workspace may refuse;
    // colour change asks too but is closed anyway.
    registerTools({ tiColorChange, tiNewGrouping, tiCombo, tiVector });
    for (int id : { tiCombo, tiVector, tiNewGrouping }) {
        SCOPED_TRACE(id);
        open(id);
        EXPECT_FALSE(palette->CloseActiveTool(true));
        EXPECT_EQ(palette->ActiveToolId, id);
        ASSERT_TRUE(tool(id));
        EXPECT_TRUE(tool(id)->isVisible());
        EXPECT_EQ(downButtons(), QStringList { palette->ToolButton(id)->objectName() });

        log.clear();
        // The click would toggle the Draw button by itself, so the check of the pressed buttons
        // below also proves that the palette put it back.
        QTest::mouseClick(palette->Button(TToolTag::sbDraw), Qt::LeftButton);
        EXPECT_EQ(palette->ActiveToolId, id);
        EXPECT_FALSE(ToolFormOf(tiDraw));
        // The pattern is anchored at the start, because a plain search for "9:" would also match
        // the combo's "19:".
        EXPECT_TRUE(log.filter(QRegularExpression("^9:")).isEmpty()) << "no draw form was made";
        EXPECT_EQ(downButtons(), QStringList { palette->ToolButton(id)->objectName() });
        EXPECT_FALSE(palette->close()) << "the palette may not close either";

        // Lets the form go, so that the next round can open its own tool.
        tool(id)->refuse = false;
        EXPECT_TRUE(palette->CloseActiveTool(true));
        EXPECT_TRUE(openForms().empty());
    }

    // This form also answers false, yet the palette closes it.
    open(tiColorChange);
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_TRUE(openForms().empty());
}

// While the 24-bit grouping workspace is open the main window's menus are disabled. They come back
// only after a close that succeeds, since a refused one leaves the workspace running.
TEST_F(ToolPalette, TheGroupingWorkspaceTakesTheMainMenusAndARefusalKeepsThemOff)
{
    registerTools({ tiNewGrouping });
    addMainMenus();
    open(tiNewGrouping);
    ASSERT_TRUE(tool(tiGrouping));
    EXPECT_FALSE(tool(tiGrouping)->isVisible()) << "the 256-colour grouping form stays hidden";
    EXPECT_EQ(tool(tiGrouping)->windowTitle(), "Grouping");
    EXPECT_TRUE(tool(tiNewGrouping)->isVisible());
    // Listed alphabetically to match the sorted result of disabledMainMenus.
    const QStringList all = { "CaptureItem", "EditItem", "FileItem", "HelpItem", "ImageItem", "ViewItem",
        "WindowItem" };
    EXPECT_EQ(disabledMainMenus(), all);

    EXPECT_FALSE(palette->CloseActiveTool(true));
    EXPECT_EQ(palette->ActiveToolId, tiNewGrouping);
    EXPECT_TRUE(tool(tiGrouping) && tool(tiNewGrouping));
    EXPECT_EQ(disabledMainMenus(), all);

    tool(tiNewGrouping)->refuse = false;
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_TRUE(openForms().empty());
    EXPECT_TRUE(disabledMainMenus().isEmpty());
}

// One button serves two tools. An 8-bit canvas opens the grouping form alone, a 24-bit canvas
// opens the workspace together with that form, and without a canvas nothing opens.
TEST_F(ToolPalette, GroupingOpensByTheCanvasDepth)
{
    registerTools();
    palette->OpenGroupingTool();
    EXPECT_EQ(palette->ActiveToolId, tiNone) << "no canvas, no grouping";
    makeCanvas(8);
    palette->OpenGroupingTool();
    EXPECT_EQ(palette->ActiveToolId, tiGrouping);
    EXPECT_EQ(openForms(), std::vector<int> { tiGrouping });
    palette->OpenGroupingTool();
    EXPECT_EQ(palette->ActiveToolId, tiNone) << "the button toggles";
    // The toggle has closed the 8-bit tool by now, so the next call opens afresh on the new depth.
    makeCanvas(24);
    palette->OpenGroupingTool();
    EXPECT_EQ(palette->ActiveToolId, tiNewGrouping);
    EXPECT_EQ(openForms(), (std::vector<int> { tiGrouping, tiNewGrouping }));
    EXPECT_EQ(downButtons(), QStringList { "sbGrouping" });
}

TEST_F(ToolPalette, ARunningReflectionLeavesTheFloatingStateForTheNextClose)
{
    registerTools();
    open(tiReflection);
    // The palette asks the form for its state on closing. A non-zero answer leaves tiFloatingPaste
    // active with no window open, and a second close is needed to reach tiNone.
    tool(tiReflection)->operation = 1;
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(palette->ActiveToolId, tiFloatingPaste);
    EXPECT_TRUE(openForms().empty());
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(palette->ActiveToolId, tiNone);

    // A new form is made with state 0, so one close is enough.
    open(tiReflection);
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(palette->ActiveToolId, tiNone) << "without a running reflection";
}

TEST_F(ToolPalette, ToolsMadeElsewhereCloseThroughThePaletteToo)
{
    // The image vectorizer (made by the main window) and the free transform
    // (an object of the palette): set up the way their makers do.
    makeCanvas(8);
    // The form is entered in the table and the id is set directly, with no factory involved.
    // CloseActiveTool has to find the form there and delete it.
    ToolForms[tiImageVectorizer] = new RecordingTool(tiImageVectorizer, main.get(), log, alive);
    palette->ActiveToolId = tiImageVectorizer;
    EXPECT_TRUE(palette->CloseActiveTool(false));
    EXPECT_TRUE(log.isEmpty()) << "the vectorizer has no closing hook";
    EXPECT_EQ(alive, 0);

    // Without a parent no window would free this form, so the count returning to 0 shows that the
    // palette deletes it.
    auto* transform = new RecordingTool(tiFreeTransform, nullptr, log, alive);
    transform->operation = 2;
    ToolForms[tiFreeTransform] = transform;
    palette->ActiveToolId = tiFreeTransform;
    EXPECT_EQ(palette->GetFreeTransformState(), 2);
    bool overlay = false;
    // Stands in for the frame overlay of the transform and notes whether it is ever called.
    view->OnPaintDirectly = [&overlay](HDC, int, int, int, int) { overlay = true; };
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(log, QStringList { "32:CloseTool(true)" });
    // Its frame overlay goes with it; the canvas's own overlays are back.
    ASSERT_TRUE(view->OnPaintDirectly);
    QImage pixels(8, 8, QImage::Format_RGB32);
    gdi::DeviceContext dc(pixels);
    // A callback being set does not tell which one it is, so it is called with a real device
    // context. If the old overlay were still installed, the flag would turn true.
    view->OnPaintDirectly(&dc, 0, 0, 8, 8);
    dc.endPaint();
    EXPECT_FALSE(overlay);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(palette->GetFreeTransformState(), 0);

    // This state has no form at all, and closing it just resets the id.
    palette->ActiveToolId = tiTransformRegion;
    EXPECT_TRUE(palette->CloseActiveTool(true));
    EXPECT_EQ(palette->ActiveToolId, tiNone);
}

// Opening Draw both clears and disables the pen window's pressure switch, and closing enables it.
// Opening 3D mapping instead puts the pen back to the normal kind, unexpanded.
TEST_F(ToolPalette, DrawToolTakesThePensPressureSwitchWhileOpenAnd3DResetsThePen)
{
    registerTools();
    TPenManagerForm pen;
    pen.rzcbPressure->setChecked(true);
    open(tiDraw);
    EXPECT_FALSE(pen.rzcbPressure->isChecked());
    EXPECT_FALSE(pen.rzcbPressure->isEnabled());
    palette->CloseActiveTool(true);
    EXPECT_TRUE(pen.rzcbPressure->isEnabled());

    // A refused switch leaves the pressure switch alone.
    registerTools({ tiCombo });
    open(tiCombo);
    // The combo refuses to close, so Draw never opens. The pen window must not have been touched
    // before that refusal is known.
    palette->OpenDrawTool();
    EXPECT_TRUE(pen.rzcbPressure->isEnabled());

    // The combo is allowed to close now, since open would otherwise fail to reach 3D mapping.
    tool(tiCombo)->refuse = false;
    pen.PenKind = TPenManagerForm::pkCrayon;
    pen.Expanded = 1;
    open(ti3DMapping);
    EXPECT_EQ(pen.PenKind, TPenManagerForm::pkNormal);
    EXPECT_EQ(pen.Expanded, 0);
}

// ---- the document window ----------------------------------------------------------------

TEST_F(ToolPalette, TheDocumentWindowReachesThePaletteThroughItsHook)
{
    // The document window is not given the palette here. Its close query, zoom change, tool
    // enabling and destruction arrive through the hook that the fixture installs.
    registerTools({ tiCombo });
    makeCanvas(8);
    palette->OpenComboTool();
    EXPECT_FALSE(canvas->FormCloseQuery()) << "the combo refuses, so the design stays open";
    EXPECT_EQ(palette->ActiveToolId, tiCombo);
    // Allows the close, so that the Draw tool can take the combo's place.
    tool(tiCombo)->refuse = false;

    palette->OpenDrawTool();
    log.clear();
    canvas->BeforeZoomChange();
    EXPECT_EQ(log, QStringList { "9:Paint" });

    // Starts from disabled buttons, so the enabled ones afterwards are the work of the canvas's
    // call.
    palette->DisableToolButtons();
    canvas->EnableTools(true);
    EXPECT_TRUE(palette->Button(TToolTag::sbWindow)->isEnabled());
    EXPECT_TRUE(palette->Button(TToolTag::sbStitch)->isEnabled());

    // A document window that goes closes the tool working on it.
    canvas.reset();
    // The view went with the canvas, so the pointer is cleared before anything can use it.
    view = nullptr;
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_TRUE(openForms().empty());
}

TEST_F(ToolPalette, TheCanvasPanelShowsTheActiveToolsMenuOrThePalettes)
{
    registerTools();
    // Declared before the factory that captures it by reference, and alive until the test ends,
    // since the form hands out its address as the canvas menu.
    QMenu drawMenu;
    for (const char* name : { "Line1", "Curve1", "Other1" })
        drawMenu.addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    // Registered after registerTools so that it replaces the recording factory for Draw and leaves
    // the others in place.
    RegisterToolForm(tiDraw, [this, &drawMenu](QWidget* owner) {
        auto* t = new RecordingTool(tiDraw, owner, log, alive);
        t->popup = &drawMenu;
        return t;
    });
    makeCanvas(8);
    palette->CloseActiveTool(true);
    EXPECT_EQ(CanvasPopupMenu(canvas.get()), palette->PopupMenu1);
    EXPECT_EQ(canvas->Panel->contextMenuPolicy(), Qt::CustomContextMenu);

    palette->OpenDrawTool();
    EXPECT_EQ(CanvasPopupMenu(canvas.get()), &drawMenu);
    // The menu's items were created with their object names as texts. Opening the tool gave Line1
    // and Curve1 their proper texts.
    EXPECT_EQ(drawMenu.actions()[0]->text(), "Line");
    EXPECT_EQ(drawMenu.actions()[1]->text(), "Curve");
    EXPECT_EQ(drawMenu.actions()[2]->text(), "Other1") << "items without a text of their own keep theirs";

    palette->OpenFillTool();
    EXPECT_EQ(CanvasPopupMenu(canvas.get()), palette->PopupMenu1) << "a tool without a menu leaves the palette's";
}

// ---- tools that end themselves -----------------------------------------------------------

TEST_F(ToolPalette, AToolEndsItselfAfterItsOwnHandlerReturns)
{
    registerTools();
    open(tiDraw);
    RecordingTool* draw = tool(tiDraw);
    bool aliveAfterPost = false;
    // Ends the tool from inside one of its own methods. Deleting the form right there would
    // destroy an object whose code is still running, so the close is posted and takes effect in
    // the event loop.
    draw->onCommand = [&](const QString&) {
        MainMenuForm->PostCloseActiveTool();
        aliveAfterPost = ToolFormOf(tiDraw) == draw;
    };
    draw->ExecuteCommand("Exit");
    EXPECT_TRUE(aliveAfterPost);
    // Until events are processed the tool is still the active one.
    EXPECT_EQ(palette->ActiveToolId, tiDraw);
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_EQ(alive, 0);

    // A placeholder's close box ends its tool the same way.
    for (auto& factory : ToolFormFactories)
        factory = nullptr;
    open(tiStipple);
    QWidget* window = ToolFormOf(tiStipple)->Form();
    // Closing the window by itself does not change the active tool; it asks for the close, which
    // again waits for the event loop.
    window->close();
    EXPECT_EQ(palette->ActiveToolId, tiStipple);
    QCoreApplication::processEvents();
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_FALSE(ToolFormOf(tiStipple));
}

TEST_F(ToolPalette, AStyleFormThatCannotStartIsClosedAtOnce)
{
    registerTools();
    makeCanvas(8);
    // Overrides the style factory with a form whose StartFailed answers true. The palette asks
    // after InitForm and then closes the form unforced, as the log's two entries show.
    RegisterToolForm(tiStyle, [this](QWidget* owner) {
        auto* t = new RecordingTool(tiStyle, owner, log, alive);
        t->startFails = true;
        return t;
    });
    palette->OpenStyleTool();
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    EXPECT_EQ(log, (QStringList { "14:InitForm(0)", "14:CloseTool(false)" }));
    EXPECT_EQ(alive, 0);
}

// ---- forwarding ----------------------------------------------------------------------------

TEST_F(ToolPalette, ColourChoiceGoesToTheToolOrToThePenWindowAndThePenColourFollows)
{
    registerTools();
    TPaletteForm paletteWindow;
    // Makes the local window the global palette window. It has to be reset before the test
    // returns, because the window is destroyed at that point.
    PaletteForm = &paletteWindow;
    TPalette colours;
    paletteWindow.DIB256Palette->SetPalette(&colours);
    TPenManagerForm pen;
    // Entry 7 of what the palette window shows (an active canvas shows its own palette there).
    auto entry7 = [&paletteWindow] {
        const uint32_t colour = paletteWindow.DIB256Palette->GetPalette()->GetColorRef(7);
        // The pen colour is set to 0 before each choice, so an entry of 0 would make the later
        // comparison succeed without the colour having followed.
        EXPECT_NE(colour, 0u);
        return colour;
    };

    // The pen window's spread takes a chosen colour as its first colour:
    // that shows whether its own ChoiceColorChanged ran.
    auto choose = [&] {
        // FirstColor starts at 0 and becomes 7 only if the pen window handled the choice, which
        // separates that path from the plain change of pen colour.
        pen.ColorSpread = 1;
        pen.SpreadMade = 0;
        pen.NextShape = 0;
        pen.FirstColor = 0;
        // The entry is written on every run, because opening a tool may bring a new canvas whose
        // palette is then the one shown.
        paletteWindow.DIB256Palette->GetPalette()->SetRGB(7, 0x12, 0x34, 0x56);
        pen.PenShape->SetPenColor(0);
        palette->ChoiceColorChanged(7);
    };
    const std::set<int> tools = { tiColorChange, tiGrouping, tiDraw, tiFill, tiSpreadFill, tiStipple, tiStripe, tiSeparate,
        tiCombo, tiJacquard, tiShadow, tiVector };
    for (int id : allTools()) {
        SCOPED_TRACE(id);
        const QStringList calls = fire(id, choose);
        EXPECT_EQ(calls, tools.count(id) ? QStringList { QStringLiteral("%1:Choice(7)").arg(id) } : QStringList {});
        // For Draw both receive the choice: the tool logs it and the pen window takes it as first
        // colour. For the other tools FirstColor stays 0.
        EXPECT_EQ(pen.FirstColor, id == tiDraw ? 7 : 0) << "only the Draw tool shares the choice with the pen";
        EXPECT_EQ(pen.PenShape->PenColor(), entry7()) << "the pen colour always follows";
    }
    // With no tool active the pen window takes the tool's place as receiver.
    palette->CloseActiveTool(true);
    choose();
    EXPECT_EQ(pen.FirstColor, 7) << "without a tool the pen window takes the colour";
    EXPECT_EQ(pen.PenShape->PenColor(), entry7());
    PaletteForm = nullptr;
}

TEST_F(ToolPalette, PaletteColourCursorUnitAndWheelReachOnlyTheirTools)
{
    registerTools();
    // The stipple and the stripe take the palette's colour as a choice.
    expectTable([this] { palette->PaletteColorChanged(5); },
        { { tiCombo, "Palette(5)" }, { tiShadow, "Palette(5)" }, { tiStipple, "Choice(5)" },
            { tiStripe, "Choice(5)" } });
    // The cursor event arrives at the tool as the same PaletteChanged call that a palette colour
    // change makes, but has a different receiver.
    expectTable([this] { palette->PaletteCursorChanged(6); }, { tiColorChange }, "Palette(6)");
    expectTable(
        [this] {
            // UnitChanged takes no argument, so the value the tools receive is read from the
            // canvas and must be set there first.
            canvas->UnitType = 1;
            palette->UnitChanged();
        },
        { tiWindow, tiRepro, tiStripe, tiPatternRepeat, tiVector, ti3DMapping }, "Unit(1)");
    expectTable([this] { palette->ActiveToolMouseWheel(Qt::ShiftModifier, 120); }, { tiNewGrouping, tiCombo },
        "Wheel(120)");
}

TEST_F(ToolPalette, KeysReachTheToolsThatTakeKeys)
{
    registerTools();
    // After processing is absent from this set: in the table run its fields have no focus, and it
    // must get nothing.
    const std::set<int> takeKeys = { tiWindow, tiMoveCopy, tiColorChange, tiGrouping, tiNewGrouping, tiAutoRepeat,
        tiManualRepeat, tiDraw, tiRepro, tiSpreadFill, tiStipple, tiSeparate, tiStitch, tiText, tiCombo, tiScratch,
        tiUndo, tiPatternRepeat, ti3DMapping, tiVector, tiImageAssemble, tiStyle };
    expectTable([this] { palette->ActiveToolKeyDown(canvas.get(), 83, Qt::NoModifier); }, takeKeys, "Key(83,0)");

    // Without a canvas nothing is forwarded.
    EXPECT_TRUE(fire(tiDraw, [this] { palette->ActiveToolKeyDown(nullptr, 83, Qt::NoModifier); }).isEmpty());

    // After processing takes keys only while typing into its own fields.
    open(tiAfter);
    // A child of the tool's window, so that while it has the focus the palette counts the key as
    // typed into the tool.
    auto* field = new QLineEdit(tool(tiAfter));
    field->show();
    field->setFocus();
    log.clear();
    palette->ActiveToolKeyDown(canvas.get(), 65, Qt::NoModifier);
    EXPECT_EQ(log, QStringList { "29:Key(65,0)" });

    // The transform-region state ends on Enter.
    palette->CloseActiveTool(true);
    // This state has no form, so the palette itself handles the key. Key 65 leaves the state alone
    // and key 13 ends it.
    palette->ActiveToolId = tiTransformRegion;
    palette->ActiveToolKeyDown(canvas.get(), 65, Qt::NoModifier);
    EXPECT_EQ(palette->ActiveToolId, tiTransformRegion);
    palette->ActiveToolKeyDown(canvas.get(), 13, Qt::NoModifier);
    EXPECT_EQ(palette->ActiveToolId, tiNone);
}

// Covers key 46 with and without Shift, a work area and a tool. The counter shows whether the
// canvas was cleared and how often, and the log shows what the tool itself received.
TEST_F(ToolPalette, DeleteClearsInsideTheWorkAreaOnceOrDeletesTheVectorSelection)
{
    registerTools();
    int clears = 0;
    palette->ClearWindowIn = [&clears](TMainImageForm*) { ++clears; };
    struct Case {
        int tool;
        bool workArea;
        Qt::KeyboardModifiers shift;
        int clears;
        QStringList calls;
    };
    // Without a tool, Shift clears only if there is a work area. With Fill open, Shift does not
    // clear even then. Draw gets the key in addition to the clearing, while the vector tool gets a
    // delete command before the key and the canvas is left alone.
    const std::vector<Case> cases = {
        { tiNone, false, Qt::NoModifier, 1, {} },
        { tiNone, false, Qt::ShiftModifier, 0, {} },
        { tiNone, true, Qt::ShiftModifier, 1, {} },
        { tiFill, false, Qt::NoModifier, 1, {} },
        { tiFill, true, Qt::ShiftModifier, 0, {} },
        { tiDraw, false, Qt::NoModifier, 1, { "9:Key(46,0)" } },
        { tiVector, false, Qt::NoModifier, 0, { QStringLiteral("31:Tool(%1)").arg(int(TToolCommand::DeleteSelection)), "31:Key(46,0)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.workArea << " " << int(c.shift));
        // Closes the tool before makeCanvas replaces the canvas it works on.
        palette->CloseActiveTool(true);
        makeCanvas(8, 1, c.workArea);
        if (c.tool != tiNone)
            palette->OpenToolById(c.tool);
        log.clear();
        // Reset for each case, so that a count of 1 means one clearing for this key press.
        clears = 0;
        palette->ActiveToolKeyDown(canvas.get(), 46, c.shift);
        EXPECT_EQ(clears, c.clears);
        EXPECT_EQ(log, c.calls);
    }
}

TEST_F(ToolPalette, PaintMaskAndTheSmallForwardersReachTheirTools)
{
    registerTools();
    makeCanvas(8);
    // The result is true when no tool is active and false when one is, even if that tool takes no
    // paint call.
    EXPECT_TRUE(palette->PaintActiveTool(canvas.get()));
    for (int id : allTools()) {
        SCOPED_TRACE(id);
        // Starts as true, so the false checked below must come from the call.
        bool noTool = true;
        const QStringList calls = fire(id, [&] { noTool = palette->PaintActiveTool(canvas.get()); });
        EXPECT_FALSE(noTool);
        // A repaint reaches the tools in two ways: four of them are told to cancel their
        // operation, four others to paint, and the rest hear nothing.
        if (id == tiMoveCopy || id == tiManualRepeat || id == tiRepro || id == tiImageAssemble)
            EXPECT_EQ(calls, QStringList { QStringLiteral("%1:Cancel").arg(id) });
        else if (id == tiDraw || id == tiFill || id == tiStitch || id == ti3DMapping)
            EXPECT_EQ(calls, QStringList { QStringLiteral("%1:Paint").arg(id) });
        else
            EXPECT_TRUE(calls.isEmpty());
    }

    expectTable([this] { palette->MaskChanged(); }, { tiMoveCopy, tiManualRepeat }, "Mask");
    open(tiManualRepeat);
    // Set after opening, because opening the manual repeat ends the canvas's repeat and would
    // clear the flag again.
    canvas->IsRepeat = true;
    log.clear();
    palette->MaskChanged();
    EXPECT_TRUE(log.isEmpty()) << "not while the canvas repeats";
    // The next tools reuse this canvas, so the flag must not stay behind.
    canvas->IsRepeat = false;

    // Turns a command into the number that the recording form logs. Inside this test it hides the
    // fixture's method of the same name.
    auto tool = [](TToolCommand c) { return QString::number(int(c)); };
    // The four calls run in one go, so the log also fixes their order.
    EXPECT_EQ(fire(tiVector, [this] {
        palette->VectorEditCut();
        palette->VectorEditCopy();
        palette->VectorEditPaste();
        palette->VectorColorChanged();
    }),
        (QStringList { "31:Tool(" + tool(TToolCommand::CutText) + ")", "31:Tool(" + tool(TToolCommand::CopyText) + ")",
            "31:Tool(" + tool(TToolCommand::PasteText) + ")",
            "31:Tool(" + tool(TToolCommand::ColorSelectedText) + ")" }));
    expectTable([this] { palette->TextCursorTimer(); }, { tiText },
        "Tool(" + tool(TToolCommand::BlinkCursor) + ")");
    expectTable([this] { palette->ArrangeComboForms(); }, { tiCombo },
        "Tool(" + tool(TToolCommand::FitComboForms) + ")");
    expectTable([this] { palette->UpdateFabricView(); }, { ti3DMapping },
        "Tool(" + tool(TToolCommand::RefreshFabricForm) + ")");
}

// ---- placeholders -----------------------------------------------------------------------------

TEST_F(ToolPalette, ToolsWithoutTheirOwnWindowOpenAPlaceholderUnderTheToolsCaption)
{
    makeCanvas(8);
    // Needs an entry for each id in OpenableTools, since at() throws on an unknown key.
    const std::map<int, QString> captions = { { 1, "Work Area" }, { 2, "Move/Copy" }, { 3, "Color Change" },
        { 4, "Clear" }, { 5, "Grouping" }, { 7, "Auto Repeat" }, { 8, "Manual Repeat" }, { 9, "Draw" },
        { 10, "Reproportion" }, { 11, "Fill" }, { 12, "Spread Fill" }, { 13, "Stipple" }, { 14, "Style" },
        { 15, "Stripe" }, { 16, "Color Separate" }, { 17, "Stitch" }, { 18, "Text" }, { 19, "Color Combo" },
        { 20, "Smooth" }, { 21, "Scratch" }, { 22, "Jacquard" }, { 23, "Undo" }, { 25, "Pattern Repeat" },
        { 26, "3D Mapping" }, { 27, "Shadow" }, { 29, "After Processing" }, { 31, "Vector" },
        { 33, "Image Assemble" }, { 35, "Bitmap Reflection" } };
    for (int id : OpenableTools()) {
        SCOPED_TRACE(id);
        // No factory is registered, so the palette falls back to its placeholder form for each
        // tool.
        palette->OpenToolById(id);
        ASSERT_EQ(palette->ActiveToolId, id);
        auto* placeholder = dynamic_cast<TToolPlaceholderForm*>(ToolFormOf(id));
        ASSERT_TRUE(placeholder);
        EXPECT_TRUE(placeholder->isVisible());
        EXPECT_EQ(placeholder->windowTitle(), captions.at(id));
        EXPECT_EQ(placeholder->lbNotice->text(), captions.at(id) + ": this tool is not part of this version yet.");
    }
    palette->CloseActiveTool(true);
    makeCanvas(24);
    // The workspace is checked separately because it needs a 24-bit canvas; it shares the caption
    // Grouping with tool 5.
    palette->OpenGroupingTool();
    EXPECT_EQ(ToolFormOf(tiNewGrouping)->Form()->windowTitle(), "Grouping");
}

// ---- placement -------------------------------------------------------------------------------

TEST(ToolPlacement, FormsGoBelowThePaletteOrLeftOfItWhenTheMainWindowIsTooLow)
{
    // The first row below the palette is 40 + 102 = 142, and a window of the palette's width to
    // its left starts at 800 - 204 = 596.
    const QRect palette(800, 40, 204, 102);  // outer rectangle, main-window client coordinates
    const QSize form(150, 120);
    using P = TToolPlacement;
    struct Case {
        P rule;
        int clientHeight;
        int screenRows;
        QRect expected;
    };
    // A 120-high form placed below ends at 262, which fits into 900 rows but not into 250, so it
    // moves left to y = 40. There it ends at 160, too low for 140 rows, so y becomes 140 - 120 =
    // 20. In a rule, width 0 keeps the form's 150 and -1 takes the palette's 204. The small-screen
    // rules apply at 768 rows and no longer at 769.
    const std::vector<Case> cases = {
        { {}, 900, 1080, QRect(800, 142, 204, 120) },  // below, as wide as the palette
        { {}, 250, 1080, QRect(596, 40, 204, 120) },  // too low: left of the palette at its top
        { {}, 140, 1080, QRect(596, 20, 204, 120) },  // lower still: bottom-aligned with the client area
        { { P::Standard, 0, 99 }, 900, 1080, QRect(800, 142, 150, 99) },  // auto repeat: own width
        { { P::Standard, 210, 190 }, 900, 1080, QRect(800, 142, 210, 190) },  // manual repeat
        { { P::Standard, -1, 185 }, 900, 1080, QRect(800, 142, 204, 185) },  // text
        { { P::LeftOnSmallScreen }, 900, 768, QRect(596, 40, 204, 120) },  // draw on a small screen
        { { P::LeftOnSmallScreen }, 900, 769, QRect(800, 142, 204, 120) },
        { { P::OverPaletteOnSmallScreen }, 900, 768, QRect(800, 40, 204, 120) },  // the combo covers the palette
        { { P::OverPaletteOnSmallScreen }, 900, 1024, QRect(800, 142, 204, 120) },
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(PlaceToolForm(cases[i].rule, palette, form, cases[i].clientHeight, cases[i].screenRows),
            cases[i].expected)
            << i;
}

TEST_F(ToolPalette, AToolWindowSitsRightBelowThePaletteInTheMainWindow)
{
    registerTools();
    makeCanvas(8);
    // The palette is a window of its own, so its place inside the main window is converted to
    // screen coordinates.
    palette->move(main->mapToGlobal(QPoint(700, 30)));
    // Lets the move take effect before the palette's frame is used to place a tool.
    QCoreApplication::processEvents();
    palette->OpenManualRepeatTool();
    QWidget* form = ToolFormOf(tiManualRepeat)->Form();
    EXPECT_EQ(form->parentWidget(), main.get()) << "the main window is the tool window's parent";
    EXPECT_EQ(form->size(), QSize(210, 190));
    // QRect's bottomLeft is the last row still inside the rectangle, so one more pixel gives the
    // first row below it, with neither gap nor overlap.
    EXPECT_EQ(form->frameGeometry().topLeft(), palette->frameGeometry().bottomLeft() + QPoint(0, 1));
    EXPECT_EQ(form->windowTitle(), "Manual Repeat");

    palette->OpenDrawTool();
    QWidget* draw = ToolFormOf(tiDraw)->Form();
    // Draw has no size of its own in its rule and takes the palette's width, unlike the manual
    // repeat's fixed 210.
    EXPECT_EQ(draw->frameGeometry().width(), palette->frameGeometry().width()) << "as wide as the palette";
    EXPECT_EQ(draw->frameGeometry().topLeft(), palette->frameGeometry().bottomLeft() + QPoint(0, 1));
}

// ---- help movies -------------------------------------------------------------------------------

TEST_F(ToolPalette, EachButtonPlaysItsOwnToolsMovieThroughAConfiguredPlayerOnly)
{
    EXPECT_EQ(TMainMenuForm::ToolMovieFile(int(TToolTag::sbDraw)), "dezudez/drawing.scm");
    EXPECT_EQ(TMainMenuForm::ToolMovieFile(int(TToolTag::sbRepro)), "dezudez/reproportion.scm");
    EXPECT_EQ(TMainMenuForm::ToolMovieFile(int(TToolTag::sbShadow)), "dezudez/shadow.scm");
    EXPECT_EQ(TMainMenuForm::ToolMovieFile(int(TToolTag::sbUndo)), "dezudez/undo.scm");
    // The empty name marks a button without a movie, for which the click further down neither
    // starts a player nor reports anything.
    EXPECT_EQ(TMainMenuForm::ToolMovieFile(int(TToolTag::sbImageAssemble)), "");

    QTest::mouseClick(palette->Button(TToolTag::sbFill), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(messages, QStringList { "can't play screencam movie." }) << "no player configured";

    const QString folder = scratch.file("player");
    const QString out = scratch.file("played.txt");
    lumora::test::writeFakeMoviePlayer(folder, out, { "dezudez/drawing.scm" });
    // The player's folder is stored after the palette was built, so the palette has to look it up
    // at the time of the click. UpdateFile must succeed first, or the setting would not be there
    // to read.
    platform::TRegistryIniFile registry(RegistryRoot);
    registry.WriteString("Directory", "screencam", folder);
    ASSERT_TRUE(registry.UpdateFile());
    QTest::mouseClick(palette->Button(TToolTag::sbImageAssemble), Qt::RightButton, Qt::ShiftModifier);
    // The one message from the first click is expected to be followed by a second here, after the
    // player's folder has been set.
    EXPECT_EQ(messages.size(), 2) << "a button without a movie starts nothing";
    QTest::mouseClick(palette->Button(TToolTag::sbDraw), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(palette->ActiveToolId, tiNone) << "the right click opens no tool";
    // Waits for the player's own record: its folder, a bar and the full path of the movie. That
    // proves the file was resolved against the configured folder.
    EXPECT_EQ(lumora::test::waitForPlayed(out), folder + "|" + folder + "/dezudez/drawing.scm");
}

// ---- memory -------------------------------------------------------------------------------------

TEST_F(ToolPalette, OpeningAndClosingAToolWindowAThousandTimesKeepsTheMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed memory in quarantine";
#endif
    makeCanvas(8);
    // One round calls OpenDrawTool twice: the first call opens the tool and the second closes it,
    // as a second click on the button would. Events are processed each time so that posted work
    // does not pile up.
    auto cycle = [this](int times) {
        for (int i = 0; i < times; ++i) {
            palette->OpenDrawTool();
            palette->OpenDrawTool();
            QCoreApplication::processEvents();
        }
    };
    cycle(200);  // warm-up: caches, fonts, the first backing stores
    const long before = lumora::test::ResidentKilobytes();
    // ResidentKilobytes gives -1 when the figure cannot be read, and the test then fails here
    // instead of comparing meaningless numbers.
    ASSERT_GT(before, 0);
    cycle(1000);
    const long after = lumora::test::ResidentKilobytes();
    EXPECT_EQ(palette->ActiveToolId, tiNone);
    // The limit of 1024 kB over 1000 rounds allows about 1 kB for each, so a window leaked on
    // every round would exceed it.
    EXPECT_LT(after - before, 1024) << "grew from " << before << " kB to " << after << " kB";
    RecordProperty("RssBeforeKb", int(before));
    RecordProperty("RssAfterKb", int(after));
}

} // namespace
