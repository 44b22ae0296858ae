// The points the last block deletion removed, so that "last" can bring
// exactly those back. Pushes beyond the capacity are dropped.
#pragma once

#include "mapping3d/Data3D.h"

class T3Drstr {
public:
    void Reset(int32_t capacity);
    bool Push(int32_t column, int32_t row);

    int32_t Count = 0;
    int32_t Capacity = 0;
    T3DRect Block;
    std::vector<TPointI> Items;  // (column, row)
};
