// The colour change tool window (tool 3): three modes chosen by radio
// buttons (by work area, by pen, HLS/CMY), the options of the first two, the
// source and target colours picked in the palette window, the multi
// selection, the keys, the shortcut commands and "ColorChange.Ini". The work
// area's changes run through ColorChangeArea.
//
// On a 256-colour design a colour is a palette index; on a full-colour
// design a COLORREF (red in the low byte) and the multi selection is the
// 2 MB bit set ColorSet, which the selector only displays.
//
// Invariant: a prepared change by work area, and the full-colour HLS/CMY
// step, are taken back only while their own history step is still the
// newest one in effect; whatever else moved the history on is left alone.
#pragma once

#include "colour/Palette.h"
#include "foundation/StringTable.h"
#include "palette/ColorChangeArea.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TKShape;
class TMainImageForm;
class TUnionBitmap;
class VQGauge;
class VQHLS;

class TColorChangeForm : public QWidget {
    Q_OBJECT
public:
    enum TMode : uint8_t { ModeWindow = 0, ModePen = 1, ModeHLSCMY = 2 };
    enum TWindowOption : int { OptionSwap = 0, OptionSingle = 1, OptionMulti = 2 };
    enum TPenOption : int { PenSingle = 0, PenMulti = 1 };
    static constexpr int ClientWidth = 204;
    static constexpr int MultiShownMax = 255;

    explicit TColorChangeForm(QWidget* owner = nullptr);
    ~TColorChangeForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void ChoiceColorChanged(int index);
    void PaletteChanged(int index);
    void MainImageKeyDown(int key);
    void ExecuteCommand(const QString& name);
    // A write of the active design takes the tool's open step (a prepared
    // change, the shift being adjusted) off the design; the write over, the
    // step is put back as it was.
    void DesignToBeWritten();
    void DesignWritten();

    // ---- menus of the tool palette and the popup ----
    void SubByWindowClick(int tag);
    void SubByPenClick(int tag);
    void HLSClick();
    void CMYClick();

    // ---- handlers ----
    void rzrbWindowClick(QRadioButton* sender);
    void rzcbobxWindowOptionChange();
    void rzcbobxPenOptionChange();
    void rbSourceClick();
    void rbSingleTargetClick();
    void rbMultiTargetClick();
    void sbMultiNewClick();
    void sbMultiAllClick();
    void sbMultiOneClick();
    void sbMultiDeleteClick();
    void spMultiBeforeClick();
    void sbHLSNewClick();
    void sbHLSAllClick();
    void sbHLSBeforeClick();
    void sbHLSOneClick();
    void sbHLSDeleteClick();
    void csMulti_MouseDown(int x, int y);
    void miHLSClick();
    void miCMYClick();
    void FillMultiSelector();
    void ArrangePanels();

    // ---- the change by pen (ColorChangePen.cpp) ----
    // Span writers of the canvas's pen strokes: the run (x, y, length) is
    // clipped and marked for the tile undo already.
    void SpanSingleToSingle(int32_t x, int32_t y, int32_t length);
    void SpanMultiToSingle(int32_t x, int32_t y, int32_t length);
    // Puts the writer of the pen option on the active canvas and lets its
    // strokes reach it while the pen mode is on.
    void InstallPenWriters();

    // ---- the work-area changes (ColorChangeArea) ----
    void RunWindowSwap();
    void RunWindowSingle();
    void RunWindowMulti();
    void RunWindowTarget();

    // Edits of the HLS/CMY panels set from a colour (0x00RRGGBB).
    void SetHLSValues(uint32_t rgb);
    void SetCMYValues(uint32_t rgb);

    // ---- the HLS/CMY shifts (ColorChangeHLS.cpp) ----
    void NextClick();
    void BackClick();
    void btRunClick();
    void CRun256();
    void CRun24();
    void GetAvgRgb();
    void cbOneColorClick();
    // A change of edit `which` (0 hue, 1 lightness, 2 saturation, 3 cyan,
    // 4 magenta, 5 yellow) of the full-colour or the 256-colour panel.
    void EditChange(bool full, int which);
    void PHLSColorChange();
    void HLS256ColorChange();
    // A mouse event on a CMY gauge: kind 0 press, 1 move, 2 release; y from
    // the gauge's top.
    void GaugeMouse(VQGauge* gauge, int kind, int y);

