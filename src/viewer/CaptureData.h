// Captured pieces: copies of work-area pieces (or of a given bitmap) that the
// Capture menu keeps for the fill tool and the capture edit window. A record
// owns its image and mask and is only handed out complete.
#pragma once

#include "imaging/TileRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class TUnionBitmap;

class TCaptureData {
public:
    TCaptureData();
    ~TCaptureData();
    TCaptureData(const TCaptureData&) = delete;
    TCaptureData& operator=(const TCaptureData&) = delete;

    // 0: captured by the user or from a given bitmap; 1: the fill tool's
    // capture of a full-colour work area.
    uint8_t Kind = 0;
    TileRect Rect;  // where it was taken, design pixels
    std::unique_ptr<TUnionBitmap> Image;
    std::unique_ptr<TUnionBitmap> Mask;
};

constexpr uint8_t CaptureKindUser = 0;
constexpr uint8_t CaptureKindFill = 1;

// The program-wide list the frame keeps for the whole run; the list owns its
// pieces. Its order is the order the capture windows number them in.
using TCaptureList = std::vector<std::unique_ptr<TCaptureData>>;
extern TCaptureList CaptureList;

// The Capture menu's list operations: Overwrite replaces the first user
// piece (or goes to the head); Insert goes behind a fill piece at the head,
// else to the head; DeleteUserCaptures frees every user piece.
void CaptureOverwrite(TCaptureList& list, std::unique_ptr<TCaptureData> piece);
void CaptureInsert(TCaptureList& list, std::unique_ptr<TCaptureData> piece);
void DeleteUserCaptures(TCaptureList& list);
