/*
 * Reads and writes blocks of vector objects. ReadObjects fills a private list, renumbers its
 * groups and then moves the objects to the target, with undo steps if asked. On the way out
 * ObjectsToWrite chooses the objects, WriteObjects or SaveVectorObjects writes the header, and
 * writeRecords writes the records. The choice and the coordinate offset must follow the same
 * flags, or objects chosen by area would be placed wrongly.
 */
#include "vector/VecBlock.h"

#include "platform/BinaryStream.h"
#include "vector/VecArea.h"
#include "vector/VecReach.h"
#include "vector/VecRecord.h"
#include "vector/VectorUndo.h"

#include <QHash>
#include <climits>
#include <map>

namespace {

// Groups of the block never join groups of the drawing: each group number
// met gets the next base of the counter, in ascending order.
void renumberGroups(TVecList& block, int32_t* counter)
{
    int32_t localCounter = 0;
    int32_t& next = counter ? *counter : localCounter;
    std::map<int32_t, int32_t> bases;
    // Codes below 10000 belong to no group and stay as they are.
    for (const auto& object : block)
        if (object->GroupCode / 10000 >= 1)
            bases.emplace(object->GroupCode / 10000, 0);
    for (auto& [group, base] : bases) {
        // Leaves room for the new base plus the largest member part, 0x1FF. When the counter would
        // pass that, the function ends before any object's code is changed.
        if (next > INT32_MAX - 10000 - 0x1FF)
            return;
        next += 10000;
        base = next;
    }
    for (auto& object : block) {
        const auto base = bases.find(object->GroupCode / 10000);
        // The low nine bits of the member part are kept under the new base. With the counter at
        // 90000, groups 2 and 7 get 100000 and 110000, so 20005 becomes 100005.
        if (base != bases.end())
            object->GroupCode = ((object->GroupCode % 10000) & 0x1FF) + base->second;
    }
}

// Objects written by an area are placed relative to its corner.
QPoint writtenOffset(const TVecBlockWriteSource& source, int flags)
{
    const bool rebased = source.Area && !(flags & (VecFlagSelectedOnly | VecFlagAllLayers));
    return rebased ? QPoint(source.Area->left, source.Area->top) : QPoint();
}

bool writeRecords(platform::BinaryWriter& out, const std::vector<const TVecData*>& objects,
    const TVecBlockWriteSource& source, int32_t version, bool* stripped)
{
    QHash<const TVecData*, int32_t> positions;
    TRecordWriteState state;
    state.Version = version;
    state.Offset = writtenOffset(source, source.Flags);
    state.StripFills = source.Flags & VecFlagStripFills;
    state.PathIndex = [&](const TVecData& path) {
        // Only a path written before its text, and one that can carry it.
        return path.IsCurve() ? positions.value(&path, -1) : -1;
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        if (!WriteObjectRecord(out, *objects[i], state))
            return false;
        // Entered after the record is written, so a path text finds just the paths before it; the
        // position counts written objects, not places in the drawing's list.
        positions.insert(objects[i], int32_t(i));
    }
    if (stripped)
        *stripped = state.Stripped;
    return out.ok();
}

} // namespace

