/*
 * Fills a picture by looking up, for each pixel, the weave cell that covers it, with mirroring
 * done by counting from the opposite edge.
 */
#include "weave/WeavePicture.h"

#include "weave/VazBitData.h"

#include <vector>

void PaintWeave(
    uint8_t* bits, int stride, int width, int height, const TVazBitData& weave, int cell, int mirror)
{
    if (weave.IsEmpty() || cell < 1 || width <= 0 || height <= 0)
        return;
    const bool flipX = mirror == 1 || mirror == 2;
    const bool flipY = mirror == 2 || mirror == 3;
    std::vector<int> columns(static_cast<size_t>(width), 0);
    // The column lookup is the same for each row, so it is worked out once: cell 3 and weave width
    // 2 give 0 0 0 1 1 1 0 0 over eight pixels.
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = ((flipX ? width - 1 - x : x) / cell) % weave.Width;
    for (int y = 0; y < height; ++y) {
        const int k = flipY ? y : height - 1 - y; // counted up from the bottom row
        const uint8_t* cells = weave.Cells.data() + size_t((k / cell) % weave.Height) * size_t(weave.Width);
        uint8_t* row = bits + size_t(y) * size_t(stride);
        for (int x = 0; x < width; ++x)
            row[x] = cells[columns[size_t(x)]] == 1 ? 1 : 0;
    }
}
