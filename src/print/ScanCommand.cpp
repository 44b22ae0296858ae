/*
 * Runs the two scanner commands of the program: choosing a device and scanning into a window. The
 * choice is kept in status.ini, which links the two: setup writes it and scanning reads it, taking
 * the first scanner listed when none is saved. Scanning asks for mode, resolution and size, gets
 * the frame from ScanFrame and passes it to PlaceScan. Each failure ends in a message, while a
 * cancelled dialog ends the command silently.
 */
#include "print/ScanCommand.h"

#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/StringTable.h"
#include "platform/IniFile.h"
#include "platform/kit/KitBitmapOps.h"
#include "print/SaneScanner.h"
#include "viewer/MainImage.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Items of the "Scanner" texts.
enum TScannerText { stSetupCaption = 0, stScanCaption = 1, stMode = 2, stColor = 3, stGray = 4, stResolution = 5,
    // The values are the item numbers handed to GetString, so they must stay in step with the
    // order of the "Scanner" texts.
    stWidth = 6, stHeight = 7, stOK = 8, stCancel = 9 };

QString statusIniFile() { return UserDezudezFile(QStringLiteral("status.ini")); }

// No scanner to scan with: SANE did not start, or it lists none.
void showNoScanner()
{
    ShowMessageCode(ErrNoScanner, mbOK);
}

// A scan that failed: the device, what went wrong and what to do.
void showScanFailed(const QString& device, TScanStatus status, const QString& reported)
{
    TMessageRequest request;
    request.Kind = mtError;
    request.Buttons = mbOK;
    // Only a device error has words from SANE to show, with "-" standing in when there are none.
    // The other failures share one text that names just the device.
    if (status == TScanStatus::DeviceError)
        request.Text = GetMessageText(ErrScannerReported)
                           .arg(device, reported.isEmpty() ? QStringLiteral("-") : reported);
    else
        request.Text = GetMessageText(ErrScanUnreadable).arg(device);
    RunMessageDialog(request);
}

// Makes the OK and Cancel row for both dialogs, already connected to accept and reject. The dialog
// is its parent and deletes it.
QDialogButtonBox* okCancel(QDialog& dialog, const TStringTable& texts)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Ok)->setText(texts.GetString(stOK));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setText(texts.GetString(stCancel));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

// Shows the arrow cursor for as long as it lives, over an override set earlier, which comes back
// on every return from the command.
class CursorArrow {
public:
    CursorArrow() { QGuiApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~CursorArrow() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// Empty when no scanner has been saved yet.
QString ChosenScanner()
{
    const platform::TIniFile status(statusIniFile());
    return status.ReadString(QStringLiteral("Scanner"), QStringLiteral("Device"), QString());
}

void SetChosenScanner(const QString& device)
{
    platform::TIniFile status(statusIniFile());
    status.WriteString(QStringLiteral("Scanner"), QStringLiteral("Device"), device);
    status.UpdateFile();
}

// Lists the scanners anew each time and saves the picked one only on OK.
void ScannerSetupCommand(const TPrintCommandContext& context)
{
    std::vector<TScannerDevice> devices;
    if (!ListScanners(devices) || devices.empty()) {
        showNoScanner();
        return;
    }
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("Scanner"));
    QDialog dialog(context.Owner);
    dialog.setObjectName(QStringLiteral("ScannerSetupForm"));
    dialog.setWindowTitle(texts.GetString(stSetupCaption));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("DeviceList"));
    const QString chosen = ChosenScanner();
    for (const TScannerDevice& device : devices) {
        auto* item = new QListWidgetItem(device.Name + QStringLiteral("  (") + device.Description + u')', list);
        // The visible text also carries the description, so the bare name is stored beside it;
        // this is what gets saved and later opened.
        item->setData(Qt::UserRole, device.Name);
        if (device.Name == chosen)
            list->setCurrentItem(item);
    }
    // The saved scanner may be unplugged, and then no row matches; the first is selected so that
    // OK has something to save.
    if (!list->currentItem())
        list->setCurrentRow(0);
    layout->addWidget(list);
    layout->addWidget(okCancel(dialog, texts));
    if (context.ExecModal(dialog) != QDialog::Accepted || !list->currentItem())
        return;
    SetChosenScanner(list->currentItem()->data(Qt::UserRole).toString());
}

