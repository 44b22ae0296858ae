// The palette window: the palette grid of the active canvas, the chosen,
// background and cursor swatches, and the panels that open below the
// toolbar one at a time: the colour editor (CMY, HLS or RGB), the library
// panel, the chart and the protect panel. It edits the canvas palette in
// place (the grid is attached to the canvas's own TPalette) and keeps an
// undo list of its own for colour edits, besides the canvas history step
// each edit records.
//
// Split by concern: PaletteForm.cpp (construction, palette events, applying
// edits), PaletteFormPanels.cpp (panels, protect, rearrange, chart, file),
// PaletteFormEditors.cpp (the three editors, colour undo, book conversion,
// colour description).
//
// Invariant: EditArmed is false exactly while the window writes its own
// editor controls, so no control's change event re-enters an editor; and
// UndoRunning keeps an undo from recording itself.
#pragma once

#include "colour/ColorData.h"
#include "colour_controls/PaletteWindow.h"
#include "foundation/StringTable.h"
#include "tools/ToolFamilyHooks.h"

#include <QString>
#include <cstdint>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class TColorSelector;
class TDTPColorLibraryForm;
class TKShape;
class TPalette;
class TSarvikBitmap;
class TUserColorLibForm;
class VQGauge;
class VQHLS;

class TPaletteForm : public TPaletteWindowBase, public IPaletteWindowChoice {
    Q_OBJECT
public:
    enum TPanelState : int {
        OpenNone = 0,
        OpenCMY = 1,
        OpenHLS = 2,
        OpenLibrary = 3,
        OpenFile = 4,
        OpenChart = 5,
        OpenProtect = 6,
        OpenRGB = 7,
    };
    static constexpr int FormWidth = 210;
    // Collapsed, the client ends at CollapsedBottom - ExitButtonHeight; an
    // open panel lies at PanelTop and the client is its height + CollapsedBottom.
    static constexpr int CollapsedBottom = 130;
    static constexpr int ExitButtonHeight = 7;
    static constexpr int PanelTop = 131;

    explicit TPaletteForm(QWidget* owner = nullptr);
    ~TPaletteForm() override;

    // ---- what other windows call ----
    void SetPalette(TPalette* palette);
    // The colour guide's shares follow the active design.
    void RecountShares();
    void UpdateForBitDepth(int bitsPerPixel);
    void ResetChoiceColor();
    void ClosePanels();
    void ApplyFont();
    // Records entries first to last before an edit: one palette step in the
    // canvas history and a record of the window's own for each entry.
    void PushColorUndoRange(int first, int last) override;
    void ApplyPaletteChange();
    void ChoiceColorChanged(int index) override;
    void ClearColorUndo();

    // ---- panels ----
    void ClosePanel();
    void SetExitGlyph(int glyph);
    int ExitGlyph() const { return exitGlyph_; }
    void SaveColorMode(int mode);
    static int ReadColorMode();
    static QString PaletteIniFile();
    static QString MainIniFile();

    // ---- toolbar ----
    void sbCMYHLSClick();
    void sbLibraryClick();
    void sbFileClick();
    void sbChartClick();
    void sbProtectClick();
    void sbRearrangeClick();
    void sbUndoClick();
    void SpeedButtonExitClick();

    // ---- protect panel ----
    void SpeedButtonProtectNewClick();
    void SpeedButtonProtectAllClick();
    void SpeedButtonProtectOneClick();
    void SpeedButtonProtectDeleteClick();
    void SpeedButtonProtectBeforeClick();
    void rzbtProtectClick();

