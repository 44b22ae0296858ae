/*
 * Builds a small frameless notice, centred on the primary screen, with two overlapping style icons
 * beside a bold, word-wrapped message. The constructor lays it out and FormCreate then gives the
 * label its font, colour and text; showing and closing it is left to the caller.
 */
#include "foundation/AutoSaveForm.h"

#include "foundation/ProgramFont.h"
#include "foundation/StringTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>

TAutoSaveForm* AutoSaveForm = nullptr;

TAutoSaveForm::TAutoSaveForm(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("AutoSaveForm"));
    setFixedSize(356, 75);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 8, 32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    // Overlaps the lower right of Image1 by 8 x 16 pixels and lies on top because it is created
    // later.
    Image2->setGeometry(40, 24, 32, 32);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(32, 32));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(91, 8, 257, 59);
    Label1->setWordWrap(true);
    // Needs the fixed size set above: on a 1920 x 1080 screen at the origin, (959, 539) - (177,
    // 37) puts the corner at (782, 502). Without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormCreate();
}

void TAutoSaveForm::FormCreate()
{
    QFont font = Label1->font();
    ApplyProgramFont(font);
    font.setBold(true);
    Label1->setFont(font);
    QPalette pal = Label1->palette();
    pal.setColor(QPalette::WindowText, QColor(128, 0, 0));
    Label1->setPalette(pal);
    Label1->setText(MessageStrings.GetString(58));
}
