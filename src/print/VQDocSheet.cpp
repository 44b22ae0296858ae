/*
 * Owns the elements of a sheet and takes them through painting, printing, loading and saving.
 * RenderPage paints their fixed parts into PageImage; Print needs that image, paints the contents
 * onto a copy and cuts the copy into printer pages. LoadFromFile reads the whole file into memory
 * for ReadBody, and SaveToFile writes the same layout. The order of Elements is both the painting
 * order and the order in the file.
 */
#include "print/VQDocSheet.h"

#include "files/AtomicFile.h"
#include "platform/AnsiCodec.h"
#include "print/DocFile.h"
#include "print/VQDocArrow.h"
#include "print/VQDocSheafImage.h"
#include "print/VQDocSheafLabel.h"
#include "print/VQDocSheafLine.h"

#include <QFile>
#include <QPainter>
#include <algorithm>

VQDocSheet::VQDocSheet() { Rect = { 0, 0, 1216, 1728 }; }

VQDocSheet::~VQDocSheet()
{
    FreePage();
    while (!Elements.empty())
        Elements.erase(Elements.begin());
}

void VQDocSheet::Append(std::unique_ptr<VQDocElement> element) { Elements.push_back(std::move(element)); }

void VQDocSheet::Clear()
{
    while (!Elements.empty())
        Elements.erase(Elements.begin());
    ResetCounters();
}

void VQDocSheet::RemoveElement(VQDocElement* element)
{
    // Erasing destroys the element, so the caller's pointer is dead afterwards. A pointer that is
    // not in the list changes nothing.
    const auto at = std::find_if(Elements.begin(), Elements.end(), [element](const auto& e) { return e.get() == element; });
    if (at != Elements.end())
        Elements.erase(at);
}

// Of the elements that contain the point, the one with the nearest centre wins. For the point
// 50,50, a centre at 60,50 gives 100 and one at 50,55 gives 25, so the second is chosen; on a tie
// the earlier element stays. The result is null when nothing is hit, and the sheet keeps
// ownership.
VQDocElement* VQDocSheet::ElementAt(int32_t x, int32_t y)
{
    VQDocElement* choice = nullptr;
    double best = 0;
    for (const auto& element : Elements) {
        if (!element->PtIn(x, y))
            continue;
        const TDocRect& r = element->Rect;
        const double dx = double((r.Left + r.Right) / 2) - x;
        const double dy = double((r.Top + r.Bottom) / 2) - y;
        const double d = dx * dx + dy * dy;
        if (!choice || d < best) {
            choice = element.get();
            best = d;
        }
    }
    return choice;
}

bool VQDocSheet::RenderPage()
{
    // The old image goes first, so after a failure there is no outdated page left and Print
    // refuses to start.
    FreePage();
    if (Rect.Right < 1 || Rect.Bottom < 1)
        return false;
    QImage page(Rect.Right, Rect.Bottom, QImage::Format_RGB32);
    if (page.isNull())
        return false;
    page.fill(Qt::white);
    QPainter dc(&page);
    if (!dc.isActive())
        return false;
    for (const auto& element : Elements)
        element->PaintPage(dc);
    // The painter must let go of the image before it is moved away.
    dc.end();
    PageImage = std::move(page);
    return true;
}

namespace {

// One printer page of a printed sheet: the part of the sheet it shows and
// where that part starts on the page, in sheet units.
struct SheetTile {
    QRect part;
    QPoint at;
};

// Centred, the sheet lies in the middle of the pages it needs (the free
// space split evenly before and after it); otherwise it starts at each
// page's corner.
SheetTile sheetTile(int c, int r, QSize sheet, QSize page, bool centred)
{
    // Rounds up: a sheet 1216 wide needs two pages of 1000, while one exactly 1000 wide needs a
    // single page.
    const int cols = (sheet.width() - 1) / page.width() + 1;
    const int rows = (sheet.height() - 1) / page.height() + 1;
    // For that sheet of 1216 on two pages of 1000, 784 units are free and the sheet is shifted by
    // 392.
    const QPoint shift = centred ? QPoint((cols * page.width() - sheet.width()) / 2,
                                       (rows * page.height() - sheet.height()) / 2)
                                 : QPoint();
    const QRect onPages(QPoint(c * page.width(), r * page.height()), page);
    // Continuing the example, the first page shows sheet columns 0 to 607 starting at 392, and the
    // second shows 608 to 1215 starting at 0.
    const QRect shown = onPages.intersected(QRect(shift, sheet));
    return { shown.translated(-shift), shown.topLeft() - onPages.topLeft() };
}

} // namespace

