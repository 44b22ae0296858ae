// The small question asked before vector objects become pixels: by the
// frame's "Rasterize Vector Objects" and by saving a design as a picture. It
// may offer anti-aliasing (which flattens the layers) and may be a notice
// with a single button.
#pragma once

#include "foundation/StringTable.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

class TRasterizeDialog : public QDialog {
    Q_OBJECT
public:
    enum TResult : int { rdNo = 0, rdYes = 1, rdYesAntiAlias = 2 };
    static constexpr int ClientWidth = 286;
    static constexpr int ClientHeight = 123;
    static constexpr int NoOfferShift = 30;

    explicit TRasterizeDialog(QWidget* parent = nullptr);
    void SetUp(bool offerAntiAlias, bool informationOnly);

    void cbCheckClick();
    void btYesClick();
    void btNoClick();

    int Result = rdNo;
    TStringTable StringTable;  // section "Rasterize"

    QLabel* lbMessage1 = nullptr;
    QLabel* lbMessage2 = nullptr;
    QLabel* imgIcon = nullptr;
    QCheckBox* cbCheck = nullptr;
    QPushButton* btYes = nullptr;
    QPushButton* btNo = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool informationOnly_ = false;
};

// Creates, shows and frees the dialog: 0 No (or closed), 1 Yes, 2 Yes with
// "Anti-Alias" checked. exec runs it modally (the dialog's own exec when
// none).
int ExecuteRasterizeDialog(bool offerAntiAlias, bool informationOnly,
    const std::function<int(QDialog&)>& exec = {});
