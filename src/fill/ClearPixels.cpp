/*
 * Sets pixels of an image to the background value and marks the same pixels on the layer mask, by
 * rectangle, by work-area selection or by single span. The rectangle and selection operations hold
 * line access for their whole run through a scope object, then go row by row: read the image and
 * mask row, change them in memory through one shared run routine, write both back. Selections
 * reach design pixels through column and row maps, so the same loops serve both plain and remapped
 * work areas. The span operation takes no access itself and relies on its caller for it.
 */
#include "fill/ClearPixels.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/DrawSpanWriter.h"

#include <algorithm>
#include <cstring>

namespace {

// Line access on the image and the layer mask, both or neither.
class ClearLineAccess {
public:
    explicit ClearLineAccess(const ClearTarget& target) : target_(target)
    {
        if (!target.Image || !target.Image->BeginLineAccess())
            return;
        // A refused mask must hand back the image access already taken, because held_ stays false
        // and the destructor then releases nothing.
        if (target.LayerMask && !target.LayerMask->BeginLineAccess()) {
            target.Image->EndLineAccess();
            return;
        }
        held_ = true;
    }
    ~ClearLineAccess()
    {
        if (!held_)
            return;
        if (target_.LayerMask)
            target_.LayerMask->EndLineAccess();
        target_.Image->EndLineAccess();
    }
    bool Held() const { return held_; }

private:
    // Kept by reference, so the target must outlive this object.
    const ClearTarget& target_;
    bool held_ = false;
};

// Which of the first `columns` pixels of mask row i the work area selects,
// a byte each (1 selected).
void clearSelectedRow(const VQWorkArea& area, int32_t i, int32_t columns, std::vector<uint8_t>& selected)
{
    // The buffer is resized, not reallocated for each row, so callers pass the same vector through
    // their whole loop. They also limit columns to the mask width.
    selected.resize(size_t(std::max(columns, 0)));
    area.SelectsSpan(area.Mask->KitHandle.row(i), 0, columns, selected.data());
}

// Clears x .. x + length - 1 of rows already read.
void clearRun(const ClearTarget& target, uint8_t* row, uint8_t* maskRow, int32_t x, int32_t length)
{
    if (length <= 0)
        return;
    if (target.Image->BitsPerPixel == 8) {
        std::memset(row + x, int(target.Background & 0xFF), size_t(length));
    } else {
        // The value holds red in its low byte while the row stores blue first: 0x00FF8000 is
        // written as the bytes 255, 128, 0.
        const uint8_t blue = uint8_t(target.Background >> 16), green = uint8_t(target.Background >> 8);
        const uint8_t red = uint8_t(target.Background);
        for (uint8_t *p = row + size_t(x) * 3, *end = p + size_t(length) * 3; p < end; p += 3) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        }
    }
    if (!maskRow)
        return;
    // The 8-bit mask is filled by count, but SetBitRun takes its last column inclusively, hence x
    // + length - 1.
    if (target.LayerMask->BitsPerPixel == 8)
        std::memset(maskRow + x, 0xFF, size_t(length));
    else
        SetBitRun(maskRow, x, x + length - 1, true);
}

struct ClearRow {
    uint8_t* Pixels = nullptr;
    uint8_t* Mask = nullptr;
};

ClearRow readClearRow(const ClearTarget& target, int32_t y)
{
    return { target.Image->ReadLine(y), target.LayerMask ? target.LayerMask->ReadLine(y) : nullptr };
}

void writeClearRow(const ClearTarget& target, int32_t y)
{
    if (target.LayerMask)
        target.LayerMask->WriteLine(y);
    target.Image->WriteLine(y);
}

TileRect clipToImage(const TUnionBitmap& image, const TileRect& rect)
{
    return { std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, image.Width),
        std::min(rect.bottom, image.Height) };
}

} // namespace

ClearSelection PlainClearSelection(const VQWorkArea& area, int32_t left, int32_t top, int32_t width,
    int32_t height)
{
    ClearSelection selection;
    selection.Area = &area;
    const TSarvikBitmap& mask = *area.Mask;
    selection.Columns.resize(size_t(std::max(mask.KitHandle.width, 0)));
    selection.Rows.resize(size_t(std::max(mask.KitHandle.height, 0)));
    // With left = -2, width = 5 and a mask four columns wide, the map becomes -1, -1, 0, 1. The
    // sum is made in 64 bits so that a far-off placement cannot overflow.
    for (size_t j = 0; j < selection.Columns.size(); ++j) {
        const int64_t x = int64_t(left) + int64_t(j);
        selection.Columns[j] = x >= 0 && x < width ? int32_t(x) : -1;
    }
    for (size_t i = 0; i < selection.Rows.size(); ++i) {
        const int64_t y = int64_t(top) + int64_t(i);
        selection.Rows[i] = y >= 0 && y < height ? int32_t(y) : -1;
    }
    return selection;
}

TMessageCode ClearRectPixels(const ClearTarget& target, const TileRect& rect)
{
    ClearLineAccess access(target);
    if (!access.Held())
        return ErrNoMemory;
    const TileRect r = clipToImage(*target.Image, rect);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const ClearRow row = readClearRow(target, y);
        clearRun(target, row.Pixels, row.Mask, r.left, r.right - r.left);
        writeClearRow(target, y);
    }
    return 0;
}

