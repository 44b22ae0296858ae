/*
 * Shows how far a long pass has come and lets the user stop it. Showing the form posts a private
 * event, whose handler runs StartPass; that calls one of the two callbacks and closes the form
 * when it returns. During the callback, SetProgress updates the display and processes pending
 * events, which is how a cancel or close request gets in. Such a request only sets Cancelled, so
 * the callback has to read that flag and return by itself. The callbacks and SurfaceMode must be
 * set before the form is shown.
 */
#include "foundation/ProgressForm.h"

#include "foundation/Configuration.h"
#include "foundation/StringTable.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>

TProgressForm* ProgressForm = nullptr;

namespace {

// Items of the "Progress" section of the language file, with the form's own
// wording when the section is missing.
enum ProgressText { Caption, Title, EstimatedTime, ElapsedTime, CancelCaption };

QString progressText(const TStringTable& table, ProgressText item)
{
    // Indexed by ProgressText, as are the items of the language section, so a new item must take
    // the same position in all three.
    static const char* const fallback[] = {"Process Time", "Title", "Estimated Time", "Elapsed Time", "Cancel"};
    const QString text = table.GetString(item);
    return text.isEmpty() ? QString::fromLatin1(fallback[item]) : text;
}

int64_t steadyMilliseconds()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

QLabel* makeLabel(QWidget* parent, const char* name, int x, int y, bool visible)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->setVisible(visible);
    return label;
}

// A tiny first fraction projects an absurd total: it is capped, not overflowed.
int32_t wholeSeconds(double seconds)
{
    // A fraction of 1e-12 after one second projects 1e12 seconds, which is cut to 2147483647;
    // converting it without the clamp would be undefined. Negative values become 0.
    return int32_t(std::clamp(std::trunc(seconds), 0.0, double(INT32_MAX)));
}

} // namespace

// Takes out whole hours, then whole minutes: 3725 leaves 125 after one hour and 5 after two
// minutes. Hours above 99 widen their field.
QString FormatProgressTime(int32_t seconds)
{
    int32_t hours = 0, minutes = 0;
    if (seconds >= 3600) {
        hours = seconds / 3600;
        seconds -= hours * 3600;
    }
    if (seconds >= 60) {
        minutes = seconds / 60;
        seconds -= minutes * 60;
    }
    return QString::asprintf("%2d : %2d : %2d", hours, minutes, seconds);
}

TProgressForm::TProgressForm(QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setFixedSize(549, 48);
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("Progress"));
    setWindowTitle(progressText(texts, Caption));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(13, 7, 524, 16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    lbTitle = makeLabel(this, "lbTitle", 13, 32, true);
    lbTitle->setText(progressText(texts, Title));
    lbRatio = makeLabel(this, "lbRatio", 496, 32, true);
    // Reads both lbTitle and lbRatio, so it can only run after the two labels are made.
    fitTitle();
    Label1 = makeLabel(this, "Label1", 16, 49, false);
    Label1->setText(progressText(texts, EstimatedTime));
    Label5 = makeLabel(this, "Label5", 16, 69, false);
    Label5->setText(progressText(texts, ElapsedTime));
    lbest_time = makeLabel(this, "lbest_time", 123, 49, false);
    lbela_time = makeLabel(this, "lbela_time", 123, 69, false);
    btnCancel = new QPushButton(progressText(texts, CancelCaption), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(248, 64, 75, 25);
    btnCancel->setVisible(false);
    connect(btnCancel, &QPushButton::clicked, this, &TProgressForm::btnCancelClick);
    Clock = steadyMilliseconds;
    FormCreate();
}

TProgressForm::~TProgressForm()
{
    // The global may point to another form by now, so only the form it names clears it.
    if (ProgressForm == this)
        ProgressForm = nullptr;
}

void TProgressForm::FormCreate()
{
    // Cut to whole seconds, so elapsed times can come out up to a second long: a start at 12.9 s
    // is kept as 12.
    StartSeconds = int32_t(std::trunc(nowSeconds()));
}

double TProgressForm::nowSeconds() const
{
    return double(Clock ? Clock() : steadyMilliseconds()) * 0.001;
}

void TProgressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Posted rather than called, so that showing finishes first and the pass starts from the event
    // loop.
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(QEvent::User + StartPassMessage)));
}

bool TProgressForm::event(QEvent* event)
{
    if (event->type() == QEvent::Type(QEvent::User + StartPassMessage)) {
        StartPass();
        return true;
    }
    return QDialog::event(event);
}

void TProgressForm::StartPass()
{
    passRunning_ = true;
    if (SurfaceMode)
        RunSurfacePass();
    else
        RunLinePass();
    // Must be cleared before close(): otherwise closeEvent would take the call for a cancel and
    // keep the window open.
    passRunning_ = false;
    close();
}

// Escape and the close button cancel a running pass; the window stays until
// the pass returns.
void TProgressForm::reject()
{
    if (passRunning_) {
        btnCancelClick();
        return;
    }
    QDialog::reject();
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    if (passRunning_) {
        btnCancelClick();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TProgressForm::RunLinePass()
{
    setVisible(true);
    if (LinePass)
        LinePass();
}

void TProgressForm::RunSurfacePass()
{
    setVisible(true);
    if (SurfacePass)
        SurfacePass(MinObjectSize);
}

void TProgressForm::SetTitle(const QString& text)
{
    lbTitle->setText(text);
    fitTitle();
}

// The title takes the width its text needs, up to the percentage beside it.
void TProgressForm::fitTitle()
{
    const QSize wanted = lbTitle->sizeHint();
    // With the constructor's positions the limit is 496 - 13 - 4 = 479 pixels.
    lbTitle->resize(std::min(wanted.width(), lbRatio->x() - lbTitle->x() - 4), wanted.height());
}

void TProgressForm::SetProgress(double fraction)
{
    // Called per row or span: the texts change with the percentage, and
    // pending events are let through at most 30 times a second.
    const int percent = int(std::trunc(fraction * 100));
    const int64_t now = Clock ? Clock() : steadyMilliseconds();
    // lastEvents_ is -1 until the first call, which is therefore due at once.
    const bool due = lastEvents_ < 0 || now - lastEvents_ >= 33;
    if (percent == lastPercent_ && !due)
        return;
    lastPercent_ = percent;
    // No events are processed on this path, so a cancel request waits for the next due call.
    if (!due) {
        lbRatio->setText(QString::asprintf("%d%%", percent));
        ProgressBar1->setValue(percent);
        return;
    }
    lastEvents_ = now;
    lbRatio->setText(QString::asprintf("%d%%", percent));
    ProgressBar1->setValue(percent);
    // A zero fraction would be a division by zero below. The estimate is for the whole pass, not
    // for what remains: 10 s at 0.25 gives 40 s.
    if (fraction > 0) {
        const double elapsed = nowSeconds() - StartSeconds;
        lbest_time->setText(FormatProgressTime(wholeSeconds(elapsed / fraction)));
        lbela_time->setText(FormatProgressTime(wholeSeconds(elapsed)));
        repaint();
    }
    // The close, Escape and Cancel handlers run inside this call, so Cancelled can have changed by
    // the time SetProgress returns.
    QCoreApplication::processEvents();
}

void TProgressForm::btnCancelClick()
{
    Cancelled = true;
}
