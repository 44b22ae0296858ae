#include "tools/MainMenu.h"

#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/ScreencamMovie.h"
#include "tools/ToolFamilyHooks.h"
#include "tools/ToolPlaceholder.h"
#include "viewer/ToolWindowPlaces.h"

#include <QCheckBox>
#include <QMenu>

namespace {

struct ToolInfo {
    int family = -1;  // TToolFamily, -1 none
    char section = 0;  // caption: 'M' "MainMenu", 'C' "Common", 0 none (the form sets its own)
    int caption = 0;
    int title = 0;  // for a form that sets its own caption: the placeholder's title ("MainMenu")
    TToolPlacement placement {};
    bool initAfterShow = false;
    bool selfShown = false;  // the form places and shows itself; the palette stays as it is
};

using P = TToolPlacement;

// The width of a form whose title (with a window manager's buttons) or
// widest panel takes more than the palette's width.
constexpr int WideForm = 232;

// By tool id.
const std::array<ToolInfo, ToolIdCount>& toolTable()
{
    static const std::array<ToolInfo, ToolIdCount> table = [] {
        std::array<ToolInfo, ToolIdCount> s {};
        s[tiWindow] = { tfWindow, 'C', 49 };
        s[tiMoveCopy] = { tfMoveCopy, 'M', 1 };
        s[tiColorChange] = { tfColorChange, 'M', 2 };
        s[tiClear] = { tfClear, 'M', 3 };
        s[tiGrouping] = { tfGrouping, 'M', 4 };
        s[tiNewGrouping] = { tfGrouping, 0, 0, 4, {}, true };
        s[tiAutoRepeat] = { tfRepeat, 'M', 49, 0, { P::Standard, 0, 99 } };
        s[tiManualRepeat] = { tfRepeat, 'M', 45, 0, { P::Standard, 210, 190 } };
        s[tiDraw] = { tfDraw, 'C', 50, 0, { P::LeftOnSmallScreen } };
        s[tiRepro] = { tfRepro, 'M', 5 };
        s[tiFill] = { tfFill, 'M', 6 };
        s[tiSpreadFill] = { -1, 'M', 7 };
        s[tiStipple] = { tfStipple, 'M', 8 };
        s[tiStyle] = { -1, 0, 0, 9, {}, false, true };
        s[tiStripe] = { -1, 0, 0, 12, {}, false, true };
        s[tiSeparate] = { -1, 'M', 13 };
        s[tiStitch] = { -1, 'M', 14 };
        s[tiText] = { tfText, 'M', 15, 0, { P::Standard, -1, 185 }, true };
        s[tiCombo] = { -1, 'M', 74, 0, { P::OverPaletteOnSmallScreen } };
        s[tiSmooth] = { tfSmooth, 'M', 17 };
        s[tiScratch] = { -1, 'M', 18 };
        s[tiJacquard] = { -1, 'M', 19, 0, {}, true };
        s[tiUndo] = { tfUndo, 'C', 30, 0, {}, true };
        s[tiPatternRepeat] = { tfPatternRepeat, 'M', 10, 0, { P::Standard, WideForm } };
        s[ti3DMapping] = { tf3DMapping, 'M', 11, 0, { P::Standard, WideForm } };
        s[tiShadow] = { -1, 'M', 22 };
        s[tiAfter] = { tfAfter, 'M', 23, 0, { P::Standard, WideForm } };
        s[tiVector] = { -1, 'M', 76, 0, {}, true };
        s[tiImageAssemble] = { -1, 'M', 75, 0, { P::Standard, WideForm } };
        s[tiReflection] = { tfClear, 'M', 77 };
        return s;
    }();
    return table;
}

struct PopupCaption {
    int tool;
    const char* item;
    char section;
    int index;
};

// The captions the palette gives the items of a tool's own popup menu.
constexpr PopupCaption ToolPopupCaptions[] = {
    { tiMoveCopy, "Copy1", 'C', 63 }, { tiMoveCopy, "Move1", 'C', 64 }, { tiMoveCopy, "Nomal1", 'C', 43 },
    { tiMoveCopy, "Nomal2", 'C', 43 }, { tiMoveCopy, "TBMirror1", 'C', 66 }, { tiMoveCopy, "TBMirror2", 'C', 66 },
    { tiMoveCopy, "LRMirror1", 'C', 67 }, { tiMoveCopy, "LRMirror2", 'C', 67 },
    { tiMoveCopy, "RotationMirror1", 'M', 31 }, { tiMoveCopy, "RotatingMirror1", 'M', 31 },
    { tiMoveCopy, "Rotate1801", 'C', 65 }, { tiMoveCopy, "Rotate1802", 'C', 65 }, { tiMoveCopy, "Rotate1", 'M', 32 },
    { tiMoveCopy, "Rotate2", 'M', 32 }, { tiMoveCopy, "Bend1", 'M', 33 }, { tiMoveCopy, "Bend2", 'M', 33 },
    { tiColorChange, "ByWindow1", 'M', 34 }, { tiColorChange, "ByPen1", 'M', 38 }, { tiColorChange, "Swap1", 'M', 35 },
    { tiColorChange, "SingleSingle1", 'M', 36 }, { tiColorChange, "SingleSingle2", 'M', 36 },
    { tiColorChange, "MultiSingle1", 'M', 37 }, { tiColorChange, "MultiSingle2", 'M', 37 },
    { tiClear, "Whole1", 'C', 35 }, { tiClear, "WindowIn1", 'M', 39 }, { tiClear, "WindowOut1", 'M', 40 },
    { tiGrouping, "Type1", 'M', 41 }, { tiGrouping, "UserColor1", 'M', 42 }, { tiGrouping, "Filter1", 'M', 43 },
    { tiGrouping, "Rearrange1", 'M', 44 }, { tiManualRepeat, "Nomal1", 'C', 43 },
    { tiManualRepeat, "HaltdropVer1", 'C', 73 }, { tiManualRepeat, "HalfdropHor1", 'C', 74 },
    { tiManualRepeat, "MatchNomal1", 'M', 46 }, { tiManualRepeat, "HalfDropVer1", 'M', 47 },
    { tiManualRepeat, "HalfDropHor2", 'M', 48 }, { tiAutoRepeat, "Nomal2", 'C', 43 },
    { tiAutoRepeat, "HalfdropVer2", 'C', 73 }, { tiAutoRepeat, "HalfdropHor3", 'C', 74 },
    { tiAutoRepeat, "Exit1", 'C', 24 }, { tiDraw, "Line1", 'C', 28 }, { tiDraw, "Outline1", 'C', 48 },
    { tiDraw, "Curve1", 'C', 47 }, { tiDraw, "Rectangle1", 'C', 45 }, { tiDraw, "Ellipse1", 'C', 46 },
    { tiDraw, "Square1", 'C', 68 }, { tiDraw, "Circle1", 'C', 62 }, { tiRepro, "Rectangle1", 'C', 45 },
    { tiRepro, "Pull1", 'M', 50 }, { tiRepro, "Persp", 'M', 51 }, { tiFill, "StoS1", 'M', 36 },
    { tiFill, "StoPattern1", 'M', 60 }, { tiFill, "StoRotate1", 'M', 61 }, { tiFill, "MtoS1", 'M', 37 },
    { tiFill, "MtoM1", 'M', 63 }, { tiFill, "MtoPattern1", 'M', 64 }, { tiFill, "MtoRotate1", 'M', 65 },
    { tiStipple, "subLine1", 'C', 28 }, { tiStipple, "subCircle1", 'C', 62 }, { tiStipple, "subRect1", 'C', 45 },
    { tiStipple, "subPattern1", 'M', 53 }, { tiPatternRepeat, "subRegular1", 'M', 54 },
    { tiPatternRepeat, "subIrregular1", 'M', 25 }, { tiPatternRepeat, "subImageSpray1", 'M', 55 },
    { tiPatternRepeat, "FreeLine1", 'C', 50 }, { tiPatternRepeat, "ObliqueLine1", 'M', 66 },
    { tiPatternRepeat, "HVLine1", 'M', 67 }, { tiPatternRepeat, "Rectangle1", 'C', 45 },
    { tiPatternRepeat, "Ellipse1", 'C', 46 }, { tiPatternRepeat, "Curve1", 'C', 47 },
    { tiSmooth, "ChooseColor1", 'M', 56 }, { tiSmooth, "ChooseArea1", 'M', 57 }, { tiSmooth, "Whole1", 'M', 58 },
};

// The tool help movies by button Tag (the movie of the tool the button
// opens), below the player's folder.
constexpr const char* ToolMovies[ToolButtonCount] = {
    "dezudez/selection.scm",  // sbWindow
    "dezudez/copy_move.scm",  // sbMoveCopy
    "dezudez/color_change.scm",  // sbColorChange
    "dezudez/clear.scm",  // sbClear
    "dezudez/color_group.scm",  // sbGrouping
    "dezudez/repeat.scm",  // sbManualRepeat
    "dezudez/repeat.scm",  // sbAutoRepeat
    "dezudez/drawing.scm",  // sbDraw
    "dezudez/fill.scm",  // sbFill
    "dezudez/spread_fill.scm",  // sbSpreadFill
    "dezudez/stipple.scm",  // sbStipple
    "dezudez/style.scm",  // sbStyle
    "dezudez/pattern_repeat.scm",  // sbPatternRepeat
    nullptr,  // sb3D
    "dezudez/reproportion.scm",  // sbRepro
    "dezudez/after_make.scm",  // sbAfter
    "dezudez/stripe.scm",  // sbStripe
    "dezudez/color_separate.scm",  // sbSeparate
    "dezudez/stitch.scm",  // sbStitch
    "dezudez/text.scm",  // sbText
    "dezudez/color_combo.scm",  // sbCombo
    "dezudez/smooth.scm",  // sbSmooth
    "dezudez/scratch.scm",  // sbScratch
    "dezudez/jacquard.scm",  // sbJacquard
    "dezudez/file.scm",  // sbFile
    "dezudez/printer.scm",  // sbPrint
    "dezudez/scanner.scm",  // sbScan
    nullptr,  // sbVector
    nullptr,  // sbImageAssemble
    "dezudez/shadow.scm",  // sbShadow
    "dezudez/undo.scm",  // sbUndo
    nullptr,  // sbReflection
};

} // namespace

