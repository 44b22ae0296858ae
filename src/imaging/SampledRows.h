// Rows of a tiled image scaled nearest-neighbour, read straight from its
// tiles: output pixel (x, y) is image pixel (x * image width / width,
// y * image height / height). A blank tile gives its background without
// being made, and a tile brought in for a row is paged out again once the
// rows of its tile row are read, so an image of any size costs at most one
// row of tiles.
#pragma once

#include <cstdint>
#include <vector>

class TUnionBitmap;

class TSampledRows {
public:
    // Rows of width x height, of which only the first `columns` pixels are
    // read (all of them when columns is negative or larger).
    TSampledRows(TUnionBitmap& image, int32_t width, int32_t height, int32_t columns = -1);
    ~TSampledRows();
    TSampledRows(const TSampledRows&) = delete;
    TSampledRows& operator=(const TSampledRows&) = delete;

    // Row y, rows taken in increasing order, into out: the columns' pixels
    // at the image's bytes per pixel (1 or 3). False when a tile cannot be
    // read.
    bool Read(int32_t y, uint8_t* out);

private:
    bool readBlankValue(int32_t tile, int32_t sourceY);
    void pageOutBrought();

    TUnionBitmap& image_;
    int32_t columns_ = 0;
    int32_t height_ = 0;
    int32_t bytes_ = 1;
    std::vector<int32_t> sourceX_;  // image column of each output column
    std::vector<int32_t> tileColumn_;  // its tile column
    std::vector<int32_t> brought_;  // tiles of the current tile row this reader brought in
    int32_t tileRow_ = -1;
    bool haveBlank_ = false;
    uint8_t blank_[3] {};  // a blank tile's pixel
};