TMessageCode ClearSelectedPixels(const ClearTarget& target, const ClearSelection& selection)
{
    // Without a work area nothing is selected, so this succeeds with no change;
    // ClearUnselectedPixels clears its whole rectangle in the same case.
    if (!selection.Area || !selection.Area->Mask)
        return 0;
    ClearLineAccess access(target);
    if (!access.Held())
        return ErrNoMemory;
    const TUnionBitmap& image = *target.Image;
    const TSarvikBitmap& mask = *selection.Area->Mask;
    // The maps and the mask may differ in size; only indices present in both are used.
    const int32_t rows = std::min<int32_t>(int32_t(selection.Rows.size()), mask.KitHandle.height);
    const int32_t columns = std::min<int32_t>(int32_t(selection.Columns.size()), mask.KitHandle.width);
    std::vector<uint8_t> selected;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t y = selection.Rows[size_t(i)];
        if (y < 0 || y >= image.Height)
            continue;
        const ClearRow row = readClearRow(target, y);
        clearSelectedRow(*selection.Area, i, columns, selected);
        // Pixels go one at a time because neighbouring mask columns need not map to neighbouring
        // design columns.
        for (int32_t j = 0; j < columns; ++j) {
            const int32_t x = selection.Columns[size_t(j)];
            if (x >= 0 && x < image.Width && selected[size_t(j)])
                clearRun(target, row.Pixels, row.Mask, x, 1);
        }
        writeClearRow(target, y);
    }
    return 0;
}

TMessageCode ClearUnselectedPixels(const ClearTarget& target, const ClearSelection& selection, const TileRect& within)
{
    ClearLineAccess access(target);
    if (!access.Held())
        return ErrNoMemory;
    const TileRect r = clipToImage(*target.Image, within);
    // Must come before the vectors below, since a negative width or height cast to size_t would
    // ask for a huge allocation.
    if (r.left >= r.right || r.top >= r.bottom)
        return 0;
    // Which mask column and row, if any, names each design column and row.
    std::vector<int32_t> columnOf(size_t(r.right - r.left), -1), rowOf(size_t(r.bottom - r.top), -1);
    // With no mask both maps stay at -1, so every row takes the full-width branch.
    const TSarvikBitmap* mask = selection.Area ? selection.Area->Mask.get() : nullptr;
    const int32_t columns = mask ? std::min<int32_t>(int32_t(selection.Columns.size()), mask->KitHandle.width) : 0;
    if (mask) {
        const int32_t rows = std::min<int32_t>(int32_t(selection.Rows.size()), mask->KitHandle.height);
        // Inverts the selection's map, from mask column to design column into design column to
        // mask column. If two mask columns name the same design column, the later one decides.
        for (int32_t j = 0; j < columns; ++j)
            if (const int32_t x = selection.Columns[size_t(j)]; x >= r.left && x < r.right)
                columnOf[size_t(x - r.left)] = j;
        for (int32_t i = 0; i < rows; ++i)
            if (const int32_t y = selection.Rows[size_t(i)]; y >= r.top && y < r.bottom)
                rowOf[size_t(y - r.top)] = i;
    }
    std::vector<uint8_t> selected;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const ClearRow row = readClearRow(target, y);
        const int32_t i = rowOf[size_t(y - r.top)];
        // No mask row names this design row, so nothing in it can be kept.
        if (i < 0) {
            clearRun(target, row.Pixels, row.Mask, r.left, r.right - r.left);
        } else {
            clearSelectedRow(*selection.Area, i, columns, selected);
            // Runs of pixels the work area does not keep.
            int32_t start = -1;
            // Runs one step past the last column so that a run reaching the right edge is closed
            // too. With r.left = 0, r.right = 5 and only x = 2 kept, x = 2 clears 0 to 1 and x = 5
            // clears 3 to 4.
            for (int32_t x = r.left; x <= r.right; ++x) {
                const int32_t j = x < r.right ? columnOf[size_t(x - r.left)] : -1;
                const bool keep = x < r.right && j >= 0 && selected[size_t(j)];
                if (!keep && x < r.right && start < 0)
                    start = x;
                if ((keep || x == r.right) && start >= 0) {
                    clearRun(target, row.Pixels, row.Mask, start, x - start);
                    start = -1;
                }
            }
        }
        writeClearRow(target, y);
    }
    return 0;
}

void ClearSpanPixels(const ClearTarget& target, int32_t x, int32_t y, int32_t length)
{
    if (!target.Image || y < 0 || y >= target.Image->Height)
        return;
    // A span starting left of the image loses its hidden part: x = -3 with length 5 becomes x = 0
    // with length 2.
    if (x < 0) {
        length += x;
        x = 0;
    }
    // For x at or beyond the width this gives zero or less, which the next test rejects.
    length = std::min(length, target.Image->Width - x);
    if (length <= 0)
        return;
    uint8_t* row = target.Image->ReadLineSpan(y, x, length);
    uint8_t* mask = target.LayerMask ? target.LayerMask->ReadLineSpan(y, x, length) : nullptr;
    if (!row)
        return;
    // clearRun adds x itself, so the span pointers are used as row starts, not as the address of
    // the first pixel of the span.
    clearRun(target, row, mask, x, length);
    if (mask)
        target.LayerMask->WriteLineSpan(y, x, length);
    target.Image->WriteLineSpan(y, x, length);
}
