#include "selection/ReflectionForm.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "selection/Reflection.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

template <class T> T* reflNamed(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

enum class TMirrorDirection { Left, Right, Top, Bottom };

// A direction picture: the half that is drawn on filled, its mirror pale
// beside it across a dashed axis. The disabled variant is grey.
QPixmap reflDirectionGlyph(TMirrorDirection direction, bool usable)
{
    constexpr int W = 28, H = 20;
    QPixmap pixmap(W, H);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor ink = usable ? QColor(40, 80, 160) : QColor(150, 150, 150);
    const QColor pale = usable ? QColor(190, 205, 235) : QColor(225, 225, 225);
    const bool vertical = direction == TMirrorDirection::Left || direction == TMirrorDirection::Right;
    const QRect whole(1, 1, W - 2, H - 2);
    QRect first = whole, second = whole;
    if (vertical) {
        first.setWidth(whole.width() / 2);
        second.setLeft(first.right() + 1);
    } else {
        first.setHeight(whole.height() / 2);
        second.setTop(first.bottom() + 1);
    }
    const bool firstDrawn = direction == TMirrorDirection::Left || direction == TMirrorDirection::Top;
    painter.fillRect(first, firstDrawn ? ink : pale);
    painter.fillRect(second, firstDrawn ? pale : ink);
    painter.setPen(QPen(usable ? Qt::black : QColor(120, 120, 120), 1, Qt::DashLine));
    if (vertical)
        painter.drawLine(second.left(), 0, second.left(), H - 1);
    else
        painter.drawLine(0, second.top(), W - 1, second.top());
    painter.setPen(ink);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(whole.adjusted(0, 0, -1, -1));
    return pixmap;
}

QLabel* reflPicture(QWidget* parent, const char* name, TMirrorDirection direction, bool usable, QPoint at)
{
    auto* label = reflNamed(new QLabel(parent), name);
    label->setPixmap(reflDirectionGlyph(direction, usable));
    label->setGeometry(at.x(), at.y(), 28, 20);
    label->setVisible(usable);
    return label;
}

// One of the four direction choices of a group: the radio, then its usable
// and disabled pictures at the same place.
struct ReflChoice {
    QRadioButton* radio;
    QLabel* usable;
    QLabel* disabled;
};

ReflChoice reflChoice(QGroupBox* group, const char* radio, const char* usable, const char* disabled,
    TMirrorDirection direction, QPoint at)
{
    constexpr int RadioWidth = 84;  // "Horizontal" and its circle
    auto* button = reflNamed(new QRadioButton(group), radio);
    button->setGeometry(at.x(), at.y(), RadioWidth, 20);
    const QPoint picture(at.x() + RadioWidth, at.y());
    return { button, reflPicture(group, usable, direction, true, picture),
        reflPicture(group, disabled, direction, false, picture) };
}

// The step of the history in effect now, none on an empty history.
const void* reflCurrentStep(const TUndo* undo)
{
    if (!undo || undo->Current < 0 || undo->Current >= undo->Count())
        return nullptr;
    return undo->Entries[size_t(undo->Current)].get();
}

// Takes back and drops every step recorded after `start`, so the history is
// the one before the run. Steps undone during the run go first (they are not
// in effect). A start step pushed out by the depth limit leaves only steps
// of the run.
void reflDropRunSteps(TUndo& undo, const void* start)
{
    if (undo.PenStart != -1)
        return;
    int32_t target = -1;
    for (int32_t i = 0; i < undo.Count(); ++i)
        if (undo.Entries[size_t(i)].get() == start)
            target = i;
    if (undo.Current < target)
        return;
    while (undo.Count() - 1 > undo.Current)
        undo.DropNewest();
    while (undo.Current > target && undo.Current < undo.Count())
        if (!undo.Undo(true))
            break;
}

constexpr int ReflCommonRun = 26;
constexpr int ReflCommonCancel = 8;
constexpr int ReflCommonApply = 95;
constexpr int ReflCommonDirectionHints = 51;  // 51..54: left, right, top, bottom

} // namespace

