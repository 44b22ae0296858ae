// One entry of the jacquard tool's weave list. The weave is found in the
// library by its group, kind, item name and weave name; WeaveIndex and
// ItemIndex are worked out again on every load.
#pragma once

#include <QString>
#include <cstdint>

struct tagTexureData {
    uint8_t Group = 0; // 0 foundation, 1 derivation, 2 speciality
    uint8_t Kind = 0; // 0 Plain, 1 Twill, 2 Satin
    QString ItemName; // foundation: "%d x %d" of the size; otherwise the item's name
    QString WeaveName;
    uint8_t CellSize = 3; // pixels per weave cell when printed
    uint8_t WeaveIndex = 0;
    uint8_t ItemIndex = 0;
    uint8_t Mirror = 0; // 0 .. 3
    uint8_t Used = 0; // 1: saved to jacquard files and printed
};
