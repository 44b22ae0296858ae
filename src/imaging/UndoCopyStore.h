// Tile copies of the tile undo held in memory, by undo-file number and byte
// offset, oldest first.
//
// Invariant: a copy held here is what its place in the undo file holds; the
// file's bytes at that place count only when no copy is held for it. A
// copy leaves the store only by being written out (its buffer then goes to
// the spare buffers, as does a copy no step can reach any more).
//
// Every store of the process adds its held and spare bytes to one total, so
// the undo managers of many open designs and layers can keep their copies
// within one memory budget between them.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <atomic>
#include <compare>
#include <cstdint>
#include <map>
#include <vector>

class TUndoCopyStore {
public:
    TUndoCopyStore() = default;
    ~TUndoCopyStore();
    TUndoCopyStore(const TUndoCopyStore&) = delete;
    TUndoCopyStore& operator=(const TUndoCopyStore&) = delete;

    struct Key {
        uint32_t File = 0;
        int64_t Offset = 0;
        auto operator<=>(const Key&) const = default;
    };

    // The held copy at key when it has size bytes, else none. The bytes stay
    // where they are while Changes() stays the same.
    const uint8_t* Find(const Key& key, size_t size) const;
    // Holds a copy of size bytes at key, the newest, in place of what was
    // held there. False when no memory could be had; nothing is held at key
    // then.
    bool Put(const Key& key, const uint8_t* data, size_t size);
    // The same with the buffer itself held, uncopied. False (pixels left as
    // they were) when no memory could be had.
    bool PutBuffer(const Key& key, kit::PixelBuffer& pixels);
    // A buffer of size bytes, their values undefined: a spare one, else a
    // new one. False when no memory could be had.
    bool TakeSpare(size_t size, kit::PixelBuffer& buffer);
    // The buffer joins the spare buffers (or is freed when it cannot).
    void GiveSpare(kit::PixelBuffer&& buffer);
    // The oldest held copy; false when none is held.
    bool Oldest(Key& key, const kit::PixelBuffer*& pixels) const;
    void Release(const Key& key);
    void ReleaseFile(uint32_t file);
    // Releases every held copy whose key is not in live (sorted).
    void ReleaseAllBut(const std::vector<Key>& live);
    // Frees spare buffers until at most keep bytes of them are left.
    void TrimSpare(int64_t keep);
    void Clear();

    int64_t HeldBytes() const { return heldBytes_; }
    int64_t SpareBytes() const { return spareBytes_; }
    size_t HeldCount() const { return copies_.size(); }
    // Counts every Put and every copy let go: a pointer Find gave may have
    // moved or been reused once it changes.
    uint64_t Changes() const { return changes_; }
    // Held and spare bytes of every store of the process.
    static int64_t AllBytes() { return allBytes_.load(std::memory_order_relaxed); }

private:
    struct Copy {
        kit::PixelBuffer Pixels;
        uint64_t Age = 0;
    };

    void release(std::map<Key, Copy>::iterator it);
    void addHeld(int64_t bytes);
    void addSpare(int64_t bytes);
    kit::PixelBuffer takeBuffer(size_t size);

    std::map<Key, Copy> copies_;
    std::map<uint64_t, Key> byAge_;
    std::map<size_t, std::vector<kit::PixelBuffer>> spare_;
    int64_t heldBytes_ = 0;
    int64_t spareBytes_ = 0;
    uint64_t nextAge_ = 0;
    uint64_t changes_ = 0;
    static std::atomic<int64_t> allBytes_;
};
