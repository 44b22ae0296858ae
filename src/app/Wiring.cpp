/*
 * Fills the FrameTools table with factories and hooks, then runs the wiring function of each tool.
 * The factories are only stored here; a window comes into being when its factory is called. The
 * windows find one another through globals such as FullViewForm, PenManagerForm and MainMenuForm,
 * which the hooks test because they may run while a window does not exist. The placement of the
 * floating windows builds on the order overview, pen window, palette window, each taking its top
 * from the one before.
 */
#include "app/GroupingWiring.h"
#include "app/ComboToolWiring.h"
#include "app/ImageVectorizerWiring.h"
#include "app/JacquardToolWiring.h"
#include "app/StripeToolWiring.h"
#include "app/StyleToolWiring.h"
#include "app/Wiring.h"

#include "app/AutoRepeatWiring.h"
#include "app/ColourToolWiring.h"
#include "app/EffectToolWiring.h"
#include "app/FillToolWiring.h"
#include "app/ManualRepeatWiring.h"
#include "app/FilterWiring.h"
#include "app/PaletteToolWiring.h"
#include "app/PatternRepeatWiring.h"
#include "app/PrintWiring.h"
#include "app/FreeTransformWiring.h"
#include "app/MoveCopyWiring.h"
#include "app/SelectionWiring.h"
#include "app/SpreadFillWiring.h"
#include "app/PreferencesWiring.h"
#include "app/ReflectionToolWiring.h"
#include "app/ReproWiring.h"
#include "app/TextToolWiring.h"
#include "app/VectorToolWiring.h"
#include "vectorio/VectorFileRoutes.h"
#include "app/Mapping3DWiring.h"

#include "app/ToolWiring.h"
#include "colour_controls/DIB256Palette.h"
#include "foundation/Tablet.h"
#include "palette/PaletteForm.h"
#include "repeat/RepeatTools.h"
#include "pens/PenAndNaviTabForm.h"
#include "pens/PenDocumentLink.h"
#include "pens/PenManager.h"
#include "tools/LumActionManager.h"
#include "tools/MainMenu.h"
#include "tools/ToolFieldKeys.h"
#include "tools/ToolForm.h"
#include "viewer/FrameTools.h"
#include "viewer/FullView.h"
#include "viewer/Layer_f.h"
#include "viewer/MainForm.h"
#include "viewer/MainImage.h"
#include "vectortool/VectorForm.h"

#include <QScreen>
#include <QToolButton>

namespace {

// The shortcut set as the frame sees it. Until the tool palette takes the
// dispatch over, a fired action runs the frame's own commands.
class TShortcutSet : public IFrameShortcuts {
public:
    explicit TShortcutSet(TMainForm& frame) : manager_(&frame)
    {
        LumActionManager = &manager_;
        // Goes through the MainForm global at the time of the call, so an action fired without a
        // frame does nothing.
        manager_.ExecuteShortcutAction = [](TLumAction& action) {
            if (MainForm)
                MainForm->ExecuteShortcut(action.Category, action.Caption);
        };
        frame.ShortcutKeyOf = [this](const QString& category, const QString& caption) {
            // An action that is not found gives an empty key sequence, which callers can treat as
            // no shortcut.
            const TLumAction* action = manager_.FindAction(category, caption, false);
            return action ? action->shortcut() : QKeySequence();
        };
        manager_.OnShortcutsChanged = [&frame] { frame.ShowMenuShortcuts(); };
        // Loaded last, so that whatever the load sets off finds the global and the handlers in
        // place.
        manager_.LoadStartupSet();
    }
    ~TShortcutSet() override
    {
        // The hooks are cut before manager_ is destroyed, which happens after this body.
        // ShortcutKeyOf captures this object and would otherwise reach into a dead manager; the
        // frame is looked up through its global because it may already be gone.
        manager_.OnShortcutsChanged = nullptr;
        if (MainForm)
            MainForm->ShortcutKeyOf = nullptr;
        // Cleared only while it still points here, so a set that has taken the global over keeps
        // it.
        if (LumActionManager == &manager_)
            LumActionManager = nullptr;
    }
    void SetActive(bool active) override { manager_.SetActive(active); }
    void SetEnabled(bool enabled) override { manager_.SetEnabled(enabled); }
    void SetFieldFocused(bool focused) override { manager_.SetFieldFocused(focused); }

private:
    TLumActionManager manager_;
    // Must stay declared after manager_: it is built on a finished manager and destroyed before
    // it.
    TToolFieldKeys fieldKeys_ { manager_ };
};

// The floating tool windows stand at the frame's right edge, one below the
// other: overview, pen window, palette window.
void placeAtRight(QWidget& window, const TMainForm& frame, const QWidget* above)
{
    // QRect::right() is left + width - 1. With a frame at 0,0 and 1600 wide, a window 200 wide
    // lands at x = 1599 - 200 - 8 = 1391. The first window starts at y = 60; one below a window
    // whose bottom is 459 starts at 467.
    const QRect area = frame.geometry();
    const int top = above ? above->frameGeometry().bottom() + 8 : area.top() + 60;
    window.move(area.right() - window.frameGeometry().width() - 8, top);
}

QWidget* makeOverview(TMainForm& frame)
{
    auto* overview = new TFullViewForm(&frame);
    placeAtRight(*overview, frame, nullptr);
    return overview;
}

QWidget* makePenWindow(TMainForm& frame)
{
    auto* pen = new TPenManagerForm(&frame, Tablet);
    placeAtRight(*pen, frame, FullViewForm);
    // The canvas strokes with this window's pen; the window works on the
    // active design. The link goes with the window.
    LinkPenWindowAndDocuments(pen);
    // The signal comes from the QObject destructor, when the derived window is already gone, so
    // the lambda takes no pointer to it.
    QObject::connect(pen, &QObject::destroyed, [] { UnlinkPenWindowAndDocuments(); });
    return pen;
}

QWidget* makePaletteWindow(TMainForm& frame)
{
    auto* palette = new TPaletteForm(&frame);
    palette->setWindowFlags(Qt::Tool);
    // Collapsed until one of its panels opens.
    palette->resize(TPaletteForm::FormWidth, TPaletteForm::CollapsedBottom - TPaletteForm::ExitButtonHeight);
    PaletteForm = palette;
    // Placed after the resize, because x is worked out from the window's width. Without a pen
    // window it goes below the overview, and without either at the top.
    placeAtRight(*palette, frame, PenManagerForm ? static_cast<QWidget*>(PenManagerForm) : FullViewForm);
    return palette;
}

// The tab host stands where the overview stood.
QWidget* makePenAndNaviTab(TMainForm& frame, QWidget* pen, QWidget* overview)
{
    // Read before docking: pos() is relative to the parent, so it would no longer be a screen
    // position if the overview moved into the host.
    const QPoint at = overview ? overview->pos() : QPoint();
    auto* host = new TPenAndNaviTabForm(&frame);
    host->hide();
    // qobject_cast turns a null or a widget of another class into null, so Dock must cope with
    // either being absent.
    host->Dock(qobject_cast<TPenManagerForm*>(pen), qobject_cast<TFullViewForm*>(overview));
    if (overview)
        host->move(at);
    else
        placeAtRight(*host, frame, nullptr);
    return host;
}

} // namespace

