// The weave texture table window: browses the texture library by group and
// kind and shows the weaves of the selected item as pictures in a grid; a
// double click on a picture hands that weave to the jacquard tool (OnPick).
// The window owns the library, loaded by LoadLibrary and freed with it.
#pragma once

#include "foundation/StringTable.h"
#include "weave/Texture.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QSplitter;
class QTableWidget;
class QToolButton;

class TTextureForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultColWidth = 140;
    static constexpr int DefaultRowHeight = 125;
    static constexpr int SplitterCellWidth = 150;

    explicit TTextureForm(QWidget* owner);
    ~TTextureForm() override;

    // Loads the library from the configured texture folder, places the
    // window and shows the foundation group.
    bool LoadLibrary();

    // The item the lists have selected, or none (an empty group or kind).
    const TTextureItem* CurrentTextureItem() const;
    // The position of the grid's current cell among the item's weaves.
    int CurrentCellIndex() const;
    // ZoEdit's value within 1..9.
    int Zoom() const;

    void sbFoundClick() { SelectGroup(TTexture::grFoundation); }
    void sbDeriveClick() { SelectGroup(TTexture::grDerivation); }
    void sbSpecialClick() { SelectGroup(TTexture::grSpeciality); }
    void SelectGroup(int group);
    void ListBoxClick(int kind);
    void LayoutGrid();
    // The splitter gives the grid at least one column of SplitterCellWidth.
    void Splitter1Moved();
    void sbZoomInClick();
    void sbZoomoutClick();
    void TextureGridDrawCell(QPainter& painter, const QRect& rect, int column, int row);
    void TextureGridDblClick();

    // ---- controls ----
    QWidget* Panel2 = nullptr;
    QToolButton* sbFound = nullptr;
    QToolButton* sbDerive = nullptr;
    QToolButton* sbSpecial = nullptr;
    QToolButton* sbZoomIn = nullptr;
    QLineEdit* ZoEdit = nullptr;
    QToolButton* sbZoomout = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* PlainText = nullptr;
    QLabel* TwillText = nullptr;
    QLabel* SatinText = nullptr;
    QListWidget* PlainListBox = nullptr;
    QListWidget* TwillListBox = nullptr;
    QListWidget* SatinListBox = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTableWidget* TextureGrid = nullptr;

    // ---- state ----
    std::unique_ptr<TTexture> TextureLibrary;
    QImage CellBitmap; // 8 bits, entry 0 white, entry 1 black
    uint8_t CurrentGroup = 0;
    uint8_t CurrentKind = 0;
    int16_t CurrentItem = 0;
    bool ClosingForGood = false;
    int PickColorIndex = 0;
    bool FirstPick = false;
    std::function<void(TTextureForm&)> OnPick;
    std::function<void(TTextureForm&)> OnZoomChange;
    std::function<void(TTextureForm&)> OnItemSelect;
    std::function<void(TTextureForm&)> OnGroupChange;
    std::function<void(TTextureForm&)> OnCloseWindow;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void fillLists();
    QListWidget* listOf(int kind) const;
    void readPlacement();
    void writePlacement();
    void setZoom(int zoom);
    // A grid narrower than least widens the window by the difference.
    void widenForGrid(int least);

    TStringTable strings_;
    bool widening_ = false;
};