TReflectionForm::TReflectionForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ReflectionForm"));
    setWindowTitle(QStringLiteral("Reflection"));
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("Reflection"));
    CommonStrings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Common"));
    buildControls();
    ApplyProgramFont(this);
    setTexts();
    setFixedSize(ClientWidth, ClientHeight);
}

TReflectionForm::~TReflectionForm() = default;

void TReflectionForm::buildControls()
{
    using D = TMirrorDirection;
    rzrbMode = reflNamed(new QRadioButton(this), "rzrbMode");
    rzrbMode->setGeometry(8, 6, ClientWidth - 16, 20);
    rzrbMode->setChecked(true);
    rzgbMode = reflNamed(new QGroupBox(this), "rzgbMode");
    rzgbMode->setGeometry(8, 28, ClientWidth - 16, 70);
    const ReflChoice verL = reflChoice(rzgbMode, "rzrbVerL", "ModeImageL", "ModeImageLD", D::Left, { 6, 16 });
    const ReflChoice verR = reflChoice(rzgbMode, "rzrbVerR", "ModeImageR", "ModeImageRD", D::Right, { 122, 16 });
    const ReflChoice horT = reflChoice(rzgbMode, "rzrbHorT", "ModeImageT", "ModeImageTD", D::Top, { 6, 42 });
    const ReflChoice horB = reflChoice(rzgbMode, "rzrbHorB", "ModeImageB", "ModeImageBD", D::Bottom, { 122, 42 });
    rzrbVerL = verL.radio, ModeImageL = verL.usable, ModeImageLD = verL.disabled;
    rzrbVerR = verR.radio, ModeImageR = verR.usable, ModeImageRD = verR.disabled;
    rzrbHorT = horT.radio, ModeImageT = horT.usable, ModeImageTD = horT.disabled;
    rzrbHorB = horB.radio, ModeImageB = horB.usable, ModeImageBD = horB.disabled;
    rzrbVerR->setChecked(true);

    rzrbGetImage = reflNamed(new QRadioButton(this), "rzrbGetImage");
    rzrbGetImage->setGeometry(8, 104, ClientWidth - 16, 20);
    rzgbGetImage = reflNamed(new QGroupBox(this), "rzgbGetImage");
    rzgbGetImage->setGeometry(8, 126, ClientWidth - 16, 70);
    const ReflChoice getL = reflChoice(rzgbGetImage, "rzrbGetVL", "GetImageL", "GetImageLD", D::Left, { 6, 16 });
    const ReflChoice getR = reflChoice(rzgbGetImage, "rzrbGetVR", "GetImageR", "GetImageRD", D::Right, { 122, 16 });
    const ReflChoice getT = reflChoice(rzgbGetImage, "rzrbGetHT", "GetImageT", "GetImageTD", D::Top, { 6, 42 });
    const ReflChoice getB = reflChoice(rzgbGetImage, "rzrbGetHB", "GetImageB", "GetImageBD", D::Bottom, { 122, 42 });
    rzrbGetVL = getL.radio, GetImageL = getL.usable, GetImageLD = getL.disabled;
    rzrbGetVR = getR.radio, GetImageR = getR.usable, GetImageRD = getR.disabled;
    rzrbGetHT = getT.radio, GetImageT = getT.usable, GetImageTD = getT.disabled;
    rzrbGetHB = getB.radio, GetImageB = getB.usable, GetImageBD = getB.disabled;
    rzrbGetVR->setChecked(true);
    // Get Image mirrors to the left only: its directions never become usable.
    for (QRadioButton* radio : { rzrbGetVL, rzrbGetVR, rzrbGetHT, rzrbGetHB })
        radio->setEnabled(false);
    rzgbGetImage->setEnabled(false);
    ShowGetImageImages(false);

    rzRun = reflNamed(new QPushButton(this), "rzRun");
    rzApply = reflNamed(new QPushButton(this), "rzApply");
    rzCancel = reflNamed(new QPushButton(this), "rzCancel");
    const int buttonWidth = (ClientWidth - 16 - 8) / 3;
    int left = 8;
    for (QPushButton* button : { rzRun, rzApply, rzCancel }) {
        button->setGeometry(left, ClientHeight - 32, buttonWidth, 26);
        left += buttonWidth + 4;
    }

    connect(rzrbMode, &QRadioButton::clicked, this, [this] { ModeClick(); });
    connect(rzrbGetImage, &QRadioButton::clicked, this, [this] { ModeClick(); });
    for (QRadioButton* radio : { rzrbVerL, rzrbVerR, rzrbHorT, rzrbHorB })
        connect(radio, &QRadioButton::clicked, this, [this] { ReflectionModeClick(); });
    connect(rzRun, &QPushButton::clicked, this, [this] { rzRunClick(); });
    connect(rzApply, &QPushButton::clicked, this, [this] { rzApplyClick(); });
    connect(rzCancel, &QPushButton::clicked, this, [this] { rzCancelClick(); });
}

