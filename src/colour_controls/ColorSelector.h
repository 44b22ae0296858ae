// A grid of colour cells showing a colour selection, with a vertical scroll
// bar at the right edge. Clicking a cell removes its colour from the
// selection; tools add colours as the user picks them from the palette.
// Cells are painted from the shown palette's current colours, so a changed
// palette entry shows at once; the selection's copies are refreshed only by
// SetPalette.
#pragma once

#include "colour/ChoiceColor.h"

#include <QWidget>

class QScrollBar;
class TPalette;

class TColorSelector : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Count READ GetCount)
    Q_PROPERTY(int Tab READ GetTab WRITE SetTab)
    Q_PROPERTY(int XSquares READ GetXSquares WRITE SetXSquares)
    Q_PROPERTY(int YSquares READ GetYSquares WRITE SetYSquares)

public:
    static constexpr int ScrollBarWidth = 15;

    explicit TColorSelector(QWidget* parent = nullptr);
    ~TColorSelector() override;

    void SetPalette(TPalette* palette);
    TPalette* GetPalette() const { return palette_; }
    void AddColor(int p);
    // A colour picked in the palette: `index`, and under "Block Colors"
    // every index between the pick before (`previous`, -1 for none) and it.
    void AddPick(int previous, int index, bool block);
    void DeleteColor(int p);
    void Initial();
    void Invalid();

    int GetCount() const { return choice_.Count; }
    int GetCode(int i) const;
    int GetNumber(int p) const;
    TColorData* GetColorMap(int i) const { return choice_.GetItem(i); }
    void SetCode(int i, int value);
    void SetNumber(int p, int value);

    bool LoadFromFile(const QString& iniPath, const QString& section);
    bool SaveToFile(const QString& iniPath, const QString& section) const;

    int SquareFromPos(int x, int y) const;
    int PointToSquare(int x, int y) const { return SquareFromPos(x, y); }

    int GetTab() const { return tab_; }
    void SetTab(int value);
    int GetXSquares() const { return xSquares_; }
    void SetXSquares(int value);
    int GetYSquares() const { return ySquares_; }
    void SetYSquares(int value);

    // (width - 16) / XSquares and height / YSquares, at least one pixel so
    // that the hit test never divides by zero.
    int CellWidth() const;
    int CellHeight() const;
    QScrollBar* ScrollBar() const { return scrollBar_; }

    virtual void Change();

signals:
    void OnChange(TColorSelector* sender);
    void OnClick(TColorSelector* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void UpdateScrollBar();
    void Repaint();
    int ScrollPosition() const;

    QScrollBar* scrollBar_ = nullptr;
    TPalette* palette_ = nullptr;
    TChoiceColor choice_;
    int tab_ = 2;
    int xSquares_ = 5;
    int ySquares_ = 4;
    bool pressed_ = false;
};
