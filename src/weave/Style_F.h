// The style pattern chart (tool 14): one style bar of the catalogue at a
// time as a grid (a column per column folder, a row per style), the edit
// modes Insert, Overwrite and Delete at the levels bar, column and style,
// the name search with F3, and loading styles onto the design, where they
// float while the chart stays open until Fix places them for good. The
// catalogue itself is TStyleChart, the loaded styles TStyleImageList.
#pragma once

#include "foundation/StringTable.h"
#include "imaging/TileRect.h"
#include "weave/StyleChart.h"
#include "weave/StyleImageList.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableWidget;
class QToolButton;
class TMainImageForm;
class TUnionBitmap;

class TStyleForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int GridColumns = 20;
    static constexpr int GridRows = 30;

    explicit TStyleForm(QWidget* owner);
    ~TStyleForm() override;

    // ---- tool protocol ----
    void InitForm();
    void CloseTool();
    bool OpenRefused = false;

    // ---- handlers ----
    void ChangeStyleBar(int index);
    void StringGridClick(int row, int column);
    void StringGridDblClick(int row, int column);
    void LoadToMainImage(bool mirror);
    void sbSearchClick();
    void FindNext();
    void rztbInsertClick();
    void rztbDeleteClick();
    void rztbOverwriteClick();
    void ChooseLevel(int level);
    void DeleteFolder(const QString& path, const QString& question);

    // The levels Insert and Delete act on.
    enum { LevelBar, LevelColumn, LevelStyle };
    int Level() const;

    TStyleChart Chart;
    int StyleBarIndex = -1;
    int StyleColorIndex = 2;
    QString LoadFileName;
    TStyleSearch Search;

    // How the window shows a modal dialog (the frame's, in the program).
    std::function<int(class QDialog&)> ExecModal;
    // The close box and Exit: the tool palette closes the tool.
    std::function<void()> OnCloseRequest;

    // ---- loaded styles (Style_FImages.cpp) ----
    // The styles loaded since the chart opened or the last Fix. The current
    // one floats and is dragged by its centre; a click beside it places it,
    // a click on a placed one takes it up again.
    TStyleImageList StyleImageList;
    // Deleting a single loaded style can act (the canvas popup's entry).
    bool CanDeleteImage() const;
    // The canvas popup's entry: the next click on a loaded style removes it.
    void DeleteImageClick();
    bool DeleteImageArmed() const;
    // The design back to the state before the loaded styles, the placed ones
    // drawn again and the current one floating. False after the message when
    // the design's history no longer holds that state.
    bool SeparateImage();
    // Removes loaded style `index` and redraws the others.
    void DeleteImage(int index);
    // A key on the canvas (a virtual-key code): Enter places the floating
    // style where it stands.
    void CanvasKeyDown(int key);
    // Esc: the floating style is taken off; false when none floats.
    bool DropFloating();
    // Fix: the loaded styles (the floating one where it stands) stay in the
    // design, all in one history step.
    void rztbFixStyleClick();

    // ---- the vector chart (Style_FVectors.cpp) ----
    // The chart lists and stores vector styles (".vst" under the vector
    // style root) instead of bitmap styles.
    bool VectorMode = false;
    // Both kind buttons: the chart closes and opens again in that kind.
    void rzbitbtnBitmapClick(bool vector);
    // Vector objects of a loaded style float on the design: they follow a
    // drag, and a click beside them, Enter or Fix leaves them where they
    // stand; Esc and closing the chart take them off.
    bool VectorObjectsFloat() const { return vectorFloating_; }

    // ---- controls (their names are the object names) ----
    QTableWidget* StringGrid = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QToolButton* rztbInsert = nullptr;
    QToolButton* rztbOverwrite = nullptr;
    QToolButton* rztbDelete = nullptr;
    QToolButton* rztbExit = nullptr;
    QToolButton* rztbFixStyle = nullptr;
    QToolButton* rztbDeleteStyle = nullptr;
    QRadioButton* rbStyleBar = nullptr;
    QRadioButton* rbHorz = nullptr;
    QRadioButton* rbStyle = nullptr;
    QToolButton* sbSearch = nullptr;
    QLineEdit* edSearch = nullptr;
    QCheckBox* AllSearch = nullptr;
    QPushButton* rzbitbtnBitmap = nullptr;
    QPushButton* rzbitbtnVector = nullptr;
    QToolButton* sbPrevious = nullptr;
    QToolButton* sbNext = nullptr;
    QComboBox* ComboBox = nullptr;
    QMenu* Popup = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildGrid();
    void connectControls();
    void rescan(const QString& barToSelect = QString());
    void changeStyleData();
    void releaseModeButtons(QToolButton* except);
    void updateButtons();
    bool hasSelection() const;
    bool checkSelectionColors();
    void insertStyle(int column);
    void overwriteStyle(int column, int row);
    // Shows that the named folder or style came with the program and is
    // kept; true then.
    bool refuseShipped(bool shipped, const QString& name);
    QString askName();
    TMessageCode writeStyle(const QString& path);
    void showSearchStatus();
    void selectCell(int column, int row);
    void showPlainMessage(const QString& text);
    void readStyleIni();
    void writeStyleIni();
    // Loaded styles (Style_FImages.cpp).
    void hookCanvas();
    void unhookCanvas();
    void canvasMouseDown(Qt::MouseButton button, int x, int y);
    void canvasMouseMove(int x, int y);
    void canvasMouseUp(int x, int y);
    void floatLoadedStyle(std::unique_ptr<TUnionBitmap> lines);
    void moveCurrentTo(const QPoint& pointer);
    bool placeCurrent();
    bool showFloating();
    void hideFloating();
    bool ownsStyleStep() const;
    TMessageCode openStyleStep();
    void cancelStyleStep();
    bool redrawPlaced();
    void dropLoadedStyles();
    void updateImageButtons();
    // The vector chart (Style_FVectors.cpp).
    void announceChart();
    QString styleRoot() const;
    QString shippedStyleRoot() const;
    TMessageCode writeVectorStyle(const QString& folder, const QString& name);
    void loadVectorStyle(bool mirror);
    // The objects of the style at LoadFileName float on the design (none
    // when it holds none); 0 or the code of a file that cannot be read.
    TMessageCode floatStyleObjects(bool mirror);
    bool vectorMouseDown(Qt::MouseButton button, int x, int y);
    void moveVectorsTo(const QPoint& pointer);
    bool placeVectors();
    bool dropVectors();
    void showVectors();

    TStringTable strings_;
    TStringTable common_;
    TStringTable messages_;
    bool initialised_ = false;
    bool popupOnStyle_ = false;
    QPointer<TMainImageForm> canvas_;  // the design whose canvas input the chart takes
    uint64_t styleStep_ = 0;  // serial of the history step the loaded styles are drawn in
    bool dragging_ = false;
    // Floating vector objects: the last `vectorCount_` objects of the
    // design's list, their extent where they stand now.
    bool vectorFloating_ = false;
    bool vectorDragging_ = false;
    // The floating objects came with the floating bitmap style: they move,
    // are placed and are taken off with it.
    bool vectorsRide_ = false;
    size_t vectorCount_ = 0;
    int32_t vectorBundles_ = -1;  // the vector history's bundles after the load
    uint64_t vectorBundle_ = 0;  // serial of the load's bundle in the vector history
    uint8_t savedShowSelection_ = 0;
    TileRect vectorFrame_ {};
};
