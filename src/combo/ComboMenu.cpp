#include "combo/ComboMenu.h"

#include "colour_controls/ColorSelector.h"
#include "combo/ColorWayFile.h"
#include "combo/NewColorWayForm.h"
#include "filemanager/FileManagerForm.h"
#include "foundation/Complay.h"
#include "foundation/MessageCode.h"
#include "foundation/Configuration.h"
#include "platform/RandomSource.h"
#include "viewer/MainImage.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int MaxPool = 250;

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QRect& at)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(text);
    b->setGeometry(at);
    return b;
}

} // namespace

TComboMenu::TComboMenu(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setObjectName(QStringLiteral("ComboMenu"));
    setFixedWidth(204);
    rzbitbtnOld = new QPushButton(tr("Color Way"), this);
    rzbitbtnOld->setObjectName(QStringLiteral("rzbitbtnOld"));
    rzbitbtnOld->setGeometry(2, 4, 98, 26);
    rzbitbtnOld->setEnabled(false);
    rzbitbtnOld->setToolTip(tr("Not in this version"));
    rzbitbtnNew = new QPushButton(tr("Multi Color Way"), this);
    rzbitbtnNew->setObjectName(QStringLiteral("rzbitbtnNew"));
    rzbitbtnNew->setGeometry(102, 4, 98, 26);
    rzbitbtnNew->setCheckable(true);
    sbChange = toolButton(this, QStringLiteral("sbChange"), tr("Change"), QRect(6, 43, 20, 20));
    sbChange->setCheckable(true);
    sbHue = toolButton(this, QStringLiteral("sbHue"), tr("Hue"), QRect(32, 43, 20, 20));
    sbHue->setEnabled(false);
    sbHue->setToolTip(tr("Not in this version"));
    sbFile = toolButton(this, QStringLiteral("sbFile"), tr("File"), QRect(57, 43, 20, 20));
    sbPrint = toolButton(this, QStringLiteral("sbPrint"), tr("Print"), QRect(82, 43, 20, 20));
    sbPrint->setEnabled(false);
    sbPrint->setToolTip(tr("Not in this version"));
    StyleNumEdit = new QSpinBox(this);
    StyleNumEdit->setObjectName(QStringLiteral("StyleNumEdit"));
    StyleNumEdit->setRange(4, 20);
    StyleNumEdit->setValue(4);
    StyleNumEdit->setGeometry(157, 43, 44, 22);
    StyleNumEdit->setEnabled(false);

    ChangePanel = new QWidget(this);
    ChangePanel->setObjectName(QStringLiteral("ChangePanel"));
    ChangePanel->setGeometry(0, 68, 204, 99);
    SelectorPanel = new QWidget(ChangePanel);
    SelectorPanel->setObjectName(QStringLiteral("SelectorPanel"));
    SelectorPanel->setGeometry(0, 0, 204, 68);
    Selector = new TColorSelector(SelectorPanel);
    Selector->setObjectName(QStringLiteral("Selector"));
    Selector->setGeometry(9, 4, 140, 60);
    Selector->SetXSquares(6);
    Selector->SetYSquares(3);
    sbComboNew = toolButton(SelectorPanel, QStringLiteral("sbComboNew"), tr("New"), QRect(151, 4, 20, 20));
    sbComboAll = toolButton(SelectorPanel, QStringLiteral("sbComboAll"), tr("All"), QRect(171, 4, 20, 20));
    PlayPanel = new QWidget(ChangePanel);
    PlayPanel->setObjectName(QStringLiteral("PlayPanel"));
    PlayPanel->setGeometry(0, 0, 204, 68);
    PlayPanel->hide();
    PlayBar = new TPlayBar(PlayPanel);
    PlayBar->setObjectName(QStringLiteral("PlayBar"));
    PlayBar->setGeometry(4, 4, 196, 30);
    PlayBar->SetOnPlay([this] { PlayBarPlay(); });
    Progress = new QSlider(Qt::Horizontal, PlayPanel);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setGeometry(4, 36, 140, 20);
    Progress->setMaximum(0);
    lPageTotal = new QLabel(PlayPanel);
    lPageTotal->setObjectName(QStringLiteral("lPageTotal"));
    lPageTotal->setGeometry(148, 36, 56, 20);
    rzbitbtnRun = new QPushButton(tr("Run"), ChangePanel);
    rzbitbtnRun->setObjectName(QStringLiteral("rzbitbtnRun"));
    rzbitbtnRun->setGeometry(3, 72, 72, 24);
    rzbitbtnExit = new QPushButton(tr("Exit"), ChangePanel);
    rzbitbtnExit->setObjectName(QStringLiteral("rzbitbtnExit"));
    rzbitbtnExit->setGeometry(78, 72, 72, 24);
    rzbitbtnExit->setEnabled(false);
    rzbitbtnAuto = new QPushButton(tr("Auto"), ChangePanel);
    rzbitbtnAuto->setObjectName(QStringLiteral("rzbitbtnAuto"));
    rzbitbtnAuto->setGeometry(153, 72, 46, 24);
    rzbitbtnAuto->setEnabled(false);

    connect(rzbitbtnNew, &QPushButton::clicked, this, [this] { rzbitbtnNewClick(); });
    connect(sbChange, &QToolButton::clicked, this, [this] { sbChangeClick(); });
    connect(sbComboNew, &QToolButton::clicked, this, [this] { sbComboNewClick(); });
    connect(sbComboAll, &QToolButton::clicked, this, [this] { sbComboAllClick(); });
    connect(sbFile, &QToolButton::clicked, this, [this] { sbFileClick(); });
    connect(rzbitbtnRun, &QPushButton::clicked, this, [this] { rzbitbtnRunClick(); });
    connect(rzbitbtnExit, &QPushButton::clicked, this, [this] { rzbitbtnExitClick(); });
    connect(rzbitbtnAuto, &QPushButton::clicked, this, [this] { rzbitbtnAutoClick(); });
    connect(Progress, &QSlider::valueChanged, this, [this](int v) { ProgressChange(v); });
    Collapse();
}

