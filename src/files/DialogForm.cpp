/*
 * Builds a small modal dialog in code and turns its JPEG choices into the kit's format and
 * quality. The JPEG panel starts hidden, so a caller that wants it calls ShowJpegPanel before
 * ShowModal, then reads the two controls and passes their values to JpegChoiceFor. The kind box
 * drives the level controls through cbComKindChange.
 */
#include "files/DialogForm.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"
#include "platform/kit/KitFile.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

constexpr int KindLow = 0;
constexpr int LosslessQuality = 2;
constexpr int CommonOk = 7;
constexpr int CommonCancel = 8;

} // namespace

// The level counts for kinds 1 and 2 only. Any other kind, -1 from an empty selection included,
// gives the lossless setting: (2, 40) gives Jpeg411 at 40, while (0, 40) gives Jpeg at 2.
TJpegChoice JpegChoiceFor(int kind, int level)
{
    switch (kind) {
    case 1:
        return { kit::Jpeg422, level };
    case 2:
        return { kit::Jpeg411, level };
    default:
        return { kit::Jpeg, LosslessQuality };
    }
}

TDialogForm::TDialogForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DialogForm"));
    QFont font = this->font();
    ApplyProgramFont(font);
    setFont(font);

    JpegPanel = new QWidget(this);
    JpegPanel->setObjectName(QStringLiteral("JpegPanel"));
    lbComKind = new QLabel(QStringLiteral("Compress Kind"), JpegPanel);
    lbComKind->setObjectName(QStringLiteral("lbComKind"));
    cbComKind = new QComboBox(JpegPanel);
    cbComKind->setObjectName(QStringLiteral("cbComKind"));
    cbComKind->addItems({ QStringLiteral("Low (Lossless)"), QStringLiteral("Medium"), QStringLiteral("High") });
    lbQFactor = new QLabel(QStringLiteral("Compress Level"), JpegPanel);
    lbQFactor->setObjectName(QStringLiteral("lbQFactor"));
    spQFactor = new QSpinBox(JpegPanel);
    spQFactor->setObjectName(QStringLiteral("spQFactor"));
    // The range starts one above LosslessQuality, so a level picked here cannot equal the lossless
    // setting.
    spQFactor->setRange(3, 255);
    spQFactor->setValue(3);
    auto* grid = new QVBoxLayout(JpegPanel);
    for (QWidget* w : { static_cast<QWidget*>(lbComKind), static_cast<QWidget*>(cbComKind),
             static_cast<QWidget*>(lbQFactor), static_cast<QWidget*>(spQFactor) })
        grid->addWidget(w);
    JpegPanel->hide();

    btnOK = new QPushButton(CommonStrings.GetString(CommonOk), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(CommonStrings.GetString(CommonCancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(JpegPanel);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbComKind, &QComboBox::currentIndexChanged, this, &TDialogForm::cbComKindChange);
    cbComKind->setCurrentIndex(KindLow);
    // Adding items to the empty box already made index 0 current, so setting it again emits no
    // signal. Without this direct call the level controls would start enabled beside "Low
    // (Lossless)".
    cbComKindChange(KindLow);
}

void TDialogForm::ShowJpegPanel()
{
    JpegPanel->show();
    JpegPanel->raise();
}

int TDialogForm::ShowModal()
{
    // Closing the dialog by Escape or the window frame counts as a rejection too and gives 2.
    return exec() == QDialog::Accepted ? 1 : 2;
}

void TDialogForm::cbComKindChange(int index)
{
    const bool levels = index != KindLow;
    spQFactor->setEnabled(levels);
    lbQFactor->setEnabled(levels);
}
