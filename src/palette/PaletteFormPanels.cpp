// The palette window's panels: opening and closing them with the window
// height, the protect panel, rearranging by use, the chart and the palette
// file manager.
#include "palette/PaletteForm.h"

#include "colour/Palette.h"
#include "colour_controls/ColorLibrary_F.h"
#include "colour_controls/ColorSelector.h"
#include "colour_controls/DIB256Palette.h"
#include "colour_controls/DTPColorLibrary_F.h"
#include "colour_controls/PalFileManager.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/Configuration.h"
#include "foundation/MessageCode.h"
#include "foundation/WaitCursor.h"
#include "palette/ColorChart_F.h"
#include "palette/PaletteArrange.h"
#include "palette/PaletteCanvas.h"
#include "palette/PaletteLinks.h"
#include "platform/IniFile.h"
#include "imaging/Undo.h"
#include "viewer/MainImage.h"

#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QFrame>
#include <QTabWidget>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <memory>

namespace {

// Index into Strings of the question asked after a rearrangement.
constexpr int TxtRearrangeQuestion = 28;
// Indexes into CommonStrings; the On texts are the tool tips while the button is checked.
constexpr int PanelsCmnOneOnHint = 13, PanelsCmnOneHint = 14, PanelsCmnDeleteOnHint = 15, PanelsCmnDeleteHint = 16;
const QString ProtectSection = QStringLiteral("ProtectColor");

// The hourglass while a scope runs.
void hideWindow(QWidget* window)
{
    // Null is skipped, so the closing paths can pass a window pointer without testing it first.
    if (window)
        window->hide();
}

} // namespace

QString TPaletteForm::PaletteIniFile()
{
    return UserDezudezFile(QStringLiteral("Palette.ini"));
}

QString TPaletteForm::MainIniFile()
{
    return UserDezudezFile(QStringLiteral("Main.ini"));
}

// The stored value is not checked against a range. With no entry the result is OpenCMY, and
// sbCMYHLSClick also shows the CMY editor for a value it does not know.
int TPaletteForm::ReadColorMode()
{
    const platform::TIniFile ini(PaletteIniFile());
    return ini.ReadInteger(QStringLiteral("Palette"), QStringLiteral("ColorMode"), OpenCMY);
}

void TPaletteForm::SaveColorMode(int mode)
{
    platform::TIniFile ini(PaletteIniFile());
    ini.WriteInteger(QStringLiteral("Palette"), QStringLiteral("ColorMode"), mode);
    ini.UpdateFile();
}

// Zero gives the up arrow and any other value the down arrow. finishPanelClick passes 0 and the
// exit button passes 1.
void TPaletteForm::SetExitGlyph(int glyph)
{
    exitGlyph_ = glyph;
    SpeedButtonExit->setArrowType(glyph == 0 ? Qt::UpArrow : Qt::DownArrow);
}

// Without a panel the window ends above the button that closes one.
void TPaletteForm::collapse()
{
    SpeedButtonExit->hide();
    // CollapsedBottom includes the exit button's strip, so the button's height comes off while it
    // is hidden. openPanel adds the full value to the panel's height.
    resize(FormWidth, CollapsedBottom - ExitButtonHeight);
}

// Only shows the frame and fits the window to it. OpenPanel is left alone, so the caller has to
// record which panel is now open.
void TPaletteForm::openPanel(QFrame* panel)
{
    panel->move(0, PanelTop);
    panel->setEnabled(true);
    panel->show();
    SpeedButtonExit->show();
    resize(FormWidth, panel->height() + CollapsedBottom);
}

void TPaletteForm::finishPanelClick()
{
    show();
    SetExitGlyph(0);
}

