// The saved-region stack of the selection tool and the region undo list of
// colour grouping. Both keep copies of the carrier's region in History.
#include "imaging/WorkArea.h"

#include "platform/kit/KitRegion.h"

#include <algorithm>
#include <new>

// Last step of RestoreLast, SwapWithSaved, UndoRegion and RedoRegion. The carrier must hold the
// region before syncFromCarrier is called on it.
void VQWorkArea::selectSaved(const QRegion& region)
{
    kit::KitBitmap* carrier = Carrier();
    if (!carrier)
        return;
    kit::SetRegionHandle(*carrier, region, kit::RegionSet);
    syncFromCarrier(*carrier);
}

// True also covers the case with no carrier or no region, where nothing is saved; false means
// memory ran out.
bool VQWorkArea::AppendRegion()
{
    kit::KitBitmap* carrier = ExistingCarrier();
    if (!carrier || !kit::HasRegion(*carrier))
        return true;
    try {
        auto saved = std::make_unique<QRegion>();
        kit::GetRegionHandle(*carrier, *saved);
        History.push_back(std::move(saved));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The oldest entries go first, so the newest saved region stays at the back, where RestoreLast
    // takes it.
    while (History.size() > HistoryCapacity)
        History.erase(History.begin());
    return true;
}

void VQWorkArea::RestoreLast()
{
    // The carrier is checked before the entry is popped; otherwise the saved region would be lost
    // without being shown.
    if (History.empty() || !Carrier())
        return;
    std::unique_ptr<QRegion> newest = std::move(History.back());
    History.pop_back();
    selectSaved(*newest);
}

void VQWorkArea::SwapWithSaved()
{
    kit::KitBitmap* carrier = ExistingCarrier();
    if (!carrier || !kit::HasRegion(*carrier))
        return;
    std::unique_ptr<QRegion> current;
    try {
        current = std::make_unique<QRegion>();
    } catch (const std::bad_alloc&) {
        return;
    }
    // The copy must be taken before selectSaved replaces the carrier's region. With an empty
    // History only the push below happens, so the region is saved and stays selected.
    kit::GetRegionHandle(*carrier, *current);
    if (!History.empty()) {
        std::unique_ptr<QRegion> newest = std::move(History.back());
        History.pop_back();
        selectSaved(*newest);
    }
    History.push_back(std::move(current));
}

bool VQWorkArea::pushRegion(uint8_t pending)
{
    ++HistoryIndex;
    kit::KitBitmap* carrier = ExistingCarrier();
    if (!carrier || !kit::HasRegion(*carrier))
        return true;
    // Entries from HistoryIndex on are the redo branch and are dropped. With three entries and an
    // index of 0 after undoing, the index becomes 1, entries 1 and 2 go and the new copy becomes
    // entry 1.
    const size_t keep = size_t(std::clamp<int64_t>(HistoryIndex, 0, int64_t(History.size())));
    History.erase(History.begin() + int64_t(keep), History.end());
    try {
        auto saved = std::make_unique<QRegion>();
        kit::GetRegionHandle(*carrier, *saved);
        History.push_back(std::move(saved));
    } catch (const std::bad_alloc&) {
        return false;
    }
    Pending = pending;
    return true;
}

bool VQWorkArea::PushRegion()
{
    return pushRegion(1);
}

bool VQWorkArea::PushCurrentRegion()
{
    return pushRegion(0);
}

void VQWorkArea::UndoRegion()
{
    if (Pending == 1) {
        // Saves the present region behind the current entry so that RedoRegion can return to it.
        // The push raises HistoryIndex, hence the step back.
        PushCurrentRegion();
        --HistoryIndex;
    }
    if (History.empty() || HistoryIndex <= 0) {
        HistoryIndex = -1;
        Clear(false);
        return;
    }
    if (!Carrier())
        return;
    --HistoryIndex;
    // pushRegion raises the index even when there is no region to save, so it can lie past the
    // end: index 4 with two entries steps to 3 and is cut to 1.
    HistoryIndex = std::min<int32_t>(HistoryIndex, int32_t(History.size()) - 1);
    selectSaved(*History[size_t(HistoryIndex)]);
}

void VQWorkArea::RedoRegion()
{
    const int32_t last = int32_t(History.size()) - 1;
    if (HistoryIndex >= last)
        return;
    ++HistoryIndex;
    if (!Carrier())
        return;
    HistoryIndex = std::min(HistoryIndex, last);
    selectSaved(*History[size_t(HistoryIndex)]);
}
