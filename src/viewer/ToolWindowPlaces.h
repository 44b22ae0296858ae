// Where the frame's tool windows stand. A tool window that comes on screen
// lies inside the screen's available area and below the frame's menu bar;
// the first time in a run it goes back to where the user last left it. The
// places are kept per user in Windows.ini: the position of every tool window
// and the size of those laid out by Qt layouts (the others size themselves).
#pragma once

#include <QHash>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

class QMainWindow;
class QWidget;

class TToolWindowPlaces : public QObject {
public:
    // Watches the tool windows of `frame`; the places go to `fileName`.
    TToolWindowPlaces(QMainWindow& frame, QString fileName);
    ~TToolWindowPlaces() override;

    // Writes the places seen so far.
    void Save();

    // `place` (outer rectangle) moved inside `screenArea` and below the
    // bottom row `menuBottom` of a menu bar over columns `menuLeft`..`menuRight`; shrunk
    // where it cannot fit.
    static QRect Fit(QRect place, const QRect& screenArea, int menuBottom, int menuLeft, int menuRight);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool watches(const QWidget* window) const;
    void comeOnScreen(QWidget& window);
    void fit(QWidget& window) const;
    void remember(const QWidget& window);

    QMainWindow& frame_;
    QString fileName_;
    QHash<QString, QRect> places_;  // by window name: outer rectangle
    QSet<QString> restored_;
};
