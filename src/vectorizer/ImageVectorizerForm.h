// The image vectorizer's tool window (tool 34): line or surface tracing,
// the colours surface tracing takes, the object size, and Run, which traces
// the active document inside the progress window and closes the tool.
#pragma once

#include "colour/Palette.h"
#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TColorSelector;
class TMainImageForm;
class ImageVectorizer;

class TImageVectorizerForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 222;
    static constexpr int LineHeight = 72;
    static constexpr int SurfaceHeight = 220;
    // Where Run stands below the surface panel.
    static constexpr int SurfaceRunTop = 190;
    // One presence bit for every 24-bit colour.
    static constexpr size_t PresenceBytes = 2097152;
    // Colours a full-colour image can offer.
    static constexpr int MaxOfferedColors = 255;

    explicit TImageVectorizerForm(QWidget* owner);
    ~TImageVectorizerForm() override;

    // TToolForm
    QWidget* Form() override { return this; }
    void InitForm(int) override;
    void MainImageKeyDown(int key, Qt::KeyboardModifiers shift) override;
    void ChoiceColorChanged(int index) override;

    void FormShow();
    void FormClose();
    void ReadIni();
    void WriteIni();
    void LineRadioBtnClick();
    void SurfaceRadioBtnClick();
    void cbObjectSizeClick();
    void rzneObjectSizeClick();
    void SpeedButtonProtectNewClick();
    void SpeedButtonProtectAllClick();
    void SpeedButtonOneClick();
    void SpeedButtonDeleteClick();
    void SpeedButtonProtectBeforeClick();
    void VectorPlayBtnClick();
    // The colours surface mode leaves as they are: those of the image that
    // are not chosen.
    std::vector<int32_t> GetBgdColor();
    void BuildUsedColorPalette();

    QRadioButton* LineRadioBtn = nullptr;
    QRadioButton* SurfaceRadioBtn = nullptr;
    QFrame* PanelProtect = nullptr;
    TColorSelector* ColorSelector = nullptr;
    QToolButton* SpeedButtonProtectNew = nullptr;
    QToolButton* SpeedButtonProtectAll = nullptr;
    QToolButton* SpeedButtonOne = nullptr;
    QToolButton* SpeedButtonDelete = nullptr;
    QToolButton* SpeedButtonProtectBefore = nullptr;
    QCheckBox* cbObjectSize = nullptr;
    QSpinBox* rzneObjectSize = nullptr;
    QLabel* lbObjectSize = nullptr;
    QPushButton* VectorPlayBtn = nullptr;

    int32_t BackgroundValue = 1;
    // The colours of the last "All" on a full-colour image, and how many.
    TPalette ColorTable;
    int UsedColors = 1;
    // The objects the last run added.
    size_t LastRunObjects = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void selectionChanged();
    std::unique_ptr<ImageVectorizer> makeVectorizer(TMainImageForm& canvas);
    void runVectorizer(TMainImageForm& canvas, ImageVectorizer& tracer, bool surface);
    bool fullColour() const;

    TStringTable Strings;
    std::vector<uint8_t> presence_;
    std::vector<int32_t> protected_;
    int lastPaletteIndex_ = -1;
    bool closing_ = false;
};

extern TImageVectorizerForm* ImageVectorizerForm;
