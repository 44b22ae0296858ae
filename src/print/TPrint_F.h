// The "Print Selection" dialog: what the page shows (the header kind), the
// repeat, zoom, fit, grid, placement, copies, method and printer. It only
// collects and checks the settings and counts the pages; the print command
// builds the page image and prints it.
#pragma once

#include "foundation/StringTable.h"
#include "print/PrinterHost.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QWidget;
class TMainImageForm;
class TPreviewImage;
class TPreviewUnit;

class TTPrintForm : public QDialog {
    Q_OBJECT
public:
    // `window` is the design to print.
    TTPrintForm(QWidget* owner, TMainImageForm* window);
    ~TTPrintForm() override;

    void FillHeaderList();
    void ComboBoxHeaderChange();
    void GridCheckClick();
    void ComboBoxRepeatCloseUp();
    // The colour zoom in the edit: recounts the pages and refreshes the
    // preview; a failing count resets it to 100. The track bar follows.
    void ColorZoomChange();
    // The track bar at rest: its position goes into the edit and counts.
    void tbColorZoomRelease();
    bool UpdatePageCount();
    void ButtonSetupClick();
    // The placement the radio buttons give: 1..9 for the first checked, 10
    // after the preview picture was dragged, else 0.
    int32_t Placement() const;

    // The preview (header kinds 0 and 1 only).
    void ViewClick();
    void ShowSinglePagePreview();
    void ShowPagesPreview();
    void PRPositionClick();
    void AllpartsClick();
    void UpDown1Change();

    uint8_t HeaderKind = 0;
    bool PositionDragged = false;
    bool AllPages = false;
    int32_t MaxMosaicX = 1;
    int32_t MaxMosaicY = 1;
    int32_t PagesAcross = 1;
    int32_t PagesDown = 1;
    TStringTable StringTable;  // section "TPrint"

    // Runs the printer set-up and the PDF file choice; tests answer them here.
    std::function<int(QDialog&)> ExecModal;

    QComboBox* ComboBoxHeader = nullptr;
    QSpinBox* SpinEditPage = nullptr;
    QComboBox* cbMethod = nullptr;
    QLabel* lbPrinter = nullptr;
    QPushButton* ButtonSetup = nullptr;
    QLineEdit* PdfFileEdit = nullptr;  // the PDF file, while there is no system printer
    QCheckBox* CheckRGB = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QWidget* RepeatPanel = nullptr;
    QComboBox* ComboBoxRepeat = nullptr;
    QLabel* DropLabel = nullptr;
    QSpinBox* EditRepeat = nullptr;
    QSpinBox* SpinEditRepeatX = nullptr;
    QSpinBox* SpinEditRepeatY = nullptr;
    QSpinBox* EditZoom = nullptr;
    QCheckBox* cbFitSize = nullptr;
    QCheckBox* GridCheck = nullptr;
    QCheckBox* View = nullptr;
    QLabel* OkLabel = nullptr;
    QWidget* PanelColorZoom = nullptr;
    QSpinBox* NumEdColorZoom = nullptr;
    QSlider* tbColorZoom = nullptr;
    QWidget* MosaicPanel = nullptr;
    QSpinBox* MosaicXEdit = nullptr;
    QSpinBox* MosaicYEdit = nullptr;
    QLabel* MaxLabel = nullptr;
    QRadioButton* LT = nullptr;
    QRadioButton* MT = nullptr;
    QRadioButton* RT = nullptr;
    QRadioButton* LM = nullptr;
    QRadioButton* MM = nullptr;
    QRadioButton* RM = nullptr;
    QRadioButton* LB = nullptr;
    QRadioButton* MB = nullptr;
    QRadioButton* RB = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QLabel* RPageNUM = nullptr;
    QCheckBox* cbCurrentPage = nullptr;
    QToolButton* Allparts = nullptr;
    QWidget* PreviewPanel = nullptr;  // holds the paper panel; shown while "View" is checked
    QWidget* Panel = nullptr;  // the paper, 305 x 214 or 214 x 305
    TPreviewImage* ViewImage = nullptr;
    QSize PaperSize { 305, 214 };
    QSize FittedSize;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void setPrinterLabel();
    void setRepeatControlsEnabled(bool enabled);
    void setPlacementEnabled(bool enabled);
    void previewOff();
    // Page Up / Down turn the preview's page when it has more than one.
    bool turnPageByKey(const QKeyEvent& event);
    void FormClose();
    QRadioButton* radios(int i) const;
    bool fitted() const;
    // Only the image header's picture can be dragged to a free place.
    bool headerTakesDrag() const { return HeaderKind == 0; }
    int32_t pageCount() const { return PagesAcross * PagesDown; }
    void refreshPreview();
    bool previewUnit();
    bool repeatPreview(int64_t pageW, int64_t pageH);
    bool chipPreview(int64_t pageW, int64_t pageH);
    QImage chipSheetImage(QSizeF designScale, QSizeF legendScale, bool& ok);
    void placeByButton();
    void movePicture(QPoint centre);
    void uncheckPlacement();
    void previewFailed();

    TMainImageForm* window_ = nullptr;
    std::unique_ptr<TPreviewUnit> unit_;
    bool dragging_ = false;
    bool refreshing_ = false;
};
