// The blur and outline dialog of the full-colour grouping workspace: the
// image unchanged and after blur or sharpen passes chosen on a track bar.
//
// The passes accumulate on the after bitmap: a move right blurs it further,
// a move back left sharpens the blurred result; it is never rebuilt from the
// unchanged image.
#pragma once

#include <QDialog>
#include <QSize>
#include <cstdint>

class QFrame;
class QPushButton;
class QSlider;
class TSarvikBitmap;
class TUnionBitmap;
class VQStretchImage;

class TblurControlForm : public QDialog {
public:
    static constexpr int PanelWidth = 125;
    static constexpr int PanelHeight = 173;
    static constexpr int BlurAmount = -1000;
    static constexpr int SharpenAmount = 800;

    explicit TblurControlForm(QWidget* owner);
    ~TblurControlForm() override;

    void SetImage(TUnionBitmap& image);
    void FitImages(TUnionBitmap& image);
    // The preview size FitImages gives an image of width x height.
    static QSize FittedSize(int32_t width, int32_t height);

    void controlTrackBarChange();
    void AutoBitBtnClick();
    void OKBitBtnClick();
    void cancleBtnClick();
    void ApplySharpen(TSarvikBitmap& bitmap, int amount);

    int32_t LastPosition = 5;
    bool Changed = false;
    int Result = 0;

    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    VQStretchImage* originImage = nullptr;
    VQStretchImage* afterImage = nullptr;
    QSlider* controlTrackBar = nullptr;
    QPushButton* AutoBitBtn = nullptr;
    QPushButton* OKBitBtn = nullptr;
    QPushButton* cancleBtn = nullptr;
};

// The dialog while it exists.
extern TblurControlForm* blurControlForm;