void TReflectionForm::setTexts()
{
    rzrbMode->setText(StringTable.GetString(0));
    rzrbGetImage->setText(StringTable.GetString(1));
    rzrbVerL->setText(StringTable.GetString(2));
    rzrbVerR->setText(StringTable.GetString(2));
    rzrbHorT->setText(StringTable.GetString(3));
    rzrbHorB->setText(StringTable.GetString(3));
    rzrbGetVL->setText(StringTable.GetString(2));
    rzrbGetVR->setText(StringTable.GetString(2));
    rzrbGetHT->setText(StringTable.GetString(3));
    rzrbGetHB->setText(StringTable.GetString(3));
    rzRun->setText(CommonStrings.GetString(ReflCommonRun));
    rzCancel->setText(CommonStrings.GetString(ReflCommonCancel));
    rzApply->setText(CommonStrings.GetString(ReflCommonApply));
    QLabel* const mode[] = { ModeImageL, ModeImageR, ModeImageT, ModeImageB };
    QLabel* const get[] = { GetImageL, GetImageR, GetImageT, GetImageB };
    for (int i = 0; i < 4; ++i) {
        const QString hint = CommonStrings.GetString(ReflCommonDirectionHints + i);
        mode[i]->setToolTip(hint);
        get[i]->setToolTip(hint);
    }
}

void TReflectionForm::ShowModeImages(bool usable)
{
    for (QLabel* picture : { ModeImageL, ModeImageR, ModeImageT, ModeImageB })
        picture->setVisible(usable);
    for (QLabel* picture : { ModeImageLD, ModeImageRD, ModeImageTD, ModeImageBD })
        picture->setVisible(!usable);
}

void TReflectionForm::ShowGetImageImages(bool usable)
{
    for (QLabel* picture : { GetImageL, GetImageR, GetImageT, GetImageB })
        picture->setVisible(usable);
    for (QLabel* picture : { GetImageLD, GetImageRD, GetImageTD, GetImageBD })
        picture->setVisible(!usable);
}

void TReflectionForm::InitForm()
{
    if (MainImageForm && MainImageForm->Reflection) {
        ShowRunningMode(*MainImageForm->Reflection);
        rzRun->setEnabled(false);
        rzgbMode->setEnabled(false);
        ShowModeImages(false);
        rzgbGetImage->setEnabled(false);
        ShowGetImageImages(false);
        rzrbMode->setEnabled(false);
        rzrbGetImage->setEnabled(false);
    } else {
        rzRun->setEnabled(true);
    }
    AppliedToFloating = 0;
}

void TReflectionForm::ShowRunningMode(const TReflection& run)
{
    // A run that took the image keeps the whole rectangle as its working half.
    const bool getImage = run.WorkingHalf() == run.SourceRect();
    QRadioButton* const draw[] = { rzrbHorT, rzrbVerL, rzrbVerR, rzrbHorB };
    QRadioButton* const get[] = { rzrbGetHT, rzrbGetVL, rzrbGetVR, rzrbGetHB };
    if (run.Side < 0 || run.Side > 3)
        return;
    (getImage ? rzrbGetImage : rzrbMode)->setChecked(true);
    (getImage ? get : draw)[run.Side]->setChecked(true);
}

