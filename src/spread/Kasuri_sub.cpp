/*
 * Builds a tool window that repeats the crayon and profile controls of a TKasuriForm and holds no
 * pen state of its own. Each control's signal writes its value into the matching control of the
 * kasuri window or calls that window's handler. Where the profile may have changed, UpdatePenImage
 * then copies the kasuri window's PenImage into the label here. Mouse events on that label go
 * through eventFilter to the kasuri window's profile handlers, followed by the same copy. The
 * kasuri pointer is used without a null test, so that window must be there whenever a control here
 * is used.
 */
#include "spread/Kasuri_sub.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "spread/Kasuri_F.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

namespace {
enum KasuriSubText { SubCaption = 0, SubPreview = 1, SubCrayon = 2, SubDensity = 3, SubPenApply = 4, SubApply = 5, SubCancel = 6 };
// One pixel wider than the kasuri window's own preview width of 180.
constexpr int SubPreviewWidth = 181, SubPreviewHeight = 41;
}

TKasuriSubForm::TKasuriSubForm(TKasuriForm* kasuri, QWidget* parent) : QWidget(parent), kasuri_(kasuri)
{
    setObjectName(QStringLiteral("KasuriSubForm"));
    setWindowFlags(Qt::Tool);
    Strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("Kasuri_sub"));
    auto text = [this](int i) { return Strings.GetString(i); };
    setWindowTitle(text(SubCaption));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    gbCrayon = new QGroupBox(text(SubPreview), this);
    gbCrayon->setObjectName(QStringLiteral("gbCrayon"));
    auto* box = new QGridLayout(gbCrayon);
    box->setContentsMargins(2, 2, 2, 2);
    penImage = new QLabel(gbCrayon);
    penImage->setObjectName(QStringLiteral("penImage"));
    penImage->setFixedSize(SubPreviewWidth, SubPreviewHeight);
    // With tracking off, move events reach eventFilter just while a mouse button is held, so a
    // plain hover doesn't call the kasuri window.
    penImage->setMouseTracking(false);
    rzbtApplyPen = new QPushButton(text(SubPenApply), gbCrayon);
    rzbtApplyPen->setObjectName(QStringLiteral("rzbtApplyPen"));
    tbrCrayon = new QSlider(Qt::Horizontal, gbCrayon);
    tbrCrayon->setObjectName(QStringLiteral("tbrCrayon"));
    tbrCrayon->setRange(0, 100);
    tbrCrayon->setValue(2);
    box->addWidget(penImage, 0, 0, 1, 2);
    box->addWidget(tbrCrayon, 1, 0);
    box->addWidget(rzbtApplyPen, 1, 1);
    grid->addWidget(gbCrayon, 0, 0, 1, 3);
    rzcbCrayon = new QCheckBox(text(SubCrayon), this);
    rzcbCrayon->setObjectName(QStringLiteral("rzcbCrayon"));
    lbDensity = new QLabel(text(SubDensity), this);
    lbDensity->setObjectName(QStringLiteral("lbDensity"));
    rzseDensity = new QSpinBox(this);
    rzseDensity->setObjectName(QStringLiteral("rzseDensity"));
    rzseDensity->setRange(1, 5);
    rzseDensity->setValue(1);
    rzbtOK = new QPushButton(text(SubApply), this);
    rzbtOK->setObjectName(QStringLiteral("rzbtOK"));
    rzbtCancel = new QPushButton(text(SubCancel), this);
    rzbtCancel->setObjectName(QStringLiteral("rzbtCancel"));
    grid->addWidget(rzcbCrayon, 1, 0);
    grid->addWidget(lbDensity, 1, 1);
    grid->addWidget(rzseDensity, 1, 2);
    grid->addWidget(rzbtOK, 2, 0);
    grid->addWidget(rzbtCancel, 2, 1);
    ApplyProgramFont(this);
    resize(244, 111);
    // These three start disabled because the crayon box starts unchecked.
    lbDensity->setEnabled(false);
    rzseDensity->setEnabled(false);
    tbrCrayon->setEnabled(false);

    // The clicked signal comes from the user and not from setChecked. For the same reason setting
    // the kasuri window's box doesn't run its click handler, so that is called by hand.
    connect(rzcbCrayon, &QCheckBox::clicked, this, [this](bool on) {
        kasuri_->rzcbCrayon->setChecked(on);
        kasuri_->rzcbCrayonClick();
        UpdatePenImage();
    });
    // Connected after the start value 1 was set, so building the window doesn't call into the
    // kasuri window.
    connect(rzseDensity, &QSpinBox::valueChanged, this, [this](int value) {
        kasuri_->rzseDensity->setValue(value);
        UpdatePenImage();
    });
    connect(rzbtApplyPen, &QPushButton::clicked, this, [this] {
        kasuri_->rzbtApplyPenClick();
        UpdatePenImage();
    });
    connect(rzbtOK, &QPushButton::clicked, this, [this] { kasuri_->ApplyShape(); });
    connect(rzbtCancel, &QPushButton::clicked, this, [this] { kasuri_->rzbtCancelClick(); });
    // Passes the value on once, when the handle is let go, rather than at each step of the drag.
    connect(tbrCrayon, &QSlider::sliderReleased, this, [this] {
        kasuri_->tbrCrayon->setValue(tbrCrayon->value());
        UpdatePenImage();
    });
    penImage->installEventFilter(this);
}

void TKasuriSubForm::UpdatePenImage()
{
    if (kasuri_->PenImage.isNull())
        return;
    QImage copy(SubPreviewWidth, SubPreviewHeight, QImage::Format_RGB32);
    copy.fill(Qt::white);
    // Rows are copied one by one since the two images may differ in line length. The count assumes
    // 4 bytes per pixel in both. A source 180 wide gives 720 bytes a row and leaves column 180
    // white.
    for (int y = 0; y < std::min(copy.height(), kasuri_->PenImage.height()); ++y)
        std::copy_n(kasuri_->PenImage.constScanLine(y), std::min(copy.width(), kasuri_->PenImage.width()) * 4, copy.scanLine(y));
    penImage->setPixmap(QPixmap::fromImage(copy));
}

bool TKasuriSubForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == penImage
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
            || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int x = int(mouse->position().x()), y = int(mouse->position().y());
        if (event->type() == QEvent::MouseButtonPress)
            kasuri_->penImageMouseDown(x, y);
        else if (event->type() == QEvent::MouseMove)
            kasuri_->penImageMouseMove(x, y, SubPreviewWidth, SubPreviewHeight);
        else
            kasuri_->penImageMouseUp(x, y);
        UpdatePenImage();
        // Returning true keeps the event from the label itself; other events go on to the base
        // class.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
