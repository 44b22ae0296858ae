// The colour library window: a stay-on-top window beside the palette window
// that shows one library: the current palette as a list with the share of
// each colour in the image (kind 0), a page of the printer colour system
// (kind 1), or five pages of the standard (kind 2) or dezudez (kind 3) book
// as columns of colour chips. A click on a chip writes that book colour into
// the palette's chosen entry.
//
// A view exists between InitForm and ExitForm. Books are shown page by page
// as far as they go: a book with fewer than five pages, or none, shows empty
// columns, never a page it does not have.
#pragma once

#include "colour_controls/ColorChipColumn.h"
#include "foundation/StringTable.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class TNumEdit;
class QPainter;
class QPushButton;
class QScrollBar;
class QTableWidget;
class TUnionBitmap;
class VQShape;

class TColorLibraryForm : public QWidget {
    Q_OBJECT
public:
    enum TKind { KindPalette = 0, KindPrinter = 1, KindStandard = 2, KindDezudez = 3 };
    static constexpr int PageColumns = 5;
    static constexpr int ChipsPerPage = 7;

    using TChipRecord = TColorChip;
    using TPageColumn = TColorChipColumn;

    explicit TColorLibraryForm(QWidget* owner = nullptr);
    ~TColorLibraryForm() override;

    void InitForm(TUnionBitmap* image);
    void ExitForm();
    void SetLibraryKind(int kind, TUnionBitmap* image);
    void RefreshPage();
    // The palette list's shares counted again from image: the design's
    // pixels changed, or another design became active. Only while the list
    // is shown.
    void RecountShares(TUnionBitmap* image);
    void SetPrinterPage(int page);
    void ArrangeControls();
    void ApplyFont();
    void ShowStandardPages();
    void ShowDezudezPages();
    void ChipClick(VQShape* shape);

    void FormCreate();
    void FormDestroy();
    void FormResize();
    void StringGridDblClick(int row, int column);
    void StringGridDrawCell(QPainter& painter, int column, int row, const QRect& rect);
    void ScrollBarPantoneChange();
    void ButtonFirstPageClick();
    void ButtonCenterPageClick();
    void ButtonEndPageClick();
    void ButtonBeforePageClick();
    void ButtonNextPageClick();
    void EditPageKeyDown(int key);
    void EditPageClick();

    int GetLibraryKind() const { return LibraryKind; }
    int GetPrinterPage() const { return PrinterPage; }
    int GetShownPrinterPage() const { return ShownPrinterPage; }
    bool IsActive() const { return Active; }
    double GetShare(int index) const { return Shares[size_t(index & 0xFF)]; }
    // The text the palette list shows in a cell (none for the colour column).
    QString PaletteCellText(int column, int row) const;
    const std::vector<std::unique_ptr<TPageColumn>>& PageColumnList() const { return columns_; }

    QWidget* Panel = nullptr;
    QTableWidget* StringGrid = nullptr;
    QFrame* PanelPantone = nullptr;
    QScrollBar* ScrollBarPantone = nullptr;
    QWidget* ButtonPanel = nullptr;
    QPushButton* ButtonFirstPage = nullptr;
    QPushButton* ButtonCenterPage = nullptr;
    QPushButton* ButtonEndPage = nullptr;
    TNumEdit* EditPage = nullptr;
    QPushButton* ButtonBeforePage = nullptr;
    QPushButton* ButtonNextPage = nullptr;

    // Runs after a chip click; none by default.
    std::function<void()> ChipHook;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    QPushButton* AddPageButton(const char* name, int textItem, void (TColorLibraryForm::*handler)());
    void InitPaletteList(TUnionBitmap* image);
    void CountShares(TUnionBitmap* image);
    void showEveryColumn();
    void InitPrinterPages();
    void InitBookPages();
    void MakePageColumns();
    void FreePageColumns();
    void ShowBookPage(int column, int pageIndex);
    int BookPageCount() const;
    void ShowEditPage(int value);
    void MoveToPage(int step);
    void DrawPaletteCell(QPainter& painter, int column, int row, const QRect& rect);
    void DrawPrinterCell(QPainter& painter, int column, int row, const QRect& rect);

    TStringTable texts_;
    int LibraryKind = KindPalette;
    std::vector<std::unique_ptr<TPageColumn>> columns_;
    bool LaidOut = false;
    bool Active = false;
    std::array<double, 256> Shares {};
    int ShownPrinterPage = -1;
    int PrinterPage = 0;
};

// The colour library window of the run, none before the frame makes it.
extern TColorLibraryForm* ColorLibraryForm;
