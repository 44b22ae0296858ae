// The colour-way editor: the design (or its work area) shown through a
// working palette, the chips of its used colours, and the strip of kept
// colour ways. Recolouring changes palette entries only, never a pixel.
#pragma once

#include "colour_controls/UserColor_F.h"
#include "combo/ColorWayBook.h"
#include "combo/ColorWayRun.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

struct CanvasSizeInfo;
class QAction;
class QDialog;
class QLineEdit;
class QMouseEvent;
class QMenu;
class QScrollBar;
class QSlider;
class QScrollArea;
class QSplitter;
class TColorSelector;
class TChipBox;
class TColorWayView;
class TWayStrip;

// A test can make the design's rows unreadable, or the working image
// unmade, as the editor opens, as memory would.
extern std::function<bool()> ColorWayLinesFail;
extern std::function<bool()> ColorWayImageFail;

class TNewColorWayForm : public QWidget, public TColorWaySource {
    Q_OBJECT
public:
    explicit TNewColorWayForm(QWidget* owner);
    ~TNewColorWayForm() override;

    // What "Send to UserColor" hands the user colour library: the working
    // used colours.
    const TChoiceColor* ChosenColors() const override { return &Book.WorkColors; }

    // The working state from the active design; false without an 8-bit one
    // or when it cannot be made (a design whose rows cannot be read says so).
    bool InitColorWay();
    // The view and chips follow WorkPalette.
    void ApplyWorkPalette();
    // Target marks: index's chip marked (add) or unmarked.
    void MarkChip(int index, bool highlight, bool add);
    void MarkAllChips(bool on);
    // Marks exactly the chips whose colours are in the pool.
    void MarkPoolChips();
    // Pool picks on the view: the colours of the bitmap rectangle join the
    // pool, or leave it with "Insert Color" down.
    void PickRect(const QRect& bitmapRect);
    // The close box's question, asked only while ways are unsaved; true on
    // The close question answered OK (refused while printing).
    bool FormCloseQuery();
    // Keeps the working colouring as a way ("Select", double click).
    // Keeps the working colouring as a new way; false when none was kept.
    bool PopupSelectClick();
    void LoadWay(int i);
    void PopupReFreshClick();
    // "Refresh" has something to bring back.
    bool WorkDiffersFromBase() const;
    // The run: targets in chip order, the pool from the selector.
    bool StartAutoColorWays(int poolCount);
    void NextAutoColorWay(uint8_t direction);
    std::vector<int> Targets() const;

    // Drops: a way tile's picked colour onto palette entry index (the pixel
    // or chip it was dropped on), and the view onto way tile t, which takes
    // the working colours.
    void DropPickedColor(int index);
    void DropViewOnTile(int t);
    // A palette-window entry dropped on palette entry index (the pixel or
    // chip it was dropped on): index takes the current entry's colour and
    // becomes current.
    void DropPaletteColor(int index, bool onChip);
    // A left press on the palette window's grid: its release over the view
    // or a chip drops the chosen entry there.
    void BeginPaletteDrag();
    // While the view is dragged: the tile under the mouse, -1 for none.
    void HoverTile(int t);
    // The widget of the editor under a global point, and that point in it.
    QWidget* DropTarget(const QPoint& global, QPoint& local) const;

    // The view's zoom; with screenPoint that view point keeps its pixel.
    void SetViewZoom(int in, int out, const QPoint* screenPoint = nullptr);
    // "ZoomIn" and "ZoomOut": one step of the zoom bar around the mouse.
    void ExecuteCommand(const QString& command);
    // Home, End, Page Up and Page Down (virtual-key codes, as the canvas
    // passes them on) on the area the mouse is over (chips or strip).
    void KeyScroll(int key);
    // The design canvas's wheel, on the area the mouse was last over.
    void MouseWheel(int delta);
    void UpdateScrollBars();
    // Which area the mouse last moved over; that area takes the keys.
    void MouseOver(QWidget* area);
    // Home, End, Page Up and Page Down (Qt keys) pressed in the chips or the
    // strip; false for other keys.
    bool AreaKey(int key);

    // A new 8-bit design of the working image in the working palette, or in
    // way wayIndex's palette.
    void MakeNewCanvas(int wayIndex);
    // The working used colours as the user colour library's list, under a
    // name asked for first; only while the library window exists.
    void SendtoUserColorClick();
    // In the part of the frame's workspace the tool windows leave free:
    // beside the tool palette and this tool's bar at its left, and the
    // overview, pen and palette windows at its right.
    void PlaceInFrame();
    // The strip menu's "Open New Canvas": one design for each selected way.
    void OpenNewCanvasOfSelectedWays();
    // The strip menu.
    void SelectAllClick();
    void ReleaseAllClick();
    // "View Image" (imageOnly) and "View All".
    void AllViewColorChipClick(bool imageOnly);
    void ViewColorChipClick();
    void DeleteClick();
    void DeleteAllClick();
    // Places the tiles in as many columns as the strip width holds; with
    // snapWidth the width first snaps to whole columns.
    void ArrangeWayTiles(bool snapWidth);

    TMessageCode SaveToFile(const QString& path, uint8_t storage);
    TMessageCode ReadColorWays(const QString& path);
    // A read file's ways and working image, as ReadColorWays takes them.
    void TakeColorWays(TColorWayBook& book, const QImage& workImage, const QString& path);

