/*
 * Turns a bitmap and its canvas job into the source and job that PrintPages takes. Both public
 * calls end in printCanvas and differ in the page number they pass: 0 from PrintCanvas, 1 or more
 * from PrintCanvasSelectedPage.
 */
#include "print/CommonPrint.h"

#include "imaging/UnionBitmap.h"

namespace {

TPrintResult printCanvas(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job, int32_t page)
{
    TPrintSource source;
    source.Width = image.Width;
    source.Height = image.Height;
    source.Indexed = image.BitsPerPixel == 8;
    if (source.Indexed) {
        RGBQUAD palette[256];
        image.GetPalette(0, 256, palette);
        for (const RGBQUAD& c : palette)
            source.ColorTable << qRgb(c.red, c.green, c.blue);
    }
    // Captures the bitmap by reference, so the image must stay alive and unchanged while
    // PrintPages reads from it.
    source.ReadRows = [&image](uint8_t* out, int32_t stride, int32_t left, int32_t top, int32_t right,
                          int32_t bottom) { return image.GetRect(out, stride, left, top, right, bottom); };
    TPagedPrintJob paged;
    paged.Title = job.Title;
    paged.Copies = job.Copies;
    paged.Resolution = job.Resolution;
    paged.Method = job.Method;
    paged.Placement = job.Placement;
    paged.DrawOver = job.DrawVectors;
    return PrintPages(printer, source, paged, page);
}

} // namespace

TPrintResult PrintCanvas(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job)
{
    return printCanvas(printer, image, job, 0);
}

TPrintResult PrintCanvasSelectedPage(QPrinter& printer, TUnionBitmap& image, const TCanvasPrintJob& job, int32_t page)
{
    // Numbers below 1 are refused here, as a 0 passed on would act like a PrintCanvas call.
    if (page < 1)
        return TPrintResult::Failed;
    return printCanvas(printer, image, job, page);
}
