// VM_CHandleTable: the objects that scripts hold as integers (files, buffers, listings, areas
// of native memory) live here, and scripts get a handle in place of an address. Every use
// looks the handle up again, so a handle that was closed, never issued, or issued for another
// kind of object finds nothing.
#pragma once

#include "core/basic/Assert.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A handle is the table's kind in bits 28-30, the slot's generation in bits 16-27 and the slot
// number + 1 in bits 0-15: always positive, never 0 (which names nothing).
template <typename T>
class VM_CHandleTable
{
public:
    // _iKind (1..7) tells the tables of one program apart.
    explicit VM_CHandleTable(int _iKind) : m_iKind(_iKind & 7) {}

    VM_CHandleTable(const VM_CHandleTable&) = delete;
    VM_CHandleTable& operator=(const VM_CHandleTable&) = delete;

    // Takes the object; its new handle, or 0 (reported) when every slot is in use.
    std::int32_t m_fn_iAdd(std::unique_ptr<T> _poObject)
    {
        std::size_t uiSlot = 0;
        if (!m_auiFree.empty())
        {
            uiSlot = m_auiFree.back();
            m_auiFree.pop_back();
        }
        else if (VZ_CHECK(m_aoSlots.size() < s_uiMaxSlots, "too many objects held by the scripts"))
        {
            uiSlot = m_aoSlots.size();
            m_aoSlots.emplace_back();
        }
        else
        {
            return 0;
        }
        SSlot& roSlot = m_aoSlots[uiSlot];
        roSlot.m_poObject = std::move(_poObject);
        return (m_iKind << 28) | (roSlot.m_iGeneration << 16) | static_cast<std::int32_t>(uiSlot + 1);
    }

    // The live object of the handle, or null.
    T* m_fn_poGet(std::int32_t _iHandle) const
    {
        const SSlot* poSlot = m_fn_poFindSlot(_iHandle);
        return poSlot != nullptr ? poSlot->m_poObject.get() : nullptr;
    }

    // Gives the object back to the caller and retires the handle; null when the handle names
    // nothing.
    std::unique_ptr<T> m_fn_poRemove(std::int32_t _iHandle)
    {
        SSlot* poSlot = const_cast<SSlot*>(m_fn_poFindSlot(_iHandle));
        if (poSlot == nullptr)
            return nullptr;
        std::unique_ptr<T> poObject = std::move(poSlot->m_poObject);
        poSlot->m_iGeneration = poSlot->m_iGeneration % s_iMaxGeneration + 1;
        m_auiFree.push_back(static_cast<std::size_t>(_iHandle & 0xFFFF) - 1);
        return poObject;
    }

    // The number of live objects.
    int m_fn_iGetCount() const { return static_cast<int>(m_aoSlots.size() - m_auiFree.size()); }

private:
    struct SSlot
    {
        std::unique_ptr<T> m_poObject;
        std::int32_t m_iGeneration = 1;
    };

    static constexpr std::size_t s_uiMaxSlots = 0xFFFF;
    static constexpr std::int32_t s_iMaxGeneration = 0xFFF;

    const SSlot* m_fn_poFindSlot(std::int32_t _iHandle) const
    {
        const std::int32_t iSlotNumber = _iHandle & 0xFFFF;
        if (_iHandle <= 0 || ((_iHandle >> 28) & 7) != m_iKind || iSlotNumber == 0 ||
            static_cast<std::size_t>(iSlotNumber) > m_aoSlots.size())
            return nullptr;
        const SSlot& roSlot = m_aoSlots[static_cast<std::size_t>(iSlotNumber) - 1];
        if (roSlot.m_poObject == nullptr || roSlot.m_iGeneration != ((_iHandle >> 16) & s_iMaxGeneration))
            return nullptr;
        return &roSlot;
    }

    std::int32_t m_iKind;
    std::vector<SSlot> m_aoSlots;
    std::vector<std::size_t> m_auiFree;
};
