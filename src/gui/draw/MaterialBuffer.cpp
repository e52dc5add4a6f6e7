// The material buffer.
#include "gui/draw/MaterialBuffer.h"

#include "gui/draw/Device.h"

#include "core/basic/Assert.h"

namespace {
// Sorts a pass's draw chains by material using two arrays of fixed size: entries, one per
// material, and slots, the command records that are linked into one list per entry. m_fn_vBegin
// opens the pass, m_fn_bAdd appends to a material's list, and m_fn_vEnd flushes the lists to the
// device and closes it. The counts are -1 while closed, and a material's m_iBufferSlot leads back
// to its entry.
constexpr int MATERIAL_BUFFER_MIN = 33;
constexpr int MATERIAL_BUFFER_SLOTS_PER_MATERIAL = 5;
} // namespace

MaterialBuffer::MaterialBuffer(MultiAPI_CDevice* _poDevice, int _iMaterials) : m_poDevice(_poDevice)
{
    if (!VZ_CHECK(_iMaterials >= MATERIAL_BUFFER_MIN, "Bad parameter."))
        _iMaterials = MATERIAL_BUFFER_MIN;
    m_vecEntries.resize(static_cast<std::size_t>(_iMaterials));
    // Sized once, because slots point at each other and growing the array would break those links.
    // 33 materials give 165 slots.
    m_vecSlots.resize(static_cast<std::size_t>(_iMaterials) * MATERIAL_BUFFER_SLOTS_PER_MATERIAL);
}

void MaterialBuffer::m_fn_vBegin()
{
    if (!VZ_CHECK(!m_fn_bIsBegun(), "Material buffer already begun."))
    {
        // Materials of the forgotten pass must not keep pointing into it.
        for (int i = 0; i < m_iNumMaterials; ++i)
            m_vecEntries[static_cast<std::size_t>(i)].m_poMaterial->m_iBufferSlot = -1;
    }
    m_iNumMaterials = 0;
    m_iNumSlots = 0;
}

void MaterialBuffer::m_fn_vEnd()
{
    if (!VZ_CHECK(m_fn_bIsBegun(), "Material buffer not begun."))
        return;
    m_fn_vFlush();
    m_iNumMaterials = -1;
    m_iNumSlots = -1;
}

bool MaterialBuffer::m_fn_bAdd(MultiAPI_CMaterial* _poMaterial, MultiAPI_CCommand* _poChain)
{
    if (!VZ_CHECK(m_fn_bIsBegun(), "Material buffer not begun.") || !VZ_CHECK(_poMaterial != nullptr, "Bad parameter."))
        return false;
    int iEntry = _poMaterial->m_iBufferSlot;
    // The mark alone proves nothing, since copying a material copies its m_iBufferSlot too; the
    // entry must also name this very material.
    const bool bKnown = iEntry >= 0 && iEntry < m_iNumMaterials && m_vecEntries[static_cast<std::size_t>(iEntry)].m_poMaterial == _poMaterial;
    const int iSlotsNeeded = bKnown ? 1 : 2;
    if (!VZ_CHECK(m_iNumSlots + iSlotsNeeded <= static_cast<int>(m_vecSlots.size()) &&
                      (bKnown || m_iNumMaterials < static_cast<int>(m_vecEntries.size())),
                  "Material buffer full."))
        return false;
    if (!bKnown)
    {
        iEntry = m_iNumMaterials++;
        SEntry& roEntry = m_vecEntries[static_cast<std::size_t>(iEntry)];
        roEntry.m_poMaterial = _poMaterial;
        roEntry.m_iSlot = m_iNumSlots++;
        roEntry.m_iLast = roEntry.m_iSlot;
        m_vecSlots[static_cast<std::size_t>(roEntry.m_iSlot)].m_fn_vSet(MultiAPI_ECommand_SetMaterial, _poMaterial, nullptr);
        _poMaterial->m_iBufferSlot = iEntry;
    }
    SEntry& roEntry = m_vecEntries[static_cast<std::size_t>(iEntry)];
    const int iSlot = m_iNumSlots++;
    // Only the pointer is kept, so the chain must stay alive and unchanged until the flush.
    m_vecSlots[static_cast<std::size_t>(iSlot)].m_fn_vSet(MultiAPI_ECommand_Execute, _poChain, nullptr);
    // Adding A, B, A puts A in slots 0, 1 and 4 and B in 2 and 3; the flush runs 0, 1, 4, then 2,
    // 3.
    m_vecSlots[static_cast<std::size_t>(roEntry.m_iLast)].next = &m_vecSlots[static_cast<std::size_t>(iSlot)];
    roEntry.m_iLast = iSlot;
    return true;
}

void MaterialBuffer::m_fn_vFlush()
{
    if (m_iNumMaterials <= 0)
        return;
    m_poDevice->m_fn_vSetMaterialBufferFlag(0);
    for (int i = 0; i < m_iNumMaterials; ++i)
    {
        SEntry& roEntry = m_vecEntries[static_cast<std::size_t>(i)];
        m_poDevice->m_fn_vExecute(&m_vecSlots[static_cast<std::size_t>(roEntry.m_iSlot)]);
        roEntry.m_poMaterial->m_iBufferSlot = -1;
    }
    m_poDevice->m_fn_vSetMaterialBufferFlag(1);
    // Zero rather than -1: the pass stays open and can gather again after a flush.
    m_iNumMaterials = 0;
    m_iNumSlots = 0;
}
