/*
 * Builds the whole menu tree once, in the constructor, with captions fetched by number from the
 * string table. The actions are kept in public members and nothing is connected here, so the owner
 * of the menu has to attach the commands. Qt's parent chain owns the submenus and actions.
 */
#include "vectortool/VectorPopupMenu.h"

#include "foundation/StringTable.h"

TVectorPopupMenu::TVectorPopupMenu(QWidget* parent, const TStringTable& strings) : QMenu(parent)
{
    setObjectName(QStringLiteral("VectorPopupMenu"));
    PopupArrange = addMenu(strings.GetString(40));
    PopupToFront = PopupArrange->addAction(strings.GetString(6));
    PopupForward = PopupArrange->addAction(strings.GetString(41));
    PopupBackward = PopupArrange->addAction(strings.GetString(42));
    PopupToBack = PopupArrange->addAction(strings.GetString(7));
    PopupGroup = addAction(strings.GetString(43));
    PopupLock = addAction(strings.GetString(45));
    addSeparator();
    PopupCopy = addAction(strings.GetString(37));
    PopupCut = addAction(strings.GetString(33));
    PopupPaste = addAction(strings.GetString(34));
    ReverseCopy = addAction(strings.GetString(48));
    PopupJoin = addAction(strings.GetString(47));
    PopupAverage = addMenu(strings.GetString(49));
    // Follows the captions in order, so item 50 fills entry 0 and item 52 entry 2.
    int axis = 0;
    for (int item : { 50, 51, 52 })
        AverageItems[size_t(axis++)] = PopupAverage->addAction(strings.GetString(item));
    // Built by later work: disabled rather than doing nothing.
    for (QAction* later : { PopupCopy, PopupCut, PopupPaste })
        later->setEnabled(false);
    addSeparator();
    MakeGroup = addMenu(strings.GetString(35));
    SelectGroup = addMenu(strings.GetString(36));
    // One index serves both arrays: entry 0 is Group1 for making and for selecting.
    for (int i = 0; i < 9; ++i) {
        mGroup[size_t(i)] = MakeGroup->addAction(tr("Group%1").arg(i + 1));
        sGroup[size_t(i)] = SelectGroup->addAction(tr("Group%1").arg(i + 1));
    }
}
