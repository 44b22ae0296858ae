// The window a tool opens while its own window is not part of this build:
// it carries the tool's caption, says that the tool is not available yet,
// and closes the tool through the palette like any tool window.
#pragma once

#include "tools/ToolForm.h"

#include <QWidget>

class QLabel;

class TToolPlaceholderForm : public QWidget, public TToolForm {
    Q_OBJECT
public:
    TToolPlaceholderForm(int toolId, QWidget* owner);
    ~TToolPlaceholderForm() override;

    QWidget* Form() override { return this; }
    int ToolId() const { return toolId_; }

    // The notice, made from the caption the palette gave the window.
    QLabel* lbNotice = nullptr;

    static constexpr int FormHeight = 64;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setNotice();

    int toolId_;
};

// The placeholder of a tool id, as the palette makes it for a tool without
// a registered factory.
TToolForm* MakeToolPlaceholder(int toolId, QWidget* owner);
