// Basic_CHandleTable: the one table for objects that scripts and other outside holders name by
// an integer. The holder gets a handle in place of an address, and every use looks the handle
// up again, so a handle whose object is gone, a handle of another table, or a number that was
// never issued finds nothing.
#pragma once

#include "core/basic/Assert.h"
#include "core/basic/Format.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

// Every table of the program has a kind of its own, carried in its handles, so that a handle
// handed to the wrong table is refused rather than read as one of that table's objects.
enum Basic_EHandleKind : std::int32_t
{
    Basic_eHandleKind_ScriptFile = 1,
    Basic_eHandleKind_FileBuffer = 2,
    Basic_eHandleKind_FileListing = 3,
    Basic_eHandleKind_NativeMemory = 4,
    Basic_eHandleKind_MessageTarget = 5,
    Basic_eHandleKind_NetMessage = 6,
    // The menu engine's objects as the menu scripts hold them.
    Basic_eHandleKind_MenuKit = 7,
    Basic_eHandleKind_MenuSingle = 8,
    Basic_eHandleKind_MenuSpriteMap = 9,
    Basic_eHandleKind_MenuSprite = 10,
    Basic_eHandleKind_MenuMesh = 11,
    Basic_eHandleKind_MenuTexture = 12,
    Basic_eHandleKind_MenuDisplayList = 13,
    // Kinds go up to 15 (four bits of the handle).
};

// A handle is the table's kind in bits 27-30, the slot's generation (1..2047) in bits 16-26 and
// the slot number + 1 in bits 0-15: always positive, never 0 (which names nothing).
//
// THolder is what a slot keeps: std::unique_ptr<T> for a table that owns its objects, T* for
// one whose objects register themselves and give their handle back when they go.
template <typename T, typename THolder = std::unique_ptr<T>>
class Basic_CHandleTable
{
public:
    // _szName names the objects in reports ("file", "message target").
    Basic_CHandleTable(Basic_EHandleKind _eKind, const char* _szName) : m_iKind(_eKind & 0xF), m_szName(_szName) {}

    Basic_CHandleTable(const Basic_CHandleTable&) = delete;
    Basic_CHandleTable& operator=(const Basic_CHandleTable&) = delete;

    // Takes the object; its new handle, or 0 (reported) for a null object or when every slot is
    // in use (the object is then dropped).
    std::int32_t m_fn_iAdd(THolder _oObject)
    {
        if (!VZ_CHECK(_oObject != nullptr, Basic_fnFormat("null %s given a handle", m_szName)))
            return 0;
        std::size_t uiSlot = 0;
        if (!m_auiFree.empty())
        {
            // The slot freed longest ago: a stale handle then stays refused for as long as
            // possible before its slot and generation come round again.
            uiSlot = m_auiFree.front();
            m_auiFree.pop_front();
        }
        else if (VZ_CHECK(m_aoSlots.size() < s_uiMaxSlots, Basic_fnFormat("too many %s objects", m_szName)))
        {
            uiSlot = m_aoSlots.size();
            m_aoSlots.emplace_back();
        }
        else
        {
            return 0;
        }
        SSlot& roSlot = m_aoSlots[uiSlot];
        roSlot.m_oObject = std::move(_oObject);
        return (m_iKind << s_iKindShift) | (roSlot.m_iGeneration << s_iGenerationShift) | static_cast<std::int32_t>(uiSlot + 1);
    }

    // The live object of the handle; null, after a report that says why, for 0, a handle of
    // another kind, one whose object is gone, or a number that was never a handle.
    T* m_fn_poGet(std::int32_t _iHandle) const
    {
        const SSlot* poSlot = m_fn_poFindSlot(_iHandle);
        if (poSlot == nullptr)
            m_fn_vReportBadHandle(_iHandle);
        return poSlot != nullptr ? fnAddressOf(poSlot->m_oObject) : nullptr;
    }

    // The same without a report: for callers that only probe, or that report in their own words.
    T* m_fn_poFind(std::int32_t _iHandle) const
    {
        const SSlot* poSlot = m_fn_poFindSlot(_iHandle);
        return poSlot != nullptr ? fnAddressOf(poSlot->m_oObject) : nullptr;
    }

    // Gives the object back to the caller and retires the handle; for a handle that names
    // nothing, the report of m_fn_poGet and an empty holder.
    THolder m_fn_oRemove(std::int32_t _iHandle)
    {
        SSlot* poSlot = const_cast<SSlot*>(m_fn_poFindSlot(_iHandle));
        if (poSlot == nullptr)
        {
            m_fn_vReportBadHandle(_iHandle);
            return THolder();
        }
        THolder oObject = std::move(poSlot->m_oObject);
        poSlot->m_oObject = THolder();
        poSlot->m_iGeneration = poSlot->m_iGeneration % s_iMaxGeneration + 1;
        m_auiFree.push_back(static_cast<std::size_t>(_iHandle & s_iSlotMask) - 1);
        return oObject;
    }

    // The number of live objects.
    int m_fn_iGetCount() const { return static_cast<int>(m_aoSlots.size() - m_auiFree.size()); }

private:
    struct SSlot
    {
        THolder m_oObject{};
        std::int32_t m_iGeneration = 1;
    };

    static constexpr std::int32_t s_iSlotMask = 0xFFFF;
    static constexpr std::size_t s_uiMaxSlots = 0xFFFF;
    static constexpr std::int32_t s_iGenerationShift = 16;
    static constexpr std::int32_t s_iMaxGeneration = 0x7FF;
    static constexpr std::int32_t s_iKindShift = 27;

    static T* fnAddressOf(const std::unique_ptr<T>& _roObject) { return _roObject.get(); }
    static T* fnAddressOf(T* _poObject) { return _poObject; }

    const SSlot* m_fn_poFindSlot(std::int32_t _iHandle) const
    {
        const std::int32_t iSlotNumber = _iHandle & s_iSlotMask;
        if (_iHandle <= 0 || (_iHandle >> s_iKindShift) != m_iKind || iSlotNumber == 0 ||
            static_cast<std::size_t>(iSlotNumber) > m_aoSlots.size())
            return nullptr;
        const SSlot& roSlot = m_aoSlots[static_cast<std::size_t>(iSlotNumber) - 1];
        if (roSlot.m_oObject == nullptr || roSlot.m_iGeneration != ((_iHandle >> s_iGenerationShift) & s_iMaxGeneration))
            return nullptr;
        return &roSlot;
    }

    // Says why a handle names nothing here.
    void m_fn_vReportBadHandle(std::int32_t _iHandle) const
    {
        const char* szWhy = "never issued";
        if (_iHandle == 0)
            szWhy = "none";
        else if (_iHandle < 0 || (_iHandle >> s_iKindShift) == 0)
            szWhy = "not a handle"; // no table has kind 0
        else if ((_iHandle >> s_iKindShift) != m_iKind)
            szWhy = "a handle of another kind";
        else if (const std::size_t uiSlotNumber = static_cast<std::size_t>(_iHandle & s_iSlotMask);
                 uiSlotNumber != 0 && uiSlotNumber <= m_aoSlots.size())
            szWhy = "its object is gone";
        VZ_REPORT("handle names a live object", Basic_fnFormat("bad %s handle %d: %s", m_szName, _iHandle, szWhy));
    }

    std::int32_t m_iKind;
    const char* m_szName;
    std::vector<SSlot> m_aoSlots;
    std::deque<std::size_t> m_auiFree;
};
