// How the engine names a row: by position, by key, by position in the sorted order, by
// position in the underlying table data, or (for accessor reads) an aggregate over all rows.
#pragma once

#include <cstdint>

enum EROW : std::int32_t
{
    EROW_Index = 0,
    EROW_Key = 1,
    EROW_SortedIndex = 2,
    EROW_GlobalIndex = 3,
    EROW_Sum = 4,
    EROW_Max = 5,
    EROW_Min = 6,
    EROW_Average = 7,
    EROW_Last = 7,
};
