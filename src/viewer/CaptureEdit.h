// The capture edit window: a modal look through the captured pieces of the
// run, one at a time, masked, with the rectangle each was taken from, zoomed
// and scrolled. It changes neither the pieces nor the list.
#pragma once

#include "foundation/StringTable.h"
#include "viewer/CaptureData.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class VQDezudezImage;

class TCaptureEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TCaptureEditForm(QWidget* owner = nullptr, TCaptureList& pieces = CaptureList);
    ~TCaptureEditForm() override;

    // Lists the pieces "1" to "n" and shows the first.
    void InitForm();
    void ListNumberChange();
    void ScrollBar1Change();
    void ScrollBar2Change();
    void ZoomInOutChange();

    // The zoom pair of a zoom position: 1 : 2^-p below 0, 2^p : 1 above.
    static QPair<int, int> ZoomForPosition(int position);

    TStringTable StringTable;  // section "CaptureEdit"
    TCaptureData* Shown = nullptr;

    QLabel* Imagetotal = nullptr;
    QLabel* ImageCount = nullptr;
    QLabel* ImageList = nullptr;
    QComboBox* ListNumber = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    VQDezudezImage* PieceImage1 = nullptr;
    QScrollBar* ScrollBar1 = nullptr;
    QScrollBar* ScrollBar2 = nullptr;
    QSlider* ZoomInOut = nullptr;
    QPushButton* Close = nullptr;

private:
    QString text(int index) const;
    void buildControls();
    // The piece view's bitmap from the piece: mask copied, image and-ed in.
    bool showPiece(TCaptureData& piece);

    TCaptureList& pieces_;
    TStringTable common_;
};
