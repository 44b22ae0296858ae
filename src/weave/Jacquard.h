// The jacquard tool (tool 22): collects weaves picked in the weave texture
// table into a weave list, previews one entry at a time with its mirror
// state, prepares the design's palette (colours sorted by use, the first
// free entry black as the effect colour), keeps the list in "Jacquard.ini",
// and reads, writes and prints jacquard files and sheets.
//
// The class spans three units: Jacquard.cpp (list, preview, effect),
// JacquardFiles.cpp (the file button) and JacquardPrint.cpp (the print
// button and its pages).
#pragma once

#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "weave/JacquardFile.h"
#include "weave/JacquardSheet.h"
#include "weave/TexureData.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QToolButton;
class TTextureForm;
class TTextureItem;
class TTexture;
class TUnionBitmap;
class TVazBitData;
struct TFMReadParameter;

class TJacquardForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxEntries = JqdMaxEntries;
    static constexpr int PreviewCell = 7;

    explicit TJacquardForm(QWidget* owner);
    ~TJacquardForm() override;

    // ---- tool protocol ----
    void InitForm();
    bool StartFailed() const { return startFailed_; }
    bool CloseTool();
    void ChoiceColorChanged(int index);
    // Asks the tool palette to close the tool.
    std::function<void()> OnCloseRequest;
    // Runs the tool's modal dialogs (the frame's ExecModal).
    std::function<int(QDialog&)> ExecModal;

    // ---- the weave list ----
    void AddPickedWeave(TTextureForm& table);
    void ShowEntry(int position);
    void ClearWeaveList();
    void ClearPreview();
    void ReadJacIni();
    void WriteJacIni();
    void LockOptionBox(bool locked);
    void sbDeleteClick();
    void sbAllDeleteClick() { ClearWeaveList(); }
    void sbRotateClick();
    void ImgScrollBarScroll(int position);
    void sbTextureClick();
    // The weave an entry names, with the positions of its item and weave;
    // none when the library holds no such item.
    const TVazBitData* FindWeave(const tagTexureData& entry, int* itemIndex = nullptr,
        int* weaveIndex = nullptr, const TTextureItem** item = nullptr) const;
    // Save is offered while the list holds a used entry.
    bool SaveEnabled() const;
    const TTexture* Library() const;

    // ---- effect option ----
    void SetEffectMode(int mode);
    void DrawGreyRamp();
    void MoveIndicator(int x);

    // ---- files (JacquardFiles.cpp) ----
    void sbFileClick();
    static QString JQDOnCheckName(const QString& name);
    TMessageCode JQDOnRead(const TFMReadParameter& parameter);
    TMessageCode JQDOnSave(const QString& folder, const QString& name, uint8_t storage);

    // ---- printing (JacquardPrint.cpp) ----
    void sbPrintClick();
    // The page for a repeat print / a jacquard sheet at the design's DPI;
    // false after a message when it cannot be made.
    bool BuildRepeatSheet(TUnionBitmap& page, int across, int down);
    bool ComboYesMethod(TUnionBitmap& page);
    // The colour and weave table at 160 pixels per inch, pageWidth x
    // pageHeight before it is cut to its content.
    bool DrawUsedColor(QImage& table, int pageWidth, int pageHeight);
    // The used entries as the sheet draws them, in list order.
    std::vector<TSheetWeave> SheetWeaves() const;
    // Sends a page to the printer (PrintCanvas on the program's printer);
    // tests put a recorder here.
    std::function<bool(TUnionBitmap& page, const QString& title, int copies, int method, double dpi)>
        PrintPage;

    // ---- controls ----
    QComboBox* rzcbOption = nullptr;
    QToolButton* sbTexture = nullptr;
    QToolButton* sbFile = nullptr;
    QToolButton* sbPrint = nullptr;
    QLabel* NameText = nullptr;
    QLabel* Image = nullptr;
    QScrollBar* ImgScrollBar = nullptr;
    QPushButton* sbAllDelete = nullptr;
    QPushButton* sbDelete = nullptr;
    QLabel* GImage = nullptr;
    QToolButton* sbRotate = nullptr;
    QFrame* shEffect = nullptr;

    // ---- state ----
    TTextureForm* TextureForm = nullptr; // owned
    std::vector<tagTexureData> WeaveList;
    QImage PreviewBitmap; // 8 bits, entry 0 white, entry 1 black
    int EffectIndex = 0;
    int UsedColorCount = 0;
    uint8_t EffectMode = 0;
    bool IndicatorOn = false;
    bool Dragging = false;
    double LightMin = 0.5, LightMax = 0.5, LightRange = 0, LightHalfRange = 0, LightOffset = 0;
    int IndicatorHalfWidth = 0;
    bool EffectSwitch = false;
    int BeepCount = 0; // picks refused with a beep

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void showPosition(int position);
    // Delete and All only while there is an entry to remove.
    void updateListButtons();
    void drawIndicator(int x);
    void recolourEffectEntries();
    QString text(int item) const;

    TStringTable strings_;
    QImage ramp_;
    bool startFailed_ = false;
    bool rotateFace_ = false;
};
