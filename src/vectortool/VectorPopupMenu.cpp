#include "vectortool/VectorPopupMenu.h"

TVectorPopupMenu::TVectorPopupMenu(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("VectorPopupMenu"));
    PopupArrange = addMenu(tr("Arrange"));
    PopupToFront = PopupArrange->addAction(tr("Bring To Front"));
    PopupForward = PopupArrange->addAction(tr("Bring Forward"));
    PopupBackward = PopupArrange->addAction(tr("Send Backward"));
    PopupToBack = PopupArrange->addAction(tr("Send To Back"));
    PopupGroup = addAction(tr("Group"));
    PopupLock = addAction(tr("Lock"));
    addSeparator();
    PopupCopy = addAction(tr("&Copy Object(s)"));
    PopupCut = addAction(tr("&Move Object(s)"));
    PopupPaste = addAction(tr("&Paste Object(s)"));
    ReverseCopy = addAction(tr("&Reverse Copy"));
    PopupJoin = addAction(tr("&Join Object(s)"));
    PopupAverage = addMenu(tr("Average"));
    int axis = 0;
    for (const char* name : { "Horizontal", "Vertical", "Both" })
        AverageItems[size_t(axis++)] = PopupAverage->addAction(tr(name));
    // Built by later work: disabled rather than doing nothing.
    for (QAction* later : { PopupCopy, PopupCut, PopupPaste })
        later->setEnabled(false);
    addSeparator();
    MakeGroup = addMenu(tr("Make Group"));
    SelectGroup = addMenu(tr("Select Group"));
    for (int i = 0; i < 9; ++i) {
        mGroup[size_t(i)] = MakeGroup->addAction(tr("Group%1").arg(i + 1));
        sGroup[size_t(i)] = SelectGroup->addAction(tr("Group%1").arg(i + 1));
    }
}
