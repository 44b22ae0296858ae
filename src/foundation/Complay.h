// The play bar: seven buttons (fast fast review .. fast fast forward) of
// which exactly one is down, and the timer that ticks the owner's handler
// while a play button is down. FDirection tells the owner which way to step.
#pragma once

#include <QFrame>
#include <QStringList>
#include <QToolButton>
#include <array>
#include <cstdint>
#include <functional>
#include <set>

class QButtonGroup;
class QTimer;

enum TPlayBarBtn { nbSFFR, nbSFR, nbSR, nbSP, nbSF, nbSFF, nbSFFF };
using TButtonSet = std::set<TPlayBarBtn>;
// The two images of a glyph, side by side.
enum TPlayBarGlyph { ngEnabled, ngDisabled };

class TPlayBar;

class TPlayBarButton : public QToolButton {
    Q_OBJECT
public:
    TPlayBarButton(TPlayBar* bar, TPlayBarBtn index);
    TPlayBarBtn FIndex;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPlayBar* bar_;
};

class TPlayBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 7;
    static constexpr QSize MinBtnSize{29, 19};

    explicit TPlayBar(QWidget* owner = nullptr);
    ~TPlayBar() override;

    // The handler the timer calls on every tick while a play button is down.
    void SetOnPlay(std::function<void()> handler);
    // Stopped: direction 0, timer off with interval 0, the stop button down.
    void SetInit();
    // Line j, when not empty, replaces the hint of button j.
    void SetHints(const QStringList& hints);
    void BtnClick(TPlayBarBtn button);

    // The glyph of a button: its enabled and disabled images side by side,
    // each 14 x 13 pixels (the stop glyph 10 x 13), 16 colours.
    static QImage Glyph(TPlayBarBtn button);
    static const char* BtnTypeName(TPlayBarBtn button);
    static const char* BtnHintId(TPlayBarBtn button);

    TButtonSet FVisibleButtons;
    QStringList FHints;
    int32_t ButtonWidth = 0;
    std::function<void(TPlayBar* sender, TPlayBarBtn button)> FOnPlayBarClick;
    TPlayBarBtn FocusedButton = nbSP;
    uint8_t FDirection = 0;  // 0 stopped, 1 review, 2 forward
    QTimer* FTimer = nullptr;
    std::array<TPlayBarButton*, ButtonCount> Buttons{};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitButtons();
    void InitHints();
    void InitTimer();
    void BtnMouseDown(TPlayBarButton* button);

    QButtonGroup* group_ = nullptr;
    std::function<void()> onPlay_;
};
