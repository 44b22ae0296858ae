// The Menu Select page: the palette list of tool buttons in palette order,
// the pool of tools left out, and Default. Clicks move a tool at once, a
// drag in the palette list moves it to another place there; the lists
// reach "status.ini" only through O.K.
#include "tools/EnvironmentForm.h"

#include "foundation/Configuration.h"
#include "platform/IniFile.h"
#include "tools/ToolButtonGlyphs.h"
#include "tools/ToolButtonLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int PaletteColumns = 8;
constexpr int PaletteButtonSide = 26;
constexpr int PoolButtonHeight = 35;
constexpr int PoolColumns = 2;
// Room a pool button takes beside its caption: its frame and padding.
constexpr int PoolButtonMargin = 14;

} // namespace

void TEnvironmentForm::buildMenuSelectPage()
{
    tsMenuSelect = new QWidget(PageControl);
    tsMenuSelect->setObjectName(QStringLiteral("tsMenuSelect"));
    PageControl->addTab(tsMenuSelect, QStringLiteral("Menu Select"));
    MainMenuGroup = new QWidget(tsMenuSelect);
    MainMenuGroup->setObjectName(QStringLiteral("MainMenuGroup"));
    MainMenuGroup->setGeometry(6, 6, PaletteColumns * (PaletteButtonSide + 2) + 4, 4 * (PaletteButtonSide + 2) + 4);
    bgMainMenu = new QWidget(tsMenuSelect);
    bgMainMenu->setObjectName(QStringLiteral("bgMainMenu"));
    bgMainMenu->setGeometry(240, 6, 176, 250);
    rzbitbtnGoBackDefault = new QPushButton(QStringLiteral("Default"), tsMenuSelect);
    rzbitbtnGoBackDefault->setObjectName(QStringLiteral("rzbitbtnGoBackDefault"));
    rzbitbtnGoBackDefault->setGeometry(6, 130, 100, 26);
    rzckPenAndFullView = new QCheckBox(QStringLiteral("Union Pen and FullView"), tsMenuSelect);
    rzckPenAndFullView->setObjectName(QStringLiteral("rzckPenAndFullView"));
    rzckPenAndFullView->setGeometry(6, 164, 220, 22);
    connect(rzbitbtnGoBackDefault, &QPushButton::clicked, this, [this] { RestoreDefaultMenu(); });
    // The design-time palette: every tool, in id order, until the stored
    // selection is loaded.
    for (int id = 0; id < MenuToolCount; ++id)
        Menu.Palette.push_back(id);
    rebuildMenuButtons();
}

// Room for the captions in the window's font: the check box as wide as its
// text, the pool beside it and its two columns as wide as the longest tool
// name. Returns how much wider the page became.
int TEnvironmentForm::widenPoolForToolNames()
{
    const int box = std::max(rzckPenAndFullView->width(), rzckPenAndFullView->sizeHint().width());
    rzckPenAndFullView->resize(box, rzckPenAndFullView->height());
    const int shift = std::max(0, rzckPenAndFullView->x() + box + 8 - bgMainMenu->x());
    int widest = 0;
    for (int id = 0; id < MenuToolCount; ++id)
        widest = std::max(widest, fontMetrics().horizontalAdvance(ToolName(id)));
    const int widen = std::max(0, PoolColumns * (widest + PoolButtonMargin) + 4 - bgMainMenu->width());
    bgMainMenu->setGeometry(bgMainMenu->x() + shift, bgMainMenu->y(), bgMainMenu->width() + widen, bgMainMenu->height());
    rebuildMenuButtons();
    return shift + widen;
}

QString TEnvironmentForm::ToolName(int id) const
{
    return Strings.GetString(22 + id);
}

void TEnvironmentForm::LoadMenuSelection()
{
    // The list shows the palette as it lays itself out from the same keys:
    // without a custom layout every button stands at its own place.
    const TMenuLayout layout = ::LoadMenuSelection(UserDezudezFile(QStringLiteral("status.ini")));
    QStringList ids;
    if (layout.Custom)
        for (int id : layout.MenuOrder)
            ids << QString::number(id);
    else
        for (int id = 0; id < MenuToolCount; ++id)
            ids << QString::number(id);
    Menu.Load(ids.join(u' '));
    MenuAtOpen = Menu.OrderText();
    rebuildMenuButtons();
}

