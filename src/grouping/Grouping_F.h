// The palette grouping tool window (tool 5, 256-colour designs): Type groups
// the colours of the image or the work area into N colours, User Choose maps
// every pixel to the nearest picked colour and closes the tool, Filter
// removes isolated pixels by majority, Rearrange reorders the palette by use.
// The pixel work lives in AutoGrouping and GroupingRuns; each run is one
// history step, and a run that fails takes its step back and leaves the
// design and its palette as they were.
#pragma once

#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QWidget>
#include <functional>

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TMainImageForm;

// Steps a test can make fail, as the memory or line access would.
enum class TGroupingStep { SaveUndo, LineAccess, Postprocessing };
extern std::function<bool(TGroupingStep step)> GroupingStepFails;

class TGroupingForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    enum { ModeType = 0, ModeUser = 1, ModeFilter = 2 };

    explicit TGroupingForm(QWidget* owner = nullptr);
    ~TGroupingForm() override;

    // ---- tool protocol ----
    QWidget* Form() override { return this; }
    void InitForm(int flag = 0) override;
    bool CloseTool(bool forced = false) override;
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) override;
    void ExecuteCommand(const QString& name) override;
    void ChoiceColorChanged(int index) override;
    void Command(TToolCommand command) override
    {
        if (command == TToolCommand::ShortcutsChanged)
            SetButtonHints();
    }
    void SubMode(const QString& item, int tag) override { menuTag(tag); }
    QMenu* CanvasPopupMenu() override { return GroupingPopupMenu; }

    void SetMode(int mode);
    void View();
    void RunType();
    void RunUser();
    void RunFilter_WA_NONE() { runFilter(false); }
    void RunFilter_WA_IRRE() { runFilter(true); }
    void RunRearrange();
    void SetButtonHints();

    // ---- handlers ----
    void ButtonTypeRunClick();
    void ButtonUserRunClick();
    void ButtonFilterRunClick();
    void rzbtRearrangeClick();
    void rzrgFilterSizeClick(int item);
    void TypeEdit_Change();
    void rzmtAllClick(TColorSelector* selector);
    void rzmtBeforeClick(TColorSelector* selector, const QString& section);

    static QString SettingsFile();
    static const QString FilterSection;
    static const QString UserSection;

    int Mode = ModeType;
    int FilterSizeIndex = 0;
    int UsedColorCount = 255;

    TStringTable Strings;  // section "Grouping"
    QToolButton* rzbtType = nullptr;
    QToolButton* rzbtUser = nullptr;
    QToolButton* rzbtFilter = nullptr;
    QToolButton* rzbtRearrange = nullptr;
    QWidget* pl1 = nullptr;
    QWidget* pl2 = nullptr;
    QWidget* pl3 = nullptr;
    QLabel* atLabel1 = nullptr;
    QLabel* atLabel2 = nullptr;
    QSpinBox* TypeEdit = nullptr;
    QPushButton* ButtonTypeRun = nullptr;
    QPushButton* ButtonUserRun = nullptr;
    QPushButton* ButtonFilterRun = nullptr;
    QGroupBox* rzrgFilterSize = nullptr;
    QRadioButton* FilterSizeItems[3] {};
    QLabel* lbSize = nullptr;
    QSpinBox* UpDown = nullptr;
    QLabel* Image = nullptr;
    TColorSelector* ColorSelectorUser = nullptr;
    TColorSelector* ColorSelectorFilter = nullptr;
    QToolButton* rzmtUserNew = nullptr;
    QToolButton* rzmtUserAll = nullptr;
    QToolButton* rzmtUserOne = nullptr;
    QToolButton* rzmtUserDelete = nullptr;
    QToolButton* rzmtUserBefore = nullptr;
    QToolButton* rzmtFilterNew = nullptr;
    QToolButton* rzmtFilterAll = nullptr;
    QToolButton* rzmtFilterOne = nullptr;
    QToolButton* rzmtFilterDelete = nullptr;
    QToolButton* rzmtFilterBefore = nullptr;
    QMenu* GroupingPopupMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildSelectorPanel(const char* name, const char* prefix, TColorSelector*& selector,
        QToolButton* buttons[5], QPushButton*& run, const QString& section);
    void setTexts();
    void setClientHeight(int height);
    void postView();
    void postClose();
    void menuTag(int tag);
    QToolButton* modeButton(int tag) const;
    void layoutModeButtons();
    void syncPopupMenu();
    void initModes();
    void drawFilterPreview();
    void runFilter(bool workArea);
    void fail(const char* method, int line);
};

extern TGroupingForm* GroupingForm;