// Does nothing without a window, as the scan needs one to be placed in.
void ScanningCommand(TMainImageForm* window, const TPrintCommandContext& context)
{
    if (!window)
        return;
    CursorArrow arrow;
    // A saved device is used without listing the scanners first. If it is gone, that shows up only
    // as a device error from ScanFrame.
    QString device = ChosenScanner();
    if (device.isEmpty()) {
        std::vector<TScannerDevice> devices;
        if (!ListScanners(devices) || devices.empty()) {
            showNoScanner();
            return;
        }
        device = devices.front().Name;
    }
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, QStringLiteral("Scanner"));
    QDialog dialog(context.Owner);
    dialog.setObjectName(QStringLiteral("ScanForm"));
    dialog.setWindowTitle(texts.GetString(stScanCaption) + QStringLiteral(" - ") + device);
    auto* form = new QFormLayout(&dialog);
    auto* mode = new QComboBox(&dialog);
    mode->setObjectName(QStringLiteral("cbMode"));
    mode->addItems({ texts.GetString(stColor), texts.GetString(stGray) });
    auto* resolution = new QSpinBox(&dialog);
    resolution->setObjectName(QStringLiteral("edResolution"));
    resolution->setRange(25, 1200);
    // The spin box keeps the value within its range, so a design of 2400 DPI starts at 1200. A
    // design without a DPI starts at 100.
    resolution->setValue(window->CanvasSize.DPI > 0 ? window->CanvasSize.DPI : 100);
    auto* width = new QDoubleSpinBox(&dialog);
    width->setObjectName(QStringLiteral("edWidth"));
    auto* height = new QDoubleSpinBox(&dialog);
    height->setObjectName(QStringLiteral("edHeight"));
    for (QDoubleSpinBox* side : { width, height }) {
        // The least side is 1 mm, so the request made here always has an area and ScanFrame never
        // falls back to the device's own extent.
        side->setRange(1, 1000);
        side->setDecimals(1);
        side->setSuffix(QStringLiteral(" mm"));
    }
    width->setValue(80);
    height->setValue(100);
    form->addRow(texts.GetString(stMode), mode);
    form->addRow(texts.GetString(stResolution), resolution);
    form->addRow(texts.GetString(stWidth), width);
    form->addRow(texts.GetString(stHeight), height);
    form->addRow(okCancel(dialog, texts));
    if (context.ExecModal(dialog) != QDialog::Accepted)
        return;
    TScanRequest request;
    request.Device = device;
    // Colour was added to the box first, so index 0 means colour; the order of the two items
    // matters.
    request.Color = mode->currentIndex() == 0;
    request.Resolution = resolution->value();
    request.WidthMm = width->value();
    request.HeightMm = height->value();
    kit::KitBitmap scan;
    QString reported;
    // Runs within this call, so the command waits until the whole frame has been read.
    const TScanStatus status = ScanFrame(request, scan, &reported);
    if (status != TScanStatus::Ok) {
        showScanFailed(device, status, reported);
        return;
    }
    const TMessageCode code = PlaceScan(*window, scan);
    // Freed before the result is looked at, so that no return below can leave the scan's memory
    // behind.
    kit::FreeBitmap(scan);
    // Running out of memory is also written to the error log; other codes only show their message.
    if (code == ErrNoMemory) {
        WriteErrorLog(code, QStringLiteral("Viewer\\Main"), QStringLiteral("TMainForm::FScanningItemClick"), __LINE__);
        ShowMessageCode(code, mbOK);
        return;
    }
    if (code != NoError) {
        ShowMessageCode(code, mbOK);
        return;
    }
    // Reached only when the scan was placed, so a failed or cancelled scan triggers no refresh.
    RefreshImageAndPalette();
}