void TEnvironmentForm::RestoreDefaultMenu()
{
    Menu.RestoreDefault();
    rebuildMenuButtons();
}

void TEnvironmentForm::MainMenuGroupButtonClicked(int id)
{
    Menu.MoveToPool(id);
    rebuildMenuButtons();
}

void TEnvironmentForm::bgMainMenuButtonClicked(int id)
{
    Menu.MoveToPalette(id);
    rebuildMenuButtons();
}

// The buttons of both lists, made again from Menu: palette buttons carry
// the tool's picture with its name as hint, pool buttons its name.
void TEnvironmentForm::rebuildMenuButtons()
{
    for (QWidget* list : { MainMenuGroup, bgMainMenu })
        for (QToolButton* old : list->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // A clicked button is still in its handler: it goes later.
            old->hide();
            old->setObjectName(QString());
            old->deleteLater();
        }
    for (int i = 0; i < int(Menu.Palette.size()); ++i) {
        const int id = Menu.Palette[size_t(i)];
        auto* button = new QToolButton(MainMenuGroup);
        button->setObjectName(QStringLiteral("MainMenuGroupItems%1").arg(id));
        button->setIcon(ToolButtonGlyph(TToolTag(id)));
        button->setToolTip(ToolName(id));
        button->setAccessibleName(ToolName(id));
        button->setGeometry(2 + (i % PaletteColumns) * (PaletteButtonSide + 2),
            2 + (i / PaletteColumns) * (PaletteButtonSide + 2), PaletteButtonSide, PaletteButtonSide);
        connect(button, &QToolButton::clicked, this, [this, id] { MainMenuGroupButtonClicked(id); });
        button->setProperty("menuToolId", id);
        button->installEventFilter(this);
        button->show();
    }
    // Rows for every tool, all inside the pool.
    const int width = (bgMainMenu->width() - 4) / PoolColumns;
    const int rows = (MenuToolCount + PoolColumns - 1) / PoolColumns;
    const int height = std::min(PoolButtonHeight, (bgMainMenu->height() - 4) / rows);
    for (int i = 0; i < int(Menu.Pool.size()); ++i) {
        const int id = Menu.Pool[size_t(i)];
        auto* button = new QToolButton(bgMainMenu);
        button->setObjectName(QStringLiteral("bgMainMenuItems%1").arg(id));
        button->setText(ToolName(id));
        button->setToolTip(ToolName(id));
        button->setGeometry(2 + (i % PoolColumns) * width, 2 + (i / PoolColumns) * height, width - 2, height - 1);
        connect(button, &QToolButton::clicked, this, [this, id] { bgMainMenuButtonClicked(id); });
        button->show();
    }
}

// The place in the palette list under a point of it.
int TEnvironmentForm::paletteIndexAt(QPoint inGroup) const
{
    const int step = PaletteButtonSide + 2;
    const int column = std::clamp((inGroup.x() - 2) / step, 0, PaletteColumns - 1);
    const int row = std::max(0, (inGroup.y() - 2) / step);
    return row * PaletteColumns + column;
}

// A palette button dragged and let go elsewhere in the list moves its tool
// there instead of clicking it out to the pool.
bool TEnvironmentForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(watched);
    if (!button || button->parentWidget() != MainMenuGroup)
        return QDialog::eventFilter(watched, event);
    const int id = button->property("menuToolId").toInt();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            paletteDrag_ = { id, static_cast<QMouseEvent*>(event)->position().toPoint(), false };
        break;
    case QEvent::MouseMove:
        if (paletteDrag_.Id == id && !paletteDrag_.Moving
            && (static_cast<QMouseEvent*>(event)->position().toPoint() - paletteDrag_.Start).manhattanLength()
                >= QApplication::startDragDistance())
            paletteDrag_.Moving = true;
        break;
    case QEvent::MouseButtonRelease: {
        const TPaletteDrag drag = paletteDrag_;
        paletteDrag_ = {};
        if (drag.Id != id || !drag.Moving)
            break;
        const QPoint at = button->mapTo(MainMenuGroup, static_cast<QMouseEvent*>(event)->position().toPoint());
        button->setDown(false);
        Menu.MoveInPalette(id, paletteIndexAt(at));
        rebuildMenuButtons();
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
