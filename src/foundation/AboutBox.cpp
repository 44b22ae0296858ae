/*
 * Builds a fixed-size dialog around a framed panel with an icon and three lines of text, closed by
 * its one default button. The constructor creates and places the widgets, then calls FormCreate
 * for what depends on the running program: font, version text, icon and the button caption from
 * the common string table.
 */
#include "foundation/AboutBox.h"

#include "foundation/Configuration.h"
#include "foundation/ProgramFont.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

// Starts null and is not set by the constructor, so code reading it must allow for null.
TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About "));
    setFixedSize(320, 203);
    DefaultPanel = new QFrame(this);
    DefaultPanel->setObjectName(QStringLiteral("DefaultPanel"));
    DefaultPanel->setFrameShape(QFrame::StyledPanel);
    DefaultPanel->setGeometry(3, 8, 314, 113);
    ProgramIcon = new QLabel(DefaultPanel);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 32, 32);
    lbSystem = new QLabel(DefaultPanel);
    lbSystem->setObjectName(QStringLiteral("lbSystem"));
    lbSystem->setGeometry(52, 10, 256, 20);
    lbType = new QLabel(DefaultPanel);
    lbType->setObjectName(QStringLiteral("lbType"));
    lbType->setGeometry(52, 36, 256, 20);
    lbNotice = new QLabel(DefaultPanel);
    lbNotice->setObjectName(QStringLiteral("lbNotice"));
    lbNotice->setGeometry(52, 70, 256, 20);
    lbNotice->setText(QStringLiteral("Haldmere Dezudez System"));
    OKButton = new QPushButton(this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Centred by hand: (320 - 92) / 2 = 114, so a change to the dialog or button width needs a new
    // x.
    OKButton->setGeometry(114, 131, 92, 28);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // Must stay last, because FormCreate writes to the labels and the button without checking
    // them.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    ApplyProgramFont(this);
    lbSystem->setText(QStringLiteral("Lumora Design CAD System ") + ProgramVersion);
    lbType->setText(QStringLiteral("Dezudez Design"));
    QIcon icon = QApplication::windowIcon();
    // An application without a window icon would leave the label blank, so the style's desktop
    // icon stands in.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_DesktopIcon);
    ProgramIcon->setPixmap(icon.pixmap(32, 32));
    OKButton->setText(CommonStrings.GetString(7));
}
