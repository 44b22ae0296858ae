// The colour-entry dialog of the user colour library: the user names a
// colour and either mixes it with the HLS or CMY picker or looks it up by
// code or name in a colour book. OK, Delete and Cancel end it; the result
// code and the notification event tell the owner the outcome.
//
// The dialog shares the DTP colour library window with the palette window:
// it makes one (hidden) when none exists, and frees only a window it made
// itself and that nobody uses.
#pragma once

#include "colour/ColorData.h"
#include "foundation/StringTable.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class TDtpBookFile;
class VQCMY;
class VQHLS;

class TUserColorDataForm : public QDialog {
    Q_OBJECT
public:
    enum TResult { ResultOk = 0, ResultDelete = 1, ResultNone = 2 };
    enum TBookKind { BookNormal = 0, BookPrinter = 1, BookStandard = 2, BookDezudez = 3, BookDtp = 4,
        BookPantone1000 = 5, BookPantoneDezudez = 6 };

    explicit TUserColorDataForm(QWidget* owner = nullptr);
    ~TUserColorDataForm() override;

    TColorData* GetColorData() const { return EditedColor; }
    // Writes the dialog's colour into target: its name, colour and book
    // position, as a user colour; target keeps its file name and protect bit.
    void ColorOf(TColorData& target) const;

    void FormCreate();
    void FormShow();
    void FormDestroy();
    void UpdateHLS();
    void UpdateCMY();
    void ArrangeForm();
    void LocateBookFile();
    bool OpenBookFile(TDtpBookFile& book);
    void cbColorBookChange();
    void EditSearchChange();
    void stHlsCmyClick();
    void HLSHueChange();
    void HLSLigChange();
    void HLSSatChange();
    void HLSColorChange();
    void CMYCyanChange();
    void CMYMagentaChange();
    void CMYYellowChange();
    void CMYColorChange();
    void spEditHueChange();
    void spEditLigChange();
    void spEditSatChange();
    void spEditCyanChange();
    void spEditMagentaChange();
    void spEditYellowChange();
    void sbOkDelClick(int tag);
    void sbCancelClick();
    void PantoneComboBxChange();
    void PantoneComboBxCloseUp();

    // The colour of the swatch (COLORREF).
    uint32_t SwatchColor() const { return swatch_; }
    uint8_t CurrentRed() const { return uint8_t(CurrentColor >> 16); }
    uint8_t CurrentGreen() const { return uint8_t(CurrentColor >> 8); }
    uint8_t CurrentBlue() const { return uint8_t(CurrentColor); }

    QFrame* PanelRegister = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* EditName = nullptr;
    QComboBox* cbColorBook = nullptr;
    QLineEdit* EditSearch = nullptr;
    QFrame* PanelShape = nullptr;
    QLabel* stHlsCmy = nullptr;
    QFrame* UserShape = nullptr;
    QLabel* LabelSearch = nullptr;
    QFrame* PanelHls = nullptr;
    VQHLS* HLS = nullptr;
    QSpinBox* spEditHue = nullptr;
    QSpinBox* spEditLig = nullptr;
    QSpinBox* spEditSat = nullptr;
    QFrame* PanelCmy = nullptr;
    VQCMY* CMY = nullptr;
    QSpinBox* spEditCyan = nullptr;
    QSpinBox* spEditMagenta = nullptr;
    QSpinBox* spEditYellow = nullptr;
    QFrame* ButtonPanel = nullptr;
    QPushButton* sbOK = nullptr;
    QPushButton* sbCancel = nullptr;
    QPushButton* sbDelete = nullptr;
    QFrame* PantonePanel = nullptr;
    QComboBox* PantoneComboBx = nullptr;

    bool CMYView = false;
    bool NormalColor = true;
    std::function<void(TUserColorDataForm*)> OnNotify;
    int ColorBookKind = BookNormal;
    uint32_t CurrentColor = 0x00FFFFFF;  // 0x00RRGGBB, the fourth byte on top
    int PrinterPage = 0, PrinterRow = 0, PrinterColumn = 0;
    int BookPageNumber = 0, BookEntryNumber = 0;
    int ResultCode = ResultNone;
    bool EditingFlag = false;
    TColorData* EditedColor = nullptr;
    std::unique_ptr<TColorData> SearchRecord;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QSpinBox* AddSpinEdit(QWidget* parent, const char* name, int x, int y, int maximum);
    void SetSwatch(uint32_t colorRef);
    void SpinChanged(QSpinBox* edit, const std::function<void(int)>& apply, bool clamp);
    void SetSpin(QSpinBox* edit, int value);
    bool ColourAtHand() const;
    void SetSearch(const QString& mask, const QString& text);
    void Refuse(const QString& text, QWidget* focus, bool clear);

    TStringTable texts_;
    uint32_t swatch_ = 0xFFFFFF;
    bool createdDtpWindow_ = false;
};
