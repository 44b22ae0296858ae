// The environment preferences: the overview's default grid, the resolution
// of new canvases, the history depth of new design windows, the measuring
// unit, autosave, the default paper, the vector rendering mode, whether the
// pen window and the overview share one window, and which tool buttons the
// palette shows in which order. Everything is read from "status.ini" when
// the dialog is made and written back, every key, on O.K; Cancel writes
// nothing. A value in the file that is out of range reads as its default.
//
// The class spans two units:
//   EnvironmentForm.cpp        the pages, reading and writing the keys
//   EnvironmentMenuSelect.cpp  the Menu Select page
#pragma once

#include "foundation/StringTable.h"
#include "tools/MenuSelection.h"

#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;
class TGridControls;

class TEnvironmentForm : public QDialog {
    Q_OBJECT
public:
    explicit TEnvironmentForm(QWidget* owner = nullptr);
    ~TEnvironmentForm() override;

    // ---- the Menu Select page (EnvironmentMenuSelect.cpp) ----
    void LoadMenuSelection();
    void RestoreDefaultMenu();
    void MainMenuGroupButtonClicked(int id);
    void bgMainMenuButtonClicked(int id);
    // The tool name of an id (Environment texts 22 + id).
    QString ToolName(int id) const;

    void btnOKClick();

    // ---- controls ----
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* SizeType = nullptr;
    QWidget* tabshtVectorMode = nullptr;
    QWidget* tsMenuSelect = nullptr;
    TGridControls* Grid = nullptr;
    QLabel* Label9 = nullptr;
    QSpinBox* seDPI = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QSpinBox* spEditUndo = nullptr;
    QGroupBox* RadioGroup1 = nullptr;  // main image unit: 0 Cm, 1 Inch, 2 Dot
    QButtonGroup* RadioGroup1Items = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QSpinBox* spMinute = nullptr;
    QLabel* LabelMin = nullptr;
    QCheckBox* rzcbAutoSaveJpeg = nullptr;
    QGroupBox* RadioGroup2 = nullptr;  // paper: A4, A3, A2, A1, A0, Letter, Legal, Tabloid
    QButtonGroup* RadioGroup2Items = nullptr;
    QGroupBox* rdogrpVectorMode = nullptr;  // 0 Quality, 1 Speed
    QButtonGroup* rdogrpVectorModeItems = nullptr;
    QWidget* MainMenuGroup = nullptr;  // the palette list
    QWidget* bgMainMenu = nullptr;  // the pool list
    QPushButton* rzbitbtnGoBackDefault = nullptr;
    QCheckBox* rzckPenAndFullView = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // ---- state ----
    TMenuSelection Menu;
    // The palette list as the dialog opened: O.K mentions the next start
    // only when the list differs from it.
    QString MenuAtOpen;
    QString PaperSizeName;
    TStringTable Strings;  // section "Environment"

    // Shows the confirmation after O.K; tests answer it. Empty: a message box.
    static std::function<void(QWidget* parent, const QString& text)> ShowSaved;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A palette button pressed: its tool, where the press was, and whether
    // the mouse has since moved far enough to be a drag.
    struct TPaletteDrag {
        int Id = -1;
        QPoint Start;
        bool Moving = false;
    };
    TPaletteDrag paletteDrag_;
    int paletteIndexAt(QPoint inGroup) const;
    void buildGridPage();
    void buildOptionPages();
    void buildMenuSelectPage();
    void setTexts();
    void FormCreate();
    // False when the settings file could not be written.
    bool writeKeys();
    void rebuildMenuButtons();
    int widenPoolForToolNames();
    QString statusPath() const;
};

// The paper names "cstA4" .. "cstTabloid" and the unit names "uCm", "uInch",
// "uDot" of the choice items.
QString PaperSizeNameOf(int item);
QString UnitNameOf(int item);
