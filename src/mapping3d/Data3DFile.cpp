// The 3D body of a ".t3d" file. Every count and size is checked against the
// bytes left (and the block reader's own checks) before anything is
// allocated for it; a body that breaks the data's invariants is refused.
#include "mapping3d/Data3D.h"

#include "files/DesignFileHeader.h"
#include "foundation/ErrorLog.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "platform/BinaryStream.h"

#include <QIODevice>
#include <algorithm>

namespace {

// The first file version that has each change of layout. Read and its helpers branch on these, so
// altering one changes how existing files are understood.
constexpr uint16_t VersionCopyWindowFlag = 222;
constexpr uint16_t VersionPaddedFabric = 222;
constexpr uint16_t VersionBaseImage = 223;
constexpr uint16_t VersionSlotAverage = 230;
constexpr uint16_t VersionFitting = 232;
constexpr uint16_t VersionUnionStream = 300;
constexpr int32_t MaxCopyCount = 4096;
constexpr int32_t MaxState = 4;
// zlib never inflates one stored byte to more than 1032.
constexpr int64_t MaxInflation = 1032;
constexpr int64_t MaxBlockBytes = int64_t(1) << 31;

// Hands the code back, so a caller can log and return in one statement.
TMessageCode bodyLogged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, QStringLiteral("Data3D"), QString::fromLatin1(method), line);
    return code;
}

// A block of n bytes can be in the rest of the file.
bool blockFits(const platform::BinaryReader& in, int64_t n, uint8_t mode)
{
    // Packed data may unfold to more than what is left, so the limit is multiplied for zlib: 1000
    // bytes left allow a block of up to 1032000.
    const int64_t left = in.remaining();
    return n > 0 && n < MaxBlockBytes && n <= (mode == StorageModeZlib ? left * MaxInflation : left);
}

// Reads one body in file order straight into the caller's data. Numbers come through in and pixel
// blocks through file, both on the same device, so the order of the calls is the format itself. A
// failure leaves the data half filled; LoadFromFile clears it.
class TBodyReader {
public:
    TBodyReader(TData3D& data, QIODevice& file, const DesignFileHeader& header)
        : d(data), file(file), in(file), version(header.Version), mode(header.Storage)
    {
    }
    TMessageCode Read(int32_t width, int32_t height);

private:
    TMessageCode fail(int line) { return bodyLogged(ErrReadFile, "TData3D::LoadFromFile", line); }
    bool readCopyWindow();
    bool readGrid(TGridData& grid);
    bool readSlotLists();
    TMessageCode readFabric();
    bool readSlot(TFabricSlot& slot);
    TMessageCode readBaseImage(int32_t width, int32_t height);
    bool readCopyData();
    void readViewSettings();
    bool readFitting();

    TData3D& d;
    QIODevice& file;
    platform::BinaryReader in;
    uint16_t version;
    uint8_t mode;
};

bool TBodyReader::readCopyWindow()
{
    T3DRect& w = d.CopyWindow;
    // Three layouts: up to version 220 eight bytes are skipped and no window is set; 221 has the
    // four numbers without a flag, so Valid is derived from the size; from 222 a flag comes first,
    // and the numbers follow if it is set.
    if (version < VersionCopyWindowFlag - 1) {
        w = T3DRect();
        return in.skip(8);
    }
    w.Valid = version < VersionCopyWindowFlag ? 1 : in.u8();
    if (w.Valid) {
        w.Left = in.i32();
        w.Top = in.i32();
        w.Width = in.i32();
        w.Height = in.i32();
    }
    if (version < VersionCopyWindowFlag)
        w.Valid = w.Width >= 1 && w.Height >= 1 ? 1 : 0;
    return in.ok();
}

bool TBodyReader::readGrid(TGridData& grid)
{
    grid.CellWidth = in.i32();
    grid.CellHeight = in.i32();
    grid.Columns = in.i32();
    grid.Rows = in.i32();
    // Fewer than two points either way would not enclose a single cell.
    if (!in.ok() || grid.Columns < 2 || grid.Rows < 2)
        return false;
    // Each point takes 12 bytes: the count is checked against the bytes
    // left by division, as count * 12 may pass the end of int64.
    const int64_t count = int64_t(grid.Columns) * grid.Rows;
    if (count > in.remaining() / 12)
        return false;
    grid.Points.resize(size_t(count));
    for (TCoordi& p : grid.Points) {
        // An unknown state is pulled into range instead of refused: 9 becomes 4, and -1 becomes 0,
        // a hole.
        p.State = std::clamp(in.i32(), 0, MaxState);
        p.X = in.i32();
        p.Y = in.i32();
    }
    return in.ok();
}

