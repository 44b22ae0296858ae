// The combo tool's print button: the combo sheet in combo mode, the selected
// colour ways in colour-way mode.
#include "combo/ComboMenu.h"

#include "colour_controls/CommonPrint_F.h"
#include "colour_controls/PrintBitmap.h"
#include "combo/ColorWayPrint.h"
#include "combo/ComboForms.h"
#include "combo/ComboPrintForm.h"
#include "combo/ComboPrintPage.h"
#include "combo/NewColorWayForm.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/StringTable.h"
#include "viewer/MainImage.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr TMessageCode ErrPrint = 0x40000010u;
// Item of the "Combo" texts: no way is selected for printing.
constexpr int ComboNoWaySelected = 8;
// Item of the "ComboPrint" texts: the ways print one a page.
constexpr int ComboPrintOnePerPage = 13;

// Callers pass their own __LINE__, because one taken here would log the same place for every
// failure.
void printFailed(const QString& function, int line)
{
    WriteErrorLog(ErrPrint, QStringLiteral("Dezudez/ComboMenu"), function, line);
    ShowMessageCode(ErrPrint, mbOK);
}

void informationBox(const QString& section, int item)
{
    TStringTable texts;
    texts.LoadStrings(BinFolder, LanguageName, section);
    TMessageRequest request;
    request.PlainBox = true;
    request.Caption = QStringLiteral("Information");
    request.Text = texts.GetString(item);
    RunMessageDialog(request);
}

// Falls back to 160 when there is no main image or its DPI is not positive. That is the density of
// the print layout grid, so one layout unit then becomes one pixel.
int designDpi()
{
    return MainImageForm && MainImageForm->CanvasSize.DPI > 0 ? MainImageForm->CanvasSize.DPI : 160;
}

} // namespace

void TComboMenu::sbPrintClick()
{
    endBand();
    // Exit's handler runs before the mode is chosen, so the tests below see the forms as it leaves
    // them. When both forms exist the combo sheet is printed, and with neither nothing is.
    if (rzbitbtnExit->isEnabled())
        rzbitbtnExitClick();
    if (ColorWay && !ComboForm)
        newColorWayPrint();
    else if (ComboForm)
        comboPrint();
}

void TComboMenu::comboPrint()
{
    TCommonPrintForm form(nullptr, QStringLiteral("Combo"));
    if (ExecModal)
        form.ExecModal = ExecModal;
    // The palette is tested along with the dialog's answer because it is dereferenced for the page
    // below.
    if ((ExecModal ? ExecModal(form) : form.exec()) != QDialog::Accepted || !MainImageForm || !MainImageForm->Palette)
        return;
    const int dpi = designDpi();
    QStringList numbers;
    // The first edit's visibility decides for all of them. A hidden first edit leaves the list
    // empty, and the page is then drawn without numbers.
    if (ComboForm->PageEdits[0] && ComboForm->PageEdits[0]->isVisible())
        for (QLineEdit* edit : ComboForm->PageEdits)
            numbers << edit->text();
    QImage page;
    if (!MakeComboPrintPage(page, PrintPageSize(PrinterMetrics(Printer()), dpi), dpi, ComboForm->Sheet,
            ComboForm->SlotImages, *MainImageForm->Palette, numbers)) {
        printFailed(QStringLiteral("TComboMenu::sbPrintClick"), __LINE__);
        return;
    }
    if (!PrintImage(Printer(), page, QStringLiteral("Combo -  ") + MainImageForm->FileName, form.Copies(),
            form.Method(), dpi)) {
        printFailed(QStringLiteral("TComboMenu::sbPrintClick"), __LINE__);
        return;
    }
    // Reached only after a successful print, since cancelling and both failures return earlier.
    sbChangeClick();
}

void TComboMenu::newColorWayPrint()
{
    std::vector<int> ways;
    // Stops at the shorter of the two lists, so a selection flag without a way in the book is
    // ignored. The indices stay 0-based.
    for (size_t t = 0; t < ColorWay->SelectedTiles.size() && t < ColorWay->Book.Ways.size(); ++t)
        if (ColorWay->SelectedTiles[t])
            ways.push_back(int(t));
    TComboPrintForm form(this);
    if (ExecModal)
        form.ExecModal = ExecModal;
    form.UpdatePrinterLabel();
    if (ExecModal)
        ExecModal(form);
    else
        form.exec();
    // The form's own flag decides, not the result of running it, so closing the dialog by anything
    // but its OK handler prints nothing.
    if (!form.Accepted)
        return;
    if (ways.empty()) {
        informationBox(QStringLiteral("Combo"), ComboNoWaySelected);
        return;
    }
    // Printing is true just while Print runs and is cleared before the message boxes below open.
    Printing = true;
    TColorWayPrinter printer(ColorWay->Book, ColorWay->WorkImage, designDpi(), Printer());
    printer.Title = QStringLiteral("Multi Color Way - ") + ColorWay->FileName;
    printer.Copies = form.Copies();
    const bool printed = printer.Print(form.PrintForm(), form.WithChips(), ways);
    Printing = false;
    // Read after Print and independent of its result, so this notice can come before the failure
    // message.
    if (printer.OnePerPage)
        informationBox(QStringLiteral("ComboPrint"), ComboPrintOnePerPage);
    if (!printed)
        printFailed(QStringLiteral("TComboMenu::OverSizePrint"), __LINE__);
}
