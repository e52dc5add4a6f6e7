// The handle table of message targets: a handle is a slot number and the slot's generation, so
// a handle outlived by its target, or a number that was never a handle, finds nothing.
#include "core/value/MessageTarget.h"

#include "core/basic/Assert.h"

#include <vector>

namespace {

struct SSlot
{
    Net_CMessageTarget* m_poTarget = nullptr;
    // Raised each time the slot is given back; 1 to 0x7FFF, so that handles stay positive.
    std::int32_t m_iGeneration = 1;
};

// Slot numbers 1 to 0xFFFF (the low 16 bits of a handle).
constexpr std::size_t g_uiMaxSlots = 0xFFFF;

// Never destroyed: a target that lives in a static object may give its handle back while the
// program exits.
std::vector<SSlot>& fnSlots()
{
    static auto* s_paoSlots = new std::vector<SSlot>();
    return *s_paoSlots;
}

std::vector<std::size_t>& fnFreeSlots()
{
    static auto* s_pauiFree = new std::vector<std::size_t>();
    return *s_pauiFree;
}

std::int32_t fnMakeHandle(std::size_t _uiSlot, std::int32_t _iGeneration)
{
    return (_iGeneration << 16) | static_cast<std::int32_t>(_uiSlot + 1);
}

} // namespace

Net_CMessageTarget::Net_CMessageTarget() : m_iHandle(0)
{
    std::vector<SSlot>& raoSlots = fnSlots();
    std::vector<std::size_t>& rauiFree = fnFreeSlots();
    std::size_t uiSlot = 0;
    if (!rauiFree.empty())
    {
        uiSlot = rauiFree.back();
        rauiFree.pop_back();
    }
    else if (VZ_CHECK(raoSlots.size() < g_uiMaxSlots, "too many message targets: this one gets no handle"))
    {
        uiSlot = raoSlots.size();
        raoSlots.emplace_back();
    }
    else
    {
        return;
    }
    raoSlots[uiSlot].m_poTarget = this;
    m_iHandle = fnMakeHandle(uiSlot, raoSlots[uiSlot].m_iGeneration);
}

Net_CMessageTarget::~Net_CMessageTarget()
{
    if (m_iHandle == 0)
        return;
    const std::size_t uiSlot = static_cast<std::size_t>(m_iHandle & 0xFFFF) - 1;
    SSlot& roSlot = fnSlots()[uiSlot];
    roSlot.m_poTarget = nullptr;
    roSlot.m_iGeneration = roSlot.m_iGeneration % 0x7FFF + 1;
    fnFreeSlots().push_back(uiSlot);
}

Net_CMessageTarget* Net_CMessageTarget::s_fn_poFromHandle(std::int32_t _iHandle)
{
    const std::int32_t iSlotNumber = _iHandle & 0xFFFF;
    const std::vector<SSlot>& raoSlots = fnSlots();
    if (_iHandle <= 0 || iSlotNumber == 0 || static_cast<std::size_t>(iSlotNumber) > raoSlots.size())
        return nullptr;
    const SSlot& roSlot = raoSlots[static_cast<std::size_t>(iSlotNumber) - 1];
    return roSlot.m_iGeneration == (_iHandle >> 16) ? roSlot.m_poTarget : nullptr;
}