bool TBodyReader::readSlotLists()
{
    // Marks the grids already given to a slot, so a second mention, in the same list or another,
    // refuses the file. GridCount must be set by now.
    std::vector<uint8_t> taken(size_t(d.GridCount), 0);
    for (TSlotGrids& list : d.SlotGrids) {
        const int32_t count = in.i32();
        if (!in.ok() || count < 0 || count > MaxGrids)
            return false;
        list.Count = count;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t g = in.i32();
            if (!in.ok() || g < 0 || g >= d.GridCount || taken[size_t(g)])
                return false;
            taken[size_t(g)] = 1;
            list.Grids[size_t(i)] = g;
        }
        // The data's rule is ascending lists, and the file's order is not relied on.
        std::sort(list.Grids.begin(), list.Grids.begin() + count);
    }
    return true;
}

TMessageCode TBodyReader::readFabric()
{
    TFabricData item;
    item.Width = in.i32();
    item.Height = in.i32();
    item.Mean = in.u8();
    if (!in.ok() || item.Width < 1 || item.Height < 1)
        return fail(__LINE__);
    // Older files store rows without padding, later ones pad them to a multiple of four: a width
    // of 5 takes 15 bytes packed and 16 padded.
    const int64_t packedRow = int64_t(item.Width) * 3;
    const int64_t paddedRow = (packedRow + 3) / 4 * 4;
    const bool packed = version < VersionPaddedFabric;
    if (!blockFits(in, (packed ? packedRow : paddedRow) * item.Height, mode))
        return fail(__LINE__);
    item.Bitmap = std::make_unique<VQBitmap>();
    if (!item.Bitmap->Create(item.Width, item.Height, 24))
        return bodyLogged(ErrNoMemory, "TData3D::LoadFromFile", __LINE__);
    if (packed) {
        std::vector<uint8_t> rows(size_t(packedRow * item.Height));
        if (!ReadCompressedBlock(file, rows.data(), rows.size(), mode))
            return fail(__LINE__);
        item.Bitmap->SetBits(rows.data(), true);
    } else if (!item.Bitmap->LoadPixels(file, mode)) {
        return fail(__LINE__);
    }
    item.Bitmap->Lock();
    // The item joins the list when it is complete, so a failed read adds no partial fabric.
    d.Fabrics.push_back(std::move(item));
    return NoError;
}

bool TBodyReader::readSlot(TFabricSlot& slot)
{
    slot.FabricNo = in.i32();
    slot.RatioX = in.i32();
    slot.RatioY = in.i32();
    slot.SmoothRatio = in.f64();
    slot.FabricMean = in.u8();
    // Older files lack this byte, so the value Read put there beforehand stays.
    if (version >= VersionSlotAverage)
        slot.Average = in.u8();
    if (slot.RatioX <= 0)
        slot.RatioX = 100;
    if (slot.RatioY <= 0)
        slot.RatioY = 100;
    // The number is checked against the fabrics read so far, so the slots have to come after all
    // of them; 0 means none.
    return in.ok() && slot.FabricNo >= 0 && slot.FabricNo <= int32_t(d.Fabrics.size());
}

TMessageCode TBodyReader::readBaseImage(int32_t width, int32_t height)
{
    // The body does not store the image's size; it is taken from the canvas image, which must
    // therefore be known before loading.
    if (width < 1 || height < 1)
        return fail(__LINE__);
    d.BaseImage = std::make_unique<TUnionBitmap>();
    d.BaseImage->PageFileOnDemand = true;
    if (!d.BaseImage->Create(width, height, nullptr, 24))
        return bodyLogged(ErrNoMemory, "TData3D::LoadFromFile", __LINE__);
    if (version >= VersionUnionStream) {
        if (!d.BaseImage->LoadFromStream(file, mode))
            return fail(__LINE__);
    } else {
        // Before version 300 the photograph is one plain block of padded rows, read into a
        // temporary bitmap and then copied over.
        const int64_t row = (int64_t(width) * 3 + 3) / 4 * 4;
        if (!blockFits(in, row * height, mode))
            return fail(__LINE__);
        TSarvikBitmap whole;
        if (!whole.Create(width, height, nullptr, 24))
            return bodyLogged(ErrNoMemory, "TData3D::LoadFromFile", __LINE__);
        if (!whole.LoadPixels(file, mode))
            return fail(__LINE__);
        if (!d.BaseImage->AssignFromSarvik(whole, gdi::SRCCOPY))
            return bodyLogged(ErrNoMemory, "TData3D::LoadFromFile", __LINE__);
    }
    d.BaseImage->SetColorSpaceTag(ColorSpaceHls);
    return NoError;
}

