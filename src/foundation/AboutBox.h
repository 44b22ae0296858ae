// The About box: the program's name, version and kind.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    QFrame* DefaultPanel = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* lbSystem = nullptr;
    QLabel* lbType = nullptr;
    QLabel* lbNotice = nullptr;
    QPushButton* OKButton = nullptr;

private:
    void FormCreate();
};

// The About box while it is shown.
extern TAboutBox* AboutBox;
