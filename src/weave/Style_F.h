// The style pattern chart (tool 14): one style bar of the catalogue at a
// time as a grid (a column per column folder, a row per style), the edit
// modes Insert, Overwrite and Delete at the levels bar, column and style,
// the name search with F3, and loading a style onto the design, where it
// floats as a pasted piece. The catalogue itself is TStyleChart.
#pragma once

#include "foundation/StringTable.h"
#include "weave/StyleChart.h"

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
    // A loaded style: the piece (the style colour) and its mask (255
    // see-through) go to the design as a floating piece once the tool closed.
    std::function<void(std::unique_ptr<TUnionBitmap> piece, std::unique_ptr<TUnionBitmap> mask)> OnLoadStyle;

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
    QString askName();
    TMessageCode writeStyle(const QString& path);
    void showSearchStatus();
    void selectCell(int column, int row);
    void showPlainMessage(const QString& text);
    void readStyleIni();
    void writeStyleIni();

    TStringTable strings_;
    TStringTable common_;
    TStringTable messages_;
    bool initialised_ = false;
    bool popupOnStyle_ = false;
};
