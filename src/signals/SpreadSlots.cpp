// The two rotating step tables, made on first use and emptied at exit.
#include "signals/SpreadSlots.h"

GFSpreadSlots<8>* GFSpread8Slots()
{
    static GFSpreadSlots<8> s_oTable;
    return &s_oTable;
}

GFSpreadSlots<32>* GFSpread32Slots()
{
    static GFSpreadSlots<32> s_oTable;
    return &s_oTable;
}
