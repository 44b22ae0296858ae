// The Motive page of the vector tool window's spray panel: the chosen motif,
// the drawing tool that lays it out and how its copies stand along the path
// (by count, by gap or by the motif's own size, at a proportion). While the
// page draws, the window is in its drawing mode with the tool chosen here and
// every path finished takes the current motif; the edits act on the
// selected motif paths, one undo step per edit.
#pragma once

#include "vector/VecData.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QImage;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class TVectorForm;
struct TSpraySettings;

// The items of the page's drawing tool box.
enum TMotiveDrawTool : int { mdFree, mdOblique, mdHVLine, mdRectangle, mdCircle, mdEllipse, mdCurve };

class TVectorMotivePage : public QWidget {
    Q_OBJECT
public:
    TVectorMotivePage(TVectorForm& tool, QWidget* parent);
    ~TVectorMotivePage() override;

    // The page comes to the front (the Motive button) and its drawing tool
    // is taken.
    void ShowPage();
    // Another page or tool: the page's drawing ends.
    void HidePage();
    // True while the window draws with the page's tool.
    bool Drawing() const;
    void EndDrawing();
    // A path just drawn with the page's tool gets copies of the current
    // motif and the page's spacing, count, gap and proportion, and becomes
    // the selection; false (nothing changed) without a motif or while the
    // page does not draw.
    bool MakeCarrier(TVecData& path, TVecList& list) const;
    // With the H/V Line tool a further anchor lies level with or straight
    // below the last one.
    void Constrain(int& x, int& y) const;
    void ShowMotive(const QImage& thumbnail);
    void LoadSettings(const TSpraySettings& s);
    void SaveSettings(TSpraySettings& s) const;
    // The gap edit shows the canvas unit.
    void UnitChanged();

    void MotiveModeComboBoxCloseUp(int item);
    void cbMotiveCurveContiClick();
    // Spacing of the selected motif paths: 0 by the motif's size, 1 by
    // count, 2 by gap.
    void MotiveModeClick(int tag);
    void eMotiveCountClick();
    void eMotiveCountKeyDown();
    void eMotiveGapClick();
    void eMotiveGapKeyDown();
    void eMotiveProportionClick();
    void eMotiveProportionKeyDown();

    QComboBox* MotiveModeComboBox = nullptr;
    QRadioButton* rbMotiveCount = nullptr;
    QRadioButton* rbMotiveGap = nullptr;
    QRadioButton* rbMotiveMax = nullptr;
    QRadioButton* rbMotiveProportion = nullptr;
    QLineEdit* eMotiveCount = nullptr;
    QLineEdit* eMotiveGap = nullptr;
    QLabel* lbMotiveGap = nullptr;
    QLineEdit* eMotiveProportion = nullptr;
    QCheckBox* cbMotiveCurveConti = nullptr;
    QToolButton* sbMotiveList = nullptr;
    QLabel* MotiveImage = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t spacing() const;
    int32_t count() const;
    double gapPixels() const;
    double scale() const;
    QString gapText(double pixels) const;
    // Applies change to every selected motif path for which it reports a
    // change, each recorded before it changes, all in one undo step.
    template <class Change> void editCarriers(Change change);
    const TVecData* firstCarrier() const;
    void editDone();

    TVectorForm& tool_;
    bool drawing_ = false;
    bool hvLine_ = false;
    bool gapTyped_ = false;
};
