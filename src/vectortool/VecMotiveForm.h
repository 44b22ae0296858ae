// The motif list window: the motifs of this run as a grid of thumbnails. The
// selected objects of the canvas are taken in as a new motif; a motif is put
// on the canvas as floating objects, chosen for the selected paths (which
// repeat it along themselves), deleted, and saved to or loaded from ".vml"
// libraries. The user's default library is loaded when the window is made and
// written back when the vector tool ends.
#pragma once

#include "foundation/StringTable.h"
#include "vector/VecMotive.h"

#include <QWidget>

class MotiveGrid;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class TVectorForm;

class TVecMotiveForm : public QWidget {
    Q_OBJECT
public:
    explicit TVecMotiveForm(TVectorForm& tool, QWidget* parent = nullptr);
    ~TVecMotiveForm() override;

    // Seeds the user's default library from the shipped one on first use,
    // then appends its motifs. A library that does not read is reported and
    // never written back.
    void LoadDefaultLibrary();
    // Writes the list over the default library; an empty list leaves no
    // library. A default library that failed to load stays as it is: a list
    // changed since is written beside it under a free name, and the user is
    // told where.
    void SaveDefaultLibrary();
    // index < 0: all of them.
    void DeleteMotive(int index);
    // The motif of the grid's current cell, or none.
    TVecMotive* CurrentMotive() const;

    void sbInsertClick();
    void sbDeleteClick();
    void Deleteall1Click();
    void DrawGridClick();
    void DrawGridDblClick();
    void DrawGridRightClick(const QPoint& globalPos);
    void Tocanvas1Click();
    void sbSaveClick();
    void sbLoadClick();

    TStringTable Strings;
    QString Folder;
    TVecMotiveList Motives;

    QLabel* StatusBar = nullptr;
    MotiveGrid* DrawGrid = nullptr;
    QToolButton* sbInsert = nullptr;
    QToolButton* sbDelete = nullptr;
    QToolButton* sbSave = nullptr;
    QToolButton* sbLoad = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* delete1 = nullptr;
    QAction* Deleteall1 = nullptr;
    QAction* Tocanvas1 = nullptr;

private:
    void buildControls();
    // While mirror drawing is on, a motif with a rich text, a text on a path
    // or a pattern fill is not placed.
    bool refusedInMirror(const TVecMotive& motive) const;
    // One row more for each motif that does not fit.
    void fitRows();
    void warn(int string);
    // The library chosen in a save or open dialog, ".vml" appended; empty
    // when the user cancelled.
    QString askLibrary(bool save);
    void updateButtons();
    void saveBesideUnreadDefault(const QString& unread);
    bool defaultLoadFailed_ = false;
    // Motifs taken in, deleted or loaded since the default library was read.
    bool listChanged_ = false;
    TVectorForm& tool_;
};
