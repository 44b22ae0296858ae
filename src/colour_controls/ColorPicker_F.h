// The small "Color" form of the 3D mapping tool: a colour picker and seven
// radio buttons, each with a colour swatch; a colour chosen in the picker
// goes to the swatch of the checked button.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <functional>

class QFrame;
class QPushButton;
class QRadioButton;
class VQColorGrid;

// A ready-made colour picker: a grid of standard colours and a custom-colour
// field. Colours are COLORREF values.
class TRzColorPicker : public QWidget {
    Q_OBJECT
public:
    explicit TRzColorPicker(QWidget* parent = nullptr);

    uint32_t SelectedColor() const { return selected_; }
    void SetSelectedColor(uint32_t colorRef);
    uint32_t CustomColor() const { return custom_; }
    void SetCustomColor(uint32_t colorRef);
    VQColorGrid* Grid() const { return grid_; }

    std::function<void()> OnChange;

private:
    VQColorGrid* grid_ = nullptr;
    QFrame* customField_ = nullptr;
    uint32_t selected_ = 0;
    uint32_t custom_ = 0xFFFFFF;
};

class TColorPicker : public QDialog {
    Q_OBJECT
public:
    explicit TColorPicker(QWidget* owner = nullptr);

    void RzColorPicker1Change();
    // Swatch colour of a panel (COLORREF).
    static uint32_t SwatchColor(const QFrame* swatch);
    static void SetSwatchColor(QFrame* swatch, uint32_t colorRef);

    QFrame* RzFormShape1 = nullptr;
    TRzColorPicker* RzColorPicker1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QRadioButton* rzrbGrid = nullptr;
    QRadioButton* rzrbNormal = nullptr;
    QRadioButton* rzrbBlock = nullptr;
    QRadioButton* rzrbFixed = nullptr;
    QRadioButton* rzrbNew = nullptr;
    QRadioButton* rzrbSelect = nullptr;
    QRadioButton* rzrbOther = nullptr;
    QFrame* plGridLine = nullptr;
    QFrame* plNormal = nullptr;
    QFrame* plBlock = nullptr;
    QFrame* plFixed = nullptr;
    QFrame* plNew = nullptr;
    QFrame* plSelect = nullptr;
    QFrame* plOther = nullptr;
};
