// The fabric window of the 3D mapping tool ("Select Fabric(s)"): the list of
// up to eight fabrics of the canvas, the eight groups (fabric slots) with
// their fabric, ratios, shadow and averaging, the size mode, and the
// Simulation button; its Pattern page lists a folder's pictures and design
// files, adds or replaces fabrics from them, and makes one-colour fabrics
// from palette clicks. Everything it edits lives in the canvas's TData3D.
#pragma once

#include "foundation/StringTable.h"
#include "mapping3d/Data3D.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TMenu3DForm;
class TPatternForm;
class VQBitmap;

class TFabric3DForm : public QWidget {
    Q_OBJECT
public:
    explicit TFabric3DForm(TMenu3DForm* tool);
    ~TFabric3DForm() override;

    void FormShow();
    void ShowGroupValues();
    void UpdateFabricCaptions();
    void ComboBoxChange(int slot);
    // The value edits apply on every change; finished (Enter, or the edit
    // left) they also show the value as it was stored.
    void RatioChange(QLineEdit* edit, int slot, bool x, bool finished);
    void ShadowChange(QLineEdit* edit, int slot, bool finished);
    void AverageChange(int slot);
    void cbEffectClick();
    void cbSizeChange();
    void ImageEditChange(QLineEdit* edit, bool finished);
    void PatternEditChange(QLineEdit* edit, int slot, bool finished);
    void sbSimulationClick();
    void lvSelectClick();
    void lvSelectDblClick();
    // A right click on fabric `row` of the selected list: a fabric of one
    // palette colour makes that colour's cell the palette window's choice.
    void lvSelectMouseDown(Qt::MouseButton button, int row);
    // The Pattern page.
    void RefreshPatternList(bool force);
    void SetFolder(const QString& folder);
    void lvViewDblClick();
    // The view buttons by their tag: 0 large icons (each file's thumbnail),
    // 1 small icons, 2 report (name, size and date columns); small icons
    // and the report show the small icon of the listed file type.
    void sbReportClick(int tag);
    void MakeOneColorPattern(uint32_t colour);
    // Fitting points (Fabric3DFitting.cpp).
    void cbPointClick();
    void SetFittingPoint();
    void HideFittingPoint();
    void ShowGroupGridIndex();
    void ShowPattern(const VQBitmap* bitmap);
    void SetCurrentGroup(int group);
    // The grid whose fitting point is being placed; -1 none.
    int CurrentGrid() const;
    // The pattern view is up and a click on the photograph places a point.
    bool FittingMode() const;
    // After the copies were deleted: Standard pressed, Select off.
    void CopiesCleared();

    // Tie mode (Fabric3DTie.cpp): one row of editors sets every checked group.
    void sbTieClick();
    void ArrangeTiePanel();
    bool TieMode() const;
    // The groups an edit of row `slot` (-1: the tie row) sets.
    std::vector<int> EditedSlots(int slot) const;
    // Canvas pixels shown in the canvas's unit (0 dot, 1 inch, 2 cm) at its
    // DPI, and a typed size back in pixels.
    static QString UnitText(int32_t pixels, int unit, int dpi);
    static int32_t UnitPixels(const QString& text, int unit, int dpi);
    QString SizeText(int32_t pixels) const;
    int32_t SizePixels(const QString& text) const;

    // A ratio edit's text as stored: 1 .. 1000, else 100.
    static int32_t RatioOf(const QString& text);
    // A shadow edit's text as stored: 1 .. 160 percent, else 80.
    static int32_t ShadowOf(const QString& text);

    TStringTable StringTable;
    QString CurrentFolder;
    QStringList FileNames;
    // The listed files' thumbnails, by list index, and the small icon of
    // each file-type entry of FilterComboBox.
    std::vector<QIcon> LTagList;
    std::vector<QIcon> STagList;
    bool ReplaceArmed = false;
    // A copy simulation ran with the fitting points in use; deleting the
    // copies then runs the simulation again without fitting points.
    bool CopyFittingUsed = false;