// ---- the open routine ------------------------------------------------------------

TToolForm* TMainMenuForm::makeToolForm(int id)
{
    const TToolFormFactory& factory = ToolFormFactories[size_t(id)];
    TToolForm* tool = factory ? factory(this) : nullptr;
    if (!tool)
        tool = MakeToolPlaceholder(id, this);
    track(id, tool);
    return tool;
}

// Steps 1 and 2 of every open routine, then the rest: a click on the active
// tool's button closes it; otherwise the active tool closes first (nothing
// opens when it refuses).
bool TMainMenuForm::openTool(int id, int flag, bool visible)
{
    if (ActiveToolId == id) {
        CloseActiveTool(false);
        return false;
    }
    if (!CloseActiveTool(false)) {
        syncButtons();
        return false;
    }
    const ToolInfo& info = toolTable()[size_t(id)];
    if (!info.selfShown)
        show();
    ActiveToolId = int8_t(id);

    TToolForm* tool = makeToolForm(id);
    ToolForms[size_t(id)] = tool;
    QWidget* form = tool->Form();
    const bool placeholder = dynamic_cast<TToolPlaceholderForm*>(tool) != nullptr;
    if (form && info.section && id != tiReflection)
        form->setWindowTitle(text(info.section, info.caption));
    else if (form && placeholder && !info.section)
        form->setWindowTitle(StringTable.GetString(info.title));
    parentToMainWindow(form);

    if (!info.initAfterShow)
        tool->InitForm(flag);
    if (id == tiReflection && form)
        form->setWindowTitle(text(info.section, info.caption));
    if (id == tiAutoRepeat)
        tool->Command(TToolCommand::ApplyRepeat);
    if (id == tiManualRepeat && canvasState().RepeatActive) {
        canvasClearRepeatFlag();
        tool->Command(TToolCommand::ShowManualPanel);
    }

    if (form && (!info.selfShown || placeholder)) {
        placeForm(form, info.placement);
        if (id != tiUndo || visible)
            form->show();
    }
    if (info.initAfterShow)
        tool->InitForm(flag);
    finishOpen(id, tool);
    if ((id == tiStyle || id == tiShadow) && ToolFormOf(id) == tool && tool->StartFailed())
        CloseActiveTool(false);
    syncButtons();
    return ActiveToolId == id;
}