bool TBodyReader::readCopyData()
{
    const int32_t count = in.i32();
    // Each point takes 8 bytes, so a count that the rest of the file cannot hold is refused before
    // the list is allocated.
    if (!in.ok() || count < 0 || count > MaxCopyCount || int64_t(count) * 8 > in.remaining())
        return false;
    d.CopyCount = count;
    if (count == 0)
        return true;
    d.CopyPoints.resize(size_t(count));
    // Braces evaluate from left to right, so X is read before Y; as arguments of an ordinary
    // function call the two reads could swap.
    for (TPointI& p : d.CopyPoints)
        p = { in.i32(), in.i32() };
    d.CopySize = { in.i32(), in.i32() };
    return in.ok() && CopySizeFits(d.CopySize);
}

// Does not check the stream itself; a short read is left to the test at the end of readFitting,
// which Read calls next.
void TBodyReader::readViewSettings()
{
    d.SizeMode = in.i32();
    d.ImageSize = in.i32();
    d.ModelSize = in.i32();
    for (int32_t& size : d.PatternSizes)
        size = in.i32();
}

bool TBodyReader::readFitting()
{
    d.ShowFittingPoints = in.u8();
    if (!d.ShowFittingPoints)
        return in.ok();
    for (int32_t g = 0; g < d.GridCount; ++g) {
        d.FittingImagePoints[size_t(g)] = { in.i32(), in.i32() };
        d.FittingPatternPoints[size_t(g)] = { in.i32(), in.i32() };
        TPointI cell { in.i32(), in.i32() };
        const TGridData& grid = d.Grids[size_t(g)];
        // A grid has one cell fewer than points each way: with 5 columns, cells 0 to 3 exist and 4
        // does not. Such a cell becomes none, and the file is still accepted.
        if (cell.X < 0 || cell.Y < 0 || cell.X >= grid.Columns - 1 || cell.Y >= grid.Rows - 1)
            cell = { -1, -1 };
        d.FittingCells[size_t(g)] = cell;
    }
    return in.ok();
}

// Each part relies on earlier ones: slot lists need GridCount, slots need the fabrics, and fitting
// cells need the grids. The body may end early without error: after a grid count of 0, before the
// base image in files older than 223, and before the view settings in files older than 232. Parts
// not reached keep the values of the cleared object.
TMessageCode TBodyReader::Read(int32_t width, int32_t height)
{
    if (version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    if (!readCopyWindow())
        return fail(__LINE__);
    const int32_t grids = in.i32();
    if (!in.ok() || grids < 0 || grids > MaxGrids)
        return fail(__LINE__);
    if (grids == 0)
        return NoError;
    d.GridCount = grids;
    for (int32_t g = 0; g < grids; ++g)
        if (!readGrid(d.Grids[size_t(g)]))
            return fail(__LINE__);
    if (!readSlotLists())
        return fail(__LINE__);
    const int32_t fabrics = in.i32();
    if (!in.ok() || fabrics < 0 || fabrics > MaxFabrics)
        return fail(__LINE__);
    for (int32_t i = 0; i < fabrics; ++i)
        if (const TMessageCode code = readFabric())
            return code;
    for (int32_t s = 0; s < SlotCount; ++s) {
        TFabricSlot& slot = d.Slots[size_t(s)];
        // Set before the slot is read, for files without the byte; Clear keeps Average, so an old
        // value could otherwise remain.
        slot.Average = s == 0 ? (AverageEffectOff | 3) : 3;
        if (!readSlot(slot))
            return fail(__LINE__);
        // The pointer is not stored, so it is found again here. For a slot with a fabric, the
        // item's mean also replaces the one just read.
        d.ResolveSlot(s);
    }
    if (version < VersionBaseImage)
        return NoError;
    if (const TMessageCode code = readBaseImage(width, height))
        return code;
    if (!readCopyData())
        return fail(__LINE__);
    if (version < VersionFitting)
        return NoError;
    readViewSettings();
    return readFitting() ? NoError : fail(__LINE__);
}

// Writes no point count, because readGrid works it out as Columns * Rows; the caller makes sure
// that the two agree.
void writeGrid(platform::BinaryWriter& out, const TGridData& grid)
{
    out.i32(grid.CellWidth);
    out.i32(grid.CellHeight);
    out.i32(grid.Columns);
    out.i32(grid.Rows);
    for (const TCoordi& p : grid.Points) {
        out.i32(p.State);
        out.i32(p.X);
        out.i32(p.Y);
    }
}

} // namespace

