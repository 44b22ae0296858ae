// The frame's logo in the last status panel, which opens the home page the
// settings name, and the frame's answer to a change of the screens.
#include "viewer/MainForm.h"

#include "foundation/Configuration.h"
#include "foundation/StatusBar.h"
#include "platform/RegistryIniFile.h"
#include "viewer/FrameTools.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QUrl>

namespace {

// StatusBarDrawPanel compares the panel's index with this number, so the logo moves if a panel is
// put in before it.
constexpr int LogoPanel = 5;
constexpr QSize LogoSize(60, 14);

// Draws the picture into memory once. Later paints just copy the image, so no font or path work is
// done while the status bar repaints.
QImage drawLogo()
{
    QImage logo(LogoSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without this the corners outside the rounded plate would
    // show noise.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2E, 0x5E, 0xAA));
    // The half-pixel inset keeps the smoothed edge inside the image: the plate runs from 0.5 to
    // 59.5 across and from 0.5 to 13.5 down.
    painter.drawRoundedRect(QRectF(0.5, 0.5, LogoSize.width() - 1, LogoSize.height() - 1), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(0, 0), LogoSize), Qt::AlignCenter, QStringLiteral("Lumora"));
    return logo;
}

} // namespace

// Needs StatusBar to exist already, since it hangs the frame's handlers on it. The hidden label is
// just the store for the address that the mouse handlers read.
void TMainForm::BuildLogo()
{
    imgLogo = drawLogo();
    rzurllblHomePage = new QLabel(this);
    rzurllblHomePage->setObjectName(QStringLiteral("rzurllblHomePage"));
    const platform::TRegistryIniFile registry(RegistryRoot);
    rzurllblHomePage->setText(registry.ReadString(QStringLiteral("Common"), QStringLiteral("HomePage"), QString()));
    rzurllblHomePage->hide();
    StatusBar->OnDrawPanel = [this](QPainter& painter, int panel, const QRect& rect) {
        StatusBarDrawPanel(painter, panel, rect);
    };
    StatusBar->OnMouseDown = [this](const QPoint& at) { StatusBarMouseDown(at); };
    StatusBar->OnMouseMove = [this](const QPoint& at) { StatusBarMouseMove(at); };
    StatusBar->OnMouseLeave = [this] { StatusBar->unsetCursor(); };
}

void TMainForm::StatusBarDrawPanel(QPainter& painter, int panel, const QRect& rect)
{
    if (panel != LogoPanel)
        return;
    const int left = rect.left() + (rect.width() - imgLogo.width()) / 2;
    const int top = rect.top() + (rect.height() - imgLogo.height()) / 2;
    // Kept for the mouse handlers, which hit-test against the last painted place. A panel 100 wide
    // puts the logo 20 pixels in.
    LogoRect = QRect(left, top, imgLogo.width(), imgLogo.height());
    painter.drawImage(LogoRect, imgLogo);
}

void TMainForm::StatusBarMouseMove(const QPoint& at)
{
    // A logo without an address is no link.
    if (LogoRect.contains(at) && !rzurllblHomePage->text().isEmpty())
        StatusBar->setCursor(Qt::PointingHandCursor);
    else
        StatusBar->unsetCursor();
}

void TMainForm::StatusBarMouseDown(const QPoint& at)
{
    // Strict parsing makes a malformed address invalid instead of repairing it; an empty one is
    // invalid too, and one without a scheme is relative.
    const QUrl address(rzurllblHomePage->text(), QUrl::StrictMode);
    if (!LogoRect.contains(at) || !address.isValid() || address.isRelative())
        return;
    // Only web addresses: the setting is outside input.
    if (address.scheme() != QLatin1String("https") && address.scheme() != QLatin1String("http"))
        return;
    QDesktopServices::openUrl(address);
}

// ---- display change ----------------------------------------------------------

void TMainForm::WireDisplayChange()
{
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &TMainForm::WMDisplayChange);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // The new screen is watched first, then the layout is redone at once, because its arrival
    // gives no geometryChanged of its own here.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        WMDisplayChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &TMainForm::WMDisplayChange);
}

void TMainForm::WMDisplayChange()
{
    // The hook is optional: without it a screen change does nothing.
    if (FrameTools.ArrangeComboForms)
        FrameTools.ArrangeComboForms();
}
