// The worksheet's printing on the program's printer (PrinterHost.h): a
// system printer through CUPS, or the PDF file it is pointed at.
#pragma once

#include "print/VQDocSheet.h"

#include <QPainter>
#include <QPrinter>

class TDocPrinter : public IDocPrinter {
public:
    TDocPrinter();

    void SetOrientation(uint8_t orientation) override;
    bool BeginDoc(const QString& title, int copies, uint8_t orientation) override;
    void EndDoc() override;
    bool NewPage() override;
    int DpiX() override;
    int DpiY() override;
    int HorzRes() override;
    int VertRes() override;
    bool PrintTile(const QImage& tile, int x, int y, int width, int height) override;

private:
    QPrinter& printer_;
    QPainter painter_;
};