// Takes down whatever OpenPanel names and stores what that panel has to remember. With OpenNone it
// only collapses the window and clears the flags, so the tool bar handlers call it without asking
// first. EditUndoPushed is not touched here; handlers that need it cleared do so themselves.
void TPaletteForm::ClosePanel()
{
    collapse();
    switch (OpenPanel) {
    // The three colour editors share one frame and one button, so they close together whichever is
    // showing.
    case OpenCMY:
    case OpenHLS:
    case OpenRGB:
        PanelCMY->hide();
        PanelHLS->hide();
        PanelRGB->hide();
        pnCMYHLS->hide();
        sbCMYHLS->setChecked(false);
        // OpenPanel still holds the editor in use, which is what ReadColorMode returns at the next
        // opening.
        SaveColorMode(OpenPanel);
        break;
    case OpenLibrary:
        // ExitForm has to come while the library window is still up, before it is hidden.
        if (ColorLibraryForm)
            ColorLibraryForm->ExitForm();
        hideWindow(ColorLibraryForm);
        hideWindow(UserColorLibForm);
        hideWindow(DTPColorLibraryForm);
        PanelLibrary->setEnabled(false);
        PanelLibrary->hide();
        sbLibrary->setChecked(false);
        break;
    case OpenFile:
        sbFile->setChecked(false);
        break;
    case OpenChart:
        hideWindow(ColorChartForm);
        sbChart->setChecked(false);
        break;
    case OpenProtect:
        // The selection is stored before Initial resets the selector. The other way round,
        // SpeedButtonProtectBeforeClick would have no previous selection to bring back.
        ColorSelectorProtect->SaveToFile(MainIniFile(), ProtectSection);
        ColorSelectorProtect->Initial();
        CanvasRemoveRectTracker();
        PanelProtect->setEnabled(false);
        PanelProtect->hide();
        sbProtect->setChecked(false);
        ApplyPaletteChange();
        break;
    default:
        break;
    }
    // Reset last, because the switch and SaveColorMode above read it.
    OpenPanel = OpenNone;
    EditorOpen = false;
}

// Closes everything without consulting OpenPanel, and stores the protect selection whichever panel
// was open. The colour mode is not saved on this path; that belongs to ClosePanel.
void TPaletteForm::ClosePanels()
{
    collapse();
    ColorSelectorProtect->SaveToFile(MainIniFile(), ProtectSection);
    ColorSelectorProtect->Initial();
    hideWindow(ColorLibraryForm);
    hideWindow(UserColorLibForm);
    hideWindow(DTPColorLibraryForm);
    hideWindow(ColorChartForm);
    // Every panel goes, so no button is left down over a closed panel.
    pnCMYHLS->hide();
    PanelLibrary->setEnabled(false);
    PanelLibrary->hide();
    PanelProtect->setEnabled(false);
    PanelProtect->hide();
    for (QToolButton* button : { sbCMYHLS, sbLibrary, sbFile, sbChart, sbProtect })
        button->setChecked(false);
    OpenPanel = OpenNone;
    EditorOpen = false;
}

// Also the last step of rzbtProtectClick, so both ways out of the protect panel run the same
// closing code.
void TPaletteForm::SpeedButtonExitClick()
{
    SetExitGlyph(1);
    ClosePanel();
    collapse();
    EditorOpen = false;
    EditUndoPushed = false;
}

// ---- toolbar ------------------------------------------------------------------------

void TPaletteForm::sbCMYHLSClick()
{
    // Read before ClosePanel, which sets OpenPanel to OpenNone. A click while an editor is open
    // therefore only closes it, and the next click opens it again.
    const bool editorWasOpen = OpenPanel == OpenCMY || OpenPanel == OpenHLS || OpenPanel == OpenRGB;
    ClosePanel();
    EditorOpen = false;
    EditUndoPushed = false;
    if (!editorWasOpen) {
        EditorOpen = true;
        openPanel(pnCMYHLS);
        sbCMYHLS->setChecked(true);
        // ClosePanel stored the mode when the editor last closed, so the same editor comes back.
        const int mode = ReadColorMode();
        if (mode == OpenHLS)
            ShowHLSEditor();
        else if (mode == OpenRGB)
            ShowRGBEditor();
        else
            ShowCMYEditor();
        ShowColorName(DIB256Palette->GetChoiceIndex());
    }
    finishPanelClick();
}