    static QString SettingsFile();
    // Posts the tool palette's close request; set by whoever opens the tool.
    std::function<void()> OnCloseRequest;

    // ---- state ----
    TStringTable Strings;  // section "ColorChange"
    uint8_t Mode = ModeWindow;
    uint8_t Step256 = 0;
    uint8_t RunDone256 = 0;
    uint32_t WindowSource = 0;
    uint32_t PenSource = 0;
    uint32_t WindowTarget = 0;
    uint32_t WindowMultiTarget = 0;
    uint32_t PenTarget = 0;
    uint32_t PenMultiTarget = 0;
    uint8_t HlsClean = 1;
    uint8_t PreviewPending = 0;
    std::unique_ptr<TPalette> Originals256;
    uint8_t FullColour = 0;
    uint8_t EditEventsOn = 1;
    uint8_t PenArmed = 0;
    double BaseHue = 0;
    double BaseLightness = 0;
    double BaseSaturation = 0;
    uint8_t DragCyan = 0;
    uint8_t DragMagenta = 0;
    uint8_t DragYellow = 0;
    std::array<uint8_t, 3> AverageColour {};  // blue, green, red
    std::array<uint8_t, 3> OneColour {};  // blue, green, red
    TPalette SetDisplayPalette;
    TPalette SetOrderPalette;
    std::vector<uint8_t> ColorSet;  // 2,097,152 bytes

    // ---- controls ----
    QFrame* pnTop = nullptr;
    QRadioButton* rzrbWindow = nullptr;
    QRadioButton* rzrbPen = nullptr;
    QRadioButton* rzrbHLSCMY = nullptr;
    QLabel* ImageWindow = nullptr;
    QLabel* ImagePen = nullptr;
    QLabel* ImageHLSCMY = nullptr;
    QFrame* pnWindow = nullptr;
    QComboBox* rzcbobxWindowOption = nullptr;
    QFrame* pnPen = nullptr;
    QComboBox* rzcbobxPenOption = nullptr;
    QFrame* pnSingle = nullptr;
    TKShape* spSingleSource = nullptr;
    TKShape* spSingleTarget = nullptr;
    QLabel* imgSwap = nullptr;
    QLabel* imgToRight = nullptr;
    QRadioButton* rbSingleSource = nullptr;
    QRadioButton* rbSingleTarget = nullptr;
    QFrame* pnMulti = nullptr;
    TColorSelector* csMulti = nullptr;
    QToolButton* sbMultiNew = nullptr;
    QToolButton* sbMultiAll = nullptr;
    QToolButton* sbMultiOne = nullptr;
    QToolButton* sbMultiDelete = nullptr;
    QToolButton* spMultiBefore = nullptr;
    QRadioButton* rbMultiSource = nullptr;
    QRadioButton* rbMultiTarget = nullptr;
    TKShape* spMultiTarget = nullptr;

    QFrame* pnHLS256 = nullptr;
    QFrame* pnHLS256Source = nullptr;  // the choice of colours
    QFrame* pnHLS256Target = nullptr;  // the adjustment
    TColorSelector* csHLS = nullptr;
    QToolButton* sbHLSNew = nullptr;
    QToolButton* sbHLSAll = nullptr;
    QToolButton* sbHLSOne = nullptr;
    QToolButton* sbHLSDelete = nullptr;
    QToolButton* sbHLSBefore = nullptr;
    QToolButton* sbHLSCMYNext = nullptr;
    QToolButton* sbHLSCMYPrev = nullptr;
    QToolButton* rzmnbtnHLSCMY256 = nullptr;
    QSpinBox* rzspedHue256 = nullptr;
    QSpinBox* rzspedLig256 = nullptr;
    QSpinBox* rzspedSat256 = nullptr;
    QSpinBox* rzspedCyan256 = nullptr;
    QSpinBox* rzspedMagenta256 = nullptr;
    QSpinBox* rzspedYellow256 = nullptr;
    VQHLS* HLS256 = nullptr;
    VQGauge* P256GaugeCyan = nullptr;
    VQGauge* P256GaugeMagenta = nullptr;
    VQGauge* P256GaugeYellow = nullptr;
    QPushButton* rzbtnRun256 = nullptr;