    // ---- controls (objectName = field name) ----
    QListWidget* lvSelect = nullptr;
    QTabWidget* RzPageControl = nullptr;
    std::array<QLabel*, SlotCount> lbGroup {};
    std::array<QComboBox*, SlotCount> cbFabric {};
    std::array<QLineEdit*, SlotCount> eRatioX {};
    std::array<QLineEdit*, SlotCount> eRatioY {};
    std::array<QLineEdit*, SlotCount> eSmRatio {};
    std::array<QSpinBox*, SlotCount> seAve {};
    QCheckBox* cbEffect = nullptr;
    QComboBox* cbSize = nullptr;
    QLineEdit* ImageEdit = nullptr;
    std::array<QLineEdit*, SlotCount> PatternEdit {};
    QLabel* lbModelSize = nullptr;
    QLabel* lbFabric = nullptr;
    QToolButton* sbTie = nullptr;
    QWidget* rzcgTie = nullptr;
    std::array<QCheckBox*, SlotCount> rzcgTieItem {};
    QWidget* pnTie = nullptr;
    QWidget* pnRatio2 = nullptr;
    QWidget* pnSize2 = nullptr;
    QComboBox* cbFabricTie = nullptr;
    QLineEdit* eRatioXTie = nullptr;
    QLineEdit* eRatioYTie = nullptr;
    QLineEdit* eSmRatioTie = nullptr;
    QSpinBox* seAveTie = nullptr;
    QLabel* lbModelSizeTie = nullptr;
    QLineEdit* ImageEditTie = nullptr;
    QLineEdit* PatternEditTie = nullptr;
    QCheckBox* cbPoint = nullptr;
    QToolButton* sbStandard = nullptr;
    QToolButton* sbSelect = nullptr;
    QToolButton* sbSimulation = nullptr;
    QLabel* lbGroupCount = nullptr;
    QLineEdit* rzShellCombo = nullptr;
    QListWidget* DirListBox = nullptr;
    QComboBox* FilterComboBox = nullptr;
    QListWidget* lvView = nullptr;
    // The file list in report style: the same files in the same order.
    QTreeWidget* lvReport = nullptr;
    QToolButton* sbLarge = nullptr;
    QToolButton* sbSmall = nullptr;
    QToolButton* sbReport = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QToolButton* sbAdd = nullptr;
    QToolButton* sbReplace = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbOneColorPattern = nullptr;
    TPatternForm* PatternView = nullptr;  // owned

    // The close box: the pattern view and the fitting-point overlay go,
    // the canvas's trackers are cleared and the canvas repainted.
    void FormCloseQuery();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildGroupPage(QWidget* page);
    void buildPatternPage(QWidget* page);
    QWidget* buildTiePanel(QWidget* page);
    void setSlotFabric(int slot, int n, QLineEdit* ratioX, QLineEdit* ratioY, QLineEdit* shadow);
    // apply(finished) on every change of the edit and when it is finished;
    // Enter hands the keys back to the canvas.
    void applyAsTyped(QLineEdit* edit, const std::function<void(bool finished)>& apply);
    // The size edits from the stored sizes, but for the one being typed in.
    void showSizeEdits(const QLineEdit* typing = nullptr);
    // "Fitting Point" shows whether the fitting points are in use.
    void showFittingFlag();
    // The open pattern view shows its group's fabric as the slots hold it now.
    void groupFabricsChanged();
    TData3D* data() const;
    void markModified();
    void rebuildSelectList();
    void updateButtons();
    bool storeFabric(TFabricData fabric);
    // A clear 1-bit view mask of the image's size when the canvas has none.
    void ensureCanvasMask();
    void reportFailure(TMessageCode code, const char* method, int line);
    // The icon an item of the file list shows in the current view style.
    QIcon itemIcon(int index) const;
    void showViewStyle();

    TMenu3DForm* tool_;
    bool loading_ = false;
    // While a fabric size is typed: its edit and the groups that had no
    // size when the typing began, which follow it.
    const QLineEdit* sizeTyped_ = nullptr;
    std::vector<int> sizeFollowers_;
};