void TPaletteForm::sbLibraryClick()
{
    // Taken before ClosePanel clears OpenPanel; without it a second click would reopen the panel
    // instead of closing it.
    const bool wasOpen = OpenPanel == OpenLibrary;
    ClosePanel();
    if (!wasOpen) {
        openPanel(PanelLibrary);
        OpenPanel = OpenLibrary;
        sbLibrary->setChecked(true);
        PageControlLibrary->setEnabled(true);
        // With the colour guide button down no library kind is selected, whatever the combo box
        // shows.
        SelectLibraryKind(sbColorGuide->isChecked() ? int(LibraryNone) : ComboLibraryKind());
        ComboBoxSize->setCurrentIndex(0);
        if (sbDisplayLibrary->isChecked())
            showLibraryWindow();
    }
    finishPanelClick();
}

// The chart is a window of its own, so no frame is opened and the palette window stays collapsed.
void TPaletteForm::sbChartClick()
{
    const bool wasOpen = OpenPanel == OpenChart;
    ClosePanel();
    if (!wasOpen) {
        OpenPanel = OpenChart;
        sbChart->setChecked(true);
        if (ColorChartForm)
            ColorChartForm->show();
    }
}

void TPaletteForm::sbFileClick()
{
    const QString folder = QDir::currentPath();
    ClosePanel();
    {
        // The inner block destroys the manager before the working directory is put back, so
        // nothing it does up to its end can leave the program in another folder.
        TPFMForm manager(this);
        manager.exec();
    }
    QDir::setCurrent(folder);
    sbFile->setChecked(false);
}

void TPaletteForm::sbProtectClick()
{
    const bool wasOpen = OpenPanel == OpenProtect;
    ClosePanel();
    // Runs on closing as well as on opening the panel.
    PaletteLinks().CloseActiveTool();
    if (!wasOpen) {
        openPanel(PanelProtect);
        rzbtProtect->setFocus();
        OpenPanel = OpenProtect;
        sbProtect->setChecked(true);
        // The selector starts from the marks already in the palette, beginning at index 1. Without
        // a palette no colour is added.
        TPalette* palette = DIB256Palette->GetPalette();
        ColorSelectorProtect->SetPalette(palette);
        if (palette)
            for (int i = 1; i <= TDIB256Palette::LastIndex; ++i)
                if (palette->GetColorData(i).GetProtect())
                    ColorSelectorProtect->AddColor(i);
    } else {
        sbProtect->setChecked(false);
    }
    finishPanelClick();
}

void TPaletteForm::sbRearrangeClick()
{
    // The colour change and fill tools keep palette indices (their chosen
    // colours, the fill's pattern copies) that a rearrangement would make
    // name other colours: they close first. With no open step (Rearrange is
    // off meanwhile) they lose nothing by it; their choices are kept.
    const int tool = PaletteLinks().ActiveToolId();
    const bool keepsIndexes = tool == ToolIdColorChange || tool == ToolIdFill;
    // The order of the tests matters. An open step stops everything before a tool is closed, and a
    // tool that refuses to close cancels the rearrangement. Only 8 bit canvases are rearranged.
    if (!toolHoldsStep_ && (!keepsIndexes || PaletteLinks().CloseActiveTool()) && ActiveCanvas()
        && CanvasBitsPerPixel() == 8) {
        TWaitCursor wait;
        if (PaletteArrangeByUsage(true)) {
            RefreshImageAndPalette();
            // The form takes the canvas palette again, since the rearrangement has just changed
            // the order of its entries.
            SetPalette(CanvasPalette());
            TMessageRequest question;
            question.Kind = mtConfirmation;
            question.Caption = QStringLiteral("Question");
            question.Text = Strings.GetString(TxtRearrangeQuestion);
            question.Buttons = mbYes | mbNo;
            // Any answer but Yes keeps the rearranged palette with all its entries.
            if (RunMessageDialog(question) == mrYes) {
                DIB256Palette->LeaveUseColorOnly();
                ApplyPaletteChange();
            }
        }
    }
    // Released on every path, including those where nothing was rearranged.
    sbRearrange->setDown(false);
}

