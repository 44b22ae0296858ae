// The "saving" notice, shown while a design is saved.
#pragma once

#include <QDialog>

class QLabel;

class TAutoSaveForm : public QDialog {
    Q_OBJECT
public:
    explicit TAutoSaveForm(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;

private:
    void FormCreate();
};

// The notice while a save runs.
extern TAutoSaveForm* AutoSaveForm;
