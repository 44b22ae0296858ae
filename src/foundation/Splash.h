// The splash form: shown while the frame is built. Making it runs the
// start-up of folders and configuration.
#pragma once

#include <QWidget>

class QLabel;

class Tsplash : public QWidget {
    Q_OBJECT
public:
    // Throws Exception when a folder the program needs cannot be made.
    explicit Tsplash(QWidget* parent = nullptr);

    QLabel* imgSplash = nullptr;

    // The picture shown, from the Bin folder's "Dezudez/splash.bmp".
    static QString PicturePath(const QString& binFolder);

protected:
    void FormCreate();
    void closeEvent(QCloseEvent* event) override;
};

// The splash while it exists.
extern Tsplash* splash;