// Step 10 and the tools' extra steps once the form is shown.
void TMainMenuForm::finishOpen(int id, TToolForm* tool)
{
    const ToolInfo& info = toolTable()[size_t(id)];
    if (info.family >= 0)
        ToolOpenedFlags[size_t(info.family)] = 1;
    if (QMenu* popup = tool->CanvasPopupMenu()) {
        bindCanvasPopup(popup);
        setToolPopupCaptions(id, popup);
    }
    QCheckBox* pressure = PenWindowControls ? PenWindowControls->PressureSwitch() : nullptr;
    if (id == tiDraw && pressure) {
        pressure->setChecked(false);
        pressure->setEnabled(false);
    }
    if (id == ti3DMapping && PenWindowControls)
        PenWindowControls->ResetToNormalPen();
}

void TMainMenuForm::setToolPopupCaptions(int id, QMenu* menu)
{
    for (const PopupCaption& caption : ToolPopupCaptions) {
        if (caption.tool != id)
            continue;
        if (auto* action = menu->findChild<QAction*>(QString::fromLatin1(caption.item)))
            action->setText(text(caption.section, caption.index));
    }
}

void TMainMenuForm::parentToMainWindow(QWidget* form)
{
    QWidget* main = parentWidget();
    if (form && main && form->parentWidget() != main)
        form->setParent(main, form->windowFlags());
}

