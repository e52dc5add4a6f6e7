// The rotating step tables: a handler that has to run only every 8th (or 32nd) step connects
// to one entry of GFSpread8Slots (GFSpread32Slots); each step the time manager fires the next
// entry in turn, with the step times 8 (32), so the work of those handlers is spread over the
// steps. Each table has one lock, taken around each call and each connection.
#pragma once

#include "core/signal/Event.h"

#include <cstdint>

template <unsigned NumSlots>
class GFSpreadSlots
{
public:
    // Moves to the next entry (from the last back to the first) and fires it with the value.
    void m_fn_vCall(float _fValue)
    {
        CMutexLock oLock(&m_oMutex);
        m_uiIndex = (m_uiIndex + 1) % NumSlots;
        m_aoSlots[m_uiIndex].m_fn_rFire(_fValue);
    }

    // Connects a handler to one entry; an entry beyond the table is reported.
    void m_fn_vConnect(unsigned _uiEntry, Reg_CPeer<int(float)>* _poHandler)
    {
        if (!VZ_CHECK(_uiEntry < NumSlots, "GFSpreadSlots : no such entry"))
            return;
        CMutexLock oLock(&m_oMutex);
        m_aoSlots[_uiEntry].m_fn_vLinkBoth(_poHandler, true);
    }

    std::uint32_t m_fn_uiGetIndex() const { return m_uiIndex; }
    CMutex* m_fn_poGetMutex() { return &m_oMutex; }

private:
    std::uint32_t m_uiIndex = 0;
    Reg_CEvent<int(float)> m_aoSlots[NumSlots];
    CMutex m_oMutex;
};

GFSpreadSlots<8>* GFSpread8Slots();
GFSpreadSlots<32>* GFSpread32Slots();