TMessageCode TData3D::LoadFromFile(QIODevice& file, const DesignFileHeader& header, int32_t width, int32_t height)
{
    TMessageCode code;
    // The lists and bitmaps are allocated deep inside the reader, so lack of memory is caught here
    // once. Any code, a newer version included, empties the object, and the caller does not see
    // half a body.
    try {
        code = TBodyReader(*this, file, header).Read(width, height);
    } catch (const std::bad_alloc&) {
        code = bodyLogged(ErrNoMemory, "TData3D::LoadFromFile", __LINE__);
    }
    if (code)
        Clear();
    return code;
}

// Takes the storage mode from the header but not its version: the layout written is the one Read
// expects from version 300 on. The order must match Read step by step.
TMessageCode TData3D::SaveToFile(QIODevice& file, const DesignFileHeader& header) const
{
    const char* method = "TData3D::SaveToFile";
    platform::BinaryWriter out(file);
    out.u8(CopyWindow.Valid);
    if (CopyWindow.Valid) {
        out.i32(CopyWindow.Left);
        out.i32(CopyWindow.Top);
        out.i32(CopyWindow.Width);
        out.i32(CopyWindow.Height);
    }
    out.i32(GridCount);
    // Read stops at a grid count of 0, so the body ends here too, and fabrics, base image and
    // copies are not written.
    if (GridCount == 0)
        return out.ok() ? NoError : bodyLogged(ErrWriteFile, method, __LINE__);
    for (int32_t g = 0; g < GridCount; ++g) {
        const TGridData& grid = Grids[size_t(g)];
        // A list of another length would shift everything after it when read back.
        if (int64_t(grid.Points.size()) != int64_t(grid.Columns) * grid.Rows)
            return bodyLogged(ErrWriteFile, method, __LINE__);
        writeGrid(out, grid);
    }
    for (const TSlotGrids& list : SlotGrids) {
        out.i32(list.Count);
        for (int32_t i = 0; i < list.Count; ++i)
            out.i32(list.Grids[size_t(i)]);
    }
    out.i32(int32_t(Fabrics.size()));
    for (const TFabricData& item : Fabrics) {
        out.i32(item.Width);
        out.i32(item.Height);
        out.u8(item.Mean);
        // The pixels bypass out and go straight to the file, so the numbers before them are
        // checked first.
        if (!out.ok() || !item.Bitmap || !item.Bitmap->SavePixels(file, header.Storage))
            return bodyLogged(ErrWriteFile, method, __LINE__);
    }
    for (const TFabricSlot& slot : Slots) {
        out.i32(slot.FabricNo);
        out.i32(slot.RatioX);
        out.i32(slot.RatioY);
        out.f64(slot.SmoothRatio);
        out.u8(slot.FabricMean);
        out.u8(slot.Average);
    }
    // The format has no mark for a missing photograph, so once there are grids, saving without one
    // fails.
    if (!out.ok() || !BaseImage || !BaseImage->SaveToStream(file, header.Storage, false))
        return bodyLogged(ErrWriteFile, method, __LINE__);
    // Refused before the count is written, since readCopyData would reject such a body.
    if (CopyCount > 0 && !CopySizeFits(CopySize))
        return bodyLogged(ErrWriteFile, method, __LINE__);
    out.i32(CopyCount);
    if (CopyCount > 0) {
        for (int32_t i = 0; i < CopyCount; ++i) {
            // Copies without a stored point are written at (0, 0), so that exactly CopyCount
            // points follow the count.
            const TPointI p = i < int32_t(CopyPoints.size()) ? CopyPoints[size_t(i)] : TPointI();
            out.i32(p.X);
            out.i32(p.Y);
        }
        out.i32(CopySize.X);
        out.i32(CopySize.Y);
    }
    out.i32(SizeMode);
    out.i32(ImageSize);
    out.i32(ModelSize);
    for (int32_t size : PatternSizes)
        out.i32(size);
    out.u8(ShowFittingPoints);
    // Image point, pattern point, then cell for each grid, in the order readFitting takes them.
    if (ShowFittingPoints)
        for (int32_t g = 0; g < GridCount; ++g)
            for (const TPointI& p :
                { FittingImagePoints[size_t(g)], FittingPatternPoints[size_t(g)], FittingCells[size_t(g)] }) {
                out.i32(p.X);
                out.i32(p.Y);
            }
    return out.ok() ? NoError : bodyLogged(ErrWriteFile, method, __LINE__);
}
