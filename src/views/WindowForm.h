// The selection tool's window, as far as the image model needs it: the
// "add to the selection" choice.
#pragma once

#include <QRadioButton>
#include <QWidget>

class TWindowForm : public QWidget {
    Q_OBJECT
public:
    explicit TWindowForm(QWidget* parent = nullptr);
    ~TWindowForm() override;

    QRadioButton* rbAddition = nullptr;
};

// The selection tool window while it exists.
extern TWindowForm* WindowForm;
