// The smooth tool window (tool 20, palette designs): a bound 2..9 and a type
// (choose colour, choose area, whole), also offered by the canvas's
// right-click menu while the tool is open. The window keeps no file; the
// canvas keeps painting with its plain pen meanwhile.
#pragma once

#include "foundation/StringTable.h"
#include "tools/ToolForm.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;

class TSmoothForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 204;
    static constexpr int ClientHeight = 56;

    explicit TSmoothForm(QWidget* owner = nullptr);
    ~TSmoothForm() override;

    QWidget* Form() override { return this; }
    void InitForm(int flag = 0) override;
    bool CloseTool(bool forced = false) override;
    QMenu* CanvasPopupMenu() override { return PopupMenu; }
    void SubMode(const QString& item, int tag) override { ChooseColor1Click(tag); }

    void seBoundChange();
    // Any of the three popup items: the type becomes the item's tag.
    void ChooseColor1Click(int tag);

    TStringTable Strings;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* seBound = nullptr;
    QComboBox* rzcbType = nullptr;
    QMenu* PopupMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TSmoothForm* SmoothForm;
