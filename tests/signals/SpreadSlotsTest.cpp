// The rotating step tables: each entry fired in turn, once per round.
#include "signals/SpreadSlots.h"

#include "core/signal/Slot.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the values it is fired with, so a test can tell both how often and with what an entry was
// called. The slot's delegate holds the address of this object, so a handler must stay where it
// was made.
class CEntryHandler
{
public:
    CEntryHandler() { m_oSlot.m_fn_vSetDelegate(this, &CEntryHandler::m_fn_iOnStep); }
    int m_fn_iOnStep(float _fValue)
    {
        m_afValues.push_back(_fValue);
        return 0;
    }
    Reg_CSlot<int(float)> m_oSlot;
    std::vector<float> m_afValues;
};

template <unsigned NumSlots>
void fnCheckOneRound(GFSpreadSlots<NumSlots>* _poTable)
{
    // The handlers are held by pointer because the vector moves its elements when it grows, and
    // the delegates still point at the handlers.
    std::vector<std::unique_ptr<CEntryHandler>> apoHandlers;
    for (unsigned i = 0; i < NumSlots; ++i)
    {
        apoHandlers.push_back(std::make_unique<CEntryHandler>());
        _poTable->m_fn_vConnect(i, &apoHandlers.back()->m_oSlot);
    }
    const float fStep = 0.1f;
    // An entry is reached once in NumSlots calls, so it is given the time of a whole round: 0.1 *
    // 8 = 0.8 for the table of eight.
    for (unsigned i = 0; i < NumSlots; ++i)
        _poTable->m_fn_vCall(fStep * float(NumSlots));
    for (unsigned i = 0; i < NumSlots; ++i)
        EXPECT_EQ(apoHandlers[i]->m_afValues, std::vector<float>{fStep * float(NumSlots)}) << "entry " << i;
    // The next round starts again where this one started.
    const unsigned uiIndex = _poTable->m_fn_uiGetIndex();
    // A full round brought the index back to where it was, and a call moves it on before it fires.
    // With eight entries and index 7 the next one fired is (7 + 1) % 8 = 0. The index is read and
    // not assumed, since the tables are shared.
    _poTable->m_fn_vCall(1.0f);
    EXPECT_EQ(_poTable->m_fn_uiGetIndex(), (uiIndex + 1) % NumSlots);
    EXPECT_EQ(apoHandlers[(uiIndex + 1) % NumSlots]->m_afValues.size(), 2u);
}

TEST(SpreadSlots, EveryEntryFiresOncePerRound)
{
    fnCheckOneRound(GFSpread8Slots());
    fnCheckOneRound(GFSpread32Slots());
}

TEST(SpreadSlots, AnEntryBeyondTheTableIsRefused)
{
    CEntryHandler oHandler;
    // The table of eight has the entries 0 to 7, so 8 is the first one outside. The slot must be
    // left without a peer.
    GFSpread8Slots()->m_fn_vConnect(8, &oHandler.m_oSlot);
    EXPECT_EQ(oHandler.m_oSlot.m_fn_iGetNumPeers(), 0);
}

} // namespace
