// The canvas popup of the vector tool: order, group, lock, the quick
// selection sets, joining and averaging flagged end points, and the
// clipboard commands (those stay disabled until they are built).
#pragma once

#include <QMenu>
#include <array>

class QAction;
class TStringTable;

class TVectorPopupMenu : public QMenu {
    Q_OBJECT
public:
    // Captions are items of the tool window's "Vector" strings.
    TVectorPopupMenu(QWidget* parent, const TStringTable& strings);

    QAction* PopupToFront = nullptr;
    QAction* PopupForward = nullptr;
    QAction* PopupBackward = nullptr;
    QAction* PopupToBack = nullptr;
    QAction* PopupGroup = nullptr;
    QAction* PopupLock = nullptr;
    QAction* PopupCopy = nullptr;
    QAction* PopupCut = nullptr;
    QAction* PopupPaste = nullptr;
    QAction* ReverseCopy = nullptr;
    QAction* PopupJoin = nullptr;
    QMenu* PopupArrange = nullptr;
    QMenu* PopupAverage = nullptr;
    // Horizontal, Vertical, Both.
    std::array<QAction*, 3> AverageItems {};
    QMenu* MakeGroup = nullptr;
    QMenu* SelectGroup = nullptr;
    std::array<QAction*, 9> mGroup {};
    std::array<QAction*, 9> sGroup {};
};