void TMainMenuForm::placeForm(QWidget* form, const TToolPlacement& rule)
{
    const QRect rect = PlaceToolForm(rule, paletteRectInMain(), form->size(), mainClientHeight(), screenRows());
    QSize size = rect.size();
    // As wide as the palette outside: the form's frame is the palette's.
    if (rule.Width < 0 && isWindow() && form->isWindow())
        size.rwidth() -= frameGeometry().width() - width();
    // Never narrower than its captions ask.
    size.setWidth(std::max(size.width(), TToolWindowPlaces::NaturalSize(*form).width()));
    form->resize(size);
    // A form that fits itself to the panel it shows keeps the width it
    // opened with, and its title with it.
    if (rule.Width != 0 && size.width() <= form->maximumWidth())
        form->setMinimumWidth(size.width());
    moveInMain(form, rect);
}

// ---- the tools -----------------------------------------------------------------------

void TMainMenuForm::OpenWindowTool() { openTool(tiWindow); }
void TMainMenuForm::OpenMoveCopyTool() { openTool(tiMoveCopy); }
void TMainMenuForm::OpenColorChangeTool() { openTool(tiColorChange); }
void TMainMenuForm::OpenClearTool() { openTool(tiClear); }
void TMainMenuForm::OpenAutoRepeatTool(int flag) { openTool(tiAutoRepeat, flag); }
void TMainMenuForm::OpenManualRepeatTool(int flag) { openTool(tiManualRepeat, flag); }
void TMainMenuForm::OpenDrawTool() { openTool(tiDraw); }
void TMainMenuForm::OpenReproportionTool() { openTool(tiRepro); }
void TMainMenuForm::OpenFillTool() { openTool(tiFill); }
void TMainMenuForm::OpenSpreadFillTool() { openTool(tiSpreadFill); }
void TMainMenuForm::OpenStippleTool() { openTool(tiStipple); }
void TMainMenuForm::OpenStyleTool() { openTool(tiStyle); }
void TMainMenuForm::OpenStripeTool() { openTool(tiStripe); }
void TMainMenuForm::OpenSeparateTool() { openTool(tiSeparate); }
void TMainMenuForm::OpenStitchTool() { openTool(tiStitch); }
void TMainMenuForm::OpenTextTool() { openTool(tiText); }
void TMainMenuForm::OpenComboTool() { openTool(tiCombo); }
void TMainMenuForm::OpenSmoothTool() { openTool(tiSmooth); }
void TMainMenuForm::OpenScratchTool() { openTool(tiScratch); }
void TMainMenuForm::OpenJacquardTool() { openTool(tiJacquard); }
void TMainMenuForm::OpenUndoWindow(bool visible) { openTool(tiUndo, 0, visible); }
void TMainMenuForm::OpenPatternRepeatTool() { openTool(tiPatternRepeat); }
void TMainMenuForm::Open3DMappingTool() { openTool(ti3DMapping); }
void TMainMenuForm::OpenShadowTool() { openTool(tiShadow); }
void TMainMenuForm::OpenAfterProcessingTool() { openTool(tiAfter); }
void TMainMenuForm::OpenVectorTool(int mode) { openTool(tiVector, mode); }
void TMainMenuForm::OpenImageAssembleTool() { openTool(tiImageAssemble); }
void TMainMenuForm::OpenReflectionTool() { openTool(tiReflection); }

