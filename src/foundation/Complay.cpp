/*
 * Runs a row of seven exclusive buttons and the timer behind them. The kinds table supplies the
 * name, hint, direction and interval of each button; BtnClick copies the last two into FDirection
 * and FTimer, starts or stops the timer and then tells FOnPlayBarClick. While the timer runs, each
 * tick calls the handler given to SetOnPlay. Mouse presses are also seen by eventFilter, which
 * moves FocusedButton so that the focus rectangle is painted on the right button.
 */
#include "foundation/Complay.h"

#include <QButtonGroup>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>

namespace {

struct ButtonKind {
    const char* typeName;
    const char* hint;
    uint8_t direction;
    int interval;  // milliseconds; 0 stops the timer
};

// Indexed by TPlayBarBtn, so the rows must stay in the order of that enum.
const ButtonKind kinds[TPlayBar::ButtonCount] = {
    {"SFFR", "Fast fast review", 1, 1},
    {"SFR", "Fast review", 1, 1000},
    {"SR", "Review", 1, 2000},
    {"SP", "Stop", 0, 0},
    {"SF", "Forward", 2, 2000},
    {"SFF", "Fast forward", 2, 1000},
    {"SFFF", "Fast fast forward", 2, 1},
};

constexpr int GlyphHeight = 13;

// An arrow glyph is 12 pixels of triangles with one pixel free on each side.
int glyphWidth(TPlayBarBtn button) { return button == nbSP ? 10 : 14; }

// Triangles pointing the way the button plays (one, two or three of them),
// or the stop square, in one colour.
void drawGlyph(QPainter& p, TPlayBarBtn button, QColor colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (button == nbSP) {
        p.drawRect(1, 2, 8, 9);
        return;
    }
    const bool forward = button > nbSP;
    // The distance from the stop button in the enum gives the number of triangles: nbSFFR is 0 and
    // nbSP is 3, so it gets three, each 12 / 3 = 4 pixels wide, while nbSF gets one of 12.
    const int count = forward ? int(button) - int(nbSP) : int(nbSP) - int(button);
    const int width = 12 / count;
    for (int i = 0; i < count; ++i) {
        const int left = 1 + i * width;
        QPolygon triangle;
        if (forward)
            triangle << QPoint(left, 1) << QPoint(left + width, 6) << QPoint(left, 11);
        else
            triangle << QPoint(left + width, 1) << QPoint(left, 6) << QPoint(left + width, 11);
        p.drawPolygon(triangle);
    }
}

} // namespace

const char* TPlayBar::BtnTypeName(TPlayBarBtn button) { return kinds[button].typeName; }
const char* TPlayBar::BtnHintId(TPlayBarBtn button) { return kinds[button].hint; }

QImage TPlayBar::Glyph(TPlayBarBtn button)
{
    const int w = glyphWidth(button);
    QImage image(2 * w, GlyphHeight, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    drawGlyph(p, button, Qt::black);
    // Moving the origin lets the same drawing code fill the right half with the disabled image.
    p.translate(w, 0);
    drawGlyph(p, button, QColor(128, 128, 128));
    p.end();
    // 16 colours, as the program's bitmaps are.
    return image.convertToFormat(QImage::Format_Indexed8, QList<QRgb>{qRgb(0, 0, 0), qRgb(128, 128, 128),
                                                               qRgb(192, 192, 192), qRgb(255, 255, 255)});
}

TPlayBarButton::TPlayBarButton(TPlayBar* bar, TPlayBarBtn index) : QToolButton(bar), FIndex(index), bar_(bar)
{
    setObjectName(QString::fromLatin1(TPlayBar::BtnTypeName(index)));
    setCheckable(true);
    // The bar holds the keyboard focus, not its buttons; paintEvent therefore asks the bar whether
    // to draw the focus rectangle.
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(false);
}

void TPlayBarButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!bar_->hasFocus() || bar_->FocusedButton != FIndex)
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(3, 3, -3, -3);
    if (isDown() || isChecked())
        option.rect.translate(1, 1);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

