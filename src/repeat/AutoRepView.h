// The repeat preview window: the repeat of the active canvas tiled over the
// whole window at 1 down to 1/16, redrawn after every propagation. One
// window at a time (AutoRepViewForm); its place is kept in "AutoRepView.ini".
#pragma once

#include "foundation/StringTable.h"

#include <QImage>
#include <QWidget>

class QLabel;
class QToolButton;
class TMainImageForm;

// Shows the preview picture at its own pixel size.
class TRepeatPreviewImage : public QWidget {
public:
    explicit TRepeatPreviewImage(QWidget* parent = nullptr);
    QImage Picture;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TAutoRepViewForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ZoomBarHeight = 34;

    explicit TAutoRepViewForm(QWidget* owner = nullptr);
    ~TAutoRepViewForm() override;

    void FormCreate();
    void FormResize();
    // The zoom buttons: tag 1 in, 0 out.
    void sbZoomClick(int tag);
    void ReDrawImage();
    void LoadFormPosition();
    void SaveFormPosition();

    static QString SettingsFile();

    int ZoomLevel = 0;

    QWidget* Panel1 = nullptr;
    TRepeatPreviewImage* Image = nullptr;
    QWidget* Panel2 = nullptr;
    QToolButton* sbZoomOut = nullptr;
    QLabel* stZoom = nullptr;
    QToolButton* sbZoomIn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TStringTable Strings;  // section "viewform"
};

extern TAutoRepViewForm* AutoRepViewForm;