void WireProgram()
{
    InstallDocumentHosts();
    // The unique_ptr hands the shortcut set to the caller, whose release of it runs the clean-up
    // in the destructor.
    FrameTools.ActionManager = [](TMainForm& frame) -> std::unique_ptr<IFrameShortcuts> {
        return std::make_unique<TShortcutSet>(frame);
    };
    FrameTools.FullViewForm = makeOverview;
    FrameTools.LayerForm = [](TMainForm& frame) -> QWidget* { return new TLayerForm(&frame); };
    FrameTools.PenManagerForm = makePenWindow;
    FrameTools.PenAndNaviTabForm = makePenAndNaviTab;
    FrameTools.PaletteForm = makePaletteWindow;
    FrameTools.ClearColourSpread = [] {
        if (!PenManagerForm)
            return;
        PenManagerForm->ColorSpread = 0;
        PenManagerForm->ColorSelectMode = 0;
        PenManagerForm->SpreadMade = 0;
    };
    FrameTools.ArrangeComboForms = [] {
        if (MainMenuForm)
            MainMenuForm->ArrangeComboForms();
    };
    // Stays below the factories set above, which the palette's wiring expects to find.
    WireToolPalette();
    WirePaletteTools();
    WireComboTool();
    WireJacquardTool();
    WireStripeTool();
    WireStyleTool();
    WireColourTools();
    WireSelectionTool();
    WireMoveCopyTool();
    WireFreeTransform();
    WireReproTool();
    WireReflectionTool();
    InstallRepeatTools();
    WireFillTool();
    WireSpreadFillAndKasuri();
    WireTextTool();
    WireVectorTool();
    // An imported drawing is worked on with the vector tool's Object Edit;
    // an open tool stays open.
    InstallVectorFileRoutes([] {
        if (!MainMenuForm)
            return;
        // With another tool or none active, the vector tool is opened with flag 1. When it is
        // already the active tool, its Object Edit button is pressed instead of opening it again.
        if (MainMenuForm->ActiveToolId != tiVector)
            MainMenuForm->OpenVectorTool(1);
        else if (VectorForm && VectorForm->sbObjectEdit)
            VectorForm->sbObjectEdit->click();
    });
    WirePrinting();
    WireAutoRepeatTool();
    WireManualRepeatTool();
    WireImageAssembleTool();
    WirePatternRepeatTool();
    WirePreferences();
    WireEffectTools();
    WireGroupingTools();
    WireImageFilters();
    WireImageVectorizer();
    WireMapping3DTool();
}