TMessageCode ReadObjects(platform::BinaryReader& in, TVecBlockReadTarget& target)
{
    const int32_t version = in.i32();
    if (!in.ok())
        return ErrReadFile;
    if (!IsReadableRecordVersion(version))
        return version > RecordVersionNewest ? InfoNewerFileVersion : ErrReadFile;
    const int32_t count = in.i32();
    TRecordReadState state;
    state.Version = version;
    state.LayerKey = target.LayerKey;
    // Each record is taken to need at least 17 bytes, 18 from version 150, so a count the
    // remaining data cannot hold is refused before the loop: 180 bytes at version 150 allow at
    // most 10.
    if (!in.ok() || count < 0 || count > in.remaining() / (17 + (version >= 150 ? 1 : 0)) || !target.List)
        return ErrReadFile;
    TVecList block;
    // Gives the record reader the objects read so far, among which a path text's index can be
    // looked up.
    state.Block = &block;
    for (int32_t i = 0; i < count; ++i) {
        auto object = std::make_unique<TVecData>(target.LayerKey);
        if (!ReadObjectRecord(in, *object, state))
            return ErrReadFile;
        // Empty objects are dropped. ObjectsToWrite leaves them out too, so they do not shift the
        // positions that path indexes refer to.
        if (object->Count >= 1)
            block.push_back(std::move(object));
    }
    // Done while the block is still separate, so groups already in the target list are not
    // touched.
    renumberGroups(block, target.GroupCounter);
    TVecList& list = *target.List;
    bool first = true;
    for (auto& object : block) {
        object->Selected = target.FloatingActive;
        list.push_back(std::move(object));
        if (target.FloatingActive && target.Undo) {
            // Recorded after the append, because the step names the object by its index in the
            // list. The first flag is true for one object, which keeps the whole insertion in one
            // bundle.
            target.Undo->Record(UndoCreate, int32_t(list.size()) - 1, &list, 0, first);
            first = false;
        }
    }
    return NoError;
}

std::vector<const TVecData*> ObjectsToWrite(const TVecBlockWriteSource& source, bool formB)
{
    std::vector<const TVecData*> objects;
    if (!source.List)
        return objects;
    // Form B drops these two flags, so the layer and area tests apply to it in every case.
    const int flags = formB ? source.Flags & ~(VecFlagSelectedOnly | VecFlagAllLayers) : source.Flags;
    const bool useRect = source.Area && !(flags & (VecFlagSelectedOnly | VecFlagAllLayers));
    const TileRect rect = source.Area ? *source.Area : TileRect {};
    const int32_t version = formB ? RecordVersionNewest : RecordVersionFor(source.FileVersion);
    for (const auto& object : *source.List) {
        if (!(flags & VecFlagAllLayers) && !object->IsOnLayer(source.LayerKey))
            continue;
        if ((flags & VecFlagSelectedOnly) && !object->Selected)
            continue;
        if (!IsObjectInRect(rect, *object, useRect, flags))
            continue;
        if (version < 170 && object->MotifPath)
            continue;
        // An object without segments or characters reads back as nothing.
        if (object->Count < 1)
            continue;
        objects.push_back(object.get());
    }
    return objects;
}

bool BlockInVecReach(const TVecBlockWriteSource& source, bool formB)
{
    const int flags = formB ? source.Flags & ~(VecFlagSelectedOnly | VecFlagAllLayers) : source.Flags;
    // Tests with the offset the writer will use, since moving points by the area's corner can
    // bring them into or out of reach.
    return ObjectsInVecReachFrom(ObjectsToWrite(source, formB), QPointF(writtenOffset(source, flags)));
}

bool WriteObjects(platform::BinaryWriter& out, const TVecBlockWriteSource& source, bool* stripped)
{
    if (stripped)
        *stripped = false;
    const std::vector<const TVecData*> objects = ObjectsToWrite(source);
    // An empty block is this single 0 byte, with no version or count after it. ReadObjects expects
    // the byte to have been consumed already.
    out.u8(objects.empty() ? 0 : 1);
    if (objects.empty())
        return out.ok();
    const int32_t version = RecordVersionFor(source.FileVersion);
    out.i32(version);
    out.i32(int32_t(objects.size()));
    return writeRecords(out, objects, source, version, stripped);
}

bool SaveVectorObjects(platform::BinaryWriter& out, const TVecBlockWriteSource& source, bool* stripped)
{
    if (stripped)
        *stripped = false;
    const std::vector<const TVecData*> objects = ObjectsToWrite(source, true);
    TVecBlockWriteSource formB = source;
    // writeRecords derives the offset from the flags, so they are cleared in a copy to match the
    // choice made above; otherwise objects picked by area would be written without being moved to
    // its corner.
    formB.Flags &= ~(VecFlagSelectedOnly | VecFlagAllLayers);
    out.u8(0);
    out.i32(RecordVersionNewest);
    out.i32(int32_t(objects.size()));
    return writeRecords(out, objects, formB, RecordVersionNewest, stripped);
}
