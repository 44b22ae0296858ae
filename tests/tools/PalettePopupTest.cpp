// The palette popup's items that follow the canvas, opened as the user opens
// them (a menu request on the palette), the free transform of the work area
// with its own popup, and shortcut undo steps that never latch.
#include "MainMenuFixture.h"

#include "tools/LumActionManager.h"
#include "viewer/CaptureData.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>

namespace {

using lumora::test::MainMenuFixture;
using lumora::test::RecordingTool;

// Each test sets up a canvas with makeCanvas, varying its depth and whether it has a work area,
// then opens the popup and checks captions, enabled states or the fixture's messages and log.
// Openings go through openPopup, which returns the top-level captions, while item finds single
// actions by object name. After changing the canvas, the zoom or CaptureList, a test opens the
// popup again before reading it. CaptureList is shared state, so TearDown empties it.
class PalettePopup : public MainMenuFixture {
protected:
    void SetUp() override
    {
        MainMenuFixture::SetUp();
        // Expected captions are looked up by index in the table for LanguageName, so the tests
        // hold no translated text of their own.
        texts.LoadStrings(BinFolder, LanguageName, "MainMenu");
    }
    void TearDown() override
    {
        // The pattern fill test counts on starting with no captured pieces, so whatever a test
        // pushed must go.
        CaptureList.clear();
        MainMenuFixture::TearDown();
    }

    // A right click on the palette opens its popup; it is closed again.
    QStringList openPopup()
    {
        const QPoint at = palette->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, palette->mapToGlobal(at));
        // sendEvent returns once the palette has handled the request, so the visibility check
        // below also requires that the handler does not block while the menu is open.
        QCoreApplication::sendEvent(palette, &request);
        EXPECT_TRUE(palette->PopupMenu1->isVisible());
        QStringList top;
        // Separators become "-" so that the grouping can be compared too. A submenu appears as its
        // title alone, and hidden actions are listed as well.
        for (const QAction* a : palette->PopupMenu1->actions())
            top << (a->isSeparator() ? QStringLiteral("-") : a->text());
        palette->PopupMenu1->hide();
        return top;
    }
    // The search is recursive and so reaches actions inside submenus. A name that matches nothing
    // gives null, and callers use the result directly, so names must match the object names
    // exactly.
    QAction* item(const char* name) const { return palette->PopupMenu1->findChild<QAction*>(name); }
    QString text(int index) const { return texts.GetString(index); }

    TStringTable texts;
};

TEST_F(PalettePopup, DynamicItemsComeOncePerOpeningAndGoWithTheWorkArea)
{
    makeCanvas(24, 1, true);
    // This first result is dropped on purpose: items added afresh without removing the old ones
    // would show up as duplicates in the later openings.
    openPopup();
    const QStringList top = openPopup().mid(0, 6);
    const QStringList expected = { "Capture Overwrite", "-", text(71), text(72), "-", palette->Window1->text() };
    EXPECT_EQ(top, expected);
    const QStringList all = openPopup();
    EXPECT_EQ(all.count("Capture Overwrite"), 1);
    EXPECT_EQ(all.count(text(71)), 1);
    EXPECT_EQ(all.count(text(72)), 1);

    canvas->ClearWorkArea(false);
    const QStringList plain = openPopup();
    // With Window1 back at the top, the separators of the dynamic block must have gone along with
    // its items.
    EXPECT_EQ(plain.first(), palette->Window1->text());
    EXPECT_FALSE(plain.contains(text(71)) || plain.contains("Capture Overwrite"));
    EXPECT_FALSE(palette->subOff->isEnabled());
    EXPECT_FALSE(item("subwindowin")->isEnabled());
}

