// The stripe designer (tool 15): warp and weft stripe grids, the crossed
// pattern's preview, and the Run that lays the pattern over the whole design
// at an angle or hands one turned repeat to the design as a floating piece.
// The state and the pixel work live in TStripeDesign; this window turns
// input into its edits and shows the result.
#pragma once

#include "foundation/StringTable.h"
#include "viewer/ToolPiece.h"
#include "weave/StripeDesign.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QScrollBar;
class TRuler;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TMainImageForm;
class TUnionBitmap;
struct TileRect;

class TStripeForm : public QWidget {
    Q_OBJECT
public:
    explicit TStripeForm(QWidget* owner);
    ~TStripeForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    void RefreshCurrentColor();
    void UnitChanged(int unit);
    void ExecuteCommand(const QString& name);
    void DesignToBeWritten();
    void DesignWritten();

    // ---- handlers ----
    void StringGridMouseDown(int list, Qt::MouseButton button, int row, int column);
    void CommitCell(int list, int row, int column, const QString& text);
    void spbtnAddClick();
    void spbtnDeleteClick();
    void spbtnMakeSameClick();
    void DeleteStripeClick(int tag);
    void rzcbobxMethodChange();
    void rztbrOverlapChange();
    void nedThickChange();
    void rzcbobxAngleChange();
    void rzcbobxSizeChange();
    void rzbbtnSpreadViewClick();
    void rzbbtnRunClick();
    void spbtnFileClick();
    void spbtnExitClick();

    // ---- the refresh cycle and views ----
    void MakeStripeImage(bool remakeParts);
    void ShowStripeLength();
    void UpdateStripeControls();
    void ViewStripeImage(int mode);
    void SpreadView();
    bool CanRunInImage();
    int ZoomIn() const { return zoomIn_; }
    int ZoomOut() const { return zoomOut_; }

    TStripeDesign Design;
    bool Applied = false;
    int PreviewRatio = 100;

    // How the window shows a modal dialog (the frame's, in the program).
    std::function<int(class QDialog&)> ExecModal;
    // The close box and Exit: the tool palette closes the tool.
    std::function<void()> OnCloseRequest;
    // A One Repeat run: the turned piece, its mask (255 see-through), its
    // centre and the colours it brings go to the design as a floating piece
    // once the tool has closed.
    std::function<void(TToolPiece piece)> OnOneRepeat;

    // ---- controls (their names are the object names) ----
    QLabel* teximgStripe = nullptr;
    TRuler* rulerWeft = nullptr;
    TRuler* rulerWarp = nullptr;
    QScrollBar* scrlbrWeft = nullptr;
    QScrollBar* scrlbrWarp = nullptr;
    QTableWidget* rzgrdWarp = nullptr;
    QTableWidget* rzgrdWeft = nullptr;
    QGroupBox* rzgrbxAmendment = nullptr;
    QToolButton* spbtnAdd = nullptr;
    QToolButton* spbtnDelete = nullptr;
    QToolButton* spbtnMakeSame = nullptr;
    QToolButton* spbtnDeleteWarp = nullptr;
    QToolButton* spbtnDeleteWeft = nullptr;
    QToolButton* spbtnDeleteAll = nullptr;
    QComboBox* rzcbobxMethod = nullptr;
    QSlider* rztbrOverlap = nullptr;
    QSpinBox* nedOverlap = nullptr;
    QComboBox* rzcbobxSize = nullptr;
    QPushButton* rzbbtnSpreadView = nullptr;
    QLabel* sttxtRatio = nullptr;
    QDoubleSpinBox* nedThick = nullptr;
    QLabel* rzlblThickness = nullptr;
    QLabel* rzlblThickUnit = nullptr;
    QComboBox* rzcbobxAngle = nullptr;
    QPushButton* rzbbtnOneRepeat = nullptr;
    QPushButton* rzbbtnWhole = nullptr;
    QPushButton* rzbbtnRun = nullptr;
    QLabel* sttxtWarpLength = nullptr;
    QLabel* sttxtWeftLength = nullptr;
    QToolButton* spbtnFile = nullptr;
    QToolButton* spbtnExit = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildPreviewFrame();
    void buildGrids();
    QTableWidget* gridOf(int list) const { return list == StripeWarp ? rzgrdWarp : rzgrdWeft; }
    void refreshCycle();
    void repaintGrids();
    void showIncompleteDialog();
    void showStripeMessage(int item);
    void showPlainMessage(const QString& text);
    // False when the repeat itself, unturned, is larger than the design.
    bool repeatFitsUnturned() const;
    bool typeIntoCell(int list, const QKeyEvent& key);
    void paletteChanged();
    void setPreview(const QImage& image);
    void teximgStripePositionChange();
    void showPreviewPart();
    QImage patternImage() const;
    void setZoom(int in, int out);
    int angle() const;
    bool saveRunStep(TMainImageForm& design, const TileRect& rect);
    bool runWhole();
    bool runOneRepeat();
    TMessageCode readFile(const QString& path);
    TMessageCode saveFile(const QString& folder, const QString& name, uint8_t storage);

    TStringTable strings_;
    TStringTable common_;
    TStringTable messages_;
    int zoomIn_ = 1;
    int zoomOut_ = 1;
    QImage preview_;  // the whole preview bitmap, unzoomed
    bool holdsStripeColours() const;
    bool initialised_ = false;
    // The use colour the stripes raised the palette to, set aside while the
    // design is written; -1 when nothing is set aside.
    int writtenAsideUse_ = -1;
};
