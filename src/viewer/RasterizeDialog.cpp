/*
 * Asks a yes-or-no question on a fixed-size modal form and hands the answer back as a number.
 * ExecuteRasterizeDialog builds the dialog, lets SetUp shape it for the case at hand, runs it and
 * then reads Result, which the button handlers and Escape write before they close the dialog.
 * Construction has to come before SetUp, since SetUp moves and hides the controls placed there and
 * takes a text from the strings loaded there.
 */
#include "viewer/RasterizeDialog.h"

#include "foundation/Configuration.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

template <class T> T* rasterizeNamed(T* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

void setGrey(QLabel* label, bool grey)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, grey ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black));
    label->setPalette(palette);
}

} // namespace

TRasterizeDialog::TRasterizeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RasterizeDialog"));
    setModal(true);
    StringTable.LoadStrings(BinFolder, LanguageName, QStringLiteral("Rasterize"));
    setWindowTitle(QStringLiteral("Warning"));
    setFixedSize(ClientWidth, ClientHeight);
    lbMessage1 = rasterizeNamed(new QLabel(this), "lbMessage1", 56, 16, 225, 25);
    lbMessage2 = rasterizeNamed(new QLabel(this), "lbMessage2", 164, 56, 117, 17);
    imgIcon = rasterizeNamed(new QLabel(this), "imgIcon", 8, 13, 36, 36);
    imgIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    cbCheck = rasterizeNamed(new QCheckBox(this), "cbCheck", 48, 56, 105, 17);
    btYes = rasterizeNamed(new QPushButton(this), "btYes", 48, 88, 75, 25);
    btNo = rasterizeNamed(new QPushButton(this), "btNo", 164, 88, 75, 25);
    btYes->setDefault(true);
    // An item that comes back empty from the string table gets its built-in English text, so no
    // control is left blank.
    auto text = [this](int item, const char* fallback) {
        const QString value = StringTable.GetString(item);
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    lbMessage1->setText(text(0, "Vector Object(s) changes to bitmap."));
    cbCheck->setText(text(1, "Anti-Alias"));
    lbMessage2->setText(text(2, "Layer Flatten"));
    btYes->setText(text(3, "&Yes"));
    btNo->setText(text(4, "&No"));
    // Matches the box, which starts unchecked. The click handler keeps the two in step, but
    // setChecked emits no clicked signal, so code that sets the box itself must also set the
    // label.
    setGrey(lbMessage2, true);
    connect(cbCheck, &QCheckBox::clicked, this, &TRasterizeDialog::cbCheckClick);
    connect(btYes, &QPushButton::clicked, this, &TRasterizeDialog::btYesClick);
    connect(btNo, &QPushButton::clicked, this, &TRasterizeDialog::btNoClick);
}

// Call it once per dialog: the shifts are relative to where the buttons stand, so a second call
// without the offer would move them up again.
void TRasterizeDialog::SetUp(bool offerAntiAlias, bool informationOnly)
{
    // Closing the window by its frame runs neither button handler, so the answer must already be
    // No.
    Result = rdNo;
    if (!offerAntiAlias) {
        cbCheck->hide();
        lbMessage2->hide();
        // Closes up the hidden row: the buttons go from y 88 to 58 and the height from 123 to 93.
        btYes->move(btYes->x(), btYes->y() - NoOfferShift);
        btNo->move(btNo->x(), btNo->y() - NoOfferShift);
        setFixedSize(width(), height() - NoOfferShift);
    }
    informationOnly_ = informationOnly;
    if (informationOnly) {
        const QString ok = StringTable.GetString(5);
        btYes->setText(ok.isEmpty() ? QStringLiteral("OK") : ok);
        // Centres the one remaining button: 286 / 2 - 75 / 2 is 143 - 37, so x becomes 106.
        btYes->move(width() / 2 - btYes->width() / 2, btYes->y());
        btNo->hide();
        lbMessage2->hide();
        setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowSystemMenuHint);
    }
}

void TRasterizeDialog::cbCheckClick() { setGrey(lbMessage2, !cbCheck->isChecked()); }

void TRasterizeDialog::btYesClick()
{
    Result = cbCheck->isChecked() ? rdYesAntiAlias : rdYes;
    accept();
}

void TRasterizeDialog::btNoClick()
{
    Result = rdNo;
    reject();
}

void TRasterizeDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape presses the cancel button: no. The notice has none; its one
    // button is the only way out.
    if (event->key() == Qt::Key_Escape) {
        if (informationOnly_)
            return;
        Result = rdNo;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

int ExecuteRasterizeDialog(bool offerAntiAlias, bool informationOnly, const std::function<int(QDialog&)>& exec)
{
    TRasterizeDialog dialog(QApplication::activeWindow());
    dialog.SetUp(offerAntiAlias, informationOnly);
    // What exec returns is ignored. The answer is read from Result, so a caller's own exec has to
    // let the handlers run or set Result itself.
    if (exec)
        exec(dialog);
    else
        dialog.exec();
    return dialog.Result;
}
