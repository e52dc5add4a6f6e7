// The program-wide string pool of the tagged values.
#include "core/value/StringPool.h"

#include "core/basic/Assert.h"

#include <cstring>

Net_CStringPool& Net_CStringPool::s_fn_roGet()
{
    // Deliberately never freed: static messages and arguments release their slots during the
    // program's exit, in an order no destructor of ours could come after.
    static Net_CStringPool* const s_poPool = new Net_CStringPool;
    return *s_poPool;
}

std::int32_t Net_CStringPool::m_fn_iTake(const char* _szText)
{
    if (!m_aiFreeIndexes.empty())
    {
        const std::int32_t iSlot = m_aiFreeIndexes.back();
        m_aiFreeIndexes.pop_back();
        m_abFree[static_cast<std::size_t>(iSlot)] = false;
        m_aszStrings[static_cast<std::size_t>(iSlot)].assign(_szText);
        return iSlot;
    }
    // The new slot is constructed before anything moves, and a deque never moves the others,
    // so _szText may point into the pool.
    m_aszStrings.emplace_back(_szText);
    m_abFree.push_back(false);
    return static_cast<std::int32_t>(m_aszStrings.size() - 1);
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
    if (!VZ_CHECK(!m_abFree[static_cast<std::size_t>(_iSlot)], "string slot released twice"))
        return;
    m_abFree[static_cast<std::size_t>(_iSlot)] = true;
    m_aiFreeIndexes.push_back(_iSlot);
}

const char* Net_CStringPool::m_fn_szGetText(std::int32_t _iSlot) const
{
    if (!VZ_CHECK(m_fn_bIsSlot(_iSlot), "no such string slot"))
        return "";
    return m_aszStrings[static_cast<std::size_t>(_iSlot)].c_str();
}

bool Net_CStringPool::m_fn_bIsSlot(std::int32_t _iSlot) const
{
    return _iSlot >= 0 && static_cast<std::size_t>(_iSlot) < m_aszStrings.size();
}

bool Net_CStringPool::m_fn_bIsFree(std::int32_t _iSlot) const
{
    return m_fn_bIsSlot(_iSlot) && m_abFree[static_cast<std::size_t>(_iSlot)];
}

std::int32_t Net_CStringPool::m_fn_iGetNumSlots() const
{
    return static_cast<std::int32_t>(m_aszStrings.size());
}

std::int32_t Net_CStringPool::m_fn_iGetNumFree() const
{
    return static_cast<std::int32_t>(m_aiFreeIndexes.size());
}

std::int32_t Net_CStringPool::m_fn_iGetNextFree() const
{
    return m_aiFreeIndexes.empty() ? -1 : m_aiFreeIndexes.back();
}
