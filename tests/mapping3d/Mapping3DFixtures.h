// Small designs for the 3D mapping tests: grids, fabrics and body bytes.
#pragma once

#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "imaging/CompressedBlock.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "mapping3d/Data3D.h"
#include "platform/BinaryStream.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

namespace m3d {

inline DesignFileHeader headerOf(uint16_t version, uint8_t storage = StorageModeRaw)
{
    DesignFileHeader h;
    h.SetVersion(version);
    h.Storage = storage;
    return h;
}

// A grid of columns x rows points, cell w x h from (x0, y0), all State 1.
inline TGridData makeGrid(int32_t columns, int32_t rows, int32_t w, int32_t h, int32_t x0 = 0, int32_t y0 = 0)
{
    TGridData g;
    g.CellWidth = w;
    g.CellHeight = h;
    g.Columns = columns;
    g.Rows = rows;
    g.Points.resize(size_t(columns * rows));
    // At takes the row first, while the parameters name the columns first. With makeGrid(3, 2, 20,
    // 10, 100, 50) the point At(1, 2) becomes (140, 60).
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            g.At(r, c) = { 1, x0 + c * w, y0 + r * h };
    return g;
}

// The grid goes to the next free index of Grids, which is not resized here, so an element must
// already exist at that place. A negative slot leaves the grid in the design but on no slot's
// list.
inline void addGrid(TData3D& d, TGridData g, int32_t slot)
{
    const int32_t index = d.GridCount++;
    d.Grids[size_t(index)] = std::move(g);
    if (slot >= 0)
        d.SlotGrids[size_t(slot)].Grids[size_t(d.SlotGrids[size_t(slot)].Count++)] = index;
}

// A fabric of HLS pixels given by a function of (x, y).
template <typename F>
TFabricData makeFabric(int32_t w, int32_t h, F pixel)
{
    TFabricData f;
    f.Width = w;
    f.Height = h;
    f.Bitmap = std::make_unique<VQBitmap>();
    f.Bitmap->Create(w, h, 24);
    f.Bitmap->Lock();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const auto p = pixel(x, y);
            // Rows are stepped by the bitmap's own BytesPerLine rather than w * 3, so that row
            // padding is skipped.
            uint8_t* at = f.Bitmap->Bits + size_t(y) * size_t(f.Bitmap->BytesPerLine) + size_t(x) * 3;
            at[0] = p[0], at[1] = p[1], at[2] = p[2];
        }
    return f;
}

inline std::unique_ptr<TUnionBitmap> makeImage(int32_t w, int32_t h, uint32_t colour, uint16_t bpp = 24)
{
    auto image = std::make_unique<TUnionBitmap>();
    image->PageFileOnDemand = true;
    image->Create(w, h, nullptr, bpp);
    image->FillRect(colour, 0, 0, w, h);
    return image;
}

inline QByteArray saveBody(const TData3D& d, const DesignFileHeader& h)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // EXPECT does not leave the function: a failed save fails the test, yet whatever bytes were
    // written still come back.
    EXPECT_EQ(d.SaveToFile(buffer, h), 0u);
    return bytes;
}

inline TMessageCode loadBody(TData3D& d, const QByteArray& bytes, const DesignFileHeader& h, int32_t w = 16,
    int32_t ht = 16)
{
    // QBuffer wants a pointer to a non-const array, so the caller's bytes are copied. The copy is
    // declared before the buffer and so outlives it.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return d.LoadFromFile(buffer, h, w, ht);
}

} // namespace m3d
