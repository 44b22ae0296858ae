// The progress window of the image vectorizer: shown modally, it starts the
// tracing pass itself once it is on screen and closes when the pass returns.
// The pass keeps the window alive through SetProgress, which lets pending
// events (repaints, a click on Cancel) through.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class TProgressForm : public QDialog {
    Q_OBJECT
public:
    // The private message the form posts to itself when shown (WM_USER + 857).
    static constexpr int StartPassMessage = 0x0400 + 857;

    explicit TProgressForm(QWidget* owner = nullptr);
    ~TProgressForm() override;

    void SetTitle(const QString& text);
    // fraction 0..1 of the pass done.
    void SetProgress(double fraction);
    void StartPass();
    void RunLinePass();
    void RunSurfacePass();
    void btnCancelClick();

    int32_t StartSeconds = 0;
    bool Cancelled = false;
    bool SurfaceMode = false;
    int32_t MinObjectSize = 1;

    // The vectorizer's two passes, set by its window before ShowModal.
    std::function<void()> LinePass;
    std::function<void(int32_t minObjectSize)> SurfacePass;
    // Milliseconds of a steady clock.
    std::function<int64_t()> Clock;

    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lbTitle = nullptr;
    QLabel* lbRatio = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lbest_time = nullptr;
    QLabel* lbela_time = nullptr;
    QPushButton* btnCancel = nullptr;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void fitTitle();
    double nowSeconds() const;

    bool passRunning_ = false;
    int lastPercent_ = -1;
    int64_t lastEvents_ = -1;
};

// "hh : mm : ss" of a number of seconds, each field right-aligned in two places.
QString FormatProgressTime(int32_t seconds);

// The progress window while it exists.
extern TProgressForm* ProgressForm;
