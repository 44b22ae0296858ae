/*
 * Keeps two hold bits per tile and threads the held tiles into a doubly linked list by last use.
 * Marking sets a bit and moves the tile to the tail; the release calls walk from the head, clear
 * one bit and hand the tile back. Init must size the arrays first, as no index is valid until
 * then.
 */
#include "imaging/ActiveList.h"

#include <algorithm>

void VQActiveList::Init(int32_t columns, int32_t rows)
{
    Columns = columns;
    Rows = rows;
    const size_t tiles = size_t(std::max<int32_t>(columns, 0)) * size_t(std::max<int32_t>(rows, 0));
    States.assign(tiles, 0);
    prev_.assign(tiles, -1);
    next_.assign(tiles, -1);
    linked_.assign(tiles, 0);
    head_ = tail_ = -1;
    count_ = 0;
    // Counts on instead of restarting, so a reader comparing Changes() notices a new Init too.
    ++changes_;
    KeepCount = columns * 4 + 4;
}

bool VQActiveList::MarkTile(int32_t tile)
{
    return mark(tile, 1);
}

bool VQActiveList::MarkUndo(int32_t tile)
{
    return mark(tile, 2);
}

bool VQActiveList::mark(int32_t tile, int32_t bit)
{
    if (!valid(tile))
        return false;
    int32_t& state = States[size_t(tile)];
    // A scan that stays on one tile finds it last already.
    if (tile != tail_) {
        unlink(tile);
        append(tile);
    }
    if (state & bit)
        return false;
    state |= bit;
    ++changes_;
    return true;
}

int32_t VQActiveList::NextTileToRelease(int32_t count)
{
    return nextToRelease(count, 1);
}

int32_t VQActiveList::NextUndoToRelease(int32_t count)
{
    return nextToRelease(count, 2);
}

int32_t VQActiveList::nextToRelease(int32_t count, int32_t bit)
{
    if (count == -1)
        count = KeepCount;
    // Entries are counted, not bits: a tile held both ways counts once.
    if (count_ <= count)
        return -1;
    for (int32_t tile = head_; tile != -1; tile = next_[size_t(tile)]) {
        int32_t& state = States[size_t(tile)];
        if (!(state & bit))
            continue;
        state &= ~bit;
        ++changes_;
        // A tile in state 3 that gives up its own access keeps state 2 and its place in the order;
        // the entry goes only with the last bit.
        if (state == 0)
            unlink(tile);
        return tile;
    }
    return -1;
}

void VQActiveList::append(int32_t tile)
{
    const size_t t = size_t(tile);
    prev_[t] = tail_;
    next_[t] = -1;
    if (tail_ != -1)
        next_[size_t(tail_)] = tile;
    else
        head_ = tile;
    tail_ = tile;
    linked_[t] = 1;
    ++count_;
    ++changes_;
}

void VQActiveList::unlink(int32_t tile)
{
    const size_t t = size_t(tile);
    if (!linked_[t])
        return;
    if (prev_[t] != -1)
        next_[size_t(prev_[t])] = next_[t];
    else
        head_ = next_[t];
    if (next_[t] != -1)
        prev_[size_t(next_[t])] = prev_[t];
    else
        tail_ = prev_[t];
    prev_[t] = next_[t] = -1;
    linked_[t] = 0;
    --count_;
    ++changes_;
}