    // ---- colour editors ----
    void ShowCMYEditor();
    void ShowHLSEditor();
    void ShowRGBEditor();
    // A tool whose open step holds working palette entries switches the
    // window's palette commands off meanwhile (the editors, the colour undo,
    // Rearrange, a new entry by double click, the library's O.K and a
    // user-library drop), so no change lands between its step and the undo
    // that takes it back.
    void SetColorEditorsEnabled(bool on);
    bool PaletteCommandsEnabled() const { return !toolHoldsStep_; }
    void LoadCMYEditor();
    void LoadHLSEditor();
    void LoadRGBEditor();
    void SetEditColorCMY(int r, int g, int b);
    void SetEditColorHLS(int h, int l, int s);
    void SetEditColorRGB(int r, int g, int b);
    // Spin edits A, B, C (0, 1, 2) and the RGB spin edits (0 red .. 2 blue).
    void SpinEditChange(int which);
    void RGBSpinEditChange(int which);
    void PHLSChange();
    // A mouse event on a gauge: y from the gauge's top; kind 0 down, 1
    // move, 2 up.
    void GaugeMouse(VQGauge* gauge, int kind, int y);
    void ShapeOriginColorMouseDown();
    void rzbtToLibraryClick();
    void rzbtToPantoneClick();
    // Makes the chosen entry the book colour nearest to rgb (0x00RRGGBB):
    // mode 0 the standard or dezudez book, mode 1 the open colour book.
    // Returns the colour the entry takes.
    uint32_t ConvertToBookColor(uint32_t rgb, int mode);
    static int ColorDistance(uint32_t a, uint32_t b);
    // The HLS editor's values of a colour: hue in degrees, lightness and
    // saturation in percent, rounded; a grey has hue 0 and saturation 0,
    // black all three 0.
    static void HLSEditorValues(uint8_t r, uint8_t g, uint8_t b, int& hue, int& lightness, int& saturation);

    QString GetColorDescription(const TColorData& color) const;
    void ShowColorName(int index);

    // ---- palette grid and swatches ----
    void DIB256PaletteChoiceIndexChange();
    void DIB256PaletteColorChange();
    void DIB256PaletteCursorIndexChange();
    void DIB256PaletteUseColorChange();
    void DIB256PaletteMouseDown(Qt::MouseButton button, int x, int y);
    void DIB256PaletteDblClick();
    // Library colours dropped on cell target: entries (from 1) of the user
    // library, in walking order.
    void DropLibraryColors(int target, const QList<int>& entries);
    void BGColorClick();
    void BGColorMouseMove();
    void BGColorDblClick();

    // ---- closures, wired by the frame ----
    std::function<void(int)> OnChoiceColorChanged;
    std::function<void(QObject*)> OnPaletteColorChanged;
    std::function<void(QObject*)> OnCursorColorChanged;
    std::function<void(QObject*)> OnPaletteClosed;

    // ---- state ----
    TStringTable Strings;  // section "Palette"
    int OpenPanel = OpenNone;
    uint8_t EditR = 0, EditG = 0, EditB = 0;
    int EditHue = 0, EditLig = 0, EditSat = 0;
    int OriginC = 0, OriginM = 0, OriginY = 0;
    int OriginHue = 0, OriginLig = 0, OriginSat = 0;
    int OriginR = 0, OriginG = 0, OriginB = 0;
    bool EditArmed = true;
    bool UndoRunning = false;
    bool EditorOpen = false;
    bool EditUndoPushed = false;
    bool ColorChanged = false;
    bool ColorUntouched = true;
    bool GaugeDragC = false, GaugeDragM = false, GaugeDragY = false, GaugeDragRGB = false;
    TColorData BookSearchColor;

    // ---- controls ----
    TKShape* FGColor = nullptr;
    TKShape* CursorColor = nullptr;
    TKShape* BGColor = nullptr;
    QToolButton* sbCMYHLS = nullptr;
    QToolButton* sbLibrary = nullptr;
    QToolButton* sbFile = nullptr;
    QToolButton* sbChart = nullptr;
    QToolButton* sbProtect = nullptr;
    QToolButton* sbRearrange = nullptr;
    QToolButton* sbUndo = nullptr;  // the base's colour-undo button
    QToolButton* SpeedButtonExit = nullptr;