    TColorWayBook Book;
    QImage WorkImage;  // 8-bit, the design's indices
    std::vector<bool> TargetMarks;  // by chip
    int HighlightedChip = -1;
    int TargetCount = 0;
    int SelectedWay = -1;
    uint32_t PickedColor = 0;  // COLORREF picked from a way tile
    std::vector<bool> SelectedTiles;
    TColorWayRun Run;
    enum TStripView { svAll, svImageOnly, svChips };
    TStripView StripView = svAll;
    bool Initialised = false;
    QString FileName;

    TColorSelector* Selector = nullptr;  // the tool bar's pool
    std::function<bool()> RunActive;  // the tool bar's "Exit" is enabled
    std::function<bool()> BlockColors;  // a pick takes one colour, not a band
    std::function<bool()> InsertColor;  // picked colours leave the pool
    std::function<void()> OnClosed;  // the close box was answered OK
    std::function<bool()> PrintingActive;  // the tool bar prints colour ways
    // The tool bar's hue mode runs again on the working colours (after
    // "Refresh" or a way loaded).
    std::function<void()> HueRunAgain;
    // How the window shows a modal dialog (the frame's, in the program).
    std::function<int(QDialog&)> ExecModal;
    // The tool palette's width; none without a tool palette.
    std::function<int()> ToolPaletteWidth;
    int HoveredTile = -1;  // the tile a drag of the view hovers (silver)
    TColorWayView* View = nullptr;
    TChipBox* Chips = nullptr;
    TWayStrip* Strip = nullptr;
    QSplitter* Splitter = nullptr;  // the view and chips | the strip
    QSplitter* BottomSplitter = nullptr;  // the view over the chips
    QScrollArea* ChipScrollBox = nullptr;
    QScrollArea* ImageScrollBox = nullptr;  // holds Strip
    QSlider* ZoomTrackBar = nullptr;
    QLineEdit* ZoomEdit = nullptr;
    QScrollBar* sbHorz = nullptr;
    QScrollBar* sbVert = nullptr;
    bool OverImage = false;
    bool OverWays = false;
    bool OverChips = false;
    QMenu* ViewMenu = nullptr;
    QAction* RefreshItem = nullptr;
    QAction* SelectItem = nullptr;
    QAction* SendtoUserColorItem = nullptr;
    QAction* OpenNewCanvasItem = nullptr;
    QMenu* StripMenu = nullptr;
    QAction* StripOpenNewCanvasItem = nullptr;
    QAction* SelectAllItem = nullptr;
    QAction* ReleaseAllItem = nullptr;
    QAction* ViewImageItem = nullptr;
    QAction* ViewAllItem = nullptr;
    QAction* ViewColorChipItem = nullptr;
    QAction* DeleteItem = nullptr;
    QAction* DeleteAllItem = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showWorkPalette();
    bool fillNewCanvas(CanvasSizeInfo& size, int wayIndex, TMessageCode& code);
    void makeMenus();
    void stripChanged();

    void paletteReleased(QMouseEvent* event);

    bool paletteDragging_ = false;  // a left press on the palette window
    int hoverSelectedWay_ = -1;  // SelectedWay before a drag hovered a tile
};

// The design through the working palette: left click picks the entry, a
// middle click ("Block Colors" down) or two middle clicks spanning a band
// pick pool colours, double click keeps a way.
class TColorWayView : public QWidget {
    Q_OBJECT
public:
    explicit TColorWayView(TNewColorWayForm* editor);
    QPoint BitmapPoint(const QPoint& at) const;
    // Where the working image lies in the view.
    QRect ImageRect() const;
    // The bitmap point at the view's top-left corner, kept inside the image.
    void SetPosition(int x, int y);
    // The bitmap extent the view shows.
    QSize VisibleExtent() const;

    int ZoomIn = 1;
    int ZoomOut = 1;
    QPoint Position;
    bool Panning = false;

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The bitmap point of a view point, kept within the image's edges (its
    // width and height included).
    QPoint bandCorner(const QPoint& at) const;
    // The second click: the band's colours join or leave the pool.
    void endBand(const QPoint& corner);

    TNewColorWayForm* editor_;
    // The band of a pool pick, in bitmap points, between the two middle
    // clicks.
    bool banding_ = false;
    QPoint bandFrom_, bandTo_;
    QPoint panFrom_;
    bool dragging_ = false;  // a left press drags the view towards a tile
};

// The chips of the used colours, 22 a row: left click picks, middle click
// marks or unmarks a target.
class TChipBox : public QWidget {
    Q_OBJECT
public:
    explicit TChipBox(TNewColorWayForm* editor);
    static QRect ChipRect(int k, int columns);
    int Columns() const;
    // The chip at a point, or -1.
    int ChipAt(const QPoint& at) const;
    // The height the chips take at this width.
    int ContentHeight(int width) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TNewColorWayForm* editor_;
};

// The numbered way tiles in rows of as many columns as the strip is wide:
// a click selects, a double click loads the way, the right button opens the
// strip menu.
class TWayStrip : public QWidget {
    Q_OBJECT
public:
    explicit TWayStrip(TNewColorWayForm* editor);
    QRect TileRect(int t) const;
    int TileAt(const QPoint& at) const;
    int Columns() const;
    int RowPitch() const;
    int TileHeight() const;
    // The picture a tile shows in the current view, cut to the tile.
    QImage TilePicture(int t) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TNewColorWayForm* editor_;
    int dragTile_ = -1;  // the tile a left press started dragging
};
