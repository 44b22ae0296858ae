/*
 * Keeps pixel copies in memory under a key, so that a copy can be found again by key or picked by
 * age, oldest first. A copy that is let go hands its buffer to a spare list for its size, and the
 * next copy of that size takes it from there instead of allocating. The copies, the age index and
 * the byte counts must change together, which is why single copies are let go through release.
 * Running out of memory is reported as false or costs a spare buffer.
 */
#include "imaging/UndoCopyStore.h"

#include <algorithm>
#include <cstring>
#include <new>

// One total for all stores, held and spare bytes together; each store adds and takes away only its
// own share.
std::atomic<int64_t> TUndoCopyStore::allBytes_ {0};

TUndoCopyStore::~TUndoCopyStore()
{
    Clear();
}

void TUndoCopyStore::addHeld(int64_t bytes)
{
    heldBytes_ += bytes;
    allBytes_ += bytes;
}

void TUndoCopyStore::addSpare(int64_t bytes)
{
    spareBytes_ += bytes;
    allBytes_ += bytes;
}

const uint8_t* TUndoCopyStore::Find(const Key& key, size_t size) const
{
    auto it = copies_.find(key);
    // A copy of another size counts as absent, so the caller can read size bytes from the result.
    return it != copies_.end() && it->second.Pixels.size() == size ? it->second.Pixels.data() : nullptr;
}

kit::PixelBuffer TUndoCopyStore::takeBuffer(size_t size)
{
    auto it = spare_.find(size);
    // An empty list can stay behind when a push into it ran out of memory.
    if (it == spare_.end() || it->second.empty()) {
        kit::PixelBuffer buffer;
        buffer.resize(size);  // left uncleared: the caller writes every byte
        return buffer;
    }
    kit::PixelBuffer buffer = std::move(it->second.back());
    it->second.pop_back();
    addSpare(-int64_t(buffer.size()));
    if (it->second.empty())
        spare_.erase(it);
    return buffer;
}

bool TUndoCopyStore::Put(const Key& key, const uint8_t* data, size_t size)
{
    ++changes_;
    auto it = copies_.find(key);
    if (it != copies_.end() && it->second.Pixels.size() != size) {
        release(it);
        it = copies_.end();
    }
    if (it == copies_.end()) {
        try {
            it = copies_.emplace(key, Copy {takeBuffer(size), 0}).first;
        } catch (const std::bad_alloc&) {
            return false;
        }
        addHeld(int64_t(size));
    } else {
        // The old age goes first, so a key stands in the age index once; rewriting a copy makes it
        // the newest.
        byAge_.erase(it->second.Age);
    }
    std::memcpy(it->second.Pixels.data(), data, size);
    it->second.Age = ++nextAge_;
    byAge_.emplace(it->second.Age, key);
    return true;
}

bool TUndoCopyStore::PutBuffer(const Key& key, kit::PixelBuffer& pixels)
{
    auto it = copies_.find(key);
    if (it != copies_.end())
        release(it);
    try {
        // The key gets its place before the pixels are moved, so on failure the caller still has
        // its buffer, though the former copy is already released.
        it = copies_.try_emplace(key).first;
    } catch (const std::bad_alloc&) {
        return false;
    }
    ++changes_;
    it->second.Pixels = std::move(pixels);
    addHeld(int64_t(it->second.Pixels.size()));
    it->second.Age = ++nextAge_;
    byAge_.emplace(it->second.Age, key);
    return true;
}

bool TUndoCopyStore::TakeSpare(size_t size, kit::PixelBuffer& buffer)
{
    try {
        buffer = takeBuffer(size);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void TUndoCopyStore::GiveSpare(kit::PixelBuffer&& buffer)
{
    const size_t size = buffer.size();
    if (size == 0)
        return;
    try {
        spare_[size].push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
        return;  // freed with the caller's buffer
    }
    addSpare(int64_t(size));
}

bool TUndoCopyStore::Oldest(Key& key, const kit::PixelBuffer*& pixels) const
{
    if (byAge_.empty())
        return false;
    key = byAge_.begin()->second;
    pixels = &copies_.at(key).Pixels;
    return true;
}

void TUndoCopyStore::release(std::map<Key, Copy>::iterator it)
{
    ++changes_;
    byAge_.erase(it->second.Age);
    addHeld(-int64_t(it->second.Pixels.size()));
    addSpare(int64_t(it->second.Pixels.size()));
    const size_t size = it->second.Pixels.size();
    try {
        spare_[size].push_back(std::move(it->second.Pixels));
    } catch (const std::bad_alloc&) {
        // A failed push leaves the buffer in the copy, so the erase below frees it.
        addSpare(-int64_t(size));  // the buffer is freed with its copy
    }
    copies_.erase(it);
}

void TUndoCopyStore::Release(const Key& key)
{
    auto it = copies_.find(key);
    if (it != copies_.end())
        release(it);
}

void TUndoCopyStore::ReleaseFile(uint32_t file)
{
    auto it = copies_.lower_bound(Key {file, INT64_MIN});
    // The iterator steps on before release erases its element.
    while (it != copies_.end() && it->first.File == file)
        release(it++);
}

void TUndoCopyStore::ReleaseAllBut(const std::vector<Key>& live)
{
    auto next = live.begin();
    for (auto it = copies_.begin(); it != copies_.end();) {
        // Needs live sorted in key order: both walks only go forward.
        next = std::lower_bound(next, live.end(), it->first);
        if (next != live.end() && *next == it->first)
            ++it;
        else
            release(it++);
    }
}

void TUndoCopyStore::TrimSpare(int64_t keep)
{
    for (auto it = spare_.begin(); it != spare_.end() && spareBytes_ > std::max<int64_t>(keep, 0);) {
        std::vector<kit::PixelBuffer>& list = it->second;
        // With keep 100 and three spares of 64 bytes, 192 falls to 128, then 64, and one stays.
        while (!list.empty() && spareBytes_ > std::max<int64_t>(keep, 0)) {
            addSpare(-int64_t(list.back().size()));
            list.pop_back();
        }
        it = list.empty() ? spare_.erase(it) : std::next(it);
    }
}

void TUndoCopyStore::Clear()
{
    ++changes_;
    copies_.clear();
    byAge_.clear();
    spare_.clear();
    addHeld(-heldBytes_);
    addSpare(-spareBytes_);
}
