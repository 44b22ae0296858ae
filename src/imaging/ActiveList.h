// The tiles of a union bitmap whose kit row access is held during line access.
//
// Invariant: a tile has at most one entry in the order list, and it has one
// exactly while its state is not 0 (bit 0: the tile's own row access is held,
// bit 1: the row access of its undo source). Entries run from least to most
// recently used; moving an entry is O(1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VQActiveList {
public:
    VQActiveList() = default;
    ~VQActiveList() = default;
    VQActiveList(const VQActiveList&) = delete;
    VQActiveList& operator=(const VQActiveList&) = delete;

    void Init(int32_t columns, int32_t rows);

    // True when the tile's bit was newly set; false when it was held already
    // (the entry then only moves to the end).
    bool MarkTile(int32_t tile);
    bool MarkUndo(int32_t tile);

    // The oldest held tile (or undo source) to release when more than count
    // entries are held; -1 stands for KeepCount. -1 when nothing is to go.
    int32_t NextTileToRelease(int32_t count);
    int32_t NextUndoToRelease(int32_t count);

    bool IsTileHeld(int32_t tile) const { return valid(tile) && (States[size_t(tile)] & 1) != 0; }
    bool IsUndoHeld(int32_t tile) const { return valid(tile) && (States[size_t(tile)] & 2) != 0; }
    int32_t OrderCount() const { return count_; }
    // Grows with every change of the order or of a state: equal values mean
    // an unchanged list.
    uint64_t Changes() const { return changes_; }

    int32_t Columns = 0;
    int32_t Rows = 0;
    std::vector<int32_t> States;
    int32_t KeepCount = 0;

private:
    bool valid(int32_t tile) const { return tile >= 0 && size_t(tile) < States.size(); }
    bool mark(int32_t tile, int32_t bit);
    int32_t nextToRelease(int32_t count, int32_t bit);
    void append(int32_t tile);
    void unlink(int32_t tile);

    // The order list, threaded through per-tile links; -1 ends it.
    std::vector<int32_t> prev_;
    std::vector<int32_t> next_;
    std::vector<uint8_t> linked_;
    int32_t head_ = -1;
    int32_t tail_ = -1;
    int32_t count_ = 0;
    uint64_t changes_ = 0;
};
