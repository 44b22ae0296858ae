#include "viewer/CaptureData.h"

#include "imaging/UnionBitmap.h"

#include <algorithm>

TCaptureList CaptureList;

TCaptureData::TCaptureData() = default;
TCaptureData::~TCaptureData() = default;

void CaptureOverwrite(TCaptureList& list, std::unique_ptr<TCaptureData> piece)
{
    if (!piece)
        return;
    const auto user = std::find_if(list.begin(), list.end(),
        [](const std::unique_ptr<TCaptureData>& p) { return p->Kind == CaptureKindUser; });
    if (user != list.end())
        list.erase(user);
    list.insert(list.begin(), std::move(piece));
}

void CaptureInsert(TCaptureList& list, std::unique_ptr<TCaptureData> piece)
{
    if (!piece)
        return;
    const bool fillFirst = !list.empty() && list.front()->Kind == CaptureKindFill;
    list.insert(list.begin() + (fillFirst ? 1 : 0), std::move(piece));
}

void DeleteUserCaptures(TCaptureList& list)
{
    std::erase_if(list, [](const std::unique_ptr<TCaptureData>& p) { return p->Kind == CaptureKindUser; });
}
