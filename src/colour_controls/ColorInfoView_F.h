// The "Color Info" view of one DTP book entry: a row per tag (its name and
// text), a swatch and the entry's RGB and CMY values.
#pragma once

#include <QDialog>
#include <cstdint>

class QFrame;
class QLabel;
class QPushButton;

class TColorInfoViewForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int Margin = 20;

    explicit TColorInfoViewForm(QWidget* owner = nullptr);

    void AddRow(const QString& name, const QString& value);
    void SetRGB(int red, int green, int blue);
    void SetSwatch(uint32_t colorRef);
    int RowCount() const { return rows_; }
    QLabel* NameLabel(int row) const;
    QLabel* ValueLabel(int row) const;

    QFrame* ColorNamePanel = nullptr;
    QFrame* ColorChipPanel = nullptr;
    QFrame* ShapeLibrarySearch = nullptr;
    QFrame* ColorValuePanel = nullptr;
    QFrame* OKPanel = nullptr;
    QPushButton* sbOK = nullptr;
    QLabel* CValue = nullptr;
    QLabel* MValue = nullptr;
    QLabel* YValue = nullptr;
    QLabel* RValue = nullptr;
    QLabel* GValue = nullptr;
    QLabel* BValue = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Arrange();

    int rows_ = 0;
};