// ---- protect panel -----------------------------------------------------------------

void TPaletteForm::SpeedButtonProtectNewClick()
{
    ColorSelectorProtect->Initial();
}

void TPaletteForm::SpeedButtonProtectAllClick()
{
    TWaitCursor wait;
    CanvasCollectUsedColors(*ColorSelectorProtect);
    ColorSelectorProtect->Invalid();
}

void TPaletteForm::SpeedButtonProtectOneClick()
{
    SpeedButtonProtectOne->setToolTip(
        CommonStrings.GetString(SpeedButtonProtectOne->isChecked() ? PanelsCmnOneOnHint : PanelsCmnOneHint));
}

void TPaletteForm::SpeedButtonProtectDeleteClick()
{
    SpeedButtonProtectDelete->setToolTip(
        CommonStrings.GetString(SpeedButtonProtectDelete->isChecked() ? PanelsCmnDeleteOnHint : PanelsCmnDeleteHint));
}

void TPaletteForm::SpeedButtonProtectBeforeClick()
{
    ColorSelectorProtect->LoadFromFile(MainIniFile(), ProtectSection);
}

namespace {

// The design's protect mode, which the protect O.K sets with the palette's
// protect marks: undo and redo exchange it with the mode in use.
class ProtectModeSwap : public TToolStateSwap {
public:
    // The value passed is the mode to return to, so the object must be made before the canvas mode
    // is changed.
    ProtectModeSwap(TMainImageForm& canvas, bool on) : canvas_(canvas), on_(on) {}
    // Example: the mode went from off to on, so on_ is false. Undo turns the mode off and keeps
    // true; redo turns it on and keeps false again.
    void Swap() override
    {
        const bool now = canvas_.Protect;
        canvas_.SetProtect(on_);
        on_ = now;
    }

private:
    TMainImageForm& canvas_;
    bool on_;
};

} // namespace

// Compares the selector with the palette first and writes only when something differs. The panel
// closes in either case.
void TPaletteForm::rzbtProtectClick()
{
    TPalette* palette = DIB256Palette->GetPalette();
    if (palette) {
        // Colours missing from the selector stay false, so O.K also removes protection. The mask
        // keeps the index within one byte: a code of 300 would mark entry 44.
        std::array<bool, TPalette::EntryCount> marks {};
        for (int k = 0; k < ColorSelectorProtect->GetCount(); ++k)
            marks[size_t(ColorSelectorProtect->GetCode(k) & 0xFF)] = true;
        // One selected colour is enough to turn the mode on; an empty selection turns it off.
        const bool on = ColorSelectorProtect->GetCount() > 0;
        const bool modeChanges = on != CanvasProtect();
        bool changes = modeChanges;
        for (int i = 0; i < TPalette::EntryCount; ++i)
            changes = changes || palette->GetColorData(i).GetProtect() != marks[size_t(i)];
        // The marks and the mode are one step; the same marks again, none.
        if (changes) {
            TMainImageForm* canvas = ActiveCanvas();
            // The step is saved before the marks are written, so that it holds the old ones. The
            // mode swap joins it only when a step was really saved, and CanvasProtect still gives
            // the old mode here.
            if (saveCanvasPaletteStep() && modeChanges)
                canvas->Undo->KeepToolState(std::make_unique<ProtectModeSwap>(*canvas, CanvasProtect()));
            for (int i = 0; i < TPalette::EntryCount; ++i)
                palette->GetColorData(i).SetProtect(marks[size_t(i)]);
            CanvasSetProtect(on);
            CanvasApplyPaletteToLayers();
        }
    }
    SpeedButtonExitClick();
}
