// The worksheet: one page of elements, its page image and its file. The
// serial counters of Numbers, Formulas and Charts are shared by all sheets.
#pragma once

#include "foundation/MessageCode.h"
#include "print/VQDocElement.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <limits>
#include <memory>
#include <vector>

class VQDocArrow;

struct TDocSerials {
    int32_t Number = 0;
    int32_t Formula = 0;
    int32_t Chart = 0;
};
extern TDocSerials DocSerials;
void ResetCounters();
class VQDocSheet;
void RecountSerials(VQDocSheet& sheet);

// What printing needs of a printer; the program's is over its QPrinter, the
// tests record what reaches it.
class IDocPrinter {
public:
    virtual ~IDocPrinter() = default;
    // The page's orientation, so the printable area reads as the job will
    // print it before the job begins.
    virtual void SetOrientation(uint8_t orientation) { (void)orientation; }
    virtual bool BeginDoc(const QString& title, int copies, uint8_t orientation) = 0;
    virtual void EndDoc() = 0;
    virtual bool NewPage() = 0;
    // Logical pixels per inch and the printable area in printer pixels.
    virtual int DpiX() = 0;
    virtual int DpiY() = 0;
    virtual int HorzRes() = 0;
    virtual int VertRes() = 0;
    // The tile at (x, y) of the page, width x height printer pixels.
    virtual bool PrintTile(const QImage& tile, int x, int y, int width, int height) = 0;
};

class VQDocSheet : public VQDocObject {
public:
    VQDocSheet();
    ~VQDocSheet() override;

    TDocFont* GetFont() override { return &Font; }

    bool LoadFromFile(const QString& path);
    bool SaveToFile(const QString& path);
    // The version and body of a file in memory (the reader's whole input).
    bool ReadBody(const QByteArray& bytes);
    void Clear();
    void RemoveElement(VQDocElement* element);
    VQDocElement* ElementAt(int32_t x, int32_t y);
    bool RenderPage();
    void FreePage() { PageImage = QImage(); }
    // Prints the page image with the fields in language, cut into pages of
    // the printable area; centred, the sheet lies in the middle of the pages
    // it takes, otherwise at their corner. Needs RenderPage first. Only the
    // pages firstPage to lastPage print (counted from 1, across then down);
    // false when none of them is on the sheet.
    bool Print(IDocPrinter& printer, int copies, bool centred, int language, int firstPage = 1,
        int lastPage = std::numeric_limits<int>::max());
    void Append(std::unique_ptr<VQDocElement> element);

    VQDocArrow* AddArrow(uint8_t mode, uint8_t align, uint32_t color, const QByteArray& text, TDocPoint first,
        TDocPoint second, TDocPoint third, const TDocRect& rect);
    void AddSheafImage(const TDocRect& rect);
    void AddSheafLabel(uint8_t align, const QByteArray& text, const TDocRect& rect);
    void AddSheafLine(uint8_t style, uint32_t color, TDocPoint first, TDocPoint second, const TDocRect& rect);

    uint8_t Orientation = 0;
    TDocFont Font;
    QByteArray Name;
    int32_t Resolution = 160;
    std::vector<std::unique_ptr<VQDocElement>> Elements;
    QImage PageImage;  // 32 bits per pixel; null until RenderPage
    int PrintedPageCount = 0;  // pages the sheet took at the last Print
    uint8_t SheetFlag = 0;
    int32_t FieldCount = -1;
    // Why the last LoadFromFile failed: 0x40000101 (cannot open) or
    // 0x40000104 (short or damaged file).
    TMessageCode LastError = NoError;
};

// A new element of a kind with the defaults of a freshly read record, or
// none for a kind outside 1 to 18.
std::unique_ptr<VQDocElement> CreateDocElement(uint8_t kind, VQDocObject* owner, const TDocRect& rect);