bool VQDocSheet::Print(IDocPrinter& printer, int copies, bool centred, int language, int firstPage, int lastPage)
{
    if (PageImage.isNull() || Resolution < 1)
        return false;
    // The pages are counted before the job begins: a range that takes no
    // page prints nothing, not a blank page over the chosen file.
    printer.SetOrientation(Orientation);
    // Read after the orientation has been set, since the printable size may depend on it.
    const int dpiX = printer.DpiX();
    const int dpiY = printer.DpiY();
    // Converts the printable width into sheet units: 4800 dots at 600 dpi with a Resolution of 150
    // give 1200. The product is taken in 64 bits against overflow, and a dpi of 0 ends in the
    // failure below.
    const int pageW = dpiX > 0 ? int(int64_t(printer.HorzRes()) * Resolution / dpiX) : 0;
    const int pageH = dpiY > 0 ? int(int64_t(printer.VertRes()) * Resolution / dpiY) : 0;
    if (pageW < 1 || pageH < 1)
        return false;
    const int cols = (PageImage.width() - 1) / pageW + 1;
    const int rows = (PageImage.height() - 1) / pageH + 1;
    PrintedPageCount = cols * rows;
    // With 4 pages, a range of 3 to 9 becomes 3 to 4, while 5 to 9 leaves first above last and
    // ends before the job is opened.
    const int first = std::max(1, firstPage);
    const int last = std::min(lastPage, PrintedPageCount);
    if (first > last)
        return false;
    // The contents are painted on a copy, so PageImage keeps just the fixed parts and can serve
    // for the next print.
    QImage work = PageImage.copy();
    if (work.isNull() || !printer.BeginDoc(platform::decodeAnsi(Name), copies, Orientation))
        return false;
    {
        // The block ends the painter before tiles are cut from the image.
        QPainter dc(&work);
        const ViewStatus origin0;
        for (const auto& element : Elements)
            element->PaintContent(element.get(), dc, language, false, true, origin0);
    }
    const QSize page(pageW, pageH);
    const auto toPrinterX = [&](int units) { return int(int64_t(units) * dpiX / Resolution); };
    const auto toPrinterY = [&](int units) { return int(int64_t(units) * dpiY / Resolution); };
    bool ok = true;
    for (int number = first; number <= last && ok; ++number) {
        // BeginDoc already provides the first page, so a new one is asked for only between pages.
        if (number > first && !printer.NewPage()) {
            ok = false;
            break;
        }
        // Pages are counted row by row: with two columns, page 3 is column 0 of row 1.
        const SheetTile t = sheetTile((number - 1) % cols, (number - 1) / cols, work.size(), page, centred);
        const QImage tile = work.copy(t.part);
        // Not centred, a tile starts one printer pixel in.
        const int x = centred ? toPrinterX(t.at.x()) : 1;
        const int y = centred ? toPrinterY(t.at.y()) : 1;
        ok = !tile.isNull() && printer.PrintTile(tile, x, y, toPrinterX(t.part.width()), toPrinterY(t.part.height()));
    }
    // Also reached when a page fails, because a job that was begun has to be closed.
    printer.EndDoc();
    return ok;
}

bool VQDocSheet::LoadFromFile(const QString& path)
{
    // The elements are dropped before the file is opened, so even a missing file leaves the sheet
    // empty.
    Clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        LastError = ErrOpenFile;
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (!ReadBody(bytes)) {
        LastError = ErrReadFile;
        return false;
    }
    LastError = NoError;
    // Number fields draw a new serial when they are created and then take over the stored one, so
    // the serials are recounted once the whole sheet is in.
    RecountSerials(*this);
    return true;
}

