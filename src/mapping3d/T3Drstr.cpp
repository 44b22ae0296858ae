/*
 * Records removed points in a list sized in advance by Reset, so that Push never allocates and
 * answers false once the list is full.
 */
#include "mapping3d/T3Drstr.h"

void T3Drstr::Reset(int32_t capacity)
{
    Count = 0;
    Block.Valid = 0;
    Items.clear();
    Capacity = capacity > 0 ? capacity : 0;
    Items.resize(size_t(Capacity));
}

bool T3Drstr::Push(int32_t column, int32_t row)
{
    if (Count >= Capacity)
        return false;
    Items[size_t(Count++)] = { column, row };
    return true;
}
