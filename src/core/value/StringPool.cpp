// The program-wide string pool of the tagged values.
#include "core/value/StringPool.h"

#include "core/basic/Assert.h"

#include <cstring>

std::int32_t Net_CStringPool::m_fn_iTake(const char* _szText)
{
    if (!m_aiFreeIndexes.empty())
    {
        const std::int32_t iSlot = m_aiFreeIndexes.back();
        m_aiFreeIndexes.pop_back();
        m_aucFree[static_cast<std::size_t>(iSlot)] = 0;
        m_aszStrings[static_cast<std::size_t>(iSlot)].assign(_szText);
        return iSlot;
    }
    // The new slot is constructed before anything moves, and a deque never moves the others,
    // so _szText may point into the pool.
    m_aszStrings.emplace_back(_szText);
    m_aucFree.push_back(0);
    return m_iNumSlots++;
}

void Net_CStringPool::m_fn_vReplace(std::int32_t _iSlot, const char* _szText)
{
    if (!VZ_CHECK(m_fn_bIsSlot(_iSlot), "no such string slot"))
        return;
    // assign copes with a text that points into the string it replaces.
    m_aszStrings[static_cast<std::size_t>(_iSlot)].assign(_szText);
}

void Net_CStringPool::m_fn_vAppend(std::int32_t _iSlot, const char* _szText)
{
    if (!VZ_CHECK(m_fn_bIsSlot(_iSlot), "no such string slot"))
        return;
    // The length is taken first: the text may be the slot's own, which the append may move.
    const std::size_t uiLength = std::strlen(_szText);
    std::string& rstrText = m_aszStrings[static_cast<std::size_t>(_iSlot)];
    if (_szText >= rstrText.data() && _szText <= rstrText.data() + rstrText.size())
    {
        const std::string strCopy(_szText, uiLength);
        rstrText.append(strCopy);
        return;
    }
    rstrText.append(_szText, uiLength);
}

void Net_CStringPool::m_fn_vRelease(std::int32_t _iSlot)
{
    if (!VZ_CHECK(m_fn_bIsSlot(_iSlot), "no such string slot"))
        return;
    if (!VZ_CHECK(m_aucFree[static_cast<std::size_t>(_iSlot)] == 0, "string slot released twice"))
        return;
    m_aucFree[static_cast<std::size_t>(_iSlot)] = 1;
    m_aiFreeIndexes.push_back(_iSlot);
}

const char* Net_CStringPool::m_fn_szNoSlot()
{
    VZ_REPORT("m_fn_bIsSlot(_iSlot)", "no such string slot");
    return "";
}

std::int32_t Net_CStringPool::m_fn_iGetNumFree() const
{
    return static_cast<std::int32_t>(m_aiFreeIndexes.size());
}

std::int32_t Net_CStringPool::m_fn_iGetNextFree() const
{
    return m_aiFreeIndexes.empty() ? -1 : m_aiFreeIndexes.back();
}
