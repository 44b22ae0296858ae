// The image filter dialog: edits the parameter record of one of the sixteen
// filter kinds and previews the filter on a working copy of the caller's
// bitmap, before and after, side by side.
//
// The After preview keeps its filtered copy: it is filtered again only when
// a value of the working record has changed since the last run, never for a
// mere repaint. The 1:1 view filters only the part it shows (with the pixels
// the filter reads around it); scrolling or the fitted view filters the
// further part they show, with the same values.
#pragma once

#include "imaging/FilterParams.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

// One preview box: shows the picture its form rendered for it and hands
// mouse presses, moves and releases to the form.
class TFilterPreviewBox : public QWidget {
public:
    TFilterPreviewBox(QWidget* parent, const char* name);
    QImage Picture;
    QRect DestRect;    // where the bitmap went in the box (empty: hatch only)
    QRect SourceRect;  // the part of the bitmap shown there

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFilterForm : public QDialog {
public:
    enum { mrOK = 1, mrCancel = 2 };
    static constexpr int BoxWidth = 201;
    static constexpr int BoxHeight = 177;

    explicit TFilterForm(QWidget* owner);
    ~TFilterForm() override;

    void InitFilter(int kind, FilterParams* record);
    void UpdateFromControls();
    void PaintBefore();
    void PaintAfter(bool refilter);
    // The part of the working copy that After holds filtered with the
    // current values (empty before the first run).
    QRect FilteredArea() const;
    int ModalResult = 0;

    // Runs of the kit operation on the working copy so far.
    int FilterRuns = 0;
    QPoint ScrollOffset;
    bool Dragging = false;
    QPoint LastPointer;

    QToolButton* spdbtnRealSizeView = nullptr;
    QToolButton* spdbtnFullSizeView = nullptr;
    TFilterPreviewBox* paintbxBefore = nullptr;
    TFilterPreviewBox* paintbxAfter = nullptr;
    QGroupBox* rzgrpbxFilterValue = nullptr;
    QLineEdit* rzedFirstValue = nullptr;
    QSlider* trackbarFirstValue = nullptr;
    QGroupBox* rzgrpbxHigh = nullptr;
    QLineEdit* rzedHigh = nullptr;
    QSlider* trackbarHigh = nullptr;
    QLabel* rzlbSecondValue = nullptr;
    QComboBox* rzcombobxSecondValue = nullptr;
    QGroupBox* rzgrpbxColors = nullptr;
    QCheckBox* rzchkbxRed = nullptr;
    QCheckBox* rzchkbxGreen = nullptr;
    QCheckBox* rzchkbxBlue = nullptr;
    QFrame* shInColor = nullptr;
    QFrame* shOutColor = nullptr;
    QSpinBox* rzspinedInR = nullptr;
    QSpinBox* rzspinedInG = nullptr;
    QSpinBox* rzspinedInB = nullptr;
    QSpinBox* rzspinedOutR = nullptr;
    QSpinBox* rzspinedOutG = nullptr;
    QSpinBox* rzspinedOutB = nullptr;
    QGroupBox* rzgrpbxGrayScale = nullptr;
    QSpinBox* rzspinedGrayScaleR = nullptr;
    QSpinBox* rzspinedGrayScaleG = nullptr;
    QSpinBox* rzspinedGrayScaleB = nullptr;
    QPushButton* rzbitbtnOK = nullptr;
    QPushButton* rzbitbtnCancel = nullptr;

    // Handlers of the controls.
    void ViewButtonClick();
    void BoxMouseDown(QMouseEvent* event);
    void BoxMouseMove(QMouseEvent* event);
    void BoxMouseUp(QMouseEvent* event);
    void rzbitbtnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void applyLayout();
    void connectValueControls();
    void fillSecondList();
    void showColours();
    void colourEditChanged();
    void factorChanged(QSpinBox* edit);
    void channelToggled(uint32_t bit, bool on);
    void secondListChanged(int index);
    void enterValue(QLineEdit* edit, QSlider* bar, bool update);
    void paintInto(TFilterPreviewBox& box, const kit::KitBitmap* bitmap);
    void previewRects(int w, int h, QRect& dest, QRect& src) const;
    void filterArea(const QRect& area);
    QRect filterInput(const QRect& area) const;
    void scrollBy(const QPoint& pointer);
    bool fullView() const;

    int kind_ = 0;
    FilterParams* record_ = nullptr;
    FilterParams working_;
    FilterParams filtered_;  // the values the After copy was last filtered with
    bool hasFiltered_ = false;
    QRect filteredArea_;
    const kit::KitBitmap* source_ = nullptr;
    kit::KitBitmap after_;
    bool connected_ = false;
};

// The dialog while it exists (set by its constructor, cleared by its
// destructor).
extern TFilterForm* FilterForm;

// Shows the dialog for kind over owner modally, as the frame's Image menu
// does; true when OK copied the edited values into record.
bool RunFilterDialog(QWidget* owner, int kind, FilterParams& record,
    const std::function<int(QDialog&)>& exec);