TEST_F(PalettePopup, CaptureOverwriteOnlyOnFullColourWithAWorkArea)
{
    const struct {
        int depth;
        bool area;
        bool shown;
    } cases[] = { { 8, false, false }, { 8, true, false }, { 24, false, false }, { 24, true, true } };
    for (const auto& c : cases) {
        makeCanvas(c.depth, 1, c.area);
        const QStringList all = openPopup();
        EXPECT_EQ(all.contains("Capture Overwrite"), c.shown) << c.depth << " " << c.area;
        EXPECT_EQ(all.contains(text(71)), c.area) << c.depth << " " << c.area;
        EXPECT_EQ(item("subwindowout")->isEnabled(), c.area) << c.depth << " " << c.area;
    }
}

TEST_F(PalettePopup, PatternFillItemsFollowTheDepthTheAreaAndTheCapturedPieces)
{
    makeCanvas(8, 1, true);
    openPopup();
    // StoPattern is enabled here although nothing has been pushed to CaptureList; at depth 24
    // below, it waits for a captured piece.
    for (const char* name : { "MtoS", "MtoM", "MtoPattern", "StoPattern" })
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    EXPECT_TRUE(item("ByWindow")->isVisible());

    makeCanvas(24, 1, true);
    openPopup();
    for (const char* name : { "MtoS", "MtoM", "MtoPattern", "StoPattern", "StoRotate" })
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    EXPECT_FALSE(item("ByWindow")->isVisible());
    auto fillPiece = std::make_unique<TCaptureData>();
    fillPiece->Kind = CaptureKindFill;
    CaptureList.push_back(std::move(fillPiece));
    openPopup();
    EXPECT_FALSE(item("StoPattern")->isEnabled()) << "the fill tool's own piece is no user capture";
    // A piece with its default Kind counts as a user capture, unlike the fill piece already in the
    // list.
    CaptureList.push_back(std::make_unique<TCaptureData>());
    openPopup();
    EXPECT_TRUE(item("StoPattern")->isEnabled());
    EXPECT_TRUE(item("StoRotate")->isEnabled());
}

TEST_F(PalettePopup, ZoomItemsZoomAboutThePointThePopupOpenedAt)
{
    makeCanvas(8);
    canvas->resize(400, 300);
    canvas->show();
    QCoreApplication::processEvents();
    const QPoint point = view->mapToGlobal(QPoint(20, 16));
    // openPopup sends its event at the palette's centre, yet PopupPosition must equal this point,
    // so the position has to come from the cursor.
    QCursor::setPos(point);
    openPopup();
    EXPECT_EQ(palette->PopupPosition, point);
    EXPECT_FALSE(item("Zoom1_1")->isEnabled()) << "the zoom in force";
    ASSERT_EQ(item("Zoom3_2")->text(), "Zoom : 3/2");
    item("Zoom3_2")->trigger();
    EXPECT_EQ(view->GetZoomIn(), 3);
    EXPECT_EQ(view->GetZoomOut(), 2);
    item("Zoom16_1")->trigger();
    EXPECT_EQ(view->GetZoomIn(), 16);
    // Enabled states are read after a new opening: 16/1 is now in force, so its item is disabled
    // and 1/1 can be chosen again.
    openPopup();
    EXPECT_TRUE(item("Zoom1_1")->isEnabled());
    EXPECT_FALSE(item("Zoom16_1")->isEnabled());
}

TEST_F(PalettePopup, InvertRegionInvertsAndTransformRegionSaysItIsNotInThisVersion)
{
    makeCanvas(8, 1, true);
    const QRect before = canvas->WorkArea->Bounds;
    openPopup();
    item("InvertRegion1")->trigger();
    // The inverted area must carry a mask, and its bounds must differ from those copied before the
    // inversion.
    ASSERT_TRUE(canvas->WorkArea->Mask);
    EXPECT_NE(canvas->WorkArea->Bounds, before);
    openPopup();
    item("TransformRegion1")->trigger();
    // Comparing the whole list also shows that the inversion before it raised no message.
    EXPECT_EQ(messages, QStringList { text(81) });
    EXPECT_EQ(palette->ActiveToolId, tiNone);
}