void TReflectionForm::ModeClick()
{
    const bool draw = rzrbMode->isChecked();
    rzgbMode->setEnabled(draw);
    ShowModeImages(draw);
    rzgbGetImage->setEnabled(!draw);
    ShowGetImageImages(!draw);
}

void TReflectionForm::rzRunClick()
{
    TMainImageForm* canvas = MainImageForm;
    TUnionBitmap* image = canvas && canvas->iMainImage ? canvas->iMainImage->CurrentBitmap : nullptr;
    if (!image || canvas->Reflection) {
        requestClose();
        return;
    }
    struct Mode {
        const QRadioButton* radio;
        int axis, side, type;
    };
    bool getImage = rzrbGetImage->isChecked();
    const Mode draw[] = { { rzrbVerL, 2, 1, 0 }, { rzrbVerR, 2, 2, 0 }, { rzrbHorT, 1, 0, 0 },
        { rzrbHorB, 1, 3, 0 } };
    const Mode get[] = { { rzrbGetVL, 2, 1, 1 }, { rzrbGetVR, 2, 2, 2 }, { rzrbGetHT, 1, 0, 0 },
        { rzrbGetHB, 1, 3, 3 } };
    int axis = 0, side = 0, type = 0;
    for (const Mode& mode : getImage ? get : draw)
        if (mode.radio->isChecked()) {
            axis = mode.axis, side = mode.side, type = mode.type;
            break;
        }
    TileRect rect { 0, 0, image->Width, image->Height };
    if (const VQWorkArea* area = canvas->WorkArea.get(); area && area->Mask) {
        const QRect& b = area->Bounds;
        if (b.x() + b.width() > 0 && b.y() + b.height() > 0)
            rect = TileRect { b.x(), b.y(), b.x() + b.width(), b.y() + b.height() };
    }
    // The mirror needs the room of the rectangle beside it; else the same
    // side is drawn on in halves.
    if (getImage && ((axis == 2 && rect.width() > image->Width / 2) || (axis == 1 && rect.height() > image->Height / 2))) {
        getImage = false;
        type = 0;
    }
    if (canvas->InitReflection(axis, getImage, rect, type, side) && canvas->Reflection)
        canvas->Reflection->StartStep = reflCurrentStep(canvas->Undo.get());
    VQLayerImage& view = *canvas->iMainImage;
    view.SetPositionY(0);
    view.SetPositionX(0);
    view.Invalidate();
    requestClose();
}

void TReflectionForm::endRun(bool restore)
{
    TMainImageForm* canvas = MainImageForm;
    if (!canvas || !canvas->Reflection || !canvas->iMainImage)
        return;
    const QPoint scroll = canvas->Reflection->SavedScroll;
    if (restore) {
        if (canvas->Undo)
            reflDropRunSteps(*canvas->Undo, canvas->Reflection->StartStep);
        canvas->RestoreReflectionArea();
    } else {
        const TMainImageForm::TReflectionApply result = canvas->ApplyReflection(true);
        // A mirror that could not be made leaves the run on: it can still be
        // applied or cancelled.
        if (result == TMainImageForm::TReflectionApply::Failed)
            return;
        if (result == TMainImageForm::TReflectionApply::Floating)
            AppliedToFloating = 1;
    }
    canvas->ExitReflection();
    const TileRect& r = canvas->ReflectionRect;
    if (canvas->WorkArea)
        canvas->WorkArea->SetRect(QRect(r.left, r.top, r.width(), r.height()));
    canvas->UpdatePenManager();
    canvas->iMainImage->SetPositionX(scroll.x());
    canvas->iMainImage->SetPositionY(scroll.y());
    RefreshImageViews();
}

void TReflectionForm::rzApplyClick()
{
    endRun(false);
    requestClose();
}

void TReflectionForm::rzCancelClick()
{
    endRun(true);
    requestClose();
}

void TReflectionForm::requestClose()
{
    if (OnCloseRequest)
        OnCloseRequest();
}

// The close box ends the tool through the palette once this handler is done;
// mirror drawing stays on.
void TReflectionForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
    requestClose();
}
