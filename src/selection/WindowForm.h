// The selection tool's window, as far as the image model needs it: the
// "add to the selection" choice. The tool decides the add-or-replace mode
// and hands it to the work area.
#pragma once

#include "imaging/WorkArea.h"

#include <QRadioButton>
#include <QWidget>

class TMainImageForm;

class TWindowForm : public QWidget {
    Q_OBJECT
public:
    explicit TWindowForm(QWidget* parent = nullptr);
    ~TWindowForm() override;

    QRadioButton* rbAddition = nullptr;
};

// The selection tool window while it exists.
extern TWindowForm* WindowForm;

// Add while the selection tool runs with "add to the selection" chosen,
// otherwise replace.
SelectionMode SelectionToolMode();
// A region file adds to the selection only when the tool adds and the
// document's own add mode is on; otherwise it replaces the selection.
SelectionMode RegionFileMode(const TMainImageForm* document);
