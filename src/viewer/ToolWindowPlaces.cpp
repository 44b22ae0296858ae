#include "viewer/ToolWindowPlaces.h"

#include "platform/IniFile.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace {

const QString Section = QStringLiteral("ToolWindows");

QRect outerPlace(const QWidget& window)
{
    return window.frameGeometry();
}

} // namespace

TToolWindowPlaces::TToolWindowPlaces(QMainWindow& frame, QString fileName)
    : QObject(&frame), frame_(frame), fileName_(std::move(fileName))
{
    if (!fileName_.isEmpty()) {
        const platform::TIniFile file(fileName_);
        for (const QString& name : file.ReadSection(Section)) {
            const QStringList parts = file.ReadString(Section, name, QString()).split(u',');
            if (parts.size() != 4)
                continue;
            int v[4];
            bool ok = true;
            for (int i = 0; i < 4 && ok; ++i)
                v[i] = parts[i].trimmed().toInt(&ok);
            if (ok && v[2] > 0 && v[3] > 0 && v[2] <= 100000 && v[3] <= 100000)
                places_.insert(name, QRect(v[0], v[1], v[2], v[3]));
        }
    }
    qApp->installEventFilter(this);
}

TToolWindowPlaces::~TToolWindowPlaces()
{
    qApp->removeEventFilter(this);
}

void TToolWindowPlaces::Save()
{
    if (fileName_.isEmpty() || places_.isEmpty())
        return;
    platform::TIniFile file(fileName_);
    for (auto it = places_.constBegin(); it != places_.constEnd(); ++it) {
        const QRect& r = it.value();
        file.WriteString(Section, it.key(), QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
    }
    file.UpdateFile();
}

QRect TToolWindowPlaces::Fit(QRect place, const QRect& screenArea, int menuBottom, int menuLeft, int menuRight)
{
    QRect area = screenArea;
    if (place.right() >= menuLeft && place.left() <= menuRight && menuBottom >= area.top())
        area.setTop(std::min(menuBottom + 1, area.bottom()));
    place.setWidth(std::min(place.width(), area.width()));
    place.setHeight(std::min(place.height(), area.height()));
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() + 1 - place.width()));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() + 1 - place.height()));
    return place;
}

bool TToolWindowPlaces::watches(const QWidget* window) const
{
    if (!window || !window->isWindow() || window->windowType() != Qt::Tool || qobject_cast<const QDialog*>(window)
        || window->objectName().isEmpty())
        return false;
    for (const QWidget* p = window->parentWidget(); p; p = p->parentWidget())
        if (p == &frame_)
            return true;
    return false;
}

bool TToolWindowPlaces::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Move && type != QEvent::Resize)
        return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (!watches(window))
        return false;
    if (type == QEvent::Show)
        comeOnScreen(*window);
    else if (window->isVisible() || type == QEvent::Hide)
        remember(*window);
    return false;
}

void TToolWindowPlaces::comeOnScreen(QWidget& window)
{
    const QString name = window.objectName();
    if (!restored_.contains(name)) {
        restored_.insert(name);
        const auto saved = places_.constFind(name);
        if (saved != places_.constEnd()) {
            if (window.layout())
                window.resize(window.size() + saved->size() - outerPlace(window).size());
            window.move(saved->topLeft());
        }
    }
    fit(window);
    remember(window);
}

void TToolWindowPlaces::fit(QWidget& window) const
{
    const QScreen* screen = frame_.screen() ? frame_.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    int menuBottom = screen->availableGeometry().top() - 1;
    int menuLeft = 0;
    int menuRight = -1;
    if (frame_.isVisible() && frame_.menuBar() && frame_.menuBar()->isVisible()) {
        const QMenuBar& bar = *frame_.menuBar();
        const QPoint at = bar.mapToGlobal(QPoint(0, 0));
        menuBottom = at.y() + bar.height() - 1;
        menuLeft = at.x();
        menuRight = at.x() + bar.width() - 1;
    }
    const QRect place = outerPlace(window);
    const QRect fitted = Fit(place, screen->availableGeometry(), menuBottom, menuLeft, menuRight);
    if (fitted.size() != place.size())
        window.resize(window.size() + fitted.size() - place.size());
    if (fitted.topLeft() != place.topLeft())
        window.move(fitted.topLeft());
}

void TToolWindowPlaces::remember(const QWidget& window)
{
    places_.insert(window.objectName(), outerPlace(window));
}