bool VQDocSheet::ReadBody(const QByteArray& bytes)
{
    // A failed read leaves no elements and the sheet's own fields as they were.
    const QByteArray oldName = Name;
    const TDocRect oldRect = Rect;
    const int32_t oldResolution = Resolution;
    const uint8_t oldOrientation = Orientation, oldFlag = SheetFlag;
    const int32_t oldFieldCount = FieldCount;
    // Every failure after this point must leave through this function, which drops the elements
    // read so far and puts the saved fields back.
    const auto fail = [&] {
        Clear();
        Name = oldName, Rect = oldRect, Resolution = oldResolution;
        Orientation = oldOrientation, SheetFlag = oldFlag, FieldCount = oldFieldCount;
        return false;
    };
    Clear();
    TFstReader in(bytes.constData(), bytes.size());
    const uint32_t version = in.u32();
    in.string(Name);
    Resolution = in.i32();
    Rect = in.rect();
    Orientation = in.u8();
    SheetFlag = in.u8();
    const uint32_t count = in.u32();
    // Stands behind the element count, and only from version 5 on; older files keep the present
    // FieldCount.
    if (version >= 5)
        FieldCount = in.i32();
    // The side and area limits are checked here because RenderPage later allocates an image of
    // this size. An element takes at least 18 bytes, one each for kind and border style and 16 for
    // the rectangle, so 1800 remaining bytes allow at most 100 elements.
    if (!in.ok() || Resolution < 1 || Rect.Right < 1 || Rect.Right > FstMaxSheetSide || Rect.Bottom < 1
        || Rect.Bottom > FstMaxSheetSide || int64_t(Rect.Right) * Rect.Bottom > FstMaxSheetPixels
        || int64_t(count) > in.remaining() / 18)
        return fail();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t kind = in.u8();
        const TDocRect rect = in.rect();
        const uint8_t style = in.u8();
        // The colour is in the file only when there is a border, matching the condition in
        // SaveToFile.
        const uint32_t color = style != 0 ? in.u32() : 0;
        // After a short read no element is created, and an element that cannot be created for its
        // kind fails the whole sheet.
        std::unique_ptr<VQDocElement> element = in.ok() ? CreateDocElement(kind, this, rect) : nullptr;
        if (!element)
            return fail();
        element->BorderStyle = style;
        if (style != 0)
            element->BorderColor = color;
        if (!element->LoadFromFile(in, version) || !in.ok())
            return fail();
        Append(std::move(element));
    }
    return true;
}

bool VQDocSheet::SaveToFile(const QString& path)
{
    TAtomicFile file(path);
    if (!file.Open())
        return false;
    TFstWriter out(file.Device());
    out.u32(FstVersion);
    out.string(Name);
    out.i32(Resolution);
    out.rect(Rect);
    out.u8(Orientation);
    out.u8(SheetFlag);
    // The count goes before FieldCount, as ReadBody expects, and must equal the number of elements
    // written below.
    out.u32(uint32_t(Elements.size()));
    out.i32(FieldCount);
    for (const auto& element : Elements) {
        if (!out.ok())
            break;
        out.u8(element->Kind);
        out.rect(element->Rect);
        out.u8(element->BorderStyle);
        if (element->BorderStyle != 0)
            out.u32(element->BorderColor);
        if (!element->SaveToFile(out))
            return false;
    }
    // Commit is reached only when the elements and the writer have all reported success.
    return out.ok() && file.Commit();
}

VQDocArrow* VQDocSheet::AddArrow(uint8_t mode, uint8_t align, uint32_t color, const QByteArray& text, TDocPoint first,
    TDocPoint second, TDocPoint third, const TDocRect& rect)
{
    auto arrow = std::make_unique<VQDocArrow>(this, mode, rect, first, second, third, align, text, color);
    // Taken before the move, which empties arrow. The sheet owns the element, so the returned
    // pointer is good only as long as the element stays in the list.
    VQDocArrow* made = arrow.get();
    Append(std::move(arrow));
    return made;
}

void VQDocSheet::AddSheafImage(const TDocRect& rect) { Append(std::make_unique<VQDocSheafImage>(this, rect)); }

void VQDocSheet::AddSheafLabel(uint8_t align, const QByteArray& text, const TDocRect& rect)
{
    Append(std::make_unique<VQDocSheafLabel>(this, align, text, rect));
}

// The rectangle is taken as given alongside the ends; EndTrack rebuilds it from them once an end
// has been dragged.
void VQDocSheet::AddSheafLine(uint8_t style, uint32_t color, TDocPoint first, TDocPoint second, const TDocRect& rect)
{
    Append(std::make_unique<VQDocSheafLine>(this, style, color, first, second, rect));
}
