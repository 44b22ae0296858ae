// Printing a page image: the program's printer (a printer through CUPS, or a
// PDF file when its output format says so) and the print job that lays a
// bitmap of stacked page bands out on it.
#pragma once

#include <QString>

class QPrinter;
class TSarvikBitmap;

// The program's printer, made on first use and kept for the run.
QPrinter& Printer();

// Prints page (24 bits per pixel) at pixelsPerInch as a job titled title with
// the given copies. The image is cut into pieces of the printer's printable
// area, taken from its bottom up, so that the band drawn at the bottom of the
// image comes out first. The placement values and the method flag of the
// original print call are accepted and not used. False when nothing was
// printed (no image, or the printer refused the job).
bool PrintBitmap(TSarvikBitmap& page, const QString& title, int copies, int left, int top, int width, int height,
    int method, double pixelsPerInch);

// Width and height in pixels of a page image of the printer's printable area
// at pixelsPerInch (each rounded down).
int PrinterPageWidth(QPrinter& printer, int pixelsPerInch);
int PrinterPageHeight(QPrinter& printer, int pixelsPerInch);
