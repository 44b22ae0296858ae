/*
 * Keeps a set of vector objects together with their bounds and a small picture, and stores lists
 * of such motifs in a library. AddObject gathers objects and bounds, RenderThumbnail draws them,
 * and WriteToFile and ReadFromFile handle one record with its fields in the same order. The
 * library functions put a version and a count before the records and stop at the first one that
 * fails.
 */
#include "vector/VecMotive.h"

#include "imaging/CompressedBlock.h"
#include "platform/BinaryStream.h"
#include "platform/gdi/DeviceContext.h"
#include "vector/VecArea.h"
#include "vector/VecBitmapRender.h"
#include "vector/VecBlock.h"

#include <algorithm>

namespace {

constexpr uint32_t ThumbnailWhite = 0xFFFFFF;
// The least a record takes: the thumbnail length, one byte of it, the
// bounds and the has-objects byte.
constexpr qint64 MinimumRecordBytes = 4 + 1 + 16 + 1;

} // namespace

TVecMotive::TVecMotive(int32_t layerKey) : layerKey_(layerKey)
{
    Thumbnail.Create(ThumbnailSide, ThumbnailSide, nullptr, 24);
    Thumbnail.FillRect(ThumbnailWhite, 0, 0, ThumbnailSide, ThumbnailSide);
}

void TVecMotive::AddObject(const TVecData& object)
{
    auto copy = CopyOf(object, layerKey_);
    copy->Selected = 0;
    const TileRect& b = copy->Bounds;
    MotifBox.left = std::min(MotifBox.left, b.left);
    MotifBox.top = std::min(MotifBox.top, b.top);
    MotifBox.right = std::max(MotifBox.right, b.right);
    MotifBox.bottom = std::max(MotifBox.bottom, b.bottom);
    Objects.push_back(std::move(copy));
}

// Both sides grow to about twice the larger one around the same centre. A box from (0, 0) to (100,
// 40) gets 50 more on the left and right and 20 + 60 = 80 more above and below, which gives (-50,
// -80) to (150, 120), 200 by 200. Halves are whole numbers, so odd sides come out slightly
// smaller.
TileRect SquareMotifBox(const TileRect& box)
{
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    TileRect square = box;
    if (h <= w) {
        square.left -= w / 2;
        square.right += w / 2;
        square.top -= h / 2 + (w - h);
        square.bottom += h / 2 + (w - h);
    } else {
        square.left -= w / 2 + (h - w);
        square.right += w / 2 + (h - w);
        square.top -= h / 2;
        square.bottom += h / 2;
    }
    return square;
}

void TVecMotive::RenderThumbnail()
{
    // The square replaces the plain union and is what WriteToFile stores. Calling this again
    // starts from the enlarged box and doubles it once more.
    MotifBox = SquareMotifBox(MotifBox);
    HDC dc = Thumbnail.GetDC();
    if (!dc)
        return;
    TVecBitmapJob job;
    job.LayerKey = layerKey_;
    DrawObjectsToBitmap(*dc, Thumbnail.Width, Thumbnail.Height, MotifBox, Objects, job);
    Thumbnail.ReleaseDC(dc);
}

bool TVecMotive::WriteToFile(platform::BinaryWriter& out) const
{
    const kit::KitBitmap& pixels = Thumbnail.KitHandle;
    if (pixels.pixels.size() != size_t(ThumbnailBytes))
        return false;
    std::vector<uint8_t> block;
    if (!EncodeCompressedBlock(pixels.pixels.data(), pixels.pixels.size(), StorageModeZlib, block))
        return false;
    // The block already begins with its length, which ReadFromFile takes as the record's first
    // field.
    out.write(block.data(), qint64(block.size()));
    out.i32(MotifBox.left);
    out.i32(MotifBox.top);
    out.i32(MotifBox.right);
    out.i32(MotifBox.bottom);
    if (!out.ok())
        return false;
    TVecBlockWriteSource source;
    source.List = &Objects;
    source.LayerKey = layerKey_;
    source.Flags = VecFlagAllLayers;
    return WriteObjects(out, source);
}

bool TVecMotive::ReadFromFile(platform::BinaryReader& in)
{
    const uint32_t length = in.u32();
    // Checked before the buffer is allocated, so a damaged length cannot ask for more than one
    // thumbnail or more than the bytes left.
    if (!in.ok() || length > uint32_t(ThumbnailBytes) || qint64(length) > in.remaining())
        return false;
    // The decoder wants the length in front of the data, but it has been read already, so it is
    // put back low byte first: 7600 becomes B0 1D 00 00 in hexadecimal.
    std::vector<uint8_t> stored(4 + size_t(length));
    for (int i = 0; i < 4; ++i)
        stored[size_t(i)] = uint8_t(length >> (8 * i));
    if (!in.read(stored.data() + 4, length))
        return false;
    kit::KitBitmap& pixels = Thumbnail.KitHandle;
    if (pixels.pixels.size() != size_t(ThumbnailBytes)
        || !DecodeCompressedBlock(stored, pixels.pixels.data(), pixels.pixels.size(), StorageModeZlib))
        return false;
    // Read into a local box, so that MotifBox keeps its old value if the data ends midway.
    TileRect box;
    box.left = in.i32();
    box.top = in.i32();
    box.right = in.i32();
    box.bottom = in.i32();
    // Taken here because ReadObjects expects the flag byte to have been read already.
    const uint8_t hasObjects = in.u8();
    if (!in.ok())
        return false;
    MotifBox = box;
    // A motif without objects is its flag byte alone.
    if (hasObjects == 0)
        return true;
    TVecBlockReadTarget target;
    target.List = &Objects;
    target.LayerKey = layerKey_;
    return ReadObjects(in, target) == NoError;
}

bool WriteMotiveLibrary(platform::BinaryWriter& out, const TVecMotiveList& motives)
{
    out.u32(MotiveLibraryVersion);
    out.u32(uint32_t(motives.size()));
    if (!out.ok())
        return false;
    for (const auto& motive : motives)
        if (!motive->WriteToFile(out))
            return false;
    return out.ok();
}

TMessageCode ReadMotiveLibrary(const QByteArray& bytes, TVecMotiveList& motives, int32_t layerKey)
{
    platform::BinaryReader in(bytes.constData(), bytes.size());
    in.u32();  // version
    const uint32_t count = in.u32();
    // Each record takes at least 22 bytes, so with 220 bytes left a count above 10 is refused
    // before any motif is read.
    if (!in.ok() || qint64(count) > in.remaining() / MinimumRecordBytes)
        return ErrReadFile;
    for (uint32_t i = 0; i < count; ++i) {
        auto motive = std::make_unique<TVecMotive>(layerKey);
        // A motif that fails is discarded with its partly read contents; those appended before it
        // stay in the list.
        if (!motive->ReadFromFile(in))
            return ErrReadFile;
        motives.push_back(std::move(motive));
    }
    return NoError;
}