TComboMenu::~TComboMenu() { delete ColorWay; }

void TComboMenu::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (OnCloseRequest)
        QTimer::singleShot(0, this, [request = OnCloseRequest] { request(); });
}

void TComboMenu::Collapse()
{
    setFixedHeight(34);
    for (QWidget* w : { static_cast<QWidget*>(sbChange), static_cast<QWidget*>(sbHue), static_cast<QWidget*>(sbFile),
             static_cast<QWidget*>(sbPrint), static_cast<QWidget*>(StyleNumEdit), ChangePanel })
        w->setVisible(false);
}

void TComboMenu::rzbitbtnNewClick()
{
    rzbitbtnNew->setChecked(true);
    if (ColorWayModeOn)
        return;
    ColorWayModeOn = true;
    RefreshAllowed = false;
    StyleNumEdit->setEnabled(true);
    if (MainImageForm)
        MainImageForm->SaveUndoAll(THistoryKind(255));
    setFixedHeight(175);
    for (QWidget* w : { static_cast<QWidget*>(sbChange), static_cast<QWidget*>(sbHue), static_cast<QWidget*>(sbFile),
             static_cast<QWidget*>(sbPrint), static_cast<QWidget*>(StyleNumEdit), ChangePanel })
        w->setVisible(true);
    ColorWay = new TNewColorWayForm(window());
    ColorWay->Selector = Selector;
    ColorWay->RunActive = [this] { return rzbitbtnExit->isEnabled(); };
    ColorWay->InitColorWay();
    ColorWay->show();
    rzbitbtnAuto->setEnabled(true);
    sbChange->setChecked(true);
    Selector->SetPalette(&ColorWay->Book.WorkPalette);
    Selector->Initial();
    Progress->setValue(0);
    if (rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
}

void TComboMenu::closeColorWay()
{
    delete ColorWay;
    ColorWay = nullptr;
}

bool TComboMenu::CloseTool(bool force)
{
    Selector->SaveToFile(UserDezudezFile(QStringLiteral("Combo.ini")), QStringLiteral("Color"));
    if (!force && rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
    closeColorWay();
    RefreshAllowed = true;
    RefreshImageAndPalette();
    return true;
}

void TComboMenu::ChoiceColorChanged(int index)
{
    if (!sbChange->isChecked() || !ColorWay || rzbitbtnExit->isEnabled())
        return;
    if (Selector->GetCount() >= MaxPool) {
        ShowMessageCode(0xC0000001u, mbOK);
        return;
    }
    const bool present = Selector->GetNumber(index) != 255;
    if (!present)
        Selector->AddColor(index);
    Selector->update();
    ColorWay->MarkChip(index, present, !present);
}

void TComboMenu::ColorWayPaletteChanged()
{
    if (!ColorWay)
        return;
    Selector->update();
    if (ColorWay->Initialised)
        ColorWay->ApplyWorkPalette();
}

void TComboMenu::sbChangeClick()
{
    // The change sub-mode stays chosen while the hue shift is not there to
    // switch to.
    sbChange->setChecked(true);
    ChangePanel->show();
    sbComboNewClick();
}

void TComboMenu::sbComboNewClick()
{
    Selector->Initial();
    Selector->update();
    if (ColorWay)
        ColorWay->MarkAllChips(false);
}

void TComboMenu::sbComboAllClick()
{
    if (!ColorWay)
        return;
    Selector->SetPalette(&ColorWay->Book.WorkPalette);
    for (int i = 0; i < ColorWay->Book.WorkColors.Count; ++i)
        Selector->AddColor(ColorWay->Book.WorkColors.Codes[size_t(i)]);
    Selector->update();
    ColorWay->MarkAllChips(true);
}

void TComboMenu::showCounter()
{
    if (ColorWay)
        lPageTotal->setText(QStringLiteral("%1/%2").arg(ColorWay->Run.ShownStep).arg(ColorWay->Run.StepCount));
}

void TComboMenu::rzbitbtnRunClick()
{
    if (!ColorWay || !sbChange->isChecked())
        return;
    if (Selector->GetCount() == 0 || !ColorWay->StartAutoColorWays(Selector->GetCount())) {
        // Nothing to permute: the run does not start.
        ShowMessageCode(0xC0000001u, mbOK);
        return;
    }
    rzbitbtnRun->setEnabled(false);
    rzbitbtnExit->setEnabled(true);
    SelectorPanel->hide();
    PlayPanel->show();
    Progress->blockSignals(true);
    Progress->setMaximum(ColorWay->Run.StepCount);
    Progress->setValue(0);
    Progress->blockSignals(false);
    showCounter();
}

void TComboMenu::rzbitbtnExitClick()
{
    rzbitbtnExit->setEnabled(false);
    rzbitbtnRun->setEnabled(true);
    PlayBar->SetInit();
    PlayPanel->hide();
    SelectorPanel->show();
}

void TComboMenu::PlayBarPlay()
{
    if (!ColorWay)
        return;
    Playing = true;
    TColorWayRun& run = ColorWay->Run;
    if (run.Step < 0)
        run.Step = run.StepCount - 1;
    if (run.Step > run.StepCount)
        run.Step = 0;
    ColorWay->NextAutoColorWay(PlayBar->FDirection);
    if (Selector->GetCount() <= 8)
        Progress->setValue(run.Step);
    showCounter();
    Playing = false;
}

void TComboMenu::ProgressChange(int position)
{
    if (!ColorWay || Selector->GetCount() == 0)
        return;
    if (!Playing) {
        PlayBar->SetInit();
        ColorWay->Run.Step = position;
        ColorWay->NextAutoColorWay(TColorWayRun::dirStopped);
    }
    showCounter();
}

void TComboMenu::rzbitbtnAutoClick()
{
    if (!ColorWay || !sbChange->isChecked())
        return;
    if (Selector->GetCount() == 0)
        sbComboAllClick();
    int first = 0;
    if (ColorWay->Book.Ways.empty()) {
        ColorWay->PopupSelectClick();
        first = 1;
    }
    if (!rzbitbtnExit->isEnabled())
        rzbitbtnRunClick();
    if (!rzbitbtnExit->isEnabled())
        return;
    platform::SeedRandom(uint32_t(QDateTime::currentMSecsSinceEpoch()));
    const int32_t stepCount = ColorWay->Run.StepCount;
    for (int32_t a : AutoWaySteps(first, StyleNumEdit->value(), stepCount)) {
        Progress->setValue(AutoWayPosition(a, stepCount));
        ColorWay->PopupSelectClick();
    }
}

void TComboMenu::sbFileClick()
{
    if (!ColorWay)
        return;
    TFileManagerForm form(this);
    form.FileKind = fkColourWay;
    form.SetFilterList(QStringLiteral("Lumora NewColrWay File (*.mcw)|*.mcw"));
    form.OnCheckName = [](const QString& name, uint8_t) { return ComboFileName(name, QStringLiteral(".mcw")); };
    form.OnSave = [this](const QString& folder, const QString& name, uint8_t, uint8_t compression) -> TMessageCode {
        return ColorWay ? ColorWay->SaveToFile(QDir(folder).filePath(name), compression ? 2 : 0) : ErrWriteFile;
    };
    form.OnRead = [this](bool, const TFMReadParameter& parameter) -> TMessageCode {
        if (!ColorWay)
            return ErrReadFile;
        RefreshAllowed = true;
        const TMessageCode code = ColorWay->ReadColorWays(QDir(parameter.Directory).filePath(parameter.FileName));
        RefreshAllowed = false;
        if (code == 0) {
            sbComboNewClick();
            if (rzbitbtnExit->isEnabled())
                rzbitbtnExitClick();
        }
        return code;
    };
    if (ExecModal)
        ExecModal(form);
    else
        form.exec();
}