    QFrame* pnHLSFull = nullptr;
    QToolButton* rzmenubtnHLSCMY = nullptr;
    QSpinBox* rzspedHueFull = nullptr;
    QSpinBox* rzspedLigFull = nullptr;
    QSpinBox* rzspedSatFull = nullptr;
    QSpinBox* rzspedCyanFull = nullptr;
    QSpinBox* rzspedMagentaFull = nullptr;
    QSpinBox* rzspedYellowFull = nullptr;
    VQHLS* PHLS = nullptr;
    VQGauge* PGaugeCyan = nullptr;
    VQGauge* PGaugeMagenta = nullptr;
    VQGauge* PGaugeYellow = nullptr;
    QToolButton* cbOneColor = nullptr;
    QPushButton* btRun = nullptr;

    QMenu* popupmenuHLSCMY = nullptr;
    QAction* miHLS = nullptr;
    QAction* miCMY = nullptr;
    QMenu* ColorChangePopupMenu = nullptr;
    QAction* ByWindow1 = nullptr;
    QAction* ByPen1 = nullptr;
    QAction* HLS1 = nullptr;
    QAction* CMY1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The HLS/CMY controls of the panel in use (full colour or 256 colours).
    struct ModelControls {
        QToolButton* caption;
        VQHLS* picker;
        QSpinBox* hls[3];
        QSpinBox* cmy[3];
        VQGauge* gauges[3];
    };
    ModelControls modelControls() const;
    // Shows the HLS or the CMY edits of the panel in use, hides the others.
    ModelControls showModel(bool hls);

    void buildControls();
    void buildHLSPanels();
    void buildPopupMenus();
    void connectAdjustment();
    void setTexts();
    // The kind items: each command's text with its key.
    void setKindCaptions();

    ColorChangeTarget target() const;
    ColorChangeArea& area();
    ColorChangeSelection selection() const;
    // The colour of palette entry index in this design's terms.
    uint32_t colourOf(int index) const;
    uint32_t swatchColour(uint32_t colour) const;
    void showSwatches();
    void selectSources();
    void leaveMode();
    void takeBackPreview();
    void joinOrLeaveMulti(uint32_t colour);
    void setMultiBit(uint32_t colour, bool on, bool& changed);
    void refreshViews();
    bool report(TMessageCode code, const char* method, int line);
    int windowOption() const;
    int penOption() const;
    TColorSelector& selectorOfPage(bool hlsPage);
    bool hlsCaption(bool fullPanel) const;
    // The HLS/CMY step: the canvas it was recorded on and whether it is
    // still the newest step in effect there.
    TMainImageForm* stepCanvas() const;
    bool ownsNewestStep() const;
    bool undoHlsStep();
    bool recordHlsStep(TMainImageForm& canvas, THistoryKind kind, const TileRect& rect);
    ColorChangeTarget targetOf(TMainImageForm& canvas) const;
    void setUseColour(TMainImageForm& canvas, int value);
    void takeOver();
    void enableAdjustment(bool on);
    void syncPaletteEditors();
    void updateNext();
    void runAdjustment(bool full);
    ModelControls panelControls(bool full) const;
    void penSpan(int32_t x, int32_t y, int32_t length, bool multi);

    std::unique_ptr<ColorChangeArea> area_;
    TUnionBitmap* lastImage_ = nullptr;  // the image area_ works on
    uint64_t hlsStep_ = 0;  // serial of the HLS/CMY step
    QPointer<TMainImageForm> hlsCanvas_;  // the canvas of that step
    int workingBase_ = 0;  // U at Next: working entries are U + 1 .. U + n
    int workingCount_ = 0;  // n at Next
    bool syncing_ = false;  // the tool writes a picker, gauge or edit itself
    uint64_t liftedStep_ = 0;  // the open step taken off for a write
    QPointer<TMainImageForm> liftedCanvas_;
};

// The open colour change tool window, none while the tool is closed.
extern TColorChangeForm* ColorChangeForm;
