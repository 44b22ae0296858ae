// A status bar of fixed-width text panels, addressed by index like the
// panels of the original status bars.
#pragma once

#include <QStatusBar>
#include <QString>
#include <vector>

class QLabel;

class TStatusPanels : public QStatusBar {
    Q_OBJECT
public:
    // One panel per width; a centred panel has its text centred.
    TStatusPanels(QWidget* parent, const std::vector<int>& widths, const std::vector<bool>& centred = {});

    int PanelCount() const { return int(panels_.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

private:
    std::vector<QLabel*> panels_;
};