    QFrame* pnCMYHLS = nullptr;
    QLabel* lbColorName = nullptr;
    TKShape* ShapeColor = nullptr;
    TKShape* ShapeOriginColor = nullptr;
    QFrame* PanelCMY = nullptr;
    VQGauge* PGaugeCyan = nullptr;
    VQGauge* PGaugeMagenta = nullptr;
    VQGauge* PGaugeYellow = nullptr;
    QFrame* PanelHLS = nullptr;
    VQHLS* PHLS = nullptr;
    QFrame* PanelRGB = nullptr;
    VQGauge* PGaugeRed = nullptr;
    VQGauge* PGaugeGreen = nullptr;
    VQGauge* PGaugeBlue = nullptr;
    QFrame* rzpnlEditCmyHls = nullptr;
    QLabel* LabelA = nullptr;
    QLabel* LabelB = nullptr;
    QLabel* LabelC = nullptr;
    QSpinBox* rzSpinEditA = nullptr;
    QSpinBox* rzSpinEditB = nullptr;
    QSpinBox* rzSpinEditC = nullptr;
    QFrame* rzpnlEditRgb = nullptr;
    QSpinBox* rzSpinEditRed = nullptr;
    QSpinBox* rzSpinEditGreen = nullptr;
    QSpinBox* rzSpinEditBlue = nullptr;
    QToolButton* rzmenubtCMYHLS = nullptr;
    QMenu* popmenuCMYHLS = nullptr;
    QAction* menuitemCMY = nullptr;
    QAction* menuitemHLS = nullptr;
    QAction* menuitemRGB = nullptr;
    QPushButton* rzbtToLibrary = nullptr;
    QPushButton* rzbtToPantone = nullptr;

    QFrame* PanelProtect = nullptr;
    QToolButton* SpeedButtonProtectNew = nullptr;
    QToolButton* SpeedButtonProtectAll = nullptr;
    QToolButton* SpeedButtonProtectOne = nullptr;
    QToolButton* SpeedButtonProtectDelete = nullptr;
    QToolButton* SpeedButtonProtectBefore = nullptr;
    TColorSelector* ColorSelectorProtect = nullptr;
    QPushButton* rzbtProtect = nullptr;

    // ---- library panel (PaletteFormLibrary.cpp) ----
    // Kind 0 the colour guide, else the kind of the library chosen.
    void SelectLibraryKind(int kind);
    void ResetLibraryLayout();
    void sbColorGuideClick();
    void sbDisplayLibraryClick();
    void rzcomboboxLibraryChange();
    void rzedLibrarySearchChange();
    void rzedLibrarySearchKeyDown(int key);
    void rzbtLibrarySearchOKClick();
    void FindInLibrary(int index);
    void PageControlLibraryChange();
    void rzbitbtnLocateClick();
    void rzbitbtnLocatePrintClick();
    // The library of the combo's entry (entry 0 for none).
    int ComboLibraryKind() const;

    // ---- library page printing (PaletteLibraryPrint.cpp) ----
    void rzbtLibraryPrintStartClick();
    void libraryNotPrinted();
    void PrintPrinterGuide(const QString& start, const QString& count, bool method, int copies);
    void PrintStandardBook(int size, const QString& start, bool method, int copies, const QString& count);
    void PrintDezudezBook(int size, const QString& start, bool method, int copies, const QString& count);
    // Layouts: 0 standard, 1 dezudez book pages, 2 printer half page, 3
    // printer page of 37..72, 4 grey printer page.
    void PBitmap(int first, int second, bool method, int copies, int layout);
    bool PrintLibraryImage(TSarvikBitmap& page, int copies, bool method);
    // Draws page image layout (W x H, white) without printing it.
    static void DrawLibraryPage(TSarvikBitmap& page, int first, int second, int layout);

    // Where library pages go: the program's printer by default; tests
    // capture them. (page, title, copies, method, pixels per inch)
    static std::function<bool(TSarvikBitmap&, const QString&, int, int, double)> LibraryPagePrinter;
    // Whether a printer can take pages: a system printer, or PDF files.
    static std::function<bool()> LibraryPrinterReady;
    // Runs the print and folder dialogs of the panel.
    std::function<int(QDialog&)> ExecModal;

    int PrinterSearchPage = -1;  // as typed, from 1; -1 none
    int PrinterSearchColumn = 0;
    int PrinterSearchRow = 0;
    int BookSearchPage = -1;  // page index in the book; -1 none
    int BookSearchEntry = 0;
    TColorData UserSearchColor;