TPlayBar::TPlayBar(QWidget* owner) : QFrame(owner)
{
    setObjectName(QStringLiteral("PlayBar"));
    setFrameShape(QFrame::NoFrame);
    // InitButtons reads this set to show or hide each button, so it has to be filled first.
    for (int i = 0; i < ButtonCount; ++i)
        FVisibleButtons.insert(TPlayBarBtn(i));
    resize(204, 20);
    InitButtons();
    InitTimer();
}

// The timer is a child of the bar and is deleted with it; here it is just stopped.
TPlayBar::~TPlayBar() { FTimer->stop(); }

void TPlayBar::InitButtons()
{
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (int i = 0; i < ButtonCount; ++i) {
        const auto index = TPlayBarBtn(i);
        auto* button = new TPlayBarButton(this, index);
        button->setVisible(FVisibleButtons.count(index) > 0);
        // Positions depend on the index alone, so a hidden button leaves a gap. The last button
        // ends at 1 + 29 * 7 = 204, the width set in the constructor.
        button->setGeometry(1 + MinBtnSize.width() * i, 0, MinBtnSize.width(), MinBtnSize.height());
        const QImage glyph = Glyph(index);
        const int w = glyph.width() / 2;
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(glyph.copy(0, 0, w, glyph.height())), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(glyph.copy(w, 0, w, glyph.height())), QIcon::Disabled);
        button->setIcon(icon);
        button->setIconSize(QSize(w, glyph.height()));
        group_->addButton(button, i);
        // Qt emits clicked for user clicks but not for setChecked, so checking the stop button
        // from code does not reach BtnClick.
        connect(button, &QToolButton::clicked, this, [this, index] { BtnClick(index); });
        button->installEventFilter(this);
        Buttons[i] = button;
    }
    InitHints();
    Buttons[nbSP]->setChecked(true);
}

void TPlayBar::InitHints()
{
    // The built-in hints go in first, so a line that is empty or absent in a later SetHints brings
    // the default back.
    for (int i = 0; i < ButtonCount; ++i)
        Buttons[i]->setToolTip(QString::fromLatin1(BtnHintId(TPlayBarBtn(i))));
    for (int j = 0; j < std::min<int>(ButtonCount, int(FHints.size())); ++j) {
        if (!FHints[j].isEmpty())
            Buttons[j]->setToolTip(FHints[j]);
    }
}

void TPlayBar::InitTimer()
{
    FTimer = new QTimer(this);
    FTimer->setInterval(1000);
    // The handler is looked up at each tick, so it can be set or replaced while the timer runs.
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (onPlay_)
            onPlay_();
    });
}

void TPlayBar::SetOnPlay(std::function<void()> handler) { onPlay_ = std::move(handler); }

void TPlayBar::SetInit()
{
    FDirection = 0;
    FTimer->stop();
    FTimer->setInterval(0);
    Buttons[nbSP]->setChecked(true);
    FocusedButton = nbSP;
}

void TPlayBar::SetHints(const QStringList& hints)
{
    FHints = hints;
    InitHints();
}

void TPlayBar::BtnClick(TPlayBarBtn button)
{
    const ButtonKind& kind = kinds[button];
    FDirection = kind.direction;
    FTimer->setInterval(kind.interval);
    // The stop must be explicit: a running QTimer with interval 0 fires on every pass of the event
    // loop.
    if (button == nbSP)
        FTimer->stop();
    else
        FTimer->start();
    // Called last, so the handler sees the new direction and timer state.
    if (FOnPlayBarClick)
        FOnPlayBarClick(this, button);
}

bool TPlayBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (auto* button = qobject_cast<TPlayBarButton*>(watched))
            BtnMouseDown(button);
    }
    // The press is passed on, so the button still handles it as a normal click.
    return QFrame::eventFilter(watched, event);
}

void TPlayBar::BtnMouseDown(TPlayBarButton* button)
{
    const TPlayBarBtn old = FocusedButton;
    FocusedButton = button->FIndex;
    // Focus is taken only if the owner gave the bar a policy that includes Tab. When the bar
    // already has it, just the old and new buttons need repainting.
    if ((focusPolicy() & Qt::TabFocus) && !hasFocus() && isEnabled() && isVisible()) {
        setFocus(Qt::MouseFocusReason);
    } else if (hasFocus() && old != FocusedButton) {
        Buttons[old]->update();
        Buttons[FocusedButton]->update();
    }
}
