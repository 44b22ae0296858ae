/*
 * Holds the smooth tool's two choices, a bound and a type, and keeps the combo box and the canvas
 * popup menu showing the same type. The combo box is the one place where the type is stored: a
 * popup item sets its index, and the index change then checks the matching item. This depends on
 * combo entries, popup items and tags sharing the order 0, 1, 2. InitForm resets the type and
 * takes the canvas pen, which CloseTool or the destructor releases.
 */
#include "effects/Smooth_F.h"

#include "effects/EffectCanvas.h"
#include "effects/EffectControls.h"
#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "tools/MainMenu.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

TSmoothForm* SmoothForm = nullptr;

namespace {

enum SmoothText { TxtSmoothBound = 0, TxtSmoothType = 1, TxtSmoothFirstType = 2 };

} // namespace

TSmoothForm::TSmoothForm(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("SmoothForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Smooth"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    Label1 = new QLabel(Strings.GetString(TxtSmoothBound), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Strings.GetString(TxtSmoothType), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    seBound = MakeEffectSpin(this, "seBound", 2);
    rzcbType = new QComboBox(this);
    rzcbType->setObjectName(QStringLiteral("rzcbType"));
    for (int i = 0; i < 3; ++i)
        rzcbType->addItem(Strings.GetString(TxtSmoothFirstType + i));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(seBound, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(rzcbType, 1, 1);
    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    auto* types = new QActionGroup(PopupMenu);
    int tag = 0;
    for (const char* name : { "ChooseColor1", "ChooseArea1", "Whole1" }) {
        QAction* item = PopupMenu->addAction(QString());
        item->setObjectName(QString::fromLatin1(name));
        item->setData(tag);
        item->setCheckable(true);
        types->addAction(item);
        // The tag is captured by value, so each item keeps its own number although the loop goes
        // on counting.
        connect(item, &QAction::triggered, this, [this, tag] { ChooseColor1Click(tag); });
        ++tag;
    }
    ApplyProgramFont(this);
    resize(ClientWidth, ClientHeight);
    connect(seBound, &QSpinBox::valueChanged, this, &TSmoothForm::seBoundChange);
    // The popup shows the type the window holds.
    connect(rzcbType, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QList<QAction*> items = PopupMenu->actions();
        if (index >= 0 && index < items.size())
            items[index]->setChecked(true);
    });
    SmoothForm = this;
}

TSmoothForm::~TSmoothForm()
{
    ReleaseCanvasPen(tiSmooth);
    if (SmoothForm == this)
        SmoothForm = nullptr;
}

void TSmoothForm::InitForm(int)
{
    rzcbType->setCurrentIndex(0);
    // Needed besides the line above: if the index is already 0, as on the first opening, no change
    // is signalled and no item would be checked.
    PopupMenu->actions().front()->setChecked(true);
    KeepCanvasPen(tiSmooth);
}

bool TSmoothForm::CloseTool(bool)
{
    ReleaseCanvasPen(tiSmooth);
    return true;
}

void TSmoothForm::seBoundChange()
{
    // The limits 2 and 9 are applied on each change of value; the constructor sets no range of its
    // own.
    HoldSpinInRange(seBound, 2, 9);
}

void TSmoothForm::ChooseColor1Click(int tag)
{
    // The tag may also arrive through SubMode, so anything outside 0..2 is ignored and the type
    // stays.
    if (tag >= 0 && tag <= 2)
        rzcbType->setCurrentIndex(tag);
}

void TSmoothForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (MainMenuForm && ToolFormOf(tiSmooth) == this)
        MainMenuForm->PostCloseActiveTool();
}