void TMainMenuForm::OpenImageVectorizerTool()
{
    if (TToolForm* tool = ToolFormOf(tiImageVectorizer); tool && tool->Form()) {
        tool->Form()->show();
        return;
    }
    openTool(tiImageVectorizer);
}

// The 256-colour grouping dialog on an 8-bit canvas; on a full-colour canvas
// the grouping workspace over the main window, with a hidden grouping dialog
// beside it and the main window's menus off while it is open.
void TMainMenuForm::OpenGroupingTool()
{
    if (ActiveToolId == tiGrouping || ActiveToolId == tiNewGrouping) {
        CloseActiveTool(false);
        syncButtons();
        return;
    }
    if (!CloseActiveTool(false)) {
        syncButtons();
        return;
    }
    show();
    const int depth = canvasDepth();
    if (depth == 8) {
        openTool(tiGrouping);
        return;
    }
    if (depth != 24)
        return;

    ActiveToolId = tiGrouping;
    TToolForm* dialog = makeToolForm(tiGrouping);
    ToolForms[tiGrouping] = dialog;
    if (QWidget* form = dialog->Form()) {
        form->setWindowTitle(text('M', 4));
        parentToMainWindow(form);
        dialog->InitForm(0);
        placeForm(form, {});
    } else {
        dialog->InitForm(0);
    }

    ActiveToolId = tiNewGrouping;
    TToolForm* workspace = makeToolForm(tiNewGrouping);
    ToolForms[tiNewGrouping] = workspace;
    if (QWidget* form = workspace->Form()) {
        if (dynamic_cast<TToolPlaceholderForm*>(workspace)) {
            form->setWindowTitle(text('M', 4));
            parentToMainWindow(form);
            placeForm(form, {});
        } else {
            parentToMainWindow(form);
        }
        form->show();
    }
    workspace->InitForm(0);
    setMainMenusEnabled(false);
    ToolOpenedFlags[tfGrouping] = 1;
    syncButtons();
}

void TMainMenuForm::OpenToolById(int id)
{
    switch (id) {
    case tiGrouping:
    case tiNewGrouping: OpenGroupingTool(); break;
    case tiUndo: OpenUndoWindow(true); break;
    case tiVector: OpenVectorTool(0); break;
    case tiNone:
    case tiFloatingPaste:
    case tiTransformRegion:
    case tiFreeTransform:
    case tiImageVectorizer: break;
    default:
        if (id > 0 && id < ToolIdCount && id != 30)
            openTool(id);
        break;
    }
}

// A sub-mode item of the popup: opens its tool unless a tool of its family
// was opened since the last close, then hands the tool the choice.
void TMainMenuForm::subModeClick(int id, const QString& path, int tag)
{
    if (id == tiWindow && (path == QLatin1String("subfull") || path == QLatin1String("subOff"))) {
        if (ActiveToolId != tiNone && !ToolOpenedFlags[tfWindow])
            OpenWindowTool();
        // Without the selection tool's window the work area changes all the same.
        if (TToolForm* tool = ToolFormOf(tiWindow))
            tool->SubMode(path, tag);
        else if (path == QLatin1String("subfull")) {
            if (WorkAreaCommands.Full)
                WorkAreaCommands.Full();
        } else if (WorkAreaCommands.Off) {
            WorkAreaCommands.Off();
        }
        ToolOpenedFlags[tfWindow] = 0;
        UpdateToolButtons();
        return;
    }
    const int family = toolTable()[size_t(id)].family;
    if (family >= 0 && !ToolOpenedFlags[size_t(family)])
        OpenToolById(id);
    if (TToolForm* tool = ToolFormOf(id))
        tool->SubMode(path, tag);
}

// ---- help movies ------------------------------------------------------------------

QString TMainMenuForm::ToolMovieFile(int tag)
{
    if (tag < 0 || tag >= ToolButtonCount || !ToolMovies[tag])
        return QString();
    return QString::fromLatin1(ToolMovies[tag]);
}

// The player is "scplayer.exe" in the folder the registry names; it starts
// directly with the movie as its one argument, never through a shell or the
// search path, and only from an absolute folder.
void TMainMenuForm::ToolMovieHelp(int tag)
{
    PlayScreencamMovie(ToolMovieFile(tag));
}