    QFrame* PanelLibrary = nullptr;
    QFrame* SearchPanel = nullptr;
    QToolButton* sbColorGuide = nullptr;
    QToolButton* sbDisplayLibrary = nullptr;
    QLabel* LabelBook = nullptr;
    QComboBox* rzcomboboxLibrary = nullptr;
    QTabWidget* PageControlLibrary = nullptr;
    QWidget* TabSheetLibrarySearch = nullptr;
    QWidget* TabSheetLibraryFinder = nullptr;
    QWidget* TabSheetLibraryPrint = nullptr;
    QLabel* LabelLocateSearch = nullptr;
    QLineEdit* rzedLocateSearch = nullptr;
    QToolButton* rzbitbtnLocateSearch = nullptr;
    QCheckBox* CheckBoxSearch = nullptr;
    QLabel* LabelCodeSearch = nullptr;
    TKShape* ShapeLibrarySearch = nullptr;
    QLabel* LabelLibrarySearch = nullptr;
    QPushButton* rzbtLibrarySearchOK = nullptr;
    QLabel* LabelCodeFinder = nullptr;
    QLabel* LabelLibraryFinder = nullptr;
    QLabel* LabelLocateFinder = nullptr;
    QLineEdit* rzedLocateFinder = nullptr;
    QToolButton* rzbitbtnLocateFinder = nullptr;
    QCheckBox* CheckBoxFinder = nullptr;
    TKShape* ShapeLibraryFinder = nullptr;
    QComboBox* ComboBoxSize = nullptr;
    QLineEdit* rzedStart = nullptr;
    QLineEdit* rzedNumber = nullptr;
    QToolButton* rzbitbtnLocatePrint = nullptr;
    QPushButton* rzbtLibraryPrintStart = nullptr;
    QTimer* Timer300 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool sharesPending_ = false;
    void FormCreate();
    void buildToolbar();
    void buildSwatches();
    void buildEditorPanel();
    void buildProtectPanel();
    void buildLibraryPanel();
    void buildLibraryPages();
    void connectLibraryPanel();
    void setLibraryTexts();
    void showLibraryWindow();
    // The colour-book window, made with its book opened when there is none yet.
    TDTPColorLibraryForm* bookWindowWithBook();
    // The user colour-library window, made when there is none yet.
    TUserColorLibForm* userLibraryWindowMade();
    void hideLibraryWindows();
    void librarySearchResult(bool found, uint32_t rgb);
    bool toolHoldsStep_ = false;
    bool lastColorUndoStep_ = false;  // the last colour-undo push recorded a design step
    bool librarySearchFound_ = false;
    void libraryFindResult(bool found, const QString& text, uint32_t rgb);
    void scrollBookWindow(int pageIndex, int pageCount);
    void refreshLibraryPage();
    void setPrintSizes(int count);
    void setTexts();
    void connectEvents();

    void collapse();
    void openPanel(QFrame* panel);
    void finishPanelClick();
    void showEditor(int state);
    void afterEditColor(bool changed);
    bool entryWouldChange() const;
    void writeSpin(QSpinBox* spin, int value);
    void setEditLabels(const QString& a, const QString& b, const QString& c);
    void setSpinRanges(int maxA, int maxB, int maxC);
    void reloadOpenEditor();
    void refreshFGColor();
    void setUseColorOf(int index);
    // Records a step of the active design's history before its palette is
    // changed here; false (nothing recorded) while the window shows another
    // palette (a colour way's) or no design is active.
    bool saveCanvasPaletteStep();
    // The last count colour-undo entries pushed hold what the palette holds
    // still: the command changed nothing, its step (and theirs) is taken
    // back and the designer told. False when something changed.
    bool DropColorUndoIfUnchanged(int count);
    bool canvasIsEightBit() const;
    uint32_t entryColorRef(int index) const;

    int exitGlyph_ = 1;
};

// The palette window, none before the frame makes it.
extern TPaletteForm* PaletteForm;
