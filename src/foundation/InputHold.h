// While long work runs on the main thread: keys, clicks and wheel turns that
// arrive meanwhile are dropped, so none of them runs a command once the
// work is done. Input already waiting when the hold ends is dropped too.
#pragma once

#include <QObject>

class TInputHold : public QObject {
public:
    TInputHold();
    ~TInputHold() override;
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

    static bool IsUserInput(const QEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