TEST_F(PalettePopup, CtrlTSaysItIsNotInThisVersionUntilTheEngineIsThere)
{
    makeCanvas(8, 1, true);
    TLumAction controlT(nullptr, "Etc", "ControlT", palette);
    palette->ExecuteShortcutAction(controlT);
    EXPECT_EQ(messages, QStringList { text(81) });
    EXPECT_EQ(palette->ActiveToolId, tiNone);
}

TEST_F(PalettePopup, TheFreeTransformTakesItsModesInTwoRadioGroups)
{
    makeCanvas(8, 1, true);
    // Registering a form is what lets ControlT start the tool here instead of showing text(81).
    // The lambda hands out the fixture's log and alive, so the form must not outlive the fixture.
    RegisterToolForm(tiFreeTransform,
        [this](QWidget* owner) -> TToolForm* { return new RecordingTool(tiFreeTransform, owner, log, alive); });
    TLumAction controlT(nullptr, "Etc", "ControlT", palette);
    palette->ExecuteShortcutAction(controlT);
    ASSERT_EQ(palette->ActiveToolId, tiFreeTransform);
    QMenu* menu = palette->CtrlTPopupMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CanvasPopupMenu(canvas.get()), menu);
    auto checks = [menu] {
        QString marks;
        // One digit per tag, in this order: "10010" means Free0 is checked in the first group and
        // Free9 in the second.
        for (int tag : { 0, 1, 2, 9, 10 })
            marks += menu->findChild<QAction*>(QStringLiteral("Free%1").arg(tag))->isChecked() ? '1' : '0';
        return marks;
    };
    auto click = [menu](int tag) { menu->findChild<QAction*>(QStringLiteral("Free%1").arg(tag))->trigger(); };
    EXPECT_EQ(checks(), "10010");
    click(1);
    EXPECT_EQ(checks(), "01010");
    // Free3 sends its SubMode to the tool but belongs to neither group's marks, so Free1 stays
    // checked.
    click(3);  // Rotate 180'
    EXPECT_EQ(checks(), "01010");
    click(10);
    EXPECT_EQ(checks(), "01001");
    click(10);
    EXPECT_EQ(checks(), "01001") << "a radio item clicked again stays checked";
    // The second click on Free10 is still passed on, hence two entries with 10. No entry comes
    // before the first click, so the initial marks are set without calling SubMode.
    EXPECT_EQ(log.filter("SubMode").join(' '),
        "32:SubMode(CtrlT,1) 32:SubMode(CtrlT,3) 32:SubMode(CtrlT,10) 32:SubMode(CtrlT,10)");

    // Pressed again while it runs, Ctrl+T starts nothing new.
    palette->ExecuteShortcutAction(controlT);
    EXPECT_EQ(log.filter("InitForm").size(), 1);

    palette->CloseActiveTool(true);
    log.clear();
    // With the tool closed, a click must neither move the marks nor reach a form; the log was
    // cleared first so that entries from closing do not count.
    click(2);
    EXPECT_EQ(checks(), "01001");
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(PalettePopup, EveryShortcutUndoAndRedoIsOneStep)
{
    makeCanvas(8);
    QStringList frame;
    // The hook records each step in place of a frame and holds a reference to the local list, so
    // it must not be called after this test ends.
    palette->FrameShortcut = [&frame](const QString& category, const QString& caption) {
        frame << category + "/" + caption;
    };
    TLumAction undo(nullptr, "Normal", "Undo", palette);
    TLumAction redo(nullptr, "Normal", "Redo", palette);
    // Repeating each action back to back matters: if a shortcut latched, the second Undo or Redo
    // would be missing and fewer than five entries recorded.
    for (TLumAction* a : { &undo, &undo, &redo, &redo, &undo })
        palette->ExecuteShortcutAction(*a);
    // The outer parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(frame, (QStringList { "Normal/Undo", "Normal/Undo", "Normal/Redo", "Normal/Redo", "Normal/Undo" }));
}

} // namespace
